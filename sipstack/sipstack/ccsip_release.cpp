// Ending calls: BYE and CANCEL from the far side, release by call control in every state,
// the answers to our BYE and CANCEL, the ACK that closes a refused INVITE, the supervision
// timer of the release state, retransmission time-outs and ICMP errors.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_digest.h"
#include "sipstack/sipstack/sip_platform_timers.h"

namespace {

// Drives a call from the first wish to end it until its ccb is idle again. A remote BYE or CANCEL,
// a local release or a failed media change puts the ccb into SIP_STATE_RELEASE; answers, ACKs and
// timers then bring it to idle. Two fields steer the wait: error_ack_pending holds the ccb until
// our final INVITE response is acknowledged, and bye_after_ack delays our BYE until that ACK.
// FLAGS_BYE_RECEIVED marks a received BYE whose answer is still owed. Handlers that take a message
// out of the event clear the event's pointer, and from then on must free or store the message
// themselves.
void send_bye(sip_ccb_rec_t* ccb) {
  char* also = nullptr;
  if (ccb->also && *ccb->also) also = zpr_strdup(ccb->also);
  sipSPISendBye(ccb, also, nullptr);
  zpr_free(also);
}

// A null text gives false, so callers can pass the value of a missing header directly.
bool contains_nocase(const char* text, const char* needle) {
  if (!text) return false;
  size_t n = strlen(needle);
  for (const char* p = text; *p; ++p) {
    if (strncasecmp(p, needle, n) == 0) return true;
  }
  return false;
}

// Call control is told first, because its report needs the call and line ids from the ccb, and the
// cleanup comes last.
void finish(sip_ccb_rec_t* ccb, uint32_t cause) {
  sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, cause);
  sip_sm_change_state(ccb, SIP_STATE_IDLE);
  sip_sm_call_cleanup(ccb);
}

// After the BYE or CANCEL is answered: clean up, unless the ACK of our final answer is awaited.
void complete_or_wait(sip_ccb_rec_t* ccb) {
  sip_platform_expires_timer_stop(ccb->index);
  // While bye_after_ack is set, the release was already reported by the code that set it, so it is
  // not reported again here.
  if (!ccb->bye_after_ack) sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
  if (ccb->error_ack_pending) {
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: INFO: waiting for Invite Response Ack before clearing call\n", "SIP_STATE",
             "ccsip_handle_sentbye");
    }
    // The timer limits the wait, as the ACK may never arrive.
    sip_platform_supervision_disconnect_timer_start(SIP_SUPERVISION_DISCONNECT_MS, ccb->index);
  } else {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
  }
}

}  // namespace

