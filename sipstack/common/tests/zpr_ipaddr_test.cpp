/*
 * Checks the stack's address, name lookup, errno and socket helpers, with glibc's conversions as
 * the reference where both should agree and real loopback sockets for the transport calls. An
 * address travels as text, then as a network-order record filled by zpr_inet_pton, then through
 * util_ntohl into the host-order form that ipaddr2dotted prints. Tests that send or connect first
 * bind to port 0 and read the chosen port back, so no fixed port has to be free. The wrapped
 * zprSleep feeds one atomic counter, which is compared before and after a read.
 */
#include "sipstack/common/zpr_ipaddr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_socket.h"

// The socket layer's retries pause through zprSleep: this program is linked with --wrap for it
// (CMakeLists.txt), so the tests can count the pauses of a call without timing it.
static std::atomic<int> g_sleeps{0};
// With --wrap the linker sends calls of the wrapped symbol to the __wrap_ function and resolves
// the __real_ name to the true one. Both names embed the mangled form of zprSleep(unsigned int),
// so changing that function's name or parameter type means changing these names and the link
// option too.
extern "C" void __real__Z8zprSleepj(uint32_t milliseconds);
extern "C" void __wrap__Z8zprSleepj(uint32_t milliseconds) {
  ++g_sleeps;
  // The real pause still happens, so the retry timing of the socket layer stays as it is in a
  // normal build.
  __real__Z8zprSleepj(milliseconds);
}

