#pragma once
// Secure signalling connections: the softphone service's share of the platform layer through
// which the SIP stack's TLS transport runs. The stack never talks to a TLS library itself: it
// asks platSecSocConnect (sipstack/common/plat_api.h) for a connection to the call-control
// server and then sends, receives, polls and closes by socket descriptor. This layer opens the
// connections through the security library (security/sec_ssl.h), waits for them when the
// stack asks for a blocking connect, and keeps a table from descriptor to the library's
// connection handle.
//
// Connection types:
//   stack's type 1 (call-control server), mode 0 (authenticated only) -> NULL-SHA (7)
//   stack's type 1, any other mode (encrypted)                        -> call agent, AES (0)
//   stack's type 2 (branch server), any mode                          -> branch server (2)
//   anything else                                                     -> -1 (logged)
//
// Results to the stack:
//   platSecSocConnect      descriptor, or -1
//   platSecSockIsConnected 0 connected, 1 handshake in progress, 2 not connected
//   platSecSocSend/Recv    bytes (0 when the peer closed), or -1 with errno set (EAGAIN: try
//                          again with the same bytes)
//   platSecSocClose        0 closed, 1 no such connection or closing failed
//   platSecIsServerSecure  0 when the trust list knows a call-control server, 1 otherwise
//   platSecSocPending      bytes of a decrypted record the library still holds for the socket
//
// A descriptor leaves the table when the stack closes it, when the library reports its
// handshake failed (the library has then released the connection), and when a set-up fails
// after it was recorded; a lookup never hands out a closed connection.
//
// Threads: the stack calls these on its SIP thread, one at a time; the table is still guarded
// by a mutex (never held across a call into the security library), so a close from a thread
// that shuts the stack down is safe. A blocking set-up holds the calling thread for up to
// 20 × 500 ms while the handshake runs.

#include <cstdint>

#include "security/sec_ssl.h"
#include "sipstack/common/plat_api.h"

/// Sets up a TLS connection of the security library's `type` to server:port, waits for it
/// when `blocking`, records it and fills the local port (host order). The descriptor, or -1.
/// The host's load helper, when recorded, brackets the work once the arguments are valid.
int eccSecEstablishSecureConnection(boolean blocking, const char* server, int port, int type, uint16_t* localPort);

/// True and the handle when `socket` names a recorded connection.
bool findSSLConnectionForSocket(int socket, SecSSLConnectionHandle** handle);

/// Rounds and interval of a blocking set-up's wait (20 and 500 ms); for tests.
void eccSecSetConnectWait(int rounds, int intervalMs);
/// Number of recorded connections; for tests.
int eccSecConnectionCount();
