// Subscription and application messages to and from the subscription manager, and the call
// features that subscription notifications bring.

#include "sipstack/gsm/gsm_sub.h"

#include <cstring>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/fim.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/src-common/ccxml.h"

namespace {

// Dialog states and park events of a dialog-package NOTIFY body.
enum { kDialogConfirmed = 3, kDialogTerminated = 4 };
// Which values count depends on the dialog state: park_feature accepts 1 and 2 only while the
// dialog is confirmed, and 3 to 6 only once it is terminated.
enum { kParkParked = 1, kParkReminder = 2, kParkRetrieved = 3, kParkForwarded = 4, kParkAbandoned = 5, kParkNone = 6 };

// Allocates the full sub_request_msg_t whichever request is built, because the senders post that
// size. The result may be null, which each caller must check before filling its part.
sub_request_msg_t* new_record(const char* fname) {
  auto* record = static_cast<sub_request_msg_t*>(cc_get_msg_buf(sizeof(sub_request_msg_t)));
  if (!record) err_msg("GSM : %s : no buffer for the subscription message\n", fname);
  return record;
}

void dump(const void* buffer, uint16_t length) {
  if (!CCDebugMsg) return;
  std::string text = "\nCCAPI: cc_msg= ";
  // The name comes from the first 32-bit word, so the buffer must hold at least four bytes even
  // when the length says less.
  text += cc_msg_name(static_cast<int>(*static_cast<const uint32_t*>(buffer)));
  text += ", 0x=";
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  char hex[8];
  for (uint16_t i = 0; i < length; ++i) {
    // Rows hold 24 bytes in groups of eight: indexes 0, 24 and 48 start a row, while 8, 16 and 32
    // only add a gap. The row test must come first, since every multiple of 24 is also a multiple
    // of 8.
    if (i % 24 == 0) text += "\n";
    else if (i % 8 == 0) text += "  ";
    snprintf(hex, sizeof(hex), "%02x ", bytes[i]);
    text += hex;
  }
  text += "\n";
  buginf_msg(text.c_str());
}

// The park feature a dialog-package NOTIFY reports, or CC_FEATURE_NONE.
uint32_t park_feature(const dialog_rec_t& dialog, cc_feature_data_t* data) {
  // The state is tested before the event, so a mismatch such as parked in a terminated dialog is
  // logged as an unknown event and yields no feature.
  if (dialog.state == kDialogConfirmed) {
    switch (dialog.park_event) {
      case kParkParked:
        // The callee needs room for 64 characters, so park_number must not be made smaller than
        // that.
        ccsip_util_extract_user(dialog.remote.identity, data->parked.park_number);
        return CC_FEATURE_PARKED;
      case kParkReminder:
        data->hold_reversion.interval = dialog.park_interval;
        return CC_FEATURE_PARK_REMINDER;
      default:
        break;
    }
  } else if (dialog.state == kDialogTerminated) {
    switch (dialog.park_event) {
      case kParkRetrieved: return CC_FEATURE_PARK_RETRIEVED;
      case kParkForwarded: return CC_FEATURE_PARK_FORWARDED;
      case kParkAbandoned: return CC_FEATURE_PARK_ABANDONED;
      // A dialog that ends without a park event is normal, so it returns here and skips the error
      // log below.
      case kParkNone: return CC_FEATURE_NONE;
      default: break;
    }
  } else {
    err_msg("GSMTask Error: Unknown dialog state\n");
    return CC_FEATURE_NONE;
  }
  err_msg("GSMTask Error: Unknown Park event\n");
  return CC_FEATURE_NONE;
}

// Runs a FEATURE built here through the call's machines at once.
void run_feature(uint16_t call_id, uint16_t line, uint32_t feature, const cc_feature_data_t* data, bool valid) {
  // The buffer is only as large as cc_feature_t though it is handled as a cc_msg_t, so nothing but
  // the header and the feature member may be touched.
  cc_msg_t* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_feature_t)));
  if (!msg) return;
  msg->h = {CC_MSG_FEATURE, CC_SRC_GSM, call_id, line};
  msg->feature.feature_id = feature;
  // Data is copied only for features that carry some; the others go out without the data being
  // marked valid.
  if (valid) {
    msg->feature.data = *data;
    msg->feature.data_valid = 1;
  }
  // A true result means the message is finished with and is released here. On false it must not be
  // freed or used again, as the machines still have it.
  if (fim_process_event(msg, FALSE)) cc_free_msg(msg);
}

}  // namespace

// Runs an acknowledgement that names no feature, with an OK cause, through the call's machines at
// once. It is used when a subscription ends without a body to act on; with no buffer it gives up
// silently.
void sub_send_feature_ack_none(uint16_t call_id, uint16_t line) {
  cc_msg_t* ack = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_feature_ack_t)));
  if (!ack) return;
  ack->h = {CC_MSG_FEATURE_ACK, CC_SRC_GSM, call_id, line};
  ack->feature_ack.feature_id = CC_FEATURE_NONE;
  ack->feature_ack.cause = CC_CAUSE_OK;
  if (fim_process_event(ack, FALSE)) cc_free_msg(ack);
}

