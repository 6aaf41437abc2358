// CDPCall: data, state machine, participants and the events the server causes.

#include "cti/deskphoneprovider/CDPCall.h"

#include "cti/deskphoneprovider/CDPLine.h"
#include "cti/deskphoneprovider/CDPParticipant.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/ConvertString.h"
#include "cti/phonelog/Trace.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/OtherCallEvents.h"
#include "cti/quozpdu/Responses.h"
#include "media/src/media/model/millisecondClock.h"

namespace {

// Indexed by the value that FailureCauseOf returns, so the order has to match the e_fc values.
// Entry 0 is empty because it means "no failure".
constexpr const char* kFailureCauseNames[] = {"",
                                              "USER_NOT_ANSWERING",
                                              "CALL_REJECTED",
                                              "BAD_PHONE_NUMBER",
                                              "USER_BUSY",
                                              "OUT_OF_SERVICE_TEMPORARY",
                                              "OUT_OF_SERVICE_FATAL",
                                              "UNKNOWN"};

}  // namespace

// For a call whose handles are already known. There is no request to match it with, hence the
// sequence number -1, and its local ID comes from the provider, or is -1 without one.
CDPCall::CDPCall(CDPProvider* provider, CDPLine* line, const GlobalCallHandle& gch, const CallHandle& ch)
    : m_pProvider(provider), m_pLine(line), m_GlobalCallHandle(gch), m_CallHandle(ch) {
  m_nRequestSequenceNumber = -1;
  m_eVideoDirection = CC_SDP_DIRECTION_NO_PREFERENCE;
  dp_log(DP_LOG_DEBUG, "CDPCall constructor 1: this = %p, pLine = %p", static_cast<void*>(this),
         static_cast<void*>(line));
  m_nLocalCallID = m_pProvider != nullptr ? m_pProvider->NextCallId() : -1;
  Init();
}

// For a call known by a request's sequence number and a given local ID. The call handle stays 0,0
// until an event such as HandleEvent_LineNewCall supplies the real one.
CDPCall::CDPCall(CDPProvider* provider, CDPLine* line, const GlobalCallHandle& gch, int nRequestSequenceNumber,
                 int nLocalCallID)
    : m_pProvider(provider), m_pLine(line), m_GlobalCallHandle(gch), m_CallHandle(0, 0) {
  m_nRequestSequenceNumber = nRequestSequenceNumber;
  m_nLocalCallID = nLocalCallID;
  m_eVideoDirection = CC_SDP_DIRECTION_INACTIVE;
  dp_log(DP_LOG_DEBUG, "CDPCall constructor 2: this = %p, pLine = %p", static_cast<void*>(this),
         static_cast<void*>(line));
  Init();
}

// Shared end of both constructors. It hands `this` to the line and the provider, so it has to run
// after the fields have been set; the destructor undoes both steps.
void CDPCall::Init() {
  if (m_pLine != nullptr) m_pLine->AdoptCall(this);
  if (m_pProvider != nullptr) m_pProvider->AddValidDPEventHandler(this);
}

CDPCall::~CDPCall() {
  {
    // The scope releases the lock before the calls below, which go out to the line, the provider
    // and its listeners.
    Lock lock(&m_mutexParticipants);
    m_mapParticipants.clear();
  }
  // The order matters from here: the state change and the last event still need the line and the
  // provider, so the call is taken off their books afterwards. If the call is already
  // disconnected, SetCallState does nothing.
  SetCallState(e_csDisconnected);
  SendEvent(DP_EV_CALL_DESTROYED);
  if (m_pProvider != nullptr) m_pProvider->RemoveValidDPEventHandler(this);
  if (m_pLine != nullptr) m_pLine->ForgetCall(this);
}

// --- identity and queries

IDPLine* CDPCall::GetLine() { return m_pLine; }

GlobalCallHandle CDPCall::GetGlobalCallHandle() {
  // m_handleMutex guards both handles, the connect address and the park fields. It is a plain
  // std::mutex, so code that holds it must read the members directly: calling this getter there
  // would deadlock.
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_GlobalCallHandle;
}

CallHandle CDPCall::GetCallHandle() {
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_CallHandle;
}

// Two of the four IDs are plain members; the handles go through their locking getters because
// server events may replace them during the call. An unknown type gives -1.
int CDPCall::GetCallID(E_CallIDType eIDType) {
  switch (eIDType) {
    case e_cidLocal: return m_nLocalCallID;
    case e_cidRequest: return m_nRequestSequenceNumber;
    case e_cidGlobalCallHandle: return GetGlobalCallHandle().ID;
    case e_cidCallHandle: return GetCallHandle().ID;
  }
  return -1;
}

std::string CDPCall::GetLineNumber() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::GetLineNumber");
  return m_pLine != nullptr ? m_pLine->GetDirectoryNumber() : std::string();
}

// Returns a shared pointer, so the participant stays valid for the caller even if it is removed
// from the map right afterwards. An unknown number gives null.
std::shared_ptr<IDPParticipant> CDPCall::FindParticipant(const std::string& strNumber) {
  Lock lock(&m_mutexParticipants);
  auto it = m_mapParticipants.find(strNumber);
  if (it == m_mapParticipants.end()) return nullptr;
  return it->second;
}

// Holds the lock while reading the number and through the lookup, so the two belong together.
// FindParticipant takes the same lock again, as do other methods here, so m_mutexParticipants has
// to be re-entrant.
std::shared_ptr<IDPParticipant> CDPCall::GetCallingParticipant() {
  Lock lock(&m_mutexParticipants);
  return FindParticipant(m_strCallingNumber);
}

