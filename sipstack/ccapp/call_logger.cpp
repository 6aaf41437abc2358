// The call logger.

#include "sipstack/ccapp/call_logger.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/conf_roster.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/src-common/config.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
constexpr unsigned char kPhraseEscape = 0x80;
constexpr unsigned char kPhraseEscapeLow = 0x1E;

std::mutex mask_lock;
bool mask_set = false;
std::string missedCallMask;

uint32_t wall_clock() { return static_cast<uint32_t>(time(nullptr)); }
calllogger_clock_fn clock_now = wall_clock;

void set_ref(string_t* slot, string_t value) {
  string_t copy = value ? strlib_copy(value) : strlib_empty();
  if (*slot) strlib_free(*slot);
  *slot = copy;
}

string_t* texts_of(ccapp_call_log_rec_t* log, int index) {
  string_t* texts[] = {&log->localPartyName,       &log->localPartyNumber,     &log->localPartyUri,
                       &log->remotePartyName[0],   &log->remotePartyName[1],   &log->remotePartyNumber[0],
                       &log->remotePartyNumber[1], &log->remotePartyUri[0],    &log->remotePartyUri[1],
                       &log->altPartyNumber[0],    &log->altPartyNumber[1],    &log->huntPilotNumber,
                       &log->huntPilotName};
  return texts[index];
}
constexpr int kTexts = 13;

bool empty(string_t text) { return !text || !text[0]; }

// The second byte of a phrase escape names the phrase; a plain text is never filtered.
int phrase_byte(const char* text) {
  if (!text || !text[0] || !text[1]) return -1;
  auto marker = static_cast<unsigned char>(text[0]);
  if (marker != kPhraseEscape && marker != kPhraseEscapeLow) return -1;
  return static_cast<unsigned char>(text[1]);
}

void log_filtered(const char* fname, const char* text) {
  if (g_CCLogDebug) buginf("TOVAK-%s: %s: Filtering out the partyName=%s\n", kModule, fname, text);
}

bool slot0_matches(const ccapp_call_log_rec_t* log, string_t number, string_t uri) {
  if (empty(log->remotePartyNumber[0]) && empty(log->remotePartyUri[0])) return true;
  if (!empty(log->remotePartyNumber[0]) && !empty(number) &&
      strncmp(log->remotePartyNumber[0], number, strlen(number)) == 0) {
    return true;
  }
  return empty(log->remotePartyNumber[0]) && !empty(log->remotePartyUri[0]) && !empty(uri) &&
         strncmp(log->remotePartyUri[0], uri, strlen(uri)) == 0;
}

struct Party {
  string_t name;
  string_t number;
  string_t uri;
};

void parties_of(const ccapp_session_record_t* session, Party* local, Party* remote) {
  bool incoming = session->type == CC_CALL_TYPE_INCOMING || session->type == CC_CALL_TYPE_FORWARDED;
  Party calling = {session->clg_name, session->clg_number, session->clg_uri};
  Party called = {session->cld_name, session->cld_number, session->cld_uri};
  *local = incoming ? called : calling;
  *remote = incoming ? calling : called;
}

void set_local_once(ccapp_call_log_rec_t* log, const Party& local) {
  if (!empty(log->localPartyNumber) || !empty(log->localPartyUri)) return;
  set_ref(&log->localPartyName, local.name);
  set_ref(&log->localPartyNumber, local.number);
  set_ref(&log->localPartyUri, local.uri);
}

void finish(ccapp_session_record_t* session) {
  ccapp_call_log_rec_t* log = &session->call_log;
  set_ref(&log->huntPilotName, session->hunt_pilot_name);
  set_ref(&log->huntPilotNumber, session->hunt_pilot_number);
  log->callState = session->state;
  calllogger_print_call_log(log);
}

void handle_placed_call(ccapp_session_record_t* session) {
  ccapp_call_log_rec_t* log = &session->call_log;
  Party local;
  Party remote;
  parties_of(session, &local, &remote);
  set_local_once(log, local);
  if (slot0_matches(log, remote.number, remote.uri) && partyInfoPassedTheNameFilter(remote.name) &&
      partyInfoPassedTheNumberFilter(remote.number)) {
    set_ref(&log->remotePartyName[0], remote.name);
    set_ref(&log->remotePartyNumber[0], remote.number);
    set_ref(&log->remotePartyUri[0], remote.uri);
  }
  uint32_t now = clock_now();
  if (session->state == CONNECTED && log->startTime == 0) {
    log->startTime = now;
  } else if (session->state == ONHOOK) {
    if (log->startTime) {
      log->duration = now - log->startTime;
    } else {
      log->startTime = now;
    }
  }
  finish(session);
}

