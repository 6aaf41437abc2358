// No server takes the registrations: the all-failed wait and report, and the cross-cluster
// pass-through that walks the home servers again at growing intervals.

#include <sys/random.h>

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

uint32_t draw_wait() {
  uint32_t word = 0;
  if (getrandom(&word, sizeof(word), 0) != static_cast<ssize_t>(sizeof(word))) word = 0;
  return 120000u + word % 60000u;
}

int cfg(int id) { return static_cast<int>(ccsip_config_int(id)); }
int index_of(const sip_server_rec_t* server) { return server ? static_cast<int>(server->server_index) : UNUSED_PARAM; }

void logout_reset() {
  err_msg("%s: Phone in farl mode,Phone logout via URI!\n", "sip_regmgr_handle_reg_all_fail");
  sip_platform_logout_reset_req();
}

void restart_pass_through_timer() {
  sip_platform_pass_through_timer_start(static_cast<uint32_t>(sip_config_get_keepalive_expires() * retry_times / 6));
}

}  // namespace

uint32_t (*sip_regmgr_all_failed_wait_draw)() = draw_wait;

void sip_regmgr_handle_reg_all_fail() {
  static const char fname[] = "sip_regmgr_handle_reg_all_fail";
  err_msg("%s: All registration attempts failed.\n", fname);
  int farl = cfg(CFGID_farlMode);
  if (!sip_platform_is_phone_idle()) {
    if (farl) logout_reset();
    sip_regmgr_send_status(1, 1);
    return;
  }
  for (int id = PRIMARY_BRIXA; id <= BOCQ_BRIXA; ++id) {
    sip_server_rec_t* record = BRIXA_Config_Table[0][id];
    if (!record || !record->address[0]) continue;
    ui_set_brixa_conn_status(record->address, 0);
    if (record->conn_type == CONN_UDP && record->handle != -1) {
      sip_platform_udp_channel_destroy(record->handle);
      record->handle = -1;
    }
  }
  update_ui_line_reg_state(0, ccsip_get_last_line_button_present(), FALSE);
  if (farl) {
    logout_reset();
    return;
  }
  uint32_t wait = regall_fail_attempt ? sip_regmgr_all_failed_wait_draw() : 100u;
  regall_fail_attempt = true;
  sip_platform_reg_all_fail_timer_start(wait);
  char text[127];
  if (platGetPhraseText(1, text, sizeof(text)) == 0) ui_set_notification(0, 0, text, static_cast<int>(wait / 1000), TRUE, 20);
}

void sip_regmgr_regallfail_timer_callback() {
  err_msg("%s: Registration Failed. Restarting the System now!\n", "sip_regmgr_regallfail_timer_callback");
  sip_regmgr_send_status(1, 1);
}

void sip_regmgr_send_status(int source, int message) {
  if (message == 1) {
    ui_reg_all_failed();
  } else if (SipDebugRegState) {
    buginf("%s: source %d message %d\n", "sip_regmgr_send_status", source, message);
  }
}

int connect_to_brixa(int line, sip_server_rec_t* record) {
  static const char fname[] = "connect_to_brixa";
  zpr_ip_addr_t found = ip_addr_invalid;
  uint16_t port = 0;
  if (line == 0) {
    buginf("FARL: connection check to visiting BRIXA\n");
    char address[MAX_IPADDR_STR_LEN] = "";
    config_get_string(CFGID_visitingRoamdeskIpAddress, address, sizeof(address));
    int configured_port = 0;
    config_get_value(CFGID_visitingRoamdeskPort, &configured_port, sizeof(configured_port));
    port = static_cast<uint16_t>(configured_port ? configured_port : 8080);
    if (!address[0] || zpr_strcasecmp(address, CFG_UNPROVISIONED) == 0) {
      err_msg("%s: (FARL)Invalid visiting ip adress\n", fname);
      return 1;
    }
    if (dnsGetHostByName(address, &found, 100, 1) != 0) {
      err_msg("%s: (FARL)dnsGetHostByName() error,connect to brixa error\n", fname);
      return 1;
    }
  } else {
    if (!record || line > MAX_REG_LINES || line < 0) {
      err_msg("SIP : %s : Args check: DN <%d> out of bounds or brixa_entrt is null.\n", fname, line);
      return 1;
    }
    buginf("FARL: connection check to home BRIXA\n");
    if (record->handle != -1) return 0;
    if (dnsGetHostByName(record->address, &found, 100, 1) != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "dnsGetHostByName() returned error");
      return 1;
    }
    port = record->port;
  }
  zpr_ip_addr_t address = ip_addr_invalid;
  util_ntohl(&address, &found);
  if (!util_check_if_ip_valid(&address) || port == 0) {
    err_msg("%s: (FARL) connect to brixa Error!!\n", fname);
    return 1;
  }
  char dotted[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(dotted, &address);
  buginf("%s: (FARL)Trying to connect server_ipaddr = %s(%d), port = %d\n", fname, dotted, address.type, port);
  sip_tcp_conn_req_rec_t request = {address, port, 0};
  int fd = sip_tcp_create_conn_using_blocking_socket(&request);
  if (fd == -1) {
    err_msg("%s: (FARL) connect to brixa Error!!\n", fname);
    return 1;
  }
  if (record && index_of(record) < MAX_SERVERS) phone_local_tcp_port[index_of(record)] = request.local_port;
  buginf("%s: FARL|Connect to brixa successfully, disconnect it immediately\n", fname);
  int connid = sip_tcp_fd_to_connid(fd);
  if (connid >= 0) sip_tcp_purge_entry(connid);
  return 0;
}

