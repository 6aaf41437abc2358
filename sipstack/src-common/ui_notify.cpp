// Notifications to the application task.

#include "sipstack/src-common/ui_notify.h"

#include <cstring>
#include <initializer_list>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"

// Cleared by ui_update_media_interface_change when a change has succeeded or failed. It is atomic
// so that other threads can set and read it without a lock.
std::atomic<int32_t> g_dock_undock_event{0};

// The idle prompt is phrase 19 (a two-byte phrase reference).
const char pelk_phrase_index_str_table[][3] = {
    {'\x80', '\x12', 0}, {'\x80', '\x13', 0}, {'\x80', '\x14', 0}, {'\x80', '\x15', 0}, {'\x80', '\x16', 0},
    {'\x80', '\x17', 0}, {'\x80', '\x18', 0}, {'\x80', '\x19', 0}, {'\x80', '\x1a', 0}, {'\x80', '\x1b', 0},
    {'\x80', '\x1c', 0}, {'\x80', '\x1d', 0}, {'\x80', '\x1e', 0}, {'\x80', '\x1f', 0}, {'\x80', '\x20', 0},
    {'\x80', '\x34', 0}, {'\x80', '\x38', 0}, {'\x80', '\x21', 0}, {'\x80', '\x22', 0}, {'\x80', '\x23', 0},
    {'\x80', '\x24', 0}, {'\x80', '\x36', 0},
};

namespace {

constexpr const char kServiceUriOffhook[] = "x-kestrava-serviceuri-offhook";
// A call whose control block is in this state gets no further authorisation challenge from
// ui_set_notification.
constexpr int kStateAuthorisationNotRepeated = 11;

// Makes the string handle that goes into a record. Null text, empty text and a failed allocation
// all yield strlib_empty(), so a memory shortage costs the text but not the message. A handle made
// here passes to the receiver when the post succeeds and has to go to release() when it fails.
string_t text_or_empty(const char* text) {
  if (!text || text[0] == '\0') return strlib_empty();
  string_t made = strlib_malloc(text, -1, __FILE__, __LINE__);
  return made ? made : strlib_empty();
}

// A fixed-size text field that need not end in a terminator.
template <size_t N>
string_t text_of_field(const char (&field)[N]) {
  // One byte larger than the field, so that a field filled to its last byte still gets a
  // terminator: 4 used bytes of a 4-byte field land in a 5-byte buffer with the zero at index 4.
  char text[N + 1];
  memcpy(text, field, N);
  text[N] = '\0';
  return text_or_empty(text);
}

// For failed posts only: after a successful post the strings belong to the receiver, and releasing
// them here too would free them twice. Null handles are skipped, so a caller can list its handles
// without checking them.
void release(std::initializer_list<string_t> texts) {
  for (string_t text : texts) {
    if (text) strlib_free(text);
  }
}

ccapp_session_update_t session_record(uint16_t line, uint16_t call_id, int event) {
  ccapp_session_update_t record;
  memset(&record, 0, sizeof(record));
  record.session_id = createSessionId(line, call_id);
  record.event_id = static_cast<uint32_t>(event);
  return record;
}

// Hands the record over as raw bytes with its size, so it may hold only trivially copyable
// members. String handles travel by value and their ownership goes with them; on a non-zero result
// the caller still owns the strings.
int post_session(const ccapp_session_update_t& record) {
  return ccappTaskPostMsg(CCAPP_SESSION_UPDATE, &record, sizeof(record), CCAPP_CCPROVIDER);
}

// Starts a device-wide record. It belongs to no call, so the session id is the fixed value 1
// instead of one built by createSessionId; where a line matters, it goes into the data of the
// feature.
ccapp_feature_update_t feature_record(int feature) {
  ccapp_feature_update_t record;
  memset(&record, 0, sizeof(record));
  record.session_id = 1;
  record.feature_id = feature;
  return record;
}

int post_feature(const ccapp_feature_update_t& record) {
  return ccappTaskPostMsg(CCAPP_FEATURE_UPDATE, &record, sizeof(record), CCAPP_CCPROVIDER);
}

void trace(const char* fname, uint16_t line, uint16_t call_id) {
  if (PELKDebug) buginf("TOVAK-%s: %d/%d, %s: \n", "UI_API", line, call_id, fname);
}

// Posts a session update with only plain data; logs the failure under the event's name.
int post_plain(const char* fname, const char* event_name, ccapp_session_update_t& record) {
  // Nothing is released on this path, so a record that holds allocated text needs a failure branch
  // of its own, as in ui_call_parked.
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s(%d) msg \n", fname, event_name, static_cast<int>(record.event_id));
    return 1;
  }
  return 0;
}

}  // namespace

// Reports the state of a call. Call id 0 stands for no call: nothing is posted and the result is
// still 0, so a 0 means that nothing failed, not that a message was sent. Many of the call
// functions below keep the same rule.
int ui_call_state(int state, uint16_t line, uint16_t call_id, int privacy, int cause, uint8_t flag) {
  static const char fname[] = "ui_call_state";
  trace(fname, line, call_id);
  // Privacy 2 triggers only this log line; the value is sent on like any other.
  if (privacy == 2 && g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: Setting Privacy to FULL. Event = %d Line = %d\n", "SIP_CC_PROV", fname, state, line);
  }
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_STATE);
  record.data.state.state = state;
  record.data.state.privacy = privacy;
  record.data.state.line = line;
  record.data.state.cause = cause;
  record.data.state.lsm_flag = flag;
  return post_plain(fname, "CALL_STATE", record);
}