std::shared_ptr<IDPParticipant> CDPCall::GetCalledParticipant() {
  Lock lock(&m_mutexParticipants);
  return FindParticipant(m_strCalledNumber);
}

// A copy of the map's values: the caller can go through it without the lock, but later joins and
// departures do not show up in it.
std::vector<std::shared_ptr<IDPParticipant>> CDPCall::GetParticipants() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::GetParticipants");
  Lock lock(&m_mutexParticipants);
  std::vector<std::shared_ptr<IDPParticipant>> out;
  for (auto& entry : m_mapParticipants) out.push_back(entry.second);
  return out;
}

// The calling and the called party make two entries at most, so a third one means a conference.
bool CDPCall::IsConference() {
  Lock lock(&m_mutexParticipants);
  return m_mapParticipants.size() > 2;
}

bool CDPCall::IsOutgoingCall() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::IsOutgoingCall");
  return m_bOutgoing;
}

bool CDPCall::isLocallyInitiated() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::isLocallyInitiated");
  return m_bLocallyInitiated;
}

// The other end as seen from this line: the called party of an outgoing call, the calling party of
// an incoming one. Empty while that party is not known.
std::string CDPCall::GetDestinationNumber() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::GetDestinationNumber");
  auto party = IsOutgoingCall() ? GetCalledParticipant() : GetCallingParticipant();
  return party ? party->GetNumber() : std::string();
}

std::string CDPCall::GetLastDestinationNumber() {
  Lock lock(&m_mutexParticipants);
  return m_strLastDestination;
}

std::string CDPCall::GetConnectAddress() {
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_strConnectAddress;
}

std::string CDPCall::GetParkedAt() {
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_strParkedAt;
}

std::string CDPCall::GetParkedAtPartition() {
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_strParkedAtPartition;
}

// The stored flag does not count in these three states, where this phone has no media of the call.
// The state is copied first so that all three comparisons see the same value.
bool CDPCall::IsMediaStateAvailable() {
  E_CallState s = m_eState;
  if (s == e_csDisconnected || s == e_csRemoteInUse || s == e_csRemoteHeld) return false;
  return m_bMediaStateAvailable;
}

// Whole seconds since the call was first connected, holds included. It is -1 if that has not
// happened yet, which SetCallState relies on. With a start at 1000 and an end at 1065 the result
// is 65 and no longer grows; a clock that was set back gives 0.
int CDPCall::GetDuration() {
  time_t start = m_tStartTime;
  if (start == 0) return -1;
  time_t end = m_tEndTime;
  if (end == 0) end = time(nullptr);
  return end > start ? static_cast<int>(end - start) : 0;
}

// Milliseconds since the call last entered the connected state, unlike GetDuration: holding the
// call sets the clock to 0 and resuming starts it again.
int CDPCall::GetConnectedDuration() {
  uint32_t since = m_nConnectedClock;
  if (since == 0) return 0;
  return static_cast<int>(nuv::ecc::millisecondClock() - since);
}

// Derives from the current state what the user may do. The result points into this object, so the
// caller must not free it, and the next call of this method overwrites it.
DPCallCapability* CDPCall::GetCapability() {
  CLogFunc trace(DP_LOG_INFO, "CDPCall::GetCapability");
  DPCallCapability c;
  bool pilot = m_pLine != nullptr && m_pLine->HasVoicemailPilotNumber();
  // Set before the switch, so it applies in all states. States without a case, such as offered or
  // disconnected, offer nothing but this.
  c.simu_canDialVoicemail = pilot;
  switch (GetState()) {
    case e_csIdle:
    case e_csOffHook:
    case e_csDialing:
      c.simu_canEnd = true;
      c.simu_canOverlapDial = true;
      break;
    case e_csProceeding:
    case e_csFailed: c.simu_canEnd = true; break;
    case e_csRingOut:
      c.simu_canEnd = true;
      c.simu_canTransfer = true;
      break;
    case e_csRingIn:
      c.simu_canAnswer = true;
      c.simu_canSendToMobile = true;
      c.simu_canIDivert = pilot;
      break;
    case e_csConnected:
      c.simu_canEnd = c.simu_canHold = c.simu_canPark = c.simu_canSendDTMF = true;
      c.simu_canJoin = c.simu_canTransfer = c.simu_canStartMonitoring = true;
      // These two come from the last NotifyBfcpEvent rather than from the call state.
      c.simu_canRequestShare = m_bCanRequestShare;
      c.simu_canReleaseShare = m_bCanReleaseShare;
      break;
    case e_csHeld:
    case e_csRemoteHeld: c.simu_canRetrieve = c.simu_canJoin = c.simu_canTransfer = true; break;
    default: break;
  }
  // The lock is taken for the copy alone: the work above runs on a local value, so no half-filled
  // set of flags is written to the member.
  Lock lock(&m_mutexParticipants);
  m_capability = c;
  return &m_capability;
}

// --- setters of the desk-phone layer

void CDPCall::SetMediaStateAvailable(bool available) {
  // exchange stores the new value and returns the old one in a single step, so of two threads
  // setting the same value just one sends the event. The mute setters work the same way.
  if (m_bMediaStateAvailable.exchange(available) != available) SendEvent(DP_EV_CALL_INFO_CHANGED);
}

void CDPCall::SetAudioMute(bool muted) {
  if (m_bAudioMuted.exchange(muted) != muted) SendEvent(DP_EV_CALL_MUTE_CHANGED);
}

void CDPCall::SetVideoMute(bool muted) {
  if (m_bVideoMuted.exchange(muted) != muted) SendEvent(DP_EV_CALL_MUTE_CHANGED);
}

