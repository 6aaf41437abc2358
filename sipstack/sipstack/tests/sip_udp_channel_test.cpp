// UDP channels: datagram limits, socket addresses, reading datagrams into the SIP task.

#include "sipstack/sipstack/sip_udp_channel.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace {

TEST(SipUdpChannel, DatagramOf3583BytesIsSentAnd3584IsRefused) {
  siptest::Harness harness;
  int peer = siptest::udp_socket();
  int fd = -1;
  zpr_ip_addr_t ip = siptest::loopback();
  ASSERT_EQ(sip_platform_udp_channel_create(0, &fd, &ip, siptest::bound_port(peer)), 0);
  std::string data(3583, 'x');
  EXPECT_EQ(sip_platform_udp_channel_send(fd, data.data(), 3583), 0);
  EXPECT_EQ(siptest::recv_datagram(peer).size(), 3583u);
  EXPECT_EQ(sip_platform_udp_channel_send(fd, (data + "y").data(), 3584), -1);
  EXPECT_EQ(sip_platform_udp_channel_sendto(fd, data.data(), 3583, &ip, siptest::bound_port(peer)), 0);
  EXPECT_EQ(siptest::recv_datagram(peer).size(), 3583u);
  EXPECT_EQ(sip_platform_udp_channel_sendto(fd, (data + "y").data(), 3584, &ip, siptest::bound_port(peer)), -1);
  EXPECT_TRUE(siptest::recv_datagram(peer, 100).empty());
  sip_platform_udp_channel_destroy(fd);
  close(peer);
}

struct SockaddrCase {
  const char* name;
  uint16_t family;
  zpr_ip_addr_t ip;
  int result;
  socklen_t length;
  const char* expected;  // printed address
};

zpr_ip_addr_t v4(uint32_t host_order) {
  zpr_ip_addr_t ip = {};
  ip.type = ZPR_IP_ADDR_IPV4;
  ip.u.ip4 = host_order;
  return ip;
}

zpr_ip_addr_t v6_reversed(const char* text) {
  zpr_ip_addr_t ip = {};
  ip.type = ZPR_IP_ADDR_IPV6;
  uint8_t bytes[16];
  inet_pton(AF_INET6, text, bytes);
  for (int i = 0; i < 16; ++i) ip.u.ip6[i] = bytes[15 - i];
  return ip;
}

