// The session half of CDPProvider: construction, log-in, protocol version, heartbeat and
// watchdog, connection outcomes, Close, and event delivery to the listeners.

#include "cti/deskphoneprovider/CDPProvider.h"

#include <cstring>

#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/callcontrol/HttpSsoHelper.h"
#include "callcontrol/src/utilities/encryption/Encryption.h"
#include "config/OrvexVersion.h"
#include "config/SecureStringReader.h"
#include "cti/deskphoneprovider/CDPDevice.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/phonelog/Trace.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/Heartbeat.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

namespace {

constexpr uint32_t kQuoz9 = 0xE0000;
constexpr uint32_t kQuozSso = 0xC0000;
constexpr uint32_t kQuozDefault = 0xA0002;

// Fixed values of the open request that the server does not interpret for us.
constexpr const char* kClientName = "ROZavozuve";
constexpr const char* kClientVersion = "1.0";
constexpr const char* kClientCodeName = "Sprocall";
constexpr const char* kClientIdentity = "Kestrava JTAPI";

/// Overwrites a string's characters before it is released: it held a secret.
void wipe(std::string& s) {
  if (!s.empty()) std::memset(&s[0], 0, s.size());
  s.clear();
}

}  // namespace

class CDPProvider::HeartbeatTimeoutWorkItem : public WorkItem {
 public:
  HeartbeatTimeoutWorkItem(CDPProvider* p, unsigned session) : provider_(p), session_(session) {}
  void run() override {
    CLogFunc trace(DP_LOG_WARNING,
                   "CDPProvider::HeartbeatWorkItem::run() - inactivity timeout, triggering connection loss");
    if (!provider_->StopSession(session_)) return;
    provider_->m_ePState = e_psDisconnected;
    provider_->SendEvent(provider_, DP_EV_PROVIDER_CONNECTION_LOST);
  }

 private:
  CDPProvider* provider_;
  unsigned session_;
};

class CDPProvider::DisconnectWorkItem : public WorkItem {
 public:
  DisconnectWorkItem(CDPProvider* p, unsigned session) : provider_(p), session_(session) {}
  void run() override { provider_->StopSession(session_); }

 private:
  CDPProvider* provider_;
  unsigned session_;
};

CDPProvider::CDPProvider(std::shared_ptr<ICtiConnection> connection)
    : m_quozProtocolVersion(kQuozDefault),
      m_pCtiConnection(std::move(connection)),
      m_heartbeatTimer("CDPProvider_heartbeat"),
      m_asyncLogoutTimer("CDPProvider_asyncLogout") {
  CVarAdapter version(static_cast<unsigned int>(m_quozProtocolVersion.load()));
  CFuncPI pi("m_quozProtocolVersion", &version);
  Write(DP_LOG_DEBUG, "CDPProvider()", &pi, nullptr);
  m_pCtiConnection->setListener(this);
  AddValidDPEventHandler(this);
}

CDPProvider::~CDPProvider() {
  RemoveValidDPEventHandler(this);
  Uninit();
  m_pCtiConnection->setListener(nullptr);
  m_pCtiConnection->stop();
  // The timers join before the maps go; a watchdog item still running holds `this`.
  m_heartbeatTimer.join();
  m_asyncLogoutTimer.join();
  DeleteAllDevices();
}

bool CDPProvider::Init() {
  dp_log(DP_LOG_DEBUG, " CDPProvider::Init");
  Request::InitStatics();
  ProtocolElement::InitStatics();
  return true;
}

void CDPProvider::Uninit() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::Uninit");
  Close();
}

