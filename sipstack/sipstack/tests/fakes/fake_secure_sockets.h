#pragma once
// The host's secure sockets for tests of the SIP side: plain TCP underneath, with a
// handshake state the test sets. The security library's real TLS is tested with it.

namespace fakesec {
/// What platSecSockIsConnected answers: 0 connected, 1 handshake running, 2 failed.
void set_handshake_state(int state);
/// Whether platSecIsServerSecure reports a secure server.
void set_server_secure(bool secure);
int connects();
/// Sends report 0 bytes, as the security library does for a peer that closed.
void set_peer_closed(bool closed);
}  // namespace fakesec
