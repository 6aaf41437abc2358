// The manager's settings other than the media policy: the helpers the host lends, the device
// identity and local address, session options, the four server lists with their cache rules,
// and the session getters. Most only store the value for the next authentication, download or
// connect; a few pass it at once to the running service.

#include <algorithm>
#include <cctype>

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "config/DialRules.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

// A MAC address as the host gives it: twelve hexadecimal digits, no separators.
constexpr size_t kMacAddressLength = 12;

bool isUsableAddress(const std::string& address) {
  return !address.empty() && address != "0.0.0.0" && address != "127.0.0.1";
}

// Helpers lent by pointer stay the host's.
template <typename T>
std::shared_ptr<T> lent(T* helper) {
  if (helper == nullptr) return std::shared_ptr<T>();
  return std::shared_ptr<T>(helper, [](T*) {});
}

}  // namespace

// ---- Helpers ----

void CallControlManagerImpl::setStorageHelper(StorageHelper* helper) {
  NUV_LOG(api(), NUVLogLevel_Info, "setStorageHelper(" + pointerText(helper) + ")");
  std::lock_guard<std::mutex> lock(stateMutex_);
  storageHelper_ = helper;
}

void CallControlManagerImpl::setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) {
  std::shared_ptr<CC_TOVAKService> soft;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    capiLoadHelper_ = helper;
    soft = tovakService_;
  }
  if (soft) soft->setCapiLoadHelper(helper);
}

void CallControlManagerImpl::setAuthenticationHttpSsoHelper(HttpSsoHelper* helper) {
  NUV_LOG(api(), NUVLogLevel_Info, "setAuthenticationHttpSsoHelper()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  httpSsoHelper_ = lent(helper);
}

void CallControlManagerImpl::setAuthenticationCredentials(CredentialsHelper* helper) {
  NUV_LOG(api(), NUVLogLevel_Info, "setAuthenticationCredentials(const CredentialsHelperPtr credentialsHelper)");
  std::lock_guard<std::mutex> lock(stateMutex_);
  credentialsHelper_ = lent(helper);
  ownCredentialsHelper_ = false;
}

void CallControlManagerImpl::setCertificateVerifier(CertificateVerifier* verifier) {
  NUV_LOG(api(), NUVLogLevel_Info, "setCertificateVerifier(" + pointerText(verifier) + ")");
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    certificateVerifier_ = verifier;
  }
  if (httpHelper_) httpHelper_->setCertificateVerifier(verifier);
}

void CallControlManagerImpl::setBandwidthHelper(CC_BandwidthHelper* helper) {
  NUV_LOG(api(), NUVLogLevel_Info, "setBandwidthHelper(" + pointerText(helper) + ")");
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    bandwidthHelper_ = helper;
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->setBandwidthHelper(helper);
  if (desk) desk->setBandwidthHelper(helper);
}

// ---- Identity, network and session options ----

bool CallControlManagerImpl::setMacAddress(const std::string& macAddress) {
  NUV_LOG(api(), NUVLogLevel_Info, "setMacAddress=\"" + macAddress + "\"");
  bool valid = macAddress.size() == kMacAddressLength;
  for (char c : macAddress) valid = valid && std::isxdigit(static_cast<unsigned char>(c)) != 0;
  if (!valid) {
    NUV_LOG(module(), NUVLogLevel_Error, "Failed to set MAC Address to \"" + macAddress + "\", invalid format");
    return false;
  }
  std::lock_guard<std::mutex> lock(stateMutex_);
  macAddress_ = macAddress;
  return true;
}

void CallControlManagerImpl::setLocalIpAddressAndGateway(const std::string& localIpAddress,
                                                         const std::string& gateway) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setLocalIpAddressAndGateway(\"" + localIpAddress + "\", \"" + gateway + "\")");
  Lock connection(&connectionMutex_);
  bool hadNoAddress;
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (localIpAddress == localIpAddress_) {
      NUV_LOG(api(), NUVLogLevel_Info, "No change to local address - ignoring.");
      return;
    }
    hadNoAddress = !isUsableAddress(localIpAddress_);
    localIpAddress_ = localIpAddress;
    defaultGateway_ = gateway;
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->setLocalAddressAndGateway(localIpAddress, gateway);
  if (desk) {
    if (!isUsableAddress(localIpAddress)) {
      desk->setNetworkAvailable(false);
    } else if (hadNoAddress) {
      desk->setNetworkAvailable(true);
    } else {
      // A new address: the CTI connection on the old one is gone.
      desk->setNetworkAvailable(false);
      desk->setNetworkAvailable(true);
    }
  }
}

