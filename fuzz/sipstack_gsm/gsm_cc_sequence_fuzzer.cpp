// Random sequences of CC messages through the GSM task's entry: every message kind from every
// source, the feature vocabulary with its data, four call ids (and none), the subscription
// answers of commands 161-166, preemption hand-overs and stretches of the stack clock. The
// call machines run on the recording line manager and media negotiation of their tests. The
// first byte sets up the phone (admission control, Do Not Disturb, shared line, auto answer);
// then each operation takes eight bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config_ids.h"

namespace {

using gsmtest::GsmHarness;

constexpr uint16_t kFirstCall = 301;

// Maps a byte to no call (0) or to one of the ids 301 to 304, so that operations often meet on the
// same call: byte 7 gives 7 % 5 = 2 and so 302, byte 10 gives 0.
uint16_t call_of(uint8_t byte) { return byte % 5 == 0 ? 0 : static_cast<uint16_t>(kFirstCall + byte % 5 - 1); }
// The modulus is one more than CC_SRC_CCAPP, so CC_SRC_CCAPP itself can be drawn and no larger
// value can.
int source_of(uint8_t byte) { return static_cast<int>(byte % (CC_SRC_CCAPP + 1)); }
uint16_t line_of(uint8_t byte) { return static_cast<uint16_t>(1 + (byte & 1)); }

// Reads two bytes, high byte first, and always yields four digits from 1000 to 9999: 0xFFFF is
// 65535, 65535 % 9000 is 2535, and the text is "3535".
std::string digits_of(const uint8_t* b) { return std::to_string(1000 + (b[0] << 8 | b[1]) % 9000); }

// Builds the body of a NOTIFY from three bytes. The low two bits of b[0] choose: 0 gives none, an
// odd value a remote-control response, 2 a dialog record. The caller owns the result, and a null
// return, also possible when the allocation fails, stands for a NOTIFY without a body.
sip_event_body_rec_t* event_body(const uint8_t* b) {
  if (!(b[0] & 3)) return nullptr;
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) return nullptr;
  if (b[0] & 1) {
    body->type = EVT_BODY_REMOTECC_RESPONSE;
    static const int16_t codes[] = {200, 202, 403, 500};
    body->u.rcc_response.code = codes[b[1] % 4];
  } else {
    body->type = EVT_BODY_DIALOG_INFO;
    dialog_rec_t& dialog = body->u.dialog_info.first_dialog;
    dialog.state = b[1] % 6;
    dialog.park_event = b[2] % 8;
    dialog.park_interval = b[2];
    snprintf(dialog.remote.identity, sizeof(dialog.remote.identity), "sip:%u@park.example", b[1]);
  }
  return body;
}

