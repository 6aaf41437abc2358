/*
 * Opens, drives and closes TLS connections over sockets or caller-supplied BIOs. Initialisation
 * builds the shared contexts, then secSSLSetupConnectionContext attaches the certificate helpers
 * to them, and only after that can client handshakes pass verification. Each connection is a
 * handle holding an SSL object, a socket and the role its peer must have; clientSetup prepares it
 * for clients, and secSSLIsConnected advances the handshake one step per call. A failed handshake
 * closes and frees the handle, so callers must drop the pointer at once. Sending and receiving do
 * not wait for a non-blocking socket but report EAGAIN.
 */
#include "security/sec_ssl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ssl_cache.h"
#include "security/sec_ssl_keys.h"
#include "security/sec_trust_list.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_thread.h"

namespace {

// What a connection type stands for: its log text, the role handed to the certificate validator,
// and its cipher list before filtering. The connection type is the index into kTypes, so the order
// of the entries matters.
struct TypeInfo {
  const char* text;
  uint32_t role;
  const char* ciphers;
};

// The suites each type asked for; DES and 3DES entries are dropped when the list is set.
const TypeInfo kTypes[8] = {
    {"Sec SSL Connection - CALL AGENT ENCR.", SEC_ROLE_ORVEX, "AES256-SHA:AES128-SHA"},
    {"Sec SSL Connection - TRELL.", SEC_ROLE_TRELL, "AES256-SHA:AES128-SHA:DES-CBC3-SHA"},
    {"Sec SSL Connection - BOCQ.", SEC_ROLE_BOCQ, "AES256-SHA:AES128-SHA"},
    {"Sec SSL Connection - EAP_SUPPLICANT.", SEC_ROLE_ANY, "AES256-SHA:AES128-SHA"},
    {"Sec SSL Connection - HTTPS_SSL.", SEC_ROLE_GEN_APP, "AES256-SHA:AES128-SHA:DES-CBC3-SHA"},
    {"Sec SSL Connection - HTTPS_TLS.", SEC_ROLE_GEN_APP, "AES256-SHA:AES128-SHA:DES-CBC3-SHA"},
    {"Sec SSL Connection - QUIL.", SEC_ROLE_QUIL, "AES256-SHA:AES128-SHA:DES-CBC3-SHA"},
    {"Sec SSL Connection - CALL AGENT AUTH.", SEC_ROLE_ORVEX, "NULL-SHA"},
};
const char kServerCiphers[] = "AES256-SHA:AES128-SHA:DES-CBC3-SHA:DES-CBC-SHA";

bool secSSLConnLibInitialized_b = false;
zprMutex_t secSSLConnMutex = nullptr;
SSL_CTX* sslRes = nullptr;        // TLS 1.2 client context
SSL_CTX* sslNullRes = nullptr;    // NULL-SHA (type 7), security level 0
SSL_CTX* sslLegacyRes = nullptr;  // TLS 1.0-1.2, security level 0, made when the setting asks
SSL_CTX* sslSrvrRes = nullptr;    // server context
SecSSLConnectionHelperCtx* connHelperCtx = nullptr;
// Slot under which each SSL object carries its connection handle, despite the name. The
// verification callback uses it to get back to the handle and its role.
int gRoleIndex = -1;
std::atomic<bool> gLegacyTls10{false};
// Rounds and interval in milliseconds for secEstablishSSLConnection: 20 rounds of 500 ms make 10
// seconds.
std::atomic<int> gWaitRounds{20};
std::atomic<int> gWaitInterval{500};

// The list without the DES and 3DES suites, which OpenSSL 3 no longer offers.
std::string usableCiphers(const char* list) {
  std::string out, item;
  std::string text(list);
  size_t start = 0;
  // The last item ends at text.size(), which puts start one past the end and stops the loop. With
  // AES256-SHA:AES128-SHA:DES-CBC3-SHA the items start at 0, 11 and 22; the third contains DES and
  // is dropped, leaving AES256-SHA:AES128-SHA. Empty items are skipped, and a list of nothing but
  // DES suites gives an empty string.
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    item = text.substr(start, end - start);
    if (item.find("DES") != std::string::npos) {
      SEC_INFO("Sec SSL - suite %s is not offered (DES/3DES are no longer supported)", item.c_str());
    } else if (!item.empty()) {
      out += (out.empty() ? "" : ":") + item;
    }
    start = end + 1;
  }
  return out;
}

// Walks from the store to the SSL object and on to the handle whose role applies. If a link is
// missing, the role is passed as null, which secSSLCertVerify answers with a refusal.
int certVerifyTrampoline(X509_STORE_CTX* store, void*) {
  SSL* ssl = store ? static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx())) : nullptr;
  const SecSSLConnectionHandle* handle =
      ssl ? static_cast<const SecSSLConnectionHandle*>(SSL_get_ex_data(ssl, gRoleIndex)) : nullptr;
  return secSSLCertVerify(store, handle ? &handle->verificationRole : nullptr);
}

