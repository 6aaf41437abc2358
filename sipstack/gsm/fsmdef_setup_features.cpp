// Features of the default call machine before a call is connected: new calls (plain, barge,
// shared-line take-over), pickup, meet-me, call forward all, abbreviated dialling, the digit
// mode, selection, call information, answering, immediate divert and the set-up timers.

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// The service URI a feature dials, or -1.
int uri_key(uint32_t feature_id) {
  // Only these six services have a URI. NEW_CALL, NON_BRIXA_CFWDALL and the rest give -1, which
  // feature_uri turns into an empty string, so callers test for empty and never see the key.
  switch (feature_id) {
    case CC_FEATURE_CFWD_ALL: return CFGID_callForwardURI;
    case CC_FEATURE_MEETME: return CFGID_meetMeServiceURI;
    case CC_FEATURE_CALL_PICKUP: return CFGID_callPickupURI;
    case CC_FEATURE_LST_CALL_PICKUP: return CFGID_callPickupListURI;
    case CC_FEATURE_GRP_CALL_PICKUP: return CFGID_callPickupGroupURI;
    case CC_FEATURE_ABBRDIAL: return CFGID_abbreviatedDialURI;
    default: return -1;
  }
}

// The configuration is read at each call, not cached, so a changed URI counts from the next
// feature on. An empty result covers both a feature without a URI key and a key without a value.
// The buffer holds 128 characters plus the terminator and starts empty, so nothing undefined is
// returned if the lookup writes nothing.
std::string feature_uri(uint32_t feature_id) {
  int key = uri_key(feature_id);
  if (key < 0) return {};
  char uri[129] = "";
  config_get_string(key, uri, sizeof(uri));
  return uri;
}

// The UI call takes a list of features, so the single id is wrapped in a one-element array with a
// count of 1.
void control_feature(const fsmdef_dcb_t* dcb, uint32_t feature_id) {
  int features[1] = {static_cast<int>(feature_id)};
  ui_control_feature(dcb->line, dcb->call_id, features, 1, TRUE);
}

// The running tone, such as dial tone, is stopped before the zip tone starts, so the user hears
// the zip tone as the sign that the feature was accepted.
void zip_tone(const fsmdef_dcb_t* dcb) {
  fsmdef_tone(dcb, CC_ACTION_STOP_TONE, 0);
  fsmdef_tone(dcb, CC_ACTION_PLAY_TONE, VCM_ZIP_ZIP);
}

}  // namespace

// Counterpart of fsmdef_process_cfwd_softkey_event, which saves the KPML setting in s_kpml_config
// and then writes 0 to the configuration. A saved value of 0 means KPML was off anyway and there
// is nothing to put back. The saved value is not cleared here, so a second call writes the same
// setting again.
void fsmdef_restore_kpml(const fsmdef_dcb_t* dcb, const char* fname) {
  if (!s_kpml_config) return;
  if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: enabling KPML=%d for Bocq mode.\n", dcb->call_id, dcb->line, fname, s_kpml_config);
  update_kpmlconfig(s_kpml_config);
}

namespace {

// The range test relies on the five DIAL values being consecutive in the feature enumeration; a
// value inserted between them would count as a dial feature too.
bool mlpp_dial(uint32_t feature) { return feature >= CC_FEATURE_MLPP_DIAL1 && feature <= CC_FEATURE_MLPP_DIAL5; }

// NEW_CALL with cause REPLACE: take over a held shared-line call of another phone.
sm_rcs_t resume_shared_line(fsm_event_t* event, cc_feature_data_t* data) {
  static const char fname[] = "fsmdef_resume_shr_line";
  fsm_fcb_rec_t* fcb = event->fcb;
  cc_msg_t* msg = event->msg;
  const uint16_t call_id = msg->h.call_id;
  const uint16_t line = msg->h.line;
  // The wait check comes before a dcb is obtained or the shared-line state is touched, so a
  // request that has to wait leaves nothing behind to undo.
  if (fsmdef_wait_to_start_new_call(TRUE, static_cast<int>(msg->h.src_id), call_id, line, msg->feature.feature_id, data)) {
    return SM_RC_END;
  }
  FSMDEF_ENTRY(fname);
  fsmshr_shrcb_t* shrcb = fcb->shrcb;
  if (!shrcb) {
    FSMDEF_DEBUG(call_id, line, fname, "resuming shared line but no shared line context");
    return SM_RC_CLEANUP;
  }
  // The mute state is looked up through the UI id the shared call has now. This must happen before
  // lsm_set_ui_id below gives that id to the new call, because a later lookup could find the new
  // call instead of the old one.
  const int mute = lsm_get_video_mute(lsm_get_callid_from_ui_id(shrcb->ui_id));
  if (!fcb->dcb) {
    int cause = fsm_get_new_outgoing_call_context(call_id, line, fcb, TRUE);
    if (cause != CC_CAUSE_OK) {
      cc_feature_data_t end = {};
      end.endcall.cause = static_cast<uint32_t>(cause);
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, data->newcall.replace_call_id, line, CC_FEATURE_END_CALL, &end);
      return SM_RC_CLEANUP;
    }
  }
  fsmdef_dcb_t* dcb = fcb->dcb;
  // g_numofselected_calls has to match the number of calls with selected set, so the counter goes
  // up only when this call changes from unselected to selected.
  if (shrcb->dialog.lock_state == 1 && !dcb->selected) {
    dcb->selected = 1;
    ++g_numofselected_calls;
  }
  // Set before dialling so that a later END_CALL, which hands dcb->send_release to fsmdef_release,
  // also tells the far side.
  dcb->send_release = 1;
  lsm_set_ui_id(call_id, shrcb->ui_id);
  lsm_set_video_mute(call_id, mute);
  dcb->active_feature = CC_FEATURE_RESUME_SHR_LINE;
  // The call information marks the outgoing call as a replacement and names the dialog it
  // replaces. Without it the dial string would go out as an ordinary new call.
  cc_call_info_t call_info = {};
  call_info.purpose = CC_CALLINFO_REPLACES;
  call_info.dialog_ref = data->newcall.replace_call_id;
  return fsmdef_dialstring(fcb, data->newcall.dialstring, nullptr, TRUE, &call_info);
}