// The feature data the machines read for this feature, from three bytes.
void fill_feature_data(uint32_t feature, uint32_t cause, const uint8_t* b, cc_feature_data_t* data) {
  // Clearing the whole record first means that features without a case below, and fields a case
  // does not set, read as zero and not as stack contents.
  memset(data, 0, sizeof(*data));
  const uint16_t other = call_of(b[1]);
  switch (feature) {
    case CC_FEATURE_XFER:
    case CC_FEATURE_BLIND_XFER:
    case CC_FEATURE_DIR_XFER:
      data->xfer.cause = cause;
      data->xfer.method = b[0] % 4;
      data->xfer.target_call_id = other;
      // The temporary string from digits_of lives until the end of this statement, so its text has
      // to be copied here and the pointer never kept.
      if (b[2] & 1) snprintf(data->xfer.dialstring, sizeof(data->xfer.dialstring), "%s", digits_of(b).c_str());
      if (b[2] & 2) snprintf(data->xfer.referred_by, sizeof(data->xfer.referred_by), "sip:%u@far", b[0]);
      break;
    case CC_FEATURE_NOTIFY: {
      static const uint32_t kinds[] = {CC_SUBSCRIPTIONS_XFER, CC_SUBSCRIPTIONS_DIALOG, CC_SUBSCRIPTIONS_REMOTECC, 0};
      static const uint32_t codes[] = {100, 200, 486, 503};
      // Subscription kind and method both come from b[0], but modulo 4 and modulo 5, so the twenty
      // combinations all occur. b[0] = 5 gives CC_SUBSCRIPTIONS_DIALOG with method 0.
      data->notify.subscription = kinds[b[0] % 4];
      data->notify.method = b[0] % 5;
      // b[2] is split into bits: 0 failed, 1-2 response code, 3 final, 4 notified feature, 5
      // remote number. 0x1A gives not failed, code 200 (0x1A >> 1 is 13, 13 % 4 is 1), final,
      // CC_FEATURE_B2BCONF and an empty number.
      data->notify.failed = b[2] & 1;
      data->notify.response_code = codes[(b[2] >> 1) % 4];
      data->notify.related_call_id = other;
      data->notify.final = (b[2] >> 3) & 1;
      data->notify.notified_feature = b[2] & 0x10 ? CC_FEATURE_B2BCONF : CC_FEATURE_SELECT;
      data->notify.lock_state = b[1] % 4;
      cc_dialog_notify_t& dialog = data->notify.dialog;
      dialog.dialog_state = b[0] % 7;
      dialog.call_instance_id = static_cast<uint16_t>(b[1] % 5);
      dialog.dialog_flags = b[2];
      dialog.lock_state = b[1] % 3;
      snprintf(dialog.remote_number, sizeof(dialog.remote_number), "%s", b[2] & 0x20 ? "2002" : "");
      break;
    }
    case CC_FEATURE_HOLD:
    case CC_FEATURE_UPDATE:
      data->hold.call_info.flags = b[0] % 9;
      data->hold.call_info.purpose = CC_CALLINFO_HOLD;
      if (b[2] & 1) data->hold.msg_body = gsmtest::sdp_body("v=0 fuzz");
      break;
    case CC_FEATURE_RESUME:
    case CC_FEATURE_NEW_MEDIA:
      data->resume.cause = cause;
      data->resume.call_info.purpose = b[0] % 13;
      if (b[2] & 1) data->resume.msg_body = gsmtest::sdp_body("v=0 fuzz");
      break;
    case CC_FEATURE_NEW_CALL:
    case CC_FEATURE_JOIN:
      data->newcall.cause = cause;
      if (b[2] & 1) snprintf(data->newcall.dialstring, sizeof(data->newcall.dialstring), "%s", digits_of(b).c_str());
      if (b[2] & 2) snprintf(data->newcall.referred_by, sizeof(data->newcall.referred_by), "sip:%u@far", b[0]);
      // Replace, join and primary call all take the same id, and that id can itself be 0, so a set
      // bit in b[2] does not guarantee a call.
      data->newcall.replace_call_id = b[2] & 4 ? other : 0;
      data->newcall.join_target_call_id = b[2] & 8 ? other : 0;
      data->newcall.redirect[3] = b[0] & 4;
      data->newcall.prim_call_id = other;
      data->newcall.hold_resume_reason = b[0] % 9;
      break;
    case CC_FEATURE_CONF:
    case CC_FEATURE_CANCEL:
    case CC_FEATURE_B2BCONF:
      data->cnf.cause = cause;
      // The two ids come from different bytes and may coincide: b[0] = 6 and b[1] = 11 both give
      // 301, which pairs a call with itself.
      data->cnf.call_id = call_of(b[0]);
      data->cnf.target_call_id = other;
      break;
    case CC_FEATURE_B2BJOIN:
      data->b2bjoin.join_target_call_id = other;
      data->b2bjoin.call_id = call_of(b[0]);
      break;
    case CC_FEATURE_SELECT:
      data->select.select = b[0] & 1;
      break;
    case CC_FEATURE_END_CALL:
      data->endcall.cause = cause;
      break;
    case CC_FEATURE_HOLD_REVERSION:
    case CC_FEATURE_PARK_REMINDER:
      // The cast makes the first factor signed, so intervals run from -6272 to 6223: b[0] = 0xFF
      // and b[1] = 60 give -1 * 10 = -10.
      data->hold_reversion.interval = static_cast<int8_t>(b[0]) * (b[1] % 50);
      break;
    case CC_FEATURE_PARKED:
      snprintf(data->parked.park_number, sizeof(data->parked.park_number), "%s", digits_of(b).c_str());
      break;
    case CC_FEATURE_UPD_MEDIA_CAP:
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      data->media_cap.cap_index = b[0] % 5;
      data->media_cap.update_reason = b[1] % 3;
      data->media_cap.video_pref = b[2] % 5;
      break;
    case CC_FEATURE_ABBRDIAL:
    case CC_FEATURE_OFFHOOK_ABBRDIAL:
      data->abbrdial.index = b[0];
      if (b[2] & 1) snprintf(data->abbrdial.dialstring, sizeof(data->abbrdial.dialstring), "%s", digits_of(b).c_str());
      break;
    case CC_FEATURE_CALLINFO:
      // This case fills in no caller id, so the flag bit for one is masked out of the random
      // value.
      data->callinfo.feature_flag = static_cast<uint16_t>(b[0] & ~CC_CALLINFO_FLAG_CALLER_ID);
      data->callinfo.security = b[1] % 4;
      data->callinfo.call_instance = static_cast<uint16_t>(b[2] % 5);
      break;
    case CC_FEATURE_IMM_DIVERT:
      data->byte.flag = b[0];
      break;
    default:
      break;
  }
}