// Goes through ui_call_state with fixed state 19 and cause 5, so call id 0 is dropped there as
// well.
int ui_call_in_preservation(uint16_t line, uint16_t call_id) { return ui_call_state(19, line, call_id, 0, 5, 0); }

// Announces a call together with its first state. Members of the state data that are not set here,
// such as cause and privacy, arrive as 0 from the zeroed record.
int ui_new_call(int state, uint16_t line, uint16_t call_id, int attr, uint16_t call_instance, boolean dialed_digits) {
  static const char fname[] = "ui_new_call";
  if (PELKDebug) buginf("TOVAK-%s: %d/%d, %s: state=%d attr=%d inst=%d dialed_digits=%d\n", "UI_API", line, call_id, fname, state, attr, call_instance, dialed_digits ? 1 : 0);
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_NEWCALL);
  record.data.state.state = state;
  record.data.state.attr = attr;
  record.data.state.inst = call_instance;
  record.data.state.line = line;
  return post_plain(fname, "CALL_NEWCALL", record);
}

// Sends the names, numbers and URIs of the parties to a call. The configured name and number of
// the line first replace those of the local side, then the display flags decide what is blanked,
// and only then are the texts copied into the record. The order matters because the hiding must
// act on the substituted values, and the substituted pointers refer to local buffers that are gone
// once the function returns.
int ui_call_info(const char* calling_name, const char* calling_number, const char* calling_uri,
                 const char* alt_calling_number, uint8_t display_calling_number, const char* called_name,
                 const char* called_number, const char* called_uri, uint8_t display_called_number,
                 const char* orig_called_name, const char* orig_called_number, const char* orig_called_uri,
                 const char* last_redirecting_name, const char* last_redirecting_number,
                 const char* last_redirecting_uri, const char* hunt_group_name, const char* hunt_group_number,
                 uint16_t call_type, uint16_t line, uint16_t call_id, uint16_t call_instance, int security,
                 int policy) {
  static const char fname[] = "ui_call_info";
  // Null for %s is undefined behaviour, so missing texts are traced as empty ones. The trace runs
  // before the substitution below and therefore shows the arguments as they were passed.
  auto show = [](const char* text) { return text ? text : ""; };
  if (PELKDebug) {
    buginf("TOVAK-%s: %d/%d, %s: call instance=%d callednum=%s clduri=%s calledname=%s  clngnum=%s clnguri=%s "
           "clngname = %s, displayCallingNumber=%s pOrigCalledNumberStr=%s,pOrigCalledUriStr=%s,"
           "pLastRedirectingUriStr=%s\n",
           "UI_API", line, call_id, fname, call_instance, show(called_number), show(called_uri), show(called_name),
           show(calling_number), show(calling_uri), show(calling_name), display_calling_number ? "true" : "false",
           show(orig_called_number), show(orig_called_uri), show(last_redirecting_uri));
    buginf("TOVAK-%s: %s: calltype=%d displayClng=%d displayCld=%d\n", "UI_API", fname, call_type,
           display_calling_number, display_called_number);
  }
  char display_name[128];
  char name[128];
  config_get_line_string(CFGID_LINE_DisplayName, display_name, line, sizeof(display_name));
  config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
  // With types 1 and 3 the local line is the called party; with other types it is the calling one.
  // For type 1, a call from 2002 to a line named 1001 keeps 2002 as the caller and reports 1001 as
  // called, whatever called_number was passed.
  bool towards_line = call_type == 1 || call_type == 3;
  if (towards_line) {
    called_number = name;
    called_name = display_name;
  } else {
    calling_name = display_name;
    calling_number = name;
  }
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_INFORMATION);
  ccapp_call_info_data_t& info = record.data.info;
  // Hiding applies only when the far end is the caller; with other types the calling number is the
  // line's own and is sent whatever the flag says. In the same way the called number of a call
  // towards the line is shown even with display_called_number 0. Names are not blanked on either
  // side.
  bool hide_calling = towards_line && !display_calling_number;
  bool show_called = display_called_number || towards_line;
  info.calling_name = text_or_empty(calling_name);
  info.calling_number = text_or_empty(hide_calling ? nullptr : calling_number);
  info.calling_uri = text_or_empty(hide_calling ? nullptr : calling_uri);
  info.alt_calling_number = text_or_empty(hide_calling ? nullptr : alt_calling_number);
  info.called_name = text_or_empty(called_name);
  info.called_number = text_or_empty(show_called ? called_number : nullptr);
  info.called_uri = text_or_empty(show_called ? called_uri : nullptr);
  info.orig_called_name = text_or_empty(orig_called_name);
  info.orig_called_number = text_or_empty(orig_called_number);
  info.orig_called_uri = text_or_empty(orig_called_uri);
  info.last_redirecting_name = text_or_empty(last_redirecting_name);
  info.last_redirecting_number = text_or_empty(last_redirecting_number);
  info.last_redirecting_uri = text_or_empty(last_redirecting_uri);
  info.hunt_group_name = text_or_empty(hunt_group_name);
  info.hunt_group_number = text_or_empty(hunt_group_number);
  info.call_type = call_type;
  info.call_instance = call_instance;
  info.security = security;
  info.policy = policy;
  // Precedence data is looked up only while MLPP is enabled. Without it, or without a control
  // block for the call, mlpp stays zeroed and its three texts come out empty, so the receiver
  // needs no special case.
  fsmdef_dcb_t* dcb = ccsip_mlpp_enabled() ? fsmdef_get_dcb_by_call_id(call_id) : nullptr;
  cc_mlpp_info_t mlpp{};
  if (dcb) mlpp = dcb->caller_id.mlpp;
  info.mlpp[0] = text_of_field(mlpp.network_domain);
  info.mlpp[1] = text_of_field(mlpp.precedence_domain);
  // 0xFE marks a precedence not yet determined.
  if (static_cast<unsigned char>(mlpp.precedence[0]) == 0xFE) mlpp.precedence[0] = '\0';
  // The cast in the check above is needed where plain char is signed: 0xFE then reads as -2 and
  // would not equal 254. Clearing the first byte makes the whole text empty.
  info.mlpp[2] = text_of_field(mlpp.precedence);
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send CALL_INFO() msg \n", fname);
    // Must name each handle stored in the record above; one left out leaks whenever the post
    // fails.
    release({info.calling_name, info.calling_number, info.calling_uri, info.alt_calling_number, info.called_name,
             info.called_number, info.called_uri, info.orig_called_name, info.orig_called_number,
             info.orig_called_uri, info.last_redirecting_name, info.last_redirecting_number,
             info.last_redirecting_uri, info.hunt_group_name, info.hunt_group_number, info.mlpp[0], info.mlpp[1],
             info.mlpp[2]});
    return 1;
  }
  return 0;
}