void CallControlManagerImpl::setDeviceType(DeviceTypeEnum::DeviceType type) {
  NUV_LOG(api(), NUVLogLevel_Info, "setDeviceType(" + DeviceTypeEnum::toString(type) + ")");
  CC_TOVAKService::setModel(type);
}

void CallControlManagerImpl::setTavriConnectedDevice(const std::string& deviceName) {
  NUV_LOG(api(), NUVLogLevel_Info, "setDeviceTavriState(" + deviceName + ")");
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    tavriConnectedDevice_ = deviceName;
    desk = dpService_;
  }
  if (desk) desk->setTavriConnectedDevice(deviceName);
}

void CallControlManagerImpl::setAuthenticationString(const std::string& authenticationString) {
  NUV_LOG(api(), NUVLogLevel_Info, "setAuthenticationString()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  authenticationString_ = authenticationString;
}

void CallControlManagerImpl::setCTILoadBalancingMode(bool enable) {
  NUV_LOG(api(), NUVLogLevel_Warning, std::string("setCTILoadBalancingMode(enable=") + trueFalse(enable) + ")");
  std::lock_guard<std::mutex> lock(stateMutex_);
  ctiLoadBalancingMode_ = enable;
}

void CallControlManagerImpl::setMultiClusterMode(bool allowMultipleClusters) {
  NUV_LOG(api(), NUVLogLevel_Info,
          std::string("setMultiClusterMode(allowMultipleClusters=") + trueFalse(allowMultipleClusters) + ")");
  bool changes;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    changes = multiClusterMode_ != allowMultipleClusters;
  }
  // Records and rules found under the other server choice may not hold any more.
  if (changes) clearCache();
  std::lock_guard<std::mutex> lock(stateMutex_);
  multiClusterMode_ = allowMultipleClusters;
}

// ---- Server lists ----

void CallControlManagerImpl::setServerList(std::vector<std::string>& list, std::string* lastUsed,
                                           bool clearsCache, const std::vector<std::string>& servers) {
  bool differs;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    differs = list != servers;
  }
  // Records and dial rules come from the servers they were found on.
  if (clearsCache && differs) clearCache();
  std::lock_guard<std::mutex> lock(stateMutex_);
  list = servers;
  if (lastUsed != nullptr && !lastUsed->empty() &&
      std::find(servers.begin(), servers.end(), *lastUsed) == servers.end())
    lastUsed->clear();
}

void CallControlManagerImpl::setCTIServers(const std::vector<std::string>& servers) {
  NUV_LOG(api(), NUVLogLevel_Info, "setCTIServers(" + toString(servers) + ")");
  setServerList(ctiServers_, &lastCtiServerUsed_, true, servers);
}

void CallControlManagerImpl::setCTIServers(const std::string& server) {
  NUV_LOG(api(), NUVLogLevel_Info, "setCTIServers(" + server + ")");
  setServerList(ctiServers_, &lastCtiServerUsed_, true, std::vector<std::string>{server});
}

void CallControlManagerImpl::setTFTPServers(const std::vector<std::string>& servers) {
  NUV_LOG(api(), NUVLogLevel_Info, "setTFTPServers(" + toString(servers) + ")");
  setServerList(tftpServers_, &lastTftpServerUsed_, true, servers);
}

void CallControlManagerImpl::setTFTPServers(const std::string& server) {
  NUV_LOG(api(), NUVLogLevel_Info, "setTFTPServers(" + server + ")");
  setServerList(tftpServers_, &lastTftpServerUsed_, true, std::vector<std::string>{server});
}