// Takes over the buffer whatever the outcome: a queued one belongs to the receiving task, a
// refused one is released here. Callers must not touch or free it afterwards, even when 1 comes
// back.
int sub_send_msg(void* buffer, uint32_t command, uint16_t length, int destination) {
  if (!buffer) return 1;
  // Must come before the send: once queued, the buffer may be read and freed by another task at
  // any moment.
  dump(buffer, length);
  // Starts as failed, so an unknown destination reaches the release below without setting
  // anything.
  int result = 1;
  switch (destination) {
    case SUB_DEST_GSM: result = gsm_send_msg(command, buffer, length); break;
    case SUB_DEST_SIP: result = SIPTaskSendMsg(command, buffer, length, nullptr); break;
    case SUB_DEST_MISC_APP: result = MiscAppTaskSendMsg(command, buffer, length); break;
    default:
      // No task takes it: refused and released, so that nothing is left behind.
      err_msg("GSM : %s : no task for destination %d\n", "sub_send_msg", destination);
      break;
  }
  // The send calls leave the buffer with their caller when they fail, so this is the one place
  // that releases it.
  if (result != 0) zprReleaseBuffer(buffer);
  return result != 0 ? 1 : 0;
}

// Sends a copy, so the caller keeps its own data and may reuse it on return. Null data still sends
// a buffer of the given length, for commands that need no content.
int app_send_message(const void* data, uint16_t length, int destination, uint32_t command) {
  void* buffer = cc_get_msg_buf(length);
  if (!buffer) return 1;
  if (data) memcpy(buffer, data, length);
  return sub_send_msg(buffer, command, length, destination);
}

// The copy is byte for byte: a pointer inside the record, such as event_data, is then shared with
// the receiver, and only one side may free what it points to.
int sip_send_message(const subs_app_msg_t* record, int destination, uint32_t command) {
  return app_send_message(record, sizeof(subs_app_msg_t), destination, command);
}

namespace {

// Posts a built request record to the SIP task; the buffer is released when the post fails.
int post(sub_request_msg_t* record, uint32_t command) {
  return sub_send_msg(record, command, sizeof(sub_request_msg_t), SUB_DEST_SIP);
}

}  // namespace

// Tells the subscription manager which callbacks, events and task to use for an event package, and
// the shortest and longest duration allowed. A 0 says only that the request was queued, not that
// the package is registered. The first argument is ignored.
int sub_int_subnot_register(int, int destination, uint32_t event_package, subs_app_cb_t subs_ind_cb,
                            int32_t callback_task, uint32_t subs_ind_event, subs_app_cb_t term_cb,
                            uint32_t term_event, uint32_t min_duration, uint32_t max_duration) {
  sub_request_msg_t* record = new_record("sub_int_subnot_register");
  if (!record) return 1;
  sub_register_req_t& request = record->subnot_register;
  request.event_package = event_package;
  request.subs_ind_cb = subs_ind_cb;
  request.callback_task = callback_task;
  request.subs_ind_event = subs_ind_event;
  request.term_cb = term_cb;
  request.term_event = term_event;
  request.min_duration = min_duration;
  request.max_duration = max_duration;
  return sub_send_msg(record, SUB_MSG_SUBNOT_REGISTER, sizeof(sub_request_msg_t), destination);
}

int sub_int_subscribe_ack(int, int destination, int32_t sub_id, uint16_t response_code, uint32_t duration) {
  sub_request_msg_t* record = new_record("sub_int_subscribe_ack");
  if (!record) return 1;
  record->subscribe_ack.sub_id = sub_id;
  record->subscribe_ack.response_code = response_code;
  record->subscribe_ack.duration = duration;
  return sub_send_msg(record, SUB_MSG_SUBSCRIBE_ACK, sizeof(sub_request_msg_t), destination);
}

// Only the event_data pointer travels, so the body must stay valid after this returns 0. On 1 just
// the record has been released, and the body is still the caller's concern.
int sub_int_notify(int, int destination, int32_t sub_id, subs_app_cb_t notify_result_cb, uint32_t notify_result_event,
                   sip_event_body_rec_t* event_data, uint32_t terminate) {
  sub_request_msg_t* record = new_record("sub_int_notify");
  if (!record) return 1;
  sub_notify_req_t& request = record->notify;
  request.sub_id = sub_id;
  request.notify_result_cb = notify_result_cb;
  request.notify_result_event = notify_result_event;
  request.event_data = event_data;
  request.terminate = terminate;
  // The result is always reported to the GSM task, unlike a registration, where the caller names
  // the task.
  request.callback_task = SUB_DEST_GSM;
  return sub_send_msg(record, SUB_MSG_NOTIFY, sizeof(sub_request_msg_t), destination);
}

int sub_int_notify_ack(int32_t sub_id, uint16_t response_code, uint32_t cseq) {
  sub_request_msg_t* record = new_record("sub_int_notify_ack");
  if (!record) return 1;
  record->notify_ack.sub_id = sub_id;
  record->notify_ack.response_code = response_code;
  record->notify_ack.cseq = cseq;
  return post(record, SUB_MSG_NOTIFY_ACK);
}

