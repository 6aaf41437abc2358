// Starting and stopping the registrations of all lines, and the registration's commands.

#include <cstring>
#include <ctime>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

int cfg(int id) { return static_cast<int>(ccsip_config_int(id)); }

sip_ccb_rec_t* reg_ccb(int index) { return &gGlobInfo.ccbs[index]; }

// A negative result means the message was not posted, so nothing would ever move this ccb on; it
// is cleaned up at once instead. The restart flag is TRUE for registrations and FALSE for
// cancellations throughout this code.
void post_or_cleanup(uint32_t command, sip_ccb_rec_t* ccb, boolean restart) {
  if (ccsip_register_send_msg(command, ccb->index) < 0) ccsip_register_cleanup(ccb, restart);
}

int last_line() { return ccsip_get_last_line_button_present(); }

}  // namespace

// Empties the stored proxy names so that stale ones are neither shown nor reused. Unconfigured
// lines are skipped, but the backup ccb is emptied in any case.
void ccsip_register_reset_proxy() {
  int last = last_line();
  for (int line = 1; line <= last; ++line) {
    if (sip_config_check_line(line)) reg_ccb(REG_CCB_START + line - 1)->proxy_name[0] = '\0';
  }
  reg_ccb(REG_BACKUP_CCB)->proxy_name[0] = '\0';
}

void ccsip_register_all_lines() {
  static const char fname[] = "ccsip_register_all_lines";
  sendStoredSIPAlarm();
  int last = last_line();
  if (cfg(CFGID_registerWithProxy) == 0) {
    if (SipDebugRegState) buginf("TOVAK-REG: LINE %d/%d: %-35s: registration disabled\n", 0, 0, fname);
    for (int line = 1; line <= last; ++line) {
      if (sip_config_check_line(line)) ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
    }
    ccsip_register_reset_proxy();
    return;
  }
  if (ccsip_register_get_register_state() == SIP_REG_REGISTERED) {
    if (SipDebugRegState) buginf("TOVAK-REG: %s: lines already registered\n", fname);
    return;
  }
  char auto_registration[10] = "";
  char auto_name[128] = "";
  char name[128] = "";
  config_get_string(CFGID_autoRegistration, auto_registration, sizeof(auto_registration));
  config_get_string(CFGID_autoRegistrationName, auto_name, sizeof(auto_name));
  config_get_line_string(CFGID_LINE_Name, name, 1, sizeof(name));
  if (strcmp(auto_registration, "disabled") == 0 && strcmp(name, auto_name) == 0) {
    if (SipDebugRegState) buginf("TOVAK-REG: %s: auto_reg disabled\n", fname);
    sip_regmgr_free_fallback_ccb_list();
    sip_reg_all_failed = true;
    sip_regmgr_handle_reg_all_fail();
    return;
  }
  ccsip_register_reset_proxy();
  ccsip_register_set_register_state(SIP_REG_REGISTERING);

  sip_ccb_rec_t* backup = reg_ccb(REG_BACKUP_CCB);
  sip_sm_call_cleanup(backup);
  // Outside CC_CONFIG_BRIXA the backup is a plain address kept in the ccb, and without a valid one
  // no backup request goes out. With BRIXA the standby entry of the server table is used instead,
  // which may be null.
  if (backup->cc_type != CC_CONFIG_BRIXA) {
    if (util_check_if_ip_valid(&backup->dest_sip_addr)) {
      backup->reg_addr = backup->dest_sip_addr;
      backup->reg_port = static_cast<uint16_t>(backup->dest_sip_port);
      backup->send_reason_header = FALSE;
      post_or_cleanup(SIP_REG_REQ, backup, TRUE);
    } else if (SipDebugRegState) {
      buginf("TOVAK-%s: %d/%d, %s: %d: Backup Proxy not configured\n", "SIP_REG", 1, REG_BACKUP_CCB, fname,
             REG_BACKUP_CCB);
    }
  } else if (BRIXA_Active_Standby_Table.standby) {
    sip_regmgr_setup_new_standby_ccb(static_cast<int>(BRIXA_Active_Standby_Table.standby->server_index));
  } else {
    err_msg("TOVAK-%s: %s: ERROR: Standby brixa entry is NULL\n", "SIP_REG", fname);
  }

  int end = REG_CCB_START - 1 + last;
  for (int index = REG_CCB_START; index <= end; ++index) {
    int line = index - (REG_CCB_START - 1);
    sip_ccb_rec_t* ccb = reg_ccb(index);
    if (!sip_config_check_line(line)) {
      if (line == 1) {
        registration_failure_reason = SIP_REG_FAILURE_PRIMARY_LINE_NOT_CONFIGURED;
        notice_msg("TOVAK-REG: %s: SIP_REG_FAILURE_PRIMARY_LINE_NOT_CONFIGURED_ON_ZPX\n", fname);
      }
      continue;
    }
    g_disable_mass_reg_debug_print = index != REG_CCB_START && index != end;
    sip_sm_call_cleanup(ccb);
    sipTransportGetPrimServerAddress(line, ccb->proxy_name);
    ccb->reg_addr = ccb->dest_sip_addr;
    ccb->reg_port = static_cast<uint16_t>(ccb->dest_sip_port);
    ccb->send_reason_header = index == REG_CCB_START;
    if (index == REG_CCB_START && ccsip_get_bulk_reg_status() != BULK_REG_DISABLED) {
      // Line 1's REGISTER is the bulk REGISTER for every line.
      ui_update_registration_state_all_lines(FALSE);
      post_or_cleanup(SIP_REG_REQ, ccb, TRUE);
      sip_bulk_reg_info.register_remaining_lines = 1;
      break;
    }
    ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
    post_or_cleanup(SIP_REG_REQ, ccb, TRUE);
  }
  g_disable_mass_reg_debug_print = false;
  sip_platform_cc_mode_notify();
}

