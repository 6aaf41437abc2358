#pragma once
// The relay machine (kind REL): ties a target call to up to two relaying legs, calls that join
// it with the join cause RELAY (call recording). The legs take the target's media group and end
// with it; the UI hears that recording stopped when the last leg goes. 8 records.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/fsm.h"

#define FSMRELAY_MAX_RCBS 8

typedef enum { FSMRELAY_S_MIN = -1, FSMRELAY_S_IDLE = 0, FSMRELAY_S_ACTIVE = 1, FSMRELAY_S_MAX = 2 } fsmrelay_states_t;

typedef struct fsmrelay_rcb_t {
  uint32_t rel_id;  // 0: free
  uint16_t target_call_id;
  uint16_t relay_call_id[2];
} fsmrelay_rcb_t;

extern const fsm_dispatch_table_t* pfsmrelay_sm_table;

void fsmrelay_init();
void fsmrelay_shutdown();
void fsmrelay_free_cb(uint16_t call_id);
const char* fsmrelay_state_name(int state);
int fsmrelay_show_cmd(int argc, const char* argv[]);

fsmrelay_rcb_t* fsmrelay_get_rcb_by_target_call_id(uint16_t call_id);
boolean fsmrelay_is_relaying_leg(uint16_t call_id);
void fsmrelay_cleanup(fsm_fcb_rec_t* fcb);