// NEW_CALL with cause BARGE or CBARGE: a call into another phone's shared-line call.
sm_rcs_t barge(fsm_event_t* event, cc_feature_data_t* data) {
  fsm_fcb_rec_t* fcb = event->fcb;
  cc_msg_t* msg = event->msg;
  const uint16_t call_id = msg->h.call_id;
  const uint16_t line = msg->h.line;
  if (fsmdef_wait_to_start_new_call(TRUE, static_cast<int>(msg->h.src_id), call_id, line, msg->feature.feature_id, data)) {
    return SM_RC_END;
  }
  FSMDEF_ENTRY("fsmdef_barge_shr_line");
  if (!fcb->dcb) {
    int cause = fsm_get_new_outgoing_call_context(call_id, line, fcb, TRUE);
    if (cause != CC_CAUSE_OK) {
      cc_feature_data_t end = {};
      end.endcall.cause = static_cast<uint32_t>(cause);
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_END_CALL, &end);
      return SM_RC_CLEANUP;
    }
  }
  fsmdef_dcb_t* dcb = fcb->dcb;
  // The cause is read once up front because it decides two things: the purpose sent with the call,
  // and the barge attribute set in the UI after dialling. A CBARGE call gets its own purpose and
  // no attribute.
  const bool plain_barge = data->newcall.cause == CC_CAUSE_BARGE;
  dcb->send_release = 1;
  dcb->update_placed_call = 0;
  cc_call_info_t call_info = {};
  call_info.purpose = plain_barge ? CC_CALLINFO_BARGE : CC_CALLINFO_CBARGE;
  call_info.dialog_ref = data->newcall.join_target_call_id;
  fsmdef_report(dcb, CC_STATE_OFFHOOK);
  // While the dial string is processed the call has UI id 0, and only afterwards does it get its
  // own call id as UI id. The two calls must stay on either side of fsmdef_dialstring.
  lsm_set_ui_id(call_id, 0);
  // The line is copied because dialling can fail and end the call; the UI call further down then
  // does not depend on the dcb.
  const uint16_t dcb_line = dcb->line;
  sm_rcs_t result = fsmdef_dialstring(fcb, data->newcall.dialstring, nullptr, FALSE, &call_info);
  lsm_set_ui_id(call_id, call_id);
  if (plain_barge) ui_set_call_attr(dcb_line, call_id, CC_ATTR_BARGE);
  return result;
}

