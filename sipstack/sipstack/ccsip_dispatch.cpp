// Dispatch of every received SIP message: validate it, answer what the dispatch answers
// itself, find its call control block and hand it to the call or registration machine, the
// subscription layer or call control.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace {

// Challenges to the BYE of an ended call that are answered, as for INVITE and REGISTER: a
// server that challenges every answer is not fed BYEs without end.
constexpr uint8_t kMaxByeAuthResends = 3;

// The BYE of a call that has ended was challenged: answer with the line's credentials and send
// it again with the next CSeq, from what the call left in its history record.
void resend_bye_with_credentials(sip_message_rec_t* response, int index, int status, uint32_t cseq_number) {
  static const char fname[] = "resend_bye_with_credentials";
  sip_call_history_t& history = gCallHistory[index];
  // Only a challenge to the latest BYE counts. If 102 was challenged and 103 has gone out, a
  // repeated 401 for 102 no longer matches and sends nothing.
  if (cseq_number != history.last_bye_cseq_number) {
    err_msg("SIP : %s : CSeq# mismatch: BYE CSeq=%d, %d CSeq:%d\n", fname, static_cast<int>(history.last_bye_cseq_number),
            status, static_cast<int>(cseq_number));
    return;
  }
  // The count lives in the call's history record and so lasts across responses. Challenges one to
  // three are answered; the fourth ends here.
  if (history.bye_auth_resends >= kMaxByeAuthResends) {
    err_msg("SIP : %s : retries exceeded: %d/%d; the BYE of call %d is given up\n", fname, history.bye_auth_resends,
            kMaxByeAuthResends, index);
    return;
  }
  // Counted before the header is parsed, so an unreadable challenge uses up a try as well.
  ++history.bye_auth_resends;
  // The header that holds the challenge follows the status: a 401 carries WWW-Authenticate and a
  // 407 Proxy-Authenticate.
  const char* text =
      httpish_msg_get_header_val(response, status == 401 ? "WWW-Authenticate" : "Proxy-Authenticate", nullptr);
  sip_auth_hdr_rec_t* challenge = text ? sippmh_parse_authenticate(text) : nullptr;
  // Anything but Digest is given up. The parsed record is freed on this path too, since the free
  // at the end is not reached.
  if (!challenge || challenge->scheme != SIP_AUTH_SCHEME_DIGEST) {
    if (challenge) sippmh_free_authen(challenge);
    err_msg("SIP : %s : Bad authentication header in %d\n", fname, status);
    return;
  }
  // The digest covers the Request-URI the new BYE carries, which the sender chooses.
  auto authorize = [&](const char* request_uri) -> char* {
    char user[129] = "";
    char password[32] = "";
    cred_get_line_credentials(history.dn_line, user, sizeof(user), password, sizeof(password));
    char* authorization = nullptr;
    // Zero means failure here. The sender then gets null instead of a half-built header, and
    // whatever was allocated is freed first.
    if (sipSPIGenerateAuthorizationResponse(challenge, request_uri, "BYE", user, password, &authorization, nullptr,
                                            nullptr) == 0) {
      zpr_free(authorization);
      authorization = nullptr;
      err_msg("SIP : %s : Authorization header build unsuccessful\n", fname);
    }
    memset(password, 0, sizeof(password));
    return authorization;
  };
  // The retry is a new request and needs the next CSeq. Storing it in the history also lets the
  // check at the top recognise the answer to this BYE, for example 103 after 102.
  ++history.last_bye_cseq_number;
  sipSPISendByeAuth(response, nullptr, status, &history.last_bye_dest_ipaddr, history.last_bye_dest_port,
                    history.last_bye_cseq_number, history.last_bye_also_string, history.last_route,
                    history.last_route_request_uri, index, authorize);
  // The lambda reads the challenge through a reference, so the record has to outlive the sender
  // call above.
  sippmh_free_authen(challenge);
}

// New calls are shed while call control is this far behind.
constexpr int kGsmQueueDepthLimit = 61;
// Drops by reason, for the logs and tests.
struct DropCounters {
  // Counts refused out-of-dialog REFERs; dropped NOTIFYs have the counter below.
  uint32_t unknown_sender = 0;
  uint32_t unrecognised_notify_sender = 0;
  uint32_t bad_response = 0;
  uint32_t malformed_response = 0;
} g_drops;

// A warning text goes out with code 399, the miscellaneous warning of SIP; without a text the code
// is 0. The request is not freed here: that stays with the caller.
void answer(sip_message_rec_t* request, int code, const char* reason, const char* warning = nullptr) {
  ccsip_send_error(request, code, reason, warning ? 399 : 0, warning, nullptr);
}

// Decided on the start line alone, so that an incomplete request is answered too.
bool is_request(const sip_message_rec_t* message) {
  // Without a start line the message counts as a response, so nothing is sent back for it.
  if (!message->mesg_line) return false;
  const char* line = message->mesg_line;
  while (*line == ' ') ++line;
  // A status line begins with the version, as in "SIP/2.0 200 OK", while a request line begins
  // with its method, as in "INVITE". Leading spaces are skipped beforehand.
  return strncmp(line, "SIP/", 4) != 0;
}

// An ACK is never answered (RFC 3261 17.2.3): a broken one is only dropped.
bool is_ack(const sip_message_rec_t* request) {
  int method = 0;
  sipGetRequestMethod(request, &method);
  return method == sipMethodAck;
}

// The reason a malformed message gives in the Warning of its 400.
std::string malformed_warning(const sip_message_rec_t* message) {
  switch (message->malformed) {
    case SIP_MSG_BAD_CONTENT_LENGTH:
      return "Bad Request - 'Malformed Content-Length'";
    case SIP_MSG_NUL_IN_HEAD:
      return "Bad Request - 'NUL byte in the message head'";
    case SIP_MSG_REPEATED_HEADER:
      // The parser may name the header. With "Call-ID" there, the text reads "Repeated Call-ID
      // header"; with null it falls back to "Repeated single-valued header".
      return std::string("Bad Request - 'Repeated ") +
             (message->malformed_header ? message->malformed_header : "single-valued") + " header'";
    default:
      return "Bad Request";
  }
}

