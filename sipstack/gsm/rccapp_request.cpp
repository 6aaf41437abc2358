// Remote call control: each admitted request carried out as the user's key presses would be
// (see rccapp.h). The result code says whether the request waits for the call (100, 200), is
// done (201) or was refused (405).

#include <cstring>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/rccapp.h"
#include "sipstack/gsm/rccapp_private.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

const char kTag[] = "RCC_INFO";
constexpr int kLineFeatureIntercom = 23;
constexpr int kMaxSupportedTone = 27;

int feature(int source, const rcc_data_rec_t* r, uint16_t call_id, uint32_t id, cc_feature_data_t* data = nullptr) {
  cc_int_feature(source, CC_SRC_GSM, call_id, r->line, id, data);
  return 0;
}

uint32_t dialled_type(const char* type) {
  return zpr_strcasecmp(type, "uri") == 0 ? CC_DIALED_TYPE_URI : CC_DIALED_TYPE_DN;
}

// A local conference or transfer in progress: its machine's block, and the other call it joins
// to the block's own.
struct FeatureContext {
  fsm_fcb_rec_t* fcb = nullptr;
  bool conference = false;
  uint16_t other_call_id = 0;
};

// The active conference's context (one whose merge the server was already asked for only
// when `merging_too`), else the active transfer's.
FeatureContext active_feature(bool merging_too) {
  FeatureContext c;
  c.fcb = fsmb2bcnf_get_active_cnf();
  if (c.fcb && c.fcb->b2bccb && c.fcb->b2bccb->active && !merging_too) c.fcb = nullptr;
  if (c.fcb) {
    c.conference = true;
    c.other_call_id = c.fcb->b2bccb ? c.fcb->b2bccb->cns_call_id : 0;
    return c;
  }
  c.fcb = fsmxfr_get_active_xfer();
  if (c.fcb && c.fcb->xcb) c.other_call_id = c.fcb->xcb->cns_call_id;
  return c;
}

void cancel_feature(const FeatureContext& c, int kind) {
  const uint16_t line = c.fcb->dcb ? c.fcb->dcb->line : 0;
  if (c.conference && g_rccDebug) {
    notice_msg("TOVAK-%s: %s: CONF CANCEL conf_id=  %d: %d RCC =%d \n", kTag, "rcc_terminate_feature_plane",
               c.fcb->call_id, line, kind);
  }
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, c.fcb->call_id, line, CC_FEATURE_CANCEL, nullptr);
  ui_terminate_feature(line, c.fcb->call_id, c.other_call_id);
}

// Ends a local conference or transfer in the way of a request: one that starts something new,
// or a hold or resume of one of the feature's two calls.
void rcc_terminate_feature_plane(int kind, uint16_t call_id) {
  switch (kind) {
    case RCC_INITIATE_CALL_REQ:
    case RCC_ANSWER_CALL_REQ:
    case RCC_TRANSFER_SETUP_REQ:
    case RCC_CONF_SETUP_REQ:
    case RCC_PARK_REQ:
    case RCC_JOIN_REQ: {
      const FeatureContext c = active_feature(true);
      if (c.fcb && c.fcb->state != 4) cancel_feature(c, kind);
      return;
    }
    case RCC_HOLD_REQ:
    case RCC_HOLD_RETRIEVE_REQ: {
      const FeatureContext c = active_feature(false);
      if (c.fcb && call_id != 0 && (call_id == c.fcb->call_id || call_id == c.other_call_id)) cancel_feature(c, kind);
      return;
    }
    default: return;
  }
}

int initiate_call(rcc_data_rec_t* r, uint16_t line, const char* dialstring, const char* type, const char* gcid,
                  uint32_t mode) {
  dp_int_init_dialing_data(line, r->call_id);
  dp_update_dialed_type(line, r->call_id, dialled_type(type));
  dp_int_dial_immediate(line, r->call_id, TRUE, dialstring, gcid, mode);
  return RCC_RESP_COMPLETED;
}

bool valid_line_and_call(int line, uint16_t call_id) {
  if (!sip_config_check_line(line)) {
    err_msg("RCC : %s : Invalid line = %d\n", "rcc_check_line", line);
    return false;
  }
  if (call_id == 0 || lsm_get_state(call_id) == -1) {
    err_msg("RCC : %s : Invalid callid = %d\n", "rcc_check_call_id", call_id);
    return false;
  }
  return true;
}

