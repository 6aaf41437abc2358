#pragma once
// The one implementation of CallControlManager: authentication and device discovery, device
// configuration and dial rules, connect / switch mode / disconnect over the softphone or
// desk-phone service, Roamdesk, the media policy, and the delivery of every call-control
// event to the host's observers.
//
// Threads. Connect, switchMode, disconnect, authenticate, the downloads and the Roamdesk
// requests run on the caller's thread and block it. The services report on their own threads
// through the observer callbacks; events run on the manager's worker thread, or on the host's
// thread that calls pumpEvent() when it has installed an EventHandler. The stale-configuration
// thread ("CallControlManagerImpl::staleConfigThread") lives from a softphone connect to the
// disconnect and refetches the configuration the stack reports stale.
//
// Locks, outermost first: connectionMutex_ (connect, switchMode, disconnect, downloads for the
// host), authenticationMutex_ (authenticate, also from inside a connect), retrieverMutex_ (one
// download at a time), then the short-held configRetrievalMutex_,
// authenticationRetrievalMutex_, staleConfigThreadMutex_, phoneInfoMutex_ and
// eventHandlerMutex_; stateMutex_ is a leaf under all of them and is never held while a
// service, a helper or an observer is called. The status words are atomic.
//
// Teardown: the last reference must be dropped on a thread other than the worker thread and
// after disconnect(); the destructor runs destroy(), deletes the HTTP client, then joins the
// worker thread.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "callcontrol/src/callcontrol/CC_DPServiceConfigHelper.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/ECC_Observer.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "callcontrol/src/callcontrol/StaleConfigWorkItem.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/EMQueryEnum.h"
#include "callcontrol/src/common/ManagedHttpHelper.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/WorkerThread.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "config/ConfigRetriever.h"
#include "config/DeviceInfo.h"
#include "config/DialRulesRetriever.h"
#include "media/src/media/model/MediaConfiguration.h"

namespace nuv {
namespace ecc {

class AudioControlWrap;
class BfcpManager;
class CC_DPService;
class CC_Service;
class CC_TOVAKService;
class DefaultMediaProvider;
class DialRules;
class PresentationControlWrapper;
class RingerWrapper;
class VideoControlWrapper;

class CallControlManagerImpl : public CallControlManager,
                               public CC_Observer,
                               public Media_Observer,
                               public Phone_Observer,
                               public ConnectionStatusObserver,
                               public EventQueueObserver,
                               public CC_DPServiceConfigHelper,
                               public MediaConfiguration,
                               public StaleConfigListener {
 public:
  /// Reached only through CallControlManager::create. `provider` is not owned; null: the
  /// manager makes the default media provider.
  explicit CallControlManagerImpl(MediaProvider* provider);
  ~CallControlManagerImpl() override;
  CallControlManagerImpl(const CallControlManagerImpl&) = delete;
  CallControlManagerImpl& operator=(const CallControlManagerImpl&) = delete;

  // CallControl.
  void addCC_Observer(CC_Observer* observer) override;
  void removeCC_Observer(CC_Observer* observer) override;
  void addConnectionStatusObserver(ConnectionStatusObserver* observer) override;
  void removeConnectionStatusObserver(ConnectionStatusObserver* observer) override;
  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override;
  std::shared_ptr<CC_Device> getActiveDevice() override;

  // EventPump.
  bool setEventHandler(EventHandler* handler) override;
  bool pumpEvent() override;
  bool syncEvent() override;

  // CallControlManager: lifetime and observers.
  bool destroy() override;
  void addECC_Observer(ECC_Observer* observer) override;
  void removeECC_Observer(ECC_Observer* observer) override;
  void addMedia_Observer(Media_Observer* observer) override;
  void removeMedia_Observer(Media_Observer* observer) override;
  void addPhone_Observer(Phone_Observer* observer) override;
  void removePhone_Observer(Phone_Observer* observer) override;

  // Helpers.
  void setBandwidthHelper(CC_BandwidthHelper* helper) override;
  void setStorageHelper(StorageHelper* helper) override;
  void setCertificateVerifier(CertificateVerifier* verifier) override;
  void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) override;

  // Authentication.
  void setAuthenticationCredentials(const std::string& username,
                                    const std::string& password) override;
  void setAuthenticationCredentials(CredentialsHelper* helper) override;
  void setAuthenticationHttpSsoHelper(HttpSsoHelper* helper) override;
  void setAuthenticationPolicy(
      AuthenticationCertificateLevelType::AuthenticationCertificateLevel level) override;
  AuthenticationFailureCodeType::AuthenticationFailureCode authenticate() override;
  AuthenticationStatusEnum::AuthenticationStatus getAuthenticationStatus() override;

