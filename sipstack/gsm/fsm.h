#pragma once
// The framework around the call machines: the per-call, per-machine control blocks (FCBs),
// the machine kinds in chain order, state changes (which the deferral machine follows), the
// default machine's call context of a new call, the handlers' debug lines and the
// user-interface notices the machines share.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/sm.h"

typedef cc_call_attribute_t cc_call_attr_t;

struct fsmdef_dcb_rec_t;
struct fsmxfr_xcb_rec_t;
struct fsmcnf_ccb_rec_t;
struct fsmb2bcnf_ccb_rec_t;
struct fsmshr_shrcb_t;
struct fsmrelay_rcb_t;
struct fsmicom_icb_t;

/// Calls the phone holds at once.
#define FSM_MAX_CALLS 51
/// Machine kinds with an FCB per call (all but HEAD).
#define FSM_MAX_KINDS_PER_CALL 7
#define FSM_MAX_FCBS (FSM_MAX_CALLS * FSM_MAX_KINDS_PER_CALL)
/// Lines of the call-instance maps.
#define FSM_MAX_LINES 8

/// Machine kinds, in the order of a call's chain and of event delivery.
typedef enum {
  FSM_TYPE_NONE = -1,
  FSM_TYPE_HEAD = 0,
  FSM_TYPE_ICOM,
  FSM_TYPE_REL,
  FSM_TYPE_CNF,
  FSM_TYPE_B2BCNF,
  FSM_TYPE_XFR,
  FSM_TYPE_SHR,
  FSM_TYPE_DEF,
  FSM_TYPE_MAX
} fsm_types_t;

/// One machine's part of one call. Free while call_id is 0 (its kind is then FSM_TYPE_NONE).
typedef struct fsm_fcb_rec_t {
  uint16_t call_id;
  int state;
  int old_state;
  int fsm_type;
  fsmdef_dcb_rec_t* dcb;
  fsmxfr_xcb_rec_t* xcb;
  fsmcnf_ccb_rec_t* ccb;
  fsmb2bcnf_ccb_rec_t* b2bccb;
  fsmshr_shrcb_t* shrcb;
  fsmrelay_rcb_t* rcb;
  fsmicom_icb_t* icb;
} fsm_fcb_t;


const char* fsm_type_name(int kind);
/// The state's name by the kind's own name table ("IDLE" for a free FCB).
const char* fsm_state_name(int kind, int state);

/// Starts every machine and the framework's tables; fsm_shutdown stops them.
void fsm_init();
void fsm_shutdown();

void fsm_init_fcb(fsm_fcb_rec_t* fcb, uint16_t call_id, fsmdef_dcb_rec_t* dcb, int kind);
/// The first free FCB set up for the call and kind, or null when all are in use.
fsm_fcb_rec_t* fsm_get_new_fcb(uint16_t call_id, int kind);
fsm_fcb_rec_t* fsm_get_fcb_by_call_id(uint16_t call_id);
fsm_fcb_rec_t* fsm_get_fcb_by_call_id_and_type(uint16_t call_id, int kind);
/// Over the DEF FCBs of other calls: the last one ringing out or connected, and the first
/// one whose call is selected.
void fsm_get_fcb_by_selected_or_connected_call_fcb(uint16_t call_id, fsm_fcb_rec_t** connected,
                                                   fsm_fcb_rec_t** selected);
/// Stores the DCB in the CNF, B2BCNF, XFR, SHR and DEF FCBs of its call; 1 when one is missing.
int fsm_set_fcb_dcbs(fsmdef_dcb_rec_t* dcb);
/// Makes the default machine's record of an incoming or outgoing call; a cause, 0 when a
/// line was found.
int fsm_get_new_incoming_call_context(uint16_t call_id, fsm_fcb_rec_t* fcb, const char* called_number,
                                      boolean expected_line);
int fsm_get_new_outgoing_call_context(uint16_t call_id, uint16_t line, fsm_fcb_rec_t* fcb, boolean consult);
/// The call's DCB, or the spare DCB of call id 0 (never null).
fsmdef_dcb_rec_t* fsm_get_dcb(uint16_t call_id);

/// Every state change of every machine goes through here (logged, and the deferral machine
/// told); fsm_release puts the FCB back to IDLE and frees it.
void fsm_change_state(fsm_fcb_rec_t* fcb, int source_line, int new_state);
void fsm_release(fsm_fcb_rec_t* fcb, int source_line);

void fsm_sm_ignore_src(fsm_fcb_rec_t* fcb, int source_line, int src_id);
void fsm_sm_ignore_ftr(fsm_fcb_rec_t* fcb, int source_line, int feature_id);
void fsm_sm_ftr(int feature_id, int src_id);

void fsm_display_no_free_lines();
void fsm_display_feature_unavailable();
void fsm_display_use_line_or_join_to_complete();
void fsm_set_call_status_feature_unavailable(uint16_t call_id, uint16_t line);
/// Hides (or shows again) every ringing call that is neither an intercom nor a priority call.
void fsm_display_control_ringin_calls(boolean hide);

int fsm_show_cmd(int argc, const char* argv[]);

/// The FCB table, for the machines' scans (FSM_MAX_FCBS entries; null before fsm_init).
fsm_fcb_rec_t* fsm_fcb_table();