// Only SIP 2.0 is spoken (RFC 3261 21.5.7); the version token is case-insensitive.
bool version_supported(const sip_message_rec_t* request) {
  sip_req_line_t* line = httpish_msg_get_reqline(request);
  if (!line) return true;  // no request line: refused later as a request without a method
  bool supported = line->version && zpr_strcasecmp(line->version, SIP_VERSION) == 0;
  // Releasing a request line takes two steps: the first call frees what it holds, the second the
  // record itself. request_uri_user does the same.
  httpish_msg_free_reqline(line);
  zpr_free(line);
  return supported;
}

// A request outside any dialog that requires an extension we do not support gets 420 with the
// tags in Unsupported (RFC 3261 8.2.2.3). True when it was refused.
bool refused_for_require(sip_message_rec_t* request) {
  const char* require = httpish_msg_get_cached_header_val(request, CACHED_REQUIRE);
  // The parser turns the tag list into a bit mask, and one bit of the refused set is enough for
  // the 420. The request remains the caller's to free, whichever way this returns.
  if (!require || !(sippmh_parse_supported_require(require, nullptr) & SIP_OPTION_REFUSED_IN_REQUIRE)) return false;
  err_msg("SIP : %s : Unsupported Require Header in %s\n", "SIPTaskProcessSIPMessage", "OPTIONS");
  answer(request, 420, "Bad Extension");
  return true;
}

// Sets ok only for a SIP URL with a non-empty user part. A missing request line, a tel: URL or a
// SIP URL with just a host leaves ok false and returns an empty string.
std::string request_uri_user(const sip_message_rec_t* message, bool* ok) {
  std::string user;
  *ok = false;
  if (sip_req_line_t* line = httpish_msg_get_reqline(message)) {
    if (line->url) {
      // The URL is parsed from a copy, so the request line stays as received. The user is copied
      // into a std::string before the URL and the copy are freed.
      char* copy = zpr_strdup(line->url);
      if (sip_url_rec_t* url = copy ? sippmh_parse_url(copy, TRUE) : nullptr) {
        if (url->schema == URL_TYPE_SIP && url->u.sip.user && *url->u.sip.user) {
          user = url->u.sip.user;
          *ok = true;
        }
        sippmh_genurl_free(url);
      }
      zpr_free(copy);
    }
    httpish_msg_free_reqline(line);
    zpr_free(line);
  }
  return user;
}

// The line whose Name or Contact is the user, or 0.
int line_of_user(const std::string& user) {
  int last = ccsip_get_last_line_button_present();
  for (int line = 1; line <= last; ++line) {
    if (!sip_config_check_line(line)) continue;
    char name[128] = "";
    char contact[128] = "";
    config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
    config_get_line_string(CFGID_LINE_Contact, contact, line, sizeof(contact));
    // An empty setting is skipped, so a line without a Name or Contact cannot match an empty user.
    // The comparison is exact, including case, and the lowest matching line wins.
    if ((name[0] && user == name) || (contact[0] && user == contact)) return line;
  }
  return 0;
}

// Source of the message now being dispatched. It is shared state: sip_dispatch_set_source has to
// run before the message is processed, or the sender check judges it by the address of an earlier
// one.
zpr_ip_addr_t g_source = {};
bool g_source_valid = false;

// Requests that act on the phone outside a dialog come only from call-control servers or the
// line's proxy, in every mode and on every transport. The transport's source address is used,
// never a Via the sender wrote.
bool from_trusted_server(const sip_message_rec_t*) {
  // With no known source the answer is no, so a caller that forgets to set it gets refusals and
  // not acceptance.
  if (!g_source_valid) return false;
  for (const sip_server_rec_t& server : BRIXA_Device_Specific_Config_Table) {
    if (server.is_valid && util_compare_ip(&server.ip, &g_source)) return true;
  }
  for (int line = 1; line <= MAX_REG_LINES; ++line) {
    if (!sip_config_check_line(line)) continue;
    if (util_compare_ip(&DAXO_Config_Table[line - 1].ip, &g_source)) return true;
    // Starts out invalid, so a line for which no server address is filled in is skipped and not
    // compared.
    zpr_ip_addr_t proxy = ip_addr_invalid;
    sipTransportGetServerAddress(&proxy, line, 0);
    if (proxy.type != ZPR_IP_ADDR_INVALID && util_compare_ip(&proxy, &g_source)) return true;
  }
  // The backup address is the last candidate; its type is checked first because it may not be
  // configured.
  return DAXO_Device_Specific_Config_Table.backup_ip.type != ZPR_IP_ADDR_INVALID &&
         util_compare_ip(&DAXO_Device_Specific_Config_Table.backup_ip, &g_source);
}

