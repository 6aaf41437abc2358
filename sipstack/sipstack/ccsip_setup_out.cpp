// Outgoing call set-up: SETUP from call control becomes an INVITE; its provisional, success,
// redirection and failure responses (with digest challenges) are followed until the call is
// answered, refused or given up.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/dialplan.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_callinfo.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_identity.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_route.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_digest.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/src-common/config.h"

namespace {

// Challenges answered in a row before a call gives up.
constexpr uint32_t kMaxAuthRetries = 3;

// Call control hears the cause first, then the CCB moves to RELEASE. Nothing goes out on the
// network here, so a caller with a request outstanding sends its CANCEL, BYE or ACK before calling
// this.
void release_up(sip_ccb_rec_t* ccb, uint32_t cause) {
  sip_cc_release(ccb->gsm_id, ccb->dn_line, cause, nullptr);
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

// Credentials for one more answer, unless three challenges in a row were answered already.
bool take_credentials(sip_ccb_rec_t* ccb, char* user, int user_size, char* password, int password_size) {
  // With auth_state set and the count starting from 0, three challenges raise it to 1, 2 and 3,
  // and the fourth finds 3 >= 3 and is refused. The refusal comes before the lookup, so the
  // caller's buffers stay untouched.
  if (ccb->auth_state && ccb->auth_retries >= kMaxAuthRetries) return false;
  ccb->auth_state = 1;
  ++ccb->auth_retries;
  cred_get_line_credentials(ccb->dn_line, user, user_size, password, password_size);
  return true;
}

// Raised on the CCB's own call, while call_id names the other call concerned. The handlers here
// pass method 2 with the outcome of a referred call (200 or 487) and method 1 with the status of a
// REFER refused by 405 or 501.
void send_notify_feature(sip_ccb_rec_t* ccb, uint16_t call_id, uint32_t method, uint32_t failed, uint32_t status) {
  cc_feature_data_t data = {};
  data.notify.subscription = 1;
  data.notify.method = method;
  data.notify.failed = failed;
  data.notify.response_code = status;
  data.notify.related_call_id = call_id;
  sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NOTIFY, &data);
}

}  // namespace

// Reads a setting as an unsigned number: a stored -1 comes back as 0 rather than as a huge value,
// and 0 is also the result when the lookup writes nothing.
uint32_t ccsip_config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value < 0 ? 0u : static_cast<uint32_t>(value);
}

// Returns 0, which is no SIP status, for a null message or one whose code cannot be read, so
// callers can compare the result without a check of their own.
int ccsip_response_code(const sip_message_rec_t* message) {
  int code = 0;
  if (!message || sipGetResponseCode(message, &code) != 0) return 0;
  return code;
}

// A null request is ignored and an empty warning text is passed on as null. A failed send is only
// logged, since the function has no result, and the request is not freed here.
void ccsip_send_error(sip_message_rec_t* request, int code, const char* reason, uint16_t warning_code,
                      const char* warning_text, sip_ccb_rec_t* ccb) {
  if (!request) return;
  if (!sipSPISendErrorResponse(request, static_cast<uint16_t>(code), reason, warning_code,
                               warning_text && *warning_text ? warning_text : nullptr, ccb)) {
    err_msg("TOVAK-SPI_SEND_ERR: %s: Error: sipSPISendErrorResponse(%d) failed.\n", "ccsip_send_error", code);
  }
}

