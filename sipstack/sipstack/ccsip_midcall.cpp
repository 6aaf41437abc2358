// Mid-call offers: re-INVITEs from the far side and their ACKs, hold/resume/new-media re-INVITEs
// asked by call control, UPDATE in early and established dialogs, and in-call OPTIONS.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_callinfo.h"
#include "sipstack/sipstack/ccsip_identity.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/src-common/config.h"

namespace {

bool is_media_feature(uint32_t feature) {
  return feature == CC_FEATURE_HOLD || feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA;
}

cc_msg_body_info_t* feature_bodies(cc_feature_data_t* data, uint32_t feature) {
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_UPDATE) return &data->hold.msg_body;
  return &data->resume.msg_body;
}

// Sends the hold, resume or new-media re-INVITE with the feature's offer and call information
// (the server learns why the call is held or resumed from its Call-Info header).
void send_midcall_offer(sip_ccb_rec_t* ccb, cc_msg_t* msg, bool hold) {
  cc_call_info_t call_info = {};  // none given: nothing of an earlier hold goes out again
  if (msg->feature.data_valid) {
    cc_mv_msg_body_parts(&ccb->local_msg_body, feature_bodies(&msg->feature.data, msg->feature.feature_id));
    call_info = msg->feature.feature_id == CC_FEATURE_HOLD ? msg->feature.data.hold.call_info
                                                           : msg->feature.data.resume.call_info;
  }
  ccsip_store_call_info(&call_info, ccb);
  sip_sm_change_state(ccb, SIP_STATE_SENT_MIDCALL_INVITE);
  ccb->auth_state = 0;
  ccb->midcall_pending = 1;
  ccb->hold_initiated = hold ? 1 : 0;
  if (ccb->local_msg_body.num_parts > 0) ccb->sdp_state = SDP_OFFER_SENT;
  if (!sipSPISendInviteMidCall(ccb, FALSE)) {
    sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
    sip_sm_change_state(ccb, SIP_STATE_RELEASE);
  }
}

void clear_call(sip_ccb_rec_t* ccb) {
  sipSPISendBye(ccb, nullptr, nullptr);
  sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
  clean_method_request_trx(ccb, sipMethodAck, FALSE);
  clean_method_request_trx(ccb, sipMethodInvite, FALSE);
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

bool bad_sdp_answer(sip_ccb_rec_t* ccb, int sdp, bool invite) {
  switch (sdp) {
    case SIP_SDP_DNS_FAIL:
      if (invite) sipSPISendInviteResponse(ccb, 500, "Internal Server Error", 399, "DNS lookup failed for media destination", FALSE, TRUE);
      else sipSPISendErrorResponse(ccb->last_recv_request, 500, "Internal Server Error", 399, "DNS lookup failed for media destination", ccb);
      return true;
    case SIP_SDP_NO_MEDIA:
      if (invite) sipSPISendInviteResponse(ccb, 400, "Bad Request", 399, "No acceptable media line in SDP", FALSE, TRUE);
      else sipSPISendErrorResponse(ccb->last_recv_request, 400, "Bad Request", 399, "No acceptable media line in SDP", ccb);
      return true;
    case SIP_SDP_ERROR:
      if (invite) sipSPISendInviteResponse(ccb, 400, "Bad Request", 399, "Invalid SDP", FALSE, TRUE);
      else sipSPISendErrorResponse(ccb->last_recv_request, 400, "Bad Request", 399, "Invalid SDP", ccb);
      return true;
    default:
      return false;
  }
}

// A Resource-Priority that does not parse, or one that Require asks for and is missing, refuses
// the request; the state stays.
bool refused_for_priority(sip_ccb_rec_t* ccb, sip_message_rec_t* request, bool invite, const char* what) {
  uint16_t count = 0;
  if (ccsip_parse_resource_priority_header(request, ccb, &count)) return false;
  int code = 0;
  const char* reason = nullptr;
  if (count > 0) {
    err_msg("SIP : %s :  Failed to parse Resource-Priority Header in %s\n", __func__, what);
    code = 417;
    reason = "Unknown Resource-Priority";
  } else if (ccb->require_mask & SIP_OPTION_RESOURCE_PRIORITY) {
    code = 420;
    reason = "Bad Extension";
  } else {
    return false;
  }
  if (invite) sipSPISendInviteResponse(ccb, static_cast<uint16_t>(code), reason, 0, nullptr, FALSE, TRUE);
  else sipSPISendErrorResponse(request, static_cast<uint16_t>(code), reason, 0, nullptr, ccb);
  return true;
}

// With anonymous-call blocking on, an UPDATE whose caller withholds its identity is refused 433.
bool refused_as_anonymous(sip_ccb_rec_t* ccb, sip_message_rec_t* request) {
  if (!(ccsip_config_int(CFGID_anonymousCallBlock) & 1) || !ccsip_rpid_withheld(request)) return false;
  err_msg("SIP : %s : Rejecting UPDATE with callerid blocked.Anonymous Callback configured!\n", __func__);
  sipSPISendErrorResponse(request, 433, "Anonymity Disallowed", 0, nullptr, ccb);
  return true;
}

bool audit_applies_ringout(const sip_ccb_rec_t* ccb) {
  const cc_call_info_t* info = ccsip_received_call_info(ccb);
  return info && (info->flags & CC_CALLINFO_HAS_UI_STATE) && info->ui_state == 1;
}

}  // namespace