void handle_refer_notify(sip_message_rec_t* message) {
  static const char fname[] = "SIPTaskProcessSIPMessage";
  // A REFER's NOTIFYs are tied to a call by Call-ID. Without a call the subscription layer gets it
  // if it knows the Call-ID; otherwise a plain 200 ends the matter. The message is not freed here.
  const char* call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
  sip_ccb_rec_t* ccb = call_id ? sip_sm_get_ccb_by_callid(call_id) : nullptr;
  if (!ccb) {
    err_msg("SIP : %s : ccb is NULL\n", fname);
    int index = -1;
    if (call_id && find_scb_by_callid(call_id, &index)) {
      subsmanager_handle_ev_sip_subscribe_notify(message);
    } else {
      answer(message, 200, "OK");
    }
    return;
  }
  // The answer goes out before the body is read, so a progress report that is ignored below has
  // been answered too.
  answer(message, 200, "OK");
  cc_feature_data_t data = {};
  const sip_msg_body_part_t* body = message->num_body_parts > 0 ? &message->body_parts[0] : nullptr;
  if (body && body->data) {
    const char* text = body->data;
    // The body reports how the referred request is doing. While it shows one of these interim
    // codes call control is told nothing; it hears of the outcome alone.
    for (const char* progress : {"100", "180", "181", "182", "183"}) {
      if (strstr(text, progress)) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Ignoring Notify w/Progression\n", "SIP_NOTIFY", fname);
        return;
      }
    }
    data.notify.subscription = 1;
    data.notify.method = 2;
    // Success needs a 200 in the text: "SIP/2.0 200 OK" gives failed = 0, "SIP/2.0 503 Service
    // Unavailable" gives 1.
    data.notify.failed = strstr(text, "200") ? 0 : 1;
  } else {
    data.notify.subscription = 1;
    data.notify.method = 4;
    data.notify.failed = 0;
    // Without a body there is no status to read. The event is passed on with method 4, unless a
    // transfer of type 2 is under way for this call, which is then reported as failed.
    if (fsmxfr_get_xcb_by_call_id(ccb->gsm_id) && fsmxfr_get_xfr_type(ccb->gsm_id) == 2) {
      data.notify.method = 2;
      data.notify.failed = 1;
    }
  }
  sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_NOTIFY, &data);
}

// Answers (or hands on) a NOTIFY; true when it is done with.
bool handle_notify(sip_message_rec_t* message) {
  static const char fname[] = "SIPTaskProcessSIPMessage";
  // The compact form of the Event header is "o", so both spellings are found. The checks below run
  // from cheap to specific: event, Request-URI user, line, To header, then the sender for events
  // that act on the phone.
  const char* event = httpish_msg_get_header_val(message, "Event", "o");
  if (!event) {
    err_msg("SIP : %s : Missing Event header\n", fname);
    answer(message, 400, "Bad Request");
    return true;
  }
  bool uri_ok = false;
  std::string user = request_uri_user(message, &uri_ok);
  if (!uri_ok) {
    err_msg("SIP : %s : NOTIFY has error in Req-URI!\n", fname);
    answer(message, 400, "Bad Request", "Bad Request - 'Malformed/Missing REQUEST LINE'");
    return true;
  }
  std::string value = event;
  // Parameters are cut off before comparing: "refer;id=7" becomes "refer".
  size_t end = value.find_first_of("; \t");
  if (end != std::string::npos) value.resize(end);
  // Handled ahead of the line lookup, because such a NOTIFY is matched by its Call-ID and its
  // Request-URI user need not belong to a line.
  if (strncasecmp(value.c_str(), "refer", 5) == 0) {
    handle_refer_notify(message);
    return true;
  }
  int line = line_of_user(user);
  if (line == 0) {
    err_msg("SIP : %s : NOTIFY has unknown user in Req-URI!\n", fname);
    answer(message, 404, "Not Found");
    return true;
  }
  const char* to = httpish_msg_get_cached_header_val(message, CACHED_TO);
  char* to_copy = to ? zpr_strdup(to) : nullptr;
  sip_location_hdr_rec_t* parsed_to = to_copy ? sippmh_parse_from_or_to(to_copy, TRUE) : nullptr;
  // The parsed To is read after this copy is gone, so it relies on the TRUE argument making the
  // parser keep strings of its own.
  zpr_free(to_copy);
  bool to_ok = parsed_to && parsed_to->genUrl && parsed_to->genUrl->schema == URL_TYPE_SIP &&
               parsed_to->genUrl->u.sip.user && *parsed_to->genUrl->u.sip.user;
  sippmh_free_location(parsed_to);
  if (!to_ok) {
    err_msg("SIP : %s : NOTIFY has error in To header\n", fname);
    answer(message, 400, "Bad Request", "Bad Request - 'Malformed/Missing TO: field'");
    return true;
  }
  bool mwi = strcasecmp(value.c_str(), "message-summary") == 0 || strcasecmp(value.c_str(), "simple-message-summary") == 0;
  bool service = strcasecmp(value.c_str(), "service-control") == 0;
  bool check_sync = strcasecmp(value.c_str(), "check-sync") == 0;
  if ((mwi || service || check_sync) && !from_trusted_server(message)) {
    // These NOTIFYs act on the phone: only a call-control server or the line's proxy may send them.
    ++g_drops.unrecognised_notify_sender;
    err_msg("SIP : %s : NOTIFY (%s) from an unrecognised sender dropped (%u so far)\n", fname, value.c_str(),
            g_drops.unrecognised_notify_sender);
    // True without an answer: the caller frees the message and the sender hears nothing, unlike
    // the refusals above.
    return true;
  }
  if (mwi) {
    sip_message_summary_body_rec_t summary = {};
    const sip_msg_body_part_t* body = message->num_body_parts > 0 ? &message->body_parts[0] : nullptr;
    // The summary is parsed only from a first body part of one of these two types; a missing body
    // or another type gets the same 400 as a parse failure.
    bool typed = body && body->data &&
                 (body->content_type == SIP_CONTENT_TYPE_MWI || body->content_type == SIP_CONTENT_TYPE_TEXT_PLAIN);
    if (!typed || sippmh_parse_message_summary(message, &summary) != 0) {
      err_msg("SIP : %s : Bad MWI NOTIFY!\n", fname);
      answer(message, 400, "Bad Request", "Bad MWI NOTIFY");
      return true;
    }
    // Reported for the line found from the Request-URI. The 200 follows once the counts have been
    // handed to call control.
    sip_cc_mwi(0, static_cast<uint16_t>(line), summary.mesg_waiting_on != 0, static_cast<uint32_t>(summary.type),
               static_cast<uint32_t>(summary.new_count), static_cast<uint32_t>(summary.old_count),
               static_cast<uint32_t>(summary.hp_new_count), static_cast<uint32_t>(summary.hp_old_count));
    answer(message, 200, "OK");
    return true;
  }
  if (check_sync) {
    answer(message, 200, "OK");
    return true;
  }
  if (service) {
    const sip_msg_body_part_t* body = message->num_body_parts > 0 ? &message->body_parts[0] : nullptr;
    sip_service_control_body_rec_t* control =
        body && body->data ? sippmh_parse_service_control_body(body->data, body->length) : nullptr;
    if (!control) {
      answer(message, 400, "Bad Request", "Bad Request - 'Unable to decode body'");
      return true;
    }
    if (control->action == SERVICE_CONTROL_ACTION_CALL_PRESERVATION) {
      // Each way out after a successful parse has to free the control record; this one leaves the
      // NOTIFY unanswered, since the dispatch carries on with it.
      sippmh_free_service_control_info(control);
      return false;  // goes on like any request of a call
    }
    // The answer is sent before the platform acts on the request, so it does not wait for whatever
    // the action involves.
    answer(message, 200, "OK");
    sip_platform_handle_service_control_notify(control);
    sippmh_free_service_control_info(control);
    return true;
  }
  if (strcasecmp(value.c_str(), "dialog") == 0 || strcasecmp(value.c_str(), "sip-profile") == 0 ||
      strcasecmp(value.c_str(), "kpml") == 0 || strcasecmp(value.c_str(), "presence") == 0) {
    subsmanager_handle_ev_sip_subscribe_notify(message);
    return true;
  }
  err_msg("SIP : %s : Unrecognized Event header\n", fname);
  answer(message, 400, "Bad Request");
  return true;
}