// Turns dialled text into the called URI and picks the address and port the INVITE goes to. The
// text is cut into user, host and trailing parameters, a missing host is filled from the chosen
// server, and the pieces are joined again. It must run before sipSPISendInvite, because it sets
// called_number, dest_sip_addr and dest_sip_port.
void sip_sm_util_normalize_name(sip_ccb_rec_t* ccb, const char* dialled) {
  static const char fname[] = "sip_sm_util_normalize_name";
  if (!ccb || !dialled) return;
  // called_name keeps the text as dialled, before the dial plan changes it.
  ccb->called_name = STRLIB_UPDATE(ccb->called_name, dialled);
  // The dial plan rewrites the dialled text and names the route the call takes.
  char rewritten[512];
  int route = DP_ROUTE_DEFAULT;
  MatchDialTemplate(dialled, ccb->dn_line, nullptr, rewritten, sizeof(rewritten), &route, nullptr);
  ccb->route_mode = static_cast<uint32_t>(route);
  std::string target = rewritten;
  size_t start = 0;
  if (!target.empty() && target[0] == '<') start = 1;
  // At least one character must follow the scheme: "sip:100" becomes "100", but a bare "sip:" is
  // left whole and ends up as the user part.
  if (target.size() - start > 4 && strncasecmp(target.c_str() + start, "sip:", 4) == 0) start += 4;
  target = target.substr(start);
  size_t at = target.find('@');
  // The search starts at the '@', so a ';' inside the user part is not taken for a parameter.
  // "12;x@host;y" gives user "12;x", host "host" and rest ";y".
  size_t params = target.find_first_of(";>", at == std::string::npos ? 0 : at);
  std::string user = target.substr(0, at != std::string::npos ? at : (params != std::string::npos ? params : target.size()));
  std::string host;
  if (at != std::string::npos) host = target.substr(at + 1, params == std::string::npos ? std::string::npos : params - at - 1);
  std::string rest = params == std::string::npos ? "" : target.substr(params);
  // A lone closing bracket is dropped because one is added at the end: "<sip:100>" leaves "100>"
  // after the prefix, which gives user "100" and an empty rest.
  if (!rest.empty() && rest[0] == '>') rest.clear();

  bool emergency_server = false;
  // With proxy_selection at 1 the destination already in the CCB is used, so the emergency server
  // must not replace it.
  if (route == DP_ROUTE_EMERGENCY && ccb->proxy_selection != 1) {
    // An emergency call goes to the line's emergency server when it is a literal address.
    char name[MAX_IPADDR_STR_LEN] = "";
    sipTransportGetEmerServerAddress(ccb->dn_line, name);
    zpr_ip_addr_t literal = ip_addr_invalid;
    // An empty, unprovisioned or non-literal entry fails this test, and the call then falls
    // through to the primary server below.
    if (name[0] && strcmp(name, CFG_UNPROVISIONED) != 0 && str2ip(name, &literal) == 0) {
      // Only a missing host is filled in. A host that came with the dialled text stays in the URI
      // while the packets still go to the emergency server. An IPv6 literal needs brackets in a
      // URI so that its colons are not read as a port separator.
      if (host.empty()) host = literal.type == ZPR_IP_ADDR_IPV6 ? std::string("[") + name + "]" : std::string(name);
      zpr_ip_addr_t address = ip_addr_invalid;
      util_ntohl(&address, &literal);  // the calls keep addresses in host order
      ccb->dest_sip_addr = address;
      uint16_t port = sipTransportGetEmerServerPort(ccb->dn_line);
      // An emergency port of 0 counts as not set, and the line's primary port is used instead.
      ccb->dest_sip_port = port ? port : sipTransportGetPrimServerPort(ccb->dn_line);
      emergency_server = true;
      if (SipDebugState) {
        buginf("TOVAK-%s: %s: emergency route to %s:%u\n", "SIP_STATE", fname, name,
               ccb->dest_sip_port);
      }
    }
  }
  // The destination was chosen before this call, so the URI host is made to match it, even when
  // the dialled text named a host of its own.
  if (!emergency_server && ccb->proxy_selection == 1) {
    char dotted[MAX_IPADDR_STR_LEN];
    ipaddr2dotted(dotted, &ccb->dest_sip_addr);
    host = dotted;
  } else if (!emergency_server) {
    char name[MAX_IPADDR_STR_LEN] = "";
    int type = sipTransportGetPrimServerAddress(ccb->dn_line, name);
    // Remembers that the host was filled in from the primary. Only such a host may be swapped for
    // the backup's address below; one that was dialled must survive the move.
    const bool host_is_primary = host.empty();
    if (host_is_primary) host = type == ZPR_IP_ADDR_IPV6 ? std::string("[") + name + "]" : std::string(name);
    zpr_ip_addr_t address = ip_addr_invalid;
    sipTransportGetServerIPAddr(&address, ccb->dn_line);
    if (address.type != ZPR_IP_ADDR_INVALID) {
      ccb->dest_sip_addr = address;
      ccb->dest_sip_port = sipTransportGetPrimServerPort(ccb->dn_line);
    } else {
      // A primary that does not resolve cannot be sent to: the call goes to the backup at once
      // instead of after the retransmissions of an INVITE that never left.
      if (SipDebugState) buginf("TOVAK-%s: %s: Unable to reach proxy, attempting backup.\n", "SIP_PROXY", fname);
      // Failure here is only logged: the URI is still completed, and set-up goes on to its attempt
      // to send the INVITE.
      if (!ccsip_attempt_backup_proxy(ccb)) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Attempt to reach backup proxy failed.\n", "SIP_PROXY", fname);
      } else if (host_is_primary) {
        char dotted[MAX_IPADDR_STR_LEN];
        ipaddr2dotted(dotted, &ccb->dest_sip_addr);
        host = dotted;
      }
    }
  }
  char escaped[1024] = "";
  // Only the user part is escaped; host and parameters are joined on as they are. The limit of
  // 1019 stays below the 1024 bytes of the buffer.
  sippmh_convertURLCharToEscChar(user.c_str(), static_cast<int>(user.size()), escaped, 1019, TRUE);
  std::string called = "<sip:";
  called += escaped;
  if (!user.empty()) called += "@";
  called += host;
  called += rest;
  // The parameters may have brought their own bracket. "<sip:1234@host;user=phone>" splits into
  // "1234", "host" and ";user=phone>", so nothing is added; with rest ";user=phone" the bracket is
  // missing and is appended.
  if (rest.empty() || rest.find('>') == std::string::npos) called += ">";
  ccb->called_number = STRLIB_UPDATE(ccb->called_number, called.c_str());
  ccb->called_number_len = static_cast<uint16_t>(called.size());
}

