// Request URI, Contact header and Route set.

#include "sipstack/sipstack/ccsip_route.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"

namespace {

// Builds the addressing parts of SIP messages: URLs, Contact and Route headers, and the request
// URI. The generators turn parsed URL records into text in a std::string and then copy it, cut to
// size, into the caller's buffer. Request URI and Route header must agree on the same route set:
// with a loose next hop the URI names the remote target and Route lists every hop, while with a
// strict next hop the URI names that hop and the target moves to the end of Route.
// sipSPIGenRequestURI makes the first choice and sipSPIAddRouteHeaders the second, both from the
// ccb's record_route_info.
const char* kTransportNames[] = {"", ";transport=udp", ";transport=tcp", ";transport=tls", ";transport=sctp"};

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed buffer, so one call adds at most 1023 characters and longer output is cut.
// Longer texts are built from several calls.
void append(std::string& out, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  out += buffer;
}

bool non_empty(const char* text) { return text && *text; }

// ";maddr", ";ttl", the transport and ";user=phone", in that order, when present.
void append_params(std::string& out, const sip_sipurl_rec_t& sip) {
  if (non_empty(sip.maddr)) append(out, ";maddr=%s", sip.maddr);
  if (sip.ttl) append(out, ";ttl=%d", sip.ttl);
  // The range test guards the table index, so the table must keep the order of the transport
  // constants. A transport outside the range adds nothing.
  if (sip.transport >= TRANSPORT_UDP && sip.transport <= TRANSPORT_SCTP) out += kTransportNames[sip.transport];
  if (sip.is_phone) out += ";user=phone";
}

// Returns null for a missing URL or an empty first slot, so callers can test the result directly.
const char* first_other_param(const sip_url_rec_t* url) {
  return url && url->other_params[0] ? url->other_params[0] : nullptr;
}

// Checks every pointer on the way to the schema, so a true result means genUrl->u.sip may be read.
bool is_sip(const sip_location_hdr_rec_t* location) {
  return location && location->genUrl && location->genUrl->schema == URL_TYPE_SIP;
}

// One route entry: "<sip:user:password@host:port" plus its parameters.
bool route_entry(const sip_location_hdr_rec_t* location, std::string& out) {
  if (!is_sip(location)) return false;
  const sip_url_rec_t* url = location->genUrl;
  const sip_sipurl_rec_t& sip = url->u.sip;
  // A secure URL keeps its "sips" scheme in the Route header; the URL and Contact generators here
  // write plain "sip".
  const char* scheme = url->is_secure ? "sips" : "sip";
  if (non_empty(sip.user) && non_empty(sip.password)) {
    append(out, "<%s:%s:%s@%s:%d", scheme, sip.user, sip.password, sip.host, sip.port);
  } else if (non_empty(sip.user)) {
    append(out, "<%s:%s@%s:%d", scheme, sip.user, sip.host, sip.port);
  } else {
    append(out, "<%s:%s:%d", scheme, sip.host, sip.port);
  }
  append_params(out, sip);
  // The entry is left without its closing '>' so that parameters can still follow; callers append
  // the bracket.
  if (sip.lr) out += ";lr";
  if (const char* other = first_other_param(url)) append(out, ";%s", other);
  return true;
}

// Next hop of the route set: entry 0 for an incoming call, the last for an outgoing one.
const sip_location_hdr_rec_t* next_hop(const sip_ccb_rec_t* ccb) {
  // The direction matters because the recorded order runs from the callee's side to the caller's.
  // The same ends are used as the first entry by the UAS and UAC Route generators, and the three
  // must stay in step.
  const sip_record_route_hdr_rec_t* route = ccb->record_route_info;
  if (!route || route->num_locations == 0) return nullptr;
  return (ccb->flags & INCOMING) ? route->locations[0] : route->locations[route->num_locations - 1];
}

// Writes a bare URI without angle brackets. A password is used only together with a user: user
// "bob", host "h" and port 5070 give "sip:bob@h:5070", or "sip:bob@h" without the port.
void request_uri_from(const sip_sipurl_rec_t& sip, bool with_port, std::string& out) {
  bool user = non_empty(sip.user);
  bool password = user && non_empty(sip.password);
  if (with_port) {
    if (password) append(out, "sip:%s:%s@%s:%d", sip.user, sip.password, sip.host, sip.port);
    else if (user) append(out, "sip:%s@%s:%d", sip.user, sip.host, sip.port);
    else append(out, "sip:%s:%d", sip.host, sip.port);
  } else {
    if (password) append(out, "sip:%s:%s@%s", sip.user, sip.password, sip.host);
    else if (user) append(out, "sip:%s@%s", sip.user, sip.host);
    else append(out, "sip:%s", sip.host);
  }
  if (sip.is_phone) out += ";user=phone";
  if (sip.transport >= TRANSPORT_UDP && sip.transport <= TRANSPORT_SCTP) out += kTransportNames[sip.transport];
}

// The URL of a From/To text; the caller frees the location.
sip_location_hdr_rec_t* parse_location(const char* text) {
  // Empty text counts as missing, so callers need only one null check.
  if (!text || !*text) return nullptr;
  return sippmh_parse_from_or_to(const_cast<char*>(text), TRUE);
}

}  // namespace

