#pragma once
// What the BFCP manager reports to the softphone service, on the BFCP handler's thread or on
// the thread that stops a session.

#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"

namespace nuv {
namespace ecc {

class BfcpManagerObserver {
 public:
  virtual ~BfcpManagerObserver() {}
  /// evShareGranted, evShareDenied or evShareReleased for the call; `isLocal` when it
  /// concerns this side's own sharing.
  virtual void onBfcpEvent(CC_CallEventEnum::CC_CallEvent event, unsigned int callHandle,
                           bool isLocal) = 0;
  /// True when the call's BFCP session comes into service; false when it goes out of service
  /// or is stopped.
  virtual void onBfcpNegotiated(unsigned int callHandle, bool negotiated) = 0;
};

}  // namespace ecc
}  // namespace nuv
