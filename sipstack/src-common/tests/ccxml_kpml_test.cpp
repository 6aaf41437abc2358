// KPML bodies: the RFC 4730 request examples and the server's requests, the request and
// response writers' exact text, digit masking in the log and hostile values.

#include "sipstack/src-common/ccxml_kpml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Sends KPML request bodies through decode_body and compares the records field by field, and
// checks the text that encode_body produces for requests and responses. Expected requests start
// from request() and are adjusted with with(), while response_record() supplies the filled
// response that the response tests start from. Reading and writing are tested apart, because a
// written request does not read back as it was. The last two tests look at what the response
// writer does beyond its plain text: digits hidden in the log, and markup characters inside
// values.
EventBody decode_kpml(const std::string& body) { return decode_body(CC_SUBSCRIPTIONS_KPML_EXT, body); }

struct KpmlCase {
  const char* name;
  std::string body;
  kpml_request_t expected;
};

// The record is value-initialised, so whatever a case does not name is expected as zero or empty.
// The default timers 4000, 1000 and 500 are what the decoder must supply for attributes a pattern
// leaves out: the server case gives an interdigittimer of 7000 and still expects 1000 and 500 for
// the other two.
kpml_request_t request(const char* version, const char* regex, const char* tag, uint32_t inter = 4000,
                       uint32_t critical = 1000, uint32_t extra = 500) {
  kpml_request_t r = {};
  set_field(r.version, version);
  set_field(r.regex.regexData, regex);
  set_field(r.regex.tag, tag);
  r.interdigittimer = inter;
  r.criticaldigittimer = critical;
  r.extradigittimer = extra;
  return r;
}

// The record comes in by value, so the change is made to a copy and the result can be used
// directly inside a table row. A plain function pointer takes no capturing lambda, which is why
// the edits use constants.
kpml_request_t with(kpml_request_t r, void (*change)(kpml_request_t&)) {
  change(r);
  return r;
}

// Builds a fresh record at each call, so a test may overwrite fields without touching another
// test. The suppressed field is left as new_body delivers it, and the writer turns that into
// suppressed="false".
EventBody response_record() {
  EventBody record = new_body(EVT_BODY_KPML_RESPONSE);
  kpml_response_t& r = record->u.kpml_response;
  set_field(r.version, "1.0");
  set_field(r.code, "200");
  set_field(r.text, "Success");
  set_field(r.forced_flush, "false");
  set_field(r.digits, "4711");
  set_field(r.tag, "pin");
  return record;
}

}  // namespace

