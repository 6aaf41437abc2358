// Request numbering, response matching and message routing of CDPProvider, and the registry
// of live receivers with their keep-alive counts.

#include "cti/deskphoneprovider/CDPDevice.h"
#include "cti/deskphoneprovider/CDPLine.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/phonelog/Trace.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quoztypes/MessageBases.h"
#include "cti/quozpdu/Responses.h"

namespace {

// The range check comes before the table access because the number can come straight from a
// received message.
const char* pduName(int n) { return n >= 0 && n < kPduCount ? pdunames[n] : "Unknown Message Type"; }

/// The server's text for a log line: control characters would forge or break log lines.
std::string printable(const std::string& text) {
  // Works byte by byte and keeps the length, so each control byte becomes one '?'. The cast to
  // unsigned matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative,
  // compare below 0x20 and be replaced.
  std::string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
  return out;
}

}  // namespace

// The empty function makes the full overload skip its numbering callback.
int CDPProvider::SendRequest(Request& msg, DPEventHandler* pObject) { return SendRequest(msg, pObject, {}); }

// Returns the sequence number the request went out with, or -1. The callback runs after the number
// is registered and before anything is sent, so a caller can record the number before the response
// can arrive. A -1 from a failed send therefore comes after the callback has already run.
int CDPProvider::SendRequest(Request& msg, DPEventHandler* pObject, const std::function<void(int)>& numbered) {
  {
    // This traces whatever number the caller left in the message; the one really used is logged
    // after it is assigned below.
    CVarAdapter seq(msg.sequenceNumber);
    CVarAdapter obj(static_cast<const void*>(pObject));
    CVarAdapter name(pduName(msg.pduNum));
    CFuncPI p1("msg.sequenceNumber", &seq), p2("pObject", &obj), p3("pdunames[msg.msgID]", &name);
    CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::SendRequest", &p1, &p2, &p3);
  }
  if (m_ePState != e_psConnected) return -1;
  int number;
  {
    // Numbering and registration share one lock, so concurrent senders get different numbers: with
    // the counter at 7, this request carries 8. The entry must exist before the send, since the
    // reader thread may deliver the response before send returns.
    Lock lock(&m_requestMutex);
    number = ++m_sequenceNumber;
    msg.sequenceNumber = number;
    msg.setProtoVersion(m_quozProtocolVersion);
    CVarAdapter seq(number);
    CFuncPI p("msg.sequenceNumber", &seq);
    Write(DP_LOG_DEBUG, "SendRequest setting msg.sequenceNumber to ", &p, nullptr);
    m_pendingRequests[number] = pObject;
  }
  if (numbered) numbered(number);
  if (m_pCtiConnection->send(msg)) {
    CVarAdapter name(pduName(msg.pduNum));
    CVarAdapter seq(number);
    CFuncPI p1("pdunames[msg.msgID]", &name), p2("msg.sequenceNumber", &seq);
    Write(DP_LOG_DEBUG, "SendRequest Succeed.", &p1, &p2, nullptr);
    return number;
  }
  // Read once, so that the log line and onDisconnected get the same answer.
  bool stopping = m_pCtiConnection->isStopping();
  CVarAdapter st(stopping);
  CFuncPI p("m_pCtiConnection->isStopping()", &st);
  Write(DP_LOG_ERROR, "SendRequest failed, handling as connection lost.", &p, nullptr);
  onDisconnected(stopping);
  return -1;
}

void CDPProvider::onMessageReceived(int pduNum, const std::string& message) {
  // The handlers take a mutable string, while the connection hands over a const reference; this
  // one copy serves the whole dispatch.
  std::string copy(message);
  DispatchMessage(pduNum, &copy);
}

void CDPProvider::DecodeMessage(std::string* message, Message& into) { Message::decode(message, into); }

