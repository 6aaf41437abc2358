// The secure-socket layer over the real security library against openssl s_server.

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace tlspeer {
namespace {

// Drives the platSecSoc calls over loopback, with openssl s_server as the far end in all but one
// test, which uses a bare listener. A test starts its server, connects through the fixture,
// exchanges bytes and closes; the helpers read the local port, cipher and reply of the returned
// socket number. Servers started with -rev send each line back reversed, so a reply proves both
// directions. Recv and send report a call that would block as -1 with errno EAGAIN, and tests then
// poll and call again. The connection count returning to 0 shows that a closed or refused
// connection leaves no entry behind.
uint16_t localPortOf(int fd) {
  struct sockaddr_in address = {};
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A socket the library has no connection for gives an empty string, so the caller's string
// comparison fails instead of reading an unset handle.
const char* cipherOf(int fd) {
  SecSSLConnectionHandle* handle = nullptr;
  if (!findSSLConnectionForSocket(fd, &handle)) return "";
  return SSL_get_cipher_name(secSSLGetSession(handle));
}

// Reads until a line feed arrives (or the peer closes), `chunk` bytes at a time.
std::string readLine(int fd, size_t chunk = 256) {
  std::string got;
  char buffer[256];
  // At most 200 rounds of up to 50 ms bound the wait to about ten seconds. On a timeout the
  // partial text is returned and the caller's comparison shows it.
  for (int i = 0; i < 200 && got.find('\n') == std::string::npos; ++i) {
    // The read comes before the poll because decrypted bytes may already wait inside the library,
    // where poll cannot see them. The chunk must not exceed the 256 bytes of the buffer.
    int n = platSecSocRecv(fd, buffer, chunk);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      break;
    } else {
      struct pollfd p = {fd, POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
  return got;
}

class PlatSecureSockets : public SecureSocketsPeerTest {
 protected:
  // Mode 1 asks for encryption and mode 0 for authentication only. The result is a positive socket
  // number, or -1 when the connection fails.
  int connect(const SServer& server, boolean blocking, int mode) {
    return platSecSocConnect("127.0.0.1", server.port(), nullptr, blocking, 0, mode, 1, "127.0.0.1", &localPort_);
  }
  uint16_t localPort_ = 0;
};

TEST_F(PlatSecureSockets, AnEncryptedConnectionCarriesBytesBothWays) {
  SServer server;
  START_S_SERVER(server, *orvex_, {"-rev"}, "s_server-encrypted");
  int fd = connect(server, TRUE, 1);
  ASSERT_GT(fd, 0) << server.log();
  EXPECT_EQ(localPort_, localPortOf(fd));
  EXPECT_STREQ(cipherOf(fd), "AES256-SHA");
  // Zero means connected and 1 means the handshake is still in progress.
  EXPECT_EQ(platSecSockIsConnected(fd), 0);
  EXPECT_EQ(platSecSocSend(fd, "hello\n", 6), 6);
  EXPECT_EQ(readLine(fd), "olleh\n");
  EXPECT_EQ(platSecSocClose(fd), 0);
  EXPECT_EQ(eccSecConnectionCount(), 0);
}

// The SIP task reads a connection that poll reported, and the report can be stale (a record
// not yet complete, or a connection that took a closed one's number): the library's "wants to
// read" is a read that would block, not a close, and the connection goes on.
TEST_F(PlatSecureSockets, AReadWithNothingToReadWouldBlockAndTheConnectionGoesOn) {
  SServer server;
  START_S_SERVER(server, *orvex_, {"-rev"}, "s_server-quiet");
  int fd = connect(server, TRUE, 1);
  ASSERT_GT(fd, 0) << server.log();
  char buffer[64];
  // Cleared so that the EAGAIN checked below can only come from this read.
  errno = 0;
  EXPECT_EQ(platSecSocRecv(fd, buffer, sizeof(buffer)), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(eccSecConnectionCount(), 1);
  EXPECT_EQ(platSecSocSend(fd, "quiet\n", 6), 6);
  EXPECT_EQ(readLine(fd), "teiuq\n");
  EXPECT_EQ(platSecSocClose(fd), 0);
}

TEST_F(PlatSecureSockets, AuthenticatedOnlyModeNegotiatesTheNullSuite) {
  SServer server;
  // OpenSSL leaves out suites without encryption at its higher security levels, so the server
  // needs level 0 to accept NULL-SHA.
  START_S_SERVER(server, *orvex_, (std::vector<std::string>{"-rev", "-cipher", "NULL-SHA:@SECLEVEL=0"}),
                 "s_server-null-sha");
  int fd = connect(server, TRUE, 0);
  ASSERT_GT(fd, 0) << server.log();
  EXPECT_STREQ(cipherOf(fd), "NULL-SHA");
  EXPECT_EQ(platSecSocSend(fd, "integrity only\n", 15), 15);
  EXPECT_EQ(readLine(fd), "ylno ytirgetni\n");
  EXPECT_EQ(platSecSocClose(fd), 0);

  // The encrypted mode offers no null suite: this server refuses it.
  EXPECT_EQ(connect(server, TRUE, 1), -1);
}

TEST_F(PlatSecureSockets, ANonBlockingConnectFinishesItsHandshakeWhileThePollerAsks) {
  SServer server;
  START_S_SERVER(server, *orvex_, {"-rev"}, "s_server-non-blocking");
  int fd = connect(server, FALSE, 1);
  ASSERT_GT(fd, 0);
  int state = 1;
  // Each question gives the handshake a chance to advance. The loop ends on any state other than
  // 1, so a failure is caught by the check below rather than waited out.
  for (int i = 0; i < 200 && state == 1; ++i) {
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 20);
    state = platSecSockIsConnected(fd);
  }
  EXPECT_EQ(state, 0);
  EXPECT_EQ(platSecSocSend(fd, "abc\n", 4), 4);
  EXPECT_EQ(readLine(fd), "cba\n");
  platSecSocClose(fd);
}

TEST_F(PlatSecureSockets, ANonBlockingConnectPollsInProgressThenConnected) {
  SServer server;
  START_S_SERVER(server, *orvex_, {"-rev"}, "s_server-held");
  // The kernel completes the TCP connect; the stopped server cannot answer the handshake yet.
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  int fd = connect(server, FALSE, 1);
  ASSERT_GT(fd, 0);
  // Asked twice, because a poll without an answer from the server must leave the connection in
  // progress and not fail it.
  EXPECT_EQ(platSecSockIsConnected(fd), 1);
  EXPECT_EQ(platSecSockIsConnected(fd), 1);
  ASSERT_EQ(kill(server.pid(), SIGCONT), 0);
  int state = 1;
  for (int i = 0; i < 500 && state == 1; ++i) {
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 20);
    state = platSecSockIsConnected(fd);
  }
  EXPECT_EQ(state, 0);
  platSecSocClose(fd);
}

TEST_F(PlatSecureSockets, AHandshakeThatNeverFinishesFailsAfterTwentyPolls) {
  // A server that accepts the connection and never says a word.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  struct sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, so the kernel picks a free one, which localPortOf reads back for
  // the connect.
  ASSERT_EQ(bind(listener, reinterpret_cast<struct sockaddr*>(&at), sizeof(at)), 0);
  // The kernel completes TCP connects from the backlog, so no accept is needed and the client
  // waits only on the handshake.
  ASSERT_EQ(listen(listener, 4), 0);
  eccSecSetConnectWait(20, 1);
  EXPECT_EQ(platSecSocConnect("127.0.0.1", localPortOf(listener), nullptr, TRUE, 0, 1, 1, "127.0.0.1", &localPort_),
            -1);
  // The wait is set by a free function and not per connection, so the short one must not stay in
  // force for later tests.
  eccSecSetConnectWait(20, 500);
  EXPECT_TRUE(log_.contains("Waiting on Secure Connection to be fully connected: 19"));
  EXPECT_FALSE(log_.contains("Waiting on Secure Connection to be fully connected: 20"));
  EXPECT_TRUE(log_.contains("Secure Connection still SEC_SSL_IN_PROGRESS after timeout period expired!",
                            NUVLogLevel_Error));
  EXPECT_EQ(eccSecConnectionCount(), 0);
  close(listener);
}

TEST_F(PlatSecureSockets, AServerOutsideTheTrustTableIsRefused) {
  SServer server;
  START_S_SERVER(server, kit_->credential("tls-stranger"), {"-rev"}, "s_server-untrusted");
  EXPECT_EQ(connect(server, TRUE, 1), -1);
  EXPECT_TRUE(log_.contains("SSL session setup Cert Verification - Certificate is invalid."));
  // The refusal shows in the library's first handshake step or in one of the polls.
  EXPECT_TRUE(log_.contains("returned NULL.", NUVLogLevel_Error) ||
              log_.contains("Secure Connection failed to enter SEC_SSL_CONNECTED", NUVLogLevel_Error));
  EXPECT_EQ(eccSecConnectionCount(), 0);
}

TEST_F(PlatSecureSockets, BytesOfARecordLargerThanTheReadAreReportedPending) {
  SServer server;
  START_S_SERVER(server, *orvex_, {"-rev"}, "s_server-pending");
  int fd = connect(server, TRUE, 1);
  ASSERT_GT(fd, 0);
  ASSERT_EQ(platSecSocSend(fd, "0123456789\n", 11), 11);
  std::string first(4, '\0');
  int n = -1;
  // errno is looked at only after a negative result; a read that returns bytes or a close ends the
  // loop at once.
  for (int i = 0; i < 200 && (n = platSecSocRecv(fd, first.data(), first.size())) < 0 && errno == EAGAIN; ++i) {
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 50);
  }
  ASSERT_EQ(n, 4) << "the first read stops at four bytes";
  // The reply has 11 bytes and the first read took 4, which leaves 7.
  EXPECT_EQ(platSecSocPending(fd), 7) << "the rest of the record waits inside the library, unseen by poll";
  std::string rest(16, '\0');
  EXPECT_EQ(platSecSocRecv(fd, rest.data(), rest.size()), 7);
  EXPECT_EQ(first + rest.substr(0, 7), "9876543210\n");
  EXPECT_EQ(platSecSocPending(fd), 0);
  platSecSocClose(fd);
}

TEST_F(PlatSecureSockets, AWriteThatWouldBlockIsRetriedFromACopyOfTheSameBytes) {
  SServer server;
  START_S_SERVER(server, *orvex_, {}, "s_server-stalled");
  int fd = connect(server, TRUE, 1);
  ASSERT_GT(fd, 0);
  const int small = 8192;  // fills sooner
  // A send buffer smaller than one 16000-byte chunk makes the socket fill after fewer writes.
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  // The server stops reading: the socket fills until a write would block.
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  std::string chunk(16000, 'a');
  int written = 0;
  int result = 0;
  for (int i = 0; i < 4000; ++i) {
    // The word, six digits and a line feed make exactly 12 characters, so the chunk keeps its
    // size. Round 0 writes chunk100000, and every round has its own marker.
    chunk.replace(0, 12, "chunk" + std::to_string(100000 + i) + "\n");
    result = platSecSocSend(fd, chunk.data(), chunk.size());
    // Leaves the loop with the refused bytes still in the chunk, ready to be copied.
    if (result < 0) break;
    ++written;
  }
  // Resumed before the assertions, so a failing one does not leave the server stopped.
  kill(server.pid(), SIGCONT);
  ASSERT_EQ(result, -1) << "the write never blocked";
  ASSERT_EQ(errno, EAGAIN);
  // The stack keeps its own copy of what would block and passes it again later.
  std::string copy = chunk;
  const std::string marker = copy.substr(0, 12);
  for (int i = 0; i < 400 && result < 0; ++i) {
    struct pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, 50);
    // OpenSSL by default rejects a repeated write whose buffer has moved. The copy has another
    // address, since the chunk still exists, but the same bytes and length.
    result = platSecSocSend(fd, copy.data(), copy.size());
    if (result < 0) {
      ASSERT_EQ(errno, EAGAIN) << "a retry from another address must be accepted";
    }
  }
  EXPECT_EQ(result, static_cast<int>(copy.size()));
  const std::string end = "end-of-test\n";
  // New data goes out only after the blocked chunk was accepted, because a pending write must be
  // repeated first.
  for (int i = 0; i < 400 && (result = platSecSocSend(fd, end.data(), end.size())) < 0 && errno == EAGAIN; ++i) {
    struct pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, 50);
  }
  ASSERT_EQ(result, 12);
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    seen = server.log().find("end-of-test") != std::string::npos;
    if (!seen) poll(nullptr, 0, 50);
  }
  EXPECT_TRUE(seen);
  // No further wait is needed: the stream keeps its order, so once the end line is logged the
  // earlier chunk has been too.
  EXPECT_NE(server.log().find(marker), std::string::npos) << "the retried chunk arrived";
  platSecSocClose(fd);
}

}  // namespace
}  // namespace tlspeer
