#pragma once
// A scripted CTI server: the standard answers of a call-control server to the desk-phone
// client (log-in with a chosen protocol version and result, device discovery in one of three
// ways, device and line open, line information, close), driven by a Scenario. Tests change
// the scenario, add their own reactions (extra), or send events themselves.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cti/protocolelement/CQUOZHandle.h"
#include "cti/tests/sim/CtiServerSimulator.h"

namespace ctisim {

struct LineSpec {
  std::string dn;
  int maxCalls = 4;
  std::string vmPilot;
  bool canForward = true;
};

struct RemoteDestinationSpec {
  std::string name;
  std::string number;
  bool active = false;
};

struct DeviceSpec {
  std::string name;
  int model = 503;
  std::vector<LineSpec> lines;
  std::vector<RemoteDestinationSpec> remoteDestinations;
  bool inService = true;
};

enum class Discovery {
  kRegisteredEvents,  // one DEVICE_REGISTERED_EVENT per device after the log-in
  kPaged,             // the device-information fetch, in pages
  kAllDevices,        // 0xE0000: one PROVIDER_DEVICE_LINE_INFO_EVENT per device on request
  kNone,
};

struct Scenario {
  uint32_t serverVersion = 0xA0002;
  int openResult = 0;
  std::string openReason = "refused";
  int serverHeartbeatS = 30;
  bool answerOpen = true;         // false: the server stays silent after the open request
  bool sendOpenCompleted = true;
  Discovery discovery = Discovery::kRegisteredEvents;
  std::vector<DeviceSpec> devices;
  bool answerDeviceOpen = true;
  bool answerLineOpen = true;
  bool sendLineInService = true;
  int deviceOpenFailure = 0;  // non-zero: FAILURE_RESPONSE with this result to a device open
};

/// Handles the simulator gives devices and lines: device i gets (1, 100 + i), line j of it
/// (2, 1000 + 10 * i + j).
DeviceHandle deviceHandleOf(size_t deviceIndex);
LineHandle lineHandleOf(size_t deviceIndex, size_t lineIndex);

class PhoneServerScript {
 public:
  explicit PhoneServerScript(CtiServerSimulator& sim);
  Scenario& scenario() { return scenario_; }
  /// Runs after the standard handling of every received message.
  void setExtra(std::function<void(CtiServerSimulator&, const Received&)> extra);
  /// The version the client asked for in its last open request.
  uint32_t lastOpenVersion() const { return lastOpenVersion_; }
  /// Encodes a message at the version of the current session.
  bool send(Message& message);
  /// The phone of device `deviceIndex` passes the size of the video it receives (or, with
  /// `local`, sends) in the call with that global call id up as its own event text.
  bool sendPhoneVideoSize(size_t deviceIndex, int globalCallId, unsigned width, unsigned height, bool local = false);
  /// A message with only a fixed part made of these words (for PDUs without a class).
  static std::string rawMessage(int pdu, uint32_t version, const std::vector<int32_t>& fixedWords);
  uint32_t sessionVersion() const;

 private:
  void handle(CtiServerSimulator& sim, const Received& r);
  void sendDeviceAnnouncements(CtiServerSimulator& sim);
  int deviceIndexByName(const std::string& name) const;

  CtiServerSimulator& sim_;
  Scenario scenario_;
  std::mutex extraMutex_;  // tests set the reaction while the server thread runs
  std::function<void(CtiServerSimulator&, const Received&)> extra_;
  std::atomic<uint32_t> lastOpenVersion_{0};
  size_t pagedNext_ = 0;
};

}  // namespace ctisim
