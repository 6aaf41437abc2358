// URIs: sip, sips, cid and tel, their parts, parameters and headers, and the failures with
// their parse_errno codes.

#include <string>

#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

// Parses URLs and checks their parts, or the code left in parse_errno when the result is null.
// parse_errno is shared between calls, so a failing row reads it before the next parse. Parts of
// sip and sips URLs are under u.sip, those of tel under u.tel, while schema, is_secure,
// phone_context and other_params sit in the record around them. UrlPtr holds the record in most
// tests; the last one calls the parser without a copy and frees the record itself.
struct SipCase {
  const char* text;
  bool ok;
  int error;  // parse_errno after a failure
  const char* user = nullptr;
  const char* password = nullptr;
  const char* host = nullptr;
  int port = 0;
  // Tells a written port from the default: without one the port reads 5060 and this is 0.
  int port_given = 0;
  int transport = 0;
  // User and host joined by @, without password, port or brackets: alice:pw@[2001:db8::10] gives
  // alice@2001:db8::10. With no user it is the host alone.
  const char* user_host = nullptr;
};

}  // namespace

TEST(SipUrl, Parts) {
  const SipCase cases[] = {
      {"sip:host.example.com", true, 0, nullptr, nullptr, "host.example.com", 5060, 0, 0, "host.example.com"},
      {"sip:host.example.com:5070", true, 0, nullptr, nullptr, "host.example.com", 5070, 1, 0, "host.example.com"},
      {"sip:alice@192.0.2.4", true, 0, "alice", nullptr, "192.0.2.4", 5060, 0, 0, "alice@192.0.2.4"},
      {"sip:alice@atlanta.com:5061", true, 0, "alice", nullptr, "atlanta.com", 5061, 1, 0, "alice@atlanta.com"},
      {"sip:alice:secret@atlanta.com", true, 0, "alice", "secret", "atlanta.com", 5060, 0, 0, "alice@atlanta.com"},
      {"sip:alice:secret@atlanta.com:9", true, 0, "alice", "secret", "atlanta.com", 9, 1, 0, "alice@atlanta.com"},
      {"sip:alice:pw@[2001:db8::10]", true, 0, "alice", "pw", "2001:db8::10", 5060, 0, 0, "alice@2001:db8::10"},
      {"sip:bob@[2001:db8::10]:5070", true, 0, "bob", nullptr, "2001:db8::10", 5070, 1, 0, "bob@2001:db8::10"},
      {"  SIP:bob@biloxi.com;transport=TCP", true, 0, "bob", nullptr, "biloxi.com", 5060, 0, 2, "bob@biloxi.com"},
      {"sip:+1-212-555-1212:1234@gateway.com;user=phone", true, 0, "+1-212-555-1212", "1234", "gateway.com", 5060, 0,
       0, "+1-212-555-1212@gateway.com"},
      {"sip:user;par=u%40example.net@example.com", true, 0, "user;par=u%40example.net", nullptr, "example.com", 5060,
       0, 0, "user;par=u%40example.net@example.com"},
      {"sip:[2001:db8::10]", false, PARSE_ERR_SYNTAX},  // no user part: the colons split
      {"sip:host:0", false, PARSE_ERR_SYNTAX},
      {"sip:host:50a", false, PARSE_ERR_SYNTAX},
      {"sip:host:65536", false, PARSE_ERR_SYNTAX},
      {"sip:a@b@c", false, PARSE_ERR_SYNTAX},
      {"sip:a:b:c", false, PARSE_ERR_SYNTAX},
      {"sip:a@b:c@d", false, PARSE_ERR_SYNTAX},
      {"sip:a:b@c:1:2", false, PARSE_ERR_SYNTAX},
      {"sip:bad_host.example", false, PARSE_ERR_SYNTAX},
      {"sip:-host.example", false, PARSE_ERR_SYNTAX},
      {"sip:a@[2001:db8::1]x", false, PARSE_ERR_SYNTAX},
      {"sip:", false, PARSE_ERR_SYNTAX},
      {"http://example.com", false, PARSE_ERR_NON_SIP_URL},
      {"sipx:host", false, PARSE_ERR_NON_SIP_URL},
      {"mailto:a@b", false, PARSE_ERR_NON_SIP_URL},
  };
  // A semicolon before the @ belongs to the user, so user;par=u%40example.net stays whole and its
  // %40 is not decoded. Ports 0 and 65536 are refused as syntax, and a foreign scheme has its own
  // error code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UrlPtr url = parse_url(c.text);
    ASSERT_EQ(url != nullptr, c.ok);
    if (!url) {
      EXPECT_EQ(parse_errno, c.error);
      continue;
    }
    EXPECT_EQ(parse_errno, 0);
    EXPECT_EQ(url->schema, URL_TYPE_SIP);
    const sip_sipurl_rec_t& sip = url->u.sip;
    EXPECT_EQ(text_or_null(sip.user), text_or_null(c.user));
    EXPECT_EQ(text_or_null(sip.password), text_or_null(c.password));
    EXPECT_EQ(text_or_null(sip.host), text_or_null(c.host));
    EXPECT_EQ(sip.port, c.port);
    EXPECT_EQ(sip.port_given, c.port_given);
    EXPECT_EQ(sip.transport, c.transport);
    EXPECT_EQ(text_or_null(sip.user_host), text_or_null(c.user_host));
    EXPECT_TRUE(sippmh_valid_url(url.get()));
  }
}

