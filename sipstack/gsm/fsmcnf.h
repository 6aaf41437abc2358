#pragma once
// The local conference machine (kind CNF): joins two calls of this phone into a conference the
// phone mixes ("bridged"), or records a server-side join (barge, monitor) of two calls; mirrors
// hold and resume of one leg onto the other and hands the two far parties over to each other
// when the host leaves. One record per conference in a table of 8.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/fsm.h"

#define FSMCNF_MAX_CCBS 8

typedef enum { FSMCNF_S_MIN = -1, FSMCNF_S_IDLE = 0, FSMCNF_S_CNFING = 1, FSMCNF_S_CNFED = 2, FSMCNF_S_MAX = 3 } fsmcnf_states_t;

/// Bits of cnf_flags.
enum { FSMCNF_F_JOIN = 0x1, FSMCNF_F_BARGE = 0x2, FSMCNF_F_LOCAL_COMPLETE = 0x4 };

typedef struct fsmcnf_ccb_rec_t {
  int32_t cnf_orig;  // source of the request that started it (CC_SRC_RCC: remote call control)
  int32_t cnf_id;    // 0: free
  uint16_t cnf_call_id;
  uint16_t cns_call_id;
  uint16_t cnf_line;
  uint16_t cns_line;
  uint8_t active;
  uint8_t bridged;
  int32_t cnf_flags;
  uint8_t hold_resume_pending;
} fsmcnf_ccb_t;

extern const fsm_dispatch_table_t* pfsmcnf_sm_table;

void fsmcnf_init();
void fsmcnf_shutdown();
void fsmcnf_free_cb(uint16_t call_id);
const char* fsmcnf_state_name(int state);
int fsmcnf_show_cmd(int argc, const char* argv[]);

fsmcnf_ccb_t* fsmcnf_get_ccb_by_call_id(uint16_t call_id);
uint16_t fsmcnf_get_other_call_id(const fsmcnf_ccb_t* ccb, uint16_t call_id);
boolean fsmcnf_is_rcc_orig_cnf(uint16_t call_id);
boolean fsmcnd_conf_call_id_valid(const fsmcnf_ccb_t* ccb);
boolean fsmutil_is_cnf_consult_call(uint16_t call_id);
int cc_is_cnf_call(uint16_t call_id);
fsmcnf_ccb_t* fsmcnf_ccb_table();