// Handles a message that matched no control block and takes ownership of it: each path frees it or
// hands it on. The order matters. INFO, OPTIONS and new INVITEs are settled first, then messages
// of calls that have ended, then REFER, and last a search for stored responses.
void stray(sip_message_rec_t* message, bool request, int method, int status) {
  static const char fname[] = "SIPTaskProcessSIPMessage";
  const char* call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
  uint32_t cseq_number = 0;
  int cseq_method = 0;
  sipGetMessageCSeq(message, &cseq_number, &cseq_method);
  if (request && method == sipMethodInfo) {
    err_msg("%s: Error: recv out-of-dialog SIP INFO message.\n", fname);
    answer(message, 481, "Call Leg/Transaction Does Not Exist");
    httpish_msg_free(message);
    return;
  }
  if (request && method == sipMethodOptions) {
    if (refused_for_require(message)) {
      httpish_msg_free(message);
      return;
    }
    sip_cc_options(0, 0, message);  // the OPTIONS message owns it now
    return;
  }
  int previous = -1;
  // On a match, previous is the slot the ended call had. It indexes both the message timers and
  // gCallHistory below.
  bool ended = sip_sm_is_previous_call_id(call_id, &previous) != 0 && previous >= 0;
  if (request && method == sipMethodInvite) {
    if (sip_mode_quiet) {
      answer(message, 480, "Temporarily Not Available");
      httpish_msg_free(message);
      return;
    }
    // At a depth of 60 the call is still taken, at 61 it is dropped without an answer. Over UDP
    // the caller repeats an unanswered INVITE, so it may get through once the queue has drained.
    if (gsm_msgq && zprGetDepth(gsm_msgq) >= kGsmQueueDepthLimit) {
      err_msg("TOVAK-%s: %s: gsm msgq depth too large, drop incoming INVITEs!!!\n", "SIP_TASK", fname);
      httpish_msg_free(message);
      return;
    }
    uint16_t index = 0;
    sip_ccb_rec_t* ccb = sip_sm_get_ccb_next_available(&index);
    // Without a free control block there is nowhere to put the call, so the caller hears busy.
    if (!ccb) {
      answer(message, 486, "Busy here");
      httpish_msg_free(message);
      return;
    }
    sip_sm_event_rec_t event = {};
    event.type = E_SIP_INVITE;
    event.ccb = ccb;
    event.message = message;
    event.address = ip_addr_invalid;
    // On success the state machine owns the message. A nonzero result leaves it here, to be
    // answered and freed.
    if (sip_sm_process_event(&event) != 0) {
      answer(message, 500, "Internal Server Error");
      httpish_msg_free(message);
    }
    return;
  }
  if (ended) {
    if (request) {
      if (method == sipMethodAck) {
        // The ACK shows that our final answer arrived, so its retransmission timer can stop.
        // Nothing is sent back.
        if (SipRelDevEnabled) sip_platform_msg_timer_stop(previous);
        httpish_msg_free(message);
        return;
      }
      // A repeated request gets the very answer it got before, if that is still stored. Only a
      // request not seen before goes on to the fixed answers below.
      if (SipRelDevEnabled && SIPTaskRetransmitPreviousResponse(message, fname, call_id, cseq_number, 0, TRUE) == 0) {
        httpish_msg_free(message);
        return;
      }
      // When both ends hang up at once, the other side's BYE arrives after the call is gone here.
      // A 200 lets it finish; other requests learn that the dialog no longer exists.
      if (method == sipMethodBye) answer(message, 200, "OK");
      else answer(message, 481, "Call Leg/Transaction Does Not Exist");
      httpish_msg_free(message);
      return;
    }
    if (SipRelDevEnabled) {
      sip_platform_msg_timer_stop(previous);
      // A repeated response means our ACK or other follow-up may have been lost, so the stored
      // message is sent again. Zero means that has been done.
      if (SIPTaskRetransmitPreviousResponse(message, fname, call_id, cseq_number, status, FALSE) == 0) {
        httpish_msg_free(message);
        return;
      }
    }
    // Credentials are tried only for a BYE, and the index is checked first because gCallHistory is
    // read by it.
    if (cseq_method == sipMethodBye && (status == 401 || status == 407) && previous < MAX_CALL_CCBS) {
      resend_bye_with_credentials(message, previous, status, cseq_number);
    } else if (cseq_method == sipMethodInvite && status >= 400 && previous < MAX_CALL_CCBS &&
        cseq_number == gCallHistory[previous].last_bye_cseq_number) {
      // A failed INVITE must be acknowledged or the server goes on repeating the response. No
      // control block is left, so the ACK is built from the history slot named by previous.
      sipSPISendFailureResponseAck(nullptr, message, TRUE, previous);
    } else if (SipDebugState) {
      buginf("TOVAK-%s: %s: Not forwarding response to SIP SM\n", "SIP_TASK", fname);
    }
    httpish_msg_free(message);
    return;
  }
  if (request && method == sipMethodRefer) {
    if (call_id && sip_sm_get_ccb_by_callid(call_id)) {
      // The Call-ID is a live call but the tags are not its dialog's.
      answer(message, 481, "Call Leg/Transaction Does Not Exist");
    } else if (from_trusted_server(message)) {
      // A nonzero result is only logged. The message stays ours in both cases and is freed below.
      if (subsmanager_handle_ev_sip_subscribe(message, sipMethodRefer, 0) != 0) {
        err_msg("SIP : %s : Not able to handle OOD Refer\n", fname);
      }
    } else {
      // Nothing is acted on; the sender learns that no such dialog or subscription exists.
      ++g_drops.unknown_sender;
      err_msg("SIP : %s : out-of-dialog REFER from an unrecognised sender refused (%u so far)\n", fname,
              g_drops.unknown_sender);
      answer(message, 481, "Call Leg/Transaction Does Not Exist");
    }
    httpish_msg_free(message);
    return;
  }
  if (!request && cseq_method == sipMethodRefer) {
    int index = -1;
    // A REFER sent outside a call belongs to a subscription, so its response goes there if the
    // Call-ID is known and is otherwise dropped.
    if (call_id && find_scb_by_callid(call_id, &index)) subsmanager_handle_ev_sip_response(message);
    httpish_msg_free(message);
    return;
  }
  // Last chance for a message whose Call-ID is not in the history: if it is a known duplicate, the
  // stored message is resent and the 481 below is avoided.
  if (SipRelDevEnabled &&
      SIPTaskRetransmitPreviousResponse(message, fname, call_id, cseq_number, request ? 0 : status, FALSE) == 0) {
    httpish_msg_free(message);
    return;
  }
  if (SipDebugState) buginf("TOVAK-%s: %s: Call ID match not found: Rejecting\n", "SIP_TASK", fname);
  if (request && method != sipMethodAck) answer(message, 481, "Call Leg/Transaction Does Not Exist");
  httpish_msg_free(message);
}

