#pragma once
// One configured call server of the softphone's device: its name, mode and status, read live
// from the stack's call-server table (no reference is held).

#include <string>

#include "callcontrol/src/callcontrol/CC_CallServerInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKCallServerInfo : public CC_CallServerInfo, public WrapperSnapshotObject<TOVAKServiceHelper> {
 public:
  explicit CC_TOVAKCallServerInfo(void* callServerRef) : ref_(callServerRef) {}

  std::string getCallServerName() override;
  /// -1 invalid, 0 normal, 1 branch survivability (Bocq), 2 non-standard; -1 for no record.
  int getCallServerMode() override;
  /// 0 none, 1 standby, 2 active; 0 for no record.
  int getCallServerStatus() override;

  void useOwner(TOVAKServiceHelper*) override {}

 private:
  void* ref_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