void feature_message(GsmHarness& h, const uint8_t* op, bool ack) {
  const int src = source_of(op[1]);
  const uint16_t call = call_of(op[2]);
  const uint32_t feature = op[3] % (CC_FEATURE_UNUSED_101 + 1);
  const uint32_t cause = op[4] % CC_CAUSE_MAX;
  cc_feature_data_t data;
  fill_feature_data(feature, cause, op + 5, &data);
  // The data is filled in either way; without the top bit of op[7] the message goes out with a
  // null pointer, so the machines also meet features that lack their data.
  cc_feature_data_t* given = (op[7] & 0x80) ? &data : nullptr;
  if (ack) {
    cc_int_feature_ack(src, CC_SRC_GSM, call, line_of(op[5]), feature, given, cause);
  } else {
    cc_int_feature(src, CC_SRC_GSM, call, line_of(op[5]), feature, given);
  }
  // A body the message did not take (no data given) is the fuzzer's to free.
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_UPDATE) {
    cc_free_msg_body_parts(&data.hold.msg_body);
  } else if (feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA) {
    cc_free_msg_body_parts(&data.resume.msg_body);
  }
}

// Posts one subscription answer straight to the GSM queue. The record and its event body belong to
// this function until gsm_send_msg returns 0; after that neither may be touched.
void sub_result(GsmHarness& h, const uint8_t* op) {
  auto* record = static_cast<subs_app_msg_t*>(gsm_get_buffer(sizeof(subs_app_msg_t)));
  if (!record) return;
  memset(record, 0, sizeof(*record));
  static const uint32_t codes[] = {200, 202, 403, 500};
  record->sub_id = op[2];
  record->line = line_of(op[3]);
  // Three shapes of request id: a call id, a value below 256 made of two low nibbles, or all
  // sixteen bits. For op[5] = 0x23 and op[6] = 0x45 they are 0, 0x35 and 0x2345.
  switch (op[4] % 3) {
    case 0: record->request_id = call_of(op[5]); break;
    case 1: record->request_id = static_cast<uint16_t>((op[5] & 0xF) << 4 | (op[6] & 0xF)); break;
    default: record->request_id = static_cast<uint16_t>(op[5] << 8 | op[6]); break;
  }
  const uint32_t command = SUB_FEATURE_RESPONSE + op[1] % 6;
  // Responses carry a status, NOTIFYs a body and their state, terminations a reason.
  if (command == SUB_FEATURE_NOTIFY || command == B2BCNF_SUB_NOTIFY) {
    // op[7] also serves as b[2] of event_body, so a terminated NOTIFY that carries a dialog record
    // has a park event from 4 to 7.
    record->u.notify_ind.subscription_state = op[7] & 4 ? SUB_STATE_TERMINATED : 0;
    record->u.notify_ind.cseq = op[7];
    record->u.notify_ind.event_data = event_body(op + 5);
  } else if (command == SUB_FEATURE_RESPONSE || command == B2BCNF_SUB_RESPONSE) {
    record->u.subs_result.status = codes[op[6] % 4];
  }
  if (gsm_send_msg(command, record, sizeof(subs_app_msg_t)) != 0) {
    // Only the NOTIFY commands store an event body in u; the command test keeps a response's
    // status from being released as a pointer. The body goes before the record, which holds the
    // only pointer to it.
    if (record->u.notify_ind.event_data && (command == SUB_FEATURE_NOTIFY || command == B2BCNF_SUB_NOTIFY)) {
      free_event_data(record->u.notify_ind.event_data);
    }
    zprReleaseBuffer(record);
  }
}

