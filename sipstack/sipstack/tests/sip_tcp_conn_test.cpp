// TCP and TLS connections: stream framing, lost framing, the send queue toward a peer that
// stops reading, the connection table, failure reasons and the TLS handshake queue.

#include "sipstack/sipstack/sip_tcp_conn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/sipstack/tests/fakes/fake_secure_sockets.h"
#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"
#include "sipstack/testsupport/sip_stack_harness.h"

// Message creation that fails as memory exhaustion would, for the next `count` calls: the test
// binary is linked with --wrap for httpish_msg_create (CMakeLists.txt), so every caller in it
// goes through this wrapper.
static std::atomic<int> g_failing_creates{0};
// With --wrap the linker sends calls of a symbol to __wrap_<symbol> and resolves __real_<symbol>
// to the real function. The symbol here is the mangled C++ name, so extern "C" keeps the prefixed
// names from being mangled a second time.
extern "C" sip_message_rec_t* __real__Z18httpish_msg_createv();
extern "C" sip_message_rec_t* __wrap__Z18httpish_msg_createv() {
  // A null return is what callers see when memory runs out. The counter falls by one per refused
  // call, so after g_failing_creates = 1 the next creation fails and the one after it succeeds.
  if (g_failing_creates.load() > 0) {
    --g_failing_creates;
    return nullptr;
  }
  return __real__Z18httpish_msg_createv();
}

// The socket layer's retry pauses, counted: the test binary is linked with --wrap for
// zprSleep (CMakeLists.txt), so a read that waits shows without timing it.
static std::atomic<int> g_pauses{0};
extern "C" void __real__Z8zprSleepj(uint32_t milliseconds);
// The pause is still taken in full after it is counted, so the stack's timing stays as it is
// without the wrapper.
extern "C" void __wrap__Z8zprSleepj(uint32_t milliseconds) {
  ++g_pauses;
  __real__Z8zprSleepj(milliseconds);
}