void ccsip_handle_active_ev_sip_invite(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_active_ev_sip_invite";
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  if (get_method_request_trx_index(ccb, sipMethodInvite, TRUE) >= 0) {
    err_msg("SIP : %s : %d Glare condition detected \n", fname, ccb->index);
    ccsip_send_error(request, 491, "Request Pending", 0, nullptr, nullptr);
    free_sip_message(request);
    return;
  }
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, request, sipMethodInvite, TRUE, &warning, why, FALSE) != 0) {
    ccsip_send_error(request, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(request);
    return;
  }
  if (const char* contact = httpish_msg_get_cached_header_val(request, CACHED_CONTACT)) {
    if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
      sippmh_free_contact(ccb->contact_info);
      ccb->contact_info = parsed;
    }
  }
  ccb->require_mask = 0;
  if (const char* require = httpish_msg_get_cached_header_val(request, CACHED_REQUIRE)) {
    ccb->require_mask = sippmh_parse_supported_require(require, nullptr);
    if (ccb->require_mask & SIP_OPTION_REFUSED_IN_REQUIRE) {
      err_msg("SIP : %s : Unsupported Require Header in INVITE\n", fname);
      ccb->unsupported_tags = STRLIB_UPDATE(ccb->unsupported_tags, require);
      ccsip_refuse_invite(ccb, 420, "Bad Extension", 0, nullptr);
      return;
    }
  }
  if (refused_for_priority(ccb, request, true, "INVITE")) {
    clean_method_request_trx(ccb, sipMethodInvite, FALSE);
    return;
  }
  cc_feature_data_t data = {};
  bool with_data = false;
  int sdp = sip_util_extract_sdp(ccb, request);
  if (bad_sdp_answer(ccb, sdp, true)) return;
  if (sdp == SIP_SDP_SAME && (ccb->state == SIP_STATE_ACTIVE || (ccb->state == SIP_STATE_SENT_MIDCALL_INVITE && ccb->hold_initiated))) {
    // A session audit: call control answers with the SDP it has (AUDIT_ACK).
    ccb->sdp_state = SDP_OFFER_RECEIVED;
    ccsip_update_callinfo(request, ccb, FALSE);
    sip_cc_audit(ccb->gsm_id, ccb->dn_line, audit_applies_ringout(ccb));
    return;
  }
  ccsip_update_callinfo(request, ccb, FALSE);
  if (sdp == SIP_SDP_NEW || sdp == SIP_SDP_SAME) {
    ccb->sdp_state = SDP_OFFER_RECEIVED;
    cc_msg_body_info_t bodies;
    sip_cc_create_cc_msg_body_from_sip_msg(&bodies, request);
    data.resume.msg_body = bodies;
    with_data = true;
  } else if (SipDebugState) {
    buginf("TOVAK-%s: %s: Waiting for SDP in ACK\n", "SIP_SDP", fname);
  }
  sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NEW_MEDIA, with_data ? &data : nullptr);
  sip_sm_change_state(ccb, SIP_STATE_RECV_MIDCALL_INVITE_CCFEATUREACK_PENDING);
  sipSPISendInviteResponse100(ccb, FALSE);
}

