#pragma once
// Stack logging and debug categories.
//
// Every log line of the stack goes to the logger "nuv.sip-call-control": buginf and
// notice_msg at debug level (5), err_msg at error level (2). Each line is formatted into a
// 1,024-byte buffer on the caller's stack, so a line is cut to 1,023 characters; the calls
// are re-entrant and may run on any thread. Modules test their debug flag before they
// format anything; the flags are switched per category with debugSet and read without a
// lock (they are atomic words, so a change is seen at each task's next test).
//
// Lines of the stack's modules start with "TOVAK-%s: %s: " (module tag, function name).

#include <atomic>
#include <cstdint>

#include "sipstack/common/zpr_types.h"

#define ZPR_LOG_LINE_SIZE 1024

/// Name of the stack's logger.
#define ZPR_STACK_LOGGER_NAME "nuv.sip-call-control"

int buginf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Returns the number of characters the log recorded (the line as cut to 1,023), 0 when it
/// recorded nothing (an empty line, or debug lines switched off for the stack's logger).
int notice_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
int err_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Logs a text of any length at debug level in pieces of 1,024 characters; returns 0.
int buginf_msg(const char* text);

typedef std::atomic<int32_t> zpr_debug_flag_t;

// The per-area debug flags (one per category of the table below).
extern zpr_debug_flag_t g_CCAppDebug;
extern zpr_debug_flag_t ConfigDebug;
extern zpr_debug_flag_t PELKDebug;
extern zpr_debug_flag_t CCDebug;
extern zpr_debug_flag_t CCDebugMsg;
extern zpr_debug_flag_t FIMDebug;
extern zpr_debug_flag_t FSMDebugSM;
extern zpr_debug_flag_t AuthDebug;
extern zpr_debug_flag_t GSMDebug;
extern zpr_debug_flag_t LSMDebug;
extern zpr_debug_flag_t g_cacDebug;
extern zpr_debug_flag_t g_dcsmDebug;
extern zpr_debug_flag_t SipDebugTask;
extern zpr_debug_flag_t SipDebugState;
extern zpr_debug_flag_t SipDebugMessage;
extern zpr_debug_flag_t SipDebugRegState;
extern zpr_debug_flag_t SipDebugTrx;
extern zpr_debug_flag_t TMRDebug;
extern zpr_debug_flag_t SipDebugDM;
extern zpr_debug_flag_t g_DEFDebug;
extern zpr_debug_flag_t DpintDebug;
extern zpr_debug_flag_t KpmlDebug;
extern zpr_debug_flag_t g_rccDebug;
extern zpr_debug_flag_t g_blfDebug;
extern zpr_debug_flag_t g_dndAppDebug;
extern zpr_debug_flag_t g_configappDebug;
extern zpr_debug_flag_t CCEVENTDebug;
extern zpr_debug_flag_t PLATDebug;
extern zpr_debug_flag_t g_CCLogDebug;
extern zpr_debug_flag_t g_CCSnapshotDebug;
/// The portability layer's own trace flag (queues, threads, timers, sockets).
extern zpr_debug_flag_t zprInfo;

typedef enum {
  CC_DEBUG_CCAPP = 0,
  CC_DEBUG_CONFIG_CACHE,
  CC_DEBUG_SIP_ADAPTER,
  CC_DEBUG_CCAPI,
  CC_DEBUG_CC_MSG,
  CC_DEBUG_FIM,
  CC_DEBUG_FSM,
  CC_DEBUG_AUTH,
  CC_DEBUG_GSM,
  CC_DEBUG_LSM,
  CC_DEBUG_FSM_CAC,
  CC_DEBUG_DCSM,
  CC_DEBUG_SIP_TASK,
  CC_DEBUG_SIP_STATE,
  CC_DEBUG_SIP_MSG,
  CC_DEBUG_SIP_REG_STATE,
  CC_DEBUG_SIP_TRX,
  CC_DEBUG_TIMERS,
  CC_DEBUG_SIP_DM,
  CC_DEBUG_CCDEFAULT,
  CC_DEBUG_DIALPLAN,
  CC_DEBUG_KPML,
  CC_DEBUG_REMOTE_CC,
  CC_DEBUG_SIP_PRESENCE,
  CC_DEBUG_SIP_DND,
  CC_DEBUG_CONFIG_APP,
  CC_DEBUG_CALL_EVENT,
  CC_DEBUG_PLAT,
  CC_DEBUG_NOTIFY,
  CC_DEBUG_CALL_LOGGER,
  CC_DEBUG_SNAPSHOT,
  CC_DEBUG_ZPR_MEMORY,
  CC_DEBUG_MAX
} cc_debug_category_e;

typedef enum { CC_DEBUG_DISABLE = 0, CC_DEBUG_ENABLE = 1 } cc_debug_flag_e;

