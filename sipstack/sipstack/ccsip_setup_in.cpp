// Incoming call set-up: a new INVITE is checked and handed to call control as SETUP; call
// control's PROCEEDING, ALERTING and CONNECTED become 180 and 200; the caller's ACK makes the
// call active.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_callinfo.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_identity.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_preemption.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/ccsip_utils.h"
#include "sipstack/sipstack/ccsip_unescape.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// RFC 3261 8.2.3: a body the call cannot use, unless the caller marks it optional, refuses the
// call with 415: a content type we do not know, an encoding other than identity, a
// disposition other than session. A single body takes its disposition and handling from the
// message's Content-Disposition; the parts of a multipart body carry their own.
bool has_unusable_body(const sip_message_rec_t* invite) {
  // A request without a body passes at once, so its disposition and encoding headers are not
  // looked at.
  if (invite->num_body_parts == 0) return false;
  const char* disposition_text = httpish_msg_get_header_val(invite, SIP_HEADER_CONTENT_DISP, nullptr);
  sip_content_disposition_hdr_rec_t* disposition =
      disposition_text ? sippmh_parse_content_disposition(disposition_text) : nullptr;
  // A missing Content-Disposition, or one that does not parse, counts as a required session body,
  // the strictest reading.
  const bool required = !disposition || disposition->required_handling;
  const bool session = !disposition || disposition->disposition == SIP_CONTENT_DISPOSITION_SESSION;
  zpr_free(disposition);
  const char* encoding = httpish_msg_get_header_val(invite, SIP_HEADER_CONTENT_ENCODING, "e");
  // The message-level encoding is judged by the message's own handling, even when the body is
  // multipart.
  if (required && encoding && zpr_strcasecmp(encoding, "identity") != 0) return true;
  const char* type = httpish_msg_get_cached_header_val(invite, CACHED_CONTENT_TYPE);
  // multipart/alternative is left out on purpose: its parts are judged by the message's
  // disposition and handling, like a single body.
  const bool multipart = type && zpr_strncasecmp(type, "multipart/", 10) == 0 &&
                         get_content_type_value(type) != SIP_CONTENT_TYPE_MULTIPART_ALTERNATIVE;
  for (int i = 0; i < invite->num_body_parts; ++i) {
    const sip_msg_body_part_t& part = invite->body_parts[i];
    const bool part_required = multipart ? part.required_handling != 0 : required;
    const bool part_session = multipart ? part.disposition == SIP_CONTENT_DISPOSITION_SESSION : session;
    // One required part that cannot be used is enough to refuse the call; an optional part never
    // is.
    if (part_required && (part.encoded || !part_session || part.content_type == SIP_CONTENT_TYPE_UNKNOWN)) {
      return true;
    }
  }
  return false;
}

sip_location_hdr_rec_t* parse_location(const char* text) {
  if (!text) return nullptr;
  // Parsing works on a private copy, which leaves the header text in the message untouched.
  // Missing text, a failed copy and a failed parse all come back as null, so callers need one
  // test.
  char* copy = zpr_strdup(text);
  if (!copy) return nullptr;
  sip_location_hdr_rec_t* location = sippmh_parse_from_or_to(copy, TRUE);
  zpr_free(copy);
  return location;
}

// Refuses the stored INVITE: the answer goes out with our tag and the CCB waits in RELEASE for
// its ACK, so that retransmitted INVITEs meet the same transaction.
void refuse(sip_ccb_rec_t* ccb, int code, const char* reason, uint16_t warning_code = 0,
            const char* warning_text = nullptr) {
  ccsip_refuse_invite(ccb, code, reason, warning_code, warning_text);
}

// Picks the part of a URL that identifies the party: "sip:alice@host" gives "alice", "sip:host"
// gives "host", and a tel URL gives its number. A null URL or another scheme gives an empty
// string.
std::string url_user_or_text(const sip_url_rec_t* url) {
  if (!url) return {};
  if (url->schema == URL_TYPE_SIP) {
    if (url->u.sip.user) return url->u.sip.user;
    return url->u.sip.host ? url->u.sip.host : "";
  }
  if (url->schema == URL_TYPE_TEL && url->u.tel.number) return url->u.tel.number;
  return {};
}