void ccsip_handle_recvmidcallinvite_ccfeatureackpending_ev_cc_feature_ack(sip_ccb_rec_t* ccb,
                                                                          sip_sm_event_rec_t* event) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  uint32_t feature = msg->feature_ack.feature_id;
  if (!is_media_feature(feature)) return;
  if (msg->feature_ack.data_valid) {
    cc_msg_body_info_t* bodies = feature_bodies(&msg->feature_ack.data, feature);
    if (bodies->num_parts > 0) cc_mv_msg_body_parts(&ccb->local_msg_body, bodies);
  }
  uint32_t cause = msg->feature_ack.cause;
  if (feature != CC_FEATURE_HOLD &&
      (cause == CC_CAUSE_ERROR || cause == CC_CAUSE_PAYLOAD_MISMATCH || cause == CC_CAUSE_NO_MEDIA)) {
    ccb->sdp_state = SDP_NOTHING_PENDING;
    sipSPISendInviteResponse(ccb, 488, "Not Acceptable Here", 399, "SDP Not Acceptable", FALSE, TRUE);
  } else {
    sipSPISendInviteResponse200(ccb);
  }
  sip_sm_change_state(ccb, SIP_STATE_RECV_MIDCALL_INVITE_SIPACK_PENDING);
}

void ccsip_handle_recvmidcallinvite_sipackpending_ev_sip_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* ack = event->message;
  event->message = nullptr;
  sip_message_rec_t* invite = ccb->last_recv_request;
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, ack, sipMethodAck, FALSE, &warning, why, TRUE) != 0) {
    free_sip_message(ack);
    return;
  }
  ccb->last_recv_request = invite;
  int sdp = sip_util_extract_sdp(ccb, ack);
  switch (sdp) {
    case SIP_SDP_DNS_FAIL:
    case SIP_SDP_NO_MEDIA:
    case SIP_SDP_ERROR:
      bad_sdp_answer(ccb, sdp, false);
      clean_method_request_trx(ccb, sipMethodAck, FALSE);
      clean_method_request_trx(ccb, sipMethodInvite, FALSE);
      if (sdp == SIP_SDP_DNS_FAIL) sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
      free_sip_message(ack);
      return;
    case SIP_SDP_NOT_PRESENT:
      if (ccb->sdp_state == SDP_OFFER_SENT) {
        if (SipDebugState) buginf("TOVAK-%s: %s: No answer SDP in ACK, releasing call\n", "SIP_SDP", __func__);
        clear_call(ccb);
        free_sip_message(ack);
        return;
      }
      ccsip_update_callinfo(ack, ccb, FALSE);
      break;
    default: {
      if (ccb->sdp_state != SDP_OFFER_SENT) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Unexpected SDP in ACK, releasing call\n", "SIP_SDP", __func__);
        clear_call(ccb);
        free_sip_message(ack);
        return;
      }
      ccb->sdp_state = SDP_NOTHING_PENDING;
      ccsip_update_callinfo(ack, ccb, FALSE);
      cc_feature_data_t data = {};
      sip_cc_mv_msg_body_to_cc_msg(&data.resume.msg_body, ack);
      sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NEW_MEDIA, &data);
      break;
    }
  }
  clean_method_request_trx(ccb, sipMethodAck, FALSE);
  clean_method_request_trx(ccb, sipMethodInvite, FALSE);
  sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
  free_sip_message(ack);
}

void ccsip_handle_sentinvite_midcall_ev_sip_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  if (sip_sm_cseq_method(response) != sipMethodInvite) {
    if (SipDebugState) buginf("TOVAK-%s: %s: State unchanged\n", "SIP_STATE", __func__);
    free_sip_message(response);
    return;
  }
  sip_platform_expires_timer_stop(ccb->index);
  sip_sm_200and300_update(ccb, response, 200);
  ccb->auth_state = 0;
  if (!sipSPISendAck(ccb, response)) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", __func__, "sipSPISendAck");
  }
  ccsip_update_callinfo(response, ccb, FALSE);
  clean_method_request_trx(ccb, sipMethodInvite, TRUE);
  int sdp = sip_util_extract_sdp(ccb, response);
  uint32_t feature = ccb->pending_feature;
  ccb->midcall_pending = 0;
  if (sdp == SIP_SDP_NEW || sdp == SIP_SDP_SAME || sdp == SIP_SDP_NOT_PRESENT) {
    ccb->sdp_state = SDP_NOTHING_PENDING;
    if (is_media_feature(feature)) {
      cc_feature_data_t data = {};
      sip_cc_mv_msg_body_to_cc_msg(feature_bodies(&data, feature), response);
      sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, &data, CC_CAUSE_NORMAL);
    } else {
      if (SipDebugState) {
        buginf("TOVAK-%s: %d/%d, %s: %d: unexpected feature %d\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id, __func__,
               ccb->index, feature);
      }
      sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_ERROR);
    }
  } else {
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_ERROR);
  }
  sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
  free_sip_message(response);
}