// Maps a method to its call machine event, or to -1 if it has none. INFO is absent because
// in_dialog deals with it before asking.
int request_event(int method) {
  switch (method) {
    case sipMethodOptions:
      return E_SIP_OPTIONS;
    case sipMethodInvite:
      return E_SIP_INVITE;
    case sipMethodBye:
      return E_SIP_BYE;
    case sipMethodCancel:
      return E_SIP_CANCEL;
    case sipMethodNotify:
      return E_SIP_NOTIFY;
    case sipMethodRefer:
      return E_SIP_REFER;
    case sipMethodAck:
      return E_SIP_ACK;
    case sipMethodSubscribe:
      return E_SIP_SUBSCRIBE;
    case sipMethodUpdate:
      return E_SIP_UPDATE;
    default:
      return -1;
  }
}

// Handles a message that has a control block. Responses are screened and sorted by class, requests
// are checked and sometimes settled on the spot; what remains goes to the registration or the call
// machine. For a response, method is the one in its CSeq.
void in_dialog(sip_ccb_rec_t* ccb, sip_message_rec_t* message, bool request, int method, int status) {
  static const char fname[] = "SIPTaskProcessSIPMessage";
  int event = -1;
  if (!request) {
    int check = sipSPICheckResponse(ccb, message);
    if (check != 0) {
      if (check == 2) buginf("TOVAK-%s: %s: Duplicate response detected. Discarding...\n", "SIP_TASK", fname);
      else if (check == 4) buginf("TOVAK-%s: %s: Stale response detected. Discarding...\n", "SIP_TASK", fname);
      else if (check == 6) {
        // Result 6 is a response the call does not want but a subscription with the same Call-ID
        // might, so it is offered there before being dropped.
        int index = -1;
        const char* call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
        if (call_id && find_scb_by_callid(call_id, &index)) subsmanager_handle_ev_sip_response(message);
      } else {
        err_msg("SIP : %s : sipSPICheckResponse() returned error. Discarding response\n", fname);
      }
      httpish_msg_free(message);
      return;
    }
    // This waits until the check has passed, so a duplicate or stale response cannot affect the
    // timers of a request that is still running.
    sip_sm_check_retx_timers(ccb, message);
    ccb->retx_restarted = 0;
    ccb->last_resp_code = static_cast<uint32_t>(status);
    // The class is the first digit of the status, so 486 gives 4. Classes 4, 5 and 6 share one
    // event, and handlers that care read the code themselves.
    int klass = httpish_msg_get_code_class(static_cast<uint16_t>(status));
    // The history has entries for call CCBs only; a registration CCB has a higher index and would
    // write past the end.
    if (ccb->index < MAX_CALL_CCBS) gCallHistory[ccb->index].last_response_class = klass;
    switch (klass) {
      case 1:
        event = E_SIP_1xx;
        break;
      case 2:
        event = E_SIP_2xx;
        break;
      case 3:
        event = E_SIP_3xx;
        break;
      case 4:
      case 5:
      case 6:
        event = E_SIP_FAILURE_RESPONSE;
        break;
      default:
        err_msg("SIP : %s : Unknown response class.\n", fname);
        httpish_msg_free(message);
        return;
    }
    if (method == sipMethodAck && (status == 401 || status == 407)) {
      sipSPISendFailureResponseAck(ccb, message, FALSE, 0);
      httpish_msg_free(message);
      return;
    }
    // Replaces the class event chosen above. A 100, a 200 and a 491 to an UPDATE arrive as the
    // same event, and ccsip_handle_early_ev_sip_update_response tells them apart by code.
    if (method == sipMethodUpdate) event = E_SIP_UPDATE_RESPONSE;
  } else {
    // Zero lets the request through. Results 2 and 3 end it silently; others become a refusal.
    int check = sipSPICheckRequest(ccb, message);
    if (check == 2) {
      // A retransmission: the stored answer went out again.
      httpish_msg_free(message);
      return;
    }
    if (check == 3) {
      if (SipDebugState) buginf("TOVAK-%s: %s: new Call-ID on a busy CCB\n", "SIP_TASK", fname);
      httpish_msg_free(message);
      return;
    }
    if (check != 0) {
      // Results that are status codes already are kept, the small ones are translated (8 to 404, 7
      // to 406, 5 to 415), and an unlisted result is logged and refused with this 400.
      int code = 400;
      switch (check) {
        case 400:
          code = 400;
          break;
        case 403:
          code = 403;
          break;
        case 500:
          code = 500;
          break;
        case 8:
          code = 404;
          break;
        case 7:
          code = 406;
          break;
        case 5:
          code = 415;
          break;
        case 481:
          code = 481;
          break;
        default:
          err_msg("SIP : %s : sipSPICheckRequest() returned error.\n", fname);
          break;
      }
      if (method != sipMethodAck) answer(message, code, get_sip_error_string(code));
      httpish_msg_free(message);
      return;
    }
    if (method == sipMethodInfo) {
      // INFO bypasses the state machine, so it is handled the same way whatever state the call is
      // in.
      ccsip_handle_info_package(ccb, message);
      httpish_msg_free(message);
      return;
    }
    // Zero means remote call control has dealt with the REFER. Any other result lets it go on to
    // the call machine as an ordinary E_SIP_REFER.
    if (method == sipMethodRefer && SIPTaskProcessRemoteCC(message, 1, sipMethodRefer) == 0) {
      if (SipDebugState) buginf("TOVAK-%s: %s: Successfully handled in-dialog remotecc Refer\n", "SIP_TASK", fname);
      httpish_msg_free(message);
      return;
    }
    // Among requests, only an ACK bears on the timers, since it confirms a response we may still
    // be repeating.
    if (method == sipMethodAck) sip_sm_check_retx_timers(ccb, message);
    event = request_event(method);
    if (event < 0 || event == E_SIP_SUBSCRIBE) {
      err_msg("SIP : %s : Received unknown SIP request message\n", fname);
      httpish_msg_free(message);
      return;
    }
  }
  // Either test is enough: registration blocks are marked by type and also lie above the call CCBs
  // in the index.
  if (ccb->type == SIP_CCB_REGISTRATION || ccb->index >= MAX_CALL_CCBS) {
    sip_sm_event_rec_t reg = {};
    // The status is compared with 500 before the class is used, because 4xx, 5xx and 6xx share one
    // event by now. So 503 becomes E_SIP_REG_FAILURE_RESPONSE, while 401 matches nothing else and
    // ends as E_SIP_REG_4xx.
    reg.type = request                ? E_SIP_REG_NONE
               : status >= 500        ? E_SIP_REG_FAILURE_RESPONSE
               : event == E_SIP_1xx   ? E_SIP_REG_1xx
               : event == E_SIP_2xx   ? E_SIP_REG_2xx
               : event == E_SIP_3xx   ? E_SIP_REG_3xx
                                      : E_SIP_REG_4xx;
    reg.ccb = ccb;
    reg.message = message;
    reg.address = ip_addr_invalid;
    // The test for a request comes first, so a request never enters the registration machine: it
    // is answered with 500, unless it is an ACK, and freed. A response the machine accepts belongs
    // to the machine.
    if (request || sip_reg_sm_process_event(&reg) != 0) {
      if (request && method != sipMethodAck) answer(message, 500, "Internal Server Error");
      httpish_msg_free(message);
    }
    return;
  }
  sip_sm_event_rec_t record = {};
  record.type = event;
  record.ccb = ccb;
  record.message = message;
  record.address = ip_addr_invalid;
  // Zero passes ownership of the message to the call machine. Otherwise it is still ours, and
  // freeing it in the success case would release it twice.
  if (sip_sm_process_event(&record) != 0) {
    err_msg("SIP : %s : sip_sm_process_event() returned error.\n", fname);
    if (request && method != sipMethodAck) answer(message, 500, "Internal Server Error");
    httpish_msg_free(message);
  }
}

}  // namespace

