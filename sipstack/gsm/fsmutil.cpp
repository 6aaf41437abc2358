// Services the call machines share: call-instance maps, feature-invocation sets, precedence,
// attributes, group ids, conference and transfer legs, and the preemption hand-over.

#include "sipstack/gsm/fsmutil.h"

#include <strings.h>

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/resource_manager.h"

namespace {

resource_manager_t* s_ci_map[FSM_MAX_LINES + 1];
resource_manager_t* s_shown_map[FSM_MAX_LINES + 1];

// Call instance n is element n - 1; false (logged) for an id or line out of range.
bool valid(uint16_t id, uint16_t line, const char* fname) {
  if (id < 1 || id > FSM_MAX_CALLS) {
    err_msg("GSM : %s : specified id %d is invalid\n", fname, id);
    return false;
  }
  if (line < 1 || line > FSM_MAX_LINES) {
    err_msg("GSM : %s : specified line %d is invalid\n", fname, line);
    return false;
  }
  return true;
}

}  // namespace

void fsmutil_init_ci_map() {
  for (int line = 1; line <= FSM_MAX_LINES; ++line) {
    if (s_ci_map[line]) rm_destroy(s_ci_map[line]);
    s_ci_map[line] = rm_create(FSM_MAX_CALLS);
    if (!s_ci_map[line]) err_msg("GSM : %s : failed to allocate call instance id map for line %d", "fsmutil_init_ci_map", line);
  }
}

void fsmutil_init_shown_calls_ci_map() {
  for (int line = 1; line <= FSM_MAX_LINES; ++line) {
    if (s_shown_map[line]) rm_destroy(s_shown_map[line]);
    s_shown_map[line] = rm_create(FSM_MAX_CALLS);
    if (!s_shown_map[line]) {
      err_msg("GSM : %s : failed to allocate shown calls call instance id map for line %d",
              "fsmutil_init_shown_calls_ci_map", line);
    }
  }
}

void fsmutil_free_ci_map() {
  for (int line = 1; line <= FSM_MAX_LINES; ++line) {
    if (s_ci_map[line]) rm_destroy(s_ci_map[line]);
    if (s_shown_map[line]) rm_destroy(s_shown_map[line]);
    s_ci_map[line] = nullptr;
    s_shown_map[line] = nullptr;
  }
}

void fsmutil_set_ci_id(uint16_t id, uint16_t line) {
  if (valid(id, line, "fsmutil_set_ci_id") && s_ci_map[line]) rm_set_element(s_ci_map[line], static_cast<int16_t>(id - 1));
}

void fsmutil_free_ci_id(uint16_t id, uint16_t line) {
  if (valid(id, line, "fsmutil_free_ci_id") && s_ci_map[line]) rm_clear_element(s_ci_map[line], static_cast<int16_t>(id - 1));
}

boolean fsmutil_is_ci_id_set(uint16_t id, uint16_t line) {
  if (!valid(id, line, "fsmutil_is_ci_id_set") || !s_ci_map[line]) return FALSE;
  return rm_is_element_set(s_ci_map[line], static_cast<int16_t>(id - 1));
}

void fsmutil_free_all_ci_id() {
  for (int line = 1; line <= FSM_MAX_LINES; ++line) {
    if (s_ci_map[line]) rm_clear_all_elements(s_ci_map[line]);
  }
}

void fsmutil_set_shown_calls_ci_element(uint16_t id, uint16_t line) {
  if (valid(id, line, "fsmutil_set_shown_calls_ci_element") && s_shown_map[line]) {
    rm_set_element(s_shown_map[line], static_cast<int16_t>(id - 1));
  }
}

void fsmutil_clear_shown_calls_ci_element(uint16_t id, uint16_t line) {
  if (valid(id, line, "fsmutil_clear_shown_calls_ci_element") && s_shown_map[line]) {
    rm_clear_element(s_shown_map[line], static_cast<int16_t>(id - 1));
  }
}

boolean fsmutil_is_shown_calls_ci_element_set(uint16_t id, uint16_t line) {
  if (!valid(id, line, "fsmutil_is_shown_calls_ci_element_set") || !s_shown_map[line]) return FALSE;
  return rm_is_element_set(s_shown_map[line], static_cast<int16_t>(id - 1));
}

