#include "deskphonewrapper/DeskPhoneConnectionContext.h"

#include <strings.h>

#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/deskphoneprovider/IDPProvider.h"
#include "cti/deskphoneprovider/IDPProviderEvent.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

enum TimeoutKind { kOpenResponse, kDevices, kOpenDevice, kOpenLine, kActivateRd, kLineInService };

const char* timeoutItemName(int which) {
  switch (which) {
    case kOpenResponse: return "DeskPhoneConnectionContext::GetResponseTimeoutWorkItem::run()";
    case kDevices: return "DeskPhoneConnectionContext::GetDevicesTimeoutWorkItem::run()";
    case kOpenDevice: return "DeskPhoneConnectionContext::OpenDeviceTimeoutWorkItem::run()";
    case kOpenLine: return "DeskPhoneConnectionContext::OpenLineTimeoutWorkItem::run()";
    case kLineInService: return "DeskPhoneConnectionContext::LineInServiceTimeoutWorkItem::run()";
    default: return "DeskPhoneConnectionContext::ActivateRDTimeoutWorkItem::run()";
  }
}

}  // namespace

class DeskPhoneConnectionContext::LoginItem : public WorkItem {
 public:
  LoginItem(DeskPhoneConnectionContext* context, const std::string& server,
            std::shared_ptr<CredentialsHelper> credentials, std::shared_ptr<HttpSsoHelper> sso)
      : context_(context), server_(server), credentials_(std::move(credentials)), sso_(std::move(sso)) {
    NUV_LOGF(logger(), NUVLogLevel_Debug, "create DPLoginWorkItem (addr=%s)", server_.c_str());
  }
  void run() override { context_->runLogin(server_, credentials_, sso_); }

 private:
  DeskPhoneConnectionContext* context_;
  std::string server_;
  std::shared_ptr<CredentialsHelper> credentials_;
  std::shared_ptr<HttpSsoHelper> sso_;
};

class DeskPhoneConnectionContext::LogoutItem : public WorkItem {
 public:
  explicit LogoutItem(DeskPhoneConnectionContext* context) : context_(context) {
    NUV_LOG(logger(), NUVLogLevel_Debug, "create DPLogoutWorkItem");
  }
  void run() override { context_->runLogout(); }

 private:
  DeskPhoneConnectionContext* context_;
};

class DeskPhoneConnectionContext::SpacerItem : public WorkItem {
 public:
  explicit SpacerItem(int ms) : ms_(ms) {}
  void run() override { Timer::sleep(ms_); }

 private:
  int ms_;
};

class DeskPhoneConnectionContext::TimeoutItem : public WorkItem {
 public:
  TimeoutItem(DeskPhoneConnectionContext* context, int which) : context_(context), which_(which) {}
  void run() override { context_->runTimeout(which_); }

 private:
  DeskPhoneConnectionContext* context_;
  int which_;
};

DeskPhoneConnectionContext::DeskPhoneConnectionContext(DeskPhoneWrapper* wrapper, IDPProvider* provider)
    : DeskPhoneConnectionContext(wrapper, provider, Timeouts()) {}

DeskPhoneConnectionContext::DeskPhoneConnectionContext(DeskPhoneWrapper* wrapper, IDPProvider* provider,
                                                       const Timeouts& timeouts)
    : m_pWrapper(wrapper),
      m_pProvider(provider),
      m_timeouts(timeouts),
      m_loginTimer("DeskPhoneConnectionContext_LoginTimer"),
      m_workerThread("DeskPhoneConnectionContext_Worker") {}

DeskPhoneConnectionContext::~DeskPhoneConnectionContext() {
  if (m_state.load() != LoggedOut) {
    NUV_LOG(logger(), NUVLogLevel_Error, "destroying DeskPhoneConnectionContext when not logged out");
    stop();
  }
  m_loginTimer.join();
  m_workerThread.join();
}

// ---- configuration ----

