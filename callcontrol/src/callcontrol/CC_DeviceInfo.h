#pragma once
// Immutable snapshot of the device.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"

namespace nuv {
namespace ecc {

class CC_Call;
class CC_Line;
class CC_FeatureInfo;
class CC_CallServerInfo;

class CC_DeviceInfo {
 public:
  virtual ~CC_DeviceInfo() {}
  virtual std::string getDeviceName() = 0;
  virtual bool getPrivacyState() = 0;
  virtual bool getDNDState() = 0;
  /// cc_dnd_type_names.
  virtual int getDNDType() = 0;
  virtual cc_service_state_t getServiceState() = 0;
  /// cc_service_cause_names.
  virtual int getServiceCause() = 0;
  virtual std::vector<std::shared_ptr<CC_Call> > getCalls() = 0;
  virtual std::vector<std::shared_ptr<CC_Call> > getCallsByState(
      CC_CallStateEnum::CC_CallState state) = 0;
  virtual std::vector<std::shared_ptr<CC_Line> > getLines() = 0;
  virtual std::vector<std::shared_ptr<CC_FeatureInfo> > getFeatures() = 0;
  virtual std::vector<std::shared_ptr<CC_CallServerInfo> > getCallServers() = 0;
  virtual bool isVideoEnabled() = 0;
};

}  // namespace ecc
}  // namespace nuv