SSL_CTX* makeClientContext(int minVersion, int securityLevel) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr) return nullptr;
  SSL_CTX_set_min_proto_version(ctx, minVersion);
  SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
  // A negative level keeps OpenSSL's default. Level 0 is needed for suites without encryption and
  // for TLS 1.0 and 1.1, which higher levels may rule out.
  if (securityLevel >= 0) SSL_CTX_set_security_level(ctx, securityLevel);
  // This callback replaces OpenSSL's own chain check entirely, so the helper's validator alone
  // decides whether the peer is accepted.
  SSL_CTX_set_cert_verify_callback(ctx, certVerifyTrampoline, nullptr);
  return ctx;
}

bool validHandle(const SecSSLConnectionHandle* handle) {
  if (handle == nullptr || handle->magic != SEC_SSL_HANDLE_MAGIC) {
    SEC_ERR("Sec SSL session handle Sanity Check Failed");
    return false;
  }
  return true;
}

// The socket starts at -1 because closeHandle closes any other value, and 0 is a real descriptor.
// A handshakeState of -1 means not finished, 0 means done. Later code tests ssl and bio against
// null, so both must read as null until they are set.
SecSSLConnectionHandle* newHandle() {
  SecSSLConnectionHandle* handle = static_cast<SecSSLConnectionHandle*>(zprMalloc(sizeof(SecSSLConnectionHandle)));
  if (handle == nullptr) return nullptr;
  handle->magic = SEC_SSL_HANDLE_MAGIC;
  handle->socket = -1;
  handle->handshakeState = -1;
  return handle;
}

// Frees only the record itself. The SSL object and the socket must already be gone, or must never
// have been set.
void releaseHandle(SecSSLConnectionHandle* handle) {
  handle->magic = 0;
  zprFree(handle);
}

SSL_CTX* contextFor(int type) {
  // Tested before the legacy setting, so this type keeps its own context even when TLS 1.0 is
  // switched on.
  if (type == SEC_CONN_CALL_AGENT_AUTH) {
    SEC_WARN("Sec SSL Connection - call agent authenticated only: NULL-SHA, no encryption");
    return sslNullRes;
  }
  if (gLegacyTls10) {
    if (sslLegacyRes == nullptr) {
      zprGetMutex(secSSLConnMutex);
      // Tested again under the mutex, because another thread may have made the context while this
      // one waited.
      if (sslLegacyRes == nullptr) {
        SSL_CTX* ctx = makeClientContext(TLS1_VERSION, 0);
        // secSSLSetupConnectionContext may have run before this context existed, so the helpers
        // are attached here as well. Without them each certificate would be refused.
        if (ctx) SSL_CTX_set_app_data(ctx, connHelperCtx);
        sslLegacyRes = ctx;
      }
      zprReleaseMutex(secSSLConnMutex);
    }
    SEC_WARN("Sec SSL Connection - legacy setting: TLS 1.0 and 1.1 offered");
    return sslLegacyRes;
  }
  return sslRes;
}

// The client set-up shared by every client creation; false after logging.
bool clientSetup(SecSSLConnectionHandle* handle, BIO* bio, int descriptor, int type) {
  if (bio == nullptr) {
    SEC_ERR("Sec SSL Connection - invalid server BIO object.");
    return false;
  }
  if (handle == nullptr) {
    SEC_ERR("Sec SSL Connection - invalid session handle.");
    return false;
  }
  if (type < 0 || type > SEC_CONN_CALL_AGENT_AUTH) return false;
  SEC_INFO("%s", kTypes[type].text);
  handle->connectionType = type;
  handle->verificationRole = kTypes[type].role;
  // Refused only after the type and role are recorded, and before an SSL object exists.
  if (type == SEC_CONN_HTTPS_SSL) {
    SEC_ERR("Sec SSL Connection - SSLv3 (HTTPS_SSL) is not available; connection refused.");
    return false;
  }
  SSL_CTX* ctx = contextFor(type);
  handle->ssl = ctx ? SSL_new(ctx) : nullptr;
  if (handle->ssl == nullptr) {
    SEC_ERR("Sec SSL Connection - ssl is null.");
    return false;
  }
  // Must happen before the handshake, since the verification callback finds the role through this
  // link.
  SSL_set_ex_data(handle->ssl, gRoleIndex, handle);
  if (connHelperCtx != nullptr) {
    // The handle gets its own copy of these four functions, so a later change of helpers does not
    // alter them for this connection. The validator is not copied; verification reads it from the
    // SSL_CTX during the handshake.
    handle->helpers.getActiveCertificate = connHelperCtx->getActiveCertificate;
    handle->helpers.getPrivateKeyData = connHelperCtx->getPrivateKeyData;
    handle->helpers.encryptData = connHelperCtx->encryptData;
    handle->helpers.decryptData = connHelperCtx->decryptData;
  }
  if (secSetupSSLSession(handle->ssl, &handle->helpers) != 0) {
    SEC_ERR("Sec SSL Connection - failed to initialize SSL interface.");
    return false;
  }
  SSL_set_options(handle->ssl, SSL_OP_ALL);
  SSL_set_connect_state(handle->ssl);
  // For a client it is SSL_VERIFY_PEER that makes a refused certificate end the handshake. Without
  // it the handshake would go on whatever the callback answered.
  SSL_set_verify(handle->ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  // A descriptor of 0 or less means that the caller has none to give.
  if (descriptor > 0) {
    handle->socket = descriptor;
  } else {
    handle->socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    handle->ownsSocket = 1;
  }
  const std::string ciphers = usableCiphers(kTypes[type].ciphers);
  // The list is tested for emptiness first, so a type left with no suites is refused. The contexts
  // stop at TLS 1.2, so this list covers all suites offered.
  if (ciphers.empty() || SSL_set_cipher_list(handle->ssl, ciphers.c_str()) != 1) {
    SEC_ERR("Sec SSL Connection - SSL set cipher list returned error.");
    return false;
  }
  BIO_set_nbio(bio, 1);
  // With the same BIO for both directions SSL_set_bio takes over a single reference. Recording it
  // in the handle straight afterwards tells the callers not to free it again.
  SSL_set_bio(handle->ssl, bio, bio);
  handle->bio = bio;
  // The saved session has to be offered before the handshake starts, because resumption is asked
  // for in the first client message.
  if (secSSLGetSessionReuseTimeout() > 0 && secSessionCacheOffer(handle->ssl, handle->cacheKey) != 0) return false;
  handle->handshakeState = -1;
  return true;
}

// Waits until `fd` is writable: true when it became so within `ms`.
bool waitWritable(int fd, int ms) {
  struct pollfd p = {fd, POLLOUT, 0};
  int rc;
  // An interrupted wait starts again with the full time, so signals can stretch it beyond ms. An
  // error or hang-up on the socket also makes poll return a positive number, so a refused
  // connection counts as ready and fails later in the handshake.
  do rc = poll(&p, 1, ms);
  while (rc < 0 && errno == EINTR);
  return rc > 0;
}

}  // namespace