// With unregister set, the server is told through SIP_REG_CANCEL and the state stays
// SIP_REG_UNREGISTERING when this returns. Without it, the ccbs are only cleaned up locally and
// the state goes straight to SIP_REG_IDLE, which is what a commit uses before starting afresh.
// Nothing happens when the state is already idle.
void ccsip_register_cancel(boolean unregister, boolean include_backup) {
  if (ccsip_register_get_register_state() == SIP_REG_IDLE) return;
  ccsip_register_set_register_state(SIP_REG_UNREGISTERING);
  int n = last_line();
  ui_set_sip_registration_state(static_cast<uint16_t>(n + 1), FALSE);
  int status = ccsip_get_bulk_reg_status();
  for (int index = REG_CCB_START; index < REG_CCB_START + n; ++index) {
    int line = index - (REG_CCB_START - 1);
    if (!sip_config_check_line(line)) continue;
    sip_ccb_rec_t* ccb = reg_ccb(index);
    ui_set_sip_registration_state(static_cast<uint16_t>(line), FALSE);
    sip_dm_subscribe_shared_line(line, FALSE);
    // Both timers stop before the cancel or cleanup, so that an old expiry cannot fire for a
    // registration that is being ended.
    sip_platform_register_expires_timer_stop(index);
    sip_stop_ack_timer(ccb);
    if (unregister) {
      if (index == REG_CCB_START) ccb->send_reason_header = 1;
      // A bulk registration is de-registered through line 1 alone.
      if ((status != BULK_REG_INITIATED && status != BULK_REG_SUCCESS) || index == REG_CCB_START) {
        post_or_cleanup(SIP_REG_CANCEL, ccb, FALSE);
      }
    } else {
      sip_sm_call_cleanup(ccb);
      ccb->registered = 0;
    }
  }
  if (!unregister) ccsip_register_set_register_state(SIP_REG_IDLE);
  if (include_backup) {
    sip_ccb_rec_t* backup = reg_ccb(REG_BACKUP_CCB);
    sip_platform_register_expires_timer_stop(REG_BACKUP_CCB);
    sip_stop_ack_timer(backup);
    if (unregister) post_or_cleanup(SIP_REG_CANCEL, backup, FALSE);
    else sip_sm_call_cleanup(backup);
  }
}

// Acts only on a difference between the setting and the state. A setting of 1 while not registered
// first drops leftovers locally, backup included, and then starts every line; a setting of 0 while
// not idle de-registers at the server.
void ccsip_register_commit() {
  int value = cfg(CFGID_registerWithProxy);
  if (value == 1) {
    if (ccsip_register_get_register_state() != SIP_REG_REGISTERED) {
      ccsip_register_cancel(FALSE, TRUE);
      ccsip_register_all_lines();
    } else if (SipDebugRegState) {
      buginf("TOVAK-REG: lines already registered.\n");
    }
  } else if (value == 0) {
    if (ccsip_register_get_register_state() != SIP_REG_IDLE) ccsip_register_cancel(TRUE, TRUE);
    else if (SipDebugRegState) buginf("TOVAK-REG: lines already unregistered.\n");
  } else {
    err_msg("TOVAK-%s: %s: Error: invalid register_get= %d\n", "SIP_REG", "ccsip_register_commit", value);
  }
}

// Moves the backup registration to another address: reg_addr holds the address registered so far
// and dest_sip_addr the wanted one. The cancel must come before reg_addr is overwritten, since it
// concerns the old address. If the new address is not valid, the backup simply stays unregistered.
void ccsip_backup_register_commit() {
  sip_ccb_rec_t* ccb = reg_ccb(REG_BACKUP_CCB);
  if (util_check_if_ip_valid(&ccb->reg_addr)) {
    if (SipDebugRegState) buginf("TOVAK-REG: %s: cancelling registration\n", "ccsip_backup_register_commit");
    post_or_cleanup(SIP_REG_CANCEL, ccb, FALSE);
  }
  sip_sm_call_cleanup(ccb);
  if (util_check_if_ip_valid(&ccb->dest_sip_addr)) {
    ccb->reg_addr = ccb->dest_sip_addr;
    ccb->reg_port = static_cast<uint16_t>(ccb->dest_sip_port);
    post_or_cleanup(SIP_REG_REQ, ccb, TRUE);
  }
}