int is_extended_feature(const sip_ccb_rec_t* ccb) {
  if (!ccb) return 0;
  uint32_t feature = ccb->pending_feature;
  // The constant is a bit set offset by 16, holding features 16, 22, 23, 26, 29, 30, 31 and 34.
  // For 22 the shift is 6 and bit 6 is set, so the result is 1; for 17 the shift is 1 and the bit
  // is clear. The range test comes first to keep the unsigned subtraction from wrapping and the
  // shift small.
  if (feature >= 16 && feature <= 34 && ((0x4e4c1u >> (feature - 16)) & 1u)) return 1;
  return feature == 49 || feature == 72 ? 1 : 0;
}

// The caller's buffer must hold 1024 bytes, whatever the URL length. It is emptied first, so an
// unusable URL leaves an empty string.
void sipSPIGenerateSipUrl(const sip_url_rec_t* url, char* out) {
  if (!out) return;
  out[0] = '\0';
  if (!url || url->schema != URL_TYPE_SIP) return;
  const sip_sipurl_rec_t& sip = url->u.sip;
  std::string text;
  if (non_empty(sip.user)) append(text, "<sip:%s@%s:%d", sip.user, sip.host, sip.port);
  else append(text, "<sip:%s:%d", sip.host, sip.port);
  append_params(text, sip);
  text += ">";
  sstrncpy(out, text.c_str(), 1024);
}

// Extends the plain URL with its unrecognised parameters; the buffer must hold MAX_SIP_URL_LENGTH
// bytes.
void sipSPIGenerateTargetUrl(const sip_url_rec_t* url, char* out) {
  if (!out) return;
  out[0] = '\0';
  if (!url || url->schema != URL_TYPE_SIP) return;
  char base[1024];
  sipSPIGenerateSipUrl(url, base);
  std::string text = base;
  if (url->other_params[0]) {
    text.pop_back();  // the ">" comes back after the first parameter
    append(text, ";%s", url->other_params[0]);
    text += ">";
  }
  for (int i = 1; i < MAX_URI_OTHER_PARAMS; ++i) {
    if (url->other_params[i]) append(text, ";%s", url->other_params[i]);
  }
  sstrncpy(out, text.c_str(), MAX_SIP_URL_LENGTH);
}

// maddr, when present, overrides the host as the place to send to. The result points into the URL
// record and lives only as long as that does.
const char* sipSPIUrlDestination(const sip_url_rec_t* url) {
  if (!url || url->schema != URL_TYPE_SIP) return nullptr;
  return non_empty(url->u.sip.maddr) ? url->u.sip.maddr : url->u.sip.host;
}