void DeskPhoneConnectionContext::setServers(const std::vector<std::string>& servers) {
  Guard g(m_mutex);
  m_servers = servers;
}
void DeskPhoneConnectionContext::setCredentials(std::shared_ptr<CredentialsHelper> credentials) {
  Guard g(m_mutex);
  m_credentials = std::move(credentials);
}
void DeskPhoneConnectionContext::setHttpSsoHelper(std::shared_ptr<HttpSsoHelper> helper) {
  Guard g(m_mutex);
  m_httpSsoHelper = std::move(helper);
}
void DeskPhoneConnectionContext::setMultiClusterMode(bool multiCluster) {
  Guard g(m_mutex);
  m_bMultiClusterMode = multiCluster;
}
void DeskPhoneConnectionContext::setPreferredDevice(const std::string& name) {
  Guard g(m_mutex);
  m_preferredDevice = name;
}
void DeskPhoneConnectionContext::setPreferredLine(const std::string& directoryNumber) {
  Guard g(m_mutex);
  m_preferredLine = directoryNumber;
}
void DeskPhoneConnectionContext::setPreferredRD(const std::string& name, const std::string& number) {
  Guard g(m_mutex);
  m_preferredRDName = name;
  m_preferredRDNumber = number;
}
void DeskPhoneConnectionContext::setZarvoMode(bool zarvo) {
  Guard g(m_mutex);
  m_bZarvoMode = zarvo;
}
void DeskPhoneConnectionContext::setCancelRequested(bool cancel) { m_bCancelRequested = cancel; }

std::string DeskPhoneConnectionContext::getLastSuccessfulServer() {
  Guard g(m_mutex);
  return m_lastSuccessfulServer;
}
IDPDevice* DeskPhoneConnectionContext::getDevice() {
  Guard g(m_mutex);
  return m_pDevice;
}
IDPLine* DeskPhoneConnectionContext::getLine() {
  Guard g(m_mutex);
  return m_pLine;
}
std::string DeskPhoneConnectionContext::getPreferredRDName() {
  Guard g(m_mutex);
  return m_preferredRDName;
}
std::string DeskPhoneConnectionContext::getPreferredRDNumber() {
  Guard g(m_mutex);
  return m_preferredRDNumber;
}
int DeskPhoneConnectionContext::getLoginState() {
  Guard g(m_mutex);
  return m_loginState;
}

ProviderStateEnum::ProviderState DeskPhoneConnectionContext::getProviderState() const {
  switch (m_state.load()) {
    case LoggedOut:
    case LoginFailed: return ProviderStateEnum::Idle;
    case InService: return ProviderStateEnum::Ready;
    case NoDevice: return ProviderStateEnum::Connected;
    case AwaitingNetwork: return ProviderStateEnum::AwaitingIpAddress;
    default: return ProviderStateEnum::Registering;
  }
}

// ---- control ----

bool DeskPhoneConnectionContext::start() {
  Guard g(m_mutex);
  if (m_state.load() != LoggedOut) {
    NUV_LOGF(logger(), NUVLogLevel_Info, "attempted login while already logging in or out: %d, %d", m_state.load(),
             m_loginState);
    return false;
  }
  m_currentServer.clear();
  m_lastSuccessfulServer.clear();
  if (!m_credentials || !m_credentials->hasUsername()) {
    NUV_LOG(logger(), NUVLogLevel_Error, "login failed: username was empty");
    raiseLoginFailure(LoginErrorStatusEnum::eUsernameEmpty);
    return false;
  }
  if (m_servers.empty()) {
    NUV_LOG(logger(), NUVLogLevel_Error, "login failed: no servers set");
    raiseLoginFailure(LoginErrorStatusEnum::eNoServersSet);
    return false;
  }
  m_state = FirstLogin;
  m_loginState = NotOpen;
  m_bInvalidCredentials = false;
  m_bLoginRefused = false;
  m_firstLoginRetries = 0;
  m_pDevice = nullptr;
  m_pLine = nullptr;
  raiseProviderStateChange(ProviderStateEnum::Registering);
  m_remainingServers.assign(m_servers.begin(), m_servers.end());
  m_currentServer = m_remainingServers.front();
  m_remainingServers.pop_front();
  queueLogin(m_currentServer);
  return true;
}

