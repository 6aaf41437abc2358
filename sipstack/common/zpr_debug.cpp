// Stack logging and the debug category, show and clear tables.

#include "sipstack/common/zpr_debug.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/logging/NUVLog.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_memory.h"

// Modules that are not linked into a program leave their show row empty.
#define ZPR_WEAK_SHOW(name) extern int name(int argc, const char* argv[]) __attribute__((weak))
// Writes the stack's log lines and holds the switches and tables behind its debug commands. The
// log functions pass their text to one cached logger. debugSet finds a category's row in
// debugBindTable and stores into its flag; debugShow and debugShowTech find show functions in
// debugShowTable and call them through run_show. Memory commands take an extra sub-category and go
// to functions of their own. The weak declarations let the show table name functions that a
// program does not link: their address is then null.
ZPR_WEAK_SHOW(fsmcnf_show_cmd);
ZPR_WEAK_SHOW(fsmdef_show_cmd);
ZPR_WEAK_SHOW(fsmxfr_show_cmd);
ZPR_WEAK_SHOW(fsmb2bcnf_show_cmd);
ZPR_WEAK_SHOW(fsmicom_show_cmd);
ZPR_WEAK_SHOW(fsmrelay_show_cmd);
ZPR_WEAK_SHOW(dcsm_show_cmd);
ZPR_WEAK_SHOW(fim_show_cmd);
ZPR_WEAK_SHOW(fsm_show_cmd);
ZPR_WEAK_SHOW(lsm_show_cmd);
ZPR_WEAK_SHOW(show_bulk_reg_info_cmd);
ZPR_WEAK_SHOW(show_kpmlmap_cmd);
ZPR_WEAK_SHOW(show_rccapp_cmd);
ZPR_WEAK_SHOW(show_config_cmd);
ZPR_WEAK_SHOW(show_subsmanager_stats);
ZPR_WEAK_SHOW(show_publish_stats);
ZPR_WEAK_SHOW(show_register_cmd);
ZPR_WEAK_SHOW(show_dialplan_cmd);
ZPR_WEAK_SHOW(show_dnd_settings);
ZPR_WEAK_SHOW(show_unreg_reason);

// The flags are shared by the whole process; debugSet stores the number it is given through the
// pointers in debugBindTable.
zpr_debug_flag_t g_CCAppDebug{0};
zpr_debug_flag_t ConfigDebug{0};
zpr_debug_flag_t PELKDebug{0};
zpr_debug_flag_t CCDebug{0};
zpr_debug_flag_t CCDebugMsg{0};
zpr_debug_flag_t FIMDebug{0};
zpr_debug_flag_t FSMDebugSM{0};
zpr_debug_flag_t AuthDebug{0};
zpr_debug_flag_t GSMDebug{0};
zpr_debug_flag_t LSMDebug{0};
zpr_debug_flag_t g_cacDebug{0};
zpr_debug_flag_t g_dcsmDebug{0};
zpr_debug_flag_t SipDebugTask{0};
zpr_debug_flag_t SipDebugState{0};
zpr_debug_flag_t SipDebugMessage{0};
zpr_debug_flag_t SipDebugRegState{0};
zpr_debug_flag_t SipDebugTrx{0};
zpr_debug_flag_t TMRDebug{0};
zpr_debug_flag_t SipDebugDM{0};
// These three start on; the service's start-up leaves them alone.
zpr_debug_flag_t g_DEFDebug{1};
zpr_debug_flag_t DpintDebug{0};
zpr_debug_flag_t KpmlDebug{0};
zpr_debug_flag_t g_rccDebug{0};
zpr_debug_flag_t g_blfDebug{0};
zpr_debug_flag_t g_dndAppDebug{1};
zpr_debug_flag_t g_configappDebug{1};
zpr_debug_flag_t CCEVENTDebug{0};
zpr_debug_flag_t PLATDebug{0};
zpr_debug_flag_t g_CCLogDebug{0};
zpr_debug_flag_t g_CCSnapshotDebug{0};
// Has no row in debugBindTable, so debugSet does not reach it.
zpr_debug_flag_t zprInfo{0};

