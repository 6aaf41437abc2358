// Handlers for events a state does not list, call-control features in early, pending and
// release states, the glare-avoidance timer, INFO from call control, and NOTIFYs inside a call.

#include <array>
#include <deque>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/ccsip_utils.h"

namespace {

// Refuses a feature and leaves the call's state as it is. The debug lines are optional, but the
// ack with CC_CAUSE_ERROR goes out in either case, so call control learns that its request came to
// nothing.
void unsupported(sip_ccb_rec_t* ccb, uint32_t feature, const char* fname) {
  if (SipDebugState) {
    buginf("TOVAK-FEATURE: LINE %d/%d: %-35s: This feature is unsupported in the current state.\n", ccb->dn_line,
           ccb->gsm_id, fname);
    buginf("TOVAK-SIP_STATE: LINE %d/%d: %-35s: State unchanged -> %s\n", ccb->dn_line, ccb->gsm_id, fname,
           sip_util_state2string(ccb->state));
  }
  sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_ERROR);
}

// An event without a call-control message yields CC_FEATURE_NONE, so callers can compare the
// result without a null check of their own.
uint32_t feature_of(const sip_sm_event_rec_t* event) {
  const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
  return msg ? msg->feature.feature_id : static_cast<uint32_t>(CC_FEATURE_NONE);
}

// INFOs call control asked for while a call's answer waited for its ACK, by CCB. Only the SIP
// task reads and writes them. The application asks a few times at most in that moment (key
// frames); past the bound the oldest goes, a newer request saying the same.
struct HeldInfo {
  std::string package;
  std::string content_type;
  std::string body;
};
// The bound is tested before each insertion: with 8 entries waiting, a ninth pushes out the first
// and the size stays at 8.
constexpr size_t kMaxHeldPerCall = 8;
// Indexed by ccb->index, so a queue belongs to the CCB slot and not to one call. What a call
// leaves behind stays until ccsip_info_send_held or ccsip_info_drop_held empties it.
std::array<std::deque<HeldInfo>, MAX_CALL_CCBS> held_infos;

// Gives null for a missing CCB and for an index past the call CCBs, which would run off the array.
// The three ccsip_info_ functions treat null as having no queue and return quietly.
std::deque<HeldInfo>* held_of(const sip_ccb_rec_t* ccb) {
  if (!ccb || ccb->index >= MAX_CALL_CCBS) return nullptr;
  return &held_infos[ccb->index];
}

}  // namespace

void ccsip_handle_default(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: %d No action -> %s\n", "SIP_CALL_STATUS", ccb->dn_line, ccb->gsm_id,
           "ccsip_handle_default", ccb->index, sip_util_state2string(ccb->state));
  }
  // A SIP message that reaches no handler still has to go.
  if (event && event->message) {
    // Clearing the pointer after the free keeps a later reader of the event from using or freeing
    // the message again.
    free_sip_message(event->message);
    event->message = nullptr;
  }
}

void ccsip_handle_default_sip_message(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* request = event->message;
  // The message is taken out of the event first. The closing call to ccsip_handle_default then
  // finds a null pointer and only logs; otherwise it would free the request a second time.
  event->message = nullptr;
  switch (event->type) {
    case E_SIP_INVITE:
      // FALSE selects transactions the other side opened. An index of 0 or more means its earlier
      // INVITE is still open, so the new one gets a 500.
      if (get_method_request_trx_index(ccb, sipMethodInvite, FALSE) >= 0) {
        ccsip_send_error(request, 500, "Internal Server Error", 901, "Earlier INVITE being processed", nullptr);
      }
      break;
    case E_SIP_ACK:
      // The ACK completes the received INVITE. Were its transaction left in place, the next INVITE
      // would be taken as overlapping and answered with 500 by the case above.
      clean_method_request_trx(ccb, sipMethodInvite, FALSE);
      break;
    case E_SIP_CANCEL:
      ccsip_send_error(request, 481, "Call Leg/Transaction Does Not Exist", 0, nullptr, nullptr);
      if (SipDebugState) {
        buginf("TOVAK-%s: %d/%d, %s: %d: Sent 481 (CANCEL) %s\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id,
               "ccsip_handle_default_sip_message", ccb->index, sip_util_state2string(ccb->state));
      }
      break;
    case E_SIP_UPDATE:
      if (get_method_request_trx_index(ccb, sipMethodUpdate, FALSE) >= 0) {
        ccsip_send_error(request, 500, "Internal Server Error", 901, "Earlier UPDATE being processed", nullptr);
      }
      break;
    default:
      break;
  }
  free_sip_message(request);
  ccsip_handle_default(ccb, event);
}