// Finds the receiver by the sequence number in the message and holds it with a raised keep-alive
// count while it handles the response. No lock taken here is held during that call, so the
// receiver may send another request from its handler.
void CDPProvider::DeliverResponse(int pduNum, std::string* message) {
  int seqNum = Message::getSequenceNum(message);
  DPEventHandler* receiver = nullptr;
  bool nullEntry = false;
  {
    Lock lock(&m_requestMutex);
    auto it = m_pendingRequests.find(seqNum);
    CVarAdapter name(pduName(pduNum));
    CVarAdapter seq(seqNum);
    CFuncPI p1("pdunames[nPduNum]", &name), p2("seqNum", &seq);
    Write(DP_LOG_DEBUG, "Received ", &p1, &p2, nullptr);
    if (it != m_pendingRequests.end()) {
      if (it->second == nullptr) {
        nullEntry = true;
      } else {
        DPEventHandler* candidate = it->second;
        // Removed before delivery, so a second response with the same number finds no receiver.
        m_pendingRequests.erase(it);
        // Taken inside the request lock. Code that needs both locks must keep this order, or two
        // threads can deadlock.
        Lock valid(&m_validHandlersMutex);
        auto v = m_validHandlers.find(candidate);
        // Same step as EventHandlerKeepAlive: a registered receiver goes from 1 to 2 and is held
        // until the cancel below. One that is no longer registered is left alone, and its response
        // ends in the "request not found" warning.
        if (v != m_validHandlers.end() && ++v->second >= 2) receiver = candidate;
      }
    }
  }
  if (receiver != nullptr) {
    receiver->HandleMessage(pduNum, message);
    EventHandlerCancelKeepAlive(receiver);
    return;
  }
  if (nullEntry) {
    dp_log(DP_LOG_WARNING, " pObject is NULL or FALSE!");
    return;
  }
  CVarAdapter seq(seqNum);
  CFuncPI p("seqNum", &seq);
  Write(DP_LOG_WARNING,
        pduNum == quoz::FAILURE_RESPONSE ? "FailureResponse: request not found for sequence number "
                                         : "Response: request not found for sequence number ",
        &p, nullptr);
}

// Logs the failure, passes it to the waiting receiver like other responses, and only then raises
// the provider event. A request registered without a receiver raises no event.
void CDPProvider::HandleFailureResponse(std::string* message) {
  FailureResponse failure;
  DecodeMessage(message, failure);
  dp_log(DP_LOG_ERROR, " FailureResponse, result=0x%x, %s", static_cast<unsigned>(failure.result),
         printable(failure.description).c_str());
  int seqNum = Message::getSequenceNum(message);
  bool nullEntry = false;
  {
    // Looked up before DeliverResponse, which removes a matched entry and takes this lock itself.
    Lock lock(&m_requestMutex);
    auto it = m_pendingRequests.find(seqNum);
    nullEntry = it != m_pendingRequests.end() && it->second == nullptr;
  }
  DeliverResponse(quoz::FAILURE_RESPONSE, message);
  if (!nullEntry) SendEvent(this, DP_EV_PROVIDER_OPEN_FAILED);
}

// Routes by PDU type: heartbeats and provider events stay with the provider, device, call and line
// events go by handle, and responses go by sequence number. While m_bIgnoreMessages is set
// everything is dropped, heartbeats included, so they neither get an answer nor reset the timer.
void CDPProvider::DispatchMessage(int pduNum, std::string* message) {
  CVarAdapter num(pduNum);
  CVarAdapter name(pduName(pduNum));
  CFuncPI p1("nPduNum", &num), p2("pduName", &name);
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::DispatchMessage", &p1, &p2);
  if (m_bIgnoreMessages) return;
  // Tested before the type switch, so a failure takes its own path whatever type the catalogue
  // gives it.
  if (pduNum == quoz::FAILURE_RESPONSE) {
    HandleFailureResponse(message);
    return;
  }
  switch (Message::getPduType(pduNum)) {
    case PDUTYPE_Heartbeat:
    case PDUTYPE_ProviderEvent: {
      CFuncPI q1("nPduNum", &num), q2("pdunames[nPduNum]", &name);
      Write(DP_LOG_DEBUG, "PDUTYPE_ProviderEvent or PDUTYPE_Heartbeat", &q1, &q2, nullptr);
      HandleMessage(pduNum, message);
      break;
    }
    case PDUTYPE_DeviceEvent: {
      DeviceHandle handle = Message::getDeviceEventHandle(message);
      CFuncPI q("pdunames[nPduNum]", &name);
      Write(DP_LOG_DEBUG, "Received: ", &q, nullptr);
      auto it = m_devicesByHandle.find(handle);
      if (it == m_devicesByHandle.end()) {
        dp_log(DP_LOG_WARNING, " DeviceEvent: device handle not found");
      } else if (it->second == nullptr) {
        dp_log(DP_LOG_WARNING, " pDevice is NULL or FALSE!");
      } else if (IsValidDPEventHandler(it->second)) {
        it->second->HandleMessage(pduNum, message);
      }
      break;
    }
    // Call events carry no route of their own: they reach the line whose handle they name, and the
    // line handles them.
    case PDUTYPE_CallEvent:
    case PDUTYPE_LineEvent: {
      LineHandle handle = Message::getLineEventHandle(message);
      CFuncPI q("pdunames[nPduNum]", &name);
      Write(DP_LOG_DEBUG, "Received: ", &q, nullptr);
      auto it = m_linesByHandle.find(handle);
      if (it == m_linesByHandle.end()) {
        dp_log(DP_LOG_WARNING, " LineEvent: line handle not found");
      } else if (it->second == nullptr) {
        dp_log(DP_LOG_WARNING, " pLine is NULL or FALSE!");
      } else if (IsValidDPEventHandler(it->second)) {
        it->second->HandleMessage(pduNum, message);
      }
      break;
    }
    case PDUTYPE_DeviceResponse:
    case PDUTYPE_LineResponse:
    case PDUTYPE_ProviderResponse:
      DeliverResponse(pduNum, message);
      break;
    default: {
      CFuncPI q("nPduNum", &num);
      Write(DP_LOG_WARNING, "Unknown PDU Type", &q, nullptr);
      break;
    }
  }
}