// Fills in attr alone, while state, line and cause arrive as 0. The receiver has to go by the
// event id to know which member counts.
int ui_set_call_attr(uint16_t line, uint16_t call_id, int attr) {
  trace("ui_set_call_attr", line, call_id);
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_ATTR);
  record.data.state.attr = attr;
  return post_plain("ui_set_call_attr", "CALL_ATTR", record);
}

int ui_update_call_security(uint16_t line, uint16_t call_id, int security) {
  trace("ui_update_call_security", line, call_id);
  ccapp_session_update_t record = session_record(line, call_id, CALL_SECURITY);
  record.data.value = security;
  return post_plain("ui_update_call_security", "CALL_SECURITY", record);
}

// The caller passes only the call id, so the line for the session id comes from the call's control
// block. A call without a block is dropped with result 0.
int ui_log_disposition(uint16_t call_id, int disposition) {
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb || call_id == 0) return 0;
  ccapp_session_update_t record = session_record(dcb->line, call_id, CALL_LOGDISP);
  record.data.value = disposition;
  return post_plain("ui_log_disposition", "CALL_LOGDISP", record);
}

int ui_update_placed_call_info(uint16_t line, uint16_t call_id, const char* called_name, const char* called_number,
                               const char* called_uri) {
  static const char fname[] = "ui_update_placed_call_info";
  trace(fname, line, call_id);
  if (call_id == 0) {
    buginf("TOVAK-%s: %s: invalid callid\n", "UI_API", fname);
    return 0;
  }
  const char* number = called_number ? called_number : "";
  size_t prefix = strlen(kServiceUriOffhook);
  // Moves the pointer past the prefix without copying, so the prefix followed by 1234 is sent as
  // 1234, and the prefix alone as an empty string. A null number was made empty above because
  // strncmp must not be given null. Name and URI are not altered.
  if (strncmp(number, kServiceUriOffhook, prefix) == 0) number += prefix;
  ccapp_session_update_t record = session_record(line, call_id, CALL_PLACED_INFO);
  record.data.placed.called_number = text_or_empty(number);
  record.data.placed.called_name = text_or_empty(called_name);
  record.data.placed.called_uri = text_or_empty(called_uri);
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s(%d) msg \n", fname, "CALL_PLACED_INFO", CALL_PLACED_INFO);
    release({record.data.placed.called_number, record.data.placed.called_name, record.data.placed.called_uri});
    return 1;
  }
  return 0;
}

int ui_set_call_status_display(uint16_t line, const char* text, uint16_t call_id, int timeout, uint8_t priority) {
  static const char fname[] = "ui_set_call_status_display";
  trace(fname, line, call_id);
  if (call_id == 0) return 0;
  // The session id is built from lsm_get_ui_id(call_id) and not from the call id itself, since the
  // UI may know the call under another id. The zero check above applies to the id passed in, not
  // to the mapped one.
  ccapp_session_update_t record = session_record(line, lsm_get_ui_id(call_id), CALL_STATUS);
  record.data.status.text = text_or_empty(text);
  record.data.status.timeout = timeout;
  record.data.status.priority = priority;
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s(%d) msg \n", fname, "CALL_STATUS", CALL_STATUS);
    release({record.data.status.text});
    return 1;
  }
  return 0;
}