int sub_int_subscribe_term(int32_t sub_id, boolean immediate, int32_t request_id, uint32_t event_package) {
  sub_request_msg_t* record = new_record("sub_int_subscribe_term");
  if (!record) return 1;
  record->subscribe_term.sub_id = sub_id;
  record->subscribe_term.request_id = request_id;
  record->subscribe_term.event_package = event_package;
  // Reduces any non-zero boolean to exactly 1 for the receiver.
  record->subscribe_term.immediate = immediate ? 1 : 0;
  return post(record, SUB_MSG_SUBSCRIBE_TERM);
}

// Handles a NOTIFY in a fixed order: acknowledge it, end our side if the server ended the
// subscription, then act on the body. The body is taken out of the message and freed here, while
// the message itself stays with the caller.
void sub_process_feature_notify(uint16_t call_id, subs_app_msg_t* msg, uint16_t other_call_id, boolean from_b2bcnf) {
  static const char fname[] = "sub_process_feature_notify";
  if (!msg) return;
  // Sent before the body is looked at, so a NOTIFY with a missing or unknown body is still
  // answered with 200.
  sub_int_notify_ack(static_cast<int32_t>(msg->sub_id), 200, msg->u.notify_ind.cseq);
  const bool terminated = msg->u.notify_ind.subscription_state == SUB_STATE_TERMINATED;
  if (terminated) {
    sub_int_subscribe_term(static_cast<int32_t>(msg->sub_id), FALSE, msg->request_id, CC_SUBSCRIPTIONS_REMOTECC);
  }
  sip_event_body_rec_t* body = msg->u.notify_ind.event_data;
  // Clearing the pointer keeps a later release of the message from freeing the body a second time.
  // Any new early return below must free the body first.
  msg->u.notify_ind.event_data = nullptr;  // the body is ours now
  if (!body) {
    buginf("TOVAK-%s: %s: No body in the NOTIFY message\n", "GSM", fname);
    // Without a body only the end of the subscription matters: a conference request then counts as
    // answered for both calls, and any other feature gets an empty acknowledgement. While the
    // subscription lives, nothing more is done.
    if (terminated) {
      if (from_b2bcnf) {
        sub_handle_rcc_events(call_id, nullptr, other_call_id);
      } else {
        sub_send_feature_ack_none(call_id, msg->line);
      }
    }
    return;
  }
  if (body->type == EVT_BODY_DIALOG_INFO) {
    cc_feature_data_t data = {};
    uint32_t feature = park_feature(body->u.dialog_info.first_dialog, &data);
    if (feature != CC_FEATURE_NONE) {
      // Only these two features have data filled in by park_feature, the number or the interval;
      // the rest are told by their id alone.
      bool valid = feature == CC_FEATURE_PARKED || feature == CC_FEATURE_PARK_REMINDER;
      run_feature(call_id, msg->line, feature, &data, valid);
    }
  } else if (body->type == EVT_BODY_REMOTECC_RESPONSE) {
    if (GSMDebug) buginf("TOVAK-%s: %s: B2BCNF RCC event\n", "GSM", fname);
    // The body is only lent for the call, since it is freed at the end of this function.
    sub_handle_rcc_events(call_id, body, other_call_id);
  } else if (GSMDebug) {
    buginf("TOVAK-%s: %s: Event type not matched %d\n", "GSM", fname, body->type);
  }
  free_event_data(body);
}

// Tells both calls of a conference request how it went, each event naming the other call as
// related. With calls 5 and 9, call 5 gets related id 9 and then call 9 gets related id 5. An id
// of 0 is skipped. A body passed in must be a remote-call-control response, because its type is
// not checked here.
void sub_handle_rcc_events(uint16_t call_id, const sip_event_body_rec_t* body, uint16_t other_call_id) {
  static const char fname[] = "sub_handle_rcc_events";
  if (GSMDebug) {
    if (body) {
      buginf("GSM : %s : Generate a SIP notify %d\n", fname, body->u.rcc_response.code);
    } else {
      buginf("GSM : %s : Generate a SIP notify; received NOTIFY has no body\n", fname);
    }
  }
  cc_feature_data_t data = {};
  data.notify.subscription = CC_SUBSCRIPTIONS_REMOTECC;
  data.notify.method = 4;
  data.notify.notified_feature = CC_FEATURE_B2BCONF;
  // No body means the subscription ended without a reported error, which is passed on as 200.
  data.notify.response_code = body ? static_cast<uint32_t>(body->u.rcc_response.code) : 200;
  data.notify.failed = 0;
  if (call_id) {
    data.notify.related_call_id = other_call_id;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, 0, CC_FEATURE_NOTIFY, &data);
  }
  if (other_call_id) {
    // The same structure is used again, so the related id must be changed before the second event.
    data.notify.related_call_id = call_id;
    cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, other_call_id, 0, CC_FEATURE_NOTIFY, &data);
  }
}
