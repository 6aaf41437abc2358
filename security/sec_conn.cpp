#include "security/sec_conn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <list>
#include <string>

#include "security/sec_init.h"
#include "security/sec_log.h"
#include "security/sec_ssl_keys.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_thread.h"

namespace {

struct SecProxyConnection {
  int connectionType;
  int readiness;  // -1 handshake not complete, 0 ready
  int descriptor;
  SecSSLConnectionHandle* handle;
  X509* peerCertificate;
  char serverAddress[64];
  int serverPort;
  int localPort;
};

struct SecServerContext {
  SecSSLConnectionHandle* lastAccepted;
  int contextId;
};

zprMutex_t gConnLock = nullptr;
std::list<SecProxyConnection*> connRes;
std::list<SecServerContext> secServerContextList;  // newest first
int gNextContextId = 10000;

struct Hold {
  Hold() { zprGetMutex(gConnLock); }
  ~Hold() { zprReleaseMutex(gConnLock); }
};

SecProxyConnection* find(int descriptor) {
  if (gConnLock == nullptr) return nullptr;
  Hold hold;
  for (SecProxyConnection* c : connRes)
    if (c->descriptor == descriptor) return c;
  return nullptr;
}

void unlink(SecProxyConnection* record) {
  Hold hold;
  connRes.remove(record);
}

void freeRecord(SecProxyConnection* record, bool graceful) {
  unlink(record);
  if (record->handle != nullptr) {
    const int rc = graceful ? secSSLCloseConnection(record->handle) : secSSLAbortConnection(record->handle);
    if (rc != 0) SEC_ERR("Failed to close secure SSL connection handle.");
  }
  if (record->peerCertificate) X509_free(record->peerCertificate);
  delete record;
}

// The common step of the client connects: builds the TLS handle over the BIO, lists the record
// and runs the first handshake step.
int commonConnect(BIO* bio, SecProxyConnection* record, int descriptor, int type, const char* cacheKey) {
  if (bio == nullptr) {
    SEC_ERR("Secure Connection - invalid server BIO object.");
    delete record;
    return -1;
  }
  if (type < 0 || type > SEC_CONN_QUIL) {
    BIO_free_all(bio);
    delete record;
    return -1;
  }
  record->connectionType = type;
  int tlsType = type;
  if (type == SEC_CONN_CALL_AGENT_ENCR && secGetCallAgentMode() == 0) tlsType = SEC_CONN_CALL_AGENT_AUTH;
  record->handle = secSSLBIOSetup(bio, descriptor, tlsType, cacheKey);
  if (record->handle == nullptr) {
    SEC_ERR("Secure Connection - failed to establish SSL session.");
    delete record;
    return -1;
  }
  if (secSSLGetSession(record->handle) == nullptr) {
    SEC_ERR("Secure Connection - ssl is null.");
    secSSLCloseConnection(record->handle);
    delete record;
    return -1;
  }
  record->descriptor = descriptor > 0 ? descriptor : secSSLGetSocketDesc(record->handle);
  record->readiness = -1;
  {
    Hold hold;
    connRes.push_back(record);
  }
  const int descriptorOut = record->descriptor;
  const int ready = secIsConnectionReady(descriptorOut);
  if (ready == 0 || ready == -1) return descriptorOut;
  SEC_DEBUG("Secure Connection handshake failed.");
  return -1;
}

bool waitWritable(int fd, int ms) {
  struct pollfd p = {fd, POLLOUT, 0};
  int rc;
  do rc = poll(&p, 1, ms);
  while (rc < 0 && errno == EINTR);
  return rc > 0;
}

// Blocks until the connection is ready or the wait runs out.
int waitReady(int descriptor, const char* who) {
  int ready = -1;
  const int rounds = secSSLHandshakeWaitRounds();
  for (int round = 0; round < rounds && ready == -1; ++round) {
    secLogf(secTallowLog(), NUVLogLevel_Debug, __FILE__, __LINE__, who, "Blocked Secure Connection - Waiting (%d) ....\n",
            round);
    zprSleep(static_cast<uint32_t>(secSSLHandshakeWaitInterval()));
    ready = secIsConnectionReady(descriptor);
  }
  if (ready == 0) return descriptor;
  if (ready == -1) {
    secLogf(secTallowLog(), NUVLogLevel_Info, __FILE__, __LINE__, who,
            "Blocked Secure Connection - Wait expired - closing connection.");
    secCloseConnection(descriptor);
  }
  secLogf(secTallowLog(), NUVLogLevel_Error, __FILE__, __LINE__, who, "Blocked Secure Connection - connection failed.");
  return -1;
}

}  // namespace