int ui_set_call_status(const char* text, uint16_t line, uint16_t call_id) {
  if (call_id == 0) return 0;
  return ui_set_call_status_display(line, text, call_id, 0, 0);
}

int ui_delete_last_digit(uint16_t line, uint16_t call_id) {
  trace("ui_delete_last_digit", line, call_id);
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_DELETE_LAST_DIGIT);
  return post_plain("ui_delete_last_digit", "CALL_DELETE_LAST_DIGIT", record);
}

// Without a check for call id 0, the switch also goes out for a line that has no call.
int ui_control_featurekey_bksp(uint16_t line, uint16_t call_id, uint8_t enable) {
  trace("ui_control_featurekey_bksp", line, call_id);
  ccapp_session_update_t record = session_record(line, call_id, CALL_ENABLE_BKSP);
  record.data.enable = enable;
  return post_plain("ui_control_featurekey_bksp", "CALL_ENABLE_BKSP", record);
}

// Sends a named set of soft keys. The count is not part of the record: slots behind the last key
// stay 0 from the zeroed record.
int ui_select_feature_key_set(uint16_t line, uint16_t call_id, const char* set_name, const int* keys, int count) {
  static const char fname[] = "ui_select_feature_key_set";
  trace(fname, line, call_id);
  // Has to come before the copy loop, which writes count entries into the fixed key array of the
  // record. A call with 17 keys logs the length and returns 0 without posting.
  if (count < 1 || count > CCAPP_MAX_SOFTKEYS) {
    buginf("TOVAK-%s: %s: Incorrect softkey array length passed in : %d\n", "UI_API", fname, count);
    return 0;
  }
  if (!set_name || call_id == 0 || !keys) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_SELECT_FEATURE_SET);
  record.data.feature_set.set_name = text_or_empty(set_name);
  for (int i = 0; i < count; ++i) record.data.feature_set.keys[i] = keys[i];
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s(%d) msg \n", fname, "CALL_SELECT_FEATURE_SET", CALL_SELECT_FEATURE_SET);
    release({record.data.feature_set.set_name});
    return 1;
  }
  return 0;
}

int ui_call_selected(uint16_t line, uint16_t call_id, int selected) {
  trace("ui_call_selected", line, call_id);
  ccapp_session_update_t record = session_record(line, call_id, CALL_SELECTED);
  record.data.value = selected;
  return post_plain("ui_call_selected", "CALL_SELECTED", record);
}

int ui_update_gcid(uint16_t line, uint16_t call_id, const char* gcid) {
  trace("ui_update_gcid", line, call_id);
  if (call_id == 0 || !gcid || gcid[0] == '\0') return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_GCID);
  // The id is stored inside the record, bounded by the size of the field, and not as a string
  // handle. Nothing needs releasing after a failure, so post_plain is enough.
  sstrncpy(record.data.gcid, gcid, sizeof(record.data.gcid));
  return post_plain("ui_update_gcid", "CALL_GCID", record);
}

int ui_call_parked(uint16_t line, uint16_t call_id, const char* park_slot) {
  static const char fname[] = "ui_call_parked";
  // Missing arguments are an error here and return 1, unlike in the functions that quietly return
  // 0 for call id 0.
  if (call_id == 0 || !park_slot || park_slot[0] == '\0') {
    err_msg("CCAPP : %s : wrong args.\n", fname);
    return 1;
  }
  ccapp_session_update_t record = session_record(line, call_id, CALL_PARKED);
  record.data.text = text_or_empty(park_slot);
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s(%d) msg \n", fname, "CALL_PARKED", CALL_PARKED);
    release({record.data.text});
    return 1;
  }
  return 0;
}

int ui_terminate_feature(uint16_t line, uint16_t call_id, uint16_t target_call_id) {
  static const char fname[] = "ui_terminate_feature";
  trace(fname, line, call_id);
  ccapp_session_update_t record = session_record(line, call_id, CALL_FEATURE_CANCEL);
  record.data.target_session_id = target_call_id ? createSessionId(line, target_call_id) : 0;
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send CALL_FEATURE_CANCEL(%d) msg \n", fname, target_call_id);
    return 1;
  }
  return 0;
}

int ui_update_video_avail(uint16_t line, uint16_t call_id, int direction) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, VIDEO_AVAIL);
  record.data.value = direction;
  return post_plain("ui_update_video_avail", "VIDEO_AVAIL", record);
}

int ui_cc_capability(uint16_t line, uint16_t call_id, string_t info_packages) {
  static const char fname[] = "ui_cc_capability";
  ccapp_session_update_t record = session_record(line, call_id, CALL_RECV_INFO_LIST);
  // The record gets a handle of its own from strlib_copy, and that one is released if the post
  // fails. The caller's handle is not released here.
  record.data.text = info_packages ? strlib_copy(info_packages) : strlib_empty();
  if (post_session(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s(%d) msg \n", fname, "CALL_RECV_INFO_LIST", CALL_RECV_INFO_LIST);
    release({record.data.text});
    return 1;
  }
  return 0;
}

int ui_update_video_offered(uint16_t line, uint16_t call_id, int direction) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, VIDEO_OFFERED);
  record.data.value = direction;
  return post_plain("ui_update_video_offered", "VIDEO_OFFERED", record);
}