// Must succeed before any connection is made. A failed run leaves the flag false and keeps what it
// did create, and a further call fills in only what is missing. A call after success logs and
// returns 0 without doing anything.
int secSSLInitConnectionLibrary() {
  if (secSSLConnLibInitialized_b) {
    SEC_ERR("Sec SSL initialization - duplicate initialization request\n");
    return 0;
  }
  if (secSessionCacheInit() != 0) {
    SEC_ERR("Sec SSL initialization -  Could not create Session Mutex.");
    return -1;
  }
  if (secSSLConnMutex == nullptr) secSSLConnMutex = zprCreateMutex("SEC_SSL_CONN_LOCK");
  if (secSSLConnMutex == nullptr) {
    SEC_ERR("Failure creating Sec SSL mutex\n");
    return -1;
  }
  // OpenSSL writes to sockets with write(2): a peer that went away must show as EPIPE, not as a
  // signal that ends the process.
  signal(SIGPIPE, SIG_IGN);
  SEC_INFO("Sec SSL initialization - Initializating OpenSSL Library.");
  zprGetMutex(secSSLConnMutex);
  OPENSSL_init_ssl(0, nullptr);
  // An index is allocated once per process; handles of live connections are stored under it, so a
  // repeated initialisation must not take a new one.
  if (gRoleIndex < 0) gRoleIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  // Only the exact value 1 switches the setting on. Other values do not undo an earlier
  // secSSLSetLegacyTls10(true).
  if (const char* legacy = std::getenv("SPROCALL_TLS_LEGACY_TLS10"); legacy && std::strcmp(legacy, "1") == 0)
    gLegacyTls10 = true;
  int rc = 0;
  if (sslNullRes == nullptr) {
    // Same protocol version as sslRes; the difference is level 0, without which OpenSSL would not
    // offer NULL-SHA.
    sslNullRes = makeClientContext(TLS1_2_VERSION, 0);
    if (sslNullRes == nullptr) {
      SEC_ERR("Sec SSL initialization -  Could not create SSL context.");
      rc = -1;
    }
  }
  if (sslRes == nullptr) {
    sslRes = makeClientContext(TLS1_2_VERSION, -1);
    if (sslRes == nullptr) {
      SEC_ERR("Sec SSL initialization -  Could not create TLS context.");
      rc = -1;
    }
  }
  if (sslSrvrRes == nullptr) {
    sslSrvrRes = SSL_CTX_new(TLS_server_method());
    if (sslSrvrRes == nullptr) {
      SEC_ERR("Sec SSL initialization -  Could not create SSL srvr context.");
      rc = -1;
    } else {
      // Server connections are pinned to TLS 1.2, and the legacy setting does not reach them.
      SSL_CTX_set_min_proto_version(sslSrvrRes, TLS1_2_VERSION);
      SSL_CTX_set_max_proto_version(sslSrvrRes, TLS1_2_VERSION);
    }
  }
  secSSLConnLibInitialized_b = rc == 0;
  zprReleaseMutex(secSSLConnMutex);
  return rc;
}

