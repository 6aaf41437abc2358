// The response senders.

#include "sipstack/sipstack/ccsip_response_senders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/ccsip_utils.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"

namespace {

// Builds SIP responses and hands them to sendResponse. Responses inside a dialog turn a status
// code into header flag bits, let CreateResponse fill a new message from the ccb, and may add call
// statistics before sending. The two out-of-dialog senders have no ccb to build from, so they
// assemble the message header by header from the request's cached headers. A sender returns 0 when
// nothing could be built, and otherwise normally returns the result of sendResponse.
const char kBuildFailed[] = "TOVAK-BUILD_FLAG: %s: Error: Build flag is not successful. Will not send message.\n";

// value starts at 0, so a lookup that writes nothing reads as 0, which callers treat as the option
// being off.
int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

void log_sending(const char* fname, int code) {
  if (SipDebugState) buginf("TOVAK-MSG_SEND_RESP: %s: Sending response %d...\n", fname, code);
}

// Builds and sends one dialog response; removes the received slot when asked.
int send_dialog_response(sip_ccb_rec_t* ccb, uint32_t flags, uint16_t code, const char* reason, int method,
                         boolean reliable, bool remove_slot, const char* fname, void (*extra)(sip_ccb_rec_t*, sip_message_rec_t*) = nullptr) {
  // Checked first because the ccb supplies both the header data and the last received request
  // further down.
  if (!ccb) return 0;
  log_sending(fname, code);
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateResponse(ccb, flags, 0, code, message, reason, 0, nullptr, method)) {
    err_msg(kBuildFailed, fname);
    // The message never reached sendResponse, so it is released here. The received slot is still
    // removed when asked, so a failed build leaves the same slot state as a sent response.
    httpish_msg_free(message);
    if (remove_slot) clean_method_request_trx(ccb, method, FALSE);
    return 0;
  }
  // The hook runs after CreateResponse has filled the message and before it is sent, the only
  // point where extra headers can still be added.
  if (extra) extra(ccb, message);
  // From here on the message belongs to the send path: it is not freed or read again, whatever the
  // result.
  int result = sendResponse(message, ccb, ccb->last_recv_request, reliable, method);
  if (remove_slot) clean_method_request_trx(ccb, method, FALSE);
  return result;
}

// Gives sipSPIAddCallStats the signature that send_dialog_response expects of its extra hook.
void add_stats(sip_ccb_rec_t* ccb, sip_message_rec_t* message) { sipSPIAddCallStats(ccb, message); }

void add_invite_extras(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  if (ccb->preempted) httpish_msg_add_text_header(message, "Reason", SIP_REASON_PREEMPTION);
  sipSPIAddCallStats(ccb, message);
}

}  // namespace

