// Authorization values and the authenticated BYE.

#include "sipstack/sipstack/ccsip_authorization.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_route.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// Answers digest challenges: it computes the response from the line's credentials, writes the
// header value and adds it to a request. For ordinary requests the value is kept in the call's
// control block and replaced whenever a stored challenge is answered again. The authenticated BYE
// is built separately, from the response that carried the challenge, for a control block whose
// call has already ended. It first works out the request URI and the address, then obtains the
// authorization for that URI, and only then assembles and sends the message.
const char kBuildFailed[] = "TOVAK-BUILD_FLAG: %s: Error: Build flag is not successful. Will not send message.\n";

// Writes eight hex digits and a terminator, so the buffer needs nine bytes to keep the full value.
void new_cnonce(char* out, size_t size) { snprintf(out, size, "%8.8x", sip_random_u32()); }

}  // namespace

// Sizes above 129 for the user and 32 for the password are cut down to those limits. A null buffer
// or a size of zero skips that credential.
void cred_get_line_credentials(int line, char* user, int user_size, char* password, int password_size) {
  if (user && user_size > 0) config_get_line_string(CFGID_LINE_AuthName, user, line, user_size < 129 ? user_size : 129);
  if (password && password_size > 0) {
    config_get_line_string(CFGID_LINE_Passwd, password, line, password_size < 32 ? password_size : 32);
  }
}

// Returns 1 with a new string in *value that the caller must release with zpr_free, or 0 with
// *value null. A usable challenge may also raise the nonce count and fill the cnonce in ccb.
int sipSPIGenerateAuthorizationResponse(const sip_auth_hdr_rec_t* challenge, const char* uri, const char* method,
                                        const char* user, const char* password, char** value, uint32_t* nonce_count,
                                        sip_ccb_rec_t* ccb) {
  static const char fname[] = "sipSPIGenerateAuthorizationResponse";
  if (value) *value = nullptr;
  if (!challenge || !value) return 0;
  const char* algorithm = challenge->algorithm ? challenge->algorithm : "md5";
  bool sess = zpr_strcasecmp(algorithm, "md5-sess") == 0;
  // Only digest with md5 or md5-sess passes; this runs before the nonce count is touched, so a
  // refused challenge uses up no number.
  if (challenge->scheme != SIP_AUTH_SCHEME_DIGEST || (zpr_strcasecmp(algorithm, "md5") != 0 && !sess)) {
    err_msg("%s: Error: invalid XXX-Authenticate.\n", fname);
    err_msg("  scheme: %d, algorithm: %s.\n", challenge->scheme, algorithm);
    return 0;
  }
  char cnonce[12] = "";
  char nc[12] = "";
  // Without qop the older digest form applies, and nc and cnonce stay empty unless the algorithm
  // is md5-sess.
  bool with_qop = challenge->qop && challenge->qop[0];
  if (sess || with_qop) {
    // With md5-sess the cnonce is part of the first hash, so one value is made per control block
    // and used again. In the other cases each response gets a fresh one.
    if (sess && ccb) {
      if (!ccb->cnonce[0]) new_cnonce(ccb->cnonce, sizeof(ccb->cnonce));
      sstrncpy(cnonce, ccb->cnonce, sizeof(cnonce));
    } else {
      new_cnonce(cnonce, sizeof(cnonce));
    }
    // Raised before use: a stored 0 goes out as 00000001 and a stored 9 as 0000000a. Without a
    // counter the value is 1.
    uint32_t count = nonce_count ? ++*nonce_count : 1;
    snprintf(nc, sizeof(nc), "%08x", count);
  }
  HASHHEX ha1;
  DigestCalcHA1(algorithm, user ? user : "", challenge->realm ? challenge->realm : "", password ? password : "",
                challenge->nonce ? challenge->nonce : "", cnonce, ha1);
  HASHHEX entity = "";
  if (with_qop && zpr_strcasecmp(challenge->qop, "auth-int") == 0) {
    // auth-int also covers the message body. The hash of an empty body is the starting value and
    // stays for requests other than INVITE, or when no part has a body.
    DigestString("", entity);
    if (ccb && method && strcmp(method, "INVITE") == 0) {
      for (uint32_t i = 0; i < ccb->local_msg_body.num_parts; ++i) {
        const cc_msg_body_t& part = ccb->local_msg_body.parts[i];
        if (!part.body) continue;
        if (AuthDebug) buginf("TOVAK-%s: %s: entity body= \n", "SIP_MSG", fname);
        // The body comes with a length, while DigestString takes only a C string; the copy
        // supplies the terminator.
        std::string body(part.body, part.body_length);
        DigestString(body.c_str(), entity);
      }
    }
  }
  HASHHEX response;
  // A null qop selects the form without nc and cnonce, in line with the header fields set below.
  DigestCalcResponse(ha1, challenge->nonce ? challenge->nonce : "", nc, cnonce, with_qop ? challenge->qop : nullptr,
                     method ? method : "", uri ? uri : "", entity, response);
  // This hash can stand in for the password when computing responses, so it is cleared as soon as
  // it has been used.
  memset(ha1, 0, sizeof(ha1));
  // Holds only pointers, some into this function's own arrays, so the header text has to be
  // generated before returning.
  sip_author_t author = {};
  author.scheme = SIP_AUTH_SCHEME_DIGEST;
  author.realm = challenge->realm;
  author.user_name = user;
  author.uri = uri;
  author.response = response;
  // Passes on what the challenge said, null included, and not the md5 assumed above for the
  // calculation.
  author.algorithm = challenge->algorithm;
  author.cnonce = cnonce[0] ? cnonce : nullptr;
  author.opaque = challenge->opaque;
  author.qop = with_qop ? challenge->qop : nullptr;
  author.nc_count = nc[0] ? nc : nullptr;
  author.nonce = challenge->nonce;
  *value = sippmh_generate_authorization(&author);
  return *value ? 1 : 0;
}