// The null argument does no harm: from_trusted_server ignores its parameter and judges by the
// stored source address.
boolean sip_dispatch_from_trusted_server() { return from_trusted_server(nullptr) ? TRUE : FALSE; }

void sip_dispatch_set_source(const zpr_ip_addr_t* source) {
  // A null or invalid source clears the flag, which makes from_trusted_server say no. The old
  // address stays in g_source but is not read while the flag is false.
  g_source_valid = source != nullptr && source->type != ZPR_IP_ADDR_INVALID;
  if (g_source_valid) g_source = *source;
}

int SIPTaskCheckSource(const struct sockaddr_storage* source) {
  if (!source) return -1;
  zpr_ip_addr_t sender = ip_addr_invalid;
  util_extract_ip(&sender, source);
  // Converted in place to host byte order, the form in which sip_check_source_address compares
  // addresses.
  util_ntohl(&sender, &sender);
  return sip_check_source_address(&sender);
}

// Returns 0 to accept a source and -1 to reject it. With registration off, any non-null address is
// accepted. Otherwise it must match a line's proxy, the address its registration block is using,
// the backup server or one of the fallback servers.
int sip_check_source_address(const zpr_ip_addr_t* address) {
  static const char fname[] = "SIPTaskCheckSource";
  if (!address) return -1;
  if (ccsip_config_int(CFGID_registerWithProxy) == 0) {
    if (SipDebugTask) buginf("TOVAK-%s: %s: CFG_ID_PROXY_REGISTER is false\n", "SIP_TASK", fname);
    return 0;
  }
  zpr_ip_addr_t sender = *address;
  int last = ccsip_get_last_line_button_present();
  for (int line = 1; line <= last && line <= MAX_REG_LINES; ++line) {
    if (!sip_config_check_line(line)) continue;
    zpr_ip_addr_t proxy = ip_addr_invalid;
    sipTransportGetServerAddress(&proxy, line, REG_CCB_START + line - 1);
    if (util_compare_ip(&proxy, &sender)) {
      if (SipDebugTask) buginf("TOVAK-%s: %s: Found server IP match\n", "SIP_TASK", fname);
      return 0;
    }
    sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(REG_CCB_START + line - 1);
    // The block's own destination is compared as well, because it can differ from the server the
    // transport reports for the line.
    if (ccb && util_compare_ip(&ccb->dest_sip_addr, &sender)) return 0;
  }
  if (sip_ccb_rec_t* backup = sip_sm_get_ccb_by_index(REG_BACKUP_CCB)) {
    if (backup->dest_sip_addr.type != ZPR_IP_ADDR_INVALID && util_compare_ip(&backup->dest_sip_addr, &sender)) {
      if (SipDebugTask) buginf("TOVAK-%s: %s: Found backup server IP match\n", "SIP_TASK", fname);
      return 0;
    }
  }
  // Three consecutive slots are tried; an empty one is skipped and does not end the search.
  for (int i = REG_FALLBACK_CCB_START; i < REG_FALLBACK_CCB_START + 3; ++i) {
    sip_ccb_rec_t* fallback = sip_regmgr_get_fallback_ccb_by_index(i);
    if (!fallback) continue;
    if (util_compare_ip(&fallback->dest_sip_addr, &sender)) {
      if (SipDebugTask) buginf("TOVAK-%s: %s: Found fallback server IP match\n", "SIP_TASK", fname);
      return 0;
    }
  }
  return -1;
}

