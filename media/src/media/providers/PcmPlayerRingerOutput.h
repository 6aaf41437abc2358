#pragma once
// Rings on one playout device: the ring cadence of a mode, once or repeating, through the
// device manager's PCM player, at a volume of 0 to 100 that a ring in progress follows from its
// next samples.

#include <atomic>
#include <memory>
#include <string>

#include "media/src/media/contract/RingMode.h"
#include "media/src/media/providers/PcmPlayerOutput.h"

namespace nuv {
namespace ecc {

class PcmPlayerRingerOutput : public PcmPlayerOutput {
 public:
  static constexpr int MAX_RINGER_VOLUME = 100;

  /// The flag has no effect.
  PcmPlayerRingerOutput(bool flag, const std::string& device, std::shared_ptr<nuv::qdm::PcmPlayer> player);
  ~PcmPlayerRingerOutput() override;

  /// 0, or 1 without player or when the player opens no session.
  int StartRinger(RingMode::Mode mode, bool once);
  /// Always 0.
  int StopRinger();
  /// 0, or 1 (nothing changed) outside 0 to MAX_RINGER_VOLUME.
  int SetRingerVolume(int volume);
  std::string GetRingerDevice() { return device(); }
  int GetRingerVolume() const { return volume_; }

 private:
  std::atomic<int> volume_{MAX_RINGER_VOLUME};
};

}  // namespace ecc
}  // namespace nuv
