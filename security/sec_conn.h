#pragma once
// Secure connections named by descriptor: the library's own clients (above all the enrolment
// client) connect, wait for the handshake, send, receive and close by the socket descriptor
// alone. Each connection is a record in a list guarded by "SEC_CONN_LOCK" (held only while the
// list is walked or changed; TLS work on a record runs outside it), built on a TLS handle
// (sec_ssl.h). Server contexts keep the TLS connections accepted on sockets the caller listens
// on.
//
// A connection of type 0 (call agent, encrypted) is negotiated as type 7 (NULL-SHA) while the
// call-agent mode is 0 (authenticated only).

#include <openssl/bio.h>
#include <openssl/x509.h>

#include "security/sec_ssl.h"
#include "security/sec_types.h"

/// Where the enrolment client connects: an address and port (kind 1) or a ready BIO and a
/// descriptor (kind 2).
struct TrellServerEntry {
  const char* address;
  BIO* bio;
  int port;  // or the descriptor for kind 2
  int kind;
  int callerOwns;  // 1 until a connection took the BIO over
};

/// Starts the TLS layer and registers the default helper context: 0 or -1.
int secConnInit();

/// Connects (at most 5 s for TCP) and runs the first handshake step: the descriptor, or -1.
int secConnect(const char* address, int port, int type, int localPort);
/// The same over a caller's BIO (the library owns it from then on).
int secBIOConnect(BIO* bio, int descriptor, int type);
/// secConnect and a wait for the handshake (20 rounds of 500 ms): the descriptor, or -1.
int secEstablishSecureConnection(const char* address, int port, int type);
/// By the entry's kind; blocking. The connect member of the default Trell helper context.
int secConnectServer(TrellServerEntry* entry, int type);
/// 0 ready, -1 handshake in progress, -2 failed (the record is gone) or unknown descriptor.
int secIsConnectionReady(int descriptor);
int secSend(int descriptor, const uint8_t* bytes, int length);
int secReceive(int descriptor, uint8_t* buffer, int capacity);
/// Graceful close: 0, or -1 for an unknown descriptor.
int secCloseConnection(int descriptor);
int secCleanupConnection(int descriptor, int graceful);

/// Server contexts: ids from 10000, never reused in a process.
int secCreateServerConnectionContext();
int secDeleteServerConnectionContext(int contextId);
/// Sets up TLS on an accepted socket: 0 ready, -1 in progress (or handshake failed), -2 bad
/// arguments or set-up failure.
int secSetupServerConnection(int contextId, int descriptor);
/// The peer certificate of a ready connection as DER: 0 or -1.
int secGetServerCertificate(int descriptor, SecBuffer* buffer);
/// The peer certificate kept by the connection (not a copy), or null.
X509* secGetPeerCertGivenConn(int descriptor);
/// Number of records in the list.
int secConnectionCount();