// Sends a setup whose variations are bits of op[7]. With op[7] = 0 it is a plain call from "Far
// End", 2002, to 1001 with a media body; the bits bring in priority, an anonymous name, an escaped
// number, an empty called number and a missing body.
void setup_message(GsmHarness& h, const uint8_t* op) {
  cc_call_info_t info{};
  static const uint32_t purposes[] = {CC_CALLINFO_NONE, CC_CALLINFO_BARGE, CC_CALLINFO_JOIN, CC_CALLINFO_CALLINFO};
  info.purpose = purposes[op[5] % 4];
  info.dialog_ref = call_of(op[6]);
  info.flags = op[6];
  info.call_instance = static_cast<uint16_t>(op[6] % 5);
  info.priority = op[7] & 1;
  cc_caller_id_t caller{};
  caller.calling_name = strlib_malloc(op[7] & 2 ? "Anonymous" : "Far End", -1, __FILE__, __LINE__);
  caller.calling_number = strlib_malloc(op[7] & 4 ? "%2B4930" : "2002", -1, __FILE__, __LINE__);
  caller.called_number = strlib_malloc(op[7] & 8 ? "" : "1001", -1, __FILE__, __LINE__);
  cc_msg_body_info_t body = op[7] & 0x10 ? cc_msg_body_info_t{} : gsmtest::sdp_body("v=0 fuzz");
  cc_int_setup(source_of(op[1]), CC_SRC_GSM, call_of(op[2]), line_of(op[3]), &caller, 0, 0, 0, nullptr, &info,
               op[7] & 0x20 ? TRUE : FALSE, nullptr, &body, FALSE);
  // The caller strings and the body are passed by address, so they are released only once
  // cc_int_setup has returned.
  cc_free_caller_id(&caller);
  cc_free_msg_body_parts(&body);
}

