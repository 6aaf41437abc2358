// Remote call control towards the server: the extended (out-of-dialog) REFER.

#include "sipstack/sipstack/ccsip_remotecc.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/sip_config.h"

namespace {

const char kRemoteccRequest[] = "application/x-kestrava-remotecc-request+xml";
// Child kind of the REFER's CCB: a new out-of-dialog Call-ID, and the feature data moves to it.
constexpr uint32_t kReferChildKind = 19;

// The array reference lets the compiler deduce N, so the copy limit is the size of the destination
// field; a plain pointer does not compile here. A null source is copied as an empty string.
template <size_t N>
void copy_text(char (&out)[N], const char* text) {
  sstrncpy(out, text ? text : "", N);
}

// The call's own party as the server knows it: its header of the INVITE without the tag.
std::string local_party(const sip_ccb_rec_t* call) {
  // On an incoming call this device is the To side of the INVITE, on an outgoing call the From
  // side.
  const char* header = (call->flags & INCOMING) ? call->to : call->from;
  std::string text = header ? header : "";
  // Everything from ";tag=" onward is cut, so a header ending in ">;tag=abc" keeps its text up to
  // the ">". A header without a tag is returned whole, a missing one as an empty string.
  size_t tag = text.find(";tag=");
  if (tag != std::string::npos) text.resize(tag);
  return text;
}

// The dialog of a call by its call-control id: the call's own CCB, else (for a shared-line call
// that another device holds) the dialog manager's record; with `hook_first` the device's own
// off-hook dialog of that call is asked before the remote one. False when none is found.
bool dialog_of_call(uint16_t gsm_id, sip_dialog_ids_t* ids, bool hook_first = false) {
  // Id 0 counts as success and leaves `ids` untouched, so a caller that needs a real call must
  // check the id itself.
  if (gsm_id == 0) return true;  // no call named: the dialog stays empty
  if (const sip_ccb_rec_t* call = sip_sm_get_ccb_by_gsm_id(gsm_id)) {
    copy_dialog_data(ids, call);
    return true;
  }
  sip_shr_dialog_t shared = {};
  // The hook dialog is tried first only on request; if that lookup fails, the remote dialog is
  // still asked for the same id.
  bool found = hook_first && sip_dm_get_hook_dialog(gsm_id, &shared.call_id, &shared.from_tag, &shared.to_tag);
  if (!found) found = sip_dm_get_remote_dialog(gsm_id, &shared.call_id, &shared.from_tag, &shared.to_tag);
  if (!found) return false;
  copy_dialog_data_from_shr_diag(ids, &shared);
  return true;
}

// Fills the softkey event of the body; false when the dialogs it names cannot be found.
bool fill_event(const sip_ccb_rec_t* call, uint32_t feature, const cc_feature_data_t* data,
                rcc_softkeyeventmsg_t* event) {
  static const char fname[] = "sipSPISendExtendedRefer";
  // Only the select feature looks at the flag; without feature data it is false, so that feature
  // then goes out as "Unselect".
  copy_text(event->softkeyevent, ccsip_rcc_softkey_event(feature, data && data->select.select != 0));
  switch (feature) {
    case CC_FEATURE_CANCEL: {
      event->eventdata.invocationtype = data ? static_cast<int32_t>(data->cnf.cause) : 0;
      // The call to cancel must have its own CCB on this device; there is no fallback to the
      // dialog manager, unlike for the consult call below. Missing data ends here too, because the
      // target stays null.
      sip_ccb_rec_t* target = data ? sip_sm_get_ccb_by_gsm_id(data->cnf.call_id) : nullptr;
      if (!target) {
        err_msg("SIP : %s : Unable to get target ccb or may be remotely held call.\n", fname);
        return false;
      }
      copy_dialog_data(&event->dialogid, target);
      if (!dialog_of_call(data->cnf.target_call_id, &event->consultdialogid, true)) {
        err_msg("SIP : %s : Unable to get target shrcb or ccb\n", fname);
        return false;
      }
      return true;
    }
    // Both calls may be held by another device, since each goes through dialog_of_call. An id of 0
    // is accepted and leaves that dialog as it was; an id that is not 0 but unknown stops the
    // REFER.
    case CC_FEATURE_B2BCONF:
      if (!data || !dialog_of_call(data->cnf.call_id, &event->dialogid)) {
        err_msg("SIP : %s : Unable to get src shrcb or ccb\n", fname);
        return false;
      }
      if (!dialog_of_call(data->cnf.target_call_id, &event->consultdialogid)) {
        err_msg("SIP : %s : Unable to get target shrcb or ccb\n", fname);
        return false;
      }
      return true;
    case CC_FEATURE_MOBILITY:
      // The server knows the line by the button it sits on.
      event->linenumber = static_cast<int16_t>(sip_config_get_button_from_line(call->dn_line));
      copy_dialog_data(&event->dialogid, call);
      return true;
    default:
      // A feature without a softkey name gets no dialog either, but this still counts as filled.
      if (event->softkeyevent[0]) copy_dialog_data(&event->dialogid, call);
      return true;
  }
}

// Adds the encoded softkey event as the REFER's body with its Content-ID; false on failure.
bool add_body(sip_message_rec_t* message, const sip_ccb_rec_t* call, uint32_t feature, const cc_feature_data_t* data,
              const std::string& content_id) {
  static const char fname[] = "sipSPISendExtendedRefer";
  auto* record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!record) return false;
  record->type = EVT_BODY_REMOTECC_REQUEST;
  record->u.rcc_request.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
  record->u.rcc_request.call_id = call->gsm_id;
  bool filled = fill_event(call, feature, data, &record->u.rcc_request.softkeyeventmsg);
  // The record is encoded before it is freed, and it is freed on both paths, so a failed fill does
  // not leak it.
  char* text = filled ? xmlEncodeEventData(record) : nullptr;
  free_event_data(record);
  // No message is logged here because fill_event has already logged each of its failures.
  if (!filled) return false;
  if (!text) {
    err_msg("SIP : %s :  Framing XML Body failed\n", fname);
    return false;
  }
  if (SipDebugMessage) {
    buginf("TOVAK-%s: %d/%d, %s: : RxFramed buffer: length = %d,\n", "SIP_RCC", call->dn_line, call->gsm_id, fname,
           static_cast<int>(strlen(text)));
  }
  // The body gets its own heap copy of the id, because `content_id` is a string owned by the
  // caller.
  char* id = zpr_strdup(content_id.c_str());
  return httpish_msg_add_body(message, text, static_cast<int32_t>(strlen(text)), kRemoteccRequest,
                              SIP_CONTENT_DISPOSITION_SESSION, 1, id) == HSTATUS_SUCCESS;
}