// A missing tag on either side counts as no match, even when both are missing.
bool same_text_nocase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// The line forwards all its calls: the caller is redirected with a 302 whose Contact names the
// forward target and whose Diversion names this line; the CCB then waits for the ACK.
void forward_all(sip_ccb_rec_t* ccb, uint16_t line) {
  static const char fname[] = "ccsip_handle_idle_ev_sip_invite";
  if (SipDebugState) buginf("TOVAK-%s: %s: Call forwarded, sending redirect\n", "SIP_STATE", fname);
  // The CCB moves to the forwarding line here, which may differ from the one it was set up with.
  ccb->dn_line = line;
  char display[128] = "";
  sip_config_get_display_name(line, display, sizeof(display));
  char name[128] = "";
  config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
  char escaped[512] = "";
  // The line name becomes the user part of a SIP URI, so characters with a meaning there have to
  // be escaped first.
  sippmh_convertURLCharToEscChar(name, static_cast<int>(strlen(name)), escaped, sizeof(escaped), TRUE);
  char local[MAX_IPADDR_STR_LEN] = "";
  ipaddr2dotted(local, &ccb->src_addr);
  // Caller-id blocking hides this line as the diverting party.
  const bool hidden = (ccsip_config_int(CFGID_callerIdBlocking) & 1) != 0;
  char value[512];
  snprintf(value, sizeof(value), "\"%s\" <sip:%s@%s>;reason=unconditional;privacy=%s;screen=yes", display, escaped,
           local, hidden ? "full" : "off");
  // The redirect reports this line's own diversion in the first slot, replacing any text held
  // there. If the copy fails, the 302 is still sent, only without this entry.
  zpr_free(ccb->diversion[0]);
  ccb->diversion[0] = zpr_strdup(value);
  if (!ccb->diversion[0]) {
    err_msg("TOVAK-%s: %d/%d, %s: No memory left; %dCan not create CC-Diversion header for CFWDAll\n", "SIP_STATE",
            ccb->dn_line, ccb->gsm_id, fname, ccb->index);
  }
  sipSPISendInviteResponse302(ccb);
  // Marks that the final answer still needs its ACK, which is what RELEASE waits for.
  ccb->error_ack_pending = 1;
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

// A Join names a call this one joins: its call-control id goes up in the call-information
// record. False when the INVITE was refused.
bool join_dialog(sip_ccb_rec_t* ccb, const char* value) {
  static const char fname[] = "ccsip_handle_idle_ev_sip_invite";
  static const char kBadJoin[] = "Bad Request - 'Malformed/Missing FROM: field'";
  sip_join_hdr_rec_t* join = sippmh_parse_join_header(value);
  // The new CCB already carries its own Call-ID by now, so the lookup can return it. A call
  // joining itself is refused just like an unknown one.
  sip_ccb_rec_t* joined = join && join->call_id ? sip_sm_get_ccb_by_callid(join->call_id) : nullptr;
  if (!joined || joined == ccb) {
    err_msg("SIP : %s : Attempted Join call does not exist\n", fname);
    sippmh_free_join_info(join);
    refuse(ccb, 400, "Bad Request", 399, kBadJoin);
    return false;
  }
  // A call-information record already on the CCB is extended rather than replaced, so what it
  // holds is kept. A new one is zeroed and belongs to the CCB from the moment it is attached.
  auto* info = static_cast<cc_call_info_t*>(ccb->recv_call_info);
  if (!info) {
    info = static_cast<cc_call_info_t*>(zpr_calloc(1, sizeof(cc_call_info_t)));
    if (!info) {
      err_msg("SIP : %s : malloc(call_info)\n", fname);
      sippmh_free_join_info(join);
      refuse(ccb, 400, "Bad Request", 399, kBadJoin);
      return false;
    }
    ccb->recv_call_info = info;
  }
  // The purpose depends on the caller's Allow header, stored earlier from the same INVITE: with
  // REFER listed it is a barge, otherwise a join.
  info->purpose = (ccb->allow_mask & SIP_METHOD_BIT_REFER) ? CC_CALLINFO_BARGE : CC_CALLINFO_JOIN;
  if (joined->state != SIP_STATE_ACTIVE) {
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: Attempted Join call is not active or held, but OK to continue.\n", "SIP_STATE", fname);
    }
  }
  // The tags are tried in both orders, because what the header calls from and to may be the
  // reverse of how this CCB stores them. Both tags must match within one order.
  const bool tags_match = (same_text_nocase(joined->from_tag, join->from_tag) && same_text_nocase(joined->to_tag, join->to_tag)) ||
                          (same_text_nocase(joined->from_tag, join->to_tag) && same_text_nocase(joined->to_tag, join->from_tag));
  sippmh_free_join_info(join);
  if (!tags_match) {
    err_msg("SIP : %s : Join Header's From/To tag does not match any ccb's From/To tag\n", fname);
    refuse(ccb, 400, "Bad Request", 399, kBadJoin);
    return false;
  }
  // Call control knows calls by gsm_id, not by Call-ID, so this is the reference passed up.
  info->dialog_ref = joined->gsm_id;
  return true;
}

std::string unescape(const std::string& text) {
  // Decoding only shortens text ("%41" becomes "A"), so the original length plus a terminator is
  // always enough room.
  std::string out(text.size() + 1, '\0');
  // Text without escapes is left as it is (and not written out).
  if (unescape_UserInfo(text.c_str(), &out[0], static_cast<int>(out.size())) == 0) return text;
  // Drops the unused tail of the buffer, so the string's size agrees with the decoded text.
  out.resize(strlen(out.c_str()));
  return out;
}

// Case-insensitive comparison of the Replaces dialog with a CCB's dialog.

uint32_t invite_expiry(const sip_message_rec_t* invite) {
  // The result is the smaller of the header value and the configured limit. With 180 configured,
  // "Expires: 60" gives 60 and "Expires: 300" gives 180. A value of 0 is possible, and the INVITE
  // handler then starts no timer.
  uint32_t configured = ccsip_config_int(CFGID_timerInviteExpires);
  const char* expires = httpish_msg_get_header_val(invite, "Expires", nullptr);
  if (!expires) return configured;
  while (*expires == ' ' || *expires == '\t') ++expires;
  // Only delta-seconds are valid here (RFC 3261 20.19); any other form is ignored rather than
  // turned into a one-second ring.
  const char* p = expires;
  if (!isdigit(static_cast<unsigned char>(*p))) return configured;
  uint64_t value = 0;
  while (isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Clamping after each digit keeps the value within 32 bits, so the next multiplication by ten
    // cannot overflow 64 bits however many digits follow.
    if (value > 0xffffffffu) value = 0xffffffffu;
    ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Anything but blanks after the digits, as in "60x", voids the whole header.
  if (*p) return configured;
  return static_cast<uint32_t>(value) < configured ? static_cast<uint32_t>(value) : configured;
}

}  // namespace