namespace {

// Builds one complete request. The CSeq number also ends the Via branch, so requests with
// different numbers carry different branches. A null content_type leaves out the Content-Type
// header but still sends the body and its true length.
std::string message(const std::string& method, int cseq, const std::string& body = "",
                    const char* content_type = "text/plain") {
  std::string text = method + " sip:1001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/TCP 127.0.0.1:5999;branch=z9hG4bK" +
                     std::to_string(cseq) + "\r\nFrom: <sip:peer@127.0.0.1>;tag=1\r\nTo: <sip:1001@127.0.0.1>\r\n"
                     "Call-ID: stream-1\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n";
  if (!body.empty() && content_type) text += std::string("Content-Type: ") + content_type + "\r\n";
  // Content-Length is written even for an empty body, because on a stream it is what tells the
  // reader where the next message starts.
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return text;
}

// A message of exactly `total` bytes (a body fills it up).
std::string message_of_size(size_t total) {
  std::string head = message("MESSAGE", 9, "x");
  // The probe head already holds a one-byte body, hence the + 1. For a total of 49153 the length
  // grows from one digit to five, so the first text is four bytes too long and the loop drops four
  // body bytes. The total must not be smaller than the headers, or the unsigned subtraction wraps;
  // callers assert the size they got.
  std::string body(total - head.size() + 1, 'b');
  std::string text = message("MESSAGE", 9, body);
  // The length digits may have grown the head by one.
  while (text.size() > total) {
    body.pop_back();
    text = message("MESSAGE", 9, body);
  }
  return text;
}

// Runs the stack over one real loopback TCP connection. The test holds the server's end (peer_)
// and knows the stack's end by its descriptor (fd_) and by its slot in the connection table
// (connid_). Tests write or close at the peer, turn the stack with the harness, and look at the
// messages it handed over, at the table and at the recorded unregister reasons.
class SipTcpStream : public ::testing::Test {
 protected:
  // The listener has to exist before the harness is built, which needs its port, and before
  // start(), which makes the stack connect. accept then picks up that connection; it blocks if the
  // stack never connected.
  void SetUp() override {
    listener_ = siptest::tcp_listener();
    harness_ = std::make_unique<siptest::Harness>(1, siptest::bound_port(listener_));
    harness_->start();
    peer_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
    ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
    fd_ = BRIXA_Active_Standby_Table.active->handle;
    ASSERT_NE(fd_, -1);
    connid_ = sip_tcp_fd_to_connid(fd_);
    harness_->cycles(2);  // the connect probe
  }
  // The stack goes first, while its peer is still open, so shutting down is not mixed with a peer
  // close. A test that closed the peer itself leaves -1 here, and closing that has no effect.
  void TearDown() override {
    harness_.reset();
    close(peer_);
    close(listener_);
  }
  // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a SIGPIPE
  // that would end the test binary.
  void peer_send(const std::string& bytes) {
    ASSERT_EQ(send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // Compares the slot with the descriptor remembered at set-up: a purged slot holds -1. A slot
  // taken over by a connection with another number would count as closed too.
  bool closed_by_stack() { return sip_tcp_conn_tab[connid_].fd != fd_; }

  int listener_ = -1;
  int peer_ = -1;
  int fd_ = -1;
  int connid_ = -1;
  std::unique_ptr<siptest::Harness> harness_;
};

TEST_F(SipTcpStream, TwoMessagesInOneSegmentAreHandedOverInOrder) {
  peer_send(message("OPTIONS", 1) + message("INFO", 2, "abc"));
  ASSERT_TRUE(harness_->run_until([] { return sipfake::received().size() == 2; }));
  EXPECT_EQ(sipfake::received()[0].start_line.substr(0, 7), "OPTIONS");
  EXPECT_EQ(sipfake::received()[1].start_line.substr(0, 4), "INFO");
  EXPECT_TRUE(sipfake::received()[1].stream);
  EXPECT_NE(sipfake::received()[1].text.find("\r\n\r\nabc"), std::string::npos);
}

TEST_F(SipTcpStream, OneMessageOverThreeSegmentsIsHandedOverOnce) {
  std::string text = message("INFO", 3, "0123456789");
  // Both cuts fall inside header lines: the start line takes 33 bytes and the Via line ends at
  // byte 82, so byte 40 is within Via and byte 100 within From. The cycles between the sends let
  // the stack read each piece on its own.
  peer_send(text.substr(0, 40));
  harness_->cycles(3);
  peer_send(text.substr(40, 60));
  harness_->cycles(3);
  EXPECT_TRUE(sipfake::received().empty());
  EXPECT_GT(sip_tcp_conn_tab[connid_].partial_len, 0) << "the kept bytes survive a read that would block";
  peer_send(text.substr(100));
  ASSERT_TRUE(harness_->run_until([] { return !sipfake::received().empty(); }));
  EXPECT_EQ(sipfake::received().size(), 1u);
  EXPECT_EQ(sip_tcp_conn_tab[connid_].partial_len, 0);
}

TEST_F(SipTcpStream, MessageOf49153BytesIsParsed) {
  // 49153 bytes is the largest message accepted from a stream; the next test goes one byte over.
  std::string text = message_of_size(49153);
  ASSERT_EQ(text.size(), 49153u);
  peer_send(text);
  ASSERT_TRUE(harness_->run_until([] { return !sipfake::received().empty(); }, 400));
  EXPECT_FALSE(closed_by_stack());
}

TEST_F(SipTcpStream, MessageOf49154BytesClosesTheConnectionLikeAPeerClose) {
  LogCapture log;
  std::string text = message_of_size(49154);
  ASSERT_EQ(text.size(), 49154u);
  peer_send(text);
  ASSERT_TRUE(harness_->run_until([this] { return closed_by_stack(); }, 400));
  EXPECT_TRUE(sipfake::received().empty());
  EXPECT_TRUE(log.contains("Total SIP message size of 49154 bytes exceeds maximum of 49153 bytes"));
  ASSERT_FALSE(sipfake::unreg_reasons().empty());
  EXPECT_EQ(sipfake::unreg_reasons().back(), CC_UNREG_REASON_CM_RESET_TCP);
  EXPECT_EQ(siptest::recv_stream(peer_, 500), "") << "the peer sees the close";
}

TEST_F(SipTcpStream, LostFramingClosesTheConnectionInsteadOfParsingFromTheMiddle) {
  uint32_t lost_before = sip_tcp_framing_lost;
  std::string unreadable_length = message("INFO", 2);
  // The 17 characters replaced are the whole "Content-Length: 0" text. With "x0" as the length the
  // end of the second message is unknown, so the third cannot be located although it is well
  // formed.
  unreadable_length.replace(unreadable_length.find("Content-Length: 0"), 17, "Content-Length: x0");
  peer_send(message("OPTIONS", 1) + unreadable_length + message("INFO", 3));
  ASSERT_TRUE(harness_->run_until([this] { return closed_by_stack(); }));
  EXPECT_EQ(sipfake::received().size(), 1u) << "nothing behind the unparsable message is taken";
  EXPECT_EQ(sip_tcp_framing_lost, lost_before + 1);
}

// A message that cannot be created leaves the stream without a known place to go on from:
// the connection closes, as when its framing is lost, rather than drop the rest of the read.
TEST_F(SipTcpStream, MessageThatCannotBeCreatedClosesTheConnection) {
  uint32_t lost_before = sip_tcp_framing_lost;
  // Just one creation fails. Had the stack gone on to the INFO, that message would have been
  // created and handed over, so an empty list proves it stopped.
  g_failing_creates = 1;
  peer_send(message("OPTIONS", 1) + message("INFO", 2));
  const bool closed = harness_->run_until([this] { return closed_by_stack(); });
  // Reset before the assertion, which may leave the test early, so that a failure left over cannot
  // hit a later test.
  g_failing_creates = 0;
  ASSERT_TRUE(closed);
  EXPECT_TRUE(sipfake::received().empty());
  EXPECT_EQ(sip_tcp_framing_lost, lost_before + 1);
}

TEST_F(SipTcpStream, BodyWithoutContentTypeClosesTheConnection) {
  // The null content type yields a five-byte body with no Content-Type header. The valid OPTIONS
  // behind it must not be handed over either.
  peer_send(message("INFO", 4, "hello", nullptr) + message("OPTIONS", 5));
  ASSERT_TRUE(harness_->run_until([this] { return closed_by_stack(); }));
  EXPECT_TRUE(sipfake::received().empty());
}

TEST_F(SipTcpStream, PeerCloseReportsReasonTwelveAndPurges) {
  close(peer_);
  // Forgetting the descriptor keeps TearDown from closing a number that may since have been given
  // to another socket.
  peer_ = -1;
  ASSERT_TRUE(harness_->run_until([this] { return closed_by_stack(); }));
  ASSERT_FALSE(sipfake::unreg_reasons().empty());
  EXPECT_EQ(sipfake::unreg_reasons().back(), CC_UNREG_REASON_CM_RESET_TCP);
  EXPECT_EQ(BRIXA_Device_Specific_Config_Table[0].handle, -1);
}

TEST_F(SipTcpStream, ResendToAPeerThatStopsReadingKeepsEveryByteInOrder) {
  // Small buffers at both ends make the socket fill after few messages, so the stack has to start
  // queueing well within the loop's 400 rounds.
  int small = 4096;
  setsockopt(peer_, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  std::string sent;
  int queued_at = -1;
  for (int i = 0; i < 400 && queued_at < 0; ++i) {
    std::string text = message("INFO", 100 + i, std::string(1000, static_cast<char>('a' + i % 26)));
    // The send reports success whether the bytes went to the socket or to the queue; the queued
    // byte count tells the two apart. The fill letter changes with each message, so swapped or
    // repeated parts would show in the comparison.
    ASSERT_EQ(sip_tcp_channel_send(fd_, text.data(), static_cast<uint16_t>(text.size())), SIP_TCP_SEND_OK);
    sent += text;
    if (sipTcpQueuedBytes(connid_) > 0) queued_at = i;
  }
  ASSERT_GE(queued_at, 0) << "the socket never filled up";
  // Given while bytes wait, a message goes behind them even if the socket could take it.
  std::string marker = message("INFO", 999, "marker");
  int before = sipTcpQueuedBytes(connid_);
  ASSERT_EQ(sip_tcp_channel_send(fd_, marker.data(), static_cast<uint16_t>(marker.size())), SIP_TCP_SEND_OK);
  EXPECT_EQ(sipTcpQueuedBytes(connid_), before + static_cast<int>(marker.size()));
  sent += marker;
  std::string got;
  // Writing and reading take turns on this one thread: a cycle lets the stack flush its queue,
  // then the peer makes room. MSG_DONTWAIT matters because a blocking read would stop the cycles
  // that produce the data.
  for (int round = 0; round < 2000 && got.size() < sent.size(); ++round) {
    harness_->cycles(1);
    char buffer[65536];
    ssize_t n = recv(peer_, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "bytes arrive complete and in order";
  EXPECT_EQ(sipTcpQueuedBytes(connid_), 0);
  EXPECT_EQ(sip_tcp_conn_tab[connid_].send_queue, nullptr) << "an empty queue stops the write watch";
}

TEST_F(SipTcpStream, MessageOf49152BytesIsRefusedAnd49151Sent) {
  std::string big(49152, 'z');
  // The sending limit differs from the receiving one: 49151 bytes is the most a single send takes,
  // while 49153 may be received. The content is no SIP message, since only the length counts here.
  EXPECT_EQ(sip_tcp_channel_send(fd_, big.data(), 49152), SIP_TCP_SEND_TOO_BIG);
  EXPECT_EQ(sip_tcp_channel_send(fd_, big.data(), 49151), SIP_TCP_SEND_OK);
}

TEST_F(SipTcpStream, SixthConnectionIsRefusedWithTheTableFullLog) {
  LogCapture log;
  sip_tcp_conn_req_rec_t request = {siptest::loopback(), siptest::bound_port(listener_), 0};
  int opened = 0;
  // The table holds five records. The connection made in SetUp uses one, so four more fit and the
  // next request finds none free.
  for (int i = 0; i < 4; ++i) opened += sip_tcp_create_connection(&request) >= 0 ? 1 : 0;
  EXPECT_EQ(opened, 4) << "one record is the server connection";
  EXPECT_EQ(sip_tcp_create_connection(&request), -1);
  EXPECT_TRUE(log.contains("TCP Connection table full"));
  EXPECT_TRUE(log.contains("No Free connection entry"));
}

// One cause of failure: the errno present when it is reported, whether the slot is marked as
// closed by the peer, and the unregister reason expected. EPIPE appears with both marks and gives
// a reset or a close by the server, while ETIMEDOUT gives a time-out with either.
struct ReasonCase {
  const char* name;
  int error;
  bool peer_closed;
  int reason;
};

TEST_F(SipTcpStream, FailureOfTheActiveServerRecordsTheReasonOfItsCause) {
  const ReasonCase cases[] = {
      {"time-out", ETIMEDOUT, false, CC_UNREG_REASON_TCP_TIMEOUT},
      {"aborted", ECONNABORTED, false, CC_UNREG_REASON_CM_ABORTED_TCP},
      {"reset", ECONNRESET, false, CC_UNREG_REASON_CM_RESET_TCP},
      {"peer close", EPIPE, true, CC_UNREG_REASON_CM_RESET_TCP},
      {"timeout wins over a peer close", ETIMEDOUT, true, CC_UNREG_REASON_TCP_TIMEOUT},
      {"closed by the server", EPIPE, false, CC_UNREG_REASON_CM_CLOSED_TCP},
  };
  sip_server_rec_t* active = BRIXA_Active_Standby_Table.active;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a connection of its own because reporting the failure purges it. The freed
    // record is also what lets six cases run in a table of five.
    sip_tcp_conn_req_rec_t request = {siptest::loopback(), siptest::bound_port(listener_), 0};
    int fd = sip_tcp_create_connection(&request);
    ASSERT_GE(fd, 0);
    int connid = sip_tcp_fd_to_connid(fd);
    // The failure has to concern the active server's current connection, so its handle is moved to
    // the new descriptor.
    active->handle = fd;
    if (c.peer_closed) sip_tcp_conn_tab[connid].closed_by = SIP_TCP_CLOSED_BY_PEER;
    sipfake::unreg_reasons().clear();
    // errno is an input of the next call and has to be set directly before it, as any library call
    // in between could overwrite it.
    errno = c.error;
    sip_tcp_createconnfailed_to_spi(&active->ip, active->port, connid);
    ASSERT_EQ(sipfake::unreg_reasons().size(), 1u);
    EXPECT_EQ(sipfake::unreg_reasons()[0], c.reason);
    EXPECT_EQ(sip_tcp_conn_tab[connid].fd, -1) << "purged";
    EXPECT_EQ(active->handle, -1);
  }
}

TEST_F(SipTcpStream, FailureOfTheActiveServerHandsTheRegisteringLineToItsRetry) {
  sip_ccb_rec_t* line = harness_->ccb(REG_CCB_START);
  int kept = 0;
  config_get_value(CFGID_registerWithProxy, &kept, sizeof(kept));
  // The setting is switched on for this test and put back at the end, since the value it had
  // before is kept for that purpose.
  siptest::set_int(CFGID_registerWithProxy, 1);
  ccsip_register_all_lines();
  harness_->cycles(4);
  ASSERT_EQ(line->state, SIP_REG_STATE_REGISTERING) << "the server has not answered the REGISTER";
  LogCapture log;
  sip_server_rec_t* active = BRIXA_Active_Standby_Table.active;
  sip_tcp_createconnfailed_to_spi(&active->ip, active->port, connid_);
  // The retry was posted, so the line is not cleaned up as if posting had failed; the
  // registration machine decides what follows when the retry arrives.
  EXPECT_EQ(log.count("REG send message failed"), 0u);
  EXPECT_EQ(line->state, SIP_REG_STATE_REGISTERING);
  siptest::set_int(CFGID_registerWithProxy, kept);
}

// Waits until bytes sent on loopback are there to be read (a bound for a loaded machine).
bool readable(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  // poll returns 0 on a time-out and -1 on an error. A hang-up also counts as readable, as a read
  // would then return at once.
  return poll(&p, 1, 30000) == 1;
}

// Describes the connection that takes the old one's place: tls selects the function that opens it,
// and connect_in_progress puts its state back to pending after a plain TCP open.
struct ReplacementCase {
  const char* name;
  bool tls;
  bool connect_in_progress;
};

// A datagram handled earlier in a cycle can end a server's connection and open it again: the
// new connection takes the number and the slot that poll reported readable for the old one,
// with nothing to read yet. The read finds nothing and returns; the connection stays.
TEST_F(SipTcpStream, ConnectionReplacedBetweenPollAndReadIsNotWaitedOn) {
  const ReplacementCase cases[] = {
      {"TCP connection", false, false},
      {"TCP connection whose connect is still in progress", false, true},
      {"TLS connection", true, false},
  };
  fakesec::set_server_secure(true);
  fakesec::set_handshake_state(0);
  // Over TCP the datagram that comes first in a cycle arrives at a sending socket.
  int udp = siptest::udp_socket();
  zpr_ip_addr_t ip = siptest::loopback();
  int sending = -1;
  ASSERT_EQ(sip_platform_udp_channel_create(0, &sending, &ip, siptest::bound_port(udp)), 0);
  // The same number serves all cases: a purge frees it, and the system gives a new socket the
  // lowest free number. The assertion after the cycle checks that this happened, since otherwise
  // the case would test nothing.
  const int fd = fd_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sipfake::clear();
    // The connection in place has a message waiting, and so has the sending socket.
    peer_send(message("OPTIONS", 20));
    std::string datagram = message("OPTIONS", 21);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(siptest::bound_port(sending));
    sendto(udp, datagram.data(), datagram.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
    // Both sockets must be ready before the single cycle below, so that one poll reports the two
    // together and the datagram's handler runs before the stream is read.
    ASSERT_TRUE(readable(sending) && readable(fd));

    int replaced = -1;
    int pauses_after_replacing = -1;
    // The hook replaces the connection once, on the first datagram, in the middle of the cycle. It
    // refers to locals of this loop round, so it is removed right after the cycle.
    sipfake::on_datagram([&] {
      if (replaced != -1) return;
      sip_tcp_purge_entry(sip_tcp_fd_to_connid(fd));
      sip_tcp_conn_req_rec_t request = {ip, siptest::bound_port(listener_), 0};
      replaced = c.tls ? sip_tls_create_connection(&request, TRUE, 2, 1) : sip_tcp_create_connection(&request);
      if (replaced >= 0 && c.connect_in_progress) {
        sip_tcp_conn_tab[sip_tcp_fd_to_connid(replaced)].state = SOCKET_CONNECT_PENDING;
      }
      // Counted after the replacement, so pauses taken while purging or connecting are not blamed
      // on the read that follows.
      pauses_after_replacing = g_pauses.load();
    });
    harness_->cycles(1);
    sipfake::on_datagram(nullptr);
    ASSERT_EQ(replaced, fd) << "the new connection takes the old one's number";
    EXPECT_EQ(g_pauses.load(), pauses_after_replacing) << "the SIP task waited on a connection with nothing to read";
    const int connid = sip_tcp_fd_to_connid(fd);
    ASSERT_NE(connid, -1) << "a read that would block keeps the connection";
    EXPECT_EQ(sip_tcp_conn_tab[connid].soc_type, c.tls ? SIP_SOC_TYPE_TLS : 0);
    EXPECT_EQ(sip_tcp_conn_tab[connid].partial_len, 0);
    EXPECT_EQ(sipfake::received().size(), 1u) << "the old connection's message went with it";

    // The new connection is read as before.
    close(peer_);
    // The new connection has waited in the listener's backlog since the hook opened it. Storing it
    // in peer_ gives the next case its sender and TearDown its socket to close.
    peer_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
    peer_send(message("INFO", 22));
    // The first of the two is the datagram's OPTIONS, the second this INFO. Reaching the connected
    // state afterwards also covers the case whose state was set to pending.
    ASSERT_TRUE(harness_->run_until([] { return sipfake::received().size() == 2; }));
    EXPECT_EQ(sipfake::received()[1].start_line.substr(0, 4), "INFO");
    EXPECT_EQ(sip_tcp_conn_tab[connid].state, SOCKET_CONNECTED);
  }
  sip_platform_udp_channel_destroy(sending);
  close(udp);
}

TEST_F(SipTcpStream, FailureOfAnUnknownAddressPurgesNothing) {
  zpr_ip_addr_t elsewhere = siptest::loopback();
  // The last byte is 0x63, or 99, so the address matches no server. The slot passed along is a
  // live one, which shows that the address decides and not the slot.
  elsewhere.u.ip4 = 0x7F000063;
  sip_tcp_createconnfailed_to_spi(&elsewhere, 5099, connid_);
  EXPECT_EQ(sip_tcp_conn_tab[connid_].fd, fd_);
  EXPECT_TRUE(sipfake::unreg_reasons().empty());
}

TEST(SipTlsConnection, DataGivenDuringTheHandshakeIsQueuedAndSentOnceConnected) {
  int listener = siptest::tcp_listener();
  // This harness is not started, so the connection accepted below is the one the test opens
  // itself.
  siptest::Harness harness(1, siptest::bound_port(listener));
  fakesec::set_server_secure(true);
  // State 1 holds the fake handshake unfinished and 0 lets it complete. The send in between
  // succeeds, yet the whole text stays queued through three cycles and leaves after the switch.
  fakesec::set_handshake_state(1);
  sip_tcp_conn_req_rec_t request = {siptest::loopback(), siptest::bound_port(listener), 0};
  int fd = sip_tls_create_connection(&request, FALSE, 2, 1);
  ASSERT_GE(fd, 0);
  int peer = accept(listener, nullptr, nullptr);
  int connid = sip_tcp_fd_to_connid(fd);
  EXPECT_EQ(sip_tcp_conn_tab[connid].state, SOCKET_CONNECT_PENDING);
  std::string text = message("OPTIONS", 7);
  EXPECT_EQ(sip_tcp_channel_send(fd, text.data(), static_cast<uint16_t>(text.size())), SIP_TCP_SEND_OK);
  harness.cycles(3);
  EXPECT_EQ(siptest::recv_stream(peer, 100), "") << "nothing goes out before the handshake";
  EXPECT_EQ(sipTcpQueuedBytes(connid), static_cast<int>(text.size()));
  fakesec::set_handshake_state(0);
  harness.cycles(2);
  EXPECT_EQ(siptest::recv_stream(peer), text);
  EXPECT_EQ(sip_tcp_conn_tab[connid].state, SOCKET_CONNECTED);
  close(peer);
  close(listener);
}

TEST(SipTlsConnection, ASendToAPeerThatClosedIsAFailureNotARetry) {
  int listener = siptest::tcp_listener();
  siptest::Harness harness(1, siptest::bound_port(listener));
  fakesec::set_server_secure(true);
  fakesec::set_handshake_state(0);
  sip_tcp_conn_req_rec_t request = {siptest::loopback(), siptest::bound_port(listener), 0};
  int fd = sip_tls_create_connection(&request, TRUE, 2, 1);
  ASSERT_GE(fd, 0);
  int peer = accept(listener, nullptr, nullptr);
  fakesec::set_peer_closed(true);
  // Cleared so that an old "would block" value cannot pass the failure off as a send to be tried
  // again; the result must come from the closed peer.
  errno = 0;
  std::string text = message("OPTIONS", 7);
  EXPECT_EQ(sip_tcp_channel_send(fd, text.data(), static_cast<uint16_t>(text.size())), SIP_TCP_SEND_FAILED);
  fakesec::set_peer_closed(false);
  close(peer);
  close(listener);
}

TEST(SipTlsConnection, RefusedWithoutASecureServer) {
  siptest::Harness harness(1);
  fakesec::set_server_secure(false);
  sip_tcp_conn_req_rec_t request = {siptest::loopback(), 5061, 0};
  EXPECT_EQ(sip_tls_create_connection(&request, TRUE, 2, 1), -1);
  // The fake's settings are shared by the tests of this binary, so the secure server is put back
  // for those that follow.
  fakesec::set_server_secure(true);
}

}  // namespace
