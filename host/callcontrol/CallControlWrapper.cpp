// The wrapper's life cycle (creation, initialisation, release, destruction), its logging and
// version, the queries, properties, observer registration and certificate switch.

#include "host/callcontrol/CallControlWrapper.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/VersionDetails.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/ConnectionStatusEnum.h"
#include "callcontrol/src/common/thread/ThreadEvent.h"
#include "host/callcontrol/Base64.h"
#include "host/callcontrol/DeviceSecureStore.h"
#include "host/callcontrol/Encryption.h"
#include "host/callcontrol/VonkMediaImpl.h"
#include "host/callcontrol/WrapperLog.h"
#include "render/RenderBufferFactory.h"

namespace rivez {

using namespace nuv::ecc;
using wrapperlog::log;

// Proxies between the system monitor and the wrapper: the monitor holds them weakly, and
// disconnect() cuts them off so that no event reaches a wrapper being deleted.
class CallControlWrapper::NetworkEventObserverImpl
    : public std::enable_shared_from_this<NetworkEventObserverImpl>,
      public NUVSystemMonitor::NetworkEventObserver {
 public:
  explicit NetworkEventObserverImpl(NUVSystemMonitor::NetworkEventObserver* target)
      : target_(target) {}
  void onNetworkEvent(NUVSystemMonitor::NetworkEventTypeEnum::NetworkEventType type) override {
    Lock lock(&mutex_);
    if (target_) target_->onNetworkEvent(type);
  }
  void disconnect() {
    Lock lock(&mutex_);
    target_ = nullptr;
  }

 private:
  NUVSystemMonitor::NetworkEventObserver* target_;
  Mutex mutex_;
};

class CallControlWrapper::PowerEventObserverImpl
    : public std::enable_shared_from_this<PowerEventObserverImpl>,
      public NUVSystemMonitor::PowerEventObserver {
 public:
  explicit PowerEventObserverImpl(NUVSystemMonitor::PowerEventObserver* target) : target_(target) {}
  void onPowerEvent(NUVSystemMonitor::PowerEventTypeEnum::PowerEventType type) override {
    Lock lock(&mutex_);
    if (target_) target_->onPowerEvent(type);
  }
  void disconnect() {
    Lock lock(&mutex_);
    target_ = nullptr;
  }

 private:
  NUVSystemMonitor::PowerEventObserver* target_;
  Mutex mutex_;
};

ICallControlWrapper* CallControlWrapper::create() { return create(Environment()); }

CallControlWrapper* CallControlWrapper::create(Environment environment) {
  BufferRenderSinkFactory::getLogger();
  RenderBufferFactory::getLogger();
  auto* wrapper = new CallControlWrapper(std::move(environment));
  wrapper->initInternal();
  return wrapper;
}

CallControlWrapper::CallControlWrapper(Environment environment)
    : environment_(std::move(environment)),
      videoWindowMapper_(std::make_shared<VideoWindowMapper>()) {
  if (!environment_.makeManager)
    environment_.makeManager = [] { return CallControlManager::create(nullptr); };
  if (!environment_.systemMonitor)
    environment_.systemMonitor = [] { return NUVSystemMonitor::SystemMonitorFactory::getInstance(); };
  if (!environment_.makeDeviceManager)
    environment_.makeDeviceManager = [] { return nuv::qdm::CommunicationsDeviceManager::create(); };
  reconnectScheduler_ = environment_.reconnectScheduler
                            ? environment_.reconnectScheduler
                            : std::make_shared<TimerReconnectScheduler>();
  registrationLock_ = environment_.registrationLock
                          ? environment_.registrationLock
                          : std::make_shared<NamedMutexHelper>("com_kestrava_Zrl_ORVEX_login");
  storageHelper_ = environment_.storageHelper ? environment_.storageHelper : std::make_shared<DeviceSecureStore>();
}

void CallControlWrapper::initLogging() {
  static std::atomic<bool> initialised{false};
  if (!initialised.exchange(true)) {
    // The program log is configured once per process by the logging layer itself (its
    // properties file or SPROCALL_LOG_LEVEL); here the logger is only opened.
    RIVEZ_SAY("logging initialized");
  } else if (NUVLog_isDebugEnabled(log())) {
    RIVEZ_LOG(NUVLogLevel_Debug, "Logging is already initialized");
  }
}

std::shared_ptr<CallControlManager> CallControlWrapper::manager() const {
  Lock lock(&managerMutex_);
  return manager_;
}

bool CallControlWrapper::isDestroyed() {
  Lock lock(&destroyMutex_);
  return destroyed_;
}

void CallControlWrapper::initInternal() {
  initLogging();
  Lock lock(&managerMutex_);
  if (manager_) return;

  std::shared_ptr<CallControlManager> made = environment_.makeManager();
  if (!made) {
    RIVEZ_LOG(NUVLogLevel_Error, "CallControlManager could not be created; not initialised");
    return;
  }
  manager_ = made;
  made->addCC_Observer(this);
  made->addPhone_Observer(this);
  made->addConnectionStatusObserver(this);
  made->addECC_Observer(this);
  // With a store for the device's trust list and certificate, a softphone's configuration is
  // fetched on the secure road: a cluster that publishes a trust list is trusted through it
  // (and the device's certificate), one without falls back to the plain download.
  made->setStorageHelper(storageHelper_.get());

  systemMonitor_ = environment_.systemMonitor();
  if (systemMonitor_) {
    if (!networkEventObserver_) {
      networkEventObserver_ = std::make_shared<NetworkEventObserverImpl>(this);
      systemMonitor_->addNetworkEventObserver(networkEventObserver_);
    }
    if (!powerEventObserver_) {
      powerEventObserver_ = std::make_shared<PowerEventObserverImpl>(this);
      systemMonitor_->addPowerEventObserver(powerEventObserver_);
    }
  }

  connectThread_ = std::make_shared<WorkerThread>("Connect");

  audioControl_ = made->getAudioControl();
  videoControl_ = made->getVideoControl();
  if (videoControl_) videoControl_->getCaptureDevices();

  deviceManager_ = environment_.makeDeviceManager();
  if (deviceManager_) {
    if (std::shared_ptr<nuv::qdm::PcmPlayer> player = deviceManager_->getPcmPlayer()) {
      made->setPcmPlayer(player);
      if (std::shared_ptr<nuv::qdm::DeviceMonitor> monitor = deviceManager_->getDeviceMonitor())
        monitor->addObserver(this);
    }
  }

  // Without a media provider there are no controls: the device steps are skipped, logged.
  {
    Lock devices(&devicesMutex_);
    if (videoControl_) {
      captureDevice_ = videoControl_->getCaptureDevice();
      RIVEZ_SAY("Default Capture Device: " + captureDevice_);
    } else {
      RIVEZ_SAY("No video control: no capture device");
    }
    if (audioControl_) {
      recordingDevice_ = audioControl_->getRecordingDevice();
      RIVEZ_SAY("Default Recording Device: " + recordingDevice_);
      playoutDevice_ = audioControl_->getPlayoutDevice();
      RIVEZ_SAY("Default Playout Device: " + playoutDevice_);
    } else {
      RIVEZ_SAY("No audio control: no recording or playout device");
    }
  }

  vonkMedia_ = std::make_shared<VonkMediaImpl>(this, this, videoControl_, log());
  vonkMedia_->Init();
  renderSinkFactory_.AddClient(vonkMedia_);
  if (videoControl_) videoControl_->setRenderSinkFactory(&renderSinkFactory_);

  made->setMultiClusterMode(true);

  macAddress_ = generateRandomMacAddr();
  RIVEZ_SAY("Setting MAC Address to " + macAddress_);
  made->setMacAddress(macAddress_);

  // Server certificates are checked from the start; only disableCertVerification turns that off.
  enableCertVerification();
  RIVEZ_SAY("Done with Init Internal");
}

std::string CallControlWrapper::generateRandomMacAddr() {
  unsigned char bytes[6] = {0, 0, 0, 0, 0, 0};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<size_t>(n);
  }
  if (got < sizeof bytes)
    RIVEZ_LOG(NUVLogLevel_Error, "generateRandomMacAddr() random source failed");
  else
    RIVEZ_SAY("generateRandomMacAddr() Got Random data from the system");
  // A unicast, locally administered address: never one a maker assigned to real hardware.
  bytes[0] = static_cast<unsigned char>((bytes[0] & 0xFE) | 0x02);
  char text[13];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2],
                bytes[3], bytes[4], bytes[5]);
  return text;
}

