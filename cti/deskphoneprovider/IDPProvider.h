#pragma once
// The CTI provider as the desk-phone service sees it: one session with the CTI server and
// the user's devices.

#include <memory>
#include <string>
#include <vector>

#include "cti/deskphoneprovider/IDPBase.h"

class IDPDevice;
class IDPProviderEvent;
namespace nuv {
namespace ecc {
class CredentialsHelper;
class HttpSsoHelper;
}  // namespace ecc
}  // namespace nuv

/// Runs while the provider's device list is locked (WithDevice).
class DeviceAction {
 public:
  virtual ~DeviceAction() = default;
  virtual void Execute(IDPDevice* device) = 0;
};

class IDPProvider : public IDPBase {
 public:
  virtual bool Init() = 0;
  virtual void Uninit() = 0;
  /// 0 when the connect was started, -1 when the provider is not idle.
  virtual int Open(const std::string& strIPAddress, std::shared_ptr<nuv::ecc::CredentialsHelper> credentials,
                   std::shared_ptr<nuv::ecc::HttpSsoHelper> ssoHelper) = 0;
  virtual int GetState() = 0;
  virtual IDPDevice* GetDevice(const std::string& name) = 0;
  virtual std::vector<IDPDevice*> GetDevices() = 0;
  virtual bool WithDevice(IDPDevice* device, DeviceAction* action) = 0;
  virtual void Close() = 0;
  virtual void AddListener(IDPProviderEvent* listener) = 0;
  virtual void RemoveListener(IDPProviderEvent* listener) = 0;
};