// Handles both BYE and CANCEL. A CANCEL is answered at once, whereas a plain BYE is only flagged
// and answered when the release completes. A request that fails the check gets a 400 and leaves
// the call as it was.
void ccsip_handle_disconnect_remote(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_disconnect_remote";
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  int method = event->type == E_SIP_CANCEL ? sipMethodCancel : sipMethodBye;
  // Taken before the check stores the new request in the ccb; otherwise the pointer to the INVITE,
  // which may still need its 487, would be lost.
  sip_message_rec_t* earlier = ccb->last_recv_request;
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, request, method, FALSE, &warning, why, TRUE) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_sm_request_check_and_store()");
    ccsip_send_error(request, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(request);
    return;
  }
  sip_platform_expires_timer_stop(ccb->index);
  if (sip_ccb_rec_t* related = sip_sm_get_ccb_by_gsm_id(ccb->con_call_id)) {
    if (related != ccb) {
      // The related call was meant to replace this one. As this call is ending, the replacement is
      // cancelled so that it no longer refers to it.
      related->replaces_call = 0;
      strlib_free(related->replaces);
      related->replaces = nullptr;
    }
  }
  if (method == sipMethodBye) {
    // A BYE with an Also header asks for a transfer. It is answered immediately and call control
    // gets a transfer feature with the destination, cut to the size of its dial string. The
    // function returns without entering the release state; the BYE stays the stored request and
    // only the earlier one is freed.
    if (const char* also = httpish_msg_get_header_val(request, "Also", nullptr)) {
      if (SipDebugState) {
        buginf("TOVAK-%s: %d/%d, %s: %d Far end requested Call Transfer, destination=<%s>\n", "SIP_STATE",
               ccb->dn_line, ccb->gsm_id, fname, ccb->index, also);
      }
      ccb->also = STRLIB_UPDATE(ccb->also, also);
      cc_feature_data_t data = {};
      data.xfer.cause = CC_CAUSE_XFER_REMOTE;
      sstrncpy(data.xfer.dialstring, also, sizeof(data.xfer.dialstring));
      data.xfer.method = 1;
      sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_XFER, &data);
      sipSPISendByeOrCancelResponse(ccb, request, sipMethodBye);
      free_sip_message(earlier);
      return;
    }
  }
  uint32_t cause = CC_CAUSE_NORMAL;
  const char* reason = httpish_msg_get_header_val(request, "Reason", nullptr);
  if (method == sipMethodBye) {
    ccb->flags |= FLAGS_BYE_RECEIVED;
    // The server may ask for a tone as the call ends (a play-tone request in the BYE's body).
    if (isSipContentRemoteCC(request) && subsmanager_handle_ev_sip_subscribe(request, sipMethodBye, 1) == 0 && reason) {
      cause = CC_CAUSE_REMOTE_DISCONN_REQ_PLAYTONE;
    }
    // The longer phrase must be tested first: since case is ignored, "Network Preemption" also
    // contains "preemption" and would otherwise be reported as preemption by the user agent.
    if (contains_nocase(reason, "Network Preemption")) cause = CC_CAUSE_CALL_PREMPTED_BY_NETWORK;
    else if (contains_nocase(reason, "preemption")) cause = CC_CAUSE_CALL_PREMPTED_BY_UA;
  } else {
    sipSPISendByeOrCancelResponse(ccb, request, sipMethodCancel);
    // The semicolon is part of the search text, so "SIP;cause=200;text=..." matches, but a header
    // that ends right after 200 does not.
    if (contains_nocase(reason, "cause=200;")) cause = CC_SIP_CAUSE_ANSWERED_ELSEWHERE;
  }
  // The range test depends on the order of the state constants: the states from a received INVITE
  // up to a sent but unacknowledged 200 must lie between these two.
  bool unanswered = ccb->state >= SIP_STATE_RECV_INVITE && ccb->state <= SIP_STATE_RECV_INVITE_CONNECTED;
  if (unanswered && earlier && earlier != request) {
    // The INVITE becomes the stored request again and gets its 487.
    if (method == sipMethodCancel) {
      // The 487 answers the stored request, so the INVITE has to be put back before it is sent.
      // The CANCEL has already been answered and can be freed.
      ccb->last_recv_request = earlier;
      free_sip_message(request);
      request = nullptr;
    } else {
      ccb->last_recv_request = earlier;
    }
    sip_platform_localexpires_timer_stop(ccb->index);
    sipSPISendInviteResponse(ccb, 487, "Request Cancelled", 0, nullptr, FALSE, TRUE);
    // The 487 must still be acknowledged, so the completion handlers keep the ccb until that ACK
    // or the supervision timer comes.
    ccb->error_ack_pending = 1;
    if (request) {
      // A BYE on an early dialog: it is answered when the release completes.
      ccb->last_recv_request = request;
      free_sip_message(earlier);
    }
  } else if (earlier != request) {
    free_sip_message(earlier);
  }
  if (ccb->preempting) cc_free_held_preempt_msg();
  // The state changes before call control is told, so that its reply finds the ccb already in
  // release.
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
  sip_cc_release(ccb->gsm_id, ccb->dn_line, cause, nullptr);
}