// Derives the header set from the status code, then builds and sends. It does not go through
// send_dialog_response because it also carries a warning code and text, and it leaves the received
// INVITE slot in place instead of removing it.
int sipSPISendInviteResponse(sip_ccb_rec_t* ccb, uint16_t code, const char* reason, uint16_t warning_code,
                             const char* warning_text, boolean with_body, boolean reliable) {
  static const char fname[] = "sipSPISendInviteResponse";
  if (!ccb) return 0;
  log_sending(fname, code);
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_RECORD_ROUTE_BIT | SIP_HEADER_DIVERSION_BIT |
                   SIP_HEADER_ALLOW_BIT | SIP_HEADER_ALLOW_EVENTS_BIT;
  if (code == 420) flags |= SIP_HEADER_UNSUPPORTED_BIT;
  // What we can take instead (RFC 3261 8.2.3).
  if (code == 415) flags |= SIP_HEADER_ACCEPT_BIT | SIP_HEADER_ACCEPT_ENCODING_BIT | SIP_HEADER_ACCEPT_LANGUAGE_BIT;
  // Covers the provisional codes and 200, but no other final code: 183 and 200 list the supported
  // options, 302 and 486 do not.
  if (code >= 100 && code <= 200) flags |= SIP_HEADER_SUPPORTED_BIT;
  if (code == 500) flags |= SIP_HEADER_RETRY_AFTER_BIT;
  // The code test comes first, so sipSPISetRPID is not called at all for a 100.
  if (code != 100 && sipSPISetRPID(ccb, FALSE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  if (code == 100 || code == 200) flags |= SIP_HEADER_RECV_INFO_BIT;
  // Exactly one of the two bits is set: a response with a body announces its content type, one
  // without a body states its length.
  flags |= with_body ? SIP_HEADER_CONTENT_TYPE_BIT : SIP_HEADER_CONTENT_LENGTH_BIT;
  sip_message_rec_t* message = httpish_msg_create();
  if (!CreateResponse(ccb, flags, 0, code, message, reason, warning_code, warning_text, sipMethodInvite)) {
    err_msg(kBuildFailed, fname);
    httpish_msg_free(message);
    return 0;
  }
  add_invite_extras(ccb, message);
  return sendResponse(message, ccb, ccb->last_recv_request, reliable, sipMethodInvite);
}

// Sends 100 Trying, optionally without the To tag. The builder takes the To value from the ccb, so
// the tag is cut from ccb->to for the duration of the call and the full value is put back
// afterwards.
int sipSPISendInviteResponse100(sip_ccb_rec_t* ccb, boolean without_to_tag) {
  if (!ccb) return 0;
  string_t kept = nullptr;
  if (without_to_tag && ccb->to) {
    kept = strlib_copy(ccb->to);
    // Everything after the first '>' is dropped: "<sip:bob@host>;tag=12" becomes "<sip:bob@host>".
    // A value without '>' is sent unchanged.
    if (const char* close = strchr(ccb->to, '>')) {
      std::string cut(ccb->to, static_cast<size_t>(close - ccb->to) + 1);
      ccb->to = STRLIB_UPDATE(ccb->to, cut.c_str());
    }
  }
  int result = sipSPISendInviteResponse(ccb, 100, "Trying", 0, nullptr, FALSE, FALSE);
  // kept is set only when a copy was made. Restoring it matters because later messages in the
  // dialog need the tag again; the shortened string is freed first so that it does not leak.
  if (kept) {
    strlib_free(ccb->to);
    ccb->to = kept;
  }
  return result;
}

// The ccb is tested here as well because its flags are read to decide on a body before
// sipSPISendInviteResponse makes its own null check.
int sipSPISendInviteResponse180(sip_ccb_rec_t* ccb) {
  return ccb ? sipSPISendInviteResponse(ccb, 180, "Ringing", 0, nullptr, (ccb->flags & 0x2u) != 0, FALSE) : 0;
}

// The final answer to the INVITE goes out with a body and with reliable set, unlike the
// provisional 100 and 180.
int sipSPISendInviteResponse200(sip_ccb_rec_t* ccb) {
  return sipSPISendInviteResponse(ccb, 200, "OK", 0, nullptr, TRUE, TRUE);
}

// sipSPIAddContactHeader looks for the phrase "Moved Temporarily" in the start line to pick the
// forward target as Contact, so this text must stay in step with it.
int sipSPISendInviteResponse302(sip_ccb_rec_t* ccb) {
  return sipSPISendInviteResponse(ccb, 302, "Moved Temporarily", 0, nullptr, FALSE, TRUE);
}

// Always answers 200. Call statistics are attached for BYE only; a CANCEL gets the bare response.
int sipSPISendByeOrCancelResponse(sip_ccb_rec_t* ccb, sip_message_rec_t*, int method) {
  return send_dialog_response(ccb, SIP_HEADER_CONTENT_LENGTH_BIT, 200, "OK", method, FALSE, true,
                              "sipSPISendByeOrCancelResponse", method == sipMethodBye ? add_stats : nullptr);
}

// The call-control cause is mapped to a status code and reason phrase first, so the response is
// not necessarily a 200.
int sipSPISendNotifyResponse(sip_ccb_rec_t* ccb, int cause) {
  const char* reason = nullptr;
  int code = ccsip_cc_to_sip_cause(cause, &reason);
  return send_dialog_response(ccb, SIP_HEADER_CONTACT_BIT | SIP_HEADER_RECORD_ROUTE_BIT | SIP_HEADER_CONTENT_LENGTH_BIT,
                              static_cast<uint16_t>(code), reason, sipMethodNotify, FALSE, true,
                              "sipSPISendNotifyResponse");
}

// Maps the cause to a status like the NOTIFY sender, then picks code-dependent headers as for
// INVITE: 420 adds Unsupported and 500 adds Retry-After.
int sipSPISendUpdateResponse(sip_ccb_rec_t* ccb, boolean with_body, int cause, boolean reliable) {
  const char* reason = nullptr;
  int code = ccsip_cc_to_sip_cause(cause, &reason);
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_RECORD_ROUTE_BIT | SIP_HEADER_ALLOW_BIT;
  if (code == 420) flags |= SIP_HEADER_UNSUPPORTED_BIT;
  if (code == 500) flags |= SIP_HEADER_RETRY_AFTER_BIT;
  flags |= with_body ? SIP_HEADER_CONTENT_TYPE_BIT : SIP_HEADER_CONTENT_LENGTH_BIT;
  return send_dialog_response(ccb, flags, static_cast<uint16_t>(code), reason, sipMethodUpdate, reliable, true,
                              "sipSPISendUpdateResponse");
}

int sipSPISendReferResponse202(sip_ccb_rec_t* ccb) {
  return send_dialog_response(ccb, SIP_HEADER_CONTACT_BIT | SIP_HEADER_RECORD_ROUTE_BIT | SIP_HEADER_CONTENT_LENGTH_BIT,
                              202, "Accepted", sipMethodRefer, FALSE, true, "sipSPISendReferResponse202");
}

// An in-dialog OPTIONS is a capability query, so the flags ask for the Accept, Allow and Supported
// families together with the OPTIONS content type.
int sipSPISendOptionResponse(sip_ccb_rec_t* ccb, sip_message_rec_t*) {
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_RECORD_ROUTE_BIT | SIP_HEADER_ACCEPT_BIT | SIP_HEADER_ALLOW_BIT |
                   SIP_HEADER_SUPPORTED_BIT | SIP_HEADER_ACCEPT_ENCODING_BIT | SIP_HEADER_ACCEPT_LANGUAGE_BIT |
                   SIP_HEADER_OPTIONS_CONTENT_TYPE_BIT;
  return send_dialog_response(ccb, flags, 200, "OK", sipMethodOptions, FALSE, true, "sipSPISendOptionResponse");
}

// Answers a request statelessly by copying its identifying headers. Once a step fails, ok stays
// false, the later steps are skipped and nothing is sent. The ccb is optional and serves only to
// remove the received slot at the end.
int sipSPISendErrorResponse(sip_message_rec_t* request, uint16_t code, const char* reason, uint16_t warning_code,
                            const char* warning_text, sip_ccb_rec_t* ccb) {
  static const char fname[] = "sipSPISendErrorResponse";
  if (!request) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", fname, "request");
    return 0;
  }
  log_sending(fname, code);
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "GET_SIP_MESSAGE()");
    return 0;
  }
  // Yields false both when the request lacks the header and when adding it fails. A request
  // without Via, From, To or Call-ID therefore gets no response, since the sender could not match
  // one.
  auto copy = [&](int index, const char* name) {
    const char* value = httpish_msg_get_cached_header_val(request, index);
    return value && httpish_msg_add_text_header(message, name, value) == HSTATUS_SUCCESS;
  };
  bool ok = httpish_msg_add_respline(message, SIP_VERSION, code, reason ? reason : "") == HSTATUS_SUCCESS &&
            copy(CACHED_VIA, "Via") && copy(CACHED_FROM, "From") && copy(CACHED_TO, "To") &&
            copy(CACHED_CALL_ID, "Call-ID") && sipAddDateHeader(message) == 0;
  if (ok && warning_text) {
    std::string warning = std::to_string(warning_code) + " " + warning_text;
    ok = httpish_msg_add_text_header(message, "Warning", warning.c_str()) == HSTATUS_SUCCESS;
  }
  // The wait is random from 0 to 10 seconds, which spreads out the retries: a random value of 25
  // gives 25 % 11 = 3.
  if (ok && code == 500 && warning_code == 901) {
    ok = httpish_msg_add_int_header(message, "Retry-After", static_cast<int32_t>(sip_random_u32() % 11)) ==
         HSTATUS_SUCCESS;
  }
  if (ok && code == 415) {
    char accept[256];
    snprintf(accept, sizeof(accept), "%s,%s,%s,%s,%s", "application/sdp", "multipart/mixed", "multipart/alternative",
             "message/sipfrag", "application/simple-message-summary");
    ok = httpish_msg_add_text_header(message, "Accept", accept) == HSTATUS_SUCCESS &&
         httpish_msg_add_text_header(message, "Accept-Encoding", "identity") == HSTATUS_SUCCESS &&
         httpish_msg_add_text_header(message, "Accept-Language", "en") == HSTATUS_SUCCESS;
  }
  if (ok && code == 420) {
    // The tags of the request's Require that we do not support (RFC 3261 8.2.2.3).
    const char* require = httpish_msg_get_cached_header_val(request, CACHED_REQUIRE);
    char* unsupported = nullptr;
    if (require) sippmh_parse_supported_require(require, &unsupported);
    // Prefers the tags the parser singled out and falls back to the whole Require text when it
    // returned none. Without a Require header no Unsupported header is added.
    const char* tags = unsupported ? unsupported : require;
    if (tags) ok = httpish_msg_add_text_header(message, "Unsupported", tags) == HSTATUS_SUCCESS;
    zpr_free(unsupported);
  }
  if (ok && code == 405) {
    char allow[256];
    snprintf(allow, sizeof(allow), "%s,%s,%s,%s,%s,%s,%s,%s,%s", "ACK", "BYE", "CANCEL", "INVITE", "NOTIFY", "OPTIONS",
             "REFER", "UPDATE", "SUBSCRIBE");
    ok = httpish_msg_add_text_header(message, "Allow", allow) == HSTATUS_SUCCESS;
  }
  const char* cseq_text = httpish_msg_get_cached_header_val(request, CACHED_CSEQ);
  if (ok && !cseq_text) {
    err_msg("%s: Error: Did not find valid CSeq header. Cannot send response.\n", fname);
    ok = false;
  }
  sip_cseq_hdr_rec_t* cseq = nullptr;
  if (ok) {
    err_msg("%s  request_cseq=%s", fname, cseq_text);
    // CSeq is parsed for its method, which sendResponse and the slot clean-up both need; the
    // header itself is echoed as the original text.
    cseq = sippmh_parse_cseq(cseq_text);
    if (!cseq) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sippmh_parse_cseq()");
      ok = false;
    }
  }
  ok = ok && httpish_msg_add_text_header(message, "CSeq", cseq_text) == HSTATUS_SUCCESS &&
       httpish_msg_add_int_header(message, "Content-Length", 0) == HSTATUS_SUCCESS;
  if (!ok) {
    zpr_free(cseq);
    httpish_msg_free(message);
    return 0;
  }
  // The method is copied out before the parsed record is freed.
  int method = cseq->method;
  zpr_free(cseq);
  // No ccb is passed even when the caller gave one, so the request itself supplies the routing.
  int result = sendResponse(message, nullptr, request, FALSE, method);
  if (ccb) clean_method_request_trx(ccb, method, FALSE);
  return result;
}

