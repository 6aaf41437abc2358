#pragma once
// The server's side of a desk-phone session for the CTI fuzz targets: a connection that swallows
// what the provider sends, the framing the connection's reader applies to received bytes (with
// its body cap), and a fixed script that logs in, announces a device with two lines, opens both
// and rings a call, so that fuzzed bytes meet live provider, device, line and call objects.
// Sequence numbers are those a fresh provider gives: 1 open, 2 line information, 3 fetch, 4
// close of the fetch, 5 device open, 6 and 7 line opens (8 and 9 their information requests).

#include <cstddef>
#include <cstdint>
#include <string>

#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/CtiConnection.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/Responses.h"

namespace cti_fuzz {

/// Connected from the start; remembers the number of the last request sent.
class SwallowingConnection : public ICtiConnection {
 public:
  void setListener(ICtiConnectionListener*) override {}
  bool start(const std::string&) override { return true; }
  bool stop() override { return true; }
  bool isRunning() override { return true; }
  bool isStopping() override { return false; }
  bool isConnected() override { return true; }
  bool send(Message&) override { return true; }
};

inline std::string encode(Message& m, uint32_t version) {
  m.setProtoVersion(version);
  std::string out;
  Message::encode(m, out);
  return out;
}

inline void feed(CDPProvider& provider, const std::string& stream) {
  size_t at = 0;
  while (stream.size() - at >= static_cast<size_t>(CtiConnection::kHeaderLength)) {
    std::string message = stream.substr(at, CtiConnection::kHeaderLength);
    int body = Message::getPduSize(&message);
    if (body > CtiConnection::kMaxBodyBytes) return;  // the reader drops the connection
    if (stream.size() - at - CtiConnection::kHeaderLength < static_cast<size_t>(body)) return;
    message.append(stream, at + CtiConnection::kHeaderLength, static_cast<size_t>(body));
    at += CtiConnection::kHeaderLength + static_cast<size_t>(body);
    int pdu = Message::getPduNum(&message);
    provider.onMessageReceived(pdu, message);
    if (pdu == quoz::PROVIDER_CLOSE_RESPONSE || pdu == quoz::PROVIDER_CLOSED_EVENT) return;
  }
}

/// The log-in and the device and line information.
inline std::string preamble() {
  const uint32_t v = 0xA0002;
  std::string s;
  ProviderOpenResponse open;
  open.sequenceNumber = 1;
  s += encode(open, v);
  ProviderOpenCompletedEvent done;
  done.serverHeartbeatInterval = 3600;
  s += encode(done, v);
  DeviceRegisteredEvent reg;
  reg.deviceInfo.deviceName = "DEV1";
  reg.deviceInfo.modelNumber = 503;
  reg.controlState = 1;
  s += encode(reg, v);
  DeviceGetLineInfoResponse info(500);
  info.sequenceNumber = 2;
  s += encode(info, v);
  GetLineInfoFetchResponse fetch;
  fetch.sequenceNumber = 3;
  for (const char* dn : {"1001", "1002"}) {
    LineInfo line;
    line.lineName = dn;
    line.maxNumberOfCalls = 4;
    line.vmPilotDN = "8000";
    fetch.lines.push_back(line);
  }
  s += encode(fetch, v);
  return s;
}

inline std::string deviceOpened() {
  DeviceOpenResponse dev;
  dev.sequenceNumber = 5;
  dev.deviceHandle = DeviceHandle(1, 100);
  return encode(dev, 0xA0002);
}

inline std::string linesOpenedAndRinging() {
  const uint32_t v = 0xA0002;
  std::string s;
  for (int i = 0; i < 2; ++i) {
    LineOpenResponse line(LineHandle(2, 1000 + i), 0);
    line.sequenceNumber = 6 + i;
    s += encode(line, v);
  }
  NewCallEvent call(LineHandle(2, 1000));
  call.callHandle = CallHandle(3, 1);
  call.globalCallHandle = GlobalCallHandle(4, 1);
  call.state = 3;
  call.origin = 1;
  call.callingPartyNumber = "5000";
  call.calledPartyNumber = "1001";
  call.takeUpCall = true;
  s += encode(call, v);
  return s;
}

}  // namespace cti_fuzz