// Call this after secSSLInitConnectionLibrary, as the pointer is attached only to contexts that
// exist by then. The structure is not copied, so it must stay valid while connections can be made.
// A missing validateCertificate is accepted here but makes each verification fail.
void secSSLSetupConnectionContext(SecSSLConnectionHelperCtx* context) {
  if (context == nullptr || context->getActiveCertificate == nullptr || context->encryptData == nullptr ||
      context->decryptData == nullptr) {
    SEC_ERR("sec SSL connection context setup - invalid context.");
    return;
  }
  connHelperCtx = context;
  for (SSL_CTX* ctx : {sslRes, sslNullRes, sslLegacyRes, sslSrvrRes})
    if (ctx) SSL_CTX_set_app_data(ctx, context);
}

SecSSLConnectionHelperCtx* secSSLGetConnectionContext() { return connHelperCtx; }

void secSSLSetLegacyTls10(bool enabled) { gLegacyTls10 = enabled; }

// Zero or a negative value restores the default of that parameter, so at least one round is always
// made.
void secSSLSetHandshakeWait(int rounds, int intervalMs) {
  gWaitRounds = rounds > 0 ? rounds : 20;
  gWaitInterval = intervalMs > 0 ? intervalMs : 500;
}
int secSSLHandshakeWaitRounds() { return gWaitRounds; }
int secSSLHandshakeWaitInterval() { return gWaitInterval; }

// Connects to a numeric IPv4 address; names are not resolved. It returns with the handshake
// finished or still running, and the caller goes on with secSSLIsConnected. Waiting is limited to
// the TCP connection.
SecSSLConnectionHandle* secSSLConnect(const char* host, int port, int type, int localPort) {
  if (port < 1 || port > 65535) {
    SEC_ERR("Sec SSL Connection - invalid server port specified.");
    return nullptr;
  }
  if (!secSSLConnLibInitialized_b) {
    SEC_ERR("Sec SSL Connection - library not initialized");
    return nullptr;
  }
  struct sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (host == nullptr || inet_pton(AF_INET, host, &address.sin_addr) != 1) {
    SEC_ERR("Sec SSL Connection - invalid server address specified.");
    return nullptr;
  }
  SecSSLConnectionHandle* handle = newHandle();
  if (handle == nullptr) {
    SEC_ERR("Sec SSL Connection - memory allocation failure.");
    return nullptr;
  }
  // Host and port together identify the peer in the session cache. The key is filled only while
  // session reuse is on; secSSLIsConnected takes an empty key to mean no caching.
  if (secSSLGetSessionReuseTimeout() > 0) std::snprintf(handle->cacheKey, sizeof(handle->cacheKey), "%s:%d", host, port);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SEC_ERR("Sec SSL Connection - srvr socket creation failed.");
    releaseHandle(handle);
    return nullptr;
  }
  // From here on the handle owns the socket and closes it, once, whatever step fails.
  handle->socket = fd;
  SEC_DEBUG("Sec SSL Connection - zprSocket() created returned : %d", fd);
  const int one = 1;
  // A local port of 0 or less leaves the choice to the system. SO_REUSEADDR has to be set before
  // bind to help, so that a port still held by an old closed connection can be bound again.
  if (localPort > 0) {
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    struct sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(localPort));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
      SEC_ERR("Sec SSL Connection - bind socket failed.");
      secSSLCloseConnection(handle);
      return nullptr;
    }
    SEC_DEBUG("Sec SSL Connection - After bind.");
  }
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  // Set before connect, so that connect returns at once with EINPROGRESS and the wait below can be
  // limited to 5 seconds.
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    SEC_ERR("Sec SSL Connection - non blocking mode socket set failed.");
    secSSLCloseConnection(handle);
    return nullptr;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
    // A refused connection shows in the first handshake step.
  } else if (!waitWritable(fd, 5000)) {
    SEC_ERR("Sec SSL Connection - timed out connecting to %s.", host);
    secSSLCloseConnection(handle);
    return nullptr;
  }
  // BIO_NOCLOSE leaves the socket to the handle. If the BIO closed it too, the second close could
  // hit a descriptor that had been reused in the meantime.
  BIO* bio = BIO_new_socket(fd, BIO_NOCLOSE);
  if (bio == nullptr) {
    SEC_ERR("Sec SSL Connection - sslBIO is null.");
    secSSLCloseConnection(handle);
    return nullptr;
  }
  if (!clientSetup(handle, bio, fd, type)) {
    SEC_ERR("Sec SSL Connection - ssl setup failed.");
    // Free the BIO only if the SSL object has not taken it over; otherwise closing the handle
    // releases it.
    if (handle->bio == nullptr) BIO_free_all(bio);
    secSSLCloseConnection(handle);
    return nullptr;
  }
  // On failure secSSLIsConnected has already closed and freed the handle, so it must not be
  // touched or closed again here.
  if (secSSLIsConnected(handle) == SEC_SSL_FAILED) {
    SEC_ERR("Sec SSL Connection - failed to connect.");
    return nullptr;
  }
  SEC_DEBUG("Sec SSL Connection - handshake done or in progress.");
  return handle;
}

