#pragma once
// Told when the call model changes; each event carries the live object and a snapshot
// taken at the change. Called on the delivering thread, one event at a time.

#include <memory>

#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_DeviceEventEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_LineEventEnum.h"

namespace nuv {
namespace ecc {

class CC_Call;
class CC_CallInfo;
class CC_Device;
class CC_DeviceInfo;
class CC_FeatureInfo;
class CC_Line;
class CC_LineInfo;

class CC_Observer {
 public:
  virtual ~CC_Observer() {}
  virtual void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                             std::shared_ptr<CC_Device> device,
                             std::shared_ptr<CC_DeviceInfo> info) = 0;
  virtual void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                              std::shared_ptr<CC_Device> device,
                              std::shared_ptr<CC_FeatureInfo> info) = 0;
  virtual void onLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                           std::shared_ptr<CC_LineInfo> info) = 0;
  virtual void onCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                           std::shared_ptr<CC_CallInfo> info) = 0;
};

}  // namespace ecc
}  // namespace nuv