void ccsip_refuse_invite(sip_ccb_rec_t* ccb, int code, const char* reason, uint16_t warning_code,
                         const char* warning_text) {
  // A failed send is only logged. The CCB goes to RELEASE either way, so the call does not stay in
  // its set-up state.
  if (!sipSPISendInviteResponse(ccb, static_cast<uint16_t>(code), reason, warning_code, warning_text, FALSE, TRUE)) {
    err_msg("TOVAK-SPI_SEND_ERR: %s: Error: sipSPISendErrorResponse(%d) failed.\n", "ccsip_refuse_invite", code);
  }
  ccb->error_ack_pending = 1;
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

// Handles a new INVITE in three stages. It stores the request and checks its headers, answering
// with an error at the first one that fails; it then settles caller, line, Replaces, SDP and
// forwarding; last it sends 100, obtains a call id and passes SETUP to call control. Refusals made
// through refuse() come before that call id exists, so call control is told nothing about them.
void ccsip_handle_idle_ev_sip_invite(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_idle_ev_sip_invite";
  sip_message_rec_t* invite = event->message;
  // Taking the message out of the event makes this function responsible for it. If the check below
  // fails it is freed here; after a successful check it stays with the CCB as the stored request.
  event->message = nullptr;
  uint16_t warning = 0;
  char why[128] = "";
  if (sip_sm_request_check_and_store(ccb, invite, sipMethodInvite, FALSE, &warning, why, FALSE) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_sm_request_check_and_store()");
    // The INVITE was not accepted for storing, so the error is answered from the message itself
    // and the CCB's state is left alone.
    ccsip_send_error(invite, 400, "Bad Request", warning, why, nullptr);
    free_sip_message(invite);
    return;
  }
  ccb->flags |= INCOMING;
  const char* from_text = httpish_msg_get_cached_header_val(invite, CACHED_FROM);
  const char* to_text = httpish_msg_get_cached_header_val(invite, CACHED_TO);
  const char* call_id = httpish_msg_get_cached_header_val(invite, CACHED_CALL_ID);
  // From and To are stored even when missing, as empty text. The real check comes further down,
  // when they are parsed.
  ccb->from = STRLIB_UPDATE(ccb->from, from_text ? from_text : "");
  ccb->to = STRLIB_UPDATE(ccb->to, to_text ? to_text : "");
  sstrncpy(ccb->sip_call_id, call_id ? call_id : "", sizeof(ccb->sip_call_id));

  // Require, Supported, Allow.
  if (const char* require = httpish_msg_get_cached_header_val(invite, CACHED_REQUIRE)) {
    char* unsupported = nullptr;
    ccb->require_mask = sippmh_parse_supported_require(require, &unsupported);
    // If the parser does not single out the unsupported options, the whole Require text is kept in
    // their place.
    ccb->unsupported_tags = STRLIB_UPDATE(ccb->unsupported_tags, unsupported ? unsupported : require);
    zpr_free(unsupported);
    if (ccb->require_mask & SIP_OPTION_REFUSED_IN_REQUIRE) {
      err_msg("SIP : %s : Unsupported Require Header in INVITE\n", fname);
      refuse(ccb, 420, "Bad Extension");
      return;
    }
  }
  // Runs before any SDP is extracted, so an unusable required body gets 415 rather than an error
  // about bad SDP.
  if (has_unusable_body(invite)) {
    err_msg("SIP : %s : Unsupported content in INVITE\n", fname);
    refuse(ccb, 415, "Unsupported Media Type");
    return;
  }
  if (const char* supported = httpish_msg_get_cached_header_val(invite, CACHED_SUPPORTED)) {
    ccb->supported_mask = sippmh_parse_supported_require(supported, nullptr);
  }
  if (const char* allow = httpish_msg_get_header_val(invite, "Allow", nullptr)) {
    ccb->allow_mask = static_cast<uint16_t>(sippmh_parse_allow_header(allow));
  }
  if (const char* contact = httpish_msg_get_cached_header_val(invite, CACHED_CONTACT)) {
    sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact);
    // Both the parse and the separate check of the text must succeed. The parsed record replaces
    // the CCB's old one only after that, so a refusal leaves the old one in place.
    if (!parsed || sipSPICheckContact(contact) != 0) {
      sippmh_free_contact(parsed);
      refuse(ccb, 400, "Bad Request", 399, "Bad Request - 'Malformed/Missing Contact field'");
      return;
    }
    sippmh_free_contact(ccb->contact_info);
    ccb->contact_info = parsed;
  }
  if (const char* route = httpish_msg_get_cached_header_val(invite, CACHED_RECORD_ROUTE)) {
    sip_record_route_hdr_rec_t* parsed = sippmh_parse_record_route(route);
    if (!parsed) {
      refuse(ccb, 400, "Bad Request", 399, "Bad Request - 'Malformed/Missing Record Route'");
      return;
    }
    sippmh_free_record_route(ccb->record_route_info);
    ccb->record_route_info = parsed;
  }
  std::string request_uri;
  if (sip_req_line_t* line = httpish_msg_get_reqline(invite)) {
    // The URL is copied out because the request line is released right away: first its contents,
    // then the record itself.
    if (line->url) request_uri = line->url;
    httpish_msg_free_reqline(line);
    zpr_free(line);
  }
  ccsip_parse_rpid(ccb, invite);
  ccsip_parse_diversion_header(ccb, invite);
  uint16_t priorities = 0;
  // A false result has two meanings, told apart by the count. Above 0, the header was there but
  // could not be used, which gives 417. At 0 there was none, which matters only if the caller
  // required the extension or MLPP is on.
  if (!ccsip_parse_resource_priority_header(invite, ccb, &priorities)) {
    if (priorities > 0) {
      err_msg("SIP : %s :  Failed to parse Resource-Priority Header in INVITE\n", fname);
      refuse(ccb, 417, "Unknown Resource-Priority");
      return;
    }
    if (ccb->require_mask & SIP_OPTION_RESOURCE_PRIORITY) {
      err_msg("SIP : %s :  Required Resource-Priority Header missing in INVITE\n", fname);
      refuse(ccb, 420, "Bad Extension");
      return;
    }
    if (ccsip_mlpp_enabled()) {
      // Without a priority of its own the call takes the configured domain at routine level.
      config_get_string(CFGID_mlppNetworkDomain, ccb->rph_namespace, sizeof(ccb->rph_namespace));
      config_get_string(CFGID_mlppPrecdDomain, ccb->rph_priority, sizeof(ccb->rph_priority));
      // The routine level depends on the namespace: "4" for q735 and "0" for any other.
      strcpy(ccb->rph_level, strcasecmp(ccb->rph_namespace, "q735") == 0 ? "4" : "0");
    }
  }

  sip_location_hdr_rec_t* from = parse_location(from_text);
  // A From tag may have at most 255 characters; one of 256 is refused as malformed.
  if (!from || (from->tag && strlen(from->tag) >= 256)) {
    sippmh_free_location(from);
    refuse(ccb, 400, "Bad Request", 399, "Bad Request - 'Malformed/Missing FROM: field'");
    return;
  }
  sip_location_hdr_rec_t* to = parse_location(to_text);
  if (!to) {
    sippmh_free_location(from);
    refuse(ccb, 400, "Bad Request", 399, "Bad Request - 'Malformed/Missing TO: field'");
    return;
  }
  // A To tag means the caller believes a dialog exists, but this CCB is only starting one, hence
  // 481. An empty tag is treated as none.
  if (to->tag && *to->tag) {
    sippmh_free_location(from);
    sippmh_free_location(to);
    if (SipDebugState) buginf("TOVAK-%s: %s: %s\n", "SIP_TAG", fname, "Initial invite with to_tag");
    refuse(ccb, 481, "Call Leg/Transaction Does Not Exist");
    return;
  }
  sippmh_free_location(to);

  char tag[MAX_SIP_TAG_LENGTH];
  // This tag is our half of the dialog's identity. It is added to the stored To and also kept
  // alone in to_tag, where later Join and Replaces lookups compare it.
  sip_util_make_tag(tag);
  std::string local_to = std::string(ccb->to) + ";tag=" + tag;
  if (local_to.size() > 511) local_to.resize(511);
  ccb->to = STRLIB_UPDATE(ccb->to, local_to.c_str());
  ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, tag);
  std::string remote_tag = from->tag ? sip_sm_purify_tag(from->tag) : "";
  ccb->from_tag = STRLIB_UPDATE(ccb->from_tag, remote_tag.c_str());
  // The tag number is whatever follows the last dash of the caller's tag: "ab-3-12" gives 12. No
  // dash, or no digits after it, gives 0.
  size_t dash = remote_tag.rfind('-');
  ccb->tag_number = dash == std::string::npos ? 0 : static_cast<uint32_t>(atoi(remote_tag.c_str() + dash + 1));

  // Called number: the Request-URI.
  if (request_uri.empty()) {
    sippmh_free_location(from);
    sipSPISendInviteResponse(ccb, 404, "Not Found", 0, nullptr, FALSE, FALSE);
    sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
    ccb->error_ack_pending = 0;
    sip_sm_change_state(ccb, SIP_STATE_IDLE);
    sip_sm_call_cleanup(ccb);
    return;
  }
  ccb->called_number = STRLIB_UPDATE(ccb->called_number, request_uri.c_str());

  // Caller identity: the Remote-Party-ID the server vouches for, else From.
  if (!ccsip_set_caller_id_from_rpid(TRUE, ccb, nullptr)) {
    // This text remains only if From holds no URL. A URL of an unsupported scheme gives an empty
    // number instead.
    std::string calling_number = "Unknown Number";
    if (from->genUrl) {
      calling_number = url_user_or_text(from->genUrl);
      if (sip_regmgr_get_cc_mode() == 2 && from->genUrl->schema == URL_TYPE_SIP) {
        calling_number = ccsip_set_url_domain(calling_number.c_str(), from->genUrl->u.sip.host, request_uri.c_str(), 0);
      }
    }
    std::string calling_name;
    if (from->display_name && *from->display_name) {
      const char* p = from->display_name;
      while (*p == '\t' || *p == ' ' || *p == '"') ++p;
      // Leading blanks and quotes have been skipped, so the name runs up to the closing quote:
      // "Bob Lee" in quotes gives Bob Lee. Without a closing quote the rest of the text is taken.
      const char* end = strchr(p, '"');
      calling_name.assign(p, end ? static_cast<size_t>(end - p) : strlen(p));
      if (calling_name.size() > 63) calling_name.resize(63);
    } else {
      // Without a display name, the user part of the From URL serves as the name. Without a URL,
      // the placeholder number does.
      calling_name = from->genUrl ? url_user_or_text(from->genUrl) : calling_number;
    }
    ccb->calling_number = STRLIB_UPDATE(ccb->calling_number, calling_number.c_str());
    ccb->calling_name = STRLIB_UPDATE(ccb->calling_name, calling_name.c_str());
    ccb->calling_presentation = 1;
  }
  sippmh_free_location(from);

  // The line the call is for, and whether it forwards all its calls.
  uint16_t called_line = ccb->dn_line;
  if (sip_regmgr_get_cc_mode() == 1) {
    // In this mode the line comes from the name in the INVITE. If no line matches, the CCB's own
    // line stands. The result is used only for the forwarding decision and does not change dn_line
    // here.
    int by_name = ccsip_util_get_line_id_by_name(invite);
    if (by_name > 0) called_line = static_cast<uint16_t>(by_name);
  }
  const char* forward_to = Basic_is_phone_forwarded(called_line);
  const bool forwarded = forward_to && *forward_to;

  // Replaces: the new call takes over an existing dialog.
  sip_ccb_rec_t* replaced = nullptr;
  // A forwarded line ignores Replaces, because the caller is redirected and no call is set up here
  // that could take over another.
  const char* replaces_text = forwarded ? nullptr : httpish_msg_get_header_val(invite, "Replaces", nullptr);
  if (replaces_text) {
    // The parser is given the value in its "Replaces=..." form, so the name is put back in front.
    std::string value = std::string("Replaces=") + replaces_text;
    if (value.size() > 511) value.resize(511);
    char* copy = zpr_strdup(value.c_str());
    sip_replaces_hdr_rec_t* replaces = copy ? sippmh_parse_replaces(copy, TRUE) : nullptr;
    zpr_free(copy);
    if (!replaces || !replaces->callid) {
      sippmh_free_replaces(replaces);
      err_msg("SIP : %s : %s\n", fname, "Bad Replaces Header, Ending transferred call");
      refuse(ccb, 400, "Bad Request", 399, "Bad Request - 'Malformed Replaces Header'");
      return;
    }
    for (auto& other : gGlobInfo.ccbs) {
      // The new CCB is skipped, so it can never replace itself. The Call-ID must match exactly,
      // while the tags are compared without regard to case.
      if (&other == ccb || strcmp(other.sip_call_id, replaces->callid) != 0) continue;
      if (same_text_nocase(other.to_tag, replaces->toTag) && same_text_nocase(other.from_tag, replaces->fromTag)) {
        replaced = &other;
        break;
      }
      // A Replaces names the dialog from the sender's side: our local tag is its to-tag.
      if (same_text_nocase(other.from_tag, replaces->toTag) && same_text_nocase(other.to_tag, replaces->fromTag)) {
        replaced = &other;
        break;
      }
    }
    if (!replaced || replaced->state == SIP_STATE_RELEASE) {
      int index = -1;
      // A dialog that existed but is over, or is just being released, gets 603. One that was never
      // known gets 481. The Call-ID has to be looked up before the parsed header is freed.
      bool earlier = sip_sm_is_previous_call_id(replaces->callid, &index) || (replaced != nullptr);
      sippmh_free_replaces(replaces);
      if (earlier) {
        err_msg("SIP : %s : %s\n", fname, "Replaces Header, Callid refers to a previous call");
        refuse(ccb, 603, "Decline");
      } else {
        err_msg("SIP : %s : %s\n", fname, "Replaces Header, No matching call found");
        refuse(ccb, 481, "Call Leg/Transaction Does Not Exist");
      }
      return;
    }
    // Kept beyond set-up: the ACK handler uses this Call-ID to find the replaced call and report
    // success to it.
    ccb->replaces = STRLIB_UPDATE(ccb->replaces, replaces->callid);
    ccb->replaces_call = 1;
    sippmh_free_replaces(replaces);
  }

  // An INVITE without SDP falls to the default branch and leaves sdp_state as it is. An offer
  // moves it to SDP_OFFER_RECEIVED, which the ACK handler later uses to decide whether the ACK may
  // or must carry SDP.
  switch (sip_util_extract_sdp(ccb, invite)) {
    case SIP_SDP_DNS_FAIL:
      refuse(ccb, 500, "Internal Server Error", 399, "DNS lookup failed for media destination");
      return;
    case SIP_SDP_NO_MEDIA:
    case SIP_SDP_ERROR:
      refuse(ccb, 400, "Bad Request", 399, "Bad Request - 'Invalid SDP information'");
      return;
    case SIP_SDP_NEW:
    case SIP_SDP_SAME:
      ccb->sdp_state = SDP_OFFER_RECEIVED;
      break;
    default:
      break;
  }

  // Forwarding is acted on only after the checks above, so a malformed INVITE gets its error and
  // not a redirect. The expiry timer has not been started yet.
  if (forwarded) {
    forward_all(ccb, called_line);
    return;
  }

  uint32_t expiry = invite_expiry(invite);
  if (expiry != 0) {
    uint32_t t1 = static_cast<uint32_t>(sip_config_timer_t1());
    // Adds one second for every full 500 ms of T1, so that our limit ends a little after the
    // caller's. With an expiry of 60 and T1 at 500 the timer runs for 61000 ms.
    uint32_t ms = (expiry + t1 / 500) * 1000;
    sip_platform_localexpires_timer_start(ms, ccb->index, &ccb->dest_sip_addr,
                                          static_cast<uint16_t>(ccb->dest_sip_port));
  }
  // Zero means that no Alert-Info was understood; the SETUP below then uses its default alerting
  // values. Resetting it keeps an earlier value from showing through.
  ccb->alert_info_kind = 0;
  if (const char* alert_info = httpish_msg_get_header_val(invite, "Alert-Info", nullptr)) {
    parseAlertingHeader(ccb, alert_info);
  }

  // The server's Call-Info (security, orientation, call instance, ...) goes up with the call.
  ccsip_process_call_info_header(invite, ccb);
  if (const char* join = httpish_msg_get_header_val(invite, "Join", nullptr)) {
    if (!join_dialog(ccb, join)) return;
  }

  {
    // If the Request-URI does not parse, the busy check gets its full text, whereas the called
    // number sent with SETUP stays empty in that case.
    std::string called_user = request_uri;
    char* copy = zpr_strdup(request_uri.c_str());
    if (sip_url_rec_t* url = copy ? sippmh_parse_url(copy, TRUE) : nullptr) {
      called_user = url_user_or_text(url);
      sippmh_genurl_free(url);
    }
    zpr_free(copy);
    // On false, set-up ends here, and this handler sends neither an answer nor a SETUP of its own.
    if (!ccsip_check_busy_trigger(ccb, called_user.c_str())) return;
  }

  // The 100 goes out only now that no check can refuse the INVITE any more, and before call
  // control starts its work.
  sipSPISendInviteResponse100(ccb, FALSE);
  // From here on the call has an identity in call control. The transfer notice and the SETUP below
  // both refer to it.
  ccb->gsm_id = cc_get_new_call_id();

  // Call control learns that the old call is being transferred to the new id before the SETUP for
  // that id arrives.
  if (replaced) {
    cc_feature_data_t data = {};
    data.xfer.cause = CC_CAUSE_XFER_REMOTE;
    data.xfer.method = 2;
    data.xfer.target_call_id = ccb->gsm_id;
    sip_cc_feature(replaced->gsm_id, replaced->dn_line, CC_FEATURE_XFER, &data);
  }

  cc_caller_id_t caller = {};
  std::string called_user;
  {
    char* copy = zpr_strdup(request_uri.c_str());
    if (sip_url_rec_t* url = copy ? sippmh_parse_url(copy, TRUE) : nullptr) {
      called_user = url_user_or_text(url);
      sippmh_genurl_free(url);
    }
    zpr_free(copy);
  }
  // Identity texts travel decoded of their "%" escapes; the CCB keeps the decoded ones.
  auto decoded = [](string_t* field) {
    // Each use makes two strings: the CCB keeps one, and the returned one belongs to the caller
    // record, which cc_free_caller_id releases after the SETUP. A field that was null becomes
    // empty text.
    std::string value = unescape(*field ? *field : "");
    *field = *field ? STRLIB_UPDATE(*field, value.c_str()) : STRLIB_MALLOC(value.c_str());
    return STRLIB_MALLOC(value.c_str());
  };
  caller.calling_name = decoded(&ccb->calling_name);
  caller.calling_number = decoded(&ccb->calling_number);
  caller.calling_uri = decoded(&ccb->calling_uri);
  caller.alt_calling_number = decoded(&ccb->alt_callback_number);
  caller.called_number = STRLIB_MALLOC(unescape(called_user).c_str());
  caller.display_calling_number = ccb->calling_presentation;
  caller.display_called_number = 1;
  if (const auto* diversion = static_cast<const ccsip_diversion_info_t*>(ccb->diversion_info)) {
    caller.orig_called_name = STRLIB_MALLOC(diversion->orig_called_name);
    caller.orig_called_number = STRLIB_MALLOC(diversion->orig_called_number);
    caller.orig_called_uri = STRLIB_MALLOC(diversion->orig_called_uri);
    caller.last_redirect_name = STRLIB_MALLOC(diversion->last_redirect_name);
    caller.last_redirect_number = STRLIB_MALLOC(diversion->last_redirect_number);
    caller.last_redirect_uri = STRLIB_MALLOC(diversion->last_redirect_uri);
  }
  memcpy(caller.mlpp.network_domain, ccb->rph_namespace, sizeof(caller.mlpp.network_domain));
  memcpy(caller.mlpp.precedence_domain, ccb->rph_priority, sizeof(caller.mlpp.precedence_domain));
  memcpy(caller.mlpp.precedence, ccb->rph_level, sizeof(caller.mlpp.precedence));

  // A replacing call appears on the line of the call it takes over, not on the one its own CCB was
  // given.
  uint16_t line = replaced ? replaced->dn_line : ccb->dn_line;
  const uint32_t alert_info = ccb->alert_info_kind ? ccb->alert_info_kind : 1;
  const uint32_t alert_ring = ccb->alert_info_kind ? ccb->alert_ring : 2;
  // Starts as empty text, so the SETUP gets a valid string even when the INVITE has no such
  // header.
  string_t packages = STRLIB_MALLOC("");
  ccsip_parse_send_info_header(invite, &packages);
  sip_cc_setup(ccb->gsm_id, line, &caller, alert_info, alert_ring, ccb->alert_tone, ccsip_received_call_info(ccb),
               ccb->replaces_call, ccb->preempting ? TRUE : FALSE, packages, invite);
  if (packages) strlib_free(packages);
  cc_free_caller_id(&caller);
  if (ccb->preempting) {
    // The preempted call is on its way down: the caller hears ringing at once.
    sipSPISendInviteResponse180(ccb);
    sip_sm_change_state(ccb, SIP_STATE_RECV_INVITE_ALERTING);
  } else {
    sip_sm_change_state(ccb, SIP_STATE_RECV_INVITE);
  }

  // If the replaced call was itself an incoming one still ringing, its caller is answered with 487
  // and it is released. This range test depends on the order of the state values. A replaced call
  // in any other state is left alone here.
  if (replaced && replaced->state >= SIP_STATE_RECV_INVITE && replaced->state <= SIP_STATE_RECV_INVITE_ALERTING) {
    sipSPISendInviteResponse(replaced, 487, "Request Cancelled", 0, nullptr, FALSE, TRUE);
    sip_cc_release(replaced->gsm_id, replaced->dn_line, CC_CAUSE_NORMAL, nullptr);
    replaced->error_ack_pending = 1;
    sip_sm_change_state(replaced, SIP_STATE_RELEASE);
  }
}

