/*
 * Runs desk-phone mode: it drives a CTI provider session, turns the provider's device, line and
 * call reports into call-model events, and answers the host's queries. start() creates the
 * provider and a connection context, then blocks on a latch that raiseProviderStateChange() or
 * raiseLoginFailure() releases; stop() takes both down, and destroy() also clears login settings
 * and wrapper stores. Wrappers are stored under their CTI pointer, and moving one to another key
 * is what lets a host object outlast a session. Settings, context, live device and line, phone
 * records and notifications have separate mutexes, and most events are raised after the data locks
 * are released.
 */
#include "deskphonewrapper/DPService.h"

#include <strings.h>

#include <sstream>

#include "callcontrol/src/callcontrol/CC_BandwidthHelper.h"
#include "callcontrol/src/callcontrol/CC_DPServiceConfigHelper.h"
#include "callcontrol/src/common/thread/WorkItem.h"
#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/callcontrol/RemoteDestination.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/utilities/YoxaParser.h"
#include "config/DialRules.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/CtiConnection.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace deskphone {

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

std::string address(const void* p) {
  std::ostringstream out;
  out << p;
  return out.str();
}

/// Calls fn on every registered observer, skipping those removed meanwhile.
template <class T, class Fn>
void notifyAll(ObservedByImpl<T>& registry, Fn fn) {
  // The loop runs over its own copy of the registrations, so observers that come or go during a
  // callback do not disturb the iteration.
  auto registrations = registry.observerManager().getObservers();
  for (auto& entry : registrations) {
    auto& details = entry.second.details;
    if (!details) continue;
    // Held across the callback, so the observer pointer that was tested is still the one being
    // called. A writer of this entry waits until the callback returns.
    details->lock.readLock();
    if (details->observer) fn(details->observer);
    details->lock.readUnlock();
  }
}

/// Tells a call's video-render observers the phone's video sizes, on the service's worker.
class VideoResolutionEventWorkItem : public WorkItem {
 public:
  VideoResolutionEventWorkItem(std::shared_ptr<CC_DPCall> call, bool remote, bool preview)
      : call_(std::move(call)), remote_(remote), preview_(preview) {}
  void run() override {
    if (call_) call_->notifyVideoRenderObservers(remote_, preview_);
  }

 private:
  // Shared ownership keeps the wrapper alive while the item waits in the queue, even if the store
  // has released it by then.
  std::shared_ptr<CC_DPCall> call_;
  bool remote_, preview_;
};

}  // namespace

CC_DPService::CC_DPService(MediaProvider* provider, cc_sdp_direction_t defaultVideoOffer,
                           VideoPolicyEnum::VideoPolicy policy)
    : MediaBinding(provider), m_eDefaultVideoOffer(defaultVideoOffer), m_videoPolicy(policy) {
  NUV_LOG(logger(), NUVLogLevel_Debug, "constructing CC_DPService=" + address(this));
  // The service is both owner and observer of the stores, so adding or removing a wrapper calls
  // back into onWrapperObjectCreated() or onWrapperObjectDestroyed(). The cast picks the observer
  // base for this wrapper type.
  m_devices = std::make_unique<WrapperStore<DPServiceHelper, CC_DPDevice, std::less<IDPDevice*>>>(
      this, static_cast<WrapperStoreObserver<std::shared_ptr<CC_DPDevice>>*>(this));
  m_lines = std::make_unique<WrapperStore<DPServiceHelper, CC_DPLine, std::less<IDPLine*>>>(
      this, static_cast<WrapperStoreObserver<std::shared_ptr<CC_DPLine>>*>(this));
  // Snapshots come from factories without an observer: making one announces nothing.
  m_deviceInfos = std::make_unique<WrapperFactory<DPServiceHelper, CC_DPDeviceInfo>>(this);
  m_lineInfos = std::make_unique<WrapperFactory<DPServiceHelper, CC_DPLineInfo>>(this);
  m_calls = std::make_unique<WrapperStore<DPServiceHelper, CC_DPCall, std::less<IDPCall*>>>(
      this, static_cast<WrapperStoreObserver<std::shared_ptr<CC_DPCall>>*>(this));
  m_callInfos = std::make_unique<WrapperFactory<DPServiceHelper, CC_DPCallInfo>>(this);
  m_workerThread = std::make_unique<WorkerThread>();
}

CC_DPService::~CC_DPService() {
  NUV_LOG(logger(), NUVLogLevel_Debug, "destructing CC_DPService=" + address(this));
  // Runs in the destructor's body, while the observer registries and mutexes still exist, because
  // releasing wrappers raises events through them.
  destroy();
  // Queued notifications hold their calls, not the service; they run out before it goes.
  m_workerThread->join();
}

// ---- observers ----

void CC_DPService::addCC_Observer(CC_Observer* o) { m_ccObservers.addObserver(o, "CC_Observer"); }
void CC_DPService::removeCC_Observer(CC_Observer* o) { m_ccObservers.removeObserver(o, "CC_Observer"); }
void CC_DPService::addConnectionStatusObserver(ConnectionStatusObserver* o) {
  m_statusObservers.addObserver(o, "ConnectionStatusObserver");
}
void CC_DPService::removeConnectionStatusObserver(ConnectionStatusObserver* o) {
  m_statusObservers.removeObserver(o, "ConnectionStatusObserver");
}
void CC_DPService::addMedia_Observer(Media_Observer* o) { m_mediaObservers.addObserver(o, "Media_Observer"); }
void CC_DPService::removeMedia_Observer(Media_Observer* o) { m_mediaObservers.removeObserver(o, "Media_Observer"); }
void CC_DPService::addPhone_Observer(Phone_Observer* o) { m_phoneObservers.addObserver(o, "Phone_Observer"); }
void CC_DPService::removePhone_Observer(Phone_Observer* o) { m_phoneObservers.removeObserver(o, "Phone_Observer"); }

// ---- settings ----

