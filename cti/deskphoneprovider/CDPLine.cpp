#include "cti/deskphoneprovider/CDPLine.h"

#include "cti/deskphoneprovider/CDPCall.h"
#include "cti/deskphoneprovider/CDPDevice.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/phonelog/Trace.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/OtherCallEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

CDPLine::CDPLine(CDPProvider* provider, CDPDevice* device, const std::string& strLineName,
                 const std::string& strSecondName, const LineInfo& lineInfo)
    : m_pProvider(provider),
      m_pDevice(device),
      m_strLineName(strLineName),
      m_strSecondName(strSecondName),
      m_nMaxNumberOfCalls(static_cast<unsigned>(lineInfo.maxNumberOfCalls)),
      m_strVoicemailPilotDN(lineInfo.vmPilotDN),
      m_nInstance(lineInfo.lineInstance) {
  dp_log(DP_LOG_DEBUG, "constructor for CDPLine=%p", static_cast<void*>(this));
  CVarAdapter name(strLineName), max(lineInfo.maxNumberOfCalls), vm(lineInfo.vmPilotDN);
  CFuncPI p1("strLineName", &name), p2("lineInfo.maxNumberOfCalls", &max), p3("lineInfo.vmPilotDN", &vm);
  Write(DP_LOG_DEBUG, "Line(): creating: ", &p1, &p2, &p3, nullptr);
  if (m_pProvider != nullptr) m_pProvider->AddValidDPEventHandler(this);
}

CDPLine::~CDPLine() {
  dp_log(DP_LOG_DEBUG, "destructor for CDPLine=%p", static_cast<void*>(this));
  if (m_pProvider != nullptr) m_pProvider->RemoveValidDPEventHandler(this);
  OutOfService(true);
  // Calls ended above but never destroyed by the desk-phone layer go with the line.
  std::set<CDPCall*> left;
  {
    Lock lock(&m_mutexCalls);
    left = m_allCalls;
  }
  for (CDPCall* call : left)
    if (m_pProvider != nullptr && m_pProvider->IsValidDPEventHandler(call)) call->SafeDelete();
  Lock lock(&m_mutexCalls);
  for (CDPCall* call : m_allCalls) call->DetachLine();
  m_allCalls.clear();
}

void CDPLine::AdoptCall(CDPCall* call) {
  Lock lock(&m_mutexCalls);
  m_allCalls.insert(call);
}

void CDPLine::ForgetCall(CDPCall* call) {
  Lock lock(&m_mutexCalls);
  m_allCalls.erase(call);
}

IDPDevice* CDPLine::GetDevice() { return m_pDevice; }

int CDPLine::SendRequest(Request& request) {
  if (m_pProvider == nullptr) return -1;
  return m_pProvider->SendRequest(request, this);
}

void CDPLine::SendEvent(int code) {
  CVarAdapter type(code);
  CFuncPI p("nType", &type);
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::SendEvent", &p);
  if (m_pProvider != nullptr) m_pProvider->SendEvent(this, code);
}

int CDPLine::Open() {
  CLogFunc trace(DP_LOG_INFO, "CDPLine::Open");
  if (m_bOpen) {
    dp_log(DP_LOG_WARNING, "Line::Open: Line is already open");
    return 0;
  }
  if (m_pDevice == nullptr || !m_pDevice->IsOpen()) {
    dp_log(DP_LOG_WARNING, "Line::Open: Device is not open yet");
    return -1;
  }
  LineOpenRequest request(m_pDevice->GetDeviceName(), m_strLineName, LineEventFilter::lineOpenFilter(), 0,
                          m_strSecondName);
  SendRequest(request);
  return 0;
}

int CDPLine::Close() {
  CLogFunc trace(DP_LOG_INFO, "CDPLine::Close");
  if (!m_bOpen) {
    dp_log(DP_LOG_WARNING, "Line::Close: Line is not open");
    return 0;
  }
  LineCloseRequest request(m_LineHandle);
  SendRequest(request);
  return 0;
}

