// The SIP thread's loop and its socket registry.

#include "sipstack/sipstack/sip_platform_task.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/ccinit.h"

namespace {

struct registry_t {
  std::vector<int> read_fds;   // sorted
  std::vector<int> write_fds;  // sorted; kept for symmetry, each cycle builds its own write set
  int nfds = 0;
  int conn_read[MAX_SIP_CONNECTIONS];
  int conn_write[MAX_SIP_CONNECTIONS];
  int listen = -1;
};

registry_t registry;
std::atomic<bool> main_thread_isRunning{false};
zprMsgQueue_t loop_queue = nullptr;
int next_timeout_ms = SIP_SELECT_TIMEOUT_MS;

void set_add(std::vector<int>& set, int fd) {
  auto position = std::lower_bound(set.begin(), set.end(), fd);
  if (position == set.end() || *position != fd) set.insert(position, fd);
}

void set_remove(std::vector<int>& set, int fd) {
  auto position = std::lower_bound(set.begin(), set.end(), fd);
  if (position != set.end() && *position == fd) set.erase(position);
}

bool set_has(const std::vector<int>& set, int fd) { return std::binary_search(set.begin(), set.end(), fd); }

void raise_nfds(int fd) { registry.nfds = std::max(registry.nfds, fd); }

bool is_connection_socket(int fd) {
  for (int slot = 0; slot < MAX_SIP_CONNECTIONS; ++slot) {
    if (registry.conn_read[slot] == fd) return true;
  }
  return false;
}

bool has_queue(const sip_tcp_conn_rec_t& entry) { return entry.send_queue && sll_count(entry.send_queue) > 0; }

// A TLS record whose library holds decrypted bytes: poll would not wake for them.
bool tls_pending(const sip_tcp_conn_rec_t& entry) {
  return entry.fd != -1 && entry.soc_type == SIP_SOC_TYPE_TLS && platSecSocPending(entry.fd) > 0;
}

// A TLS connection whose handshake was still running when data was queued: the queue goes
// out once the handshake completes (poll cannot tell, the security library can).
void check_tls_handshakes() {
  for (int connid = 0; connid < MAX_CONNECTIONS; ++connid) {
    sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
    if (entry.fd == -1 || entry.soc_type != SIP_SOC_TYPE_TLS || entry.state != SOCKET_CONNECT_PENDING) continue;
    if (!has_queue(entry)) continue;
    int status = platSecSockIsConnected(entry.fd);
    if (status == 0) {
      entry.state = SOCKET_CONNECTED;
      sip_tcp_resend(connid);
    } else if (status == 2) {
      err_msg("SIP : %s : TLS socket connect failed %d\n", "sip_platform_task_cycle", entry.fd);
      sipTcpFreeSendQueue(connid);
      sip_tcp_createconnfailed_to_spi(&entry.ipaddr, entry.port, connid);
    }
  }
}

void serve_sockets() {
  std::vector<struct pollfd> fds;
  fds.reserve(1 + 2 * MAX_SIP_CONNECTIONS);
  int listen_index = -1;
  if (registry.listen != -1 && set_has(registry.read_fds, registry.listen)) {
    listen_index = static_cast<int>(fds.size());
    fds.push_back({registry.listen, POLLIN, 0});
  }
  // Sending sockets read for answers at the request's source port: every read socket that is
  // neither the listening socket nor a connection's.
  std::vector<std::pair<int, int>> datagram_index;  // descriptor, index in fds
  for (int fd : registry.read_fds) {
    if (fd == registry.listen || is_connection_socket(fd)) continue;
    datagram_index.emplace_back(fd, static_cast<int>(fds.size()));
    fds.push_back({fd, POLLIN, 0});
  }
  int slot_index[MAX_SIP_CONNECTIONS];
  bool any_tls_pending = false;
  for (int slot = 0; slot < MAX_SIP_CONNECTIONS; ++slot) {
    slot_index[slot] = -1;
    int fd = registry.conn_read[slot];
    if (fd == -1) continue;
    short events = set_has(registry.read_fds, fd) ? POLLIN : 0;
    int connid = sip_tcp_fd_to_connid(registry.conn_write[slot]);
    if (connid != -1) {
      const sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
      // A TLS handshake in progress is watched by check_tls_handshakes, not by poll.
      if (has_queue(entry) && !(entry.soc_type == SIP_SOC_TYPE_TLS && entry.state == SOCKET_CONNECT_PENDING)) {
        events |= POLLOUT;
      }
      if (tls_pending(entry)) any_tls_pending = true;
    }
    if (!events) continue;
    slot_index[slot] = static_cast<int>(fds.size());
    fds.push_back({fd, events, 0});
  }
  int timeout = any_tls_pending ? 0 : next_timeout_ms;
  int ready = poll(fds.data(), fds.size(), timeout);
  if (ready < 0) {
    if (errno == EINTR) return;
    err_msg("%s: Error: zprSelect() failed: errno=%d\n", "sip_platform_task_loop", errno);
    if (SIPTransportUDPListenForSipMessages() != 0) {
      err_msg("sipTransportInit: Warning: device unable to receive SIP messages.\n");
    }
    return;
  }
  if (ready == 0 && !any_tls_pending) return;
  if (listen_index != -1 && (fds[listen_index].revents & (POLLIN | POLLERR)) && sip.taskInited.load()) {
    sip_platform_udp_read_socket(registry.listen);
  }
  for (const auto& [fd, index] : datagram_index) {
    // A read above may have closed it (a datagram that ended the server's connection), and a
    // connection may have taken its number: the stream reader's, not a datagram.
    if (!set_has(registry.read_fds, fd) || is_connection_socket(fd)) continue;
    if (fds[index].revents & POLLNVAL) {
      // Closed without leaving the registry: poll would report it at once in every cycle.
      err_msg("SIP : %s : UDP socket %d closed while registered, no longer read\n", "sip_platform_task_loop", fd);
      set_remove(registry.read_fds, fd);
      continue;
    }
    if ((fds[index].revents & (POLLIN | POLLERR)) && sip.taskInited.load()) sip_platform_udp_read_socket(fd);
  }
  for (int slot = 0; slot < MAX_SIP_CONNECTIONS; ++slot) {
    int fd = registry.conn_read[slot];
    if (fd == -1) continue;
    int connid = sip_tcp_fd_to_connid(fd);
    short revents = slot_index[slot] != -1 ? fds[slot_index[slot]].revents : 0;
    bool readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0 ||
                    (connid != -1 && tls_pending(sip_tcp_conn_tab[connid]));
    if (readable) sip_tcp_read_socket(fd);
    // The read may have purged the record and freed its slot.
    if ((revents & POLLOUT) && registry.conn_write[slot] == fd) {
      int write_connid = sip_tcp_fd_to_connid(fd);
      if (write_connid != -1) sip_tcp_resend(write_connid);
    }
  }
}

int run_batch() {
  int handled = 0;
  while (handled < SIP_MAX_MSGS_PER_CYCLE) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(loop_queue, 0, &header);
    if (!buffer) {
      if (header) zprReleaseSysHeader(header);
      break;
    }
    uint32_t command = header ? header->command : 0;
    void* usr_ptr = header ? header->usr_ptr : nullptr;
    uint16_t length = header ? static_cast<uint16_t>(header->data_len) : 0;
    SIPTaskProcessListEvent(command, buffer, usr_ptr, length);
    if (header) zprReleaseSysHeader(header);
    if (command == SIP_THREAD_UNLOAD) {
      buginf("sip_thread_loop reveive THREAD_UNLOAD\n");
      break;
    }
    ++handled;
  }
  return handled;
}

}  // namespace