void DeskPhoneConnectionContext::stop() {
  NUV_LOG(logger(), NUVLogLevel_Info, "DeskPhoneConnectionContext::stop");
  {
    Guard g(m_mutex);
    if (m_state.load() == LoggingOut) {
      NUV_LOG(logger(), NUVLogLevel_Warning, "Multiple calls to logout");
    } else {
      m_state = LoggingOut;
      m_credentials.reset();
      m_httpSsoHelper.reset();
      m_loginTimer.cancel();
      queueLogout();
    }
  }
  // Outside the lock: the logout closes the provider, whose reader may be delivering an event.
  m_workerThread.join();
  {
    Guard g(m_mutex);
    m_state = LoggedOut;
  }
  raiseProviderStateChange(ProviderStateEnum::Idle);
}

void DeskPhoneConnectionContext::restart() {
  Guard g(m_mutex);
  NUV_LOGF(logger(), NUVLogLevel_Info, "restart(), state=%d, loginstate=%d", m_state.load(), m_loginState);
  int s = m_state.load();
  if (s != LoggedOut && s != AwaitingNetwork && s != LoggingOut) handleConnectionLoss();
}

void DeskPhoneConnectionContext::setNetworkAvailable(bool available) {
  Guard g(m_mutex);
  if (available == m_bNetworkAvailable) return;
  m_bNetworkAvailable = available;
  int s = m_state.load();
  if (!available) {
    if (s == FirstLoginConnected || s == InService || s == NoDevice || s == Reconnecting) handleConnectionLoss();
  } else if (s == AwaitingNetwork) {
    m_state = Reconnecting;
    raiseProviderStateChange(ProviderStateEnum::Registering);
    queueLogin(m_currentServer);
  }
}

bool DeskPhoneConnectionContext::deleteActiveRemoteDestination() {
  IDPDevice* device = nullptr;
  std::string number;
  {
    Guard g(m_mutex);
    if (m_loginState != LoginComplete) {
      NUV_LOG(logger(), NUVLogLevel_Error, "Cannot remove active remote destination, not in service");
      return false;
    }
    if (m_preferredRDNumber.empty()) {
      NUV_LOG(logger(), NUVLogLevel_Error, "No remote destination number.");
      return false;
    }
    if (!m_pDevice) {
      NUV_LOG(logger(), NUVLogLevel_Error, "No device");
      return false;
    }
    device = m_pDevice;
    number = m_preferredRDNumber;
  }
  return device->DeleteRemoteDestination(number);
}

// ---- worker items ----

void DeskPhoneConnectionContext::queueLogin(const std::string& server) {
  m_workerThread.enqueue(new LoginItem(this, server, m_credentials, m_httpSsoHelper));
}

void DeskPhoneConnectionContext::queueLogout() { m_workerThread.enqueue(new LogoutItem(this)); }

void DeskPhoneConnectionContext::runLogin(const std::string& server, std::shared_ptr<CredentialsHelper> credentials,
                                          std::shared_ptr<HttpSsoHelper> sso) {
  NUV_LOGF(logger(), NUVLogLevel_Debug, "DPLoginWorkItem calling Open on %s", server.c_str());
  {
    Guard g(m_mutex);
    if (m_loginState != NotOpen || m_state.load() == LoggingOut) return;
    m_pDevice = nullptr;
    m_pLine = nullptr;
    m_loginState = Opening;
  }
  int result = m_pProvider->Open(server, credentials, sso);
  {
    Guard g(m_mutex);
    if (result != 0) {
      NUV_LOG(logger(), NUVLogLevel_Error, "DPLoginWorkItem::run Open failed.  Should never happen.");
      handleCouldNotConnect();
    } else if (m_loginState == Opening || m_loginState == OpenConnected) {
      scheduleTimeout(kOpenResponse);
    }
  }
  NUV_LOG(logger(), NUVLogLevel_Debug, "End DPLoginWorkItem");
}