void CDPLine::InService() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::InService");
  if (!m_bInService.exchange(true)) SendEvent(DP_EV_LINE_IN_SERVICE);
}

void CDPLine::OutOfService(bool bClose) {
  CVarAdapter c(bClose);
  CFuncPI p("bClose", &c);
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::OutOfService", &p);
  ResetCalls();
  if (m_bInService.exchange(false)) SendEvent(DP_EV_LINE_OUT_OF_SERVICE);
  if (bClose && m_bOpen.exchange(false)) SendEvent(DP_EV_LINE_CLOSED);
}

DPLineCapability* CDPLine::GetCapability() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::GetCapability");
  Lock lock(&m_mutexForward);
  m_capability.simu_canMakecall = m_bInService;
  m_capability.simu_canForwardToVoicemail = m_capability.simu_canForward && HasVoicemailPilotNumber();
  m_capability.simu_canDisableForward = IsForwarded();
  dp_log(DP_LOG_DEBUG,
         "CDPLine::GetCapability() : simu_canMakecall=%d, simu_canForward=%d, simu_canForwardToVoicemail=%d, "
         "simu_canDisableForward=%d",
         m_capability.simu_canMakecall, m_capability.simu_canForward, m_capability.simu_canForwardToVoicemail,
         m_capability.simu_canDisableForward);
  return &m_capability;
}

DPLineCapability CDPLine::CopyCapability() {
  Lock lock(&m_mutexForward);  // re-entrant: GetCapability takes it again to recompute
  return *GetCapability();
}

// --- forwarding

std::string CDPLine::GetForwardNumber() {
  Lock lock(&m_mutexForward);
  return m_strForwardNumber;
}

bool CDPLine::IsForwardedToVoicemail() {
  Lock lock(&m_mutexForward);
  CVarAdapter vm(m_strVoicemailPilotDN), fw(m_strForwardNumber);
  CFuncPI p1("m_strVoicemailPilotDN.c_str()", &vm), p2("m_strForwardNumber.c_str()", &fw);
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::IsForwardedToVoicemail", &p1, &p2);
  return HasVoicemailPilotNumber() && m_strForwardNumber == m_strVoicemailPilotDN;
}

int CDPLine::SetForward(const std::string& strForwardNumber) {
  CVarAdapter n(strForwardNumber);
  CFuncPI p("strForwardNumber.c_str()", &n);
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::SetForward", &p);
  Lock lock(&m_mutexForward);
  if (strForwardNumber == m_strForwardNumber || m_setForwardRequestSequenceNumber != -1) return -1;
  LineSetForwardRequest request;
  request.lineHandle = m_LineHandle;
  if (!strForwardNumber.empty()) request.forwardInfo.emplace_back(1, strForwardNumber);
  m_capability.simu_canForward = false;
  m_setForwardRequestSequenceNumber = SendRequest(request);
  if (m_setForwardRequestSequenceNumber == -1) {
    m_capability.simu_canForward = true;
    dp_log(DP_LOG_ERROR, "SendRequest() returned -1 for LineSetForwardRequest");
    return -1;
  }
  SendEvent(DP_EV_LINE_FORWARD_CAPABILITY);
  return 0;
}

int CDPLine::DisableForward() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::DisableForward");
  Lock lock(&m_mutexForward);
  if (m_setForwardRequestSequenceNumber != -1) return -1;
  LineSetForwardRequest request;
  request.lineHandle = m_LineHandle;
  request.forwardInfo.emplace_back(0, std::string());
  m_setForwardRequestSequenceNumber = SendRequest(request);
  if (m_setForwardRequestSequenceNumber == -1) return -1;
  m_capability.simu_canForward = false;
  SendEvent(DP_EV_LINE_FORWARD_CAPABILITY);
  return 0;
}