// Decodes eight bytes: op[0] the kind, op[1] the source, op[2] the call, op[3] the line, op[4] the
// cause, and op[5] to op[7] whatever the kind needs. Some kinds read the earlier bytes
// differently, such as the clock step and the subscription answer.
void operation(GsmHarness& h, const uint8_t* op) {
  const int src = source_of(op[1]);
  const uint16_t call = call_of(op[2]);
  const uint16_t line = line_of(op[3]);
  const uint32_t cause = op[4] % CC_CAUSE_MAX;
  // Made before the kind is known and released after the switch, so a case must leave with break
  // and never return, including those that do not use the body.
  cc_msg_body_info_t body = op[5] & 1 ? gsmtest::sdp_body("v=0 fuzz") : cc_msg_body_info_t{};
  switch (op[0] % 20) {
    case 0: setup_message(h, op); break;
    case 1: cc_int_setup_ack(src, CC_SRC_GSM, call, line, nullptr, &body); break;
    case 2: cc_int_proceeding(src, CC_SRC_GSM, call, line, nullptr); break;
    case 3: cc_int_alerting(src, CC_SRC_GSM, call, line, nullptr, &body, op[6] & 1, cause); break;
    case 4: cc_int_connected(src, CC_SRC_GSM, call, line, nullptr, nullptr, &body); break;
    case 5: cc_int_connected_ack(src, CC_SRC_GSM, call, line, nullptr, &body); break;
    case 6: cc_int_release(src, CC_SRC_GSM, call, line, cause, nullptr, nullptr); break;
    case 7: cc_int_release_complete(src, CC_SRC_GSM, call, line, cause, nullptr); break;
    case 8: feature_message(h, op, false); break;
    case 9: feature_message(h, op, true); break;
    case 10: cc_int_offhook(src, CC_SRC_GSM, call_of(op[5]), op[6] % 9, call, line, nullptr, 0, 0); break;
    case 11: cc_int_onhook(src, CC_SRC_GSM, call_of(op[5]), op[6] % 9, call, line, op[7] & 1, op[7] & 2 ? 1 : 0); break;
    case 12: cc_int_line(src, CC_SRC_GSM, call, line); break;
    case 13: cc_int_digit_begin(src, CC_SRC_GSM, call, line, op[5] % 16); break;
    case 14:
      cc_int_dialstring(src, CC_SRC_GSM, call, line, digits_of(op + 5).c_str(), nullptr, 0, op[7] % 4);
      break;
    case 15: cc_int_mwi(src, CC_SRC_GSM, call, line, op[5] & 1, op[6], op[7], 0, 0, 0); break;
    case 16: cc_int_audit_sdp_req(src, CC_SRC_GSM, call, line, op[5] & 1); break;
    // Steps the clock by 0 to 24990 ms in units of 10 ms: op[1] = 0xE8 and op[2] = 3 make 1000,
    // hence 10 seconds.
    case 17: h.advance_ms(static_cast<uint32_t>((op[1] | op[2] << 8) % 2500) * 10); break;
    case 18: sub_result(h, op); break;
    default: fsmutil_handle_preemption(call); break;
  }
  cc_free_msg_body_parts(&body);
  // Running the harness after each single operation lets the next one act on the state this one
  // left, and not on a backlog.
  h.run();
  h.forget();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GsmHarness h;
  const uint8_t phone = data[0];
  gsmtest::apps().wlan_active = phone & 1;
  gsmtest::apps().dnd_state = (phone >> 1) & 1;
  gsmtest::apps().dnd_option = (phone >> 2) & 1;
  // The shift keeps the five upper bits, so the mode also depends on the bits used below: 0x28
  // gives 5 % 3 = 2 together with sis_major 5.
  gsmtest::apps().cc_mode = (phone >> 3) % 3;
  gsmtest::apps().sis_major = phone & 0x20 ? 5 : 2;
  gsmtest::set_line_int(CFGID_LINE_Shared, 1, (phone >> 6) & 1);
  gsmtest::set_line_int(CFGID_LINE_AAns, 1, phone >> 7);
  gsmtest::set_line_text(CFGID_LINE_AAnsMode, 1, "speaker");
  gsmtest::set_int(CFGID_speakerEnabled, 1);
  gsmtest::set_int(CFGID_cnfJoinEnable, 1);
  // Takes whole operations only, at most 64, so bytes past 513 have no effect. An input of 20
  // bytes runs two, at 1 and 9, and ignores the last three bytes.
  for (size_t at = 1; at + 8 <= size && at < 1 + 8 * 64; at += 8) operation(h, data + at);
  return 0;
}
