// CDPCall: the operations the desk-phone layer performs on a call, and the answers that
// complete them. Each builds one request and returns at once: 0 when it was sent, -1 when it
// was refused or could not be sent.

#include "cti/deskphoneprovider/CDPCall.h"
#include "cti/deskphoneprovider/CDPLine.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/phonelog/Trace.h"
#include "cti/quozpdu/CallRequests.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

namespace {

/// Sent -> 0, not sent -> -1.
int sent(int sequenceNumber) { return sequenceNumber == -1 ? -1 : 0; }

void warnNoLine() { dp_log(DP_LOG_WARNING, " m_pLine is NULL or FALSE!"); }

}  // namespace

int CDPCall::Connect(const std::string& strDestinationAddress) {
  CVarAdapter d(strDestinationAddress);
  CFuncPI p("strDestinationAddress.c_str()", &d);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Connect", &p);
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallHandle ch = GetCallHandle();
  if (ch.ID != 0 || m_eState != e_csIdle) {
    dp_log(DP_LOG_ERROR, "Connect: Call %x at 0x%p is not e_csIdle, state is %d", static_cast<unsigned>(ch.ID),
           static_cast<void*>(this), static_cast<int>(m_eState.load()));
    return -1;
  }
  m_bLocallyInitiated = true;
  SetCalledParticipant("", strDestinationAddress, true, true);
  SetCallingParticipant("", line->GetDirectoryNumber(), true, true);
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_strConnectAddress = strDestinationAddress;
  }
  GlobalCallHandle gch = GetGlobalCallHandle();
  LineCallInitiateRequest request(line->GetLineHandle(), gch, line->GetDirectoryNumber(), strDestinationAddress,
                                  {}, "", 0, 1);
  int seq = SendRequest(request);
  dp_log(DP_LOG_DEBUG, "Call to %s, call id %x, gcid=%x", strDestinationAddress.c_str(),
         static_cast<unsigned>(ch.ID), static_cast<unsigned>(gch.ID));
  return sent(seq);
}

void CDPCall::HandleResponse_LineCallInitiate(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleResponse_LineCallInitiate");
  LineCallInitiateResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_CallHandle = resp.callHandle;
  }
  CDPLine* line = m_pLine;
  if (line != nullptr) line->MapCall(resp.callHandle, this);
  SendEvent(DP_EV_CALL_INITIATED);
}

int CDPCall::OverlapDialing(const std::string& strDigits) {
  CVarAdapter d(strDigits);
  CFuncPI p("strDigits.c_str()", &d);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::OverlapDialing", &p);
  if (m_eState == e_csConnected) return -1;
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallDialRequest request;
  request.lineHandle = line->GetLineHandle();
  request.callHandle = GetCallHandle();
  request.digits = StripDigitString(strDigits);
  return sent(SendRequest(request));
}

int CDPCall::Accept() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Accept");
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallAcceptRequest request(line->GetLineHandle(), GetCallHandle(), "", 0);
  return sent(SendRequest(request));
}

int CDPCall::Answer(bool bVideo) {
  CVarAdapter v(bVideo);
  CFuncPI p("bVideo", &v);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Answer", &p);
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallAnswerRequest request(line->GetLineHandle(), GetCallHandle(), "", 0);
  return sent(SendRequest(request));
}

int CDPCall::Disconnect() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Disconnect");
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallDisconnectRequest request;
  request.lineHandle = line->GetLineHandle();
  request.callHandle = GetCallHandle();
  return sent(SendRequest(request));
}

int CDPCall::Hold() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Hold");
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallHoldRequest request;
  request.lineHandle = line->GetLineHandle();
  request.callHandle = GetCallHandle();
  return sent(SendRequest(request));
}

int CDPCall::Retrieve() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Retrieve");
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallRetrieveRequest request;
  request.lineHandle = line->GetLineHandle();
  request.callHandle = GetCallHandle();
  return sent(SendRequest(request));
}

int CDPCall::SendRedirect(const std::string& destination, int second, int third) {
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CallRedirectRequest request(line->GetLineHandle(), GetCallHandle(), destination, false, 0, second, third, "", "",
                              0, "", "", 1, {});
  return sent(SendRequest(request));
}

int CDPCall::Divert(const std::string& strDestinationAddress) {
  CVarAdapter d(strDestinationAddress);
  CFuncPI p("strDestinationAddress.c_str()", &d);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Divert", &p);
  return SendRedirect(strDestinationAddress, 0, 0);
}

int CDPCall::BlindTransfer(const std::string& strDestinationAddress) {
  CVarAdapter d(strDestinationAddress);
  CFuncPI p("strDestinationAddress.c_str()", &d);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::BlindTransfer", &p);
  return SendRedirect(strDestinationAddress, 1, 1);
}

int CDPCall::IDivert() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::IDivert");
  CDPLine* line = m_pLine;
  if (line == nullptr || !line->HasVoicemailPilotNumber()) return -1;
  return Divert(line->GetVoicemailPilotNumber());
}