void sip_platform_task_set_read_socket(int fd) {
  if (fd == -1) return;
  set_add(registry.read_fds, fd);
  raise_nfds(fd);
}

void sip_platform_task_set_listen_socket(int fd) {
  registry.listen = fd;
  if (fd == -1) return;
  set_add(registry.read_fds, fd);
  raise_nfds(fd);
}

void sip_platform_task_clr_read_socket(int fd) {
  if (fd != -1) set_remove(registry.read_fds, fd);
}

void sip_platform_task_reset_listen_socket(int fd) {
  if (fd != -1) set_remove(registry.read_fds, fd);
  registry.listen = -1;
}

void sip_platform_task_shutdown() { main_thread_isRunning.store(false); }

void sip_tcp_attach_socket(int fd) {
  for (int slot = 0; slot < MAX_SIP_CONNECTIONS; ++slot) {
    if (registry.conn_read[slot] == -1) {
      registry.conn_read[slot] = fd;
      registry.conn_write[slot] = fd;
      set_add(registry.read_fds, fd);
      set_add(registry.write_fds, fd);
      raise_nfds(fd);
      return;
    }
  }
}

void sip_tcp_detach_socket(int fd) {
  if (fd == -1) return;
  for (int slot = 0; slot < MAX_SIP_CONNECTIONS; ++slot) {
    if (registry.conn_read[slot] == fd) registry.conn_read[slot] = -1;
    if (registry.conn_write[slot] == fd) registry.conn_write[slot] = -1;
  }
  set_remove(registry.read_fds, fd);
  set_remove(registry.write_fds, fd);
}