  // Servers.
  void setPlorixServers(const std::vector<std::string>& servers) override;
  void setPlorixServers(const std::string& server) override;
  void setTFTPServers(const std::vector<std::string>& servers) override;
  void setTFTPServers(const std::string& server) override;
  void setRoamdeskServers(const std::vector<std::string>& servers) override;
  void setRoamdeskServers(const std::string& server) override;
  void setCTIServers(const std::vector<std::string>& servers) override;
  void setCTIServers(const std::string& server) override;
  void setCTILoadBalancingMode(bool enable) override;
  void setMultiClusterMode(bool allowMultipleClusters) override;
  std::string getLastPlorixServerUsed() override;
  std::string getLastTFTPServerUsed() override;
  std::string getLastCTIServerUsed() override;
  std::string getCurrentServer() override;

  // Logging and configuration.
  bool setTOVAKLoggingCategories(const std::vector<cc_debug_category_e>& categories) override;
  void setAuthenticationString(const std::string& authenticationString) override;
  void setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) override;
  void setDeviceListRetrievalProtocol(
      DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol protocol) override;
  void setLocalIpAddressAndGateway(const std::string& localIpAddress,
                                   const std::string& gateway) override;
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetchDeviceConfig(
      const std::string& deviceName) override;
  bool setDeviceConfig(const std::string& deviceName, const std::string& config) override;
  void setDeviceType(DeviceTypeEnum::DeviceType type) override;
  void setTavriConnectedDevice(const std::string& deviceName) override;
  bool setMacAddress(const std::string& macAddress) override;

  // Roamdesk.
  RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskLogin(const std::string& profileName,
                                                             const std::string& deviceName,
                                                             const std::string& userId,
                                                             const std::string& password,
                                                             bool useHttps) override;
  RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskLogout(const std::string& deviceName,
                                                              const std::string& userId,
                                                              const std::string& password,
                                                              bool useHttps) override;
  RoamdeskFailureCodeEnum::RoamdeskFailureCode getRoamdeskLoggedInUsername(
      const std::string& deviceName, const std::string& userId, const std::string& password,
      bool useHttps, std::string& username) override;

  // Connection.
  ConnectionFailureCodeEnum::ConnectionFailureCode connect(
      CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
      const std::string& lineDN, bool allowDuplicateRegistration,
      std::shared_ptr<RemoteDestination> remoteDestination) override;
  ConnectionFailureCodeEnum::ConnectionFailureCode switchMode(
      CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
      const std::string& lineDN, bool allowDuplicateRegistration,
      std::shared_ptr<RemoteDestination> remoteDestination) override;
  bool disconnect() override;
  CallControlModeEnum::CallControlMode getCallControlMode() override;
  std::string getPreferredDeviceName() override;
  std::string getPreferredLineDN() override;
  std::shared_ptr<RemoteDestination> getPreferredRemoteDestination() override;
  bool deleteActiveRemoteDestination() override;

