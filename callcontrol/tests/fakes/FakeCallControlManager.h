/*
 * Lets a test drive code written against CallControlManager with no server, device or media behind
 * it. Some methods append a text entry to calls, some store their argument in a public field, and
 * the rest drop their arguments and return a fixed value. The test runs its code against the
 * facade and then reads the public fields directly. No method checks what was called before it, so
 * connect gives the same result with or without an earlier authenticate. Nothing is locked, so a
 * test that uses the fake from several threads has to synchronise access itself.
 */
#pragma once
// A manager that implements the whole facade with stored values and no behaviour, for tests of
// code that drives call control through CallControlManager. It records the calls it receives.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CallControlManager.h"

namespace fakes {

using namespace nuv::ecc;

// Virtual inheritance keeps a single CallControlManager subobject if a test class combines this
// fake with another class that also derives virtually from that base. Observers are not kept and
// the stored handler is not invoked, so a test that needs a notification has to raise it itself.
class FakeCallControlManager : public virtual CallControlManager {
 public:
  // Entries stand in call order and are not removed by the class, so a test that reuses one fake
  // should clear the vector between phases. Many methods add nothing, switchMode and
  // setTFTPServers among them, so a missing entry does not prove that such a method was not
  // called.
  std::vector<std::string> calls;
  // Holds the last list given. It is empty before the first set, after a clear and after setting
  // an empty list, so those three cases look the same to a test.
  std::vector<Resolution> mainWhitelist;
  std::vector<MediaCodec::MediaCodecType> codecWhitelist;
  // Shared ownership keeps the player alive until another one, or null, is set or the fake is
  // destroyed.
  std::shared_ptr<nuv::qdm::PcmPlayer> player;
  // Borrowed pointer: it is neither dereferenced nor deleted here, so the handler's lifetime stays
  // with whoever set it.
  EventHandler* handler = nullptr;
  int defaultVolume = 50;
  // Both bandwidth fields start at -1, which cannot be a real rate, so a test can tell an
  // untouched setting from one explicitly set to 0.
  int rxKbps = -1;
  int txKbps = -1;

