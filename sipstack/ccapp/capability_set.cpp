// Capability sets of call states and idle lines.

#include "sipstack/ccapp/capability_set.h"

#include <cstring>
#include <mutex>

#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/common/zpr_debug.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
constexpr int kStates = MAX_CALL_STATES;  // rows 0-23

std::mutex tables_lock;
uint8_t capability_set[kStates][CCAPI_CALL_CAP_MAX];
uint8_t capability_set_BOCQ[kStates][CCAPI_CALL_CAP_MAX];
uint8_t capability_idleset[CCAPI_CALL_CAP_MAX];
uint8_t capability_idlesetBOCQ[CCAPI_CALL_CAP_MAX];
bool initialised = false;

void init_locked() {
  memset(capability_set, 0, sizeof(capability_set));
  memset(capability_idleset, 0, sizeof(capability_idleset));
  auto allow = [](int state, std::initializer_list<int> caps) {
    for (int cap : caps) capability_set[state][cap] = 1;
  };
  allow(OFFHOOK, {CCAPI_CALL_CAP_ENDCALL});
  allow(ONHOOK, {CCAPI_CALL_CAP_NEWCALL});
  for (int state : {RINGOUT, PROCEED, BUSY, REORDER, PRESERVATION}) allow(state, {CCAPI_CALL_CAP_ENDCALL});
  for (int state : {RINGIN, HOLDREVERT, PARKREVERT}) allow(state, {CCAPI_CALL_CAP_ANSWER});
  allow(CONNECTED, {CCAPI_CALL_CAP_ENDCALL, CCAPI_CALL_CAP_HOLD, CCAPI_CALL_CAP_TRANSFER, CCAPI_CALL_CAP_CONFERENCE});
  for (int state : {HOLD, REMHOLD, PARKED}) allow(state, {CCAPI_CALL_CAP_RESUME});
  allow(DIALING,
        {CCAPI_CALL_CAP_ENDCALL, CCAPI_CALL_CAP_DIAL, CCAPI_CALL_CAP_SENDDIGIT, CCAPI_CALL_CAP_BACKSPACE});
  allow(WAITINGFORDIGITS, {CCAPI_CALL_CAP_SENDDIGIT, CCAPI_CALL_CAP_BACKSPACE});
  capability_idleset[CCAPI_CALL_CAP_NEWCALL] = 1;

  // The branch-survivable server: no server-side features, a conference it hosts itself.
  memcpy(capability_set_BOCQ, capability_set, sizeof(capability_set));
  for (auto& row : capability_set_BOCQ) {
    for (int cap : {CCAPI_CALL_CAP_IDIVERT, CCAPI_CALL_CAP_MOBILITY, CCAPI_CALL_CAP_PARK, CCAPI_CALL_CAP_ABBRDIAL,
                    CCAPI_CALL_CAP_CALLBACK, CCAPI_CALL_CAP_WAMB, CCAPI_CALL_CAP_MCID, CCAPI_CALL_CAP_RECORD}) {
      row[cap] = 0;
    }
  }
  for (int cap : {CCAPI_CALL_CAP_ENDCALL, CCAPI_CALL_CAP_IDIVERT, CCAPI_CALL_CAP_HOLD, CCAPI_CALL_CAP_TRANSFER,
                  CCAPI_CALL_CAP_CONFERENCE, CCAPI_CALL_CAP_CNFLIST}) {
    capability_set_BOCQ[CONFERENCE][cap] = 1;
  }
  memset(capability_idlesetBOCQ, 0, sizeof(capability_idlesetBOCQ));
  for (int cap : {CCAPI_CALL_CAP_NEWCALL, CCAPI_CALL_CAP_CALLFWD, CCAPI_CALL_CAP_REDIAL}) {
    capability_idlesetBOCQ[cap] = 1;
  }
  initialised = true;
}

void ensure_initialised() {
  if (!initialised) init_locked();
}

void log_setting(const char* label, boolean value) {
  if (ConfigDebug) {
    buginf("TOVAK-%s: %s: FCP Setting %s capability to [%d]\n", kModule, "capset_set_fcp", label, value ? 1 : 0);
  }
}

// Writes the flag into the cells of the normal sets (-1 stands for the idle set).
void write_cells(std::initializer_list<int> states, int cap, boolean value) {
  std::lock_guard<std::mutex> guard(tables_lock);
  ensure_initialised();
  uint8_t flag = value ? 1 : 0;
  for (int state : states) {
    if (state < 0) {
      capability_idleset[cap] = flag;
    } else {
      capability_set[state][cap] = flag;
    }
  }
}

constexpr int kIdle = -1;

}  // namespace

void capset_init() {
  if (g_CCAppDebug) buginf("TOVAK-%s: %s: FCP Initializing Capabilities to default\n", kModule, "capset_init");
  std::lock_guard<std::mutex> guard(tables_lock);
  init_locked();
}

void capset_get_allowed_features(int mode, int state, uint8_t out[CCAPI_CALL_CAP_MAX]) {
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: BOCQ Mode=[%s]\n", kModule, "capset_get_allowed_features",
           mode == CC_MODE_BOCQ ? "TRUE" : "FALSE");
  }
  std::lock_guard<std::mutex> guard(tables_lock);
  ensure_initialised();
  if (state < 0 || state >= kStates) {
    memset(out, 0, CCAPI_CALL_CAP_MAX);
    return;
  }
  memcpy(out, mode == CC_MODE_BOCQ ? capability_set_BOCQ[state] : capability_set[state], CCAPI_CALL_CAP_MAX);
}

