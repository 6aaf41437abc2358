#pragma once
// The softphone's one device, a live handle onto the SIP stack's phone (device handle 0): it
// creates calls, toggles do-not-disturb, privacy and hunt-group log-in, invokes the mobility,
// call-back and quality-report features, sends alarms and sets the digest credentials.
//
// Every operation but toString holds the owner mutex from the owner check through the stack
// call, so the store's invalidation never interleaves with one; a device cut off from its
// service does nothing and answers empty.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKDevice : public CC_Device, public WrapperObject<TOVAKServiceHelper> {
 public:
  explicit CC_TOVAKDevice(unsigned int deviceHandle) : deviceHandle_(deviceHandle) {}

  std::string toString() override;
  std::shared_ptr<CC_DeviceInfo> getDeviceInfo() override;
  /// A call on the first line with room; empty when not in service or the stack refuses.
  std::shared_ptr<CC_Call> createCall() override;
  void toggleDND() override;
  void toggleHuntgroupLoginState() override;
  void togglePrivacy() override;
  void invokeMobility() override;
  void invokeCallback() override;
  void invokeWAMB() override;
  void sendAlarm(const char* alarm) override;
  /// The name and password become every line's credentials; neither is ever logged.
  void setDigestNamePasswd(char* name, char* password) override;

  void doInvalidate() override {}

  unsigned int getDeviceHandle() const { return deviceHandle_; }

 private:
  const unsigned int deviceHandle_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
