#pragma once
// CC_DPService: the call-control service of desk-phone mode. It owns one CTI session at a time
// (connection, provider, login machine), wraps the CTI device and line it takes into use as
// call-model objects that live through reconnections, keeps the list of the user's desk
// phones, and turns provider and login reports into device, line, phone and connection-status
// events for its observers. start() blocks until the phone is in service or the login failed.
//
// Like the softphone service it is also a media service and media binding: the media side
// reaches its calls by handle and routes stream state to them, and the binding is its media
// configuration. The desk phone carries its own audio and video, so it has no media provider
// and ignores key-frame, camera, DTMF-burst and ring reports.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"
#include "callcontrol/src/callcontrol/enums/VideoPolicyEnum.h"
#include "callcontrol/src/common/thread/CountDownLatch.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/WorkerThread.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "cti/deskphoneprovider/IDPProviderEvent.h"
#include "deskphonewrapper/CC_DPCall.h"
#include "deskphonewrapper/CC_DPCallInfo.h"
#include "deskphonewrapper/CC_DPDeviceLine.h"
#include "deskphonewrapper/DPServiceHelper.h"
#include "deskphonewrapper/DeskPhoneConnectionContext.h"
#include "deskphonewrapper/DeskPhoneStates.h"
#include "media/src/media/model/MediaBinding.h"
#include "media/src/media/model/MediaService.h"

class CDPProvider;

namespace nuv {
namespace ecc {

class MediaProvider;
namespace deskphone {

class CC_DPService : public nuv::ecc::CC_DPService,
                     public IDPProviderEvent,
                     public DeskPhoneWrapper,
                     public DPServiceHelper,
                     public MediaService,
                     public MediaBinding,
                     public WrapperStoreObserver<std::shared_ptr<CC_DPDevice>>,
                     public WrapperStoreObserver<std::shared_ptr<CC_DPLine>>,
                     public WrapperStoreObserver<std::shared_ptr<CC_DPCall>> {
 public:
  CC_DPService(MediaProvider* provider, cc_sdp_direction_t defaultVideoOffer, VideoPolicyEnum::VideoPolicy policy);
  ~CC_DPService() override;

  /// Login waits; tests shorten them.
  void setTimeouts(const DeskPhoneConnectionContext::Timeouts& timeouts) { m_timeouts = timeouts; }

  // CallControl / CC_Service
  void addCC_Observer(CC_Observer* observer) override;
  void removeCC_Observer(CC_Observer* observer) override;
  void addConnectionStatusObserver(ConnectionStatusObserver* observer) override;
  void removeConnectionStatusObserver(ConnectionStatusObserver* observer) override;
  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override;
  std::shared_ptr<CC_Device> getActiveDevice() override;
  void addMedia_Observer(Media_Observer* observer) override;
  void removeMedia_Observer(Media_Observer* observer) override;
  void addPhone_Observer(Phone_Observer* observer) override;
  void removePhone_Observer(Phone_Observer* observer) override;
  bool init() override { return true; }
  void destroy() override;
  int start() override;
  void stop() override;
  bool isStarted() override;
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override;
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string& deviceName) override;

  // desk-phone settings
  void setHelper(CC_DPServiceConfigHelper* helper) override { m_pConfigHelper = helper; }
  void setServers(const std::vector<std::string>& servers) override;
  void setCredentials(std::shared_ptr<CredentialsHelper> credentials) override;
  void setHttpSsoHelper(std::shared_ptr<HttpSsoHelper> helper) override;
  void setMultiClusterMode(bool multiCluster) override { m_bMultiClusterMode = multiCluster; }
  void setPreferredDevice(const std::string& deviceName) override;
  void setPreferredLine(const std::string& lineDN) override;
  void setZarvoMode(bool zarvo) override { m_bZarvoMode = zarvo; }
  void setActiveRemoteDestination(const std::string& name, const std::string& number) override;
  void setApplicationDialRules(std::shared_ptr<DialRules> rules) override;
  void setDirectoryLookupRules(std::shared_ptr<DialRules> rules) override;
  void setCancelRequested(bool cancel) override;
  void setNetworkAvailable(bool available) override;
  std::string getLastSuccessfulServer() override;
  std::string getActiveRemoteDestinationName() override;
  std::string getActiveRemoteDestinationNumber() override;
  bool deleteActiveRemoteDestination() override;
  void setDefaultVideoPreference(cc_sdp_direction_t direction) override;
  void setTavriConnectedDevice(const std::string& deviceName) override;
  void setTAVRIConnectedDevice(const std::string& deviceName) { setTavriConnectedDevice(deviceName); }
  void setBandwidthHelper(CC_BandwidthHelper* helper) override { m_pBandwidthHelper = helper; }
  MediaConfiguration& getMediaConfiguration() override { return *this; }