void ccsip_handle_active_ev_cc_feature(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  uint32_t feature = msg->feature.feature_id;
  switch (feature) {
    case CC_FEATURE_HOLD:
      ccb->pending_feature = CC_FEATURE_HOLD;
      send_midcall_offer(ccb, msg, true);
      return;
    case CC_FEATURE_RESUME:
    case CC_FEATURE_NEW_MEDIA:
      ccb->pending_feature = feature;
      send_midcall_offer(ccb, msg, false);
      return;
    case CC_FEATURE_XFER:
    case CC_FEATURE_BLIND_XFER: {
      const cc_feature_data_xfer_t& xfer = msg->feature.data.xfer;
      ccb->pending_feature = feature;
      ccb->con_call_id = feature == CC_FEATURE_XFER ? xfer.target_call_id : 0;
      if (xfer.method == 1) {
        ccb->also = STRLIB_UPDATE(ccb->also, xfer.dialstring);
        cc_feature_data_t data = {};
        data.xfer.cause = CC_CAUSE_XFER_LOCAL;
        data.xfer.method = 1;
        sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, &data, CC_CAUSE_NORMAL);
        return;
      }
      if (!xfer.dialstring[0]) {
        err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", ccb->dn_line, ccb->gsm_id,
                __func__, "ccb->sipreferTo is NULL");
        return;
      }
      sip_ccb_rec_t saved = {};
      (void)saved;
      std::string target = xfer.dialstring;
      if (target.find('@') == std::string::npos) {
        // A bare number goes to the call's own proxy.
        sip_ccb_rec_t* peer = feature == CC_FEATURE_XFER ? sip_sm_get_ccb_by_gsm_id(ccb->con_call_id) : nullptr;
        const sip_ccb_rec_t* host_of = peer && peer->dest_sip_addr.type != ZPR_IP_ADDR_INVALID ? peer : ccb;
        char dotted[MAX_IPADDR_STR_LEN] = "";
        ipaddr2dotted(dotted, &host_of->dest_sip_addr);
        // A proxy away from the standard port is named with its port, or the transferee's
        // INVITE to the target would go to a port nobody listens on.
        std::string host = dotted;
        if (host_of->dest_sip_port != 0 && host_of->dest_sip_port != SIP_DEFAULT_PORT)
          host += ":" + std::to_string(host_of->dest_sip_port);
        target = "<sip:" + target + "@" + host + ">";
      }
      if (sip_ccb_rec_t* peer = sip_sm_get_ccb_by_gsm_id(ccb->con_call_id)) {
        if (peer != ccb && peer->refer_to && *peer->refer_to) target = peer->refer_to;
      }
      ccb->refer_to = STRLIB_UPDATE(ccb->refer_to, target.c_str());
      ccb->auth_state = 0;
      if (!sipSPISendRefer(ccb, ccb->refer_to)) {
        err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", ccb->dn_line, ccb->gsm_id,
                __func__, "sipSPISendRefer Failed");
      }
      return;
    }
    case CC_FEATURE_NOTIFY: {
      const cc_feature_data_notify_t& notify = msg->feature.data.notify;
      if (notify.final == 1) ccb->flags |= FLAGS_XFER_NOTIFY_SENT;
      int status = notify.failed ? static_cast<int>(notify.response_code) : 200;
      if (msg->feature.data_valid && notify.response_code && notify.failed) status = static_cast<int>(notify.response_code);
      sipSPISendNotify(ccb, status);
      ccb->notify_code = static_cast<uint32_t>(status);
      return;
    }
    default:
      if (ccsip_is_rcc_feature(feature)) {
        // Carried out by the call-control server: reported to it in a REFER.
        ccsip_handle_active_ev_cc_feature_rcc(ccb, event);
        return;
      }
      if (SipDebugState) {
        buginf("TOVAK-FEATURE: LINE %d/%d: %-35s: This feature is unsupported in the current state.\n", ccb->dn_line,
               ccb->gsm_id, __func__);
      }
      sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_ERROR);
      return;
  }
}

