/*
 * Checks which texts ServerAddress accepts as a server and what it makes of them. One table drives
 * both problem(), which gives the reason for a refusal or an empty string, and isValid(), which
 * must agree with it. A second test shows that url() joins scheme, address and the rest only for
 * an accepted address, and otherwise returns an empty string and logs the reason.
 */
#include "config/ServerAddress.h"

#include <gtest/gtest.h>

#include <string>

#include "callcontrol/tests/fakes/LogCapture.h"

namespace {

using nuv::ecc::ServerAddress;

struct Case {
  std::string address;
  const char* problem;  // "" for an address that is accepted, else a part of the reason
};

// One table of addresses as a page or a configuration may give them.
const Case kCases[] = {
    {"cfg.example.net", ""},
    {"localhost", ""},
    {"cfg-1.example", ""},
    {"cfg_pub.example", ""},
    {"CFG.Example.NET", ""},
    {"123.example.net", ""},
    {"192.0.2.10", ""},
    {"127.0.0.1", ""},
    {"[fd00::1]", ""},
    {"[::1]", ""},
    {"[2001:db8::192.0.2.1]", ""},
    {std::string(63, 'a') + ".example", ""},
    {"", "no address"},
    {"127.0.0.1:41443/x?", "a port or other URL part"},
    {"cfg.example.net:6970", "a port or other URL part"},
    {"cfg.example.net/x", "the character '/'"},
    {"user@cfg.example.net", "the character '@'"},
    {"cfg.example.net?x", "the character '?'"},
    {"cfg.example.net#x", "the character '#'"},
    {"cfg example", "the character byte 0x20"},
    {"cfg\nexample", "the character byte 0x0A"},
    {"caf\xC3\xA9.example", "the character byte 0xC3"},
    {"fd00::1", "an IPv6 address must be written in brackets"},
    {"[fd00::1]:69", "not an IPv6 address in brackets"},
    {"[fd00::1%eth0]", "not an IPv6 address in brackets"},
    {"[cfg.example.net]", "not an IPv6 address in brackets"},
    {"[fd00::1", "not an IPv6 address in brackets"},
    {"999.1.1.1", "not an IPv4 address"},
    {"1.2.3", "not an IPv4 address"},
    {"10.0.0.010", "not an IPv4 address"},
    {"example.123", "not an IPv4 address"},
    {"cfg..example", "an empty label"},
    {".example", "an empty label"},
    {"cfg.example.", "an empty label"},
    {"-cfg.example", "begins or ends with '-'"},
    {"cfg-.example", "begins or ends with '-'"},
    {std::string(64, 'a') + ".example", "a label longer than 63 characters"},
    {std::string(127, 'a') + "." + std::string(126, 'b'), "longer than 253 characters"},
};

// Some rows sit on a limit. A label of 63 characters passes and one of 64 does not. The last row
// has 127 + 1 + 126 = 254 characters, one over the limit, and its labels are too long as well, so
// the total length has to be reported first. "example.123" is refused as IPv4 while
// "123.example.net" passes, so digits in the last label, not the first, bring in the IPv4 rule.
TEST(ServerAddressTest, AcceptsHostNamesIpv4AndBracketedIpv6Only) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.address);
    const std::string problem = ServerAddress::problem(c.address);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(ServerAddress::isValid(c.address));
    } else {
      // The table holds only part of each reason, so the full text is printed when the search
      // fails.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_FALSE(ServerAddress::isValid(c.address));
    }
  }
}

TEST(ServerAddressTest, UrlIsBuiltOnlyFromAnAcceptedAddress) {
  // The capture has to exist before the refused call, whose log line is checked at the end.
  LogCapture log;
  EXPECT_EQ(ServerAddress::url("tftp", "[fd00::1]", "/x.cnf.xml"), "tftp://[fd00::1]/x.cnf.xml");
  EXPECT_EQ(ServerAddress::url("https", "cfg.example.net", ":8443/plorix/Personalization"),
            "https://cfg.example.net:8443/plorix/Personalization");
  EXPECT_EQ(ServerAddress::url("tftp", "127.0.0.1:41443/x?", "/x.cnf.xml"), "");
  EXPECT_TRUE(log.contains("Server address [127.0.0.1:41443/x?] refused: a port or other URL part does "
                           "not belong in a server address; a server is a host name, an IPv4 address "
                           "or an IPv6 address in brackets",
                           NUVLogLevel_Error));
}

}  // namespace