void DeskPhoneConnectionContext::runLogout() {
  NUV_LOG(logger(), NUVLogLevel_Debug, "Run DPLogoutWorkItem");
  IDPLine* line = nullptr;
  IDPDevice* device = nullptr;
  {
    Guard g(m_mutex);
    m_loginState = ClosingProvider;
    line = m_pLine;
    device = m_pDevice;
  }
  if (line) line->Close();
  if (device) device->Close();
  m_pProvider->Close();
  {
    Guard g(m_mutex);
    m_pDevice = nullptr;
    m_pLine = nullptr;
    m_loginState = NotOpen;
  }
  NUV_LOG(logger(), NUVLogLevel_Debug, "End Run DPLogoutWorkItem");
}

void DeskPhoneConnectionContext::scheduleTimeout(int which) {
  int ms = m_timeouts.openResponseMs;
  switch (which) {
    case kDevices: ms = m_timeouts.devicesMs; break;
    case kOpenDevice: ms = m_timeouts.openDeviceMs; break;
    case kOpenLine: ms = m_timeouts.openLineMs; break;
    case kActivateRd: ms = m_timeouts.activateRdMs; break;
    case kLineInService: ms = m_timeouts.lineInServiceMs; break;
    default: break;
  }
  m_loginTimer.schedule(new TimeoutItem(this, which), ms);
}

void DeskPhoneConnectionContext::runTimeout(int which) {
  NUV_LOG(logger(), NUVLogLevel_Debug, timeoutItemName(which));
  Guard g(m_mutex);
  switch (which) {
    case kOpenResponse:
      if (m_loginState == Opening || m_loginState == OpenConnected) {
        NUV_LOG(logger(), NUVLogLevel_Debug, "Open response timeout");
        handleConnectionLoss();
      }
      break;
    case kDevices:
      if (m_loginState == AwaitingDevices) {
        NUV_LOG(logger(), NUVLogLevel_Debug, "Devices timeout");
        handleOpenFailed(m_preferredDevice.empty() ? LoginErrorStatusEnum::eNoDevicesFound
                                                   : LoginErrorStatusEnum::ePreferredDeviceNotFound);
      }
      break;
    case kOpenDevice:
      if (m_loginState == OpeningDevice) {
        NUV_LOG(logger(), NUVLogLevel_Debug, "Open Device timeout");
        handleOpenFailed(LoginErrorStatusEnum::eOpenDeviceFailed);
      }
      break;
    case kOpenLine:
      if (m_loginState == OpeningLine) {
        NUV_LOG(logger(), NUVLogLevel_Debug, "Open Line timeout");
        handleOpenFailed(LoginErrorStatusEnum::eOpenLineFailed);
      }
      break;
    case kLineInService:
      if (m_loginState == LineOpened && m_state.load() == FirstLoginConnected) {
        NUV_LOG(logger(), NUVLogLevel_Debug, "Line in service timeout");
        handleOpenFailed(LoginErrorStatusEnum::eLineInServiceTimedOut);
      }
      break;
    default:
      if (m_loginState == ActivatingRemoteDestination) {
        NUV_LOG(logger(), NUVLogLevel_Debug, "Activate RD timeout");
        handleOpenFailed(LoginErrorStatusEnum::eActivateRemoteDestinationFailed);
      }
      break;
  }
}

// ---- provider events ----