void fsmutil_free_all_shown_calls_ci_map() {
  for (int line = 1; line <= FSM_MAX_LINES; ++line) {
    if (s_shown_map[line]) rm_clear_all_elements(s_shown_map[line]);
  }
}

void fsmutil_show_ci_map() {
  for (int line = 1; line <= FSM_MAX_LINES; ++line) {
    if (s_ci_map[line]) rm_show(s_ci_map[line]);
  }
}

fsmutil_feature_invocation_t* fsmutil_init_feature_invocation_state(uint16_t call_id, uint16_t line) {
  auto* state = static_cast<fsmutil_feature_invocation_t*>(zpr_calloc(1, sizeof(fsmutil_feature_invocation_t)));
  if (!state) {
    err_msg("GSM : %d/%d : %s : failed to allocate feature invocation state table\n", line, call_id,
            "fsmutil_init_feature_invocation_state");
    return nullptr;
  }
  state->call_id = call_id;
  state->line = line;
  return state;
}

void fsmutil_set_feature_invocation_state(fsmutil_feature_invocation_t* state, uint32_t feature_id) {
  if (!state) return;
  if (feature_id > CC_FEATURE_UNUSED_101) {
    err_msg("GSM : %d/%d : %s : Invalid feature id -> %d\n", state->line, state->call_id,
            "fsmutil_set_feature_invocation_state", feature_id);
    return;
  }
  state->bits[feature_id / 32] |= 1u << (feature_id % 32);
}

boolean fsmutil_is_feature_invoked(const fsmutil_feature_invocation_t* state, uint32_t feature_id) {
  if (!state || feature_id > CC_FEATURE_UNUSED_101) return FALSE;
  return (state->bits[feature_id / 32] >> (feature_id % 32)) & 1u;
}

void fsmutil_process_feature_ack(fsmutil_feature_invocation_t* state, uint32_t feature_id) {
  if (!state) return;
  if (feature_id > CC_FEATURE_UNUSED_101) {
    err_msg("GSM : %d/%d : %s : Invalid feature id -> %d\n", state->line, state->call_id,
            "fsmutil_clear_feature_invocation_state", feature_id);
    return;
  }
  state->bits[feature_id / 32] &= ~(1u << (feature_id % 32));
}

void fsmutil_clear_all_feature_invocation_state(fsmutil_feature_invocation_t* state) {
  if (state) memset(state->bits, 0, sizeof(state->bits));
}

void fsmutil_free_feature_invocation_state(fsmutil_feature_invocation_t* state) { zpr_free(state); }

boolean fsmutil_is_cnf_leg(uint16_t call_id, const fsmcnf_ccb_rec_t* ccbs, int count) {
  if (!ccbs || call_id == 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    if (ccbs[i].cnf_call_id == call_id || ccbs[i].cns_call_id == call_id) return TRUE;
  }
  return FALSE;
}

boolean fsmutil_is_cnf_consult_leg(uint16_t call_id, const fsmcnf_ccb_rec_t* ccbs, int count) {
  if (!ccbs || call_id == 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    if (ccbs[i].cns_call_id == call_id) return ccbs[i].cnf_orig != CC_SRC_RCC;
  }
  return FALSE;
}

int fsmutil_is_xfr_leg(uint16_t call_id, const fsmxfr_xcb_rec_t* xcbs, int count) {
  if (!xcbs || call_id == 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (xcbs[i].xfr_call_id == call_id || xcbs[i].cns_call_id == call_id) return xcbs[i].mode;
  }
  return -1;
}

boolean fsmutil_is_xfr_consult_leg(uint16_t call_id, const fsmxfr_xcb_rec_t* xcbs, int count) {
  if (!xcbs || call_id == 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    if (xcbs[i].mode == FSMXFR_MODE_TRANSFEROR && xcbs[i].cns_call_id == call_id) return xcbs[i].xfr_orig != CC_SRC_RCC;
  }
  return FALSE;
}

uint16_t fsmutil_get_num_selected_calls() { return g_numofselected_calls; }

boolean fsmutil_is_routine_call(const fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return TRUE;
  const cc_mlpp_info_t& mlpp = dcb->caller_id.mlpp;
  if (mlpp.network_domain[0] == '\0' || mlpp.precedence[0] == '\0') return TRUE;
  if (strncasecmp(mlpp.network_domain, "q735", sizeof(mlpp.network_domain)) == 0) return mlpp.precedence[0] == '4';
  return mlpp.precedence[0] == '0';
}