// Blocks until the handshake is done, has failed or has run out of rounds. With the default
// setting that is up to 10 seconds of sleep, on top of the time secSSLConnect spends on the TCP
// connection.
SecSSLConnectionHandle* secEstablishSSLConnection(const char* host, int port, int type) {
  SEC_INFO("Blocked secure SSL connection.");
  SecSSLConnectionHandle* handle = secSSLConnect(host, port, type, 0);
  if (handle == nullptr) {
    SEC_ERR("Blocked Secure SSL Connection - connection failed.");
    return nullptr;
  }
  int state = SEC_SSL_IN_PROGRESS;
  // The state starts as in progress even when secSSLConnect already finished the handshake, so
  // there is at least one sleep before the handle is returned.
  for (int round = 0; round < gWaitRounds && state == SEC_SSL_IN_PROGRESS; ++round) {
    SEC_DEBUG("Blocked Secure SSL Connection - Waiting (%d) ....\n", round);
    zprSleep(static_cast<uint32_t>(gWaitInterval.load()));
    state = secSSLIsConnected(handle);
  }
  if (state == SEC_SSL_CONNECTED) {
    SEC_INFO("Blocked Secure SSL Connection ready.");
    return handle;
  }
  // Only an expired wait leaves a live handle to close. After a failure the handle is already
  // gone.
  if (state == SEC_SSL_IN_PROGRESS) {
    SEC_INFO("Blocked Secure SSL Connection - Wait expired - closing connection.");
    secSSLCloseConnection(handle);
  }
  SEC_ERR("Blocked Secure SSL Connection - connection failed.");
  return nullptr;
}

// Prepares a client connection over the caller's BIO without starting the handshake. A BIO passed
// in is consumed even on failure, so the caller must not free it afterwards.
SecSSLConnectionHandle* secSSLBIOSetup(BIO* bio, int descriptor, int type, const char* cacheKey) {
  if (bio == nullptr) {
    SEC_ERR("Sec SSL BIO Connection - invalid server BIO.");
    return nullptr;
  }
  if (!secSSLConnLibInitialized_b) {
    SEC_ERR("Sec SSL Connection - library not initialized");
    BIO_free_all(bio);
    return nullptr;
  }
  SecSSLConnectionHandle* handle = newHandle();
  if (handle == nullptr) {
    SEC_ERR("Sec SSL BIO Connection - memory allocation failure.");
    BIO_free_all(bio);
    return nullptr;
  }
  // The handle owns the descriptor from here on.
  if (descriptor > 0) handle->socket = descriptor;
  // Only the first 63 characters of the key count, so longer keys that agree in those share a
  // cache entry.
  if (secSSLGetSessionReuseTimeout() > 0 && cacheKey != nullptr)
    std::snprintf(handle->cacheKey, sizeof(handle->cacheKey), "%.63s", cacheKey);
  if (!clientSetup(handle, bio, descriptor, type)) {
    if (handle->bio == nullptr) BIO_free_all(bio);
    secSSLCloseConnection(handle);
    return nullptr;
  }
  return handle;
}

// Adds the first handshake step to secSSLBIOSetup. A failed step has already freed the handle, so
// null is returned without further clean-up.
SecSSLConnectionHandle* secBIOSSLConnect(BIO* bio, int descriptor, int type, const char* cacheKey) {
  SecSSLConnectionHandle* handle = secSSLBIOSetup(bio, descriptor, type, cacheKey);
  if (handle == nullptr) {
    SEC_ERR("Failed to set up SSL BIO connection.");
    return nullptr;
  }
  if (secSSLIsConnected(handle) == SEC_SSL_FAILED) return nullptr;
  SEC_DEBUG("Sec SSL Connection - handshake done or in progress.");
  return handle;
}

SecSSLConnectionHandle* secSSLBIOConnect(BIO* bio, int descriptor, int type) {
  return secBIOSSLConnect(bio, descriptor, type, nullptr);
}

