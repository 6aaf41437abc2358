#pragma once
// The call logger: keeps the call-log record of each session current while the call runs
// (local and remote parties, the kind of entry, start and duration, the conference
// participants). Runs on "CCAPP Task" on the session record (under the session lock).

#include <cstdint>

#include "sipstack/ccapp/ccapi_call_log.h"

struct ccapp_session_record_t;

/// The wall clock of start times and durations (seconds since 1970); tests set their own.
typedef uint32_t (*calllogger_clock_fn)();
void calllogger_set_clock(calllogger_clock_fn clock);
/// Forgets the missed-call mask (every missed call is logged again).
void calllogger_reset_missed_call_mask();

void calllogger_init_call_log(ccapp_call_log_rec_t* log);
void calllogger_copy_call_log(ccapp_call_log_rec_t* destination, const ccapp_call_log_rec_t* source);
void calllogger_free_call_log(ccapp_call_log_rec_t* log);
void calllogger_update(ccapp_session_record_t* session);
void calllogger_setPlacedCallInfo(ccapp_session_record_t* session);
void calllogger_updateLogDisp(ccapp_session_record_t* session);
void calllogger_updateConfRoster(ccapp_session_record_t* session);
void calllogger_setMissedCallLoggingConfig(const char* mask);
boolean isMissedCallLoggingEnabled(int line);
void calllogger_print_call_log(const ccapp_call_log_rec_t* log);
/// The party filters: they look at the second byte of a phrase escape (0x80 or 0x1E first).
boolean partyInfoPassedTheNameFilter(const char* name);
boolean partyInfoPassedTheNumberFilter(const char* number);
