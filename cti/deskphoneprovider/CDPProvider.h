#pragma once
// CDPProvider: the client side of one CTI session. It owns the connection as its listener,
// logs in as soon as TCP is up (the password AES-encrypted under the KEY_ORVEX setting, the
// only secret on this plain-TCP link), settles the protocol version, answers the server's
// heartbeats and watches for silence, numbers every request and routes every answer and event
// to the object that waits for it, keeps the user's devices and their remote destinations,
// and reports everything as numbered events to its listeners (IDPProviderEvent).
//
// Threads: the connection's reader runs every handler and, synchronously, the listeners of
// the events the server causes; "CDPProvider_heartbeat" runs the silence watchdog and
// "CDPProvider_asyncLogout" every connection stop begun on the reader thread (stop joins the
// reader). Open, Close and the device operations come from the service's threads; Close and
// the destructor must not be called from a listener callback.
//
// Lock order: m_deviceMutex, then m_requestMutex, then m_validHandlersMutex. No provider lock
// is held while a handler or listener runs (discovery handlers hold m_deviceMutex while they
// create devices, as the devices register themselves). m_sessionMutex stands apart: a deferred
// stop holds it while the reader thread ends, so no listener may call Open().

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/Timer.h"
#include "cti/deskphoneprovider/DPEventHandler.h"
#include "cti/deskphoneprovider/DPListenerRegistry.h"
#include "cti/deskphoneprovider/ICtiConnection.h"
#include "cti/deskphoneprovider/IDPProvider.h"
#include "cti/deskphoneprovider/IDPProviderEvent.h"
#include "cti/protocolelement/CQUOZHandle.h"

class CDPDevice;
class CDPLine;
class IDPRemoteDestinationInfo;
class Message;
class Request;

