/*
 * Answers desk-phone calls with constants and drops what it is given, so no setter influences a
 * later getter. init succeeds while start fails, which means a caller going through both meets the
 * failure at start. The one piece of state is a media configuration handed out by reference.
 */
#pragma once
// The desk-phone service until the real one is built: takes every setting, reports nothing,
// and fails to start (1, unknown failure) with "start() failed - the desk-phone service is not
// built yet".

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "media/src/media/model/MediaConfiguration.h"

namespace nuv {
namespace ecc {

class StandInDPService : public CC_DPService {
 public:
  // The pointer is neither stored nor called, here and in the other observer methods, so an
  // observer gets no events and may be destroyed without being removed.
  void addCC_Observer(CC_Observer*) override {}
  void removeCC_Observer(CC_Observer*) override {}
  void addConnectionStatusObserver(ConnectionStatusObserver*) override {}
  void removeConnectionStatusObserver(ConnectionStatusObserver*) override {}
  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override;
  std::shared_ptr<CC_Device> getActiveDevice() override;
  void addMedia_Observer(Media_Observer*) override {}
  void removeMedia_Observer(Media_Observer*) override {}
  void addPhone_Observer(Phone_Observer*) override {}
  void removePhone_Observer(Phone_Observer*) override {}
  bool init() override { return true; }
  void destroy() override {}
  /// 1 (unknown failure), logged.
  int start() override;
  void stop() override {}
  // Stays false even after init and start, in line with start's failure code.
  bool isStarted() override { return false; }
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override;
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string&) override;

  void setHelper(CC_DPServiceConfigHelper*) override {}
  void setServers(const std::vector<std::string>&) override {}
  void setCredentials(std::shared_ptr<CredentialsHelper>) override {}
  void setHttpSsoHelper(std::shared_ptr<HttpSsoHelper>) override {}
  void setMultiClusterMode(bool) override {}
  void setPreferredDevice(const std::string&) override {}
  void setPreferredLine(const std::string&) override {}
  void setZarvoMode(bool) override {}
  void setActiveRemoteDestination(const std::string&, const std::string&) override {}
  void setApplicationDialRules(std::shared_ptr<DialRules>) override {}
  void setDirectoryLookupRules(std::shared_ptr<DialRules>) override {}
  void setCancelRequested(bool) override {}
  void setNetworkAvailable(bool) override {}
  // Empty because setServers keeps nothing and no connection is made.
  std::string getLastSuccessfulServer() override { return std::string(); }
  std::string getActiveRemoteDestinationName() override { return std::string(); }
  std::string getActiveRemoteDestinationNumber() override { return std::string(); }
  // False since there is never a destination to delete: setActiveRemoteDestination discards both
  // of its strings.
  bool deleteActiveRemoteDestination() override { return false; }
  void setDefaultVideoPreference(cc_sdp_direction_t) override {}
  void setTavriConnectedDevice(const std::string&) override {}
  void setBandwidthHelper(CC_BandwidthHelper*) override {}
  // Each call returns the same member, so changes made through the reference persist; the
  // reference is valid only as long as this service lives.
  MediaConfiguration& getMediaConfiguration() override { return media_; }

 private:
  MediaConfiguration media_;
};

}  // namespace ecc
}  // namespace nuv