std::string CallControlWrapper::macAddress() const {
  Lock lock(&managerMutex_);
  return macAddress_;
}

void CallControlWrapper::releaseInternal() {
  RIVEZ_SAY("releaseInternal - cleaning up calls in preparation for disconnect");
  if (!manager()) return;
  std::vector<CallPtrToIdMapper::Entry> entries = callIdMapper_.getCallEntries();
  callIdMapper_.clear();
  for (const auto& entry : entries) {
    if (RenderBuffer* buffer = videoWindowMapper_->getCallBuffer(entry.first))
      entry.second->removeRemoteVideoWindow(buffer);
    doNotifyCallStateObservers(CC_CallEventEnum::evStateChanged, nullptr, entry.first);
    videoWindowMapper_->removeCallId(entry.first);
  }
  videoWindowMapper_->clearCallIds();
  clearPendingOriginate(true);
  Lock devices(&devicesMutex_);
  captureDevice_.clear();
  recordingDevice_.clear();
  playoutDevice_.clear();
}

CallControlWrapper::~CallControlWrapper() {
  disconnect();
  std::shared_ptr<CallControlManager> current = manager();
  if (current) {
    if (std::shared_ptr<VideoControl> video = current->getVideoControl())
      video->removePreviewWindow(videoWindowMapper_->getPreviewBuffer());
  }
  releaseInternal();
  if (current) {
    if (vonkMedia_) vonkMedia_->Term();
    current->disconnect();
    registrationLock_->release();
    current->removeCC_Observer(this);
    current->removeConnectionStatusObserver(this);
    current->removePhone_Observer(this);
    current->removeECC_Observer(this);
    current->setCertificateVerifier(nullptr);
    current->setStorageHelper(nullptr);
  }
  {
    Lock lock(&destroyMutex_);
    destroyed_ = true;
  }
  // Queued work ends at once now that destroyed is set; a pending reconnect attempt is dropped.
  reconnectScheduler_->stop();
  connectThread_.reset();
  {
    Lock lock(&managerMutex_);
    manager_.reset();
  }
  // An attempt that raced the scheduler's stop may have taken the lock again.
  registrationLock_->release();
}