// The state is copied at the start because it still decides, after the change to release, how call
// control is told.
void ccsip_handle_disconnect_local(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  int state = ccb->state;
  // The far end's 200 has not been acknowledged yet. The ACK goes out before the BYE, since SIP
  // requires one for each 200 to an INVITE even if the call ends right away.
  if (state == SIP_STATE_SENT_INVITE_CONNECTED) {
    if (!sipSPISendAck(ccb, ccb->last_recv_request)) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "ccsip_handle_disconnect_local", "sipSPISendAck");
    }
  }
  if (state == SIP_STATE_RECV_INVITE_CONNECTED) {
    // Our 200 is not yet acknowledged: the BYE follows the ACK.
    sip_platform_expires_timer_stop(ccb->index);
    ccb->error_ack_pending = 1;
    ccb->bye_after_ack = 1;
    sip_sm_change_state(ccb, SIP_STATE_RELEASE);
    sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
    return;
  }
  send_bye(ccb);
  // Starts authentication afresh for the BYE, so that retries used up by earlier requests do not
  // make its first challenge fail.
  ccb->auth_state = 0;
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
  // With a mid-call INVITE unanswered, call control is sent a release with a time-out cause; in
  // the remaining cases it is told that the release is complete.
  if (state == SIP_STATE_SENT_MIDCALL_INVITE && event && event->type == E_SIP_INV_EXPIRES_TIMER) {
    if (SipDebugState) buginf("TOVAK-%s: %s: MIDCALL INVITE TMR EXPIRED\n", "SIP_STATE", "ccsip_handle_disconnect_local");
    sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_RESP_TIMEOUT, nullptr);
  } else if (state == SIP_STATE_SENT_MIDCALL_INVITE) {
    sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_RESP_TIMEOUT, nullptr);
  } else {
    sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
  }
}

// An event without a call control message counts as a normal release. Only the two media causes
// need a refusal before the call is ended.
void ccsip_handle_disconnect_media_change(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
  uint32_t cause = msg ? msg->release.cause : static_cast<uint32_t>(CC_CAUSE_NORMAL);
  bool media = cause == CC_CAUSE_NO_MEDIA || cause == CC_CAUSE_PAYLOAD_MISMATCH;
  if (media && ccb->state == SIP_STATE_RECV_MIDCALL_INVITE_CCFEATUREACK_PENDING) {
    // Missing media is refused with 400 and a payload mismatch with 488. As either is a final
    // INVITE response, the BYE has to wait for its ACK, just as with an unacknowledged 200.
    if (cause == CC_CAUSE_NO_MEDIA) sipSPISendInviteResponse(ccb, 400, "Bad Request", 0, nullptr, FALSE, TRUE);
    else sipSPISendInviteResponse(ccb, 488, "Not Acceptable Here", 0, nullptr, FALSE, TRUE);
    ccb->error_ack_pending = 1;
    ccb->bye_after_ack = 1;
    sip_sm_change_state(ccb, SIP_STATE_RELEASE);
    sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
    return;
  }
  // An UPDATE has no ACK, so after its refusal the BYE can follow directly.
  if (media && ccb->state == SIP_STATE_RECV_UPDATEMEDIA_CCFEATUREACK_PENDING) {
    sipSPISendUpdateResponse(ccb, FALSE, static_cast<int>(cause), FALSE);
  }
  send_bye(ccb);
  ccb->auth_state = 0;
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
  sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
}

void ccsip_handle_sentbye_ev_sip_1xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int method = sip_sm_cseq_method(response);
  if (method == sipMethodBye || method == sipMethodCancel) {
    // A provisional answer shows that the far end is working on the request, so the supervision
    // time starts again.
    sip_platform_supervision_disconnect_timer_start(SIP_SUPERVISION_DISCONNECT_MS, ccb->index);
  } else if (method == sipMethodInvite && (ccb->flags & FLAGS_CANCEL_PENDING)) {
    // SIP allows a CANCEL only after a provisional response, so one wanted earlier was held back
    // until now. The flag is cleared first, so that a second 1xx does not send another CANCEL.
    ccb->flags &= ~FLAGS_CANCEL_PENDING;
    ccb->flags |= FLAGS_PROVISIONAL_RECEIVED;
    sipSPISendCancel(ccb);
  } else if (SipDebugState) {
    buginf("TOVAK-%s: %s: State unchanged\n", "SIP_STATE", "ccsip_handle_sentbye_ev_sip_1xx");
  }
  free_sip_message(response);
}

