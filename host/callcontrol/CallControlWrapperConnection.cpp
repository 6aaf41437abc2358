// Connecting, authentication and reconnection on the "Connect" worker and the reconnect
// scheduler; network and power events.

#include "host/callcontrol/CallControlWrapper.h"

#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationFailureCodeType.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/ConnectionFailureCodeEnum.h"
#include "callcontrol/src/callcontrol/enums/ConnectionStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/PhoneEventType.h"
#include "host/callcontrol/Encryption.h"
#include "host/callcontrol/VonkMediaImpl.h"
#include "host/callcontrol/WrapperLog.h"

namespace rivez {

using namespace nuv::ecc;
using wrapperlog::log;

namespace {

const char* const kServerKeys[] = {"TftpAddressList", "CtiAddressList", "PlorixAddressList",
                                   "PlorixAddressList"};

std::string modeNumber(CallControlModeEnum::CallControlMode mode) {
  return std::to_string(static_cast<int>(mode));
}

// After a failed connection attempt the lock goes back, unless the manager refused because a
// service of this process is still active (registered, registering or recovering, whatever
// status it last reported): that service's registration is what the lock stands for.
void releaseAfterFailedAttempt(NamedMutexHelper& lock,
                               ConnectionFailureCodeEnum::ConnectionFailureCode code) {
  if (code == ConnectionFailureCodeEnum::eInvalidState) {
    RIVEZ_SAY("Connection refused while a service is active: the registration lock stays held");
    return;
  }
  lock.release();
}

}  // namespace

// Each work item carries its arguments and does nothing once the wrapper is being destroyed.
class CallControlWrapper::AuthenticateWorkItem : public WorkItem {
 public:
  explicit AuthenticateWorkItem(CallControlWrapper* wrapper) : wrapper_(wrapper) {}
  void run() override {
    if (!wrapper_->isDestroyed()) wrapper_->runAuthenticate();
  }

 private:
  CallControlWrapper* wrapper_;
};

class CallControlWrapper::ConnectWorkItem : public WorkItem {
 public:
  ConnectWorkItem(CallControlWrapper* wrapper, Mode mode, std::string device, std::string line,
                  bool force)
      : wrapper_(wrapper), mode_(mode), device_(std::move(device)), line_(std::move(line)),
        force_(force) {}
  void run() override {
    if (!wrapper_->isDestroyed()) wrapper_->runConnect(mode_, device_, line_, force_);
  }

 private:
  CallControlWrapper* wrapper_;
  Mode mode_;
  std::string device_;
  std::string line_;
  bool force_;
};

class CallControlWrapper::SwitchModeWorkItem : public WorkItem {
 public:
  SwitchModeWorkItem(CallControlWrapper* wrapper, Mode mode, std::string device, std::string line,
                     bool force)
      : wrapper_(wrapper), mode_(mode), device_(std::move(device)), line_(std::move(line)),
        force_(force) {}
  void run() override {
    if (!wrapper_->isDestroyed()) wrapper_->runSwitchMode(mode_, device_, line_, force_);
  }

 private:
  CallControlWrapper* wrapper_;
  Mode mode_;
  std::string device_;
  std::string line_;
  bool force_;
};

class CallControlWrapper::DisconnectWorkItem : public WorkItem {
 public:
  explicit DisconnectWorkItem(CallControlWrapper* wrapper) : wrapper_(wrapper) {}
  void run() override {
    if (!wrapper_->isDestroyed()) wrapper_->runDisconnect();
  }

 private:
  CallControlWrapper* wrapper_;
};

class CallControlWrapper::ReConnectWorkItem : public WorkItem {
 public:
  ReConnectWorkItem(CallControlWrapper* wrapper, Mode mode, std::string device, std::string line,
                    bool force, int previousDelay, int delay)
      : wrapper_(wrapper), mode_(mode), device_(std::move(device)), line_(std::move(line)),
        force_(force), previousDelay_(previousDelay), delay_(delay) {}
  void run() override {
    if (!wrapper_->isDestroyed())
      wrapper_->runReconnect(mode_, device_, line_, force_, previousDelay_, delay_);
  }