  /// The call of the active device with that id on the line; empty when there is none.
  std::shared_ptr<CC_DPCall> getCall(unsigned int id);
  /// The same, with the media layer's handle (the id as an opaque value).
  std::shared_ptr<MediaCall> getCall(void* handle) override;
  /// Every call of the active device, in the device snapshot's order.
  std::vector<std::shared_ptr<CC_DPCall>> getAllCalls();
  /// The new self-view size goes to every call that sends video.
  void onLocalResolutionChange(unsigned width, unsigned height) override;

  // media binding and provider reports the desk phone has no use for
  void onMediaBindingDtmfBurst(int, int, int) override {}
  void onMediaBindingRingStart(bool) override {}
  void onMediaBindingRingStop() override {}
  void onMediaBindingSendKeyFrame(void*) override {}
  void onKeyFrameRequested(int, int) override {}
  void onCameraAvailableChange(bool) override {}

  // ServiceHelper
  std::string translateWithADR(const std::string& number) override;
  std::string translateWithDLR(const std::string& number) override;
  bool isInService() override;
  cc_sdp_direction_t getDefaultVideoOffer() override { return m_eDefaultVideoOffer; }
  void raiseCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                      std::shared_ptr<CC_CallInfo> info) override;
  /// Null for the service's calls and for its binding alike: the desk phone has its own media.
  MediaProvider* getMediaProvider() override { return nullptr; }
  bool getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call> call) override;
  Units<int, -1> getClientTxBandwidth(std::shared_ptr<CC_Call> call) override;
  Units<int, -1> getClientRxBandwidth(std::shared_ptr<CC_Call> call) override;
  Units<int, -1> getClientTxMaxBandwidth() override { return getDefaultTxMaxBandwidth(); }
  Units<int, -1> getClientRxMaxBandwidth() override { return getDefaultRxMaxBandwidth(); }
  /// The binding's answer, from the media provider the service was built over.
  Units<int, -1> getSystemMaxBandwidth() override { return MediaBinding::getSystemMaxBandwidth(); }
  void setMediaStartingRxBandwidth(void*, int, Units<int, -1>) override {}
  void setMediaRxMaxBandwidth(void*, int, Units<int, -1>) override {}

  // DPServiceHelper
  std::shared_ptr<CC_DPDevice> wrapDevice(IDPDevice* device) override;
  std::shared_ptr<CC_DPLine> wrapLine(IDPLine* line) override;
  std::shared_ptr<CC_DPCall> wrapCall(IDPCall* call) override;
  std::shared_ptr<CC_DPCall> findCall(IDPCall* call) override;
  std::shared_ptr<CC_DPLine> findLine(IDPLine* line) override { return m_lines->find(line); }
  std::shared_ptr<CC_DPDeviceInfo> wrapDeviceInfo(IDPDevice* device) override;
  std::shared_ptr<CC_DPLineInfo> wrapLineInfo(IDPLine* line) override;
  std::shared_ptr<CC_DPCallInfo> wrapCallInfo(std::shared_ptr<CC_DPCallInfoData> data) override;
  std::shared_ptr<CC_DPLine> getWrappedLine() override;
  bool isVideoEnabled() override { return m_bVideoEnabled; }
  bool isShuttingDown() override { return m_bShuttingDown; }
  bool isZarvo() override { return m_bZarvoMode; }
  bool isVideoConfigured() override { return m_bVideoConfigured; }
  void setOfferedVideoDirection(int, cc_sdp_direction_t, Units<int, -1>) override {}
  void raiseVideoResolutionEvent(std::shared_ptr<CC_DPCall> call, bool remote, bool preview) override;

  // wrapper stores
  void onWrapperObjectCreated(std::shared_ptr<CC_DPDevice> device) override;
  void onWrapperObjectDestroyed(std::shared_ptr<CC_DPDevice> device) override;
  void onWrapperObjectCreated(std::shared_ptr<CC_DPLine> line) override;
  void onWrapperObjectDestroyed(std::shared_ptr<CC_DPLine> line) override;
  void onWrapperObjectCreated(std::shared_ptr<CC_DPCall> call) override;
  void onWrapperObjectDestroyed(std::shared_ptr<CC_DPCall> call) override;

  // IDPProviderEvent
  void OnProviderEventUpdated(IDPProvider* provider, int code) override;
  void OnDeviceEventUpdated(IDPDevice* device, int code) override;
  void OnLineEventUpdated(IDPLine* line, int code) override;
  void OnCallEventUpdated(IDPCall* call, int code) override;
  void OnUnknownEventUpdated(int) override {}

  // DeskPhoneWrapper
  void raiseLoginFailure(LoginErrorStatusEnum::LoginErrorStatus status) override;
  void raiseProviderStateChange(ProviderStateEnum::ProviderState state) override;

