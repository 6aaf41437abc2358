#pragma once
// The call-control wrapper: owns the process's call-control manager and turns what it hears
// (manager callbacks, system-monitor network and power events, device-monitor events, the
// external window's reports) into calls on the host's observers. Connection work runs on its
// "Connect" worker and reconnect attempts on its reconnect scheduler; everything else runs on
// the caller's thread. Call ids are small integers handed out 1, 2, 3, ... in order of first
// sight and never reused.
//
// Lock order, outermost first: powerMutex, stopReconnectMutex; the external window controller's
// lock, then externalWindowObserversMutex; each observer kind's mutex is held while its
// observers run.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/ECC_Observer.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "callcontrol/src/callcontrol/StorageHelper.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/WorkItem.h"
#include "callcontrol/src/common/thread/WorkerThread.h"
#include "host/callcontrol/CallPtrToIdMapper.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/callcontrol/NamedMutexHelper.h"
#include "host/callcontrol/ReconnectScheduler.h"
#include "host/callcontrol/VideoWindowMapper.h"
#include "host/callcontrol/VonkMediaImplObserver.h"
#include "host/callcontrol/WebCertVerifier.h"
#include "media/src/media/contract/AudioControl.h"
#include "media/src/media/contract/VideoControl.h"
#include "media/src/media/contract/VideoRenderObserver.h"
#include "platform/qdm/CommunicationsDeviceManager.h"
#include "platform/sysmon/SystemMonitor.h"
#include "render/BufferRenderSinkFactory.h"