void CDPCall::SetVideoDirection(cc_sdp_direction_t direction) {
  CVarAdapter v(static_cast<int>(direction));
  CFuncPI p("video_pref", &v);
  Write(DP_LOG_DEBUG, "CDPCall::SetVideoDirection ", &p, nullptr);
  m_eVideoDirection = direction;
}

void CDPCall::setOfferedVideoDirection(cc_sdp_direction_t direction) {
  // "No preference" is not an offer, so the direction offered last is kept.
  if (direction == CC_SDP_DIRECTION_NO_PREFERENCE) return;
  m_eOfferedVideoDirection = direction;
}

void CDPCall::SetRxVideoResolution(int width, int height) {
  CVarAdapter w(width), h(height);
  CFuncPI p1("width", &w), p2("height", &h);
  Write(DP_LOG_DEBUG, "CDPCall::SetRxVideoResolution ", &p1, &p2, nullptr);
  bool changed = m_nRxVideoWidth.exchange(width) != width;
  // The exchange has to stand on the left of ||. In the other order a changed width would skip it
  // and the new height would be lost. Going from 640x480 to 1280x720 changes both values but sends
  // one event.
  changed = (m_nRxVideoHeight.exchange(height) != height) || changed;
  if (changed) SendEvent(DP_EV_CALL_RX_RESOLUTION);
}

void CDPCall::SetTxVideoResolution(int width, int height) {
  CVarAdapter w(width), h(height);
  CFuncPI p1("width", &w), p2("height", &h);
  Write(DP_LOG_DEBUG, "CDPCall::SetTxVideoResolution ", &p1, &p2, nullptr);
  bool changed = m_nTxVideoWidth.exchange(width) != width;
  changed = (m_nTxVideoHeight.exchange(height) != height) || changed;
  if (changed) SendEvent(DP_EV_CALL_TX_RESOLUTION);
}

void CDPCall::NotifyVideoAvailableEvent() { SendEvent(DP_EV_CALL_VIDEO_AVAILABLE); }

void CDPCall::NotifyVideoOfferedEvent() { SendEvent(DP_EV_CALL_VIDEO_OFFERED); }

void CDPCall::NotifyBfcpEvent(nuv::ecc::yoxa::yoxa_type type, int flags) {
  // The flag bits are stored before the event goes out, so a listener that asks back sees the new
  // values. Example: flags 21 = 16 + 4 + 1 means enabled, may request the share, and sharing
  // locally. The flags are taken over for unknown types too, just without an event.
  m_bLocalSharing = (flags & 1) != 0;
  m_bRemoteSharing = (flags & 2) != 0;
  m_bCanRequestShare = (flags & 4) != 0;
  m_bCanReleaseShare = (flags & 8) != 0;
  m_bBfcpEnabled = (flags & 16) != 0;
  using namespace nuv::ecc::yoxa;
  switch (type) {
    case BFCP_SHARE_GRANTED: SendEvent(DP_EV_CALL_SHARE_GRANTED); break;
    case BFCP_SHARE_RELEASED: SendEvent(DP_EV_CALL_SHARE_RELEASED); break;
    case BFCP_SHARE_DENIED: SendEvent(DP_EV_CALL_SHARE_DENIED); break;
    case BFCP_SHARE_ASSIGNED: SendEvent(DP_EV_CALL_SHARE_ASSIGNED); break;
    case BFCP_SHARE_ERROR: SendEvent(DP_EV_CALL_SHARE_ERROR); break;
    case BFCP_SHARE_STATE: SendEvent(DP_EV_CALL_SHARE_STATE); break;
    default: break;
  }
}

// --- events, state and lifetime

void CDPCall::SendEvent(int nType) {
  CVarAdapter type(nType);
  CFuncPI p("nType", &type);
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::SendEvent", &p);
  ++m_nSendingEvent;
  if (m_pProvider == nullptr)
    dp_log(DP_LOG_WARNING, "m_pProvider is NULL or FALSE!");
  else
    m_pProvider->SendEvent(this, nType);
  // Three conditions: no other event is still under way, exchange(false) lets the deletion happen
  // once, and the destructor's own event must not start another deletion of an object that is
  // already going.
  if (--m_nSendingEvent == 0 && m_bDeleteDeferred.exchange(false) && nType != DP_EV_CALL_DESTROYED) {
    int id = GetCallHandle().ID;
    dp_log(DP_LOG_DEBUG, "CDPCall::SendEvent : Call %x destroyed (was deferred)", static_cast<unsigned>(id));
    dp_log(DP_LOG_INFO, "CDPCall::SafeDelete : Call %x destroyed", static_cast<unsigned>(id));
    CancelKeepAlive();  // may delete this object: the last use of it
  }
}

// Asks the provider to keep this object alive; CancelKeepAlive is the counterpart. False, also
// when there is no provider, means that the caller cannot count on the object staying.
bool CDPCall::KeepAlive() { return m_pProvider != nullptr && m_pProvider->EventHandlerKeepAlive(this); }

void CDPCall::CancelKeepAlive() {
  if (m_pProvider != nullptr) m_pProvider->EventHandlerCancelKeepAlive(this);
}

// Gives up the hold on the call. CancelKeepAlive may delete the object, so the log line that reads
// the handle comes first and callers must not touch the call afterwards.
void CDPCall::SafeDelete() {
  dp_log(DP_LOG_INFO, "CDPCall::SafeDelete : Call %x destroyed", static_cast<unsigned>(GetCallHandle().ID));
  CancelKeepAlive();
}

// Ends the call locally, as if the server had reported state 1. The cause -1 is not in the table,
// so the failure cause becomes e_fcUnknown.
void CDPCall::FakeEnded() {
  dp_log(DP_LOG_DEBUG, "CDPCall::FakeEnded: this = %p, m_eState = %d", static_cast<void*>(this),
         static_cast<int>(m_eState.load()));
  ProcessState(1, -1);
}

