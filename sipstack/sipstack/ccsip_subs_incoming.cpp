// The notifier side of the subscription manager: the server's SUBSCRIBEs (KPML, dialog,
// presence), its out-of-dialog REFERs (remote call control, configuration, service control)
// and BYEs with a remote-call-control body; the applications' answers (107) and NOTIFYs (108).
//
// Requests that make the phone act are taken only from a configured call-control server or a
// line's proxy (by the transport's source address), or inside a dialog whose tags match; a
// KPML SUBSCRIBE naming a call must carry that call's tags. Anything else is answered 481 and
// nothing is acted on.

#include <cstring>
#include <memory>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/ccsip_subs_private.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// Carries a subscription from the server's request to the application and back. The intake runs
// its checks in a fixed order, finds the running record in subsManagerSCBS or fills a new one from
// the application's registration, stores the transaction, decodes the bodies and delivers an
// indication. The application's answer and its NOTIFYs arrive later and find the same record by
// sub_id. The record's state ties the three entry points together: it tells whether a SUBSCRIBE
// still waits for its answer and whether a NOTIFY is still out, and each entry point moves it on.
constexpr int kDefaultDuration = 3600;
// The mark word of a play-tone request that came in a BYE.
constexpr uint32_t kPlayToneInBye = 5;

// Answers with an error or a plain 200. A warning text goes out under code 399, the SIP code for
// miscellaneous warnings; without a text the warning code is 0.
void refuse(sip_message_rec_t* request, int code, const char* reason, const char* warning = nullptr) {
  ccsip_send_error(request, code, reason, warning ? 399 : 0, warning, nullptr);
}

std::string tag_of(const sip_message_rec_t* message, int index) {
  // Starts empty, so a header without a tag yields an empty string. The dialog tests below rely on
  // that and insist on a non-empty local tag before they compare.
  char tag[MAX_SIP_TAG_LENGTH] = "";
  subs_header_tag(httpish_msg_get_cached_header_val(message, index), tag, sizeof(tag));
  return tag;
}

bool has_body_of(const sip_message_rec_t* message, int content_type) {
  // Bounded by the array size as well as by the count in the message, so a larger count cannot run
  // past body_parts.
  for (int i = 0; i < message->num_body_parts && i < HTTPISH_MAX_BODY_PARTS; ++i) {
    if (message->body_parts[i].content_type == content_type) return true;
  }
  return false;
}

// The Call-IDs of the lines' registrations (a configuration REFER names one as Content-ID).
bool is_registration_call_id(const char* text) {
  if (!text) return false;
  std::string id = text;
  // A Content-ID may come in angle brackets while the stored Call-ID has none, so one enclosing
  // pair is cut off: "<abc>" is compared as "abc".
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  int last = ccsip_get_last_line_button_present();
  // One registration block per line button: with a last button of 3 the loop covers REG_CCB_START
  // to REG_CCB_START + 2, and REG_CCB_END caps it.
  for (int index = REG_CCB_START; index <= REG_CCB_START - 1 + last && index <= REG_CCB_END; ++index) {
    const sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_index(index);
    // Blocks without a Call-ID are skipped; otherwise an empty Content-ID, or "<>", would match a
    // line that has not registered.
    if (ccb && ccb->sip_call_id[0] && id == ccb->sip_call_id) return true;
  }
  return false;
}

// Tags of a call's dialog as the INVITE carried them (From's and To's).
void dialog_tags(const sip_ccb_rec_t* ccb, std::string& from_tag, std::string& to_tag) {
  // Tags not yet set become empty strings, so callers can compare without testing for null.
  from_tag = ccb->from_tag ? ccb->from_tag : "";
  to_tag = ccb->to_tag ? ccb->to_tag : "";
}

// A request sent inside a call's dialog: its tags are the call's, seen from the far end.
bool in_call_dialog(const sip_ccb_rec_t* ccb, const sip_message_rec_t* request) {
  std::string invite_from;
  std::string invite_to;
  dialog_tags(ccb, invite_from, invite_to);
  // The stored tags keep the INVITE's point of view. On an incoming call the far end wrote From,
  // so its tag is from_tag; on an outgoing call it is to_tag. In a request the far end sends, its
  // own tag stands in From and ours in To, whichever side placed the call.
  bool incoming = (ccb->flags & INCOMING) != 0;
  const std::string& remote = incoming ? invite_from : invite_to;
  const std::string& local = incoming ? invite_to : invite_from;
  // An empty local tag fails at once: a call that has no tag of ours yet has no dialog a request
  // could belong to.
  return !local.empty() && tag_of(request, CACHED_FROM) == remote && tag_of(request, CACHED_TO) == local;
}

// A refresh inside an incoming subscription's dialog: the subscriber's tag and ours.
bool in_subscription_dialog(const sip_scb_rec_t* scb, const sip_message_rec_t* request) {
  // In an incoming subscription's record from_tag is the subscriber's and to_tag is ours, as the
  // intake stored them, so no swap by direction is needed here.
  const char* remote = scb->from_tag ? scb->from_tag : "";
  const char* local = scb->to_tag ? scb->to_tag : "";
  return local[0] && tag_of(request, CACHED_FROM) == remote && tag_of(request, CACHED_TO) == local;
}

// A KPML Event naming a call: the call's Call-ID and both its tags.
struct KpmlTarget {
  // Stays false when the Event has no parameters or no Call-ID in them. The subscription is then
  // not bound to one call and the tag comparison is skipped.
  bool named = false;
  std::string call_id;
  std::string from_tag;
  std::string to_tag;
};

// Reads the parameters after the first semicolon of the Event header. A bare "kpml" returns an
// unnamed target.
KpmlTarget kpml_target(const char* event) {
  KpmlTarget target;
  const char* params = event ? strchr(event, ';') : nullptr;
  if (!params) return target;
  char* copy = zpr_strdup(params);
  char* call_id = nullptr;
  char* from_tag = nullptr;
  char* to_tag = nullptr;
  // The parser gets a private copy, so the request's header stays intact for later readers. The
  // three strings it hands back belong to this function and are freed below, after they have been
  // copied into the target.
  if (copy) sippmh_parse_kpml_event_id_params(copy, &call_id, &from_tag, &to_tag);
  if (call_id && call_id[0]) {
    target.named = true;
    target.call_id = call_id;
    target.from_tag = from_tag ? from_tag : "";
    target.to_tag = to_tag ? to_tag : "";
  }
  zpr_free(call_id);
  zpr_free(from_tag);
  zpr_free(to_tag);
  zpr_free(copy);
  return target;
}