void CC_DPService::setServers(const std::vector<std::string>& servers) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  // Only stored here. start() copies the login settings into the new context, so a change made
  // during a session does not reach that session.
  m_ctiServers = servers;
}
void CC_DPService::setCredentials(std::shared_ptr<CredentialsHelper> credentials) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  m_credentials = std::move(credentials);
}
void CC_DPService::setHttpSsoHelper(std::shared_ptr<HttpSsoHelper> helper) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  m_httpSsoHelper = std::move(helper);
}
void CC_DPService::setPreferredDevice(const std::string& deviceName) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  m_strPreferredDevice = deviceName;
}
void CC_DPService::setPreferredLine(const std::string& lineDN) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  m_strPreferredLine = lineDN;
}
void CC_DPService::setActiveRemoteDestination(const std::string& name, const std::string& number) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  // Name and number change under one lock, so start() copies a matching pair. A successful login
  // overwrites both with the destination the context holds.
  m_strActiveRDName = name;
  m_strActiveRDNumber = number;
}
void CC_DPService::setApplicationDialRules(std::shared_ptr<DialRules> rules) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  // Unlike the login settings, new rules count from the next translateWithADR() call on.
  m_applicationDialRules = std::move(rules);
}
void CC_DPService::setDirectoryLookupRules(std::shared_ptr<DialRules> rules) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  m_directoryLookupRules = std::move(rules);
}

void CC_DPService::setCancelRequested(bool cancel) {
  // Stored before the lock is taken, so the request cannot be lost. start() holds the context
  // mutex from creating the context through c->start(): either it reads the new flag, or the
  // context exists by the time this call gets the lock. The flag also applies to a later start()
  // until false is passed.
  m_bCancelRequested = cancel;
  ::Lock lock(&m_contextMutex);
  if (DeskPhoneConnectionContext* c = context()) c->setCancelRequested(cancel);
}

void CC_DPService::setNetworkAvailable(bool available) {
  m_bNetworkAvailable = available;
  // Set before the context hears of the loss, so snapshots made while it reacts already show out
  // of service. The network coming back does not undo this; the next Ready or Connected state
  // does.
  if (!available) handleStartingShutdown();
  // Under the context lock, so the context cannot be deleted meanwhile.
  ::Lock lock(&m_contextMutex);
  if (DeskPhoneConnectionContext* c = context()) c->setNetworkAvailable(available);
}

std::string CC_DPService::getLastSuccessfulServer() {
  ::Lock lock(&m_contextMutex);
  DeskPhoneConnectionContext* c = context();
  // Empty when there is no context, as before start() and after stop().
  return c ? c->getLastSuccessfulServer() : std::string();
}
std::string CC_DPService::getActiveRemoteDestinationName() {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  return m_strActiveRDName;
}
std::string CC_DPService::getActiveRemoteDestinationNumber() {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  return m_strActiveRDNumber;
}

// Needs Zarvo mode, a session that is not shutting down and a live context. If one is missing the
// answer is false and no request is made.
bool CC_DPService::deleteActiveRemoteDestination() {
  if (!m_bZarvoMode) {
    NUV_LOG(logger(), NUVLogLevel_Warning, "Cannot delete active remote destination, not in Zarvo mode.");
    return false;
  }
  if (m_bShuttingDown) {
    NUV_LOG(logger(), NUVLogLevel_Warning, "Cannot delete active remote destination, provider is shutting down.");
    return false;
  }
  ::Lock lock(&m_contextMutex);
  DeskPhoneConnectionContext* c = context();
  return c ? c->deleteActiveRemoteDestination() : false;
}

void CC_DPService::setDefaultVideoPreference(cc_sdp_direction_t direction) {
  const std::string name = sdp_direction_getname(direction);
  NUV_LOG(logger(), NUVLogLevel_Info, "setDefaultVideoPreference(" + name + ")");
  // A refused direction leaves the earlier preference in place and sends nothing to the phone.
  if (direction == CC_SDP_DIRECTION_SENDONLY || direction == CC_SDP_DIRECTION_NO_PREFERENCE) {
    NUV_LOG(logger(), NUVLogLevel_Error, "Setting default video preference to " + name + " is not supported.");
    return;
  }
  // Kept before the device is looked for, so the preference is stored even when no device can be
  // told about it.
  m_eDefaultVideoOffer = direction;
  ::Lock lock(&m_liveObjectsMutex);
  if (m_pCurrentDevice) {
    m_pCurrentDevice->SendYoxaRequest(yoxa::SET_DEFAULT_VIDEO_PREFERENCE, direction, -1);
  } else {
    NUV_LOG(logger(), NUVLogLevel_Error, "No device present - cannot set preference!");
  }
}

void CC_DPService::setTavriConnectedDevice(const std::string& deviceName) {
  {
    // The inner block releases the settings mutex before the context mutex is taken, so the two
    // are not nested. The stored name also serves devices that appear later, in
    // OnDeviceEventUpdated().
    std::lock_guard<std::mutex> g(m_settingsMutex);
    m_strTAVRIConnectedDevice = deviceName;
  }
  ::Lock lock(&m_contextMutex);
  if (!m_pProvider) return;
  // The flag is set on a name match that ignores case and cleared on the others: with "DESK1"
  // given, "desk1" is marked and "desk2" unmarked.
  for (IDPDevice* device : m_pProvider->GetDevices())
    device->SetTAVRIConnected(strcasecmp(device->GetDeviceName().c_str(), deviceName.c_str()) == 0);
}

std::string CC_DPService::translateWithADR(const std::string& number) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  // The rules run under the settings mutex, so they cannot be replaced halfway through. Without
  // rules the number comes back unchanged.
  return m_applicationDialRules ? m_applicationDialRules->applyRulesTo(number) : number;
}
std::string CC_DPService::translateWithDLR(const std::string& number) {
  std::lock_guard<std::mutex> g(m_settingsMutex);
  return m_directoryLookupRules ? m_directoryLookupRules->applyRulesTo(number) : number;
}

// ---- queries ----

ConnectionStatusEnum::ConnectionStatus CC_DPService::getConnectionStatus() { return m_eConnectionStatus; }

bool CC_DPService::isStarted() {
  ::Lock lock(&m_contextMutex);
  // Tells whether a provider exists, not whether login succeeded: it is true while start() is
  // still waiting, and stays true after a failed login until stop().
  return m_pProvider != nullptr;
}

