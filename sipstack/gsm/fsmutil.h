#pragma once
// Small services the call machines share: the call-instance maps per line (instances in use,
// and those whose call is shown), precedence tests, call attributes, group ids, the
// feature-invocation bit sets, and the legs of conferences and transfers.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/fsm.h"

struct fsmcnf_ccb_rec_t;
struct fsmxfr_xcb_rec_t;
struct fsmdef_dcb_rec_t;

/// Call instance ids of a line run from 1 to FSM_MAX_CALLS.
void fsmutil_init_ci_map();
void fsmutil_init_shown_calls_ci_map();
void fsmutil_free_ci_map();
void fsmutil_set_ci_id(uint16_t id, uint16_t line);
void fsmutil_free_ci_id(uint16_t id, uint16_t line);
void fsmutil_free_all_ci_id();
void fsmutil_set_shown_calls_ci_element(uint16_t id, uint16_t line);
void fsmutil_clear_shown_calls_ci_element(uint16_t id, uint16_t line);
boolean fsmutil_is_shown_calls_ci_element_set(uint16_t id, uint16_t line);
void fsmutil_free_all_shown_calls_ci_map();
boolean fsmutil_is_ci_id_set(uint16_t id, uint16_t line);
void fsmutil_show_ci_map();

/// A call's record of features invoked and not yet acknowledged (one bit per feature id).
typedef struct {
  uint16_t call_id;
  uint16_t line;
  uint32_t bits[(CC_FEATURE_UNUSED_101 + 1 + 31) / 32];
} fsmutil_feature_invocation_t;
fsmutil_feature_invocation_t* fsmutil_init_feature_invocation_state(uint16_t call_id, uint16_t line);
void fsmutil_set_feature_invocation_state(fsmutil_feature_invocation_t* state, uint32_t feature_id);
boolean fsmutil_is_feature_invoked(const fsmutil_feature_invocation_t* state, uint32_t feature_id);
void fsmutil_process_feature_ack(fsmutil_feature_invocation_t* state, uint32_t feature_id);
void fsmutil_clear_all_feature_invocation_state(fsmutil_feature_invocation_t* state);
void fsmutil_free_feature_invocation_state(fsmutil_feature_invocation_t* state);

boolean fsmutil_is_cnf_leg(uint16_t call_id, const fsmcnf_ccb_rec_t* ccbs, int count);
boolean fsmutil_is_cnf_consult_leg(uint16_t call_id, const fsmcnf_ccb_rec_t* ccbs, int count);
/// The mode of the transfer the call is a leg of, else -1.
int fsmutil_is_xfr_leg(uint16_t call_id, const fsmxfr_xcb_rec_t* xcbs, int count);
boolean fsmutil_is_xfr_consult_leg(uint16_t call_id, const fsmxfr_xcb_rec_t* xcbs, int count);
uint16_t fsmutil_get_num_selected_calls();
/// False for a precedence (preemptive) call.
boolean fsmutil_is_routine_call(const fsmdef_dcb_rec_t* dcb);
int fsmutil_get_call_attr(const fsmdef_dcb_rec_t* dcb, uint16_t line, uint16_t call_id);
void fsmutil_init_groupid(fsmdef_dcb_rec_t* dcb, uint16_t call_id, boolean set);
/// The server-interface protocol's major version.
uint32_t fsmutil_sis_major_version();
/// True while a shared-line call is being resumed and its own call has not gone out yet.
boolean fsmutil_found_shared_line_resuming();

/// The usage line of a "show" debug command when it is asked for ("?"): true when printed.
boolean fsmutil_show_usage(int argc, const char* argv[], const char* usage);
