#pragma once
// Obtains the configuration file that the call-control server keeps for one device and makes
// sure the device may use it.
//
// The plain road: "tftp://" + server + "/" + device + ".cnf.xml" is fetched (TftpHelper, so
// HTTP on port 6970 first) from the first server in list order that serves it. A desk phone
// takes the text as it comes; a softphone's text must be a complete configuration that needs
// no security (SoftphoneConfig). A softphone whose host supplies a storage helper needs the
// secure road, which this library does not provide yet.
//
// The call-control manager owns one retriever, sets it up before each retrieval and calls it
// on its connecting thread; setCancelRequested may come from any thread and stops the server
// loop before its next server. The retriever writes no files.

#include <atomic>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "callcontrol/src/callcontrol/StorageHelper.h"
#include "callcontrol/src/callcontrol/enums/DeviceRetrievalFailureCodeType.h"
#include "callcontrol/src/callcontrol/enums/FileRetrievalProtocolEnum.h"
#include "callcontrol/src/common/HttpHelper.h"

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

 private:
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode secureRetrieveSoftphoneConfig(
      HttpHelper* http, const std::string& device, std::string& config);

  std::vector<std::string> tftpServers_;
  bool multiClusterMode_ = false;
  std::string authenticationString_;
  FileRetrievalProtocolEnum::FileRetrievalProtocol fileRetrievalProtocol_ =
      FileRetrievalProtocolEnum::eHttpThenTftp;
  std::string lastTftpServerUsed_;
  std::atomic<bool> cancelRequested_{false};
  StorageHelper* storageHelper_ = nullptr;
  nuv::idm::CapiLoadHelper* capiLoadHelper_ = nullptr;
};

}  // namespace ecc
}  // namespace nuv