// Fills an idle CCB from the SETUP and sends the first INVITE. The state becomes SENT_INVITE only
// once the send has succeeded; each failure after the null check releases the call towards call
// control instead.
void ccsip_handle_idle_ev_cc_setup(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_idle_ev_cc_setup";
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  if (!msg) return;
  cc_setup_t& setup = msg->setup;
  ccb->gsm_id = setup.h.call_id;
  ccb->dn_line = setup.h.line ? setup.h.line : 1;
  ccb->flags &= ~INCOMING;

  const char* dial = setup.caller_id.called_number;
  // A SETUP that replaces another call may carry no called number; the party to reach is then in
  // the calling number.
  if ((!dial || !*dial) && setup.replaces) dial = setup.caller_id.calling_number;
  if (!dial || !*dial) {
    err_msg("SIP : %s : No Digits to dial\n", fname);
    release_up(ccb, CC_CAUSE_ERROR);
    return;
  }
  // Holds the plain digits only for now: sip_sm_util_normalize_name overwrites it with the full
  // URI.
  ccb->called_number = STRLIB_UPDATE(ccb->called_number, dial);
  // A transfer target's call carries the transferor's Referred-By: the INVITE repeats it and
  // the call's outcome is reported to the REFER that asked for it.
  if (setup.caller_id.referred_by && *setup.caller_id.referred_by) {
    ccb->referred_by = STRLIB_UPDATE(ccb->referred_by, setup.caller_id.referred_by);
    ccb->referred_by_set = 1;
  }
  sip_util_get_new_call_id(ccb);
  ccb->pending_feature = 0;
  ccb->local_port = sipTransportGetListenPort(ccb->dn_line, ccb);
  sip_sm_util_normalize_name(ccb, dial);
  if (SipDebugState) buginf("TOVAK-%s: %s: All digits collected.  Placing the call\n", "SIP_STATE", fname);
  char name[128] = "";
  config_get_line_string(CFGID_LINE_Name, name, ccb->dn_line, sizeof(name));
  ccb->calling_number = STRLIB_UPDATE(ccb->calling_number, name);
  ccsip_store_call_info(&setup.call_info, ccb);
  cc_mv_msg_body_parts(&ccb->local_msg_body, &setup.msg_body);
  // A body in the INVITE is an offer, so an answer is now awaited. Without body parts the SDP
  // state is left as it was.
  if (ccb->local_msg_body.num_parts > 0) ccb->sdp_state = SDP_OFFER_SENT;
  bool replaces = setup.redirect[3] == 4;
  if (!sipSPISendInvite(ccb, replaces ? SIP_INVITE_TYPE_REPLACES : 1, TRUE)) {
    err_msg("SIP : %s : sipSPISendInvite failed\n", fname);
    // A failed replacing call has its CCB cleaned up at once, whereas an ordinary call is left in
    // RELEASE.
    if (replaces) {
      sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL, nullptr);
      sip_sm_call_cleanup(ccb);
    } else {
      release_up(ccb, CC_CAUSE_ERROR);
    }
    return;
  }
  sip_sm_change_state(ccb, SIP_STATE_SENT_INVITE);
}