// A new call: plain NEW_CALL, or the meet-me and group pickup services.
sm_rcs_t new_call(fsm_event_t* event, cc_feature_data_t* data) {
  static const char fname[] = "fsmdef_ev_idle_feature";
  fsm_fcb_rec_t* fcb = event->fcb;
  cc_msg_t* msg = event->msg;
  const uint32_t feature = msg->feature.feature_id;
  const uint16_t call_id = msg->h.call_id;
  const uint16_t line = msg->h.line;
  // The two services carry no new-call data that may be used here. newcall_data is therefore true
  // only for NEW_CALL with data, and every read of data->newcall below hangs on it; for the
  // services the same pointer would be read as the wrong kind of data.
  const bool service = feature == CC_FEATURE_MEETME || feature == CC_FEATURE_GRP_CALL_PICKUP;
  const bool newcall_data = feature == CC_FEATURE_NEW_CALL && data;
  if (!fcb->dcb) {
    // A call in a chain that already has a ccb or xcb is an expected one, but only when the
    // message also carries data.
    const boolean expect = data && (fcb->ccb || fcb->xcb);
    int cause = fsm_get_new_outgoing_call_context(call_id, line, fcb, expect);
    // Lack of resources ends the chain directly with SM_RC_CLEANUP. Any other failure tells the
    // user that no line is free and sends END_CALL to this machine; in IDLE,
    // fsmdef_ev_idle_feature answers that with SM_RC_CLEANUP if there is still no dcb.
    if (cause == CC_CAUSE_NO_RESOURCE) {
      err_msg("%s No Resource! Return SM_RC_CLEANUP.\n", fname);
      return SM_RC_CLEANUP;
    }
    if (cause != CC_CAUSE_OK) {
      fsm_display_no_free_lines();
      cc_feature_data_t end = {};
      end.endcall.cause = static_cast<uint32_t>(cause);
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_END_CALL, &end);
      return SM_RC_END;
    }
    fsmdef_notify_hook_offhook(fcb->dcb, service || !newcall_data ? nullptr : data->newcall.global_call_id,
                               newcall_data ? data->newcall.prim_call_id : 0,
                               newcall_data ? data->newcall.hold_resume_reason : 0, 0, -1);
  }
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (feature == CC_FEATURE_MEETME) dcb->active_feature = feature;
  if (feature == CC_FEATURE_GRP_CALL_PICKUP) {
    dcb->active_feature = feature;
    dcb->log_disposition = FSMDEF_LOGDISP_PICKUP;
  }
  // Unlike in barge and resume_shared_line, the wait check follows the creation of the dcb. The
  // active feature and the pickup log disposition are therefore already recorded when the call has
  // to wait.
  if (fsmdef_wait_to_start_new_call(TRUE, static_cast<int>(msg->h.src_id), call_id, line, feature, data)) return SM_RC_END;
  const uint32_t cause = newcall_data ? data->newcall.cause : 0;
  fsmdef_report(dcb, CC_STATE_OFFHOOK);
  // The flag is TRUE only for calls made for a local transfer or a conference. For a service the
  // cause is 0, so the flag is FALSE.
  fsmdef_call_cc_state_dialing(dcb, cause == CC_CAUSE_XFER_LOCAL || cause == CC_CAUSE_CONF);
  if (service) {
    control_feature(dcb, feature);
    zip_tone(dcb);
  }
  if (newcall_data) {
    // nc refers to the data inside the message, so the writes to nc.redirect below change the
    // message itself and must come before the call that passes it on.
    cc_feature_data_newcall_t& nc = data->newcall;
    switch (cause) {
      case CC_CAUSE_REDIRECT:
        return fsmdef_dialstring(fcb, nc.dialstring, nc.redirect, FALSE, nullptr);
      case CC_CAUSE_XFER_BY_REMOTE:
        // Ends the redirect data after its first element, so a reader that stops at zero sees at
        // most that one. The REDIRECT case passes the data on whole.
        nc.redirect[1] = 0;
        return fsmdef_dialstring(fcb, nc.dialstring, nc.redirect, FALSE, nullptr);
      case CC_CAUSE_XFER_REMOTE:
        if (nc.referred_by[0] || nc.redirect[3] == 4) {
          // The target of a blind transfer is told who referred the call (Referred-By); the
          // SIP side then reports the target's answer to the transferor's REFER.
          if (nc.referred_by[0]) {
            dcb->caller_id.referred_by = strlib_update(dcb->caller_id.referred_by, nc.referred_by, __FILE__, __LINE__);
          }
          nc.redirect[1] = 0;
          return fsmdef_dialstring(fcb, nc.dialstring, nc.redirect, FALSE, nullptr);
        }
        return fsmdef_dialstring(fcb, nc.dialstring, nullptr, FALSE, nullptr);
      default:
        break;
    }
  }
  // Reached by plain new calls, by meet-me and group pickup, and by causes without a case above,
  // such as a local transfer. No number is known yet, so the machine waits for digits.
  fsm_change_state(fcb, __LINE__, FSMDEF_S_COLLECT_INFO);
  return SM_RC_END;
}

// CALL_PICKUP and LST_CALL_PICKUP in IDLE: the pickup service is dialled at once.
sm_rcs_t idle_pickup(fsm_event_t* event) {
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  const uint32_t feature = event->msg->feature.feature_id;
  dcb->active_feature = feature;
  dcb->log_disposition = FSMDEF_LOGDISP_PICKUP;
  FSMDEF_ENTRY("fsmdef_ev_idle_pickup");
  // Such a line cannot use pickup. The user is told and SM_RC_CLEANUP drops the call before
  // anything is dialled.
  if (dp_check_for_plar_line(dcb->line)) {
    fsm_display_feature_unavailable();
    ui_call_state(1, dcb->line, dcb->call_id, 0, 5, 0);
    return SM_RC_CLEANUP;
  }
  // The string is kept in a local variable because its c_str() is used twice, by the off-hook step
  // and by the final dialling, and must stay alive for both.
  std::string uri = feature_uri(feature);
  sm_rcs_t result = fsmdef_offhook(fcb, event->msg, uri.c_str(), nullptr, 0, 0, 0);
  if (result != FSMDEF_GO_ON) {
    fsmdef_report_unknown(dcb);
    return result;
  }
  fsmdef_report(dcb, CC_STATE_OFFHOOK);
  control_feature(dcb, feature);
  fsmdef_tone(dcb, CC_ACTION_STOP_TONE, 0);
  dcb->send_release = 1;
  return fsmdef_dialstring(fcb, uri.c_str(), nullptr, FALSE, nullptr);
}

// A feature that needs its service URI: NON_BRIXA_CFWDALL-style handling once configured.
sm_rcs_t cfwd_request(fsm_event_t* event) {
  fsmdef_dcb_t* dcb = event->fcb->dcb;
  const uint32_t feature = event->msg->feature.feature_id;
  // Starts call forwarding only when no feature is active. A repeat of the active feature is
  // ignored, while a different one is reported as busy: with CFWD_ALL active, a second CFWD_ALL
  // does nothing, but MEETME as the active feature makes CFWD_ALL come back as busy.
  // active_feature is set before the softkey handler runs, since that handler builds the service
  // URI from it.
  if (!dcb) return fsmdef_ignore_feature(event);
  if (dcb->active_feature == CC_FEATURE_NONE) {
    dcb->active_feature = feature;
    return fsmdef_process_cfwd_softkey_event(event);
  }
  if (dcb->active_feature != feature) return fsmdef_busy_with_feature(event, dcb->active_feature);
  return fsmdef_ignore_feature(event);
}

}  // namespace

// ---- service URIs ----

boolean fsmdef_is_feature_uri_configured(uint32_t feature_id) {
  if (!feature_uri(feature_id).empty()) return TRUE;
  if (FSMDebugSM) buginf("TOVAK-FSM: Configured Feature/Service URI Not Found For Feature[%d]\n", feature_id);
  return FALSE;
}