// Whether the KPML Event's tags are those of the call (in either order: each end names the
// dialog from its own side).
bool kpml_tags_match(const KpmlTarget& target, const sip_ccb_rec_t* ccb) {
  std::string from_tag;
  std::string to_tag;
  dialog_tags(ccb, from_tag, to_tag);
  // Both tags of the call must be known. Without this test an Event with missing tags would equal
  // a call whose tags are still empty.
  if (from_tag.empty() || to_tag.empty()) return false;
  // For a call with tags A and B, the pairs A/B and B/A are accepted; A/A or a single matching tag
  // is not.
  return (target.from_tag == from_tag && target.to_tag == to_tag) ||
         (target.from_tag == to_tag && target.to_tag == from_tag);
}

// Parses a From or To header from a copy that is freed before the return. Null for a missing or
// unparsable header. The caller owns the result and releases it with sippmh_free_location.
sip_location_hdr_rec_t* parse_location(const char* text) {
  char* copy = text ? zpr_strdup(text) : nullptr;
  sip_location_hdr_rec_t* location = copy ? sippmh_parse_from_or_to(copy, TRUE) : nullptr;
  zpr_free(copy);
  return location;
}

// ---- remote-call-control resolution ----

void resolve(const char* sip_call_id, uint16_t* call_id, uint16_t* line) {
  // Looks in three places in order: the live calls, then the dialog manager, and last a new call
  // id for a dialog nobody knows. In the last case the line is left as it was, so callers that
  // have a line number in the request set it beforehand as the fallback.
  if (sip_call_id && sip_call_id[0]) {
    if (const sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_callid(sip_call_id)) {
      *call_id = ccb->gsm_id;
      *line = ccb->dn_line;
      return;
    }
    if (dm_find_dialog_by_call_id(sip_call_id, call_id, line)) return;
  }
  *call_id = cc_get_new_call_id();
}

// Unlike resolve, this makes no new id: 0 tells the caller that no live call has that Call-ID.
uint16_t call_of(const char* sip_call_id) {
  const sip_ccb_rec_t* ccb = sip_call_id && sip_call_id[0] ? sip_sm_get_ccb_by_callid(sip_call_id) : nullptr;
  return ccb ? ccb->gsm_id : 0;
}

// Turns the request's line number into the button number and writes it back into the request, so
// the application reads the mapped value too. It is a template because the requests' linenumber
// fields need not share one type.
template <typename T>
uint16_t button(T& linenumber) {
  linenumber = static_cast<T>(sip_config_get_button_from_line(static_cast<int>(linenumber)));
  return static_cast<uint16_t>(linenumber);
}

