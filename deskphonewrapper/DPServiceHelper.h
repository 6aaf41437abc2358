#pragma once
// The desk-phone service as its wrappers see it: where device, line and call objects and their
// snapshots come from, and the service-wide facts they need. The media half (number
// translation, service state, call events, bandwidth questions) is the owner interface that
// every media call shares.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/model/ServiceHelper.h"

class IDPCall;
class IDPDevice;
class IDPLine;

namespace nuv {
namespace ecc {
namespace deskphone {

class CC_DPCall;
class CC_DPCallInfo;
class CC_DPCallInfoData;
class CC_DPDevice;
class CC_DPDeviceInfo;
class CC_DPLine;
class CC_DPLineInfo;

class DPServiceHelper : public ServiceHelper {
 public:
  virtual ~DPServiceHelper() = default;
  /// The one wrapper of that CTI object, created on first use.
  virtual std::shared_ptr<CC_DPDevice> wrapDevice(IDPDevice* device) = 0;
  virtual std::shared_ptr<CC_DPLine> wrapLine(IDPLine* line) = 0;
  /// The wrapper of that CTI line when it has one; never creates one.
  virtual std::shared_ptr<CC_DPLine> findLine(IDPLine* line) = 0;
  /// A null CTI call is a key like any other: a call started from the host waits under it.
  virtual std::shared_ptr<CC_DPCall> wrapCall(IDPCall* call) = 0;
  /// The wrapper of that CTI call when it has one; never creates one, never reads the call (a
  /// snapshot listing calls may hold a pointer whose call has just ended).
  virtual std::shared_ptr<CC_DPCall> findCall(IDPCall* call) = 0;
  /// New snapshots.
  virtual std::shared_ptr<CC_DPDeviceInfo> wrapDeviceInfo(IDPDevice* device) = 0;
  virtual std::shared_ptr<CC_DPLineInfo> wrapLineInfo(IDPLine* line) = 0;
  virtual std::shared_ptr<CC_DPCallInfo> wrapCallInfo(std::shared_ptr<CC_DPCallInfoData> data) = 0;
  /// The wrapper of the line in use.
  virtual std::shared_ptr<CC_DPLine> getWrappedLine() = 0;
  virtual bool isShuttingDown() = 0;
  virtual bool isZarvo() = 0;
  virtual bool isVideoEnabled() = 0;
  virtual bool isVideoConfigured() = 0;
  /// The direction the phone offers on a call and the receive bandwidth to apply.
  virtual void setOfferedVideoDirection(int callId, cc_sdp_direction_t direction, Units<int, -1> rxBandwidth) = 0;
  /// Tells the call's video-render observers off the caller's thread.
  virtual void raiseVideoResolutionEvent(std::shared_ptr<CC_DPCall> call, bool remote, bool preview) = 0;
};

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