// Builds the called number from the URI of dcb->active_feature, which must therefore be set first.
// With the URI "svc" and the digits "1234" the result is "svc-1234"; for CFWD_ALL with a dialled
// URI "bob" it is "svc-uri-bob". Null or empty digits give the URI alone. If no URI is configured,
// the digits become the called number, and without digits the old number stays.
void fsmdef_append_dialstring_to_feature_uri(fsmdef_dcb_t* dcb, const char* dialstring) {
  static const char fname[] = "fsmdef_append_dialstring_to_feature_uri";
  if (!dcb) {
    FSMDEF_DEBUG(0, 0, fname, "invalid dcb");
    return;
  }
  const std::string uri = feature_uri(dcb->active_feature);
  const bool digits = dialstring && *dialstring;
  if (uri.empty()) {
    if (FSMDebugSM) buginf("TOVAK-FSM: Configured Feature/Service URI Not Found For Feature[%d]\n", dcb->active_feature);
    if (digits) dcb->caller_id.called_number = strlib_update(dcb->caller_id.called_number, dialstring, __FILE__, __LINE__);
    return;
  }
  std::string called = uri;
  if (digits) {
    called += dcb->active_feature == CC_FEATURE_CFWD_ALL && dcb->caller_id.called_number_type == CC_DIALED_TYPE_URI
                  ? "-uri-"
                  : "-";
    called += dialstring;
    // A directory number that now has a service prefix is no longer a plain number, so its type
    // changes with it. Other types, and a URI without digits, keep theirs.
    if (dcb->caller_id.called_number_type == CC_DIALED_TYPE_DN) dcb->caller_id.called_number_type = CC_DIALED_TYPE_SERVICE_DN;
  }
  dcb->caller_id.called_number = strlib_update(dcb->caller_id.called_number, called.c_str(), __FILE__, __LINE__);
}

// ---- FEATURE in IDLE ----

sm_rcs_t fsmdef_ev_idle_feature(fsm_event_t* event) {
  cc_msg_t* msg = event->msg;
  const uint32_t feature = msg->feature.feature_id;
  const int src = static_cast<int>(msg->h.src_id);
  fsm_sm_ftr(static_cast<int>(feature), src);
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_feature_data_t* data = fsmdef_feature_data(msg);
  switch (feature) {
    case CC_FEATURE_NEW_CALL:
      // Take-over needs a request from GSM and a non-zero call to replace. If either is missing,
      // the message goes on to new_call, where the cause REPLACE has no case of its own and ends
      // in digit collection.
      if (data && src == CC_SRC_GSM && data->newcall.cause == CC_CAUSE_REPLACE && data->newcall.replace_call_id) {
        return resume_shared_line(event, data);
      }
      if (data && src == CC_SRC_GSM && (data->newcall.cause == CC_CAUSE_BARGE || data->newcall.cause == CC_CAUSE_CBARGE) &&
          data->newcall.join_target_call_id) {
        return barge(event, data);
      }
      return new_call(event, data);
    case CC_FEATURE_MEETME:
    case CC_FEATURE_GRP_CALL_PICKUP:
      if (!fsmdef_is_feature_uri_configured(feature)) return fsmdef_feature_unavailable(event);
      return new_call(event, data);
    case CC_FEATURE_CFWD_ALL:
      if (!fsmdef_is_feature_uri_configured(feature)) return fsmdef_feature_unavailable(event);
      return cfwd_request(event);
    case CC_FEATURE_NON_BRIXA_CFWDALL:
      return cfwd_request(event);
    case CC_FEATURE_END_CALL: {
      // Without a dcb there is no call to release, so only the chain is removed. This is also
      // where the END_CALL sent by a failed new_call can end up.
      if (!dcb) return SM_RC_CLEANUP;
      // For an incoming or forwarded call the far side already has a call open, so it has to be
      // told even if send_release was not set yet.
      if (dcb->call_type == FSMDEF_CALL_TYPE_INCOMING || dcb->call_type == FSMDEF_CALL_TYPE_FORWARD) dcb->send_release = 1;
      return fsmdef_release(fcb, fsmdef_endcall_cause(msg), dcb->send_release);
    }
    case CC_FEATURE_PRIVACY:
    case CC_FEATURE_WAMB:
    case CC_FEATURE_GENERIC:
      fsmdef_forward_to_sip(dcb, feature);
      return SM_RC_END;
    case CC_FEATURE_CALL_PICKUP:
    case CC_FEATURE_LST_CALL_PICKUP:
      // Pickup needs an existing dcb because idle_pickup uses it at once, whereas MEETME and
      // GRP_CALL_PICKUP above may arrive without one and let new_call obtain it.
      if (!dcb || !fsmdef_is_feature_uri_configured(feature)) return fsmdef_feature_unavailable(event);
      return idle_pickup(event);
    case CC_FEATURE_SELECT:
      // Nothing to select on a call that is not there: the chain made for it goes again (the
      // feature interaction manager counts the line's call down).
      return SM_RC_CLEANUP;
    case CC_FEATURE_ABBRDIAL:
      if (!dcb) return fsmdef_ignore_feature(event);
      if (dcb->active_feature != CC_FEATURE_NONE) return fsmdef_busy_with_feature(event, dcb->active_feature);
      if (!fsmdef_is_feature_uri_configured(feature)) return fsmdef_feature_unavailable(event);
      dcb->active_feature = CC_FEATURE_ABBRDIAL;
      return fsmdef_ev_abbreviated_dial(event, FALSE);
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (dcb && data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    default:
      return fsmdef_ignore_feature(event);
  }
}

// ---- FEATURE in COLLECTING_INFO and KPML_COLLECTING_INFO ----

sm_rcs_t fsmdef_select_invoke_setup(fsmdef_dcb_t* dcb, cc_msg_t* msg) {
  FSMDEF_ENTRY("fsmdef_select_invoke");
  // select_pending holds back a second SELECT while the first is under way. It is set before the
  // request goes to SIP, and a message without data asks with the value 0.
  if (dcb->select_pending) return SM_RC_END;
  cc_feature_data_t data = {};
  const cc_feature_data_t* given = fsmdef_feature_data(msg);
  data.select.select = given ? given->select.select : 0;
  fsmdef_clear_pending_join(dcb);
  dcb->select_pending = 1;
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_SELECT, &data);
  return SM_RC_END;
}

