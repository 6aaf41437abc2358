#pragma once
// One call-control service (softphone or desk phone). The manager calls a service only
// through this interface: init, start; isStarted while connected; stop and destroy on
// disconnect, mode switch and teardown.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CallControl.h"

namespace nuv {
namespace ecc {

class Media_Observer;
class PhoneInfo;
class Phone_Observer;

class CC_Service : public CallControl {
 public:
  typedef std::vector<std::shared_ptr<PhoneInfo> > PhoneInfoList;

  virtual void addMedia_Observer(Media_Observer* observer) = 0;
  virtual void removeMedia_Observer(Media_Observer* observer) = 0;
  virtual void addPhone_Observer(Phone_Observer* observer) = 0;
  virtual void removePhone_Observer(Phone_Observer* observer) = 0;
  virtual bool init() = 0;
  virtual void destroy() = 0;
  /// 0 on success; otherwise the service's failure code (a DeviceRegistrationFailureCode,
  /// or the desk-phone service's codes 1..13), which the manager maps to its connection
  /// failure codes.
  virtual int start() = 0;
  virtual void stop() = 0;
  virtual bool isStarted() = 0;
  virtual std::shared_ptr<PhoneInfoList> getAllPhoneInfos() = 0;
  /// Empty when the device is unknown.
  virtual std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string& deviceName) = 0;
};

}  // namespace ecc
}  // namespace nuv
