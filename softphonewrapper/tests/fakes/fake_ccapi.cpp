// The stack API's functions over the scripted fake (see FakeStack.h): getters read the
// snapshot copies, actions are logged and answer the scripted result.

#include <cstdio>
#include <cstring>
#include <string>

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "softphonewrapper/tests/fakes/FakeStack.h"

using fakestack::CallRecord;
using fakestack::CallServerRecord;
using fakestack::DeviceRecord;
using fakestack::FakeStack;
using fakestack::FeatureRecord;
using fakestack::LineRecord;

namespace {

// The C functions below get no fake as an argument, so this is how they reach the one the test has
// scripted.
FakeStack& stack() { return FakeStack::get(); }

// Pads to five hex digits so that handles line up with the literals in tests: 65537 becomes
// 0x10001 and 0 becomes 0x00000. Larger values simply grow, up to 10 characters and the
// terminator, which fits in the 16 bytes.
std::string hex(uint32_t handle) {
  char text[16];
  snprintf(text, sizeof(text), "0x%05x", handle);
  return text;
}

// Logs the direction by name, so expected log lines don't depend on the enum's numbers.
std::string dir(int direction) { return sdp_direction_getname(direction); }

// Building a std::string from a null pointer is undefined, so null is spelled out. An empty string
// stays empty, which keeps the two cases apart in the log.
std::string text(const char* value) { return value ? value : "(null)"; }

// Logs the request and answers the scripted result of the function.
int act(const std::string& function, const std::string& arguments) {
  // The name goes in without the CCAPI_ prefix and serves twice, as the start of the log line and
  // as the key of the scripted result, so changing it affects both. Logging comes first, so a
  // request scripted to fail is in the log too. For example, Call_hold with handle 0x10001 logs a
  // line that starts with Call_hold(0x10001.
  stack().log(function + "(" + arguments + ")");
  return stack().result(function);
}

// Looks the ref up and checks its kind, so an unknown ref and a ref of another kind both give
// null, which the getters turn into their fallback value. The result points into the snapshot and
// is of use only while that snapshot exists.
const DeviceRecord* deviceOf(const void* ref) {
  FakeStack::Snapshot* snapshot = stack().find(ref);
  return snapshot && snapshot->kind == FakeStack::Snapshot::kDevice ? &snapshot->device : nullptr;
}

// As deviceOf, for lines: a call or device ref passed to a line getter ends in the fallback and is
// never read as a LineRecord.
const LineRecord* lineOf(const void* ref) {
  FakeStack::Snapshot* snapshot = stack().find(ref);
  return snapshot && snapshot->kind == FakeStack::Snapshot::kLine ? &snapshot->line : nullptr;
}

// As deviceOf, for calls. What it returns is the copy held by the snapshot; the mute getters go on
// from its handle to the live call.
const CallRecord* callOf(const void* ref) {
  FakeStack::Snapshot* snapshot = stack().find(ref);
  return snapshot && snapshot->kind == FakeStack::Snapshot::kCall ? &snapshot->call : nullptr;
}

// As deviceOf, for the records behind the CCAPI_YoxaInfo getters.
const fakestack::YoxaRecord* yoxaOf(const void* ref) {
  FakeStack::Snapshot* snapshot = stack().find(ref);
  return snapshot && snapshot->kind == FakeStack::Snapshot::kYoxa ? &snapshot->yoxa : nullptr;
}

// An empty field gives an empty string, not null, so a null from the call text getters means that
// the ref matched no call snapshot. The pointer borrows from the string passed in, which is why
// that is taken by reference.
const char* textOrNull(const std::string& value) { return value.c_str(); }

// Compares ids by content, so an id that the caller has copied still matches; with duplicate ids
// the first in the roster wins. The conference flag isn't looked at here, so the participant
// getters built on this answer from the roster alone.
const fakestack::Participant* participantOf(const CallRecord* call, cc_participant_ref_t id) {
  if (!call || !id) return nullptr;
  for (const auto& participant : call->roster) {
    if (participant.id == id) return &participant;
  }
  return nullptr;
}

// Copies a list into a caller's array. On entry count holds the room in the array, on return the
// number written. With five values and room for three, the first three are copied in order and
// count stays 3, so a full array may mean that values were left out.
template <class Id>
void fill(const std::vector<Id>& values, Id* out, uint16_t* count) {
  uint16_t written = 0;
  for (const Id& value : values) {
    // Tested before the write, so a count of 0 leaves the array untouched.
    if (written >= *count) break;
    out[written++] = value;
  }
  *count = written;
}

}  // namespace

// ---- service and configuration ----

int CCAPI_Service_create(const char* device_name) { return act("Service_create", text(device_name)); }