// Changes the state, tells the line and keeps the time stamps. Apart from "call started" it sends
// no event: that is up to the caller. Setting the current state again does nothing, so a repeated
// "connected" does not restart the clock.
void CDPCall::SetCallState(E_CallState newState) {
  E_CallState old = m_eState;
  if (newState == old) return;
  // The line is told before the new state is stored, so during this call GetState still gives the
  // old one; the line gets both as arguments.
  if (m_pLine != nullptr) m_pLine->HandleCallStateChange(this, old, newState);
  m_eState = newState;
  if (newState == e_csDisconnected) {
    // A duration of 0 or more means that the call was connected at some time. A call that was not
    // gets no end time, and its duration stays -1.
    if (GetDuration() >= 0 && m_tEndTime == 0) m_tEndTime = time(nullptr);
    m_nConnectedClock = 0;
  } else if (newState == e_csConnected) {
    // Has to be worked out before the start time is set, since GetDuration no longer returns -1
    // after that. When a held call is resumed this is false: start time and duration carry on.
    bool first = GetDuration() == -1;
    if (first && m_tStartTime == 0) m_tStartTime = time(nullptr);
    uint32_t now = nuv::ecc::millisecondClock();
    m_nConnectedClock = now != 0 ? now : 1;  // 0 means "not connected"
    // Goes out from inside the state change, so listeners get "started" before the "connected"
    // event that ProcessState sends next.
    if (first) SendEvent(DP_EV_CALL_STARTED);
  } else {
    m_nConnectedClock = 0;
  }
}

// Groups the server's numeric causes into the few that the user interface distinguishes. Causes 0,
// 16 and 31 are not treated as failures; whatever is not listed becomes e_fcUnknown.
int CDPCall::FailureCauseOf(int nCause) {
  // Only the low 16 bits count: 0x10010 is read as 16, no failure, while -1 becomes 65535 and so
  // falls to the default.
  switch (static_cast<uint16_t>(nCause)) {
    case 0: case 16: case 31: return e_fcNone;
    case 7: case 18: case 19: return e_fcUserNotAnswering;
    case 21: return e_fcCallRejected;
    case 1: case 22: case 28: return e_fcBadPhoneNumber;
    case 17: return e_fcUserBusy;
    case 29: case 34: case 38: case 41: case 42: case 44: case 47: case 49: case 54: case 84: case 86: case 91:
    case 95: case 102:
      return e_fcOutOfServiceTemporary;
    case 2: case 3: case 6: case 27: case 46: case 50: case 53: case 63: case 69: case 79: case 81: case 82:
    case 88: case 96: case 97: case 98: case 99: case 100: case 101: case 111:
      return e_fcOutOfServiceFatal;
    default: return e_fcUnknown;
  }
}

const char* CDPCall::FailureCauseName(int cause) {
  return cause >= 0 && cause <= 7 ? kFailureCauseNames[cause] : "";
}

// Translates a state number from the server into a call state and its event. The failure cause is
// stored first, so a listener of the event can already read it, and it is overwritten on each run:
// cause 0 clears an earlier failure.
void CDPCall::ProcessState(int nState, int nCause) {
  CVarAdapter s(nState), c(nCause);
  CFuncPI p1("nState", &s), p2("nCause", &c);
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::ProcessState", &p1, &p2);
  int cause = FailureCauseOf(nCause);
  m_eFailureCause = cause;
  if (cause != 0) {
    std::string text = std::string("Failure cause is ") + FailureCauseName(cause);
    CFuncPI pc("nCause", &c);
    Write(DP_LOG_WARNING, text.c_str(), &pc, nullptr);
  }
  // Changes the state and then sends the event, both only if the state is new. A server that
  // repeats a state therefore causes no second event.
  auto move = [this](E_CallState to, int event) {
    if (m_eState == to) return;
    SetCallState(to);
    SendEvent(event);
  };
  switch (nState) {
    case 1: move(e_csDisconnected, DP_EV_CALL_DISCONNECTED); break;
    case 2: move(e_csOffered, DP_EV_CALL_OFFERED); break;
    case 3: move(e_csRingIn, DP_EV_CALL_RING_IN); break;
    case 4: move(e_csOffHook, DP_EV_CALL_OUTGOING_PROGRESS); break;
    case 5: move(e_csDialing, DP_EV_CALL_OUTGOING_PROGRESS); break;
    case 6: move(e_csRingOut, DP_EV_CALL_OUTGOING_PROGRESS); break;
    case 7: move(e_csFailed, DP_EV_CALL_FAILED); break;
    // Does not use move: the old state decides between "resumed" and "connected", so it has to be
    // read before SetCallState overwrites it. Unlike the other cases, the event is also sent when
    // the call was connected already.
    case 8: {
      bool wasHeld = m_eState == e_csHeld;
      SetCallState(e_csConnected);
      SendEvent(wasHeld ? DP_EV_CALL_RESUMED : DP_EV_CALL_CONNECTED);
      break;
    }
    case 9: move(e_csProceeding, DP_EV_CALL_OUTGOING_PROGRESS); break;
    case 10: move(e_csHeld, DP_EV_CALL_HELD); break;
    // One state number with two outcomes: with a real failure cause the call has failed, without
    // one it is simply over.
    case 14:
      if (cause != 0)
        move(e_csFailed, DP_EV_CALL_FAILED);
      else
        move(e_csDisconnected, DP_EV_CALL_DISCONNECTED);
      break;
    default: break;
  }
}