  // CallControl
  void addCC_Observer(CC_Observer*) override { calls.push_back("addCC_Observer"); }
  void removeCC_Observer(CC_Observer*) override { calls.push_back("removeCC_Observer"); }
  void addConnectionStatusObserver(ConnectionStatusObserver*) override {}
  void removeConnectionStatusObserver(ConnectionStatusObserver*) override {}
  // The status does not follow connect or disconnect, so code that waits for any other status
  // needs a subclass that overrides this.
  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override {
    return ConnectionStatusEnum::eIdle;
  }
  // Callers take their no-device path here, even after connect.
  std::shared_ptr<CC_Device> getActiveDevice() override { return nullptr; }
  // EventPump
  bool setEventHandler(EventHandler* h) override {
    handler = h;
    return true;
  }
  // False on the first call ends a loop that pumps for as long as the result is true.
  bool pumpEvent() override { return false; }
  bool syncEvent() override { return true; }
  // CallControlManager
  bool destroy() override {
    // Only the entry is added. Stored values survive, so a test can still inspect them after its
    // code has destroyed the manager.
    calls.push_back("destroy");
    return true;
  }
  void addECC_Observer(ECC_Observer*) override {}
  void removeECC_Observer(ECC_Observer*) override {}
  void addMedia_Observer(Media_Observer*) override {}
  void removeMedia_Observer(Media_Observer*) override {}
  void addPhone_Observer(Phone_Observer*) override {}
  void removePhone_Observer(Phone_Observer*) override {}
  void setBandwidthHelper(CC_BandwidthHelper*) override {}
  void setStorageHelper(StorageHelper*) override {}
  // The entry leaves out both arguments, so a test can check that credentials were set and when,
  // but not which ones. The helper overload below adds no entry.
  void setAuthenticationCredentials(const std::string&, const std::string&) override {
    calls.push_back("setAuthenticationCredentials");
  }
  void setAuthenticationCredentials(CredentialsHelper*) override {}
  void setAuthenticationHttpSsoHelper(HttpSsoHelper*) override {}
  void setAuthenticationPolicy(AuthenticationCertificateLevelType::AuthenticationCertificateLevel)
      override {}
  // The suffix in the entry tells the two overloads apart; the server names themselves are not
  // kept.
  void setPlorixServers(const std::vector<std::string>&) override {
    calls.push_back("setPlorixServers(list)");
  }
  void setPlorixServers(const std::string&) override { calls.push_back("setPlorixServers(one)"); }
  void setTFTPServers(const std::vector<std::string>&) override {}
  void setTFTPServers(const std::string&) override {}
  void setRoamdeskServers(const std::vector<std::string>&) override {}
  void setRoamdeskServers(const std::string&) override {}
  void setCTIServers(const std::vector<std::string>&) override {}
  void setCTIServers(const std::string&) override {}
  void setCTILoadBalancingMode(bool) override {}
  void setMultiClusterMode(bool) override {}
  bool setTOVAKLoggingCategories(const std::vector<cc_debug_category_e>&) override { return true; }
  void setAuthenticationString(const std::string&) override {}
  void setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol) override {}
  void setDeviceListRetrievalProtocol(
      DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol) override {}
  void setLocalIpAddressAndGateway(const std::string&, const std::string&) override {}
  AuthenticationFailureCodeType::AuthenticationFailureCode authenticate() override {
    calls.push_back("authenticate");
    // The result is whichever enumerator has the value 0, and it does not depend on the
    // credentials or servers set before.
    return static_cast<AuthenticationFailureCodeType::AuthenticationFailureCode>(0);
  }
  AuthenticationStatusEnum::AuthenticationStatus getAuthenticationStatus() override {
    return static_cast<AuthenticationStatusEnum::AuthenticationStatus>(0);
  }
  std::string getLastPlorixServerUsed() override { return ""; }
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetchDeviceConfig(
      const std::string&) override {
    return static_cast<DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode>(0);
  }
  bool setDeviceConfig(const std::string&, const std::string&) override { return true; }
  void setDeviceType(DeviceTypeEnum::DeviceType) override {}
  std::string getLastTFTPServerUsed() override { return ""; }
  void setTavriConnectedDevice(const std::string&) override {}
  RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskLogin(const std::string&,
                                                             const std::string&,
                                                             const std::string&,
                                                             const std::string&, bool) override {
    return static_cast<RoamdeskFailureCodeEnum::RoamdeskFailureCode>(0);
  }
  RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskLogout(const std::string&,
                                                              const std::string&,
                                                              const std::string&, bool) override {
    return static_cast<RoamdeskFailureCodeEnum::RoamdeskFailureCode>(0);
  }
  RoamdeskFailureCodeEnum::RoamdeskFailureCode getRoamdeskLoggedInUsername(
      const std::string&, const std::string&, const std::string&, bool,
      std::string& username) override {
    // Clearing the output argument keeps a caller from mistaking an old value in its string for an
    // answer.
    username.clear();
    return static_cast<RoamdeskFailureCodeEnum::RoamdeskFailureCode>(0);
  }
  ConnectionFailureCodeEnum::ConnectionFailureCode connect(
      CallControlModeEnum::CallControlMode, const std::string& deviceName, const std::string&,
      bool, std::shared_ptr<RemoteDestination>) override {
    // Only the device name is kept: connecting with the name DEV1 adds connect(DEV1), and an empty
    // name adds connect().
    calls.push_back("connect(" + deviceName + ")");
    return static_cast<ConnectionFailureCodeEnum::ConnectionFailureCode>(0);
  }
  ConnectionFailureCodeEnum::ConnectionFailureCode switchMode(
      CallControlModeEnum::CallControlMode, const std::string&, const std::string&, bool,
      std::shared_ptr<RemoteDestination>) override {
    return static_cast<ConnectionFailureCodeEnum::ConnectionFailureCode>(0);
  }
  bool disconnect() override {
    calls.push_back("disconnect");
    return true;
  }
  CallControlModeEnum::CallControlMode getCallControlMode() override {
    return static_cast<CallControlModeEnum::CallControlMode>(0);
  }
  std::string getPreferredDeviceName() override { return ""; }
  std::string getPreferredLineDN() override { return ""; }
  std::shared_ptr<RemoteDestination> getPreferredRemoteDestination() override { return nullptr; }
  bool deleteActiveRemoteDestination() override { return false; }
  std::string getCurrentServer() override { return ""; }
  std::string getLastCTIServerUsed() override { return ""; }
  // Each call builds a new empty list, so the caller can iterate without a null check and changes
  // to one result do not show up in the next. A lookup by name through getPhoneInfo gives null
  // instead.
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override {
    return std::make_shared<PhoneInfoList>();
  }
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string&) override { return nullptr; }
  std::shared_ptr<VideoControl> getVideoControl() override { return nullptr; }
  std::shared_ptr<AudioControl> getAudioControl() override { return nullptr; }
  std::shared_ptr<PresentationControl> getPresentationControl() override { return nullptr; }
  std::shared_ptr<Ringer> getRinger() override { return nullptr; }
  bool setDefaultVolume(int volume) override {
    // There is no range check: setting 500 returns true and getDefaultVolume then reports 500.
    defaultVolume = volume;
    return true;
  }
  int getDefaultVolume() override { return defaultVolume; }
  bool setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> p) override {
    player = p;
    return true;
  }
  // No rule is applied, so a number such as 5551 comes back as 5551.
  std::string applyDirectoryLookupRules(const std::string& number) override { return number; }
  void setMoveAudioPortOnVideoCallPolicy(bool) override {}
  bool setAudioCallPortRange(unsigned short, unsigned short) override { return true; }
  bool setVideoCallPortRange(unsigned short first, unsigned short last) override {
    // Passes the same range twice, so 100 and 200 become 100, 200, 100, 200. The one entry in
    // calls comes from the four-argument overload, which means a test sees the same text whichever
    // overload its code used.
    return setVideoCallPortRange(first, last, first, last);
  }
  bool setVideoCallPortRange(unsigned short, unsigned short, unsigned short,
                             unsigned short) override {
    calls.push_back("setVideoCallPortRange(4)");
    return true;
  }
  void setFastNetworkAdaptationPolicy(bool, int) override {}
  bool setPresentationPreference(bool) override { return true; }
  bool setDefaultVideoPreference(cc_sdp_direction_t) override { return true; }
  bool setVideoPolicy(CallControlModeEnum::CallControlMode, VideoPolicyEnum::VideoPolicy) override {
    return true;
  }
  bool setFlowgridEnabled(bool) override { return true; }
  bool setFlowgridClientModel(const std::string&) override { return true; }
  bool setFlowgridClientVersion(const std::string&) override { return true; }
  bool setMacAddress(const std::string&) override { return true; }
  bool setDefaultRxMaxBandwidthKbps(int kbps) override {
    rxKbps = kbps;
    return true;
  }
  int getDefaultRxMaxBandwidthKbps() override { return rxKbps; }
  bool setDefaultTxMaxBandwidthKbps(int kbps) override {
    txKbps = kbps;
    return true;
  }
  int getDefaultTxMaxBandwidthKbps() override { return txKbps; }
  bool setTxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType, H264::LevelType, unsigned, unsigned,
                         unsigned, int, int) override {
    return true;
  }
  bool setRxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType, H264::LevelType, unsigned, unsigned,
                         unsigned, int, int) override {
    return true;
  }
  bool setPreferredAspectRatio(unsigned, unsigned) override { return true; }
  bool setTxResolutionWhitelistMain(const std::vector<Resolution>& list) override {
    // Replaces the whole list rather than adding to it; order and duplicates are kept as given.
    mainWhitelist = list;
    return true;
  }
  void setTxResolutionWhitelistMain(const Resolution& r) override {
    // Naming the vector type selects the list overload instead of calling this one again. The
    // result is a list of exactly one resolution, whatever was stored before.
    setTxResolutionWhitelistMain(std::vector<Resolution>{r});
  }
  void clearTxResolutionWhitelistMain() override { mainWhitelist.clear(); }
  // Unlike the main whitelist, nothing is stored for presentation, so a test cannot read these
  // settings back.
  bool setTxResolutionWhitelistPresentation(const std::vector<Resolution>&) override {
    return true;
  }
  void setTxResolutionWhitelistPresentation(const Resolution&) override {}
  void clearTxResolutionWhitelistPresentation() override {}
  std::vector<MediaCodec::MediaCodecType> getSupportedMediaCodecs() override {
    // This fixed set is independent of codecWhitelist: restricting the whitelist to G711 still
    // leaves three codecs reported here.
    return {MediaCodec::G711, MediaCodec::G722, MediaCodec::H264};
  }
  std::vector<MediaCodec::MediaCodecType> getMediaCodecWhitelist() override {
    return codecWhitelist;
  }
  void setMediaCodecWhitelist(const std::vector<MediaCodec::MediaCodecType>& list) override {
    // The list is stored without being compared with the supported codecs, so an unsupported one
    // is returned by the getter unchanged.
    codecWhitelist = list;
  }
  void setDscpEnabled(bool) override {}
  void setCertificateVerifier(CertificateVerifier*) override {}
  void setCapiLoadHelper(nuv::idm::CapiLoadHelper*) override {}
};

}  // namespace fakes