// The hook runs inside the call, after the request is logged and before the caller gets its
// result. What the hook triggers can therefore reach the code under test while it is still
// starting the service.
int CCAPI_Service_start() {
  const int result = act("Service_start", "");
  // A start scripted to fail skips the hook, so the test sees no follow-up from a service that
  // never came up.
  if (result == 0 && stack().onServiceStart) stack().onServiceStart();
  return result;
}

// Unlike the start, the hook runs whatever the scripted result is, so a failing stop can still be
// followed by the events of a stop.
int CCAPI_Service_stop() {
  const int result = act("Service_stop", "");
  if (stack().onServiceStop) stack().onServiceStop();
  return result;
}

int CCAPI_Service_destroy() {
  // Comes before the destroy is logged, so anything logged while draining stands ahead of
  // Service_destroy.
  stack().drain();
  return act("Service_destroy", "");
}

// The configuration text is left out of the log and goes to the hook alone, with null turned into
// an empty string. The scripted result has no way back to the caller, as the function is void.
void CCAPI_Config_response(int device_handle, const char* configuration, int from_memory) {
  act("Config_response", std::to_string(device_handle) + ", " + std::to_string(from_memory));
  if (stack().onConfigResponse) stack().onConfigResponse(device_handle, configuration ? configuration : "");
}

// The result is turned round: a scripted 0 means valid and any other number invalid. The text
// itself isn't examined, so a test that needs a rejected configuration scripts a nonzero result.
boolean CCAPI_Config_checkValidity(int device_handle, const char*, int from_memory) {
  return act("Config_checkValidity", std::to_string(device_handle) + ", " + std::to_string(from_memory)) == 0;
}

// ---- device ----

cc_device_handle_t CCAPI_Device_getDeviceID() { return CC_DEVICE_ID; }

// The device handle is ignored, here and in the device functions below, as the fake keeps a single
// device.
cc_deviceinfo_ref_t CCAPI_Device_getDeviceInfo(cc_device_handle_t) {
  return static_cast<cc_deviceinfo_ref_t>(stack().makeDeviceSnapshot());
}

// Retain and release go by the ref alone; the device, line and call variants all end in the same
// two functions of the fake.
void CCAPI_Device_retainDeviceInfo(cc_deviceinfo_ref_t ref) { stack().retain(ref); }
void CCAPI_Device_releaseDeviceInfo(cc_deviceinfo_ref_t ref) { stack().release(ref); }

// The void setters use act() for its log entry; a result scripted for them has no effect.
void CCAPI_Device_setRegistrationType(cc_device_handle_t, cc_register_types_t type) {
  act("Device_setRegistrationType", register_types_getname(type));
}

void CCAPI_Device_setDefaultVideoCapability(cc_device_handle_t, cc_sdp_direction_t preference) {
  act("Device_setDefaultVideoCapability", dir(preference));
}

// Flags are logged as 1 or 0, so a nonzero value other than 1 still gives the same log line.
void CCAPI_Device_setVideoAutoTxPreference(cc_device_handle_t, boolean automatic) {
  act("Device_setVideoAutoTxPreference", automatic ? "1" : "0");
}

// Answers true when the scripted result is 0. The first flag is wrapped in std::string because two
// character literals can't be joined with a plus; enabled with preference 3 logs as
// Device_setPresentationPreference(1, 3).
boolean CCAPI_Device_setPresentationPreference(cc_device_handle_t, boolean enable, int preference) {
  return act("Device_setPresentationPreference", std::string(enable ? "1" : "0") + ", " + std::to_string(preference)) ==
         0;
}

void CCAPI_Device_enableCamera(cc_device_handle_t, boolean enable) { act("Device_enableCamera", enable ? "1" : "0"); }
void CCAPI_Device_enableVideo(cc_device_handle_t, boolean enable) { act("Device_enableVideo", enable ? "1" : "0"); }

// The second string has no parameter name, so the body can't use it by accident. Name 1001 with
// apply set logs as Device_setDigestNamePasswd(1001, ***, 1).
int CCAPI_Device_setDigestNamePasswd(cc_device_handle_t, const char* name, const char*, boolean apply) {
  // The password is never logged, not even by the fake.
  return act("Device_setDigestNamePasswd", text(name) + ", ***, " + (apply ? "1" : "0"));
}

void CCAPI_Device_sendAlarm(cc_device_handle_t, const char* alarm_xml) { act("Device_sendAlarm", text(alarm_xml)); }

// Logs the signaling address, interface and type, then the same three for media, then vpn. A test
// that compares the whole line relies on this order.
void CCAPI_Device_IP_Update(cc_device_handle_t, const char* signaling_ip, const char* signaling_int_name,
                            int signaling_int_type, const char* media_ip, const char* media_int_name, int media_int_type,
                            int vpn) {
  act("Device_IP_Update", text(signaling_ip) + ", " + text(signaling_int_name) + ", " +
                              std::to_string(signaling_int_type) + ", " + text(media_ip) + ", " + text(media_int_name) +
                              ", " + std::to_string(media_int_type) + ", " + std::to_string(vpn));
}

