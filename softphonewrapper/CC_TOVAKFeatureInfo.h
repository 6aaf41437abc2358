#pragma once
// One feature button of the softphone's device (speed dial, busy lamp, park, ...). A live view
// into the stack's button table: it holds no reference, and each getter reads the button as
// it is at the time of the call. Meaningful only while the stack that made it runs.

#include <string>

#include "callcontrol/src/callcontrol/CC_FeatureInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKFeatureInfo : public CC_FeatureInfo, public WrapperSnapshotObject<TOVAKServiceHelper> {
 public:
  explicit CC_TOVAKFeatureInfo(void* featureRef) : ref_(featureRef) {}

  int getButton() override;
  int getFeatureID() override;
  std::string getDisplayName() override;
  std::string getSpeedDialNumber() override;
  std::string getContact() override;
  std::string getRetrievalPrefix() override;
  int getFeatureOptionMask() override;

  void useOwner(TOVAKServiceHelper*) override {}

 private:
  void* ref_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