sm_rcs_t fsmdef_ev_collectinginfo_feature(fsm_event_t* event) {
  static const char fname[] = "fsmdef_ev_collectinginfo_feature";
  cc_msg_t* msg = event->msg;
  const uint32_t feature = msg->feature.feature_id;
  fsm_sm_ftr(static_cast<int>(feature), static_cast<int>(msg->h.src_id));
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_feature_data_t* data = fsmdef_feature_data(msg);
  switch (feature) {
    case CC_FEATURE_CFWD_ALL:
      if (!fsmdef_is_feature_uri_configured(feature)) {
        fsm_set_call_status_feature_unavailable(dcb->call_id, dcb->line);
        return fsmdef_ignore_feature(event);
      }
      return cfwd_request(event);
    case CC_FEATURE_NON_BRIXA_CFWDALL:
      return cfwd_request(event);
    case CC_FEATURE_END_CALL:
      // Here the release flag comes from the state, not from dcb->send_release. In plain digit
      // collection no setup has gone out, so nobody needs a release; KPML collection is entered
      // from fsmdef_ev_callsent_feature, when the network already knows the call.
      return fsmdef_release(fcb, fsmdef_endcall_cause(msg), fcb->state == FSMDEF_S_KPML_COLLECT_INFO);
    case CC_FEATURE_MEETME:
    case CC_FEATURE_GRP_CALL_PICKUP:
      if (!fsmdef_is_feature_uri_configured(feature)) {
        fsm_set_call_status_feature_unavailable(dcb->call_id, dcb->line);
        return fsmdef_ignore_feature(event);
      }
      if (feature == CC_FEATURE_GRP_CALL_PICKUP) dcb->log_disposition = FSMDEF_LOGDISP_PICKUP;
      if (dcb->active_feature != CC_FEATURE_NONE) return fsmdef_busy_with_feature(event, dcb->active_feature);
      zip_tone(dcb);
      dcb->active_feature = feature;
      control_feature(dcb, feature);
      return SM_RC_END;
    case CC_FEATURE_CALL_PICKUP:
    case CC_FEATURE_LST_CALL_PICKUP: {
      if (!fsmdef_is_feature_uri_configured(feature)) {
        fsm_set_call_status_feature_unavailable(dcb->call_id, dcb->line);
        return fsmdef_ignore_feature(event);
      }
      if (dcb->active_feature != CC_FEATURE_NONE) return fsmdef_busy_with_feature(event, dcb->active_feature);
      dcb->active_feature = feature;
      dcb->log_disposition = FSMDEF_LOGDISP_PICKUP;
      FSMDEF_ENTRY("fsmdef_ev_collectinginfo_pickup");
      std::string uri = feature_uri(feature);
      // The call is already off hook, so the URI is sent back to this machine as a dial string
      // message, instead of repeating the off-hook steps of idle_pickup.
      cc_int_dialstring(CC_SRC_GSM, CC_SRC_GSM, dcb->call_id, dcb->line, uri.c_str(), nullptr, 0, CC_DIALED_TYPE_NONE);
      control_feature(dcb, feature);
      return SM_RC_END;
    }
    case CC_FEATURE_SELECT:
      return fsmdef_select_invoke_setup(dcb, msg);
    case CC_FEATURE_ABBRDIAL: {
      // The empty string stands in for missing data, so that digits[0] can be tested without a
      // separate null check.
      const char* digits = data ? data->abbrdial.dialstring : "";
      const uint32_t active = dcb->active_feature;
      // Digits that arrive while one of these three services is active belong to that service.
      // active_feature is left alone, so a service URI built from it is still that of the service
      // and not the one for abbreviated dialling.
      if (digits[0] && (active == CC_FEATURE_CFWD_ALL || active == CC_FEATURE_MEETME || active == CC_FEATURE_GRP_CALL_PICKUP)) {
        if (FSMDebugSM) {
          buginf("TOVAK-FSM: DEF %-4d/%d: feature requested %s but %s is active.\n", dcb->call_id, dcb->line,
                 cc_feature_name(static_cast<int>(feature)), cc_feature_name(static_cast<int>(active)));
        }
        return fsmdef_dialstring(fcb, digits, nullptr, FALSE, nullptr);
      }
      const bool configured = fsmdef_is_feature_uri_configured(CC_FEATURE_ABBRDIAL);
      if (configured && mlpp_dial(active)) {
        // The digits go to the network through KPML collection, as a dial string would.
        cc_msg_t dialstring = {};
        // The header is copied to keep the call id and line, and only the message id changes. The
        // digits are cut to the size of the target buffer. The message lives on the stack, so the
        // handler must be done with it on return.
        dialstring.dialstring.h = msg->h;
        dialstring.dialstring.h.msg_id = CC_MSG_DIALSTRING;
        sstrncpy(dialstring.dialstring.dialstring, digits, sizeof(dialstring.dialstring.dialstring));
        dcb->active_feature = CC_FEATURE_ABBRDIAL;
        fsm_event_t kpml = {event->state, CC_MSG_DIALSTRING, fcb, &dialstring};
        return fsmdef_ev_kpml_dialstring(&kpml);
      }
      // An index of 0 counts as no index, unless OFFHOOK_ABBRDIAL is active and the user has just
      // been asked for one.
      if (configured && (active == CC_FEATURE_OFFHOOK_ABBRDIAL || (data && data->abbrdial.index != 0))) {
        dcb->active_feature = CC_FEATURE_ABBRDIAL;
        return fsmdef_ev_abbreviated_dial(event, TRUE);
      }
      return fsmdef_ignore_feature(event);
    }
    case CC_FEATURE_OFFHOOK_ABBRDIAL:
      if (!fsmdef_is_feature_uri_configured(CC_FEATURE_ABBRDIAL)) return fsmdef_feature_unavailable(event);
      // A repeated key press only starts the digit collection again; the tone, the key set and
      // active_feature are already in place from the first press.
      if (dcb->active_feature == CC_FEATURE_OFFHOOK_ABBRDIAL) {
        dp_int_abbrdial(dcb->line, dcb->call_id);
        return SM_RC_END;
      }
      if (dcb->active_feature != CC_FEATURE_NONE) return fsmdef_busy_with_feature(event, dcb->active_feature);
      zip_tone(dcb);
      ui_select_feature_key_set(dcb->line, dcb->call_id, "CONNECTEDNOFEAT", nullptr, 0);
      dcb->active_feature = CC_FEATURE_OFFHOOK_ABBRDIAL;
      dp_int_abbrdial(dcb->line, dcb->call_id);
      return SM_RC_END;
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    case CC_FEATURE_CALLINFO:
      fsmdef_update_callinfo(dcb, msg);
      lsm_set_lcb_prevent_ringing(dcb->call_id);
      return SM_RC_END;
    case CC_FEATURE_NUMBER:
    case CC_FEATURE_URL: {
      // NUMBER gives mode 0 and URL gives mode 1. The digit count goes along with the mode, since
      // the user may switch after typing some digits.
      dcb->dial_mode = feature == CC_FEATURE_NUMBER ? 0 : 1;
      cc_action_data_t action = {};
      action.dial_mode.mode = dcb->dial_mode;
      action.dial_mode.digit_count = dcb->digit_count;
      cc_call_action(dcb->call_id, dcb->line, CC_ACTION_DIAL_MODE, &action);
      return SM_RC_END;
    }
    default:
      (void)fname;
      // A feature not handled in this state also clears active_feature, so the next service
      // request passes the busy checks above.
      dcb->active_feature = CC_FEATURE_NONE;
      return fsmdef_ignore_feature(event);
  }
}