// Text from the conference roster that goes into the Refer-To: it must not break out of the
// angle brackets or the header line (nor run past its field unterminated).
template <size_t N>
bool fits_refer_to(const char (&text)[N]) {
  // strnlen stops at N, so a field with no terminator gives length == N and is refused along with
  // an empty one. Bytes of 0x80 and above pass, which is why the test uses unsigned char: as
  // signed values they would fall below 0x20.
  size_t length = strnlen(text, N);
  if (length == 0 || length == N) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f || byte == '<' || byte == '>' || byte == '"') return false;
  }
  return true;
}

// The credentials of a REFER sent again after a challenge: the digest goes over the Request-URI
// this REFER really carries (a strict server compares them). True when nothing had to be added.
bool add_credentials(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  // The request line has the form "REFER uri SIP/2.0", so the URI is what stands between the first
  // and second space. If either space is missing, `uri` stays empty and null is passed instead.
  std::string uri;
  if (message->mesg_line) {
    std::string line = message->mesg_line;
    size_t start = line.find(' ');
    size_t end = start == std::string::npos ? std::string::npos : line.find(' ', start + 1);
    if (end != std::string::npos) uri = line.substr(start + 1, end - start - 1);
  }
  // A result other than 1 is tolerated only while the CCB holds no authorization; with one
  // present, it makes the caller give up the REFER.
  return sipSPIGenerateGenAuthorizationResponse(ccb, message, nullptr, "REFER", uri.empty() ? nullptr : uri.c_str()) ==
             1 ||
         !ccb->authorization;
}

}  // namespace

