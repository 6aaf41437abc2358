// Device configuration and dial rules: the downloads through the configuration and dial-rules
// retrievers, what the manager keeps of them, the stale-configuration refetch, the cancel
// flags that let disconnect and switchMode stop a download, and the cache reset.

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "config/DeskphoneConfig.h"
#include "config/DialRules.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

typedef DeviceRetrievalFailureCodeType Retrieval;

// Device configurations carry line passwords: their logs show the size only.
std::string configSize(const std::string& text) { return std::to_string(text.size()) + " bytes"; }

}  // namespace

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode CallControlManagerImpl::fetchDeviceConfig(
    const std::string& deviceName) {
  Lock lock(&connectionMutex_);
  return doFetchSoftphoneConfig(deviceName);
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode CallControlManagerImpl::doFetchSoftphoneConfig(
    const std::string& deviceName) {
  NUV_LOG(api(), NUVLogLevel_Info, "doFetchSoftphoneConfig(" + deviceName + ")");
  std::vector<std::string> servers;
  std::string authenticationString;
  StorageHelper* storage;
  nuv::idm::CapiLoadHelper* capi;
  bool multiCluster;
  FileRetrievalProtocolEnum::FileRetrievalProtocol protocol;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = tftpServers_;
    authenticationString = authenticationString_;
    storage = storageHelper_;
    capi = capiLoadHelper_;
    multiCluster = multiClusterMode_;
    protocol = fileRetrievalProtocol_;
  }
  if (servers.empty()) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchSoftphoneConfig() failed - no servers configured!");
    return Retrieval::eNoServersConfigured;
  }
  if (deviceName.empty()) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchSoftphoneConfig() failed - no device name given!");
    return Retrieval::eNoDeviceNameConfigured;
  }
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchSoftphoneConfig() failed - no http helper configured!");
    return Retrieval::eNoHttpHelperConfigured;
  }

  std::string text;
  Retrieval::DeviceRetrievalFailureCode rc;
  std::string lastServer;
  {
    Lock lock(&retrieverMutex_);
    configRetriever_.setTFTPServers(servers);
    configRetriever_.setAuthenticationString(authenticationString);
    configRetriever_.setStorageHelper(storage);
    configRetriever_.setCapiLoadHelper(capi);
    configRetriever_.setMultiClusterMode(multiCluster);
    configRetriever_.setFileRetrievalProtocol(protocol);
    rc = configRetriever_.retrieveConfig(httpHelper_.get(), true, deviceName, text);
    lastServer = configRetriever_.getLastTFTPServerUsed();
  }
  {
    // The enrolment string serves one download attempt only.
    std::lock_guard<std::mutex> lock(stateMutex_);
    authenticationString_.clear();
  }
  if (rc != Retrieval::eNoError) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchSoftphoneConfig() could not obtain config for " + deviceName);
    return rc;
  }
  NUV_LOG(api(), NUVLogLevel_Debug, "doFetchSoftphoneConfig() retrieved config for " + deviceName);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    lastTftpServerUsed_ = lastServer;
  }
  NUV_LOG(api(), NUVLogLevel_Debug, "Softphone Config: " + configSize(text));

  Lock lock(&phoneInfoMutex_);
  std::shared_ptr<PhoneInfoImpl> record = getLivePhoneInfoImpl(deviceName);
  if (record) {
    record->setConfigStatus(PhoneConfigStatusEnum::eFetchedConfig);
    record->setConfig(text);
    updatePhoneInfoFromConfig(record, text);
    notifyPhoneEvent(PhoneEventType::eUpdated, record);
  } else {
    record = std::make_shared<PhoneInfoImpl>();
    record->setName(deviceName);
    record->setConfigStatus(PhoneConfigStatusEnum::eFetchedConfig);
    record->setConfig(text);
    updatePhoneInfoFromConfig(record, text);
    phoneInfoMap_[deviceName] = record;
    notifyPhoneEvent(PhoneEventType::eFound, record);
    NUV_LOG(api(), NUVLogLevel_Debug, "doFetchSoftphoneConfig() added PhoneInfo " + deviceName);
  }
  return Retrieval::eNoError;
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode CallControlManagerImpl::doFetchDeskphoneConfig(
    const std::string& deviceName, std::string& configXml) {
  NUV_LOG(api(), NUVLogLevel_Info, "doFetchDeskphoneConfig(" + deviceName + ")");
  std::vector<std::string> servers;
  bool multiCluster;
  FileRetrievalProtocolEnum::FileRetrievalProtocol protocol;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = tftpServers_;
    multiCluster = multiClusterMode_;
    protocol = fileRetrievalProtocol_;
  }
  if (servers.empty()) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchDeskphoneConfig() failed - no servers configured!");
    return Retrieval::eNoServersConfigured;
  }
  if (deviceName.empty()) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchDeskphoneConfig() failed - no device name given!");
    return Retrieval::eNoDeviceNameConfigured;
  }
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchDeskphoneConfig() failed - no http helper configured!");
    return Retrieval::eNoHttpHelperConfigured;
  }
  Retrieval::DeviceRetrievalFailureCode rc;
  std::string lastServer;
  {
    Lock lock(&retrieverMutex_);
    configRetriever_.setTFTPServers(servers);
    configRetriever_.setMultiClusterMode(multiCluster);
    configRetriever_.setFileRetrievalProtocol(protocol);
    rc = configRetriever_.retrieveConfig(httpHelper_.get(), false, deviceName, configXml);
    lastServer = configRetriever_.getLastTFTPServerUsed();
  }
  if (rc != Retrieval::eNoError) {
    NUV_LOG(api(), NUVLogLevel_Error, "doFetchDeskphoneConfig() could not obtain config for " + deviceName);
    return rc;
  }
  NUV_LOG(api(), NUVLogLevel_Debug, "doFetchDeskphoneConfig() retrieved config for " + deviceName);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    lastTftpServerUsed_ = lastServer;
  }
  NUV_LOG(api(), NUVLogLevel_Debug, "Deskphone Config: " + configSize(configXml));
  return rc;
}