bool CC_DPService::isInService() {
  DeskPhoneConnectionContext* c = context();
  // Asks the context for its state now. m_bInService answers another question: whether a device
  // and line have been bound.
  return c && c->getProviderState() == ProviderStateEnum::Ready;
}

std::shared_ptr<CC_Device> CC_DPService::getActiveDevice() {
  DeskPhoneConnectionContext* c = context();
  // States other than Idle still give the device once one was bound, so the host can keep using
  // the same object while a connection recovers.
  if (!m_bInService || !c || c->getProviderState() == ProviderStateEnum::Idle) return nullptr;
  ::Lock lock(&m_liveObjectsMutex);
  return wrapDevice(m_pCurrentDevice);
}

std::shared_ptr<CC_Service::PhoneInfoList> CC_DPService::getAllPhoneInfos() {
  auto list = std::make_shared<PhoneInfoList>();
  ::Lock lock(&m_phoneInfosMutex);
  // The list belongs to the caller, but its records are shared with m_phoneInfos. stop() changes
  // their service state in place, and the caller sees that.
  for (auto& entry : m_phoneInfos) list->push_back(entry.second);
  return list;
}

std::shared_ptr<PhoneInfo> CC_DPService::getPhoneInfo(const std::string& deviceName) {
  ::Lock lock(&m_phoneInfosMutex);
  // Looked up with find(), since operator[] would add an empty record for an unknown name.
  auto it = m_phoneInfos.find(deviceName);
  return it == m_phoneInfos.end() ? nullptr : it->second;
}

// ---- lifecycle ----

int CC_DPService::start() {
  // The settings are copied out first, so the context is set up without holding the settings
  // mutex.
  std::vector<std::string> servers;
  std::shared_ptr<CredentialsHelper> credentials;
  std::shared_ptr<HttpSsoHelper> sso;
  std::string device, line, rdName, rdNumber;
  {
    std::lock_guard<std::mutex> g(m_settingsMutex);
    servers = m_ctiServers;
    credentials = m_credentials;
    sso = m_httpSsoHelper;
    device = m_strPreferredDevice;
    line = m_strPreferredLine;
    rdName = m_strActiveRDName;
    rdNumber = m_strActiveRDNumber;
  }
  // Checked before anything is created, so this failure leaves no provider behind and start() can
  // be called again once the settings are complete.
  if (servers.empty() || !credentials || !credentials->hasUsername()) return 1;

  DeskPhoneConnectionContext* c = nullptr;
  {
    ::Lock lock(&m_contextMutex);
    if (m_pProvider) return 1;  // one start per service object
    m_pProvider = std::make_unique<CDPProvider>(std::make_shared<CtiConnection>());
    m_pProvider->Init();
    // Registered before the login starts, so that its first reports already reach this object.
    m_pProvider->AddListener(this);
    c = new DeskPhoneConnectionContext(this, m_pProvider.get(), m_timeouts);
    // Published before c->start(), because provider reports that arrive during login are passed on
    // through context().
    m_pContext = c;
    c->setServers(servers);
    c->setCredentials(credentials);
    c->setHttpSsoHelper(sso);
    c->setMultiClusterMode(m_bMultiClusterMode);
    c->setPreferredDevice(device);
    c->setPreferredLine(line);
    c->setNetworkAvailable(m_bNetworkAvailable);
    c->setZarvoMode(m_bZarvoMode);
    c->setPreferredRD(rdName, rdNumber);
    c->setCancelRequested(m_bCancelRequested);
    // On failure the provider and the context stay in place; stop() takes them down.
    if (!c->start()) {
      NUV_LOG(logger(), NUVLogLevel_Error, "Could not start deskphone service");
      return 1;
    }
  }
  NUV_LOG(logger(), NUVLogLevel_Debug, "Waiting for deskphone to go in to service...");
  // Waits without the context mutex. With it held, setCancelRequested(), setNetworkAvailable() and
  // stop() would block for as long as the login takes.
  m_inServiceLatch.wait();
  NUV_LOG(logger(), NUVLogLevel_Debug, "Finished waiting for deskphone to go in to service...");
  // A bound device and line win over a login error stored earlier. Otherwise the error picks the
  // return code: eInvalidCredentials gives 6, and an error not listed below gives 1.
  if (m_bInService) return 0;
  switch (m_eLoginError.load()) {
    case LoginErrorStatusEnum::eNoDevicesFound: return 5;
    case LoginErrorStatusEnum::eInvalidCredentials: return 6;
    case LoginErrorStatusEnum::eNoServerReachable: return 4;
    case LoginErrorStatusEnum::ePreferredDeviceNotFound: return 7;
    case LoginErrorStatusEnum::ePreferredLineNotFound: return 8;
    case LoginErrorStatusEnum::eOpenDeviceFailed: return 9;
    case LoginErrorStatusEnum::eOpenLineFailed: return 10;
    case LoginErrorStatusEnum::eActivateRemoteDestinationFailed: return 11;
    case LoginErrorStatusEnum::eNoRemoteDestination: return 12;
    case LoginErrorStatusEnum::eLineInServiceTimedOut: return 2;
    case LoginErrorStatusEnum::eLoginRefused: return 13;
    default: return 1;
  }
}

void CC_DPService::stop() {
  // Takes the provider over from the member, so it outlives the context lock and is deleted only
  // after the wrappers have been cut off.
  std::unique_ptr<CDPProvider> provider;
  {
    ::Lock lock(&m_contextMutex);
    // A second stop() ends here, which lets destroy() call it unconditionally.
    if (!m_pProvider) return;
    DeskPhoneConnectionContext* c = m_pContext.load();
    if (c) {
      // The context is stopped first, then unpublished, then deleted, so context() does not hand
      // out a deleted object.
      c->stop();
      m_pContext = nullptr;
      delete c;
    }
    m_pProvider->RemoveListener(this);
    provider = std::move(m_pProvider);
  }
  // The CTI calls die with the provider and no longer report it: their wrappers are cut off
  // (and announced destroyed) while the CTI calls can still be read.
  releaseAllCalls();
  releaseStaleWrappers();
  provider.reset();
  std::vector<std::shared_ptr<PhoneInfoImpl>> records;
  {
    ::Lock lock(&m_phoneInfosMutex);
    for (auto& entry : m_phoneInfos) {
      // The records are kept after the session; only their service state becomes unknown, as the
      // phone is no longer watched.
      entry.second->setServiceState(ServiceStateType::eUnknown);
      records.push_back(entry.second);
    }
  }
  // Sent after the records' mutex is released, so observers run without it.
  for (auto& record : records) raisePhoneEvent(PhoneEventType::eUpdated, record);
}

