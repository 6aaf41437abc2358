#pragma once
// The back-to-back conference machine (kind B2BCNF): a conference the call-control server
// mixes. The phone holds the two calls and asks the server, through a remote-call-control
// subscription carrying a "Conference" soft-key request with both calls' dialogs, to join
// them; the server's answers come back on "GSMQ" (commands 164 to 166). One record per
// conference in a table of 8.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/fsm.h"

#define FSMB2BCNF_MAX_CCBS 8

typedef enum { FSMB2BCNF_S_MIN = -1, FSMB2BCNF_S_IDLE = 0, FSMB2BCNF_S_ACTIVE = 1, FSMB2BCNF_S_MAX = 2 } fsmb2bcnf_states_t;

typedef struct fsmb2bcnf_ccb_rec_t {
  int32_t b2bcnf_orig;  // source of the request (-1 free)
  int32_t b2bcnf_id;    // 0: free
  uint16_t cnf_call_id;
  uint16_t cns_call_id;
  uint16_t cnf_line;
  uint16_t cns_line;
  uint8_t active;   // the server has been asked to merge the calls
  uint8_t bridged;
  int32_t reserved1;
  uint8_t reserved2;
} fsmb2bcnf_ccb_t;

extern const fsm_dispatch_table_t* pfsmb2bcnf_sm_table;

void fsmb2bcnf_init();
void fsmb2bcnf_shutdown();
void fsmb2bcnf_free_cb(uint16_t call_id);
const char* fsmb2bcnf_state_name(int state);
int fsmb2bcnf_show_cmd(int argc, const char* argv[]);

fsmb2bcnf_ccb_t* fsmb2bcnf_get_ccb_by_call_id(uint16_t call_id);
uint16_t fsmb2bcnf_get_other_line(const fsmb2bcnf_ccb_t* ccb, uint16_t call_id);
uint16_t fsmb2bcnf_get_primary_call_id(uint16_t call_id);
uint16_t fsmb2bcnf_get_consult_call_id(uint16_t call_id);
boolean fsmb2bcnf_is_rcc_orig_b2bcnf(uint16_t call_id);
boolean fsmutil_is_b2bcnf_consult_call(uint16_t call_id);
fsm_fcb_rec_t* fsmb2bcnf_get_active_cnf();
boolean fsmb2bcnf_check_if_ok_to_setup_conf(uint16_t call_id);
/// The conference calls a subscription answer's requester reference names; false (both 0)
/// when the reference names no conference in use.
boolean fsmb2bcnf_get_sub_call_id_from_ccb(uint16_t reference, uint16_t* call_id, uint16_t* t_call_id);
fsmb2bcnf_ccb_t* fsmb2bcnf_ccb_table();