int status_line(rcc_data_rec_t* r) {
  const rcc_statuslineupdatereq_t& q = r->request.statuslineupdatereq;
  // A text that starts with U+0080 in UTF-8 is a phrase marker: the display wants the byte 0x80.
  const char* text = q.statustext;
  if (static_cast<unsigned char>(text[0]) == 0xC2 && static_cast<unsigned char>(text[1]) == 0x80) ++text;
  if (zpr_strcasecmp(q.action, "notify_display") == 0) {
    ui_set_notification(r->line, r->call_id, text, q.displaytimeout, FALSE, static_cast<char>(q.priority));
    return RCC_RESP_DONE;
  }
  if (zpr_strcasecmp(q.action, "notify_clear") == 0) {
    ui_clear_notification();
    return RCC_RESP_DONE;
  }
  const bool update = zpr_strcasecmp(q.action, "status_update") == 0;
  if (update || zpr_strcasecmp(q.action, "status_clear") == 0) {
    if (!valid_line_and_call(q.linenumber, r->call_id)) return RCC_RESP_REFUSED;
    if (update) ui_set_call_status(text, static_cast<uint16_t>(q.linenumber), r->call_id);
    return RCC_RESP_DONE;
  }
  err_msg("RCC : %s : Unknown status line action\n", "rcc_process_status_line_update_request");
  return RCC_RESP_REFUSED;
}

int digit_code(rcc_data_rec_t* r) {
  const rcc_digitcodereq_t& q = r->request.digitcodereq;
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(r->call_id);
  if (!dcb) {
    // Nothing to show the code on: refused, and nothing is changed.
    err_msg("RCC : %d/%d : %s : no call block\n", r->line, r->call_id, "rcc_process_digit_code_request");
    return RCC_RESP_REFUSED;
  }
  dp_enable_digit_code(r->line, q.hidecode ? DP_CODE_MODE_HIDE : DP_CODE_MODE_SHOW);
  string_t& name = dcb->caller_id.called_name;
  string_t& number = dcb->caller_id.called_number;
  name = name ? strlib_update(name, "********", __FILE__, __LINE__) : strlib_malloc("********", -1, __FILE__, __LINE__);
  number = number ? strlib_update(number, q.dialednumber, __FILE__, __LINE__)
                  : strlib_malloc(q.dialednumber, -1, __FILE__, __LINE__);
  if (g_rccDebug) {
    // The number itself may be the code: it is not logged.
    notice_msg("TOVAK-%s: %s: caller_id.called_name =  %s, caller_id.called_number = %s \n", kTag,
               "rcc_process_digit_code_request", "********", "<hidden>");
  }
  cc_state_data_t data{};
  data.caller_id = dcb->caller_id;
  cc_call_state(r->call_id, r->line, CC_STATE_DIALING_COMPLETED, &data);
  return RCC_RESP_DONE;
}

bool intercom_or_none(int button) {
  if (button == 0) return true;
  int line_feature = 0;
  config_get_line_value(CFGID_LINE_Feat, &line_feature, sizeof(line_feature), button);
  return line_feature == kLineFeatureIntercom;
}

// The message-waiting state and forward-all target of a range of lines; the result is that of
// the last contact (405 when it names no valid range, even after others were applied).
int bulk_update(const slist_lite_rec_t& contacts) {
  constexpr int kLastLine = 8;
  int result = RCC_RESP_COMPLETED;
  for (sll_lite_node_t* link = contacts.head_p; link; link = link->next_p) {
    const auto* node = reinterpret_cast<const rcc_bulkupdate_node_t*>(link);
    const rcc_bulkupdate_contact_t& c = node->contact;
    int low = c.low;
    int high = c.high < kLastLine ? c.high : kLastLine;
    if (c.all) {
      low = 1;
      high = kLastLine;
    } else if (c.line) {
      low = high = c.line;
    }
    if (low <= 0 || high <= 0) {
      err_msg("RCC : %s : no line range in a contact\n", "rcc_bulk_update");
      result = RCC_RESP_REFUSED;
      continue;
    }
    for (int line = low; line <= high; ++line) {
      const int button = sip_config_get_button_from_line(line);
      if (intercom_or_none(button)) continue;
      if (c.voice_msg_new > 0 || c.mwi == 0 || c.mwi == 1) {
        ui_set_mwi(static_cast<uint16_t>(button), c.mwi == 1 ? TRUE : FALSE, 1, c.voice_msg_new, c.voice_msg_old,
                   c.voice_msg_hp_new, c.voice_msg_hp_old);
      }
      if (node->cfwdallupdate) ui_cfwdall_req(button, c.fwdaddress, c.tovoicemail != 0);
    }
    result = RCC_RESP_DONE;
  }
  return result;
}