void ccsip_handle_default_sip_response(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int code = ccsip_response_code(response);
  // Only final responses to an INVITE are acknowledged: a 180, or a 200 to a BYE, is just freed.
  // The ACK is built from the response, so the free has to come afterwards.
  if (code >= 200 && sip_sm_is_invite_response(response) && !sipSPISendAck(ccb, response)) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "ccsip_handle_default_sip_response", "sipSPISendAck");
  }
  free_sip_message(response);
}

void ccsip_handle_default_ev_cc_feature(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  unsupported(ccb, feature_of(event), "ccsip_handle_default_ev_cc_feature");
}

namespace {

// A precedence call the server challenged goes again with the credentials the user gave.
void send_invite_with_user_credentials(sip_ccb_rec_t* ccb, const cc_msg_t* msg) {
  // The auth data counts only when data_valid is set. Without it, or with null fields, empty
  // strings are used, so no null pointer reaches the digest code.
  const cc_feature_data_auth_info_t* auth = msg->feature.data_valid ? &msg->feature.data.auth_info : nullptr;
  const char* user = auth && auth->user ? auth->user : "";
  const char* password = auth && auth->password ? auth->password : "";
  char* answer = nullptr;
  // A nonzero result means the header was built. The CCB then takes over the new string, and the
  // old authorization is freed first so that it does not leak.
  if (ccb->authen && sipSPIGenerateAuthorizationResponse(ccb->authen, ccb->req_uri, "INVITE", user, password, &answer,
                                                         &ccb->nonce_count, ccb) != 0) {
    zpr_free(ccb->authorization);
    ccb->authorization = answer;
  } else {
    zpr_free(answer);
    err_msg("SIP : %s : Authorization header build unsuccessful\n", "ccsip_handle_early_ev_cc_feature");
  }
  // The answer goes in a new INVITE transaction of the same attempt.
  clean_method_request_trx(ccb, sipMethodInvite, TRUE);
  sipSPISendInviteMidCall(ccb, TRUE);
}

}  // namespace

// Unlike feature_of, this reads event->cc_msg directly, so the event must carry a message.
void ccsip_handle_early_ev_cc_feature(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  switch (msg->feature.feature_id) {
    case CC_FEATURE_UPDATE:
      // sipSPISendUpdate receives nothing but the CCB, so a new body has to be in local_msg_body
      // before the call.
      if (msg->feature.data_valid) cc_mv_msg_body_parts(&ccb->local_msg_body, &msg->feature.data.hold.msg_body);
      sipSPISendUpdate(ccb);
      return;
    case CC_FEATURE_CALLBACK:
    case CC_FEATURE_SELECT:
    case CC_FEATURE_IMM_DIVERT:
      ccsip_handle_active_ev_cc_feature_rcc(ccb, event);
      return;
    case CC_FEATURE_AUTH_INFO:
      send_invite_with_user_credentials(ccb, msg);
      return;
    default:
      unsupported(ccb, msg->feature.feature_id, "ccsip_handle_early_ev_cc_feature");
  }
}

void ccsip_handle_early_ev_cc_feature_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  // An UPDATE is the one feature whose ack leads to a SIP answer here; acks of other features end
  // without effect.
  if (msg->feature_ack.feature_id != CC_FEATURE_UPDATE) return;
  // Both tests are needed: the body is read only if the data is valid, and a valid ack may still
  // have no parts. The result also tells the sender whether the answer carries a body.
  bool with_data = msg->feature_ack.data_valid && msg->feature_ack.data.hold.msg_body.num_parts > 0;
  if (with_data) cc_mv_msg_body_parts(&ccb->local_msg_body, &msg->feature_ack.data.hold.msg_body);
  sipSPISendUpdateResponse(ccb, with_data, static_cast<int>(msg->feature_ack.cause), FALSE);
}

void ccsip_handle_early_ev_sip_update_response(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  int method = sip_sm_cseq_method(event->message);
  // A provisional response leaves our UPDATE transaction open; a final one, such as 200 or 491,
  // closes it. The message is freed in both cases.
  if (method == sipMethodUpdate && ccsip_response_code(event->message) >= 200) {
    clean_method_request_trx(ccb, sipMethodUpdate, TRUE);
  }
  free_sip_message(event->message);
  event->message = nullptr;
}

void ccsip_handle_sentinvite_midcall_ev_cc_feature(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  uint32_t feature = feature_of(event);
  // These three get CC_CAUSE_REQUEST_PENDING, which call control can tell apart from the
  // CC_CAUSE_ERROR that unsupported() returns for the rest.
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA) {
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_REQUEST_PENDING);
    return;
  }
  unsupported(ccb, feature, "ccsip_handle_sentinvite_midcall_ev_cc_feature");
}