// Follows an unanswered INVITE through its provisional responses. Apart from a 180 or 183 with
// unusable SDP, which cancels the call, the CCB stays in its state and call control is only told
// of progress.
void ccsip_handle_sentinvite_ev_sip_1xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_sentinvite_ev_sip_1xx";
  sip_message_rec_t* response = event->message;
  // The message now belongs to this function. The switch cases leave by break, never by return, so
  // that the free at the end is reached.
  event->message = nullptr;
  int status = ccsip_response_code(response);
  sip_sm_200and300_update(ccb, response, status);
  sip_decrement_backup_active_count(ccb);
  // Set for every provisional, 100 included: ccsip_handle_disconnect_local_early reads it to
  // decide whether a CANCEL may go out at once.
  ccb->flags |= FLAGS_PROVISIONAL_RECEIVED;
  switch (status) {
    // Unlike the other cases, 100 leaves auth_state alone, so a 100 arriving between two
    // challenges does not end the run that take_credentials counts.
    case 100:
      ccsip_update_callinfo(response, ccb, FALSE);
      sip_cc_proceeding(ccb->gsm_id, ccb->dn_line);
      break;
    case 180:
    case 183: {
      ccb->auth_state = 0;
      int sdp = sip_util_extract_sdp(ccb, response);
      // No final response has arrived yet, so the INVITE is ended with CANCEL, not BYE.
      if (sdp == SIP_SDP_DNS_FAIL || sdp == SIP_SDP_NO_MEDIA || sdp == SIP_SDP_ERROR) {
        sipSPISendCancel(ccb);
        release_up(ccb, CC_CAUSE_ERROR);
        break;
      }
      bool has_sdp = sdp == SIP_SDP_NEW || sdp == SIP_SDP_SAME;
      // A 183 without SDP brings no early media, so only the call information is updated. A 180
      // without SDP still goes on to alerting.
      if (status == 183 && !has_sdp) {
        ccsip_update_callinfo(response, ccb, FALSE);
        break;
      }
      if (has_sdp) ccb->sdp_state = SDP_NOTHING_PENDING;
      uint32_t cause = CC_CAUSE_NORMAL;
      if (status == 183) {
        const char* reason = httpish_msg_get_header_val(response, "Reason", nullptr);
        if (reason && strncasecmp(reason, "Q.850", 5) == 0) {
          const char* c = strstr(reason, "cause=");
          // Skipping the six characters of "cause=" leaves the number, and atoi stops at the first
          // non-digit. "Q.850;cause=1;text=x" gives 1 and marks the number invalid;
          // "Q.850;cause=16" gives 16 and the cause stays normal.
          if (c && atoi(c + 6) == 1) cause = CC_CAUSE_INVALID_NUMBER;
        }
      }
      // Must come before ccsip_received_call_info, which is read next to look for the busy state.
      ccsip_update_callinfo(response, ccb, FALSE);
      // A server that shows the far side as busy in its Call-Info ends the call after the
      // early media it sent.
      const cc_call_info_t* info = ccsip_received_call_info(ccb);
      const bool busy = status == 183 && info && (info->flags & CC_CALLINFO_HAS_UI_STATE) && info->ui_state == 3;
      if (busy) {
        if (SipDebugState) buginf("TOVAK-%s: %s: DETECTED UI_STATE=BUSY IN 183. Pass to GSM\n", "SIP_STATE", fname);
        cause = CC_CAUSE_UI_STATE_BUSY;
      }
      sip_cc_alerting(ccb->gsm_id, ccb->dn_line, has_sdp ? response : nullptr, has_sdp, cause);
      if (busy) sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_UI_STATE_BUSY, nullptr);
      break;
    }
    case 181:
    case 182:
      ccb->auth_state = 0;
      if (SipDebugState) {
        buginf("TOVAK-%s: %s: %s\n", "SIP_STATE", fname,
               status == 181 ? "SIP 181 CALL IS BEINGFORWARDED" : "SIP 182 QUEUED");
      }
      ccsip_update_callinfo(response, ccb, FALSE);
      sip_cc_proceeding(ccb->gsm_id, ccb->dn_line);
      break;
    default:
      ccb->auth_state = 0;
      if (SipDebugState) buginf("TOVAK-%s: %s: SIP BAD 1xx\n", "SIP_STATE", fname);
      break;
  }
  free_sip_message(response);
}

