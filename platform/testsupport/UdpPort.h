#pragma once
// Waiting for a UDP server to be ready. UDP has no handshake to try (as waitForTcpPort does for
// TCP), so the kernel's socket tables are read instead: a socket bound to the port means the
// server can receive.

namespace peers {

/// Waits until a socket is bound to UDP port `port` on any local address, IPv4 or IPv6 (up to
/// `ms`); false when none was bound in time.
bool waitForUdpPort(unsigned short port, int ms);

}  // namespace peers
