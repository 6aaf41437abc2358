#pragma once
// The shared-line machine (kind SHR): shows the calls other phones have on a shared line as
// remote calls, keeps them up to date from the dialog manager's notifications, lets the user
// barge into them, resume them when held, select and join them, and marks this phone's own
// calls with the line's dialog information. One record per shown call in a table of 51.
//
// Threading: the handlers run on the GSM task. fsm_all_shrfcb_idle is also read by the SIP
// task (through gsm_is_idle): it reads an atomic count of the records in use.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/fsm.h"

typedef enum {
  FSMSHR_S_MIN = -1,
  FSMSHR_S_IDLE = 0,
  FSMSHR_S_ACTIVE = 1,
  FSMSHR_S_RESUME_PENDING = 2,
  FSMSHR_S_LOCAL_DIALOG_ACTIVE = 3,
  FSMSHR_S_BARGED = 4,
  FSMSHR_S_MAX = 5
} fsmshr_states_t;

/// Bit of shr_flags: the remote dialog ended while a resume was in progress.
#define FSMSHR_F_DIALOG_ENDED 0x1

typedef struct fsmshr_shrcb_t {
  uint16_t call_id;  // 0: free
  uint16_t ui_id;
  uint16_t line;
  uint16_t resume_call_id;
  uint16_t parent_call_id;
  uint8_t shr_flags;
  cc_dialog_notify_t dialog;  // the last dialog notification's record
  uint16_t barge_call_id;
} fsmshr_shrcb_t;

extern const fsm_dispatch_table_t* pfsmshr_sm_table;

void fsmshr_init();
void fsmshr_shutdown();
void fsmshr_free_cb(uint16_t call_id);
const char* fsmshr_state_name(int state);

fsmshr_shrcb_t* fsmshr_get_shrcb_by_call_id(uint16_t call_id);
/// True when no record is in use (also without a table).
boolean fsm_all_shrfcb_idle();
boolean fsmshr_is_shared_line_resuming(int state);
/// True when the remote dialog of the call is held.
boolean fsmshr_check_if_ok_to_resume_call(uint16_t call_id);
/// The call id the alias table gives for a UI call id, else the id itself.
uint16_t fsmshr_map_ui_call_id(uint16_t ui_id);
boolean fsmshr_add_ui_alias(uint16_t ui_id, uint16_t call_id);
void fsmshr_remove_ui_alias(uint16_t call_id);
/// Shows again every remote call that do-not-disturb hid.
void fsmshr_unhide_calls();