cc_call_handle_t CCAPI_Device_CreateCall(cc_device_handle_t) {
  const cc_call_handle_t handle = stack().createCall(1);
  // Logged after the creation, since the new handle is part of the entry. act() isn't used, so no
  // scripted result applies here.
  stack().log("Device_CreateCall() = " + hex(handle));
  return handle;
}

// The toggles and invocations in this group change no device record themselves. A test that
// expects a new DND or privacy state has to put it into the record.
int CCAPI_Device_toggleDND(cc_device_handle_t) { return act("Device_toggleDND", ""); }
int CCAPI_Device_togglePrivacy(cc_device_handle_t) { return act("Device_togglePrivacy", ""); }
int CCAPI_Device_toggleHuntgroupLoginState(cc_device_handle_t) { return act("Device_toggleHuntgroupLoginState", ""); }
int CCAPI_Device_invokeMobility(cc_device_handle_t) { return act("Device_invokeMobility", ""); }
int CCAPI_Device_invokeWAMB(cc_device_handle_t) { return act("Device_invokeWAMB", ""); }
int CCAPI_Device_invokeCallback(cc_device_handle_t) { return act("Device_invokeCallback", ""); }

// ---- device snapshot ----

const char* CCAPI_DeviceInfo_getDeviceName(cc_deviceinfo_ref_t ref) {
  // The name points into the snapshot, so it must be copied if it is needed after the ref is
  // released.
  const DeviceRecord* device = deviceOf(ref);
  return device ? device->name.c_str() : nullptr;
}
// A ref that isn't a device snapshot reads as an idle service with no cause, not as an error.
cc_service_state_t CCAPI_DeviceInfo_getServiceState(cc_deviceinfo_ref_t ref) {
  const DeviceRecord* device = deviceOf(ref);
  return device ? device->state : CC_STATE_IDLE;
}
cc_cause_t CCAPI_DeviceInfo_getServiceCause(cc_deviceinfo_ref_t ref) {
  const DeviceRecord* device = deviceOf(ref);
  return device ? device->cause : CC_CAUSE_NONE;
}
int CCAPI_DeviceInfo_getPrivacyState(cc_deviceinfo_ref_t ref) {
  const DeviceRecord* device = deviceOf(ref);
  return device ? device->privacy : 0;
}
int CCAPI_DeviceInfo_getDNDState(cc_deviceinfo_ref_t ref) {
  const DeviceRecord* device = deviceOf(ref);
  return device ? device->dnd : 0;
}
int CCAPI_DeviceInfo_getDNDType(cc_deviceinfo_ref_t ref) {
  const DeviceRecord* device = deviceOf(ref);
  return device ? device->dndType : 0;
}
// Reads the live device and ignores the ref, so a change made after the snapshot was taken shows
// at once, unlike in the getters above.
boolean CCAPI_DeviceInfo_isVideoCapEnabled(cc_deviceinfo_ref_t) { return stack().device().videoCapEnabled; }

// Calls also come from the live stack. The -1 stands where CCAPI_LineInfo_getCalls passes a line
// id, as this list isn't tied to one line.
void CCAPI_DeviceInfo_getCalls(cc_deviceinfo_ref_t, cc_call_handle_t handles[], uint16_t* count) {
  fill(stack().callHandles(-1), handles, count);
}
void CCAPI_DeviceInfo_getLines(cc_deviceinfo_ref_t, cc_lineid_t lines[], uint16_t* count) {
  fill(stack().lineIds(), lines, count);
}
// The refs are the record addresses themselves, not snapshots: they aren't retained or released,
// and the CCAPI_featureInfo getters cast them straight back.
void CCAPI_DeviceInfo_getFeatures(cc_deviceinfo_ref_t, cc_featureinfo_ref_t features[], uint16_t* count) {
  std::vector<cc_featureinfo_ref_t> refs;
  for (void* pointer : stack().featurePointers()) refs.push_back(static_cast<cc_featureinfo_ref_t>(pointer));
  fill(refs, features, count);
}
// Works as the feature list does, with refs that are addresses of CallServerRecord objects.
void CCAPI_DeviceInfo_getCallServers(cc_deviceinfo_ref_t, cc_callserver_ref_t servers[], uint16_t* count) {
  std::vector<cc_callserver_ref_t> refs;
  for (void* pointer : stack().callServerPointers()) refs.push_back(static_cast<cc_callserver_ref_t>(pointer));
  fill(refs, servers, count);
}