int secConnInit() {
  SEC_INFO("Secure Connection initialization .");
  if (secSSLInitConnectionLibrary() != 0) return -1;
  SEC_INFO("Secure Connection initialization - initializing default SSL context");
  secSSLSetupConnectionContext(secGetDefaultSSLConnectionHelperCtx());
  if (gConnLock == nullptr) gConnLock = zprCreateMutex("SEC_CONN_LOCK");
  if (gConnLock == nullptr) {
    SEC_ERR("Secure connection initialization -  Could not create Conn Mutex.");
    return -1;
  }
  std::list<SecProxyConnection*> old;
  {
    Hold hold;
    old.swap(connRes);
  }
  for (SecProxyConnection* record : old) freeRecord(record, false);
  SEC_INFO("Exiting Secure Connection initialization.");
  return 0;
}

int secConnect(const char* address, int port, int type, int localPort) {
  if (port < 1 || port > 65535) {
    SEC_ERR("Secure Connection - invalid server port specified.");
    return -1;
  }
  if (type < 0 || type > SEC_CONN_QUIL) return -1;
  struct sockaddr_in peer;
  std::memset(&peer, 0, sizeof(peer));
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1) {
    SEC_ERR("Secure Connection - connect socket failed.");
    return -1;
  }
  SecProxyConnection* record = new (std::nothrow) SecProxyConnection();
  if (record == nullptr) {
    SEC_ERR("Secure Connection - memory allocation failure.");
    return -1;
  }
  record->descriptor = -1;
  std::snprintf(record->serverAddress, sizeof(record->serverAddress), "%.63s", address);
  record->serverPort = port;
  record->localPort = localPort;
  char cacheKey[64];
  std::snprintf(cacheKey, sizeof(cacheKey), "%.48s:%d", address, port);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SEC_ERR("Secure Connection - srvr socket creation failed.");
    delete record;
    return -1;
  }
  const int one = 1;
  if (localPort > 0) {
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    struct sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(localPort));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
      SEC_ERR("Secure Connection - bind socket failed.");
      close(fd);
      delete record;
      return -1;
    }
  }
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  // The connect is bounded like the TLS layer's own: non-blocking, with a 5-second wait.
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    SEC_ERR("Secure Connection non blocking mode socket set failed.");
    close(fd);
    delete record;
    return -1;
  }
  int error = 0;
  socklen_t errorLength = sizeof(error);
  if ((connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0 && errno != EINPROGRESS) ||
      !waitWritable(fd, 5000) || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) {
    SEC_ERR("Secure Connection - connect socket failed.");
    close(fd);
    delete record;
    return -1;
  }
  BIO* bio = BIO_new_socket(fd, BIO_NOCLOSE);
  if (bio == nullptr) {
    SEC_ERR("Secure Connection - sslBIO is null.");
    close(fd);
    delete record;
    return -1;
  }
  // The TLS handle owns the socket from here on, also when a later step fails.
  return commonConnect(bio, record, fd, type, cacheKey);
}

int secBIOConnect(BIO* bio, int descriptor, int type) {
  if (bio == nullptr) {
    SEC_ERR("Secure BIO Connection - invalid server BIO.");
    return -1;
  }
  SecProxyConnection* record = new (std::nothrow) SecProxyConnection();
  if (record == nullptr) {
    SEC_ERR("Secure BIO Connection - memory allocation failure.");
    BIO_free_all(bio);
    return -1;
  }
  record->descriptor = -1;
  record->serverPort = -1;
  record->localPort = -1;
  return commonConnect(bio, record, descriptor, type, nullptr);
}

int secIsConnectionReady(int descriptor) {
  errno = 0;
  SecProxyConnection* record = find(descriptor);
  if (record == nullptr) {
    SEC_ERR("Check Secure Connection Ready - no proxy conn returned for connection descriptor.");
    return -2;
  }
  if (record->readiness == 0) {
    SEC_INFO("Secure Connection Handshake successful.");
    return 0;
  }
  const int state = secSSLIsConnected(record->handle);
  if (state == SEC_SSL_IN_PROGRESS) return -1;
  if (state == SEC_SSL_FAILED) {
    SEC_ERR("Secure Connection Handshake failed.");
    record->handle = nullptr;  // released by the failed step
    freeRecord(record, true);
    return -2;
  }
  record->peerCertificate = SSL_get1_peer_certificate(secSSLGetSession(record->handle));
  record->readiness = 0;
  return 0;
}

int secEstablishSecureConnection(const char* address, int port, int type) {
  const int descriptor = secConnect(address, port, type, 0);
  if (descriptor < 0) {
    SEC_ERR("Blocked Secure Connection - connection failed.");
    return -1;
  }
  return waitReady(descriptor, "secEstablishSecureConnection");
}

int secConnectServer(TrellServerEntry* entry, int type) {
  if (entry == nullptr) {
    SEC_ERR("SEC_CON_SERVER Invalid server info");
    return -1;
  }
  if (entry->kind == 1) return secEstablishSecureConnection(entry->address, entry->port, type);
  if (entry->kind == 2) {
    const int descriptor = secBIOConnect(entry->bio, entry->port, type);
    entry->callerOwns = 0;  // the connection took the BIO over, or released it
    if (descriptor < 0) {
      secLogf(secTallowLog(), NUVLogLevel_Error, __FILE__, __LINE__, "secEstablishSecureBIOConnection",
              "Blocked Secure Connection - connection failed.");
      return -1;
    }
    return waitReady(descriptor, "secEstablishSecureBIOConnection");
  }
  SEC_ERR("SEC_CON_SERVER Invalid server type");
  return -1;
}

