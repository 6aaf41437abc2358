#pragma once
// An immutable snapshot of the softphone's device: name, privacy and do-not-disturb state,
// service state and cause, and the device's calls (feature calls left out), lines, feature
// buttons and call servers as call-model objects. It holds one reference on the stack's copy
// of the device record for its whole life; a null reference answers the defaults (state 2,
// out of service; empty lists and texts). Read-only once the factory has completed it, so it
// is read from any thread without a lock; only isVideoEnabled asks the stack live.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKDeviceInfo : public CC_DeviceInfo, public WrapperSnapshotObject<TOVAKServiceHelper> {
 public:
  /// Takes its own reference on the stack snapshot (when not null).
  explicit CC_TOVAKDeviceInfo(void* deviceInfoRef);
  ~CC_TOVAKDeviceInfo() override;
  CC_TOVAKDeviceInfo(const CC_TOVAKDeviceInfo&) = delete;
  CC_TOVAKDeviceInfo& operator=(const CC_TOVAKDeviceInfo&) = delete;

  std::string getDeviceName() override;
  bool getPrivacyState() override;
  bool getDNDState() override;
  int getDNDType() override;
  cc_service_state_t getServiceState() override;
  int getServiceCause() override;
  std::vector<std::shared_ptr<CC_Call>> getCalls() override;
  /// The listed calls whose current snapshot is in the state.
  std::vector<std::shared_ptr<CC_Call>> getCallsByState(CC_CallStateEnum::CC_CallState state) override;
  std::vector<std::shared_ptr<CC_Line>> getLines() override;
  std::vector<std::shared_ptr<CC_FeatureInfo>> getFeatures() override;
  std::vector<std::shared_ptr<CC_CallServerInfo>> getCallServers() override;
  bool isVideoEnabled() override;

  /// Fills the four lists from the stack through the owner's stores and factories.
  void useOwner(TOVAKServiceHelper* owner) override;

 private:
  void* ref_;
  std::vector<std::shared_ptr<CC_Call>> calls_;
  std::vector<std::shared_ptr<CC_Line>> lines_;
  std::vector<std::shared_ptr<CC_FeatureInfo>> features_;
  std::vector<std::shared_ptr<CC_CallServerInfo>> callServers_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