// An empty name is reported as null, while the device name getter passes an empty string on, so
// callers must be ready for null even with a valid server.
const char* CCAPI_DeviceInfo_getCallServerName(cc_callserver_ref_t server) {
  const auto* record = reinterpret_cast<const CallServerRecord*>(server);
  return record && !record->name.empty() ? record->name.c_str() : nullptr;
}
// The record's mode is cast unchecked, so a test can also script a value outside the enum. The
// status getter does the same.
cc_orvex_mode_t CCAPI_DeviceInfo_getCallServerMode(cc_callserver_ref_t server) {
  const auto* record = reinterpret_cast<const CallServerRecord*>(server);
  return record ? static_cast<cc_orvex_mode_t>(record->mode) : CC_MODE_INVALID;
}
cc_brixa_status_t CCAPI_DeviceInfo_getCallServerStatus(cc_callserver_ref_t server) {
  const auto* record = reinterpret_cast<const CallServerRecord*>(server);
  return record ? static_cast<cc_brixa_status_t>(record->status) : CC_BRIXA_STATUS_NONE;
}

// Null is the one bad ref caught here, as there is no lookup by kind: another non-null pointer is
// read as a FeatureRecord. The fallback is -1, so a missing feature can't be taken for one with id
// 0.
int CCAPI_featureInfo_getFeatureID(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->featureId : -1;
}
int CCAPI_featureInfo_getButton(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->button : -1;
}
int CCAPI_featureInfo_getFeatureOptionMask(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->optionMask : -1;
}
// For a valid feature an unset text comes back as an empty string; null is kept for a null ref.
// The three text getters after it follow the same rule.
const char* CCAPI_featureInfo_getSpeedDialNumber(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->speedDial.c_str() : nullptr;
}
const char* CCAPI_featureInfo_getContact(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->contact.c_str() : nullptr;
}
const char* CCAPI_featureInfo_getRetrievalPrefix(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->retrievalPrefix.c_str() : nullptr;
}
const char* CCAPI_featureInfo_getDisplayName(cc_featureinfo_ref_t feature) {
  const auto* record = reinterpret_cast<const FeatureRecord*>(feature);
  return record ? record->displayName.c_str() : nullptr;
}

// ---- services interface ----

const char* CCAPI_YoxaInfo_getYOXAxmlData(cc_yoxainfo_ref_t ref) {
  // Null means that the ref is no such snapshot; a record without text gives an empty string.
  const fakestack::YoxaRecord* record = yoxaOf(ref);
  return record ? record->xml.c_str() : nullptr;
}
// The fallback is 0, so a record scripted with id 0 looks the same as an unknown ref.
int CCAPI_YoxaInfo_getYOXAappID(cc_yoxainfo_ref_t ref) {
  const fakestack::YoxaRecord* record = yoxaOf(ref);
  return record ? record->applicationId : 0;
}
int CCAPI_YoxaInfo_getYOXAtransID(cc_yoxainfo_ref_t ref) {
  const fakestack::YoxaRecord* record = yoxaOf(ref);
  return record ? record->transactionId : 0;
}

// Keeps the request for the test in two places: the record holds the text and both ids, the log
// holds the numbers. Line and call id are found in the log alone, the text in the record alone.
void CC_Yoxa_event(int line, int call_id, int application_id, int transaction_id, const char* xml) {
  fakestack::YoxaRecord record;
  // Assigning a null pointer to a std::string is undefined, so null is stored as an empty text.
  record.xml = xml ? xml : "";
  record.applicationId = application_id;
  record.transactionId = transaction_id;
  stack().recordYoxaEvent(record);
  stack().log("Yoxa_event(" + std::to_string(line) + ", " + std::to_string(call_id) + ", " +
              std::to_string(application_id) + ", " + std::to_string(transaction_id) + ")");
}

// ---- line ----

cc_lineinfo_ref_t CCAPI_Line_getLineInfo(cc_lineid_t line) {
  // The ref must be a line snapshot for the getters below to answer from it, since lineOf checks
  // the kind on each call.
  return static_cast<cc_lineinfo_ref_t>(stack().makeLineSnapshot(line));
}
void CCAPI_Line_retainLineInfo(cc_lineinfo_ref_t ref) { stack().retain(ref); }
void CCAPI_Line_releaseLineInfo(cc_lineinfo_ref_t ref) { stack().release(ref); }

cc_call_handle_t CCAPI_Line_CreateCall(cc_lineid_t line) {
  const cc_call_handle_t handle = stack().createCall(line);
  stack().log("Line_CreateCall(" + std::to_string(line) + ") = " + hex(handle));
  return handle;
}