void ccsip_handle_sentbye_ev_sip_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int method = sip_sm_cseq_method(response);
  if (method == sipMethodBye || method == sipMethodCancel) {
    // A 200 to a CANCEL only confirms that it arrived. While the INVITE's transaction is open, the
    // ccb must stay to acknowledge its final answer, and the supervision timer limits that wait.
    if (method == sipMethodCancel && get_method_request_trx_index(ccb, sipMethodInvite, TRUE) >= 0) {
      // The INVITE's final answer (487 or a crossing 200) is still to come.
      clean_method_request_trx(ccb, sipMethodCancel, TRUE);
      sip_platform_supervision_disconnect_timer_start(SIP_SUPERVISION_DISCONNECT_MS, ccb->index);
      free_sip_message(response);
      return;
    }
    free_sip_message(response);
    complete_or_wait(ccb);
    return;
  }
  if (method == sipMethodInvite) {
    // A 200 that crossed our CANCEL: the call is answered, so acknowledge it and hang up.
    sip_sm_200and300_update(ccb, response, 200);
    // ACK and BYE must carry the far end's tag to belong to the dialog. It is added only if known
    // and not yet there, so a to_tag of a1 makes the To end in ;tag=a1.
    if (ccb->to && ccb->to_tag && *ccb->to_tag && !strstr(ccb->to, ";tag=")) {
      std::string to = std::string(ccb->to) + ";tag=" + ccb->to_tag;
      if (to.size() > 511) to.resize(511);
      ccb->to = STRLIB_UPDATE(ccb->to, to.c_str());
    }
    sipSPISendAck(ccb, response);
    clean_method_request_trx(ccb, sipMethodInvite, TRUE);
    // The ccb is kept here; the later answer to this BYE comes back to this handler and completes
    // the release.
    sipSPISendBye(ccb, nullptr, nullptr);
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: Cross-over situation CANCEL/200 OK(INVITE)\n", "SIP_STATE",
             "ccsip_handle_sentbye_ev_sip_2xx");
    }
    free_sip_message(response);
    return;
  }
  clean_method_request_trx(ccb, method, TRUE);
  free_sip_message(response);
}