void DeskPhoneConnectionContext::OnProviderEventUpdated(IDPProvider*, int code) {
  Guard g(m_mutex);
  NUV_LOGF(logger(), NUVLogLevel_Debug, "OnProviderEventUpdated(%d), state=%d, loginstate=%d", code, m_state.load(),
           m_loginState);
  switch (code) {
    case DP_EV_PROVIDER_CONNECTED:
      if (m_loginState == Opening) m_loginState = OpenConnected;
      break;
    case DP_EV_PROVIDER_OPENED:
      if (m_loginState == Opening || m_loginState == OpenConnected) handleLoggedIn();
      break;
    case 1003:
    case DP_EV_PROVIDER_CLOSED:
    case 1006:
      break;
    case DP_EV_PROVIDER_OPEN_FAILED:
      handleUnknownError();
      break;
    case DP_EV_PROVIDER_INVALID_CREDENTIALS:
      if (m_loginState == Opening || m_loginState == OpenConnected) handleInvalidCredentials();
      break;
    case DP_EV_PROVIDER_CONNECT_FAILED:
      if (m_loginState == Opening) handleCouldNotConnect();
      break;
    case DP_EV_PROVIDER_CONNECTION_LOST:
      if (m_loginState >= Opening && m_loginState <= OpenFailed) handleConnectionLoss();
      break;
    case 1011:
      if (m_loginState == OpeningDevice) handleOpenFailed(LoginErrorStatusEnum::eOpenDeviceFailed);
      else if (m_loginState == OpeningLine) handleOpenFailed(LoginErrorStatusEnum::eOpenLineFailed);
      break;
    case DP_EV_PROVIDER_REOPEN:
      if (m_loginState == OpenConnected) doRetryCurrent();
      break;
    case DP_EV_PROVIDER_RD_CHANGED:
      if (m_loginState == ActivatingRemoteDestination) handleRDActivated();
      break;
    case DP_EV_PROVIDER_RD_FAILED:
      handleOpenFailed(LoginErrorStatusEnum::eActivateRemoteDestinationFailed);
      break;
    case DP_EV_PROVIDER_NO_RD:
      handleOpenFailed(LoginErrorStatusEnum::eNoRemoteDestination);
      break;
    case DP_EV_PROVIDER_DEVICE_CONFIG_CHANGED_BY_SERVICE:
      handleActiveRdDeleted();
      break;
    default:
      NUV_LOGF(logger(), NUVLogLevel_Error, "Unknown provider event: %d", code);
      break;
  }
}

// ---- outcome handlers (under the lock) ----

void DeskPhoneConnectionContext::handleLoggedIn() {
  if (m_state.load() == FirstLogin) m_state = FirstLoginConnected;
  m_loginState = AwaitingDevices;
  m_bInvalidCredentials = false;
  m_bLoginRefused = false;
  m_remainingServers.clear();
  m_loginTimer.cancel();
  scheduleTimeout(kDevices);
}

void DeskPhoneConnectionContext::handleInvalidCredentials() {
  m_bInvalidCredentials = true;
  handleRefusal(LoginErrorStatusEnum::eInvalidCredentials, "handleInvalidCredentials");
}

// A server's refusal of the log-in: the next server may take it; at the end of the list (or once
// logged in before) the log-in fails.
void DeskPhoneConnectionContext::handleRefusal(LoginErrorStatusEnum::LoginErrorStatus status, const char* handler) {
  int s = m_state.load();
  if (s == FirstLogin) {
    doTryNext();
  } else if (s == FirstLoginConnected || s == Reconnecting) {
    doBailOut(status);
  } else {
    NUV_LOGF(logger(), NUVLogLevel_Error, "%s() called in wrong state %d, ignoring event.", handler, s);
  }
}

void DeskPhoneConnectionContext::handleCouldNotConnect() {
  int s = m_state.load();
  if (s == FirstLogin) {
    doTryNext();
  } else if (s == FirstLoginConnected || s == Reconnecting) {
    doRetryCurrent();
  } else {
    NUV_LOGF(logger(), NUVLogLevel_Error, "handleCouldNotConnect() called in wrong state %d, ignoring event.", s);
  }
}

void DeskPhoneConnectionContext::handleConnectionLoss() {
  int s = m_state.load();
  if (s == FirstLogin) {
    doTryNext();
  } else if (s == FirstLoginConnected || s == Reconnecting) {
    doRetryCurrent();
  } else if (s == InService || s == NoDevice) {
    if (m_bNetworkAvailable) {
      m_state = Reconnecting;
      raiseProviderStateChange(ProviderStateEnum::Registering);
    }
    doRetryCurrent();
  } else {
    NUV_LOGF(logger(), NUVLogLevel_Error, "handleConnectionLoss() called in wrong state %d, ignoring event.", s);
  }
}

void DeskPhoneConnectionContext::handleUnknownError() {
  // While the provider logs in, the failure is the server's answer to the log-in itself.
  if (m_loginState == Opening || m_loginState == OpenConnected) {
    handleLoginRefused();
    return;
  }
  NUV_LOG(logger(), NUVLogLevel_Error, "handleUnknownError() not implemented, ignoring event.");
}