void CallControlManagerImpl::setPlorixServers(const std::vector<std::string>& servers) {
  NUV_LOG(api(), NUVLogLevel_Info, "setPlorixServers(" + toString(servers) + ")");
  setServerList(plorixServers_, nullptr, true, servers);
}

void CallControlManagerImpl::setPlorixServers(const std::string& server) {
  NUV_LOG(api(), NUVLogLevel_Info, "setPlorixServers(" + server + ")");
  setServerList(plorixServers_, nullptr, true, std::vector<std::string>{server});
}

void CallControlManagerImpl::setRoamdeskServers(const std::vector<std::string>& servers) {
  NUV_LOG(api(), NUVLogLevel_Info, "setRoamdeskServers(" + toString(servers) + ")");
  setServerList(roamdeskServers_, &lastRoamdeskServerUsed_, false, servers);
}

void CallControlManagerImpl::setRoamdeskServers(const std::string& server) {
  NUV_LOG(api(), NUVLogLevel_Info, "setRoamdeskServers(" + server + ")");
  setServerList(roamdeskServers_, &lastRoamdeskServerUsed_, false, std::vector<std::string>{server});
}

// ---- Session getters ----

std::string CallControlManagerImpl::getLastCTIServerUsed() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return lastCtiServerUsed_;
}

std::string CallControlManagerImpl::getLastTFTPServerUsed() {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    value = lastTftpServerUsed_;
  }
  NUV_LOG(api(), NUVLogLevel_Info, "getLastTFTPServerUsed() = " + value);
  return value;
}

std::string CallControlManagerImpl::getLastPlorixServerUsed() {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    value = lastPlorixServerUsed_;
  }
  NUV_LOG(api(), NUVLogLevel_Info, "getLastPlorixServerUsed() = " + value);
  return value;
}

std::string CallControlManagerImpl::getCurrentServer() {
  NUV_LOG(api(), NUVLogLevel_Info, "getCurrentServer()");
  return std::string();
}

std::shared_ptr<CC_Device> CallControlManagerImpl::getActiveDevice() {
  NUV_LOG(api(), NUVLogLevel_Info, "getActiveDevice()");
  std::shared_ptr<CC_Service> service = activeService();
  return service ? service->getActiveDevice() : std::shared_ptr<CC_Device>();
}

CallControlModeEnum::CallControlMode CallControlManagerImpl::getCallControlMode() {
  const CallControlModeEnum::CallControlMode mode = callControlMode_;
  NUV_LOG(api(), NUVLogLevel_Info, "getCallControlMode() = " + CallControlModeEnum::toString(mode));
  return mode;
}

std::string CallControlManagerImpl::getPreferredDeviceName() {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    value = preferredDeviceName_;
  }
  NUV_LOG(api(), NUVLogLevel_Info, "getPreferredDeviceName() = " + value);
  return value;
}

std::string CallControlManagerImpl::getPreferredLineDN() {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    value = preferredLineDN_;
  }
  NUV_LOG(api(), NUVLogLevel_Info, "getPreferredLineDN() = " + value);
  return value;
}

std::shared_ptr<RemoteDestination> CallControlManagerImpl::getPreferredRemoteDestination() {
  NUV_LOG(api(), NUVLogLevel_Info, "getPreferredRemoteDestination()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  return preferredRemoteDestination_;
}

bool CallControlManagerImpl::deleteActiveRemoteDestination() {
  NUV_LOG(api(), NUVLogLevel_Info, "deleteActiveRemoteDestination()");
  std::shared_ptr<CC_Service> active;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    active = activeService_;
    desk = dpService_;
  }
  if (!active || callControlMode_ != CallControlModeEnum::eZarvo) {
    NUV_LOG(api(), NUVLogLevel_Error, "Must be in Zarvo mode to delete active remote destination");
    return false;
  }
  return desk ? desk->deleteActiveRemoteDestination() : false;
}

std::string CallControlManagerImpl::applyDirectoryLookupRules(const std::string& number) {
  std::shared_ptr<DialRules> rules;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    rules = directoryLookupDialRules_;
  }
  return rules ? rules->applyRulesTo(number) : number;
}

}  // namespace ecc
}  // namespace nuv