/// The remote-in-use rule. `direct` writes the state without telling the line (version-2
/// state events); `stepOne` applies the held-while-remote step too.
void CDPCall::ApplyRemoteInUse(int state, int cause, bool bRemoteInUse, bool direct, bool stepOne) {
  auto set = [this, direct](E_CallState s) {
    if (direct)
      m_eState = s;
    else
      SetCallState(s);
  };
  // Tested first because it depends on what this object already knows: a hold reported for a call
  // in use on another device becomes "remote held", whatever the flag in the message says. A call
  // held on this phone is not in that state and goes on to the tests below.
  if (stepOne && state == 10 && m_eState == e_csRemoteInUse) {
    set(e_csRemoteHeld);
    SendEvent(DP_EV_CALL_REMOTE_IN_USE);
  } else if (bRemoteInUse && (state == 4 || state == 6 || state == 8 || state == 9 || state == 10)) {
    set(e_csRemoteInUse);
    // The same event announces "remote in use" and "remote held"; listeners have to ask for the
    // state to tell them apart.
    SendEvent(DP_EV_CALL_REMOTE_IN_USE);
  } else {
    // Reached with the flag set as well, for states outside the list above. Example: state 8 with
    // the flag gives "remote in use" instead of "connected", but state 1 still disconnects the
    // call.
    ProcessState(state, cause);
  }
}

// Hands the request to the provider together with this call. Without a provider nothing is sent
// and the result is -1.
int CDPCall::SendRequest(Request& request) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::SendRequest");
  if (m_pProvider == nullptr) {
    dp_log(DP_LOG_WARNING, "m_pProvider is NULL or FALSE!");
    return -1;
  }
  return m_pProvider->SendRequest(request, this);
}

// --- participants

std::string CDPCall::ConvertToUTF8(const std::vector<int16_t>& units) { return convertString(units); }

// Keeps digits, "#", "*" and "+" and drops the rest: "+1 (555) 010-2" becomes "+15550102".
std::string CDPCall::StripDigitString(const std::string& text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '#' || c == '*' || c == '+') out.push_back(c);
  return out;
}

// Adds a party or updates the one with the same number, so the number is the identity and no party
// is listed twice. Without a number there is nothing to file the party under, and the call is
// ignored.
void CDPCall::AddParticipant(const std::string& strName, const std::string& strNumber, bool bNamePi,
                             bool bNumberPi) {
  CVarAdapter n(strName), num(strNumber), np(bNamePi), nup(bNumberPi);
  CFuncPI p1("strName.c_str()", &n), p2("strNumber.c_str()", &num), p3("bNamePi", &np), p4("bNumberPi", &nup);
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::AddParticipant", &p1, &p2, &p3, &p4);
  if (strNumber.empty()) return;
  // The user's own number and name are not hidden from the user, whatever the server says. True
  // means "may be shown"; the log marks the opposite as private.
  if (m_pLine != nullptr && m_pLine->GetDirectoryNumber() == strNumber) bNamePi = bNumberPi = true;
  Lock lock(&m_mutexParticipants);
  auto it = m_mapParticipants.find(strNumber);
  const char* numberPrivate = bNumberPi ? "" : " (private)";
  const char* namePrivate = bNamePi ? "" : " (private)";
  if (it != m_mapParticipants.end()) {
    it->second->Update(strName, bNamePi, bNumberPi);
    dp_log(DP_LOG_DEBUG, "Updated party number %s%s %s%s", strNumber.c_str(), numberPrivate, strName.c_str(),
           namePrivate);
  } else {
    m_mapParticipants[strNumber] = std::make_shared<CDPParticipant>(strName, strNumber, bNamePi, bNumberPi);
    dp_log(DP_LOG_DEBUG, "Added new party number %s%s %s%s", strNumber.c_str(), numberPrivate, strName.c_str(),
           namePrivate);
  }
}

void CDPCall::RemoveParticipant(const std::string& strNumber) {
  CVarAdapter num(strNumber);
  CFuncPI p("strNumber.c_str()", &num);
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::RemoveParticipant", &p);
  if (strNumber.empty()) return;
  Lock lock(&m_mutexParticipants);
  if (m_mapParticipants.erase(strNumber) != 0) dp_log(DP_LOG_DEBUG, "Removed party number %s", strNumber.c_str());
}

// Sets the calling or the called party; slot is the member holding that party's number. If the
// number changes, the old entry is removed first, or the former party would stay in the list and
// could make the call look like a conference.
void CDPCall::SetParty(std::string& slot, const std::string& strName, const std::string& strNumber, bool bNamePi,
                       bool bNumberPi) {
  if (strNumber.empty()) return;
  // Held over all steps, so that no other thread finds the slot pointing to a number that is not
  // in the map.
  Lock lock(&m_mutexParticipants);
  if (strNumber != slot) {
    RemoveParticipant(slot);
    slot = strNumber;
  }
  AddParticipant(strName, strNumber, bNamePi, bNumberPi);
}

void CDPCall::SetCallingParticipant(const std::string& strName, const std::string& strNumber, bool bNamePi,
                                    bool bNumberPi) {
  SetParty(m_strCallingNumber, strName, strNumber, bNamePi, bNumberPi);
}

void CDPCall::SetCalledParticipant(const std::string& strName, const std::string& strNumber, bool bNamePi,
                                   bool bNumberPi) {
  SetParty(m_strCalledNumber, strName, strNumber, bNamePi, bNumberPi);
}

