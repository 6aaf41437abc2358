#pragma once
// The record of one device the user may use: found in the server's device list by
// authentication, or reported by a service. Immutable once shared.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/RemoteDestination.h"
#include "callcontrol/src/callcontrol/enums/PhoneConfigStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/ServiceStateType.h"

namespace nuv {
namespace ecc {

class PhoneInfo {
 public:
  virtual ~PhoneInfo() {}
  virtual std::string getName() const = 0;
  virtual std::string getDescription() const = 0;
  /// -1 when unknown.
  virtual int getModel() const = 0;
  virtual std::string getModelDescription() const = 0;
  virtual bool isSoftPhone() const = 0;
  virtual bool isDeskPhone() const = 0;
  /// The record is a Roamdesk device profile, not a device.
  virtual bool isRoamdeskProfile() const = 0;
  virtual bool isRemoteDevice() const = 0;
  virtual std::vector<std::string> getLineDNs() const = 0;
  virtual ServiceStateType::ServiceState getServiceState() const = 0;
  virtual std::string getConfig() const = 0;
  virtual PhoneConfigStatusEnum::PhoneConfigStatus getConfigStatus() const = 0;
  virtual std::vector<std::shared_ptr<RemoteDestination> > getRemoteDestinations() const = 0;
  virtual bool isVideoConfigured() const = 0;
};

}  // namespace ecc
}  // namespace nuv