void CallControlWrapper::disconnect() {
  if (systemMonitor_) systemMonitor_->stop(true);
  if (networkEventObserver_) networkEventObserver_->disconnect();
  if (powerEventObserver_) powerEventObserver_->disconnect();
}

void CallControlWrapper::logInfo(const char* format, ...) const {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  NUVLogf(log(), NUVLogLevel_Info, "src/callcontrol/CallControlWrapper", __LINE__, "logInfo",
          "[%d] %s", static_cast<int>(getpid()), line);
}

void CallControlWrapper::logLine(const LogSite& site, const std::string& text) const {
  NUVLogf(log(), NUVLogLevel_Info, site.file, site.line, site.function, "[%d] %.4095s",
          static_cast<int>(getpid()), text.c_str());
}

std::string CallControlWrapper::getECCVersion() const {
  std::shared_ptr<VersionDetails> details = VersionDetails::getVersionDetails();
  return details ? details->toString() : std::string();
}

// --- Properties, queries and policy ---------------------------------------------------------

void CallControlWrapper::setProperty(const std::string& name, const std::vector<std::string>& values) {
  Lock lock(&propertiesMutex_);
  properties_[name] = values;
}

std::vector<std::string> CallControlWrapper::getProperty(const std::string& name) {
  Lock lock(&propertiesMutex_);
  auto it = properties_.find(name);
  return it == properties_.end() ? std::vector<std::string>() : it->second;
}