// Takes over an accepted socket and starts the server side of the handshake. When the checks or
// the handle allocation fail, the descriptor stays open and remains the caller's; once it is
// stored in the handle, each failure closes it.
SecSSLConnectionHandle* secSSLSrvrConnectionSetup(int descriptor) {
  SEC_INFO("Sec SSL Srvr Setup - Accept TLS Server Connection.");
  if (descriptor < 1 || descriptor > 65535) {
    SEC_ERR("Sec SSL Srvr Setup - invalid connection descriptor specified.");
    return nullptr;
  }
  if (!secSSLConnLibInitialized_b) {
    SEC_ERR("Sec SSL Srvr Setup - library not initialized");
    return nullptr;
  }
  SecSSLConnectionHandle* handle = newHandle();
  if (handle == nullptr) {
    SEC_ERR("Sec SSL Srvr Setup - memory allocation failure.");
    return nullptr;
  }
  handle->socket = descriptor;
  handle->verificationRole = SEC_ROLE_ANY;
  BIO* bio = BIO_new_socket(descriptor, BIO_NOCLOSE);
  if (bio == nullptr) {
    SEC_ERR("Sec SSL Srvr Setup - sslBIO is null.");
    secSSLCloseConnection(handle);
    return nullptr;
  }
  SSL_CTX_set_options(sslSrvrRes, SSL_OP_ALL | SSL_OP_NO_SSLv2);
  handle->ssl = SSL_new(sslSrvrRes);
  if (handle->ssl == nullptr) {
    SEC_ERR("Sec SSL Srvr Setup - ssl is null.");
    // Until SSL_set_bio runs, nothing else refers to the BIO, so the failure branches free it
    // themselves before closing the handle.
    BIO_free_all(bio);
    secSSLCloseConnection(handle);
    return nullptr;
  }
  SSL_set_ex_data(handle->ssl, gRoleIndex, handle);
  if (connHelperCtx != nullptr) {
    handle->helpers.getActiveCertificate = connHelperCtx->getActiveCertificate;
    handle->helpers.getPrivateKeyData = connHelperCtx->getPrivateKeyData;
    handle->helpers.encryptData = connHelperCtx->encryptData;
    handle->helpers.decryptData = connHelperCtx->decryptData;
  }
  if (secSetupSSLSession(handle->ssl, &handle->helpers) != 0) {
    SEC_ERR("Sec SSL Srvr Setup - failed to initialize SSL interface.");
    BIO_free_all(bio);
    secSSLCloseConnection(handle);
    return nullptr;
  }
  SSL_set_accept_state(handle->ssl);
  // The server asks for no client certificate, so SEC_ROLE_ANY above is not put to the validator.
  SSL_set_verify(handle->ssl, SSL_VERIFY_NONE, nullptr);
  const std::string ciphers = usableCiphers(kServerCiphers);
  if (SSL_set_cipher_list(handle->ssl, ciphers.c_str()) != 1) {
    SEC_ERR("Sec SSL Srvr Setup - failed to set SSL/TLS ciphers <%s>", ciphers.c_str());
    BIO_free_all(bio);
    secSSLCloseConnection(handle);
    return nullptr;
  }
  BIO_set_nbio(bio, 1);
  SSL_set_bio(handle->ssl, bio, bio);
  handle->bio = bio;
  handle->handshakeState = -1;
  if (secSSLIsConnected(handle) == SEC_SSL_FAILED) return nullptr;
  SEC_DEBUG("Sec SSL Srvr Connection Setup - handshake done or in progress.");
  return handle;
}

// Performs one handshake step and may be called again and again until it stops returning
// SEC_SSL_IN_PROGRESS. SEC_SSL_FAILED after a handshake step means that the handle has been freed.
// Once connected, further calls do no network work.
int secSSLIsConnected(SecSSLConnectionHandle* handle) {
  if (handle == nullptr) {
    SEC_ERR("Sec SSL Connection - invalid session handle.");
    return SEC_SSL_FAILED;
  }
  if (!validHandle(handle)) return SEC_SSL_FAILED;
  SEC_DEBUG("Sec SSL Connection - check status & perform handshake.");
  // Cleared so that a value seen after the handshake step comes from that step and not from an
  // earlier call.
  errno = 0;
  const bool caching = secSSLGetSessionReuseTimeout() > 0 && handle->cacheKey[0] != '\0';
  if (handle->handshakeState == 0) {
    SEC_INFO("Sec SSL Connection - Handshake was successful.");
    // Asking again counts no second reuse of the same session.
    if (caching && !handle->sessionSaved) {
      secSessionCacheSave(handle->ssl, handle->cacheKey);
      handle->sessionSaved = 1;
    } else if (!caching) {
      SEC_INFO("Sec SSL Connection - cache disabled, session not saved");
    }
    return SEC_SSL_CONNECTED;
  }
  // SSL_get_error also looks at this thread's error queue, so an entry left by another connection
  // would make a healthy step look failed.
  ERR_clear_error();
  const int rc = SSL_do_handshake(handle->ssl);
  const int error = SSL_get_error(handle->ssl, rc);
  const int savedErrno = errno;
  if (error == SSL_ERROR_NONE) {
    SEC_INFO("Sec SSL Connection - Handshake successful.");
    if (caching) {
      secSessionCacheSave(handle->ssl, handle->cacheKey);
      handle->sessionSaved = 1;
    } else {
      SEC_INFO("Sec SSL Connection - caching disabled, session not saved");
    }
    handle->handshakeState = 0;
    return SEC_SSL_CONNECTED;
  }
  // Besides the two normal wait results, a system call error counts as progress if errno is 0,
  // EINTR or EAGAIN and OpenSSL queued no error. An rc of 0 is excluded because it means that the
  // peer closed the connection, and waiting would not help.
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ||
      (error == SSL_ERROR_SYSCALL && (savedErrno == 0 || savedErrno == EINTR || savedErrno == EAGAIN) &&
       ERR_peek_error() == 0 && rc != 0))
    return SEC_SSL_IN_PROGRESS;
  if (error == SSL_ERROR_SYSCALL && savedErrno != 0) {
    SEC_ERR("Sec SSL Connection - errno %d.", savedErrno);
  } else {
    char reason[256];
    ERR_error_string_n(ERR_peek_last_error(), reason, sizeof(reason));
    SEC_ERR("Sec SSL Connection - Handshake failed. (%s)", reason);
  }
  secSSLCloseConnection(handle);
  return SEC_SSL_FAILED;
}