int sipSPIGenerateContactHeader(const sip_contact_hdr_rec_t* contact, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  // Having no contact is a success with empty output, which callers tell apart from the failure
  // result 0 by looking at the first character.
  if (!contact || contact->num_locations == 0) return 1;
  const sip_location_hdr_rec_t* location = contact->locations[0];
  if (!is_sip(location)) {
    err_msg("TOVAK-%s: Error: URL is not SIP.\n", "sipSPIGenerateContactHeader");
    return 0;
  }
  const sip_sipurl_rec_t& sip = location->genUrl->u.sip;
  std::string text;
  if (non_empty(sip.user) && non_empty(sip.password)) append(text, "<sip:%s:%s@%s:%d", sip.user, sip.password, sip.host, sip.port);
  else if (non_empty(sip.user)) append(text, "<sip:%s@%s:%d", sip.user, sip.host, sip.port);
  else append(text, "<sip:%s:%d", sip.host, sip.port);
  append_params(text, sip);
  text += ">";
  sstrncpy(out, text.c_str(), static_cast<size_t>(size));
  return 1;
}

// Builds the Route value for the called side, walking the recorded route from first to last. loose
// reports whether the first hop does loose routing, which tells the caller if the remote target
// still has to be appended.
int sipSPIGenerateRouteHeaderUAS(const sip_record_route_hdr_rec_t* route, char* out, int size, boolean* loose) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (loose) *loose = FALSE;
  if (!route) return 1;
  std::string text;
  for (int i = 0; i < route->num_locations; ++i) {
    const sip_location_hdr_rec_t* location = route->locations[i];
    if (!is_sip(location)) {
      err_msg("TOVAK-%s: Error: URL is not SIP.\n", "sipSPIGenerateRouteHeaderUAS");
      return 0;
    }
    if (i == 0) {
      if (!location->genUrl->u.sip.lr) continue;  // strict routing: it becomes the request URI
      if (loose) *loose = TRUE;
    }
    std::string entry;
    route_entry(location, entry);
    entry += ">";
    std::string candidate = text.empty() ? entry : text + "," + entry;
    // Only whole entries are kept. With a size of 4096 the text may reach 4095 characters, and the
    // first entry that would exceed this ends the list instead of being cut in the middle.
    if (static_cast<int>(candidate.size()) > size - 1) break;
    text = candidate;
  }
  sstrncpy(out, text.c_str(), static_cast<size_t>(size));
  return 1;
}

// The calling side's counterpart: it walks the route from last to first, so the entry examined for
// loose routing is the last recorded one.
int sipSPIGenerateRouteHeaderUAC(const sip_record_route_hdr_rec_t* route, char* out, int size, boolean* loose) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (loose) *loose = FALSE;
  if (!route || route->num_locations == 0) return 1;
  std::string text;
  for (int i = route->num_locations - 1; i >= 0; --i) {
    const sip_location_hdr_rec_t* location = route->locations[i];
    if (!is_sip(location)) return 0;
    if (i == route->num_locations - 1) {
      // A strict first hop is left out because sipSPIGenRequestURI puts it in the request URI.
      if (!location->genUrl->u.sip.lr) continue;
      if (loose) *loose = TRUE;
    }
    std::string entry;
    route_entry(location, entry);
    entry += ">";
    std::string candidate = text.empty() ? entry : text + "," + entry;
    if (static_cast<int>(candidate.size()) > size - 1) break;
    text = candidate;
  }
  sstrncpy(out, text.c_str(), static_cast<size_t>(size));
  return 1;
}