// Chooses between the Unicode and the ASCII form of the two names. If the selectors differ, both
// names are taken in ASCII; otherwise each is decided alone, and one with fewer than two Unicode
// units falls back to ASCII. Callers also get sameCodes, which decides the order in which they set
// the parties.
void CDPCall::SelectNames(const PartyBlock& party, const std::string& asciiCalling, const std::string& asciiCalled,
                          std::string& calling, std::string& called, bool& sameCodes) {
  sameCodes = party.callingNameSelector == party.calledNameSelector;
  if (!sameCodes) {
    calling = asciiCalling;
    called = asciiCalled;
    return;
  }
  calling = party.unicodeCallingPartyName.size() >= 2 ? ConvertToUTF8(party.unicodeCallingPartyName) : asciiCalling;
  called = party.unicodeCalledPartyName.size() >= 2 ? ConvertToUTF8(party.unicodeCalledPartyName) : asciiCalled;
}

// --- messages

void CDPCall::HandleMessage(int nPduNum, std::string* message) {
  CVarAdapter num(nPduNum), ch(GetCallHandle().ID), gch(GetGlobalCallHandle().ID);
  CFuncPI p1("nPduNum", &num), p2("m_CallHandle.ID", &ch), p3("m_GlobalCallHandle.ID", &gch);
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleMessage", &p1, &p2, &p3);
  switch (nPduNum) {
    case quoz::FAILURE_RESPONSE: HandleResponse_Failure(message); break;
    case quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_RESPONSE:
      HandleResponse_ProviderAllocateGlobalCallHandle(message);
      break;
    case quoz::LINE_CALL_INITIATE_RESPONSE: HandleResponse_LineCallInitiate(message); break;
    case quoz::LINE_NEW_CALL_EVENT: HandleEvent_LineNewCall(message); break;
    case quoz::LINE_EXISTING_CALL_EVENT: HandleEvent_LineExistingCall(message); break;
    case quoz::CALL_CLOSED_EVENT: HandleEvent_CallClosed(message); break;
    case quoz::CALL_STATE_CHANGED_EVENT: HandleEvent_CallStateChanged(message); break;
    case quoz::CALL_RING_EVENT: HandleEvent_CallRing(message); break;
    case quoz::CALL_GLOBALCALLHANDLE_CHANGED_EVENT: HandleEvent_CallGlobalCallHandleChanged(message); break;
    case quoz::CALL_PLAY_DTMF_COMPLETE_EVENT: HandleEvent_CallPlayDTMFComplete(message); break;
    case quoz::CALL_CONFERENCE_STATE_CHANGED_EVENT: HandleEvent_CallConferenceStateChanged(message); break;
    case quoz::CALL_PARTY_INFO_CHANGED_EVENT: HandleEvent_CallPartyInfoChanged(message); break;
    case quoz::CALL_PARK_RESPONSE: HandleResponse_CallPark(message); break;
    case quoz::CALL_SECURITY_STATUS_UPDATE_EVENT: HandleEvent_CallSecurityStatusUpdate(message); break;
    case quoz::CALL_STATE_CHANGED_EVENT_V2: HandleEvent_CallStateChangedEvent_V2(message); break;
    default: break;
  }
}

void CDPCall::HandleEvent_LineNewCall(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_LineNewCall");
  NewCallEvent event;
  CDPProvider::DecodeMessage(message, event);
  {
    // The handles come first: the log line and the listeners of the later events ask for them. The
    // scope ends the lock before the code below calls GetLineNumber and the provider.
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_CallHandle = event.callHandle;
    m_GlobalCallHandle = event.globalCallHandle;
  }
  // Origins 1 to 3 mean an incoming call. A call started on this side keeps its direction even
  // then; any other origin marks it as outgoing.
  if (event.origin >= 1 && event.origin <= 3) {
    if (!m_bLocallyInitiated) m_bOutgoing = false;
  } else {
    m_bOutgoing = true;
  }
  dp_log(DP_LOG_DEBUG, "New call %x on Line %s --> %d Calling: %s Called: %s origin %d reason %d callType %d",
         static_cast<unsigned>(event.callHandle.ID), GetLineNumber().c_str(), event.state,
         event.callingPartyName.c_str(), event.calledPartyName.c_str(), event.origin, event.reason, event.callType);
  std::string calling, called;
  bool same;
  SelectNames(event, event.callingPartyName, event.calledPartyName, calling, called, same);
  // The order counts when both parties have the same number, since they then share one entry and
  // the later call updates it. Here the calling party is set last, so its name stays.
  if (!same) {
    SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
  } else {
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
    auto callingParty = GetCallingParticipant();
    // If the called number is the one just stored for the calling party, it is left out, so that
    // the calling name is not overwritten.
    if (!(callingParty && callingParty->GetNumber() == event.calledPartyNumber))
      SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
  }
  // The cause is given as 0, so a new call starts without a failure. The state comes last because
  // its event lets listeners ask for handles, direction and parties, which all have to be in place
  // by then.
  ProcessState(event.state, 0);
}

// For a call that was there before this client learned of it. It follows HandleEvent_LineNewCall,
// but takes the direction from the origin alone and can also bring further participants and remote
// use.
void CDPCall::HandleEvent_LineExistingCall(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_LineExistingCall");
  ExistingCallEvent event;
  CDPProvider::DecodeMessage(message, event);
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_CallHandle = event.callHandle;
    m_GlobalCallHandle = event.globalCallHandle;
  }
  m_nSecurityStatus = event.securityStatus;
  m_bOutgoing = !(event.origin >= 1 && event.origin <= 3);
  dp_log(DP_LOG_DEBUG, "Existing call %x on Line %s --> %d Calling: %s Called: %s origin %d reason %d callType %d",
         static_cast<unsigned>(event.callHandle.ID), GetLineNumber().c_str(), event.state,
         event.callingPartyName.c_str(), event.calledPartyName.c_str(), event.origin, event.reason, event.callType);
  std::string calling, called;
  bool same;
  SelectNames(event, event.callingPartyName, event.calledPartyName, calling, called, same);
  if (!same) {
    SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
  } else {
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
    SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
  }
  // Participants are matched by number, so a party already set above is updated here rather than
  // added again.
  for (const ParticipantInfo& p : event.participants)
    AddParticipant(p.participantName, p.participantNumber, p.namePi, p.numberPi);
  // The held-while-remote step is off here, so a held call with the remote flag becomes "remote in
  // use"; without the flag it is held on this phone.
  ApplyRemoteInUse(event.state, event.cause, event.bRemoteInUse, false, false);
}