namespace {

std::atomic<NUVLoggerHandle> pLogger{nullptr};

NUVLoggerHandle stack_logger() {
  // Acquire pairs with the release store below, so a thread that sees the handle also sees what
  // was written before it was published.
  NUVLoggerHandle logger = pLogger.load(std::memory_order_acquire);
  if (!logger) {
    // Two threads may both look it up; the registry hands out the same handle.
    logger = NUVLogger_getLogger(ZPR_STACK_LOGGER_NAME);
    pLogger.store(logger, std::memory_order_release);
  }
  return logger;
}

// Callers set errno before they log; the log write must not change it.
int log_formatted(int level, const char* format, va_list args) {
  int saved_errno = errno;
  // A longer line is cut to ZPR_LOG_LINE_SIZE - 1 characters, while length still holds the uncut
  // count that vsnprintf reports.
  char buffer[ZPR_LOG_LINE_SIZE];
  int length = vsnprintf(buffer, sizeof(buffer), format, args);
  // The finished text is passed as an argument to %s, so a percent sign in it is not read as a
  // format again. An empty line or a formatting error logs nothing.
  if (length > 0) NUVLogf(stack_logger(), level, "", 0, "", "%s", buffer);
  errno = saved_errno;
  return length;
}

}  // namespace

// Returns the uncut length from vsnprintf, whether or not the line was shortened or recorded.
int buginf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = log_formatted(NUVLogLevel_Debug, format, args);
  va_end(args);
  return length;
}

int notice_msg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = log_formatted(NUVLogLevel_Debug, format, args);
  va_end(args);
  // The result of handing the line to the log: what it recorded, 0 when it recorded nothing.
  const bool recorded = length > 0 && NUVLog_isEnabled(stack_logger(), NUVLogLevel_Debug);
  // A cut line reports the characters that fitted: a length of exactly ZPR_LOG_LINE_SIZE gives one
  // less, as the buffer keeps a byte for the null.
  return recorded ? (length < ZPR_LOG_LINE_SIZE ? length : ZPR_LOG_LINE_SIZE - 1) : 0;
}

// The result is 0 whatever happens, so it does not tell whether the line was logged.
int err_msg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  log_formatted(NUVLogLevel_Error, format, args);
  va_end(args);
  return 0;
}

// Logs the text as it stands, without reading it as a format, and splits a long one into pieces
// where the formatting functions would cut it. Returns 0 in each case, null included.
int buginf_msg(const char* text) {
  if (!text) return 0;
  // One byte more than a full piece, for its null.
  char piece[ZPR_LOG_LINE_SIZE + 1];
  // The length is counted in 16 bits: a text of 32,768 characters or more goes in one piece.
  int16_t length = static_cast<int16_t>(strlen(text));
  if (length <= ZPR_LOG_LINE_SIZE) {
    NUVLogf(stack_logger(), NUVLogLevel_Debug, "", 0, "", "%s", text);
    return 0;
  }
  const char* cursor = text;
  while (length > 0) {
    // With L for ZPR_LOG_LINE_SIZE, a text of 2L + 5 characters becomes pieces of L, L and 5.
    int part = length > ZPR_LOG_LINE_SIZE ? ZPR_LOG_LINE_SIZE : length;
    memcpy(piece, cursor, part);
    piece[part] = '\0';
    NUVLogf(stack_logger(), NUVLogLevel_Debug, "", 0, "", "%s", piece);
    cursor += part;
    length = static_cast<int16_t>(length - part);
  }
  return 0;
}

