// Transfer by REFER: a REFER received in an active call becomes a transfer request to call
// control; its acknowledgement is answered 202 with a first NOTIFY. The 2xx to a REFER we
// sent acknowledges the transfer feature; out-of-dialog REFER answers reuse the set-up handlers.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/src-common/config.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_route.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_platform_timers.h"

namespace {

const char kMalformedReferTo[] = "Bad Request - 'Malformed Refer-To Header'";

// Control characters never reach the INVITE to the target or the dial string.
bool has_control(const char* text) {
  if (!text) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p == 0x7f) return true;
  }
  return false;
}

void refuse(sip_ccb_rec_t* ccb, sip_message_rec_t* request, int code, const char* reason, const char* warning) {
  ccsip_send_error(request, code, reason, warning ? 399 : 0, warning, ccb);
  if (ccb->last_recv_request == request) ccb->last_recv_request = nullptr;
  free_sip_message(request);
}

}  // namespace

void ccsip_handle_refer_sip_message(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_refer_sip_message";
  sip_message_rec_t* request = event->message;
  event->message = nullptr;
  ccb->pending_feature = CC_FEATURE_BLIND_XFER;
  if (get_method_request_trx_index(ccb, sipMethodRefer, FALSE) >= 0) {
    err_msg("SIP : %s : Received REFER while processing an old one!\n", fname);
    refuse(ccb, request, 491, "Request Pending", nullptr);
    return;
  }
  uint16_t warning = 0;
  char why[128] = "";
  int check = sip_sm_request_check_and_store(ccb, request, sipMethodRefer, FALSE, &warning, why, FALSE);
  if (check != 0) {
    ccsip_send_error(request, check == -2 ? 500 : 400, check == -2 ? "Internal Server Error" : "Bad Request", warning,
                     why, nullptr);
    free_sip_message(request);
    return;
  }
  const char* contact = httpish_msg_get_cached_header_val(request, CACHED_CONTACT);
  if (!contact || sipSPICheckContact(contact) != 0) {
    refuse(ccb, request, 400, "Bad Request", "Bad Request - 'Malformed/Missing Contact field'");
    return;
  }
  if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
    uint16_t count = parsed->num_locations;
    sippmh_free_contact(parsed);
    if (count > 1) {
      err_msg("SIP : %s : Received REFER with multiple contacts!\n", fname);
      refuse(ccb, request, 485, "Ambiguous", "\"Ambiguous.Multiple Contacts Found.\"");
      return;
    }
  }
  const char* refer_to_values[2] = {};
  uint16_t refer_count = httpish_msg_get_num_particular_headers(request, "Refer-To", "r", refer_to_values, 2);
  sip_refer_to_hdr_rec_t* refer_to = refer_count == 1 ? sippmh_parse_refer_to(refer_to_values[0]) : nullptr;
  if (!refer_to || !refer_to->targetUrl) {
    sippmh_free_refer_to(refer_to);
    err_msg("SIP : %s : Incorrect number of Refer-To headers and/or value.\n", fname);
    refuse(ccb, request, 400, "Bad Request", kMalformedReferTo);
    return;
  }
  if (has_control(refer_to->sip_replaces_hdr) || has_control(refer_to->sip_acc_cont) ||
      has_control(refer_to->sip_proxy_auth)) {
    sippmh_free_refer_to(refer_to);
    refuse(ccb, request, 400, "Bad Request", kMalformedReferTo);
    return;
  }
  char target[MAX_SIP_URL_LENGTH * 2] = "";
  sipSPIGenerateTargetUrl(refer_to->targetUrl, target);
  ccb->refer_to = STRLIB_UPDATE(ccb->refer_to, target);
  bool attended = false;
  if (refer_to->sip_replaces_hdr) {
    std::string value = std::string("Replaces=") + refer_to->sip_replaces_hdr;
    if (value.size() > 502) value.resize(502);
    char* copy = zpr_strdup(value.c_str());
    sip_replaces_hdr_rec_t* replaces = copy ? sippmh_parse_replaces(copy, TRUE) : nullptr;
    zpr_free(copy);
    if (!replaces || !replaces->callid || !replaces->toTag || !replaces->fromTag) {
      sippmh_free_replaces(replaces);
      sippmh_free_refer_to(refer_to);
      err_msg("SIP : %s : replaces header in referto missing callid or to/from tags\n", fname);
      refuse(ccb, request, 400, "Bad Request", kMalformedReferTo);
      return;
    }
    std::string text = std::string(replaces->callid) + ";to-tag=" + replaces->toTag + ";from-tag=" + replaces->fromTag;
    ccb->replaces = STRLIB_UPDATE(ccb->replaces, text.c_str());
    sippmh_free_replaces(replaces);
    ccb->pending_feature = CC_FEATURE_XFER;
    attended = true;
  }
  zpr_free(ccb->refer_proxy_auth);
  ccb->refer_proxy_auth = refer_to->sip_proxy_auth ? zpr_strdup(refer_to->sip_proxy_auth) : nullptr;
  const char* referred_by_values[2] = {};
  uint16_t by_count = httpish_msg_get_num_particular_headers(request, "Referred-By", "b", referred_by_values, 2);
  if (by_count == 0) {
    sippmh_free_refer_to(refer_to);
    err_msg("SIP : %s : Missing referred by header\n", fname);
    refuse(ccb, request, 400, "Bad Request", "Bad Request - 'Missing   Refer-By Header'");
    return;
  }
  if (by_count > 1) {
    sippmh_free_refer_to(refer_to);
    err_msg("SIP : %s : Multiple referto or refer by headers found in message\n", fname);
    refuse(ccb, request, 400, "Bad Request", "Bad Request - 'Malformed REFER Request'");
    return;
  }
  ccb->referred_by = STRLIB_UPDATE(ccb->referred_by, referred_by_values[0]);
  // A transferor who withholds its identity is named to the target as anonymous.
  const sip_remote_party_id_hdr_rec_t* rpid = ccb->rpid;
  if (ccsip_config_int(CFGID_remotePartyID) == 1 && rpid && rpid->loc && rpid->loc->genUrl &&
      rpid->loc->genUrl->schema == URL_TYPE_SIP && !(rpid->privacy && strcasecmp(rpid->privacy, "off") == 0)) {
    const sip_sipurl_rec_t& url = rpid->loc->genUrl->u.sip;
    std::string anonymous = std::string("\"Anonymous\" <sip:") + (url.user ? url.user : "") +
                            (url.user ? "@" : "") + (url.host ? url.host : "") + ">";
    ccb->referred_by = STRLIB_UPDATE(ccb->referred_by, anonymous.c_str());
  }
  std::string dial = refer_to_values[0];
  if (dial.size() > 511) dial.resize(511);
  size_t query = dial.find('?');
  if (query != std::string::npos) dial = dial.substr(0, query) + ">";
  if (!dial.empty() && dial[0] != '<') {
    size_t close = dial.find('>');
    if (close != std::string::npos) dial.resize(close);
  }
  char decoded[512] = "";
  if (unescape_UserInfo(dial.c_str(), decoded, sizeof(decoded)) == 0) sstrncpy(decoded, dial.c_str(), sizeof(decoded));
  if (has_control(decoded)) {
    sippmh_free_refer_to(refer_to);
    refuse(ccb, request, 400, "Bad Request", kMalformedReferTo);
    return;
  }
  sippmh_free_refer_to(refer_to);

  cc_feature_data_t data = {};
  data.xfer.cause = CC_CAUSE_XFER_REMOTE;
  sstrncpy(data.xfer.dialstring, decoded, sizeof(data.xfer.dialstring));
  if (!attended) sstrncpy(data.xfer.referred_by, ccb->referred_by, sizeof(data.xfer.referred_by));
  data.xfer.method = 2;
  sip_cc_feature(ccb->gsm_id, ccb->dn_line, attended ? CC_FEATURE_XFER : CC_FEATURE_BLIND_XFER, &data);
}