int fsmutil_get_call_attr(const fsmdef_dcb_rec_t* dcb, uint16_t line, uint16_t call_id) {
  if (fsmutil_is_cnf_consult_call(call_id)) return CC_ATTR_LOCAL_CONF_CONSULT;
  if (fsmutil_is_b2bcnf_consult_call(call_id)) return CC_ATTR_CONF_CONSULT;
  if (fsmutil_is_xfr_consult_call(call_id)) return CC_ATTR_XFR_CONSULT;
  if (fsmicom_is_icom_call(line) && fsmicom_get_icb_by_call_id(call_id)) return CC_ATTR_ICOM;
  if (!dcb) return CC_ATTR_NORMAL;
  switch (dcb->active_feature) {
    case CC_FEATURE_CFWD_ALL:
    case CC_FEATURE_NON_BRIXA_CFWDALL:
      return CC_ATTR_CFWD_ALL;
    case CC_FEATURE_MEETME:
      return CC_ATTR_MEETME_CONF;
    case CC_FEATURE_LST_CALL_PICKUP:
    case CC_FEATURE_GRP_CALL_PICKUP:
      return CC_ATTR_GRP_CALL_PICKUP;
    case CC_FEATURE_ABBRDIAL:
      return CC_ATTR_ABBRDIAL;
    default:
      return CC_ATTR_NORMAL;
  }
}

void fsmutil_init_groupid(fsmdef_dcb_rec_t* dcb, uint16_t call_id, boolean set) {
  if (!dcb) return;
  dcb->group_id = 0;
  if (!set) return;
  if (fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(call_id)) {
    uint16_t other = fsmcnf_get_other_call_id(ccb, call_id);
    if (const fsmdef_dcb_t* other_dcb = fsmdef_get_dcb_by_call_id(other)) dcb->group_id = other_dcb->group_id;
    return;
  }
  dcb->group_id = call_id;
}

boolean fsmutil_found_shared_line_resuming() {
  static const char fname[] = "fsmutil_found_shared_line_resuming";
  if (FSMDebugSM) buginf("TOVAK-%s: %s:  Entering.\n", "FSM", fname);
  fsm_fcb_rec_t* fcbs = fsm_fcb_table();
  if (!fcbs) return FALSE;
  for (int i = 0; i < FSM_MAX_FCBS; ++i) {
    fsm_fcb_rec_t* fcb = &fcbs[i];
    if (fcb->call_id == 0 || fcb->fsm_type != FSM_TYPE_SHR || !fsmshr_is_shared_line_resuming(fcb->state)) continue;
    if (FSMDebugSM) buginf("TOVAK-%s: %s:  shared line resuming.\n", "FSM", fname);
    if (!fcb->shrcb) continue;
    fsm_fcb_rec_t* def = fsm_get_fcb_by_call_id_and_type(fcb->shrcb->call_id, FSM_TYPE_DEF);
    if (def && def->state < FSMDEF_S_KPML_COLLECT_INFO) {
      if (FSMDebugSM) buginf("TOVAK-%s: %s:  def line offhook.\n", "FSM", fname);
      return TRUE;
    }
  }
  return FALSE;
}

uint32_t fsmutil_sis_major_version() {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t additional = 0;
  char name[64] = "";
  platGetSISProtocolVer(&major, &minor, &additional, name);
  return major;
}

void fsmutil_process_preemption(uint16_t call_id, boolean wait) {
  fsmdef_dcb_t* dcb = fsm_get_dcb(call_id);
  cc_rtp_stats_t stats = {};
  fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
  if (audio && audio->payload != RTP_NONE) fsmdef_get_rtp_stat(dcb, &stats);
  if (!wait) cc_int_release(CC_SRC_SIP, CC_SRC_GSM, call_id, dcb->line, CC_CAUSE_CALL_PREMPTED_BY_UA, nullptr, &stats);
  cc_int_release(CC_SRC_GSM, CC_SRC_SIP, call_id, dcb->line, CC_CAUSE_CALL_PREMPTED_BY_UA, nullptr, &stats);
}

boolean fsmutil_show_usage(int argc, const char* argv[], const char* usage) {
  if (argc != 2 || !argv[1] || argv[1][0] != '?') return FALSE;
  debugif_printf("%s\n", usage);
  return TRUE;
}
