#pragma once
// The device manager's PCM player: plays PCM pulled from a Source on a named playout device
// (the empty name is the system default). The media providers play ringer and tones through
// it. Thread-safe; sessions pull samples and observers are told on the player's own thread.

#include <memory>
#include <string>

#include "platform/qdm/PcmPlayerSession.h"
#include "platform/qdm/PcmPlayer_Observer.h"
#include "platform/qdm/Source.h"

namespace nuv {
namespace qdm {

class PcmPlayer {
 public:
  virtual ~PcmPlayer() {}
  /// Observers are not owned; an observer must be removed before it is destroyed. A removal
  /// waits for a report to that observer in progress on the player's thread, so an observer must
  /// not hold a lock in its report that its remover holds while removing it.
  virtual void addObserver(PcmPlayer_Observer* observer) = 0;
  virtual void removeObserver(PcmPlayer_Observer* observer) = 0;
  /// Starts playing source (not owned; it must outlive the session) on device. kind is the
  /// playout kind (the media providers pass 2 for ringer and tones). Empty when playout could
  /// not start.
  virtual std::shared_ptr<PcmPlayerSession> openSession(int kind, const std::string& device,
                                                        Source* source) = 0;
};

}  // namespace qdm
}  // namespace nuv
