/*
 * Plays the server's side of a session from the data in scenario_. The simulator's thread calls
 * handle() for each received message; it decodes the request where needed, and replies under the
 * request's sequence number at the version agreed in the last log-in. Handles are computed from
 * positions in the scenario, so no table of open devices or lines is kept. What carries over
 * between messages is the version asked for and the position in the paged device list. A test's
 * extra callback runs after the built-in answer.
 */
#include "cti/tests/sim/PhoneServerScript.h"

#include <algorithm>

#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/DeviceMessages.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/MessageFactory.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

namespace ctisim {

DeviceHandle deviceHandleOf(size_t i) { return DeviceHandle(1, 100 + static_cast<int32_t>(i)); }
LineHandle lineHandleOf(size_t i, size_t j) { return LineHandle(2, 1000 + 10 * static_cast<int32_t>(i) + static_cast<int32_t>(j)); }

namespace {

// Appends the word lowest byte first: 0x12345678 goes out as 78 56 34 12.
void put(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

LineInfo lineInfoOf(const LineSpec& want, size_t j) {
  LineInfo info;
  info.lineName = want.dn;
  info.maxNumberOfCalls = want.maxCalls;
  // Line instances count from 1, positions in the scenario from 0.
  info.lineInstance = static_cast<int32_t>(j) + 1;
  info.lineOpenText = "second-" + want.dn;
  info.vmPilotDN = want.vmPilot;
  return info;
}

std::vector<int16_t> utf16(const std::string& s) { return quoz::toUtf16WithTerminator(s); }

// Only the name is converted to terminated UTF-16; the number is passed on as it stands.
std::vector<RemoteDestinationInfo> rdsOf(const DeviceSpec& d) {
  std::vector<RemoteDestinationInfo> out;
  for (const auto& rd : d.remoteDestinations) out.emplace_back(utf16(rd.name), rd.number, rd.active);
  return out;
}

}  // namespace

// Builds a message by hand: eight header words, then the fixed words, with no variable part. The
// first word leaves out the first 8 bytes, so it is the fixed size plus the other six header
// words: two fixed words give 8 + 24 = 32 in a message of 40 bytes.
std::string PhoneServerScript::rawMessage(int pdu, uint32_t version, const std::vector<int32_t>& fixedWords) {
  std::string out;
  uint32_t fixed = static_cast<uint32_t>(fixedWords.size() * 4);
  put(out, fixed + 24);
  put(out, 0);
  put(out, 0xFFFFDDDD);
  put(out, version);
  put(out, static_cast<uint32_t>(pdu));
  put(out, 32);
  put(out, fixed);
  put(out, 0);
  for (int32_t w : fixedWords) put(out, static_cast<uint32_t>(w));
  return out;
}

PhoneServerScript::PhoneServerScript(CtiServerSimulator& sim) : sim_(sim) {
  // The script keeps a pointer to this object, so the object must live until the simulator is shut
  // down or given another script.
  sim_.setScript([this](CtiServerSimulator& s, const Received& r) { handle(s, r); });
}

void PhoneServerScript::setExtra(std::function<void(CtiServerSimulator&, const Received&)> extra) {
  // The callback may be replaced from a test thread while handle() runs on the simulator's thread.
  std::lock_guard<std::mutex> lock(extraMutex_);
  extra_ = std::move(extra);
}

// The lower of the client's and the server's version. Before the first log-in lastOpenVersion_ is
// 0, and the server's version is used: a server at 0xE0000 asked for 0xDFFFF talks at 0xDFFFF.
uint32_t PhoneServerScript::sessionVersion() const {
  uint32_t asked = lastOpenVersion_;
  return std::min(asked == 0 ? scenario_.serverVersion : asked, scenario_.serverVersion);
}

bool PhoneServerScript::send(Message& message) { return sim_.send(message, sessionVersion()); }

bool PhoneServerScript::sendPhoneVideoSize(size_t deviceIndex, int globalCallId, unsigned width, unsigned height,
                                           bool local) {
  // The phone's event text, written out here rather than by our own encoder, so a fault of the
  // encoder cannot hide the same fault of the decoder. The size travels as width << 16 | height.
  const uint32_t size = (static_cast<uint32_t>(width) << 16) | (height & 0xFFFFu);
  const std::string text = "<KestravaIPPhoneEvent><EventItem Status=\"0\" Data=\"" +
                           std::to_string(static_cast<int32_t>(size)) + "\" GCID=\"" +
                           std::to_string(globalCallId) + "\" URL=\"ECC:VideoResolutionEvent" +
                           (local ? "Local" : "") + "\"/></KestravaIPPhoneEvent>";
  DeviceDataPassThroughEvent event(deviceHandleOf(deviceIndex), std::vector<uint8_t>(text.begin(), text.end()), 0);
  return send(event);
}

// Gives the first device of that name, or -1. The callers that build handles raise -1 to 0, so an
// unknown name is answered as if it were the first device.
int PhoneServerScript::deviceIndexByName(const std::string& name) const {
  for (size_t i = 0; i < scenario_.devices.size(); ++i)
    if (scenario_.devices[i].name == name) return static_cast<int>(i);
  return -1;
}

// Sends one event per device in scenario order, without lines and whatever its inService setting.
void PhoneServerScript::sendDeviceAnnouncements(CtiServerSimulator& sim) {
  uint32_t v = sessionVersion();
  for (const DeviceSpec& d : scenario_.devices) {
    DeviceRegisteredEvent ev;
    ev.deviceInfo.deviceName = d.name;
    ev.deviceInfo.modelNumber = d.model;
    ev.controlState = 1;
    sim.send(ev, v);
  }
}

void PhoneServerScript::handle(CtiServerSimulator& sim, const Received& r) {
  const Scenario& sc = scenario_;
  uint32_t v = sessionVersion();
  // Captures `v` by reference, so a version changed in the switch below also applies to answers
  // sent through here.
  auto respond = [&](Response& resp) {
    resp.sequenceNumber = r.sequenceNumber;
    sim.send(resp, v);
  };
  switch (r.pdu) {
    case quoz::PROVIDER_OPEN_REQUEST: {
      // Stored before `v` is worked out again, since the value computed above still reflects the
      // previous log-in.
      lastOpenVersion_ = r.version;
      v = sessionVersion();
      // Leaving the switch early still reaches the extra callback, so a test can supply the answer
      // itself.
      if (!sc.answerOpen) break;
      if (sc.discovery == Discovery::kPaged && sc.openResult == 0) {
        // The device-information query rides on the log-in's number, ahead of its answer.
        ProviderGetDeviceInfoResponse info(77);
        info.sequenceNumber = r.sequenceNumber;
        sim.send(info, v);
        // A new log-in starts the device list from the beginning.
        pagedNext_ = 0;
      } else {
        ProviderOpenResponse resp;
        resp.sequenceNumber = r.sequenceNumber;
        // Sent at the server's own version instead of the agreed one, so the header shows the
        // client what the server speaks.
        sim.send(resp, sc.serverVersion);
      }
      if (!sc.sendOpenCompleted) break;
      // With a server at 0xE0000, a log-in at 0xDFFFF gets no completion event; one at 0xE0000
      // passes this check and does.
      if (sc.serverVersion > 0xDFFFF && r.version <= 0xDFFFF) break;  // the client reopens
      ProviderOpenCompletedEvent done;
      done.result = sc.openResult;
      done.reasonText = sc.openReason;
      done.serverHeartbeatInterval = sc.serverHeartbeatS;
      done.clientHeartbeatInterval = sc.serverHeartbeatS;
      sim.send(done, v);
      // Devices are announced only after a successful completion event.
      if (sc.openResult == 0 && sc.discovery == Discovery::kRegisteredEvents) sendDeviceAnnouncements(sim);
      break;
    }
    case quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_REQUEST: {
      ProviderGetAllDevicesAndLinesResponse resp;
      // The order is answer, then device events, then the completed event. The completed event is
      // sent in paged mode too, with nothing between.
      respond(resp);
      if (sc.discovery == Discovery::kAllDevices) {
        for (const DeviceSpec& d : sc.devices) {
          ProviderDeviceLineInfoEvent ev;
          ev.deviceName = d.name;
          ev.serviceState = d.inService ? 1 : 0;
          ev.controlState = 1;
          ev.deviceStatic.modelNumber = d.model;
          for (size_t j = 0; j < d.lines.size(); ++j) ev.lines.push_back(lineInfoOf(d.lines[j], j));
          ev.remoteDestinations = rdsOf(d);
          sim.send(ev, v);
        }
      } else if (sc.discovery == Discovery::kRegisteredEvents) {
        sendDeviceAnnouncements(sim);
      }
      ProviderGetAllDevicesAndLinesCompletedEvent done;
      sim.send(done, v);
      break;
    }
    case quoz::GET_DEVICE_INFO_FETCH_REQUEST: {
      GetDeviceInfoFetchRequest req;
      Message::decode(&r.bytes, req);
      GetDeviceInfoFetchResponse resp;
      // The max keeps a negative batch size from turning into a huge unsigned count. Five devices
      // fetched two at a time come as 2, 2 and 1, with moreDevices true, true and false.
      size_t end = std::min(sc.devices.size(), pagedNext_ + static_cast<size_t>(std::max(0, req.batchSize)));
      for (; pagedNext_ < end; ++pagedNext_) {
        DeviceInfo info;
        info.deviceName = sc.devices[pagedNext_].name;
        info.modelNumber = sc.devices[pagedNext_].model;
        resp.devices.push_back(info);
      }
      resp.moreDevices = pagedNext_ < sc.devices.size();
      respond(resp);
      break;
    }
    case quoz::GET_DEVICE_INFO_CLOSE_REQUEST: {
      GetDeviceInfoCloseResponse resp;
      respond(resp);
      break;
    }
    case quoz::DEVICE_GET_LINE_INFO_REQUEST: {
      DeviceGetLineInfoRequest req;
      Message::decode(&r.bytes, req);
      int i = deviceIndexByName(req.deviceName);
      // The handle carries the device's position: 502 stands for the third device, and the fetch
      // below subtracts 500 again.
      DeviceGetLineInfoResponse resp(500 + std::max(i, 0));
      respond(resp);
      break;
    }
    case quoz::GET_LINE_INFO_FETCH_REQUEST: {
      GetLineInfoFetchRequest req;
      Message::decode(&r.bytes, req);
      // A handle below 500 wraps to a very large index, fails the range check and gets an answer
      // without lines.
      size_t i = static_cast<size_t>(req.lineInfoQueryHandle - 500);
      GetLineInfoFetchResponse resp;
      if (i < sc.devices.size()) {
        const DeviceSpec& d = sc.devices[i];
        // Comparing as int means a zero or negative batch size yields no lines.
        for (size_t j = 0; j < d.lines.size() && static_cast<int>(j) < req.batchSize; ++j)
          resp.lines.push_back(lineInfoOf(d.lines[j], j));
        resp.moreLines = static_cast<int>(d.lines.size()) > req.batchSize;
      }
      respond(resp);
      break;
    }
    case quoz::GET_LINE_INFO_CLOSE_REQUEST: {
      GetLineInfoCloseResponse resp;
      respond(resp);
      break;
    }
    case quoz::DEVICE_OPEN_REQUEST: {
      if (!sc.answerDeviceOpen) break;
      DeviceOpenRequest req;
      Message::decode(&r.bytes, req);
      // The failure goes out under the request's number in place of the normal answer, so the
      // client can match it to its open request.
      if (sc.deviceOpenFailure != 0) {
        FailureResponse failure("device open refused");
        failure.result = sc.deviceOpenFailure;
        respond(failure);
        break;
      }
      int i = deviceIndexByName(req.deviceName);
      DeviceOpenResponse resp;
      resp.deviceHandle = deviceHandleOf(static_cast<size_t>(std::max(i, 0)));
      respond(resp);
      break;
    }
    case quoz::DEVICE_CLOSE_REQUEST: {
      DeviceCloseRequest req;
      Message::decode(&r.bytes, req);
      DeviceCloseResponse resp;
      resp.deviceHandle = req.deviceHandle;
      respond(resp);
      break;
    }
    case quoz::LINE_OPEN_REQUEST: {
      if (!sc.answerLineOpen) break;
      LineOpenRequest req;
      Message::decode(&r.bytes, req);
      int i = deviceIndexByName(req.deviceName);
      // If no line has the requested number, `j` ends one past the last line and the handle is
      // made from that position.
      size_t j = 0;
      if (i >= 0)
        for (; j < sc.devices[i].lines.size(); ++j)
          if (sc.devices[i].lines[j].dn == req.lineDN) break;
      LineHandle handle = lineHandleOf(static_cast<size_t>(std::max(i, 0)), j);
      LineOpenResponse resp(handle, 0);
      respond(resp);
      // Sent after the answer, because the event names the line by a handle the client first
      // learns from that answer.
      if (sc.sendLineInService) sim.sendRaw(rawMessage(quoz::LINE_IN_SERVICE_EVENT, v, {handle.high, handle.ID}));
      break;
    }
    case quoz::LINE_GET_INFO_REQUEST: {
      LineGetInfoRequest req;
      Message::decode(&r.bytes, req);
      LineGetInfoResponse resp;
      resp.lineHandle = req.lineHandle;
      resp.canForward = true;
      // Gives the client one forwarding entry with an empty destination instead of an empty list.
      resp.forwardInfo.emplace_back(0, "");
      respond(resp);
      break;
    }
    case quoz::LINE_CLOSE_REQUEST: {
      LineCloseRequest req;
      Message::decode(&r.bytes, req);
      LineCloseResponse resp;
      resp.lineHandle = req.lineHandle;
      respond(resp);
      break;
    }
    case quoz::PROVIDER_CLOSE_REQUEST: {
      ProviderCloseResponse resp;
      respond(resp);
      break;
    }
    default: break;
  }
  // Copied under the lock and called outside it, so the callback may itself call setExtra. It also
  // runs for messages that have no case above.
  std::function<void(CtiServerSimulator&, const Received&)> extra;
  {
    std::lock_guard<std::mutex> lock(extraMutex_);
    extra = extra_;
  }
  if (extra) extra(sim, r);
}

}  // namespace ctisim