// The record's From tag is taken as the local side and its To tag as the remote side, with no
// check of call direction as in copy_dialog_data.
void copy_dialog_data_from_shr_diag(sip_dialog_ids_t* ids, const sip_shr_dialog_t* dialog) {
  if (!ids || !dialog) return;
  copy_text(ids->callid, dialog->call_id);
  copy_text(ids->localtag, dialog->from_tag);
  copy_text(ids->remotetag, dialog->to_tag);
}

// Keep this list in step with ccsip_rcc_softkey_event. CC_FEATURE_RM_CONF_PARTICIPANT is the one
// entry without a softkey name, because it is sent as an in-dialog REFER without a body.
bool ccsip_is_rcc_feature(uint32_t feature) {
  switch (feature) {
    case CC_FEATURE_CALL_PARK:
    case CC_FEATURE_RMLIST:
    case CC_FEATURE_CALLBACK:
    case CC_FEATURE_MCID:
    case CC_FEATURE_SELECT:
    case CC_FEATURE_CONFLIST:
    case CC_FEATURE_IMM_DIVERT:
    case CC_FEATURE_WAMB:
    case CC_FEATURE_MOBILITY:
    case CC_FEATURE_CANCEL:
    case CC_FEATURE_RECORD:
    case CC_FEATURE_STOP_RECORD:
    case CC_FEATURE_RM_CONF_PARTICIPANT:
    case CC_FEATURE_B2BCONF:
      return true;
    default:
      return false;
  }
}

// Local and remote are seen from this device: on an incoming call the To tag is its own, on an
// outgoing call the From tag. Swapping them would name a dialog that does not match the call.
void copy_dialog_data(sip_dialog_ids_t* ids, const sip_ccb_rec_t* ccb) {
  if (!ids || !ccb) return;
  bool incoming = (ccb->flags & INCOMING) != 0;
  copy_text(ids->callid, ccb->sip_call_id);
  copy_text(ids->localtag, incoming ? ccb->to_tag : ccb->from_tag);
  copy_text(ids->remotetag, incoming ? ccb->from_tag : ccb->to_tag);
}

// An empty string means the feature has no softkey event; fill_event relies on that and never gets
// null.
const char* ccsip_rcc_softkey_event(uint32_t feature, bool select) {
  switch (feature) {
    case CC_FEATURE_CALL_PARK: return "Park";
    case CC_FEATURE_RMLIST: return "RmLastConf";
    case CC_FEATURE_CALLBACK: return "CallBack";
    case CC_FEATURE_MCID: return "MCID";
    case CC_FEATURE_SELECT: return select ? "Select" : "Unselect";
    case CC_FEATURE_CONFLIST: return "ConfDetails";
    case CC_FEATURE_IMM_DIVERT: return "IDivert";
    case CC_FEATURE_WAMB: return "Wamb";
    case CC_FEATURE_MOBILITY: return "Mobility";
    case CC_FEATURE_CANCEL: return "Cancel";
    case CC_FEATURE_RECORD: return "StartRecording";
    case CC_FEATURE_STOP_RECORD: return "StopRecording";
    case CC_FEATURE_B2BCONF: return "Conference";
    default: return "";
  }
}