// Start and stop share the RINGER_STATE event and are told apart by the start member.
int ui_call_start_ringer(int ringer_mode, uint8_t ring_once, uint16_t line, uint16_t call_id) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, RINGER_STATE);
  record.data.ringer.start = 1;
  record.data.ringer.mode = ringer_mode;
  record.data.ringer.once = ring_once;
  return post_plain("ui_call_start_ringer", "RINGER_STATE", record);
}

int ui_call_stop_ringer(uint16_t line, uint16_t call_id) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, RINGER_STATE);
  record.data.ringer.start = 0;
  // A stop still carries a mode, fixed at 1, while once stays 0 from the zeroed record.
  record.data.ringer.mode = 1;
  return post_plain("ui_call_stop_ringer", "RINGER_STATE", record);
}

// The call id comes before the line, the reverse of ui_call_start_ringer. Both are uint16_t, so
// swapped arguments compile without complaint and address the wrong session.
int ui_call_record_started(uint16_t call_id, uint16_t line, int invoker) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_RECORDING_STATE);
  record.data.record.recording = 1;
  record.data.record.invoker = invoker;
  return post_plain("ui_call_record_started", "CALL_RECORDING_STATE", record);
}

// Shares its event with ui_call_record_started: recording 0 marks the stop, and invoker is left at
// 0. The call id comes first here too.
int ui_call_record_stopped(uint16_t call_id, uint16_t line) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_RECORDING_STATE);
  record.data.record.recording = 0;
  return post_plain("ui_call_record_stopped", "CALL_RECORDING_STATE", record);
}

// Reports one step of a media interface change, using the step itself as the event id of the
// session record. The name table is indexed by the distance from MEDIA_INTERFACE_UPDATE_BEGIN, so
// its order must match the three constants and these must be consecutive. The range check keeps
// the index within 0 to 2 and must stay ahead of both lookups.
int ui_update_media_interface_change(uint16_t line, uint16_t call_id, int event) {
  static const char fname[] = "ui_update_media_interface_change";
  static const char* const names[] = {"MEDIA_INTERFACE_UPDATE_BEGIN", "MEDIA_INTERFACE_UPDATE_SUCCESSFUL",
                                      "MEDIA_INTERFACE_UPDATE_FAIL"};
  if (event < MEDIA_INTERFACE_UPDATE_BEGIN || event > MEDIA_INTERFACE_UPDATE_FAIL) return 0;
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %d/%d, %s: event=%s", "UI_API", line, call_id, fname, names[event - MEDIA_INTERFACE_UPDATE_BEGIN]);
  }
  // Success and failure both end the change and clear the flag; a begin leaves it as it is. This
  // must stay ahead of the call id check, because a change without a call has to clear the flag
  // too. The release store makes this thread's earlier writes visible to a thread that reads the 0
  // with acquire ordering.
  if (event != MEDIA_INTERFACE_UPDATE_BEGIN) g_dock_undock_event.store(0, std::memory_order_release);
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, event);
  return post_plain(fname, names[event - MEDIA_INTERFACE_UPDATE_BEGIN], record);
}

int ui_inter_digit_timeout(uint16_t line, uint16_t call_id) {
  if (call_id == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_INTER_DIGIT_TIMEOUT);
  return post_plain("ui_inter_digit_timeout", "CALL_INTER_DIGIT_TIMEOUT", record);
}

int ui_update_callref(uint16_t line, uint16_t call_id, uint32_t reference) {
  if (call_id == 0 || reference == 0) return 0;
  ccapp_session_update_t record = session_record(line, call_id, CALL_CALLREF);
  // The field is signed, so a reference above 0x7FFFFFFF arrives as a negative number: 0x80000001
  // is stored as -2147483647. The receiver has to cast it back to uint32_t. A reference of 0
  // counts as none and was dropped above.
  record.data.value = static_cast<int32_t>(reference);
  return post_plain("ui_update_callref", "CALL_CALLREF", record);
}

// Reports the call forwarding of a line. The booleans are reduced to 0 or 1, so another non-zero
// value arrives as 1, and a null number is sent as an empty string.
int ui_cfwd_status(uint16_t line, boolean active, const char* number, boolean local) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_CFWD);
  record.data.cfwd.line = line;
  record.data.cfwd.active = active ? 1 : 0;
  record.data.cfwd.local = local ? 1 : 0;
  record.data.cfwd.number = text_or_empty(number);
  if (post_feature(record) != 0) {
    err_msg("CCAPP : %s : failed to send DEVICE_FEATURE_CFWD(%d) msg \n", "ui_cfwd_status", line);
    release({record.data.cfwd.number});
    return 1;
  }
  return 0;
}

// The counts are forwarded as given and status is independent of them: nothing here checks that a
// status of 0 comes with counts of 0.
int ui_set_mwi(uint16_t line, boolean status, int type, int new_count, int old_count, int urgent_new, int urgent_old) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_MWI);
  record.data.mwi.line = line;
  record.data.mwi.status = status ? 1 : 0;
  record.data.mwi.type = type;
  record.data.mwi.new_count = new_count;
  record.data.mwi.old_count = old_count;
  record.data.mwi.urgent_new_count = urgent_new;
  record.data.mwi.urgent_old_count = urgent_old;
  if (post_feature(record) != 0) {
    err_msg("CCAPP : %s : failed to send DEVICE_FEATURE_MWI(%d,%d) msg \n", "ui_set_mwi", line, status ? 1 : 0);
    return 1;
  }
  return 0;
}