// Adds the Route header that matches the request URI chosen by sipSPIGenRequestURI. An absent
// route set is a success without a header. copy, when given, receives the same text and is emptied
// at the start, so it stays empty if no header is added.
int sipSPIAddRouteHeaders(sip_message_rec_t* message, sip_ccb_rec_t* ccb, char* copy, int copy_size) {
  static const char fname[] = "SIPSPIAddRouteHeaders";
  if (!message || !ccb) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", fname, !message ? "msg" : "ccb");
    return 0;
  }
  if (copy && copy_size > 0) copy[0] = '\0';
  if (!ccb->record_route_info || ccb->record_route_info->num_locations == 0) {
    if (SipDebugMessage) buginf("TOVAK-%s: %s: Route info not available; will not add Route header.\n", "SIP_ROUTE", fname);
    return 1;
  }
  // One static buffer serves every call and keeps 4 KB off the stack, so calls must not overlap.
  static char route[4096];
  boolean loose = FALSE;
  bool incoming = (ccb->flags & INCOMING) != 0;
  int built = incoming ? sipSPIGenerateRouteHeaderUAS(ccb->record_route_info, route, sizeof(route), &loose)
                       : sipSPIGenerateRouteHeaderUAC(ccb->record_route_info, route, sizeof(route), &loose);
  if (!built) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname,
            incoming ? "sipSPIGenerateRouteHeaderUAS()" : "sipSPIGenerateRouteHeaderUAC()");
    return 0;
  }
  // With strict routing the request URI holds the next hop, so the remote target travels as the
  // final Route entry. With a single strict hop the generator returns an empty route and the
  // header consists of the contact alone.
  if (!loose) {
    char contact[1024];
    if (!sipSPIGenerateContactHeader(ccb->contact_info, contact, sizeof(contact))) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipSPIGenerateContactHeader()");
      return 0;
    }
    if (contact[0]) {
      if (route[0]) sstrncat(route, ", ", sizeof(route));
      sstrncat(route, contact, sizeof(route));
    }
  }
  if (!route[0]) return 1;
  if (httpish_msg_add_text_header(message, "Route", route) != HSTATUS_SUCCESS) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sippmh_add_text_header(ROUTE)");
    return 0;
  }
  if (copy && copy_size > 0) sstrncpy(copy, route, static_cast<size_t>(copy_size));
  return 1;
}

