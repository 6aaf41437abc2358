// Addresses: name-addr and addrspec, From/To tags, Contact lists in q order, the
// Record-Route limit, Refer-To with its embedded headers, and the URI text utilities.

#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

// Checks the address parsers on From, To, Contact, Record-Route and Refer-To values, and then the
// helpers that compare, escape and cut URI text. The table loops parse a text, assert whether a
// record came back and compare its parts. The records own nested data, so small deleter types tie
// them to their free functions, and a failed assertion that leaves the test early still releases
// them. Contacts are reordered while they are parsed, so the expectations there follow the sorted
// order and not the order of the text.
TEST(SipNameAddr, FromAndTo) {
  // The display name shows which form was read: null for a bare address, empty for brackets
  // without a name. An unquoted name keeps the blank before the bracket, as in "Bob ", and a
  // quoted one keeps its backslashes. In a bare address the parameters after ";" are searched for
  // the tag as well. The error code tells an early end, as in "tag=", from a wrong character, as
  // in "tag=a b".
  struct Case {
    const char* text;
    bool ok;
    int error = 0;
    const char* display = nullptr;
    const char* user_host = nullptr;
    const char* tag = nullptr;
  } const cases[] = {
      {"\"Alice A.\" <sip:alice@atlanta.com>;tag=1928301774", true, 0, "Alice A.", "alice@atlanta.com", "1928301774"},
      {"Bob <sip:bob@biloxi.com>", true, 0, "Bob ", "bob@biloxi.com"},
      {"<sip:bob@biloxi.com>;tag=a6c85cf", true, 0, "", "bob@biloxi.com", "a6c85cf"},
      {"sip:carol@chicago.com;tag=887s", true, 0, nullptr, "carol@chicago.com", "887s"},
      {"sip:carol@chicago.com;user=phone;tag=887s", true, 0, nullptr, "carol@chicago.com", "887s"},
      {"<sip:a@b>;x=1;tag=77;y", true, 0, "", "a@b", "77"},
      {"<sip:a@b> ; TAG = 77 ", true, 0, "", "a@b", "77"},
      {"\"esc \\\"q\\\" \\\\\" <sip:a@b>;tag=t", true, 0, "esc \\\"q\\\" \\\\", "a@b", "t"},
      {"<sip:a@b>;tag=", false, PARSE_ERR_UNEXPECTED_EOS},
      {"<sip:a@b>;tag=a b", false, PARSE_ERR_SYNTAX},
      {"<sip:a@b>;", false, PARSE_ERR_UNEXPECTED_EOS},
      {"<sip:a@b> junk", false, PARSE_ERR_SYNTAX},
      {"\"unterminated <sip:a@b>", false, PARSE_ERR_UNMATCHED_QUOTE},
      {"\"name\" sip:a@b", false, PARSE_ERR_UNMATCHED_BRACKET},
      {"<sip:a@b", false, PARSE_ERR_UNMATCHED_BRACKET},
      {"<http://a.example>", false, PARSE_ERR_NON_SIP_URL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LocationPtr location = parse_from_to(c.text);
    ASSERT_EQ(location != nullptr, c.ok);
    if (!location) {
      EXPECT_EQ(parse_errno, c.error);
      continue;
    }
    EXPECT_EQ(text_or_null(location->display_name), text_or_null(c.display));
    EXPECT_EQ(text_or_null(location->genUrl->u.sip.user_host), text_or_null(c.user_host));
    EXPECT_EQ(text_or_null(location->tag), text_or_null(c.tag));
  }
}

TEST(SipNameAddr, AddrSpecEndsBeforeItsParametersAndNameAddrCanBeRequired) {
  std::string text = "sip:a@b;lr?x=1";
  char* rest = nullptr;
  sip_location_hdr_rec_t* location = sippmh_parse_nameaddr_or_addrspec(&text[0], nullptr, TRUE, FALSE, &rest);
  ASSERT_NE(location, nullptr);
  // In a bare address ";" and "?" end the URI. What follows belongs to the header and is left for
  // the caller, which is why the URL's own lr flag stays 0.
  EXPECT_STREQ(rest, ";lr?x=1");
  EXPECT_EQ(location->genUrl->u.sip.lr, 0);
  sippmh_free_location(location);
  // The fourth argument now demands a name-addr, so the same bare text is refused.
  EXPECT_EQ(sippmh_parse_nameaddr_or_addrspec(&text[0], nullptr, TRUE, TRUE, &rest), nullptr);
  std::string list = "sip:a@b, <sip:c@d>";
  location = sippmh_parse_nameaddr_or_addrspec(&list[0], nullptr, TRUE, FALSE, &rest);
  ASSERT_NE(location, nullptr);
  // A comma ends a bare address too. It stays in the rest, so a list parser can see that another
  // entry follows.
  EXPECT_STREQ(rest, ", <sip:c@d>");
  sippmh_free_location(location);
}

namespace {

struct ContactFree {
  void operator()(sip_contact_hdr_rec_t* contact) const { sippmh_free_contact(contact); }
};
using ContactPtr = std::unique_ptr<sip_contact_hdr_rec_t, ContactFree>;

// Joins the users in the order the record holds them, so a single string comparison covers both
// their number and their order.
std::string contact_order(const sip_contact_hdr_rec_t* contact) {
  std::string order;
  for (int i = 0; i < contact->num_locations; ++i) {
    if (i) order += ",";
    order += contact->locations[i]->genUrl->u.sip.user;
  }
  return order;
}

}  // namespace

TEST(SipContact, ListsInQOrder) {
  // The highest q comes first, and entries that rank the same keep the order of the text. An entry
  // without q goes last and does not count as 1: q of 0.5, 1 and none gives two, one, three.
  // Values above 1 refuse the whole header. Only six locations are kept, and a seventh is dropped
  // without an error.
  struct Case {
    const char* text;
    bool ok;
    const char* order = nullptr;
  } const cases[] = {
      {"<sip:one@h>;q=0.5, <sip:two@h>;q=1, <sip:three@h>", true, "two,one,three"},
      {"<sip:one@h>;q=0.1,<sip:two@h>;q=0.9,<sip:three@h>;q=0.50", true, "two,three,one"},
      {"sip:one@h;q=0.2, \"Two\" <sip:two@h>;q=0.7", true, "two,one"},
      {"<sip:one@h>;expires=60,<sip:two@h>", true, "one,two"},
      {"<sip:1@h>,<sip:2@h>,<sip:3@h>,<sip:4@h>,<sip:5@h>,<sip:6@h>,<sip:7@h>", true, "1,2,3,4,5,6"},
      {"<http://bad>, <sip:two@h>", true, "two"},  // an unreadable entry before a comma is skipped
      {"<sip:one@h>, <http://bad>", false},
      {"<sip:one@h>;q=2", false},
      {"<sip:one@h>;q=1.5", false},
      {"<sip:one@h>;q=1.000", true, "one"},
      {"<sip:one@h>;quality=1", false},
      {"<sip:one@h>;action=other", false},
      {"<sip:one@h> x", false},
      {"*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ContactPtr contact(sippmh_parse_contact(c.text));
    ASSERT_EQ(contact != nullptr, c.ok);
    if (contact) {
      EXPECT_EQ(contact_order(contact.get()), c.order);
    }
  }
}

TEST(SipContact, Parameters) {
  ContactPtr contact(sippmh_parse_contact(
      "<sip:a@h>;expires=3600;action=proxy;X-kestrava-newreg;video;+sip.instance=\"<urn:uuid:1>\";q=0.7, "
      "<sip:b@h>;expires=\"Thu, 01 Dec 2039 16:00:00 GMT\";action=redirect, <sip:c@h>;q=0"));
  ASSERT_NE(contact, nullptr);
  // Fatal on a mismatch, because the lines below index up to the third entry.
  ASSERT_EQ(contact->num_locations, 3);
  // Order: q=0.7 first; b has parameters without q (""), c has q=0 ("0" sorts after "").
  EXPECT_EQ(contact_order(contact.get()), "a,c,b");
  // The params array is sorted along with the locations: index 0 is a, 1 is c and 2 is b, although
  // b comes second in the text.
  const sip_contact_param_t& a = contact->params[0];
  EXPECT_EQ(a.expires, 3600u);
  EXPECT_EQ(a.action, SIP_CONTACT_ACTION_PROXY);
  // The exact comparison also shows that +sip.instance sets no flag here.
  EXPECT_EQ(a.flags, static_cast<uint32_t>(SIP_CONTACT_FLAG_NEWREG | SIP_CONTACT_FLAG_VIDEO));
  EXPECT_STREQ(a.qvalue, "0.7");
  const sip_contact_param_t& b = contact->params[2];
  // A quoted date is kept as text in expires_gmt and the number stays 0. A 0 alone therefore does
  // not tell a date from a missing expiry, as the entry for c shows.
  EXPECT_EQ(b.expires, 0u);
  EXPECT_STREQ(b.expires_gmt, "Thu, 01 Dec 2039 16:00:00 GMT");
  EXPECT_EQ(b.action, SIP_CONTACT_ACTION_REDIRECT);
  EXPECT_EQ(contact->params[1].expires, 0u);  // no expires of its own
}

namespace {

struct RouteFree {
  void operator()(sip_record_route_hdr_rec_t* route) const { sippmh_free_record_route(route); }
};
using RoutePtr = std::unique_ptr<sip_record_route_hdr_rec_t, RouteFree>;

}  // namespace

TEST(SipRecordRoute, OrderAndLimit) {
  // Six routes are the limit, and a seventh refuses the whole header, where a Contact list would
  // just drop the entry. Losing a hop silently would change the path of later requests.
  struct Case {
    std::string text;
    bool ok;
    int count = 0;
  } const cases[] = {
      {"<sip:p1.example.com;lr>, <sip:p2.example.com;lr>;foo=bar ;lr", true, 2},
      {"<sip:1@h>,<sip:2@h>,<sip:3@h>,<sip:4@h>,<sip:5@h>,<sip:6@h>", true, 6},
      {"<sip:1@h>,<sip:2@h>,<sip:3@h>,<sip:4@h>,<sip:5@h>,<sip:6@h>,<sip:7@h>", false},
      {"sip:p1.example.com;lr", false},  // a name-addr is required
      {"<sip:p1.example.com> junk", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RoutePtr route(sippmh_parse_record_route(c.text.c_str()));
    ASSERT_EQ(route != nullptr, c.ok);
    if (!route) continue;
    EXPECT_EQ(route->num_locations, c.count);
    EXPECT_EQ(route->done, 1);
    // Here the lr flag is read from inside the brackets. The count of 2 stands for the first case,
    // the only one with lr in its URI, so another case with two routes would have to carry lr in
    // its first one as well.
    EXPECT_EQ(route->locations[0]->genUrl->u.sip.lr, c.count == 2 ? 1 : 0);
  }
  // Copying a null route gives null and does not fail.
  EXPECT_EQ(sippmh_copy_record_route(nullptr), nullptr);
}

namespace {

struct ReferToFree {
  void operator()(sip_refer_to_hdr_rec_t* refer_to) const { sippmh_free_refer_to(refer_to); }
};
using ReferToPtr = std::unique_ptr<sip_refer_to_hdr_rec_t, ReferToFree>;

}  // namespace

TEST(SipReferTo, TargetAndEmbeddedHeaders) {
  // Headers embedded after "?" are split at "&" and their values percent-decoded: %40 becomes "@",
  // %3B ";" and %3D "=". The name "a" is the short form of Accept-Contact. Unknown names such as
  // Subject are skipped but still count towards the limit of five, so six of them refuse the
  // value. A missing or empty Replaces value, a bad escape, or an escape that decodes to a line
  // end or a zero byte refuses it too.
  struct Case {
    const char* text;
    bool ok;
    const char* host = nullptr;
    const char* replaces = nullptr;
    const char* accept_contact = nullptr;
    const char* proxy_auth = nullptr;
  } const cases[] = {
      {"<sip:dave@denver.example.org?Replaces=12345%40192.168.118.3%3Bto-tag%3D12345%3Bfrom-tag%3D5FFE-3994>", true,
       "denver.example.org", "12345@192.168.118.3;to-tag=12345;from-tag=5FFE-3994"},
      {"sip:carol@cleveland.example.org", true, "cleveland.example.org"},
      {"\"Carol\" <sip:carol@h.example?a=%2Bsip.video&Proxy-Authorization=Digest%20x>", true, "h.example", nullptr,
       "+sip.video", "Digest x"},
      {"<sip:carol@h.example?Subject=ignored&Accept-Contact=c>", true, "h.example", nullptr, "c"},
      {"<sip:carol@h.example?Replaces=a%0D%0ABye:%20x>", false},  // CR LF would reach a later header
      {"<sip:carol@h.example?Replaces=a%00b>", false},
      {"<sip:carol@h.example?Replaces=a%0Ab>", false},
      {",sip:00;q0?Replaces=0.5=$\r\n\r\n\"", false},  // a line end written as it is
      {"<sip:carol@h.example?Replaces=%zz>", false},
      {"<sip:carol@h.example?Replaces=>", false},
      {"<sip:carol@h.example?Replaces>", false},
      {"<sip:carol@h.example?a=1&b=2&c=3&d=4&e=5&f=6>", false},  // more than the record holds
      {"<sip:carol@h.example?a=1&b=2&c=3&d=4&e=5>", true, "h.example", nullptr, "1"},
      {"<>", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ReferToPtr refer_to(sippmh_parse_refer_to(c.text));
    ASSERT_EQ(refer_to != nullptr, c.ok);
    // With a refused value there is nothing to compare, and the fields below would be read through
    // a null pointer.
    if (!refer_to) continue;
    EXPECT_EQ(text_or_null(refer_to->targetUrl->u.sip.host), text_or_null(c.host));
    EXPECT_EQ(text_or_null(refer_to->sip_replaces_hdr), text_or_null(c.replaces));
    EXPECT_EQ(text_or_null(refer_to->sip_acc_cont), text_or_null(c.accept_contact));
    EXPECT_EQ(text_or_null(refer_to->sip_proxy_auth), text_or_null(c.proxy_auth));
  }
}

TEST(SipUrlText, Utilities) {
  EXPECT_NE(sippmh_cmpURLStrings("alice", "alicex", FALSE), 0);
  // Escapes are decoded before comparing: %69 is "i". As with strcmp, 0 means equal, and the third
  // argument asks to ignore case.
  EXPECT_EQ(sippmh_cmpURLStrings("al%69ce", "alice", FALSE), 0);
  EXPECT_EQ(sippmh_cmpURLStrings("ALICE", "alice", TRUE), 0);
  EXPECT_NE(sippmh_cmpURLStrings("ALICE", "alice", FALSE), 0);
  EXPECT_NE(sippmh_cmpURLStrings(nullptr, "a", FALSE), 0);
  const char* same = "x";
  EXPECT_EQ(sippmh_cmpURLStrings(same, same, FALSE), 0);
  EXPECT_EQ(sippmh_htoi('f'), 15);
  EXPECT_EQ(sippmh_htoi('B'), 11);
  // A character that is no hex digit gives 0, the same as '0', so a caller has to check the digit
  // beforehand.
  EXPECT_EQ(sippmh_htoi('g'), 0);

  char out[64];
  // Three of the nine characters, the blank, the quote and "@", grow to three each: 9 + 3 * 2 =
  // 15. The semicolon is left as it is.
  EXPECT_EQ(sippmh_convertURLCharToEscChar("a b\"c@d;e", 9, out, sizeof(out), TRUE), 15);
  EXPECT_STREQ(out, "a%20b%22c%40d;e");
  // After "abc" the escaped blank would need three more bytes and the terminator a fourth, 7 in a
  // buffer of 6. Output stops before the escape, so it is never cut in half, and the shorter
  // length is the only sign of it.
  EXPECT_EQ(sippmh_convertURLCharToEscChar("abc def", 7, out, 6, TRUE), 3);  // stops before overflow
  EXPECT_STREQ(out, "abc");
  // This variant escapes the quotes and the backslash but leaves the blank alone: 9 + 3 * 2 = 15.
  EXPECT_EQ(sippmh_converQuotedStrToEscStr("say \"hi\\\"", 9, out, sizeof(out), TRUE), 15);
  EXPECT_STREQ(out, "say %22hi%5c%22");
  EXPECT_TRUE(sippmh_convertEscCharToChar("a%41%2b", 7, out));
  EXPECT_STREQ(out, "aA+");
  EXPECT_FALSE(sippmh_convertEscCharToChar("a%0d", 4, out));
  EXPECT_FALSE(sippmh_convertEscCharToChar("a%8A", 4, out));  // 7-bit: 0x8A decodes to LF
  // A refusal leaves an empty string and not the "a" that came before the bad escape.
  EXPECT_STREQ(out, "");

  char* user = sippmh_parse_user("1001;phone-context=x");
  EXPECT_STREQ(user, "1001");
  // The user is a new string that the caller has to free. An empty user gives null instead.
  zpr_free(user);
  EXPECT_EQ(sippmh_parse_user(";x"), nullptr);
  char header[] = "\"A\" <sip:a@b>;tag=1";
  EXPECT_STREQ(sippmh_get_url_from_hdr(header), "sip:a@b");
  char plain[] = "sip:a@b";
  // Without brackets the very pointer passed in comes back, so the result must not be freed as a
  // string of its own.
  EXPECT_EQ(sippmh_get_url_from_hdr(plain), plain);
  char* both = buildUserAndHost("u", "h");
  EXPECT_STREQ(both, "u@h");
  zpr_free(both);
  // An empty user drops the "@" as well, while an empty host leaves nothing usable and gives null.
  char* host_only = buildUserAndHost("", "h");
  EXPECT_STREQ(host_only, "h");
  zpr_free(host_only);
  EXPECT_EQ(buildUserAndHost("u", ""), nullptr);
  // The trimming helpers cut the text in place, hence the writable arrays.
  char v6[] = "2001:db8::1]";
  trim_ipv6_host(v6);
  EXPECT_STREQ(v6, "2001:db8::1");
  char spaced[] = "abc \t\r\n";
  trim_right(spaced);
  EXPECT_STREQ(spaced, "abc");

  struct Display {
    const char* in;
    const char* user;
  } const displays[] = {
      {"\"Bob\" <sip:1001@example.com;user=phone>", "1001@example.com"},
      {"SIP:1002@example.com?x=y", "1002@example.com"},
      {"sip:1003;p=1@example.com", "1003;p=1@example.com"},
      {"1004;x", "1004"},
  };
  for (const auto& d : displays) {
    SCOPED_TRACE(d.in);
    string_t text = strlib_malloc(d.in, static_cast<int>(strlen(d.in)), __FILE__, __LINE__);
    // The result replaces the variable and only that is freed, since the string handed back need
    // not be the one passed in.
    text = sippmh_parse_displaystr(text);
    EXPECT_STREQ(text, d.user);
    strlib_free(text);
  }
}