bool CallControlManagerImpl::setDeviceConfig(const std::string& deviceName, const std::string& config) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setDeviceConfig(" + deviceName + ", " + (config.empty() ? "(null)" : "(...)") + ")");
  const PhoneConfigStatusEnum::PhoneConfigStatus status =
      config.empty() ? PhoneConfigStatusEnum::eNoConfig : PhoneConfigStatusEnum::eCachedConfig;
  std::shared_ptr<PhoneInfoImpl> copy;
  {
    Lock lock(&phoneInfoMutex_);
    const auto it = phoneInfoMap_.find(deviceName);
    if (it != phoneInfoMap_.end()) {
      const std::shared_ptr<PhoneInfoImpl>& record = it->second;
      record->setConfig(config);
      record->setConfigStatus(status);
      updatePhoneInfoFromConfig(record, config);
      copy = std::make_shared<PhoneInfoImpl>(record.get());
    }
  }
  if (!copy) {
    auto record = std::make_shared<PhoneInfoImpl>();
    record->setName(deviceName);
    record->setConfig(config);
    record->setConfigStatus(status);
    updatePhoneInfoFromConfig(record, config);
    copy = std::make_shared<PhoneInfoImpl>(record.get());
    Lock lock(&phoneInfoMutex_);
    phoneInfoMap_[deviceName] = record;
  }
  NUV_LOG(api(), NUVLogLevel_Debug, "Added PhoneInfo for " + deviceName);
  notifyPhoneEvent(PhoneEventType::eFound, copy);
  if (!config.empty()) onNewConfig(deviceName, config, PhoneConfigStatusEnum::eCachedConfig);
  return true;
}