// Falls back to 0, as the other numeric line getters do, so a test that must notice a bad ref
// should use values other than 0.
int CCAPI_lineInfo_getButton(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->button : 0;
}
int CCAPI_lineInfo_getLineType(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->type : 0;
}
const char* CCAPI_lineInfo_getName(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->name.c_str() : nullptr;
}
const char* CCAPI_lineInfo_getNumber(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->number.c_str() : nullptr;
}
const char* CCAPI_lineInfo_getExternalNumber(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->externalNumber.c_str() : nullptr;
}
const char* CCAPI_lineInfo_getLabel(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->label.c_str() : nullptr;
}
// False both for an unregistered line and for a ref that isn't a line snapshot.
boolean CCAPI_lineInfo_getRegState(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line && line->registered;
}
boolean CCAPI_lineInfo_isCFWDActive(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line && line->forwardingActive;
}
const char* CCAPI_lineInfo_getCFWDName(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->forwardingName.c_str() : nullptr;
}
boolean CCAPI_lineInfo_getMWIStatus(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line && line->mwi;
}
int CCAPI_lineInfo_getMWIType(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->mwiType : 0;
}
int CCAPI_lineInfo_getMWINewMsgCount(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->mwiNew : 0;
}
int CCAPI_lineInfo_getMWIOldMsgCount(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->mwiOld : 0;
}
int CCAPI_lineInfo_getMWIPrioNewMsgCount(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->mwiPrioNew : 0;
}
int CCAPI_lineInfo_getMWIPrioOldMsgCount(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->mwiPrioOld : 0;
}
const char* CCAPI_lineInfo_getIntercomCode(cc_lineinfo_ref_t ref) {
  const LineRecord* line = lineOf(ref);
  return line ? line->intercomCode.c_str() : nullptr;
}
// A capability counts as present when its id is in the snapshot's collection. Ids aren't range
// checked, so an unknown or negative one is simply absent.
boolean CCAPI_LineInfo_hasCapability(cc_lineinfo_ref_t ref, int capability) {
  const LineRecord* line = lineOf(ref);
  return line && line->capabilities.count(capability) != 0;
}
// Takes a line id, not a ref, and so reads the live calls of that line without a snapshot. The
// copying is written out because count is an int here, while fill() takes a uint16_t.
void CCAPI_LineInfo_getCalls(cc_lineid_t line, cc_call_handle_t handles[], int* count) {
  int written = 0;
  for (cc_call_handle_t handle : stack().callHandles(line)) {
    // With a count of 0 or less nothing is written and count ends as 0.
    if (written >= *count) break;
    handles[written++] = handle;
  }
  *count = written;
}

// ---- call requests ----

