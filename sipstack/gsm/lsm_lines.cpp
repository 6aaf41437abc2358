// Line selection and call counts: whether a line can take a call, which line a new call uses,
// the LCB a call takes, and the per-line counts against the maximum number of calls (MNC) and
// the busy trigger (BT).

#include <atomic>
#include <cstring>

#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

constexpr int kMaxInstances = LSM_MAX_CALLS - 1;
constexpr int kLineFeatureDn = 9;

// Written by the GSM task, read by the application task when it creates calls.
std::atomic<int32_t> lsm_call_perline[LSM_MAX_LINES];
std::atomic<uint8_t> lsm_mnc_reached[LSM_MAX_LINES];
std::atomic<uint8_t> lsm_bt_reached[LSM_MAX_LINES];
int32_t mru = 0;

bool valid_count_line(int line) { return line >= 1 && line <= LSM_MAX_LINES; }

void invalid_line(const char* fname, int line) { err_msg("LSM : %s : invalid line (%d)\n", fname, line); }

int32_t line_int(int base, int line) {
  int32_t value = 0;
  config_get_line_value(base, &value, sizeof(value), line);
  return value;
}

bool reached(int line, boolean busy_trigger) {
  if (!valid_count_line(line)) return true;
  return busy_trigger ? lsm_bt_reached[line - 1].load() != 0 : lsm_mnc_reached[line - 1].load() != 0;
}

bool same_name(int a, int b) {
  char first[128] = "";
  char second[128] = "";
  config_get_line_string(CFGID_LINE_Name, first, a, sizeof(first));
  config_get_line_string(CFGID_LINE_Name, second, b, sizeof(second));
  return zpr_strcasecmp(first, second) == 0;
}

void log_counts(const char* fname, int line, int count, int mnc, int bt) {
  if (LSMDebug) {
    buginf("TOVAK-%s: %s: number of calls on line[%d]=%dMaxNumCalls[%d]_reached=%s BusyTrigger[%d]_reached=%s\n",
           "LSM", fname, line, count, mnc, lsm_mnc_reached[line - 1].load() ? "TRUE" : "FALSE", bt,
           lsm_bt_reached[line - 1].load() ? "TRUE" : "FALSE");
  }
}

}  // namespace

void lsm_lines_reset() {
  for (int i = 0; i < LSM_MAX_LINES; ++i) {
    lsm_call_perline[i].store(0);
    lsm_mnc_reached[i].store(0);
    lsm_bt_reached[i].store(0);
  }
}

lsm_lcb_t* lsm_get_free_lcb(uint16_t call_id, uint16_t line, fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "lsm_get_free_lcb";
  if (!sip_config_check_line(line)) {
    invalid_line(fname, line);
    return nullptr;
  }
  if (!lsm_table_ready()) return nullptr;
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    lsm_lcb_t* lcb = &lsm_lcb_table()[i];
    if (lcb->call_id.load() != 0 || lcb->state.load() != LSM_S_IDLE) continue;
    if (++mru < 0) mru = 1;
    lcb->line.store(line);
    lcb->state.store(LSM_S_PENDING);
    lcb->mru = static_cast<uint32_t>(mru);
    lcb->dcb = dcb;
    lcb->vid_mute.store(cc_media_getVideoAutoTxPref() == 0 ? 1 : 0);
    lcb->ui_id.store(call_id);
    lcb->call_id.store(call_id);
    return lcb;
  }
  return nullptr;
}

int lsm_get_used_instances_cnt(int line) {
  static const char fname[] = "lsm_get_used_instances_cnt";
  if (!sip_config_check_line(line)) {
    invalid_line(fname, line);
    return -1;
  }
  int used = 0;
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& lcb = lsm_lcb_table()[i];
    if (lcb.call_id.load() != 0 && lcb.line.load() == line && lcb.state.load() != LSM_S_IDLE) ++used;
  }
  return used;
}

