#include "sipstack/sipstack/tests/fakes/fake_secure_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "sipstack/common/plat_api.h"

namespace fakesec {
namespace {
std::atomic<int> handshake_state{0};
std::atomic<bool> server_secure{true};
std::atomic<int> connect_count{0};
std::atomic<bool> peer_closed{false};
}  // namespace
void set_handshake_state(int state) { handshake_state = state; }
void set_server_secure(bool secure) { server_secure = secure; }
int connects() { return connect_count; }
void set_peer_closed(bool closed) { peer_closed = closed; }
}  // namespace fakesec

int platSecIsServerSecure() { return fakesec::server_secure ? 0 : 1; }

int platSecSocConnect(const char* server, int port, void*, boolean, int, int, int, const char*, uint16_t* local_port) {
  ++fakesec::connect_count;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, server, &address.sin_addr);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  struct sockaddr_in local = {};
  socklen_t length = sizeof(local);
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&local), &length);
  if (local_port) *local_port = ntohs(local.sin_port);
  return fd;
}

int platSecSockIsConnected(int) { return fakesec::handshake_state; }
int platSecSocSend(int socket, const void* data, size_t length) {
  if (fakesec::peer_closed) return 0;
  return static_cast<int>(send(socket, data, length, MSG_NOSIGNAL));
}
int platSecSocRecv(int socket, void* buffer, size_t size) { return static_cast<int>(recv(socket, buffer, size, 0)); }
int platSecSocClose(int socket) { return close(socket) == 0 ? 0 : 1; }
int platSecSocPending(int) { return 0; }