int secSend(int descriptor, const uint8_t* bytes, int length) {
  SecProxyConnection* record = find(descriptor);
  if (record == nullptr || record->handle == nullptr) {
    SEC_ERR("Proxy connection not established \n");
    return -1;
  }
  return secSSLSend(record->handle, bytes, length);
}

int secReceive(int descriptor, uint8_t* buffer, int capacity) {
  if (buffer == nullptr) {
    SEC_ERR("Read buffer is null \n");
    return -1;
  }
  SecProxyConnection* record = find(descriptor);
  if (record == nullptr || record->handle == nullptr) {
    SEC_ERR("Proxy connection not established \n");
    return -1;
  }
  return secSSLReceive(record->handle, buffer, capacity);
}

int secCleanupConnection(int descriptor, int graceful) {
  SecProxyConnection* record = find(descriptor);
  if (record == nullptr) {
    SEC_ERR("Closing secure connection - no proxy conn returned for connection descriptor.");
    return -1;
  }
  freeRecord(record, graceful != 0);
  return 0;
}

int secCloseConnection(int descriptor) { return secCleanupConnection(descriptor, 1); }

int secCreateServerConnectionContext() {
  secServerContextList.push_front(SecServerContext{nullptr, gNextContextId++});
  return secServerContextList.front().contextId;
}

int secDeleteServerConnectionContext(int contextId) {
  for (auto it = secServerContextList.begin(); it != secServerContextList.end(); ++it) {
    if (it->contextId == contextId) {
      secServerContextList.erase(it);
      return 0;
    }
  }
  return -1;
}

int secSetupServerConnection(int contextId, int descriptor) {
  SEC_INFO("Accept TLS Server Connection.");
  if (descriptor < 1 || descriptor > 65535) {
    SEC_ERR("secAcceptTLsServerConn - invalid connection descriptor specified.");
    return -2;
  }
  SecServerContext* context = nullptr;
  for (auto& c : secServerContextList)
    if (c.contextId == contextId) context = &c;
  if (context == nullptr) {
    SEC_ERR("secAcceptTLsServerConn - invalid context specified.");
    return -2;
  }
  SecProxyConnection* record = new (std::nothrow) SecProxyConnection();
  if (record == nullptr) {
    SEC_ERR("secAcceptTLsServerConn - memory allocation failure.");
    return -2;
  }
  record->descriptor = descriptor;
  record->serverPort = -1;
  record->localPort = -1;
  record->handle = secSSLSrvrConnectionSetup(descriptor);
  if (record->handle == nullptr) {
    SEC_ERR("secInternalAccept - failed to establish SSL session.");
    delete record;
    return -2;
  }
  context->lastAccepted = record->handle;
  record->readiness = -1;
  {
    Hold hold;
    connRes.push_back(record);
  }
  SEC_DEBUG("secInternalAccept adding connection.");
  const int ready = secIsConnectionReady(descriptor);
  if (ready == 0 || ready == -1) {
    SEC_DEBUG("secInternalAccept handshake done or in progress.");
    return ready;
  }
  SEC_DEBUG("secInternalAccept handshake failed.");
  return -1;
}

int secGetServerCertificate(int descriptor, SecBuffer* buffer) {
  if (buffer == nullptr) {
    SEC_INFO("[%s] Invalid parameter - NULL Pointer\n", "GET_SVR_CERT");
    return -1;
  }
  SecProxyConnection* record = find(descriptor);
  if (record == nullptr || record->peerCertificate == nullptr) {
    SEC_ERR("[%s] Failed to certificate for connection %d\n", "GET_SVR_CERT", descriptor);
    return -1;
  }
  unsigned char* der = nullptr;
  const int length = i2d_X509(record->peerCertificate, &der);
  if (length <= 0) {
    SEC_ERR("Failed to convert X509 cert to DER fomat");
    return -1;
  }
  int rc = 0;
  if (buffer->data == nullptr) {
    buffer->data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (buffer->data) {
      std::memcpy(buffer->data, der, static_cast<size_t>(length));
      buffer->length = static_cast<uint32_t>(length);
    } else {
      rc = -1;
    }
  } else if (buffer->length < static_cast<uint32_t>(length)) {
    SEC_ERR("Buffer insufficient for copying data ");
    rc = -1;
  } else {
    std::memcpy(buffer->data, der, static_cast<size_t>(length));
    buffer->length = static_cast<uint32_t>(length);
  }
  OPENSSL_free(der);
  return rc;
}

X509* secGetPeerCertGivenConn(int descriptor) {
  SecProxyConnection* record = find(descriptor);
  return record ? record->peerCertificate : nullptr;
}

int secConnectionCount() {
  if (gConnLock == nullptr) return 0;
  Hold hold;
  return static_cast<int>(connRes.size());
}