void ccsip_handle_active_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int code = ccsip_response_code(response);
  int method = sip_sm_cseq_method(response);
  if (code == 202 && method == sipMethodRefer) {
    event->message = response;
    ccsip_handle_accept_2xx(ccb, event);
    return;
  }
  if (method == sipMethodInvite) {
    // A retransmitted 200 of the call's INVITE: our ACK got lost.
    if (!sipSPISendAck(ccb, response)) err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", __func__, "sipSPISendAck");
    ccsip_update_callinfo(response, ccb, FALSE);
  } else {
    clean_method_request_trx(ccb, method, TRUE);
  }
  free_sip_message(response);
}

void ccsip_handle_process_in_call_options_request(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  if (SipDebugState) buginf("TOVAK-%s: %s: Processing within-dialog OPTIONS request\n", "SIP_STATE", __func__);
  uint16_t warning = 0;
  char why[128] = "";
  sip_message_rec_t* kept = ccb->last_recv_request;
  if (sip_sm_request_check_and_store(ccb, request, sipMethodOptions, FALSE, &warning, why, TRUE) != 0) {
    ccsip_send_error(request, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(request);
    return;
  }
  ccb->last_recv_request = kept;
  // Answered here with our capabilities; call control holds no other answer for a dialog.
  sipSPISendOptionResponse(ccb, request);
  clean_method_request_trx(ccb, sipMethodOptions, FALSE);
  free_sip_message(request);
}

void ccsip_handle_early_ev_sip_update(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  if (get_method_request_trx_index(ccb, sipMethodUpdate, FALSE) >= 0) {
    err_msg("SIP : %s : Received UPDATE while processing an old one!\n", __func__);
    ccsip_send_error(request, 500, "Internal Server Error", 901, nullptr, nullptr);
    free_sip_message(request);
    return;
  }
  if (get_method_request_trx_index(ccb, sipMethodUpdate, TRUE) >= 0) {
    err_msg("SIP : %s : Received UPDATE while old one outstanding!\n", __func__);
    ccsip_send_error(request, 491, "Request Pending", 0, nullptr, nullptr);
    free_sip_message(request);
    return;
  }
  sip_message_rec_t* kept = ccb->last_recv_request;
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, request, sipMethodUpdate, FALSE, &warning, why, TRUE) != 0) {
    ccsip_send_error(request, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(request);
    return;
  }
  // The UPDATE is answered on itself; the INVITE stays the stored request afterwards.
  ccb->last_recv_request = request;
  auto done = [&]() {
    clean_method_request_trx(ccb, sipMethodUpdate, FALSE);
    ccb->last_recv_request = kept;
    free_sip_message(request);
  };
  if (refused_as_anonymous(ccb, request)) return done();
  if (!(ccb->flags & INCOMING)) {
    // The far side of a call we placed speaks in its UPDATE's From as our To.
    if (const char* from = httpish_msg_get_cached_header_val(request, CACHED_FROM)) ccb->to = STRLIB_UPDATE(ccb->to, from);
  }
  if (refused_for_priority(ccb, request, false, "Update")) return done();
  int sdp = sip_util_extract_sdp(ccb, request);
  if (sdp == SIP_SDP_NEW) {
    sipSPISendUpdateResponse(ccb, FALSE, ccb->sdp_state == SDP_OFFER_SENT ? CC_CAUSE_REQUEST_PENDING : CC_CAUSE_NO_RESOURCE, FALSE);
  } else if (!bad_sdp_answer(ccb, sdp, false)) {
    if (SipDebugState) {
      buginf("SIP : %s : :Update received without SDP and recvupdatewithoutsdpatearlydiag is true\n", __func__);
    }
    ccb->update_received = 1;
    ccsip_update_callinfo(request, ccb, FALSE);
    sipSPISendUpdateResponse(ccb, FALSE, CC_CAUSE_OK, FALSE);
    ccb->update_received = 0;
  }
  done();
}