TEST(SipUrl, SchemesAndBracketFlag) {
  UrlPtr sips = parse_url("sips:alice@atlanta.com");
  ASSERT_NE(sips, nullptr);
  EXPECT_EQ(sips->schema, URL_TYPE_SIP);
  // sips shares the schema value of sip; is_secure is what tells them apart.
  EXPECT_EQ(sips->is_secure, 1);
  UrlPtr cid = parse_url("cid:part1@host.example.com");
  ASSERT_NE(cid, nullptr);
  EXPECT_EQ(cid->schema, URL_TYPE_CID);
  EXPECT_EQ(cid->is_secure, 0);
  UrlPtr bracketed = parse_url("sip:alice@[::1]");
  ASSERT_NE(bracketed, nullptr);
  EXPECT_EQ(bracketed->u.sip.bracketed_host, 1);
  UrlPtr with_port = parse_url("sip:alice@[::1]:5070");
  ASSERT_NE(with_port, nullptr);
  // The flag is 1 for a bracketed host with no port after it; with :5070 it is 0 though the host
  // was bracketed too.
  EXPECT_EQ(with_port->u.sip.bracketed_host, 0);
  EXPECT_EQ(parse_url("unknown:host"), nullptr);
  EXPECT_EQ(sippmh_parse_url(nullptr, TRUE), nullptr);
  EXPECT_EQ(parse_errno, PARSE_ERR_NULL_PTR);
}

TEST(SipUrl, Parameters) {
  UrlPtr url = parse_url(
      "sip:bob@biloxi.com;transport=TCP;lr;user=phone;method=INVITE;ttl=255;maddr=239.255.255.1;"
      "x-kestrava-number=1001;phone-context=home");
  ASSERT_NE(url, nullptr);
  const sip_sipurl_rec_t& sip = url->u.sip;
  EXPECT_EQ(sip.transport, TRANSPORT_TCP);
  EXPECT_EQ(sip.lr, 1);
  EXPECT_EQ(sip.is_phone, 1);
  EXPECT_STREQ(sip.method, "INVITE");
  EXPECT_EQ(sip.ttl, 255);
  EXPECT_STREQ(sip.maddr, "239.255.255.1");
  EXPECT_STREQ(sip.number, "1001");
  // phone-context sits in the outer record, where the tel test reads it as well.
  EXPECT_STREQ(url->phone_context, "home");

  struct Case {
    const char* text;
    bool ok;
    int error;
    int transport;
  } const cases[] = {
      {"sip:h;transport=udp", true, 0, TRANSPORT_UDP},
      {"sip:h;transport=tls", true, 0, TRANSPORT_TLS},
      {"sip:h;transport=sctp", true, 0, TRANSPORT_SCTP},
      {"sip:h;transport=ws", true, 0, TRANSPORT_UNSPECIFIED},
      {"sip:h;user=ip", true, 0, 0},
      {"sip:h;user=other", false, PARSE_ERR_SYNTAX, 0},
      {"sip:h;ttl=256", false, PARSE_ERR_INVALID_TTL_VAL, 0},
      {"sip:h;ttl=1000", false, PARSE_ERR_SYNTAX, 0},
      {"sip:h;ttl=", false, PARSE_ERR_UNEXPECTED_EOS, 0},
      {"sip:h;method=", false, PARSE_ERR_UNEXPECTED_EOS, 0},
      {"sip:h;maddr=", false, PARSE_ERR_UNEXPECTED_EOS, 0},
      {"sip:h;", false, PARSE_ERR_UNEXPECTED_EOS, 0},
      {"sip:h;transport=tcp?Subject=x", false, PARSE_ERR_SYNTAX, 0},  // headers after parameters
      {"sip:h;foo=\"a;b\";lr", true, 0, 0},
      {"sip:h;foo=\"unterminated", false, PARSE_ERR_SYNTAX, 0},
      {"sip:h;transport=tcp x", false, PARSE_ERR_SYNTAX, 0},
  };
  // An absent value or a trailing semicolon gives UNEXPECTED_EOS. A ttl of 256 is out of range and
  // gets its own code, while the four digits of 1000 fail as syntax. An unknown transport such as
  // ws is accepted as unspecified, whereas an unknown user value is refused. Quotes protect a
  // semicolon, so foo="a;b";lr holds two parameters and not three.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UrlPtr parsed = parse_url(c.text);
    ASSERT_EQ(parsed != nullptr, c.ok);
    if (!parsed) {
      EXPECT_EQ(parse_errno, c.error);
      continue;
    }
    EXPECT_EQ(parsed->u.sip.transport, c.transport);
  }
}

