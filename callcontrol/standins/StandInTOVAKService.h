#pragma once
// The softphone service until the real one is built: takes every setting, reports nothing,
// and fails to start with "start() failed - the softphone service is not built yet".

#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "media/src/media/model/MediaConfiguration.h"

namespace nuv {
namespace ecc {

class StandInTOVAKService : public CC_TOVAKService {
 public:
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
  /// DeviceRegistrationFailureCodeEnum::eUnknownFailure, logged.
  int start() override;
  void stop() override {}
  bool isStarted() override { return false; }
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override;
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string&) override;

  void setConfig(const std::string&, PhoneConfigStatusEnum::PhoneConfigStatus) override {}
  void setDeviceName(const std::string&) override {}
  void setApplicationDialRules(std::shared_ptr<DialRules>) override {}
  void setDirectoryLookupRules(std::shared_ptr<DialRules>) override {}
  void setPresentationPreference(bool) override {}
  void setLoggingCategories(const std::vector<cc_debug_category_e>&) override {}
  void setRegistrationType(cc_register_types_t) override {}
  void setMacAddress() override {}
  void setLocalAddressAndGateway(const std::string&, const std::string&) override {}
  void setDefaultTxMaxBandwidth(Units<int, -1>) override {}
  void setDefaultRxMaxBandwidth(Units<int, -1>) override {}
  bool setVideoCallPortRange(unsigned short, unsigned short, unsigned short, unsigned short) override {
    return true;
  }
  bool setAudioCallPortRange(unsigned short, unsigned short) override { return true; }
  void setDefaultVideoPreference(cc_sdp_direction_t) override {}
  void setBandwidthHelper(CC_BandwidthHelper*) override {}
  void setCapiLoadHelper(nuv::idm::CapiLoadHelper*) override {}
  MediaConfiguration& getMediaConfiguration() override { return media_; }

 private:
  MediaConfiguration media_;
};

}  // namespace ecc
}  // namespace nuv