void ccsip_handle_sentbye_ev_sip_fxx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_sentbye_ev_sip_fxx";
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int method = sip_sm_cseq_method(response);
  int status = ccsip_response_code(response);
  // A failure of any other method does not affect the release, except in a pending blind transfer,
  // where it ends the wait and the ccb goes idle.
  if (method != sipMethodInvite && method != sipMethodBye && method != sipMethodCancel && method != sipMethodNotify) {
    free_sip_message(response);
    if (ccb->state == SIP_STATE_BLIND_XFER_PENDING) {
      sip_sm_change_state(ccb, SIP_STATE_IDLE);
      sip_sm_call_cleanup(ccb);
    }
    return;
  }
  sip_decrement_backup_active_count(ccb);
  // A late 500 to the INVITE is only acknowledged. The state and the transaction entry stay, as
  // the answer to our BYE or CANCEL is to end the call.
  if (status == 500 && method == sipMethodInvite) {
    if (SipDebugState) buginf("TOVAK-%s: %s: Acking delayed 500 response to INVITE request\n", "SIP_STATE", fname);
    sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
    free_sip_message(response);
    return;
  }
  if (status == 401 || status == 407) {
    char user[129] = "";
    char password[32] = "";
    const char* challenge_text =
        httpish_msg_get_header_val(response, status == 401 ? "WWW-Authenticate" : "Proxy-Authenticate", nullptr);
    // The retry count matters only once auth_state is set. With a count of 3 left from before and
    // auth_state 0, the first challenge is still answered and the count becomes 4; the next
    // challenge then ends the call.
    bool allowed = !(ccb->auth_state && ccb->auth_retries >= 3);
    if (!allowed) {
      err_msg("SIP : %s : retries exceeded: %d/%d\n", fname, ccb->auth_retries, 3);
      free_sip_message(response);
      finish(ccb, CC_CAUSE_ERROR);
      return;
    }
    if (!challenge_text) {
      err_msg("SIP : %s : 401/407 response missing Authenticate\n", fname);
      free_sip_message(response);
      finish(ccb, CC_CAUSE_ERROR);
      return;
    }
    ccb->auth_state = 1;
    ++ccb->auth_retries;
    cred_get_line_credentials(ccb->dn_line, user, sizeof(user), password, sizeof(password));
    sip_auth_hdr_rec_t* challenge = sippmh_parse_authenticate(challenge_text);
    char* answer = nullptr;
    // The digest covers the request URI, so the one actually sent is preferred and req_uri is used
    // only when none was recorded.
    const char* uri = ccb->sent_req_uri && *ccb->sent_req_uri ? ccb->sent_req_uri : ccb->req_uri;
    if (challenge) {
      sipSPIGenerateAuthorizationResponse(challenge, uri, sipGetMethodString(method), user, password, &answer,
                                          &ccb->nonce_count, ccb);
    }
    // The password is not needed beyond this point and is wiped from the stack buffer.
    memset(password, 0, sizeof(password));
    if (answer) {
      zpr_free(ccb->authorization);
      ccb->authorization = answer;
      ccb->auth_code = static_cast<uint32_t>(status);
      sippmh_free_authen(ccb->authen);
      ccb->authen = challenge;
      // The ccb now owns the parsed challenge. The local pointer is cleared so that the free below
      // releases only a challenge that was not taken over.
      challenge = nullptr;
    } else {
      err_msg("SIP : %s : Authorization header build unsuccessful\n", fname);
    }
    sippmh_free_authen(challenge);
    if (method == sipMethodBye) {
      // The entry of the refused request goes first, because the repeated one is a new
      // transaction.
      clean_method_request_trx(ccb, sipMethodBye, TRUE);
      send_bye(ccb);
    } else if (method == sipMethodCancel) {
      clean_method_request_trx(ccb, sipMethodCancel, TRUE);
      sipSPISendCancel(ccb);
    } else {
      sipSPISendNotify(ccb, static_cast<int>(ccb->notify_code));
    }
    free_sip_message(response);
    return;
  }
  // These codes end the call in the ordinary way; 487, for example, is the expected answer to an
  // INVITE we cancelled. The INVITE is acknowledged before its transaction entry is dropped.
  if (status == 482 || status == 483 || status == 485 || status == 486 || status == 487) {
    if (method == sipMethodInvite && !sipSPISendFailureResponseAck(ccb, response, FALSE, 0)) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipSPISendAck");
    }
    free_sip_message(response);
    if (method == sipMethodInvite) clean_method_request_trx(ccb, sipMethodInvite, TRUE);
    complete_or_wait(ccb);
    return;
  }
  if (status == 501 && method == sipMethodNotify) {
    clean_method_request_trx(ccb, sipMethodNotify, TRUE);
    free_sip_message(response);
    // The far end does not implement NOTIFY. That ends the call only if the NOTIFY reporting a
    // transfer had been sent; otherwise just the transaction entry is removed.
    if (ccb->flags & FLAGS_XFER_NOTIFY_SENT) {
      sip_sm_change_state(ccb, SIP_STATE_IDLE);
      sip_sm_call_cleanup(ccb);
    }
    return;
  }
  // A remaining failure is treated as final: an INVITE still gets its ACK, and call control
  // receives an error cause.
  if (method == sipMethodInvite) sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
  free_sip_message(response);
  finish(ccb, CC_CAUSE_ERROR);
}