namespace rivez {

class VonkMediaImpl;

class CallControlWrapper : public ICallControlWrapper,
                           public nuv::ecc::CC_Observer,
                           public nuv::ecc::VideoRenderObserver,
                           public nuv::ecc::Phone_Observer,
                           public nuv::ecc::ConnectionStatusObserver,
                           public nuv::ecc::ECC_Observer,
                           public NUVSystemMonitor::NetworkEventObserver,
                           public NUVSystemMonitor::PowerEventObserver,
                           public nuv::qdm::DeviceMonitor_Observer,
                           public VonkMediaImplObserver {
 public:
  /// Where the wrapper's neighbours come from. Every empty member takes the program's default:
  /// the process's manager (CallControlManager::create with the default media provider), the
  /// process's system monitor, the installed device manager, a "ReconnectTimer" thread and
  /// the per-user registration lock, the device store under the user's configuration folder.
  struct Environment {
    std::function<std::shared_ptr<nuv::ecc::CallControlManager>()> makeManager;
    std::function<std::shared_ptr<NUVSystemMonitor::SystemMonitor>()> systemMonitor;
    std::function<std::shared_ptr<nuv::qdm::CommunicationsDeviceManager>()> makeDeviceManager;
    std::shared_ptr<ReconnectScheduler> reconnectScheduler;
    std::shared_ptr<NamedMutexHelper> registrationLock;
    /// Where the secure configuration road keeps the device's trust list and certificate.
    std::shared_ptr<nuv::ecc::StorageHelper> storageHelper;
  };

  enum ServerType { eTftpServers = 0, eCtiServers = 1, ePlorixServers = 2, eRoamdeskServers = 3 };

  /// The program's wrapper, owned by the caller; null only when it cannot be made.
  static ICallControlWrapper* create();
  /// A wrapper over the given neighbours (tests), initialised.
  static CallControlWrapper* create(Environment environment);

  ~CallControlWrapper() override;

  // ICallControlWrapper.
  Code authenticate(const std::string& user, const std::string& password, bool usePlorix) override;
  Code connect(Mode mode, const std::string& deviceName, const std::string& lineDN,
               bool forceRegistration) override;
  Code joinCalls(int callId, int otherCallId) override;
  Code transferCall(int callId, int toCallId) override;
  Code originate(const std::string& number, int& callId, cc_sdp_direction_t videoDirection,
                 void* window) override;
  Code addWindowToCall(int callId, void* window) override;
  Code removeWindowFromCall(int callId, void* window) override;
  Code answerCall(int callId, cc_sdp_direction_t videoDirection, void* window) override;
  Code endCall(int callId) override;
  Code hold(int callId) override;
  Code resume(int callId) override;
  Code mute(int callId, bool audio, bool video) override;
  Code unmute(int callId, bool audio, bool video) override;
  Code setVideoDirection(int callId, cc_sdp_direction_t direction) override;
  Code idivert(int callId) override;
  Code senddtmf(int callId, cc_digit_t digit) override;
  Code logout() override;
  Code encryptOrvexPassword(const std::string& password, std::string& out) override;
  Code decryptOrvexPassword(const std::string& text, std::string& out) override;
  void switchMode(Mode mode, const std::string& deviceName, const std::string& lineDN,
                  bool forceRegistration) override;
  Code getMultimediaDevices(std::vector<std::shared_ptr<MMDevice>>* devices) override;
  std::shared_ptr<nuv::ecc::CC_CallInfo> getCall(int callId) override;
  std::vector<int> getCallIds() override;
  Code setRecordingDevice(const std::string& name) override;
  Code setPlayoutDevice(const std::string& name) override;
  Code setCaptureDevice(const std::string& name) override;
  Code addPreviewWindow(void* window) override;
  Code removePreviewWindow(void* window) override;
  Code showCallInExternalWindow(int callId) override;
  Code showPreviewInExternalWindow() override;
  Code getExternalWindowState() override;
  Code hideExternalWindow() override;
  Code setExternalWindowAlwaysOnTop(bool on) override;
  Code setExternalWindowShowSelfViewPip(bool on) override;
  Code setExternalWindowTitle(const char* title) override;
  void setProperty(const std::string& name, const std::vector<std::string>& values) override;
  std::vector<std::string> getProperty(const std::string& name) override;
  void addConnectionObserver(ConnectionObserver* observer) override;
  void removeConnectionObserver(ConnectionObserver* observer) override;
  void addCallStateObserver(CallStateObserver* observer) override;
  void removeCallStateObserver(CallStateObserver* observer) override;
  void addAuthenticationObserver(AuthenticationObserver* observer) override;
  void removeAuthenticationObserver(AuthenticationObserver* observer) override;
  void addDeviceObserver(MultimediaDeviceObserver* observer) override;
  void removeDeviceObserver(MultimediaDeviceObserver* observer) override;
  void addCertVerifierObserver(CertVerifierObserver* observer) override;
  void removeCertVerifierObserver(CertVerifierObserver* observer) override;
  void addExternalWindowObserver(ExternalWindowObserver* observer) override;
  void removeExternalWindowObserver(ExternalWindowObserver* observer) override;
  void disableCertVerification() override;
  void enableCertVerification() override;
  std::string getConnectionStatus() override;
  std::string getAuthenticationStatus() override;
  std::vector<std::shared_ptr<nuv::ecc::PhoneInfo>> getAllPhoneInfos() override;
  Mode getCallControlMode() override;
  std::shared_ptr<nuv::ecc::PhoneInfo> getPhoneInfo(const std::string& name) override;
  std::shared_ptr<nuv::ecc::CC_DeviceInfo> getDevice() override;
  std::shared_ptr<nuv::ecc::CC_LineInfo> getLine() override;
  std::string getPreferredDevice() override;
  std::string getPreferredLine() override;
  std::string getLastTFTPServerUsed() override;
  std::string getLastPLORIXServerUsed() override;
  std::string getLastCTIServerUsed() override;
  void setMoveAudioPortOnVideoCallPolicy(bool on) override;
  std::string cc_CallCapabilityEnumToString(
      nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability capability) override;
  std::string serviceStateTypeToString(nuv::ecc::ServiceStateType::ServiceState state) override;
  std::string cc_CallEventEnumToString(nuv::ecc::CC_CallEventEnum::CC_CallEvent event) override;
  void logInfo(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
  void logLine(const LogSite& site, const std::string& text) const override;
  std::string getECCVersion() const override;
  void disconnect() override;

  // External window controller reports.
  void OnVonkMediaImplEvent(ExternalWindowState* state) override;

  // Manager callbacks.
  void onDeviceEvent(nuv::ecc::CC_DeviceEventEnum::CC_DeviceEvent event,
                     std::shared_ptr<nuv::ecc::CC_Device> device,
                     std::shared_ptr<nuv::ecc::CC_DeviceInfo> info) override;
  void onFeatureEvent(nuv::ecc::CC_DeviceEventEnum::CC_DeviceEvent event,
                      std::shared_ptr<nuv::ecc::CC_Device> device,
                      std::shared_ptr<nuv::ecc::CC_FeatureInfo> info) override;
  void onLineEvent(nuv::ecc::CC_LineEventEnum::CC_LineEvent event,
                   std::shared_ptr<nuv::ecc::CC_Line> line,
                   std::shared_ptr<nuv::ecc::CC_LineInfo> info) override;
  void onCallEvent(nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                   std::shared_ptr<nuv::ecc::CC_Call> call,
                   std::shared_ptr<nuv::ecc::CC_CallInfo> info) override;
  void onPhoneEvent(nuv::ecc::PhoneEventType::PhoneEvent event,
                    std::shared_ptr<nuv::ecc::PhoneInfo> info) override;
  void onConnectionStatusChange(nuv::ecc::ConnectionStatusEnum::ConnectionStatus status) override;
  void onVideoResolutionChanged(void* window, unsigned width, unsigned height) override;
  void onAuthenticationStatusChange(
      nuv::ecc::AuthenticationStatusEnum::AuthenticationStatus status) override;
  void onCallControlModeChange(nuv::ecc::CallControlModeEnum::CallControlMode mode,
                               const std::string& deviceName, const std::string& lineDN,
                               std::shared_ptr<nuv::ecc::RemoteDestination> destination) override;

  // System monitor and device monitor callbacks.
  void onNetworkEvent(NUVSystemMonitor::NetworkEventTypeEnum::NetworkEventType type) override;
  void onPowerEvent(NUVSystemMonitor::PowerEventTypeEnum::PowerEventType type) override;
  void onDeviceAdded(std::shared_ptr<nuv::qdm::DeviceInfo> device) override;
  void onDeviceRemoved(std::shared_ptr<nuv::qdm::DeviceInfo> device) override;
  void onDeviceChanged(std::shared_ptr<nuv::qdm::DeviceInfo> device) override;

  // Used by the external window controller.
  std::shared_ptr<nuv::ecc::CC_Call> getCallPtrById(int callId);

  /// Returns once every item queued on the "Connect" worker before the call has run.
  void drainConnectWorker();
  /// Whether this process holds the registration lock.
  bool holdsRegistrationLock() const;
  /// The MAC address set at initialisation (12 lower-case hexadecimal digits).
  std::string macAddress() const;
  /// The window controller (empty before initialisation).
  std::shared_ptr<VonkMediaImpl> externalWindowController() const { return vonkMedia_; }
  /// The certificate verifier installed by enableCertVerification.
  WebCertVerifier* certVerifier() { return &certVerifier_; }

  /// 12 lower-case hexadecimal digits from the system's random source, locally administered
  /// bit set and multicast bit clear.
  static std::string generateRandomMacAddr();

 private:
  explicit CallControlWrapper(Environment environment);

  class NetworkEventObserverImpl;
  class PowerEventObserverImpl;
  class ConnectWorkItem;
  class AuthenticateWorkItem;
  class SwitchModeWorkItem;
  class DisconnectWorkItem;
  class ReConnectWorkItem;
  class MMDeviceImpl;

  struct ConnectionTriplet {
    Mode mode = nuv::ecc::CallControlModeEnum::eNoMode;
    std::string deviceName;
    std::string lineDN;
  };

  void initInternal();
  void releaseInternal();
  static void initLogging();
  std::shared_ptr<nuv::ecc::CallControlManager> manager() const;
  bool isDestroyed();

  // Connection.
  bool setServer(ServerType type);
  /// Finds the local address towards the configuration server that answered. When that fails,
  /// `failure` (if given) says why: what fetching the configuration met (could not connect,
  /// could not resolve the host, ...), or eUnknownFailure when the fetch itself succeeded.
  bool setLocalIpFromSuccessfulTftp(
      const std::string& deviceName,
      nuv::ecc::ConnectionFailureCodeEnum::ConnectionFailureCode* failure = nullptr);
  void reconnect(Mode mode, const std::string& deviceName, const std::string& lineDN,
                 bool forceRegistration);
  void runConnect(Mode mode, const std::string& deviceName, const std::string& lineDN,
                  bool forceRegistration);
  void runAuthenticate();
  void runSwitchMode(Mode mode, const std::string& deviceName, const std::string& lineDN,
                     bool forceRegistration);
  void runDisconnect();
  void runReconnect(Mode mode, const std::string& deviceName, const std::string& lineDN,
                    bool forceRegistration, int previousDelay, int delay);
  void notifyConnectionStatusObservers(nuv::ecc::ConnectionStatusEnum::ConnectionStatus status);
  void notifyConnectionFailureObservers(nuv::ecc::ConnectionFailureCodeEnum::ConnectionFailureCode code);
  void enqueueConnectWork(WorkItem* item);

  // Calls.
  void refreshCalls();
  void notifyCallStateObservers(nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                                std::shared_ptr<nuv::ecc::CC_CallInfo> info,
                                std::shared_ptr<nuv::ecc::CC_Call> call);
  void doNotifyCallStateObservers(nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                                  std::shared_ptr<nuv::ecc::CC_CallInfo> info, int callId);
  void notifyCallVideoResolutionObservers(unsigned width, unsigned height, int callId);
  void attachBuffer(const std::shared_ptr<nuv::ecc::CC_Call>& call, int callId);
  void detachBuffer(const std::shared_ptr<nuv::ecc::CC_Call>& call, int callId);
  void clearPendingOriginate(bool keepWindow);

  // Devices.
  static bool findDevice(const std::vector<std::shared_ptr<nuv::qdm::DeviceInfo>>& devices,
                         const std::string& name, nuv::qdm::DeviceType kind);
  void notifyDeviceObservers();

  Environment environment_;

  mutable Mutex destroyMutex_;
  bool destroyed_ = false;
  mutable Mutex managerMutex_;  // guards the manager pointer, which connect may set late
  std::shared_ptr<nuv::ecc::CallControlManager> manager_;
  std::shared_ptr<NUVSystemMonitor::SystemMonitor> systemMonitor_;
  std::shared_ptr<NetworkEventObserverImpl> networkEventObserver_;
  std::shared_ptr<PowerEventObserverImpl> powerEventObserver_;
  Mutex propertiesMutex_;
  std::map<std::string, std::vector<std::string>> properties_;
  std::shared_ptr<WorkerThread> connectThread_;
  Mutex connectionObserversMutex_;
  Mutex callStateObserversMutex_;
  Mutex authenticationObserversMutex_;
  Mutex externalWindowObserversMutex_;
  std::set<ConnectionObserver*> connectionObservers_;
  std::set<CallStateObserver*> callStateObservers_;
  std::set<AuthenticationObserver*> authenticationObservers_;
  std::set<ExternalWindowObserver*> externalWindowObservers_;
  std::set<MultimediaDeviceObserver*> deviceObservers_;
  std::string pendingNumber_;
  cc_sdp_direction_t pendingDirection_ = CC_SDP_DIRECTION_INACTIVE;
  void* pendingWindow_ = nullptr;
  Mutex pendingMutex_;
  Mutex powerMutex_;
  Mutex deviceObserversMutex_;
  std::shared_ptr<VonkMediaImpl> vonkMedia_;
  std::shared_ptr<NamedMutexHelper> registrationLock_;
  std::shared_ptr<nuv::ecc::StorageHelper> storageHelper_;  // outlives its use by the manager
  std::shared_ptr<ReconnectScheduler> reconnectScheduler_;
  std::atomic<bool> stopReconnect_{false};
  std::atomic<bool> suspended_{false};
  Mutex stopReconnectMutex_;
  std::atomic<bool> reconnectOnResume_{false};
  std::atomic<bool> forceRegistration_{true};
  BufferRenderSinkFactory renderSinkFactory_;
  std::shared_ptr<nuv::qdm::CommunicationsDeviceManager> deviceManager_;
  std::shared_ptr<nuv::ecc::VideoControl> videoControl_;
  std::shared_ptr<nuv::ecc::AudioControl> audioControl_;
  WebCertVerifier certVerifier_;
  Mutex devicesMutex_;  // guards the three chosen device names
  std::string recordingDevice_;
  std::string playoutDevice_;
  std::string captureDevice_;
  CallPtrToIdMapper callIdMapper_;
  ConnectionTriplet savedConnection_;
  std::string macAddress_;
  std::shared_ptr<VideoWindowMapper> videoWindowMapper_;
};

}  // namespace rivez