// Takes a success response to any request sent on this CCB. Only one for an INVITE answers the
// call; a 202 to a REFER goes to ccsip_handle_accept_2xx, and others just close their transaction.
void ccsip_handle_sentinvite_ev_sip_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int method = sip_sm_cseq_method(response);
  if (method != sipMethodInvite) {
    if (method == sipMethodRefer && ccsip_response_code(response) == 202) {
      // The message goes back into the event because the next handler is given only the CCB and
      // the event.
      event->message = response;
      ccsip_handle_accept_2xx(ccb, event);
      return;
    }
    clean_method_request_trx(ccb, method, TRUE);
    free_sip_message(response);
    return;
  }
  sip_sm_200and300_update(ccb, response, 200);
  // Success ends the run of challenges, so a later request in this call starts with the full
  // number of tries.
  ccb->auth_state = 0;
  ccb->auth_retries = 0;
  sip_decrement_backup_active_count(ccb);
  sip_platform_expires_timer_stop(ccb->index);
  const char* contact = httpish_msg_get_cached_header_val(response, CACHED_CONTACT);
  // Only a Contact that is present and fails the check ends the call; a response without one
  // carries on.
  if (contact && sipSPICheckContact(contact) != 0) {
    sipSPISendBye(ccb, nullptr, nullptr);
    release_up(ccb, CC_CAUSE_ERROR);
    clean_method_request_trx(ccb, sipMethodAck, TRUE);
    free_sip_message(response);
    return;
  }
  int sdp = sip_util_extract_sdp(ccb, response);
  if (sdp == SIP_SDP_DNS_FAIL || sdp == SIP_SDP_NO_MEDIA || sdp == SIP_SDP_ERROR) {
    // SIP requires an ACK for a 2xx even when its SDP cannot be used. The dialog then exists, so
    // it is closed with BYE, after the ACK.
    sipSPISendAck(ccb, response);
    ccsip_update_callinfo(response, ccb, FALSE);
    sipSPISendBye(ccb, nullptr, nullptr);
    release_up(ccb, CC_CAUSE_ERROR);
    free_sip_message(response);
    return;
  }
  if (sdp == SIP_SDP_NEW || sdp == SIP_SDP_SAME) ccb->sdp_state = SDP_NOTHING_PENDING;
  // The 200 is kept until CONNECTED_ACK sends its ACK.
  free_sip_message(ccb->last_recv_request);
  // Cleared so that the CCB holds no freed pointer while call control is being told of the answer.
  // The new response is stored further down.
  ccb->last_recv_request = nullptr;
  ccsip_parse_diversion_header(ccb, response);
  ccsip_update_callinfo(response, ccb, FALSE);
  // The parser gets the address of the string and may replace it, so whatever the pointer holds
  // afterwards is what is freed.
  string_t packages = STRLIB_MALLOC("");
  ccsip_parse_send_info_header(response, &packages);
  sip_cc_connected(ccb->gsm_id, ccb->dn_line, packages, response);
  if (packages) strlib_free(packages);
  if (ccb->referred_by_set) {
    uint16_t xferor = sip_sm_get_blind_xfereror_ccb_by_gsm_id(ccb->gsm_id);
    send_notify_feature(ccb, xferor, 2, 0, 200);
  }
  // From here the CCB owns the response, which is why this path does not free it.
  ccb->last_recv_request = response;
  sip_sm_change_state(ccb, SIP_STATE_SENT_INVITE_CONNECTED);
}

// Completes the handshake once call control has accepted the answer. The kept 200 supplies what
// the ACK needs and is freed right after it. A failed ACK is logged, and the call still becomes
// ACTIVE.
void ccsip_handle_sentinviteconnected_ev_cc_connected_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  sip_message_rec_t* response = ccb->last_recv_request;
  if (!sipSPISendAck(ccb, response)) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "ccsip_handle_sentinviteconnected_ev_cc_connected_ack",
            "sipSPISendAck");
  }
  free_sip_message(response);
  ccb->last_recv_request = nullptr;
  sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
}