namespace {

struct PtonCase {
  int family;
  const char* text;
};

// Inputs on which the stack's parser and glibc's agree.
const PtonCase agreed_cases[] = {
    {AF_INET, "10.1.2.3"},       {AF_INET, "0.0.0.0"},          {AF_INET, "255.255.255.255"},
    {AF_INET, "010.1.2.3"},      {AF_INET, "1.2.3"},            {AF_INET, "1.2.3.4.5"},
    {AF_INET, "1.2.3.256"},      {AF_INET, ""},                 {AF_INET, "1.2.3.4 "},
    {AF_INET, "0x1.2.3.4"},      {AF_INET, "1..2.3"},           {AF_INET, "a.b.c.d"},
    {AF_INET, "192.168.100.200"}, {AF_INET, "1.2.3.-4"},
    {AF_INET6, "::1"},           {AF_INET6, "::"},              {AF_INET6, "fe80::1"},
    {AF_INET6, "::ffff:1.2.3.4"}, {AF_INET6, "2001:db8:c18:1:211:11ff:feb1:fb65"},
    {AF_INET6, "2001:DB8::8:800:200C:417A"}, {AF_INET6, "1:2:3:4:5:6:7:8"},
    {AF_INET6, "1:2:3:4:5:6:7::"}, {AF_INET6, "1::"},         {AF_INET6, "1:2:3:4:5:6:1.2.3.4"},
    {AF_INET6, ":1"},            {AF_INET6, "1:::2"},           {AF_INET6, "12345::1"},
    {AF_INET6, "1:2:3:4:5:6:7:8:9"}, {AF_INET6, "1::2::3"},     {AF_INET6, "1:2:3:4:5:6:7:8::"},
    {AF_INET6, "1::2:"},         {AF_INET6, "g::1"},            {AF_INET6, "1.2.3.4"},
    {AF_INET6, "::1.2.3.256"},   {AF_INET6, "1:2:3:4:5:6:7:1.2.3.4"}, {AF_INET6, ""},
    {AF_INET6, "::ffff:0:0"},    {AF_INET6, "0:0:0:0:0:0:0:0"},
};

// Return codes are compared for valid and malformed text alike, so a 0 from one parser against a 1
// from the other fails. The family and text go into the trace, because a bare mismatch of two
// integers would not tell which row caused it.
TEST(ZprInetPton, AgreesWithGlibcOnATableOfInputs) {
  for (const auto& c : agreed_cases) {
    SCOPED_TRACE(std::string(c.family == AF_INET ? "v4 " : "v6 ") + c.text);
    uint8_t ours[16] = {};
    uint8_t theirs[16] = {};
    int our_result = zpr_inet_pton(c.family, c.text, ours);
    int their_result = inet_pton(c.family, c.text, theirs);
    EXPECT_EQ(our_result, their_result);
    // The address bytes matter only after a successful parse. An IPv4 result fills 4 of the 16
    // bytes, an IPv6 result fills them all.
    if (our_result == 1) {
      EXPECT_EQ(memcmp(ours, theirs, c.family == AF_INET ? 4 : 16), 0);
    }
  }
}

// This input is kept out of the agreed table because the two parsers differ on it: "010" is
// refused by both, while "09" cannot be octal and is taken here as 9.
TEST(ZprInetPton, ZeroFollowedByNineIsReadAsDecimal) {
  // Only prefixes that would read as hex or octal are refused; glibc refuses any leading 0.
  uint8_t out[4];
  EXPECT_EQ(zpr_inet_pton(AF_INET, "09.1.2.3", out), 1);
  EXPECT_EQ(out[0], 9);
}

// An unsupported family gives -1, which keeps it apart from the 0 that malformed text of a known
// family gives.
TEST(ZprInetPton, OtherFamilyIsMinusOne) {
  uint8_t out[16];
  EXPECT_EQ(zpr_inet_pton(AF_UNIX, "1.2.3.4", out), -1);
}

TEST(ZprIpAddr, DottedTextConversions) {
  // Leading blanks are skipped and the result is in host order, with the first number in the top
  // byte: 10, 1, 2, 3 become 0x0A, 0x01, 0x02, 0x03.
  EXPECT_EQ(dotted2ipaddr("  10.1.2.3"), 0x0A010203u);
  // Empty and null text both give all ones, which is also the value of the address
  // 255.255.255.255.
  EXPECT_EQ(dotted2ipaddr(""), 0xFFFFFFFFu);
  EXPECT_EQ(dotted2ipaddr(nullptr), 0xFFFFFFFFu);
  zpr_ip_addr_t v4 = {ZPR_IP_ADDR_IPV4, {0x0A010203u}};
  char text[48] = "";
  ipaddr2dotted(text, &v4);
  EXPECT_STREQ(text, "10.1.2.3");
}

TEST(ZprIpAddr, DottedTextMatchesGlibcForIpv4) {
  const char* texts[] = {"0.0.0.0", "10.1.2.3", "127.0.0.1", "192.168.254.1", "255.255.255.255"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // The type is set by hand because zpr_inet_pton receives just the address bytes and cannot
    // mark the record as IPv4.
    zpr_ip_addr_t wire = {ZPR_IP_ADDR_IPV4, {}};
    ASSERT_EQ(zpr_inet_pton(AF_INET, text, &wire.u.ip4), 1);
    zpr_ip_addr_t host;
    // Printing needs the host-order copy, while inet_ntop below reads the untouched network-order
    // record. Handing either function the other record would print the four numbers backwards on a
    // little-endian machine.
    util_ntohl(&host, &wire);
    char ours[48] = "";
    ipaddr2dotted(ours, &host);
    char glibc[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &wire.u.ip4, glibc, sizeof(glibc));
    EXPECT_STREQ(ours, glibc);
    EXPECT_EQ(host.u.ip4, dotted2ipaddr(text));
  }
}

TEST(ZprIpAddr, Ipv6IsHeldReversedAndPrintedInWireOrder) {
  zpr_ip_addr_t wire = {ZPR_IP_ADDR_IPV6, {}};
  ASSERT_EQ(zpr_inet_pton(AF_INET6, "2001:db8::1", wire.u.ip6), 1);
  zpr_ip_addr_t host;
  util_ntohl(&host, &wire);
  // For IPv6 the conversion reverses the whole 16-byte array: the first wire byte of 2001:db8::1,
  // 0x20, ends up at index 15.
  EXPECT_EQ(host.u.ip6[15], 0x20);
  char text[48] = "";
  ipaddr2dotted(text, &host);
  // The printer undoes the reversal, adds square brackets and writes out the zero groups, so its
  // text differs from glibc's shortened "::" form.
  EXPECT_STREQ(text, "[2001:db8:0:0:0:0:0:1]");
  char glibc[INET6_ADDRSTRLEN];
  inet_ntop(AF_INET6, wire.u.ip6, glibc, sizeof(glibc));
  EXPECT_STREQ(glibc, "2001:db8::1");
}

TEST(ZprIpAddr, NtohlTwiceGivesTheRecordBack) {
  zpr_ip_addr_t v4 = {ZPR_IP_ADDR_IPV4, {0x01020304u}};
  zpr_ip_addr_t copy = v4;
  // Source and destination are the same record here, so the conversion has to work in place. On a
  // little-endian machine 0x01020304 becomes 0x04030201, and a second pass swaps it back.
  util_ntohl(&copy, &copy);
  EXPECT_EQ(copy.u.ip4, 0x04030201u);
  util_ntohl(&copy, &copy);
  EXPECT_TRUE(util_compare_ip(&copy, &v4));
}

TEST(ZprIpAddr, CompareAndValidity) {
  zpr_ip_addr_t a = {ZPR_IP_ADDR_IPV6, {}};
  zpr_ip_addr_t b = {ZPR_IP_ADDR_IPV6, {}};
  a.u.ip6[3] = b.u.ip6[3] = 7;
  EXPECT_TRUE(util_compare_ip(&a, &b));
  zpr_ip_addr_t v4 = {ZPR_IP_ADDR_IPV4, {7}};
  // Both records hold a 7, but their types differ, and that alone makes them unequal.
  EXPECT_FALSE(util_compare_ip(&a, &v4));
  // An invalid address does not equal even itself, so a comparison cannot be used to test for
  // ip_addr_invalid; util_check_if_ip_valid does that.
  EXPECT_FALSE(util_compare_ip(&ip_addr_invalid, &ip_addr_invalid));
  EXPECT_TRUE(util_check_if_ip_valid(&a));
  EXPECT_TRUE(util_check_if_ip_valid(&v4));
  EXPECT_FALSE(util_check_if_ip_valid(&ip_addr_invalid));
}

TEST(ZprIpAddr, ExtractFromSocketAddresses) {
  struct sockaddr_storage storage = {};
  auto* v4 = reinterpret_cast<struct sockaddr_in*>(&storage);
  v4->sin_family = AF_INET;
  v4->sin_port = htons(5060);
  inet_pton(AF_INET, "192.0.2.1", &v4->sin_addr);
  zpr_ip_addr_t out = {};
  util_extract_ip(&out, &storage);
  EXPECT_EQ(out.type, static_cast<uint32_t>(ZPR_IP_ADDR_IPV4));
  // The address and the port are handed over in network byte order, exactly as the socket address
  // stores them. A caller that wants host order has to convert both.
  EXPECT_EQ(out.u.ip4, v4->sin_addr.s_addr);
  EXPECT_EQ(util_get_port(&storage), htons(5060));
  // The record is deliberately left uninitialised, so the type of 0 has to be written by the call
  // itself.
  zpr_ip_addr_t mode;
  util_get_ip_using_mode(&mode, 3, 1, nullptr);
  EXPECT_EQ(mode.type, 0u);
}

// A lookup gives 0 when it finds an address, in network order, and 4 for an empty or unknown name;
// the top-level domain "invalid" is reserved and never resolves. The SRV variant takes a literal
// address with 0 and answers a host name with 1.
TEST(ZprDns, LiteralAndLocalNamesResolveWithoutSrv) {
  zpr_ip_addr_t out = {};
  EXPECT_EQ(dnsGetHostByName("127.0.0.1", &out, 100, 1), 0);
  EXPECT_EQ(out.u.ip4, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(dnsGetHostByName("localhost", &out, 100, 1), 0);
  EXPECT_EQ(dnsGetHostByName("", &out, 100, 1), 4);
  EXPECT_EQ(dnsGetHostByName("name.invalid", &out, 100, 1), 4);
  EXPECT_EQ(dnsGetHostBySRV("_sip", "_udp", "10.0.0.1", &out, nullptr, 100, 1, nullptr), 0);
  EXPECT_EQ(dnsGetHostBySRV("_sip", "_udp", "example.org", &out, nullptr, 100, 1, nullptr), 1);
  EXPECT_FALSE(dnsRequiresFQDN());
}

TEST(ZprErrno, CodesAreMappedByName) {
  // On Linux EAGAIN and EWOULDBLOCK are the same number, so one mapping covers both names.
  EXPECT_EQ(zprTranslateErrnoValue(EAGAIN), ZPR_EWOULDBLOCK);
  EXPECT_EQ(zprTranslateErrnoValue(ECONNREFUSED), ZPR_ECONNREFUSED);
  EXPECT_EQ(zprTranslateErrnoValue(ENOTCONN), ZPR_ENOTCONN);
  // The results are the stack's own numbering, not the platform's: Linux numbers EINPROGRESS 115
  // and EDEADLK 35, which come out as 62 and 74, whereas EINVAL is 22 on both sides.
  EXPECT_EQ(zprTranslateErrnoValue(EINPROGRESS), 62);
  EXPECT_EQ(zprTranslateErrnoValue(EINVAL), 22);
  EXPECT_EQ(zprTranslateErrnoValue(EDEADLK), 74);
  // Zero, negative values and errors without a mapping of their own all fall back to ZPR_EUNKNOWN.
  EXPECT_EQ(zprTranslateErrnoValue(0), ZPR_EUNKNOWN);
  EXPECT_EQ(zprTranslateErrnoValue(-5), ZPR_EUNKNOWN);
  EXPECT_EQ(zprTranslateErrnoValue(ECHRNG), ZPR_EUNKNOWN);
  errno = ECONNREFUSED;
  EXPECT_EQ(zprTranslateErrno(), ZPR_ECONNREFUSED);
}

TEST(ZprSocket, LoopbackUdpExchange) {
  int receiver = zprSocket(AF_INET, SOCK_DGRAM, 0);
  int sender = zprSocket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(receiver, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(zprBind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  // The address now carries the port the kernel picked, and the send below uses it as its
  // destination.
  ASSERT_EQ(zprGetSockName(receiver, reinterpret_cast<sockaddr*>(&address), &length), 0);
  EXPECT_EQ(zprSendTo(sender, "ping", 4, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 4);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(receiver, &readable);
  // Linux's select writes the remaining time back into this structure. Had zprSelect passed it
  // straight through, a datagram that is already waiting would leave tv_sec at 1.
  struct timeval timeout = {2, 0};
  EXPECT_EQ(zprSelect(receiver + 1, &readable, nullptr, nullptr, &timeout), 1);
  EXPECT_EQ(timeout.tv_sec, 2);  // the caller's time-out is left alone
  // The datagram carries four bytes and no terminator, so the zeroed buffer is what makes the
  // string comparison valid.
  char buffer[8] = {};
  struct sockaddr_storage from;
  socklen_t from_length = sizeof(from);
  EXPECT_EQ(zprRecvFrom(receiver, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &from_length), 4);
  EXPECT_STREQ(buffer, "ping");
  EXPECT_EQ(zprCloseSocket(receiver), 0);
  EXPECT_EQ(sipSocketClose(sender, FALSE), 0);
  // An fd_set has room for FD_SETSIZE descriptors, so a larger count is refused before any set is
  // looked at; here the sets are null.
  EXPECT_EQ(zprSelect(FD_SETSIZE + 1, nullptr, nullptr, nullptr, nullptr), -1);
}

// A reader that must not wait (the SIP task, on a socket poll reported for another that had
// its number) gets the would-block at once, not after the retries.
TEST(ZprSocket, ReadThatMustNotWaitAnswersWouldBlockWithoutPausing) {
  // Gives three read functions with different parameter lists one signature. The lambdas capture
  // nothing, which is what lets them convert to the plain function pointer.
  struct ReadCase {
    const char* name;
    ssize_t (*read)(int fd, char* buffer, size_t size);
  };
  const ReadCase cases[] = {
      {"zprRecvFrom",
       [](int fd, char* buffer, size_t size) {
         struct sockaddr_storage from;
         socklen_t from_length = sizeof(from);
         return zprRecvFrom(fd, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_length);
       }},
      {"zprRecv", [](int fd, char* buffer, size_t size) { return zprRecv(fd, buffer, size, MSG_DONTWAIT); }},
      {"sipSocketRecv",
       [](int fd, char* buffer, size_t size) { return sipSocketRecv(fd, buffer, size, MSG_DONTWAIT, FALSE); }},
  };
  // Nothing is ever sent to this socket, so a read finds it empty and would block.
  int receiver = zprSocket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(receiver, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(zprBind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[8];
    // The counter covers the whole process and is never reset, so the check compares it with its
    // value just before the read.
    const int before = g_sleeps.load();
    // Clearing errno ensures that the code translated below was set by this read; a leftover 0
    // would translate to ZPR_EUNKNOWN.
    errno = 0;
    EXPECT_EQ(c.read(receiver, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(zprTranslateErrno(), ZPR_EWOULDBLOCK);
    EXPECT_EQ(g_sleeps.load(), before) << "no retry pauses";
  }
  zprCloseSocket(receiver);
}

TEST(ZprSocket, NonBlockingConnectToListenerSucceeds) {
  int listener = zprSocket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(zprBind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  zprGetSockName(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // Listening is enough for the client to connect. The kernel completes the handshake and holds
  // the connection in the backlog, so the test never calls accept.
  ASSERT_EQ(zprListen(listener, 4), 0);
  int client = zprSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(zprSetSockNonBlock(client), 0);
  // The socket is non-blocking, yet the result must be 0, and the send that follows relies on the
  // connection being usable at once.
  EXPECT_EQ(zprConnect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_EQ(sipSocketSend(client, "x", 1, 0, FALSE), 1);
  EXPECT_EQ(sipSocketSend(client, "x", 1, 0, TRUE), -1);  // no TLS connection for it
  EXPECT_EQ(zprShutDown(client, 2), 0);
  zprCloseSocket(client);
  zprCloseSocket(listener);
}

}  // namespace