int pickup(rcc_data_rec_t* r) {
  const rcc_pickupreq_t& q = r->request.pickupreq;
  const uint16_t line = static_cast<uint16_t>(q.linenumber ? q.linenumber : 1);
  const uint16_t call_id = r->call_id ? r->call_id : cc_get_new_call_id();
  switch (q.pickuptype) {
    case 1: cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, CC_FEATURE_CALL_PICKUP, nullptr); break;
    case 3: cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, CC_FEATURE_LST_CALL_PICKUP, nullptr); break;
    case 2:
      cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, CC_FEATURE_GRP_CALL_PICKUP, nullptr);
      dp_int_init_dialing_data(line, call_id);
      ui_keypad_button(q.dialstring, 1);
      dp_int_dial_immediate(line, call_id, FALSE, q.dialstring, q.globalcallid, 0);
      break;
    default:
      if (g_rccDebug) buginf("TOVAK-%s: %s: invalid pickup type: %d", kTag, "rcc_process_pickup_request", q.pickuptype);
      return RCC_RESP_REFUSED;
  }
  return RCC_RESP_DONE;
}

int play_tone_checks(const rcc_data_rec_t* r, int tone, int direction) {
  if (tone > kMaxSupportedTone) {
    err_msg("RCC : %d/%d : %s : Unsupported tone: %d\n", r->line, r->call_id, "rcc_process_play_tone_request", tone);
    return RCC_RESP_REFUSED;
  }
  if (direction < 1 || direction > 3) {
    if (g_rccDebug) {
      buginf("TOVAK-%s: %d/%d, %s: Unsupported direction: %d.\n", kTag, r->line, r->call_id,
             "rcc_process_play_tone_request", direction);
    }
    return RCC_RESP_REFUSED;
  }
  return 0;
}

// The call's media handles for a tone: false without a call block.
struct ToneTarget {
  fsmdef_dcb_t* dcb = nullptr;
  uint32_t handle = 0;
  int32_t refid = 0;
  bool tx_open = false;
};

ToneTarget tone_target(const rcc_data_rec_t* r) {
  ToneTarget target;
  target.dcb = fsmdef_get_dcb_by_call_id(r->call_id);
  if (!target.dcb) return target;
  target.handle = lsm_get_ms_ui_call_handle(target.dcb->line, r->call_id, 0);
  if (fsmdef_media_t* audio = gsmsdp_find_audio_media(target.dcb)) {
    target.refid = audio->refid;
    target.tx_open = audio->xmit_chan != 0;
  }
  return target;
}

int play_tone(rcc_data_rec_t* r) {
  static const char fname[] = "rcc_process_play_tone_request";
  const rcc_playtonereq_t& q = r->request.playtonereq;
  const int refused = play_tone_checks(r, q.tonetype, q.direction);
  if (refused) return refused;
  ToneTarget target = tone_target(r);
  const uint16_t direction = static_cast<uint16_t>(q.direction);
  if (q.tonetype == VCM_RECORDERWARNING_TONE || q.tonetype == VCM_MONITORWARNING_TONE) {
    lsm_update_monrec_tone_action(q.tonetype, r->call_id, direction);
    if (!target.tx_open) {
      if (g_rccDebug) {
        notice_msg("TOVAK-%s: %s: No tx channel opened. Holding back request to start play tone:%d. \n", kTag, fname,
                   q.tonetype);
      }
      return RCC_RESP_DONE;
    }
  }
  // The preemption tone always plays its full length.
  const int duration = q.tonetype == VCM_PREEMPTION_TONE ? 10 : q.duration;
  if (q.tonetype == VCM_ZIP && !target.tx_open) {
    if (g_rccDebug) {
      notice_msg("TOVAK-%s: %s: No Tx channel opened. Holding back request to play tone:%d(zip). \n", kTag, fname,
                 q.tonetype);
    }
    if (target.dcb && target.dcb->play_tone_action == 0) {
      target.dcb->play_tone_action = 1;
      target.dcb->tone_direction = direction;
    }
    return RCC_RESP_DONE;
  }
  const uint16_t group = target.dcb ? target.dcb->group_id : 0;
  if (duration == 0) {
    lsm_util_tone_start_with_speaker_as_backup(q.tonetype, 0, target.handle, group, target.refid, direction);
  } else {
    lsm_tone_start_with_duration(static_cast<vcm_tones_t>(q.tonetype), 0, target.handle, group,
                                 static_cast<uint16_t>(target.refid), direction, duration);
  }
  return RCC_RESP_DONE;
}