int CDPProvider::Open(const std::string& strIPAddress, std::shared_ptr<nuv::ecc::CredentialsHelper> credentials,
                      std::shared_ptr<nuv::ecc::HttpSsoHelper> ssoHelper) {
  CVarAdapter addr(strIPAddress);
  CFuncPI pi("strIPAddress.c_str()", &addr);
  CLogFunc trace(DP_LOG_INFO, "CDPProvider::Open", &pi);
  if (m_ePState != e_psInit) {
    dp_log(DP_LOG_DEBUG, " m_ePState is not e_psInit");
    return -1;
  }
  Init();
  {
    Lock lock(&m_requestMutex);
    m_pendingRequests.clear();
  }
  m_heartbeatIntervalS = -1;
  m_ePState = e_psConnecting;
  m_strIPAddress = strIPAddress;
  m_pCredentialsHelper = std::move(credentials);
  m_pHttpSsoHelper = std::move(ssoHelper);

  unsigned recorded = 0;
  if (!nuv::ecc::OrvexVersion::getQuozVersion(strIPAddress, recorded)) recorded = 0;
  if (recorded > 0xDFFFF)
    m_quozProtocolVersion = kQuoz9;
  else if (m_pHttpSsoHelper && recorded >= kQuozSso)
    m_quozProtocolVersion = kQuozSso;
  else
    m_quozProtocolVersion = kQuozDefault;

  m_bIgnoreMessages = false;
  {
    std::lock_guard<std::mutex> lock(m_pendingRdMutex);
    m_bRemoveOnly = false;
  }
  {
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    ++m_session;
    m_pCtiConnection->start(strIPAddress);
  }
  return 0;
}

bool CDPProvider::StopSession(unsigned session) {
  // Under the lock, so that no Open() starts a new session between the check and the stop.
  std::lock_guard<std::mutex> lock(m_sessionMutex);
  if (session != m_session.load()) {
    dp_log(DP_LOG_DEBUG, " CDPProvider: a stop meant for an earlier session is dropped");
    return false;
  }
  m_pCtiConnection->stop();
  return true;
}

void CDPProvider::onConnected() {
  m_ePState = e_psConnected;
  ProviderOpenRequest request;
  request.applicationName = kClientName;
  request.applicationVersion = kClientVersion;
  request.eventFilter = ProviderEventFilter(true, true, true);
  request.opaqueText1 = kClientCodeName;
  request.opaqueInt1 = 60;
  request.opaqueInt2 = 10;
  request.opaqueInt3 = 1234;
  request.opaqueText2 = kClientIdentity;
  request.opaqueInt4 = 0;
  request.opaqueFlag1 = false;
  request.opaqueFlag2 = false;
  {
    nuv::ecc::SecureStringReader user;
    dp_log(DP_LOG_DEBUG, " SecureString Reader username created\n");
    if (m_pCredentialsHelper) m_pCredentialsHelper->copyUsername(user);
    std::string name(static_cast<const char*>(user));
    request.userName = ProviderOpenRequest::userNameUnits(name);
    wipe(name);
    dp_log(DP_LOG_DEBUG, " SecureString Reader username out of scope\n");
  }
  {
    nuv::ecc::SecureStringReader password;
    nuv::ecc::SecureStringReader token;
    bool sso = m_pHttpSsoHelper && m_pCredentialsHelper &&
               static_cast<int>(m_pCredentialsHelper->getSsoMode()) == 1;
    if (sso) {
      // Our single-sign-on helper offers no service host for a Kerberos ticket, so the
      // log-in goes without one and the server decides.
      request.kerberosLogin = 0;
      request.kerberosToken = std::string(static_cast<const char*>(token));
    } else {
      if (m_pCredentialsHelper) m_pCredentialsHelper->copyPassword(password);
      const char* clear = password;
      if (clear != nullptr && clear[0] != '\0') {
        std::vector<unsigned char> cipher = nuv::Encryption::encryptPassword(
            nuv::Encryption::getHexadecimalKey(nuv::Encryption::orvexKeyText()), clear);
        request.encryptedPassword.assign(cipher.begin(), cipher.end());
      }
      request.kerberosLogin = 0;
    }
  }
  SendRequest(request, this);
  SendEvent(this, DP_EV_PROVIDER_CONNECTED);
}