// ---- FEATURE in CALL_SENT, OUTGOING_PROCEEDING, OUTGOING_ALERTING ----

sm_rcs_t fsmdef_ev_callsent_feature(fsm_event_t* event) {
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  switch (feature) {
    case CC_FEATURE_CFWD_ALL:
    case CC_FEATURE_MEETME:
    case CC_FEATURE_CALL_PICKUP:
    case CC_FEATURE_LST_CALL_PICKUP:
    case CC_FEATURE_GRP_CALL_PICKUP:
      // Once the setup is on its way the call can no longer be turned into a service call, so
      // these features are refused even when their URI is configured.
      fsm_set_call_status_feature_unavailable(dcb->call_id, dcb->line);
      return fsmdef_ignore_feature(event);
    case CC_FEATURE_END_CALL:
      lsm_remove_lcb_prevent_ringing(dcb->call_id);
      dcb->wait_for_onhook = 0;
      return fsmdef_release(fcb, fsmdef_endcall_cause(msg), dcb->send_release);
    case CC_FEATURE_CALLBACK:
      fsmdef_forward_to_sip(dcb, feature);
      dcb->active_feature = CC_FEATURE_CALLBACK;
      return SM_RC_END;
    case CC_FEATURE_SELECT:
      return fsmdef_select_invoke_setup(dcb, msg);
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      return SM_RC_END;
    case CC_FEATURE_AUTH_INFO:
      // The credentials move on with the request.
      cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, feature, data);
      // The message is marked as having no data once the credentials have been handed to SIP, so
      // that two places do not both treat them as theirs.
      if (data) msg->feature.data_valid = 0;
      return SM_RC_END;
    case CC_FEATURE_UPDATE:
      cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_UPDATE, nullptr, CC_CAUSE_OK);
      return SM_RC_END;
    case CC_FEATURE_CALLINFO:
      // The call counts as forwarded only if the caller id part of the data is flagged as present,
      // its type says so and the retain setting allows it. This comes before the update so that
      // fsmdef_update_callinfo already finds the new type.
      if (data && (data->callinfo.feature_flag & CC_CALLINFO_FLAG_CALLER_ID) &&
          data->callinfo.caller_id.call_type == FSMDEF_CALL_TYPE_FORWARD && fsmdef_check_retain_fwd_info_state()) {
        dcb->call_type = FSMDEF_CALL_TYPE_FORWARD;
      }
      fsmdef_update_callinfo(dcb, msg);
      lsm_set_lcb_prevent_ringing(dcb->call_id);
      return SM_RC_END;
    case CC_FEATURE_NOTIFY:
      if (src != CC_SRC_SIP) return fsmdef_ignore_feature(event);
      return fsmdef_ev_notify_feature(dcb, msg);
    case CC_FEATURE_SUBSCRIBE:
      // A subscription means the network wants more digits. Later features then go through
      // fsmdef_ev_collectinginfo_feature, which sends a release in this state.
      fsm_change_state(fcb, __LINE__, FSMDEF_S_KPML_COLLECT_INFO);
      return SM_RC_END;
    case CC_FEATURE_REDIRECT: {
      cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_REDIRECT, nullptr, CC_CAUSE_REDIRECT);
      if (data) {
        // The new target is stored before the report below, so that DIALING_COMPLETED goes out
        // with the number now being called. Without data the old number stays.
        dcb->caller_id.called_number =
            strlib_update(dcb->caller_id.called_number, data->newcall.dialstring, __FILE__, __LINE__);
      }
      fsmdef_report(dcb, CC_STATE_DIALING_COMPLETED);
      return SM_RC_END;
    }
    case CC_FEATURE_RINGBACKDELAYTMREXP:
      // Local ringback is played only while no in-band audio has come from the network; otherwise
      // the two would overlap.
      if (!dcb->inband_received) {
        fsmdef_tone(dcb, CC_ACTION_PLAY_TONE, fsmutil_is_routine_call(dcb) ? VCM_RINGBACK_TONE : VCM_PRECEDENCE_RINGBACK_TONE);
      }
      return SM_RC_END;
    default:
      return fsmdef_ignore_feature(event);
  }
}