uint8_t* capset_get_idleset(int mode, uint8_t out[CCAPI_CALL_CAP_MAX]) {
  std::lock_guard<std::mutex> guard(tables_lock);
  ensure_initialised();
  memcpy(out, mode == CC_MODE_BOCQ ? capability_idlesetBOCQ : capability_idleset, CCAPI_CALL_CAP_MAX);
  return out;
}

boolean capset_is_feature_enabled(int capability) {
  if (capability < 0 || capability >= CCAPI_CALL_CAP_MAX) return FALSE;
  std::lock_guard<std::mutex> guard(tables_lock);
  ensure_initialised();
  return capability_idleset[capability] != 0;
}

void capset_set_fcp_forwardall(boolean value) {
  log_setting("CALLFWD", value);
  write_cells({kIdle, OFFHOOK}, CCAPI_CALL_CAP_CALLFWD, value);
  std::lock_guard<std::mutex> guard(tables_lock);
  capability_idlesetBOCQ[CCAPI_CALL_CAP_CALLFWD] = value ? 1 : 0;
}

void capset_set_fcp_park(boolean value) {
  log_setting("PARK", value);
  write_cells({CONNECTED}, CCAPI_CALL_CAP_PARK, value);
}

void capset_set_fcp_divert(int fcp_id, boolean value) {
  if (fcp_id == 3) {
    log_setting("DIVERT (Alerting)", value);
    write_cells({RINGIN}, CCAPI_CALL_CAP_IDIVERT, value);
  } else if (fcp_id == 9) {
    log_setting("DIVERT (Connected)", value);
    write_cells({CONNECTED}, CCAPI_CALL_CAP_IDIVERT, value);
  } else {
    err_msg("CFG : %s : Ignoring unexpected fcp index [%d]\n", "capset_set_fcp_divert", fcp_id);
  }
}

void capset_set_fcp_conference_list(boolean value) {
  log_setting("CONFLIST", value);
  write_cells({CONNECTED}, CCAPI_CALL_CAP_CNFLIST, value);
}

void capset_set_fcp_abbrdial(boolean value) {
  log_setting("ABBR-DIAL", value);
  write_cells({kIdle, OFFHOOK, DIALING, WAITINGFORDIGITS}, CCAPI_CALL_CAP_ABBRDIAL, value);
}

void capset_set_fcp_callback(boolean value) {
  log_setting("CALLBACK", value);
  write_cells({kIdle, RINGOUT, BUSY}, CCAPI_CALL_CAP_CALLBACK, value);
}

void capset_set_fcp_redial(boolean value) {
  static const char fname[] = "capset_set_fcp_redial";
  const char* digits = dp_get_gredial_digits();
  if ((!digits || !digits[0]) && value) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Initializing REDIAL capability to [FALSE] until a number is dialed\n", kModule, fname);
    }
    value = FALSE;
  }
  if (ConfigDebug) {
    buginf("TOVAK-%s: %s: FCP Setting REDIAL capability to [%d]\n", kModule, fname, value ? 1 : 0);
    if (value) buginf("TOVAK-%s: %s: ( Current Redial String=[%s] )\n", kModule, fname, digits ? digits : "");
  }
  write_cells({kIdle, OFFHOOK, ONHOOK}, CCAPI_CALL_CAP_REDIAL, value);
  std::lock_guard<std::mutex> guard(tables_lock);
  capability_idlesetBOCQ[CCAPI_CALL_CAP_REDIAL] = value ? 1 : 0;
}

void capset_set_fcp_barge(boolean value) {
  log_setting("BARGE", value);
  write_cells({REMINUSE, REMCONNECTED}, CCAPI_CALL_CAP_BARGE, value);
}

void capset_set_fcp_pickup(boolean value) {
  log_setting("PICKUP", value);
  write_cells({kIdle, OFFHOOK}, CCAPI_CALL_CAP_PICKUP, value);
}

void capset_set_fcp_opickup(boolean value) {
  log_setting("OTHER PICKUP", value);
  write_cells({kIdle, OFFHOOK}, CCAPI_CALL_CAP_OPICKUP, value);
}

void capset_set_fcp_gpickup(boolean value) {
  log_setting("GROUP PICKUP", value);
  write_cells({kIdle, OFFHOOK}, CCAPI_CALL_CAP_GPICKUP, value);
}

void capset_set_fcp_mobility(boolean value) {
  log_setting("MOBILITY", value);
  write_cells({kIdle, CONNECTED}, CCAPI_CALL_CAP_MOBILITY, value);
}

void capset_set_fcp_meetme(boolean value) {
  log_setting("MEETME", value);
  write_cells({kIdle, OFFHOOK}, CCAPI_CALL_CAP_MEETME, value);
}

void capset_set_fcp_wamb(boolean value) {
  log_setting("WAMB", value);
  write_cells({kIdle, CONNECTED}, CCAPI_CALL_CAP_WAMB, value);
}

void capset_set_fcp_mcid(boolean value) {
  log_setting("MCID", value);
  write_cells({CONNECTED}, CCAPI_CALL_CAP_MCID, value);
}