TEST(SipSetSockaddr, BuildsEachFamilyFromTheStacksAddressRecord) {
  const SockaddrCase cases[] = {
      {"ipv4", AF_INET, v4(0x7F000001), 0, 16, "127.0.0.1"},
      {"ipv4 mapped into ipv6", AF_INET6, v4(0xC0000201), 0, 28, "::ffff:192.0.2.1"},
      {"zero ipv4 in ipv6 stays all zero", AF_INET6, v4(0), 0, 28, "::"},
      {"ipv6 kept byte-reversed", AF_INET6, v6_reversed("2001:db8::5"), 0, 28, "2001:db8::5"},
      {"ipv6 refused in AF_INET", AF_INET, v6_reversed("2001:db8::5"), -1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct sockaddr_storage address;
    socklen_t length = 0;
    EXPECT_EQ(sip_set_sockaddr(&address, c.family, c.ip, 5060, &length), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(length, c.length);
    char text[64] = "";
    if (c.family == AF_INET) {
      auto* a = reinterpret_cast<struct sockaddr_in*>(&address);
      inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
      EXPECT_EQ(ntohs(a->sin_port), 5060);
    } else {
      auto* a = reinterpret_cast<struct sockaddr_in6*>(&address);
      inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
      EXPECT_EQ(ntohs(a->sin6_port), 5060);
    }
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(SipUdpRead, EmptyDatagramIsDroppedAndAMessageIsHandedOver) {
  siptest::Harness harness;
  harness.start();
  int peer = siptest::udp_socket();
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(harness.local_port());
  sendto(peer, "", 0, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
  harness.cycles(3);
  EXPECT_TRUE(sipfake::received().empty());
  const char options[] =
      "OPTIONS sip:1001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5999;branch=z9hG4bK1\r\n"
      "From: <sip:peer@127.0.0.1>;tag=1\r\nTo: <sip:1001@127.0.0.1>\r\nCall-ID: c1\r\nCSeq: 1 OPTIONS\r\n"
      "Content-Length: 0\r\n\r\n";
  sendto(peer, options, sizeof(options) - 1, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
  ASSERT_TRUE(harness.run_until([] { return !sipfake::received().empty(); }));
  EXPECT_EQ(sipfake::received()[0].start_line, "OPTIONS sip:1001@127.0.0.1 SIP/2.0");
  EXPECT_FALSE(sipfake::received()[0].stream);
  close(peer);
}

// A server that answers at the request's source port (rport) sends to the connected sending
// socket, not to the listening port: what arrives there takes the same way into the task.
TEST(SipUdpRead, DatagramAtASendingSocketIsHandedOverUntilTheSocketIsDestroyed) {
  siptest::Harness harness;
  harness.start();
  int server = siptest::udp_socket();
  int fd = -1;
  zpr_ip_addr_t ip = siptest::loopback();
  ASSERT_EQ(sip_platform_udp_channel_create(0, &fd, &ip, siptest::bound_port(server)), 0);
  EXPECT_TRUE(sip_platform_task_is_read_socket(fd));
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(siptest::bound_port(fd));
  const char answer[] =
      "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:5060;rport=40000;branch=z9hG4bK1\r\n"
      "From: <sip:1001@127.0.0.1>;tag=1\r\nTo: <sip:1001@127.0.0.1>;tag=2\r\nCall-ID: c1\r\n"
      "CSeq: 1 REGISTER\r\nContent-Length: 0\r\n\r\n";
  sendto(server, "", 0, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
  harness.cycles(3);
  EXPECT_TRUE(sipfake::received().empty()) << "an empty datagram is dropped here too";
  sendto(server, answer, sizeof(answer) - 1, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
  ASSERT_TRUE(harness.run_until([] { return !sipfake::received().empty(); }));
  EXPECT_EQ(sipfake::received()[0].start_line, "SIP/2.0 200 OK");
  EXPECT_FALSE(sipfake::received()[0].stream);
  const auto* source = reinterpret_cast<const struct sockaddr_in*>(&sipfake::received()[0].source);
  EXPECT_EQ(ntohs(source->sin_port), siptest::bound_port(server));

  sip_platform_udp_channel_destroy(fd);
  EXPECT_FALSE(sip_platform_task_is_read_socket(fd));
  EXPECT_TRUE(sip_platform_task_is_read_socket(sip_platform_task_listen_socket())) << "the listening port stays";
  close(server);
}

const char kAnswer[] =
    "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:5060;rport=40000;branch=z9hG4bK1\r\n"
    "From: <sip:1001@127.0.0.1>;tag=1\r\nTo: <sip:1001@127.0.0.1>;tag=2\r\nCall-ID: c1\r\n"
    "CSeq: 1 REGISTER\r\nContent-Length: 0\r\n\r\n";

// The port a socket of either family is bound to.
uint16_t port_of(int fd) {
  struct sockaddr_storage address = {};
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &length);
  return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<struct sockaddr_in6*>(&address)->sin6_port)
                                       : ntohs(reinterpret_cast<struct sockaddr_in*>(&address)->sin_port);
}

void send_answer(int from, uint16_t port) {
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  sendto(from, kAnswer, sizeof(kAnswer) - 1, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
}

// Waits until a datagram sent on loopback is there to be read (a bound for a loaded machine).
bool readable(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 30000) == 1;
}

// One cycle of the SIP task on a thread of its own: true when it returns within a bound
// generous for a loaded machine. A cycle that waits in a read is released by a datagram to
// `release_fd` so that the test can end.
bool cycle_returns(siptest::Harness& harness, int release_from, const std::atomic<int>& release_fd) {
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread sip_task([&] {
    harness.cycles(1);
    finished.set_value();
  });
  const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!returned) send_answer(release_from, port_of(release_fd.load()));
  sip_task.join();
  return returned;
}

// A datagram read earlier in a cycle can end a server's connection and open it again: the new
// sending socket takes the number that poll reported ready for the old one, with nothing to read.
TEST(SipUdpRead, SendingSocketReCreatedBetweenPollAndReadIsNotWaitedOn) {
  siptest::Harness harness;
  harness.start();
  int server = siptest::udp_socket();
  zpr_ip_addr_t ip = siptest::loopback();
  int fd = -1;
  ASSERT_EQ(sip_platform_udp_channel_create(0, &fd, &ip, siptest::bound_port(server)), 0);
  const int number = fd;
  const int registered = sip_platform_task_read_socket_count();
  send_answer(server, harness.local_port());
  send_answer(server, port_of(fd));
  ASSERT_TRUE(readable(sip_platform_task_listen_socket()) && readable(fd));

  std::atomic<int> recreated{-1};
  bool first = true;
  sipfake::on_datagram([&] {
    if (!first) return;
    first = false;
    sip_platform_udp_channel_create(0, &fd, &ip, siptest::bound_port(server));
    recreated.store(fd);
  });
  EXPECT_TRUE(cycle_returns(harness, server, recreated)) << "the SIP task waited on a socket with nothing to read";
  ASSERT_EQ(recreated.load(), number) << "the new socket takes the old one's number";
  EXPECT_EQ(sipfake::received().size(), 1u) << "the old socket's datagram went with it";
  EXPECT_TRUE(sip_platform_task_is_read_socket(number));
  EXPECT_EQ(sip_platform_task_read_socket_count(), registered) << "the re-created socket is on the read set once";

  // The re-created socket is read as before.
  sipfake::on_datagram(nullptr);
  send_answer(server, port_of(fd));
  ASSERT_TRUE(harness.run_until([] { return sipfake::received().size() == 2; }));
  sip_platform_udp_channel_destroy(fd);
  close(server);
}

// A connection that takes a closed sending socket's number between poll and read is the stream
// reader's: the datagram reader would take its bytes for a datagram.
TEST(SipUdpRead, NumberTakenByAConnectionBetweenPollAndReadIsNotReadAsADatagram) {
  siptest::Harness harness;
  harness.start();
  int server = siptest::udp_socket();
  zpr_ip_addr_t ip = siptest::loopback();
  int fd = -1;
  ASSERT_EQ(sip_platform_udp_channel_create(0, &fd, &ip, siptest::bound_port(server)), 0);
  const int number = fd;
  send_answer(server, harness.local_port());
  send_answer(server, port_of(fd));
  ASSERT_TRUE(readable(sip_platform_task_listen_socket()) && readable(fd));

  int stream[2] = {-1, -1};
  sipfake::on_datagram([&] {
    if (stream[0] != -1) return;
    sip_platform_udp_channel_destroy(fd);
    socketpair(AF_UNIX, SOCK_STREAM, 0, stream);
    send(stream[1], kAnswer, sizeof(kAnswer) - 1, 0);
    sip_tcp_attach_socket(stream[0]);
  });
  harness.cycles(1);
  ASSERT_EQ(stream[0], number) << "the connection takes the old socket's number";
  EXPECT_EQ(sipfake::received().size(), 1u) << "only the listening port's datagram";
  char bytes[sizeof(kAnswer)];
  EXPECT_EQ(recv(stream[0], bytes, sizeof(bytes), MSG_DONTWAIT), static_cast<ssize_t>(sizeof(kAnswer) - 1))
      << "the stream's bytes are still there for its reader";

  sip_tcp_detach_socket(stream[0]);
  close(stream[0]);
  close(stream[1]);
  close(server);
}

struct SourceCase {
  const char* name;
  bool listening;   // the datagram arrives at the listening port, else at a sending socket
  int read_mode;    // family of the socket read: 0 IPv4, 1 IPv6
  int last_mode;    // family of the sending socket created last
};

// Each socket reports its sender in its own family, whichever family was opened last.
TEST(SipUdpRead, SourceAddressIsTheSendersWhateverFamilyWasCreatedLast) {
  const SourceCase cases[] = {
      {"IPv6 sending socket read after an IPv4 one was created", false, 1, 0},
      {"IPv4 sending socket read after an IPv6 one was created", false, 0, 1},
      {"IPv4 listening socket read after an IPv6 sending socket was created", true, 0, 1},
      {"IPv6 listening socket read after an IPv4 sending socket was created", true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    siptest::Harness harness;
    harness.start();
    int server = siptest::udp_socket();
    zpr_ip_addr_t ip = siptest::loopback();
    if (c.listening && c.read_mode == 1) {
      ASSERT_EQ(sip_platform_udp_channel_listen(1, &listen_socket, nullptr, harness.local_port()), 0);
    }
    int read_fd = -1;
    if (!c.listening) {
      ASSERT_EQ(sip_platform_udp_channel_create(c.read_mode, &read_fd, &ip, siptest::bound_port(server)), 0);
    }
    int last = -1;
    ASSERT_EQ(sip_platform_udp_channel_create(c.last_mode, &last, &ip, siptest::bound_port(server)), 0);
    const int target = c.listening ? sip_platform_task_listen_socket() : read_fd;
    send_answer(server, port_of(target));
    ASSERT_TRUE(harness.run_until([] { return !sipfake::received().empty(); }));

    const struct sockaddr_storage& source = sipfake::received()[0].source;
    char text[INET6_ADDRSTRLEN] = "";
    uint16_t port = 0;
    if (c.read_mode == 1) {
      ASSERT_EQ(source.ss_family, AF_INET6);
      const auto* v6 = reinterpret_cast<const struct sockaddr_in6*>(&source);
      inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
      port = ntohs(v6->sin6_port);
      EXPECT_STREQ(text, "::ffff:127.0.0.1");
    } else {
      ASSERT_EQ(source.ss_family, AF_INET);
      const auto* v4 = reinterpret_cast<const struct sockaddr_in*>(&source);
      inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
      port = ntohs(v4->sin_port);
      EXPECT_STREQ(text, "127.0.0.1");
    }
    EXPECT_EQ(port, siptest::bound_port(server));
    sip_platform_udp_channel_destroy(read_fd);
    sip_platform_udp_channel_destroy(last);
    close(server);
  }
}

// A socket that is closed leaves the read set; one opened in its place is on it once; a
// re-create that fails leaves nothing behind.
TEST(SipUdpRead, ReadSetFollowsSendingSocketsThroughCreateReCreateCloseAndDestroy) {
  siptest::Harness harness;
  harness.start();
  int server = siptest::udp_socket();
  zpr_ip_addr_t ip = siptest::loopback();
  const int listening = sip_platform_task_listen_socket();
  const int base = sip_platform_task_read_socket_count();

  int hole = siptest::udp_socket();  // closed below, so that a re-created socket takes another number
  int a = -1;
  int b = -1;
  ASSERT_EQ(sip_platform_udp_channel_create(0, &a, &ip, siptest::bound_port(server)), 0);
  ASSERT_EQ(sip_platform_udp_channel_create(0, &b, &ip, siptest::bound_port(server)), 0);
  EXPECT_TRUE(sip_platform_task_is_read_socket(a));
  EXPECT_TRUE(sip_platform_task_is_read_socket(b));
  EXPECT_EQ(sip_platform_task_read_socket_count(), base + 2);

  // Re-created in place: the new socket is on the set once, the old one is gone.
  close(hole);
  const int old_a = a;
  ASSERT_EQ(sip_platform_udp_channel_create(0, &a, &ip, siptest::bound_port(server)), 0);
  ASSERT_NE(a, old_a);
  EXPECT_FALSE(sip_platform_task_is_read_socket(old_a));
  EXPECT_TRUE(sip_platform_task_is_read_socket(a));
  EXPECT_EQ(sip_platform_task_read_socket_count(), base + 2);

  // A re-create that cannot bind closes the old socket and registers nothing.
  zpr_ip_addr_t me = {};
  me.type = ZPR_IP_ADDR_IPV4;
  me.u.ip4 = htonl(0xC0000201);  // 192.0.2.1, not this machine's
  config_set_value(prot_cfg_block, CFGID_myIpAddr, &me, sizeof(me));
  const int old_b = b;
  EXPECT_EQ(sip_platform_udp_channel_create(0, &b, &ip, siptest::bound_port(server)), -1);
  EXPECT_EQ(b, -1);
  EXPECT_FALSE(sip_platform_task_is_read_socket(old_b));
  EXPECT_EQ(sip_platform_task_read_socket_count(), base + 1);
  me.u.ip4 = htonl(INADDR_LOOPBACK);
  config_set_value(prot_cfg_block, CFGID_myIpAddr, &me, sizeof(me));

  // Destroyed: off the set before its number can be reused.
  ASSERT_EQ(sip_platform_udp_channel_create(0, &b, &ip, siptest::bound_port(server)), 0);
  const int destroyed = b;
  EXPECT_EQ(sip_platform_udp_channel_destroy(b), 0);
  EXPECT_FALSE(sip_platform_task_is_read_socket(destroyed));
  EXPECT_EQ(sip_platform_task_read_socket_count(), base + 1);

  // Closed with the listening socket: both leave the set.
  const int closed = a;
  EXPECT_EQ(sip_platform_udp_channel_close(&a), 0);
  EXPECT_EQ(a, -1);
  EXPECT_FALSE(sip_platform_task_is_read_socket(closed));
  EXPECT_FALSE(sip_platform_task_is_read_socket(listening));
  EXPECT_EQ(sip_platform_task_listen_socket(), -1);
  EXPECT_EQ(sip_platform_task_read_socket_count(), base - 1);
  close(server);
}

}  // namespace