// The CC_DEBUG_MAX row ends the search in debugSet and must stay last. A null flag means that the
// category is known but has no switch here: zpr-memory is handled apart, and cc-notify accepts a
// setting without effect.
const debug_bind_row_t debugBindTable[] = {
    {CC_DEBUG_CCAPP, "ccapp", &g_CCAppDebug},
    {CC_DEBUG_CONFIG_CACHE, "config-cache", &ConfigDebug},
    {CC_DEBUG_SIP_ADAPTER, "sip-adapter", &PELKDebug},
    {CC_DEBUG_CCAPI, "cc", &CCDebug},
    {CC_DEBUG_CC_MSG, "cc-msg", &CCDebugMsg},
    {CC_DEBUG_FIM, "fim", &FIMDebug},
    {CC_DEBUG_FSM, "fsm", &FSMDebugSM},
    {CC_DEBUG_AUTH, "auth", &AuthDebug},
    {CC_DEBUG_GSM, "gsm", &GSMDebug},
    {CC_DEBUG_LSM, "lsm", &LSMDebug},
    {CC_DEBUG_FSM_CAC, "fsm-cac", &g_cacDebug},
    {CC_DEBUG_DCSM, "dcsm", &g_dcsmDebug},
    {CC_DEBUG_SIP_TASK, "sip-task", &SipDebugTask},
    {CC_DEBUG_SIP_STATE, "sip-state", &SipDebugState},
    {CC_DEBUG_SIP_MSG, "sip-messages", &SipDebugMessage},
    {CC_DEBUG_SIP_REG_STATE, "sip-reg-state", &SipDebugRegState},
    {CC_DEBUG_SIP_TRX, "sip-trx", &SipDebugTrx},
    {CC_DEBUG_TIMERS, "timers", &TMRDebug},
    {CC_DEBUG_SIP_DM, "sip-dm", &SipDebugDM},
    {CC_DEBUG_CCDEFAULT, "ccdefault", &g_DEFDebug},
    {CC_DEBUG_DIALPLAN, "dialplan", &DpintDebug},
    {CC_DEBUG_KPML, "kpml", &KpmlDebug},
    {CC_DEBUG_REMOTE_CC, "remote-cc", &g_rccDebug},
    {CC_DEBUG_SIP_PRESENCE, "sip-presence", &g_blfDebug},
    {CC_DEBUG_SIP_DND, "sip-dnd", &g_dndAppDebug},
    {CC_DEBUG_CONFIG_APP, "config-app", &g_configappDebug},
    {CC_DEBUG_CALL_EVENT, "call-event", &CCEVENTDebug},
    {CC_DEBUG_PLAT, "plat", &PLATDebug},
    {CC_DEBUG_NOTIFY, "cc-notify", nullptr},
    {CC_DEBUG_CALL_LOGGER, "cclog", &g_CCLogDebug},
    {CC_DEBUG_SNAPSHOT, "snapshot", &g_CCSnapshotDebug},
    {CC_DEBUG_ZPR_MEMORY, "zpr-memory", nullptr},
    {CC_DEBUG_MAX, "not-used", nullptr},
};
// Checks the number of rows only; debugSet compares category values, so the order before the last
// row is free.
static_assert(ZPR_ARRAY_SIZE(debugBindTable) == CC_DEBUG_MAX + 1, "one row per category");

// The last column selects the rows that debugShowTech prints. The CC_DEBUG_SHOW_MAX row stops the
// loops over this table, so new rows go before it.
const debug_show_row_t debugShowTable[] = {
    {CC_DEBUG_SHOW_FSMCNF, "fsmcnf", fsmcnf_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FSMDEF, "fsmdef", fsmdef_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FSMXFR, "fsmxfr", fsmxfr_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FSMB2BCNF, "fsmb2bcnf", fsmb2bcnf_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FSMICOM, "fsmicom", fsmicom_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FSMRELAY, "fsmrelay", fsmrelay_show_cmd, FALSE},
    {CC_DEBUG_SHOW_DCSM, "dcsm", dcsm_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FIM, "fim", fim_show_cmd, FALSE},
    {CC_DEBUG_SHOW_FSM, "fsm", fsm_show_cmd, FALSE},
    {CC_DEBUG_SHOW_LSM, "lsm", lsm_show_cmd, FALSE},
    {CC_DEBUG_SHOW_BULKREG, "bulkreginfo", show_bulk_reg_info_cmd, FALSE},
    {CC_DEBUG_SHOW_KPML, "kpml", show_kpmlmap_cmd, FALSE},
    {CC_DEBUG_SHOW_REMOTE_CC, "remote-cc", show_rccapp_cmd, FALSE},
    {CC_DEBUG_SHOW_CONFIG_CACHE, "config-cache", show_config_cmd, TRUE},
    {CC_DEBUG_SHOW_SUBS_STATS, "sip-subscription-statistics", show_subsmanager_stats, TRUE},
    {CC_DEBUG_SHOW_PUBLISH_STATS, "sip-publish-statistics", show_publish_stats, TRUE},
    {CC_DEBUG_SHOW_REGISTER, "register", show_register_cmd, TRUE},
    {CC_DEBUG_SHOW_DIALPLAN, "dialplan", show_dialplan_cmd, TRUE},
    {CC_DEBUG_SHOW_DND_SETTINGS, "dnd-settings", show_dnd_settings, TRUE},
    {CC_DEBUG_SHOW_ZPR_MEMORY, "zpr-memory", zpr_show_memory, FALSE},
    {CC_DEBUG_SHOW_UNREG_REASON, "unreg-reason", show_unreg_reason, FALSE},
    {CC_DEBUG_SHOW_MAX, "not-used", nullptr, FALSE},
};