TEST(SipUrl, UnknownParametersKeepSixAndDropTheSeventh) {
  UrlPtr url = parse_url("sip:h;a=1;b=2;c=3;d=4;e=\"x;y\";f=6;g=7");
  ASSERT_NE(url, nullptr);
  const char* expected[] = {"a=1", "b=2", "c=3", "d=4", "e=\"x;y\"", "f=6"};
  // The seventh parameter, g=7, is dropped without failing the parse. The loop bound must not
  // exceed the six strings in expected, or it reads past the array.
  for (int i = 0; i < MAX_URI_OTHER_PARAMS; ++i) EXPECT_STREQ(url->other_params[i], expected[i]);
  UrlPtr flags = parse_url("sip:h;flag;other");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->other_params[0], nullptr);  // flags other than lr are dropped
  UrlPtr long_value = parse_url("sip:h;p=" + std::string(300, 'v'));
  ASSERT_NE(long_value, nullptr);
  // The entry is stored as name=value, so the 302 characters of "p=" and 300 times v are cut to
  // the limit together.
  EXPECT_EQ(strlen(long_value->other_params[0]), static_cast<size_t>(MAX_OTHER_PARAM_LEN));
}

TEST(SipUrl, HeadersAreKeptAsWritten) {
  UrlPtr url = parse_url("sip:bob@biloxi.com?Subject=hello%20there&Priority=urgent");
  ASSERT_NE(url, nullptr);
  ASSERT_EQ(url->u.sip.num_headers, 2);
  EXPECT_STREQ(url->u.sip.headers[0].name, "Subject");
  // Escapes are not decoded: %20 stays three characters.
  EXPECT_STREQ(url->u.sip.headers[0].value, "hello%20there");
  EXPECT_STREQ(url->u.sip.headers[1].name, "Priority");
  EXPECT_STREQ(url->u.sip.headers[1].value, "urgent");
  EXPECT_EQ(parse_url("sip:bob@biloxi.com?Subject"), nullptr);
  EXPECT_EQ(parse_errno, PARSE_ERR_SYNTAX);
}

TEST(TelUrl, Numbers) {
  struct Case {
    const char* text;
    bool ok;
    // The leading plus is removed and the separators stay: +1-201-555-0123 gives 1-201-555-0123. A
    // phone-context keeps its plus.
    const char* number = nullptr;
    const char* context = nullptr;
    const char* isub = nullptr;
    const char* postd = nullptr;
    const char* tsp = nullptr;
    const char* extension = nullptr;
  } const cases[] = {
      {"tel:+1-201-555-0123", true, "1-201-555-0123"},
      {"tel: +358.555.1234567 ", true, "358.555.1234567"},
      {"tel:7042;phone-context=example.com", true, "7042", "example.com"},
      {"tel:*86#;phone-context=+1", true, "*86#", "+1"},
      {"tel:7042", false},
      {"tel:7042;isub=12", false},  // local number without a context
      {"tel:+1234;isub=5;postd=pp22;tsp=carrier.example", true, "1234", nullptr, "5", "pp22", "carrier.example"},
      {"tel:+1234;ext=5", true, "1234", nullptr, nullptr, nullptr, nullptr, "5"},
      {"tel:+1234;ext=5;other=6", false},
      {"tel:+1234;flag", false},
      {"tel:+1234 x", false},
      {"tel:+1234;phone-context", false},
      {"tel:+1234;tsp", false},
      {"tel:", false},
  };
  // A number without a plus is local and needs a phone-context: 7042 alone fails, also with isub.
  // One unknown parameter is kept by its value, so ext=5 gives 5 as future_extension; a second one
  // fails the parse.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UrlPtr url = parse_url(c.text);
    ASSERT_EQ(url != nullptr, c.ok);
    if (!url) {
      // Failures here share one code, so the table needs no error column.
      EXPECT_EQ(parse_errno, PARSE_ERR_SYNTAX);
      continue;
    }
    EXPECT_EQ(url->schema, URL_TYPE_TEL);
    EXPECT_EQ(text_or_null(url->u.tel.number), text_or_null(c.number));
    EXPECT_EQ(text_or_null(url->phone_context), text_or_null(c.context));
    EXPECT_EQ(text_or_null(url->u.tel.isub), text_or_null(c.isub));
    EXPECT_EQ(text_or_null(url->u.tel.postd), text_or_null(c.postd));
    EXPECT_EQ(text_or_null(url->u.tel.service_provider), text_or_null(c.tsp));
    EXPECT_EQ(text_or_null(url->u.tel.future_extension), text_or_null(c.extension));
    EXPECT_TRUE(sippmh_valid_url(url.get()));
  }
}

TEST(SipUrl, WithoutCopyTheTextIsCutInPlace) {
  // An array and not a pointer to a literal, since the parser writes into it. It must outlive url,
  // which points into it.
  char text[] = "sip:alice@atlanta.com;transport=udp";
  sip_url_rec_t* url = sippmh_parse_url(text, FALSE);
  ASSERT_NE(url, nullptr);
  // The host starts after "sip:" (4 characters) and "alice@" (6), hence offset 10.
  EXPECT_EQ(url->u.sip.host, text + 10);
  // The colon after the scheme was overwritten with a terminator, so the text now ends there.
  EXPECT_STREQ(text, "sip");
  sippmh_genurl_free(url);
}