// Answers an OPTIONS that belongs to no dialog. The request URI, From, To and CSeq are checked in
// that order, and the first bad one is answered with a 400. A request that passes gets a 200
// listing capabilities, with the caller's body parts if there are any.
int sipSPIsendNonActiveOptionResponse(sip_message_rec_t* request, const cc_msg_body_info_t* options_body) {
  static const char fname[] = "sipSPIsendNonActiveOptionResponse";
  if (!request) return 0;
  // Returns 0 even when the 400 went out, so callers see 0 for every rejected request.
  auto bad_request = [&](const char* warning) {
    if (!sipSPISendErrorResponse(request, 400, "Bad Request", 399, warning, nullptr)) {
      err_msg("TOVAK-SPI_SEND_ERR: %s: Error: sipSPISendErrorResponse(%d) failed.\n", fname, 400);
    }
    return 0;
  };
  const char* supported_text = httpish_msg_get_cached_header_val(request, CACHED_SUPPORTED);
  bool callinfo = supported_text && (sippmh_parse_supported_require(supported_text, nullptr) & SIP_OPTION_CALLINFO);
  sip_req_line_t* line = httpish_msg_get_reqline(request);
  sip_url_rec_t* url = line && line->url ? sippmh_parse_url(line->url, TRUE) : nullptr;
  // The verdict is stored before the parsed URL is released. The request line is then freed in two
  // steps, contents before the record itself, on good and bad input alike.
  bool uri_ok = url && url->schema == URL_TYPE_SIP;
  if (url) sippmh_genurl_free(url);
  if (line) {
    httpish_msg_free_reqline(line);
    zpr_free(line);
  }
  if (!uri_ok) {
    err_msg("%s: Error: Invalid Request URI failed.\n", fname);
    return bad_request("Bad Request - 'Malformed/Missing REQUEST LINE'");
  }
  const char* from_text = httpish_msg_get_cached_header_val(request, CACHED_FROM);
  // Parsed only to prove that the field is well formed; the response later uses the original text.
  sip_location_hdr_rec_t* from = from_text ? sippmh_parse_from_or_to(const_cast<char*>(from_text), TRUE) : nullptr;
  if (!from) return bad_request("Bad Request - 'Malformed/Missing FROM: field'");
  sippmh_free_location(from);
  const char* to_text = httpish_msg_get_cached_header_val(request, CACHED_TO);
  sip_location_hdr_rec_t* to = to_text ? sippmh_parse_from_or_to(const_cast<char*>(to_text), TRUE) : nullptr;
  if (!to) return bad_request("Bad Request - 'Malformed/Missing TO: field'");
  // Read before the location is freed, because the tag belongs to it.
  bool tagged = to->tag && to->tag[0];
  sippmh_free_location(to);
  // A To tag would mean that a dialog already exists, which contradicts a request arriving outside
  // one.
  if (tagged) {
    err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", 0, 0, fname, "Initial Option with to_tag");
    return bad_request("Bad Request - 'Malformed/Missing TO: field'");
  }
  uint32_t cseq_number = 0;
  int cseq_method = 0;
  if (sipGetMessageCSeq(request, &cseq_number, &cseq_method) != 0 || cseq_method != sipMethodOptions) {
    err_msg("%s: Error: Invalid method in Cseq failed.\n", fname);
    return bad_request("Bad Request - 'Malformed/Missing VIA OR CSEQ'");
  }
  char tag[MAX_SIP_TAG_LENGTH];
  sip_util_make_tag(tag);
  // As the answering side this end must add its own To tag: "<sip:a@b>" becomes "<sip:a@b>;tag="
  // followed by the generated tag.
  std::string to_value = std::string(to_text) + ";tag=" + tag;
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) return 0;
  httpish_msg_add_respline(message, SIP_VERSION, 200, "OK");
  httpish_msg_add_text_header(message, "Via", httpish_msg_get_cached_header_val(request, CACHED_VIA));
  httpish_msg_add_text_header(message, "From", from_text);
  httpish_msg_add_text_header(message, "To", to_value.c_str());
  httpish_msg_add_text_header(message, "Call-ID", httpish_msg_get_cached_header_val(request, CACHED_CALL_ID));
  sipAddDateHeader(message);
  httpish_msg_add_text_header(message, "CSeq", httpish_msg_get_cached_header_val(request, CACHED_CSEQ));
  httpish_msg_add_text_header(message, "Server", sipHeaderServer);
  if (options_body) {
    for (uint32_t i = 0; i < options_body->num_parts; ++i) {
      const cc_msg_body_t& part = options_body->parts[i];
      // The first empty part ends the loop; parts already added stay in the message.
      if (!part.body || part.body_length == 0) break;
      // One extra byte holds the terminator, while the length given to the message still counts
      // only the body.
      char* data = static_cast<char*>(zpr_malloc(part.body_length + 1));
      if (!data) break;
      memcpy(data, part.body, part.body_length);
      data[part.body_length] = '\0';
      if (httpish_msg_add_body(message, data, static_cast<int32_t>(part.body_length), cc2siptype(part.content_type),
                               static_cast<uint8_t>(cc2sipdisp(static_cast<int>(part.content_disposition.disposition))),
                               part.content_disposition.required_handling ? 1 : 0, nullptr) != HSTATUS_SUCCESS) {
        // The copy is freed here only because adding it failed; after a success it is left to the
        // message.
        zpr_free(data);
        break;
      }
    }
  }
  char list[256];
  snprintf(list, sizeof(list), "%s,%s,%s,%s,%s,%s,%s,%s,%s", "ACK", "BYE", "CANCEL", "INVITE", "NOTIFY", "OPTIONS",
           "REFER", "REGISTER", "UPDATE");
  httpish_msg_add_text_header(message, "Allow", list);
  // "kpml" is offered as an event package only while its setting is non-zero.
  if (config_int(CFGID_kpml)) snprintf(list, sizeof(list), "%s,%s,%s", "kpml", "dialog", "refer");
  else snprintf(list, sizeof(list), "%s,%s", "dialog", "refer");
  httpish_msg_add_text_header(message, "Allow-Events", list);
  snprintf(list, sizeof(list), "%s,%s,%s", "application/sdp", "multipart/mixed", "multipart/alternative");
  httpish_msg_add_text_header(message, "Accept", list);
  httpish_msg_add_text_header(message, "Accept-Encoding", "identity");
  httpish_msg_add_text_header(message, "Accept-Language", "en");
  // The longer list is sent when the requester's Supported header carried the call-info option, or
  // when the call-control mode is 0.
  const char* supported = (callinfo || sip_regmgr_get_cc_mode() == 0)
                              ? "replaces,join,sdp-anat,norefersub,resource-priority,extended-refer,X-kestrava-callinfo,"
                                "X-kestrava-serviceuri,X-kestrava-escapecodes,X-kestrava-service-control,"
                                "X-kestrava-srtp-fallback,X-kestrava-monrec,X-kestrava-config,X-kestrava-sis-6.0.2"
                              : "replaces,join,sdp-anat,norefersub,resource-priority";
  if (httpish_msg_add_text_header(message, "Supported", supported) != HSTATUS_SUCCESS) {
    httpish_msg_free(message);
    return 0;
  }
  // Written only for a message without body parts, since a length of 0 would contradict an
  // attached body.
  if (!message->num_body_parts) httpish_msg_add_int_header(message, "Content-Length", 0);
  return sendResponse(message, nullptr, request, FALSE, sipMethodOptions);
}
