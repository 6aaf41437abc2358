/*
 * Listens on a loopback UDP port and skips datagrams until one passes for RTP, then gives the SSRC
 * from bytes 8 to 11 of its header.
 */
#include "media/tests/providers/peers/ProviderPeerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peertest {

uint32_t firstSsrc(unsigned short port, int ms) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // 0 doubles as "none yet": an RTP packet whose SSRC is 0 does not end the loop, while a timeout
  // or failed poll does.
  uint32_t ssrc = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    pollfd p{fd, POLLIN, 0};
    unsigned char packet[2048];
    while (ssrc == 0 && poll(&p, 1, ms) == 1) {
      const ssize_t n = recv(fd, packet, sizeof packet, 0);
      // An RTP packet (version 2, not RTCP's payload types 200 to 204).
      if (n >= 12 && (packet[0] >> 6) == 2 && (packet[1] < 200 || packet[1] > 204))
        ssrc = (uint32_t{packet[8]} << 24) | (uint32_t{packet[9]} << 16) | (uint32_t{packet[10]} << 8) | packet[11];
    }
  }
  close(fd);
  return ssrc;
}

}  // namespace peertest