// As a rejection of the credentials, instead of waiting for the open time-out and reporting the
// server unreachable.
void DeskPhoneConnectionContext::handleLoginRefused() {
  m_bLoginRefused = true;
  NUV_LOGF(logger(), NUVLogLevel_Error, "Provider log-in refused by server %s, state %d",
           m_currentServer.c_str(), m_state.load());
  handleRefusal(LoginErrorStatusEnum::eLoginRefused, "handleLoginRefused");
}

void DeskPhoneConnectionContext::handleOpenFailed(LoginErrorStatusEnum::LoginErrorStatus status) {
  if (m_state.load() == FirstLoginConnected) {
    doBailOut(status);
    return;
  }
  if (m_loginState == ClosingProvider) return;
  m_state = NoDevice;
  m_loginState = OpenFailed;
  if (m_pLine && m_pLine->IsOpen()) m_pLine->Close();
  if (m_pDevice && m_pDevice->IsOpen()) m_pDevice->Close();
  m_pLine = nullptr;
  m_pDevice = nullptr;
  raiseProviderStateChange(ProviderStateEnum::Connected);
}

void DeskPhoneConnectionContext::handleRDActivated() {
  m_loginTimer.cancel();
  m_loginState = LoginComplete;
  m_state = InService;
  m_lastSuccessfulServer = m_currentServer;
  if (m_pDevice) m_preferredDevice = m_pDevice->GetDeviceName();
  if (m_pLine) m_preferredLine = m_pLine->GetDirectoryNumber();
  raiseProviderStateChange(ProviderStateEnum::Ready);
}

void DeskPhoneConnectionContext::handleActiveRdDeleted() {
  m_preferredRDName.clear();
  m_preferredRDNumber.clear();
  m_loginTimer.cancel();
  m_state = LoggingOut;
  queueLogout();
  raiseProviderStateChange(ProviderStateEnum::ConnectionTerminated);
}

// ---- retry policy ----

void DeskPhoneConnectionContext::doRetryCurrent() {
  if (m_state.load() == FirstLoginConnected) {
    // The first login must end: a cancel or a server that keeps dropping gives up.
    if (m_bCancelRequested || ++m_firstLoginRetries > m_timeouts.firstLoginRetries) {
      doBailOut(LoginErrorStatusEnum::eNoServerReachable);
      return;
    }
  }
  m_loginTimer.cancel();
  queueLogout();
  if (!m_bNetworkAvailable) {
    m_state = AwaitingNetwork;
    raiseProviderStateChange(ProviderStateEnum::AwaitingIpAddress);
    return;
  }
  m_workerThread.enqueue(new SpacerItem(m_timeouts.retrySpacerMs));
  queueLogin(m_currentServer);
}

void DeskPhoneConnectionContext::doTryNext() {
  if (m_remainingServers.empty() || m_bCancelRequested) {
    doBailOut(LoginErrorStatusEnum::eNoServerReachable);
    return;
  }
  m_loginTimer.cancel();
  queueLogout();
  m_currentServer = m_remainingServers.front();
  m_remainingServers.pop_front();
  queueLogin(m_currentServer);
}

void DeskPhoneConnectionContext::doBailOut(LoginErrorStatusEnum::LoginErrorStatus status) {
  m_loginTimer.cancel();
  queueLogout();
  m_state = LoginFailed;
  // A server that answered with a refusal says more than the ones that did not answer.
  if (m_bInvalidCredentials) {
    status = LoginErrorStatusEnum::eInvalidCredentials;
  } else if (m_bLoginRefused && status == LoginErrorStatusEnum::eNoServerReachable) {
    status = LoginErrorStatusEnum::eLoginRefused;
  }
  raiseLoginFailure(status);
  raiseProviderStateChange(ProviderStateEnum::Idle);
}

// ---- device choice ----