// Returns what OpenSSL expects, 1 to accept and 0 to refuse, while the validator uses 0 for a
// valid certificate. Any missing piece leads to a refusal.
int secSSLCertVerify(X509_STORE_CTX* store, const uint32_t* role) {
  if (store == nullptr) {
    SEC_ERR("SSL session setup Cert Verification - X509 Store CTX is NULL.");
    return 0;
  }
  if (role == nullptr) {
    SEC_ERR("SSL session setup Cert Verification - callback arg is NULL.");
    return 0;
  }
  // The helpers come from the SSL_CTX, so the set attached most recently applies, also to
  // handshakes already under way.
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  SSL_CTX* ctx = ssl ? SSL_get_SSL_CTX(ssl) : nullptr;
  const SecSSLConnectionHelperCtx* helpers =
      ctx ? static_cast<const SecSSLConnectionHelperCtx*>(SSL_CTX_get_app_data(ctx)) : nullptr;
  if (ssl == nullptr || ctx == nullptr || helpers == nullptr) {
    SEC_ERR("SSL session setup Cert Verification - no connection or helper context.");
    return 0;
  }
  SEC_DEBUG("SSL session setup Cert Verification - RSA=%p, ssl_ctx=%p", SSL_get_app_data(ssl), static_cast<void*>(ctx));
  // This is the peer's own certificate, not its chain, and it is borrowed from the store, so it
  // must not be freed.
  X509* certificate = X509_STORE_CTX_get0_cert(store);
  if (helpers->validateCertificate == nullptr || certificate == nullptr) {
    SEC_ERR("SSL session setup Cert Verification - no validation function or no certificate to verify.");
    return 0;
  }
  SEC_DEBUG("SSL session setup Cert Verification - Role is = %d", static_cast<int>(*role));
  SEC_INFO("SSL session setup Cert Verification - Invoking certificate validation plugin.");
  const int result = helpers->validateCertificate(certificate, static_cast<int>(*role));
  SEC_INFO("SSL session setup Cert Verification - Certificate validation plugin returned.");
  if (result == 0) SEC_INFO("SSL session setup Cert Verification - Certificate is valid.");
  else SEC_ERR("SSL session setup Cert Verification - Certificate is invalid.");
  SEC_DEBUG("SSL session setup Cert Verification - returning validation result = %d", result);
  // Records the reason, so that the handshake error and the verify result show a rejected
  // certificate.
  if (result != 0) X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
  return result == 0 ? 1 : 0;
}

// Returns the bytes written, 0 when the connection is closed or reset, or a negative value. Only
// -1 together with errno EAGAIN means try again: SSL_ERROR_SSL is 1, so the default branch can
// return -1 as well. By default OpenSSL expects the retry to use the same buffer and length.
int secSSLSend(SecSSLConnectionHandle* handle, const void* bytes, int length) {
  if (handle == nullptr || bytes == nullptr || length <= 0) {
    SEC_ERR("Sec SSL Connection - invalid parameters.");
    return -1;
  }
  if (!validHandle(handle)) return -1;
  SEC_DEBUG("Calling SSL_write()");
  ERR_clear_error();
  errno = 0;
  const int rc = SSL_write(handle->ssl, bytes, length);
  if (rc > 0) return rc;
  const int error = SSL_get_error(handle->ssl, rc);
  const int savedErrno = errno;
  switch (error) {
    case SSL_ERROR_WANT_READ:
      SEC_DEBUG("SSL_write() returned SSL_ERROR_WANT_READ. Setting EWOULDBLOCK and returning -1.");
      errno = EAGAIN;
      return -1;
    case SSL_ERROR_WANT_WRITE:
      SEC_DEBUG("SSL_write() returned SSL_ERROR_WANT_WRITE. Setting EWOULDBLOCK and returning -1.");
      errno = EAGAIN;
      return -1;
    case SSL_ERROR_SYSCALL:
      if (savedErrno == ECONNRESET) {
        SEC_ERR("SSL_write() error: Connection reset by peer.");
        return 0;
      }
      SEC_ERR("SSL_write() returned SSL_ERROR_SYSCALL, platform-specific errCode: %d\n", savedErrno);
      // Equals minus SSL_ERROR_SYSCALL, in line with the default branch, which returns the negated
      // OpenSSL error.
      return -5;
    case SSL_ERROR_ZERO_RETURN:
      SEC_DEBUG("SSL_write() : SSL connection has been closed.");
      return 0;
    default:
      SEC_ERR("SSL_write() SSL error #: %d\n", error);
      return -error;
  }
}