void ccsip_handle_recvinvite_ev_cc_setup_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // Call control may place the call on another line than the one proposed in SETUP; its choice
  // replaces the CCB's.
  const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
  if (msg) ccb->dn_line = msg->h.line;
}

void ccsip_handle_recvinvite_ev_cc_proceeding(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  // Nothing is sent to the caller, who already got a 100 when the INVITE was accepted.
  sip_sm_change_state(ccb, SIP_STATE_RECV_INVITE_PROCEEDING);
}

void ccsip_handle_recvinvite_ev_cc_alerting(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  // A preempting call has already sent its 180.
  if (!ccb->preempting) {
    const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
    if (msg && msg->alerting.msg_body.num_parts > 0) {
      // The body parts are moved into the CCB, not copied, so the event's message has to be
      // writable. They must be in place before the 180 is built.
      cc_msg_t* owned = static_cast<cc_msg_t*>(event->cc_msg);
      cc_mv_msg_body_parts(&ccb->local_msg_body, &owned->alerting.msg_body);
      ccb->flags |= 0x2u;  // 180 with early media
    }
    sipSPISendInviteResponse180(ccb);
  }
  sip_sm_change_state(ccb, SIP_STATE_RECV_INVITE_ALERTING);
}

void ccsip_handle_recvinvite_ev_cc_connected(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_recvinvite_ev_cc_connected";
  // The call is answered, so the limit on ringing no longer applies. Left running, it would try to
  // refuse the call with 486.
  sip_platform_localexpires_timer_stop(ccb->index);
  if (SipDebugState) buginf("TOVAK-%s: %d/%d, %s: SIPSM %d: connected\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id,
                            fname, ccb->index);
  cc_msg_t* msg = static_cast<cc_msg_t*>(event->cc_msg);
  if (msg) cc_mv_msg_body_parts(&ccb->local_msg_body, &msg->connected.msg_body);
  sipSPISendInviteResponse200(ccb);
  // Limits the wait for the ACK to 64 times T1: 32000 ms with T1 at 500. The ACK handler stops
  // this timer; if it fires, the call is ended with BYE. A failed start is only logged, and the
  // call goes on without the limit.
  if (sip_platform_expires_timer_start(64 * static_cast<uint32_t>(sip_config_timer_t1()), ccb->index,
                                       &ccb->dest_sip_addr,
                                       static_cast<uint16_t>(ccb->dest_sip_port)) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_expires_timer_start(ACK Timer)");
  }
  sip_sm_change_state(ccb, SIP_STATE_RECV_INVITE_CONNECTED);
}