IDPLine* DeskPhoneConnectionContext::getLowestLineInstance(IDPDevice* device) {
  std::vector<IDPLine*> lines = device->GetLines();
  if (lines.empty()) return nullptr;
  IDPLine* choice = nullptr;
  for (IDPLine* line : lines) {
    NUV_LOGF(logger(), NUVLogLevel_Debug, "Checking line %s, instance %d", line->GetDirectoryNumber().c_str(),
             line->GetInstance());
    if (!choice || line->GetInstance() < choice->GetInstance()) choice = line;
  }
  NUV_LOGF(logger(), NUVLogLevel_Debug, "Using line %s, instance %d", choice->GetDirectoryNumber().c_str(),
           choice->GetInstance());
  return choice;
}

void DeskPhoneConnectionContext::openChosenLine() {
  m_loginTimer.cancel();
  scheduleTimeout(kOpenLine);
  m_loginState = OpeningLine;
  m_pLine->Open();
}

void DeskPhoneConnectionContext::OnDeviceEventUpdated(IDPDevice* device, int code) {
  if (!device) return;
  Guard g(m_mutex);
  std::string name = device->GetDeviceName();
  NUV_LOGF(logger(), NUVLogLevel_Debug, "OnDeviceEventUpdated(%s, %d)loginState =%d state =%d", name.c_str(), code,
           m_loginState, m_state.load());
  NUV_LOGF(logger(), NUVLogLevel_Debug, "Model Number :%d Model Name:%s", static_cast<int>(device->GetModelNumber()),
           device->GetModelName().c_str());
  const bool inService = code == 2001 || code == 2010;
  if (inService && !m_pDevice && m_loginState == AwaitingDevices) {
    bool candidate = m_preferredDevice.empty() || strcasecmp(m_preferredDevice.c_str(), name.c_str()) == 0;
    if (candidate && (m_bZarvoMode != device->IsRemoteDevice())) candidate = false;
    if (candidate) {
      NUV_LOGF(logger(), NUVLogLevel_Debug, "Have device, checking lines, Preferred Line is %s",
               m_preferredLine.c_str());
      IDPLine* taken = nullptr;
      std::vector<IDPLine*> lines = device->GetLines();
      if (!lines.empty()) {
        if (m_preferredLine.empty()) {
          taken = getLowestLineInstance(device);
        } else {
          for (IDPLine* line : lines) {
            NUV_LOGF(logger(), NUVLogLevel_Debug, "Checking line %s", line->GetDirectoryNumber().c_str());
            if (line->GetDirectoryNumber() == m_preferredLine) {
              taken = line;
              break;
            }
          }
        }
      }
      if (!m_preferredDevice.empty() && !taken) {
        NUV_LOGF(logger(), NUVLogLevel_Debug, "Device %s found but does not have preferred line %s", name.c_str(),
                 m_preferredLine.c_str());
        handleOpenFailed(LoginErrorStatusEnum::ePreferredLineNotFound);
        return;
      }
      if (taken) {
        m_pDevice = device;
        m_pLine = taken;
        if (code == 2001) {
          NUV_LOGF(logger(), NUVLogLevel_Debug, "Device %s has a suitable line %s, opening.", name.c_str(),
                   taken->GetDirectoryNumber().c_str());
          m_loginTimer.cancel();
          scheduleTimeout(kOpenDevice);
          m_loginState = OpeningDevice;
          device->Open();
        } else {
          openChosenLine();
        }
        return;
      }
    }
  } else if (code == 2002 && device == m_pDevice && m_pLine && m_loginState == OpeningDevice) {
    openChosenLine();
    return;
  } else if (code == 2004) {
    int s = m_state.load();
    if (device == m_pDevice && s != AwaitingNetwork && s != LoggingOut) handleOpenFailed(LoginErrorStatusEnum::eOutOfService);
    if (m_bZarvoMode && name == m_preferredDevice && device->GetModelNumber() == 503) {
      NUV_LOGF(logger(), NUVLogLevel_Info, "Registering %s for Zarvo mode", name.c_str());
      device->Register();
    }
    return;
  } else if (code == 2001 && !m_pDevice && m_loginState == OpenFailed) {
    if (name != m_preferredDevice) return;
    NUV_LOGF(logger(), NUVLogLevel_Debug, "Have device, checking lines, Preferred Line is %s", m_preferredLine.c_str());
    for (IDPLine* line : device->GetLines()) {
      NUV_LOGF(logger(), NUVLogLevel_Debug, "Checking line %s", line->GetDirectoryNumber().c_str());
      if (line->GetDirectoryNumber() == m_preferredLine) {
        m_pDevice = device;
        m_pLine = line;
        NUV_LOGF(logger(), NUVLogLevel_Debug, "Device %s has a suitable line %s, opening.", name.c_str(),
                 line->GetDirectoryNumber().c_str());
        m_loginTimer.cancel();
        scheduleTimeout(kOpenDevice);
        m_loginState = OpeningDevice;
        m_state = Reconnecting;
        raiseProviderStateChange(ProviderStateEnum::Registering);
        device->Open();
        return;
      }
    }
  }
  NUV_LOGF(logger(), NUVLogLevel_Info, "Ignoring device %s for event %d", name.c_str(), code);
}

