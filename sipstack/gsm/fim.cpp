// The feature interaction manager: a chain per call and the walk of each CC message along it.

#include "sipstack/gsm/fim.h"

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/dcsm.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsm_cac.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"

namespace {

// Gives calls a chain of machine entries from a fixed table and takes CC messages through them. A
// message first meets the deferral machine, then admission control, and then the handling of
// features that belong to no call. What remains is matched to its call's chain, or starts a new
// one if it is of a kind that may. The machines then see it in kind order until one stops the
// walk, and SM_RC_CLEANUP gives the chain back. State lives in two static tables reached through
// s_scbs and s_icbs, so fim_init has to run before a call can get a chain.
struct fim_scb_t;

// One machine kind's part of a chain.
struct fim_icb_t {
  fim_icb_t* next_chn;  // on a HEAD entry: the next chain's HEAD
  fim_icb_t* next_icb;  // the next kind of this chain
  uint16_t call_id;     // 0: the chain is free
  uint8_t ui_lock;      // on a HEAD entry: the call's user interface is locked
  // Null on HEAD and on a free chain. free_chain calls the kind's free_cb before it drops this
  // pointer.
  fsm_fcb_rec_t* cb;
  fim_scb_t* scb;
};

// One machine kind.
struct fim_scb_t {
  int type;
  // Null for HEAD, which has no machine; the walk in fim_process_event starts at next_icb and so
  // does not dispatch through it.
  const fsm_dispatch_table_t* sm;
  bool makes_cb;  // every kind but HEAD gets an FCB per call
  // Takes the call id rather than the control block, so the call id must still be known when it
  // runs. Null for HEAD.
  void (*free_cb)(uint16_t call_id);
};

constexpr int kChains = FSM_MAX_CALLS;
constexpr int kKinds = FSM_TYPE_MAX;

fim_scb_t s_scb_storage[kKinds];
fim_icb_t s_icb_storage[kChains * kKinds];
// Null until fim_init and again after fim_shutdown. Both pointers change together, so a test of
// s_icbs covers s_scbs as well.
fim_scb_t* s_scbs = nullptr;
fim_icb_t* s_icbs = nullptr;

const fsm_dispatch_table_t* descriptor_of(int kind) {
  switch (kind) {
    case FSM_TYPE_ICOM: return pfsmicom_sm_table;
    case FSM_TYPE_REL: return pfsmrelay_sm_table;
    case FSM_TYPE_CNF: return pfsmcnf_sm_table;
    case FSM_TYPE_B2BCNF: return pfsmb2bcnf_sm_table;
    case FSM_TYPE_XFR: return pfsmxfr_sm_table;
    case FSM_TYPE_SHR: return pfsmshr_sm_table;
    case FSM_TYPE_DEF: return pfsmdef_sm_table;
    default: return nullptr;
  }
}

// Declares a function that takes a kind and returns a pointer to a function taking a call id. The
// kinds listed must match those of descriptor_of, or a machine would run without its part being
// freed at the end of the call.
void (*free_cb_of(int kind))(uint16_t) {
  switch (kind) {
    case FSM_TYPE_ICOM: return fsmicom_free_cb;
    case FSM_TYPE_REL: return fsmrelay_free_cb;
    case FSM_TYPE_CNF: return fsmcnf_free_cb;
    case FSM_TYPE_B2BCNF: return fsmb2bcnf_free_cb;
    case FSM_TYPE_XFR: return fsmxfr_free_cb;
    case FSM_TYPE_SHR: return fsmshr_free_cb;
    case FSM_TYPE_DEF: return fsmdef_free_cb;
    default: return nullptr;
  }
}

// Chains lie one after another in the table, kKinds entries each. With 8 kinds, chain 2 starts at
// entry 16 and its DEF entry is number 23.
fim_icb_t* head_of(int chain) { return &s_icbs[chain * kKinds]; }

fim_icb_t* find_chain(uint16_t call_id) {
  // Free chains hold call id 0, so a search for 0 would return a free chain as if it were a
  // call's.
  if (!s_icbs || call_id == 0) return nullptr;
  for (fim_icb_t* head = head_of(0); head; head = head->next_chn) {
    if (head->call_id == call_id) return head;
  }
  return nullptr;
}

void log_line(uint16_t call_id, const char* fname, const char* text) {
  if (FIMDebug) buginf("TOVAK-GSM: %s %-4d: %-35s: %s\n", "FIM", call_id, fname, text);
}

void report_unknown(uint16_t call_id, uint16_t line) { cc_call_state(call_id, line, CC_STATE_UNKNOWN, nullptr); }

// Frees every machine's part of a chain and the chain.
void free_chain(fim_icb_t* head) {
  if (FIMDebug) {
    buginf("TOVAK-GSM_DBG_PTR: %s %-4d: %-35s: %s= %p\n", "FIM", head->call_id, "fim_free_call_chn", "icb",
           static_cast<void*>(head));
  }
  // Copied before the loop because the first pass clears the id on HEAD, while the free functions
  // of the later kinds still need it.
  const uint16_t call_id = head->call_id;
  for (fim_icb_t* icb = head; icb; icb = icb->next_icb) {
    // Runs for each kind that has a free function, even if the chain was only partly built and
    // that kind got no FCB. A free function therefore has to accept a call id for which it holds
    // nothing.
    if (icb->scb && icb->scb->free_cb) icb->scb->free_cb(call_id);
    icb->call_id = 0;
    icb->cb = nullptr;
  }
  head->ui_lock = 0;
}

// Takes a free chain for the call; null when the call has one or none is free.
fim_icb_t* new_chain(uint16_t call_id) {
  static const char fname[] = "fim_get_new_call_chn";
  if (!s_icbs) return nullptr;
  // A second chain for the same id would stay hidden behind the first, since find_chain stops at
  // the first match.
  if (find_chain(call_id)) {
    log_line(call_id, fname, "call_id in use");
    return nullptr;
  }
  fim_icb_t* head = nullptr;
  for (fim_icb_t* h = head_of(0); h; h = h->next_chn) {
    if (h->call_id == 0) {
      head = h;
      break;
    }
  }
  if (!head) {
    log_line(call_id, fname, "no free call_chns");
    return nullptr;
  }
  // HEAD takes the id here because the loop below skips it: it has no FCB. From this point
  // find_chain can see the chain.
  head->call_id = call_id;
  head->ui_lock = 0;
  for (fim_icb_t* icb = head; icb; icb = icb->next_icb) {
    if (!icb->scb || !icb->scb->makes_cb) continue;
    icb->cb = fsm_get_new_fcb(call_id, icb->scb->type);
    if (!icb->cb) {
      // The FCB table ran out: give back what this chain took.
      free_chain(head);
      head->call_id = 0;
      log_line(call_id, fname, "no free fcbs");
      return nullptr;
    }
    icb->call_id = call_id;
    log_line(call_id, fname, fsm_type_name(icb->scb->type));
  }
  return head;
}

// Features that start a call of their own.
bool starts_call(const cc_msg_t* msg) {
  // Reads the feature part of the message, so the caller must have checked for CC_MSG_FEATURE.
  // CC_FEATURE_NEW_CALL is absent because fim_process_event counts it among the establishing
  // messages, which do not get an outgoing context there.
  switch (msg->feature.feature_id) {
    case CC_FEATURE_CFWD_ALL:
    case CC_FEATURE_PRIVACY:
    case CC_FEATURE_MEETME:
    case CC_FEATURE_CALL_PICKUP:
    case CC_FEATURE_LST_CALL_PICKUP:
    case CC_FEATURE_GRP_CALL_PICKUP:
    case CC_FEATURE_RMLIST:
    case CC_FEATURE_CALLBACK:
    case CC_FEATURE_MCID:
    case CC_FEATURE_DIR_XFER:
    case CC_FEATURE_SELECT:
    case CC_FEATURE_CONFLIST:
    case CC_FEATURE_IMM_DIVERT:
    case CC_FEATURE_WAMB:
    case CC_FEATURE_INTERCOM:
    case CC_FEATURE_ABBRDIAL:
    case CC_FEATURE_NON_BRIXA_CFWDALL:
    case CC_FEATURE_B2BCONF:
    case CC_FEATURE_GENERIC:
      return true;
    case CC_FEATURE_NOTIFY:
      // The subscription field is read only when data_valid says the feature data is filled in.
      // Notifications for other subscriptions do not open a chain.
      return msg->feature.data_valid && msg->feature.data.notify.subscription == CC_SUBSCRIPTIONS_DIALOG;
    default:
      return false;
  }
}

// An OPTIONS request is answered with the device's capabilities.
void process_options(cc_msg_t* msg) {
  sdp_src_dest_pair_t* sdp = nullptr;
  cc_msg_body_info_t body;
  cc_initialize_msg_body_parts_info(&body);
  gsmsdp_create_options_sdp(&sdp);
  // An answer goes out only if the SDP was both created and encoded. Otherwise the pending request
  // stays in the message and the body parts are freed here; the SDP itself is freed on both paths.
  if (sdp && gsmsdp_encode_sdp(sdp, &body) == 0) {
    void* request = msg->options.pending_request;
    msg->options.pending_request = nullptr;  // handed on with the answer
    cc_int_options_sdp_ack(CC_SRC_GSM, CC_SRC_SIP, msg->h.call_id, msg->h.line, request, &body);
  } else {
    log_line(msg->h.call_id, "fim_process_options_msg", "Unable to build SDP\n");
    cc_free_msg_body_parts(&body);
  }
  if (sdp) sipsdp_src_dest_free(3, &sdp);
}

// Features that belong to no call.
void process_out_of_call_feature(cc_msg_t* msg) {
  switch (msg->feature.feature_id) {
    case CC_FEATURE_BLF_ALERT_TONE:
      cc_call_action(0, 0, CC_ACTION_PLAY_BLF_ALERT_TONE, nullptr);
      break;
    case CC_FEATURE_UPD_MEDIA_CAP:
      fsmdef_update_media_cap_feature_event(msg);
      break;
    case CC_FEATURE_DND_SET_RINGER:
      lsm_dnd_set_ringer(dnd_get_current_state());
      // Ringing calls are hidden only when the option is 1 and do-not-disturb is on. With any
      // other option, or with the state off, hidden calls are brought back, so switching the
      // feature off also passes through here.
      if (dnd_get_current_option() == 1 && dnd_get_current_state()) {
        fsm_display_control_ringin_calls(TRUE);
      } else {
        fsmshr_unhide_calls();
        fsm_display_control_ringin_calls(FALSE);
      }
      break;
    default:
      rcc_OOD_feature_event(msg);
      break;
  }
}

// Admission control applies to the messages that start a call.
bool wants_admission(const cc_msg_t* msg, uint16_t* call_id, int* sessions) {
  switch (msg->h.msg_id) {
    case CC_MSG_SETUP:
      // Barge and join are charged to the call named by dialog_ref, with two sessions, and not to
      // the id in the message header. A plain SETUP for call 7 asks for one session on call 7; a
      // barge into call 5 asks for two on call 5.
      if (msg->setup.call_info.purpose == CC_CALLINFO_BARGE || msg->setup.call_info.purpose == CC_CALLINFO_JOIN) {
        *call_id = static_cast<uint16_t>(msg->setup.call_info.dialog_ref);
        *sessions = 2;
      } else {
        *call_id = msg->h.call_id;
        *sessions = 1;
      }
      return true;
    case CC_MSG_OFFHOOK:
    case CC_MSG_LINE:
    case CC_MSG_DIALSTRING:
      *call_id = msg->h.call_id;
      *sessions = 1;
      return true;
    case CC_MSG_FEATURE:
      // Of the features, only a new call is subject to admission. Those accepted by starts_call go
      // on without a bandwidth request from here.
      if (msg->feature.feature_id != CC_FEATURE_NEW_CALL) return false;
      *call_id = msg->h.call_id;
      *sessions = 1;
      return true;
    default:
      return false;
  }
}

bool passes_ui_lock(const cc_msg_t* msg) {
  // While the lock is set the user can still hang up, end, hold or resume the call.
  // CC_FEATURE_REQPENDTMREXP is let through as well; other user interface messages are dropped by
  // the caller.
  if (msg->h.msg_id == CC_MSG_ONHOOK) return true;
  if (msg->h.msg_id != CC_MSG_FEATURE) return false;
  switch (msg->feature.feature_id) {
    case CC_FEATURE_END_CALL:
    case CC_FEATURE_REQPENDTMREXP:
    case CC_FEATURE_HOLD:
    case CC_FEATURE_RESUME:
      return true;
    default:
      return false;
  }
}

}  // namespace