int CDPLine::CallForwardToVoicemail() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::CallForwardToVoicemail");
  if (!HasVoicemailPilotNumber()) return -1;
  return SetForward(m_strVoicemailPilotDN);
}

void CDPLine::ParseForwardInfo(const std::vector<ForwardInfo>& records) {
  // Without records the server said nothing about forwarding: keep the state.
  if (records.empty()) return;
  const ForwardInfo& first = records.front();
  if (first.forwardMode == 1) {
    m_bForwarded = true;
    m_strForwardNumber = first.forwardNumber;
    SendEvent(DP_EV_LINE_FORWARD_CHANGED);
  } else if (first.forwardMode == 0) {
    m_bForwarded = false;
    m_strForwardNumber.clear();
    SendEvent(DP_EV_LINE_FORWARD_CHANGED);
  } else {
    dp_log(DP_LOG_WARNING, "0 is NULL or FALSE!");
  }
}

void CDPLine::HandleResponse_LineSetForward(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleResponse_LineSetForward");
  Lock lock(&m_mutexForward);
  m_setForwardRequestSequenceNumber = -1;
  m_capability.simu_canForward = m_capability.serverCanForward;
}

void CDPLine::HandleEvent_LineForward(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleEvent_LineForward");
  LineForwardEvent event;
  CDPProvider::DecodeMessage(message, event);
  Lock lock(&m_mutexForward);
  m_capability.simu_canForward = m_capability.serverCanForward;
  ParseForwardInfo(event.forwardInfo);
}

void CDPLine::HandleResponse_Failure(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleResponse_Failure");
  FailureResponse failure;
  CDPProvider::DecodeMessage(message, failure);
  Lock lock(&m_mutexForward);
  if (failure.sequenceNumber != m_setForwardRequestSequenceNumber || failure.sequenceNumber == -1) return;
  dp_log(DP_LOG_DEBUG, "Failure corresponds to SetForwardRequest");
  m_setForwardRequestSequenceNumber = -1;
  m_capability.simu_canForward = m_capability.serverCanForward;
  SendEvent(DP_EV_LINE_FORWARD_CAPABILITY);
}

// --- open, close, information

void CDPLine::HandleResponse_LineOpen(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleResponse_LineOpen");
  LineOpenResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  m_LineHandle = resp.lineHandle;
  if (m_pProvider != nullptr) m_pProvider->RegisterLineHandle(m_LineHandle, this);
  if (!m_bOpen.exchange(true)) SendEvent(DP_EV_LINE_OPENED);
  LineGetInfoRequest info(m_LineHandle);
  SendRequest(info);
}

void CDPLine::HandleResponse_LineClose(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleResponse_LineClose");
  OutOfService(true);
  if (m_pProvider != nullptr) m_pProvider->UnregisterLineHandle(m_LineHandle);
}

void CDPLine::HandleResponse_LineGetInfo(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleResponse_LineGetInfo");
  LineGetInfoResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  {
    Lock lock(&m_mutexForward);
    m_capability.lineFlag1 = resp.opaqueFlag1;
    m_capability.lineFlag2 = resp.opaqueFlag2;
    m_capability.lineFlag3 = resp.opaqueFlag3;
    m_capability.lineFlag4 = resp.opaqueFlag4;
    m_capability.lineFlag5 = resp.opaqueFlag5;
    m_capability.serverCanForward = resp.canForward;
    m_capability.simu_canForward = m_capability.serverCanForward;
    ParseForwardInfo(resp.forwardInfo);
  }
  if (!resp.calls.empty())
    dp_log(DP_LOG_DEBUG, "%s has %d active calls and %d held calls", resp.lineName.c_str(), resp.activeCalls,
           resp.heldCalls);
  for (const CallHandle& handle : resp.calls) {
    CDPCall* call = FindCall(handle);
    if (call != nullptr)
      dp_log(DP_LOG_DEBUG, "LineGetInfoResponse: call was already known?");
    else
      call = new CDPCall(m_pProvider, this, GlobalCallHandle(0, 0), handle);
    EnterCall(handle, call);
  }
}