// Returns the bytes read or a negative value as in secSSLSend. Zero has two meanings: with a
// capacity of 0 it says that the socket is usable, otherwise that the stream has ended.
int secSSLReceive(SecSSLConnectionHandle* handle, void* buffer, int capacity) {
  if (handle == nullptr || buffer == nullptr) {
    SEC_ERR("Sec SSL Connection - invalid parameters.");
    return -1;
  }
  if (!validHandle(handle)) return -1;
  // A capacity of 0 is a probe that reads nothing: poll with no waiting time asks whether the
  // socket is writable. If it is not, errno becomes EAGAIN.
  if (capacity == 0) {
    struct pollfd p = {handle->socket, POLLOUT, 0};
    const int rc = poll(&p, 1, 0);
    if (rc < 0) {
      SEC_ERR("Sec SSL Connection - Error returned from select().");
      errno = ENOTCONN;
      return -1;
    }
    if (rc > 0 && (p.revents & POLLOUT)) return 0;
    SEC_ERR("Sec SSL Connection - Socket is not connected.");
    errno = EAGAIN;
    return -1;
  }
  SEC_DEBUG("SSL_read(ssl, buffer, lenBuffer=%d)", capacity);
  SEC_DEBUG("Calling SSL_read()");
  ERR_clear_error();
  errno = 0;
  const int rc = SSL_read(handle->ssl, buffer, capacity);
  if (rc > 0) return rc;
  const int error = SSL_get_error(handle->ssl, rc);
  const int savedErrno = errno;
  switch (error) {
    case SSL_ERROR_WANT_READ:
      SEC_DEBUG("SSL_read() returned SSL_ERROR_WANT_READ. Setting EWOULDBLOCK and returning -1.");
      // WANT_READ also appears when only part of a TLS record has arrived, so a readable socket
      // does not guarantee data here.
      errno = EAGAIN;
      return -1;
    case SSL_ERROR_WANT_WRITE:
      SEC_DEBUG("SSL_read() returned SSL_ERROR_WANT_WRITE. Setting EWOULDBLOCK and returning -1.");
      errno = EAGAIN;
      return -1;
    case SSL_ERROR_SYSCALL:
      // A peer that drops the connection without close_notify ends the stream like a close.
      if (savedErrno == ECONNRESET || savedErrno == 0) return 0;
      SEC_ERR("SSL_read() returned SSL error #: %d\n", error);
      SEC_ERR("SSL_read() returned SSL_ERROR_SYSCALL, platform-specific errCode: %d\n", savedErrno);
      SEC_ERR("Returning error value: %d\n", -5);
      return -5;
    case SSL_ERROR_ZERO_RETURN:
      SEC_DEBUG("SSL_read() : SSL connection has been closed. Returning error value: 0.");
      return 0;
    default:
      SEC_ERR("SSL_read() returned SSL error #: %d\n", error);
      SEC_ERR("Returning error value: %d\n", -error);
      return -error;
  }
}

namespace {

// Tears the connection down in a fixed order: TLS shutdown while the socket is open, then the SSL
// object with its BIO, then the socket, and last the record. Each part is skipped if it was never
// set, so this also cleans up after a set-up that stopped halfway.
int closeHandle(SecSSLConnectionHandle* handle, bool graceful) {
  if (handle == nullptr) {
    SEC_ERR("Sec SSL Close Connection - invalid session handle.");
    return -1;
  }
  if (!validHandle(handle)) return -1;
  if (handle->ssl != nullptr) {
    BIO* bio = SSL_get_rbio(handle->ssl);
    // A caller's BIO may have been made to close its descriptor. Turning that off leaves the
    // single close to the code below.
    if (bio) BIO_set_close(bio, BIO_NOCLOSE);
    SEC_DEBUG("SSL shutdown.");
    // OpenSSL treats a shutdown during the handshake as an error, so an unfinished connection goes
    // straight to being freed.
    if (SSL_is_init_finished(handle->ssl)) {
      if (!graceful) {
        // Quiet mode marks the connection as shut down without sending a close_notify, so an abort
        // writes nothing to the peer.
        SSL_set_quiet_shutdown(handle->ssl, 1);
        SSL_shutdown(handle->ssl);
      } else if (SSL_shutdown(handle->ssl) == 0) {
        SSL_shutdown(handle->ssl);
      }
    }
    // Errors from the shutdown must not stay queued for the next connection handled by this
    // thread.
    ERR_clear_error();
    SEC_DEBUG("BIO reset.");
    if (bio) BIO_reset(bio);
    SEC_DEBUG("SSL free.");
    // This also frees the BIO that SSL_set_bio handed over, so bio is no longer valid after this
    // line.
    SSL_free(handle->ssl);
    handle->ssl = nullptr;
  }
  if (handle->socket != -1) {
    SEC_DEBUG("Closing socket.");
    close(handle->socket);
    handle->socket = -1;
  }
  releaseHandle(handle);
  SEC_INFO("Sec SSL Close Connection successful.");
  return 0;
}

}  // namespace

// Announces the end to the peer with a close_notify. The handle is freed, so the pointer must not
// be used again.
int secSSLCloseConnection(SecSSLConnectionHandle* handle) { return closeHandle(handle, true); }

// Drops the connection without telling the peer at TLS level. The handle is freed just as in a
// normal close.
int secSSLAbortConnection(SecSSLConnectionHandle* handle) { return closeHandle(handle, false); }

// The SSL object is lent: it stays owned by the handle and becomes invalid when the connection is
// closed, which includes a failed handshake step.
SSL* secSSLGetSession(SecSSLConnectionHandle* handle) {
  if (!validHandle(handle)) return nullptr;
  return handle->ssl;
}

// Meant for waiting on the socket between handshake steps or after EAGAIN. The descriptor still
// belongs to the handle, so the caller must not close it.
int secSSLGetSocketDesc(SecSSLConnectionHandle* handle) {
  if (!validHandle(handle)) return -1;
  return handle->socket;
}