bool CallControlManagerImpl::isDPDeviceConfigVideoEnabled(const std::string& deviceName) {
  std::string text;
  if (doFetchDeskphoneConfig(deviceName, text) != Retrieval::eNoError) return true;
  DeskphoneConfig config;
  if (!config.parse(text)) return true;
  return config.isVideoEnabled();
}

bool CallControlManagerImpl::fetchDialRules() {
  NUV_LOG(module(), NUVLogLevel_Info, "fetchDialRules()");
  FileRetrievalProtocolEnum::FileRetrievalProtocol protocol;
  bool multiCluster;
  std::string lastServer;
  std::vector<std::string> servers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    protocol = fileRetrievalProtocol_;
    multiCluster = multiClusterMode_;
    lastServer = lastTftpServerUsed_;
    servers = tftpServers_;
  }
  std::string appText;
  std::string dirText;
  bool gotApp = false;
  bool gotDir = false;
  {
    Lock lock(&retrieverMutex_);
    dialRulesRetriever_.setFileRetrievalProtocol(protocol);
    HttpHelper* http = httpHelper_.get();
    if (http == nullptr) {
      NUV_LOG(api(), NUVLogLevel_Error, "fetchDialRules() failed - no http helper configured!");
      return false;
    }
    if (multiCluster) {
      // Each cluster has rules of its own: only the server that served the configuration
      // knows which apply.
      if (lastServer.empty()) {
        NUV_LOG(module(), NUVLogLevel_Warning,
                "Cannot fetch dial rules in multicluster mode without a known last successful TFTP Server");
        return false;
      }
      gotApp = dialRulesRetriever_.retrieveAppDialRules(http, lastServer, appText);
      gotDir = dialRulesRetriever_.retrieveDirLookupDialRules(http, lastServer, dirText);
    } else {
      if (servers.empty()) {
        NUV_LOG(module(), NUVLogLevel_Error, "fetchDialRules() failed - no servers configured!");
        return false;
      }
      dialRulesRetriever_.setLastTFTPServer(lastServer);
      dialRulesRetriever_.setTFTPServers(servers);
      gotApp = dialRulesRetriever_.retrieveAppDialRules(http, appText);
      gotDir = dialRulesRetriever_.retrieveDirLookupDialRules(http, dirText);
      const std::string used = dialRulesRetriever_.getLastTFTPServerUsed();
      std::lock_guard<std::mutex> state(stateMutex_);
      lastTftpServerUsed_ = used;
    }
  }

  if (gotApp) {
    auto rules = std::make_shared<DialRules>(appText);
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      applicationDialRules_ = rules;
    }
    if (rules->areRulesValid())
      NUV_LOG(module(), NUVLogLevel_Debug, "Set Application Dial Rules: " + appText);
    else
      NUV_LOG(module(), NUVLogLevel_Error, "Error in setting Application Dial Rules: " + appText);
  } else {
    bool cached;
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      cached = applicationDialRules_ != nullptr;
    }
    NUV_LOG(module(), NUVLogLevel_Warning,
            std::string("Failed to Retrieve Application Dial Rules, using ") + (cached ? "cached rules" : "no rules"));
  }
  if (gotDir) {
    auto rules = std::make_shared<DialRules>(dirText);
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      directoryLookupDialRules_ = rules;
    }
    if (rules->areRulesValid())
      NUV_LOG(module(), NUVLogLevel_Debug, "Set Directory Lookup Dial Rules: " + dirText);
    else
      NUV_LOG(module(), NUVLogLevel_Error, "Error in setting Directory Lookup Dial Rules :" + dirText);
  } else {
    bool cached;
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      cached = directoryLookupDialRules_ != nullptr;
    }
    NUV_LOG(module(), NUVLogLevel_Warning,
            std::string("Failed to Retrieve Directory Lookup Dial Rules, using ") +
                (cached ? "cached rules" : "no rules"));
  }
  return gotApp && gotDir;
}