int CCAPI_Call_originateCall(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* digits) {
  // The requests from here on log and answer but change no call record themselves. A test that
  // wants the call to move on after, say, a dial has to update the call on its own.
  return act("Call_originateCall", hex(handle) + ", " + dir(vp) + ", " + text(digits));
}
// Logged under its own name, so a test can tell dialing a URI from dialing digits even when the
// text is the same.
int CCAPI_Call_originateUriCall(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* uri) {
  return act("Call_originateUriCall", hex(handle) + ", " + dir(vp) + ", " + text(uri));
}
int CCAPI_Call_abbreviatedDial(cc_call_handle_t handle, cc_sdp_direction_t vp, unsigned int index) {
  return act("Call_abbreviatedDial", hex(handle) + ", " + dir(vp) + ", " + std::to_string(index));
}
int CCAPI_Call_dialVoicemail(cc_call_handle_t handle) { return act("Call_dialVoicemail", hex(handle)); }
// The value is logged as a character and not as a number: 53 appears as 5. The string constructor
// with a length of 1 is what keeps it a character.
int CCAPI_Call_sendDigit(cc_call_handle_t handle, cc_digit_t digit) {
  return act("Call_sendDigit", hex(handle) + ", " + std::string(1, static_cast<char>(digit)));
}
int CCAPI_Call_backspace(cc_call_handle_t handle) { return act("Call_backspace", hex(handle)); }
int CCAPI_Call_answerCall(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_answerCall", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_redial(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_redial", hex(handle) + ", " + dir(vp));
}
// The reason is logged by name, as directions are.
int CCAPI_Call_hold(cc_call_handle_t handle, cc_hold_reason_t reason) {
  return act("Call_hold", hex(handle) + ", " + hold_reason_getname(reason));
}
int CCAPI_Call_resume(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_resume", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_endCall(cc_call_handle_t handle) { return act("Call_endCall", hex(handle)); }
int CCAPI_Call_endConsultativeCall(cc_call_handle_t handle) { return act("Call_endConsultativeCall", hex(handle)); }
int CCAPI_Call_transferStart(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_transferStart", hex(handle) + ", " + dir(vp));
}
// The call that the request is made on is logged first and the target second, so swapped handles
// show up in a test.
int CCAPI_Call_transferComplete(cc_call_handle_t handle, cc_call_handle_t target, cc_sdp_direction_t vp) {
  return act("Call_transferComplete", hex(handle) + ", " + hex(target) + ", " + dir(vp));
}
// Has no video direction, so its log line ends after the two handles.
int CCAPI_Call_directTransfer(cc_call_handle_t handle, cc_call_handle_t target) {
  return act("Call_directTransfer", hex(handle) + ", " + hex(target));
}
int CCAPI_Call_cancelTransferOrConferenceFeature(cc_call_handle_t handle) {
  return act("Call_cancelTransferOrConferenceFeature", hex(handle));
}
int CCAPI_Call_conferenceStart(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_conferenceStart", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_conferenceComplete(cc_call_handle_t handle, cc_call_handle_t target, cc_sdp_direction_t vp) {
  return act("Call_conferenceComplete", hex(handle) + ", " + hex(target) + ", " + dir(vp));
}
int CCAPI_Call_joinAcrossLine(cc_call_handle_t handle, cc_call_handle_t target) {
  return act("Call_joinAcrossLine", hex(handle) + ", " + hex(target));
}
int CCAPI_Call_initiateMeetMeConference(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_initiateMeetMeConference", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_callPark(cc_call_handle_t handle) { return act("Call_callPark", hex(handle)); }
int CCAPI_Call_directedCallPark(cc_call_handle_t handle, const char* park_slot) {
  return act("Call_directedCallPark", hex(handle) + ", " + text(park_slot));
}
int CCAPI_Call_callPickup(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_callPickup", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_groupCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_groupCallPickup", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_otherCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_otherCallPickup", hex(handle) + ", " + dir(vp));
}
// The target comes last, after the direction, and a null target is logged as (null).
int CCAPI_Call_blfCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* target) {
  return act("Call_blfCallPickup", hex(handle) + ", " + dir(vp) + ", " + text(target));
}
int CCAPI_Call_barge(cc_call_handle_t handle) { return act("Call_barge", hex(handle)); }
int CCAPI_Call_conferenceBarge(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_conferenceBarge", hex(handle) + ", " + dir(vp));
}
int CCAPI_Call_startRecord(cc_call_handle_t handle) { return act("Call_startRecord", hex(handle)); }
int CCAPI_Call_invokeMCID(cc_call_handle_t handle) { return act("Call_invokeMCID", hex(handle)); }
int CCAPI_Call_callback(cc_call_handle_t handle) { return act("Call_callback", hex(handle)); }
int CCAPI_Call_invokeWAMB(cc_call_handle_t handle) { return act("Call_invokeWAMB", hex(handle)); }
int CCAPI_Call_immediateDivert(cc_call_handle_t handle) { return act("Call_immediateDivert", hex(handle)); }
int CCAPI_Call_initiateCallForwardAll(cc_call_handle_t handle) {
  return act("Call_initiateCallForwardAll", hex(handle));
}
int CCAPI_Call_updateVideoCapability(cc_call_handle_t handle, cc_sdp_direction_t vp) {
  return act("Call_updateVideoCapability", hex(handle) + ", " + dir(vp));
}
// Reason and index are logged as plain decimals, in the order of the parameters.
int CCAPI_Call_renegotiateMediaCapability(cc_call_handle_t handle, int reason, int cap_index) {
  return act("Call_renegotiateMediaCapability",
             hex(handle) + ", " + std::to_string(reason) + ", " + std::to_string(cap_index));
}
// Logs the length of the body in place of its text, which keeps the entry on one line: the body
// hello is logged as 5 bytes. Null and empty bodies both give 0 bytes, while a null package or
// content type shows as (null).
int CCAPI_Call_sendInfo(cc_call_handle_t handle, const char* info_package, const char* content_type,
                        const char* body) {
  return act("Call_sendInfo", hex(handle) + ", " + text(info_package) + ", " + text(content_type) + ", " +
                                  std::to_string(body ? std::strlen(body) : 0) + " bytes");
}
// Does not set the mute flag on the call, so CCAPI_CallInfo_isAudioMuted goes on answering what
// the test put there. The video variant behaves the same way.
int CCAPI_Call_storeAudioMute(cc_call_handle_t handle, boolean mute) {
  return act("Call_storeAudioMute", hex(handle) + ", " + (mute ? "1" : "0"));
}
int CCAPI_Call_storeVideoMute(cc_call_handle_t handle, boolean mute) {
  return act("Call_storeVideoMute", hex(handle) + ", " + (mute ? "1" : "0"));
}
// Scripted like the int requests, but a result of 0 reaches the caller as true and any other as
// false.
boolean CCAPI_Call_removeConfParticipant(cc_call_handle_t handle, cc_participant_ref_t participant) {
  return act("Call_removeConfParticipant", hex(handle) + ", " + text(participant)) == 0;
}

// ---- call snapshot ----

cc_callinfo_ref_t CCAPI_Call_getCallInfo(cc_call_handle_t handle) {
  // The getters below read from this snapshot, so apart from the mute state, a change to the live
  // call shows after a new snapshot is taken.
  return static_cast<cc_callinfo_ref_t>(stack().makeCallSnapshot(handle));
}
void CCAPI_Call_retainCallInfo(cc_callinfo_ref_t ref) { stack().retain(ref); }
void CCAPI_Call_releaseCallInfo(cc_callinfo_ref_t ref) { stack().release(ref); }

// Defines one text getter from an API name and a CallRecord field, so a misspelled field fails to
// compile. The text belongs to the snapshot and goes away with it.
#define CALL_TEXT(getter, field)                       \
  const char* getter(cc_callinfo_ref_t ref) {          \
    const CallRecord* call = callOf(ref);              \
    return call ? textOrNull(call->field) : nullptr;   \
  }
CALL_TEXT(CCAPI_CallInfo_getCallingPartyName, callingName)
CALL_TEXT(CCAPI_CallInfo_getCallingPartyNumber, callingNumber)
CALL_TEXT(CCAPI_CallInfo_getCallingPartyUri, callingUri)
CALL_TEXT(CCAPI_CallInfo_getCalledPartyName, calledName)
CALL_TEXT(CCAPI_CallInfo_getCalledPartyNumber, calledNumber)
CALL_TEXT(CCAPI_CallInfo_getCalledPartyUri, calledUri)
CALL_TEXT(CCAPI_CallInfo_getAlternateNumber, alternateNumber)
CALL_TEXT(CCAPI_CallInfo_getOriginalCalledPartyName, originalCalledName)
CALL_TEXT(CCAPI_CallInfo_getOriginalCalledPartyNumber, originalCalledNumber)
CALL_TEXT(CCAPI_CallInfo_getLastRedirectingPartyName, lastRedirectingName)
CALL_TEXT(CCAPI_CallInfo_getLastRedirectingPartyNumber, lastRedirectingNumber)
CALL_TEXT(CCAPI_CallInfo_getPlacedCallPartyName, placedName)
CALL_TEXT(CCAPI_CallInfo_getPlacedCallPartyNumber, placedNumber)
CALL_TEXT(CCAPI_CallInfo_getHuntName, huntName)
CALL_TEXT(CCAPI_CallInfo_getHuntNumber, huntNumber)
CALL_TEXT(CCAPI_CallInfo_getStatus, status)
CALL_TEXT(CCAPI_CallInfo_getGCID, gcid)
CALL_TEXT(CCAPI_CallInfo_getParkSlot, parkSlot)
#undef CALL_TEXT

const char* CCAPI_CallInfo_getINFOPack(cc_callinfo_ref_t) { return nullptr; }
// Fixed to null whatever the ref, like the package and body getters beside it: CallRecord isn't
// consulted, so a test can't script these through a call.
const char* CCAPI_CallInfo_getINFOType(cc_callinfo_ref_t) { return nullptr; }
const char* CCAPI_CallInfo_getINFOBody(cc_callinfo_ref_t) { return nullptr; }
cc_calllog_ref_t CCAPI_CallInfo_getCallLogRef(cc_callinfo_ref_t) { return nullptr; }

cc_lineid_t CCAPI_CallInfo_getLine(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  // The line isn't read from a field but taken from bits 16 to 27 of the handle. 0x20001 shifted
  // right by 16 gives 2; for 0x12340001 the mask cuts 0x1234 down to 0x234. A test that picks its
  // own handles has to place the line there.
  return call ? static_cast<cc_lineid_t>((call->handle >> 16) & 0xFFF) : 0;
}
// A ref that matches no call reads as on hook, so it looks like an ended call.
cc_call_state_t CCAPI_CallInfo_getCallState(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->state : ONHOOK;
}
cc_call_type_t CCAPI_CallInfo_getCallType(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->type : CC_CALL_TYPE_NONE;
}
// The fallback is -1 here and 0 in the instance, security and policy getters, so a caller can tell
// a missing call from attribute 0.
int CCAPI_CallInfo_getCallAttr(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->attr : -1;
}
int CCAPI_CallInfo_getCallInstance(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->instance : 0;
}
int CCAPI_CallInfo_getSecurity(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->security : 0;
}
int CCAPI_CallInfo_getPrivacy(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  // Without a call the answer is 2 and not 0, so this default can't be folded into a shared one.
  return call ? call->privacy : 2;
}
int CCAPI_CallInfo_getPolicy(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->policy : 0;
}
boolean CCAPI_CallInfo_getRingerState(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && call->ringerState;
}
int CCAPI_CallInfo_getRingerMode(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->ringerMode : 0;
}
boolean CCAPI_CallInfo_getIsRingOnce(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  // Falls back to true, whereas the ringer state getter falls back to false for the same bad ref.
  return call ? call->ringOnce : true;
}
int CCAPI_CallInfo_getOnhookReason(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  // A missing call is reported with reason 5, so a test that expects 5 from a real record should
  // also check that the ref is valid.
  return call ? call->onhookReason : 5;
}
boolean CCAPI_CallInfo_isCallSelected(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && call->selected;
}
cc_sdp_direction_t CCAPI_CallInfo_getVideoDirection(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call ? call->videoDirection : CC_SDP_DIRECTION_INACTIVE;
}
boolean CCAPI_CallInfo_getIsConference(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && call->conference;
}
// Works on the snapshot's set of ids, so capabilities changed on the live call need a new snapshot
// to be seen.
boolean CCAPI_CallInfo_hasCapability(cc_callinfo_ref_t ref, int capability) {
  const CallRecord* call = callOf(ref);
  return call && call->capabilities.count(capability) != 0;
}
boolean CCAPI_CallInfo_isAppDTMFNeeded(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && call->appDtmf;
}
// The stack answers these from the live call, not the snapshot.
boolean CCAPI_CallInfo_isAudioMuted(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  // The snapshot supplies no more than the handle, so a mute set after it was taken is seen
  // through the old ref. The ref still has to match a call snapshot, or the answer is false.
  return call && stack().call(call->handle).audioMuted;
}
boolean CCAPI_CallInfo_isVideoMuted(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && stack().call(call->handle).videoMuted;
}
// The scripted maximum counts for conferences alone; for another call the answer is 0 even if the
// field is set.
uint16_t CCAPI_CallInfo_getConfParticipantMax(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && call->conference ? call->maxParticipants : 0;
}
// Count is the room on entry and the number of ids on return. A call that is no conference reports
// 0 even if its roster has entries. With a roster of three and room for two, two ids are written
// and count stays 2.
void CCAPI_CallInfo_getConfParticipants(cc_callinfo_ref_t ref, cc_participant_ref_t participants[], int* count) {
  const CallRecord* call = callOf(ref);
  if (!call || !call->conference) {
    *count = 0;
    return;
  }
  int written = 0;
  for (const auto& participant : call->roster) {
    if (written >= *count) return;  // too little room: the count stays as given
    // Hands out the snapshot's own id text without a copy, so the ids are usable as long as the
    // snapshot lives. The participant getters accept them back, or copies of them.
    participants[written++] = participant.id.c_str();
  }
  *count = written;
}
// An unknown participant gives an empty string and not null, unlike the party getters, so callers
// can use the name, number and URI without a null check.
const char* CCAPI_CallInfo_getConfParticipantName(cc_callinfo_ref_t ref, cc_participant_ref_t id) {
  const fakestack::Participant* participant = participantOf(callOf(ref), id);
  return participant ? participant->name.c_str() : "";
}
const char* CCAPI_CallInfo_getConfParticipantNumber(cc_callinfo_ref_t ref, cc_participant_ref_t id) {
  const fakestack::Participant* participant = participantOf(callOf(ref), id);
  return participant ? participant->number.c_str() : "";
}
const char* CCAPI_CallInfo_getConfParticipantUri(cc_callinfo_ref_t ref, cc_participant_ref_t id) {
  const fakestack::Participant* participant = participantOf(callOf(ref), id);
  return participant ? participant->uri.c_str() : "";
}
// An unknown participant has status 0, the same as one scripted with 0.
int CCAPI_CallInfo_getConfParticipantStatus(cc_callinfo_ref_t ref, cc_participant_ref_t id) {
  const fakestack::Participant* participant = participantOf(callOf(ref), id);
  return participant ? participant->status : 0;
}
// Gives an empty string outside a conference, even if the record names a participant.
cc_participant_ref_t CCAPI_CallInfo_getConfSelfParticipant(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  return call && call->conference ? call->selfParticipant.c_str() : "";
}
boolean CCAPI_CallInfo_isConfSelfParticipant(cc_callinfo_ref_t ref, cc_participant_ref_t id) {
  const CallRecord* call = callOf(ref);
  // The null check on id must come before the comparison, as comparing a std::string with a null
  // pointer is undefined. The ids are compared by content.
  return call && call->conference && id && call->selfParticipant == id;
}
boolean CCAPI_CallInfo_isConfHostParticipant(cc_callinfo_ref_t ref, cc_participant_ref_t id) {
  const CallRecord* call = callOf(ref);
  // Follows the same order of checks as the self test above; one participant can be both host and
  // self.
  return call && call->conference && id && call->hostParticipant == id;
}
boolean CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(cc_callinfo_ref_t ref) {
  const CallRecord* call = callOf(ref);
  // The permission holds within a conference only: with the conference flag off the answer is
  // false even if the record allows removal.
  return call && call->conference && call->mayRemoveParticipants;
}