void ccsip_handle_sentinvite_ev_sip_3xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  sip_decrement_backup_active_count(ccb);
  int status = ccsip_response_code(response);
  if (status == 300 || status == 301 || status == 302 || status == 305) {
    // The ACK for a final failure must carry the To header of that response, tag included, so this
    // comes before the ACK is sent.
    sip_sm_update_to_from_on_callsetup_finalresponse(ccb, response);
    sip_sm_update_contact_recordroute(ccb, response, status, FALSE);
    sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
    ccb->auth_state = 0;
    // sip_redirect reads the Contacts of the response it follows.
    free_sip_message(ccb->last_recv_request);
    // Ownership passes to the CCB, so this branch returns without freeing the response.
    ccb->last_recv_request = response;
    sip_redirect(ccb, status);
    return;
  }
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: %d %d unsupported\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id,
           "ccsip_handle_sentinvite_ev_sip_3xx", ccb->index, status);
  }
  free_sip_message(response);
}

// Sorts failures of INVITE, NOTIFY and REFER by a chain of early returns whose order matters:
// refused remote features, then 491, then challenges, then what is left of REFER and NOTIFY. Only
// a failed INVITE reaches the end, where the next redirect contact is tried or the call is given
// up.
void ccsip_handle_sentinvite_ev_sip_fxx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_sentinvite_ev_sip_fxx";
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  int method = sip_sm_cseq_method(response);
  int status = ccsip_response_code(response);
  if (method != sipMethodInvite && method != sipMethodNotify && method != sipMethodRefer) {
    if (SipDebugState) buginf("TOVAK-%s: %s: State unchanged\n", "SIP_STATE", fname);
    free_sip_message(response);
    return;
  }
  if (method == sipMethodInvite) {
    sip_platform_expires_timer_stop(ccb->index);
    sip_sm_200and300_update(ccb, response, status);
  }
  // 401 and 407 are let through because they can still be answered with credentials further down.
  if (method == sipMethodRefer && ccsip_is_rcc_feature(ccb->pending_feature) && status != 401 && status != 407) {
    // The server refused a feature it was to carry out: call control hears it for that feature.
    err_msg("SIP : %s : Received error response for ext refer\n", fname);
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, ccb->pending_feature, nullptr, CC_CAUSE_ERROR);
    clean_method_request_trx(ccb, sipMethodRefer, TRUE);
    free_sip_message(response);
    return;
  }
  sip_decrement_backup_active_count(ccb);
  // True while an unanswered INVITE has untried redirect contacts: with 3 locations, 2 taken
  // leaves one and 3 taken leaves none. It is worked out once for both places that may redirect.
  bool redirect_left = ccb->state == SIP_STATE_SENT_INVITE && ccb->redirect_contacts &&
                       ccb->redirect_taken < ccb->redirect_contacts->num_locations;

  // Tested ahead of the redirect step, so a collision of requests never moves the call on to the
  // next contact.
  if (status == 491) {
    if (method == sipMethodInvite) {
      err_msg("SIP : %s : %d Glare detected!\n", fname, status);
      sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
      handle_error_for_state(ccb, status);
    } else if (method == sipMethodNotify) {
      clean_method_request_trx(ccb, sipMethodNotify, TRUE);
    }
    free_sip_message(response);
    return;
  }
  if (status == 401 || status == 407) {
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: %s\n", "SIP_CLI_ERR_PROXY_REQD", fname,
             status == 401 ? "SIP 401 Unauthorized" : "SIP 407 Proxy Authentication required");
    }
    // A failed INVITE needs its ACK before another is sent; NOTIFY and REFER have none.
    if (method == sipMethodInvite) sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
    char user[129] = "";
    char password[32] = "";
    if (!take_credentials(ccb, user, sizeof(user), password, sizeof(password))) {
      err_msg("SIP : %s : retries exceeded: %d/%d\n", fname, ccb->auth_retries, kMaxAuthRetries);
      handle_error_for_state(ccb, status);
      free_sip_message(response);
      return;
    }
    const char* challenge_text =
        httpish_msg_get_header_val(response, status == 401 ? "WWW-Authenticate" : "Proxy-Authenticate", nullptr);
    if (!challenge_text) {
      if (redirect_left && method == sipMethodInvite) {
        err_msg("SIP : %s : 401/407 response missing Authenticate, redirecting to next add.\n", fname);
        sip_redirect(ccb, status);
      } else {
        err_msg("SIP : %s : 401/407 response missing Authenticate\n", fname);
        err_msg("SIP : %s : Clearing call\n", fname);
        clean_method_request_trx(ccb, method, TRUE);
        release_up(ccb, CC_CAUSE_ERROR);
      }
      memset(password, 0, sizeof(password));
      free_sip_message(response);
      return;
    }
    // The request sent again below starts its retransmission count afresh.
    ccb->retx_counter = 0;
    sip_auth_hdr_rec_t* challenge = sippmh_parse_authenticate(challenge_text);
    char* answer = nullptr;
    // The nonce count belongs to one server nonce. A new challenge starts it again, along with the
    // client nonce.
    ccb->nonce_count = 0;
    ccb->cnonce[0] = '\0';
    // The digest covers the request URI, so it must use the one the refused request was sent with.
    // req_uri serves when none was recorded.
    const char* uri = ccb->sent_req_uri && *ccb->sent_req_uri ? ccb->sent_req_uri : ccb->req_uri;
    if (challenge) {
      sipSPIGenerateAuthorizationResponse(challenge, uri, sipGetMethodString(method), user, password, &answer,
                                          &ccb->nonce_count, ccb);
    }
    if (answer) {
      zpr_free(ccb->authorization);
      ccb->authorization = answer;
      ccb->auth_code = static_cast<uint32_t>(status);
      sippmh_free_authen(ccb->authen);
      ccb->authen = challenge;
      // The CCB now owns the parsed challenge. Clearing the local pointer keeps the common free
      // below from releasing it as well; a challenge that gave no answer is still freed there.
      challenge = nullptr;
      if (ccb->state == SIP_STATE_SENT_INVITE) sip_cc_proceeding(ccb->gsm_id, ccb->dn_line);
    } else {
      err_msg("SIP : %s : Authorization header build unsuccessful\n", fname);
      zpr_free(answer);
    }
    sippmh_free_authen(challenge);
    memset(password, 0, sizeof(password));
    if (method == sipMethodInvite) {
      // Before an answer there is no dialog, so routes learned from the refused attempt are
      // dropped. In a later state this is a re-INVITE and the route set is kept.
      if (ccb->state == SIP_STATE_SENT_INVITE) {
        sippmh_free_record_route(ccb->record_route_info);
        ccb->record_route_info = nullptr;
        // The new INVITE is a new transaction of the same dialog attempt.
        clean_method_request_trx(ccb, sipMethodInvite, TRUE);
        sipSPISendInviteMidCall(ccb, TRUE);
      } else {
        clean_method_request_trx(ccb, sipMethodInvite, TRUE);
        sipSPISendInviteMidCall(ccb, FALSE);
      }
    } else if (method == sipMethodNotify) {
      clean_method_request_trx(ccb, sipMethodNotify, TRUE);
      // The status to report was kept in notify_code, so the same NOTIFY can be built again.
      if (!sipSPISendNotify(ccb, static_cast<int>(ccb->notify_code))) err_msg("SIP : %s : sipSPISendNotify Failed\n", fname);
    } else if (ccb->pending_feature == CC_FEATURE_RM_CONF_PARTICIPANT) {
      // Dropping a conference participant goes again in the call's own dialog.
      clean_method_request_trx(ccb, sipMethodRefer, TRUE);
      // The REFER is rebuilt from the event saved in feature_data. If it cannot be sent, call
      // control gets an error for the pending feature, as no response will come to settle it.
      if (!sipSPISendExtendedInDialogRefer(ccb, reinterpret_cast<const cc_feature_data_t*>(ccb->feature_data), 1)) {
        err_msg("SIP : %s : sipSPISendExtendedInDialogRefer Failed\n", fname);
        sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, ccb->pending_feature, nullptr, CC_CAUSE_ERROR);
      }
    } else if ((ccb->dup_flags & 1u) && ccsip_is_rcc_feature(ccb->pending_feature)) {
      // A remote-call-control REFER goes again from its own CCB with the same softkey event.
      clean_method_request_trx(ccb, sipMethodRefer, TRUE);
      if (!sipSPISendExtendedRefer(ccb, reinterpret_cast<const cc_feature_data_t*>(ccb->feature_data), 1)) {
        err_msg("SIP : %s : sipSPISendExtendedRefer Failed\n", fname);
        sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, ccb->pending_feature, nullptr, CC_CAUSE_ERROR);
      }
    } else {
      clean_method_request_trx(ccb, sipMethodRefer, TRUE);
      if (!sipSPISendRefer(ccb, ccb->refer_to)) err_msg("SIP : %s : sipSPISendRefer Failed\n", fname);
    }
    free_sip_message(response);
    return;
  }
  if (method == sipMethodRefer) {
    clean_method_request_trx(ccb, sipMethodRefer, TRUE);
    // 405 and 501 say the far end does not support REFER. Call control gets that status as a
    // notification instead of a failed transfer, and the target call is left alone.
    if (status == 405 || status == 501) {
      send_notify_feature(ccb, 0, 1, 0, static_cast<uint32_t>(status));
    } else {
      if (sip_ccb_rec_t* target = sip_sm_get_ccb_by_gsm_id(ccb->con_call_id)) {
        // Only a separate call that is still unanswered is cancelled; a target that has already
        // been answered is kept. This CCB's own state does not change.
        if (target != ccb && target->state == SIP_STATE_SENT_INVITE) {
          sipSPISendCancel(target);
          sip_cc_release(target->gsm_id, target->dn_line, CC_CAUSE_NORMAL, nullptr);
          sip_sm_change_state(target, SIP_STATE_RELEASE);
        }
      }
      sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, CC_FEATURE_XFER, nullptr, CC_CAUSE_ERROR);
    }
    free_sip_message(response);
    return;
  }
  if (method == sipMethodNotify) {
    clean_method_request_trx(ccb, sipMethodNotify, TRUE);
    free_sip_message(response);
    return;
  }
  sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
  // The ACK has ended the refused attempt, so the next contact can be tried. The response stays
  // with the CCB for sip_redirect, while the path below frees it.
  if (redirect_left) {
    free_sip_message(ccb->last_recv_request);
    ccb->last_recv_request = response;
    sip_redirect(ccb, status);
    return;
  }
  handle_error_for_state(ccb, status);
  free_sip_message(response);
}