// Writes the request URI into ccb->req_uri, choosing the source by method and dialog state: the
// dialled number for a first INVITE, the server for REGISTER, the URI already sent for CANCEL and
// a failure ACK, and otherwise the route set or remote target.
int sipSPIGenRequestURI(sip_ccb_rec_t* ccb, int method, boolean initial_invite) {
  static const char fname[] = "sipSPIGenRequestURI";
  if (!ccb) return 0;
  char* uri = ccb->req_uri;
  if (method == sipMethodInvite && initial_invite) {
    const char* called = ccb->called_number ? ccb->called_number : "";
    if (called[0] == '<') sstrncpy(uri, called + 1, MAX_SIP_URL_LENGTH);
    char* at = strchr(uri, '@');
    // An address without '@' gets the proxy as its host. "<sip:1234>" is copied as "sip:1234>",
    // loses the bracket, and with proxy "pbx" becomes "sip:1234@pbx". The length test leaves room
    // for what is appended.
    if (!at && strlen(uri) <= 510) {
      char* close = strchr(uri, '>');
      if (close) *close = '\0';
      sstrncat(uri, "@", MAX_SIP_URL_LENGTH);
      zpr_ip_addr_t server = ip_addr_invalid;
      // The address is fetched only for its type: an IPv6 server needs square brackets around the
      // proxy name, since colons would otherwise read as a port separator.
      sipTransportGetServerAddress(&server, ccb->dn_line, ccb->index);
      if (server.type == ZPR_IP_ADDR_IPV6) {
        sstrncat(uri, "[", MAX_SIP_URL_LENGTH);
        sstrncat(uri, ccb->proxy_name, MAX_SIP_URL_LENGTH);
        sstrncat(uri, "]", MAX_SIP_URL_LENGTH);
      } else {
        sstrncat(uri, ccb->proxy_name, MAX_SIP_URL_LENGTH);
      }
      if (ccb->user_phone == 1) sstrncat(uri, ";user=phone", MAX_SIP_URL_LENGTH);
    } else if (at && ccb->user_phone == 1) {
      // The search starts at '@', so "user=" within the user part does not count as an existing
      // parameter.
      if (!strstr(at, "user=")) {
        char* close = strchr(uri, '>');
        if (close) *close = '\0';
        sstrncat(uri, ";user=phone", MAX_SIP_URL_LENGTH);
        return 1;
      }
    }
    if (char* close = strchr(uri, '>')) *close = '\0';
    return 1;
  }
  // These requests address the server itself rather than a user, so the URI has no user part. The
  // proxy name is preferred, with the destination address as the fallback, bracketed for IPv6.
  if (method == sipMethodRegister ||
      (method == sipMethodRefer && (ccb->type == SIP_CCB_REGISTRATION || is_extended_feature(ccb)))) {
    if (ccb->proxy_name[0]) {
      snprintf(uri, MAX_SIP_URL_LENGTH, "sip:%s", ccb->proxy_name);
    } else {
      char dotted[MAX_IPADDR_STR_LEN];
      ipaddr2dotted(dotted, &ccb->dest_sip_addr);
      snprintf(uri, MAX_SIP_URL_LENGTH, ccb->dest_sip_addr.type == ZPR_IP_ADDR_IPV6 ? "sip:[%s]" : "sip:%s", dotted);
    }
    return 1;
  }
  // The index test comes first because it guards the gCallHistory lookup. A class of 3 or more
  // means that the INVITE got a non-2xx final answer.
  bool failure_ack = method == sipMethodAck && ccb->index < MAX_CALL_CCBS &&
                     gCallHistory[ccb->index].last_response_class >= 3;
  // CANCEL and the ACK for a failed INVITE belong to the transaction of the original request and
  // must repeat its URI exactly, so nothing is derived from routes or contacts here.
  if (method == sipMethodCancel || failure_ack) {
    if (ccb->sent_req_uri && ccb->sent_req_uri[0]) sstrncpy(uri, ccb->sent_req_uri, MAX_SIP_URL_LENGTH);
    return 1;
  }
  std::string text;
  const sip_location_hdr_rec_t* hop = next_hop(ccb);
  bool loose = hop && is_sip(hop) && hop->genUrl->u.sip.lr;
  if (hop && !loose) {
    if (SipDebugMessage) buginf("TOVAK-%s: %s: Strict Routing: Forming Req-URI using Record Route\n", "SIP_REQ_URI", fname);
    if (!is_sip(hop)) {
      err_msg("TOVAK-%s: Error: URL is not SIP.\n", fname);
      return 0;
    }
    const sip_sipurl_rec_t& sip = hop->genUrl->u.sip;
    // The port is written only if the recorded route gave one, so a default is not made explicit.
    request_uri_from(sip, sip.port_given != 0, text);
  } else {
    // Without a route, a contact is not used while the call is idle or its INVITE is still
    // unanswered.
    bool no_target = !ccb->contact_info || ccb->contact_info->num_locations == 0 ||
                     (!hop && (ccb->state == SIP_STATE_IDLE || ccb->state == SIP_STATE_SENT_INVITE));
    if (no_target) {
      if (ccb->flags & INCOMING) {
        if (SipDebugMessage) buginf("TOVAK-%s: %s: Forming Req-URI (Callee): using From\n", "SIP_REQ_URI", fname);
        sip_location_hdr_rec_t* from = parse_location(ccb->from);
        if (from && is_sip(from)) {
          request_uri_from(from->genUrl->u.sip, from->genUrl->u.sip.port_given != 0, text);
        } else if (from && from->genUrl && from->genUrl->str_start) {
          // A non-SIP From address cannot be rebuilt from its parts, so its original text is taken
          // over as it stands.
          text = from->genUrl->str_start;
        }
        if (from) sippmh_free_location(from);
      } else {
        if (SipDebugMessage) buginf("TOVAK-%s: %s: Forming Req-URI (Caller): using original Req-URI\n", "SIP_REQ_URI", fname);
        text = ccb->sent_req_uri ? ccb->sent_req_uri : "";
      }
    } else {
      if (SipDebugMessage) buginf("TOVAK-%s: %s: Forming Req-URI: using Contact\n", "SIP_REQ_URI", fname);
      const sip_location_hdr_rec_t* target = ccb->contact_info->locations[0];
      // After a redirect the new INVITE goes to the last entry of the redirect list instead of the
      // stored contact.
      if (method == sipMethodInvite && ccb->state == SIP_STATE_SENT_INVITE && ccb->redirect_contacts &&
          ccb->redirect_contacts->num_locations > 0) {
        target = ccb->redirect_contacts->locations[ccb->redirect_contacts->num_locations - 1];
      }
      if (!is_sip(target)) {
        err_msg("TOVAK-%s: Error: URL is not SIP.\n", fname);
        return 0;
      }
      request_uri_from(target->genUrl->u.sip, true, text);
    }
  }
  if (hop && is_sip(hop)) {
    if (const char* other = first_other_param(hop->genUrl)) append(text, ";%s", other);
  }
  sstrncpy(uri, text.c_str(), MAX_SIP_URL_LENGTH);
  return 1;
}