void handle_missed_or_received_call(ccapp_session_record_t* session) {
  ccapp_call_log_rec_t* log = &session->call_log;
  Party local;
  Party remote;
  parties_of(session, &local, &remote);
  set_local_once(log, local);
  if (slot0_matches(log, remote.number, remote.uri)) {
    set_ref(&log->remotePartyNumber[0], remote.number);
    set_ref(&log->remotePartyUri[0], remote.uri);
    set_ref(&log->altPartyNumber[0], session->alt_number);
    if (empty(log->remotePartyName[0])) set_ref(&log->remotePartyName[0], remote.name);
  } else {
    set_ref(&log->remotePartyName[1], remote.name);
    set_ref(&log->remotePartyNumber[1], remote.number);
    set_ref(&log->remotePartyUri[1], remote.uri);
    set_ref(&log->altPartyNumber[1], session->alt_number);
  }
  uint32_t now = clock_now();
  if (session->state == ONHOOK && log->callState == RINGIN) {
    log->startTime = now;
    log->duration = 0;
    log->logDisposition = isMissedCallLoggingEnabled(GET_LINE_ID(CCAPP_HANDLE_OF(session->sessionID)))
                              ? CC_LOGD_MISSED
                              : CC_LOGD_DELETE;
  } else if (session->state == ONHOOK) {
    if (log->startTime) log->duration = now - log->startTime;
  } else if (session->state == RINGIN || session->state == CONNECTED) {
    log->logDisposition = CC_LOGD_RCVD;
    if (session->state == CONNECTED && log->startTime == 0) log->startTime = now;
  }
  finish(session);
}

void handle_intercom_call(ccapp_session_record_t* session) {
  ccapp_call_log_rec_t* log = &session->call_log;
  Party local = {strlib_empty(), strlib_empty(), strlib_empty()};
  Party remote = local;
  if (session->type == CC_CALL_TYPE_INCOMING) {
    local = {session->cld_name, session->cld_number, session->cld_uri};
    remote = {session->clg_name, session->clg_number, session->clg_uri};
    log->logDisposition = CC_LOGD_RCVD;
  } else if (session->type == CC_CALL_TYPE_OUTGOING) {
    local = {session->clg_name, session->clg_number, session->clg_uri};
    remote = {session->cld_name, session->cld_number, session->cld_uri};
    log->logDisposition = CC_LOGD_SENT;
  }
  if (empty(log->remotePartyNumber[0]) && !empty(remote.number)) set_ref(&log->remotePartyNumber[0], remote.number);
  if (empty(log->remotePartyName[0]) && !empty(remote.name)) set_ref(&log->remotePartyName[0], remote.name);
  if (empty(log->remotePartyUri[0]) && !empty(remote.uri)) set_ref(&log->remotePartyUri[0], remote.uri);
  uint32_t now = clock_now();
  if (session->state == WHISPER && log->callState != WHISPER) {
    log->startTime = now;
    set_ref(&log->localPartyName, local.name);
    set_ref(&log->localPartyNumber, local.number);
    set_ref(&log->localPartyUri, local.uri);
    if (g_CCLogDebug) buginf("Intercom start time =%d", static_cast<int>(log->startTime));
  } else if (session->state == ONHOOK) {
    if (log->startTime) log->duration = now - log->startTime;
    if (g_CCLogDebug) buginf("Intercom duration =%d", static_cast<int>(log->duration));
  }
  log->callState = session->state;
}

}  // namespace

void calllogger_set_clock(calllogger_clock_fn clock) { clock_now = clock ? clock : wall_clock; }

void calllogger_init_call_log(ccapp_call_log_rec_t* log) {
  for (int i = 0; i < kTexts; ++i) *texts_of(log, i) = strlib_empty();
  log->logDisposition = CC_LOGD_UNKNWN;
  log->callState = MAX_CALL_STATES;
  log->startTime = 0;
  log->duration = 0;
  conf_roster_init_call_conference(&log->conferenceRoster);
}

void calllogger_copy_call_log(ccapp_call_log_rec_t* destination, const ccapp_call_log_rec_t* source) {
  auto* from = const_cast<ccapp_call_log_rec_t*>(source);
  for (int i = 0; i < kTexts; ++i) {
    string_t value = *texts_of(from, i);
    *texts_of(destination, i) = value ? strlib_copy(value) : strlib_empty();
  }
  destination->logDisposition = source->logDisposition;
  destination->callState = source->callState;
  destination->startTime = source->startTime;
  destination->duration = source->duration;
  conf_roster_copy_call_conference(&destination->conferenceRoster, &source->conferenceRoster);
}

void calllogger_free_call_log(ccapp_call_log_rec_t* log) {
  for (int i = 0; i < kTexts; ++i) {
    string_t* text = texts_of(log, i);
    if (*text) strlib_free(*text);
  }
  conf_roster_free_call_conference(&log->conferenceRoster);
  calllogger_init_call_log(log);
}