// --- calls

void CDPLine::EnterCall(const CallHandle& handle, CDPCall* call) {
  Lock lock(&m_mutexCalls);
  m_mapCall[handle] = call;
  m_nCallCount = static_cast<unsigned>(m_mapCall.size());
}

void CDPLine::MapCall(const CallHandle& handle, CDPCall* call) {
  Lock lock(&m_mutexCalls);
  m_mapCall[handle] = call;
}

void CDPLine::HandOff(CDPCall* call, int pduNum, std::string* message) {
  if (call == nullptr || !call->KeepAlive()) return;
  call->HandleMessage(pduNum, message);
  call->CancelKeepAlive();
}

CDPCall* CDPLine::FindCall(const CallHandle& handle) {
  Lock lock(&m_mutexCalls);
  auto it = m_mapCall.find(handle);
  if (it == m_mapCall.end()) return nullptr;
  if (m_pProvider == nullptr || !m_pProvider->IsValidDPEventHandler(it->second)) return nullptr;
  return it->second;
}

IDPCall* CDPLine::GetCall(int nCallID, E_CallIDType eIDType) {
  CVarAdapter id(nCallID), type(static_cast<int>(eIDType));
  CFuncPI p1("nCallID", &id), p2("eIDType", &type);
  CLogFunc trace(DP_LOG_INFO, "CDPLine::GetCall", &p1, &p2);
  Lock lock(&m_mutexCalls);
  for (auto& entry : m_mapCall)
    if (entry.second->GetCallID(eIDType) == nCallID) return entry.second;
  return nullptr;
}

std::vector<IDPCall*> CDPLine::GetCalls() {
  CLogFunc trace(DP_LOG_INFO, "CDPLine::GetCalls");
  Lock lock(&m_mutexCalls);
  std::vector<IDPCall*> out;
  for (auto& entry : m_mapCall)
    if (entry.second->GetState() != e_csDisconnected) out.push_back(entry.second);
  return out;
}

bool CDPLine::WithCalls(CallsAction* action) {
  CLogFunc trace(DP_LOG_INFO, "CDPLine::WithCalls");
  Lock lock(&m_mutexCalls);
  std::vector<IDPCall*> calls;
  for (auto& entry : m_mapCall)
    if (entry.second->GetState() != e_csDisconnected) calls.push_back(entry.second);
  if (action != nullptr) action->Execute(calls);
  return true;
}

bool CDPLine::CanCreateCall(bool bVideo) {
  CVarAdapter v(bVideo);
  CFuncPI p("bVideo", &v);
  CLogFunc trace(DP_LOG_INFO, "CDPLine::CanCreateCall", &p);
  if (!m_bOpen) {
    dp_log(DP_LOG_WARNING, "CanCreateCall: Line is not open");
    return false;
  }
  Lock lock(&m_mutexCalls);
  if (m_mapCall.size() >= m_nMaxNumberOfCalls) {
    dp_log(DP_LOG_WARNING, "CanCreateCall: Maximum number of calls reached");
    return false;
  }
  return true;
}

int CDPLine::CreateCall(bool bVideo) {
  CVarAdapter v(bVideo);
  CFuncPI p("bVideo", &v);
  CLogFunc trace(DP_LOG_INFO, "CDPLine::CreateCall", &p);
  if (m_pProvider == nullptr) return -1;
  ProviderAllocateGlobalCallHandleRequest request;
  // The answer is handled on the connection's reader thread and may come before SendRequest
  // returns: the id waits under the request's number before the request goes out.
  int id = -1;
  int number = -1;
  int seq = m_pProvider->SendRequest(request, this, [&](int n) {
    number = n;
    id = m_pProvider->NextCallId();
    Lock lock(&m_mutexCalls);
    m_mapPendingCall[n] = id;
  });
  if (seq == -1) {
    // Unsent, no answer will ever create the call: say so instead of handing out an id.
    Lock lock(&m_mutexCalls);
    m_mapPendingCall.erase(number);
    return -1;
  }
  return id;
}

