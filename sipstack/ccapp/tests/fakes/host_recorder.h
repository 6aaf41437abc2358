#pragma once
// Plays the embedding program (the softphone service) for the application task's tests: the
// five listener callbacks record what they are given (with the snapshot's values read during
// the callback), the configuration fetch is counted and may be answered with a fixture, and
// the platform facts and hooks keep what the stack stores. Thread-safe: the callbacks run on
// "CCAPP Task" while the test reads from its own thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sipstack/ccapp/ccapi_types.h"

namespace ccapptest {

struct HostEvent {
  enum Kind { kCall, kLine, kDevice, kFeature, kYoxa } kind;
  explicit HostEvent(Kind k) : kind(k) {}
  int event = -1;
  uint32_t handle = 0;
  // Read from the snapshot during the callback.
  int state = -1;      // call state, device service state, line registration state
  int cause = -1;      // device service cause, call on-hook reason
  int mode = -1;       // device server mode
  int value = -1;      // feature id (feature), busy-lamp state, yoxa application id
  std::string text;    // call status, line number, yoxa XML or URI
  std::string number;  // called number of a call
  int capabilities[CCAPI_CALL_CAP_MAX] = {};
};

class HostRecorder {
 public:
  static HostRecorder& instance();

  void reset();
  void record(HostEvent event);
  std::vector<HostEvent> events();
  std::vector<HostEvent> events(HostEvent::Kind kind);
  /// The events of one kind as "event:state" texts, oldest first (tables compare them).
  std::vector<int> event_ids(HostEvent::Kind kind);
  /// Waits (at most 5 s) until a recorded event matches.
  bool wait_for(const std::function<bool(const HostEvent&)>& match);

  /// Run inside every call callback with the snapshot (the test may retain it).
  std::function<void(const HostEvent&, cc_callinfo_ref_t)> on_call;
  /// Run by configFetchReq (on "CCAPP Task"); the default only counts.
  std::function<void()> on_config_fetch;

  // Configuration callbacks and platform state.
  int config_fetches = 0;
  int parser_errors = 0;
  std::vector<std::string> apply_config_notices;
  int unreg_reason = 0;
  std::vector<int> unreg_reasons_told;
  std::vector<std::string> status_messages;
  std::string stored_alarm;       // platSetAlarmXML
  std::vector<std::string> posted_alarms;  // platPostAlarmXML
  const char* alarm_for_start = nullptr;   // platGetAlarmXML
  uint8_t mac[6] = {0x00, 0x1b, 0x0c, 0x0a, 0x00, 0x2f};
  int auth_creds_calls = 0;
  int feature_allowed = 1;
  int64_t reg_time = 0;
  std::string ip_address = "192.0.2.44";

  std::mutex mutex;

 private:
  std::condition_variable changed_;
  std::vector<HostEvent> events_;
};

/// The sync marker: an EXECUTE_URI session request whose Yoxa event the recorder counts
/// instead of recording.
constexpr const char kSyncUri[] = "sync:ccapp-test";
extern std::atomic<int> sync_marks;

/// The one phrase the host cannot give.
constexpr int kMissingPhrase = 255;

}  // namespace ccapptest
