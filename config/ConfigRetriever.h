#pragma once
// Obtains the configuration file that the call-control server keeps for one device and makes
// sure the device may use it.
//
// The plain road: "tftp://" + server + "/" + device + ".cnf.xml" is fetched (TftpHelper, so
// HTTP on port 6970 first) from the first server in list order that serves it. A desk phone
// takes the text as it comes; a softphone's text must be a complete configuration that needs
// no security (SoftphoneConfig). A server that is not a server address (ServerAddress) is
// skipped with an error line.
//
// The secure road (a softphone whose host supplies a storage helper): inside a security scope
// started with the trust list and LSC the host keeps, the device's trust list "CTLQNT" + device
// + ".tlv" is downloaded and installed, the short configuration is fetched from the server that
// served it, and as that configuration demands, the signed and encrypted full configuration
// device + ".cnf.xml.enc.sgn" is verified and decrypted, or a locally significant certificate is
// enrolled with the server's Trell service (the configuration is then fetched again). When no
// server delivers a trust list and the host keeps none, the plain road is taken instead; when the
// host keeps one, a failed download is an error. Secure retrievals run one at a time in the
// process. Configuration texts are never logged (they carry line passwords).
//
// The call-control manager owns one retriever, sets it up before each retrieval and calls it
// on its connecting thread; setCancelRequested may come from any thread and stops the server
// loop before its next server. The retriever writes no files.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "callcontrol/src/callcontrol/StorageHelper.h"
#include "callcontrol/src/callcontrol/enums/DeviceRetrievalFailureCodeType.h"
#include "callcontrol/src/callcontrol/enums/FileRetrievalProtocolEnum.h"
#include "callcontrol/src/common/HttpHelper.h"

// The security library's records (security/trell_helper.h, security/trell_session.h).
struct TrellHelperContext;
struct TrellSessionData;

namespace nuv {
namespace ecc {

class SoftphoneConfig;

class ConfigRetriever {
 public:
  ConfigRetriever();
  ~ConfigRetriever();
  ConfigRetriever(const ConfigRetriever&) = delete;
  ConfigRetriever& operator=(const ConfigRetriever&) = delete;

  void setTFTPServers(const std::vector<std::string>& servers);
  /// Lowers per-server failures on the plain road from warning to debug.
  void setMultiClusterMode(bool multiCluster);
  void setStorageHelper(StorageHelper* helper);
  void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper);
  void setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol);
  void setCancelRequested(bool cancel);
  void setAuthenticationString(const std::string& authenticationString);
  /// The server that last delivered a configuration.
  std::string getLastTFTPServerUsed() const;

  /// The entry point: checks the settings, then takes the road the device needs. On eNoError
  /// `config` holds the configuration text.
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode retrieveConfig(
      HttpHelper* http, bool isSoftphone, const std::string& device, std::string& config);

  /// The plain road.
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode unsecureRetrieveConfig(
      HttpHelper* http, bool isSoftphone, const std::string& device, std::string& config);

  /// The last check of a parsed softphone configuration: valid, and either not secure or
  /// usable with the host's storage helper and an enrolled certificate.
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode verifyFullConfigReadyForRegistration(
      SoftphoneConfig& config);

  /// The secure road (see above); the class-wide mutex is held for the whole run.
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode secureRetrieveSoftphoneConfig(
      HttpHelper* http, const std::string& device, std::string& config);

  /// The device's own LSC's MD5 fingerprint as lower-case hexadecimal; "" when there is none.
  static std::string getLocalCertificateHash();

  /// Replaces the 500 ms wait before each re-fetch after an enrolment (Timer::sleep), for tests.
  void setSleepFunction(std::function<void(int)> sleep);

  /// Names of the enrolment vocabulary; "unknown(<n>)" for other values.
  static std::string trellStateName(int state);
  static std::string trellAuthTypeName(int authType);
  static std::string trellReasonName(int reason);

 private:
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode retrieveAndProcessTLVFile(
      HttpHelper* http, const std::vector<std::string>& servers, const std::string& device, std::string& tlvData);
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode secureRetrieveConfig(HttpHelper* http,
                                                                                  const std::string& device,
                                                                                  std::string& config);
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode retrieveConfigFromLastServer(
      HttpHelper* http, const std::string& device, std::string& shortConfig, SoftphoneConfig& parsed);
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode secureProcessConfigFile(
      HttpHelper* http, const std::string& device, SoftphoneConfig& parsed, const std::string& shortConfig,
      std::string& config, bool& lscChanged);

  // Enrolment callbacks; `user` is the retriever.
  static int storeLSC(const uint8_t* certificate, int certificateLength, const uint8_t* key, int keyLength, void* user);
  static int loadLSC(void* user, const char* keyPath);
  static void trellStatusChanged(::TrellSessionData** session, int currentState, int newState);
  ::TrellHelperContext* getECCTrellHelperContext(const std::string& device);

  std::vector<std::string> tftpServers_;
  bool multiClusterMode_ = false;
  std::string authenticationString_;
  FileRetrievalProtocolEnum::FileRetrievalProtocol fileRetrievalProtocol_ =
      FileRetrievalProtocolEnum::eHttpThenTftp;
  std::string lastTftpServerUsed_;
  std::atomic<bool> cancelRequested_{false};
  StorageHelper* storageHelper_ = nullptr;
  nuv::idm::CapiLoadHelper* capiLoadHelper_ = nullptr;
  std::string enrolmentDevice_;
  std::function<void(int)> sleep_;
};

}  // namespace ecc
}  // namespace nuv