void CDPLine::HandleResponse_ProviderAllocateGlobalCallHandle(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleResponse_ProviderAllocateGlobalCallHandle");
  ProviderAllocateGlobalCallHandleResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  int id = -1;
  {
    Lock lock(&m_mutexCalls);
    auto it = m_mapPendingCall.find(resp.sequenceNumber);
    if (it != m_mapPendingCall.end()) {
      id = it->second;
      m_mapPendingCall.erase(it);
    }
  }
  CDPCall* call = new CDPCall(m_pProvider, this, resp.globalCallHandle, resp.sequenceNumber, id);
  {
    Lock lock(&m_mutexCalls);
    m_mapGlobalCall[resp.globalCallHandle] = call;
  }
  HandOff(call, quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_RESPONSE, message);
}

void CDPLine::HandleEvent_LineNewCall(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleEvent_LineNewCall");
  NewCallEvent event;
  CDPProvider::DecodeMessage(message, event);
  if (event.bRemoteInUse || !event.takeUpCall) return;
  CDPCall* call = nullptr;
  {
    Lock lock(&m_mutexCalls);
    auto it = m_mapGlobalCall.find(event.globalCallHandle);
    if (it != m_mapGlobalCall.end()) {
      call = it->second;
      m_mapGlobalCall.erase(it);
    }
  }
  if (call == nullptr) {
    call = FindCall(event.callHandle);
    if (call != nullptr)
      dp_log(DP_LOG_DEBUG, "NewCallEvent: call was already known?");
    else
      call = new CDPCall(m_pProvider, this, event.globalCallHandle, event.callHandle);
  }
  EnterCall(event.callHandle, call);
  HandOff(call, quoz::LINE_NEW_CALL_EVENT, message);
}

void CDPLine::HandleEvent_LineExistingCall(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleEvent_LineExistingCall");
  ExistingCallEvent event;
  CDPProvider::DecodeMessage(message, event);
  if (!event.takeUpCall) return;
  CDPCall* call = FindCall(event.callHandle);
  if (call != nullptr)
    dp_log(DP_LOG_DEBUG, "ExistingCallEvent: call was already known?");
  else
    call = new CDPCall(m_pProvider, this, event.globalCallHandle, event.callHandle);
  EnterCall(event.callHandle, call);
  HandOff(call, quoz::LINE_EXISTING_CALL_EVENT, message);
}