int CDPCall::DialVoicemail() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::DialVoicemail");
  CDPLine* line = m_pLine;
  if (line == nullptr || !line->HasVoicemailPilotNumber()) return -1;
  return Connect(line->GetVoicemailPilotNumber());
}

int CDPCall::Join(IDPCall* pOtherCall) {
  CVarAdapter o(static_cast<const void*>(pOtherCall));
  CFuncPI p("pOtherCall", &o);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Join", &p);
  if (pOtherCall == nullptr) {
    dp_log(DP_LOG_WARNING, " pOtherCall is NULL or FALSE!");
    return -1;
  }
  CDPCall* other = static_cast<CDPCall*>(pOtherCall);
  CDPLine* myLine = m_pLine;
  CDPLine* otherLine = other->m_pLine;
  if (myLine == nullptr || otherLine == nullptr) {
    warnNoLine();
    return -1;
  }
  CallHandle mine = GetCallHandle(), theirs = other->GetCallHandle();
  CallJoinRequest request = (m_eState == e_csHeld && other->GetState() == e_csConnected)
                                ? CallJoinRequest(myLine->GetLineHandle(), mine, {theirs})
                                : CallJoinRequest(otherLine->GetLineHandle(), theirs, {mine});
  int seq = SendRequest(request);
  m_joinRequestSequenceNumber = seq;
  dp_log(DP_LOG_DEBUG, " this call id %x, gcid=%x, other call id %x, gcid=%x", static_cast<unsigned>(mine.ID),
         static_cast<unsigned>(GetGlobalCallHandle().ID), static_cast<unsigned>(theirs.ID),
         static_cast<unsigned>(other->GetGlobalCallHandle().ID));
  return sent(seq);
}

int CDPCall::Conference(IDPCall* pConsultCall) {
  CVarAdapter o(static_cast<const void*>(pConsultCall));
  CFuncPI p("pConsultCall", &o);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Conference", &p);
  return Join(pConsultCall);
}

int CDPCall::Transfer(IDPCall* pConsultCall) {
  CVarAdapter o(static_cast<const void*>(pConsultCall));
  CFuncPI p("pConsultCall", &o);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Transfer", &p);
  if (pConsultCall == nullptr) {
    dp_log(DP_LOG_WARNING, " pConsultCall is NULL or FALSE!");
    return -1;
  }
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  CDPCall* consult = static_cast<CDPCall*>(pConsultCall);
  CallDirectTransferRequest request(line->GetLineHandle(), GetCallHandle(), consult->GetCallHandle());
  int seq = SendRequest(request);
  m_transferRequestSequenceNumber = seq;
  dp_log(DP_LOG_DEBUG, "call id %x, gcid=%x", static_cast<unsigned>(GetCallHandle().ID),
         static_cast<unsigned>(consult->GetGlobalCallHandle().ID));
  return sent(seq);
}

int CDPCall::Consult(IDPCall* pConsultCall, const std::string& strDestinationAddress, bool bTransfer) {
  CVarAdapter o(static_cast<const void*>(pConsultCall)), d(strDestinationAddress), t(bTransfer);
  CFuncPI p1("pConsultCall", &o), p2("strDestinationAddress.c_str()", &d), p3("bTransfer", &t);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Consult", &p1, &p2, &p3);
  if (pConsultCall == nullptr) {
    dp_log(DP_LOG_WARNING, " pConsultCall is NULL or FALSE!");
    return -1;
  }
  if (m_eState != e_csHeld) Hold();
  pConsultCall->Connect(strDestinationAddress);
  CDPCall* consult = static_cast<CDPCall*>(pConsultCall);
  dp_log(DP_LOG_DEBUG, "%s setup to %s, call id %x, gcid=%x", bTransfer ? "Xfer" : "Conf",
         strDestinationAddress.c_str(), static_cast<unsigned>(GetCallHandle().ID),
         static_cast<unsigned>(consult->GetGlobalCallHandle().ID));
  return 0;
}

int CDPCall::BlindConference(const std::string& strDestinationAddress) {
  CVarAdapter d(strDestinationAddress);
  CFuncPI p("strDestinationAddress.c_str()", &d);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::BlindConference", &p);
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_strBlindConfDestination = strDestinationAddress;
  }
  ProviderAllocateGlobalCallHandleRequest request;
  int seq = SendRequest(request);
  if (seq == -1) {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_strBlindConfDestination.clear();
  }
  return sent(seq);
}

void CDPCall::HandleResponse_ProviderAllocateGlobalCallHandle(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleResponse_ProviderAllocateGlobalCallHandle");
  ProviderAllocateGlobalCallHandleResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  std::string destination;
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    destination.swap(m_strBlindConfDestination);
  }
  if (destination.empty()) {
    SendEvent(DP_EV_CALL_CREATED);
    return;
  }
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return;
  }
  CallBlindConferenceRequest request(line->GetLineHandle(), GetCallHandle(), resp.globalCallHandle,
                                     line->GetDirectoryNumber(), destination, {});
  SendRequest(request);
  dp_log(DP_LOG_DEBUG, "BlindConference to %s, call id %x, gcid=%x", destination.c_str(),
         static_cast<unsigned>(GetCallHandle().ID), static_cast<unsigned>(resp.globalCallHandle.ID));
}