int fim_init() {
  s_scbs = s_scb_storage;
  s_icbs = s_icb_storage;
  for (int chain = 0; chain < kChains; ++chain) {
    for (int kind = 0; kind < kKinds; ++kind) {
      fim_icb_t* icb = &s_icbs[chain * kKinds + kind];
      *icb = fim_icb_t{};
      // Only the address is taken, so it does not matter that the kinds are filled in by the
      // second loop.
      icb->scb = &s_scbs[kind];
      // Kind numbers fix the order of the walk: ICOM comes first and DEF last. An earlier machine
      // can therefore end the walk before DEF sees the message.
      icb->next_icb = kind + 1 < kKinds ? icb + 1 : nullptr;
      if (kind == 0) icb->next_chn = chain + 1 < kChains ? head_of(chain + 1) : nullptr;
    }
  }
  for (int kind = 0; kind < kKinds; ++kind) {
    fim_scb_t* scb = &s_scbs[kind];
    scb->type = kind;
    scb->sm = descriptor_of(kind);
    scb->makes_cb = kind != FSM_TYPE_HEAD;
    scb->free_cb = free_cb_of(kind);
  }
  return 0;
}

void fim_shutdown() {
  // Drops the pointers without running the free functions, so the machines' own data is left to
  // their shutdown. Later lookups find no chain, and new_chain returns null.
  s_scbs = nullptr;
  s_icbs = nullptr;
}