// Besides events from DispatchMessage, this gets responses through DeliverResponse when the
// provider itself is the registered receiver. Each case must leave by break, not return, because
// the heartbeat timer is reset after the switch, for unhandled numbers too.
void CDPProvider::HandleMessage(int pduNum, std::string* message) {
  CVarAdapter num(pduNum);
  CFuncPI p("nPduNum", &num);
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleMessage", &p);
  switch (pduNum) {
    case quoz::PROVIDER_OPEN_RESPONSE: HandleResponse_ProviderOpen(message); break;
    case quoz::PROVIDER_GET_DEVICE_INFO_RESPONSE: HandleResponse_ProviderGetDeviceInfo(message); break;
    case quoz::DEVICE_REGISTERED_EVENT: HandleEvent_DeviceRegistered(message); break;
    case quoz::GET_DEVICE_INFO_FETCH_RESPONSE: HandleResponse_GetDeviceInfoFetch(message); break;
    case quoz::PROVIDER_USER_CHANGED_EVENT: HandleEvent_ProviderUserChanged(message); break;
    case quoz::HEARTBEAT: SendHeartbeat(); break;
    case quoz::PROVIDER_OPEN_COMPLETED_EVENT: HandleEvent_ProviderOpenCompleted(message); break;
    case quoz::DEVICE_UNREGISTERED_EVENT: HandleEvent_DeviceUnregistered(message); break;
    case quoz::PROVIDER_DEVICE_LINE_INFO_EVENT: HandleEvent_ProviderDeviceLineInfo(message); break;
    case quoz::PROVIDER_DEVICE_REGISTER_WITH_LINE_INFO_EVENT:
      HandleEvent_ProviderDeviceRegisteredWithLineInfo(message);
      break;
    case quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_RESPONSE: {
      CLogFunc t(DP_LOG_DEBUG, "CDPProvider::HandleResponse_ProviderGetAllDevicesAndLines");
      ProviderGetAllDevicesAndLinesResponse resp;
      DecodeMessage(message, resp);
      break;
    }
    case quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_COMPLETED_EVENT: {
      CLogFunc t(DP_LOG_DEBUG, "CDPProvider::HandleEvent_ProviderGetAllDevicesAndLinesCompleted");
      break;
    }
    case quoz::PROVIDER_GET_SINGLE_DEVICE_AND_LINES_RESPONSE: {
      CLogFunc t(DP_LOG_DEBUG, "CDPProvider::HandleResponse_ProviderGetSingleDeviceAndLines");
      ProviderGetSingleDeviceAndLinesResponse resp;
      DecodeMessage(message, resp);
      break;
    }
    case quoz::PROVIDER_GET_SINGLE_DEVICE_AND_LINES_COMPLETED_EVENT: {
      CLogFunc t(DP_LOG_DEBUG, "CDPProvider::HandleEvent_ProviderGetSingleDeviceAndLinesCompleted");
      break;
    }
    case quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_RESPONSE:
    case quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_RESPONSE:
      HandleResponse_RemoteDestinationChange(message);
      break;
    case quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_RESPONSE:
      HandleResponse_DeviceRemoveRemoteDestination(message);
      break;
    case quoz::PROVIDER_DEVICE_CONFIGURATION_CHANGED_EVENT_V2:
      HandleEvent_ProviderConfigurationChanged_V2(message);
      break;
    default:
      break;
  }
  ResetHeartbeatTimer();
}