// The last case shows when defaults are set: its first pattern asks for an interdigittimer of 9,
// the second gives none, and the result is 4000, not 9. A later pattern starts afresh and does not
// inherit from an earlier one.
TEST(CcxmlKpml, RequestsFromRfcAndServer) {
  const KpmlCase cases[] = {
      {"RFC 4730 ten digits", sample_body("rfc4730-request-digits.xml"), request("1.0", "x{10}", "")},
      {"RFC 4730 persistent pattern, two regexes (the last wins)", sample_body("rfc4730-request-persist.xml"),
       with(request("1.0", "*9", "serv1", 3000), [](kpml_request_t& r) {
         // The number 1 belongs to the word "persist", as the writer's word test also shows; 0 is
         // "one-shot" and 2 is "single-notify".
         r.persist = 1;
         r.longhold = 2500;
         r.longrepeat = 1;
       })},
      {"RFC 4730 reverse stream and flush", sample_body("rfc4730-request-reverse.xml"),
       with(request("1.0", "x{16}", "card", 4000, 2000, 750), [](kpml_request_t& r) {
         r.nopartial = 1;
         set_field(r.enterkey, "#");
         r.flush = 0;  // "yes" is no number
       })},
      {"server digit collection",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kpml-request xmlns=\"urn:ietf:params:xml:ns:kpml-request\" "
       "version=\"1.0\"><stream><reverse>no</reverse></stream><pattern persist=\"single-notify\" "
       "interdigittimer=\"7000\"><flush>1</flush><regex tag=\"dtmf\">[x*#ABCD]</regex><pre>12</pre></pattern>"
       "</kpml-request>",
       with(request("1.0", "[x*#ABCD]", "dtmf", 7000), [](kpml_request_t& r) {
         // The body says persist="single-notify", which is stored as 2. The reverse, flush and pre
         // values come from child elements, not from attributes of the pattern.
         r.persist = 2;
         r.flush = 1;
         set_field(r.reverse, "no");
         set_field(r.regex.pre, "12");
       })},
      {"unknown persist and long enter key",
       "<kpml-request version=\"1.1\"><pattern persist=\"always\" enterkey=\"#########\" "
       "long=\"70000\"><regex>1</regex></pattern></kpml-request>",
       with(request("1.1", "1", ""), [](kpml_request_t& r) {
         // Nine characters are sent and seven are kept; the surplus is dropped and the decode
         // still succeeds. The unknown word "always" in the same body leaves persist at 0.
         set_field(r.enterkey, "#######");
         // The field keeps 16 bits, so a large number wraps instead of stopping at a maximum:
         // 70000 - 65536 = 4464.
         r.longhold = static_cast<int16_t>(70000);
       })},
      {"defaults apply again at every pattern",
       "<kpml-request version=\"1.0\"><pattern interdigittimer=\"9\"/><pattern><regex>2</regex></pattern>"
       "</kpml-request>",
       request("1.0", "2", "")},
  };
  for (const KpmlCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_kpml(c.body);
    ASSERT_TRUE(record);
    // Asserted, not just expected, because the member of u read next has a meaning for this type
    // alone.
    ASSERT_EQ(record->type, EVT_BODY_KPML_REQUEST);
    const kpml_request_t& r = record->u.kpml_request;
    const kpml_request_t& e = c.expected;
    EXPECT_STREQ(r.version, e.version);
    EXPECT_STREQ(r.reverse, e.reverse);
    EXPECT_EQ(r.flush, e.flush);
    EXPECT_STREQ(r.regex.regexData, e.regex.regexData);
    EXPECT_STREQ(r.regex.tag, e.regex.tag);
    EXPECT_STREQ(r.regex.pre, e.regex.pre);
    EXPECT_EQ(r.persist, e.persist);
    EXPECT_EQ(r.interdigittimer, e.interdigittimer);
    EXPECT_EQ(r.criticaldigittimer, e.criticaldigittimer);
    EXPECT_EQ(r.extradigittimer, e.extradigittimer);
    EXPECT_EQ(r.longhold, e.longhold);
    EXPECT_EQ(r.longrepeat, e.longrepeat);
    EXPECT_EQ(r.nopartial, e.nopartial);
    EXPECT_STREQ(r.enterkey, e.enterkey);
  }
}

// A foreign root is no decode failure: a record of the request type comes back, so a caller cannot
// detect this case by testing for null. The root's version="1.0" is not taken over, and the timer
// is 0 instead of 4000 because the defaults are set at a pattern element, not when the record is
// made.
TEST(CcxmlKpml, OtherRootDecodesToAnEmptyRequest) {
  EventBody record = decode_kpml("<kpml-response version=\"1.0\" code=\"200\" text=\"OK\"/>");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, EVT_BODY_KPML_REQUEST);
  EXPECT_STREQ(record->u.kpml_request.version, "");
  EXPECT_EQ(record->u.kpml_request.interdigittimer, 0u);
}

// The whole text is compared, so indentation, attribute order and the absence of a final newline
// are all part of the contract. Fields left unset still appear: longrepeat as "false" and pre as
// an empty element. A missing result shows up as "<null>" in the failure message.
TEST(CcxmlKpml, RequestWriterGoldenText) {
  EventBody record = new_body(EVT_BODY_KPML_REQUEST);
  kpml_request_t& r = record->u.kpml_request;
  set_field(r.reverse, "yes");
  r.flush = 1;
  set_field(r.regex.regexData, "x{4}");
  set_field(r.regex.tag, "pin");
  r.persist = 1;
  r.interdigittimer = 4000;
  r.criticaldigittimer = 1000;
  r.extradigittimer = 500;
  r.longhold = 2500;
  r.nopartial = 1;
  set_field(r.enterkey, "#");
  set_field(r.version, "1.0");
  // Version, regex and tag are written as elements: the request does not read back as it was.
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<kpml-request>\n"
            "  <stream>\n"
            "    <reverse>yes</reverse>\n"
            "  </stream>\n"
            "  <pattern persist=\"persist\" interdigittimer=\"4000\" criticaldigittimer=\"1000\" "
            "extradigittimer=\"500\" long=\"2500\" longrepeat=\"false\" nopartial=\"true\" enterkey=\"#\">\n"
            "    <flush>1</flush>\n"
            "    <regex>\n"
            "      <regexData>x{4}</regexData>\n"
            "      <tag>pin</tag>\n"
            "      <pre/>\n"
            "    </regex>\n"
            "  </pattern>\n"
            "  <version>1.0</version>\n"
            "</kpml-request>");
}

