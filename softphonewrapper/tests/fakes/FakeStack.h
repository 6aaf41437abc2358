#pragma once
// A scriptable stand-in for the SIP stack's application interface (the CCAPI_* functions and
// CC_Yoxa_event), linked into the service's unit tests instead of the real stack.
//
// - Records: the test sets the device, line, call, feature-button and call-server records the
//   stack would hold. Snapshots (device, line, call, services-interface) are counted copies
//   registered in a reference table, like the stack's: retain and release are thread-safe,
//   unknown or released references answer the getters' defaults, and liveSnapshots() tells
//   whether the service gave back every reference it took.
// - Requests: every action the service asks of the stack is logged as one text, e.g.
//   "answerCall(0x10001, CC_SDP_DIRECTION_SENDRECV)", and answers the result the test set for
//   that function (0, success, unless set). Call creation hands out the next handle.
// - Events: posted events run on a thread named "CCAPP Task", one at a time, each with a fresh
//   snapshot that the fake releases after the listener returns, as the stack does. drain()
//   waits until everything posted has run. Hooks let a test react to start, stop and the
//   configuration answer (on the caller's thread).
//
// One fake per process (the C functions have no context); reset() between tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sipstack/ccapp/ccapi_types.h"

namespace fakestack {

struct Participant {
  std::string id;
  std::string name;
  std::string number;
  std::string uri;
  int status = 3;  // connected
};

struct CallRecord {
  cc_call_handle_t handle = 0;
  cc_call_state_t state = OFFHOOK;
  cc_call_type_t type = CC_CALL_TYPE_OUTGOING;
  int attr = 0;
  std::string calledName, calledNumber, calledUri;
  std::string callingName, callingNumber, callingUri;
  std::string alternateNumber, originalCalledName, originalCalledNumber;
  std::string lastRedirectingName, lastRedirectingNumber, placedName, placedNumber;
  std::string status, gcid, parkSlot, huntName, huntNumber;
  int instance = 1, security = 0, privacy = 0, policy = 0, ringerMode = 0, onhookReason = 0;
  bool ringerState = false, ringOnce = false, selected = false, appDtmf = false;
  cc_sdp_direction_t videoDirection = CC_SDP_DIRECTION_INACTIVE;
  std::set<int> capabilities;  // ccapi_call_capability_e
  bool audioMuted = false, videoMuted = false;
  // Conference roster.
  bool conference = false;
  uint16_t maxParticipants = 0;
  std::vector<Participant> roster;
  std::string selfParticipant;
  std::string hostParticipant;
  bool mayRemoveParticipants = false;
};

struct LineRecord {
  uint16_t id = 1;
  int button = 1;
  int type = CC_LINE_FEATURE_DN;
  std::string name, label, number, externalNumber, intercomCode, forwardingName;
  bool registered = false, forwardingActive = false, mwi = false;
  int mwiType = 0, mwiNew = 0, mwiOld = 0, mwiPrioNew = 0, mwiPrioOld = 0;
  std::set<int> capabilities;  // ccapi_call_capability_e
};

struct FeatureRecord {
  int button = 0, featureId = 0, optionMask = 0;
  std::string displayName, speedDial, contact, retrievalPrefix;
};

struct CallServerRecord {
  std::string name;
  int mode = CC_MODE_BRIXA;
  int status = CC_BRIXA_STATUS_NONE;
};

struct DeviceRecord {
  std::string name = "SEPTEST";
  cc_service_state_t state = CC_STATE_IDLE;
  cc_cause_t cause = CC_CAUSE_NONE;
  int privacy = 0, dnd = 0, dndType = 0;
  bool videoCapEnabled = false;
};

struct YoxaRecord {
  std::string xml;
  int applicationId = 0;
  int transactionId = 0;
};

class FakeStack {
 public:
  static FakeStack& get();
  /// Forgets every record, result, request and hook; waits for the task to be idle first.
  void reset();

  // ---- records ----
  void setDevice(const DeviceRecord& device);
  DeviceRecord device();
  void setLine(const LineRecord& line);
  void removeLine(uint16_t id);
  void setCall(const CallRecord& call);
  void removeCall(cc_call_handle_t handle);
  bool hasCall(cc_call_handle_t handle);
  CallRecord call(cc_call_handle_t handle);
  void addFeature(const FeatureRecord& feature);
  void addCallServer(const CallServerRecord& server);
  /// The stable pointers the device snapshot lists (for tests that change them live).
  FeatureRecord* feature(size_t index);
  CallServerRecord* callServer(size_t index);

  // ---- requests and results ----
  std::vector<std::string> requests();
  void clearRequests();
  /// How many logged requests start with `prefix` ("answerCall(" ...).
  int count(const std::string& prefix);
  bool requested(const std::string& text);
  /// The result of one function (by its name without "CCAPI_": "Call_answerCall"); 0 unless set.
  void setResult(const std::string& function, int value);
  int result(const std::string& function);
  /// The handle the next call creation answers (0: refused); afterwards the call id counts on.
  void setNextCallHandle(cc_call_handle_t handle);
  std::vector<YoxaRecord> yoxaEvents();

  // ---- snapshots ----
  /// References handed out and not yet released.
  int liveSnapshots();
  cc_yoxainfo_ref_t makeYoxaSnapshot(const YoxaRecord& record);

  // ---- events on "CCAPP Task" ----
  void postCallEvent(int event, cc_call_handle_t handle, bool withSnapshot = true);
  void postLineEvent(int event, uint16_t line, bool withSnapshot = true);
  void postDeviceEvent(int event);
  void postFeatureEvent(int event, size_t featureIndex);
  void postYoxaEvent(const YoxaRecord& record);
  void post(std::function<void()> work);
  /// Waits until everything posted so far has run.
  void drain();
  /// Device state event with the record changed first.
  void postServiceState(cc_service_state_t state, cc_cause_t cause);

  // ---- hooks (run on the thread that called the stack) ----
  std::function<void()> onServiceStart;
  std::function<void()> onServiceStop;
  std::function<void(int device, const std::string& xml)> onConfigResponse;

  // Used by the C functions.
  void log(const std::string& request);
  void recordYoxaEvent(const YoxaRecord& record);
  /// One counted copy in the reference table.
  struct Snapshot {
    enum Kind { kDevice, kLine, kCall, kYoxa };
    explicit Snapshot(Kind k) : kind(k) {}
    Kind kind;
    int refs = 1;
    DeviceRecord device;
    LineRecord line;
    CallRecord call;
    YoxaRecord yoxa;
  };
  Snapshot* find(const void* ref);
  void retain(const void* ref);
  void release(const void* ref);
  void* makeDeviceSnapshot();
  void* makeLineSnapshot(uint16_t id);
  void* makeCallSnapshot(cc_call_handle_t handle);
  std::vector<cc_call_handle_t> callHandles(int line);
  std::vector<uint16_t> lineIds();
  std::vector<void*> featurePointers();
  std::vector<void*> callServerPointers();
  cc_call_handle_t createCall(uint16_t line);

 private:
  FakeStack();
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

/// A stack call handle: line in bits 16-27, call id in bits 0-15.
inline cc_call_handle_t handleOf(uint16_t line, uint16_t callId) {
  return (static_cast<cc_call_handle_t>(line) << 16) | callId;
}

}  // namespace fakestack