// The count starts at 1, the registration's own hold. Adding a handler again leaves its count as
// it is, because emplace does not replace an entry.
void CDPProvider::AddValidDPEventHandler(DPEventHandler* handler) {
  if (handler == nullptr) return;
  Lock lock(&m_validHandlersMutex);
  m_validHandlers.emplace(handler, 1);
}

// Drops the entry whatever its count and deletes nothing. A later EventHandlerCancelKeepAlive
// finds no entry and returns, so the object is then the caller's to delete.
void CDPProvider::RemoveValidDPEventHandler(DPEventHandler* handler) {
  Lock lock(&m_validHandlersMutex);
  m_validHandlers.erase(handler);
}

bool CDPProvider::IsValidDPEventHandler(DPEventHandler* handler) {
  if (handler == nullptr) return false;
  Lock lock(&m_validHandlersMutex);
  return m_validHandlers.count(handler) != 0;
}

// Raises the count only for a registered handler. Each true result must be paired with one
// EventHandlerCancelKeepAlive, or the count never falls to 0.
bool CDPProvider::EventHandlerKeepAlive(DPEventHandler* handler) {
  if (handler == nullptr) return false;
  Lock lock(&m_validHandlersMutex);
  auto it = m_validHandlers.find(handler);
  if (it == m_validHandlers.end()) return false;
  return ++it->second >= 2;
}

// Gives back one hold, and the last one deletes the handler, which must therefore come from new.
// If the registration's hold is given up during a delivery, the count goes from 2 to 1 and the
// delivery's own cancel deletes the object.
void CDPProvider::EventHandlerCancelKeepAlive(DPEventHandler* handler) {
  bool release = false;
  {
    Lock lock(&m_validHandlersMutex);
    auto it = m_validHandlers.find(handler);
    if (it == m_validHandlers.end()) return;
    if (--it->second <= 0) {
      m_validHandlers.erase(it);
      release = true;
    }
  }
  // Deleted outside the lock, so that a destructor may call back into the registry. The entry is
  // already gone, so no other thread can raise the count again.
  if (release) delete handler;
}

// Needed before a handler goes away: an entry left behind could match a new handler registered at
// the same address, which would then get a response it never asked for.
void CDPProvider::ForgetPendingRequestsOf(DPEventHandler* handler) {
  Lock lock(&m_requestMutex);
  for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end();) {
    if (it->second == handler)
      it = m_pendingRequests.erase(it);
    else
      ++it;
  }
}

size_t CDPProvider::PendingRequestCount() {
  Lock lock(&m_requestMutex);
  return m_pendingRequests.size();
}

// Stores a plain pointer without owning it; registering a handle again replaces the earlier
// device.
void CDPProvider::RegisterDeviceHandle(const DeviceHandle& handle, CDPDevice* device) {
  m_devicesByHandle[handle] = device;
}

void CDPProvider::UnregisterDeviceHandle(const DeviceHandle& handle) { m_devicesByHandle.erase(handle); }

void CDPProvider::RegisterLineHandle(const LineHandle& handle, CDPLine* line) { m_linesByHandle[handle] = line; }

void CDPProvider::UnregisterLineHandle(const LineHandle& handle) { m_linesByHandle.erase(handle); }

// Searches by pointer and walks the whole map, since one line may be stored under several handles.
void CDPProvider::UnregisterLine(CDPLine* line) {
  for (auto it = m_linesByHandle.begin(); it != m_linesByHandle.end();) {
    if (it->second == line)
      it = m_linesByHandle.erase(it);
    else
      ++it;
  }
}