int lsm_get_all_used_instances_cnt() {
  int used = 0;
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& lcb = lsm_lcb_table()[i];
    if (lcb.call_id.load() != 0 && lcb.state.load() != LSM_S_IDLE) ++used;
  }
  return used;
}

int lsm_get_instances_available_cnt(int line, boolean extra_line) {
  static const char fname[] = "lsm_get_instances_available_cnt";
  if (!sip_config_check_line(line)) {
    invalid_line(fname, line);
    return -1;
  }
  const int maximum = extra_line ? kMaxInstances + 1 : kMaxInstances;
  int free_instances = maximum - lsm_get_used_instances_cnt(line);
  if (free_instances > 0) {
    const int all_used = lsm_get_all_used_instances_cnt();
    const int all_free = maximum - all_used;
    if (LSMDebug) {
      buginf("lsm_get_instances_available_cnt: line=%d, expline=%d, free=%d, all_used=%d, all_max=%d, all_free=%d\n",
             line, extra_line ? 1 : 0, free_instances, all_used, maximum, all_free);
    }
    if (all_free < free_instances) free_instances = all_free;
  }
  if (LSMDebug) {
    buginf("lsm_get_instances_available_cnt: line=%d, expline=%d, free_instances=%d\n", line, extra_line ? 1 : 0,
           free_instances);
  }
  return free_instances;
}

int lsm_get_facility_by_line(uint16_t call_id, uint16_t line, boolean expline, fsmdef_dcb_rec_t* dcb) {
  if (lsm_get_instances_available_cnt(line, expline) <= 0) return CC_CAUSE_BUSY;
  if (!lsm_get_free_lcb(call_id, line, dcb)) return CC_CAUSE_NO_RESOURCE;
  return CC_CAUSE_OK;
}

int lsm_get_facility_by_called_number(uint16_t call_id, const char* called_number, uint16_t* line, boolean expline,
                                      fsmdef_dcb_rec_t* dcb) {
  int chosen = sip_config_get_line_by_called_number(1, called_number);
  if (chosen <= 0) return CC_CAUSE_UNASSIGNED_NUM;
  const int second = sip_config_get_line_by_called_number(chosen + 1, called_number);
  if (second > 0 && lsm_get_instances_available_cnt(chosen, expline) < 2) {
    int found = 0;
    for (int candidate = second; candidate > 0 && candidate <= LSM_MAX_LINES;
         candidate = sip_config_get_line_by_called_number(candidate + 1, called_number)) {
      if (lsm_get_instances_available_cnt(candidate, expline) == 2) {
        found = candidate;
        break;
      }
    }
    if (found == 0) return CC_CAUSE_BUSY;
    chosen = found;
  }
  if (line) *line = static_cast<uint16_t>(chosen);
  return lsm_get_facility_by_line(call_id, static_cast<uint16_t>(chosen), expline, dcb);
}

int lsm_is_line_available(int line, boolean busy_trigger) {
  if (!valid_count_line(line)) return 0;
  if (busy_trigger && lsm_bt_reached[line - 1].load()) return 0;
  return lsm_mnc_reached[line - 1].load() ? 0 : 1;
}

int lsm_find_next_available_line(int line, boolean same_dn, boolean busy_trigger) {
  auto fits = [&](int candidate) {
    if (line_int(CFGID_LINE_Feat, candidate) != kLineFeatureDn || reached(candidate, busy_trigger)) return false;
    return !same_dn || same_name(candidate, line);
  };
  for (int candidate = line + 1; candidate <= LSM_MAX_LINES; ++candidate) {
    if (fits(candidate)) return candidate;
  }
  for (int candidate = 1; candidate <= line && candidate <= LSM_MAX_LINES; ++candidate) {
    if (fits(candidate)) return candidate;
  }
  return 0;
}