void ccsip_handle_accept_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int code = ccsip_response_code(response);
  int method = sip_sm_cseq_method(response);
  if (method == sipMethodNotify) {
    clean_method_request_trx(ccb, sipMethodNotify, TRUE);
    free_sip_message(response);
    return;
  }
  if (code != 202 && !sipSPISendAck(ccb, response)) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "ccsip_handle_accept_2xx", "sipSPISendAck");
    free_sip_message(response);
    return;
  }
  if (ccsip_is_rcc_feature(ccb->pending_feature) || ccb->pending_feature == CC_FEATURE_B2BJOIN) {
    // The server took the feature it is to carry out: acknowledged as that feature.
    ccb->auth_state = 0;
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, ccb->pending_feature, nullptr, CC_CAUSE_OK);
    clean_method_request_trx(ccb, sipMethodRefer, TRUE);
    free_sip_message(response);
    return;
  }
  cc_feature_data_t data = {};
  data.xfer.cause = CC_CAUSE_XFER_LOCAL;
  data.xfer.method = 2;
  data.xfer.target_call_id = ccb->gsm_id;
  uint32_t feature = ccb->pending_feature == CC_FEATURE_BLIND_XFER ? CC_FEATURE_BLIND_XFER : CC_FEATURE_XFER;
  sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, &data, CC_CAUSE_OK);
  clean_method_request_trx(ccb, sipMethodRefer, TRUE);
  free_sip_message(response);
}