  void raiseDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                        std::shared_ptr<CC_DeviceInfo> info);
  void raiseLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                      std::shared_ptr<CC_LineInfo> info);
  void raisePhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info);
  static bool translateToConnectionStatus(int state, ConnectionStatusEnum::ConnectionStatus& out);

 private:
  /// Bit/s from the host's bandwidth helper, whose answers are kbit/s (-1 none).
  Units<int, -1> askBandwidth(std::shared_ptr<CC_Call> call, bool transmit);
  std::shared_ptr<PhoneInfoImpl> createPhoneInfo(IDPDevice* device);
  std::shared_ptr<CC_DPLine> setLine(IDPLine* newLine);
  std::shared_ptr<CC_DPDevice> setDevice(IDPDevice* newDevice);
  void invalidateLiveObjects();
  /// Cuts every call wrapper off, telling observers evDestroyed.
  void releaseAllCalls();
  /// Cuts off the wrappers of CTI devices and lines other than those in use.
  void releaseStaleWrappers();
  void handleStartingShutdown();
  void notifyConnectionStatus(ProviderStateEnum::ProviderState state);
  void setDeviceConfigVideoEnabled(const std::string& deviceName);
  DeskPhoneConnectionContext* context() { return m_pContext.load(); }

  std::vector<std::string> m_ctiServers;
  std::shared_ptr<CredentialsHelper> m_credentials;
  std::shared_ptr<HttpSsoHelper> m_httpSsoHelper;
  bool m_bMultiClusterMode = false;
  std::string m_strPreferredDevice;
  std::string m_strPreferredLine;
  std::string m_strTAVRIConnectedDevice;
  std::atomic<cc_sdp_direction_t> m_eDefaultVideoOffer;
  VideoPolicyEnum::VideoPolicy m_videoPolicy;
  std::shared_ptr<DialRules> m_applicationDialRules;
  std::shared_ptr<DialRules> m_directoryLookupRules;
  std::atomic<bool> m_bNetworkAvailable{false};
  std::atomic<bool> m_bZarvoMode{false};
  std::atomic<bool> m_bCancelRequested{false};
  std::atomic<bool> m_bShuttingDown{false};
  std::atomic<bool> m_bInService{false};
  std::atomic<bool> m_bVideoEnabled{false};
  std::atomic<bool> m_bVideoConfigured{false};
  std::string m_strActiveRDName;
  std::string m_strActiveRDNumber;
  std::atomic<int> m_eLoginError{LoginErrorStatusEnum::eNone};
  std::atomic<ConnectionStatusEnum::ConnectionStatus> m_eConnectionStatus{ConnectionStatusEnum::eIdle};
  CC_DPServiceConfigHelper* m_pConfigHelper = nullptr;
  CC_BandwidthHelper* m_pBandwidthHelper = nullptr;
  DeskPhoneConnectionContext::Timeouts m_timeouts;

  std::unique_ptr<CDPProvider> m_pProvider;
  std::atomic<DeskPhoneConnectionContext*> m_pContext{nullptr};
  IDPDevice* m_pCurrentDevice = nullptr;
  IDPLine* m_pCurrentLine = nullptr;
  std::map<std::string, std::shared_ptr<PhoneInfoImpl>> m_phoneInfos;
  CountDownLatch m_inServiceLatch{1};

  std::mutex m_settingsMutex;  // the strings and helpers above, set by the manager
  ::Mutex m_liveObjectsMutex;
  ::Mutex m_contextMutex;
  ::Mutex m_phoneInfosMutex;
  ::Mutex m_notifyMutex;

  ObservedByImpl<CC_Observer> m_ccObservers;
  ObservedByImpl<ConnectionStatusObserver> m_statusObservers;
  ObservedByImpl<Media_Observer> m_mediaObservers;
  ObservedByImpl<Phone_Observer> m_phoneObservers;

  std::unique_ptr<WrapperStore<DPServiceHelper, CC_DPDevice, std::less<IDPDevice*>>> m_devices;
  std::unique_ptr<WrapperStore<DPServiceHelper, CC_DPLine, std::less<IDPLine*>>> m_lines;
  std::unique_ptr<WrapperFactory<DPServiceHelper, CC_DPDeviceInfo>> m_deviceInfos;
  std::unique_ptr<WrapperFactory<DPServiceHelper, CC_DPLineInfo>> m_lineInfos;
  std::unique_ptr<WrapperStore<DPServiceHelper, CC_DPCall, std::less<IDPCall*>>> m_calls;
  std::unique_ptr<WrapperFactory<DPServiceHelper, CC_DPCallInfo>> m_callInfos;
  /// Runs the video-resolution notifications off the CTI reader's thread.
  std::unique_ptr<WorkerThread> m_workerThread;
};

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