void ccsip_handle_default_recvreq_ack_pending_ev_cc_feature(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  uint32_t feature = feature_of(event);
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA) {
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_REQUEST_PENDING);
    return;
  }
  // These go to the remote call control handler even while the ACK is outstanding, whereas the
  // features above are put off.
  if (feature == CC_FEATURE_SELECT || feature == CC_FEATURE_WAMB || feature == CC_FEATURE_CANCEL) {
    ccsip_handle_active_ev_cc_feature_rcc(ccb, event);
    return;
  }
  unsupported(ccb, feature, "ccsip_handle_default_recvreq_ack_pending_ev_cc_feature");
}

void ccsip_handle_release_ev_cc_feature(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // Cancel is the one feature still acted on during release; others are refused with an error ack.
  if (feature_of(event) == CC_FEATURE_CANCEL) {
    ccsip_handle_active_ev_cc_feature_rcc(ccb, event);
    return;
  }
  unsupported(ccb, feature_of(event), "ccsip_handle_release_ev_cc_feature");
}

void ccsip_handle_timer_glare_avoidance(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  if (SipDebugState) buginf("TOVAK-%s: %s: Resending message\n", "SIP_STATE", "ccsip_handle_timer_glare_avoidance");
  // The timer can fire after the call has ended. In idle or release there is no call to send a new
  // INVITE for, so the expiry is only logged.
  if (ccb->state != SIP_STATE_IDLE && ccb->state != SIP_STATE_RELEASE) {
    sipSPISendInviteMidCall(ccb, FALSE);
  } else {
    err_msg("SIP : %s : LINE %d CCB no longer used - message not sent!\n", "ccsip_handle_timer_glare_avoidance",
            ccb->dn_line);
  }
}

void ccsip_handle_ev_cc_info(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
  // Call control reports the call connected before it tells us to acknowledge the answer,
  // and the application's requests come straight here: one asked for at once goes out
  // after the ACK.
  if (ccb->state == SIP_STATE_SENT_INVITE_CONNECTED || ccb->state == SIP_STATE_RECV_INVITE_CONNECTED) {
    ccsip_info_hold(ccb, msg->info.info_package, msg->info.content_type, msg->info.message_body);
    return;
  }
  sipSPISendInfo(ccb, msg->info.info_package, msg->info.content_type, msg->info.message_body);
}

void ccsip_handle_sentbye_recvd_invite(sip_ccb_rec_t*, sip_sm_event_rec_t* event) {
  // The answer is built from the request, so it must be sent before the message is freed.
  ccsip_send_error(event->message, 481, "Call Leg/Transaction Does Not Exist", 0, nullptr, nullptr);
  free_sip_message(event->message);
  event->message = nullptr;
}

void ccsip_handle_unsolicited_notify(sip_ccb_rec_t*, sip_sm_event_rec_t* event) {
  // Service control inside a call is not offered by this stack: the NOTIFY is refused.
  ccsip_send_error(event->message, 400, "Bad Request", 0, nullptr, nullptr);
  free_sip_message(event->message);
  event->message = nullptr;
}

void ccsip_info_hold(sip_ccb_rec_t* ccb, const char* package, const char* content_type, const char* body) {
  std::deque<HeldInfo>* held = held_of(ccb);
  if (!held) return;
  if (held->size() >= kMaxHeldPerCall) {
    err_msg("%s: LINE %d: too many INFOs wait for the call's ACK, the oldest is dropped\n", "ccsip_info_hold",
            ccb->dn_line);
    held->pop_front();
  }
  if (SipDebugTask) {
    buginf("TOVAK-%s: %d/%d, %s: the answer waits for its ACK, INFO held\n", "SIP_INFO", ccb->dn_line, ccb->gsm_id,
           "ccsip_info_hold");
  }
  // The strings are copied, so a held INFO does not depend on the caller's message staying alive.
  // Null becomes an empty string because std::string must not be built from a null pointer.
  held->push_back({package ? package : "", content_type ? content_type : "", body ? body : ""});
}

void ccsip_info_send_held(sip_ccb_rec_t* ccb) {
  std::deque<HeldInfo>* held = held_of(ccb);
  if (!held) return;
  std::deque<HeldInfo> sending;
  // The swap empties the call's queue before anything is sent. An INFO held during the loop lands
  // in the fresh queue and cannot disturb the one being walked. Sending runs from oldest to
  // newest.
  sending.swap(*held);
  for (const HeldInfo& info : sending) {
    sipSPISendInfo(ccb, info.package.c_str(), info.content_type.c_str(), info.body.c_str());
  }
}

void ccsip_info_drop_held(sip_ccb_rec_t* ccb) {
  // Discards without sending. The next call on the same CCB slot would otherwise inherit the INFOs
  // of this one.
  if (std::deque<HeldInfo>* held = held_of(ccb)) held->clear();
}
