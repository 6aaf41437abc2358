#pragma once
// CC_TOVAKService: the call-control service of softphone mode. It puts the call model (one
// device, its lines and calls, their immutable snapshots) on top of the SIP stack's procedural
// API (CCAPI_*), answers the stack's requests for the device configuration, turns the stack's
// listener callbacks into call-model events, connection-status changes and phone events, and
// keeps one live object per stack handle in its stores.
//
// Life: the manager constructs it, hands in its settings, then init(), start() (blocks until
// the registration outcome is known, at most 20 s), and on disconnect stop() (waits at most
// 4 s for the device to go out of service) and destroy(). A new service is made for every
// connect: after a failed or stopped start the service ignores the stack.
//
// The stack calls back through C functions without context; they reach the one live service
// through CC_TOVAKService::_self, set by the constructor and cleared by the destructor of that
// same service only.
//
// Threads: the manager's thread (settings, life cycle); the stack's "CCAPP Task" (listener
// callbacks, configuration requests), which the service never blocks on XML work; the
// service's "CC_TOVAKService::configResponseThread" (configuration answers); the stack's GSM
// task and the media engine's thread (media callbacks); the host's threads (call-model
// operations). Locks: the call-event mutex serialises the stack's call events with the BFCP
// and key-frame callbacks; the state mutex guards the connection status and the feature-call
// gate; the configuration mutex guards the configuration text and the stack's use of it; the
// worker mutex guards the configuration thread. Observers are called with no service lock held
// except the call-event mutex.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_DeviceEventEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_LineEventEnum.h"
#include "callcontrol/src/callcontrol/enums/PhoneEventType.h"
#include "callcontrol/src/callcontrol/enums/VideoPolicyEnum.h"
#include "callcontrol/src/common/thread/CountDownLatch.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/WorkerThread.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/src/bfcp/BfcpManagerObserver.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/model/MediaBinding.h"
#include "media/src/media/model/MediaService.h"
#include "softphonewrapper/TOVAKServiceHelper.h"
#include "softphonewrapper/TOVAKVcmBinding.h"

namespace nuv {
namespace ecc {

class CC_ObserverUtil;
class SoftphoneConfig;

namespace softphone {

class CC_TOVAKServiceWrappers;

class CC_TOVAKService : public nuv::ecc::CC_TOVAKService,
                        public TOVAKServiceHelper,
                        public TOVAKVcmBinding,
                        public MediaService,
                        public MediaBindingHelper,
                        public BfcpManagerObserver {
 public:
  /// What start() and waitUntilTOVAKFullyStarted() return.
  enum StartResult {
    eStarted = 0,            // the device came into service
    eStartFailed = 1,        // unusable configuration, the stack refused to start or to take it
    eStartTimedOut = 2,      // no registration outcome within 20 s
    eRegisteredElsewhere = 3 // the server refused: the device is registered elsewhere
  };

  /// `provider` (not owned) and `bfcpManager` may be empty. `macAddressText` is 12 hexadecimal
  /// digits, or anything else to derive the MAC from the FlowGrid client and the address.
  CC_TOVAKService(MediaProvider* provider, std::shared_ptr<BfcpManager> bfcpManager,
                  cc_sdp_direction_t defaultVideoDirection, VideoPolicyEnum::VideoPolicy videoPolicy,
                  bool flowGridEnabled, const std::string& flowGridClientModel,
                  const std::string& flowGridClientVersion, const std::string& macAddressText);
  ~CC_TOVAKService() override;
  CC_TOVAKService(const CC_TOVAKService&) = delete;
  CC_TOVAKService& operator=(const CC_TOVAKService&) = delete;

  /// The one live service, or null; what the stack's C callbacks reach.
  static CC_TOVAKService* self() { return _self.load(); }

  // ---- CallControl and CC_Service ----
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
  bool init() override;
  void destroy() override;
  int start() override;
  void stop() override;
  bool isStarted() override { return bStarted.load(); }
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override;
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string& deviceName) override;