 private:
  CallControlWrapper* wrapper_;
  Mode mode_;
  std::string device_;
  std::string line_;
  bool force_;
  int previousDelay_;
  int delay_;
};

void CallControlWrapper::enqueueConnectWork(WorkItem* item) {
  std::shared_ptr<WorkerThread> worker;
  {
    Lock lock(&managerMutex_);
    worker = connectThread_;
  }
  if (worker)
    worker->enqueue(item);
  else
    delete item;
}

bool CallControlWrapper::setServer(ServerType type) {
  std::vector<std::string> servers;
  {
    Lock lock(&propertiesMutex_);
    auto it = properties_.find(kServerKeys[type]);
    if (it == properties_.end()) return false;
    servers = it->second;
  }
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return false;
  switch (type) {
    case eTftpServers: m->setTFTPServers(servers); break;
    case eCtiServers: m->setCTIServers(servers); break;
    case ePlorixServers: m->setPlorixServers(servers); break;
    case eRoamdeskServers: m->setRoamdeskServers(servers); break;
  }
  return true;
}

ICallControlWrapper::Code CallControlWrapper::authenticate(const std::string& user,
                                                           const std::string& password,
                                                           bool usePlorix) {
  initLogging();
  if (!manager()) {
    RIVEZ_SAY("CallControlWrapper::authenticate initilizing BRIXA");
    initInternal();
  }
  std::string plain;
  if (decryptOrvexPassword(password, plain) != ApiReturnCodeEnum::eNoError) plain = password;

  std::shared_ptr<CallControlManager> m = manager();
  // Without a manager nothing can be authenticated: say so instead of claiming success.
  if (!m) return ApiReturnCodeEnum::eInvalidState;
  m->setAuthenticationCredentials(user, plain);
  if (!usePlorix) return ApiReturnCodeEnum::eNoError;

  RIVEZ_SAY("CallControlWrapper::authenticate using PLORIX");
  setServer(eRoamdeskServers);
  if (!setServer(ePlorixServers)) return ApiReturnCodeEnum::ePlorixNotConfigured;
  enqueueConnectWork(new AuthenticateWorkItem(this));
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::runAuthenticate() {
  RIVEZ_SAY("AuthenticateWorkItem");
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return;
  const AuthenticationFailureCodeType::AuthenticationFailureCode code = m->authenticate();
  const std::string name = AuthenticationFailureCodeType::toString(code);
  RIVEZ_SAY("Authenticate returned. Code: " + name);
  Lock lock(&authenticationObserversMutex_);
  for (AuthenticationObserver* observer : authenticationObservers_)
    observer->onAuthenticationUpdate(name);
}

ICallControlWrapper::Code CallControlWrapper::connect(Mode mode, const std::string& deviceName,
                                                      const std::string& lineDN,
                                                      bool forceRegistration) {
  // Whether this process held the lock before: a refused request must not give back a lock
  // that a standing connection holds.
  const bool heldBefore = registrationLock_->isAcquired();
  if (!registrationLock_->acquire()) {
    RIVEZ_SAY("CallControlWrapper::connect lock aquire failed");
    return ApiReturnCodeEnum::eLoggedInLock;
  }
  auto refuse = [&](Code code) {
    if (!heldBefore) registrationLock_->release();
    return code;
  };
  initLogging();
  if (!manager()) {
    RIVEZ_SAY("CallControlWrapper::connect initializing BRIXA");
    initInternal();
  }
  if (!manager()) return refuse(ApiReturnCodeEnum::eInvalidState);
  RIVEZ_SAY("Starting connect...");
  if (!setServer(eTftpServers)) return refuse(ApiReturnCodeEnum::eTftpNotConfigured);
  if (mode == CallControlModeEnum::eDeskPhone) {
    if (!setServer(eCtiServers)) return refuse(ApiReturnCodeEnum::eCtiNotConfigured);
  } else if (mode == CallControlModeEnum::eNoMode) {
    return refuse(ApiReturnCodeEnum::eNoPhoneMode);
  }
  if (mode == CallControlModeEnum::eSoftPhone) forceRegistration_ = forceRegistration;
  RIVEZ_SAY("Enqueueing ConnectWorkItem...");
  enqueueConnectWork(new ConnectWorkItem(this, mode, deviceName, lineDN, forceRegistration));
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::runConnect(Mode mode, const std::string& deviceName,
                                    const std::string& lineDN, bool forceRegistration) {
  RIVEZ_SAY("ConnectWorkItem. Mode: " + modeNumber(mode) + ", Device name: " + deviceName +
            ", LineDN: " + lineDN);
  {
    Lock lock(&stopReconnectMutex_);
    stopReconnect_ = true;
  }
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return;
  ConnectionFailureCodeEnum::ConnectionFailureCode code = ConnectionFailureCodeEnum::eUnknownFailure;
  const bool haveAddress = setLocalIpFromSuccessfulTftp(deviceName, &code);
  if (haveAddress) {
    code = m->connect(mode, deviceName, lineDN, forceRegistration, nullptr);
    RIVEZ_SAY("Connect returned. Code: " + ConnectionFailureCodeEnum::toString(code));
  }
  if (!haveAddress || code != ConnectionFailureCodeEnum::eNoError) {
    releaseAfterFailedAttempt(*registrationLock_, code);
    notifyConnectionFailureObservers(code);
  }
}

void CallControlWrapper::switchMode(Mode mode, const std::string& deviceName,
                                    const std::string& lineDN, bool forceRegistration) {
  if (mode == CallControlModeEnum::eSoftPhone) forceRegistration_ = forceRegistration;
  enqueueConnectWork(new SwitchModeWorkItem(this, mode, deviceName, lineDN, forceRegistration));
}

void CallControlWrapper::runSwitchMode(Mode mode, const std::string& deviceName,
                                       const std::string& lineDN, bool forceRegistration) {
  RIVEZ_SAY("SwitchModeWorkItem. New mode: " + modeNumber(mode) + ", Device name: " + deviceName +
            ", LineDN: " + lineDN);
  if (mode == CallControlModeEnum::eSoftPhone) {
    setServer(eTftpServers);
  } else if (mode == CallControlModeEnum::eDeskPhone) {
    setServer(eTftpServers);
    setServer(eCtiServers);
  }
  std::shared_ptr<CallControlManager> m = manager();
  if (!m || !setLocalIpFromSuccessfulTftp(deviceName)) return;
  const ConnectionFailureCodeEnum::ConnectionFailureCode code =
      m->switchMode(mode, deviceName, lineDN, forceRegistration, nullptr);
  RIVEZ_SAY("SwitchMode returned. Code: " + ConnectionFailureCodeEnum::toString(code));
  if (code != ConnectionFailureCodeEnum::eNoError) notifyConnectionFailureObservers(code);
}

ICallControlWrapper::Code CallControlWrapper::logout() {
  RIVEZ_SAY("logout called");
  enqueueConnectWork(new DisconnectWorkItem(this));
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::runDisconnect() {
  {
    Lock lock(&stopReconnectMutex_);
    stopReconnect_ = true;
  }
  releaseInternal();
  if (std::shared_ptr<CallControlManager> m = manager()) m->disconnect();
  registrationLock_->release();
}

bool CallControlWrapper::setLocalIpFromSuccessfulTftp(
    const std::string& deviceName, ConnectionFailureCodeEnum::ConnectionFailureCode* failure) {
  auto fail = [failure](ConnectionFailureCodeEnum::ConnectionFailureCode code) {
    if (failure) *failure = code;
    return false;
  };
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return fail(ConnectionFailureCodeEnum::eUnknownFailure);
  RIVEZ_SAY("Checking TFTP connectivity by calling brixa->fetchDeviceConfig for " + deviceName);
  const DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetched =
      m->fetchDeviceConfig(deviceName);
  std::string server = m->getLastTFTPServerUsed();
  if (server.empty()) server = m->getLastPlorixServerUsed();
  if (server.empty()) {
    // No server answered: the page hears what the fetch met, as it does for authentication.
    RIVEZ_SAY("No configuration server answered: " + DeviceRetrievalFailureCodeType::toString(fetched));
    return fail(ConnectionFailureCodeEnum::fromDeviceRetrievalFailure(fetched));
  }
  if (!systemMonitor_) return fail(ConnectionFailureCodeEnum::eUnknownFailure);
  systemMonitor_->setRemoteAddress(server, 5060);
  const std::string local = systemMonitor_->getLocalAddressFor(server);
  std::string gateway;
  std::string other;
  systemMonitor_->getGateway(gateway, other);
  m->setLocalIpAddressAndGateway(local, gateway);
  RIVEZ_SAY("Based on remote address: " + server + ", local IP address is: " + local +
            " and gateway is: " + gateway);
  if (local.empty()) return fail(ConnectionFailureCodeEnum::eUnknownFailure);
  return true;
}

void CallControlWrapper::reconnect(Mode mode, const std::string& deviceName,
                                   const std::string& lineDN, bool forceRegistration) {
  Lock lock(&stopReconnectMutex_);
  stopReconnect_ = false;
  const bool heldBefore = registrationLock_->isAcquired();
  if (!registrationLock_->acquire()) {
    RIVEZ_SAY("CallControlWrapper::connect lock aquire failed");
    return;
  }
  // Giving up before an attempt is scheduled registers nothing: the lock goes back, unless a
  // standing connection held it already.
  auto giveUp = [&] {
    if (!heldBefore) registrationLock_->release();
  };
  initLogging();
  if (!manager()) {
    RIVEZ_SAY("CallControlWrapper::connect initializing BRIXA");
    initInternal();
  }
  if (!manager()) return giveUp();
  RIVEZ_SAY("Starting reconnect...");
  if (!setServer(eTftpServers)) return giveUp();
  if (mode == CallControlModeEnum::eDeskPhone && !setServer(eCtiServers)) return giveUp();
  if (mode == CallControlModeEnum::eNoMode) return giveUp();
  RIVEZ_SAY("Scheduling ReConnectWorkItem...");
  reconnectScheduler_->schedule(
      new ReConnectWorkItem(this, mode, deviceName, lineDN, forceRegistration, 0, 0), 0);
}

void CallControlWrapper::runReconnect(Mode mode, const std::string& deviceName,
                                      const std::string& lineDN, bool forceRegistration,
                                      int previousDelay, int delay) {
  if (stopReconnect_) {
    RIVEZ_SAY("ReConnectWorkItem. Stopped by flag.");
    return;
  }
  RIVEZ_SAY("ReConnectWorkItem. Mode: " + modeNumber(mode) + ", Device name: " + deviceName +
            ", LineDN: " + lineDN);
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) {
    // Released meanwhile (a logout on its way): nothing is registering any more.
    registrationLock_->release();
    return;
  }
  ConnectionFailureCodeEnum::ConnectionFailureCode code = ConnectionFailureCodeEnum::eUnknownFailure;
  if (setLocalIpFromSuccessfulTftp(deviceName, &code)) {
    code = m->connect(mode, deviceName, lineDN, forceRegistration, nullptr);
    RIVEZ_SAY("Connect returned. Code: " + ConnectionFailureCodeEnum::toString(code));
  }
  if (code == ConnectionFailureCodeEnum::eNoError) return;
  if (delay >= 8) {
    RIVEZ_LOG(NUVLogLevel_Warning, "ReConnect: too many attempts, giving up");
    releaseAfterFailedAttempt(*registrationLock_, code);
    notifyConnectionFailureObservers(code);
    return;
  }
  const int next = delay == 0 ? 1 : previousDelay + delay;
  RIVEZ_SAY("ReConnect: queueing next attempt in : " + std::to_string(next) + " seconds.");
  reconnectScheduler_->schedule(
      new ReConnectWorkItem(this, mode, deviceName, lineDN, forceRegistration, delay, next),
      next * 1000);
}

// --- Manager callbacks and observer notifications ---------------------------------------------

void CallControlWrapper::onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status) {
  RIVEZ_SAY("Received Connection Change Event: " + ConnectionStatusEnum::toString(status));
  if (status == ConnectionStatusEnum::eReady) refreshCalls();
  notifyConnectionStatusObservers(status);
}

void CallControlWrapper::notifyConnectionStatusObservers(ConnectionStatusEnum::ConnectionStatus status) {
  const std::string name = ConnectionStatusEnum::toString(status);
  Lock lock(&connectionObserversMutex_);
  for (ConnectionObserver* observer : connectionObservers_) observer->onConnectionStatusChange(name);
}

void CallControlWrapper::notifyConnectionFailureObservers(
    ConnectionFailureCodeEnum::ConnectionFailureCode code) {
  const std::string name = ConnectionFailureCodeEnum::toString(code);
  Lock lock(&connectionObserversMutex_);
  for (ConnectionObserver* observer : connectionObservers_) observer->onConnectionFailure(name);
}

void CallControlWrapper::onAuthenticationStatusChange(
    AuthenticationStatusEnum::AuthenticationStatus status) {
  const std::string name = AuthenticationStatusEnum::toString(status);
  RIVEZ_SAY("Received Authentication Status Change: " + name);
  Lock lock(&connectionObserversMutex_);
  for (ConnectionObserver* observer : connectionObservers_)
    observer->onAuthenticationStatusChange(name);
}

void CallControlWrapper::onCallControlModeChange(CallControlModeEnum::CallControlMode mode,
                                                 const std::string& deviceName,
                                                 const std::string& lineDN,
                                                 std::shared_ptr<RemoteDestination>) {
  RIVEZ_SAY("Received Call Control Mode Change: mode=" + CallControlModeEnum::toString(mode) +
            " preferredDeviceName=" + deviceName);
  Lock lock(&connectionObserversMutex_);
  for (ConnectionObserver* observer : connectionObservers_)
    observer->onCallControlModeChange(mode, deviceName, lineDN);
}

// --- Network, power and phone events ---------------------------------------------------------

namespace {
std::string powerEventName(int type) {
  switch (type) {
    case 1: return "POWER_EVENT_SUSPEND";
    case 2: return "POWER_EVENT_RESUME";
    case 3: return "POWER_EVENT_POWERDOWN";
    case 4: return "POWER_EVENT_STATUS_CHANGED";
    default: return "";
  }
}
}  // namespace

void CallControlWrapper::onNetworkEvent(NUVSystemMonitor::NetworkEventTypeEnum::NetworkEventType type) {
  RIVEZ_SAY("Received Network Event: " + std::to_string(static_cast<int>(type)));
  if (type < 1 || type > 3) return;
  std::shared_ptr<CallControlManager> m = manager();
  if (!m) return;
  const std::string name = m->getPreferredDeviceName();
  if (!name.empty()) setLocalIpFromSuccessfulTftp(name);
}

void CallControlWrapper::onPowerEvent(NUVSystemMonitor::PowerEventTypeEnum::PowerEventType type) {
  const std::string line = "Received Power Event: " + std::to_string(static_cast<int>(type)) + "=" +
                           powerEventName(type);
  RIVEZ_SAY(line);
  std::shared_ptr<CallControlManager> m = manager();
  if (type == NUVSystemMonitor::PowerEventTypeEnum::POWER_EVENT_SUSPEND) {
    Lock power(&powerMutex_);
    if (suspended_ || !m) return;
    if (vonkMedia_) vonkMedia_->HideWindow();
    if (m->getConnectionStatus() == ConnectionStatusEnum::eReady) {
      reconnectOnResume_ = true;
      savedConnection_.mode = m->getCallControlMode();
      savedConnection_.deviceName = m->getPreferredDeviceName();
      savedConnection_.lineDN = m->getPreferredLineDN();
      if (NUVLog_isDebugEnabled(log()))
        RIVEZ_LOG(NUVLogLevel_Debug,
                "Storing connection details: " + CallControlModeEnum::toString(savedConnection_.mode) +
                    ":" + savedConnection_.deviceName + ":" + savedConnection_.lineDN);
    } else {
      reconnectOnResume_ = false;
    }
    {
      Lock lock(&stopReconnectMutex_);
      stopReconnect_ = true;
    }
    releaseInternal();
    m->disconnect();
    registrationLock_->release();
    suspended_ = true;
  } else if (type == NUVSystemMonitor::PowerEventTypeEnum::POWER_EVENT_RESUME) {
    initLogging();
    RIVEZ_SAY(line);
    Lock power(&powerMutex_);
    // Every resume ends the suspended state, whether or not there is a connection to restore.
    if (reconnectOnResume_) {
      reconnectOnResume_ = false;
      if (NUVLog_isDebugEnabled(log()))
        RIVEZ_LOG(NUVLogLevel_Debug,
                "Power Resumed: reconnect to " + CallControlModeEnum::toString(savedConnection_.mode) +
                    ":" + savedConnection_.deviceName + ":" + savedConnection_.lineDN);
      reconnect(savedConnection_.mode, savedConnection_.deviceName, savedConnection_.lineDN,
                forceRegistration_);
    }
    suspended_ = false;
  }
}

void CallControlWrapper::onPhoneEvent(PhoneEventType::PhoneEvent event,
                                      std::shared_ptr<PhoneInfo> info) {
  RIVEZ_SAY("Received Phone Event. Event: " + PhoneEventType::toString(event) +
            " Name: " + (info ? info->getName() : std::string()));
}

}  // namespace rivez
