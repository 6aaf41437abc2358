#pragma once
// What the ringer and the tone output share: one playout at a time of one source on one device
// of the device manager's PCM player, and the reason the player gave when it last ended one.
//
// A stop asks the session to end and waits, polling every millisecond, for at most 500 ms:
// a player that does not let go is logged and its session dropped, while its source is kept
// until the player is done with it (the player reads it through a plain pointer).
//
// Threading: the owner calls under its own mutex (mutex()); the player's end reports come on
// its thread without any lock, so the stop reason is atomic. They reach a member listener, not
// the output itself: the output's destructors run (and rewrite its virtual table) while it is
// still registered, which a report arriving then must not touch.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/qdm/PcmPlayer.h"

namespace nuv {
namespace ecc {

class PcmPlayerOutput {
 public:
  /// Registers with the player (when there is one).
  PcmPlayerOutput(const std::string& device, std::shared_ptr<nuv::qdm::PcmPlayer> player, const char* kind);
  virtual ~PcmPlayerOutput();
  PcmPlayerOutput(const PcmPlayerOutput&) = delete;
  PcmPlayerOutput& operator=(const PcmPlayerOutput&) = delete;

  /// Playout kind the providers pass for ringer and tones.
  static constexpr int kPlayoutKind = 2;
  /// How long a stop waits for the player.
  static constexpr int kStopWaitMs = 500;

  std::string device();
  /// 0 at construction, 1 after an own stop, else the player's last PcmPlayerStopReason.
  int lastStopReason() const { return lastStopReason_; }

  /// The player's report that a playout ended.
  void onPlayoutStopped(nuv::qdm::PcmPlayerStopReason reason);

 protected:
  std::recursive_mutex& mutex() { return mutex_; }
  bool hasPlayer() const { return player_ != nullptr; }
  /// Under mutex(). Ends the playout in progress (bounded) and drops session and source, or,
  /// with `keep`, hands the source over there once the playout has ended (else keep is empty).
  void stopLocked(std::unique_ptr<nuv::qdm::Source>* keep = nullptr);
  /// Under mutex(). Plays `source` on the device; false (source kept) when the player refused.
  bool openLocked(std::unique_ptr<nuv::qdm::Source> source);
  nuv::qdm::Source* sourceLocked() { return source_.get(); }
  bool playingLocked() const { return session_ && session_->isPlaying(); }
  void setDeviceLocked(const std::string& device) { device_ = device; }

 private:
  /// Frees the sources of abandoned playouts that have ended since.
  void reapLocked();

  class EndListener : public nuv::qdm::PcmPlayer_Observer {
   public:
    explicit EndListener(PcmPlayerOutput& output) : output_(output) {}
    void onPlayoutStopped(nuv::qdm::PcmPlayerStopReason reason,
                          std::shared_ptr<nuv::qdm::PcmPlayerSession>) override {
      output_.onPlayoutStopped(reason);
    }

   private:
    PcmPlayerOutput& output_;
  };

  std::shared_ptr<nuv::qdm::PcmPlayer> player_;
  std::unique_ptr<nuv::qdm::Source> source_;
  std::shared_ptr<nuv::qdm::PcmPlayerSession> session_;
  std::string device_;
  std::atomic<int> lastStopReason_{0};
  std::recursive_mutex mutex_;
  const char* kind_;  // "Ringer" or "Tone", for the log
  // Playouts that did not end within the wait, with the sources they may still read.
  std::vector<std::pair<std::shared_ptr<nuv::qdm::PcmPlayerSession>, std::unique_ptr<nuv::qdm::Source>>> abandoned_;
  EndListener listener_{*this};
};

}  // namespace ecc
}  // namespace nuv
