#pragma once
// The phone device: a live handle.

#include <memory>
#include <string>

namespace nuv {
namespace ecc {

class CC_Call;
class CC_DeviceInfo;

class CC_Device {
 public:
  virtual ~CC_Device() {}
  virtual std::string toString() = 0;
  virtual std::shared_ptr<CC_DeviceInfo> getDeviceInfo() = 0;
  /// A new call on the primary line; empty when none can be made.
  virtual std::shared_ptr<CC_Call> createCall() = 0;
  virtual void toggleDND() = 0;
  virtual void toggleHuntgroupLoginState() = 0;
  virtual void togglePrivacy() = 0;
  virtual void invokeMobility() = 0;
  virtual void invokeCallback() = 0;
  virtual void invokeWAMB() = 0;
  virtual void sendAlarm(const char* alarm) = 0;
  virtual void setDigestNamePasswd(char* name, char* password) = 0;
};

}  // namespace ecc
}  // namespace nuv