void CC_DPService::destroy() {
  // The session ends before its settings are cleared. With the server list empty, a later start()
  // returns 1 until servers are set again.
  stop();
  {
    std::lock_guard<std::mutex> g(m_settingsMutex);
    m_ctiServers.clear();
    m_credentials.reset();
    m_httpSsoHelper.reset();
    m_bMultiClusterMode = false;
    m_strPreferredDevice.clear();
    m_strPreferredLine.clear();
  }
  // Every wrapper is cut off; observers hear evDestroyed for those with a snapshot.
  if (m_calls) m_calls->reset();
  if (m_lines) m_lines->reset();
  if (m_devices) m_devices->reset();
}

// ---- wrapping ----

std::shared_ptr<CC_DPDevice> CC_DPService::wrapDevice(IDPDevice* device) { return m_devices->wrap(device); }
std::shared_ptr<CC_DPLine> CC_DPService::wrapLine(IDPLine* line) { return m_lines->wrap(line); }
// Null is a valid key here: a host-started call waits under it until its CTI call is created.
std::shared_ptr<CC_DPCall> CC_DPService::wrapCall(IDPCall* call) { return m_calls->wrap(call); }
// A lookup only: unlike wrapCall() it makes no wrapper and so announces none, which lets snapshots
// list calls without side effects.
std::shared_ptr<CC_DPCall> CC_DPService::findCall(IDPCall* call) { return m_calls->find(call); }
std::shared_ptr<CC_DPCallInfo> CC_DPService::wrapCallInfo(std::shared_ptr<CC_DPCallInfoData> data) {
  return m_callInfos->wrap(std::move(data));
}
std::shared_ptr<CC_DPLine> CC_DPService::getWrappedLine() {
  ::Lock lock(&m_liveObjectsMutex);
  // After invalidateLiveObjects() the current line is null, and the same wrapper is found under
  // the null key.
  return wrapLine(m_pCurrentLine);
}
std::shared_ptr<CC_DPDeviceInfo> CC_DPService::wrapDeviceInfo(IDPDevice* device) {
  return m_deviceInfos->wrap(device);
}
std::shared_ptr<CC_DPLineInfo> CC_DPService::wrapLineInfo(IDPLine* line) { return m_lineInfos->wrap(line); }

void CC_DPService::onWrapperObjectCreated(std::shared_ptr<CC_DPDevice> device) {
  if (!device) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "devicePtr: " + address(device.get()));
  // Without a snapshot no event goes out, so evCreated and evDestroyed reach observers with their
  // info set. The line and call callbacks below keep the same rule.
  if (auto info = device->getDeviceInfo()) raiseDeviceEvent(CC_DeviceEventEnum::evCreated, device, info);
}
void CC_DPService::onWrapperObjectDestroyed(std::shared_ptr<CC_DPDevice> device) {
  if (!device) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "devicePtr: " + address(device.get()));
  if (auto info = device->getDeviceInfo()) raiseDeviceEvent(CC_DeviceEventEnum::evDestroyed, device, info);
}
void CC_DPService::onWrapperObjectCreated(std::shared_ptr<CC_DPLine> line) {
  if (!line) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "linePtr: " + address(line.get()));
  if (auto info = line->getLineInfo()) raiseLineEvent(CC_LineEventEnum::evCreated, line, info);
}
void CC_DPService::onWrapperObjectDestroyed(std::shared_ptr<CC_DPLine> line) {
  if (!line) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "linePtr: " + address(line.get()));
  if (auto info = line->getLineInfo()) raiseLineEvent(CC_LineEventEnum::evDestroyed, line, info);
}

void CC_DPService::onWrapperObjectCreated(std::shared_ptr<CC_DPCall> call) {
  if (!call) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "callPtr: " + address(call.get()));
  if (auto info = call->getCallInfo()) raiseCallEvent(CC_CallEventEnum::evCreated, call, info);
}
void CC_DPService::onWrapperObjectDestroyed(std::shared_ptr<CC_DPCall> call) {
  if (!call) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "callPtr: " + address(call.get()));
  // Both ways a call leaves the store during a session end here: its destroyed event and
  // releaseAllCalls().
  if (auto info = call->getCallInfo()) raiseCallEvent(CC_CallEventEnum::evDestroyed, call, info);
}

void CC_DPService::releaseAllCalls() {
  std::vector<IDPCall*> handles;
  // The handles are gathered before the first release, so entries do not leave the store during
  // this loop. A host-started call still pending has a null handle and is released under that key.
  for (auto& call : m_calls->objects()) handles.push_back(call->getHandle());
  for (IDPCall* handle : handles) m_calls->release(handle);
}

std::shared_ptr<CC_DPLine> CC_DPService::setLine(IDPLine* newLine) {
  NUV_LOG(logger(), NUVLogLevel_Debug,
          newLine ? "changing line " + address(m_pCurrentLine) + " to " + address(newLine)
                  : "setting line " + address(m_pCurrentLine) + " to NULL");
  // The wrapper must be fetched under the old pointer before anything changes. Starting from null,
  // the first login makes a wrapper and moves it to line A; closing moves it back to null; the
  // next login moves it to line B. The host holds one object throughout. Callers hold
  // m_liveObjectsMutex, which keeps the wrapper's handle, the store's key and m_pCurrentLine in
  // step.
  std::shared_ptr<CC_DPLine> line = wrapLine(m_pCurrentLine);
  line->setHandle(newLine);
  m_lines->changeHandle(m_pCurrentLine, newLine);
  m_pCurrentLine = newLine;
  return line;
}