// Computes a new value only if a challenge is stored in ccb->authen; a value kept from earlier is
// added even without one. Returns 1 when the header went into the message.
int sipSPIGenerateGenAuthorizationResponse(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int* result,
                                           const char* method, const char* uri) {
  if (!ccb || !message) return 0;
  if (ccb->authen) {
    char user[129];
    char password[32];
    cred_get_line_credentials(ccb->dn_line, user, sizeof(user), password, sizeof(password));
    char* value = nullptr;
    if (sipSPIGenerateAuthorizationResponse(ccb->authen, uri ? uri : ccb->req_uri, method, user, password, &value,
                                            &ccb->nonce_count, ccb)) {
      // The old value is released only once a new one exists, so the control block never points at
      // freed text.
      zpr_free(ccb->authorization);
      ccb->authorization = value;
    } else {
      err_msg("%s: Error: Authorization header build unsuccessful\n", "sipSPIGenerateGenAuthorizationResponse");
    }
    memset(password, 0, sizeof(password));
  }
  int added = 0;
  if (ccb->authorization) {
    // A 401 comes from a server and is answered with Authorization; any other code is treated as a
    // proxy's challenge, normally 407.
    added = httpish_msg_add_text_header(message, ccb->auth_code == 401 ? "Authorization" : "Proxy-Authorization",
                                        ccb->authorization) == HSTATUS_SUCCESS
                ? 1
                : 0;
  }
  // Written only while it is still 0, so an outcome recorded earlier by the caller is kept.
  if (result && *result == 0) *result = added;
  return added;
}

