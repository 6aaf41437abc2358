// Proxy choice after unanswered INVITEs, redirection over the Contacts of a 3xx, and the
// translation of failure responses into causes for call control.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/src-common/config.h"
#include "sipstack/common/zpr_ipaddr.h"

namespace {

// Contacts of one redirection that are tried at most.
constexpr int kMaxRedirectContacts = 6;

struct Phrase {
  int code;
  const char* text;
};

// Plain reason texts looked up by get_sip_error_string. A code without an entry still gets a text,
// "Unknown", so adding a code here changes only the wording and not the causes chosen further
// down.
const Phrase kPhrases[] = {
    {100, "Trying"}, {180, "Ringing"}, {183, "Session Progress"}, {200, "OK"}, {202, "Accepted"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Moved Temporarily"}, {303, "See Other"},
    {305, "Use Proxy"}, {380, "Alternative Service"}, {400, "Bad Request"}, {401, "Unauthorized"},
    {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"},
    {406, "Not Acceptable"}, {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
    {410, "Gone"}, {411, "Length Required"}, {413, "Request Message Body Too Large"},
    {414, "Request-URI Too Large"}, {415, "Unsupported Media Type"}, {420, "Bad Extension"},
    {433, "Anonymity Disallowed"}, {480, "Temporarily Not Available"},
    {481, "Call Leg/Transaction Does Not Exist"}, {482, "Loop Detected"}, {483, "Too Many Hops"},
    {484, "Address Incomplete"}, {485, "Ambiguous"}, {486, "Busy here"}, {487, "Request Cancelled"},
    {489, "Bad Event"}, {491, "Request Pending"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
    {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
    {505, "SIP Version not supported"}, {580, "Precondition Failed"}, {600, "Busy"}, {603, "Decline"},
    {604, "Does not exist anywhere"}, {606, "Not Acceptable"},
};

// Call control is told of the failure before the CCB moves to SIP_STATE_RELEASE. The CCB is not
// freed here, so callers may still touch it afterwards.
void give_up(sip_ccb_rec_t* ccb) {
  sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

// Retransmissions allowed for a method: the configured counts, capped as RFC 3261's timers B and
// F allow (7 and 11 sends at the default T1).
int retx_limit(int method) {
  // The value is held unsigned, so a negative setting turns into a huge number and ends up at the
  // cap. An INVITE setting of 20 gives 6 retransmissions, which with the first send makes 7.
  uint32_t retx = ccsip_config_int(method == sipMethodInvite ? CFGID_sipInviteRetx : CFGID_sipRetx);
  uint32_t cap = method == sipMethodInvite ? 6 : 10;
  return static_cast<int>(retx > cap ? cap : retx);
}

// A proxy that can no longer be reached ends the attempt. A CCB already releasing (call control
// has its RELEASE_COMPLETE) or only kept for its timer is freed instead of releasing again.
void give_up_unreachable(sip_ccb_rec_t* ccb) {
  // The outstanding mark is cleared first because both ways out below end the wait for an answer.
  sip_platform_msg_timer_outstanding_set(ccb->index, FALSE);
  if (ccb->state == SIP_STATE_RELEASE || ccb->state == SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING) {
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
    return;
  }
  give_up(ccb);
}

// Causes for a failed re-INVITE, where the call itself may go on. They differ from
// ccsip_status_to_cause: 503 is reported as an unavailable service instead of congestion, 491 has
// its own cause, and 404, 480, 487 and 500 fall into the general error.
uint32_t midcall_cause(int status) {
  switch (status) {
    case 486:
      return CC_CAUSE_BUSY;
    case 415:
    case 488:
    case 606:
      return CC_CAUSE_PAYLOAD_MISMATCH;
    case 503:
      return CC_CAUSE_SERV_ERR_UNAVAIL;
    case 491:
      return CC_CAUSE_REQUEST_PENDING;
    default:
      return CC_CAUSE_ERROR;
  }
}

}  // namespace

// The result is never null and points to constant text, so callers must not free it.
const char* get_sip_error_string(int code) {
  for (const Phrase& phrase : kPhrases) {
    if (phrase.code == code) return phrase.text;
  }
  return "Unknown";
}

// Causes for a dialled call that fails before it is set up; handle_error_for_state passes them on
// when it releases a call in SIP_STATE_SENT_INVITE. Re-INVITEs use midcall_cause instead.
uint32_t ccsip_status_to_cause(int status) {
  switch (status) {
    case 404:
      return CC_CAUSE_NOT_FOUND;
    case 415:
    case 488:
    case 606:
      return CC_CAUSE_PAYLOAD_MISMATCH;
    case 480:
      return CC_CAUSE_TEMP_NOT_AVAILABLE;
    case 486:
      return CC_CAUSE_BUSY;
    case 487:
      return CC_CAUSE_NO_USER_ANS;
    case 500:
      return CC_CAUSE_REMOTE_SERVER_ERROR;
    case 503:
      return CC_CAUSE_CONGESTION;
    default:
      return CC_CAUSE_ERROR;
  }
}

// Wears down the count that ccsip_attempt_backup_proxy sets to 12. Calls with proxy_selection 1 do
// not count, and the test for a positive count keeps it from going below zero. Once it reaches
// zero, ccsip_pick_a_proxy gives INVITEs their full number of retransmissions again.
void sip_decrement_backup_active_count(sip_ccb_rec_t* ccb) {
  if (ccb && ccb->proxy_selection != 1 && gGlobInfo.backup_active_count > 0) --gGlobInfo.backup_active_count;
}

// Only redirects the CCB; sending is left to the caller. Without a valid backup address it returns
// FALSE before changing anything, so the CCB keeps its old destination.
boolean ccsip_attempt_backup_proxy(sip_ccb_rec_t* ccb) {
  zpr_ip_addr_t address = ip_addr_invalid;
  char text[MAX_IPADDR_STR_LEN] = "";
  sipTransportGetBkupServerAddress(&address, ccb->dn_line, text);
  if (address.type == ZPR_IP_ADDR_INVALID) return FALSE;
  ccb->dest_sip_addr = address;
  uint16_t port = sipTransportGetBkupServerPort(ccb->dn_line);
  // A backup port of 0 means none is set, and the primary's port is used: 0 with a primary on 5060
  // gives 5060.
  ccb->dest_sip_port = port ? port : sipTransportGetPrimServerPort(ccb->dn_line);
  ccb->proxy_selection = 1;
  // While this count is above zero, ccsip_pick_a_proxy cuts short the attempts of other calls at
  // the primary. Each successful switch fills it up to 12 again.
  gGlobInfo.backup_active_count = 12;
  return TRUE;
}

// Returns true only if the primary's name now leads to another address or port, and then both the
// CCB and the kept message point there. On false the destination is unchanged. An empty,
// unprovisioned or literal address is turned away before the one allowed look-up is used up.
bool ccsip_relookup_named_primary(sip_ccb_rec_t* ccb) {
  static const char fname[] = "ccsip_relookup_named_primary";
  if (ccb->primary_relookup_done) return false;
  char name[MAX_IPADDR_STR_LEN] = "";
  sipTransportGetPrimServerAddress(ccb->dn_line, name);
  zpr_ip_addr_t literal = ip_addr_invalid;
  if (!name[0] || zpr_strcasecmp(name, CFG_UNPROVISIONED) == 0 ||
      (str2ip(name, &literal) == 0 && literal.type != ZPR_IP_ADDR_INVALID)) {
    return false;
  }
  // Set before the look-up, so a failed one counts too and the call cannot keep querying for the
  // same name.
  ccb->primary_relookup_done = 1;
  zpr_ip_addr_t found = ip_addr_invalid;
  uint16_t port = sipTransportGetPrimServerPort(ccb->dn_line);
  // The earlier handle is released and cleared before the SRV query receives the pointer, so the
  // query does not start from old results and the old handle is not lost.
  if (ccb->srv_handle) {
    dnsFreeSrvHandle(ccb->srv_handle);
    ccb->srv_handle = nullptr;
  }
  // SRV first; the platform answers SRV only for some names, so the address record follows.
  int status = sip_dns_gethostbysrv(name, &found, &port, &ccb->srv_handle);
  if (status != 0) status = dnsGetHostByName(name, &found, 100, 1);
  if (status != 0 || found.type == ZPR_IP_ADDR_INVALID) {
    if (SipDebugState) buginf("TOVAK-%s: %s: proxy <%s> not found again\n", "SIP_PROXY", fname, name);
    return false;
  }
  // The kept address and the CCB are in host order, so the conversion has to come before the
  // comparison below.
  util_ntohl(&found, &found);
  if (port == 0) port = SIP_DEFAULT_PORT;
  const sip_msg_timer_rec_t& kept = sipPlatformUISMTimers[ccb->index];
  // Address and port must both match to count as the same place. The same address with port 5062
  // instead of 5060 is worth a retry.
  if (util_compare_ip(&found, &kept.ipaddr) && port == kept.port) {
    if (SipDebugState) buginf("TOVAK-%s: %s: proxy <%s> still gives the address that failed\n", "SIP_PROXY", fname, name);
    return false;
  }
  if (SipDebugState) buginf("TOVAK-%s: %s: proxy <%s> moved; retrying there\n", "SIP_PROXY", fname, name);
  ccb->dest_sip_addr = found;
  ccb->dest_sip_port = port;
  // The kept message has a destination of its own; changing only the CCB would leave the old
  // address with the timer.
  sip_platform_msg_timer_update_destination(ccb->index, &found, port);
  return true;
}

// Below the limit this just counts and resends. At the limit the call either gives up or, once per
// call, has the proxy name resolved again and starts a new round. With a limit of 6, a counter of
// 6 goes back to 0, the address is made invalid, and the resend below leaves the counter at 1. The
// next time it reaches 6, the call ends.
void ccsip_handle_obp_error(sip_ccb_rec_t* ccb, int method, const zpr_ip_addr_t* failed) {
  static const char fname[] = "ccsip_handle_obp_error";
  if (ccb->retx_counter >= static_cast<uint32_t>(retx_limit(method))) {
    ccb->outbound_port = 0;
    ccb->retx_counter = 0;
    char configured[MAX_IPADDR_STR_LEN] = "";
    sipTransportGetOutbProxyAddress(ccb->dn_line, configured);
    zpr_ip_addr_t literal = ip_addr_invalid;
    bool dotted = str2ip(configured, &literal) == 0 && literal.type == ZPR_IP_ADDR_IPV4;
    char where[MAX_IPADDR_STR_LEN] = "";
    // The failed address is optional and serves only the log text; without it the text stays
    // empty.
    if (failed) ipaddr2dotted(where, failed);
    if (dotted || ccb->outbound_relookup_done) {
      // A literal address cannot change, and a name is looked up again only once per call.
      if (SipDebugState) {
        buginf("TOVAK-%s: %d/%d, %s: outbound proxy <%s> at <%s> unreachable, giving up\n", "SIP_PROXY",
               ccb->dn_line, ccb->gsm_id, fname, configured, where);
      }
      // A literal address is put back in host order, while a name is left unresolved, so the CCB
      // does not keep the address that failed.
      ccb->outbound_addr = ip_addr_invalid;
      if (dotted) util_ntohl(&ccb->outbound_addr, &literal);
      give_up_unreachable(ccb);
      return;
    }
    // An invalid address makes the transport resolve the name before the next send.
    if (SipDebugState) {
      buginf("TOVAK-%s: %d/%d, %s: outbound proxy <%s> at <%s> unreachable, resolving it again\n", "SIP_PROXY",
             ccb->dn_line, ccb->gsm_id, fname, configured, where);
    }
    ccb->outbound_relookup_done = 1;
    ccb->outbound_addr = ip_addr_invalid;
  }
  ++ccb->retx_counter;
  // A resend that cannot go out is treated like an unreachable proxy, whatever the counter says.
  if (!ccsip_resend_last_message(ccb, method, fname)) give_up_unreachable(ccb);
}

// Returns the retransmission limit for the waiting message. The full limit means carry on with the
// current destination, which may just have been updated. A 1 means no backup was found. A 0 means
// a new INVITE has replaced the old one, or that sending it failed and the CCB was cleaned up, so
// the call must not be assumed to be alive after 0.
int ccsip_pick_a_proxy(sip_ccb_rec_t* ccb) {
  int method = sip_platform_msg_timer_messageType_get(ccb->index);
  int limit = retx_limit(method);
  if (method != sipMethodInvite) return limit;
  // With the backup recently in use, a call still on another proxy does not wait out its whole
  // count. At a counter of 3 it is raised to the limit, say 6, and passes the next test at once.
  if (gGlobInfo.backup_active_count != 0 && ccb->proxy_selection != 1 && ccb->retx_counter > 2) {
    ccb->retx_counter = static_cast<uint32_t>(limit);
  }
  if (ccb->retx_counter < static_cast<uint32_t>(limit) || ccb->proxy_selection == 1 || ccb->proxy_selection == 2) {
    return limit;
  }
  // Only a dialled call can move; a BYE or final answer keeps its destination.
  if (ccb->state != SIP_STATE_SENT_INVITE) return limit;
  // The primary under a new address is preferred to the backup, and the cleared counter gives that
  // address a full round.
  if (ccsip_relookup_named_primary(ccb)) {
    ccb->retx_counter = 0;
    return limit;
  }
  if (SipDebugState) buginf("TOVAK-%s: %s: Unable to reach proxy, attempting backup.\n", "SIP_PROXY", "ccsip_pick_a_proxy");
  if (!ccsip_attempt_backup_proxy(ccb)) {
    if (SipDebugState) buginf("TOVAK-%s: %s: Attempt to reach backup proxy failed.\n", "SIP_PROXY", "ccsip_pick_a_proxy");
    return 1;
  }
  ccb->backup_invite_sent = 1;
  // The old INVITE's transaction, contact and route set belong to the proxy that failed and must
  // be gone before the new INVITE is built. The pointers are cleared so that later clean-up does
  // not free them twice. Stopping the timer keeps the old message from being repeated beside the
  // new one.
  clean_method_request_trx(ccb, sipMethodInvite, TRUE);
  sippmh_free_contact(ccb->contact_info);
  ccb->contact_info = nullptr;
  sippmh_free_record_route(ccb->record_route_info);
  ccb->record_route_info = nullptr;
  sip_platform_msg_timer_stop(ccb->index);
  // The call goes to the backup: the dialled target is rebuilt for its host.
  if (ccb->called_name) {
    // A copy is passed because the call works on the same CCB that owns the original text.
    std::string dialled = ccb->called_name;
    sip_sm_util_normalize_name(ccb, dialled.c_str());
  }
  // A call that replaces another keeps that INVITE type on the backup.
  if (!sipSPISendInvite(ccb, ccb->replaces_call ? SIP_INVITE_TYPE_REPLACES : 1, TRUE)) {
    sip_sm_call_cleanup(ccb);
    return 0;
  }
  ccb->retx_counter = 0;
  return 0;
}

// The first 3xx loads the Contact list and tries its first entry. A later call, for whatever
// failure, moves to the next entry, since redirect_allowed is then 0; a second 3xx is therefore
// not followed but counts as a failed Contact. The loop skips unusable entries until an INVITE
// goes out or the list is exhausted.
void sip_redirect(sip_ccb_rec_t* ccb, int status) {
  static const char fname[] = "sip_redirect";
  sip_message_rec_t* response = ccb->last_recv_request;
  sippmh_free_record_route(ccb->record_route_info);
  ccb->record_route_info = nullptr;
  for (;;) {
    if (status >= 300 && status <= 305 && ccb->redirect_allowed) {
      ccb->redirect_allowed = 0;
      const char* contact = response ? httpish_msg_get_cached_header_val(response, CACHED_CONTACT) : nullptr;
      sip_contact_hdr_rec_t* parsed = contact ? sippmh_parse_contact(contact) : nullptr;
      if (!parsed || parsed->num_locations == 0) {
        sippmh_free_contact(parsed);
        err_msg("SIP : %s : Error: %s returned error.\n", fname, "sippmh_parse_contact()");
        give_up(ccb);
        return;
      }
      sippmh_free_contact(ccb->redirect_contacts);
      ccb->redirect_contacts = parsed;
      // Counts the Contacts used, starting at 1, so the current one is at index redirect_taken -
      // 1.
      ccb->redirect_taken = 1;
      ccb->refer_to = STRLIB_UPDATE(ccb->refer_to, contact);
    } else {
      // The next Contact of the list; the parsed list shares its text, so it stays whole.
      sip_contact_hdr_rec_t* list = ccb->redirect_contacts;
      // Skipped entries count as well. With 8 Contacts the sixth is the last one tried; with 3 the
      // call is given up after the third.
      if (!list || ccb->redirect_taken >= list->num_locations || ccb->redirect_taken >= kMaxRedirectContacts) {
        err_msg("SIP : %s : Exhausted all Contacts\n", fname);
        give_up(ccb);
        return;
      }
      ++ccb->redirect_taken;
    }
    // Cleared so that every further pass takes the next Contact instead of reading the response
    // again.
    status = 0;
    const sip_location_hdr_rec_t* target = ccb->redirect_contacts->locations[ccb->redirect_taken - 1];
    if (!target || !target->genUrl || target->genUrl->schema != URL_TYPE_SIP || !target->genUrl->u.sip.host) {
      continue;
    }
    const sip_sipurl_rec_t& url = target->genUrl->u.sip;
    zpr_ip_addr_t address = ip_addr_invalid;
    uint16_t port = url.port;
    bool literal = str2ip(url.host, &address) == 0 && address.type != ZPR_IP_ADDR_INVALID;
    if (!literal && (sipTransportGetServerAddrPort(url.host, &address, &port, nullptr) != 0 ||
                     address.type == ZPR_IP_ADDR_INVALID)) {
      err_msg("SIP : %s : Error: %s returned error.\n", fname, "sipTransportGetServerAddrPort or dnsGetHostByName()");
      continue;
    }
    // Both look-ups give network order; the CCB keeps host order.
    util_ntohl(&address, &address);
    ccb->dest_sip_addr = address;
    // A port written in the Contact wins over the one from the look-up, and the default comes
    // last. A Contact with :5070 goes to 5070 even if the look-up gave 5080; without a port it
    // goes to 5080.
    ccb->dest_sip_port = url.port_given && url.port ? url.port : (port ? port : SIP_DEFAULT_PORT);
    // This value also keeps ccsip_pick_a_proxy from moving a redirected call to the backup proxy.
    ccb->proxy_selection = 1;
    ccb->route_mode = 1;
    clean_method_request_trx(ccb, sipMethodInvite, TRUE);
    if (ccb->to) {
      std::string to = ccb->to;
      // The tag came from the party that redirected the call, and the new INVITE starts a fresh
      // dialog without one. "<sip:100@host>;tag=ab" becomes "<sip:100@host>".
      size_t tag = to.find(";tag");
      if (tag != std::string::npos) to.resize(tag);
      if (to.size() > 511) to.resize(511);
      ccb->to = STRLIB_UPDATE(ccb->to, to.c_str());
    }
    std::string uri = "sip:";
    if (url.user) uri += std::string(url.user) + "@";
    uri += url.host;
    uri += ":" + std::to_string(ccb->dest_sip_port);
    if (url.is_phone) uri += ";user=phone";
    sstrncpy(ccb->req_uri, uri.c_str(), MAX_SIP_URL_LENGTH);
    ccb->sent_req_uri = STRLIB_UPDATE(ccb->sent_req_uri, uri.c_str());
    std::string called = "<" + uri + ">";
    ccb->called_number = STRLIB_UPDATE(ccb->called_number, called.c_str());
    // Tag, authentication state, last CSeq and method, and the provisional flag all describe the
    // exchange with the previous target. Left in place, they would be applied to answers from the
    // new one.
    strlib_free(ccb->to_tag);
    ccb->to_tag = nullptr;
    ccb->auth_state = 0;
    ccb->last_recv_cseq = 0;
    ccb->last_recv_method = 0;
    ccb->flags &= ~FLAGS_PROVISIONAL_RECEIVED;
    // If sending fails, the loop goes on to the next Contact, so the limit on tries also bounds
    // these failures.
    if (sipSPISendInvite(ccb, 1, TRUE)) return;
  }
}

// Tells call control of a failure response according to the state the call was in, then notifies
// it again if the call was to replace another. States without a case change nothing but still
// reach that last step.
void handle_error_for_state(sip_ccb_rec_t* ccb, int status) {
  // Stays at all ones unless a re-INVITE failed; only that case has a cause to put into the
  // notification at the end.
  uint32_t notify_cause = static_cast<uint32_t>(-1);
  switch (ccb->state) {
    case SIP_STATE_SENT_MIDCALL_INVITE: {
      uint32_t cause = midcall_cause(status);
      notify_cause = cause;
      ccb->midcall_pending = 0;
      sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, ccb->pending_feature, nullptr, cause);
      // The feature is answered first in either case. A timeout means the peer no longer responds,
      // so the call is released; after any other refusal the session goes on as it was before the
      // re-INVITE.
      if (status == 408) {
        sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
        sip_sm_change_state(ccb, SIP_STATE_RELEASE);
      } else {
        sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
      }
      break;
    }
    case SIP_STATE_ACTIVE:
      sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NONE, nullptr, CC_CAUSE_ERROR);
      break;
    case SIP_STATE_SENT_INVITE: {
      if ((status == 400 || status == 481) && ccb->replaces_call) {
        sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL, nullptr);
        sip_sm_call_cleanup(ccb);
        // Returns instead of breaking, because the CCB has just been cleaned up and the code after
        // the switch would read it.
        return;
      }
      sip_cc_release(ccb->gsm_id, ccb->dn_line, ccsip_status_to_cause(status), nullptr);
      sip_sm_change_state(ccb, SIP_STATE_RELEASE);
      // A call started by a transfer also reports its result, with the SIP status and the related
      // call, so the failure can be passed on to the transferring side.
      if (ccb->referred_by_set) {
        cc_feature_data_t data = {};
        data.notify.subscription = 1;
        data.notify.method = 2;
        data.notify.failed = 1;
        data.notify.response_code = static_cast<uint32_t>(status);
        data.notify.related_call_id = sip_sm_get_blind_xfereror_ccb_by_gsm_id(ccb->gsm_id);
        sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NOTIFY, &data);
      }
      break;
    }
    case SIP_STATE_BLIND_XFER_PENDING:
      // Only a timeout ends the call here; with other failures the pending transfer keeps its
      // state.
      if (status == 408) {
        sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
        sip_sm_change_state(ccb, SIP_STATE_RELEASE);
      }
      break;
    default:
      break;
  }
  // Reached from every case that breaks. After a re-INVITE refused with 486, failed carries
  // CC_CAUSE_BUSY and response_code 486.
  if (ccb->replaces_call) {
    cc_feature_data_t data = {};
    data.notify.subscription = 1;
    data.notify.method = 2;
    data.notify.failed = notify_cause;
    data.notify.response_code = static_cast<uint32_t>(status);
    sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NOTIFY, &data);
  }
}