void sip_regmgr_start_pass_through(sip_ccb_rec_t* ccb) {
  static const char fname[] = "sip_regmgr_start_pass_through";
  if (retry_times >= 1 && retry_times <= 3) {
    buginf("%s: (FARL)Pass through timer is started, ignore this time\n", fname);
    return;
  }
  buginf("%s: (FARL)Start to pass through BRIXA list\n", fname);
  retry_times = 1;
  restart_pass_through_timer();
  BRIXA_Failover_Table = nullptr;
  sip_platform_failover_ind(UNUSED_PARAM);
  if (ccb) {
    sip_platform_register_expires_timer_stop(ccb->index);
    sip_stop_ack_timer(ccb);
    sip_platform_msg_timer_stop(ccb->index);
  }
  sip_regmgr_stop_all_fallback_timer();
}

void sip_regmgr_passthrough_timer_callback() {
  err_msg("%s: Pass Through Timer TIMEOUT !!!\n", "sip_regmgr_passthrough_timer_callback");
  sip_pass_through_home_list();
}

void sip_pass_through_home_list() {
  static const char fname[] = "sip_pass_through_home_list";
  int candidate_active = -1;
  int candidate_standby = -1;
  char name[128];
  config_get_line_string(CFGID_LINE_Name, name, 1, sizeof(name));
  for (int id = PRIMARY_BRIXA; id <= BOCQ_BRIXA && candidate_standby < 0; ++id) {
    sip_server_rec_t* record = BRIXA_Config_Table[0][id];
    if (!record || !record->is_valid) continue;
    bool connected = record->handle != -1;
    if (!connected) {
      buginf("%s: BRIXA %d is INVALID_SOCKET\n", fname, id);
      connected = connect_to_brixa(1, record) == 0 && sip_regmgr_brixa_get_conn(1, record) != nullptr;
    }
    bool taken = false;
    if (connected) {
      sip_regmgr_create_fallback_ccb(id, 1);
      sip_ccb_rec_t* fallback = nullptr;
      if (sip_regmgr_find_fallback_ccb_by_brixaid(id, &fallback) && fallback) {
        taken = ccsip_register_send_fresh(fallback, 0) != FALSE;
      } else {
        err_msg("%s: find fallback ccb for brixa: %d error!\n", fname, id);
      }
    }
    if (!taken) {
      buginf("%s: The %d times retry BRIXA %d can't be connected!!!\n", fname, retry_times, id);
      continue;
    }
    if (candidate_active < 0) {
      candidate_active = id;
      buginf("%s: important !!!, new active brixa id: %d\n", fname, id);
    } else {
      candidate_standby = id;
      buginf("%s: important !!!, new standby brixa id: %d\n", fname, id);
    }
  }
  ++retry_times;
  if (candidate_active < 0) {
    if (retry_times < 4) {
      buginf("%s: Start pass through timer\n", fname);
      restart_pass_through_timer();
      return;
    }
    err_msg("%s: All BRIXAs are not available, after tried %d times\n", fname, retry_times);
    retry_times = 0;
    sip_regmgr_free_fallback_ccb_list();
    sip_reg_all_failed = true;
    sip_regmgr_handle_reg_all_fail();
    return;
  }
  buginf("%s: Active BRIXA/BOCQ found!!! Round:%d\n", fname, retry_times);
  if (candidate_standby < 0) {
    buginf("%s: No standby BRIXA/BOCQ found!!! Round:%d\n", fname, retry_times);
    ccsip_register_set_register_state(SIP_REG_NO_STANDBY);
    sip_ccb_rec_t* backup = &gGlobInfo.ccbs[REG_BACKUP_CCB];
    ccsip_register_cleanup(backup, FALSE);
    sip_regmgr_clean_standby_ccb(backup);
  }
  if (candidate_active == BOCQ_BRIXA) {
    buginf("%s: Only BOCQ found as Active!!!Round:%d, Try Again!!\n", fname, retry_times);
    if (retry_times < 4) {
      restart_pass_through_timer();
    } else {
      retry_times = 0;
      sip_platform_logout_reset_req();
    }
    return;
  }
  buginf("%s: Active BRIXA found!!! Round:%d, id=%d\n", fname, retry_times, candidate_active);
  sip_ccb_rec_t* fallback = nullptr;
  sip_regmgr_find_fallback_ccb_by_brixaid(candidate_active, &fallback);
  BRIXA_Fallback_Table = BRIXA_Config_Table[0][candidate_active];
  fallback_rsp_completed = false;
  token_ccb = fallback;
  if (fallback) sip_reg_sm_change_state(fallback, SIP_REG_STATE_TOKEN_WAIT);
  sip_platform_fallback_ind(candidate_active);
  retry_times = 0;
  sip_platform_set_brixa_status();
  if (candidate_standby >= 0) {
    buginf("%s: Start the standby BRIXA with brixa_id %d\n", fname, candidate_standby);
    sip_regmgr_setup_new_standby_ccb(candidate_standby);
    sip_ccb_rec_t* standby_fallback = nullptr;
    if (sip_regmgr_find_fallback_ccb_by_brixaid(candidate_standby, &standby_fallback) && standby_fallback) {
      sip_regmgr_free_fallback_ccb(standby_fallback);
    }
  }
  buginf("%s: Restart all fallback timers\n", fname);
  sip_regmgr_start_all_fallback_timer();
  prime_line_registered_first = false;
}