  // Phones and dialling.
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override;
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string& deviceName) override;
  std::string applyDirectoryLookupRules(const std::string& number) override;

  // Media handles.
  std::shared_ptr<VideoControl> getVideoControl() override;
  std::shared_ptr<AudioControl> getAudioControl() override;
  std::shared_ptr<PresentationControl> getPresentationControl() override;
  std::shared_ptr<Ringer> getRinger() override;
  bool setDefaultVolume(int volume) override;
  int getDefaultVolume() override;
  bool setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) override;

  // Media policy.
  void setMoveAudioPortOnVideoCallPolicy(bool move) override;
  bool setAudioCallPortRange(unsigned short first, unsigned short last) override;
  bool setVideoCallPortRange(unsigned short first, unsigned short last) override;
  bool setVideoCallPortRange(unsigned short videoFirst, unsigned short videoLast,
                             unsigned short audioFirst, unsigned short audioLast) override;
  void setFastNetworkAdaptationPolicy(bool enabled, int bandwidthKbps) override;
  bool setPresentationPreference(bool enabled) override;
  bool setDefaultVideoPreference(cc_sdp_direction_t direction) override;
  bool setVideoPolicy(CallControlModeEnum::CallControlMode mode,
                      VideoPolicyEnum::VideoPolicy policy) override;
  bool setFlowgridEnabled(bool enabled) override;
  bool setFlowgridClientModel(const std::string& model) override;
  bool setFlowgridClientVersion(const std::string& version) override;
  bool setDefaultRxMaxBandwidthKbps(int kbps) override;
  int getDefaultRxMaxBandwidthKbps() override;
  bool setDefaultTxMaxBandwidthKbps(int kbps) override;
  int getDefaultTxMaxBandwidthKbps() override;
  bool setTxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type, H264::LevelType level,
                         unsigned maxFs, unsigned maxMbps, unsigned maxBr, int packetizationMode,
                         int maxRcmdNaluSize) override;
  bool setRxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type, H264::LevelType level,
                         unsigned maxFs, unsigned maxMbps, unsigned maxBr, int packetizationMode,
                         int maxRcmdNaluSize) override;
  bool setPreferredAspectRatio(unsigned width, unsigned height) override;
  bool setTxResolutionWhitelistMain(const std::vector<Resolution>& whitelist) override;
  void setTxResolutionWhitelistMain(const Resolution& resolution) override;
  void clearTxResolutionWhitelistMain() override;
  bool setTxResolutionWhitelistPresentation(const std::vector<Resolution>& whitelist) override;
  void setTxResolutionWhitelistPresentation(const Resolution& resolution) override;
  void clearTxResolutionWhitelistPresentation() override;
  std::vector<MediaCodec::MediaCodecType> getSupportedMediaCodecs() override;
  std::vector<MediaCodec::MediaCodecType> getMediaCodecWhitelist() override;
  void setMediaCodecWhitelist(const std::vector<MediaCodec::MediaCodecType>& list) override;
  void setDscpEnabled(bool enabled) override;

  // What the services report (registered with the active service at connect).
  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                     std::shared_ptr<CC_DeviceInfo> info) override;
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                      std::shared_ptr<CC_FeatureInfo> info) override;
  void onLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                   std::shared_ptr<CC_LineInfo> info) override;
  void onCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                   std::shared_ptr<CC_CallInfo> info) override;
  void onRingStart(bool once) override;
  void onRingStop() override;
  void onPhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info) override;
  void onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status) override;
  void onEventEnqueued() override;
  /// Asked by the desk-phone service: downloads the desk phone's configuration each time;
  /// true whenever it cannot tell.
  bool isDPDeviceConfigVideoEnabled(const std::string& deviceName) override;
  /// Runs on the stale-configuration thread.
  void onStaleConfigWorkItem(const std::string& deviceName) override;

 private:
  typedef std::map<std::string, std::shared_ptr<PhoneInfoImpl> > PhoneInfoMap;
  typedef std::map<std::string, DeviceInfo> DeviceList;
  // An H.264 limit as the host set it, replayed into each new service: (receive, stream
  // type counts as presentation) -> the seven arguments.
  struct H264Limit {
    VideoStreamTypeEnum::VideoStreamType type;
    H264::LevelType level;
    unsigned maxFs;
    unsigned maxMbps;
    unsigned maxBr;
    int packetizationMode;
    int maxRcmdNaluSize;
  };
  typedef std::map<std::pair<bool, bool>, H264Limit> H264Limits;

  // Authentication and device discovery.
  ConnectionFailureCodeEnum::ConnectionFailureCode authenticateAndDetermineCorrectSoftphoneDeviceToUse(
      const std::string& deviceName, std::string& chosen);
  ConnectionFailureCodeEnum::ConnectionFailureCode fetchDeviceConfigUpdatingPhoneInfo(
      const std::string& deviceName);
  /// certificateSignOn: the user signed on with a certificate through the host's helper,
  /// which serves no desk phone.
  void updatePhoneRecordsAfterAuthentication(const DeviceList& devices,
                                             const std::vector<std::string>& profiles,
                                             bool profilesKnown, bool certificateSignOn);
  std::shared_ptr<PhoneInfoImpl> getLivePhoneInfoImpl(const std::string& deviceName);
  bool updatePhoneInfoFromConfig(const std::shared_ptr<PhoneInfoImpl>& record,
                                 const std::string& configXml);

  // Connection.
  ConnectionFailureCodeEnum::ConnectionFailureCode doConnect(
      CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
      const std::string& lineDN, bool allowDuplicateRegistration,
      std::shared_ptr<RemoteDestination> remoteDestination);
  ConnectionFailureCodeEnum::ConnectionFailureCode connectSoftphone(
      const std::string& deviceName, const std::string& lineDN, bool allowDuplicateRegistration,
      const std::shared_ptr<RemoteDestination>& remoteDestination);
  ConnectionFailureCodeEnum::ConnectionFailureCode connectDeskphone(
      CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
      const std::string& lineDN, const std::shared_ptr<RemoteDestination>& remoteDestination);
  /// Logs the text with the code's name, reports eIdle and returns the code.
  ConnectionFailureCodeEnum::ConnectionFailureCode failConnect(
      const std::string& text, ConnectionFailureCodeEnum::ConnectionFailureCode code);
  bool doDisconnect();
  std::vector<std::string> getCTIServersToUse(const std::string& deviceName);
  bool hasUsableLocalAddress();
  /// The mode's entry of the video policies, made usePhoneConfigSetting when missing.
  VideoPolicyEnum::VideoPolicy videoPolicyFor(CallControlModeEnum::CallControlMode mode);
  /// The H.264 limits the host set, into a new service's media configuration.
  static void copyH264Limits(MediaConfiguration& target, const H264Limits& limits);

  // Device configuration and dial rules.
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode doFetchSoftphoneConfig(
      const std::string& deviceName);
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode doFetchDeskphoneConfig(
      const std::string& deviceName, std::string& configXml);
  bool fetchDialRules();
  void onStaleConfig(const std::string& deviceName);
  void onNewConfig(const std::string& deviceName, const std::string& configXml,
                   PhoneConfigStatusEnum::PhoneConfigStatus status);
  void resetServerRetrieval();
  void cancelServerRetrieval();
  void clearCache();

  // Roamdesk.
  RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskQuery(const std::string& userId,
                                                             const std::string& password,
                                                             bool useHttps,
                                                             std::vector<std::string>& names,
                                                             EMQueryEnum::EMQueryType type);

  // Settings.
  void setServerList(std::vector<std::string>& list, std::string* lastUsed, bool clearsCache,
                     const std::vector<std::string>& servers);

  // Event delivery.
  void notifyConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status);
  void notifyCallControlModeChange(CallControlModeEnum::CallControlMode mode,
                                   const std::string& deviceName, const std::string& lineDN,
                                   std::shared_ptr<RemoteDestination> destination);
  void notifyAuthenticationStatusChange(AuthenticationStatusEnum::AuthenticationStatus status);
  void notifyPhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info);
  void notifyCallEventObservers(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                                std::shared_ptr<CC_CallInfo> info);
  void notifyLineEventObservers(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                                std::shared_ptr<CC_LineInfo> info);
  void notifyFeatureEventObservers(CC_DeviceEventEnum::CC_DeviceEvent event,
                                   std::shared_ptr<CC_Device> device,
                                   std::shared_ptr<CC_FeatureInfo> info);
  void notifyDeviceEventObservers(CC_DeviceEventEnum::CC_DeviceEvent event,
                                  std::shared_ptr<CC_Device> device,
                                  std::shared_ptr<CC_DeviceInfo> info);
  void notifyMediaRinger(bool start, bool once);
  void enqueueEvent(std::shared_ptr<WorkItem> item);

  void logVersionInfo();

  // Small locked reads of the plain state.
  std::shared_ptr<CC_Service> activeService();
  std::shared_ptr<CC_TOVAKService> tovakService();
  std::shared_ptr<CC_DPService> dpService();
  std::shared_ptr<CredentialsHelper> credentialsHelper();

  // Declared first: the five registries outlive the worker thread that delivers to them.
  ObservedByImpl<CC_Observer> ccObservers_;
  ObservedByImpl<ECC_Observer> eccObservers_;
  ObservedByImpl<ConnectionStatusObserver> connectionStatusObservers_;
  ObservedByImpl<Media_Observer> mediaObservers_;
  ObservedByImpl<Phone_Observer> phoneObservers_;

  ::Mutex connectionMutex_;
  ::Mutex authenticationMutex_;

  // Everything from here to `stateMutex_` is read and written under stateMutex_ (the
  // MediaConfiguration base too).
  MediaProvider* mediaProvider_ = nullptr;
  std::shared_ptr<DefaultMediaProvider> defaultMediaProvider_;
  std::shared_ptr<AudioControlWrap> audioControl_;
  std::shared_ptr<VideoControlWrapper> videoControl_;
  std::shared_ptr<RingerWrapper> ringer_;
  std::shared_ptr<PresentationControlWrapper> presentationControl_;
  std::shared_ptr<BfcpManager> bfcpManager_;
  CC_BandwidthHelper* bandwidthHelper_ = nullptr;
  StorageHelper* storageHelper_ = nullptr;
  nuv::idm::CapiLoadHelper* capiLoadHelper_ = nullptr;

  ::Mutex eventHandlerMutex_;
  bool firstEventEnqueued_ = false;       // under eventHandlerMutex_
  EventHandler* eventHandler_ = nullptr;  // under eventHandlerMutex_

  bool presentationEnabled_ = false;
  cc_sdp_direction_t defaultVideoPreference_ = CC_SDP_DIRECTION_NO_PREFERENCE;
  std::map<CallControlModeEnum::CallControlMode, VideoPolicyEnum::VideoPolicy> videoPolicies_;
  std::string macAddress_;
  std::shared_ptr<DialRules> applicationDialRules_;
  std::shared_ptr<DialRules> directoryLookupDialRules_;

  // The retrievers are used by one download at a time (retrieverMutex_); their cancel flags
  // are atomic and set from any thread.
  ::Mutex retrieverMutex_;
  ConfigRetriever configRetriever_;
  DialRulesRetriever dialRulesRetriever_;
  bool configRetrievalCancelled_ = false;  // under configRetrievalMutex_
  bool authenticationCancelled_ = false;   // under authenticationRetrievalMutex_
  ::Mutex configRetrievalMutex_;
  ::Mutex authenticationRetrievalMutex_;

  std::shared_ptr<CredentialsHelper> credentialsHelper_;
  bool ownCredentialsHelper_ = false;  // credentialsHelper_ is a CredentialsHelperImpl we made
  std::shared_ptr<HttpSsoHelper> httpSsoHelper_;
  AuthenticationCertificateLevelType::AuthenticationCertificateLevel authenticationPolicy_ =
      AuthenticationCertificateLevelType::eSignedCert;
  std::vector<std::string> plorixServers_;
  std::vector<std::string> tftpServers_;
  std::vector<std::string> roamdeskServers_;
  std::vector<std::string> ctiServers_;
  std::string authenticationString_;
  bool multiClusterMode_ = false;
  bool ctiLoadBalancingMode_ = false;
  std::vector<cc_debug_category_e> tovakLoggingCategories_;
  FileRetrievalProtocolEnum::FileRetrievalProtocol fileRetrievalProtocol_ =
      FileRetrievalProtocolEnum::eHttpThenTftp;
  DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol deviceListRetrievalProtocol_ =
      DeviceListRetrievalProtocolEnum::eAuto;
  std::string localIpAddress_;
  std::string defaultGateway_;
  std::atomic<AuthenticationStatusEnum::AuthenticationStatus> authenticationStatus_{
      AuthenticationStatusEnum::eNotAuthenticated};
  std::string lastPlorixServerUsed_;
  std::string lastTftpServerUsed_;
  std::string lastRoamdeskServerUsed_;
  std::atomic<CallControlModeEnum::CallControlMode> callControlMode_{CallControlModeEnum::eNoMode};
  std::string preferredDeviceName_;
  std::string preferredLineDN_;
  std::string lastCtiServerUsed_;
  std::shared_ptr<RemoteDestination> preferredRemoteDestination_;
  std::shared_ptr<CC_Service> activeService_;
  std::shared_ptr<CC_TOVAKService> tovakService_;
  std::shared_ptr<CC_DPService> dpService_;
  std::atomic<ConnectionStatusEnum::ConnectionStatus> connectionStatus_{ConnectionStatusEnum::eIdle};
  std::string tavriConnectedDevice_;
  H264Limits h264Limits_;
  CertificateVerifier* certificateVerifier_ = nullptr;
  std::mutex stateMutex_;

  ::Mutex phoneInfoMutex_;
  PhoneInfoMap phoneInfoMap_;  // under phoneInfoMutex_
  std::atomic<bool> switchingMode_{false};

  // Owned; made through HttpHelperFactory, deleted after destroy() has stopped every user.
  std::unique_ptr<ManagedHttpHelper> httpHelper_;
  ::Mutex staleConfigThreadMutex_;
  std::shared_ptr<WorkerThread> staleConfigThread_;  // under staleConfigThreadMutex_
  WorkerThread workerThread_;
  std::shared_ptr<EventQueue> eventQueue_;
};

}  // namespace ecc
}  // namespace nuv