void CDPProvider::HandleResponse_ProviderOpen(std::string* message) {
  ProviderOpenResponse resp;
  DecodeMessage(message, resp);
  uint32_t version = resp.getProtoVersion();
  CVarAdapter v(static_cast<unsigned int>(version));
  CFuncPI pi("resp.getProtoVersion()", &v);
  Write(DP_LOG_DEBUG, "Orvex protocol version: ", &pi, nullptr);
  nuv::ecc::OrvexVersion::addQuozVersion(m_strIPAddress, version);
  if (m_quozProtocolVersion <= 0xDFFFF && version > 0xDFFFF) {
    dp_log(DP_LOG_DEBUG, " Orvex Quoz protocol version is 9.0 or higher. Reopening provider for Quoz 9.0");
    m_bIgnoreMessages = true;
    SendEvent(this, DP_EV_PROVIDER_REOPEN);
  }
}

void CDPProvider::HandleEvent_ProviderOpenCompleted(std::string* message) {
  ProviderOpenCompletedEvent event;
  DecodeMessage(message, event);
  if (event.result != 0) {
    // The reason comes from the server: keep it to one printable line.
    std::string reason;
    for (char c : event.reasonText) reason.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    dp_log(DP_LOG_WARNING, " ProviderOpen failed: reason: 0x%x, %s ", static_cast<unsigned>(event.result),
           reason.c_str());
    SendEvent(this, event.result == kInvalidCredentials ? DP_EV_PROVIDER_INVALID_CREDENTIALS
                                                        : DP_EV_PROVIDER_OPEN_FAILED);
    m_ePState = e_psDisconnected;
    m_heartbeatTimer.cancel();
    ScheduleDisconnect();
  } else {
    m_ePState = e_psConnected;
    dp_log(DP_LOG_INFO, " Heartbeat intervals: server=%ds, client=%ds", event.serverHeartbeatInterval,
           event.clientHeartbeatInterval);
    m_heartbeatIntervalS = event.serverHeartbeatInterval;
    SendEvent(this, DP_EV_PROVIDER_OPENED);
  }
  if (m_quozProtocolVersion >= kQuoz9) {
    ProviderGetAllDevicesAndLinesRequest all;
    SendRequest(all, this);
  }
}

void CDPProvider::SendHeartbeat() {
  if (m_ePState != e_psConnected) return;
  Heartbeat beat;
  if (m_pCtiConnection->send(beat)) {
    dp_log(DP_LOG_DEBUG, " Sent Heartbeat.");
  } else {
    dp_log(DP_LOG_WARNING, " Sent Heartbeat failed.");
    m_heartbeatTimer.cancel();
    ScheduleDisconnect();
    SendEvent(this, DP_EV_PROVIDER_CONNECTION_LOST);
  }
}

void CDPProvider::ResetHeartbeatTimer() {
  m_heartbeatTimer.cancel();
  int interval = m_heartbeatIntervalS;
  if (interval >= 1)
    m_heartbeatTimer.schedule(new HeartbeatTimeoutWorkItem(this, m_session.load()), interval * m_watchdogMsPerSecond);
  else
    dp_log(DP_LOG_WARNING, " m_heartbeatIntervalS not set, timeout not set.");
}

void CDPProvider::ScheduleDisconnect() {
  m_asyncLogoutTimer.schedule(new DisconnectWorkItem(this, m_session.load()), 0);
}

void CDPProvider::ConnectionEnded(const char* what, bool stopping, int event) {
  dp_log(DP_LOG_ERROR, " %s", what);
  m_heartbeatTimer.cancel();
  // A stop already under way finishes by itself; a deferred one could stop the next session.
  if (stopping) return;
  ScheduleDisconnect();
  // Only the first report of a session raises the event.
  int expected = m_ePState.load();
  while (expected != e_psDisconnected && expected != e_psInit) {
    if (m_ePState.compare_exchange_weak(expected, e_psDisconnected)) {
      SendEvent(this, event);
      return;
    }
  }
}

