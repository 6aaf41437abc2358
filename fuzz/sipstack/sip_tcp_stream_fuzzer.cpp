// TCP reassembly: the bytes of a connection arrive in random segments (the segmentation is
// drawn from the input's first four bytes) and the connection's reader cuts them into
// messages. Every message handed over must be complete, the kept tail must stay within the
// stream limit, and a stream whose framing is lost must be closed, never read further.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/sipstack/sip_tcp_conn.h"

namespace {
int handed_over = 0;
}

void SIPTaskProcessTCPMessage(sip_message_rec_t* message, const struct sockaddr_storage*) {
  if (!message || !message->is_complete || !message->is_stream) __builtin_trap();
  ++handed_over;
  httpish_msg_free(message);
}

// The datagram side of the task is never reached from a TCP stream; defined here so that the
// task's receive unit (and with it the call machine) stays out of this target.
void SIPTaskProcessUDPMessage(void*, uint16_t, const struct sockaddr_storage*) { __builtin_trap(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 200000) return 0;
  uint32_t state = 0;
  memcpy(&state, data, 4);
  state |= 1;
  data += 4;
  size -= 4;

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
  fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
  int big = 1 << 20;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof(big));
  sip_tcp_init_conn_table();
  int connid = sip_tcp_get_free_conn_entry();
  if (connid < 0) __builtin_trap();  // every input leaves the table empty
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  entry.fd = pair[0];
  entry.state = SOCKET_CONNECTED;

  size_t offset = 0;
  bool closed = false;
  while (offset < size && !closed) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    size_t segment = 1 + state % 6000;
    if (segment > size - offset) segment = size - offset;
    if (write(pair[1], data + offset, segment) != static_cast<ssize_t>(segment)) break;
    offset += segment;
    // As the loop does: read only while poll says readable (a read that would block waits
    // in the platform's retries); one read takes at most 4096 bytes.
    for (int round = 0; round < 64 && !closed; ++round) {
      struct pollfd ready = {pair[0], POLLIN, 0};
      if (poll(&ready, 1, 0) != 1) break;
      sip_tcp_read_socket(pair[0]);
      closed = sip_tcp_conn_tab[connid].fd != pair[0];
      if (!closed && sip_tcp_conn_tab[connid].partial_len > SIP_TCP_MAX_MESSAGE) __builtin_trap();
    }
  }
  if (!closed) {
    sip_tcp_purge_entry(connid);  // closes pair[0]
  }
  close(pair[1]);
  return 0;
}