std::shared_ptr<CC_DPDevice> CC_DPService::setDevice(IDPDevice* newDevice) {
  NUV_LOG(logger(), NUVLogLevel_Debug,
          newDevice ? "changing device " + address(m_pCurrentDevice) + " to " + address(newDevice)
                    : "setting device " + address(m_pCurrentDevice) + " to NULL");
  // Same steps as setLine(), with the same need for the caller to hold m_liveObjectsMutex.
  std::shared_ptr<CC_DPDevice> device = wrapDevice(m_pCurrentDevice);
  device->setHandle(newDevice);
  m_devices->changeHandle(m_pCurrentDevice, newDevice);
  m_pCurrentDevice = newDevice;
  return device;
}

void CC_DPService::invalidateLiveObjects() {
  NUV_LOG(logger(), NUVLogLevel_Debug, "invalidateLiveObjects begin");
  std::shared_ptr<CC_DPLine> line;
  std::shared_ptr<CC_DPDevice> device;
  {
    ::Lock lock(&m_liveObjectsMutex);
    // A line or device that is already null is skipped, so a repeated call raises no further
    // events.
    if (m_pCurrentLine) line = setLine(nullptr);
    if (m_pCurrentDevice) device = setDevice(nullptr);
  }
  // Raised after the lock is released. The handles are null by now, so the snapshot types keep
  // their defaults: line not registered, device CC_STATE_OOS.
  if (line) raiseLineEvent(CC_LineEventEnum::evRegStateChanged, line, line->getLineInfo());
  if (device) raiseDeviceEvent(CC_DeviceEventEnum::evStateChanged, device, device->getDeviceInfo());
  NUV_LOG(logger(), NUVLogLevel_Debug, "invalidateLiveObjects end");
}

void CC_DPService::handleStartingShutdown() {
  if (m_bShuttingDown) return;
  NUV_LOG(logger(), NUVLogLevel_Debug, "handleStartingShutdown begin");
  // From here on useOwner() makes new snapshots show out of service. raiseProviderStateChange()
  // clears the flag on Ready or Connected.
  m_bShuttingDown = true;
  NUV_LOG(logger(), NUVLogLevel_Debug, "handleStartingShutdown end");
}

std::shared_ptr<PhoneInfoImpl> CC_DPService::createPhoneInfo(IDPDevice* device) {
  // Everything is copied out of the CTI device, so the record stays readable after that device is
  // gone; stop() reports the records after deleting the provider.
  auto info = std::make_shared<PhoneInfoImpl>();
  info->setModel(static_cast<int>(device->GetModelNumber()));
  info->setModelDescription(device->GetModelName());
  info->setName(device->GetDeviceName());
  info->setRemoteDevice(device->IsRemoteDevice());
  std::vector<std::string> dns;
  for (IDPLine* line : device->GetLines()) dns.push_back(line->GetDirectoryNumber());
  info->setLineDNs(dns);
  info->setServiceState(device->IsInService() ? ServiceStateType::eInService : ServiceStateType::eOutOfService);
  std::vector<std::shared_ptr<RemoteDestination>> destinations;
  for (auto& rd : device->GetRemoteDestinations())
    if (rd) destinations.push_back(RemoteDestination::create(rd->GetName(), rd->GetNumber()));
  info->setRemoteDestinations(destinations);
  return info;
}

void CC_DPService::setDeviceConfigVideoEnabled(const std::string& deviceName) {
  // Without a helper or a device name, m_bVideoConfigured keeps its previous value.
  if (m_pConfigHelper && !deviceName.empty())
    m_bVideoConfigured = m_pConfigHelper->isDPDeviceConfigVideoEnabled(deviceName);
}

// ---- provider events ----

void CC_DPService::OnProviderEventUpdated(IDPProvider* provider, int code) {
  // On closing, the order matters: the flag goes first, so snapshots made while the context reacts
  // show out of service, and the wrappers are released last, once the context has handled the
  // report.
  if (code == DP_EV_PROVIDER_CLOSING) handleStartingShutdown();
  if (DeskPhoneConnectionContext* c = context()) c->OnProviderEventUpdated(provider, code);
  if (code == DP_EV_PROVIDER_CLOSING) releaseStaleWrappers();
}

void CC_DPService::releaseStaleWrappers() {
  // The session's CTI devices and lines are deleted right after this report. The device and
  // line in use keep their wrappers (re-keyed when the line closes, re-bound on the next
  // login); any other wrapper would keep a pointer to a deleted object, so it is cut off now,
  // while its CTI object can still be read for the last snapshot.
  IDPLine* currentLine;
  IDPDevice* currentDevice;
  {
    ::Lock lock(&m_liveObjectsMutex);
    // Only the pointers are read under the lock. The releases below raise events, which should not
    // run with it held.
    currentLine = m_pCurrentLine;
    currentDevice = m_pCurrentDevice;
  }
  // Gathered first and released afterwards. With line A in use and wrappers for A, B and C, the
  // list holds B and C, and each release announces evDestroyed.
  std::vector<IDPLine*> lines;
  for (auto& line : m_lines->objects())
    if (line->getHandle() != currentLine) lines.push_back(line->getHandle());
  for (IDPLine* line : lines) m_lines->release(line);
  std::vector<IDPDevice*> devices;
  for (auto& device : m_devices->objects())
    if (device->getHandle() != currentDevice) devices.push_back(device->getHandle());
  for (IDPDevice* device : devices) m_devices->release(device);
}