void CDPCall::HandleEvent_CallStateChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallStateChanged");
  CallStateChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  {
    CVarAdapter id(GetCallHandle().ID), dn(GetLineNumber()), st(event.state), cn(event.callingPartyName),
        cd(event.calledPartyName);
    CFuncPI p1("m_CallHandle.ID", &id), p2("GetLineNumber().c_str()", &dn), p3("event.state", &st),
        p4("event.callingPartyName.c_str()", &cn), p5("event.calledPartyName.c_str()", &cd);
    Write(DP_LOG_DEBUG, "HandleEvent_CallStateChanged", &p1, &p2, &p3, &p4, &p5, nullptr);
    dp_log(DP_LOG_DEBUG, "reason: %x", static_cast<unsigned>(event.reason));
  }
  m_nSecurityStatus = event.securityStatus;
  // The names are taken as they come in this message, without SelectNames. An empty number leaves
  // the party as it was, so a state change without party data does not wipe the list.
  SetCallingParticipant(event.callingPartyName, event.callingPartyNumber, event.callingNamePi,
                        event.callingNumberPi);
  SetCalledParticipant(event.calledPartyName, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
  {
    CVarAdapter id(GetCallHandle().ID), dn(GetLineNumber()), ru(event.bRemoteInUse), st(event.state),
        ca(event.cause), re(event.reason), cg(event.callingParty), cd(event.calledParty);
    CFuncPI p1("m_CallHandle.ID", &id), p2("GetLineNumber().c_str()", &dn), p3("event.bRemoteInUse", &ru),
        p4("event.state", &st), p5("event.cause", &ca), p6("event.reason", &re),
        p7("event.callingParty.c_str()", &cg), p8("event.calledParty.c_str()", &cd);
    Write(DP_LOG_DEBUG, "After setting participants", &p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, nullptr);
  }
  // Last step, after both parties are set, so listeners of the state event find the new ones.
  ApplyRemoteInUse(event.state, event.cause, event.bRemoteInUse, false, true);
}

// The shorter form of the state change: it updates the security status and the state and leaves
// the parties alone.
void CDPCall::HandleEvent_CallStateChangedEvent_V2(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallStateChangedEvent_V2");
  CallStateChangedEvent_V2 event;
  CDPProvider::DecodeMessage(message, event);
  m_nSecurityStatus = event.securityStatus;
  ApplyRemoteInUse(event.state, event.cause, event.bRemoteInUse, true, true);
}

// The message is not decoded: its arrival is enough to end the call.
void CDPCall::HandleEvent_CallClosed(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallClosed");
  SetCallState(e_csDisconnected);
  SendEvent(DP_EV_CALL_DISCONNECTED);
}

void CDPCall::HandleEvent_CallRing(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallRing");
  // The state event may have reported the ringing before; without this check the listeners would
  // be told twice.
  if (m_eState == e_csRingIn) return;
  SetCallState(e_csRingIn);
  SendEvent(DP_EV_CALL_RING_IN);
}

void CDPCall::HandleEvent_CallSecurityStatusUpdate(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallSecurityStatusUpdate");
  CallSecurityStatusUpdateEvent event;
  CDPProvider::DecodeMessage(message, event);
  m_nSecurityStatus = event.securityStatus;
}

void CDPCall::HandleEvent_CallGlobalCallHandleChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallGlobalCallHandleChanged");
  GlobalCallHandleChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  {
    // Old and new handle are logged under one lock, before the old one is overwritten. The members
    // are read directly because GetCallHandle would lock the same mutex again.
    std::lock_guard<std::mutex> lock(m_handleMutex);
    dp_log(DP_LOG_DEBUG, "GCID for call %x changed from %x to %x", static_cast<unsigned>(m_CallHandle.ID),
           static_cast<unsigned>(m_GlobalCallHandle.ID), static_cast<unsigned>(event.globalCallHandle.ID));
    m_GlobalCallHandle = event.globalCallHandle;
  }
  std::string calling, called;
  bool same;
  SelectNames(event, event.callingPartyName, event.calledPartyName, calling, called, same);
  if (!same) {
    SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
  } else {
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
    SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
  }
  // Sent after the lock is released and both parties are set, since listeners may ask for either.
  SendEvent(DP_EV_CALL_INFO_CHANGED);
}