std::string CallControlWrapper::getConnectionStatus() {
  std::shared_ptr<CallControlManager> m = manager();
  return ConnectionStatusEnum::toString(m ? m->getConnectionStatus() : ConnectionStatusEnum::eIdle);
}

std::string CallControlWrapper::getAuthenticationStatus() {
  std::shared_ptr<CallControlManager> m = manager();
  return AuthenticationStatusEnum::toString(m ? m->getAuthenticationStatus()
                                              : AuthenticationStatusEnum::eNotAuthenticated);
}

std::vector<std::shared_ptr<PhoneInfo>> CallControlWrapper::getAllPhoneInfos() {
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return {};
  std::shared_ptr<CallControlManager::PhoneInfoList> list = m->getAllPhoneInfos();
  return list ? *list : std::vector<std::shared_ptr<PhoneInfo>>();
}

ICallControlWrapper::Mode CallControlWrapper::getCallControlMode() {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getCallControlMode() : CallControlModeEnum::eNoMode;
}

std::shared_ptr<PhoneInfo> CallControlWrapper::getPhoneInfo(const std::string& name) {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getPhoneInfo(name) : nullptr;
}

std::shared_ptr<CC_DeviceInfo> CallControlWrapper::getDevice() {
  std::shared_ptr<CallControlManager> m = manager();
  std::shared_ptr<CC_Device> device = m ? m->getActiveDevice() : nullptr;
  return device ? device->getDeviceInfo() : nullptr;
}

std::shared_ptr<CC_LineInfo> CallControlWrapper::getLine() {
  std::shared_ptr<CC_DeviceInfo> info = getDevice();
  if (!info) return nullptr;
  for (const std::shared_ptr<CC_Line>& line : info->getLines()) {
    if (!line) continue;
    std::shared_ptr<CC_LineInfo> lineInfo = line->getLineInfo();
    if (lineInfo && lineInfo->getRegState()) return lineInfo;
  }
  return nullptr;
}

std::string CallControlWrapper::getPreferredDevice() {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getPreferredDeviceName() : std::string();
}

std::string CallControlWrapper::getPreferredLine() {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getPreferredLineDN() : std::string();
}

std::string CallControlWrapper::getLastTFTPServerUsed() {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getLastTFTPServerUsed() : std::string();
}

std::string CallControlWrapper::getLastPLORIXServerUsed() {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getLastPlorixServerUsed() : std::string();
}

std::string CallControlWrapper::getLastCTIServerUsed() {
  std::shared_ptr<CallControlManager> m = manager();
  return m ? m->getLastCTIServerUsed() : std::string();
}

void CallControlWrapper::setMoveAudioPortOnVideoCallPolicy(bool on) {
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) {
    RIVEZ_SAY("cannot set moveAudioPortOnVideoCallPolicy (brixa is null)");
    return;
  }
  m->setMoveAudioPortOnVideoCallPolicy(on);
  RIVEZ_SAY(std::string("moveAudioPortOnVideoCallPolicy set to ") + (on ? "1" : "0"));
}

std::string CallControlWrapper::cc_CallCapabilityEnumToString(
    CC_CallCapabilityEnum::CC_CallCapability capability) {
  return CC_CallCapabilityEnum::toString(capability);
}

std::string CallControlWrapper::serviceStateTypeToString(ServiceStateType::ServiceState state) {
  return ServiceStateType::toString(state);
}

std::string CallControlWrapper::cc_CallEventEnumToString(CC_CallEventEnum::CC_CallEvent event) {
  return CC_CallEventEnum::toString(event);
}

void CallControlWrapper::disableCertVerification() {
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return;
  RIVEZ_LOG(NUVLogLevel_Warning,
            "Server certificate verification switched off: a certificate from any issuer, "
            "self-signed included, is accepted; it must still name the server's host");
  m->setAuthenticationPolicy(AuthenticationCertificateLevelType::eAllCerts);
  m->setCertificateVerifier(nullptr);
}