// Returns 0 when the message was a known duplicate and -1 when it was not or memory ran out, so a
// failed allocation reads as "not seen before". The message itself stays with the caller.
int SIPTaskRetransmitPreviousResponse(sip_message_rec_t* message, const char* caller, const char* call_id,
                                      uint32_t cseq, int status, boolean is_request) {
  sip_rel_dev_rec_t* record = static_cast<sip_rel_dev_rec_t*>(zpr_calloc(1, sizeof(sip_rel_dev_rec_t)));
  if (!record) {
    err_msg("SIP : %s : Unable to allocate mem for pRequestRecord.\n", caller);
    return -1;
  }
  // The record is just a search key, built from Call-ID, CSeq number and method, To tag and
  // status. It is freed before returning.
  record->is_request = is_request ? 1 : 0;
  sstrncpy(record->call_id, call_id ? call_id : "", sizeof(record->call_id));
  record->cseq = cseq;
  uint32_t number = 0;
  int method = 0;
  sipGetMessageCSeq(message, &number, &method);
  record->method = static_cast<uint32_t>(method);
  sipGetMessageToTag(message, record->to_tag, sizeof(record->to_tag));
  record->code = static_cast<uint32_t>(status);
  int index = -1;
  int result = -1;
  if (sipRelDevMessageIsDuplicate(record, &index)) {
    if (SipDebugTask) {
      buginf("TOVAK-%s: %s: Line filter: Previous Call ID. Resending stored response...\n", "SIP_TASK", caller);
    }
    if (sipRelDevCoupledMessageSend(index) != 0) {
      err_msg("SIP : %s : sipRelDevCoupledMessageSend(%d)returned error.\n", caller, index);
    }
    // Set even if the resend failed. The message is still a duplicate, and -1 would make the
    // caller treat it as new.
    result = 0;
  } else if (SipDebugTask) {
    buginf("TOVAK-%s: %s: Line filter: Previous Call ID. Message not in reTx list.\n", "SIP_TASK", caller);
  }
  zpr_free(record);
  return result;
}