// Returns 1 once the REFER is sent and 0 on any failure. On a first send `ccb` is the call and a
// child CCB is made to carry the REFER; on a resend `ccb` is that child, and its mother is the
// call. The headers are built from the child, while the body describes the call, whose dialog the
// server has to find.
int sipSPISendExtendedRefer(sip_ccb_rec_t* ccb, const cc_feature_data_t* data, int resend) {
  static const char fname[] = "sipSPISendExtendedRefer";
  if (!ccb) return 0;
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: : Creating REFER\n", "SIP_RCC", ccb->dn_line, ccb->gsm_id, fname);
  }
  sip_ccb_rec_t* child = ccb;
  sip_ccb_rec_t* call = ccb;
  if (!resend) {
    child = create_dupCCB(ccb, kReferChildKind);
    if (!child) {
      err_msg("SIP : %s : Could not allocate child ccb.\n", fname);
      return 0;
    }
    child->state = SIP_STATE_RELEASE;
    child->referred_by = STRLIB_UPDATE(child->referred_by, local_party(ccb).c_str());
  } else if (ccb->mother_ccb) {
    call = ccb->mother_ccb;
  }
  // The feature is not a parameter: ccsip_handle_active_ev_cc_feature_rcc stores it as
  // pending_feature on the call before calling here, and that order must be kept.
  uint32_t feature = child->pending_feature;
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT | SIP_HEADER_REFERRED_BY_BIT;
  if (sipSPISetRPID(call, TRUE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  sip_message_rec_t* message = httpish_msg_create();
  // Nothing went out: a child made for this REFER is given back at once.
  auto give_up = [&](sip_message_rec_t* unsent) {
    free_sip_message(unsent);
    clean_method_request_trx(child, sipMethodRefer, TRUE);
    // On a resend the child existed before this call, so it is neither set to idle nor cleaned up
    // here.
    if (!resend) {
      sip_sm_change_state(child, SIP_STATE_IDLE);
      sip_sm_call_cleanup(child);
    }
    return 0;
  };
  if (!message || !CreateRequest(child, flags, 0, sipMethodRefer, message, FALSE, 0)) return give_up(message);
  zpr_ip_addr_t local = ip_addr_invalid;
  sip_config_get_nat_ipaddr(&local);
  char dotted[MAX_IPADDR_STR_LEN] = "";
  ipaddr2dotted(dotted, &local);
  char number[16];
  // Eight hex digits, padded with zeros: 0x2a becomes "0000002a". Content-ID and Refer-To must use
  // the same number and host, since the "cid:" reference is how the receiver finds the body part.
  snprintf(number, sizeof(number), "%.8x", sip_random_u32());
  std::string content_id = std::string("<") + number + "@" + dotted + ">";
  std::string refer_to = std::string("cid:") + number + "@" + dotted;
  bool ok = httpish_msg_add_text_header(message, "Refer-To", refer_to.c_str()) == HSTATUS_SUCCESS;
  // The server answers at once; no implicit subscription is wanted except for a conference.
  if (ok && feature != CC_FEATURE_B2BCONF) {
    ok = httpish_msg_add_text_header(message, "Require", "norefersub") == HSTATUS_SUCCESS;
  }
  // The child's stored credentials go out only on a resend; a 401 challenge is answered in
  // Authorization, any other code in Proxy-Authorization.
  if (ok && resend && child->authorization) {
    ok = httpish_msg_add_text_header(message, child->auth_code == 401 ? "Authorization" : "Proxy-Authorization",
                                     child->authorization) == HSTATUS_SUCCESS;
  }
  ok = ok && add_body(message, call, feature, data, content_id);
  if (!ok) return give_up(message);
  child->retx_counter = 0;
  // From here on the message is no longer freed by this function, even when sending fails, hence
  // the null passed to give_up.
  if (!SendRequest(child, message, sipMethodRefer, FALSE, TRUE, FALSE)) return give_up(nullptr);
  sip_sm_change_state(child, SIP_STATE_SENT_OOD_REFER);
  return 1;
}

// Asks the server to drop one conference participant. Unlike the extended REFER it runs on the
// call's own dialog, with no child CCB and no body: the participant is named entirely in the
// Refer-To. Returns 1 when sent, 0 otherwise.
int sipSPISendExtendedInDialogRefer(sip_ccb_rec_t* ccb, const cc_feature_data_t* data, int resend) {
  static const char fname[] = "sipSPISendExtendedInDialogRefer";
  if (!ccb) return 0;
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: : Creating REFER\n", "SIP_RCC", ccb->dn_line, ccb->gsm_id, fname);
  }
  const cc_feature_data_rm_participant_t* participant = data ? &data->rm_participant : nullptr;
  // Both texts come before any message is created, so a refusal here has nothing to undo.
  if (!participant || !fits_refer_to(participant->target_uri) || !fits_refer_to(participant->participant_call_id)) {
    err_msg("SIP : %s : No usable participant to drop.\n", fname);
    return 0;
  }
  // With target T and call id C this gives "<T;method=BYE?Call-Id=C>", which asks the receiver to
  // send a BYE for that participant's call.
  std::string refer_to = std::string("<") + participant->target_uri + ";method=BYE?Call-Id=" +
                         participant->participant_call_id + ">";
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_ROUTE_BIT;
  if (sipSPISetRPID(ccb, TRUE)) flags |= SIP_HEADER_REMOTE_PARTY_ID_BIT;
  sip_message_rec_t* message = httpish_msg_create();
  // Only the message and the REFER transaction are dropped; the CCB is the live call, so its state
  // stays as it is.
  auto give_up = [&](sip_message_rec_t* unsent) {
    free_sip_message(unsent);
    clean_method_request_trx(ccb, sipMethodRefer, TRUE);
    return 0;
  };
  if (!message || !CreateRequest(ccb, flags, 0, sipMethodRefer, message, FALSE, 0)) return give_up(message);
  // The chain stops at the first header that fails. Credentials are computed after CreateRequest
  // because they read the request line it produced, and only for a resend.
  bool ok = httpish_msg_add_text_header(message, "Referred-By", local_party(ccb).c_str()) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Refer-To", refer_to.c_str()) == HSTATUS_SUCCESS &&
            httpish_msg_add_text_header(message, "Require", "norefersub") == HSTATUS_SUCCESS &&
            (!resend || add_credentials(ccb, message)) &&
            httpish_msg_add_int_header(message, "Content-Length", 0) == HSTATUS_SUCCESS;
  if (!ok) {
    err_msg("TOVAK-BUILD_FLAG: %s: Error: Build flag is not successful. Will not send message.\n", fname);
    return give_up(message);
  }
  ccb->retx_counter = 0;
  if (!SendRequest(ccb, message, sipMethodRefer, FALSE, TRUE, FALSE)) return give_up(nullptr);
  return 1;
}