// ---- FEATURE in INCOMING_ALERTING ----

sm_rcs_t fsmdef_ev_inalerting_feature(fsm_event_t* event) {
  auto [msg, feature, src, fcb, dcb, data] = fsmdef_read_feature(event);
  if (src == CC_SRC_SIP) {
    switch (feature) {
      case CC_FEATURE_UPDATE:
        cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, CC_FEATURE_UPDATE, nullptr, CC_CAUSE_OK);
        return SM_RC_END;
      case CC_FEATURE_CALLINFO:
        fsmdef_update_callinfo(dcb, msg);
        // With MLPP on, new call information can turn a ringing call into a precedence call. The
        // ring is then changed and ALERTING reported again to make it take effect, followed by a
        // second update of the call information.
        if (ccsip_mlpp_enabled() && !fsmutil_is_routine_call(dcb)) {
          dcb->alerting_ring = 11;
          fsmdef_report(dcb, CC_STATE_ALERTING);
          fsmdef_update_callinfo(dcb, msg);
        }
        return SM_RC_END;
      default:
        return fsmdef_ignore_feature(event);
    }
  }
  if (src != CC_SRC_GSM && src != CC_SRC_UI) return fsmdef_ignore_source(event);
  switch (feature) {
    case CC_FEATURE_END_CALL:
      return fsmdef_release_call(fcb, msg);
    case CC_FEATURE_ANSWER:
      // If another call has to be dealt with first, the answer is only marked as pending and the
      // call stays in this state.
      if (fsmdef_wait_to_start_new_call(TRUE, src, dcb->call_id, dcb->line, feature, data)) {
        fsmdef_action(dcb, CC_ACTION_ANSWER_PENDING);
        return SM_RC_END;
      }
      return fsmdef_handle_inalerting_offhook_answer(fcb);
    case CC_FEATURE_IMM_DIVERT:
      if (dcb->active_feature != CC_FEATURE_NONE) return fsmdef_busy_with_feature(event, dcb->active_feature);
      return fsmdef_idivert_invoke(dcb);
    case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
      if (data) dcb->video_pref = data->media_cap.video_pref;
      if (dcb->media_cap_tbl) --dcb->media_cap_tbl->id;
      // With a delayed offer the local SDP has not been sent yet, so it can still take up the
      // changed capability.
      if (dcb->delayed_offer) gsmsdp_update_local_sdp_media_capability(dcb, FALSE, FALSE);
      return SM_RC_END;
    default:
      return fsmdef_ignore_feature(event);
  }
}

// ---- call forward all ----