void ccsip_handle_disconnect_local_unanswered(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
  uint32_t cause = msg ? msg->release.cause : static_cast<uint32_t>(CC_CAUSE_NORMAL);
  if (msg && msg->h.line) ccb->dn_line = msg->h.line;
  sip_platform_localexpires_timer_stop(ccb->index);
  const char* reason = nullptr;
  int code = ccsip_cc_to_sip_cause(static_cast<int>(cause), &reason);
  uint16_t warning_code = 0;
  const char* warning_text = nullptr;
  // For these two causes the status code alone would not tell the caller that media was the
  // problem, so a Warning is added.
  if (cause == CC_CAUSE_PAYLOAD_MISMATCH) {
    warning_code = 305;
    warning_text = "\"Incompatible Media Formats\"";
  } else if (cause == CC_CAUSE_NO_MEDIA) {
    warning_code = 304;
    warning_text = "\"Media Type(s) Unavailable\"";
  }
  sipSPISendInviteResponse(ccb, static_cast<uint16_t>(code), reason, warning_code, warning_text, FALSE, TRUE);
  // Call control asked for this release, so it gets the completion. In
  // ccsip_handle_localexpires_timer the stack ends the call, and sends a release instead.
  sip_cc_release_complete(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL);
  ccb->error_ack_pending = 1;
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

void ccsip_handle_localexpires_timer(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  // Nobody answered within the time allowed, so the INVITE gets a final answer and call control is
  // told to drop the call. The CCB then waits for the ACK.
  sipSPISendInviteResponse(ccb, 486, "Busy here", 0, nullptr, FALSE, TRUE);
  sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL, nullptr);
  ccb->error_ack_pending = 1;
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

// Completes the three-way handshake. An acceptable ACK stops the wait started with the 200,
// settles the offer and answer, and makes the call ACTIVE; one with wrong SDP ends the call. The
// ACK is freed on each way out.
void ccsip_handle_recvinvite_ev_sip_ack(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  static const char fname[] = "ccsip_handle_recvinvite_ev_sip_ack";
  sip_message_rec_t* ack = event->message;
  event->message = nullptr;
  uint16_t warning = 0;
  char why[128] = "";
  // The ACK is kept apart so that the INVITE stays the CCB's stored request.
  sip_message_rec_t* invite = ccb->last_recv_request;
  // A bad ACK is dropped without touching the state or the timer, so a good one can still arrive
  // before the wait runs out.
  if (sip_sm_request_check_and_store(ccb, ack, sipMethodAck, FALSE, &warning, why, TRUE) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_sm_request_check_and_store()");
    free_sip_message(ack);
    return;
  }
  ccb->last_recv_request = invite;
  sip_platform_expires_timer_stop(ccb->index);
  ccb->auth_state = 0;

  // The 200 has already gone out, so an error answer is no longer possible and the call must be
  // ended with BYE. This also frees the ACK, so a caller has to return at once.
  auto clear_call = [&]() {
    sipSPISendBye(ccb, nullptr, nullptr);
    sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
    sip_sm_change_state(ccb, SIP_STATE_RELEASE);
    clean_method_request_trx(ccb, sipMethodInvite, FALSE);
    clean_method_request_trx(ccb, sipMethodAck, FALSE);
    free_sip_message(ack);
  };
  // Stays null unless the ACK carries the answer, so call control gets a body only when there is
  // new SDP to read.
  sip_message_rec_t* body_from = nullptr;
  switch (sip_util_extract_sdp(ccb, ack)) {
    case SIP_SDP_DNS_FAIL:
    case SIP_SDP_ERROR:
      clear_call();
      return;
    case SIP_SDP_NO_MEDIA:
    case SIP_SDP_NOT_PRESENT:
      // If our 200 made the offer, the ACK was the last place for the answer, and without it no
      // media can be agreed. If the INVITE made the offer, an ACK without SDP is the normal case.
      if (ccb->sdp_state == SDP_OFFER_SENT) {
        clear_call();
        return;
      }
      if (SipDebugState) buginf("TOVAK-%s: %s: Using the SDP in INVITE\n", "SIP_SDP", fname);
      break;
    default:
      // SDP in an ACK is valid only as the answer to an offer of ours. When the INVITE already
      // carried the offer, it would be a new offer that no message could answer.
      if (ccb->sdp_state != SDP_OFFER_SENT) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Received OFFER SDP in ACK, releasing call\n", "SIP_SDP", fname);
        clear_call();
        return;
      }
      ccb->sdp_state = SDP_NOTHING_PENDING;
      body_from = ack;
      break;
  }
  ccsip_update_callinfo(ack, ccb, FALSE);
  sip_cc_connected_ack(ccb->gsm_id, ccb->dn_line, body_from);
  // Only now, with the new call confirmed, is the replaced one told of success, as a notification
  // with code 200. It may have gone in the meantime, so it is looked up again. Clearing the
  // Call-ID keeps this from happening twice.
  if (ccb->replaces_call && ccb->replaces) {
    if (sip_ccb_rec_t* replaced = sip_sm_get_ccb_by_callid(ccb->replaces)) {
      cc_feature_data_t data = {};
      data.notify.subscription = 1;
      data.notify.method = 2;
      data.notify.failed = 0;
      data.notify.response_code = 200;
      sip_cc_feature(replaced->gsm_id, replaced->dn_line, CC_FEATURE_NOTIFY, &data);
    }
    strlib_free(ccb->replaces);
    ccb->replaces = nullptr;
  }
  sip_sm_change_state(ccb, SIP_STATE_ACTIVE);
  clean_method_request_trx(ccb, sipMethodAck, FALSE);
  clean_method_request_trx(ccb, sipMethodInvite, FALSE);
  // Freed last, because body_from may point to this message while call control is given the
  // answer.
  free_sip_message(ack);
}

