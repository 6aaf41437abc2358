// UDP channels: datagram limits, socket addresses, reading datagrams into the SIP task.

#include "sipstack/sipstack/sip_udp_channel.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include "sipstack/sipstack/sip_platform_task.h"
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

}  // namespace
