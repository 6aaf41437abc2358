/*
 * Turns the calls the stack makes on its host into data that a test can inspect. Each listener
 * callback reads what it needs from the reference it is given into a HostEvent and hands that to
 * the one shared HostRecorder, which appends it under its mutex and wakes wait_for; sync markers
 * are counted instead. The configuration and platform functions work on the recorder's public
 * fields. Test hooks are copied under the mutex but run after it is released, so a hook may itself
 * call functions that lock the recorder. State lasts for the whole process, so tests need reset()
 * between them.
 */
#include "sipstack/ccapp/tests/fakes/host_recorder.h"

#include <chrono>
#include <cstring>

#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_string.h"

namespace ccapptest {

// The callbacks are free functions with no context argument, so they all reach the recorder
// through this static, built on first use.
HostRecorder& HostRecorder::instance() {
  static HostRecorder recorder;
  return recorder;
}

// Leaves mac, ip_address and sync_marks alone, so a test that changes those must restore them
// itself. The values set here repeat the member initialisers in the header; keep the two in step.
void HostRecorder::reset() {
  std::lock_guard<std::mutex> guard(mutex);
  events_.clear();
  on_call = nullptr;
  on_config_fetch = nullptr;
  config_fetches = 0;
  parser_errors = 0;
  apply_config_notices.clear();
  unreg_reason = 0;
  unreg_reasons_told.clear();
  status_messages.clear();
  stored_alarm.clear();
  posted_alarms.clear();
  alarm_for_start = nullptr;
  auth_creds_calls = 0;
  feature_allowed = 1;
  reg_time = 0;
}

// Must be called without the mutex held, because std::mutex is not recursive.
void HostRecorder::record(HostEvent event) {
  std::lock_guard<std::mutex> guard(mutex);
  events_.push_back(std::move(event));
  // Wakes all waiters, since each may be looking for a different event.
  changed_.notify_all();
}

// Returns a copy, so the caller can walk it while callbacks keep appending.
std::vector<HostEvent> HostRecorder::events() {
  std::lock_guard<std::mutex> guard(mutex);
  return events_;
}

// Takes no lock here: events() does its own locking, and holding the mutex around it would
// deadlock.
std::vector<HostEvent> HostRecorder::events(HostEvent::Kind kind) {
  std::vector<HostEvent> out;
  for (auto& event : events()) {
    if (event.kind == kind) out.push_back(event);
  }
  return out;
}

// Gives just the event numbers, with duplicates kept and in recording order; states are not
// included.
std::vector<int> HostRecorder::event_ids(HostEvent::Kind kind) {
  std::vector<int> out;
  for (auto& event : events(kind)) out.push_back(event.event);
  return out;
}

// Each wake scans the log from the start, so an event recorded before the call also matches and
// returns at once. The match function runs with the mutex held and must not call back into the
// recorder. Returns false when the time runs out.
bool HostRecorder::wait_for(const std::function<bool(const HostEvent&)>& match) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed_.wait_for(lock, std::chrono::seconds(5), [&] {
    for (auto& event : events_) {
      if (match(event)) return true;
    }
    return false;
  });
}

}  // namespace ccapptest

using ccapptest::HostEvent;
using ccapptest::HostRecorder;

namespace {
const char* text(const char* value) { return value ? value : ""; }
}  // namespace

// ---- the listener callbacks ----

void CCAPI_CallListener_onCallEvent(ccapi_call_event_e event, cc_call_handle_t handle, cc_callinfo_ref_t info) {
  HostEvent recorded(HostEvent::kCall);
  recorded.event = event;
  recorded.handle = handle;
  recorded.state = CCAPI_CallInfo_getCallState(info);
  recorded.cause = CCAPI_CallInfo_getOnhookReason(info);
  recorded.text = text(CCAPI_CallInfo_getStatus(info));
  recorded.number = text(CCAPI_CallInfo_getCalledPartyNumber(info));
  CCAPI_CallInfo_getCapabilitySet(info, recorded.capabilities);
  auto& recorder = HostRecorder::instance();
  std::function<void(const HostEvent&, cc_callinfo_ref_t)> hook;
  {
    std::lock_guard<std::mutex> guard(recorder.mutex);
    hook = recorder.on_call;
  }
  // Runs before record(), so once wait_for sees the event, whatever the hook did or retained is
  // already in place.
  if (hook) hook(recorded, info);
  recorder.record(recorded);
}

void CCAPI_LineListener_onLineEvent(ccapi_line_event_e event, cc_lineid_t line, cc_lineinfo_ref_t info) {
  HostEvent recorded(HostEvent::kLine);
  recorded.event = event;
  // The line id travels in the handle field; cause, mode and value keep their -1.
  recorded.handle = line;
  recorded.state = CCAPI_lineInfo_getRegState(info);
  recorded.text = text(CCAPI_lineInfo_getNumber(info));
  CCAPI_LineInfo_getCapabilitySet(info, recorded.capabilities);
  HostRecorder::instance().record(recorded);
}

void CCAPI_DeviceListener_onDeviceEvent(ccapi_device_event_e event, cc_device_handle_t device,
                                        cc_deviceinfo_ref_t info) {
  HostEvent recorded(HostEvent::kDevice);
  recorded.event = event;
  recorded.handle = static_cast<uint32_t>(device);
  recorded.state = CCAPI_DeviceInfo_getServiceState(info);
  recorded.cause = CCAPI_DeviceInfo_getServiceCause(info);
  recorded.mode = CCAPI_DeviceInfo_getORVEXMode(info);
  recorded.text = text(CCAPI_DeviceInfo_getNotifyPrompt(info));
  HostRecorder::instance().record(recorded);
}