void fim_free_event(cc_msg_t* msg) { cc_free_msg_data(msg); }

boolean fim_is_app_generic_features(uint32_t feature_id) { return feature_id == CC_FEATURE_APP_GENERIC; }

void fim_lock_ui(uint16_t call_id) {
  fim_icb_t* head = find_chain(call_id);
  if (!head) {
    if (FIMDebug) buginf("TOVAK-%s: %s: unknown call id\n", "FIM", "fim_lock_ui");
    return;
  }
  // The lock belongs to the chain and not to the machines. It ends with fim_unlock_ui or when the
  // chain is freed, so the next call to use the chain starts unlocked.
  head->ui_lock = 1;
}

void fim_unlock_ui(uint16_t call_id) {
  fim_icb_t* head = find_chain(call_id);
  if (!head) {
    if (FIMDebug) buginf("TOVAK-%s: %s: unknown call id\n", "FIM", "fim_unlock_ui");
    return;
  }
  head->ui_lock = 0;
}

boolean fim_process_event(cc_msg_t* msg, boolean from_cac) {
  static const char fname[] = "fim_process_event";
  if (!msg) return TRUE;
  const uint32_t msg_id = msg->h.msg_id;
  uint16_t call_id = msg->h.call_id;
  uint16_t line = msg->h.line;
  if (FIMDebug) buginf("TOVAK-%s: %d/%d, %s: Msg name = %s\n", "FIM", line, call_id, fname, cc_msg_name(static_cast<int>(msg_id)));
  // The id is unsigned, so one upper bound is enough. The check comes before the id is used to
  // select an event in the deferral machine and the state tables.
  if (msg_id >= CC_MSG_MAX) {
    report_unknown(call_id, line);
    return TRUE;
  }
  sm_rcs_t deferred = dcsm_process_event(msg, static_cast<int>(msg_id));
  // SM_RC_END means the deferral machine has kept the message, and FALSE stops the caller from
  // freeing it. On SM_RC_ERROR the message ends here and the caller frees it. Other results let it
  // go on.
  if (deferred == SM_RC_END) return FALSE;
  if (deferred == SM_RC_ERROR) return TRUE;

  if (msg_id == CC_MSG_OPTIONS) {
    process_options(msg);
    return TRUE;
  }
  // There is no return here. After the indication is passed on, a message with call id 0 ends at
  // the test further down, and one with a call id continues to that call's chain.
  if (msg_id == CC_MSG_MWI) {
    cc_action_data_t data = {};
    data.mwi.status = msg->mwi.status;
    data.mwi.type = msg->mwi.type;
    data.mwi.new_count = msg->mwi.new_count;
    data.mwi.old_count = msg->mwi.old_count;
    data.mwi.prio_new_count = msg->mwi.prio_new_count;
    data.mwi.prio_old_count = msg->mwi.prio_old_count;
    cc_call_action(call_id, line, CC_ACTION_MWI, &data);
  }

  // A message re-injected by admission control has from_cac set; without that test it would ask
  // for bandwidth again and not reach its chain. It does pass the deferral machine a second time,
  // as that step comes first.
  if (platWlanISActive() && !from_cac && msg->h.src_id != CC_SRC_GSM) {
    uint16_t cac_call = 0;
    int sessions = 1;
    if (wants_admission(msg, &cac_call, &sessions)) {
      // Zero means the message is being held until the bandwidth is known, so it is returned as
      // FALSE and must not be freed by the caller.
      return fsm_cac_call_bandwidth_req(cac_call, sessions, msg) != 0 ? TRUE : FALSE;
    }
  }

  // The application's generic feature is taken here even when it carries a call id.
  // CC_FEATURE_IMM_DIVERT is taken only when GSM itself sent it; from another source it goes on
  // and may start a call.
  if (msg_id == CC_MSG_FEATURE &&
      (call_id == 0 || msg->feature.feature_id == CC_FEATURE_APP_GENERIC ||
       (msg->feature.feature_id == CC_FEATURE_IMM_DIVERT && msg->h.src_id == CC_SRC_GSM))) {
    process_out_of_call_feature(msg);
    return TRUE;
  }
  if (call_id == 0) return TRUE;

  // The user interface may know a call by another id. The mapped id is written back into the
  // message so that the machines, which read the header, agree with the chain lookup below.
  if (msg->h.src_id == CC_SRC_UI) {
    call_id = fsmshr_map_ui_call_id(call_id);
    msg->h.call_id = call_id;
  }

  fim_icb_t* head = find_chain(call_id);
  if (!head) {
    // Only these messages, and the features accepted by starts_call, may open a chain. A late
    // message for a finished call thus ends here and does not take up a chain.
    bool establishes = msg_id == CC_MSG_SETUP || msg_id == CC_MSG_OFFHOOK || msg_id == CC_MSG_LINE ||
                       msg_id == CC_MSG_DIALSTRING ||
                       (msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_NEW_CALL);
    bool feature_call = !establishes && msg_id == CC_MSG_FEATURE && starts_call(msg);
    if (!establishes && !feature_call) {
      log_line(call_id, fname, "not a call establishment event\n");
      if (msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_UPD_SESSION_MEDIA_CAP) {
        uint32_t direction = msg->feature.data.media_cap.video_pref;
        if (g_DEFDebug) buginf("TOVAK-%s: %d/%d, %s: set_next_sess_video_pref = %d\n", "FIM", line, call_id, fname, direction);
        set_next_sess_video_pref(direction);
      }
      return TRUE;
    }
    head = new_chain(call_id);
    if (!head) {
      log_line(call_id, fname, "no call_chn");
      fsm_display_no_free_lines();
      report_unknown(call_id, line);
      return TRUE;
    }
    if (feature_call) {
      const uint32_t feature = msg->feature.feature_id;
      // These three get a chain but no outgoing context at this point. For the others the context
      // needs the FCBs that new_chain has just taken, so the order cannot be swapped.
      if (feature != CC_FEATURE_MEETME && feature != CC_FEATURE_GRP_CALL_PICKUP && feature != CC_FEATURE_NOTIFY) {
        fsm_fcb_rec_t* def = fsm_get_fcb_by_call_id_and_type(call_id, FSM_TYPE_DEF);
        if (fsm_get_new_outgoing_call_context(call_id, line, def, FALSE) != CC_CAUSE_OK) {
          report_unknown(call_id, line);
          // The chain would otherwise wait for an event that never comes.
          free_chain(head);
          return TRUE;
        }
      }
    }
    // Counted only once the context exists, so the failure path above has nothing to take back. A
    // SETUP is not counted at this place.
    if (msg_id != CC_MSG_SETUP) lsm_increment_call_chn_cnt(line);
  }

  // Applies to the user interface as source only; messages from SIP and from GSM pass a locked
  // call. A chain made just above is unlocked, so its first message is not filtered.
  if (head->ui_lock && msg->h.src_id == CC_SRC_UI && !passes_ui_lock(msg)) {
    if (FIMDebug) {
      buginf("TOVAK-%s: %d/%d, %s:  %s filtered by UI lock\n", "FIM", line, call_id, fname,
             msg_id == CC_MSG_FEATURE ? cc_feature_name(static_cast<int>(msg->feature.feature_id))
                                      : cc_msg_name(static_cast<int>(msg_id)));
    }
    return TRUE;
  }

  sm_rcs_t result = SM_RC_END;
  bool count_down = true;
  bool walked = false;
  for (fim_icb_t* icb = head->next_icb; icb; icb = icb->next_icb) {
    fsm_fcb_rec_t* fcb = icb->cb;
    if (!fcb) continue;
    walked = true;
    fsm_event_t event = {fcb->state, static_cast<int>(msg_id), fcb, msg};
    // The line in a RELEASE header is replaced by the line of the call's DCB, because the
    // decrement below must hit the line the call was on. It is read before the machine runs, as
    // the machine may let go of the DCB.
    if (msg_id == CC_MSG_RELEASE && icb->scb->type == FSM_TYPE_DEF && fcb->dcb) line = fcb->dcb->line;
    // Set again for each machine, so the last one visited decides. If the walk stops at DEF and
    // its DCB has join_requested, a cleanup leaves the line's call count as it is.
    count_down = !(fcb->dcb && fcb->dcb->join_requested);
    if (FIMDebug) {
      buginf("TOVAK-%s: %d/%d, %s:  %s(%s:%s)\n", "FIM", line, call_id, fname, fsm_type_name(icb->scb->type),
             fsm_state_name(icb->scb->type, fcb->state), cc_msg_name(static_cast<int>(msg_id)));
    }
    result = sm_process_event(icb->scb->sm, &event);
    // Both results hand the message to the next machine. SM_RC_END stops quietly, while the
    // remaining results, SM_RC_CLEANUP included, also report CC_STATE_UNKNOWN for the call.
    if (result == SM_RC_CONT || result == SM_RC_DEF_CONT) continue;
    if (result == SM_RC_END) break;
    if (result == SM_RC_ERROR) {
      if (FIMDebug) buginf("TOVAK-%s: %d/%d, %s:  fsm sm error(%d:%d)\n", "FIM", line, call_id, fname, fcb->state, static_cast<int>(msg_id));
    }
    report_unknown(call_id, line);
    break;
  }
  if (walked && (result == SM_RC_CONT || result == SM_RC_DEF_CONT)) log_line(call_id, fname, "icb is null and get here!");
  // What the SIP task may ask of the call (preemption) follows what the event changed.
  if (fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id)) fsmdef_publish_call_view(dcb);

  if (result == SM_RC_CLEANUP) {
    free_chain(head);
    if (count_down) {
      lsm_decrement_call_chn_cnt(line);
    } else {
      log_line(call_id, fname, "lsm not decremented");
    }
  }
  return TRUE;
}