void ccsip_handle_sentblindntfy_ev_sip_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  free_sip_message(event->message);
  event->message = nullptr;
  sip_platform_expires_timer_stop(ccb->index);
  if (ccb->flags & FLAGS_XFER_NOTIFY_SENT) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
  } else {
    clean_method_request_trx(ccb, sipMethodNotify, TRUE);
  }
}

void ccsip_handle_send_blind_notify(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  if (msg->feature.feature_id != CC_FEATURE_NOTIFY) {
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, msg->feature.feature_id, nullptr, CC_CAUSE_ERROR);
    return;
  }
  const cc_feature_data_notify_t& notify = msg->feature.data.notify;
  if (notify.final) ccb->flags |= FLAGS_XFER_NOTIFY_SENT;
  sipSPISendNotify(ccb, static_cast<int>(notify.response_code));
  ccb->notify_code = notify.response_code;
}

void ccsip_handle_sent_ood_refer_ev_sip_1xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  ccsip_handle_sentinvite_ev_sip_1xx(ccb, event);
}

void ccsip_handle_sent_ood_refer_ev_sip_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  ccsip_handle_accept_2xx(ccb, event);
  sip_sm_change_state(ccb, SIP_STATE_IDLE);
  sip_sm_call_cleanup(ccb);
}

void ccsip_handle_sent_ood_refer_ev_sip_fxx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  int code = ccsip_response_code(event->message);
  ccsip_handle_sentinvite_ev_sip_fxx(ccb, event);
  if (code != 401 && code != 407) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
  }
}

void ccsip_handle_active_ev_cc_feature_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_active_ev_cc_feature_ack";
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  uint32_t feature = msg->feature_ack.feature_id;
  uint32_t cause = msg->feature_ack.cause;
  if (feature == CC_FEATURE_NOTIFY) {
    sipSPISendNotifyResponse(ccb, static_cast<int>(cause));
    return;
  }
  if (feature != CC_FEATURE_XFER && feature != CC_FEATURE_BLIND_XFER) return;
  const cc_feature_data_xfer_t& xfer = msg->feature_ack.data.xfer;
  if (xfer.method == 1) {
    sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL, nullptr);
    sip_sm_change_state(ccb, SIP_STATE_RELEASE);
    return;
  }
  if (xfer.method != 2) return;
  if (cause == CC_CAUSE_ERROR) {
    sipSPISendErrorResponse(ccb->last_recv_request, 503, "Service Unavailable", 0, nullptr, ccb);
    err_msg("SIP : %s : Got CC_CAUSE_ERRORfrom GSM \n", fname);
    return;
  }
  if (xfer.target_call_id == 0) return;
  ccb->con_call_id = xfer.target_call_id;
  if (feature == CC_FEATURE_BLIND_XFER) ccb->blind_xferor_gsm_id = xfer.target_call_id;
  if (!sipSPISendReferResponse202(ccb)) {
    sipSPISendErrorResponse(ccb->last_recv_request, 503, "Service Unavailable", 0, nullptr, ccb);
    err_msg("SIP : %s : sipSPISendReferResponse202 failed, sending 503\n", fname);
    return;
  }
  if (!sipSPISendNotify(ccb, 100)) err_msg("SIP : %s : sipSPISendNotify failed, sending 100\n", fname);
  ccb->notify_code = 100;
  if (feature == CC_FEATURE_BLIND_XFER) {
    sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL, nullptr);
    sip_sm_change_state(ccb, SIP_STATE_RELEASE);
  }
}
