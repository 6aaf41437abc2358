#pragma once
// TLS connections of the security library (OpenSSL 3).
//
// Who uses this: the library's own connections by descriptor (sec_conn.h, the enrolment
// client), and the softphone service's secure-socket functions (platSecSocConnect and its
// companions), through which the SIP transport runs SIP over TLS. A caller of the latter kind:
//
//   SecSSLConnectionHandle* h = secSSLConnect("192.0.2.10", 5061, SEC_CONN_CALL_AGENT_ENCR, 0);
//   if (h == nullptr) ...                     // failed; nothing to close
//   int state;
//   for (int i = 0; i < 20 && (state = secSSLIsConnected(h)) == SEC_SSL_IN_PROGRESS; ++i)
//     zprSleep(500);                          // or poll the socket and call again
//   if (state == SEC_SSL_FAILED) ...          // the handle is gone; do not close it
//   if (state == SEC_SSL_IN_PROGRESS) secSSLCloseConnection(h);   // gave up
//   int fd = secSSLGetSocketDesc(h);          // to find the handle again, and to poll
//   secSSLSend(h, bytes, n);                  // > 0 written; -1 with errno EAGAIN: try again
//   secSSLReceive(h, buffer, size);           // > 0 read; -1/EAGAIN: nothing yet; 0: closed
//   secSSLCloseConnection(h);                 // graceful; releases the handle
//
// Sockets are non-blocking: every call returns at once. A handle is used by one thread at a
// time (the caller serialises operations on one connection); different handles may be used on
// different threads. secSSLInitConnectionLibrary (run by secConnInit at library start-up) must
// have run first; it ignores SIGPIPE process-wide, as the rest of the program does.
//
// Protocol and peers: TLS 1.2 only. The peer's certificate is checked against the trust lists
// for the role of the connection type (then the Quil service); OpenSSL's own chain building is
// not used. The connection presents the device's LSC (else its MIC) when the peer asks for a
// client certificate; with a helper context that has no private-key member the key never
// leaves the library: OpenSSL signs through an RSA_METHOD that calls the helper's encrypt
// member, so signature algorithms are limited to RSA PKCS #1 v1.5.
//
// Connection types (role checked, cipher suites offered):
//   0 call agent, encrypted        SEC_ROLE_ORVEX  AES256-SHA:AES128-SHA
//   1 Trell enrolment              SEC_ROLE_TRELL  AES256-SHA:AES128-SHA
//   2 branch server (Bocq)         SEC_ROLE_BOCQ   AES256-SHA:AES128-SHA
//   3 EAP supplicant               SEC_ROLE_ANY    AES256-SHA:AES128-SHA
//   4 HTTPS over SSLv3             refused: SSLv3 is not available ("... SSLv3 ... refused")
//   5 HTTPS over TLS               SEC_ROLE_GEN_APP AES256-SHA:AES128-SHA
//   6 Quil                         SEC_ROLE_QUIL   AES256-SHA:AES128-SHA
//   7 call agent, authenticated    SEC_ROLE_ORVEX  NULL-SHA (no encryption), in a context of its
//                                  own at security level 0, logged at warning
// The DES-CBC3-SHA and DES-CBC-SHA suites of the older lists are not offered (logged); TLS 1.0
// and 1.1 are offered only when the legacy setting SPROCALL_TLS_LEGACY_TLS10=1 (or
// secSSLSetLegacyTls10) is on, in a context of their own at security level 0, logged at warning.
//
// Session cache: at most 8 sessions (i2d_SSL_SESSION bytes) keyed "host:port", offered again
// within their time-to-live (3,600 s at most; 0 switches reuse off).

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>

#include "security/sec_types.h"

typedef enum {
  SEC_CONN_CALL_AGENT_ENCR = 0,
  SEC_CONN_TRELL = 1,
  SEC_CONN_BOCQ = 2,
  SEC_CONN_EAP_SUPPLICANT = 3,
  SEC_CONN_HTTPS_SSL = 4,
  SEC_CONN_HTTPS_TLS = 5,
  SEC_CONN_QUIL = 6,
  SEC_CONN_CALL_AGENT_AUTH = 7,
} secConnectionType;

/// Results of secSSLIsConnected.
enum {
  SEC_SSL_CONNECTED = 0,
  SEC_SSL_IN_PROGRESS = -1,
  SEC_SSL_FAILED = -2,
};

/// The functions through which TLS gets the device's certificate and key and checks peers.
struct SecSSLConnectionHelperCtx {
  /// The certificate to present: out type (0 MIC, 1 LSC) and DER (allocated when empty): 0 / -1.
  int (*getActiveCertificate)(int* type, SecKeyBuffer* certificate);
  /// The private key DER of slot `type`: 0 / -1. May be null: the key then stays in the library.
  int (*getPrivateKeyData)(int type, SecKeyBuffer* key);
  SecCryptDataFunction encryptData;
  SecCryptDataFunction decryptData;
  /// 0 when the peer certificate is trusted for `role`.
  int (*validateCertificate)(X509* certificate, int role);
};

