#pragma once
// A SIP task on the test's own thread: the configuration block, the SIP queue, the manual
// timer clock, and the task loop driven cycle by cycle. Peers are sockets of the test on
// 127.0.0.1.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

// Clears what the test program records in place of the SIP task's neighbours (each program
// that links this harness defines it, empty when it records nothing).
namespace sipfake {
void clear();
}  // namespace sipfake

namespace siptest {

inline void set_int(int id, int value) { config_set_value(prot_cfg_block, id, &value, sizeof(value)); }
inline void set_text(int id, const char* text) { config_set_string(prot_cfg_block, id, text); }

inline uint16_t bound_port(int fd) {
  struct sockaddr_in address = {};
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

inline int udp_socket(uint16_t port = 0) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address));
  return fd;
}

inline int tcp_listener() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address));
  listen(fd, 8);
  return fd;
}

inline uint16_t free_udp_port() {
  int fd = udp_socket();
  uint16_t port = bound_port(fd);
  close(fd);
  return port;
}

inline zpr_ip_addr_t loopback() {
  zpr_ip_addr_t ip = {};
  ip.type = ZPR_IP_ADDR_IPV4;
  ip.u.ip4 = INADDR_LOOPBACK;  // host order, as the stack keeps it
  return ip;
}

/// Receives one datagram (waits up to `ms`); empty on time-out.
inline std::string recv_datagram(int fd, int ms = 2000) {
  struct pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return {};
  char buffer[65536];
  ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

/// Reads what a stream peer has (waits up to `ms` for the first byte).
inline std::string recv_stream(int fd, int ms = 2000) {
  std::string out;
  struct pollfd p = {fd, POLLIN, 0};
  while (poll(&p, 1, out.empty() ? ms : 50) > 0) {
    char buffer[65536];
    ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

class Harness {
 public:
  /// transport: 1 TCP, 2 UDP; peer_port: the call-control server's port on 127.0.0.1.
  explicit Harness(int transport = 2, uint16_t peer_port = 5060, uint16_t local_port = 0) {
    zprPreInit();
    zprTimerUseManualClock(TRUE);
    sipfake::clear();
    sipRelDevAllMessagesClear();  // records of an earlier test in the process
    for (auto& ccb : gGlobInfo.ccbs) ccb.sip_call_id[0] = '\0';
    local_port_ = local_port ? local_port : free_udp_port();
    set_int(CFGID_voipControlPort, local_port_);
    zpr_ip_addr_t me = {};
    me.type = ZPR_IP_ADDR_IPV4;
    me.u.ip4 = htonl(INADDR_LOOPBACK);
    config_set_value(prot_cfg_block, CFGID_myIpAddr, &me, sizeof(me));
    uint8_t mac[6] = {0x00, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    config_set_value(prot_cfg_block, CFGID_myMacAddr, mac, 6);
    uint8_t active[6] = {0x00, 0x1b, 0x2c, 0x3d, 0x4e, 0x60};
    config_set_value(prot_cfg_block, CFGID_myActiveMacAddr, active, 6);
    set_int(CFGID_transportLayerProtocol, transport);
    set_text(CFGID_brixa1_address, "127.0.0.1");
    set_int(CFGID_brixa1_sipPort, peer_port);
    set_int(CFGID_brixa1_isValid, 1);
    set_text(CFGID_LINE_Name, "1001");
    set_text(CFGID_LINE_AuthName, "1001");
    set_text(CFGID_LINE_Passwd, "secret-1001");
    set_text(CFGID_LINE_DisplayName, "Desk 1001");
    set_text(CFGID_LINE_ProxyAddr, "USECORVANE");
    set_int(CFGID_LINE_ProxyPort, peer_port);
    set_int(CFGID_LINE_Feat, 9);
    set_int(CFGID_timerT1, 500);
    set_int(CFGID_timerT2, 4000);
    set_int(CFGID_timerInviteExpires, 180);
    set_int(CFGID_sipRetx, 10);
    set_text(CFGID_deviceName, "SEP001B2C3D4E5F");
    set_text(CFGID_userInfo, "none");
    PHNChangeState(STATE_CONNECTED);
    queue_ = zprCreateMessageQueue("SIPQ");
    sip_platform_task_loop_start(queue_);
  }

  ~Harness() {
    sip_shutdown();
    BRIXA_Active_Standby_Table.active = nullptr;
    BRIXA_Active_Standby_Table.standby = nullptr;
    zprDestroyMessageQueue(queue_);
    sip_msgq = nullptr;
    sipfake::clear();
    zprTimerUseManualClock(FALSE);
  }

  /// Posts TCP_DONE and runs the loop until it is handled.
  void start() {
    void* buffer = zprGetBuffer(4);
    SIPTaskSendMsg(TCP_DONE, buffer, 0, nullptr);
    cycles(2);
  }

  void cycles(int n) {
    for (int i = 0; i < n; ++i) sip_platform_task_cycle();
  }

  /// Runs cycles until the predicate holds (at most `limit` cycles).
  template <typename Predicate>
  bool run_until(Predicate done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      sip_platform_task_cycle();
    }
    return done();
  }

  /// Runs cycles until the predicate holds or `seconds` of real time pass: for real peers that
  /// answer in their own time (a bound for a loaded machine, not a speed check).
  template <typename Predicate>
  bool run_until_within(Predicate done, int seconds = 30) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < give_up) {
      if (done()) return true;
      sip_platform_task_cycle();
    }
    return done();
  }

  /// How many of lines 1..`lines` hold a registration.
  int registered_lines(int lines = 4) {
    int n = 0;
    for (int line = 1; line <= lines; ++line) n += ccb(REG_CCB_START + line - 1)->state == SIP_REG_STATE_REGISTERED;
    return n;
  }

  void ticks(int n) {
    for (int i = 0; i < n; ++i) zprTimerStepTick();
  }

  uint16_t local_port() const { return local_port_; }
  zprMsgQueue_t queue() const { return queue_; }
  sip_ccb_rec_t* ccb(int index) { return &gGlobInfo.ccbs[index]; }

 private:
  ConfigBlock block_;
  zprMsgQueue_t queue_ = nullptr;
  uint16_t local_port_ = 0;
};

}  // namespace siptest