int stop_tone(rcc_data_rec_t* r) {
  static const char fname[] = "rcc_process_stop_tone_request";
  const rcc_stoptonereq_t& q = r->request.stoptonereq;
  if (q.tonetype > kMaxSupportedTone) {
    if (g_rccDebug) buginf("TOVAK-%s: %d/%d, %s: Unsupported tone: %d\n", kTag, r->line, r->call_id, fname, q.tonetype);
    return RCC_RESP_REFUSED;
  }
  if (r->call_id == 0 || lsm_get_state(r->call_id) == -1) {
    err_msg("RCC : %s : Invalid callid = %d\n", "rcc_check_call_id", r->call_id);
    return RCC_RESP_REFUSED;
  }
  ToneTarget target = tone_target(r);
  if (q.tonetype == VCM_RECORDERWARNING_TONE || q.tonetype == VCM_MONITORWARNING_TONE) {
    lsm_downgrade_monrec_tone_action(q.tonetype, r->call_id);
    if (!target.tx_open) {
      if (g_rccDebug) {
        notice_msg("TOVAK-%s: %s: No tx channel opened. Holding back request to stop play tone:%d. \n", kTag, fname,
                   q.tonetype);
      }
      return RCC_RESP_DONE;
    }
  }
  vcmToneStop(static_cast<vcm_tones_t>(q.tonetype), target.dcb ? target.dcb->group_id : 0,
              static_cast<uint16_t>(target.refid), target.handle);
  return RCC_RESP_DONE;
}

}  // namespace

rcc_data_rec_t* rcc_create_new_req_for_conf_xfer_setup(rcc_data_rec_t* setup, int kind) {
  rcc_data_rec_t* leg = rcc_new_record();
  const int32_t id = leg->rcc_id;
  *leg = *setup;
  leg->rcc_id = id;
  leg->state_timer = nullptr;
  leg->passthrough = nullptr;
  leg->passthrough_length = 0;
  leg->next = nullptr;
  leg->state_index = 0;
  leg->request.rcc_request_type = RCC_INITIATE_CALL_REQ;
  leg->call_id = setup->request.consult_call_id;
  leg->request.call_id = leg->call_id;
  rcc_initcallreq_t& init = leg->request.initcallreq;
  init.linenumber = static_cast<int16_t>(setup->line);
  if (kind == RCC_CONF_SETUP_REQ) {
    sstrncpy(init.globalcallid, setup->request.conferencesetupreq.globalcallid, sizeof(init.globalcallid));
    sstrncpy(init.dialstring, setup->request.conferencesetupreq.dialstring, sizeof(init.dialstring));
  } else {
    sstrncpy(init.globalcallid, setup->request.transfersetupreq.globalcallid, sizeof(init.globalcallid));
    sstrncpy(init.dialstring, setup->request.transfersetupreq.dialstring, sizeof(init.dialstring));
  }
  setup->next = leg;
  rcc_add_pending(leg);
  return leg;
}