void ccsip_handle_recvinvite_ev_expires_timer(sip_ccb_rec_t* ccb, sip_sm_event_rec_t*) {
  err_msg("SIP : %s : Sent 200OK but received no ACK\n", "ccsip_handle_recvinvite_ev_expires_timer");
  sip_platform_msg_timer_stop(ccb->index);
  // The caller was sent a 200 and may take the call as set up, so it is ended with BYE and not
  // with an error answer.
  sipSPISendBye(ccb, nullptr, nullptr);
  sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_ERROR, nullptr);
  sip_sm_change_state(ccb, SIP_STATE_RELEASE);
}

void ccsip_handle_recvinvite_ev_sip_2xx(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  sip_message_rec_t* response = event->message;
  event->message = nullptr;
  // A response is matched by the method in its CSeq, since its status line does not tell which
  // request it answers.
  int method = sip_sm_cseq_method(response);
  if (method == sipMethodRefer && ccsip_response_code(response) == 202) {
    // The message goes back into the event, because the REFER handler expects it there and takes
    // over from here.
    event->message = response;
    ccsip_handle_accept_2xx(ccb, event);
    return;
  }
  // Any other 2xx only closes the transaction of its request; the state of the call does not
  // change.
  clean_method_request_trx(ccb, method, TRUE);
  free_sip_message(response);
}