void CCAPI_DeviceListener_onFeatureEvent(ccapi_device_event_e event, cc_device_handle_t device,
                                         cc_featureinfo_ref_t feature) {
  HostEvent recorded(HostEvent::kFeature);
  recorded.event = event;
  // For feature events the handle is the button number, and the lamp state goes into state, not
  // value.
  recorded.handle = static_cast<uint32_t>(CCAPI_featureInfo_getButton(feature));
  recorded.value = CCAPI_featureInfo_getFeatureID(feature);
  recorded.state = CCAPI_featureInfo_getBLFState(feature);
  HostRecorder::instance().record(recorded);
}

namespace ccapptest {
// Atomic because it is raised without the recorder's mutex. It only counts up, so compare it with
// a value read earlier.
std::atomic<int> sync_marks{0};
}  // namespace ccapptest

void CCAPI_DeviceListener_onYoxaEvent(ccapi_device_event_e event, cc_device_handle_t, cc_yoxainfo_ref_t info) {
  const char* uri = text(CCAPI_YoxaInfo_getYOXAuri(info));
  // A marker returns before record(), so it neither shows up among the events nor wakes wait_for.
  if (strcmp(uri, ccapptest::kSyncUri) == 0) {
    ++ccapptest::sync_marks;
    return;
  }
  HostEvent recorded(HostEvent::kYoxa);
  recorded.event = event;
  recorded.handle = CCAPI_YoxaInfo_getYOXAcallHandle(info);
  recorded.value = CCAPI_YoxaInfo_getYOXAappID(info);
  recorded.text = event == CCAPI_DEVICE_EV_YOXA_EXEC_URI ? uri : text(CCAPI_YoxaInfo_getYOXAxmlData(info));
  HostRecorder::instance().record(recorded);
}

// ---- configuration callbacks ----

void configFetchReq(int) {
  auto& recorder = HostRecorder::instance();
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> guard(recorder.mutex);
    ++recorder.config_fetches;
    // The count is already raised when the hook runs, so the hook can tell the first fetch from
    // later ones.
    hook = recorder.on_config_fetch;
  }
  if (hook) hook();
}

void configApplyConfigNotify(const char* config_version, const char* dialplan_version, const char* fcp_version,
                             const char*, const char*, const char*, const char*, const char*, boolean) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  // Joins three versions with slashes; a null one becomes empty, so "5", null and "7" give "5//7".
  recorder.apply_config_notices.push_back(std::string(text(config_version)) + "/" + text(dialplan_version) + "/" +
                                          text(fcp_version));
}

void configParserError() {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  ++recorder.parser_errors;
}

// ---- platform facts and hooks ----

int platGetFeatureAllowed(int) { return HostRecorder::instance().feature_allowed; }

void platSetUnregReason(int reason) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  recorder.unreg_reason = reason;
  // Keeps the history beside the latest value: reasons 3 then 5 leave unreg_reason at 5 and the
  // list at 3, 5.
  recorder.unreg_reasons_told.push_back(reason);
}

int platGetUnregReason() {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  return recorder.unreg_reason;
}

void platSetOrvexRegTime(int64_t seconds) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  recorder.reg_time = seconds;
}

void platLogStatusMessage(const char* message) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  recorder.status_messages.push_back(text(message));
}

// Hands out the test's own pointer, null by default, so that text must outlive its use. Alarms
// stored through platSetAlarmXML do not change it.
const char* platGetAlarmXML() { return HostRecorder::instance().alarm_for_start; }

void platSetAlarmXML(const char* alarm) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  recorder.stored_alarm = text(alarm);
}

void platPostAlarmXML(const char* alarm) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  recorder.posted_alarms.push_back(text(alarm));
}

int platSetAuthCreds(const char*, const char*) {
  auto& recorder = HostRecorder::instance();
  std::lock_guard<std::mutex> guard(recorder.mutex);
  ++recorder.auth_creds_calls;
  return 7;
}

void platGetMacAddr(char* mac) {
  // Copies six raw bytes with no terminator; the caller's buffer must hold at least six.
  if (mac) memcpy(mac, HostRecorder::instance().mac, 6);
}

// The pointer goes stale if the test assigns a new ip_address.
const char* platGetIPAddr() { return HostRecorder::instance().ip_address.c_str(); }

void platGetYOXAVersion(char* buffer, int size) {
  if (buffer && size > 0) sstrncpy(buffer, "8.5.1", static_cast<size_t>(size));
}

namespace {
// The phrases the stack asks for in these tests.
const struct {
  int index;
  const char* text;
} kPhrases[] = {
    {9, "Nine"},        {39, " Trimmed"},  {47, "Group PickUp"}, {49, "Other PickUp"},
    {109, "Phrase 109"}, {117, "Pickup"},   {141, "Recording"},   {149, "No line available"},
    {152, "Conference"}, {158, "Voicemail"}, {198, "No line for pickup"}, {1169, "Status 1169"},
    {1248, "Ending all calls"}, {1369, "Idle default"},
};
}  // namespace

// Returns -1 and leaves the buffer untouched for a null buffer or the missing phrase. An unlisted
// index still succeeds, with question marks as its text.
int platGetPhraseText(int index, char* buffer, int size) {
  if (!buffer || index == ccapptest::kMissingPhrase) return -1;
  for (const auto& phrase : kPhrases) {
    // Strictly less, to leave room for the terminator: "Nine" needs a size of at least 5, and with
    // 4 the question marks are used instead.
    if (phrase.index == index && static_cast<int>(strlen(phrase.text)) < size) {
      sstrncpy(buffer, phrase.text, static_cast<size_t>(size));
      return 0;
    }
  }
  if (size > 0) sstrncpy(buffer, "?????", static_cast<size_t>(size));
  return 0;
}