int rcc_process_request(rcc_data_rec_t* r) {
  rcc_request_rec_t& q = r->request;
  const int kind = q.rcc_request_type;
  rcc_terminate_feature_plane(kind, r->call_id);
  switch (kind) {
    case RCC_INITIATE_CALL_REQ:
      return initiate_call(r, static_cast<uint16_t>(q.initcallreq.linenumber ? q.initcallreq.linenumber : r->line),
                           q.initcallreq.dialstring, q.initcallreq.dialstringtype, q.initcallreq.globalcallid, 0);
    case RCC_MONITOR_CALL_REQ:
      return initiate_call(r, static_cast<uint16_t>(q.monitorcallreq.linenumber ? q.monitorcallreq.linenumber : r->line),
                           q.monitorcallreq.agentDN, "", q.monitorcallreq.globalcallid,
                           static_cast<uint32_t>(q.monitorcallreq.mode));
    case RCC_DIAL_CALL_REQ: {
      const uint16_t line = static_cast<uint16_t>(q.dialcallreq.linenumber ? q.dialcallreq.linenumber : r->line);
      if (q.dialcallreq.dialstringtype[0]) {
        const uint16_t call_id = dp_get_dialing_call_id();
        dp_int_init_dialing_data(line, call_id);
        dp_update_dialed_type(line, call_id, dialled_type(q.dialcallreq.dialstringtype));
        dp_int_dial_immediate(line, call_id, TRUE, q.dialcallreq.dialstring, nullptr, 0);
      } else {
        dp_int_update_key_string(line, 0, q.dialcallreq.dialstring);
      }
      return RCC_RESP_DONE;
    }
    case RCC_DIAL_DTMF_REQ:
      ui_keypad_button(q.dialdtmfreq.dialstring, 3);
      dp_int_update_key_string(r->line, r->call_id, q.dialdtmfreq.dialstring);
      return RCC_RESP_DONE;
    case RCC_ANSWER_CALL_REQ: feature(CC_SRC_UI, r, r->call_id, CC_FEATURE_ANSWER); return RCC_RESP_ACCEPTED;
    case RCC_DISCONNECT_CALL_REQ: feature(CC_SRC_UI, r, r->call_id, CC_FEATURE_END_CALL); return RCC_RESP_ACCEPTED;
    case RCC_TRANSFER_SETUP_REQ: {
      static cc_feature_data_t transfer;
      transfer = cc_feature_data_t{};
      sstrncpy(transfer.xfer.dialstring, q.transfersetupreq.dialstring, 129);  // at most 128 characters
      feature(CC_SRC_RCC, r, r->call_id, CC_FEATURE_XFER, &transfer);
      return RCC_RESP_ACCEPTED;
    }
    case RCC_TRANSFER_COMPLETE_REQ: feature(CC_SRC_RCC, r, q.consult_call_id, CC_FEATURE_XFER); return RCC_RESP_ACCEPTED;
    case RCC_CONF_SETUP_REQ: {
      static cc_feature_data_t conference;
      conference = cc_feature_data_t{};
      sstrncpy(conference.xfer.dialstring, q.conferencesetupreq.dialstring, sizeof(conference.xfer.dialstring));
      feature(CC_SRC_RCC, r, r->call_id, CC_FEATURE_B2BCONF, &conference);
      return RCC_RESP_ACCEPTED;
    }
    case RCC_CONF_COMPLETE_REQ:
      feature(CC_SRC_RCC, r, q.consult_call_id, CC_FEATURE_B2BCONF);
      return RCC_RESP_ACCEPTED;
    case RCC_HOLD_REQ: {
      cc_feature_data_t hold{};
      hold.hold.call_info.purpose = CC_CALLINFO_HOLD;
      hold.hold.call_info.flags = CC_HOLD_REASON_RCC;
      feature(CC_SRC_UI, r, r->call_id, CC_FEATURE_HOLD, &hold);
      return RCC_RESP_ACCEPTED;
    }
    case RCC_HOLD_RETRIEVE_REQ: feature(CC_SRC_UI, r, r->call_id, CC_FEATURE_RESUME); return RCC_RESP_ACCEPTED;
    case RCC_DATA_PASSTHROUGH_REQ: {
      rcc_datapassthroughreq_t& p = q.datapassthroughreq;
      ui_yoxa_req(r->call_id, r->line, p.applicationid, static_cast<int>(p.transactionid),
                  static_cast<uint16_t>(p.displaypriority), static_cast<uint16_t>(p.appinstance),
                  static_cast<int>(p.routingid), static_cast<int>(p.confid), p.featuredata, p.featuredata_len,
                  r->passthrough, static_cast<int>(r->passthrough_length));
      return RCC_RESP_ACCEPTED;
    }
    case RCC_CFWDALL_UPDATE: {
      const int line = q.cfwdallupdate.linenumber ? q.cfwdallupdate.linenumber : 1;
      const int button = sip_config_get_button_from_line(line);
      if (!intercom_or_none(button)) {
        ui_cfwdall_req(button, q.cfwdallupdate.fwdaddress, q.cfwdallupdate.tovoicemail != 0);
      }
      return RCC_RESP_DONE;
    }
    case RCC_LINEKEY_EVENT_MSG: return RCC_RESP_DONE;
    case RCC_STATUSLINE_UPDATE_REQ: return status_line(r);
    case RCC_SET_IDLE_STATUS_PROMPT_REQ:
      if (q.setidlestatuspromptreq.idlePromptBOCQ[0]) ui_set_idle_prompt_string(q.setidlestatuspromptreq.idlePromptBOCQ, 1);
      return RCC_RESP_DONE;
    case RCC_PLAY_TONE_REQ: return play_tone(r);
    case RCC_STOP_TONE_REQ: return stop_tone(r);
    case RCC_SELECT_REQ: {
      static cc_feature_data_t select;
      select = cc_feature_data_t{};
      select.select.select = q.selectreq.status;
      feature(CC_SRC_GSM, r, r->call_id, CC_FEATURE_SELECT, &select);
      return RCC_RESP_DONE;
    }
    case RCC_PRIVACY_REQ: ui_set_privacy(0, q.privacyreq.status ? TRUE : FALSE); return RCC_RESP_DONE;
    case RCC_LINE_RINGER_SET_REQ: {
      cc_action_data_t data{};
      data.line_ringer.mode = q.lineringersetreq.ringmode;
      cc_call_action(0, static_cast<uint16_t>(q.lineringersetreq.linenumber), CC_ACTION_LINE_RINGER, &data);
      return RCC_RESP_DONE;
    }
    case RCC_HOLD_REVERSION_REQ: {
      cc_feature_data_t data{};
      data.hold_reversion.interval = q.holdreversionreq.revertinterval;
      feature(CC_SRC_UI, r, r->call_id, CC_FEATURE_HOLD_REVERSION, &data);
      return RCC_RESP_DONE;
    }
    case RCC_LAMP_CONTROL_REQ: {
      cc_action_data_t data{};
      data.mwi_lamp.on = static_cast<uint8_t>(q.lampcontrolreq.status);
      cc_call_action(0, 0, CC_ACTION_MWI_LAMP, &data);
      return RCC_RESP_DONE;
    }
    case RCC_HLOG_UPDATE: ui_set_hlog_status(q.hlogupdate.status != 0); return RCC_RESP_DONE;
    case RCC_PARK_REQ: feature(CC_SRC_UI, r, r->call_id, CC_FEATURE_CALL_PARK); return RCC_RESP_DONE;
    case RCC_DND_REQ: dnd_toggle_state(); return RCC_RESP_DONE;
    case RCC_DND_UPDATE: dnd_update_state(q.dndupdate.state, q.dndupdate.option); return RCC_RESP_DONE;
    case RCC_TALKBACK_REQ: feature(CC_SRC_GSM, r, r->call_id, CC_FEATURE_INTERCOM); return RCC_RESP_DONE;
    case RCC_LINEKEY_UPDATE: {
      const int button = sip_config_get_button_from_line(q.linekeyupdate.linenumber);
      if (button == 0) return RCC_RESP_REFUSED;
      ui_update_label_n_speeddial(static_cast<uint16_t>(q.linekeyupdate.linenumber), static_cast<uint8_t>(button),
                                  q.linekeyupdate.speeddial, q.linekeyupdate.featurelabel);
      return RCC_RESP_DONE;
    }
    case RCC_JOIN_REQ: {
      static cc_feature_data_t join;
      join = cc_feature_data_t{};
      join.b2bjoin.call_id = r->call_id;
      join.b2bjoin.join_target_call_id = q.join_call_id;
      feature(CC_SRC_GSM, r, r->call_id, CC_FEATURE_B2BJOIN, &join);
      return RCC_RESP_DONE;
    }
    case RCC_NOTIFY_REQ:
      if (strcmp(q.notifyreq.feature, "Join") == 0 && q.notifyreq.status == 1) {
        static cc_feature_data_t select;
        select = cc_feature_data_t{};
        feature(CC_SRC_GSM, r, r->call_id, CC_FEATURE_SELECT, &select);
      }
      return RCC_RESP_DONE;
    case RCC_PICKUP_REQ: return pickup(r);
    case RCC_MONITOR_UPDATE_REQ: {
      cc_feature_data_t data{};
      if (q.monitorupdatecallreq.mode == 1) {
        feature(CC_SRC_GSM, r, r->call_id, CC_FEATURE_TOGGLE_TO_SILENT_MONITORING, &data);
      } else if (q.monitorupdatecallreq.mode == 2) {
        feature(CC_SRC_GSM, r, r->call_id, CC_FEATURE_TOGGLE_TO_WHISPER_COACHING, &data);
      }
      return RCC_RESP_DONE;
    }
    case RCC_DIGIT_CODE_REQ: return digit_code(r);
    case RCC_BULK_UPDATE: return bulk_update(q.bulkupdate_list);
    default:
      err_msg("RCC : %s : Unidentified request\n", "rcc_process_request");
      return RCC_RESP_REFUSED;
  }
}
