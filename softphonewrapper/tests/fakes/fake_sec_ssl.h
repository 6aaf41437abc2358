#pragma once
// A scripted stand-in for the security library's TLS connections, linked instead of the
// library: connections are plain loopback TCP sockets, the handshake answers come from a
// script, and every call is counted. Released handles are kept (marked dead), so a second
// close of a released connection is seen instead of touching freed memory.

#include <vector>

namespace fakessl {

void reset();
/// Answers of secSSLIsConnected, in order; the last one repeats.
void script_states(const std::vector<int>& states);
/// secSSLConnect returns no connection.
void fail_connect(bool fail);
/// The descriptor secSSLGetSocketDesc reports (0: the socket's own).
void force_descriptor(int descriptor);
/// Result and errno of the next secSSLSend / secSSLReceive calls.
void set_send(int result, int error);
void set_receive(int result, int error);
/// What secIsServerSecure answers.
void set_server_secure(int answer);

int connects();
int polls();     // secSSLIsConnected calls
int closes();    // closes of live connections
int bad_closes();  // closes of connections already released
int last_type();   // connection type of the last secSSLConnect
int server_type_asked();

}  // namespace fakessl