// The value 5 has no word of its own and is written as "single-notify". The reader goes the other
// way with an unknown word and yields 0, so the two fallbacks do not mirror each other.
TEST(CcxmlKpml, RequestWriterPersistWords) {
  const struct {
    int32_t persist;
    const char* word;
  } cases[] = {{0, "one-shot"}, {1, "persist"}, {2, "single-notify"}, {5, "single-notify"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.persist);
    EventBody record = new_body(EVT_BODY_KPML_REQUEST);
    record->u.kpml_request.persist = c.persist;
    // The search text includes both quotes, so a word with anything added before or after it would
    // not match.
    EXPECT_THAT(encode_body(*record).value_or(""), HasSubstr(std::string("persist=\"") + c.word + "\""));
  }
}

// In contrast to the request, version, code and tag are attributes of a single empty root element
// that also carries a namespace.
TEST(CcxmlKpml, ResponseWriterGoldenText) {
  EXPECT_EQ(encode_body(*response_record()).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<kpml-response xmlns=\"urn:ietf:params:xml:ns:kpml-response\" version=\"1.0\" code=\"200\" "
            "text=\"Success\" suppressed=\"false\" forced_flush=\"false\" digits=\"4711\" tag=\"pin\"/>");
}

TEST(CcxmlKpml, ResponseDigitsAreMaskedOnlyInTheLog) {
  LogCapture log;
  // The capture and the flag must both be in place before encode_body runs, since the content is
  // logged during the encoding.
  DebugFlag def(g_DEFDebug, 1);
  const std::string text = encode_body(*response_record()).value_or("");
  // The caller's text must keep the real digits; masking that same string in place would send
  // "xxxx" to the peer.
  EXPECT_THAT(text, HasSubstr("digits=\"4711\""));
  EXPECT_TRUE(log.contains("returned content after encoding:"));
  // Four digits give four x characters, and the tag behind them is still readable, so the masking
  // stops at the closing quote.
  EXPECT_TRUE(log.contains("digits=\"xxxx\" tag=\"pin\""));
  // Looks for the digits in the entire capture, so a second log line that printed them unmasked
  // would fail here too.
  EXPECT_FALSE(log.contains("4711"));
}

TEST(CcxmlKpml, ResponseHostileValuesStayAttributeValues) {
  EventBody record = response_record();
  kpml_response_t& r = record->u.kpml_response;
  set_field(r.text, "a\"b<c>&'");
  // Written without escaping, this value would end after the 1, and x="2" would become an
  // attribute of its own. The later lookup of "x" must therefore find nothing.
  set_field(r.digits, "1\" x=\"2");
  set_field(r.tag, "</kpml>");
  const std::string text = encode_body(*record).value_or("");
  // libxml2 reads the text directly because decode_body cannot help here: it turns a kpml-response
  // root into an empty request. XML_PARSE_NONET keeps the parser from fetching anything over the
  // network.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "t.xml", nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  xmlNode* root = xmlDocGetRootElement(doc);
  auto prop = [root](const char* name) {
    xmlChar* v = xmlGetProp(root, BAD_CAST name);
    std::string s = v ? reinterpret_cast<const char*>(v) : "<none>";
    xmlFree(v);
    return s;
  };
  EXPECT_EQ(prop("text"), "a\"b<c>&'");
  EXPECT_EQ(prop("digits"), "1\" x=\"2");
  EXPECT_EQ(prop("tag"), "</kpml>");
  EXPECT_EQ(prop("x"), "<none>");
  // Frees the root node along with the document, so prop must not be called after this.
  xmlFreeDoc(doc);
}
