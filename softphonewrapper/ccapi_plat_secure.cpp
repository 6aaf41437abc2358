// Secure signalling connections over the security library's TLS.

#include "softphonewrapper/ccapi_plat_secure.h"

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "security/sec_trust_list.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_thread.h"
#include "softphonewrapper/ccapi_plat_shared.h"

namespace {

std::mutex tableMutex;
// The table does not own the handles: erasing an entry closes nothing, and closing a connection
// does not erase its entry. Code that ends a connection has to do both.
std::map<int, SecSSLConnectionHandle*> socketToSecSSLConnectionMap;

// Atomic because eccSecSetConnectWait may change the wait while another thread is in establish.
std::atomic<int> waitRounds{20};
std::atomic<int> waitIntervalMs{500};

// The stack's secure connection type and mode as the security library's connection type.
int libraryConnectionType(int secureConnectionType, int connectionMode) {
  switch (secureConnectionType) {
    case 1:
      return connectionMode == 0 ? SEC_CONN_CALL_AGENT_AUTH : SEC_CONN_CALL_AGENT_ENCR;
    case 2:
      return SEC_CONN_BOCQ;
    default:
      TOVAK_LOG(NUVLogLevel_Error, "plat_secure_connection_type: %d has no equivalent secConnectionType!",
                secureConnectionType);
      return -1;
  }
}

// Erases the entry only if it still belongs to this handle. Once a connection is closed, the
// system may give its descriptor to a new one: if 12 has meanwhile been recorded for another
// handle, a late call for the old handle must leave that entry alone.
void forget(int socket, SecSSLConnectionHandle* handle) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto found = socketToSecSSLConnectionMap.find(socket);
  if (found != socketToSecSSLConnectionMap.end() && found->second == handle) socketToSecSSLConnectionMap.erase(found);
}

// Records the connection under its descriptor; false (logged) when it has none.
bool storeSSLConnectionInfo(SecSSLConnectionHandle* handle) {
  // Asked before the lock is taken, so that the mutex is not held across a call into the library.
  const int socket = secSSLGetSocketDesc(handle);
  if (socket < 0) {
    TOVAK_LOG(NUVLogLevel_Error, "Failed to store SecSSLConnectionHandle in internal storage.!");
    return false;
  }
  std::lock_guard<std::mutex> lock(tableMutex);
  if (socketToSecSSLConnectionMap.count(socket) != 0) {
    TOVAK_LOG(NUVLogLevel_Warning, "Unexpectedly found an existing entry for socket in internal storage.!");
  }
  TOVAK_LOG(NUVLogLevel_Debug, "Adding pair<sock=%d, SecSSLConnectionHandle=%p) to socketToSecSSLConnectionMap",
            socket, static_cast<void*>(handle));
  // Assignment replaces an entry left under this number, whereas insert would keep the old handle
  // and later lookups would reach the wrong connection.
  socketToSecSSLConnectionMap[socket] = handle;
  return true;
}