/// Sub-categories of CC_DEBUG_ZPR_MEMORY for debugSet.
typedef enum { CC_DEBUG_ZPR_MEM_TRACKING = 0, CC_DEBUG_ZPR_MEM_POISON = 1 } cc_debug_zpr_mem_e;
/// Options of the "zpr-memory" show row.
typedef enum {
  CC_DEBUG_SHOW_ZPR_CONFIG = 0,
  CC_DEBUG_SHOW_ZPR_HEAP_GUARD = 1,
  CC_DEBUG_SHOW_ZPR_STATISTICS = 2,
  CC_DEBUG_SHOW_ZPR_TRACKING = 3
} cc_debug_show_zpr_e;
typedef enum {
  CC_DEBUG_CLEAR_ZPR_TRACKING = 0,
  CC_DEBUG_CLEAR_ZPR_STATISTICS = 1
} cc_debug_clear_zpr_e;

/// Show categories (rows of the show table).
typedef enum {
  CC_DEBUG_SHOW_FSMCNF = 0,
  CC_DEBUG_SHOW_FSMDEF,
  CC_DEBUG_SHOW_FSMXFR,
  CC_DEBUG_SHOW_FSMB2BCNF,
  CC_DEBUG_SHOW_FSMICOM,
  CC_DEBUG_SHOW_FSMRELAY,
  CC_DEBUG_SHOW_DCSM,
  CC_DEBUG_SHOW_FIM,
  CC_DEBUG_SHOW_FSM,
  CC_DEBUG_SHOW_LSM,
  CC_DEBUG_SHOW_BULKREG,
  CC_DEBUG_SHOW_KPML,
  CC_DEBUG_SHOW_REMOTE_CC,
  CC_DEBUG_SHOW_CONFIG_CACHE,
  CC_DEBUG_SHOW_SUBS_STATS,
  CC_DEBUG_SHOW_PUBLISH_STATS,
  CC_DEBUG_SHOW_REGISTER,
  CC_DEBUG_SHOW_DIALPLAN,
  CC_DEBUG_SHOW_DND_SETTINGS,
  CC_DEBUG_SHOW_UNREG_REASON,
  CC_DEBUG_SHOW_ZPR_MEMORY,
  CC_DEBUG_SHOW_MAX
} cc_debug_show_options_e;

typedef enum { CC_DEBUG_CLEAR_ZPR_MEMORY = 0, CC_DEBUG_CLEAR_MAX } cc_debug_clear_options_e;

/// A show or clear command of a module: word count and words ("show", keyword, ...).
typedef int (*debug_show_fn)(int argc, const char* argv[]);

/// Sets the flag of a category; CC_DEBUG_ZPR_MEMORY takes a sub-category as third argument.
/// 0 done, -1 refused (the reason is printed on the debug console).
int debugSet(int category, int flag, ...);
/// Runs a show command; its result, -1 for an unknown category.
int debugShow(int category, ...);
/// Runs every show command marked for "show tech".
void debugShowTech();
/// Runs a clear command (only CC_DEBUG_CLEAR_ZPR_MEMORY); 0, -1 for an unknown category.
int debugClear(int category, ...);

/// One row of the debug category table.
typedef struct {
  int32_t category;
  char keyword[52];
  zpr_debug_flag_t* flag;
} debug_bind_row_t;

/// One row of the show table.
typedef struct {
  int32_t category;
  const char* keyword;
  debug_show_fn show;
  boolean show_tech;
} debug_show_row_t;

extern const debug_bind_row_t debugBindTable[];
extern const debug_show_row_t debugShowTable[];

// Show commands of the stack's modules; the table finds a module that is not linked empty.
int fsmcnf_show_cmd(int argc, const char* argv[]);
int fsmdef_show_cmd(int argc, const char* argv[]);
int fsmxfr_show_cmd(int argc, const char* argv[]);
int fsmb2bcnf_show_cmd(int argc, const char* argv[]);
int fsmicom_show_cmd(int argc, const char* argv[]);
int fsmrelay_show_cmd(int argc, const char* argv[]);
int dcsm_show_cmd(int argc, const char* argv[]);
int fim_show_cmd(int argc, const char* argv[]);
int fsm_show_cmd(int argc, const char* argv[]);
int lsm_show_cmd(int argc, const char* argv[]);
int show_bulk_reg_info_cmd(int argc, const char* argv[]);
int show_kpmlmap_cmd(int argc, const char* argv[]);
int show_rccapp_cmd(int argc, const char* argv[]);
int show_config_cmd(int argc, const char* argv[]);
int show_subsmanager_stats(int argc, const char* argv[]);
int show_publish_stats(int argc, const char* argv[]);
int show_register_cmd(int argc, const char* argv[]);
int show_dialplan_cmd(int argc, const char* argv[]);
int show_dnd_settings(int argc, const char* argv[]);
int show_unreg_reason(int argc, const char* argv[]);