void calllogger_update(ccapp_session_record_t* session) {
  static const char fname[] = "calllogger_update";
  ccapp_call_log_rec_t* log = &session->call_log;
  if ((log->logDisposition == CC_LOGD_DELETE || session->privacy == CC_UI_PRIVACY_FULL) && g_CCLogDebug) {
    buginf("TOVAK-%s: %s: call %x is private or not to be logged\n", kModule, fname, session->sessionID);
  }
  if (session->attr == CC_ATTR_ICOM) {
    handle_intercom_call(session);
  } else if (log->logDisposition == CC_LOGD_MISSED || log->logDisposition == CC_LOGD_RCVD ||
             session->type == CC_CALL_TYPE_INCOMING || session->type == CC_CALL_TYPE_FORWARDED) {
    handle_missed_or_received_call(session);
  } else if (log->logDisposition == CC_LOGD_SENT || session->type == CC_CALL_TYPE_OUTGOING) {
    handle_placed_call(session);
  }
}

void calllogger_setPlacedCallInfo(ccapp_session_record_t* session) {
  ccapp_call_log_rec_t* log = &session->call_log;
  if (log->logDisposition == CC_LOGD_RCVD) return;
  set_ref(&log->remotePartyName[0], session->plcd_name);
  set_ref(&log->remotePartyNumber[0], session->plcd_number);
  set_ref(&log->remotePartyUri[0], session->plcd_uri);
  log->logDisposition = CC_LOGD_SENT;
  if (g_CCLogDebug) {
    buginf("updating placed number for session %x to %s:%s", session->sessionID, session->plcd_name,
           session->plcd_number);
  }
}

void calllogger_updateLogDisp(ccapp_session_record_t* session) {
  session->call_log.logDisposition = static_cast<int32_t>(session->log_disp);
}

void calllogger_updateConfRoster(ccapp_session_record_t* session) {
  conf_roster_log_connected_participants(session);
  if (g_CCLogDebug) print_conference_list_participants(&session->call_log.conferenceRoster);
}

void calllogger_setMissedCallLoggingConfig(const char* mask) {
  std::lock_guard<std::mutex> guard(mask_lock);
  mask_set = true;
  missedCallMask = mask ? mask : "";
}

void calllogger_reset_missed_call_mask() {
  std::lock_guard<std::mutex> guard(mask_lock);
  mask_set = false;
  missedCallMask.clear();
}

boolean isMissedCallLoggingEnabled(int line) {
  std::string mask;
  {
    std::lock_guard<std::mutex> guard(mask_lock);
    if (!mask_set) return TRUE;
    mask = missedCallMask;
  }
  int32_t index = 0;
  config_get_line_value(CFGID_LINE_Index, &index, sizeof(index), line);
  if (index <= 0 || static_cast<size_t>(index) > mask.size()) return TRUE;
  return mask[static_cast<size_t>(index) - 1] != '0';
}

void calllogger_print_call_log(const ccapp_call_log_rec_t* log) {
  static const char fname[] = "calllogger_print_call_log";
  if (!g_CCLogDebug || !log) return;
  buginf("TOVAK-CCLOG : %s :Printing Call Log\n", fname);
  buginf("TOVAK-CCLOG : %s :Remote ID %s(%s):%s %s(%s):%s", fname, log->remotePartyName[0], log->remotePartyUri[0],
         log->remotePartyNumber[0], log->remotePartyName[1], log->remotePartyUri[1], log->remotePartyNumber[1]);
  buginf("TOVAK-CCLOG : %s :Local ID %s(%s):%s", fname, log->localPartyName, log->localPartyUri, log->localPartyNumber);
  buginf("TOVAK-CCLOG : %s :Alt ID %s:%s", fname, log->altPartyNumber[0], log->altPartyNumber[1]);
  buginf("TOVAK-CCLOG : %s :HuntPilot %s:%s, startTime %u, duration %u\n", fname, log->huntPilotName,
         log->huntPilotNumber, log->startTime, log->duration);
  buginf("TOVAK-CCLOG : %s :state %d, disp %d\n", fname, log->callState, log->logDisposition);
  buginf("TOVAK-CCLOG : %s :(make sure ccapp debug is enabled to see conf roster)\n", fname);
  print_conference_list_participants(&log->conferenceRoster);
}

boolean partyInfoPassedTheNameFilter(const char* name) {
  int phrase = phrase_byte(name);
  if (phrase == 0x34 || phrase == 0x35) {
    log_filtered("partyInfoPassedTheNameFilter", name);
    return FALSE;
  }
  return TRUE;
}

boolean partyInfoPassedTheNumberFilter(const char* number) {
  switch (phrase_byte(number)) {
    case 0x05:
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x34:
    case 0x5B: log_filtered("partyInfoPassedTheNumberFilter", number); return FALSE;
    default: return TRUE;
  }
}
