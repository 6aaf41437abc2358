// The request senders of a call CCB.

#include "sipstack/sipstack/ccsip_request_senders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_route.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/ccsip_utils.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// The default text of abandon(). Any text given in its place needs exactly one %s as well, because
// abandon() supplies the sender's name as the only argument.
const char kBuildFailed[] = "TOVAK-BUILD_FLAG: %s: Error: Build flag is not successful. Will not send message.\n";

// The value starts at 0, so a setting that config_get_value leaves unwritten reads as 0. Callers
// give 0 its own meaning where it matters, as with Max-Forwards, where 0 becomes 70.
int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

void log_sending(const char* fname, const char* what) {
  if (SipDebugState) buginf("TOVAK-MSG_SEND_REQ: %s: Sending %s...\n", fname, what);
}

// Frees the message and takes the method's slot out again.
int abandon(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int method, const char* fname, const char* text = kBuildFailed) {
  err_msg(text, fname);
  // The message is gone after this call, so a sender must return at once or stay off the pointer.
  // The fixed result 0 lets senders fail with a single return statement.
  httpish_msg_free(message);
  clean_method_request_trx(ccb, method, TRUE);
  return 0;
}

// Null and empty strings both count as absent, so an optional header is requested only when there
// is something to put in it.
bool has_text(string_t text) { return text && text[0]; }

// The result is dropped on purpose of the flow: the request goes on to be sent whether or not
// credentials could be produced for it.
void add_challenge_authorization(sip_ccb_rec_t* ccb, sip_message_rec_t* message, const char* method) {
  int result = 0;
  sipSPIGenerateGenAuthorizationResponse(ccb, message, &result, method);
}

}  // namespace