void CC_DPService::OnDeviceEventUpdated(IDPDevice* device, int code) {
  DeskPhoneConnectionContext* c = context();
  // The context hears of the event first, so its own state is up to date when the checks below ask
  // it.
  if (c) c->OnDeviceEventUpdated(device, code);
  if (!device) return;
  // On these codes the record is built anew and replaces the old one, so a host still holding the
  // old pointer keeps a consistent earlier picture.
  if (code == 2001 || code == 2004 || code == 2009) {
    std::string paired;
    {
      std::lock_guard<std::mutex> g(m_settingsMutex);
      paired = m_strTAVRIConnectedDevice;
    }
    // Covers devices that turn up after setTavriConnectedDevice() was called, which its own loop
    // could not reach.
    device->SetTAVRIConnected(strcasecmp(device->GetDeviceName().c_str(), paired.c_str()) == 0);
    auto record = createPhoneInfo(device);
    bool existed;
    {
      ::Lock lock(&m_phoneInfosMutex);
      // Tested before the assignment, since operator[] adds the name. The first report of a device
      // thus gives eFound and later ones eUpdated.
      existed = m_phoneInfos.count(record->getName()) != 0;
      m_phoneInfos[record->getName()] = record;
    }
    raisePhoneEvent(existed ? PhoneEventType::eUpdated : PhoneEventType::eFound, record);
  }
  // Applies to the device in use while the session is ready; other devices just had their record
  // refreshed above.
  if (code == 2009 && m_bZarvoMode && c && isInService() && device == c->getDevice()) {
    const std::string number = c->getPreferredRDNumber();
    bool present = false;
    for (auto& rd : device->GetRemoteDestinations()) present = present || (rd && rd->GetNumber() == number);
    // If the preferred number is no longer among the device's destinations, the context is told
    // through a provider event, as if the provider itself had reported the change. With 1001
    // preferred and just 1002 on the device, present stays false and the event is sent.
    if (!present) {
      NUV_LOG(logger(), NUVLogLevel_Debug,
              "Deleting active remote destination " + c->getPreferredRDName() + ", " + number);
      c->OnProviderEventUpdated(m_pProvider.get(), DP_EV_PROVIDER_DEVICE_CONFIG_CHANGED_BY_SERVICE);
    }
  }
}

void CC_DPService::OnLineEventUpdated(IDPLine* line, int code) {
  if (DeskPhoneConnectionContext* c = context()) c->OnLineEventUpdated(line, code);
  if (!line) return;
  bool inUse;
  {
    ::Lock lock(&m_liveObjectsMutex);
    // The result is kept in a variable, so the lock is not held while events are raised below.
    inUse = line == m_pCurrentLine;
  }
  if (code == 3001) {
    IDPDevice* device = line->GetDevice();
    if (!device) return;
    std::shared_ptr<PhoneInfoImpl> copy;
    {
      ::Lock lock(&m_phoneInfosMutex);
      auto& stored = m_phoneInfos[device->GetDeviceName()];
      // Works on a copy and swaps it in, so records already handed to the host do not change under
      // it. The lock covers both steps, so no other update falls between them.
      copy = stored ? std::make_shared<PhoneInfoImpl>(stored.get()) : std::make_shared<PhoneInfoImpl>();
      std::vector<std::string> dns;
      for (IDPLine* l : device->GetLines()) dns.push_back(l->GetDirectoryNumber());
      copy->setLineDNs(dns);
      stored = copy;
    }
    raisePhoneEvent(PhoneEventType::eUpdated, copy);
  } else if (code == 3004 && inUse) {
    // Line and device are moved to null together. The same code on a line not in use has no effect
    // beyond the context.
    invalidateLiveObjects();
  } else if ((code == 3005 || code == 3006) && inUse) {
    auto wrapped = wrapLine(line);
    raiseLineEvent(code == 3005 ? CC_LineEventEnum::evCallForwardingChanged : CC_LineEventEnum::evCapabilitiesChanged,
                   wrapped, wrapped->getLineInfo());
  }
}

void CC_DPService::OnCallEventUpdated(IDPCall* call, int code) {
  if (!call) return;
  if (code == DP_EV_CALL_DESTROYED) {
    // The store's removal callback announces evDestroyed.
    m_calls->release(call);
    return;
  }
  std::shared_ptr<CC_DPCall> wrapped;
  if (code == DP_EV_CALL_CREATED) {
    // A call started by the host waits under the null handle for this CTI call.
    wrapped = wrapCall(nullptr);
    // Frees the null key for the next host-started call and files this wrapper under its CTI call,
    // where later events look for it.
    m_calls->changeHandle(nullptr, call);
    wrapped->setHandle(call);
  } else {
    wrapped = wrapCall(call);
  }
  // Codes without a case of their own count as state changes, and only those can lead to the
  // cleanup at the end.
  CC_CallEventEnum::CC_CallEvent event = CC_CallEventEnum::evStateChanged;
  switch (code) {
    case DP_EV_CALL_CREATED:
    case DP_EV_CALL_INITIATED:
    case DP_EV_CALL_SHARE_STATE:
    case DP_EV_CALL_MUTE_CHANGED: event = CC_CallEventEnum::evInfoChanged; break;
    case DP_EV_CALL_JOIN_FAILED:
    case DP_EV_CALL_TRANSFER_FAILED: event = CC_CallEventEnum::evConferenceParticipantInfoChanged; break;
    case DP_EV_CALL_VIDEO_AVAILABLE: event = CC_CallEventEnum::evVideoAvailable; break;
    case DP_EV_CALL_VIDEO_OFFERED: event = CC_CallEventEnum::evVideoOffered; break;
    case DP_EV_CALL_SHARE_GRANTED: event = CC_CallEventEnum::evShareGranted; break;
    case DP_EV_CALL_SHARE_DENIED: event = CC_CallEventEnum::evShareDenied; break;
    case DP_EV_CALL_SHARE_RELEASED: event = CC_CallEventEnum::evShareReleased; break;
    case DP_EV_CALL_SHARE_ASSIGNED: event = CC_CallEventEnum::evShareAssigned; break;
    case DP_EV_CALL_SHARE_ERROR: event = CC_CallEventEnum::evShareError; break;
    case DP_EV_CALL_RX_RESOLUTION:
      // Called directly on the reporting thread and before evInfoChanged, unlike
      // raiseVideoResolutionEvent(), which goes through the worker.
      wrapped->notifyVideoRenderObservers(true, false);
      event = CC_CallEventEnum::evInfoChanged;
      break;
    case DP_EV_CALL_TX_RESOLUTION:
      wrapped->notifyVideoRenderObservers(false, true);
      event = CC_CallEventEnum::evInfoChanged;
      break;
    case DP_EV_CALL_STARTED: event = CC_CallEventEnum::evCallStarted; break;
    default: break;
  }
  raiseCallEvent(event, wrapped, wrapped->getCallInfo());
  // Comes after the event, so observers see the disconnected state before the call goes. A mute
  // change on a disconnected call maps to evInfoChanged and does not trigger the destruction.
  if (event == CC_CallEventEnum::evStateChanged && call->GetState() == e_csDisconnected) {
    // The CTI call's destruction follows as 4041, which releases the wrapper.
    if (IDPLine* line = call->GetLine()) line->DestroyCall(call);
  }
}