int lsm_get_available_line(boolean busy_trigger) {
  if (!reached(1, busy_trigger)) return 1;
  return lsm_find_next_available_line(1, FALSE, busy_trigger);
}

int lsm_get_newcall_line(int line) {
  static const char fname[] = "lsm_get_newcall_line";
  if (valid_count_line(line) && !lsm_mnc_reached[line - 1].load()) return line;
  const int32_t rollover = lsm_config_int(CFGID_rollover);
  int next = 0;
  if (rollover == 2) {
    next = lsm_find_next_available_line(line, TRUE, FALSE);
    if (next == 0) next = lsm_find_next_available_line(line, FALSE, FALSE);
  } else if (rollover == 1) {
    next = lsm_find_next_available_line(line, FALSE, FALSE);
  } else if (rollover == 0) {
    if (LSMDebug) notice_msg("TOVAK-%s: %s: NO Rollover, no lines\n", "LSM", fname);
    return 0;
  }
  if (next == 0 && LSMDebug) notice_msg("TOVAK-%s: %s: No lines available\n", "LSM", fname);
  return next;
}

void lsm_increment_call_chn_cnt(int line) {
  static const char fname[] = "lsm_increment_call_chn_cnt";
  if (!valid_count_line(line)) {
    invalid_line(fname, line);
    return;
  }
  const int32_t count = lsm_call_perline[line - 1].fetch_add(1) + 1;
  const int32_t mnc = line_int(CFGID_LINE_MNC, line);
  const int32_t bt = ccsip_preemption_enabled() ? mnc : line_int(CFGID_LINE_BT, line);
  if (count == mnc) {
    lsm_mnc_reached[line - 1].store(1);
    ui_mnc_reached(static_cast<uint16_t>(line), TRUE);
  }
  if (count == bt) lsm_bt_reached[line - 1].store(1);
  log_counts(fname, line, count, mnc, bt);
}

void lsm_decrement_call_chn_cnt(int line) {
  static const char fname[] = "lsm_decrement_call_chn_cnt";
  if (!valid_count_line(line)) {
    invalid_line(fname, line);
    return;
  }
  const int32_t count = lsm_call_perline[line - 1].fetch_sub(1) - 1;
  const int32_t mnc = line_int(CFGID_LINE_MNC, line);
  const int32_t bt = ccsip_preemption_enabled() ? mnc : line_int(CFGID_LINE_BT, line);
  if (count <= mnc - 1) {
    lsm_mnc_reached[line - 1].store(0);
    ui_mnc_reached(static_cast<uint16_t>(line), FALSE);
  }
  if (count + 1 == bt) lsm_bt_reached[line - 1].store(0);
  log_counts(fname, line, count, mnc, bt);
}

int lsm_check_if_ok_to_pickup(int line) {
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& lcb = lsm_lcb_table()[i];
    if (lcb.call_id.load() == 0 || lcb.line.load() != line) continue;
    switch (lcb.state.load()) {
      case LSM_S_PENDING:
      case LSM_S_PROCEED:
      case LSM_S_RINGOUT:
      case LSM_S_CONNECTED: return 0;
      default: break;
    }
  }
  return 1;
}

boolean lsm_is_phone_inactive() {
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& lcb = lsm_lcb_table()[i];
    if (lcb.call_id.load() == 0) continue;
    const int state = lcb.state.load();
    if (state == LSM_S_PENDING || (state >= LSM_S_OFFHOOK && state <= LSM_S_CONNECTED)) return FALSE;
  }
  return TRUE;
}

boolean lsm_is_phone_idle() {
  if (!lsm_table_ready()) {
    if (LSMDebug) buginf("TOVAK-%s: %s: No lsm line cb\n", "LSM", "lsm_is_phone_idle");
    return TRUE;
  }
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& lcb = lsm_lcb_table()[i];
    if (lcb.call_id.load() != 0 && lcb.state.load() != LSM_S_IDLE) return FALSE;
  }
  return TRUE;
}