// Opens a call. It first borrows transfer data from the call that shares the gsm_id, then settles
// To and a From with a new tag, and only then builds the message, because the build works from the
// CCB fields set here. The early returns come before any message exists, so they have nothing to
// free.
int sipSPISendInvite(sip_ccb_rec_t* ccb, int kind, boolean initial_invite) {
  static const char fname[] = "sipSPISendInvite";
  if (!ccb) return 0;
  log_sending(fname, "INVITE");
  if (sip_ccb_rec_t* target = sip_sm_get_target_call_by_gsm_id(ccb->gsm_id)) {
    // The target must be a different CCB: with the same one, the free below would destroy the
    // string that is about to be duplicated. Each CCB ends up with its own copy, so either can
    // free its credentials independently.
    if (target != ccb && target->refer_proxy_auth) {
      zpr_free(ccb->refer_proxy_auth);
      ccb->refer_proxy_auth = zpr_strdup(target->refer_proxy_auth);
    }
    // Referred-By always follows the target for this kind, but the Replaces text is taken over
    // only while the target's pending feature is 9, the same value under which sipSPISendRefer
    // builds a Replaces parameter.
    if (kind == SIP_INVITE_TYPE_REPLACES && target != ccb) {
      ccb->referred_by = STRLIB_UPDATE(ccb->referred_by, target->referred_by);
      if (target->pending_feature == 9) ccb->replaces = STRLIB_UPDATE(ccb->replaces, target->replaces);
    }
  }
  // A Replaces INVITE needs either a Replaces text or a replaces_call mark set earlier. With
  // neither, it is refused here, before the From tag is chosen or a message is created.
  if (kind == SIP_INVITE_TYPE_REPLACES) {
    if (has_text(ccb->replaces)) ccb->replaces_call = 1;
    if (!ccb->replaces_call) {
      err_msg("%s: Error:Replaces INVITE build unsuccessful.\n", fname);
      return 0;
    }
  }
  // A redirected INVITE keeps the To already in the CCB; every other kind has it rewritten from
  // the called number.
  if (kind != SIP_INVITE_TYPE_REDIRECTED) ccb->to = STRLIB_UPDATE(ccb->to, ccb->called_number);

  char host[MAX_IPADDR_STR_LEN];
  int host_type = ZPR_IP_ADDR_IPV4;
  // The host chosen here appears only in the From URI; it does not direct the message. The call's
  // own destination is used for proxy_selection 1 or route_mode 1, otherwise the primary server of
  // the line. The address type is kept because an IPv6 host must stand in square brackets inside a
  // SIP URI.
  if (ccb->proxy_selection == 1 || ccb->route_mode == 1) {
    ipaddr2dotted(host, &ccb->dest_sip_addr);
    host_type = static_cast<int>(ccb->dest_sip_addr.type);
  } else {
    host_type = sipTransportGetPrimServerAddress(ccb->dn_line, host);
  }
  bool v6 = host_type == ZPR_IP_ADDR_IPV6;
  std::string from;
  char buffer[600];
  // Only the lowest bit blocks the caller's identity: a setting of 3 blocks it, a setting of 2
  // does not. With route_mode 1 the real name is sent whatever the setting.
  if ((config_int(CFGID_callerIdBlocking) & 1) && ccb->route_mode != 1) {
    snprintf(buffer, sizeof(buffer), v6 ? "\"%s\" <sip:%s@[%s]>" : "\"%s\" <sip:%s@%s>", "Anonymous", "Anonymous", host);
    from = buffer;
  } else {
    char display[128];
    sip_config_get_display_name(ccb->dn_line, display, sizeof(display));
    char escaped_display[256];
    // The display name and the user part need different escaping. The first sits inside a quoted
    // string, where a bare quote would end it early; the second sits inside a URI, where reserved
    // characters would change how it is parsed.
    sippmh_converQuotedStrToEscStr(display, static_cast<int>(strlen(display)), escaped_display,
                                   sizeof(escaped_display), TRUE);
    char name[128];
    config_get_line_string(CFGID_LINE_Name, name, ccb->dn_line, sizeof(name));
    char escaped_name[256];
    sippmh_convertURLCharToEscChar(name, static_cast<int>(strlen(name)), escaped_name, sizeof(escaped_name), TRUE);
    snprintf(buffer, sizeof(buffer), v6 ? "\"%s\" <sip:%s@[%s]>" : "\"%s\" <sip:%s@%s>", escaped_display, escaped_name,
             host);
    from = buffer;
  }
  char tag[MAX_SIP_TAG_LENGTH];
  // A tag reserved for the line beforehand takes precedence over a new one. It is copied out
  // before it is released, since the pointer is not to be used after that.
  if (char* preallocated = ccsip_find_preallocated_sip_local_tag(ccb->dn_line)) {
    sstrncpy(tag, preallocated, sizeof(tag));
    ccsip_free_preallocated_sip_local_tag(ccb->dn_line);
  } else {
    sip_util_make_tag(tag);
  }
  from += ";tag=";
  from += tag;
  if (from.size() > 511) from.resize(511);
  ccb->from = STRLIB_UPDATE(ccb->from, from.c_str());
  // The tag is also kept apart from the From text, so that other code can name the dialog without
  // parsing the header. sipSPISendRefer reads it this way when it fills in a Replaces parameter.
  ccb->from_tag = STRLIB_UPDATE(ccb->from_tag, tag);

  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_DIVERSION_BIT | SIP_HEADER_EXPIRES_BIT | SIP_HEADER_ACCEPT_BIT |
                   SIP_HEADER_ALLOW_BIT | SIP_HEADER_REQUIRE_BIT | SIP_HEADER_SUPPORTED_BIT |
                   SIP_HEADER_ALLOW_EVENTS_BIT | SIP_HEADER_CONTENT_TYPE_BIT | SIP_HEADER_RECV_INFO_BIT;
  if (sipSPISetRPID(ccb, TRUE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  if (ccb->authorization) flags |= SIP_HEADER_AUTHENTICATION_BIT;
  if (ccsip_mlpp_enabled()) flags |= SIP_HEADER_RESOURCE_PRIORITY_BIT;
  if (ccb->refer_proxy_auth) flags |= SIP_HEADER_REFER_PROXY_AUTH_BIT;
  if (has_text(ccb->referred_by)) flags |= SIP_HEADER_REFERRED_BY_BIT;
  if (has_text(ccb->requested_by)) flags |= SIP_HEADER_REQUESTED_BY_BIT;
  // Having a Replaces text is not enough. The header also needs replaces_call or the join flag, so
  // a text left in the CCB does not turn an ordinary INVITE into a replacing one.
  if (has_text(ccb->replaces) && (ccb->replaces_call || (ccb->flags & FLAGS_REPLACES_JOIN))) {
    flags |= SIP_HEADER_REPLACES_BIT;
  }
  if (ccb->send_call_info) flags |= SIP_HEADER_CALL_INFO_BIT;
  if (ccb->join_info) flags |= SIP_HEADER_JOIN_INFO_BIT;
  // Without a body there is no type to state, so Content-Type gives way to a Content-Length
  // header. sipSPISendInviteMidCall makes the same exchange.
  if (ccb->local_msg_body.num_parts == 0) {
    flags &= ~SIP_HEADER_CONTENT_TYPE_BIT;
    flags |= SIP_HEADER_CONTENT_LENGTH_BIT;
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateRequest(ccb, flags, 0, sipMethodInvite, message, initial_invite, 0)) {
    return abandon(ccb, message, sipMethodInvite, fname, "%s: Error: INVITE message build unsuccessful.\n");
  }
  // Recorded only after a successful build, so a failed attempt leaves the URI of the previous
  // request in place.
  ccb->sent_req_uri = STRLIB_UPDATE(ccb->sent_req_uri, ccb->req_uri);
  // A redirect contact may carry headers inside its URI, and these become real headers of the new
  // INVITE: sip:200@host?X=1 adds the header X with the value 1. Only the first contact is read,
  // entries without a name or value are skipped, and a header that cannot be added does not stop
  // the INVITE.
  if (kind == SIP_INVITE_TYPE_REDIRECTED && ccb->redirect_contacts && ccb->redirect_contacts->num_locations > 0) {
    const sip_location_hdr_rec_t* first = ccb->redirect_contacts->locations[0];
    if (first && first->genUrl && first->genUrl->schema == URL_TYPE_SIP) {
      const sip_sipurl_rec_t& sip = first->genUrl->u.sip;
      for (int i = 0; i < sip.num_headers; ++i) {
        if (sip.headers[i].name && sip.headers[i].value) {
          httpish_msg_add_text_header(message, sip.headers[i].name, sip.headers[i].value);
        }
      }
    }
  }
  ccb->retx_counter = 0;
  return SendRequest(ccb, message, sipMethodInvite, FALSE, TRUE, TRUE);
}

// Sends an INVITE within an existing call. It leaves To, From and their tags as the CCB holds
// them, unlike sipSPISendInvite, because a new tag would no longer match the dialog.
int sipSPISendInviteMidCall(sip_ccb_rec_t* ccb, boolean with_expires) {
  static const char fname[] = "sipSPISendInviteMidCall";
  if (!ccb) return 0;
  log_sending(fname, "INVITE");
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT | SIP_HEADER_ACCEPT_BIT | SIP_HEADER_ALLOW_BIT |
                   SIP_HEADER_REQUIRE_BIT | SIP_HEADER_SUPPORTED_BIT | SIP_HEADER_ALLOW_EVENTS_BIT |
                   SIP_HEADER_CONTENT_TYPE_BIT | SIP_HEADER_RECV_INFO_BIT;
  // These states mean that an INVITE is already under way, so this one repeats it. The state
  // decides how credentials get in: a repeat asks for the authorization stored in the CCB through
  // the header flag, while a first attempt goes through add_challenge_authorization after the
  // build. The two ways exclude each other.
  bool sent_state = ccb->state == SIP_STATE_SENT_INVITE || ccb->state == SIP_STATE_SENT_MIDCALL_INVITE;
  if (ccsip_mlpp_enabled()) flags |= SIP_HEADER_RESOURCE_PRIORITY_BIT;
  if (ccb->authorization && sent_state) flags |= SIP_HEADER_AUTHENTICATION_BIT;
  if (ccb->state == SIP_STATE_SENT_INVITE && ccb->join_info) flags |= SIP_HEADER_JOIN_INFO_BIT;
  if (has_text(ccb->replaces)) flags |= SIP_HEADER_REPLACES_BIT;
  if (has_text(ccb->referred_by)) flags |= SIP_HEADER_REFERRED_BY_BIT;
  if (with_expires) flags |= SIP_HEADER_EXPIRES_BIT;
  if (sipSPISetRPID(ccb, TRUE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  if (ccb->send_call_info) flags |= SIP_HEADER_CALL_INFO_BIT;
  if (ccb->local_msg_body.num_parts == 0) {
    flags &= ~SIP_HEADER_CONTENT_TYPE_BIT;
    flags |= SIP_HEADER_CONTENT_LENGTH_BIT;
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateRequest(ccb, flags, 0, sipMethodInvite, message, FALSE, 0)) {
    return abandon(ccb, message, sipMethodInvite, fname, "%s: Error: INVITE message build unsuccessful.\n");
  }
  sipSPIAddCallStats(ccb, message);
  if (!sent_state) add_challenge_authorization(ccb, message, "INVITE");
  // The value 2 matches neither test made elsewhere in these senders. For example,
  // sipSPISendFailureResponseAck uses the outbound proxy only for proxy_selection 0, so after this
  // line its ACK goes to dest_sip_addr. The change is made after the build and before the send.
  if (ccb->auth_state == 0) ccb->proxy_selection = 2;
  ccb->sent_req_uri = STRLIB_UPDATE(ccb->sent_req_uri, ccb->req_uri);
  ccb->retx_counter = 0;
  return SendRequest(ccb, message, sipMethodInvite, TRUE, TRUE, TRUE);
}

// Acknowledges an INVITE under the INVITE's own CSeq number, as SIP requires. The number comes
// from the response if there is one, otherwise from the INVITE's transaction slot. If no number
// can be found, the function returns early and the slot stays; past that point the slot is removed
// whether or not the ACK went out.
int sipSPISendAck(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  static const char fname[] = "sipSPISendAck";
  if (!ccb) return 0;
  log_sending(fname, "ACK");
  uint32_t cseq = 0;
  if (response) {
    const char* value = httpish_msg_get_cached_header_val(response, CACHED_CSEQ);
    if (!value) {
      err_msg("%s: Error: Unable to obtain response CSeq header.\n", fname);
      return 0;
    }
    sip_cseq_hdr_rec_t* parsed = sippmh_parse_cseq(value);
    if (!parsed) {
      err_msg("%s: Error: Unable to parse response CSeq header.\n", fname);
      return 0;
    }
    cseq = parsed->number;
    // The number has been copied, so the parsed header can go.
    zpr_free(parsed);
  } else {
    int16_t slot = get_method_request_trx_index(ccb, sipMethodInvite, TRUE);
    if (slot < 0) return 0;
    cseq = ccb->sent_trx[slot].cseq_number;
  }
  uint32_t flags = SIP_HEADER_ROUTE_BIT | SIP_HEADER_CONTENT_LENGTH_BIT | SIP_HEADER_RECV_INFO_BIT;
  if (ccb->authorization) flags |= SIP_HEADER_AUTHENTICATION_BIT;
  if (sipSPISetRPID(ccb, TRUE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  sip_message_rec_t* message = httpish_msg_create();
  int result = 0;
  if (!CreateRequest(ccb, flags, 0, sipMethodAck, message, FALSE, cseq)) {
    // abandon() does not fit here, since it would clear a slot for ACK. The slot that has to go is
    // the INVITE's, and the shared cleanup below handles it for success and failure alike.
    err_msg(kBuildFailed, fname);
    httpish_msg_free(message);
  } else {
    result = SendRequest(ccb, message, sipMethodAck, FALSE, FALSE, FALSE);
  }
  clean_method_request_trx(ccb, sipMethodInvite, TRUE);
  return result;
}

// Writes the ACK header by header instead of through CreateRequest, because it must also work when
// the call's CCB no longer supplies the data. With a live CCB, the branch, address and URI come
// from the call; with from_history set, or without a CCB, they come from the call history entry.
int sipSPISendFailureResponseAck(sip_ccb_rec_t* ccb, sip_message_rec_t* response, boolean from_history,
                                 int history_index) {
  static const char fname[] = "sipSPISendFailureResponseAck";
  if (!response) return 0;
  int line = 1;
  char branch[128] = "";
  zpr_ip_addr_t address = ip_addr_invalid;
  uint16_t port = 0;
  std::string request_uri;
  if (!from_history && ccb) {
    line = ccb->dn_line;
    // The ACK for a failure response belongs to the INVITE's transaction and must repeat its Via
    // branch. The branch is read here because the slot holding it is cleared further down.
    int16_t slot = get_method_request_trx_index(ccb, sipMethodInvite, TRUE);
    if (slot >= 0 && ccb->sent_trx[slot].text) sstrncpy(branch, ccb->sent_trx[slot].text, sizeof(branch));
    // The outbound proxy is used only when its address is valid, proxy_selection is 0, route_mode
    // is not 1 and this is not the backup registration CCB. An outbound port of 0 falls back to
    // the configured proxy port. In all other cases the ACK goes to the call's own destination.
    if (util_check_if_ip_valid(&ccb->outbound_addr) && ccb->proxy_selection == 0 && ccb->route_mode != 1 &&
        ccb->index != REG_BACKUP_CCB) {
      address = ccb->outbound_addr;
      port = ccb->outbound_port ? static_cast<uint16_t>(ccb->outbound_port)
                                : static_cast<uint16_t>(config_int(CFGID_outboundProxyPort));
    } else {
      address = ccb->dest_sip_addr;
      port = static_cast<uint16_t>(ccb->dest_sip_port);
    }
  } else if (history_index >= 0 && history_index < MAX_CALL_CCBS) {
    // This entry is what sipSPISendBye and sipSPISendCancel leave behind; both store the request
    // URI that is read here. An index out of range skips the block, leaving the address invalid
    // and the URI and branch empty.
    const sip_call_history_t& history = gCallHistory[history_index];
    address = history.last_bye_dest_ipaddr;
    port = history.last_bye_dest_port;
    request_uri = history.last_route_request_uri;
    sstrncpy(branch, history.last_bye_branch, sizeof(branch));
  }
  uint32_t cseq = 0;
  int cseq_method = 0;
  if (!httpish_msg_get_cached_header_val(response, CACHED_CSEQ)) {
    err_msg("%s: Error: Unable to obtain request's CSeq header.\n", fname);
    return 0;
  }
  if (sipGetMessageCSeq(response, &cseq, &cseq_method) != 0) {
    err_msg("%s: Error: Unable to parse request's CSeq header.\n", fname);
    return 0;
  }
  int code = 0;
  sipGetResponseCode(response, &code);
  if (!from_history && ccb) {
    // sipSPIGenRequestURI writes its result into the CCB, so req_uri serves as scratch space: the
    // old value is saved, the ACK's URI is copied out, and the old value is put back for later
    // users of the CCB.
    char saved[MAX_SIP_URL_LENGTH];
    sstrncpy(saved, ccb->req_uri, sizeof(saved));
    sipSPIGenRequestURI(ccb, sipMethodAck, FALSE);
    request_uri = ccb->req_uri;
    sstrncpy(ccb->req_uri, saved, sizeof(ccb->req_uri));
    // The slot can go now that its branch has been copied.
    clean_method_request_trx(ccb, sipMethodInvite, TRUE);
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) return 0;
  const char* transport = sipTransportGetTransportType(line, TRUE, ccb);
  zpr_ip_addr_t local;
  // With NAT enabled, the Via names the configured NAT address instead of the device's own.
  if (config_int(CFGID_natEnable)) sip_config_get_nat_ipaddr(&local);
  else sip_config_get_net_device_ipaddr(&local);
  char dotted[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(dotted, &local);
  char via[256];
  snprintf(via, sizeof(via), "SIP/2.0/%s %s:%d;%s=%s", transport ? transport : "UDP", dotted,
           sipTransportGetListenPort(line, ccb), "branch", branch);
  const char* call_id = httpish_msg_get_cached_header_val(response, CACHED_CALL_ID);
  int max_forwards = config_int(CFGID_MaxRedirects);
  // From, To and Call-ID are repeated from the response, so the To keeps the tag added by the
  // answering side. The CSeq keeps its number but changes method: a response with 102 INVITE is
  // acknowledged with 102 ACK. The chain stops at the first header that fails, and the message is
  // then freed below.
  bool ok = httpish_msg_add_reqline(message, "ACK", request_uri.c_str(), SIP_VERSION) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Via", via) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "From", httpish_msg_get_cached_header_val(response, CACHED_FROM)) ==
                HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "To", httpish_msg_get_cached_header_val(response, CACHED_TO)) ==
                HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Call-ID", call_id) == HSTATUS_SUCCESS &&
            httpish_msg_add_int_header(message, "Max-Forwards", max_forwards ? max_forwards : 70) == HSTATUS_SUCCESS &&
            sipAddDateHeader(message) == 0 && sippmh_add_cseq(message, "ACK", cseq) == 0;
  if (ok && ccb) sipSPIAddRouteHeaders(message, ccb, nullptr, 0);  // a missing route does not stop the ACK
  ok = ok && httpish_msg_add_int_header(message, "Content-Length", 0) == HSTATUS_SUCCESS;
  if (!ok) {
    err_msg(kBuildFailed, fname);
    httpish_msg_free(message);
    return 0;
  }
  int coupled = -1;
  // The ACK is stored with the Call-ID, CSeq and response code it answers, under an index that is
  // passed on to the transport. The store is skipped only for history index 255 on a live call,
  // and coupled then stays at -1.
  if (history_index == 255 && !from_history) {
    if (SipDebugMessage) buginf("%s: INFO: Skipping store for this Ack\n", fname);
  } else {
    coupled = sipRelDevCoupledMessageStore(message, call_id ? call_id : "", cseq, static_cast<uint32_t>(cseq_method),
                                           TRUE, static_cast<uint32_t>(code), &address, port, FALSE);
  }
  if (sipTransportCreateSendMessage(nullptr, message, sipMethodAck, &address, port, FALSE, TRUE, 0, nullptr, coupled) !=
      0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipTransportChannelCreateSend()");
  }
  return 0;
}

// Ends a call, or the particular dialog described by a response if one is given. In the second
// case the CCB's routing and identity fields are exchanged for those of the response while the BYE
// is built and sent, then restored. The function owns the also string and frees it on every path,
// so the caller must pass heap memory and not use it again.
void sipSPISendBye(sip_ccb_rec_t* ccb, char* also, sip_message_rec_t* response) {
  static const char fname[] = "sipSPISendBye";
  if (!ccb) {
    zpr_free(also);
    return;
  }
  log_sending(fname, "BYE");
  sip_contact_hdr_rec_t* kept_contact = nullptr;
  sip_record_route_hdr_rec_t* kept_route = nullptr;
  string_t kept_to = nullptr;
  string_t kept_from = nullptr;
  if (response) {
    // Contact and Record-Route are set aside as plain pointers, since the CCB fields are
    // overwritten without freeing. To and From need a copy of their own, because STRLIB_UPDATE
    // replaces the strings they refer to.
    kept_contact = ccb->contact_info;
    kept_route = ccb->record_route_info;
    kept_to = strlib_copy(ccb->to);
    kept_from = strlib_copy(ccb->from);
    const char* contact = httpish_msg_get_cached_header_val(response, CACHED_CONTACT);
    const char* record_route = httpish_msg_get_cached_header_val(response, CACHED_RECORD_ROUTE);
    // A header missing from the response leaves null here, not the call's old value, so the BYE is
    // never routed by a mix of two dialogs. To and From, in contrast, keep the call's text when
    // the response has none.
    ccb->contact_info = contact ? sippmh_parse_contact(contact) : nullptr;
    ccb->record_route_info = record_route ? sippmh_parse_record_route(record_route) : nullptr;
    if (const char* to = httpish_msg_get_cached_header_val(response, CACHED_TO)) ccb->to = STRLIB_UPDATE(ccb->to, to);
    if (const char* from = httpish_msg_get_cached_header_val(response, CACHED_FROM)) {
      ccb->from = STRLIB_UPDATE(ccb->from, from);
    }
  }
  sip_message_rec_t* message = httpish_msg_create();
  char route[MAX_SIP_URL_LENGTH] = "";
  bool ok = CreateRequest(ccb, SIP_HEADER_CONTENT_LENGTH_BIT, 0, sipMethodBye, message, FALSE, 0) != 0;
  if (ok) {
    sipSPIAddCallStats(ccb, message);
    if (also && also[0]) ok = httpish_msg_add_text_header(message, "Also", also) == HSTATUS_SUCCESS;
    // Unlike in the failure ACK, a route that cannot be added stops the BYE. The route text is
    // also collected for the history entry below.
    if (ok) ok = sipSPIAddRouteHeaders(message, ccb, route, sizeof(route)) == 1;
    if (ok) add_challenge_authorization(ccb, message, "BYE");
    if (ok && ccb->preempted) ok = httpish_msg_add_text_header(message, "Reason", SIP_REASON_PREEMPTION) == HSTATUS_SUCCESS;
  }
  if (!ok) {
    abandon(ccb, message, sipMethodBye, fname);
  } else {
    ccb->retx_counter = 0;
    SendRequest(ccb, message, sipMethodBye, FALSE, TRUE, FALSE);
    // The history has entries only for call CCBs, hence the index check. It outlives the call's
    // use of the CCB, so that a late failure response can still be acknowledged from it.
    if (ccb->index < MAX_CALL_CCBS) {
      sip_call_history_t& history = gCallHistory[ccb->index];
      sstrncpy(history.last_bye_also_string, also ? also : "", sizeof(history.last_bye_also_string));
      sstrncpy(history.last_route, route, sizeof(history.last_route));
      sstrncpy(history.last_route_request_uri, ccb->req_uri, sizeof(history.last_route_request_uri));
    }
  }
  // Freed only now because the history entry above copies from it.
  zpr_free(also);
  // Runs after a failed build too. The contact and route parsed from the response are freed first,
  // then the call's own values return, so the CCB leaves with the same dialog data it came with.
  if (response) {
    if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
    if (ccb->record_route_info) sippmh_free_record_route(ccb->record_route_info);
    ccb->contact_info = kept_contact;
    ccb->record_route_info = kept_route;
    strlib_free(ccb->to);
    strlib_free(ccb->from);
    ccb->to = kept_to;
    ccb->from = kept_from;
  }
}

void sipSPISendCancel(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sipSPISendCancel";
  if (!ccb) return;
  log_sending(fname, "CANCEL");
  // The CANCEL's To is the INVITE's, without the tag a provisional answer may have added.
  string_t kept_to = strlib_copy(ccb->to);
  // For example, <sip:200@host>;tag=abc is cut to <sip:200@host>. A To without a closing bracket
  // is left as it is.
  if (const char* close = ccb->to ? strchr(ccb->to, '>') : nullptr) {
    std::string cut(ccb->to, static_cast<size_t>(close - ccb->to) + 1);
    ccb->to = STRLIB_UPDATE(ccb->to, cut.c_str());
  }
  ccb->auth_state = 0;
  sip_message_rec_t* message = httpish_msg_create();
  bool ok = CreateRequest(ccb, SIP_HEADER_CONTENT_LENGTH_BIT, 0, sipMethodCancel, message, FALSE, 0) != 0;
  // The tagged To returns straight after the build and before its result is looked at, so the
  // dialog keeps its tag on the failure path as well.
  strlib_free(ccb->to);
  ccb->to = kept_to;
  if (ok) {
    add_challenge_authorization(ccb, message, "CANCEL");
    if (ccb->index < MAX_CALL_CCBS) {
      sstrncpy(gCallHistory[ccb->index].last_route_request_uri, ccb->req_uri,
               sizeof(gCallHistory[ccb->index].last_route_request_uri));
    }
    if (ccb->preempted) ok = httpish_msg_add_text_header(message, "Reason", SIP_REASON_PREEMPTION) == HSTATUS_SUCCESS;
  }
  if (!ok) {
    abandon(ccb, message, sipMethodCancel, fname);
    return;
  }
  ccb->retx_counter = 0;
  // The result is not returned to the caller, so a CANCEL that could not be sent has its slot
  // removed here.
  if (!SendRequest(ccb, message, sipMethodCancel, FALSE, TRUE, FALSE)) clean_method_request_trx(ccb, sipMethodCancel, TRUE);
}

int sipSPISendUpdate(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sipSPISendUpdate";
  if (!ccb) return 0;
  log_sending(fname, "UPDATE");
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT | SIP_HEADER_ALLOW_BIT;
  // Exactly one of the two is requested: the body's type when there are parts to send, otherwise
  // an explicit length.
  flags |= ccb->local_msg_body.num_parts ? SIP_HEADER_CONTENT_TYPE_BIT : SIP_HEADER_CONTENT_LENGTH_BIT;
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateRequest(ccb, flags, 0, sipMethodUpdate, message, FALSE, 0)) {
    return abandon(ccb, message, sipMethodUpdate, fname, "%s: Error: UPDATE message build unsuccessful.\n");
  }
  ccb->retx_counter = 0;
  return SendRequest(ccb, message, sipMethodUpdate, TRUE, TRUE, FALSE);
}

// Sends an INFO in the call's dialog without tracking it afterwards. Package, content type and
// body may each be null: a null package gives an empty Info-Package header, a null type gives
// application/unknown, and a null body adds none.
int sipSPISendInfo(sip_ccb_rec_t* ccb, const char* package, const char* content_type, const char* body) {
  static const char fname[] = "sipSPISendInfo";
  if (!ccb) return 0;
  log_sending(fname, "INFO");
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateRequest(ccb, SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT, 0, sipMethodInfo, message, FALSE, 0)) {
    return abandon(ccb, message, sipMethodInfo, fname);
  }
  // Compares just the 29 characters of the type name, ignoring case, so parameters after it do not
  // prevent a match. Media control is the one type sent without an Info-Package header.
  bool media_control = content_type && zpr_strncasecmp(content_type, "application/media_control+xml", 29) == 0;
  bool ok = true;
  if (!media_control) ok = httpish_msg_add_text_header(message, "Info-Package", package ? package : "") == HSTATUS_SUCCESS;
  if (ok && body) {
    // The message takes over the copy once it has been added as a body, so it is freed here only
    // when adding fails. The caller's string is left alone.
    char* copy = zpr_strdup(body);
    if (!copy) {
      err_msg("TOVAK-MEM: %s: Error: malloc failed\n", fname);
      ok = false;
    } else if (httpish_msg_add_body(message, copy, static_cast<int32_t>(strlen(copy)),
                                    content_type ? content_type : "application/unknown",
                                    SIP_CONTENT_DISPOSITION_SESSION, 1, nullptr) != HSTATUS_SUCCESS) {
      zpr_free(copy);
      ok = false;
    }
  }
  if (!ok) return abandon(ccb, message, sipMethodInfo, fname);
  int result = SendRequest(ccb, message, sipMethodInfo, TRUE, FALSE, FALSE);
  // The slot is released straight after sending, unlike for UPDATE or NOTIFY, so an INFO does not
  // hold a transaction open while waiting for its answer.
  clean_method_request_trx(ccb, sipMethodInfo, TRUE);
  return result;
}

// Reports the progress of a transfer to the party that asked for it, with the given status code as
// a message/sipfrag body. The slot of an earlier NOTIFY is cleared first, so a new one can follow
// before the last was answered.
int sipSPISendNotify(sip_ccb_rec_t* ccb, int code) {
  static const char fname[] = "sipSPISendNotify";
  if (!ccb) return 0;
  log_sending(fname, "NOTIFY");
  clean_method_request_trx(ccb, sipMethodNotify, TRUE);
  // Codes from 200 up are final: 180 keeps the transfer's credentials, while 200 or 486 drops
  // them, both here and in the call being replaced. Clearing the pointers prevents a second free
  // later.
  if (code >= 200) {
    zpr_free(ccb->refer_proxy_auth);
    ccb->refer_proxy_auth = nullptr;
    if (sip_ccb_rec_t* replaced = sip_sm_get_ccb_by_callid(ccb->replaces)) {
      zpr_free(replaced->refer_proxy_auth);
      replaced->refer_proxy_auth = nullptr;
    }
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateRequest(ccb, SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT, 0, sipMethodNotify, message, FALSE, 0)) {
    return abandon(ccb, message, sipMethodNotify, fname);
  }
  char state[64];
  // The subscription state follows the flag, not the code. A caller that wants this NOTIFY to end
  // the subscription must therefore set the flag before calling.
  if (ccb->flags & FLAGS_XFER_NOTIFY_SENT) {
    snprintf(state, sizeof(state), "terminated; reason=noresource");
  } else {
    snprintf(state, sizeof(state), "active; expires=%d", config_int(CFGID_timerInviteExpires));
  }
  bool ok = httpish_msg_add_text_header(message, "Event", "refer") == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Subscription-State", state) == HSTATUS_SUCCESS;
  if (ok) add_challenge_authorization(ccb, message, "NOTIFY");
  if (ok) {
    char body[128];
    snprintf(body, sizeof(body), "%s %d %s\r\n", SIP_VERSION, code, get_sip_error_string(code));
    char* copy = zpr_strdup(body);
    ok = copy && httpish_msg_add_body(message, copy, static_cast<int32_t>(strlen(copy)), "message/sipfrag",
                                      SIP_CONTENT_DISPOSITION_SESSION, 1, nullptr) == HSTATUS_SUCCESS;
    if (!ok) zpr_free(copy);
  }
  if (!ok) return abandon(ccb, message, sipMethodNotify, fname);
  ccb->retx_counter = 0;
  return SendRequest(ccb, message, sipMethodNotify, FALSE, TRUE, FALSE);
}

// Asks the far end to contact the target in text. The target may be a full URI, a bare number or,
// for a transfer to another existing call, a URI extended with that call's dialog.
int sipSPISendRefer(sip_ccb_rec_t* ccb, const char* text) {
  static const char fname[] = "sipSPISendRefer";
  if (!ccb) return 0;
  log_sending(fname, "REFER");
  bool referred_by = sipSPIGenerateReferredByHeader(ccb) != 0;
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT;
  if (sipSPISetRPID(ccb, TRUE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  // The 44 characters reach up to and including the closing bracket, so only the complete URN
  // matches.
  bool token = text && strncmp(text, "<urn:X-kestrava-remotecc:token-registration>", 44) == 0;
  if (token) {
    // This request does not belong to the call's dialog, so it gets a Call-ID of its own. That has
    // to happen before CreateRequest builds the message from the CCB.
    ccb->sip_call_id[0] = '\0';
    sip_util_get_new_call_id(ccb);
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateRequest(ccb, flags, 0, sipMethodRefer, message, FALSE, 0)) return abandon(ccb, message, sipMethodRefer, fname);
  add_challenge_authorization(ccb, message, "REFER");
  std::string refer_to;
  char buffer[1024];
  const char* call_id = nullptr;
  const char* to_tag = nullptr;
  const char* from_tag = nullptr;
  // The other call is looked up among the local CCBs first and then in the dialog manager, which
  // covers a dialog without a CCB here. The three pointers are borrowed from whichever record was
  // found and are used only within this function.
  if (ccb->pending_feature == 9) {
    if (sip_ccb_rec_t* other = sip_sm_get_ccb_by_target_call_id(ccb->con_call_id); other && other != ccb) {
      call_id = other->sip_call_id;
      to_tag = other->to_tag;
      from_tag = other->from_tag;
    } else {
      sip_dm_get_remote_dialog(ccb->con_call_id, &call_id, &from_tag, &to_tag);
    }
  }
  if (call_id && text) {
    std::string escaped;
    // The Call-ID is about to become part of a URI, where a bare @ would be misread, so abc@host
    // becomes abc%40host.
    for (const char* cursor = call_id; *cursor; ++cursor) {
      if (*cursor == '@') escaped += "%40";
      else escaped += *cursor;
    }
    std::string target = text;
    // Removes a display name and brackets, leaving only the URI, because the format below adds its
    // own brackets.
    size_t open = target.find('<');
    size_t close = target.find('>');
    if (open != std::string::npos && close != std::string::npos && close > open) target = target.substr(open + 1, close - open - 1);
    // With target sip:200@host, Call-ID abc@host and tags t1 and f1, this gives
    // <sip:200@host?Replaces=abc%40host%3Bto-tag%3Dt1%3Bfrom-tag%3Df1>. The semicolons and equals
    // signs inside the value are escaped so that they stay part of Replaces and do not split the
    // URI.
    snprintf(buffer, sizeof(buffer),
             strncmp(target.c_str(), "sip:", 4) == 0 ? "<%s%c%s%c%s%%3B%s%%3D%s%%3B%s%%3D%s>"
                                                     : "<sip:%s%c%s%c%s%%3B%s%%3D%s%%3B%s%%3D%s>",
             target.c_str(), '?', "Replaces", '=', escaped.c_str(), "to-tag", to_tag ? to_tag : "", "from-tag",
             from_tag ? from_tag : "");
    refer_to = buffer;
  } else if (text) {
    if (strncmp(text, "<sip:", 5) == 0 || strncmp(text, "sip:", 4) == 0 || strncmp(text, "<urn:", 5) == 0) {
      refer_to = text;
      // Asks the receiver not to set up the subscription that a REFER normally creates, so no
      // progress NOTIFY is expected.
      if (token) httpish_msg_add_text_header(message, "Require", "norefersub");
    } else {
      // A bare 200 becomes sip:200, while 200;x=1 becomes <sip:200;x=1>. Without the brackets, the
      // parameter would be read as belonging to the Refer-To header instead of the URI.
      snprintf(buffer, sizeof(buffer), strchr(text, ';') ? "<sip:%s>" : "sip:%s", text);
      refer_to = buffer;
    }
  }
  if (refer_to.size() > 513) refer_to.resize(513);
  ccb->refer_to = STRLIB_UPDATE(ccb->refer_to, refer_to.c_str());
  // A Referred-By that could not be generated at the start takes effect only here: the finished
  // message is then abandoned and not sent.
  bool ok = referred_by && httpish_msg_add_text_header(message, "Refer-To", refer_to.c_str()) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Referred-By", ccb->referred_by) == HSTATUS_SUCCESS &&
            httpish_msg_add_int_header(message, "Content-Length", 0) == HSTATUS_SUCCESS;
  if (!ok) return abandon(ccb, message, sipMethodRefer, fname);
  ccb->retx_counter = 0;
  return SendRequest(ccb, message, sipMethodRefer, FALSE, TRUE, FALSE);
}

// Sends the stored bytes of the last message again, unchanged, so the receiver sees the same CSeq
// and branch and can recognise a retransmission. The timer record is indexed by the CCB, hence the
// bounds check, and a record without a buffer counts as nothing to send.
int sipSPISendLastMessage(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sipSPISendLastMessage";
  if (!ccb || ccb->index >= MAX_CCBS) return 0;
  sip_msg_timer_rec_t& record = sipPlatformUISMTimers[ccb->index];
  if (!record.message_buffer || record.message_buffer_len <= 0) return 0;
  zpr_ip_addr_t address = record.ipaddr;
  if (sipTransportSendMessage(ccb, record.message_buffer, static_cast<uint32_t>(record.message_buffer_len),
                              record.message_type, &address, record.port, ccb->index == 0, TRUE, 0, nullptr) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname,
            ccb->index == 0 ? "sipTransportSendMessage()" : "sipTransportChannelSend()");
    return 0;
  }
  return 1;
}

// Hands an ICMP unreachable report over to the SIP task as a message instead of acting on the call
// here. The message carries the CCB's index and not its pointer.
void sip_platform_icmp_unreachable_callback(sip_ccb_rec_t* ccb, const zpr_ip_addr_t* address) {
  static const char fname[] = "sip_platform_icmp_unreachable_callback";
  if (!ccb) return;
  void* buffer = SIPTaskGetBuffer(4);
  if (!buffer) {
    err_msg("%s: Error: get buffer failed.\n", fname);
    return;
  }
  // Widened to 32 bits to fill exactly the four bytes requested above.
  uint32_t index = ccb->index;
  memcpy(buffer, &index, sizeof(index));
  // Once sent, the buffer belongs to the receiver. It is released here only when the send fails,
  // since no one else would then do it.
  if (SIPTaskSendMsg(SIP_ICMP_UNREACHABLE, buffer, 4, const_cast<zpr_ip_addr_t*>(address)) != 0) {
    err_msg("%s: Error: send msg failed.\n", fname);
    zprReleaseBuffer(buffer);
  }
}