void ccsip_handle_recv_error_response_ev_sip_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  free_sip_message(event->message);
  event->message = nullptr;
  ccb->error_ack_pending = 0;
  // The last argument is FALSE because this INVITE was received; the calls that clear our own
  // requests pass TRUE.
  clean_method_request_trx(ccb, sipMethodInvite, FALSE);
  if (ccb->bye_after_ack) {
    // The flag is cleared before the BYE goes out, so that a repeated ACK does not send a second
    // one. The ccb remains in its state until the BYE is answered.
    ccb->bye_after_ack = 0;
    send_bye(ccb);
    return;
  }
  sip_platform_msg_timer_stop(ccb->index);
  finish(ccb, CC_CAUSE_NORMAL);
}

// The far end's BYE has arrived while this side is already releasing. It is answered at once and
// not freed, because the check has stored it in the ccb.
void ccsip_handle_release_ev_sip_bye(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, request, sipMethodBye, FALSE, &warning, why, FALSE) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "blindxfr_ev_sip_bye",
            "sip_sm_request_check_and_store()");
    ccsip_send_error(request, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(request);
    return;
  }
  sipSPISendByeOrCancelResponse(ccb, request, sipMethodBye);
}

// Call control has finished, but the ccb may have to live on: for a pending blind transfer, where
// the supervision timer is stopped, or for an outstanding ACK, where it is started. Only otherwise
// is an owed BYE answer sent and the ccb cleaned up.
void ccsip_handle_release_complete(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  if (ccb->blind_xferor_gsm_id) {
    sip_platform_supervision_disconnect_timer_stop(ccb->index);
    sip_sm_change_state(ccb, SIP_STATE_BLIND_XFER_PENDING);
    return;
  }
  if (ccb->error_ack_pending) {
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: INFO: waiting for Invite Response Ack before clearing call\n", "SIP_STATE",
             "ccsip_handle_release_complete");
    }
    sip_platform_supervision_disconnect_timer_start(SIP_SUPERVISION_DISCONNECT_MS, ccb->index);
    return;
  }
  if ((ccb->flags & FLAGS_BYE_RECEIVED) && ccb->last_recv_request) {
    sipSPISendByeOrCancelResponse(ccb, ccb->last_recv_request, sipMethodBye);
    ccb->flags &= ~FLAGS_BYE_RECEIVED;
  }
  // While a message timer is outstanding the state is not set to idle here, although the cleanup
  // still runs.
  if (!sip_platform_msg_timer_outstanding_get(ccb->index)) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
  }
  sip_sm_call_cleanup(ccb);
}

void ccsip_handle_release_ev_release(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  if (SipDebugState) {
    buginf("TOVAK-%s: %s: sipstack at SIP_STATE_RELEASE received a RELEASE event from gsm\n", "SIP_STATE",
           "ccsip_handle_release_ev_release");
  }
  // Both sides asked for the release: the call is over once this completes.
  if (ccb->state == SIP_STATE_RELEASE && !ccb->error_ack_pending) {
    if ((ccb->flags & FLAGS_BYE_RECEIVED) && ccb->last_recv_request) {
      sipSPISendByeOrCancelResponse(ccb, ccb->last_recv_request, sipMethodBye);
      // Clearing the flag ensures that the BYE is answered once, whichever completion path runs
      // first.
      ccb->flags &= ~FLAGS_BYE_RECEIVED;
    }
  }
  (void)event;
  sip_platform_expires_timer_stop(ccb->index);
  sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
  // With an ACK still awaited, call control is finished but the ccb stays for the ACK handler or
  // the supervision timer.
  if (!ccb->error_ack_pending) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
  }
}

// The last resort when an expected answer or ACK does not come: the ccb is released without
// checking what is still pending.
void ccsip_handle_sendbye_ev_supervision_disconnect(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  sip_platform_expires_timer_stop(ccb->index);
  sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
  sip_sm_change_state(ccb, SIP_STATE_IDLE);
  sip_sm_call_cleanup(ccb);
}