void CallControlWrapper::enableCertVerification() {
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return;
  RIVEZ_SAY("Server certificate verification switched on");
  m->setAuthenticationPolicy(AuthenticationCertificateLevelType::eVerificationCallbackCerts);
  m->setCertificateVerifier(&certVerifier_);
}

ICallControlWrapper::Code CallControlWrapper::encryptOrvexPassword(const std::string& password,
                                                                   std::string& out) {
  RIVEZ_SAY("Encrypting ORVEX Password");
  std::string bytes;
  const Code code = Encryption::encryptOrvexPassword(password, bytes);
  if (code == ApiReturnCodeEnum::eNoError)
    out = base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned>(bytes.size()));
  return code;
}

ICallControlWrapper::Code CallControlWrapper::decryptOrvexPassword(const std::string& text,
                                                                   std::string& out) {
  RIVEZ_SAY("Decrypting ORVEX Password");
  return Encryption::decryptOrvexPassword(base64_decode(text), out);
}

// --- Observer registration: a null pointer is ignored, a pointer is held once ----------------

namespace {
template <typename T>
void addTo(Mutex& mutex, std::set<T*>& set, T* observer) {
  if (!observer) return;
  Lock lock(&mutex);
  set.insert(observer);
}
template <typename T>
void removeFrom(Mutex& mutex, std::set<T*>& set, T* observer) {
  Lock lock(&mutex);
  set.erase(observer);
}
}  // namespace

void CallControlWrapper::addConnectionObserver(ConnectionObserver* o) {
  addTo(connectionObserversMutex_, connectionObservers_, o);
}
void CallControlWrapper::removeConnectionObserver(ConnectionObserver* o) {
  removeFrom(connectionObserversMutex_, connectionObservers_, o);
}
void CallControlWrapper::addCallStateObserver(CallStateObserver* o) {
  addTo(callStateObserversMutex_, callStateObservers_, o);
}
void CallControlWrapper::removeCallStateObserver(CallStateObserver* o) {
  removeFrom(callStateObserversMutex_, callStateObservers_, o);
}
void CallControlWrapper::addAuthenticationObserver(AuthenticationObserver* o) {
  addTo(authenticationObserversMutex_, authenticationObservers_, o);
}
void CallControlWrapper::removeAuthenticationObserver(AuthenticationObserver* o) {
  removeFrom(authenticationObserversMutex_, authenticationObservers_, o);
}
void CallControlWrapper::addDeviceObserver(MultimediaDeviceObserver* o) {
  addTo(deviceObserversMutex_, deviceObservers_, o);
}
void CallControlWrapper::removeDeviceObserver(MultimediaDeviceObserver* o) {
  removeFrom(deviceObserversMutex_, deviceObservers_, o);
}
void CallControlWrapper::addCertVerifierObserver(CertVerifierObserver* o) {
  certVerifier_.addCertVerifierObserver(o);
}
void CallControlWrapper::removeCertVerifierObserver(CertVerifierObserver* o) {
  certVerifier_.removeCertVerifierObserver(o);
}
void CallControlWrapper::addExternalWindowObserver(ExternalWindowObserver* o) {
  addTo(externalWindowObserversMutex_, externalWindowObservers_, o);
}
void CallControlWrapper::removeExternalWindowObserver(ExternalWindowObserver* o) {
  removeFrom(externalWindowObserversMutex_, externalWindowObservers_, o);
}

bool CallControlWrapper::holdsRegistrationLock() const { return registrationLock_->isAcquired(); }

void CallControlWrapper::drainConnectWorker() {
  std::shared_ptr<WorkerThread> worker;
  {
    Lock lock(&managerMutex_);
    worker = connectThread_;
  }
  if (!worker) return;
  class Signal : public WorkItem {
   public:
    explicit Signal(ThreadEvent* event) : event_(event) {}
    void run() override { event_->set(); }

   private:
    ThreadEvent* event_;
  };
  ThreadEvent done(false);
  worker->enqueue(new Signal(&done));
  done.await(-1);
}

}  // namespace rivez