// Ends an outgoing call before it is answered, on a disconnect from call control or when the
// INVITE expires. A null event is accepted: the far side and any transferor are still dealt with,
// but call control is told nothing of the release.
void ccsip_handle_disconnect_local_early(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_disconnect_local_early";
  const cc_msg_t* msg = event ? static_cast<const cc_msg_t*>(event->cc_msg) : nullptr;
  // This release leaves the INVITE running: no CANCEL, no report and no change of state. The
  // message id is checked first because the cause is read from the release part of the message.
  if (msg && msg->h.msg_id == CC_MSG_RELEASE && msg->release.cause == CC_CAUSE_NO_USER_RESP) {
    if (SipDebugState) buginf("TOVAK-%s: %s: No action, Early Attended Transfer\n", "SIP_STATE", fname);
    return;
  }
  if (!(ccb->flags & FLAGS_PROVISIONAL_RECEIVED)) {
    // A CANCEL may only follow a provisional response; it goes out when one arrives.
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: Received CC disconnect without 1xx from far side\n", "SIP_STATE", fname);
      buginf("TOVAK-%s: %s: Stopping retx timer\n", "SIP_STATE", fname);
    }
    sip_platform_msg_timer_stop(ccb->index);
    ccb->flags |= FLAGS_CANCEL_PENDING;
  } else {
    sipSPISendCancel(ccb);
  }
  // 487 is SIP's status for a terminated request; it tells the transferor that the call it asked
  // for was given up.
  if (ccb->referred_by_set) {
    send_notify_feature(ccb, sip_sm_get_blind_xfereror_ccb_by_gsm_id(ccb->gsm_id), 2, 0, 487);
  }
  if (event) {
    // On expiry call control has not asked for anything yet, so it is sent a release with the
    // no-answer cause. Otherwise it began the disconnect itself and only needs the completion.
    if (event->type == E_SIP_INV_EXPIRES_TIMER) {
      sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NO_USER_ANS, nullptr);
    } else {
      sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
    }
  }
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}