// Runs when a sent message got no answer in time, and also for ICMP errors outside a dialog. It
// tries, in order, the outbound proxy handling, another retransmission, the next redirect contact
// and a fresh lookup of the proxy name, and only then gives the call up.
void ccsip_handle_default_sip_timer(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_default_sip_timer";
  int method = sip_platform_msg_timer_messageType_get(ccb->index);
  // An active call is not disturbed by a late timer; only an unanswered REFER still matters there.
  if (ccb->state == SIP_STATE_ACTIVE && method != sipMethodRefer) return;
  if (!sip_platform_msg_timer_outstanding_get(ccb->index) && ccb->state == SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
    return;
  }
  // The timer keeps where the message went; an ICMP report names the address itself.
  const sip_msg_timer_rec_t& kept = sipPlatformUISMTimers[ccb->index];
  zpr_ip_addr_t failed = util_check_if_ip_valid(&event->address) ? event->address : kept.ipaddr;
  // With an outbound proxy set, the failure is blamed on it if the failed address is the proxy's
  // or is not known at all.
  if (util_check_if_ip_valid(&ccb->outbound_addr) &&
      (!util_check_if_ip_valid(&failed) || util_compare_ip(&failed, &ccb->outbound_addr))) {
    ccsip_handle_obp_error(ccb, kept.message_type, &failed);
    return;
  }
  int limit = ccsip_pick_a_proxy(ccb);
  if (limit == 0) return;
  // The counter rises before the comparison: with a limit of 6, the first six time-outs each
  // resend the message and the seventh goes on to the fallbacks.
  ++ccb->retx_counter;
  if (ccb->retx_counter <= static_cast<uint32_t>(limit) && ccsip_resend_last_message(ccb, method, fname)) return;
  ccb->retx_counter = 0;
  sip_platform_msg_timer_outstanding_set(ccb->index, FALSE);
  // A redirected INVITE still has contacts to try while fewer were taken than were listed, such as
  // 1 of 3; the time-out then counts as a 408 from the current one.
  if (ccb->state == SIP_STATE_SENT_INVITE && ccb->redirect_contacts &&
      ccb->redirect_taken < ccb->redirect_contacts->num_locations) {
    sip_redirect(ccb, 408);
    return;
  }
  // A named proxy may have moved: one more round of retransmissions at its new address.
  if (ccsip_relookup_named_primary(ccb)) {
    ++ccb->retx_counter;
    if (ccsip_resend_last_message(ccb, method, fname)) return;
    ccb->retx_counter = 0;
  }
  // The call is already ending, so there is no error left to report and the ccb simply becomes
  // idle.
  if (ccb->state == SIP_STATE_RELEASE || ccb->state == SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
    return;
  }
  // In the remaining states the silence is handled as if the far end had answered 408.
  handle_error_for_state(ccb, 408);
}

void ccsip_handle_icmp_unreachable(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // Both tags are present only once a dialog exists. An unreachable peer then ends the call at
  // once, without further retransmissions, and the ACK mark is dropped because no ACK can be
  // expected.
  if (ccb->to_tag && *ccb->to_tag && ccb->from_tag && *ccb->from_tag) {
    if (SipDebugState) buginf("TOVAK-%s: %s: ICMP received within a dialog.\n", "SIP_STATE", "ccsip_handle_icmp_unreachable");
    ccb->error_ack_pending = 0;
    finish(ccb, CC_CAUSE_NORMAL);
    return;
  }
  if (SipDebugState) buginf("TOVAK-%s: %s: ICMP received outside of a dialog.\n", "SIP_STATE", "ccsip_handle_icmp_unreachable");
  // Without a dialog the report counts as one more time-out, so the retransmissions and the other
  // fallbacks still get their chance.
  ccsip_handle_default_sip_timer(ccb, event);
}
