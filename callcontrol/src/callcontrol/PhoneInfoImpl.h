#pragma once
// The one implementation of PhoneInfo. Built and filled by one thread, then shared
// read-only; no operation locks. Getters (except isVideoConfigured) log their name on
// "nuv.ecc.api" at debug level.

#include "callcontrol/src/callcontrol/PhoneInfo.h"

namespace nuv {
namespace ecc {

class PhoneInfoImpl : public PhoneInfo {
 public:
  PhoneInfoImpl();
  /// Copies all attributes through the source's getters; null gives the initial values.
  explicit PhoneInfoImpl(const PhoneInfoImpl* other);
  explicit PhoneInfoImpl(const std::shared_ptr<PhoneInfo>& other);

  std::string getName() const override;
  std::string getDescription() const override;
  int getModel() const override;
  std::string getModelDescription() const override;
  bool isSoftPhone() const override;
  bool isDeskPhone() const override;
  bool isRoamdeskProfile() const override;
  bool isRemoteDevice() const override;
  std::vector<std::string> getLineDNs() const override;
  ServiceStateType::ServiceState getServiceState() const override;
  std::string getConfig() const override;
  PhoneConfigStatusEnum::PhoneConfigStatus getConfigStatus() const override;
  std::vector<std::shared_ptr<RemoteDestination> > getRemoteDestinations() const override;
  bool isVideoConfigured() const override;

  virtual void setName(const std::string& name);
  virtual void setDescription(const std::string& description);
  virtual void setModel(int model);
  virtual void setModelDescription(const std::string& description);
  virtual void setLineDNs(const std::vector<std::string>& lineDNs);
  virtual void setServiceState(ServiceStateType::ServiceState state);
  virtual void setConfig(const std::string& config);
  virtual void setConfigStatus(PhoneConfigStatusEnum::PhoneConfigStatus status);
  virtual void setIsVideoEnabled(bool enabled);
  /// A new record: this one completed from `other` (see the class comment of the .cpp);
  /// a plain copy for an empty `other`, empty when the names differ. Neither input changes.
  virtual std::shared_ptr<PhoneInfo> merge(const std::shared_ptr<PhoneInfo>& other) const;
  virtual void setRemoteDevice(bool remote);
  virtual void setRemoteDestinations(
      const std::vector<std::shared_ptr<RemoteDestination> >& destinations);
  virtual void setRoamdeskProfile(bool profile);

 private:
  void copyFrom(const PhoneInfo& other);

  std::string name_;
  std::string description_;
  int model_ = -1;
  std::string modelDescription_;
  std::vector<std::string> lineDNs_;
  ServiceStateType::ServiceState serviceState_ = ServiceStateType::eUnknown;
  std::string config_;
  PhoneConfigStatusEnum::PhoneConfigStatus configStatus_ = PhoneConfigStatusEnum::eNoConfig;
  bool videoEnabled_ = true;
  bool remoteDevice_ = false;
  std::vector<std::shared_ptr<RemoteDestination> > remoteDestinations_;
  bool roamdeskProfile_ = false;
};

}  // namespace ecc
}  // namespace nuv