// Fills the call ids and line of one remote-call-control request from the dialogs it names.
void resolve_rcc_request(rcc_request_rec_t& r, uint32_t method, uint32_t* mark) {
  // Each case sets the ids the application will act on. Requests that name an existing dialog go
  // through resolve; those that may start a call set the line from the button first, and resolve
  // overwrites it only when it finds the dialog.
  switch (r.rcc_request_type) {
    case RCC_INITIATE_CALL_REQ:
      // The order matters: the button's line must be in place before resolve. With an unknown
      // globalcallid the request ends up with a new call id on that button; with a known one, on
      // the line of the call found.
      r.line = button(r.initcallreq.linenumber);
      resolve(r.initcallreq.globalcallid, &r.call_id, &r.line);
      break;
    case RCC_MONITOR_CALL_REQ:
      r.line = button(r.monitorcallreq.linenumber);
      resolve(r.monitorcallreq.globalcallid, &r.call_id, &r.line);
      break;
    case RCC_DIAL_CALL_REQ:
      // Dialling names no dialog, so only the line is filled and the call id stays 0.
      r.line = button(r.dialcallreq.linenumber);
      r.call_id = 0;
      break;
    case RCC_DIAL_DTMF_REQ: resolve(r.dialdtmfreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_ANSWER_CALL_REQ: resolve(r.answercallreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_DISCONNECT_CALL_REQ: resolve(r.disconnectcallreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_TRANSFER_SETUP_REQ:
    case RCC_CONF_SETUP_REQ:
      // A new consultation call: there is no dialog of it yet.
      r.consult_call_id = cc_get_new_call_id();
      // The setup requests keep their dialog id in different members, so the type picks which one
      // is read. This resolves the original call; the consultation call has just been given its
      // own id.
      resolve(r.rcc_request_type == RCC_TRANSFER_SETUP_REQ ? r.transfersetupreq.dialogid.callid
                                                           : r.conferencesetupreq.dialogid.callid,
              &r.call_id, &r.line);
      break;
    case RCC_TRANSFER_COMPLETE_REQ:
    case RCC_CONF_COMPLETE_REQ: {
      rcc_completereq_t& complete =
          r.rcc_request_type == RCC_TRANSFER_COMPLETE_REQ ? r.transfercompletereq : r.conferencecompletereq;
      // By completion the consultation call should exist, so it is only looked up: 0 means it was
      // not found, and no new id is made up for it.
      r.consult_call_id = call_of(complete.consultdialogid.callid);
      resolve(complete.dialogid.callid, &r.call_id, &r.line);
      break;
    }
    case RCC_HOLD_REQ: resolve(r.holdreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_HOLD_RETRIEVE_REQ: resolve(r.holdretrievereq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_SELECT_REQ: resolve(r.selectreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_STATUSLINE_UPDATE_REQ:
      // Called for its write-back alone. The line of the request comes from the dialog, not from
      // this button.
      button(r.statuslineupdatereq.linenumber);
      resolve(r.statuslineupdatereq.dialogid.callid, &r.call_id, &r.line);
      break;
    case RCC_PLAY_TONE_REQ:
      resolve(r.playtonereq.dialogid.callid, &r.call_id, &r.line);
      // The mark travels in the indication and lets the application tell a tone requested in a BYE
      // from one in a REFER, where it stays 0.
      if (method == sipMethodBye) *mark = kPlayToneInBye;
      break;
    case RCC_STOP_TONE_REQ: resolve(r.stoptonereq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_LINE_RINGER_SET_REQ:
      // A ringer setting belongs to a line, not to a call. The mapped button stays in the request
      // itself, and the call id and line are cleared.
      button(r.lineringersetreq.linenumber);
      r.call_id = 0;
      r.line = 0;
      break;
    case RCC_HOLD_REVERSION_REQ: resolve(r.holdreversionreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_PARK_REQ: resolve(r.parkreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_TALKBACK_REQ: resolve(r.talkbackreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_JOIN_REQ: {
      // The call to join is sought among the live calls and then in the dialog manager. No new id
      // is allocated for it, unlike the request's own dialog, which is resolved afterwards and may
      // replace the line set by the dialog-manager lookup.
      uint16_t join = call_of(r.joinreq.joindialogid.callid);
      if (join == 0) dm_find_dialog_by_call_id(r.joinreq.joindialogid.callid, &join, &r.line);
      r.join_call_id = join;
      resolve(r.joinreq.dialogid.callid, &r.call_id, &r.line);
      break;
    }
    case RCC_NOTIFY_REQ: resolve(r.notifyreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_PICKUP_REQ:
      r.line = button(r.pickupreq.linenumber);
      resolve(r.pickupreq.globalcallid, &r.call_id, &r.line);
      break;
    case RCC_MONITOR_UPDATE_REQ: resolve(r.monitorupdatecallreq.dialogid.callid, &r.call_id, &r.line); break;
    case RCC_DIGIT_CODE_REQ: resolve(r.digitcodereq.dialogid.callid, &r.call_id, &r.line); break;
    default:
      r.call_id = 0;
      r.line = 0;
      break;
  }
}

// The package of a request without an Event header; -1 refused (answered, or not at all).
int package_without_event(sip_message_rec_t* request, int method, bool* handled) {
  // Logs carry the intake function's name, since this is one of its steps.
  static const char fname[] = "subsmanager_handle_ev_sip_subscribe";
  // A remote-call-control part counts wherever it stands in the message, while the configuration
  // and service-control bodies below must come first.
  bool rcc = has_body_of(request, SIP_CONTENT_TYPE_REMOTECC_REQUEST);
  if (method == sipMethodBye) {
    if (rcc) return CC_SUBSCRIPTIONS_REMOTECC_EXT;
    // This refusal sends no answer from here; the other ones in this function do.
    err_msg("SIP : %s : Unsupported body content in BYE message.\n", fname);
    return -1;
  }
  if (method != sipMethodRefer) {
    err_msg("SIP : %s : No event header\n", fname);
    // Only BYE and REFER may come without an Event header. A SUBSCRIBE without one names no
    // package and gets 489.
    refuse(request, 489, "Bad Event");
    return -1;
  }
  if (rcc) return CC_SUBSCRIPTIONS_REMOTECC_EXT;
  const sip_msg_body_part_t* first = request->num_body_parts > 0 ? &request->body_parts[0] : nullptr;
  if (first && first->content_type == SIP_CONTENT_TYPE_CONFIGAPP) {
    // The part's own Content-ID wins; the message header is the fallback for a body that is not
    // split into parts. It must name one of this phone's registrations, or the update is refused.
    const char* content_id = first->content_id ? first->content_id
                                               : httpish_msg_get_header_val(request, SIP_HEADER_CONTENT_ID, nullptr);
    if (is_registration_call_id(content_id)) return CC_SUBSCRIPTIONS_CONFIGAPP_EXT;
    refuse(request, 400, "Bad Request", "Bad Request - 'Invalid Content-Id field'");
    return -1;
  }
  // A service-control body alone (reset, restart, apply configuration) is acted on at once:
  // it needs no application and no subscription.
  if (first && first->data && request->num_body_parts == 1) {
    // The parser may return a record whose action is invalid. It is released and treated like no
    // record, so the request falls through to the 400 below.
    sip_service_control_body_rec_t* control = sippmh_parse_service_control_body(first->data, first->length);
    if (control && control->action == SERVICE_CONTROL_ACTION_INVALID) {
      sippmh_free_service_control_info(control);
      control = nullptr;
    }
    if (control) {
      // The 200 is sent before the action is started. The -1 returned below together with handled
      // set tells the intake that the request is finished, not refused.
      refuse(request, 200, "OK");
      sip_platform_handle_service_control_notify(control);
      sippmh_free_service_control_info(control);
      *handled = true;
      return -1;
    }
  }
  err_msg("SIP : %s : Unsupported OOD Refer message.\n", fname);
  refuse(request, 400, "Bad Request", "Bad Request - 'Malformed/Missing SIP CONTENT TYPE field'");
  return -1;
}

// The line whose Contact, else Name, is the Request-URI user; 0 when none.
uint16_t line_of_user(const char* user) {
  for (int line = 1; line <= MAX_REG_LINES; ++line) {
    if (!sip_config_check_line(line)) continue;
    char contact[MAX_SIP_URL_LENGTH] = "";
    config_get_line_string(CFGID_LINE_Contact, contact, line, sizeof(contact));
    // Contact is compared without regard to case, and the placeholder for an unprovisioned value
    // is excluded so that it cannot match as a user.
    if (zpr_strcasecmp(contact, CFG_UNPROVISIONED) != 0 && zpr_strcasecmp(contact, user) == 0) {
      return static_cast<uint16_t>(line);
    }
  }
  for (int line = 1; line <= MAX_REG_LINES; ++line) {
    if (!sip_config_check_line(line)) continue;
    char name[MAX_SIP_URL_LENGTH] = "";
    config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
    // Name is compared exactly, and an empty Name is skipped.
    if (name[0] && strcmp(name, user) == 0) return static_cast<uint16_t>(line);
  }
  return 0;
}

// Decodes the parts into the indication's body list; false refused (answered). `done` when a
// lone service-control part was acted on instead.
bool decode_parts(sip_message_rec_t* request, sip_scb_rec_t* scb, sip_event_body_rec_t** list, bool* done) {
  static const char fname[] = "subsmanager_handle_ev_sip_subscribe";
  // Points at the link to fill next, first the caller's list head, so records keep the order of
  // the parts. On a refusal the list holds what was decoded so far, and the caller must free it.
  sip_event_body_rec_t** tail = list;
  for (int i = 0; i < request->num_body_parts && i < HTTPISH_MAX_BODY_PARTS; ++i) {
    sip_msg_body_part_t& part = request->body_parts[i];
    // The first part without data ends the decoding; parts after it are not looked at.
    if (!part.data) break;
    sip_event_body_rec_t* record = nullptr;
    switch (part.content_type) {
      case SIP_CONTENT_TYPE_DIALOG:
      case SIP_CONTENT_TYPE_KPML_REQUEST:
      case SIP_CONTENT_TYPE_REMOTECC_REQUEST:
      case SIP_CONTENT_TYPE_REMOTECC_RESPONSE:
      case SIP_CONTENT_TYPE_PRESENCE:
      case SIP_CONTENT_TYPE_CONFIGAPP:
        // The record's package, not the content type, tells the decoder what kind of body to
        // expect, so event_package must be set before this function is called.
        if (parse_body(part.data, scb->common.event_package, part.length, &record, fname, 1) != 0) {
          refuse(request, 400, "Bad Request", "Bad Request - 'Unable to decode body'");
          return false;
        }
        break;
      case SIP_CONTENT_TYPE_REMOTECC_CM:
        // Allocated with the XML allocator because free_event_data releases records with
        // ccFreeXML, whichever way they were made.
        record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
        if (!record) {
          refuse(request, 500, "Internal Server Error");
          return false;
        }
        record->type = EVT_BODY_REMOTECC_CM_RAW;
        // The raw text is moved, not copied. The record now owns it and free_event_data releases
        // it; clearing the part keeps the message from holding a second pointer to the same
        // memory.
        record->u.raw.data = part.data;
        record->u.raw.length = part.length > 0 ? static_cast<uint32_t>(part.length) : 0;
        part.data = nullptr;
        part.length = 0;
        break;
      default:
        // Other content types are tried as service control. If the part is not that either, it is
        // passed over without refusing the request.
        sip_service_control_body_rec_t* control = sippmh_parse_service_control_body(part.data, part.length);
        if (control && control->action == SERVICE_CONTROL_ACTION_INVALID) {
          sippmh_free_service_control_info(control);
          control = nullptr;
        }
        if (control) {
          sip_platform_handle_service_control_notify(control);
          sippmh_free_service_control_info(control);
          // Only a service-control body that is the whole content ends the request here. Next to
          // other parts it is acted on and decoding goes on, so the application still gets its
          // indication.
          if (i == 0 && request->num_body_parts == 1) {
            refuse(request, 200, "OK");
            *done = true;
            return true;
          }
        }
        // Skips the linking below, since this part produced no record.
        continue;
    }
    *tail = record;
    while (*tail) tail = &(*tail)->next;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Intake
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_ev_sip_subscribe(sip_message_rec_t* request, int method, int checked) {
  // Returns 0 when an indication was delivered or a lone service-control body was acted on, and -1
  // otherwise. A non-zero checked means the caller has already checked the request: it skips
  // sipSPICheckRequest here and later lets the request past the source and call-dialog test, but
  // not past the KPML and subscription tag tests.
  static const char fname[] = "subsmanager_handle_ev_sip_subscribe";
  SUBS_DEBUG("TOVAK-%s: %s: Processing a new SIP subscription request\n", "SIP_SUB", fname);
  if (!subsManagerRunning) {
    err_msg("SIP : %s : Subscription Manager Not Initialized!\n", fname);
    return -1;
  }
  if (!request) return -1;
  if (!checked) {
    // A retransmission is dropped without a new answer and must not reach the application twice. A
    // new Call-ID is no error here, since a first SUBSCRIBE or REFER brings one.
    int check = sipSPICheckRequest(nullptr, request);
    if (check == SIP_CHECK_RETRANSMISSION) {
      err_msg("SIP : %s : Recieved duplicate request\n", fname);
      return -1;
    }
    if (check != SIP_CHECK_OK && check != SIP_CHECK_NEW_CALL_ID) {
      refuse(request, 400, "Bad Request");
      return -1;
    }
  }
  // 3. The package.
  int package = -1;
  // "o" is the compact form of the Event header name.
  const char* event = httpish_msg_get_header_val(request, "Event", "o");
  if (event) {
    std::string name = event;
    // Only the token before the parameters names the package: "dialog;x=y" gives "dialog".
    size_t end = name.find_first_of("; \t");
    std::string token = end == std::string::npos ? name : name.substr(0, end);
    // Case is ignored. "dialog" and "presence" must match in full, while "kpml" is compared over
    // its first four characters only.
    if (strcasecmp(token.c_str(), "dialog") == 0) package = CC_SUBSCRIPTIONS_DIALOG_EXT;
    else if (strncasecmp(token.c_str(), "kpml", 4) == 0) package = CC_SUBSCRIPTIONS_KPML_EXT;
    else if (strcasecmp(token.c_str(), "presence") == 0) package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
    else {
      err_msg("SIP : %s : Unsupported event=%s\n", fname, event);
      refuse(request, 489, "Bad Event");
      return -1;
    }
  } else {
    bool handled = false;
    package = package_without_event(request, method, &handled);
    // The request has been answered where an answer was due, so nothing is sent here; handled
    // separates a completed service control from a refusal.
    if (package < 0) return handled ? 0 : -1;
  }
  // 4-7. The request itself.
  const char* call_id = httpish_msg_get_cached_header_val(request, CACHED_CALL_ID);
  if (!call_id) {
    err_msg("SIP : %s : Unable to obtain request's Call-ID header.\n", fname);
    refuse(request, 400, "Bad Request", "Bad Request - 'Callid absent'");
    return -1;
  }
  int32_t declared = httpish_msg_get_content_length(request);
  int32_t actual = request->raw_body ? static_cast<int32_t>(strlen(request->raw_body)) : 0;
  // The declared length is checked against the text up to its terminating zero: 120 declared with
  // 118 present is refused. A declared length of 0 skips the comparison.
  if (declared > 0 && declared != actual) {
    if (request->raw_body) {
      err_msg("SIP : %s : \n Mismatched Content length and Actual message body length:content length=%d\n"
              "message length=%d\nand message is %s\n",
              fname, declared, actual, request->raw_body);
    } else {
      err_msg("SIP : %s : \n Mismatched Content length and Actual message body length:content length=%d\n"
              "message is empty\n",
              fname, declared);
    }
    refuse(request, 400, "Bad Request", "Bad Request - 'Content length Error'");
    return -1;
  }
  uint32_t cseq = 0;
  int cseq_method = 0;
  if (sipGetMessageCSeq(request, &cseq, &cseq_method) != 0) {
    err_msg("SIP : %s : Unable to obtain or parse request's CSeq header.\n", fname);
    refuse(request, 400, "Bad Request", "Bad Request - 'Error in Cseq field'");
    return -1;
  }
  const char* from_text = httpish_msg_get_cached_header_val(request, CACHED_FROM);
  const char* to_text = httpish_msg_get_cached_header_val(request, CACHED_TO);
  // Released on every path from here on.
  std::unique_ptr<sip_location_hdr_rec_t, void (*)(sip_location_hdr_rec_t*)> from(parse_location(from_text),
                                                                                   sippmh_free_location);
  std::unique_ptr<sip_location_hdr_rec_t, void (*)(sip_location_hdr_rec_t*)> to(parse_location(to_text),
                                                                                 sippmh_free_location);
  if (!from || !to) {
    refuse(request, 400, "Bad Request", "Bad Request - 'Error in From and/or To field'");
    return -1;
  }
  std::string uri_user;
  {
    // The Request-URI must be a SIP URL. Its user part is kept in uri_user for the later line
    // lookup; the parsed line and URL are released before any refusal.
    sip_req_line_t* line = httpish_msg_get_reqline(request);
    bool sip_url = false;
    if (line && line->url) {
      char* copy = zpr_strdup(line->url);
      if (sip_url_rec_t* url = copy ? sippmh_parse_url(copy, TRUE) : nullptr) {
        sip_url = url->schema == URL_TYPE_SIP;
        if (sip_url && url->u.sip.user) uri_user = url->u.sip.user;
        sippmh_genurl_free(url);
      }
      zpr_free(copy);
    }
    if (line) {
      // The first call releases what the request line holds, the second the structure itself.
      httpish_msg_free_reqline(line);
      zpr_free(line);
    }
    if (!sip_url) {
      err_msg("SIP : %s : Invalid Request URIfailed.\n", fname);
      refuse(request, 400, "Bad Request", "Bad Request - 'Malformed/Missing URL'");
      return -1;
    }
    // Parameters inside the user part are cut off, so "1001;a=b" is looked up as "1001".
    size_t semicolon = uri_user.find(';');
    if (semicolon != std::string::npos) uri_user.resize(semicolon);
  }
  // 8. Duration.
  const char* expires = httpish_msg_get_header_val(request, "Expires", "x");
  // Without an Expires header the subscription is asked for 3600 seconds. An Expires of 0, or one
  // that does not start with a number, gives 0.
  int32_t duration = expires ? atoi(expires) : kDefaultDuration;

  // Who may ask: the server or a line's proxy, or a party inside a matching dialog.
  sip_ccb_rec_t* call = sip_sm_get_ccb_by_callid(call_id);
  sip_scb_rec_t* existing = nullptr;
  for (sip_scb_rec_t& candidate : subsManagerSCBS) {
    // Records up to SCB_STATE_REGISTERED are free or hold an application's registration, so only
    // higher states are subscriptions. The package is compared too because one Call-ID can carry
    // several subscriptions.
    if (candidate.state > SCB_STATE_REGISTERED && strcasecmp(candidate.common.call_id, call_id) == 0 &&
        candidate.common.event_package == static_cast<uint32_t>(package)) {
      existing = &candidate;
      break;
    }
  }
  bool trusted = checked || sip_dispatch_from_trusted_server();
  bool in_dialog = (call && in_call_dialog(call, request)) || (existing && in_subscription_dialog(existing, request));
  // Two separate rules. A request that uses the Call-ID of a live call must carry that call's tags
  // even when it comes from the server, unless the caller checked it already. A request with no
  // such call needs either a configured source or the tags of an existing subscription.
  if ((call && !checked && !in_call_dialog(call, request)) || (!trusted && !in_dialog)) {
    err_msg("SIP : %s : request outside any dialog and not from a configured server refused\n", fname);
    refuse(request, 481, "Call Leg/Transaction Does Not Exist");
    return -1;
  }
  KpmlTarget kpml = package == CC_SUBSCRIPTIONS_KPML_EXT ? kpml_target(event) : KpmlTarget{};
  sip_ccb_rec_t* named_call = kpml.named ? sip_sm_get_ccb_by_callid(kpml.call_id.c_str()) : nullptr;
  // Holds for requests from the server as well: the KPML call must exist and its tags must fit, or
  // the application would report key presses of the wrong call.
  if (kpml.named && (!named_call || !kpml_tags_match(kpml, named_call))) {
    err_msg("SIP : %s : KPML subscription names a call whose dialog it does not match\n", fname);
    refuse(request, 481, "Call Leg/Transaction Does Not Exist");
    return -1;
  }

  // 9. Refresh.
  sip_scb_rec_t* scb = nullptr;
  // Tells whether the record is created by this request. It decides whether a later failure frees
  // the record and whether a new subscription is counted.
  bool fresh = true;
  if (existing) {
    SUBS_DEBUG("TOVAK-%s: %s: Received a reSubscribe Message\n", "SIP_SUB", fname);
    // The application has ended this subscription and the record only waits to be cleaned up, so a
    // refresh must not revive it.
    if (existing->pending_clean) {
      err_msg("SIP : %s : Subscribe received for subscription already terminated by application.\n", fname);
      refuse(request, 400, "Bad Request", "Bad Request - 'Subscription Terminated'");
      return -1;
    }
    // A configured source was enough to pass the test above, so the subscriber's tags are compared
    // here for an incoming subscription before its record is changed.
    if (existing->outgoing == 0 && !in_subscription_dialog(existing, request)) {
      refuse(request, 481, "Call Leg/Transaction Does Not Exist");
      return -1;
    }
    // CSeq must rise within a dialog: after 102, both 101 and 102 are refused and 103 is accepted.
    if (cseq <= existing->last_incoming_cseq) {
      err_msg("SIP : %s : Out of order CSeq number received\n", fname);
      refuse(request, 500, "Internal Server Error", "Bad Request - 'Error in Cseq field'");
      return -1;
    }
    scb = existing;
    fresh = false;
  }
  if (fresh) {
    // 10. Ended subscriptions.
    std::string from_tag = from->tag ? sip_sm_purify_tag(from->tag) : "";
    // A SUBSCRIBE that arrives late for an ended subscription must not open a new one. It is
    // recognised by Call-ID, package and subscriber tag together, so it can be matched only if
    // From has a tag.
    if (!call && !from_tag.empty()) {
      for (const sub_history_rec_t& entry : gSubHistory) {
        if (entry.event_package == static_cast<uint32_t>(package) && strcmp(entry.call_id, call_id) == 0 &&
            from_tag == entry.remote_tag) {
          err_msg("SIP : %s : SUBSCRIBE received for terminated subscription\n", fname);
          refuse(request, 481, "Call Leg/Transaction Does Not Exist", "Bad Request - 'Subscription Terminated'");
          return -1;
        }
      }
    }
    // 11. The application registered for the package.
    const sip_scb_rec_t* registration = nullptr;
    // A registration is a record in the same table with its own state. It serves as the template:
    // its callbacks, tasks and event numbers are copied, and the registration itself stays in
    // place for the next subscriber.
    for (const sip_scb_rec_t& candidate : subsManagerSCBS) {
      if (candidate.state == SCB_STATE_REGISTERED && candidate.common.event_package == static_cast<uint32_t>(package)) {
        registration = &candidate;
        break;
      }
    }
    if (!registration) {
      err_msg("SIP : %s : No application registered to accept this event.\n", fname);
      refuse(request, 489, "Bad Event");
      return -1;
    }
    // 12. A record.
    scb = allocate_scb();
    if (!scb) {
      err_msg("SIP : %s : No SCB Available to accept this event.\n", fname);
      refuse(request, 500, "Internal Server Error");
      dump_scbs();
      return -1;
    }
    SUBS_DEBUG("TOVAK-%s: %s: Allocated SCB for Received Subscribe, event=%d, scb=%d sub_id=%x\n", "SIP_SUB", fname,
               package, static_cast<int>(scb->index), scb->sub_id);
    // Must be set before the bodies are decoded and before the next request searches the table, as
    // both go by event_package.
    scb->common.event_package = static_cast<uint32_t>(package);
    scb->subs_ind_cb = registration->subs_ind_cb;
    scb->subs_ind_task = registration->subs_ind_task;
    scb->subs_ind_event = registration->subs_ind_event;
    scb->callback_task = registration->callback_task;
    scb->term_cb = registration->term_cb;
    scb->term_event = registration->term_event;
    sstrncpy(scb->event_name, registration->event_name, sizeof(scb->event_name));
    scb->outgoing = 0;
    // 13. The call it belongs to.
    scb->common.line = 0;
    // A call named in the KPML Event takes precedence over the one that shares the request's
    // Call-ID, so line and gsm_id are those of the call whose keys are watched.
    if (named_call) {
      scb->common.line = named_call->dn_line;
      scb->gsm_id = named_call->gsm_id;
      // Sent in the call's own dialog: the NOTIFYs go in that dialog too (its route set,
      // remote target and CSeq), not straight to the proxy.
      if (named_call == call) scb->ccb = call;
    } else if (call) {
      scb->common.line = call->dn_line;
      scb->gsm_id = call->gsm_id;
      scb->ccb = call;
    }
  }
  // Common exit for failures once a record is held. Code 0 sends nothing, as after decode_parts,
  // which has already answered. Only a record made by this request is freed; on a refresh the
  // subscription lives on.
  auto drop = [&](int code, const char* reason, const char* warning) {
    if (code) refuse(request, code, reason, warning);
    if (fresh) free_scb(static_cast<int>(scb->index), fname);
    return -1;
  };
  // 14. norefersub.
  uint32_t require = 0;
  if (const char* text = httpish_msg_get_cached_header_val(request, CACHED_REQUIRE)) {
    require = sippmh_parse_supported_require(text, nullptr);
  }
  uint32_t supported = 0;
  if (const char* text = httpish_msg_get_cached_header_val(request, CACHED_SUPPORTED)) {
    supported = sippmh_parse_supported_require(text, nullptr);
  }
  // Either header is enough to note that the sender can do without the implicit subscription of a
  // REFER.
  scb->norefersub = ((require | supported) & SIP_OPTION_NOREFERSUB) ? 1 : 0;
  // A configuration REFER must demand the option in Require. Listing it in Supported alone sets
  // the flag above but still leads to the 400.
  if (package == CC_SUBSCRIPTIONS_CONFIGAPP_EXT && !(require & SIP_OPTION_NOREFERSUB)) {
    err_msg("SIP : %s : noReferSub missing from Require header.\n", fname);
    return drop(400, "Bad Request", "Bad Request - 'Malformed/Missing Require header'");
  }
  // 15. Identity of the subscription.
  sstrncpy(scb->request_uri, uri_user.c_str(), sizeof(scb->request_uri));
  scb->from = STRLIB_UPDATE(scb->from, from_text);
  // From here the stored tag is what in_subscription_dialog compares a refresh against, so it is
  // kept in the same purified form as when the dialog began.
  scb->from_tag = STRLIB_UPDATE(scb->from_tag, from->tag ? sip_sm_purify_tag(from->tag) : "");
  {
    std::string user;
    std::string host;
    if (from->genUrl && from->genUrl->schema == URL_TYPE_SIP) {
      if (from->genUrl->u.sip.user) user = from->genUrl->u.sip.user;
      if (from->genUrl->u.sip.host) host = from->genUrl->u.sip.host;
      size_t semicolon = user.find(';');
      if (semicolon != std::string::npos) user.resize(semicolon);
    }
    zpr_ip_addr_t ip = {};
    // The host is added only when it is a name: user 1001 at a domain becomes the user, an at sign
    // and the domain, while at an IP address it stays 1001. The colon test also keeps out IPv6
    // addresses and hosts with a port.
    std::string identity = user.empty() ? "Unknown Number" : user;
    if (!user.empty() && !host.empty() && str2ip(host.c_str(), &ip) != 0 && !strchr(host.c_str(), ':')) {
      identity += "@" + host;
    }
    scb->subscriber_identity = STRLIB_UPDATE(scb->subscriber_identity, identity.c_str());
  }
  // Our tag is settled once. A refresh keeps the one already stored, because the subscriber knows
  // the dialog by it and a new tag would make its next request fail the dialog test.
  if (fresh || !(scb->to_tag && scb->to_tag[0])) {
    if (to->tag && to->tag[0]) {
      scb->to = STRLIB_UPDATE(scb->to, to_text);
      scb->to_tag = STRLIB_UPDATE(scb->to_tag, sip_sm_purify_tag(to->tag));
    } else {
      // The first request has no tag in To, so one is made here. It is stored both inside the To
      // text, for the messages, and by itself, for comparison.
      char tag[MAX_SIP_TAG_LENGTH] = "";
      sip_util_make_tag(tag);
      scb->to = STRLIB_UPDATE(scb->to, (std::string(to_text) + ";tag=" + tag).c_str());
      scb->to_tag = STRLIB_UPDATE(scb->to_tag, tag);
    }
  }
  sstrncpy(scb->common.call_id, call_id, sizeof(scb->common.call_id));
  const char* contact_text = httpish_msg_get_cached_header_val(request, CACHED_CONTACT);
  // The Contact is where the NOTIFYs are addressed, so it is required; only a BYE may leave it
  // out. If a BYE does bring one, it has to be well formed too.
  if (contact_text || method != sipMethodBye) {
    sip_contact_hdr_rec_t* contact = contact_text && sipSPICheckContact(contact_text) == 0
                                         ? sippmh_parse_contact(contact_text)
                                         : nullptr;
    if (!contact) return drop(400, "Bad Request", "Bad Request - 'Malformed/Missing Contact field'");
    // The old Contact is released only after the new one has parsed, so a refused refresh leaves
    // the record with a usable address.
    if (scb->contact) sippmh_free_contact(scb->contact);
    scb->contact = contact;
  }
  // A REFER makes a subscription dialog as a SUBSCRIBE does: its NOTIFYs follow the proxies
  // that record-routed it (without the route set they reach the proxy as strays).
  if ((method == sipMethodSubscribe || method == sipMethodRefer) && !scb->ccb) {
    // Skipped when the record is bound to a call, since that call's dialog supplies the route. As
    // with the Contact, the old route set is replaced only after the new one has parsed.
    if (const char* record_route = httpish_msg_get_cached_header_val(request, CACHED_RECORD_ROUTE)) {
      sip_record_route_hdr_rec_t* route = sippmh_parse_record_route(record_route);
      if (!route) {
        err_msg("SIP : %s : sippmh_parse_record_route() failed", fname);
        return drop(0, nullptr, nullptr);
      }
      if (scb->route_set) sippmh_free_record_route(scb->route_set);
      scb->route_set = route;
      scb->record_route = STRLIB_UPDATE(scb->record_route, record_route);
    }
  }
  // 17. Durations and CSeq.
  scb->common.requested_duration = duration;
  // Provisional: the application's answer overwrites it with the duration it grants.
  scb->common.remaining_duration = duration;
  // Used twice later: as the lower limit for the next refresh, and by the application's answer to
  // find the stored transaction.
  scb->last_incoming_cseq = cseq;
  scb->last_incoming_method = static_cast<uint32_t>(cseq_method);
  // 18. Refer-To.
  if (method == sipMethodRefer) {
    // Room for two although only one is allowed, so that a second Refer-To shows up in the count.
    // Both 0 and 2 are refused.
    const char* refer_to[2] = {};
    uint16_t count = httpish_msg_get_num_particular_headers(request, "Refer-To", "r", refer_to, 2);
    if (count != 1) {
      err_msg("SIP : %d : %s : Incorrect number of Refer-To headers\n", scb->common.line, fname);
      return drop(400, "Bad Request", "Bad Request - 'Malformed Refer-To Header'");
    }
    if (sip_regmgr_get_cc_mode() != CC_MODE_BRIXA) {
      // Parsed only to prove that it can be; the result is released at once and not kept in the
      // record.
      sip_refer_to_hdr_rec_t* parsed_refer_to = sippmh_parse_refer_to(refer_to[0]);
      if (!parsed_refer_to) {
        err_msg("SIP : %d : %s : Refer-To header could not be parsed\n", scb->common.line, fname);
        return drop(400, "Bad Request", "Bad Request - 'Malformed Refer-To Header'");
      }
      sippmh_free_refer_to(parsed_refer_to);
    }
  }
  // 19. The transaction, answered later by the application.
  if (!subs_store_incoming_trxn(scb, request, cseq)) return drop(500, "Internal Server Error", nullptr);
  // 20. The line.
  if (scb->common.line == 0) {
    // Reached when no call supplied the line. The Request-URI user decides; if no line matches,
    // line stays 0 and the record is marked to use the MAC-based contact.
    scb->common.line = line_of_user(uri_user.c_str());
    if (scb->common.line == 0) scb->use_mac_contact = 1;
  }
  // 21. Bodies.
  sip_event_body_rec_t* bodies = nullptr;
  bool done = false;
  if (!decode_parts(request, scb, &bodies, &done)) {
    free_event_data(bodies);
    // The transaction was stored for an answer by the application, but decode_parts has already
    // answered. It is taken back and freed, and drop gets code 0 so that no second answer is sent.
    zpr_free(subs_take_incoming_trxn(scb, cseq));
    return drop(0, nullptr, nullptr);
  }
  // The lone service-control body has been acted on and answered with 200. The application is not
  // told, and a record made just for this request is released.
  if (done) {
    free_event_data(bodies);
    zpr_free(subs_take_incoming_trxn(scb, cseq));
    if (fresh) free_scb(static_cast<int>(scb->index), fname);
    return 0;
  }
  // 22. Remote call control: the calls its requests name.
  uint32_t mark = 0;
  if (package == CC_SUBSCRIPTIONS_REMOTECC_EXT) {
    // One message may carry several requests, and each is resolved by itself. It has to happen
    // before the delivery, as the application acts on call ids and lines, not on SIP Call-IDs.
    for (sip_event_body_rec_t* record = bodies; record; record = record->next) {
      if (record->type == EVT_BODY_REMOTECC_REQUEST) resolve_rcc_request(record->u.rcc_request, method, &mark);
    }
  }
  // 23. The indication.
  subs_app_msg_t indication;
  subs_fill_head(scb, scb->subs_ind_event, &indication);
  indication.word3 = static_cast<uint32_t>(duration);
  indication.request_id = -1;
  // 0 except for a play-tone request that came in a BYE.
  indication.u.subs_ind.mark = mark;
  indication.u.subs_ind.event_data = bodies;
  indication.u.subs_ind.duration = duration;
  indication.u.subs_ind.line = scb->common.line;
  sstrncpy(indication.u.subs_ind.from, from_text, sizeof(indication.u.subs_ind.from));
  // Taken from the record rather than from the request, because only the record's To text includes
  // the tag generated for a first request.
  sstrncpy(indication.u.subs_ind.to, scb->to ? scb->to : "", sizeof(indication.u.subs_ind.to));
  // 24. State and counters, before the application (on this task) answers.
  scb_set_state(scb, scb->state == SCB_STATE_SENT_NOTIFY ? SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY : SCB_STATE_RCVD_SUBSCRIBE,
                "SUBSCRIBE received");
  // The first counter includes refreshes and the second does not: a subscription refreshed twice
  // adds 3 and 1.
  ++gSubsCounters.incomingSubscribes;
  if (fresh) ++gSubsCounters.incomingSubscriptions;
  // Without a registered event number there is no message to post to a task, so -1 is passed in
  // place of the task.
  int32_t task = scb->subs_ind_event != 0 ? scb->subs_ind_task : -1;
  subs_deliver(scb->subs_ind_cb, task, scb->subs_ind_event, &indication, &indication.u.subs_ind.event_data);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The application's answer (107) and NOTIFYs (108)
// ---------------------------------------------------------------------------------------------

int subsmanager_handle_ev_app_subscribe_response(sub_request_msg_t* message) {
  // Sends the application's verdict on a SUBSCRIBE or REFER. The record must still exist; a sub_id
  // that is no longer known returns -1 and sends nothing.
  static const char fname[] = "subsmanager_handle_ev_app_subscribe_response";
  if (!message) return -1;
  const sub_subscribe_ack_t& ack = message->subscribe_ack;
  SUBS_DEBUG("TOVAK-%s: %s: Processing an app subscribe response for sub_id=%x\n", "SIP_SUB", fname,
             static_cast<unsigned>(ack.sub_id));
  sip_scb_rec_t* scb = find_scb_by_sub_id(static_cast<uint32_t>(ack.sub_id));
  if (!scb) {
    err_msg("SIP : %s : no SCB for sub_id=%x found\n", fname, static_cast<unsigned>(ack.sub_id));
    return -1;
  }
  // Set before the response is sent, so the record already holds the granted duration at that
  // point.
  scb->common.remaining_duration = static_cast<int32_t>(ack.duration);
  // Answers the transaction of the most recent request, found by its CSeq. On failure the state is
  // left alone, so the record still counts as unanswered.
  if (!sipSPISendSubscribeNotifyResponse(scb, ack.response_code, scb->last_incoming_cseq)) {
    err_msg("SIP : %s : failed to send SUBSCRIBE Response\n", fname);
    return -1;
  }
  // If the application sent its NOTIFY before this answer, that NOTIFY is still out and the record
  // moves to SENT_NOTIFY, which makes further NOTIFYs wait. Otherwise nothing is pending and it
  // becomes ACTIVE.
  scb_set_state(scb, scb->state == SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY ? SCB_STATE_SENT_NOTIFY : SCB_STATE_ACTIVE,
                "SUBSCRIBE answered");
  return 0;
}

int subsmanager_handle_ev_app_notify(sub_request_msg_t* message) {
  // Returns 0 when sent, -2 when queued behind an earlier NOTIFY and -1 on failure. For a non-null
  // message the event data is taken over in each of these cases, and the pointer in the message is
  // cleared, so the caller must not free or reuse it.
  static const char fname[] = "subsmanager_handle_ev_app_notify";
  if (!message) return -1;
  sub_notify_req_t& request = message->notify;
  SUBS_DEBUG("TOVAK-%s: %s: Processing an app notify request for sub_id=%x\n", "SIP_SUB", fname,
             static_cast<unsigned>(request.sub_id));
  // Reports a failure found before the record took over the request's callback, so it uses the
  // callback, task and event of the request. It also works without a record: sub_id and cmd_id are
  // then the only identification, and they are set after subs_fill_head so that the request's
  // values stand.
  auto failure_notice = [&](sip_scb_rec_t* scb) {
    subs_app_msg_t msg = {};
    if (scb) subs_fill_head(scb, request.notify_result_event, &msg);
    msg.cmd_id = request.notify_result_event;
    msg.sub_id = static_cast<uint32_t>(request.sub_id);
    msg.u.notify_result.status = SUB_STATUS_NOTIFY_FAILED;
    subs_deliver(request.notify_result_cb, request.callback_task, request.notify_result_event, &msg, nullptr);
    free_event_data(request.event_data);
    request.event_data = nullptr;
    return -1;
  };
  if (!subsManagerRunning) {
    err_msg("SIP : %s : Subscription Manager Not Initialized!\n", fname);
    return failure_notice(nullptr);
  }
  sip_scb_rec_t* scb = find_scb_by_sub_id(static_cast<uint32_t>(request.sub_id));
  if (!scb) {
    err_msg("SIP : %s : no SCB for sub_id=%x found\n", fname, static_cast<unsigned>(request.sub_id));
    return failure_notice(nullptr);
  }
  // One NOTIFY at a time per subscription. While one is out, the next is queued whole instead of
  // being sent.
  if (scb->state == SCB_STATE_SENT_NOTIFY || scb->state == SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY) {
    if (!subs_queue_request(scb, SUB_MSG_NOTIFY, message)) {
      err_msg("SIP : %s : Unable to queue request\n", fname);
      return failure_notice(scb);
    }
    request.event_data = nullptr;  // the queued copy owns it
    return -2;
  }
  // An idle record holds no subscription, so there is nobody to notify.
  if (scb->state == SCB_STATE_IDLE) {
    err_msg("SIP : %s : Bad SCB State: %d\n", fname, scb->state);
    return failure_notice(scb);
  }
  // With neither a callback nor an event there is no way to report a result. The notice above
  // would have no destination either, so the data is freed directly.
  if (!request.notify_result_cb && request.notify_result_event == 0) {
    err_msg("SIP : %s : No callback event or function\n", fname);
    free_event_data(request.event_data);
    request.event_data = nullptr;
    return -1;
  }
  // Stored before sending because the outcome arrives later, and because the failure path below
  // reports through the record.
  scb->notify_result_cb = request.notify_result_cb;
  scb->notify_result_event = request.notify_result_event;
  // The bodies of the previous NOTIFY are kept in the record until the next one replaces them, and
  // are released here first.
  free_event_data(scb->common.event_data);
  scb->common.event_data = request.event_data;
  request.event_data = nullptr;
  // Must precede the send: a remaining duration of 0 marks the subscription as ended when the
  // NOTIFY is built from the record.
  if (request.terminate) scb->common.remaining_duration = 0;
  // Authentication state left by an earlier NOTIFY must not carry over to this one.
  scb->common.auth_flags = 0;
  if (!sipSPISendSubNotify(&scb->common, FALSE)) {
    err_msg("SIP : %s : failed to send Notify Message\n", fname);
    // The event data already belongs to the record, so it is not freed here; the state is
    // unchanged, and a later NOTIFY can still be sent.
    subs_send_notify_result(scb, SUB_STATUS_NOTIFY_FAILED);
    return -1;
  }
  // Keeps an unanswered SUBSCRIBE in view. From RCVD_SUBSCRIBE the record goes to the combined
  // state, and the application's answer later reduces that to SENT_NOTIFY; from ACTIVE it goes to
  // SENT_NOTIFY directly.
  scb_set_state(scb, scb->state == SCB_STATE_RCVD_SUBSCRIBE ? SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY : SCB_STATE_SENT_NOTIFY,
                "NOTIFY sent");
  // Counts NOTIFYs handed to the transport; queued and failed ones are not included at this point.
  ++gSubsCounters.outgoingNotifies;
  return 0;
}
