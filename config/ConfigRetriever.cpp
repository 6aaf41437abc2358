#include "config/ConfigRetriever.h"

#include "callcontrol/src/callcontrol/enums/ConnectionFailureCodeEnum.h"
#include "config/ConfigLog.h"
#include "config/ServerAddress.h"
#include "config/SoftphoneConfig.h"
#include "config/TftpHelper.h"

namespace nuv {
namespace ecc {

namespace {

typedef DeviceRetrievalFailureCodeType Code;

}  // namespace

ConfigRetriever::ConfigRetriever() = default;

ConfigRetriever::~ConfigRetriever() = default;

void ConfigRetriever::setTFTPServers(const std::vector<std::string>& servers) { tftpServers_ = servers; }

void ConfigRetriever::setMultiClusterMode(bool multiCluster) { multiClusterMode_ = multiCluster; }

void ConfigRetriever::setStorageHelper(StorageHelper* helper) { storageHelper_ = helper; }

void ConfigRetriever::setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) { capiLoadHelper_ = helper; }

void ConfigRetriever::setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) {
  fileRetrievalProtocol_ = protocol;
}

void ConfigRetriever::setCancelRequested(bool cancel) { cancelRequested_ = cancel; }

void ConfigRetriever::setAuthenticationString(const std::string& authenticationString) {
  authenticationString_ = authenticationString;
}

std::string ConfigRetriever::getLastTFTPServerUsed() const { return lastTftpServerUsed_; }

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::retrieveConfig(
    HttpHelper* http, bool isSoftphone, const std::string& device, std::string& config) {
  NUVLoggerHandle log = configLogger();
  NUV_LOG(log, NUVLogLevel_Info, "retrieveConfig(" + device + ")");
  if (tftpServers_.empty()) {
    NUV_LOG(log, NUVLogLevel_Error, "retrieveConfig() failed - no servers configured!");
    return Code::eNoServersConfigured;
  }
  if (device.empty()) {
    NUV_LOG(log, NUVLogLevel_Error, "retrieveConfig() failed - no device name given!");
    return Code::eNoDeviceNameConfigured;
  }
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "retrieveConfig() failed - no http helper configured!");
    return Code::eNoHttpHelperConfigured;
  }
  if (!isSoftphone) return unsecureRetrieveConfig(http, false, device, config);
  if (storageHelper_ != nullptr) return secureRetrieveSoftphoneConfig(http, device, config);
  NUV_LOG(log, NUVLogLevel_Warning,
          "Client hasn't provided a StorageHelper implementation. Calling unsecureRetrieveConfig.");
  return unsecureRetrieveConfig(http, true, device, config);
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::unsecureRetrieveConfig(
    HttpHelper* http, bool isSoftphone, const std::string& device, std::string& config) {
  NUVLoggerHandle log = configLogger();
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "unsecureRetrieveConfig() failed - no http helper configured!");
    return Code::eNoHttpHelperConfigured;
  }
  TftpHelper fetcher(fileRetrievalProtocol_);
  // A copy: the manager may hand over a new list for the next retrieval meanwhile.
  const std::vector<std::string> servers = tftpServers_;
  for (const std::string& server : servers) {
    if (cancelRequested_) break;
    if (server.empty()) continue;
    const std::string url = ServerAddress::url("tftp", server, "/" + device + ".cnf.xml");
    if (url.empty()) continue;  // refused and logged: try the next server
    std::string text;
    const FileRetrievalFailureCodeType::FileRetrievalFailureCode fetched =
        fetcher.retrieveFile(http, url, text);
    if (fetched == FileRetrievalFailureCodeType::eCancelled) {
      NUV_LOG(log, NUVLogLevel_Debug, "unsecureRetrieveConfig() cancelled");
      return Code::eCancelled;
    }
    if (fetched != FileRetrievalFailureCodeType::eNoError) {
      NUV_LOG(log, multiClusterMode_ ? NUVLogLevel_Debug : NUVLogLevel_Warning,
              "unsecureRetrieveConfig() failed to retrieve file " + url + ", try next server");
      continue;
    }
    NUV_LOG(log, NUVLogLevel_Debug, "unsecureRetrieveConfig() retrieved file " + url);
    lastTftpServerUsed_ = server;
    if (!isSoftphone) {
      NUV_LOG(log, NUVLogLevel_Debug, "Successfully downloaded deskphone config file.");
      config.swap(text);
      return Code::eNoError;
    }
    SoftphoneConfig parsed;
    if (!parsed.parse(text)) {
      NUV_LOG(log, NUVLogLevel_Error, "unsecureRetrieveConfig() file " + url + " could not be parsed");
      return Code::eFileInvalid;
    }
    if (!parsed.isFullConfig() || parsed.hasEncryptedConfig()) {
      NUV_LOG(log, NUVLogLevel_Error,
              "unsecureRetrieveConfig() file " + url + " requires security" +
                  ", trellAuthMode=" + std::to_string(parsed.getTRELLAuthMode()));
      return Code::eRequireStorageHelper;
    }
    // The configuration carries line passwords: only where it came from and its size are
    // logged.
    NUV_LOG(log, NUVLogLevel_Debug,
            "Full Softphone Config XML: \"" + url + "\" (" + std::to_string(text.size()) + " bytes)");
    config.swap(text);
    return verifyFullConfigReadyForRegistration(parsed);
  }
  NUV_LOG(log, NUVLogLevel_Error, "unsecureRetrieveConfig() could not obtain config for " + device);
  return Code::eCouldNotConnect;
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode
ConfigRetriever::verifyFullConfigReadyForRegistration(SoftphoneConfig& config) {
  NUVLoggerHandle log = configLogger();
  if (!config.isValidConfig()) {
    NUV_LOG(log, NUVLogLevel_Error, "full config file does not have valid content.");
    return Code::eFileInvalid;
  }
  const int securityMode = config.getDeviceSecurityMode();
  if ((securityMode != 2 && securityMode != 3) || config.getTransportLayerProtocol() != 3)
    return Code::eNoError;
  if (storageHelper_ == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error,
            "This device requires a TRELL enrollment. Device must be put into in \"Install/Upgrade\" TRELL operation mode and client must provide a StorageHelper implementation to use this device! : " +
                ConnectionFailureCodeEnum::toString(ConnectionFailureCodeEnum::eRequireStorageHelper));
    return Code::eRequireStorageHelper;
  }
  if (config.getCertificateHash().empty()) {
    NUV_LOG(log, NUVLogLevel_Error,
            "This device requires a SIP TLS connection to ORVEX, but isn't TRELL enrolled! : " +
                ConnectionFailureCodeEnum::toString(ConnectionFailureCodeEnum::eTrellEnrolmentRequired));
    return Code::eTrellEnrolmentRequired;
  }
  return Code::eNoError;
}

}  // namespace ecc
}  // namespace nuv