namespace {

// debugClear compares with the first row alone, so a further category needs a change there as well
// as a row here.
const struct {
  int32_t category;
  const char* keyword;
  debug_show_fn clear;
} debugClearTable[] = {
    {CC_DEBUG_CLEAR_ZPR_MEMORY, "zpr-memory", zpr_clear_memory},
    {CC_DEBUG_CLEAR_MAX, "not-used", nullptr},
};

// A function that is not linked prints a notice and yields 0, so debugShow does not report it as
// an error.
int run_show(const debug_show_row_t& row, int argc, const char* argv[]) {
  if (!row.show) {
    debugif_printf("%s: not available in this program\n", row.keyword);
    return 0;
  }
  return row.show(argc, argv);
}

}  // namespace

// For CC_DEBUG_ZPR_MEMORY the caller must pass an int sub-category after flag, because va_arg
// reads one without being able to tell whether it is there; -1 stands for none given. Other
// categories ignore extra arguments. Returns 0 when accepted and -1 when refused.
int debugSet(int category, int flag, ...) {
  const debug_bind_row_t* row = debugBindTable;
  while (row->category != CC_DEBUG_MAX && row->category != category) ++row;
  // Reaching the end row means no match; CC_DEBUG_MAX itself also lands here and is refused.
  if (row->category == CC_DEBUG_MAX) {
    debugif_printf("Error: Unknown debug category passed in\n");
    return -1;
  }
  if (category == CC_DEBUG_ZPR_MEMORY) {
    va_list args;
    va_start(args, flag);
    int sub_category = va_arg(args, int);
    va_end(args);
    if (sub_category == -1) {
      debugif_printf("Error: ZPR debug sub-category NOT passed in\n");
      return -1;
    }
    if (sub_category > 1 || sub_category < 0) {
      debugif_printf("Error: Unknown ZPR debug sub-category passed in\n");
      return -1;
    }
    debugZprMem(sub_category, flag);
    return 0;
  }
  if (row->flag) row->flag->store(flag);
  return 0;
}

// An unknown category gives -1 and no EOT line. The memory category needs an int after it; if that
// is -1 or outside 0 to 3, an error is printed, but the EOT line still follows and the result is
// 0.
int debugShow(int category, ...) {
  const debug_show_row_t* row = debugShowTable;
  while (row->category != CC_DEBUG_SHOW_MAX && row->category != category) ++row;
  if (row->category == CC_DEBUG_SHOW_MAX) {
    debugif_printf("Error: Unknown show category passed in\n");
    return -1;
  }
  int result = 0;
  if (category == CC_DEBUG_SHOW_ZPR_MEMORY) {
    va_list args;
    va_start(args, category);
    int sub_category = va_arg(args, int);
    va_end(args);
    if (sub_category == -1) {
      debugif_printf("Error: ZPR show sub-category NOT passed in\n");
    } else if (sub_category > 3 || sub_category < 0) {
      debugif_printf("Error: Unknown ZPR show sub-category passed in\n");
    } else {
      debugShowZprMem(sub_category);
    }
  } else if (category == CC_DEBUG_SHOW_FSMDEF) {
    // This function gets the single word all, without the show and keyword pair of the branch
    // below.
    const char* words[] = {"all"};
    result = run_show(*row, 1, words);
  } else {
    // The words have the form of a typed command: for the register row, argc is 2 and the words
    // are show and register.
    const char* words[] = {"show", row->keyword};
    result = run_show(*row, 2, words);
  }
  debugif_printf("\n<EOT>\n");
  return result;
}

// Ignores the result of each show function and prints one EOT line after the last row, not one per
// row.
void debugShowTech() {
  for (const debug_show_row_t* row = debugShowTable; row->category != CC_DEBUG_SHOW_MAX; ++row) {
    if (!row->show_tech) continue;
    const char* words[] = {"show", row->keyword};
    run_show(*row, 2, words);
  }
  debugif_printf("\n<EOT>\n");
}

// Accepts the zpr-memory category alone and reads an int sub-category after it. The value -1, for
// none given, returns 0 before the EOT line; another value outside 0 and 1 prints an error but
// still reaches that line.
int debugClear(int category, ...) {
  if (category != debugClearTable[0].category) {
    debugif_printf("Error: Unknown show category passed in\n");
    return -1;
  }
  va_list args;
  va_start(args, category);
  int sub_category = va_arg(args, int);
  va_end(args);
  if (sub_category == -1) {
    debugif_printf("Error: ZPR clear sub-category NOT passed in\n");
    return 0;
  }
  if (sub_category > 1 || sub_category < 0) {
    debugif_printf("Error: Unknown ZPR clear sub-category passed in\n");
  } else {
    debugClearZprMem(sub_category);
  }
  debugif_printf("\n<EOT>\n");
  return 0;
}