namespace {
// Adds only a log line to post_feature and leaves the strings of the record alone. A caller that
// stored handles, such as ui_update_label_n_speeddial, has to release them when this returns 1.
int post_feature_logged(const ccapp_feature_update_t& record, const char* fname, const char* name) {
  if (post_feature(record) != 0) {
    err_msg("CCAPP : %s : failed to send %s() msg \n", fname, name);
    return 1;
  }
  return 0;
}
}  // namespace

int ui_change_mwi_lamp(int state) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_MWILAMP);
  record.data.lamp_state = state;
  return post_feature_logged(record, "ui_change_mwi_lamp", "DEVICE_FEATURE_MWILAMP");
}

int ui_set_dnd(boolean state, int reject) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_DND);
  record.data.dnd.state = state ? 1 : 0;
  record.data.dnd.reject = reject;
  return post_feature_logged(record, "ui_set_dnd", "DEVICE_FEATURE_DND");
}

int ui_set_privacy(int line, boolean state) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_PRIVACY);
  record.data.privacy.state = state ? 1 : 0;
  record.data.privacy.line = line;
  return post_feature_logged(record, "ui_set_privacy", "DEVICE_FEATURE_PRIVACY");
}

int ui_set_hlog_status(boolean status) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_HLOG);
  record.data.hlog_status = status ? 1 : 0;
  return post_feature_logged(record, "ui_set_hlog_status", "DEVICE_FEATURE_HLOG");
}

int ui_mnc_reached(uint16_t line, boolean reached) {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: line %d: Max number of calls reached =%d \n", "UI_API", "ui_mnc_reached", line, reached ? 1 : 0);
  }
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_MNC_REACHED);
  record.data.mnc.line = line;
  record.data.mnc.reached = reached ? 1 : 0;
  return post_feature_logged(record, "ui_mnc_reached", "DEVICE_FEATURE_MNC_REACHED");
}

int ui_update_label_n_speeddial(uint16_t line, uint8_t button, const char* speed_dial, const char* display_name) {
  ccapp_feature_update_t record = feature_record(DEVICE_LABEL_N_SPEED);
  record.data.label_n_speed.line = line;
  record.data.label_n_speed.button = button;
  record.data.label_n_speed.speed_dial = text_or_empty(speed_dial);
  record.data.label_n_speed.display_name = text_or_empty(display_name);
  if (post_feature_logged(record, "ui_update_label_n_speeddial", "DEVICE_LABEL_N_SPEED") != 0) {
    // The failure has already been logged by post_feature_logged; what is left is to give back
    // both handles.
    release({record.data.label_n_speed.speed_dial, record.data.label_n_speed.display_name});
    return 1;
  }
  return 0;
}

// Reports the registration of one line, or of all lines when line is 255. The trace shows the
// argument as passed, before the configuration can override it.
int ui_set_sip_registration_state(uint16_t line, boolean registered) {
  static const char fname[] = "ui_set_sip_registration_state";
  if (PELKDebug) {
    buginf("TOVAK-%s: %s: %s %d: %s\n", "UI_API", fname, line == 255 ? "ALL LINES" : "LINE", line,
           registered ? "REGISTERED" : "UN-REGISTERED");
  }
  // Starts at 0, so a lookup that leaves the variable untouched counts as registration being off.
  int32_t register_with_proxy = 0;
  config_get_value(CFGID_registerWithProxy, &register_with_proxy, sizeof(register_with_proxy));
  // With proxy registration off, a line is reported as registered even if the caller passed FALSE.
  // This has to run before the next check, so that the DND reset and the posted state both follow
  // the overridden value.
  if (register_with_proxy == 0) registered = TRUE;
  if (registered) {
    if (PELKDebug) buginf("TOVAK-%s: %s: reset DND.\n", "UI_API", fname);
    resetDndOnReg();
  }
  ccapp_feature_update_t record = feature_record(DEVICE_REG_STATE);
  record.data.reg_state.line = line;
  record.data.reg_state.registered = registered ? 1 : 0;
  return post_feature_logged(record, fname, "DEVICE_REG_STATE");
}

// Drops the result of the post, so a failure shows up only in the log.
void ui_update_registration_state_all_lines(boolean registered) {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********ALL LINES %s****************\n", "UI_API",
               "ui_update_registration_state_all_lines", registered ? "REGISTERED" : "UN-REGISTERED");
  }
  ui_set_sip_registration_state(255, registered);
}

