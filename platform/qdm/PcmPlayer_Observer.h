#pragma once
// Told by the PCM player, on the player's thread, when a playout has ended.

#include <memory>

namespace nuv {
namespace qdm {

class PcmPlayerSession;

/// Why a playout ended.
enum PcmPlayerStopReason : int {
  PcmPlayerSourceEnded = 0,    // the source delivered no more samples
  PcmPlayerStopRequested = 1,  // the session's stop was called
  PcmPlayerDeviceLost = 2,     // the device went away or changed; re-open to continue
  PcmPlayerDeviceError = 3,    // the device failed
};

class PcmPlayer_Observer {
 public:
  virtual ~PcmPlayer_Observer() {}
  virtual void onPlayoutStopped(PcmPlayerStopReason reason,
                                std::shared_ptr<PcmPlayerSession> session) = 0;
};

}  // namespace qdm
}  // namespace nuv