void CDPLine::DelegateCallEvent(int pduNum, std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::DelegateCallEvent");
  CallHandle handle(0, 0);
  bool create = false;
  switch (pduNum) {
    case quoz::CALL_CLOSED_EVENT:
    case quoz::CALL_RING_EVENT:
    case quoz::CALL_PLAY_DTMF_COMPLETE_EVENT:
    case quoz::CALL_SECURITY_STATUS_UPDATE_EVENT: {
      CallEvent event;
      CDPProvider::DecodeMessage(message, event);
      handle = event.callHandle;
      break;
    }
    case quoz::CALL_STATE_CHANGED_EVENT: {
      CallStateChangedEvent event;
      CDPProvider::DecodeMessage(message, event);
      handle = event.callHandle;
      create = event.state == 10 || (event.state == 4 && event.bRemoteInUse);
      break;
    }
    case quoz::CALL_STATE_CHANGED_EVENT_V2: {
      CallStateChangedEvent_V2 event;
      CDPProvider::DecodeMessage(message, event);
      handle = event.callHandle;
      create = event.state == 10 || (event.state == 4 && event.bRemoteInUse);
      break;
    }
    case quoz::CALL_GLOBALCALLHANDLE_CHANGED_EVENT: {
      GlobalCallHandleChangedEvent event;
      CDPProvider::DecodeMessage(message, event);
      if (!event.bRemoteInUse) handle = event.callHandle;
      break;
    }
    case quoz::CALL_CONFERENCE_STATE_CHANGED_EVENT: {
      CallConferenceStateChangedEvent event;
      CDPProvider::DecodeMessage(message, event);
      if (!event.bRemoteInUse) handle = event.callHandle;
      break;
    }
    case quoz::CALL_PARTY_INFO_CHANGED_EVENT: {
      CallPartyInfoChangedEvent event;
      CDPProvider::DecodeMessage(message, event);
      if (!event.bRemoteInUse) handle = event.callHandle;
      break;
    }
    default:
      dp_log(DP_LOG_DEBUG, "Line: ignored");
      return;
  }
  if (create) {
    if (FindCall(handle) == nullptr)
      EnterCall(handle, new CDPCall(m_pProvider, this, GlobalCallHandle(0, 0), handle));
    else
      dp_log(DP_LOG_WARNING, "HandleMessage: call was already known?");
  }
  CDPCall* call = FindCall(handle);
  if (call == nullptr) {
    dp_log(DP_LOG_DEBUG, "Call handle not found");
    return;
  }
  HandOff(call, pduNum, message);
}

void CDPLine::DestroyCall(IDPCall* call) {
  CLogFunc trace(DP_LOG_INFO, "CDPLine::DestroyCall");
  if (call == nullptr) {
    dp_log(DP_LOG_WARNING, "pCall is NULL or FALSE!");
    return;
  }
  if (m_pProvider == nullptr) {
    dp_log(DP_LOG_WARNING, "m_pProvider is NULL or FALSE!");
    return;
  }
  CDPCall* dpCall = static_cast<CDPCall*>(call);
  m_pProvider->ForgetPendingRequestsOf(dpCall);
  {
    Lock lock(&m_mutexCalls);
    for (auto it = m_mapCall.begin(); it != m_mapCall.end();) {
      if (it->second == dpCall)
        it = m_mapCall.erase(it);
      else
        ++it;
    }
    for (auto it = m_mapGlobalCall.begin(); it != m_mapGlobalCall.end();) {
      if (it->second == dpCall)
        it = m_mapGlobalCall.erase(it);
      else
        ++it;
    }
    m_nCallCount = static_cast<unsigned>(m_mapCall.size());
  }
  if (dpCall->IsSendingEvent())
    dpCall->DeferDelete();
  else
    dpCall->SafeDelete();
}

void CDPLine::ResetCalls() {
  CLogFunc trace(DP_LOG_INFO, "CDPLine::ResetCalls");
  std::map<GlobalCallHandle, CDPCall*> waiting;
  {
    Lock lock(&m_mutexCalls);
    waiting.swap(m_mapGlobalCall);
  }
  for (auto& entry : waiting) entry.second->SafeDelete();
  Lock lock(&m_mutexCalls);
  dp_log(DP_LOG_DEBUG, "CDPLine::ResetCalls: before calling FakeEnded(), m_mapCall.size() = %d",
         static_cast<int>(m_mapCall.size()));
  std::map<CallHandle, CDPCall*> calls(m_mapCall);
  for (auto& entry : calls) {
    if (m_pProvider != nullptr && !m_pProvider->IsValidDPEventHandler(entry.second)) continue;
    entry.second->FakeEnded();
  }
  dp_log(DP_LOG_DEBUG, "CDPLine::ResetCalls: after calling FakeEnded(), m_mapCall.size() = %d",
         static_cast<int>(m_mapCall.size()));
  m_mapCall.clear();
  m_nCallCount = 0;
}

int CDPLine::GetNumActiveCalls() {
  Lock lock(&m_mutexActiveCalls);
  return m_nActiveCalls;
}