// Sends a server name with its connection status. The status has a log name only for 0 to 2;
// another value is logged as UNKNOWN but still posted with its raw number.
int ui_set_brixa_conn_status(const char* server, int status) {
  static const char fname[] = "ui_set_brixa_conn_status";
  static const char* const names[] = {"Not connected", "STAND BY", "ACTIVE"};
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********ORVEX %s %s***********\n", "UI_API", fname, server ? server : "",
               status >= 0 && status <= 2 ? names[status] : "UNKNOWN");
  }
  ccapp_feature_update_t record = feature_record(DEVICE_BRIXA_CONN_STATUS);
  record.data.brixa_status.server = text_or_empty(server);
  record.data.brixa_status.status = status;
  if (post_feature(record) != 0) {
    err_msg("CCAPP : %s : failed to send DEVICE_BRIXA_CONN_STATUS(%d) msg", fname, status);
    release({record.data.brixa_status.server});
    return 1;
  }
  return 0;
}

int ui_BLF_notification(int request_id, int state, int application_id) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_BLF);
  record.data.blf.state = state;
  record.data.blf.request_id = request_id;
  record.data.blf.application_id = application_id;
  if (post_feature(record) != 0) {
    err_msg("CCAPP : %s : failed to send DEVICE_FEATURE_BLF(state=%d, app_id=%d) msg \n", "ui_BLF_notification", state,
            application_id);
    return 1;
  }
  return 0;
}

int ui_set_idle_prompt_string(const char* text, int prompt) {
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_IDLE_PROMPT);
  record.data.idle_prompt.prompt = prompt;
  record.data.idle_prompt.text = text_or_empty(text);
  if (post_feature_logged(record, "ui_set_idle_prompt_string", "DEVICE_FEATURE_IDLE_PROMPT") != 0) {
    release({record.data.idle_prompt.text});
    return 1;
  }
  return 0;
}

int ui_redial_available(uint16_t line) {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: line %d: redial capability now available.\n", "UI_API", "ui_redial_available", line);
  }
  ccapp_feature_update_t record = feature_record(DEVICE_FEATURE_REDIAL_DIGITS_NOW_AVAILABLE);
  record.data.redial_line = line;
  return post_feature_logged(record, "ui_redial_available", "DEVICE_FEATURE_REDIAL_DIGITS_NOW_AVAILABLE");
}

int ui_reg_all_failed() {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********Registration to all ORVEXs failed.***********\n", "UI_API", "ui_reg_all_failed");
  }
  ccapp_provider_event_t record = {};
  record.session_id = 1;
  record.event_id = CCAPP_REG_ALL_FAIL;
  record.line = 255;
  if (ccappTaskPostMsg(CCAPP_REG_ALL_FAIL, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    err_msg("CCAPP : %s : failed to send %s() msg \n", "ui_reg_all_failed", "CCAPP_REG_ALL_FAIL");
    return 1;
  }
  return 0;
}

// Passes received content on to the session of the call, with no check for call id 0. The three
// strings share one fate: they all go to the receiver with the record or are all released here.
int ui_info_received(uint16_t line, uint16_t call_id, const char* package, const char* content_type, const char* body) {
  ccapp_rcvd_info_t record = {};
  record.session_id = createSessionId(line, call_id);
  record.package = text_or_empty(package);
  record.content_type = text_or_empty(content_type);
  record.body = text_or_empty(body);
  if (ccappTaskPostMsg(CCAPP_RCVD_INFO, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    err_msg("CCAPP : %s : failed to send CALL_INFO_RECEIVED msg \n", "ui_info_received");
    release({record.package, record.content_type, record.body});
    return 1;
  }
  return 0;
}

// Session management records have no helper like session_record, so the zeroing is done here.
// func_id tells the receiver which member of data to read and must match the member that is filled
// in.
int ui_execute_uri(const char* uri) {
  session_mgmt_t record;
  memset(&record, 0, sizeof(record));
  record.func_id = SESSION_MGMT_EXECUTE_URI;
  record.data.execute_uri.uri = text_or_empty(uri);
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: failed to send EXECUTE_URI() msg\n", "UI_API", "ui_execute_uri");
    release({record.data.execute_uri.uri});
    return 1;
  }
  return 0;
}

// Both texts must end in a zero byte, because text_or_empty is given no length;
// feature_data_length and xml_length are only forwarded to the receiver.
int ui_yoxa_req(int call_id, uint16_t line, int application_id, int transaction_id, uint16_t display_priority,
                uint16_t application_instance, int routing_id, int conference_id, const char* feature_data,
                int feature_data_length, const char* xml, int xml_length) {
  session_mgmt_t record;
  memset(&record, 0, sizeof(record));
  record.func_id = SESSION_MGMT_YOXA_REQ;
  auto& req = record.data.yoxa_req;
  req.call_id = call_id;
  req.line = line;
  req.application_id = application_id;
  req.transaction_id = transaction_id;
  req.display_priority = display_priority;
  req.application_instance = application_instance;
  req.routing_id = routing_id;
  req.conference_id = conference_id;
  req.feature_data = text_or_empty(feature_data);
  req.feature_data_length = feature_data_length;
  req.xml = text_or_empty(xml);
  req.xml_length = xml_length;
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: failed to send YOXA_REQ() msg\n", "UI_API", "ui_yoxa_req");
    release({req.feature_data, req.xml});
    return 1;
  }
  return 0;
}

