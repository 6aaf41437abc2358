#pragma once
// The intercom machine (kind ICOM): calls on intercom lines (line feature 23). An incoming
// intercom call is a one-way whisper, answered at once and announced by a zip tone; talk-back
// makes it two-way. Features an intercom call cannot carry are refused. One record per call in
// a table of 51.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/fsm.h"

/// Line feature of an intercom line.
#define FSMICOM_LINE_FEATURE 23

typedef enum { FSMICOM_S_MIN = -1, FSMICOM_S_IDLE = 0, FSMICOM_S_WHISPERING = 1, FSMICOM_S_CONNECTED = 2, FSMICOM_S_MAX = 3 } fsmicom_states_t;
enum { FSMICOM_MODE_NONE = 0, FSMICOM_MODE_WHISPER = 1, FSMICOM_MODE_OUTGOING = 2, FSMICOM_MODE_TALKBACK = 3 };
/// Bit of talkback_flags: talk-back was asked for and its answer is awaited.
#define FSMICOM_TALKBACK_PENDING 0x1

typedef struct fsmicom_icb_t {
  uint16_t line;
  uint16_t call_id;  // 0: free
  int32_t mode;      // FSMICOM_MODE_*
  uint32_t talkback_flags;
} fsmicom_icb_t;

extern const fsm_dispatch_table_t* pfsmicom_sm_table;

void fsmicom_init();
void fsmicom_shutdown();
void fsmicom_free_cb(uint16_t call_id);
const char* fsmicom_state_name(int state);
int fsmicom_show_cmd(int argc, const char* argv[]);

fsmicom_icb_t* fsmicom_get_icb_by_call_id(uint16_t call_id);
/// True when the line is an intercom line.
boolean fsmicom_is_icom_call(uint16_t line);
int fsmicom_get_active_call_cnt(uint16_t call_id);
void fsmicom_end_call(const fsmicom_icb_t* icb, uint32_t cause);