int fim_show_cmd(int argc, const char* argv[]) {
  if (argc == 2 && argv[1] && argv[1][0] == '?') debugif_printf("show fim\n");
  debugif_printf("\n---------------------------------- FIM icbs -----------------------------------");
  debugif_printf("\ni   call_id  type    icb         next_chn    next_icb    cb          scb");
  debugif_printf("\n-------------------------------------------------------------------------------\n");
  if (!s_icbs) return 0;
  for (int i = 0; i < kChains * kKinds; ++i) {
    const fim_icb_t* icb = &s_icbs[i];
    debugif_printf("%-3d  %-7d  %-6s  %p  %p  %p  %p  %p\n", i, icb->call_id, fsm_type_name(icb->scb ? icb->scb->type : -1),
                   static_cast<const void*>(icb), static_cast<const void*>(icb->next_chn),
                   static_cast<const void*>(icb->next_icb), static_cast<const void*>(icb->cb),
                   static_cast<const void*>(icb->scb));
  }
  debugif_printf("\n------------------------ FIM scbs ------------------------");
  debugif_printf("\ni   type    scb         sm          get_cb      free_cb");
  debugif_printf("\n----------------------------------------------------------\n");
  for (int i = 0; i < kKinds; ++i) {
    const fim_scb_t* scb = &s_scbs[i];
    // The get_cb column shows fsm_get_new_fcb for the kinds that take an FCB and null for HEAD, as
    // the choice is stored as a flag and not as a pointer.
    debugif_printf("%-2d  %-6s  %p  %p  %p  %p\n", i, fsm_type_name(scb->type), static_cast<const void*>(scb),
                   static_cast<const void*>(scb->sm), reinterpret_cast<const void*>(scb->makes_cb ? &fsm_get_new_fcb : nullptr),
                   reinterpret_cast<const void*>(scb->free_cb));
  }
  return 0;
}