// Adds the local Contact header. Unlike the generators above, it returns 0 for success and 1 for
// failure.
int sipSPIAddContactHeader(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  if (!ccb || !message) return 1;
  int rpid = config_int(CFGID_remotePartyID);
  char device_name[32];
  config_get_string(CFGID_deviceName, device_name, sizeof(device_name));
  char user_info[32];
  config_get_string(CFGID_userInfo, user_info, sizeof(user_info));
  char contact_user[128];
  config_get_line_string(CFGID_LINE_Contact, contact_user, ccb->dn_line, sizeof(contact_user));
  int blocking = config_int(CFGID_callerIdBlocking);
  char local[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(local, &ccb->src_addr);
  const char* transport = sipTransportGetTransportType(ccb->dn_line, FALSE, ccb);
  if (!transport) transport = "udp";
  if (SipDebugMessage) buginf("ccsip_messaging: sipSPIAddContactHeader: CFGID_DEVICE_NAME = %s\n", device_name);

  char user[128];
  // The user part is chosen in order: a provisioned contact name, then "Anonymous" for calls with
  // blocking bit 0 set and rpid equal to 1, then the line name. A provisioned contact therefore
  // wins even when caller ID is blocked.
  if (contact_user[0] && zpr_strcasecmp(contact_user, CFG_UNPROVISIONED) != 0) {
    sstrncpy(user, contact_user, sizeof(user));
  } else if (ccb->type == SIP_CCB_CALL && (blocking & 1) && rpid == 1) {
    sstrncpy(user, "Anonymous", sizeof(user));
  } else {
    config_get_line_string(CFGID_LINE_Name, user, ccb->dn_line, sizeof(user));
  }
  char escaped[508];
  // Escaping keeps reserved characters in a configured name from breaking the URL syntax.
  sippmh_convertURLCharToEscChar(user, static_cast<int>(strlen(user)), escaped, sizeof(escaped), TRUE);
  uint16_t port = static_cast<uint16_t>(ccb->local_port);

  std::string text;
  auto base = [&]() {
    text = "<sip:";
    text += escaped;
    // Both an empty setting and "none" leave out the user parameter.
    if (zpr_strcasecmp(user_info, "none") == 0 || !user_info[0]) {
      append(text, "@%s:%d;transport=%s>", local, port, transport);
    } else {
      append(text, "@%s:%d;user=%s;transport=%s>", local, port, user_info, transport);
    }
  };
  auto append_fitting = [&](const std::string& part) {
    // A parameter is added whole or not at all, and the text stays within 511 characters. An
    // oversized one is skipped, yet a shorter one after it can still fit.
    if (text.size() + part.size() <= 511) text += part;
  };
  if (ccb->type == SIP_CCB_REGISTRATION) {
    base();
    uint8_t active[6] = {};
    uint8_t wired[6] = {};
    platform_get_active_mac_address(active);
    platform_get_wired_mac_address(wired);
    std::string part;
    // Each pair of address bytes is joined into four hex digits: 00 1a 2b 3c 4d 5e prints as
    // 001a2b3c4d5e. The cast-free shifts work because the bytes are promoted to int.
    append(part, ";+sip.instance=\"<urn:uuid:00000000-0000-0000-0000-%.4x%.4x%.4x>\"", (active[0] << 8) | active[1],
           (active[2] << 8) | active[3], (active[4] << 8) | active[5]);
    append_fitting(part);
    // part is emptied and refilled, so this instance value, the device name and the model are
    // added or dropped together.
    part.clear();
    append(part, ";+sip.instance=\"<urn:uuid:00000000-0000-0000-0000-%.4x%.4x%.4x>\"", (wired[0] << 8) | wired[1],
           (wired[2] << 8) | wired[3], (wired[4] << 8) | wired[5]);
    append(part, ";%s=\"%s\";%s=\"%s\"", SIP_CONTACT_DEVICE_NAME_PARAM, device_name, SIP_CONTACT_MODEL_PARAM,
           sipPhoneModelNumber);
    append_fitting(part);
    // The start line has to be in the message before this runs, because its text identifies a
    // REGISTER. expires=0 asks the registrar to keep no binding for this contact.
    if (ccb->cc_type == CC_CONFIG_BRIXA && ccb->index > REG_CCB_END && message->mesg_line &&
        strncmp(message->mesg_line, "REGISTER", 8) == 0 &&
        !(ccb->cc_server && ccb->cc_server->server_index == BOCQ_BRIXA)) {
      append_fitting(";expires=0;kestrava-keep-alive");
    }
  } else {
    const char* forward = lsm_is_phone_forwarded(ccb->dn_line);
    // Only a response whose start line has this phrase redirects to the forward target; other
    // messages keep the phone's own address even while forwarding is active.
    if (forward && message->mesg_line && strstr(message->mesg_line, "Moved Temporarily")) {
      const char* at = strchr(forward, '@');
      // Only the part before '@' is escaped, and the host is appended unchanged: "1234@pbx" gives
      // "<sip:1234@pbx>", and "1234" alone gives "<sip:1234>".
      std::string forward_user = at ? std::string(forward, static_cast<size_t>(at - forward)) : forward;
      char forward_escaped[508];
      sippmh_convertURLCharToEscChar(forward_user.c_str(), static_cast<int>(forward_user.size()), forward_escaped,
                                     sizeof(forward_escaped), TRUE);
      text = "<sip:";
      text += forward_escaped;
      append(text, "%s>", at ? at : "");
    } else {
      base();
    }
  }
  // Media capabilities apply to both registrations and calls, and come last, so they are the first
  // to be lost when space runs out.
  if (cc_media_isCapableOfReceivingVideo()) append_fitting(";video");
  if (cc_media_isPresentationSupported()) append_fitting(";bfcp");
  return httpish_msg_add_text_header(message, "Contact", text.c_str()) == HSTATUS_SUCCESS ? 0 : 1;
}

// Finds the line whose configured name equals the text, ignoring case. Lines count from 1, and
// MAX_REG_LINES + 1 means no match or null text, so callers must check the result before using it
// as a line number.
int get_dn_line_from_dn(const char* text) {
  if (!text) return MAX_REG_LINES + 1;
  for (int line = 1; line <= MAX_REG_LINES; ++line) {
    char name[512];
    config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
    // Unnamed lines are skipped, so an empty text matches none of them, and the lowest line wins
    // among duplicates.
    if (name[0] && zpr_strcasecmp(name, text) == 0) return line;
  }
  return MAX_REG_LINES + 1;
}