void CallControlManagerImpl::onStaleConfig(const std::string& deviceName) {
  NUV_LOG(module(), NUVLogLevel_Debug, "Need Config for: " + deviceName);
  Lock lock(&staleConfigThreadMutex_);
  if (staleConfigThread_) {
    NUV_LOG(module(), NUVLogLevel_Debug, "Enqueuing StaleConfigWorkItem to staleConfigThread.");
    staleConfigThread_->enqueue(std::make_shared<StaleConfigWorkItem>(deviceName, this));
  } else {
    NUV_LOG(module(), NUVLogLevel_Debug, "staleConfigThread stopped. Ignoring for onStaleConfig() notification.");
  }
}

void CallControlManagerImpl::onStaleConfigWorkItem(const std::string& deviceName) {
  {
    // Reports still queued when the connection went down would each start a download that
    // nobody needs, while the disconnect waits for this thread.
    Lock lock(&staleConfigThreadMutex_);
    if (!staleConfigThread_) {
      NUV_LOG(module(), NUVLogLevel_Debug,
              "staleConfigThread stopped. Ignoring for onStaleConfig() notification.");
      return;
    }
  }
  const Retrieval::DeviceRetrievalFailureCode rc = doFetchSoftphoneConfig(deviceName);
  if (rc != Retrieval::eNoError)
    NUV_LOG(module(), NUVLogLevel_Error, "onStaleConfig() fetchResult : " + std::to_string(rc));
  std::shared_ptr<PhoneInfo> record = getPhoneInfo(deviceName);
  if (record && record->getConfigStatus() != PhoneConfigStatusEnum::eStaleConfig &&
      record->getConfigStatus() != PhoneConfigStatusEnum::eNoConfig) {
    onNewConfig(deviceName, record->getConfig(), PhoneConfigStatusEnum::eFetchedConfig);
  } else {
    NUV_LOG(module(), NUVLogLevel_Error, "onStaleConfig() failed to get new config for: " + deviceName);
  }
}

void CallControlManagerImpl::onNewConfig(const std::string& deviceName, const std::string& configXml,
                                         PhoneConfigStatusEnum::PhoneConfigStatus status) {
  std::shared_ptr<CC_TOVAKService> service = tovakService();
  if (!service) return;
  std::shared_ptr<CC_Device> device = service->getActiveDevice();
  if (!device) return;
  std::shared_ptr<CC_DeviceInfo> info = device->getDeviceInfo();
  if (!info || info->getDeviceName() != deviceName) return;
  service->setConfig(configXml, status);
}

void CallControlManagerImpl::resetServerRetrieval() {
  Lock lock(&configRetrievalMutex_);
  configRetriever_.setCancelRequested(false);
  dialRulesRetriever_.setCancelRequested(false);
  configRetrievalCancelled_ = false;
}

void CallControlManagerImpl::cancelServerRetrieval() {
  {
    Lock lock(&configRetrievalMutex_);
    configRetriever_.setCancelRequested(true);
    dialRulesRetriever_.setCancelRequested(true);
    configRetrievalCancelled_ = true;
    std::shared_ptr<CC_DPService> service = dpService();
    if (service) service->setCancelRequested(true);
  }
  {
    Lock lock(&authenticationRetrievalMutex_);
    authenticationCancelled_ = true;
  }
  if (httpHelper_) httpHelper_->cancelOutstandingRequests();
}

void CallControlManagerImpl::clearCache() {
  NUV_LOG(module(), NUVLogLevel_Info, "Clearing cached details: DialRules, PhoneInfos");
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    applicationDialRules_.reset();
    directoryLookupDialRules_.reset();
  }
  Lock lock(&phoneInfoMutex_);
  for (const auto& entry : phoneInfoMap_) notifyPhoneEvent(PhoneEventType::eLost, entry.second);
  phoneInfoMap_.clear();
}

}  // namespace ecc
}  // namespace nuv