int ccsip_readvertise_device_capability() {
  refresh_reg_msg = true;
  return ccsip_register_send_msg(SIP_REG_REQ, REG_CCB_START);
}

void ccsip_register_clear_all_logs() {}

int show_register_cmd(int argc, const char** argv) {
  if (argc == 2 && argv && argv[1] && argv[1][0] == '?') {
    debugif_printf("sh reg\n");
    return 0;
  }
  bool enabled = cfg(CFGID_registerWithProxy) == 1;
  debugif_printf("\nLINE REGISTRATION TABLE\nProxy Registration: %s", enabled ? "ENABLED" : "DISABLED");
  debugif_printf(", state: %s\n", ccsip_register_state_name(ccsip_register_get_register_state()));
  debugif_printf("line  APR  state          timer       expires     proxy:port\n");
  debugif_printf("----  ---  -------------  ----------  ----------  ----------------------------\n");
  uint32_t now = static_cast<uint32_t>(time(nullptr));
  for (int index = REG_CCB_START; index <= REG_BACKUP_CCB; ++index) {
    const sip_ccb_rec_t* ccb = reg_ccb(index);
    int line = index - (REG_CCB_START - 1);
    if (index == REG_BACKUP_CCB) debugif_printf("1-BU");
    else debugif_printf("%-4d", line);
    bool configured = index == REG_BACKUP_CCB || sip_config_check_line(line);
    if (!configured) {
      debugif_printf("  %-3s  %-13s  %-10d  %-10d  %s:%d\n", "...", "NONE", 0, 0, "undefined", 0);
      continue;
    }
    char apr[4] = "...";
    if (enabled) {
      apr[1] = '1';
      // The first mark is 1 with an authorization answer at hand, x when a challenge code is
      // stored without an answer, and a dot when neither exists. All three marks stay dots while
      // registration is disabled.
      apr[0] = ccb->authorization ? '1' : ccb->auth_code ? 'x' : '.';
      apr[2] = ccb->registered ? '1' : 'x';
    }
    long remaining = 0;
    if (enabled && ccb->reg_time) {
      // The time left counts from reg_time: with reg_time 1000, an expiry of 120 and the clock at
      // 1030, 90 seconds remain. At 1130 the sum is -10 and is shown as 0. A result above
      // reg_expires is also shown as 0, which covers a clock that was set back.
      long period = ccb->state == SIP_REG_STATE_REGISTERING ? 32 : static_cast<long>(ccb->reg_expires);
      remaining = period + static_cast<long>(ccb->reg_time) - static_cast<long>(now);
      if (remaining < 0 || remaining > static_cast<long>(ccb->reg_expires)) remaining = 0;
    }
    debugif_printf("  %-3s  %-13s  %-10d  %-10d  %s:%d\n", apr, ccsip_register_reg_state_name(ccb->state),
                   static_cast<int>(remaining), static_cast<int>(ccb->reg_expires),
                   ccb->proxy_name[0] ? ccb->proxy_name : "undefined", ccb->reg_port);
  }
  debugif_printf("\nNote: APR is Authenticated, Provisioned, Registered\n");
  return 0;
}

int ccsip_register_cmd(int argc, const char** argv) {
  if (argc < 2 || !argv) {
    debugif_printf("reg [option] [line]\n    options = 0: unregister\n              1: register\n"
                   "    line    = 1 through 6\n            = backup (line 1 to backup proxy)\n");
    return 0;
  }
  if (strcmp(argv[1], "bulk") == 0) {
    if (argc == 3) ccsip_set_bulk_reg_status(atoi(argv[2]));
    else if (argc == 5) bulk_reg_test(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    return 0;
  }
  if (strcmp(argv[1], "line") == 0 && argc >= 4) {
    uint32_t command = atoi(argv[2]) ? SIP_REG_REQ : SIP_REG_CANCEL;
    int index = strcmp(argv[3], "backup") == 0 ? REG_BACKUP_CCB : REG_CCB_START - 1 + atoi(argv[3]);
    // atoi gives 0 for text that is no number, which lands one below REG_CCB_START and is refused
    // here, before the index reaches the ccb array.
    if (index < REG_CCB_START || index > REG_BACKUP_CCB) return 0;
    if (index == REG_CCB_START && ccsip_get_bulk_reg_status() != BULK_REG_DISABLED) {
      debugif_printf("Line Registration disabled.Using the primary line to bulk register\n");
    }
    post_or_cleanup(command, reg_ccb(index), command == SIP_REG_REQ);
  }
  return 0;
}