// Takes over authorization and releases it on every way out, so the caller must not use it
// afterwards. Returns 1 once the transport has accepted the BYE, otherwise 0.
int sipSPISendByeAuth(sip_message_rec_t* response, char* authorization, int challenge_code,
                      const zpr_ip_addr_t* saved_address, uint16_t saved_port, uint32_t cseq, const char* also,
                      const char* saved_route, const char* saved_request_uri, int ccb_index,
                      const std::function<char*(const char* request_uri)>& authorize) {
  static const char fname[] = "sipSPISendByeAuth";
  if (SipDebugState) buginf("TOVAK-MSG_SEND_REQ: %s: Sending %s...\n", fname, "BYE(Auth)");
  sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(ccb_index);
  // The control block must still be in the state that follows a finished call; in any other state
  // it could be serving something else.
  if (!ccb || ccb->state != SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING || !response) {
    err_msg("%s: Error: ccb %d is not in SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING state.\n", fname, ccb_index);
    zpr_free(authorization);
    return 0;
  }
  if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
  if (ccb->record_route_info) sippmh_free_record_route(ccb->record_route_info);
  // Cleared because both fields are tested and freed again further down; a stale pointer would be
  // freed twice.
  ccb->contact_info = nullptr;
  ccb->record_route_info = nullptr;
  ccb->flags = 0;
  std::string uri;
  // The saved address holds unless a Record-Route or Contact entry supplies a new one through
  // from_location.
  zpr_ip_addr_t address = saved_address ? *saved_address : ip_addr_invalid;
  uint16_t port = saved_port;
  char buffer[MAX_SIP_URL_LENGTH];
  // Sets uri, address and port together from one parsed location, so the request line and the
  // destination come from the same entry.
  auto from_location = [&](const sip_location_hdr_rec_t* location) {
    const sip_sipurl_rec_t& sip = location->genUrl->u.sip;
    // maddr, when present, decides where the packet goes, while the URI below still names the
    // original host.
    const char* host = sip.maddr && sip.maddr[0] ? sip.maddr : sip.host;
    zpr_ip_addr_t found = ip_addr_invalid;
    port = sip.port_given ? sip.port : SIP_DEFAULT_PORT;
    // A port given in the URL leaves only the host to look up. Without one, the server lookup may
    // replace the default port as well.
    int status = sip.port_given ? dnsGetHostByName(host, &found, 100, 1)
                                : sipTransportGetServerAddrPort(host, &found, &port, nullptr);
    if (status == 0) util_ntohl(&address, &found);
    else address = ip_addr_invalid;
    const char* phone = sip.is_phone ? ";user=phone" : "";
    if (sip.user && sip.password) snprintf(buffer, sizeof(buffer), "sip:%s:%s@%s:%d%s", sip.user, sip.password, sip.host, sip.port, phone);
    else if (sip.user) snprintf(buffer, sizeof(buffer), "sip:%s@%s:%d%s", sip.user, sip.host, sip.port, phone);
    else snprintf(buffer, sizeof(buffer), "sip:%s:%d%s", sip.host, sip.port, phone);
    uri = buffer;
  };
  bool route_from_response = false;
  const char* record_route = httpish_msg_get_cached_header_val(response, CACHED_RECORD_ROUTE);
  const char* contact = httpish_msg_get_cached_header_val(response, CACHED_CONTACT);
  sip_record_route_hdr_rec_t* parsed_route = record_route ? sippmh_parse_record_route(record_route) : nullptr;
  sip_contact_hdr_rec_t* parsed_contact = nullptr;
  // The target is chosen in order: Record-Route of the response, then the saved route with its
  // request URI, then Contact, and last the To header.
  if (parsed_route && parsed_route->num_locations > 0) {
    ccb->record_route_info = parsed_route;
    // Proxies put themselves at the top of Record-Route, so in a response the last entry is the
    // one nearest to us and the first hop for the BYE.
    const sip_location_hdr_rec_t* last = parsed_route->locations[parsed_route->num_locations - 1];
    if (!last || !last->genUrl || last->genUrl->schema != URL_TYPE_SIP) {
      err_msg("TOVAK-%s: Error: URL is not SIP.\n", fname);
      sippmh_free_record_route(parsed_route);
      ccb->record_route_info = nullptr;
      zpr_free(authorization);
      return 0;
    }
    from_location(last);
    route_from_response = true;
  } else {
    if (parsed_route) sippmh_free_record_route(parsed_route);
    // Both saved values are needed. The URI is then used unchanged and the message goes to the
    // saved address and port.
    if (saved_route && saved_route[0] && saved_request_uri && saved_request_uri[0]) {
      uri = saved_request_uri;
    } else if (contact && (parsed_contact = sippmh_parse_contact(contact)) && parsed_contact->num_locations > 0 &&
               parsed_contact->locations[0]->genUrl &&
               parsed_contact->locations[0]->genUrl->schema == URL_TYPE_SIP) {
      // Handed to the control block, which releases it in the shared clean-up after the headers
      // are built.
      ccb->contact_info = parsed_contact;
      from_location(parsed_contact->locations[0]);
    } else {
      // A Contact that parsed but cannot be used never reached the control block, so it has to be
      // freed here.
      if (parsed_contact) sippmh_free_contact(parsed_contact);
      const char* to_text = httpish_msg_get_cached_header_val(response, CACHED_TO);
      sip_location_hdr_rec_t* to = to_text ? sippmh_parse_from_or_to(const_cast<char*>(to_text), TRUE) : nullptr;
      if (!to || !sippmh_valid_url(to->genUrl) || to->genUrl->schema != URL_TYPE_SIP) {
        err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname,
                !to ? "TOVAK-FUNC_NAME: sippmh_parse_from_or_to(TO)" : "sippmh_valid_url()");
        if (to) sippmh_free_location(to);
        zpr_free(authorization);
        return 0;
      }
      const sip_sipurl_rec_t& sip = to->genUrl->u.sip;
      // Only the name part of To is taken over, without a port; address and port stay the saved
      // ones.
      uri = "sip:";
      if (sip.user && sip.user[0]) {
        uri += sip.user;
        uri += "@";
      }
      uri += sip.host ? sip.host : "";
      if (sip.is_phone) uri += ";user=phone";
      // uri has its own copy of the pieces, so the parsed header can go.
      sippmh_free_location(to);
    }
  }
  // The digest covers the request URI, so the callback can run only now that the URI is settled. A
  // value passed in by the caller takes precedence.
  if (!authorization && authorize) authorization = authorize(uri.c_str());
  sip_message_rec_t* message = httpish_msg_create();
  const char* transport = sipTransportGetTransportType(ccb->dn_line, TRUE, ccb);
  zpr_ip_addr_t local;
  int nat = 0;
  config_get_value(CFGID_natEnable, &nat, sizeof(nat));
  // Behind NAT the Via has to carry the outside address, as the device's own would not be
  // reachable for the peer.
  if (nat) sip_config_get_nat_ipaddr(&local);
  else sip_config_get_net_device_ipaddr(&local);
  char dotted[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(dotted, &local);
  char via[128];
  // A branch must begin with z9hG4bK under RFC 3261; the eight random hex digits after it give
  // this request its own transaction.
  snprintf(via, sizeof(via), "SIP/2.0/%s %s:%d;%s=%s%.8x", transport ? transport : "UDP", dotted,
           static_cast<int>(ccb->local_port), "branch", "z9hG4bK", sip_random_u32());
  // Stops at the first failure, so later headers are not added to a broken message. From, To and
  // Call-ID are taken from the response, which keeps the BYE in the same dialog with its tags.
  bool ok = message && httpish_msg_add_reqline(message, "BYE", uri.c_str(), SIP_VERSION) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Via", via) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "From", httpish_msg_get_cached_header_val(response, CACHED_FROM)) ==
                HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "To", httpish_msg_get_cached_header_val(response, CACHED_TO)) ==
                HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Call-ID",
                                        httpish_msg_get_cached_header_val(response, CACHED_CALL_ID)) == HSTATUS_SUCCESS &&
            sipAddDateHeader(message) == 0 &&
            httpish_msg_add_text_header(message, "User-Agent", sipHeaderUserAgent) == HSTATUS_SUCCESS;
  if (ok) sipSPIAddCallStats(ccb, message);
  if (ok) {
    // A route from the response wins over the saved one, matching the choice of target above.
    if (route_from_response) ok = sipSPIAddRouteHeaders(message, ccb, nullptr, 0) == 1;
    else if (saved_route && saved_route[0]) ok = httpish_msg_add_text_header(message, "Route", saved_route) == HSTATUS_SUCCESS;
  }
  // Runs after a failed build too, and only after sipSPIAddRouteHeaders, which gets its route
  // through the control block.
  if (ccb->record_route_info) sippmh_free_record_route(ccb->record_route_info);
  if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
  ccb->record_route_info = nullptr;
  ccb->contact_info = nullptr;
  ok = ok && sippmh_add_cseq(message, "BYE", cseq) == 0;
  if (ok && also && also[0]) ok = httpish_msg_add_text_header(message, "Also", also) == HSTATUS_SUCCESS;
  // A missing authorization counts as a failed build, so this BYE never goes out without
  // credentials.
  ok = ok && authorization &&
       httpish_msg_add_text_header(message, challenge_code == 401 ? "Authorization" : "Proxy-Authorization",
                                   authorization) == HSTATUS_SUCCESS;
  zpr_free(authorization);
  if (!ok) {
    err_msg(kBuildFailed, fname);
    if (message) httpish_msg_free(message);
    return 0;
  }
  // The new request starts its own count of retransmissions, with T1 as the timer value passed to
  // the transport.
  ccb->retx_counter = 0;
  const int t1 = sip_config_timer_t1();
  if (sipTransportCreateSendMessage(ccb, message, sipMethodBye, &address, port, FALSE, TRUE, t1, nullptr, -1) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipTransportChannelCreateSend()");
    return 0;
  }
  return 1;
}