// The local port of a connected socket, in host order; false when it cannot be read.
bool getLocalPortUsedByConnectedSocket(int socket, uint16_t* port) {
  struct sockaddr_in local;
  std::memset(&local, 0, sizeof(local));
  socklen_t length = sizeof(local);  // a 16-byte IPv4 address
  // The family is checked before the port is read, because sin_port has its meaning only in an
  // IPv4 address. A socket of another family gives false, and establish then gives up the
  // connection.
  if (zprGetSockName(socket, reinterpret_cast<struct sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
    return false;
  *port = ntohs(local.sin_port);
  return true;
}

// Set-up once the arguments are valid (steps 3 to 8): the descriptor or -1.
int establish(boolean blocking, const char* server, int port, int type, uint16_t* localPort) {
  // From here on this function is responsible for the handle: each failing path below closes it,
  // except after SEC_SSL_FAILED, when the library has already released it.
  SecSSLConnectionHandle* handle = secSSLConnect(server, port, type, 0);
  if (handle == nullptr) {
    TOVAK_LOG(NUVLogLevel_Error, "secSSLConnect(remoteIP=%s, port=%d) returned NULL.", server, port);
    return -1;
  }
  // Without blocking, the connection is taken as connected just to pass the two state checks
  // below. The handshake may still be running; the caller learns its outcome from
  // platSecSockIsConnected.
  int state = SEC_SSL_CONNECTED;
  if (blocking) {
    state = SEC_SSL_IN_PROGRESS;
    // Read once, so a change during the wait does not alter the number of rounds; the interval is
    // read anew in each round.
    const int rounds = waitRounds.load();
    for (int poll = 0; poll < rounds && state == SEC_SSL_IN_PROGRESS; ++poll) {
      TOVAK_LOG(NUVLogLevel_Debug, "Waiting on Secure Connection to be fully connected: %d", poll);
      // Sleeps before asking, so even a quick handshake costs a blocking caller one full interval,
      // 500 ms by default. The loop ends with the first answer other than in progress.
      zprSleep(static_cast<uint32_t>(waitIntervalMs.load()));
      state = secSSLIsConnected(handle);
    }
  } else {
    TOVAK_LOG(NUVLogLevel_Debug, "Not waiting on secure connection to be fully connected, or we.");
  }
  // Reached only when the rounds ran out. The handshake is still alive in the library, so the
  // handle must be closed here.
  if (state == SEC_SSL_IN_PROGRESS) {
    TOVAK_LOG(NUVLogLevel_Error,
              "Secure Connection still SEC_SSL_IN_PROGRESS after timeout period expired! Closing and returnng "
              "INVALID_SOCKET.");
    secSSLCloseConnection(handle);
    return -1;
  }
  if (state != SEC_SSL_CONNECTED) {
    TOVAK_LOG(NUVLogLevel_Error,
              "Secure Connection failed to enter SEC_SSL_CONNECTED before timeout period expired! Closing and "
              "returnng INVALID_SOCKET.");
    // A failed handshake has already closed and released the connection in the library;
    // closing it again would touch freed memory.
    if (state != SEC_SSL_FAILED) secSSLCloseConnection(handle);
    return -1;
  }
  if (!storeSSLConnectionInfo(handle)) {
    TOVAK_LOG(NUVLogLevel_Error, "storeSSLConnectionInfo() failed!");
    secSSLCloseConnection(handle);
    return -1;
  }
  const int socket = secSSLGetSocketDesc(handle);
  if (socket == -1) {
    TOVAK_LOG(NUVLogLevel_Error, "secSSLGetSocketDesc() returned INVALID_SOCKET!");
    secSSLCloseConnection(handle);
    return -1;
  }
  // The port is read into a local first, so the caller's value is left untouched unless the whole
  // set-up succeeds.
  uint16_t local = 0;
  if (!getLocalPortUsedByConnectedSocket(socket, &local)) {
    TOVAK_LOG(NUVLogLevel_Error, "getLocalPortUsedByConnectedSocket() failed!");
    // Taken out of the table before closing: afterwards the handle is released and its descriptor
    // may be reused, and a lookup in between would hand out a dead connection.
    forget(socket, handle);
    secSSLCloseConnection(handle);
    return -1;
  }
  // The stack resends a message that would block from its own copy of the bytes: the same
  // bytes at another address, which OpenSSL accepts only in this mode.
  if (SSL* ssl = secSSLGetSession(handle)) SSL_set_mode(ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  *localPort = local;
  return socket;
}

// The library's "would block" is errno EAGAIN; any other failure must not look like it.
void markFailure() {
  // A real failure can leave errno at 0 or at an old EAGAIN, which the stack would take as a
  // request to send again. Those become EPROTO, while a telling value such as ECONNRESET is kept.
  if (errno == 0 || errno == EAGAIN || errno == EWOULDBLOCK) errno = EPROTO;
}

}  // namespace

// Translates the stack's type and mode and hands over to eccSecEstablishSecureConnection; the four
// unnamed parameters have no effect.
int platSecSocConnect(const char* server, int port, void*, boolean blocking, int, int connectionMode,
                      int secureConnectionType, const char*, uint16_t* localPort) {
  TOVAK_LOG(NUVLogLevel_Debug,
            "platSecSocConnect(): server=%s:%d, blocking=%s, plat_soc_connection_mode=%d, "
            "plat_secure_connection_type=%d",
            server ? server : "", port, blocking ? "true" : "false", connectionMode, secureConnectionType);
  const int type = libraryConnectionType(secureConnectionType, connectionMode);
  return eccSecEstablishSecureConnection(blocking, server, port, type, localPort);
}

int eccSecEstablishSecureConnection(boolean blocking, const char* server, int port, int type, uint16_t* localPort) {
  if (server == nullptr || server[0] == '\0') {
    TOVAK_LOG(NUVLogLevel_Error, "serverAddr is NULL, or empty.");
    return -1;
  }
  if (localPort == nullptr) {
    TOVAK_LOG(NUVLogLevel_Error, "localPort must have a non-NULL value.");
    return -1;
  }
  if (port == 0) {
    TOVAK_LOG(NUVLogLevel_Error, "Remote port value must be > 0");
    return -1;
  }
  // Fetched once, so load and unload go to the same helper even if setCapiLoadHelper records
  // another during the set-up. Requests refused above never load it.
  nuv::idm::CapiLoadHelper* helper = getCapiLoadHelper();
  if (helper) helper->load();
  // establish has many ways out; keeping it a separate function lets the single unload below
  // follow each of them.
  const int socket = establish(blocking, server, port, type, localPort);
  if (helper) helper->unload();
  return socket;
}

// On false the handle is left as it was, which is why callers start with a null one. Descriptor 0
// counts as invalid here, although storeSSLConnectionInfo refuses only negative ones.
bool findSSLConnectionForSocket(int socket, SecSSLConnectionHandle** handle) {
  if (socket <= 0 || handle == nullptr) {
    TOVAK_LOG(NUVLogLevel_Error, "Invalid parameter passed to findSSLConnectionForSocket()");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto found = socketToSecSSLConnectionMap.find(socket);
    if (found != socketToSecSSLConnectionMap.end()) {
      *handle = found->second;
      TOVAK_LOG(NUVLogLevel_Debug, "Found SecSSLConnectionHandle for socket: %d", socket);
      return true;
    }
  }
  TOVAK_LOG(NUVLogLevel_Error, "Unable to find SecSSLConnectionHandle for socket: %d", socket);
  return false;
}

int platSecSockIsConnected(int socket) {
  SecSSLConnectionHandle* handle = nullptr;
  if (!findSSLConnectionForSocket(socket, &handle) || handle == nullptr) return 2;
  const int state = secSSLIsConnected(handle);
  switch (state) {
    case SEC_SSL_CONNECTED:
      TOVAK_LOG(NUVLogLevel_Debug, "secSSLIsConnected() returned SEC_SSL_CONNECTED.");
      return 0;
    case SEC_SSL_IN_PROGRESS:
      TOVAK_LOG(NUVLogLevel_Debug, "secSSLIsConnected() returned SEC_SSL_IN_PROGRESS.");
      return 1;
    case SEC_SSL_FAILED:
      TOVAK_LOG(NUVLogLevel_Error, "secSSLIsConnected() returned SEC_SSL_FAILED.");
      // The library closed and released the connection: nobody may find it again.
      forget(socket, handle);
      return 2;
    default:
      // Unlike after a failed handshake, the entry stays, so platSecSocClose can still find the
      // connection and close it.
      TOVAK_LOG(NUVLogLevel_Error, "Unexpected response from secSSLIsConnected() - %d.", state);
      return 2;
  }
}

int platSecSocSend(int socket, const void* data, size_t length) {
  SecSSLConnectionHandle* handle = nullptr;
  if (!findSSLConnectionForSocket(socket, &handle) || handle == nullptr) {
    errno = EBADF;
    return -1;
  }
  // The library takes the length as an int; a larger value would be mangled by the cast, so the
  // message is refused whole and nothing is sent.
  if (length > static_cast<size_t>(INT_MAX)) {
    errno = EMSGSIZE;
    return -1;
  }
  const int sent = secSSLSend(handle, data, static_cast<int>(length));
  if (sent < 0) {
    // -1 is the library's "would block" and passes with errno untouched, so the stack tries again.
    // A lower result is a real failure: -2 with errno EAGAIN, for instance, reaches the stack as
    // -1 with EPROTO.
    if (sent != -1) markFailure();
    return -1;
  }
  // The peer closed or reset the connection.
  if (sent == 0 && length > 0 && (errno == 0 || errno == EAGAIN || errno == EWOULDBLOCK)) errno = ECONNRESET;
  return sent;
}

int platSecSocRecv(int socket, void* buffer, size_t size) {
  SecSSLConnectionHandle* handle = nullptr;
  if (!findSSLConnectionForSocket(socket, &handle) || handle == nullptr) {
    errno = EBADF;
    return -1;
  }
  // A large buffer is capped and not refused, as it is in sending: a read may always return less
  // than asked, and the stack can fetch the rest with another call.
  const int capacity = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
  const int received = secSSLReceive(handle, buffer, capacity);
  // Here too -1 keeps its errno and lower values go through markFailure; 0, the peer's close, is
  // returned as it is.
  if (received < -1) {
    markFailure();
    return -1;
  }
  return received;
}

int platSecSocClose(int socket) {
  SecSSLConnectionHandle* handle = nullptr;
  if (!findSSLConnectionForSocket(socket, &handle) || handle == nullptr) return 1;
  // Out of the table first: the library releases the handle whatever the close reports.
  forget(socket, handle);
  return secSSLCloseConnection(handle) == 0 ? 0 : 1;
}

int platSecIsServerSecure() {
  // The sense is turned round: a non-zero answer from the library means secure, which the stack
  // expects as 0.
  if (secIsServerSecure(SEC_SERVER_ORVEX) != 0) {
    TOVAK_LOG(NUVLogLevel_Debug, "secIsServerSecure() indicated server is secure.");
    return 0;
  }
  TOVAK_LOG(NUVLogLevel_Debug, "secIsServerSecure() indicated server is unsecure.");
  return 1;
}

int platSecSocPending(int socket) {
  // Asked on every loop cycle: a quiet lookup.
  SecSSLConnectionHandle* handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto found = socketToSecSSLConnectionMap.find(socket);
    // Unlike findSSLConnectionForSocket this writes no error line, which would otherwise fill the
    // log on each cycle for a socket without a TLS connection.
    if (found == socketToSecSSLConnectionMap.end()) return 0;
    handle = found->second;
  }
  SSL* ssl = secSSLGetSession(handle);
  // Bytes already decrypted no longer make the descriptor readable, so a loop that only waits on
  // descriptors would leave them lying until the peer sends more.
  return ssl ? SSL_pending(ssl) : 0;
}

void eccSecSetConnectWait(int rounds, int intervalMs) {
  // Zero or a negative value brings back the default, each on its own: (3, 0) gives 3 rounds of
  // 500 ms.
  waitRounds = rounds > 0 ? rounds : 20;
  waitIntervalMs = intervalMs > 0 ? intervalMs : 500;
}

int eccSecConnectionCount() {
  std::lock_guard<std::mutex> lock(tableMutex);
  return static_cast<int>(socketToSecSSLConnectionMap.size());
}
