#pragma once
// The transfer machine (kind XFR): consultation, blind and direct transfers started on the
// phone, the hand-over of a local conference's two legs, remote transfers asked for by the far
// end or the server, and this phone as the target of a transfer that replaces one of its calls.
// One record per transfer in a table of 8; both calls of a transfer point to it.
//
// Threading: the handlers run on the GSM task. fsmxfr_get_xcb_by_call_id and
// fsmxfr_get_xfr_type are also called by the SIP task: they read a view of each record's call
// ids and type that the GSM task publishes atomically.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/fsm.h"

#define FSMXFR_MAX_XCBS 8

enum { FSMXFR_TYPE_NONE = 0, FSMXFR_TYPE_XFR = 1, FSMXFR_TYPE_BLIND_XFR = 2, FSMXFR_TYPE_DIR_XFR = 3 };
enum { FSMXFR_MODE_TRANSFEROR = 0, FSMXFR_MODE_TRANSFEREE = 1, FSMXFR_MODE_TARGET = 2 };
/// How the SIP side carries a transfer out.
enum { FSMXFR_METHOD_BYE_ALSO = 1, FSMXFR_METHOD_REFER = 2, FSMXFR_METHOD_DIR_XFER = 3 };

typedef enum { FSMXFR_S_MIN = -1, FSMXFR_S_IDLE = 0, FSMXFR_S_ACTIVE = 1, FSMXFR_S_MAX = 2 } fsmxfr_states_t;

/// One transfer. Free while xfr_id is 0; the three strings are the record's own.
typedef struct fsmxfr_xcb_rec_t {
  int32_t xfr_orig;  // source of the request that started it (-1 free)
  int32_t xfr_id;
  uint16_t xfr_call_id;  // the transferor call
  uint16_t cns_call_id;  // the consultation call, or the target call
  uint16_t xfr_line;
  uint16_t cns_line;
  int32_t type;    // FSMXFR_TYPE_*
  int32_t method;  // FSMXFR_METHOD_*
  char* dialstring;       // target of a remote transfer, placed when the transferred call ends
  char* xfer_dialstring;  // digits of a blind transfer dialled before the hold was confirmed
  char* referred_by;
  uint8_t remote_pending;
  uint8_t cnf_xfr;        // started by the conference machine
  uint8_t xfer_comp_req;  // the user asked to complete the transfer
  int32_t mode;           // FSMXFR_MODE_*
  struct fsmxfr_xcb_rec_t* next_xcb;  // a remote transfer chained onto this one
} fsmxfr_xcb_t;

extern const fsm_dispatch_table_t* pfsmxfr_sm_table;

void fsmxfr_init();
void fsmxfr_shutdown();
void fsmxfr_free_cb(uint16_t call_id);
const char* fsmxfr_state_name(int state);
int fsmxfr_show_cmd(int argc, const char* argv[]);

uint16_t fsmxfr_get_other_call_id(const fsmxfr_xcb_t* xcb, uint16_t call_id);
uint16_t fsmxfr_get_other_line(const fsmxfr_xcb_t* xcb, uint16_t call_id);
boolean fsmxfr_is_rcc_orig_xfr(uint16_t call_id);
uint16_t fsmxfr_get_consult_call_id(uint16_t call_id);
uint16_t fsmxfr_get_primary_call_id(uint16_t call_id);
boolean fsmutil_is_xfr_consult_call(uint16_t call_id);
/// 0 for none; 1 transferor, 2 transferee, 3 target.
int cc_is_xfr_call(uint16_t call_id);
fsm_fcb_rec_t* fsmxfr_get_active_xfer();
/// Sets or clears the transfer-complete mark of both calls' records.
void fsmxfr_mark_dcb_for_xfr_complete(uint16_t call_id_1, uint16_t call_id_2, boolean set);
/// The table (FSMXFR_MAX_XCBS records), for the conference machines' scans.
fsmxfr_xcb_t* fsmxfr_xcb_table();