void ccsip_handle_active_ev_sip_update(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  if (get_method_request_trx_index(ccb, sipMethodUpdate, FALSE) >= 0) {
    ccsip_send_error(request, 500, "Internal Server Error", 901, nullptr, nullptr);
    free_sip_message(request);
    return;
  }
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, request, sipMethodUpdate, FALSE, &warning, why, FALSE) != 0) {
    ccsip_send_error(request, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(request);
    return;
  }
  if (refused_as_anonymous(ccb, request)) return;
  if (const char* require = httpish_msg_get_cached_header_val(request, CACHED_REQUIRE)) {
    if (sippmh_parse_supported_require(require, nullptr) & SIP_OPTION_REFUSED_IN_REQUIRE) {
      err_msg("SIP : %s : Unsupported Require Header in UPDATE\n", __func__);
      ccb->unsupported_tags = STRLIB_UPDATE(ccb->unsupported_tags, require);
      sipSPISendErrorResponse(request, 420, "Bad Extension", 0, nullptr, ccb);
      return;
    }
  }
  if (refused_for_priority(ccb, request, false, "Update")) return;
  if (const char* contact = httpish_msg_get_cached_header_val(request, CACHED_CONTACT)) {
    if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
      sippmh_free_contact(ccb->contact_info);
      ccb->contact_info = parsed;
    }
  }
  int sdp = sip_util_extract_sdp(ccb, request);
  if (sdp == SIP_SDP_NEW || sdp == SIP_SDP_SAME) {
    if (ccb->sdp_state == SDP_NOTHING_PENDING && sdp == SIP_SDP_NEW) ccsip_update_callinfo(request, ccb, FALSE);
    if (ccb->sdp_state != SDP_NOTHING_PENDING) {
      sipSPISendUpdateResponse(ccb, FALSE, ccb->sdp_state == SDP_OFFER_SENT ? CC_CAUSE_REQUEST_PENDING : CC_CAUSE_NO_RESOURCE, FALSE);
      return;
    }
    ccb->sdp_state = SDP_OFFER_RECEIVED;
    cc_feature_data_t data = {};
    sip_cc_create_cc_msg_body_from_sip_msg(&data.resume.msg_body, request);
    sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NEW_MEDIA, &data);
    sip_sm_change_state(ccb, SIP_STATE_RECV_UPDATEMEDIA_CCFEATUREACK_PENDING);
    return;
  }
  if (bad_sdp_answer(ccb, sdp, false)) return;
  ccb->update_received = 1;
  ccsip_update_callinfo(request, ccb, FALSE);
  ccb->update_received = 0;
  sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_UPDATE, nullptr);
  sipSPISendUpdateResponse(ccb, FALSE, CC_CAUSE_OK, FALSE);
}

void ccsip_handle_recvupdatemedia_ccfeatureackpending_ev_cc_feature_ack(sip_ccb_rec_t* ccb,
                                                                        sip_sm_event_rec_t* event) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  uint32_t feature = msg->feature_ack.feature_id;
  uint32_t cause = msg->feature_ack.cause;
  int answer;
  if (feature == CC_FEATURE_NEW_MEDIA || feature == CC_FEATURE_RESUME) {
    answer = cause == CC_CAUSE_NORMAL || cause == CC_CAUSE_NO_RESUME ? CC_CAUSE_OK : static_cast<int>(cause);
  } else if (feature == CC_FEATURE_HOLD) {
    answer = cause == CC_CAUSE_NORMAL ? CC_CAUSE_OK : static_cast<int>(cause);
  } else {
    return;
  }
  bool with_body = false;
  if (msg->feature_ack.data_valid) {
    cc_msg_body_info_t* bodies = feature_bodies(&msg->feature_ack.data, feature);
    if (bodies->num_parts > 0) {
      cc_mv_msg_body_parts(&ccb->local_msg_body, bodies);
      with_body = true;
    }
  }
  sipSPISendUpdateResponse(ccb, with_body, answer, FALSE);
  if (with_body && answer == CC_CAUSE_OK) ccb->sdp_state = SDP_NOTHING_PENDING;
  sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
}