int ui_set_notification(uint16_t line, uint16_t call_id, const char* text, int timeout, boolean notify_progress,
                        uint8_t priority) {
  static const char fname[] = "ui_set_notification";
  if (line != 0 && call_id != 0) {
    if (text && strcmp(text, "mlppAuthorizationReq") == 0) {
      fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
      // Stops a repeated challenge and returns 0 as if it had been sent. Both pointers are tested
      // first, so a call without a control block or feature block still gets its challenge.
      if (dcb && dcb->fcb && dcb->fcb->state == kStateAuthorisationNotRepeated) return 0;
      ccapp_session_update_t record = session_record(line, call_id, CALL_AUTH_CHALLENGE);
      // The keyword itself is not sent, as the event id already carries the meaning. The timeout
      // and priority passed by the caller are replaced by 0 and 1.
      record.data.status.text = strlib_empty();
      record.data.status.timeout = 0;
      record.data.status.priority = 1;
      return post_plain(fname, "CALL_AUTH_CHALLENGE", record);
    }
    return ui_set_call_status_display(line, text, call_id, timeout, priority);
  }
  ccapp_feature_update_t record = feature_record(DEVICE_NOTIFICATION);
  record.data.notification.timeout = timeout;
  // Only this route carries notify_progress; the two call routes above ignore it.
  record.data.notification.notify_progress = notify_progress ? 1 : 0;
  record.data.notification.priority = priority;
  record.data.notification.text = text_or_empty(text);
  if (post_feature(record) != 0) {
    err_msg("CCAPP : %s : failed to send DEVICE_NOTIFICATION(%d) msg \n", fname, priority);
    release({record.data.notification.text});
    return 1;
  }
  return 0;
}

int ui_log_status_msg(const char* text) { return ui_set_notification(0, 0, text, 0, FALSE, 1); }

// Null text becomes an empty string on the device route, so clearing means posting an empty
// notification.
int ui_clear_notification() { return ui_set_notification(0, 0, nullptr, 0, FALSE, 1); }

// Asks a question and needs the answer at once, so it calls ccappSyncSessionMgmt where the other
// functions post. The answer comes back in the same record; as that was zeroed first, a flag that
// is not filled in reads as FALSE.
boolean ui_line_has_mwi_active(uint16_t line) {
  session_mgmt_t request;
  memset(&request, 0, sizeof(request));
  request.func_id = SESSION_MGMT_LINE_HAS_MWI_ACTIVE;
  request.data.mwi.line = line;
  ccappSyncSessionMgmt(&request);
  return request.data.mwi.flag != 0;
}

// Depends on the table order: entry 1 has to stay the reference to phrase 19. The pointer leads to
// static storage, so the caller must not free it.
const char* ui_get_idle_prompt_string() { return pelk_phrase_index_str_table[1]; }

const char* Basic_is_phone_forwarded(int line) {
  if (PELKDebug) buginf("TOVAK-%s: %s: called for line %d\n", "UI_API", "Basic_is_phone_forwarded", line);
  return lsm_is_phone_forwarded(line);
}

// Sets or cancels forwarding of all calls on a line. Voicemail takes precedence and number is then
// ignored; without voicemail, a null or empty number cancels the forwarding and returns 0.
int ui_cfwdall_req(int line, const char* number, boolean voicemail) {
  char target[128];
  if (voicemail) {
    // If the phrase lookup fails, the buffer cannot be relied on, so a fixed word is written in
    // its place. The 127 passed to the lookup is one less than the buffer size.
    if (platGetPhraseText(158, target, 127) != 0) sstrncpy(target, "Voicemail", sizeof(target));
  } else {
    if (!number || number[0] == '\0') {
      lsm_clear_cfwd_all_brixa(line);
      return 0;
    }
    sstrncpy(target, number, sizeof(target));
  }
  return lsm_set_cfwd_all_brixa(line, target);
}

// Plays a string of keypad characters as tones, one after another. Digits map to 0 to 9, * to 10,
// # to 11 and A to D to 12 to 15, so "1#A" sends 1, 11 and 12. Other characters, lower-case
// letters among them, are skipped without a tone or a pause. Null returns 0.
int ui_keypad_button(const char* digits, int direction) {
  if (!digits) return 0;
  for (const char* cursor = digits; *cursor; ++cursor) {
    int code;
    char c = *cursor;
    if (c >= '0' && c <= '9') {
      code = c - '0';
    } else if (c == '*') {
      code = 10;
    } else if (c == '#') {
      code = 11;
    } else if (c >= 'A' && c <= 'D') {
      code = 12 + (c - 'A');
    } else {
      continue;
    }
    vcmDtmfBurst(code, direction, 100);
    // Blocks the calling thread after each tone, slightly longer than the 100 passed to the burst,
    // so that the next tone does not follow at once. Three digits add up to 330 in the unit of
    // zprSleep.
    zprSleep(110);
  }
  // Counts characters, not tones: "1-2" returns 3 although two tones were played.
  return static_cast<int>(strlen(digits));
}

// The five calls from here on send nothing to the application task; ui_set_local_hold leaves a
// debug trace and the others have no effect.
void ui_update_conf_invoked(uint16_t, uint16_t, boolean) {}
void ui_set_speaker_mode(boolean) {}
void ui_sip_config_done() {}
void ui_control_feature(uint16_t, uint16_t, const int*, int, boolean) {}
void ui_set_local_hold(uint16_t line, uint16_t call_id) { trace("ui_set_local_hold", line, call_id); }
