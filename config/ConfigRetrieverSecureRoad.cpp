// The secure road of the configuration retriever: trust list, short configuration, the signed
// and encrypted full configuration, and certificate enrolment.

#include <arpa/inet.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "callcontrol/src/callcontrol/enums/ConnectionFailureCodeEnum.h"
#include "callcontrol/src/common/thread/Timeout.h"
#include "callcontrol/src/common/thread/Timer.h"
#include "config/ConfigLog.h"
#include "config/ConfigRetriever.h"
#include "config/ScopedSecurityContext.h"
#include "config/ServerAddress.h"
#include "config/SoftphoneConfig.h"
#include "config/TftpHelper.h"
#include "security/auth_verify.h"
#include "security/sec_cert_info.h"
#include "security/sec_cert_store.h"
#include "security/sec_glue.h"
#include "security/sec_rsa.h"
#include "security/sec_trust_install.h"
#include "security/sec_trust_list.h"
#include "security/sec_trust_session.h"
#include "security/trell_helper.h"
#include "security/trell_session.h"
#include "sipstack/common/zpr_socket.h"

namespace nuv {
namespace ecc {

namespace {

typedef DeviceRetrievalFailureCodeType Code;
typedef FileRetrievalFailureCodeType FileCode;

// One secure retrieval at a time in the process: the security library's session record, the
// trust table and the enrolment helper context below are process-wide.
std::mutex& secureMutex() {
  static std::mutex mutex;
  return mutex;
}

TrellHelperContext eccTrellHelperContext;

NUVLoggerHandle apiLogger() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.tallow.api");
  return logger;
}

void trace(const char* call) { NUV_LOG(apiLogger(), NUVLogLevel_Info, call); }

std::string named(int value, const char* const* names, int count) {
  if (value >= 0 && value < count) return names[value];
  return "unknown(" + std::to_string(value) + ")";
}

std::string codeName(Code::DeviceRetrievalFailureCode code) { return Code::toString(code); }

}  // namespace

void ConfigRetriever::setSleepFunction(std::function<void(int)> sleep) { sleep_ = std::move(sleep); }

std::string ConfigRetriever::trellStateName(int state) {
  static const char* const kNames[] = {
      "TRELL_S_NONE",          "TRELL_S_START",           "TRELL_S_CONNECTED",       "TRELL_S_TIMEOUT",
      "TRELL_S_CANCEL",        "TRELL_S_KEY",             "TRELL_S_CONN_LOST",       "TRELL_S_AUTH_REQ",
      "TRELL_S_KEYGEN_REQ",    "TRELL_S_ENCRYPT_REQ",     "TRELL_S_DECRYPT_REQ",     "TRELL_S_STORE_CERT_REQ",
      "TRELL_S_FETCH_CERT_REQ", "TRELL_S_DELETE_CERT_REQ", "TRELL_S_END_SESSION_CMD", "TRELL_S_ABORT_REQ",
      "TRELL_STATUS_INQ",      "TRELL_S_TRELL_RETRY",     "TRELL_S_CRYPTO_DONE"};
  return named(state, kNames, 19);
}

std::string ConfigRetriever::trellAuthTypeName(int authType) {
  static const char* const kNames[] = {"TRELL_CLNT_AUTH_IGNORE", "TRELL_CLNT_NULL_STR_AUTH", "TRELL_CLNT_STR_AUTH",
                                       "TRELL_CLNT_LSC_PRECED_AUTH", "TRELL_CLNT_MIC_PRECED_AUTH"};
  return named(authType, kNames, 5);
}

std::string ConfigRetriever::trellReasonName(int reason) {
  static const char* const kNames[] = {"TRELL_CLNT_MANUAL_SESSION", "TRELL_CLNT_NORM_AUTO_SESSION",
                                       "TRELL_CLNT_PUBKEY_MISMATCH", "TRELL_CLNT_DECRYPT_FILE_FAILED"};
  return named(reason, kNames, 4);
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::secureRetrieveSoftphoneConfig(
    HttpHelper* http, const std::string& device, std::string& config) {
  std::lock_guard<std::mutex> lock(secureMutex());
  NUVLoggerHandle log = configLogger();
  NUV_LOG(log, NUVLogLevel_Info, "secureRetrieveSoftphoneConfig(" + device + ")");
  if (storageHelper_ == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error,
            "No StorageHelper implementation provided by client! Unable to proceed with secure softphone initialization.");
    return Code::eRequireStorageHelper;
  }
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "secureRetrieveSoftphoneConfig() failed - no http helper configured!");
    return Code::eNoHttpHelperConfigured;
  }
  ScopedSecurityContext scope(device, storageHelper_, capiLoadHelper_);
  if (!scope.isLocked()) {
    NUV_LOG(log, NUVLogLevel_Error, "Tallow security module failed to initialize properly.");
    return Code::eSecurityLibraryError;
  }
  lastTftpServerUsed_.clear();
  NUV_LOG(log, NUVLogLevel_Info,
          std::string("TFTP server about to be used is ") + (secIsServerSecure(0) == 1 ? "secure" : "NOT secure"));
  std::string tlvData;
  const std::vector<std::string> servers = tftpServers_;
  const Code::DeviceRetrievalFailureCode result = retrieveAndProcessTLVFile(http, servers, device, tlvData);
  if (result != Code::eNoError && result != Code::eFileNotFound) {
    NUV_LOG(log, NUVLogLevel_Error, "fetchTLVFromTFTPServer() returned error: " + codeName(result));
    return result;
  }
  if (lastTftpServerUsed_.empty() || tlvData.empty()) {
    if (scope.hadStoredTrustList()) {
      // The device already trusts this cluster: a configuration that arrives without the trust
      // list's protection is not taken.
      NUV_LOG(log, NUVLogLevel_Error,
              "Could not download .tlv file, but a trust list is stored for this device; the unsecure retrieval is refused.");
      return result == Code::eFileNotFound ? Code::eFileNotFound : Code::eCouldNotConnect;
    }
    NUV_LOG(log, NUVLogLevel_Warning,
            "Could not download .tlv file, assuming we don't have one and doing unsecure retrieval.");
    return unsecureRetrieveConfig(http, true, device, config);
  }
  NUV_LOG(log, NUVLogLevel_Info, "Telling client to store CTL data.");
  storageHelper_->storeCTL(device, tlvData);
  return secureRetrieveConfig(http, device, config);
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::retrieveAndProcessTLVFile(
    HttpHelper* http, const std::vector<std::string>& servers, const std::string& device, std::string& tlvData) {
  NUVLoggerHandle log = configLogger();
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "retrieveAndProcessTLVFile() failed - no http helper configured!");
    return Code::eNoHttpHelperConfigured;
  }
  TftpHelper fetcher(fileRetrievalProtocol_);
  if (sleep_) fetcher.setSleepFunction(sleep_);
  bool attempted = false;
  FileCode::FileRetrievalFailureCode last = FileCode::eNoError;
  for (const std::string& server : servers) {
    if (cancelRequested_) break;
    tlvData.clear();
    const std::string url = ServerAddress::url("tftp", server, "/CTLQNT" + device + ".tlv");
    attempted = true;
    if (url.empty()) {
      // Refused and logged: no such host can be reached.
      last = FileCode::eCouldNotResolveHost;
      continue;
    }
    last = fetcher.retrieveFile(http, url, tlvData);
    if (last != FileCode::eNoError) {
      NUV_LOG(log, NUVLogLevel_Warning, "Failed to download .tlv file at URL: " + url);
      continue;
    }
    NUV_LOG(log, NUVLogLevel_Info, "Successfully retrieved file at URL: " + url);
    if (tlvData.empty()) {
      NUV_LOG(log, NUVLogLevel_Error, "Download reported success, but retrieved CTL file is empty.");
      return Code::eSecurityLibraryError;
    }
    trace("secProcessTrustData()");
    if (secProcessTrustData(reinterpret_cast<const uint8_t*>(tlvData.data()), static_cast<unsigned>(tlvData.size()), 0) != 0) {
      NUV_LOG(log, NUVLogLevel_Error, "secProcessTrustFile() returned error: Could not add CTL file to trust store!");
      return Code::eSecurityLibraryError;
    }
    NUV_LOG(log, NUVLogLevel_Info, "Successfully processed trust file.");
    lastTftpServerUsed_ = server;
    return Code::eNoError;
  }
  // A cancel before the first server leaves no attempt to judge: the retrieval was cancelled.
  if (!attempted && cancelRequested_) {
    NUV_LOG(log, NUVLogLevel_Debug, "Request Cancelled.");
    return Code::eCancelled;
  }
  tlvData.clear();
  switch (last) {
    case FileCode::eCouldNotResolveHost:
      NUV_LOG(log, NUVLogLevel_Error, "Could not resolve TFTP server host name");
      return Code::eCouldNotResolveHost;
    case FileCode::eFileNotFound:
    case FileCode::eRequiresUserAuthentication:
      NUV_LOG(log, NUVLogLevel_Error, "Unable to download CTL file: CTLQNT" + device + ".tlv");
      return Code::eFileNotFound;
    case FileCode::eServerError:
      NUV_LOG(log, NUVLogLevel_Error, "Server reported it was unavailable at present.");
      return Code::eServerError;
    case FileCode::eCancelled:
      NUV_LOG(log, NUVLogLevel_Debug, "Request Cancelled.");
      return Code::eCancelled;
    default:
      return Code::eNoError;
  }
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::retrieveConfigFromLastServer(
    HttpHelper* http, const std::string& device, std::string& shortConfig, SoftphoneConfig& parsed) {
  NUVLoggerHandle log = configLogger();
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "retrieveConfigFromLastServer() failed - no http helper configured!");
    return Code::eNoHttpHelperConfigured;
  }
  TftpHelper fetcher(fileRetrievalProtocol_);
  if (sleep_) fetcher.setSleepFunction(sleep_);
  // The last server was checked when it answered; an empty URL would only fail the fetch.
  const std::string url = ServerAddress::url("tftp", lastTftpServerUsed_, "/" + device + ".cnf.xml");
  shortConfig.clear();
  const FileCode::FileRetrievalFailureCode fetched = fetcher.retrieveFile(http, url, shortConfig);
  if (fetched == FileCode::eCancelled) {
    NUV_LOG(log, NUVLogLevel_Debug, "Request Cancelled.");
    return Code::eCancelled;
  }
  if (fetched == FileCode::eServerError) {
    NUV_LOG(log, NUVLogLevel_Error, "Server reported that it couldn't service request at present.");
    return Code::eServerError;
  }
  if (fetched != FileCode::eNoError) {
    NUV_LOG(log, NUVLogLevel_Error, "Could not fetch short config file!");
    return Code::eCouldNotConnect;
  }
  // The text may carry line passwords: its source and size only.
  NUV_LOG(log, NUVLogLevel_Debug,
          "SoftphoneConfig XML: \"" + url + "\" (" + std::to_string(shortConfig.size()) + " bytes)");
  if (!parsed.parse(shortConfig)) {
    NUV_LOG(log, NUVLogLevel_Error, "Could not parse short config!");
    return Code::eFileInvalid;
  }
  return Code::eNoError;
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::secureRetrieveConfig(
    HttpHelper* http, const std::string& device, std::string& config) {
  NUVLoggerHandle log = configLogger();
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "secureRetrieveConfig() failed - no http helper configured!");
    return Code::eNoHttpHelperConfigured;
  }
  std::string shortConfig;
  SoftphoneConfig parsed;
  Code::DeviceRetrievalFailureCode result = retrieveConfigFromLastServer(http, device, shortConfig, parsed);
  if (result != Code::eNoError) return result;
  bool lscChanged = false;
  result = secureProcessConfigFile(http, device, parsed, shortConfig, config, lscChanged);
  if (!lscChanged) return result;
  NUV_LOG(log, NUVLogLevel_Info, "TRELL LSC updated - going back to fetch new config.");
  for (int round = 0; round < 3; ++round) {
    NUV_LOG(log, NUVLogLevel_Debug, "Waiting 500 ms for the server to take the new certificate.");
    if (sleep_) sleep_(500);
    else Timer::sleep(500);
    NUV_LOG(log, NUVLogLevel_Debug, "Retrieving the config file (retries = " + std::to_string(round));
    SoftphoneConfig again;
    result = retrieveConfigFromLastServer(http, device, shortConfig, again);
    if (result != Code::eNoError) return result;
    if (again.getTRELLAuthMode() != 0) continue;
    bool changedAgain = false;
    result = secureProcessConfigFile(http, device, again, shortConfig, config, changedAgain);
    if (changedAgain) {
      NUV_LOG(log, NUVLogLevel_Debug, "We don't expect an trell_lsc_updated here!");
      return Code::eUnknownFailure;
    }
    return result;
  }
  NUV_LOG(log, NUVLogLevel_Error, "Maximum retries exceeded");
  return Code::eUnknownFailure;
}

DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode ConfigRetriever::secureProcessConfigFile(
    HttpHelper* http, const std::string& device, SoftphoneConfig& parsed, const std::string& shortConfig,
    std::string& config, bool& lscChanged) {
  NUVLoggerHandle log = configLogger();
  lscChanged = false;
  const bool secure = secIsServerSecure(1) == 1;
  const int mode = parsed.getTRELLAuthMode();
  NUV_LOG(log, NUVLogLevel_Info,
          std::string("successfully parsed short config, ") + "isFullConfig=" + (parsed.isFullConfig() ? "1" : "0") +
              ", hasEncryptedConfig=" + (parsed.hasEncryptedConfig() ? "1" : "0") +
              ", TRELLAuthMode=" + std::to_string(mode) + ", secIsServerSecure=" + (secure ? "1" : "0"));
  if (mode == 0 && parsed.isFullConfig() && !parsed.hasEncryptedConfig() && !secure) {
    NUV_LOG(log, NUVLogLevel_Info, "No security required for config - just use it!");
    config = shortConfig;
    return verifyFullConfigReadyForRegistration(parsed);
  }
  int authType = TRELL_CLNT_AUTH_IGNORE;
  int reason = TRELL_CLNT_NORM_AUTO_SESSION;
  switch (mode) {
    case 0:
      break;
    case 1:
      if (authenticationString_.empty()) {
        NUV_LOG(log, NUVLogLevel_Error, "Authentication string required but not supplied!");
        return Code::eRequireAuthenticationString;
      }
      authType = TRELL_CLNT_STR_AUTH;
      reason = TRELL_CLNT_MANUAL_SESSION;
      break;
    case 2:
      authType = TRELL_CLNT_NULL_STR_AUTH;
      reason = TRELL_CLNT_MANUAL_SESSION;
      break;
    case 3:
      authType = TRELL_CLNT_LSC_PRECED_AUTH;
      reason = TRELL_CLNT_MANUAL_SESSION;
      break;
    case 4:
      NUV_LOG(log, NUVLogLevel_Warning, "UNSUPPORTED TRELL AUTH MODE - By Existing Certificate (precedence to MIC).");
      return Code::eUnsupportedTrellAuthMode;
    default:
      break;
  }
  if (mode == 0) {
    NUV_LOG(log, NUVLogLevel_Info, "Security required, must get, and verify, full cnf file");
    const std::string hash = getLocalCertificateHash();
    if (parsed.hasEncryptedConfig()) {
      NUV_LOG(log, NUVLogLevel_Info, "Full config is encrypted.");
      if (hash.empty()) {
        NUV_LOG(log, NUVLogLevel_Error, "Need a local certificate, but we don't have one and are not in enrolment mode!");
        return Code::eTrellEnrolmentRequired;
      }
      if (http == nullptr) {
        NUV_LOG(log, NUVLogLevel_Error, "secureProcessConfigFile() failed - no http helper configured!");
        return Code::eNoHttpHelperConfigured;
      }
      TftpHelper fetcher(fileRetrievalProtocol_);
      if (sleep_) fetcher.setSleepFunction(sleep_);
      const std::string name = device + ".cnf.xml.enc.sgn";
      std::string encrypted;
      const FileCode::FileRetrievalFailureCode fetched =
          fetcher.retrieveFile(http, ServerAddress::url("tftp", lastTftpServerUsed_, "/" + name), encrypted);
      if (fetched == FileCode::eCancelled) {
        NUV_LOG(log, NUVLogLevel_Debug, "Request Cancelled.");
        return Code::eCancelled;
      }
      if (fetched == FileCode::eServerError) {
        NUV_LOG(log, NUVLogLevel_Error, "Server reported that it couldn't service request at present.");
        return Code::eServerError;
      }
      if (fetched != FileCode::eNoError) {
        NUV_LOG(log, NUVLogLevel_Error, "Could not fetch full, encrypted config!");
        return Code::eCouldNotConnect;
      }
      NUV_LOG(log, NUVLogLevel_Debug, "Got encrypted config, length=" + std::to_string(encrypted.size()));
      trace("authInitSession(secGetDefaultAuthContext())");
      SecAuthSession* session = authInitSession(secGetDefaultAuthContext());
      if (session == nullptr) {
        NUV_LOG(log, NUVLogLevel_Error, "authInitSession() returned NULL. Could not create Auth Session!");
        return Code::eSecurityLibraryError;
      }
      std::vector<uint8_t> buffer(encrypted.begin(), encrypted.end());
      uint32_t length = static_cast<uint32_t>(buffer.size());
      trace("authVerifyConfigurationBuffer()");
      const int verified = authVerifyConfigurationBuffer(session, buffer.data(), &length, name.c_str());
      if (verified != 0) {
        NUV_LOG(log, NUVLogLevel_Error,
                "authVerifyConfigurationBuffer() returned error. Decryption failed, SecAuthResult=" + std::to_string(verified));
        return Code::eTrellEnrolmentRequired;
      }
      NUV_LOG(log, NUVLogLevel_Debug, "Decrypted config, length=" + std::to_string(length));
      config.assign(reinterpret_cast<const char*>(buffer.data()), length);
      std::fill(buffer.begin(), buffer.end(), 0);
      authType = TRELL_CLNT_AUTH_IGNORE;
      reason = TRELL_CLNT_NORM_AUTO_SESSION;
    } else {
      if (parsed.getCertificateHash() != hash) {
        NUV_LOG(log, NUVLogLevel_Warning, "Local cert hash doesn't match hash in downloaded partial config.");
        authType = authenticationString_.empty() ? TRELL_CLNT_NULL_STR_AUTH : TRELL_CLNT_STR_AUTH;
        reason = TRELL_CLNT_PUBKEY_MISMATCH;
      } else {
        authType = TRELL_CLNT_AUTH_IGNORE;
        reason = TRELL_CLNT_NORM_AUTO_SESSION;
      }
      config = shortConfig;
    }
  }
  NUV_LOG(log, NUVLogLevel_Debug,
          "trellAuthType=" + trellAuthTypeName(authType) + ", trellReason=" + trellReasonName(reason));
  if (authType == TRELL_CLNT_AUTH_IGNORE) {
    NUV_LOG(log, NUVLogLevel_Info, "TRELL not required!");
    if (config.empty()) {
      NUV_LOG(log, NUVLogLevel_Error, "TRELL not required, but the config file is empty!");
      return Code::eFileEmpty;
    }
    return verifyFullConfigReadyForRegistration(parsed);
  }
  const std::vector<TrellServer> trellServers = parsed.getTrellServers();
  if (trellServers.empty()) {
    NUV_LOG(log, NUVLogLevel_Error, "Need to perform TRELL, but config has no TRELL server details.");
    return Code::eFileInvalid;
  }
  for (const TrellServer& server : trellServers) {
    NUV_LOG(log, NUVLogLevel_Debug, "About to lookup hostname '" + server.address + "'");
    zpr_ip_addr_t address;
    if (dnsGetHostByName(server.address.c_str(), &address, 5000, 1) != 0) {
      NUV_LOGF(log, NUVLogLevel_Error, "could not resolve '%s' for trellStartSession", server.address.c_str());
      return Code::eCouldNotResolveHost;
    }
    const uint32_t ip = ntohl(address.u.ip4);
    char dotted[20];
    std::snprintf(dotted, sizeof(dotted), "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    NUV_LOG(log, NUVLogLevel_Debug, "About to trellInitSession device='" + device + "'");
    trace("trellInitSession()");
    _TrellSession* session = trellInitSession(device.c_str(), getECCTrellHelperContext(device));
    if (session == nullptr) {
      NUV_LOG(log, NUVLogLevel_Error, "trellInitSession() failed.");
      return Code::eCouldNotConnect;
    }
    NUV_LOG(log, NUVLogLevel_Debug,
            "About to trellStartSession with " + server.address + "(" + dotted + "):" + std::to_string(server.port) +
                ", authString is known (not logged for security reasons).");
    int r;
    {
      Timeout guard("trellStartSession", 60000);
      trace("trellStartSession()");
      r = trellStartSession(session, dotted, server.port, authenticationString_.c_str(), authType, reason,
                            trellStatusChanged);
      guard.cancel();
    }
    if (r == 1) {
      NUV_LOG(log, NUVLogLevel_Info, "trell returned TRELL_LSC_UPDATED");
      lscChanged = true;
      return Code::eNoError;
    }
    if (r == 0) {
      NUV_LOG(log, NUVLogLevel_Info, "TRELL success!");
      trace("secEndSecuritySession()");
      secEndSecuritySession();
      if (config.empty()) {
        NUV_LOG(log, NUVLogLevel_Error, "TRELL returned success, but the config file is empty!");
        return Code::eFileEmpty;
      }
      return verifyFullConfigReadyForRegistration(parsed);
    }
    if (r == -11 || r == -10 || r == -7) continue;
    NUV_LOG(log, NUVLogLevel_Error, "trellStartSession() returned error (" + std::to_string(r) + "), TRELL failed.");
    return Code::eTrellEnrolmentFailed;
  }
  return Code::eCouldNotConnect;
}

std::string ConfigRetriever::getLocalCertificateHash() {
  NUVLoggerHandle log = configLogger();
  trace("secGetCertificate()");
  SecBuffer certificate = {nullptr, 0};
  if (secGetCertificate(1, &certificate) != 0) {
    NUV_LOG(log, NUVLogLevel_Error, "secGetCertificate() returned error: (probably no cert present)");
    zprFree(certificate.data);
    return "";
  }
  trace("secGetCertificateInfo()");
  SecX509CertificateInfo info = {};
  if (secGetCertificateInfo(&certificate, &info) != 0) {
    NUV_LOG(log, NUVLogLevel_Error, "secGetCertificateInfo() returned error: (probably no cert present)");
    zprFree(certificate.data);
    return "";
  }
  zprFree(certificate.data);
  if (info.fingerprintLength > 20) {
    NUV_LOG(log, NUVLogLevel_Error, "getCertHash(): hash is > 160 bits!");
    return "";
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < info.fingerprintLength; ++i) {
    hex += kHex[info.fingerprint[i] >> 4];
    hex += kHex[info.fingerprint[i] & 15];
  }
  NUV_LOG(log, NUVLogLevel_Info, "getCertHash(): success: " + hex);
  return hex;
}

::TrellHelperContext* ConfigRetriever::getECCTrellHelperContext(const std::string& device) {
  eccTrellHelperContext = *secGetDefaultTrellContext();
  if (storageHelper_ != nullptr) {
    eccTrellHelperContext.lscUpdated = nullptr;
    eccTrellHelperContext.lscStore = storeLSC;
    eccTrellHelperContext.lscLoad = loadLSC;
    eccTrellHelperContext.userData = this;
  }
  enrolmentDevice_ = device;
  return &eccTrellHelperContext;
}

int ConfigRetriever::storeLSC(const uint8_t* certificate, int certificateLength, const uint8_t* key, int keyLength,
                              void* user) {
  ConfigRetriever* self = static_cast<ConfigRetriever*>(user);
  if (self == nullptr || self->storageHelper_ == nullptr) return -1;
  const std::string cert = certificate ? std::string(reinterpret_cast<const char*>(certificate), static_cast<size_t>(certificateLength)) : "";
  const std::string pkey = key ? std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(keyLength)) : "";
  return self->storageHelper_->storeLSC(self->enrolmentDevice_, std::make_pair(cert, pkey)) ? 0 : -1;
}

int ConfigRetriever::loadLSC(void* user, const char*) {
  ConfigRetriever* self = static_cast<ConfigRetriever*>(user);
  if (self == nullptr || self->storageHelper_ == nullptr) return -1;
  const std::pair<std::string, std::string> lsc = self->storageHelper_->loadLSC(self->enrolmentDevice_);
  // The host keeps the key as the encrypt context left it: it is decrypted on the way in.
  if (!lsc.first.empty() && !lsc.second.empty())
    return secInitializeCertificateStorage(reinterpret_cast<const uint8_t*>(lsc.first.data()),
                                           static_cast<uint32_t>(lsc.first.size()),
                                           reinterpret_cast<const uint8_t*>(lsc.second.data()),
                                           static_cast<uint32_t>(lsc.second.size()), secGetSecureLscDecryptContext());
  return secInitializeCertificateStorage(nullptr, 0, nullptr, 0, nullptr);
}

void ConfigRetriever::trellStatusChanged(::TrellSessionData**, int currentState, int newState) {
  NUV_LOG(configLogger(), NUVLogLevel_Info,
          "trellStatusChanged, currentState=" + trellStateName(currentState) + " newState=" + trellStateName(newState));
}

}  // namespace ecc
}  // namespace nuv