void sip_platform_init() {
  ccsip_register_cancel(FALSE, TRUE);
  ccsip_register_reset_proxy();
  if (PHNGetState() < STATE_IP_CFG) {
    err_msg("SIP : %s : IP Stack Not Initialized.\n", "sip_platform_init");
    return;
  }
  ccsip_add_wlan_classifiers();
  ccsip_register_all_lines();
}

void sip_platform_task_loop_start(zprMsgQueue_t queue) {
  loop_queue = queue;
  // ccInit has stored the queue before starting this thread and reads it meanwhile: writing the
  // same value again would race with that read. A loop started on another queue still makes it
  // the stack's.
  if (sip_msgq != queue) sip_msgq = queue;
  registry.read_fds.clear();
  registry.write_fds.clear();
  registry.nfds = 0;
  registry.listen = -1;
  for (int slot = 0; slot < MAX_SIP_CONNECTIONS; ++slot) {
    registry.conn_read[slot] = -1;
    registry.conn_write[slot] = -1;
  }
  sip.taskInited.store(false);
  SIPTaskInit();
  zprAdjustRelativeThreadPriority(-1);
  next_timeout_ms = SIP_SELECT_TIMEOUT_MS;
  // Tags, Call-IDs, branches and cnonces come from getrandom: nothing to seed.
  main_thread_isRunning.store(true);
}

int sip_platform_task_cycle() {
  serve_sockets();
  check_tls_handshakes();
  int handled = run_batch();
  next_timeout_ms = handled >= SIP_BUSY_BATCH ? 0 : SIP_SELECT_TIMEOUT_MS;
  return handled;
}

int sip_platform_task_next_timeout_ms() { return next_timeout_ms; }

boolean sip_platform_task_running() { return main_thread_isRunning.load(); }

boolean sip_platform_task_is_read_socket(int fd) { return set_has(registry.read_fds, fd); }

int sip_platform_task_read_socket_count() { return static_cast<int>(registry.read_fds.size()); }

int sip_platform_task_listen_socket() { return registry.listen; }

void* sip_platform_task_loop(void* queue) {
  if (!queue) {
    err_msg("%s: Error: invalid input, exiting\n", "sip_platform_task_loop");
    return nullptr;
  }
  sip_platform_task_loop_start(static_cast<zprMsgQueue_t>(queue));
  while (main_thread_isRunning.load()) sip_platform_task_cycle();
  // An unload that overtook the second shutdown phase still releases sockets and timers.
  sip_shutdown();
  return destroy_sip_thread();
}