void CDPProvider::onConnectFailed(bool stopping) {
  ConnectionEnded("onConnectFailed", stopping, DP_EV_PROVIDER_CONNECT_FAILED);
}

void CDPProvider::onDisconnected(bool stopping) {
  ConnectionEnded("onDisconnected", stopping, DP_EV_PROVIDER_CONNECTION_LOST);
}

void CDPProvider::Close() {
  CLogFunc trace(DP_LOG_INFO, "CDPProvider::Close");
  if (m_ePState == e_psInit) {
    dp_log(DP_LOG_DEBUG,
           " m_ePState is e_psInit, 'CDPProvider::Close' should not be invoked more than once after an "
           "'CDPProvider::Open', or it should not be invoked before invoking 'CDPProvider::Open'");
    return;
  }
  ProviderCloseRequest close;
  SendRequest(close, this);
  m_heartbeatTimer.cancel();
  m_asyncLogoutTimer.cancel();
  m_pCtiConnection->stop();
  m_asyncLogoutTimer.cancel();  // the reader may have asked for a stop before it ended
  SendEvent(this, DP_EV_PROVIDER_CLOSING);
  DeleteAllDevices();
  {
    Lock lock(&m_requestMutex);
    m_pendingRequests.clear();
  }
  SendEvent(this, DP_EV_PROVIDER_CLOSED);
  m_ePState = e_psInit;
}

void CDPProvider::DeleteAllDevices() {
  std::map<std::string, CDPDevice*> devices;
  {
    Lock lock(&m_deviceMutex);
    devices.swap(m_devices);
    // The reader has stopped: nothing routes by handle any more.
    m_devicesByHandle.clear();
    m_linesByHandle.clear();
    for (auto& entry : devices) delete entry.second;
  }
}

void CDPProvider::AddListener(IDPProviderEvent* listener) { m_listeners.add(listener); }

void CDPProvider::RemoveListener(IDPProviderEvent* listener) { m_listeners.remove(listener); }

std::string CDPProvider::PDU_MessageName(int n) {
  if (n >= 0 && n < kPduCount) return pdunames[n];
  return "Unknown Message Type";
}

void CDPProvider::SendEvent(IDPBase* pObject, int nType) {
  CVarAdapter obj(static_cast<const void*>(pObject));
  CVarAdapter type(nType);
  CFuncPI p1("pObject", &obj), p2("nType", &type);
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::SendEvent", &p1, &p2);
  OnEvent(pObject, nType);
}

void CDPProvider::OnEvent(IDPBase* pObject, int nType) {
  CVarAdapter obj(static_cast<const void*>(pObject));
  CVarAdapter type(nType);
  CVarAdapter self(static_cast<const void*>(this));
  CFuncPI p1("pObject", &obj), p2("nType", &type), p3("pvThis", &self);
  Write(DP_LOG_DEBUG, "CDPProvider::OnEvent", &p1, &p2, &p3, nullptr);
  if (m_ePState == e_psInit) return;
  int category = nType - (nType % 1000);
  // Synchronous on the caller's thread, with no registry lock held (see DPListenerRegistry).
  m_listeners.forEach([&](IDPProviderEvent* o) {
    switch (category) {
      case 1000: o->OnProviderEventUpdated(dynamic_cast<IDPProvider*>(pObject), nType); break;
      case 2000: o->OnDeviceEventUpdated(dynamic_cast<IDPDevice*>(pObject), nType); break;
      case 3000: o->OnLineEventUpdated(dynamic_cast<IDPLine*>(pObject), nType); break;
      case 4000: o->OnCallEventUpdated(dynamic_cast<IDPCall*>(pObject), nType); break;
      default: o->OnUnknownEventUpdated(nType); break;
    }
  });
}