int CDPCall::Park(int nParkType, const std::string& strParkDN) {
  CVarAdapter t(nParkType), d(strParkDN);
  CFuncPI p1("nParkType", &t), p2("strParkDN.c_str()", &d);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::Park", &p1, &p2);
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return -1;
  }
  // Only the plain park (type 0) exists on the server; anything else is refused.
  if (nParkType != 0) return -1;
  CallParkRequest request(line->GetLineHandle(), GetCallHandle(), 0, "");
  return sent(SendRequest(request));
}

void CDPCall::HandleResponse_CallPark(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleResponse_CallPark");
  CallParkResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_strParkedAt = resp.parkedAt;
    m_strParkedAtPartition = resp.parkedAtPartition;
  }
  if (m_eState == e_csParked) return;
  SetCallState(e_csParked);
  SendEvent(DP_EV_CALL_PARKED);
}

int CDPCall::SendDTMF(const std::string& strDigits) {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::SendDTMF(...)");
  if (m_eState != e_csConnected) return -1;
  Lock lock(&m_mutexDtmf);
  bool queued = m_bDtmfInProgress;
  SendDtmf(strDigits);
  // Digits that wait for the outstanding request count as accepted.
  return queued || m_bDtmfInProgress ? 0 : -1;
}

void CDPCall::SendDtmf(const std::string& strDigits) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::SendDtmf(...)");
  if (m_bDtmfInProgress) {
    m_strPendingDtmf += strDigits;
    return;
  }
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return;
  }
  std::vector<int32_t> codes;
  for (char c : strDigits) {
    if (c >= '0' && c <= '9')
      codes.push_back(c - '0');
    else if (c >= 'A' && c <= 'D')
      codes.push_back(10 + (c - 'A'));
    else if (c == '*')
      codes.push_back(14);
    else if (c == '#')
      codes.push_back(15);
  }
  m_bDtmfInProgress = true;
  dp_log(DP_LOG_DEBUG, "CallPlayDtmfRequest");
  CallPlayDtmfRequest request(line->GetLineHandle(), GetCallHandle(), codes, 200);
  m_dtmfRequestSequenceNumber = SendRequest(request);
  // Unsent, no completion will ever come: do not let later digits wait for it.
  if (m_dtmfRequestSequenceNumber == -1) m_bDtmfInProgress = false;
}

void CDPCall::HandleEvent_CallPlayDTMFComplete(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallPlayDTMFComplete");
  Lock lock(&m_mutexDtmf);
  m_bDtmfInProgress = false;
  m_dtmfRequestSequenceNumber = -1;
  if (!m_strPendingDtmf.empty()) {
    std::string pending;
    pending.swap(m_strPendingDtmf);
    SendDtmf(pending);
  }
}

void CDPCall::HandleResponse_Failure(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleResponse_Failure");
  FailureResponse failure;
  CDPProvider::DecodeMessage(message, failure);
  int seq = failure.sequenceNumber;
  if (seq == -1) return;
  {
    Lock lock(&m_mutexDtmf);
    if (seq == m_dtmfRequestSequenceNumber) {
      // A refused DTMF request gets no completion: clear its mark and send what waits.
      m_bDtmfInProgress = false;
      m_dtmfRequestSequenceNumber = -1;
      if (!m_strPendingDtmf.empty()) {
        std::string pending;
        pending.swap(m_strPendingDtmf);
        SendDtmf(pending);
      }
      return;
    }
  }
  int expected = seq;
  if (m_joinRequestSequenceNumber.compare_exchange_strong(expected, -1)) {
    dp_log(DP_LOG_DEBUG, "Failure corresponds to m_joinRequestSequenceNumber");
    SendEvent(DP_EV_CALL_JOIN_FAILED);
    return;
  }
  expected = seq;
  if (m_transferRequestSequenceNumber.compare_exchange_strong(expected, -1)) {
    dp_log(DP_LOG_DEBUG, "Failure corresponds to m_transferRequestSequenceNumber");
    SendEvent(DP_EV_CALL_TRANSFER_FAILED);
  }
}

bool CDPCall::StartMonitoring(std::string destinationNo, std::string deviceName, int callId) {
  CVarAdapter d(destinationNo), n(deviceName), c(callId);
  CFuncPI p1("destinationNo.c_str()", &d), p2("deviceName.c_str()", &n), p3("callId", &c);
  CLogFunc trace(DP_LOG_INFO, "CDPCall::StartMonitoring: ", &p1, &p2, &p3);
  CDPLine* line = m_pLine;
  if (line == nullptr) {
    warnNoLine();
    return false;
  }
  return line->StartMonitoring(destinationNo, deviceName, callId, m_nLocalCallID) == 0;
}