// Entry point for a received message, which it owns from here on: each path frees it or passes it
// to something that does. The result is 0 in all cases, so a caller cannot tell a refusal from
// success.
int SIPTaskProcessSIPMessage(sip_message_rec_t* message) {
  static const char fname[] = "SIPTaskProcessSIPMessage";
  if (!message) return 0;
  bool request = is_request(message);
  if (!httpish_msg_is_complete(message)) {
    // Answering a broken response would send our answer to our own Via: it is only dropped.
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sippmh_is_message_complete()");
    if (request && !is_ack(message)) answer(message, 400, "Bad Request", "Bad Request - 'Invalid SDP information'");
    httpish_msg_free(message);
    return 0;
  }
  int method = 0;
  int status = 0;
  if (!request) {
    // Tested before the CSeq and status are read, so nothing is taken from a response whose head
    // is in doubt. Responses are dropped here, whereas malformed requests get a 400 further down.
    if (message->malformed != SIP_MSG_WELL_FORMED) {
      ++g_drops.malformed_response;
      err_msg("SIP : %s : malformed response dropped (%s; %u so far)\n", fname, malformed_warning(message).c_str(),
              g_drops.malformed_response);
      httpish_msg_free(message);
      return 0;
    }
    if (sipGetResponseMethod(message, &method) != 0 || sipGetResponseCode(message, &status) != 0) {
      ++g_drops.bad_response;
      err_msg("SIP : %s : response without a readable CSeq or status dropped\n", fname);
      httpish_msg_free(message);
      return 0;
    }
  } else {
    if (!version_supported(message)) {
      err_msg("SIP : %s : SIP version not supported\n", fname);
      if (!is_ack(message)) answer(message, 505, "Version Not Supported");
      httpish_msg_free(message);
      return 0;
    }
    // The header may be absent. If present it must lie between 0 and 255: 0 is accepted, 256 or a
    // negative parse result is answered with 483.
    if (const char* hops = httpish_msg_get_header_val(message, "Max-Forwards", nullptr)) {
      int value = sippmh_parse_max_forwards(hops);
      if (value < 0 || value >= 256) {
        answer(message, 483, "Too Many Hops");
        httpish_msg_free(message);
        return 0;
      }
    }
    sipGetRequestMethod(message, &method);
    // Methods that cannot be served are sorted out before any lookup: an unreadable one gets 400,
    // a known but unsupported one 405, an unknown one 501.
    switch (method) {
      case sipMethodInvalid:
        answer(message, 400, "Bad Request", "Bad Request - 'Unable to obtain SIP method'");
        httpish_msg_free(message);
        return 0;
      case sipMethodRegister:
      case sipMethodPrack:
      case sipMethodComet:
      case sipMethodMessage:
        err_msg("SIP : %s : SIP method not allowed\n", fname);
        answer(message, 405, "Method Not Allowed");
        httpish_msg_free(message);
        return 0;
      case sipMethodUnknown:
        err_msg("SIP : %s : SIP method not implemented\n", fname);
        answer(message, 501, "Not Implemented");
        httpish_msg_free(message);
        return 0;
      default:
        break;
    }
    if (message->malformed != SIP_MSG_WELL_FORMED) {
      // What a lenient reading would make of it (a body of unknown length, an id joined from
      // two) must not reach a machine.
      std::string warning = malformed_warning(message);
      err_msg("SIP : %s : malformed request refused (%s)\n", fname, warning.c_str());
      if (method != sipMethodAck) answer(message, 400, "Bad Request", warning.c_str());
      httpish_msg_free(message);
      return 0;
    }
  }
  const char* cseq_text = httpish_msg_get_cached_header_val(message, CACHED_CSEQ);
  sip_cseq_hdr_rec_t* cseq = cseq_text ? sippmh_parse_cseq(cseq_text) : nullptr;
  if (!cseq) {
    err_msg(cseq_text ? "SIP : %s : Unable to parse CSeq from message.\n" : "SIP : %s : Unable to extract CSeq from message.\n",
            fname);
    // Never answer a response.
    if (request) answer(message, 400, "Bad Request", "Bad Request - 'Malformed/Missing VIA OR CSEQ'");
    httpish_msg_free(message);
    return 0;
  }
  // Copied to the stack so that the heap record can be freed at once; otherwise each later return
  // would have to do it.
  sip_cseq_hdr_rec_t parsed_cseq = *cseq;
  zpr_free(cseq);
  const char* call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
  if (!call_id) {
    err_msg("SIP : %s : Cannot obtain SIP Call ID.\n", fname);
    httpish_msg_free(message);
    return 0;
  }
  if (request && method == sipMethodNotify) {
    // False comes back only for a call preservation request, which then continues to the control
    // block lookup as any in-call request would.
    if (handle_notify(message)) {
      httpish_msg_free(message);
      return 0;
    }
  } else if (request && method == sipMethodSubscribe) {
    sip_ccb_rec_t* line1 = sip_sm_get_ccb_by_index(REG_CCB_START);
    if (ccsip_config_int(CFGID_registerWithProxy) == 0 || (line1 && line1->registered)) {
      subsmanager_handle_ev_sip_subscribe(message, sipMethodSubscribe, 0);
    } else {
      answer(message, 500, "Internal Server Error");
    }
    httpish_msg_free(message);
    return 0;
  }
  if (!request) {
    int index = -1;
    bool handled = true;
    // Responses to requests sent outside the call machine are delivered by CSeq method, before any
    // control block is looked up. What is left unhandled falls through to that lookup.
    switch (method) {
      case sipMethodNotify:
        // An existing subscription is tried first, then a transaction left by an unsolicited
        // NOTIFY. If neither knows the Call-ID, the response may still belong to a call.
        if (find_scb_by_callid(call_id, &index)) subsmanager_handle_ev_sip_response(message);
        else if (sip_tcb_rec_t* transaction = find_tcb_by_sip_callid(call_id)) {
          subsmanager_handle_ev_sip_unsolicited_notify_response(message, transaction);
        } else {
          handled = false;
        }
        break;
      case sipMethodSubscribe:
        subsmanager_handle_ev_sip_response(message);
        break;
      case sipMethodPublish:
        publish_handle_ev_sip_response(message);
        break;
      case sipMethodInfo:
        if (SipDebugTask) buginf("TOVAK-%s: %s: Recv INFO Response (silently dropped)\n", "SIP_TASK", fname);
        break;
      default:
        handled = false;
        break;
    }
    if (handled) {
      httpish_msg_free(message);
      return 0;
    }
  }
  sip_ccb_rec_t* ccb = nullptr;
  int result = sip_sm_determine_ccb(call_id, &parsed_cseq, message, request, &ccb);
  // A nonzero result is an error and ends here, with 482 for a detected loop and 400 for the rest.
  // Finding no control block is not an error: that is zero with ccb still null.
  if (result != 0) {
    if (request) {
      if (result == 482) answer(message, 482, "Loop Detected");
      else answer(message, 400, "Bad Request");
    } else {
      int index = -1;
      // Before a response is given up, the subscription layer gets it if it knows the Call-ID.
      if (find_scb_by_callid(call_id, &index)) subsmanager_handle_ev_sip_response(message);
      else err_msg("SIP : %s : sip_sm_determine_ccb(): bad response. Dropping message.\n", fname);
    }
    httpish_msg_free(message);
    return 0;
  }
  if (!ccb) {
    // stray and in_dialog both take over the message, so it must not be freed or read after either
    // call.
    stray(message, request, method, status);
    return 0;
  }
  in_dialog(ccb, message, request, method, status);
  return 0;
}