void CC_DPService::raiseCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                                  std::shared_ptr<CC_CallInfo> info) {
  ::Lock lock(&m_notifyMutex);
  // The notify mutex is held across the callbacks and shared by the other raise methods, so
  // observers get one event at a time from this service. A slow observer delays the events of
  // other threads.
  notifyAll(m_ccObservers, [&](CC_Observer* o) { o->onCallEvent(event, call, info); });
}

void CC_DPService::raiseVideoResolutionEvent(std::shared_ptr<CC_DPCall> call, bool remote, bool preview) {
  // Queued, so the caller does not wait for the render observers.
  m_workerThread->enqueue(std::make_shared<VideoResolutionEventWorkItem>(std::move(call), remote, preview));
}

// ---- calls ----

std::vector<std::shared_ptr<CC_DPCall>> CC_DPService::getAllCalls() {
  std::vector<std::shared_ptr<CC_DPCall>> out;
  std::shared_ptr<CC_Device> device = getActiveDevice();
  std::shared_ptr<CC_DeviceInfo> info = device ? device->getDeviceInfo() : nullptr;
  // The calls come from a fresh device snapshot, so the list is empty without an active device,
  // during shutdown and while the device is out of service.
  if (!info) return out;
  for (auto& call : info->getCalls())
    if (auto dp = std::dynamic_pointer_cast<CC_DPCall>(call)) out.push_back(dp);
  return out;
}

std::shared_ptr<CC_DPCall> CC_DPService::getCall(unsigned int id) {
  // IDs are compared as unsigned values, so a call with ID -1 would match 4294967295.
  for (auto& call : getAllCalls())
    if (static_cast<unsigned int>(call->getID()) == id) return call;
  return nullptr;
}

std::shared_ptr<MediaCall> CC_DPService::getCall(void* handle) {
  // The pointer carries a call ID, not an address, and is not dereferenced: a handle of value 7
  // finds the call with ID 7. Bits beyond the width of unsigned int are dropped.
  return getCall(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle)));
}

void CC_DPService::onLocalResolutionChange(unsigned width, unsigned height) {
  NUV_LOG(logger(), NUVLogLevel_Debug,
          "onLocalResolutionChange(resolution=" + std::to_string(width) + "x" + std::to_string(height) + ")");
  for (auto& call : getAllCalls()) {
    CC_CallStreamInfo video = call->getStreamInfoByType(Video);
    // A stream ID of -1 or another type means the call has no video stream. Together with the next
    // test, this limits the size change to calls with a usable transmit side.
    if (video.getStreamId() == -1 || video.getStreamType() != Video) continue;
    if (video.getTxState() == MediaState::NONE || video.getTxState() == MediaState::ERRORSTATE) continue;
    NUV_LOG(logger(), NUVLogLevel_Debug, "Found matching call");
    call->onLocalResolutionChange(width, height);
  }
}

// ---- bandwidth questions ----

bool CC_DPService::getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call> call) {
  // Without a helper the answer is false. Otherwise the client is asked on every call; nothing is
  // remembered between calls.
  if (!m_pBandwidthHelper) {
    NUV_LOG(logger(), NUVLogLevel_Error, "No bandwidth helper set" + address(call.get()));
    return false;
  }
  NUV_LOG(logger(), NUVLogLevel_Debug, "Calling out to client to get policy");
  const bool policy = m_pBandwidthHelper->getClientTxFastAdaptationPolicy(call);
  NUV_LOG(logger(), NUVLogLevel_Debug, std::string("Got policy value of ") + (policy ? "1" : "0") + " from client");
  return policy;
}

Units<int, -1> CC_DPService::askBandwidth(std::shared_ptr<CC_Call> call, bool transmit) {
  if (!m_pBandwidthHelper) {
    NUV_LOG(logger(), NUVLogLevel_Error, "No bandwidth helper set" + address(call.get()));
    return Units<int, -1>();
  }
  NUV_LOG(logger(), NUVLogLevel_Debug, "Calling out to client to get bandwidth");
  // One path serves both directions. The client answers in kilobits, and the conversion happens
  // here, so both getters hand out bits per second.
  const int kbps = transmit ? m_pBandwidthHelper->getClientTxBandwidth(call) : m_pBandwidthHelper->getClientRxBandwidth(call);
  Units<int, -1> bps = kbpsToBps(kbps);
  NUV_LOG(logger(), NUVLogLevel_Debug, "Got bandwidth value of " + std::to_string(bps.value()) + " bps from client");
  return bps;
}

Units<int, -1> CC_DPService::getClientTxBandwidth(std::shared_ptr<CC_Call> call) { return askBandwidth(call, true); }
Units<int, -1> CC_DPService::getClientRxBandwidth(std::shared_ptr<CC_Call> call) { return askBandwidth(call, false); }

// ---- login reports ----

void CC_DPService::raiseLoginFailure(LoginErrorStatusEnum::LoginErrorStatus status) {
  NUV_LOGF(logger(), NUVLogLevel_Debug, "raiseLoginFailure(%d)", static_cast<int>(status));
  // Stored before the latch is released, because start() reads the error as soon as it wakes.
  m_eLoginError = status;
  m_inServiceLatch.countDown();
}