  // ---- settings handed in by the manager ----
  void setConfig(const std::string& xml, PhoneConfigStatusEnum::PhoneConfigStatus status) override;
  void setDeviceName(const std::string& name) override;
  void setApplicationDialRules(std::shared_ptr<DialRules> rules) override;
  void setDirectoryLookupRules(std::shared_ptr<DialRules> rules) override;
  void setPresentationPreference(bool enabled) override { bPresentationPreference = enabled; }
  void setLoggingCategories(const std::vector<cc_debug_category_e>& categories) override;
  void applyLoggingCategories();
  void setRegistrationType(cc_register_types_t type) override;
  void setMacAddress() override;
  void setLocalAddressAndGateway(const std::string& address, const std::string& gateway) override;
  void setDefaultTxMaxBandwidth(Units<int, -1> bitsPerSecond) override;
  void setDefaultRxMaxBandwidth(Units<int, -1> bitsPerSecond) override;
  bool setVideoCallPortRange(unsigned short videoStart, unsigned short videoEnd, unsigned short audioStart,
                             unsigned short audioEnd) override;
  bool setAudioCallPortRange(unsigned short start, unsigned short end) override;
  /// The ranges in use, read under the lock their writers take (the configuration thread
  /// applies the configuration's split while the manager may hand in ranges of its own).
  PortRange getAudioCallPortRange() const;
  PortRange getVideoCallVideoPortRange() const;
  PortRange getVideoCallAudioPortRange() const;
  void setDefaultVideoPreference(cc_sdp_direction_t direction) override;
  void setBandwidthHelper(CC_BandwidthHelper* helper) override;
  void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) override;
  MediaConfiguration& getMediaConfiguration() override { return *this; }

  // ---- life-cycle details ----
  /// How long start and stop wait for the stack (ms); tests shorten them.
  struct Waits {
    int start = 20000;    // for the registration outcome
    int stop = 4000;      // for the device to go out of service
    int endCall = 2000;   // for each call ended at stop
  };
  void setWaits(const Waits& waits) { waits_ = waits; }
  /// Waits for the registration outcome; a StartResult.
  int waitUntilTOVAKFullyStarted();
  bool isBocq() override { return bBocq.load(); }
  void setBocq(bool value);
  void storeIsVideoEnabledValue(bool value) { bVideoEnabled = value; }
  bool isInService() override;
  static bool isValidMediaPortRange(int start, int end);
  static bool isValidDSCPValue(int value);
  /// The 6-byte MAC address the stack reads (platGetMacAddr) from the texts setMacAddress uses.
  static void deriveMacAddress(const std::string& macText, const std::string& clientModel,
                               const std::string& clientVersion, const std::string& localAddress,
                               unsigned char mac[6]);

  // ---- configuration exchange with the stack ----
  void onConfigCtlFetchReq(int deviceHandle);
  void onConfigResponseWorkItem(int deviceHandle);
  bool parseConfigAndApplySettings();
  bool isValidConfig(SoftphoneConfig& config);
  void applyAudioVideoConfigSettings(SoftphoneConfig& config);
  /// The split of a configured media port range between audio (bottom..mid) and video
  /// (mid + 1..top), even ports first; false when too few ports remain.
  static bool splitMediaPortRange(int start, int end, int& bottom, int& mid, int& top);

  // ---- the stack's listener callbacks (on "CCAPP Task") ----
  static void onCallEvent(int event, unsigned int handle, void* callInfo);
  static void onLineEvent(int event, unsigned short lineId, void* lineInfo);
  static void onDeviceEvent(int event, unsigned int handle, void* deviceInfo);
  static void onFeatureEvent(int event, unsigned int handle, void* featureInfo);
  static void onYoxaEvent(int event, unsigned int handle, void* yoxaInfo);

