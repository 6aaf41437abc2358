#include "softphonewrapper/tests/fakes/fake_sec_ssl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "security/sec_ssl.h"
#include "security/sec_trust_list.h"

namespace fakessl {
namespace {
struct State {
  std::vector<int> states{SEC_SSL_CONNECTED};
  size_t next = 0;
  bool failConnect = false;
  int descriptor = 0;
  bool sendScripted = false;
  int sendResult = 0, sendErrno = 0, receiveResult = 0, receiveErrno = 0;
  int serverSecure = 1;
  int connects = 0, polls = 0, closes = 0, badCloses = 0, lastType = -100, serverType = -1;
  int listener = -1;
  std::vector<std::unique_ptr<SecSSLConnectionHandle>> handles;
};
State& state() {
  static State s;
  return s;
}

int listener() {
  State& s = state();
  if (s.listener >= 0) return s.listener;
  s.listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s.listener, reinterpret_cast<struct sockaddr*>(&address), sizeof(address));
  listen(s.listener, 64);
  return s.listener;
}

void release(SecSSLConnectionHandle* handle) {
  if (handle->socket >= 0) close(handle->socket);
  handle->socket = -1;
  handle->magic = 0;
}
}  // namespace

void reset() {
  State& s = state();
  for (auto& handle : s.handles)
    if (handle->magic == SEC_SSL_HANDLE_MAGIC) release(handle.get());
  int keep = s.listener;
  s = State();
  s.listener = keep;
}
void script_states(const std::vector<int>& states) {
  state().states = states;
  state().next = 0;
}
void fail_connect(bool fail) { state().failConnect = fail; }
void force_descriptor(int descriptor) { state().descriptor = descriptor; }
void set_send(int result, int error) {
  state().sendScripted = true;
  state().sendResult = result;
  state().sendErrno = error;
}
void set_receive(int result, int error) {
  state().receiveResult = result;
  state().receiveErrno = error;
}
void set_server_secure(int answer) { state().serverSecure = answer; }
int connects() { return state().connects; }
int polls() { return state().polls; }
int closes() { return state().closes; }
int bad_closes() { return state().badCloses; }
int last_type() { return state().lastType; }
int server_type_asked() { return state().serverType; }

}  // namespace fakessl

using fakessl::state;

SecSSLConnectionHandle* secSSLConnect(const char* host, int port, int type, int) {
  ++state().connects;
  state().lastType = type;
  if (state().failConnect || type < 0) return nullptr;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  socklen_t length = sizeof(address);
  getsockname(fakessl::listener(), reinterpret_cast<struct sockaddr*>(&address), &length);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return nullptr;
  }
  auto handle = std::make_unique<SecSSLConnectionHandle>();
  handle->magic = SEC_SSL_HANDLE_MAGIC;
  handle->connectionType = type;
  handle->socket = fd;
  handle->handshakeState = -1;
  state().handles.push_back(std::move(handle));
  return state().handles.back().get();
}

int secSSLIsConnected(SecSSLConnectionHandle* handle) {
  ++state().polls;
  if (handle == nullptr || handle->magic != SEC_SSL_HANDLE_MAGIC) return SEC_SSL_FAILED;
  auto& s = state();
  int answer = s.states[s.next < s.states.size() ? s.next : s.states.size() - 1];
  if (s.next < s.states.size()) ++s.next;
  if (answer == SEC_SSL_FAILED) fakessl::release(handle);  // as the library does
  return answer;
}

int secSSLSend(SecSSLConnectionHandle*, const void*, int length) {
  errno = state().sendErrno;
  return state().sendScripted ? state().sendResult : length;
}

int secSSLReceive(SecSSLConnectionHandle*, void*, int) {
  errno = state().receiveErrno;
  return state().receiveResult;
}

int secSSLCloseConnection(SecSSLConnectionHandle* handle) {
  if (handle == nullptr || handle->magic != SEC_SSL_HANDLE_MAGIC) {
    ++state().badCloses;
    return -1;
  }
  ++state().closes;
  fakessl::release(handle);
  return 0;
}

SSL* secSSLGetSession(SecSSLConnectionHandle*) { return nullptr; }

int secSSLGetSocketDesc(SecSSLConnectionHandle* handle) {
  if (handle == nullptr || handle->magic != SEC_SSL_HANDLE_MAGIC) return -1;
  return state().descriptor ? state().descriptor : handle->socket;
}

int secIsServerSecure(int type) {
  state().serverType = type;
  return state().serverSecure;
}
