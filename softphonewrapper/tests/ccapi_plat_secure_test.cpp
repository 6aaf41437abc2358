// The secure-socket layer over a scripted security library.

#include "softphonewrapper/ccapi_plat_secure.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "softphonewrapper/ccapi_plat_shared.h"
#include "softphonewrapper/tests/fakes/fake_sec_ssl.h"

namespace {

// Records load as "L" and unload as "U" in one string, so a single comparison checks both count
// and order: "LU" is one load followed by one unload, and "" means neither was called.
class RecordingLoadHelper : public nuv::idm::CapiLoadHelper {
 public:
  void load() override { order += "L"; }
  void unload() override { order += "U"; }
  std::string order;
};

// Asks the system for the port a descriptor is bound to and converts it to host byte order. The
// address starts zeroed, so a failed query yields 0.
uint16_t localPortOf(int fd) {
  struct sockaddr_in address = {};
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Gives each test a fresh fake, a short connect wait and a recording load helper. The connection
// table is reached through free functions and is shared by the tests, so those that expect 0 or 1
// entries rely on TearDown closing whatever earlier tests opened.
class SecureSockets : public testing::Test {
 protected:
  void SetUp() override {
    fakessl::reset();
    // Keeps the limit of 20 polls but shortens the wait between them from the 500 that TearDown
    // restores to 1, so a test that runs into the timeout still ends quickly.
    eccSecSetConnectWait(20, 1);
    setCapiLoadHelper(&helper_);
  }
  void TearDown() override {
    // Closes before the fake is reset, while it still knows the connections. A descriptor that has
    // already left the table may be listed here too; closing it just answers 1.
    for (int fd : opened_) platSecSocClose(fd);
    // helper_ is a member of the fixture and is destroyed after TearDown, so the layer must let go
    // of its address here.
    setCapiLoadHelper(nullptr);
    eccSecSetConnectWait(20, 500);
    fakessl::reset();
  }
  // Connects to a fixed local address and remembers each positive descriptor for TearDown. The
  // default mode 1 and type 1 are a pair that the library has a type for (see the ConnectionTypes
  // table), so tests about other matters get past the mapping.
  int connect(boolean blocking, int mode = 1, int type = 1) {
    int fd = platSecSocConnect("127.0.0.1", 5061, nullptr, blocking, 0xb8, mode, type, "127.0.0.1", &localPort_);
    if (fd > 0) opened_.push_back(fd);
    return fd;
  }

  RecordingLoadHelper helper_;
  LogCapture log_{{"nuv.ecc.tovak"}};
  uint16_t localPort_ = 0;
  std::vector<int> opened_;
};

TEST_F(SecureSockets, BlockingConnectCompletingOnTheThirdPollReturnsTheDescriptorWithItsLocalPort) {
  // Each poll takes the next scripted state, and the last one repeats once the script is used up.
  // The blocking connect uses all three here, and the later platSecSockIsConnected() gets
  // SEC_SSL_CONNECTED again.
  fakessl::script_states({SEC_SSL_IN_PROGRESS, SEC_SSL_IN_PROGRESS, SEC_SSL_CONNECTED});
  int fd = connect(TRUE);
  ASSERT_GT(fd, 0);
  EXPECT_EQ(fakessl::polls(), 3);
  EXPECT_EQ(localPort_, localPortOf(fd));
  EXPECT_NE(localPort_, 0);
  // The third poll ends the wait, so the counter in the message gets to 2 and not to 3.
  EXPECT_TRUE(log_.contains("Waiting on Secure Connection to be fully connected: 2", NUVLogLevel_Debug));
  EXPECT_FALSE(log_.contains("Waiting on Secure Connection to be fully connected: 3"));
  EXPECT_TRUE(log_.contains("Adding pair<sock=" + std::to_string(fd) + ", SecSSLConnectionHandle="));
  EXPECT_TRUE(log_.contains("platSecSocConnect(): server=127.0.0.1:5061, blocking=true, plat_soc_connection_mode=1, "
                            "plat_secure_connection_type=1"));
  EXPECT_EQ(platSecSockIsConnected(fd), 0);
  // Still a single pair after the status query above, so asking for the state does not load or
  // unload again.
  EXPECT_EQ(helper_.order, "LU");
}

TEST_F(SecureSockets, BlockingConnectStillInProgressAfterTwentyPollsIsClosed) {
  // The only state repeats, so the handshake stays in progress until the limit of 20 polls set in
  // SetUp is reached.
  fakessl::script_states({SEC_SSL_IN_PROGRESS});
  EXPECT_EQ(connect(TRUE), -1);
  EXPECT_EQ(fakessl::polls(), 20);
  // After a timeout the library still holds the connection, so the layer has to close it itself,
  // exactly once. A failed handshake is the opposite case, as the next test shows.
  EXPECT_EQ(fakessl::closes(), 1);
  EXPECT_EQ(eccSecConnectionCount(), 0);
  EXPECT_TRUE(log_.contains("Secure Connection still SEC_SSL_IN_PROGRESS after timeout period expired!",
                            NUVLogLevel_Error));
  EXPECT_EQ(helper_.order, "LU");
}

TEST_F(SecureSockets, AFailedHandshakeIsNotClosedASecondTime) {
  // The second poll answers SEC_SSL_FAILED and ends the wait early, after 2 polls rather than 20.
  // By then the library has released the connection, so the layer may only forget its entry; a
  // close of its own would be counted in bad_closes().
  fakessl::script_states({SEC_SSL_IN_PROGRESS, SEC_SSL_FAILED});
  EXPECT_EQ(connect(TRUE), -1);
  EXPECT_EQ(fakessl::polls(), 2);
  EXPECT_EQ(fakessl::bad_closes(), 0) << "the library released the connection already";
  EXPECT_EQ(eccSecConnectionCount(), 0);
  EXPECT_TRUE(log_.contains("Secure Connection failed to enter SEC_SSL_CONNECTED", NUVLogLevel_Error));
}

TEST_F(SecureSockets, NonBlockingConnectReturnsAtOnceAndReportsTheHandshakeUntilDone) {
  fakessl::script_states({SEC_SSL_IN_PROGRESS, SEC_SSL_IN_PROGRESS, SEC_SSL_CONNECTED});
  int fd = connect(FALSE);
  ASSERT_GT(fd, 0);
  // The connect leaves the whole script unread. Each platSecSockIsConnected() below then takes one
  // state: in progress gives 1, in progress gives 1, connected gives 0, and the fourth call sees
  // the repeated last state.
  EXPECT_EQ(fakessl::polls(), 0);
  EXPECT_TRUE(log_.contains("Not waiting on secure connection to be fully connected, or we."));
  EXPECT_EQ(platSecSockIsConnected(fd), 1);
  EXPECT_EQ(platSecSockIsConnected(fd), 1);
  EXPECT_EQ(platSecSockIsConnected(fd), 0);
  EXPECT_EQ(platSecSockIsConnected(fd), 0);
  EXPECT_TRUE(log_.contains("secSSLIsConnected() returned SEC_SSL_IN_PROGRESS."));
  EXPECT_TRUE(log_.contains("secSSLIsConnected() returned SEC_SSL_CONNECTED."));
}

TEST_F(SecureSockets, AHandshakeThatFailsLaterTakesTheConnectionOutOfTheTable) {
  fakessl::script_states({SEC_SSL_IN_PROGRESS, SEC_SSL_FAILED});
  int fd = connect(FALSE);
  ASSERT_GT(fd, 0);
  EXPECT_EQ(platSecSockIsConnected(fd), 1);
  // The answer 2 stands for a failed connection, and the same call drops the entry. The close that
  // follows therefore finds nothing, answers 1 and does not reach the library with a released
  // handle.
  EXPECT_EQ(platSecSockIsConnected(fd), 2);
  EXPECT_TRUE(log_.contains("secSSLIsConnected() returned SEC_SSL_FAILED.", NUVLogLevel_Error));
  EXPECT_EQ(eccSecConnectionCount(), 0);
  EXPECT_EQ(platSecSocClose(fd), 1);
  EXPECT_EQ(fakessl::bad_closes(), 0);
}

TEST_F(SecureSockets, AnUnexpectedHandshakeAnswerIsNotConnected) {
  // The blocking connect uses up SEC_SSL_CONNECTED, which leaves 7 for the later query. A state
  // the layer does not recognise is reported as 2, like a failure, and not as still in progress,
  // which would keep a caller polling.
  fakessl::script_states({SEC_SSL_CONNECTED, 7});
  int fd = connect(TRUE);
  ASSERT_GT(fd, 0);
  EXPECT_EQ(platSecSockIsConnected(fd), 2);
  EXPECT_TRUE(log_.contains("Unexpected response from secSSLIsConnected() - 7.", NUVLogLevel_Error));
}

// One row of the mapping: the two values given to the connect and the type the library should
// receive, with -1 where there is no equivalent.
struct TypeCase {
  const char* name;
  int secureConnectionType;
  int connectionMode;
  int libraryType;
};

class ConnectionTypes : public SecureSockets, public testing::WithParamInterface<TypeCase> {};

TEST_P(ConnectionTypes, MapToTheLibrarysConnectionType) {
  const TypeCase& c = GetParam();
  int fd = connect(TRUE, c.connectionMode, c.secureConnectionType);
  EXPECT_EQ(fakessl::last_type(), c.libraryType);
  // The three expectations hang together. A mapped type gives a descriptor and no error text; for
  // an unmapped one, such as type 3, last_type() is -1, the connect fails and the message names
  // the type.
  EXPECT_EQ(fd > 0, c.libraryType >= 0);
  EXPECT_EQ(log_.contains("plat_secure_connection_type: " + std::to_string(c.secureConnectionType) +
                          " has no equivalent secConnectionType!"),
            c.libraryType < 0);
}

// The mode matters for type 1 alone: mode 0 gives 7, while modes 1 and 2 both give 0. Type 2 gives
// 2 in either mode, and types 0 and 3 have no equivalent.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionTypes,
    testing::Values(TypeCase{"CallControlAuthenticatedOnly", 1, 0, 7}, TypeCase{"CallControlEncrypted", 1, 1, 0},
                    TypeCase{"CallControlOtherMode", 1, 2, 0}, TypeCase{"BranchServerMode0", 2, 0, 2},
                    TypeCase{"BranchServerMode1", 2, 1, 2}, TypeCase{"OtherType", 3, 1, -1},
                    TypeCase{"TypeZero", 0, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArgumentCase {
  const char* name;
  const char* server;
  int port;
  bool withLocalPort;
  const char* message;
};

class BadArguments : public SecureSockets, public testing::WithParamInterface<ArgumentCase> {};

// The arguments are checked before the load helper is called, so a refusal leaves no load that
// would need its unload. The test calls platSecSocConnect() directly because the fixture's
// connect() fixes the server, the port and the local port pointer.
TEST_P(BadArguments, AreRefusedWithoutTouchingTheLoadHelper) {
  const ArgumentCase& c = GetParam();
  uint16_t local = 0;
  EXPECT_EQ(platSecSocConnect(c.server, c.port, nullptr, TRUE, 0, 1, 1, "127.0.0.1", c.withLocalPort ? &local : nullptr),
            -1);
  EXPECT_TRUE(log_.contains(c.message, NUVLogLevel_Error));
  EXPECT_EQ(helper_.order, "");
  EXPECT_EQ(fakessl::connects(), 0);
}

// Each row spoils one argument and keeps the others valid, so the expected message can come from
// that check alone.
INSTANTIATE_TEST_SUITE_P(Checks, BadArguments,
                         testing::Values(ArgumentCase{"EmptyServer", "", 5061, true, "serverAddr is NULL, or empty."},
                                         ArgumentCase{"NoServer", nullptr, 5061, true, "serverAddr is NULL, or empty."},
                                         ArgumentCase{"NoLocalPort", "127.0.0.1", 5061, false,
                                                      "localPort must have a non-NULL value."},
                                         ArgumentCase{"PortZero", "127.0.0.1", 0, true, "Remote port value must be > 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The early return after a failed library connect must still unload; without that the order would
// stop at "L".
TEST_F(SecureSockets, AFailedLibraryConnectIsLoggedAndStillBracketedByTheLoadHelper) {
  fakessl::fail_connect(true);
  EXPECT_EQ(connect(TRUE), -1);
  EXPECT_TRUE(log_.contains("secSSLConnect(remoteIP=127.0.0.1, port=5061) returned NULL.", NUVLogLevel_Error));
  EXPECT_EQ(helper_.order, "LU");
}

TEST_F(SecureSockets, WithoutALoadHelperTheConnectionIsStillMade) {
  setCapiLoadHelper(nullptr);
  EXPECT_GT(connect(TRUE), 0);
}

TEST_F(SecureSockets, ANeverConnectedDescriptorAnswersTheFailureOfEachOperation) {
  char buffer[16] = {};
  EXPECT_EQ(platSecSocSend(12345, "x", 1), -1);
  // EAGAIN would tell the caller to try again later, so an unknown descriptor has to leave a
  // different errno.
  EXPECT_NE(errno, EAGAIN);
  EXPECT_EQ(platSecSocRecv(12345, buffer, sizeof(buffer)), -1);
  EXPECT_NE(errno, EAGAIN) << "the stack must not wait for a connection that does not exist";
  EXPECT_EQ(platSecSockIsConnected(12345), 2);
  EXPECT_EQ(platSecSocClose(12345), 1);
  EXPECT_EQ(platSecSocPending(12345), 0);
  // Five operations ran but four messages are expected, so adding or removing a lookup message in
  // one of them breaks this count.
  EXPECT_EQ(log_.count("Unable to find SecSSLConnectionHandle for socket: 12345"), 4u);
}

// Zero counts as invalid along with negative values, which fits the fixture's test for fd > 0. A
// null result pointer is refused even for a descriptor that is in the table, which makes three
// refusals in all.
TEST_F(SecureSockets, InvalidDescriptorsAreRefusedByTheLookup) {
  SecSSLConnectionHandle* handle = nullptr;
  EXPECT_FALSE(findSSLConnectionForSocket(0, &handle));
  EXPECT_FALSE(findSSLConnectionForSocket(-1, &handle));
  int fd = connect(TRUE);
  EXPECT_FALSE(findSSLConnectionForSocket(fd, nullptr));
  EXPECT_EQ(log_.count("Invalid parameter passed to findSSLConnectionForSocket()"), 3u);
  EXPECT_TRUE(findSSLConnectionForSocket(fd, &handle));
  EXPECT_NE(handle, nullptr);
  EXPECT_TRUE(log_.contains("Found SecSSLConnectionHandle for socket: " + std::to_string(fd)));
}

TEST_F(SecureSockets, AReusedDescriptorReplacesTheEarlierEntry) {
  int first = connect(TRUE);
  ASSERT_GT(first, 0);
  SecSSLConnectionHandle* earlier = nullptr;
  ASSERT_TRUE(findSSLConnectionForSocket(first, &earlier));
  // Makes the next library connection come back with the same descriptor number. The table is
  // keyed by that number, so the second connect must replace the entry: the count stays 1 and the
  // lookup gives a different handle.
  fakessl::force_descriptor(first);
  EXPECT_EQ(connect(TRUE), first);
  EXPECT_TRUE(log_.contains("Unexpectedly found an existing entry for socket in internal storage.!",
                            NUVLogLevel_Warning));
  EXPECT_EQ(eccSecConnectionCount(), 1);
  SecSSLConnectionHandle* later = nullptr;
  ASSERT_TRUE(findSSLConnectionForSocket(first, &later));
  EXPECT_NE(later, earlier);
}

TEST_F(SecureSockets, CloseTakesTheConnectionOutOfTheTable) {
  int fd = connect(TRUE);
  opened_.clear();
  EXPECT_EQ(platSecSocClose(fd), 0);
  EXPECT_EQ(fakessl::closes(), 1);
  EXPECT_EQ(eccSecConnectionCount(), 0);
  // The first close removed the entry, so the second one finds nothing and answers 1 without
  // passing the old handle to the library.
  EXPECT_EQ(platSecSocClose(fd), 1);
  EXPECT_EQ(platSecSockIsConnected(fd), 2);
  EXPECT_EQ(fakessl::bad_closes(), 0);
}

// One row for the send or receive tables: what the library returns and leaves in errno, then what
// the layer must return and leave there.
struct ByteCase {
  const char* name;
  int library;
  int libraryErrno;
  int result;
  int resultErrno;  // -1: not checked
};

class SendResults : public SecureSockets, public testing::WithParamInterface<ByteCase> {};

TEST_P(SendResults, ComeFromTheLibraryWithFailuresAsMinusOne) {
  const ByteCase& c = GetParam();
  int fd = connect(TRUE);
  fakessl::set_send(c.library, c.libraryErrno);
  EXPECT_EQ(platSecSocSend(fd, "REGISTER", 8), c.result);
  if (c.resultErrno >= 0) {
    EXPECT_EQ(errno, c.resultErrno);
  }
}

// Counts pass through, and each negative value becomes -1. For -1 and -5 the library's errno is
// kept, except that -5 with errno 0 gives EPROTO, so the caller still finds a reason. The last
// row's -2 gives EPROTO as well.
INSTANTIATE_TEST_SUITE_P(Table, SendResults,
                         testing::Values(ByteCase{"AllSent", 8, 0, 8, -1}, ByteCase{"Partial", 3, 0, 3, -1},
                                         ByteCase{"WouldBlock", -1, EAGAIN, -1, EAGAIN},
                                         ByteCase{"SystemError", -5, EPIPE, -1, EPIPE},
                                         ByteCase{"SystemErrorWithoutErrno", -5, 0, -1, EPROTO},
                                         ByteCase{"TlsError", -1 - 1, 0, -1, EPROTO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecureSockets, ASendToAPeerThatClosedReportsAReset) {
  int fd = connect(TRUE);
  // A zero count is returned unchanged, unlike the negative results, so errno has to carry the
  // reason.
  fakessl::set_send(0, 0);
  EXPECT_EQ(platSecSocSend(fd, "x", 1), 0);
  EXPECT_EQ(errno, ECONNRESET) << "a zero count must not look like a send that would block";
}

class ReceiveResults : public SecureSockets, public testing::WithParamInterface<ByteCase> {};

TEST_P(ReceiveResults, ComeFromTheLibraryWithFailuresAsMinusOne) {
  const ByteCase& c = GetParam();
  int fd = connect(TRUE);
  fakessl::set_receive(c.library, c.libraryErrno);
  char buffer[64];
  EXPECT_EQ(platSecSocRecv(fd, buffer, sizeof(buffer)), c.result);
  if (c.resultErrno >= 0) {
    EXPECT_EQ(errno, c.resultErrno);
  }
}

// The last row leaves EAGAIN in errno along with -2. The layer must overwrite it with EPROTO, or a
// broken connection would look like one that has no data yet.
INSTANTIATE_TEST_SUITE_P(Table, ReceiveResults,
                         testing::Values(ByteCase{"Bytes", 40, 0, 40, -1}, ByteCase{"PeerClosed", 0, 0, 0, -1},
                                         ByteCase{"NothingYet", -1, EAGAIN, -1, EAGAIN},
                                         ByteCase{"SystemError", -5, ECONNRESET, -1, ECONNRESET},
                                         ByteCase{"TlsError", -1 - 1, EAGAIN, -1, EPROTO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecureSockets, TheServerIsSecureWhenTheTrustListKnowsACallControlServer) {
  fakessl::set_server_secure(1);
  // The answer is inverted on the way out: the library's 1 for a secure server becomes 0, and its
  // 0 becomes 1.
  EXPECT_EQ(platSecIsServerSecure(), 0);
  EXPECT_EQ(fakessl::server_type_asked(), 1);
  EXPECT_TRUE(log_.contains("secIsServerSecure() indicated server is secure."));
  fakessl::set_server_secure(0);
  EXPECT_EQ(platSecIsServerSecure(), 1);
  EXPECT_TRUE(log_.contains("secIsServerSecure() indicated server is unsecure."));
}

}  // namespace