void CDPLine::HandleCallStateChange(IDPCall* call, E_CallState oldState, E_CallState newState) {
  if (call == nullptr) return;
  auto active = [](E_CallState s) { return s == e_csConnected || s == e_csHeld; };
  Lock lock(&m_mutexActiveCalls);
  if (active(oldState) && !active(newState)) --m_nActiveCalls;
  if (!active(oldState) && active(newState)) ++m_nActiveCalls;
  dp_log(DP_LOG_DEBUG,
         "CDPLine::HandleCallStateChange() : call=%d, oldState=%d, newState=%d, activeCalls=%u",
         call->GetCallID(e_cidLocal), oldState, newState, static_cast<unsigned>(m_nActiveCalls));
}

std::string CDPLine::GetDestinationNumber(int) {
  Lock lock(&m_mutexCalls);
  for (auto& entry : m_mapCall)
    if (entry.second->GetCallID(e_cidLocal) != -1) return entry.second->GetDestinationNumber();
  return std::string();
}

int CDPLine::StartMonitoring(const std::string& destinationNo, const std::string& deviceName, int callId,
                             int localCallId) {
  CDPCall* call = nullptr;
  {
    Lock lock(&m_mutexCalls);
    for (auto& entry : m_mapGlobalCall) {
      if (entry.second->GetCallID(e_cidLocal) == localCallId) {
        call = entry.second;
        break;
      }
    }
  }
  if (call == nullptr) return -1;
  GlobalCallHandle gch = call->GetGlobalCallHandle();
  LineHandle handle(gch.high, m_LineHandle.ID);
  LineCallStartMonitoringRequest request(handle, gch, m_strLineName, destinationNo, deviceName, callId, 1, 2);
  return SendRequest(request) == -1 ? -1 : 0;
}

void CDPLine::HandleMessage(int pduNum, std::string* message) {
  CVarAdapter num(pduNum);
  CFuncPI p("nPduNum", &num);
  CLogFunc trace(DP_LOG_DEBUG, "CDPLine::HandleMessage", &p);
  switch (pduNum) {
    case quoz::FAILURE_RESPONSE: HandleResponse_Failure(message); break;
    case quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_RESPONSE:
      HandleResponse_ProviderAllocateGlobalCallHandle(message);
      break;
    case quoz::LINE_OPEN_RESPONSE: HandleResponse_LineOpen(message); break;
    case quoz::LINE_CLOSE_RESPONSE: HandleResponse_LineClose(message); break;
    case quoz::LINE_GET_INFO_RESPONSE: HandleResponse_LineGetInfo(message); break;
    case quoz::LINE_NEW_CALL_EVENT: HandleEvent_LineNewCall(message); break;
    case quoz::LINE_EXISTING_CALL_EVENT: HandleEvent_LineExistingCall(message); break;
    case quoz::LINE_OUT_OF_SERVICE_EVENT: {
      CLogFunc t(DP_LOG_DEBUG, "CDPLine::HandleEvent_LineOutOfService");
      OutOfService(false);
      break;
    }
    case quoz::LINE_IN_SERVICE_EVENT: {
      CLogFunc t(DP_LOG_DEBUG, "CDPLine::HandleEvent_LineInService");
      InService();
      break;
    }
    case quoz::LINE_SET_FORWARD_RESPONSE: HandleResponse_LineSetForward(message); break;
    case quoz::LINE_FORWARD_EVENT: HandleEvent_LineForward(message); break;
    case quoz::LINE_CALL_START_MONITORING_RESPONSE: {
      CLogFunc t(DP_LOG_DEBUG, "CDPLine::HandleResponse_StartMonitoring");
      LineCallStartMonitoringResponse resp;
      CDPProvider::DecodeMessage(message, resp);
      break;
    }
    default:
      if (Message::getPduType(pduNum) == PDUTYPE_CallEvent) DelegateCallEvent(pduNum, message);
      break;
  }
}
