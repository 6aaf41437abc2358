// Via: protocol, transport, host and port, the parameters read, the combined value, and
// "received" added to the top Via of a request.

#include <string>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/src-common/config.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

// Checks the Via parser and the step that records a sender's address in a request.
// sippmh_parse_via returns a record, or null for text it refuses; ViaPtr releases it through
// sippmh_free_via, which unique_ptr does not call for null. The second test works on a whole
// message: it is read, processed with the source address, and then the cached Via value and the
// complete flag are compared.
struct ViaFree {
  void operator()(sip_via_hdr_rec_t* via) const { sippmh_free_via(via); }
};
using ViaPtr = std::unique_ptr<sip_via_hdr_rec_t, ViaFree>;

}  // namespace

TEST(SipVia, Values) {
  struct Case {
    const char* text;
    bool ok;
    const char* transport = nullptr;
    const char* host = nullptr;
    // 5060 when the text names no port.
    int port = 0;
    const char* branch = nullptr;
    const char* received = nullptr;
    // The text after the comma of a combined value, kept as written; the fields above describe the
    // first value alone.
    const char* more = nullptr;
  } const cases[] = {
      {"SIP/2.0/UDP pc33.atlanta.com;branch=z9hG4bK776asdhds;received=192.0.2.1", true, "UDP", "pc33.atlanta.com",
       5060, "z9hG4bK776asdhds", "192.0.2.1"},
      {"SIP/2.0/TCP 192.0.2.4:5070;branch=z9hG4bKx", true, "TCP", "192.0.2.4", 5070, "z9hG4bKx"},
      {"sip / 2.0 / tls  host.example.com : 5061 ; branch = z9hG4bKy ", true, "tls", "host.example.com", 5061,
       "z9hG4bKy"},
      {"SIP/2.0/UDP [2001:db8::9]:5080;branch=z9hG4bKv6", true, "UDP", "2001:db8::9", 5080, "z9hG4bKv6"},
      {"SIP/2.0/UDP a.example;branch=z9hG4bK1, SIP/2.0/TCP b.example;branch=z9hG4bK2", true, "UDP", "a.example",
       5060, "z9hG4bK1", nullptr, "SIP/2.0/TCP b.example;branch=z9hG4bK2"},
      {"SIP/2.0/UDP h.example;rport;branch=z9hG4bK3;hidden", true, "UDP", "h.example", 5060, "z9hG4bK3"},
      {"SIP/2.1/UDP h.example", false},
      {"SIP/2.0/SCTP h.example", false},
      {"SIP/2.0/UDPX h.example", false},
      {"SIP/2.0/UDP", false},
      {"HTTP/2.0/UDP h.example", false},
      {"SIP/2.0/UDP h.example;branch=a;branch=b", false},
      {"SIP/2.0/UDP h.example:0", false},
      {"SIP/2.0/UDP h.example:65536", false},
      {"SIP/2.0/UDP h.example:5x", false},
      {"SIP/2.0/UDP h_x.example", false},
      {"SIP/2.0/UDP [2001:db8::9", false},
      {"SIP/2.0/UDP h.example junk", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Blanks around the slashes, colon, semicolon and equals sign are skipped, and the transport
    // keeps its spelling, so tls stays in lower case. A second branch, version 2.1 or trailing
    // junk fails the whole parse.
    ViaPtr via(sippmh_parse_via(c.text));
    ASSERT_EQ(via != nullptr, c.ok);
    if (!via) continue;
    EXPECT_STREQ(via->transport, c.transport);
    EXPECT_STREQ(via->host, c.host);
    EXPECT_EQ(via->remote_port, c.port);
    EXPECT_EQ(text_or_null(via->branch_param), text_or_null(c.branch));
    EXPECT_EQ(text_or_null(via->recd_host), text_or_null(c.received));
    EXPECT_EQ(text_or_null(via->more_via), text_or_null(c.more));
  }
  ViaPtr hidden(sippmh_parse_via("SIP/2.0/UDP h;hidden;ttl=16;maddr=224.2.0.1"));
  ASSERT_NE(hidden, nullptr);
  // The mask leaves other flags out of the comparison.
  EXPECT_EQ(hidden->flags & SIP_VIA_FLAG_HIDDEN, SIP_VIA_FLAG_HIDDEN);
  EXPECT_STREQ(hidden->ttl, "16");
  EXPECT_STREQ(hidden->maddr, "224.2.0.1");
  ViaPtr bracketed(sippmh_parse_via("SIP/2.0/UDP [::1]"));
  ASSERT_NE(bracketed, nullptr);
  EXPECT_EQ(bracketed->bracketed_host, 1);
}

TEST(SipVia, ReceivedIsAddedToTheTopViaOfARequest) {
  zpr_ip_addr_t source;
  ASSERT_EQ(str2ip("192.0.2.99", &source), 0);
  util_ntohl(&source, &source);  // the transport hands over host order
  struct Case {
    const char* name;
    std::string text;
    const char* via;
    // Whether the message counts as complete afterwards; with a Via that cannot be read it does
    // not, and the header text stays as it was.
    bool complete;
  } const cases[] = {
      {"other address", "INVITE sip:a@b SIP/2.0\r\nVia: SIP/2.0/UDP h.example;branch=z9hG4bK1\r\nl: 0\r\n\r\n",
       "SIP/2.0/UDP h.example;branch=z9hG4bK1;received=192.0.2.99", true},
      {"combined value", "INVITE sip:a@b SIP/2.0\r\nVia: SIP/2.0/UDP h.example\r\nVia: SIP/2.0/UDP p.example\r\n\r\n",
       "SIP/2.0/UDP h.example;received=192.0.2.99,SIP/2.0/UDP p.example", true},
      {"same address", "INVITE sip:a@b SIP/2.0\r\nVia: SIP/2.0/UDP 192.0.2.99\r\n\r\n", "SIP/2.0/UDP 192.0.2.99",
       true},
      {"received already", "INVITE sip:a@b SIP/2.0\r\nVia: SIP/2.0/UDP h;received=10.0.0.1\r\n\r\n",
       "SIP/2.0/UDP h;received=10.0.0.1", true},
      {"response", "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP h.example\r\n\r\n", "SIP/2.0/UDP h.example", true},
      {"unreadable via", "INVITE sip:a@b SIP/2.0\r\nVia: SIP/3.0/UDP h\r\n\r\n", "SIP/3.0/UDP h", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessagePtr message = read_message(c.text);
    sippmh_process_via_header(message.get(), &source);
    EXPECT_EQ(cached(message.get(), CACHED_VIA), c.via);
    EXPECT_EQ(httpish_msg_is_complete(message.get()), c.complete);
  }
}