// Entry point for these features on an active call. It records the feature and its data on the
// CCB, then picks the in-dialog REFER for dropping a participant and the extended one for the
// rest.
void ccsip_handle_active_ev_cc_feature_rcc(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event) {
  const cc_msg_t* msg = static_cast<const cc_msg_t*>(event->cc_msg);
  uint32_t feature = msg->feature.feature_id;
  const cc_feature_data_t* data = msg->feature.data_valid ? &msg->feature.data : nullptr;
  ccb->pending_feature = feature;
  // A copy of the data stays with the REFER, to be sent again after a challenge.
  zpr_free(ccb->feature_data);
  ccb->feature_data = static_cast<char*>(zpr_malloc(sizeof(cc_feature_data_t)));
  // A failed allocation does not stop the first send, which uses the event's own data; only the
  // stored copy is then missing.
  if (ccb->feature_data) {
    if (data) memcpy(ccb->feature_data, data, sizeof(cc_feature_data_t));
    else memset(ccb->feature_data, 0, sizeof(cc_feature_data_t));
  }
  int sent = feature == CC_FEATURE_RM_CONF_PARTICIPANT ? sipSPISendExtendedInDialogRefer(ccb, data, 0)
                                                      : sipSPISendExtendedRefer(ccb, data, 0);
  // Only a failure is acknowledged here, with an error cause, so that call control learns the
  // request did not go out.
  if (!sent) {
    err_msg("SIP : %s : Sending REFER failed.\n", "active_ev_cc_feature_other");
    sip_cc_feature_ack(ccb->gsm_id, ccb->dn_line, feature, nullptr, CC_CAUSE_ERROR);
  }
}

boolean isSipContentRemoteCC(const sip_message_rec_t* message) {
  if (!message) return FALSE;
  // The loop is bound by the array size as well as by the count, so a count above
  // HTTPISH_MAX_BODY_PARTS cannot read past the array.
  for (int i = 0; i < message->num_body_parts && i < HTTPISH_MAX_BODY_PARTS; ++i) {
    if (message->body_parts[i].content_type == SIP_CONTENT_TYPE_REMOTECC_REQUEST) return TRUE;
  }
  return FALSE;
}

// Returns -1 when no body part is a remote-control request, leaving the message to the caller, and
// 0 once it has been handed to the subscription manager. Note that `method` and `checked` swap
// places in that call.
int SIPTaskProcessRemoteCC(sip_message_rec_t* message, int checked, int method) {
  if (!isSipContentRemoteCC(message)) return -1;
  subsmanager_handle_ev_sip_subscribe(message, method, checked);
  return 0;
}