  // ---- event translation ----
  static CC_CallEventEnum::CC_CallEvent translateCallEvent(int event, const std::shared_ptr<CC_TOVAKCall>& call);
  static bool translateCallState(int state, CC_CallStateEnum::CC_CallState& out);
  static CC_LineEventEnum::CC_LineEvent translateLineEvent(int event);
  static CC_DeviceEventEnum::CC_DeviceEvent translateDeviceEvent(int event);
  void raiseCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                      std::shared_ptr<CC_CallInfo> info) override;
  void raiseLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                      std::shared_ptr<CC_LineInfo> info);
  void raiseDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                        std::shared_ptr<CC_DeviceInfo> info);
  void raiseFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                         std::shared_ptr<CC_FeatureInfo> info);
  void notifyConnectionStatus(const std::shared_ptr<CC_Line>& line, const std::shared_ptr<CC_LineInfo>& info);
  void notifyConnectionStatus(const std::shared_ptr<CC_CallInfo>& callInfo);
  void notifyConnectionStatusObservers(ConnectionStatusEnum::ConnectionStatus status);
  void notifyPhoneEventObservers(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> phone);
  void updateStatesFromDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, void* deviceInfo);
  static bool isUsingBocqServer(const std::shared_ptr<CC_TOVAKDeviceInfo>& deviceInfo);

  // ---- calls, lines, devices ----
  std::shared_ptr<MediaCall> getCall(void* callRef) override;
  /// Every call the stack knows on the device (at most 100), in the stack's order.
  std::vector<std::shared_ptr<CC_TOVAKCall>> getAllCalls();
  std::shared_ptr<CC_Line> getActiveLine();
  void endAllActiveEndableCalls();
  void endAllCallsWithEndCallCaps(const std::shared_ptr<CC_DeviceInfo>& deviceInfo, CC_ObserverUtil* util);

  // ---- TOVAKServiceHelper ----
  std::string translateWithADR(const std::string& number) override;
  std::string translateWithDLR(const std::string& number) override;
  cc_sdp_direction_t getDefaultVideoOffer() override;
  MediaProvider* getMediaProvider() override { return MediaBinding::getMediaProvider(); }
  bool getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call> call) override;
  Units<int, -1> getClientTxBandwidth(std::shared_ptr<CC_Call> call) override;
  Units<int, -1> getClientRxBandwidth(std::shared_ptr<CC_Call> call) override;
  Units<int, -1> getClientTxMaxBandwidth() override { return getDefaultTxMaxBandwidth(); }
  Units<int, -1> getClientRxMaxBandwidth() override { return getDefaultRxMaxBandwidth(); }
  Units<int, -1> getSystemMaxBandwidth() override { return MediaBinding::getSystemMaxBandwidth(); }
  void setMediaStartingRxBandwidth(void* call, int stream, Units<int, -1> bandwidth) override;
  void setMediaRxMaxBandwidth(void* call, int stream, Units<int, -1> bandwidth) override;
  std::shared_ptr<CC_TOVAKDevice> wrapDevice(unsigned int deviceHandle) override;
  std::shared_ptr<CC_TOVAKLine> wrapLine(unsigned short lineId) override;
  std::shared_ptr<CC_TOVAKCall> wrapCall(unsigned int callHandle) override;
  std::shared_ptr<CC_TOVAKCall> wrapCreatedCall(unsigned int callHandle) override;
  std::shared_ptr<CC_TOVAKCall> wrapFeatureCall(unsigned int callHandle) override;
  std::shared_ptr<CC_TOVAKDeviceInfo> wrapDeviceInfo(void* deviceInfoRef) override;
  std::shared_ptr<CC_TOVAKFeatureInfo> wrapFeatureInfo(void* featureRef) override;
  std::shared_ptr<CC_TOVAKCallServerInfo> wrapCallServerInfo(void* callServerRef) override;
  std::shared_ptr<CC_TOVAKLineInfo> wrapLineInfo(const TOVAKLineInfoData& data) override;
  std::shared_ptr<CC_TOVAKCallInfo> wrapCallInfo(std::shared_ptr<CC_CallInfoData> data) override;
  void raiseYoxaEvent(yoxa::yoxa_type type, std::shared_ptr<CC_Call> call, std::shared_ptr<CC_CallInfo> info) override;
  bool isVoicemailConfigured() override;
  std::string getVoicemailPilotNumber() override;
  bool isVideoEnabled() override { return bVideoEnabled.load(); }
  bool canStartFeatureCall() override;
  bool reserveFeatureCall() override;
  void onFeatureCallStarted() override { setCanStartFeatureCall(false); }
  void abandonFeatureCall(unsigned int callHandle) override;
  void setNextCallForwardingNumber(const std::string& number) override;
  void setNextCallForwardingVoicemail() override;
  void setCanStartFeatureCall(bool value);
  bool isBfcpEnabled() override { return bBfcpEnabled.load(); }
  std::shared_ptr<BfcpManager> getBfcpManager() override { return bfcpManager; }

  // ---- store hooks ----
  void onWrapperObjectCreated(std::shared_ptr<CC_TOVAKDevice> device) override;
  void onWrapperObjectDestroyed(std::shared_ptr<CC_TOVAKDevice> device) override;
  void onWrapperObjectCreated(std::shared_ptr<CC_TOVAKLine> line) override;
  void onWrapperObjectDestroyed(std::shared_ptr<CC_TOVAKLine> line) override;
  void onWrapperObjectCreated(std::shared_ptr<CC_TOVAKCall> call) override;
  void onWrapperObjectDestroyed(std::shared_ptr<CC_TOVAKCall> call) override;

  // ---- media policy (MediaBindingHelper, MediaBindingObserver, MediaProviderObserver) ----
  bool getMediaBindingTxFastAdaptationPolicy(void* call) override;
  Units<int, -1> getMediaBindingTxBandwidth(void* call) override;
  Units<int, -1> getMediaBindingRxBandwidth(void* call) override;
  void onMediaBindingTxMaxBandwidth(void* call, Units<int, -1> bandwidth) override;
  Units<int, -1> getMediaBindingTxMaxBandwidth(void* call) override;
  int getMediaBindingOfferedVideoDirection(void* call) override;
  bool isMediaBindingStreamAllowed(void* call) override;
  void onMediaBindingRemoveStream(void* call, int groupId, int streamId) override;
  void onMediaBindingDtmfBurst(int digit, int direction, int duration) override;
  void onMediaBindingRingStart(bool once) override { notifyMediaRinger(true, once); }
  void onMediaBindingRingStop() override { notifyMediaRinger(false, false); }
  void onMediaBindingSendKeyFrame(void* call) override;
  void onKeyFrameRequested(int groupId, int streamId) override;
  void onCameraAvailableChange(bool available) override;
  void onLocalResolutionChange(unsigned width, unsigned height) override;
  bool isCameraAvailable();
  void notifyMediaRinger(bool start, bool once);
  static int packResolutionInfo(const std::shared_ptr<CC_CallInfo>& info);
  static int packLocalResolutionInfo(const std::shared_ptr<CC_CallInfo>& info);

  // ---- services interface (Yoxa) ----
  bool handleYoxaRequest(const std::shared_ptr<CC_DeviceInfo>& deviceInfo, void* yoxaInfo);
  static int gcidStringToInt(const std::string& gcid);

  // ---- presentation sharing ----
  void onBfcpEvent(CC_CallEventEnum::CC_CallEvent event, unsigned int callHandle, bool isLocal) override;
  void onBfcpNegotiated(unsigned int callHandle, bool negotiated) override;

  /// The address the stack reads with platGetIPAddr: text that stays valid for the process.
  const char* localAddressForStack();
  /// Copies the gateway into the stack's 512-byte buffer (terminated at byte 511 at most).
  void copyGatewayForStack(char* buffer);
  /// The stores; null after destroy().
  CC_TOVAKServiceWrappers* getWrappers() { return wrappers; }

 private:
  void notifyCallEventObservers(CC_CallEventEnum::CC_CallEvent event, const std::shared_ptr<CC_Call>& call,
                                const std::shared_ptr<CC_CallInfo>& info);
  void handleCallEvent(int event, unsigned int handle, void* callInfo);
  void handleLineEvent(int event, unsigned short lineId, void* lineInfo);
  void handleDeviceEvent(int event, unsigned int handle, void* deviceInfo);
  void handleFeatureEvent(int event, unsigned int handle, void* featureInfo);
  void queueConfigResponse(int deviceHandle, const char* stoppedMessage);
  std::string currentLocalAddress();
  Units<int, -1> askClientBandwidth(const std::shared_ptr<CC_Call>& call, bool transmit);
  // The binding reads the ranges under the lock their writers take.
  MediaConfiguration::PortRange audioCallPorts() const override { return getAudioCallPortRange(); }
  MediaConfiguration::PortRange videoCallAudioPorts() const override { return getVideoCallAudioPortRange(); }
  MediaConfiguration::PortRange videoCallVideoPorts() const override { return getVideoCallVideoPortRange(); }

  static std::atomic<CC_TOVAKService*> _self;

  Waits waits_;

  // Configuration exchange.
  std::atomic<int> pendingConfigDeviceHandle{0};
  std::atomic<PhoneConfigStatusEnum::PhoneConfigStatus> configStatus{PhoneConfigStatusEnum::eNoConfig};
  std::atomic<int> configState{0};
  std::string xmlConfig;  // under configMutex
  std::string deviceName;
  std::vector<cc_debug_category_e> loggingCategories;
  std::shared_ptr<DialRules> applicationDialRules;  // under settingsMutex
  std::shared_ptr<DialRules> directoryLookupRules;  // under settingsMutex
  std::string localIpAddress;                       // under settingsMutex
  const char* localIpAddressForStack = "";          // interned, under settingsMutex
  std::string defaultGateway;                       // under settingsMutex
  bool bServiceCreated = false;
  std::atomic<bool> bStarted{false};
  std::atomic<bool> bRegisteredElsewhere{false};
  std::atomic<bool> bRegistrationOverridden{false};
  CountDownLatch startLatch{1};
  std::atomic<int> startResult{eStarted};
  std::shared_ptr<BfcpManager> bfcpManager;
  CC_TOVAKServiceWrappers* wrappers = nullptr;
  std::string voicemailPilotNumber;  // under settingsMutex
  std::atomic<bool> bBocq{false};
  std::atomic<bool> bStopping{false};
  std::atomic<CC_BandwidthHelper*> bandwidthHelper{nullptr};
  std::atomic<nuv::idm::CapiLoadHelper*> capiLoadHelper{nullptr};
  std::atomic<bool> bVideoEnabled{true};
  std::atomic<bool> bPresentationPreference{false};
  std::atomic<bool> bBfcpEnabled{false};
  std::atomic<cc_sdp_direction_t> defaultVideoDirection;
  const VideoPolicyEnum::VideoPolicy videoPolicy;
  // Port ranges as handed in (0: the phone configuration's).
  std::atomic<unsigned short> videoCallAudioStart{0}, videoCallAudioEnd{0};
  std::atomic<unsigned short> videoCallVideoStart{0}, videoCallVideoEnd{0};
  std::atomic<unsigned short> audioCallStart{0}, audioCallEnd{0};
  const std::string macAddressText;

  // The connection status and the feature-call gate: changed only under stateMutex.
  std::mutex stateMutex;
  ConnectionStatusEnum::ConnectionStatus connectionStatus = ConnectionStatusEnum::eIdle;
  bool bCanStartFeatureCall = true;
  std::string nextCallForwardingNumber;
  bool bNextCallForwardingVoicemail = false;

  std::mutex settingsMutex;
  // The call port ranges of the media configuration and the ranges handed in above: written
  // by the manager's thread and the configuration thread.
  mutable std::mutex portRangeMutex;
  ::Mutex configMutex;
  ::Mutex workerMutex;
  std::shared_ptr<WorkerThread> configResponseThread;  // under workerMutex
  ::Mutex callEventMutex;

  ObservedByImpl<CC_Observer> ccObservers;
  ObservedByImpl<ConnectionStatusObserver> connectionStatusObservers;
  ObservedByImpl<Media_Observer> mediaObservers;
  ObservedByImpl<Phone_Observer> phoneObservers;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