// ---- line events ----

void DeskPhoneConnectionContext::lineInService(IDPLine*) {
  m_loginTimer.cancel();
  if (m_bZarvoMode) {
    scheduleTimeout(kActivateRd);
    m_loginState = ActivatingRemoteDestination;
    if (!m_preferredRDName.empty()) {
      m_pDevice->SetActiveRemoteDestination(m_preferredRDName, m_preferredRDNumber);
      return;
    }
    auto destinations = m_pDevice->GetRemoteDestinations();
    if (!destinations.empty() && destinations.front()) {
      m_preferredRDName = destinations.front()->GetName();
      m_preferredRDNumber = destinations.front()->GetNumber();
      NUV_LOGF(logger(), NUVLogLevel_Info, "No RD specified, selecting name='%s', number='%s'",
               m_preferredRDName.c_str(), m_preferredRDNumber.c_str());
      m_pDevice->SetActiveRemoteDestination(m_preferredRDName, m_preferredRDNumber);
    } else {
      NUV_LOG(logger(), NUVLogLevel_Error, "No RD specified and none already configured, cannot connect.");
      handleOpenFailed(LoginErrorStatusEnum::eNoRemoteDestination);
    }
    return;
  }
  m_loginState = LoginComplete;
  m_state = InService;
  m_lastSuccessfulServer = m_currentServer;
  m_preferredDevice = m_pDevice->GetDeviceName();
  m_preferredLine = m_pLine->GetDirectoryNumber();
  raiseProviderStateChange(ProviderStateEnum::Ready);
}

void DeskPhoneConnectionContext::OnLineEventUpdated(IDPLine* line, int code) {
  if (!line) return;
  Guard g(m_mutex);
  NUV_LOGF(logger(), NUVLogLevel_Debug, "OnLineEventUpdated(%s, %d)loginState =%d state =%d",
           line->GetDirectoryNumber().c_str(), code, m_loginState, m_state.load());
  const int s = m_state.load();
  if (line == m_pLine && s != LoggingOut) {
    if (code == 3003 && m_loginState == OpeningLine) {
      m_loginState = LineOpened;
      if (line->IsInService()) {
        lineInService(line);
      } else if (s == FirstLoginConnected) {
        // The first login must end: a line that opens but never comes into service would
        // otherwise hold start() for ever. Reconnections keep waiting, as the session lives on.
        scheduleTimeout(kLineInService);
      }
      return;
    }
    if (code == 3001 && m_loginState == LineOpened) {
      lineInService(line);
      return;
    }
    if (code == 3002 && s != AwaitingNetwork) {
      handleOpenFailed(LoginErrorStatusEnum::eOutOfService);
      return;
    }
  }
  NUV_LOGF(logger(), NUVLogLevel_Info, "Ignoring line event %d", code);
}

void DeskPhoneConnectionContext::raiseLoginFailure(LoginErrorStatusEnum::LoginErrorStatus status) {
  if (m_pWrapper) m_pWrapper->raiseLoginFailure(status);
}

void DeskPhoneConnectionContext::raiseProviderStateChange(ProviderStateEnum::ProviderState state) {
  if (m_pWrapper) m_pWrapper->raiseProviderStateChange(state);
}

}  // namespace ecc
}  // namespace nuv