class CDPProvider : public IDPProvider,
                    public DPEventHandler,
                    public ICtiConnectionListener {
 public:
  enum E_PState : int {
    e_psInit = 0,          // not opened, or closed; Open is allowed only here
    e_psConnecting = 1,    // TCP connect under way
    e_psConnected = 2,     // requests may be sent
    e_psDisconnected = 3,  // refused, failed or lost; waits for Close
  };

  /// The reason code of an open refused for invalid credentials.
  static constexpr int kInvalidCredentials = static_cast<int>(0x8CCC0060u);
  /// Pages of the device-information fetch, and the default watchdog: twice the server's
  /// heartbeat interval.
  static constexpr int kDeviceFetchPage = 20;
  static constexpr int kDefaultWatchdogMsPerSecond = 2000;
  /// More remote destinations than this in all make an activation remove one first.
  static constexpr int kMaxRemoteDestinationsBeforeReplace = 3;

  explicit CDPProvider(std::shared_ptr<ICtiConnection> connection);
  ~CDPProvider() override;
  CDPProvider(const CDPProvider&) = delete;
  CDPProvider& operator=(const CDPProvider&) = delete;

  // IDPProvider
  bool Init() override;
  void Uninit() override;
  int Open(const std::string& strIPAddress, std::shared_ptr<nuv::ecc::CredentialsHelper> credentials,
           std::shared_ptr<nuv::ecc::HttpSsoHelper> ssoHelper) override;
  int GetState() override { return m_ePState.load(); }
  IDPDevice* GetDevice(const std::string& strPhysicalDeviceIdentifier) override;
  std::vector<IDPDevice*> GetDevices() override;
  bool WithDevice(IDPDevice* device, DeviceAction* action) override;
  void Close() override;
  void AddListener(IDPProviderEvent* listener) override;
  void RemoveListener(IDPProviderEvent* listener) override;

  // DPEventHandler: the provider's own answers, provider events and heartbeats.
  void HandleMessage(int pduNum, std::string* message) override;

  // ICtiConnectionListener (reader thread)
  void onMessageReceived(int pduNum, const std::string& message) override;
  void onConnected() override;
  void onConnectFailed(bool stopping) override;
  void onDisconnected(bool stopping) override;

  /// Protocol version above 0xDFFFF.
  bool IsQuoz9() const { return m_quozProtocolVersion.load() > 0xDFFFF; }
  uint32_t GetProtocolVersion() const { return m_quozProtocolVersion.load(); }
  static std::string PDU_MessageName(int n);

  /// Raises an event to every listener; dropped while the provider is idle (e_psInit).
  void SendEvent(IDPBase* pObject, int nType);

  // Request matching and dispatch.
  /// The sequence number given to the request, or -1 when not connected or not sent (a
  /// failed send is handled as connection loss).
  int SendRequest(Request& msg, DPEventHandler* pObject);
  /// As above; `numbered` runs with the request's number before the request goes out, so that
  /// whatever the answer's handler looks up by that number exists even when the answer arrives
  /// before SendRequest returns.
  int SendRequest(Request& msg, DPEventHandler* pObject, const std::function<void(int)>& numbered);
  void DispatchMessage(int pduNum, std::string* message);
  static void DecodeMessage(std::string* message, Message& into);
  void AddValidDPEventHandler(DPEventHandler* handler);
  void RemoveValidDPEventHandler(DPEventHandler* handler);
  bool IsValidDPEventHandler(DPEventHandler* handler);
  bool EventHandlerKeepAlive(DPEventHandler* handler);
  void EventHandlerCancelKeepAlive(DPEventHandler* handler);
  /// Drops every pending request whose answer would go to `handler` (a call being destroyed).
  void ForgetPendingRequestsOf(DPEventHandler* handler);

  // Handle maps of open devices and lines (written by their open/close handlers).
  void RegisterDeviceHandle(const DeviceHandle& handle, CDPDevice* device);
  void UnregisterDeviceHandle(const DeviceHandle& handle);
  void RegisterLineHandle(const LineHandle& handle, CDPLine* line);
  void UnregisterLineHandle(const LineHandle& handle);
  void UnregisterLine(CDPLine* line);

  /// Local call identifiers shared by every line and call of the session: 1, 2, ...
  int NextCallId() { return ++m_nLastCallId; }

  // Remote destinations (called by the devices; the requests go out on the caller's thread).
  int GetRemoteDestinationCount();
  std::shared_ptr<IDPRemoteDestinationInfo> FindRemoteDestinationInfo(const std::string& number,
                                                                      std::string& deviceName);
  void AddRemoteDestination(const std::string& deviceName, const std::string& name,
                            const std::string& number, bool isActive);
  void UpdateRemoteDestination(const std::string& deviceName, const std::string& name,
                               const std::string& number, const std::string& newNumber, bool isActive);
  void RemoveRemoteDestination(const std::string& deviceName, const std::string& number, bool removeOnly);
  void SetActiveRemoteDestination(const std::string& deviceName, const std::string& name,
                                  const std::string& number);

  /// Re-arms the silence watchdog.
  void ResetHeartbeatTimer();
  /// For tests: milliseconds of silence per second of the server's heartbeat interval before
  /// the session counts as lost (default 2000: twice the interval).
  void SetWatchdogMsPerSecond(int ms) { m_watchdogMsPerSecond = ms; }
  /// For tests: the pending-request count.
  size_t PendingRequestCount();

 private:
  class HeartbeatTimeoutWorkItem;
  class DisconnectWorkItem;

  void OnEvent(IDPBase* pObject, int nType);
  void SendHeartbeat();
  void ScheduleDisconnect();
  /// Stops the connection if `session` is still the current one; false (and nothing stopped)
  /// when an Open() has started another since. A deferred stop must never end a later session.
  bool StopSession(unsigned session);
  void ConnectionEnded(const char* what, bool stopping, int event);
  void HandleResponse_ProviderOpen(std::string* message);
  void HandleEvent_ProviderOpenCompleted(std::string* message);
  void HandleFailureResponse(std::string* message);
  void DeliverResponse(int pduNum, std::string* message);
  // Devices and remote destinations.
  void HandleEvent_DeviceRegistered(std::string* message);
  void HandleEvent_DeviceUnregistered(std::string* message);
  void HandleEvent_ProviderUserChanged(std::string* message);
  void HandleEvent_ProviderDeviceLineInfo(std::string* message);
  void HandleEvent_ProviderDeviceRegisteredWithLineInfo(std::string* message);
  void HandleEvent_ProviderConfigurationChanged_V2(std::string* message);
  void HandleResponse_ProviderGetDeviceInfo(std::string* message);
  void HandleResponse_GetDeviceInfoFetch(std::string* message);
  void HandleResponse_RemoteDestinationChange(std::string* message);
  void HandleResponse_DeviceRemoveRemoteDestination(std::string* message);
  void DeviceBackInService(const std::string& name);
  void DeviceOutOfService(const std::string& name, bool close);
  void DeleteAllDevices();

  std::atomic<int> m_nLastCallId{0};
  std::atomic<uint32_t> m_quozProtocolVersion;
  std::shared_ptr<ICtiConnection> m_pCtiConnection;
  Timer m_heartbeatTimer;
  Timer m_asyncLogoutTimer;
  std::mutex m_sessionMutex;            // orders Open's start against deferred stops
  std::atomic<unsigned> m_session{0};   // counts Open() calls; deferred stops carry theirs
  std::string m_strIPAddress;
  std::shared_ptr<nuv::ecc::CredentialsHelper> m_pCredentialsHelper;
  std::shared_ptr<nuv::ecc::HttpSsoHelper> m_pHttpSsoHelper;
  std::atomic<int> m_ePState{e_psInit};
  DPListenerRegistry m_listeners;
  int m_deviceInfoHandle = 0;  // reader thread only
  Mutex m_requestMutex;
  std::map<int32_t, DPEventHandler*> m_pendingRequests;
  int m_sequenceNumber = 0;
  Mutex m_deviceMutex;
  std::map<std::string, CDPDevice*> m_devices;
  // Written and read on the reader thread; Close clears them once that thread has stopped.
  std::map<DeviceHandle, CDPDevice*> m_devicesByHandle;
  std::map<LineHandle, CDPLine*> m_linesByHandle;
  std::atomic<int> m_heartbeatIntervalS{-1};
  std::atomic<int> m_watchdogMsPerSecond{kDefaultWatchdogMsPerSecond};
  std::atomic<bool> m_bIgnoreMessages{false};
  std::mutex m_pendingRdMutex;  // the pending remote destination and m_bRemoveOnly
  std::string m_pendingRdDevice, m_pendingRdName, m_pendingRdNumber;
  bool m_bRemoveOnly = false;
  Mutex m_validHandlersMutex;
  std::map<DPEventHandler*, int> m_validHandlers;
};