// Updates the parties and then tells listeners either that some information changed or that the
// call now leads to somebody else.
void CDPCall::HandleEvent_CallPartyInfoChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallPartyInfoChanged");
  CallPartyInfoChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  // A party marked as changed but without a number counts as unchanged, so the entry we have is
  // not replaced by nothing.
  bool callingChanged = event.callingPartyChanged && !event.callingPartyNumber.empty();
  bool calledChanged = event.calledPartyChanged && !event.calledPartyNumber.empty();
  {
    std::string uni = ConvertToUTF8(event.unicodeCallingPartyName);
    CVarAdapter id(GetCallHandle().ID), dn(GetLineNumber()), cn(event.callingPartyName), cd(event.calledPartyName),
        u(uni), re(event.reason), c1(callingChanged), c2(calledChanged);
    CFuncPI p1("m_CallHandle.ID", &id), p2("GetLineNumber().c_str()", &dn), p3("event.callingPartyName.c_str()", &cn),
        p4("event.calledPartyName.c_str()", &cd), p5("ConvertToUTF8(event.unicodeCallingPartyName).c_str()", &u),
        p6("ConvertToUTF8(event.unicodeCallingPartyName).c_str()", &u), p7("event.reason", &re),
        p8("event.callingPartyChanged", &c1), p9("event.calledPartyChanged", &c2);
    Write(DP_LOG_DEBUG, "HandleEvent_CallPartyInfoChanged ", &p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9, nullptr);
    dp_log(DP_LOG_DEBUG, "reason: %x", static_cast<unsigned>(event.reason));
  }
  std::string last, now;
  {
    // One lock over the change and both readings, so "before" and "after" belong to this very
    // event. It is released before the event is sent.
    Lock lock(&m_mutexParticipants);
    ApplyPartyChange(event, callingChanged, calledChanged);
    last = m_strLastDestination;
    now = GetDestinationNumber();
  }
  // The event is the last use of the call: a listener may destroy it.
  if (last.empty() || now.empty() || last == now)
    SendEvent(DP_EV_CALL_INFO_CHANGED);
  else
    SendEvent(DP_EV_CALL_DESTINATION_CHANGED);
}

// Expects the caller to hold m_mutexParticipants, because it works on both number members
// directly. Example: on an outgoing call to 2001 the called number changes to 2002. The last
// destination becomes 2001, the new one is 2002, and the caller reports a changed destination.
void CDPCall::ApplyPartyChange(const CallPartyInfoChangedEvent& event, bool callingChanged, bool calledChanged) {
  // Has to come before the changes below, which replace the party this reads.
  if (callingChanged || calledChanged) m_strLastDestination = GetDestinationNumber();
  // Joining a conference is not a new destination: the empty value makes the caller send the plain
  // "info changed" event.
  if (event.calledPartyName == "Conference") m_strLastDestination.clear();
  std::string calling, called;
  bool same;
  SelectNames(event, event.callingPartyName, event.calledPartyName, calling, called, same);
  if (callingChanged && calledChanged) {
    // Both old entries go before either new one is added. If the two parties swap numbers, each
    // number is old and new at once, and removing one after an add would delete the entry just
    // made.
    if (event.callingPartyNumber != m_strCallingNumber) RemoveParticipant(m_strCallingNumber);
    if (event.calledPartyNumber != m_strCalledNumber) RemoveParticipant(m_strCalledNumber);
    m_strCallingNumber = event.callingPartyNumber;
    m_strCalledNumber = event.calledPartyNumber;
    AddParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
    AddParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
    // With both parties replaced, the earlier direction says nothing any more: the call is
    // outgoing if the calling number is this line's own.
    m_bOutgoing = m_strCallingNumber == GetLineNumber();
  } else if (callingChanged) {
    SetCallingParticipant(calling, event.callingPartyNumber, event.callingNamePi, event.callingNumberPi);
  } else if (calledChanged) {
    // As in HandleEvent_LineNewCall, a called number equal to the calling one is left out to keep
    // the calling party's name.
    auto callingParty = GetCallingParticipant();
    if (!(callingParty && callingParty->GetNumber() == event.calledPartyNumber))
      SetCalledParticipant(called, event.calledPartyNumber, event.calledNamePi, event.calledNumberPi);
  }
}

void CDPCall::HandleEvent_CallConferenceStateChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPCall::HandleEvent_CallConferenceStateChanged");
  CallConferenceStateChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_CallHandle = event.callHandle;
    m_GlobalCallHandle = event.globalCallHandle;
  }
  dp_log(DP_LOG_DEBUG,
         "CONFERENCE_STATE_CHANGED: changedParticipantInfo.number is %s, controllerParticipantInfo.number is %s",
         event.changedParticipantInfo.number.c_str(), event.controllerParticipantInfo.number.c_str());
  const ParticipantInfo& changed = event.changedParticipantInfo;
  // 1 adds a participant, 3 changes one and 2 removes one. AddParticipant serves for both 1 and 3
  // because it updates an existing number.
  switch (event.modifyStatus) {
    case 1:
    case 3:
      AddParticipant(changed.participantName, changed.participantNumber, changed.namePi, changed.numberPi);
      break;
    case 2: RemoveParticipant(changed.participantNumber); break;
    default:
      dp_log(DP_LOG_WARNING, "CONFERENCE_STATE_CHANGED: unexpected modifyStatus(%d)", event.modifyStatus);
      break;
  }
  // The rest of the conference comes with each message and is merged in even after an unexpected
  // status, so missed joins are made up for.
  for (size_t i = 0; i < event.otherParticipantsInfo.size(); ++i) {
    const ParticipantInfo& p = event.otherParticipantsInfo[i];
    AddParticipant(p.participantName, p.participantNumber, p.namePi, p.numberPi);
    dp_log(DP_LOG_DEBUG, "otherParticipantsInfo[%d].number is %s", static_cast<int>(i), p.number.c_str());
  }
  // Worked out after the list has been updated, since IsConference counts its entries: this line
  // is the host only while more than two parties are left.
  m_bHostInConference = IsConference() && m_pLine != nullptr &&
                        m_pLine->GetDirectoryNumber() == event.hostParticipantInfo.number;
  // A second switch over the same status, so that the event goes out after participants and host
  // flag are up to date. An unexpected status sends none.
  switch (event.modifyStatus) {
    case 1: SendEvent(DP_EV_CALL_PARTICIPANT_ADDED); break;
    case 2: SendEvent(DP_EV_CALL_PARTICIPANT_REMOVED); break;
    case 3: SendEvent(DP_EV_CALL_INFO_CHANGED); break;
    default: break;
  }
}