sm_rcs_t fsmdef_process_cfwd_softkey_event(fsm_event_t* event) {
  static const char fname[] = "fsmdef_process_cfwd_softkey_event";
  fsm_fcb_rec_t* fcb = event->fcb;
  fsmdef_dcb_t* dcb = fcb->dcb;
  cc_msg_t* msg = event->msg;
  const uint32_t feature = msg->feature.feature_id;
  cc_feature_data_t* data = fsmdef_feature_data(msg);
  if (feature == CC_FEATURE_NON_BRIXA_CFWDALL) {
    // The line is already forwarded, so the key works as a toggle: the forward is cleared and the
    // call made for the key press is released.
    if (lsm_check_cfwd_all_nonbrixa(dcb->line)) {
      lsm_clear_cfwd_all_nonbrixa(dcb->line);
      sm_rcs_t result = fsmdef_release(fcb, CC_CAUSE_NORMAL, dcb->send_release);
      // After SM_RC_CLEANUP the dcb is no longer this call's to change, so active_feature is reset
      // only for other results.
      if (result != SM_RC_CLEANUP) dcb->active_feature = CC_FEATURE_NONE;
      return result;
    }
    // KPML is switched off while the forward target is entered, and the old setting is kept for
    // fsmdef_restore_kpml.
    s_kpml_config = fsmdef_config(CFGID_kpml);
    if (s_kpml_config) {
      if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: disable KPML=%d for Bocq mode.\n", dcb->call_id, dcb->line, fname, s_kpml_config);
      update_kpmlconfig(0);
    }
  } else if (lsm_check_cfwd_all_brixa(dcb->line)) {
    // The server forwards the line: calling the service clears it.
    fsmdef_append_dialstring_to_feature_uri(dcb, nullptr);
    cc_msg_body_info_t body;
    cc_initialize_msg_body_parts_info(&body);
    int cause = gsmsdp_create_local_sdp(dcb);
    // The SDP is encoded only if it could be created, so one check of cause covers both steps. On
    // failure the body parts are freed here before the call is released.
    if (cause == CC_CAUSE_OK) cause = gsmsdp_encode_sdp_and_update_version(dcb, &body);
    if (cause != CC_CAUSE_OK) {
      if (FSMDebugSM) buginf("TOVAK-FSM: Unable to build SDP. \n");
      cc_free_msg_body_parts(&body);
      return fsmdef_release(fcb, static_cast<uint32_t>(cause), dcb->send_release);
    }
    cc_int_setup(CC_SRC_GSM, CC_SRC_SIP, dcb->call_id, dcb->line, &dcb->caller_id, dcb->alert_info,
                 fsmutil_is_routine_call(dcb) ? 2 : 11, 0, nullptr, nullptr, FALSE, "", &body, FALSE);
    // Set only after the setup has been sent; the failure path above still releases with the
    // earlier value.
    dcb->send_release = 1;
    dcb->msgs_sent |= FSMDEF_MSG_SETUP;
    fsm_change_state(fcb, __LINE__, FSMDEF_S_CALL_SENT);
    return SM_RC_END;
  }
  if (fcb->state == FSMDEF_S_IDLE) {
    if (fsmdef_wait_to_start_new_call(TRUE, static_cast<int>(msg->h.src_id), dcb->call_id, dcb->line, feature, data)) {
      // cfwd_request set active_feature before calling this handler. If it stayed set while the
      // request waits, the same feature arriving again would be taken for a repeat and ignored.
      dcb->active_feature = CC_FEATURE_NONE;
      return SM_RC_END;
    }
    const bool newcall = data != nullptr;
    fsmdef_notify_hook_offhook(dcb, newcall ? data->newcall.global_call_id : nullptr, newcall ? data->newcall.prim_call_id : 0,
                               newcall ? data->newcall.hold_resume_reason : 0, 0, feature == CC_FEATURE_CFWD_ALL ? 1 : -1);
    fsmdef_report(dcb, CC_STATE_OFFHOOK);
    fsmdef_call_cc_state_dialing(dcb, FALSE);
    zip_tone(dcb);
    fsm_change_state(fcb, __LINE__, FSMDEF_S_COLLECT_INFO);
  } else {
    // The call is already off hook and collecting digits, so only the tone changes; repeating the
    // off-hook report and state change would serve no purpose.
    zip_tone(dcb);
  }
  control_feature(dcb, feature);
  return SM_RC_END;
}

// ---- abbreviated dialling ----

sm_rcs_t fsmdef_ev_abbreviated_dial(fsm_event_t* event, boolean from_collecting) {
  static const char fname[] = "fsmdef_ev_abbreviated_dial";
  fsm_fcb_rec_t* fcb = event ? event->fcb : nullptr;
  cc_feature_data_t* data = event ? fsmdef_feature_data(event->msg) : nullptr;
  if (!fcb || !data) {
    FSMDEF_DEBUG(0, 0, fname, "invalid event data");
    return SM_RC_END;
  }
  char digits[16];
  // The index itself is dialled: index 7 becomes the string "7". A 32-bit value needs at most 11
  // characters, so it always fits.
  snprintf(digits, sizeof(digits), "%d", data->abbrdial.index);
  const uint8_t ui_flag = data->abbrdial.ui_state_flag;
  sm_rcs_t result = fsmdef_offhook(fcb, event->msg, nullptr, nullptr, 0, 0, 0);
  // Fetched after fsmdef_offhook so that it is the dcb as that step left it.
  fsmdef_dcb_t* dcb = fcb->dcb;
  if (result != FSMDEF_GO_ON) {
    fsmdef_report_unknown(dcb);
    return result;
  }
  // Copied because the UI call after fsmdef_dialstring still needs them, and dialling may have
  // ended the call by then.
  const uint16_t call_id = dcb->call_id;
  const uint16_t line = dcb->line;
  fsmdef_report(dcb, CC_STATE_OFFHOOK);
  fsmdef_tone(dcb, CC_ACTION_STOP_TONE, 0);
  dcb->send_release = 1;
  result = fsmdef_dialstring(fcb, digits, nullptr, FALSE, nullptr);
  if (ui_flag) {
    // The UI state is set last, so that it replaces whatever state the dialling steps reported. It
    // is 12 when digits were already being collected and 21 when the call started from IDLE.
    const int state = from_collecting ? 12 : 21;
    if (FSMDebugSM) buginf("TOVAK-FSM: DEF %-4d/%d: %-35s: UI into %s state\n", call_id, line, fname, from_collecting ? "DIALING" : "WAITINGFORDIGITS");
    ui_call_state(state, line, call_id, 0, 5, 0);
  }
  return result;
}