void CC_DPService::raiseProviderStateChange(ProviderStateEnum::ProviderState state) {
  std::shared_ptr<CC_DPLine> line;
  std::shared_ptr<CC_DPDevice> device;
  std::string deviceName;
  // Connected binds as Ready does. In other states device and line stay empty below, so only the
  // connection status is reported.
  if (state == ProviderStateEnum::Ready || state == ProviderStateEnum::Connected) {
    // Cleared before the wrappers are bound, since snapshots made during shutdown show out of
    // service.
    m_bShuttingDown = false;
    DeskPhoneConnectionContext* c = context();
    IDPDevice* ctiDevice = c ? c->getDevice() : nullptr;
    IDPLine* ctiLine = c ? c->getLine() : nullptr;
    if (ctiDevice && ctiLine) {
      ::Lock lock(&m_liveObjectsMutex);
      // Device and line change under one hold of the lock, so releaseStaleWrappers() cannot read a
      // pair from two sessions.
      device = setDevice(ctiDevice);
      line = setLine(ctiLine);
      deviceName = ctiDevice->GetDeviceName();
      {
        // Taken while the live-objects mutex is held. Code that holds the settings mutex must not
        // ask for the live-objects mutex, or the two could deadlock.
        std::lock_guard<std::mutex> g(m_settingsMutex);
        m_strActiveRDName = c->getPreferredRDName();
        m_strActiveRDNumber = c->getPreferredRDNumber();
      }
      // Must precede the latch release, because start() tests it on waking to tell success from
      // failure.
      m_bInService = true;
      // Asks for the current mute, video and share states on each binding, since the values known
      // from an earlier session may be out of date.
      if (ctiDevice->IsEnhancedYoxaDevice()) {
        for (auto type : {yoxa::AUDIO_MUTE, yoxa::VIDEO_MUTE, yoxa::VIDEO_DIRECTION, yoxa::VIDEO_RESOLUTION_QUERY,
                          yoxa::VIDEO_RESOLUTION_QUERY_LOCAL, yoxa::BFCP_SHARE_STATE})
          ctiDevice->SendYoxaRequest(type, -1, -1);
      }
    }
  }
  // The snapshots are made and sent after the live-objects mutex is released, so observers run
  // without it.
  if (line) raiseLineEvent(CC_LineEventEnum::evRegStateChanged, line, line->getLineInfo());
  if (device) {
    raiseDeviceEvent(CC_DeviceEventEnum::evConfigChanged, device, device->getDeviceInfo());
    raiseDeviceEvent(CC_DeviceEventEnum::evStateChanged, device, device->getDeviceInfo());
  }
  notifyConnectionStatus(state);
  // Released once observers know the status, so start() never returns 0 ahead of eReady.
  if (device && line) m_inServiceLatch.countDown();
  if (state == ProviderStateEnum::Ready) {
    NUV_LOG(logger(), NUVLogLevel_Debug, "Got cxn change to eReady");
    // The name is empty when nothing was bound above, and the earlier configuration value then
    // stands.
    setDeviceConfigVideoEnabled(deviceName);
    // The disabled policy keeps video off whatever the phone's configuration says.
    if (m_bVideoConfigured && m_videoPolicy != VideoPolicyEnum::disabled) {
      NUV_LOG(logger(), NUVLogLevel_Debug, "Device is video enabled in Config");
      m_bVideoEnabled = true;
      if (device) {
        // A second evConfigChanged with a new snapshot: the one sent above was made before video
        // was switched on and could not show it.
        if (auto info = device->getDeviceInfo()) raiseDeviceEvent(CC_DeviceEventEnum::evConfigChanged, device, info);
      }
    } else {
      NUV_LOG(logger(), NUVLogLevel_Debug, "Device is video disabled in Config");
    }
  }
}

bool CC_DPService::translateToConnectionStatus(int state, ConnectionStatusEnum::ConnectionStatus& out) {
  switch (state) {
    case ProviderStateEnum::Ready: out = ConnectionStatusEnum::eReady; return true;
    case ProviderStateEnum::Registering: out = ConnectionStatusEnum::eRegistering; return true;
    case ProviderStateEnum::AwaitingIpAddress: out = ConnectionStatusEnum::eAwaitingIpAddress; return true;
    case ProviderStateEnum::Idle: out = ConnectionStatusEnum::eIdle; return true;
    case ProviderStateEnum::RecoveryPending: out = ConnectionStatusEnum::eRecoveryPending; return true;
    case ProviderStateEnum::Connected: out = ConnectionStatusEnum::eConnectedButNoDeviceReady; return true;
    case ProviderStateEnum::ConnectionTerminated: out = ConnectionStatusEnum::eConnectionTerminated; return true;
    // The output stays unset here, so the caller must test the result. notifyConnectionStatus()
    // then returns, and the last known status remains.
    default:
      NUV_LOG(logger(), NUVLogLevel_Error, "Unrecognised ProviderState " + std::to_string(state));
      return false;
  }
}

void CC_DPService::notifyConnectionStatus(ProviderStateEnum::ProviderState state) {
  ConnectionStatusEnum::ConnectionStatus status;
  if (!translateToConnectionStatus(state, status)) return;
  // Stored before the observers are told, so one that calls getConnectionStatus() from its
  // callback gets the new value.
  m_eConnectionStatus = status;
  NUV_LOG(logger(), NUVLogLevel_Info, "dispatching ConnectionStatus Change " + ConnectionStatusEnum::toString(status));
  ::Lock lock(&m_notifyMutex);
  notifyAll(m_statusObservers, [&](ConnectionStatusObserver* o) { o->onConnectionStatusChange(status); });
}

void CC_DPService::raiseDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                                    std::shared_ptr<CC_DeviceInfo> info) {
  ::Lock lock(&m_notifyMutex);
  notifyAll(m_ccObservers, [&](CC_Observer* o) { o->onDeviceEvent(event, device, info); });
}

void CC_DPService::raiseLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                                  std::shared_ptr<CC_LineInfo> info) {
  ::Lock lock(&m_notifyMutex);
  notifyAll(m_ccObservers, [&](CC_Observer* o) { o->onLineEvent(event, line, info); });
}

void CC_DPService::raisePhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info) {
  // The log line copes with an empty record: it prints no name and a count of 0.
  NUV_LOG(logger(), NUVLogLevel_Info,
          "dispatching PhoneEvent " + PhoneEventType::toString(event) + ": " + (info ? info->getName() : "") +
              ", DNs=" + std::to_string(info ? info->getLineDNs().size() : 0));
  ::Lock lock(&m_notifyMutex);
  // Phone observers have their own registry but share the notify mutex, so phone events do not
  // overlap with call, line, device or status events from other threads.
  notifyAll(m_phoneObservers, [&](Phone_Observer* o) { o->onPhoneEvent(event, info); });
}

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