/// The four members a handle copies at creation.
struct SecSSLHelperFunctions {
  int (*getActiveCertificate)(int* type, SecKeyBuffer* certificate);
  int (*getPrivateKeyData)(int type, SecKeyBuffer* key);
  SecCryptDataFunction encryptData;
  SecCryptDataFunction decryptData;
};

#define SEC_SSL_HANDLE_MAGIC 0xADABDBBAu

/// One TLS connection, owned by the caller from creation until it is closed.
struct SecSSLConnectionHandle {
  uint32_t magic;  // SEC_SSL_HANDLE_MAGIC while valid
  int connectionType;
  uint32_t verificationRole;
  char cacheKey[64];
  int handshakeState;  // -1 in progress, 0 connected
  int socket;
  int ownsSocket;  // the library made the socket only to name a BIO connection
  BIO* bio;
  SSL* ssl;
  SecSSLHelperFunctions helpers;
  int sessionSaved;  // the session of this connection went to the cache once
};

/// Creates the contexts and the session cache: 0, or -1 (logged). A repeated call is logged
/// and returns 0.
int secSSLInitConnectionLibrary();
/// Registers the helper context every later connection uses (needs the active-certificate,
/// encrypt and decrypt members; otherwise the registration in force stays).
void secSSLSetupConnectionContext(SecSSLConnectionHelperCtx* context);
/// The registered helper context.
SecSSLConnectionHelperCtx* secSSLGetConnectionContext();

/// Client connection to a dotted IPv4 address: connects (waiting at most 5 s for TCP), sets up
/// TLS and runs the first handshake step. `localPort` > 0 binds that port. Null on failure.
SecSSLConnectionHandle* secSSLConnect(const char* host, int port, int type, int localPort);
/// secSSLConnect, then waits for the handshake (20 rounds of 500 ms); null on failure.
SecSSLConnectionHandle* secEstablishSSLConnection(const char* host, int port, int type);
/// TLS over a BIO the caller supplies (the library owns it from then on); `descriptor` <= 0
/// makes the library create a socket whose descriptor names the handle. No handshake step.
SecSSLConnectionHandle* secSSLBIOSetup(BIO* bio, int descriptor, int type, const char* cacheKey);
/// secSSLBIOSetup plus the first handshake step.
SecSSLConnectionHandle* secBIOSSLConnect(BIO* bio, int descriptor, int type, const char* cacheKey);
SecSSLConnectionHandle* secSSLBIOConnect(BIO* bio, int descriptor, int type);
/// Server side on an accepted socket (the library owns it from then on); null on failure.
SecSSLConnectionHandle* secSSLSrvrConnectionSetup(int descriptor);

/// One handshake step: SEC_SSL_CONNECTED, SEC_SSL_IN_PROGRESS, or SEC_SSL_FAILED (the handle
/// has then been released).
int secSSLIsConnected(SecSSLConnectionHandle* handle);
/// Bytes written; -1 with errno EAGAIN when it would block; 0 when the peer closed; -1 for bad
/// arguments; -5 for another system error; -n for OpenSSL error code n.
int secSSLSend(SecSSLConnectionHandle* handle, const void* bytes, int length);
/// Bytes read; -1/EAGAIN when nothing is there yet; 0 when the peer closed; -5 or -n as above.
/// Capacity 0 only asks whether the socket is writable: 0 ready, -1 not.
int secSSLReceive(SecSSLConnectionHandle* handle, void* buffer, int capacity);
/// Graceful (close_notify) / quiet shutdown; the handle is released. 0, or -1.
int secSSLCloseConnection(SecSSLConnectionHandle* handle);
int secSSLAbortConnection(SecSSLConnectionHandle* handle);
SSL* secSSLGetSession(SecSSLConnectionHandle* handle);
int secSSLGetSocketDesc(SecSSLConnectionHandle* handle);

/// The peer check OpenSSL calls during a handshake: 1 accept, 0 reject. `role` is the role of
/// the connection whose handshake is checked.
int secSSLCertVerify(X509_STORE_CTX* store, const uint32_t* role);

/// Switches the legacy TLS 1.0/1.1 context on or off for later connections (the setting
/// SPROCALL_TLS_LEGACY_TLS10=1 switches it on at start).
void secSSLSetLegacyTls10(bool enabled);
/// Blocking waits (secEstablishSSLConnection and the descriptor layer's): rounds and interval.
void secSSLSetHandshakeWait(int rounds, int intervalMs);
int secSSLHandshakeWaitRounds();
int secSSLHandshakeWaitInterval();
