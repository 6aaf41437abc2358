// Against xmllint: the RFC samples the readers take validate against the RFC schemas (local
// copies, no network), the KPML response validates exactly as written, the hook-state and
// PIDF bodies validate once their deliberate departures are normalised, and every
// remote-call-control body written is well-formed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

namespace {

class XmllintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xmllint_ = peers::findProgram("xmllint");
    // A skip raised in SetUp keeps the test body from running, so validates() never sees an empty
    // program path.
    if (xmllint_.empty()) GTEST_SKIP() << "xmllint not installed (libxml2-utils)";
  }

  // xmllint's verdict on a body read from standard input; the messages go to `errors`.
  bool validates(const std::string& body, const std::string& schema, std::string* errors) {
    // --noout stops xmllint from echoing the parsed document, and --nonet keeps it from fetching
    // anything a schema refers to over the network.
    std::vector<std::string> argv = {xmllint_, "--noout", "--nonet"};
    // With an empty schema name xmllint only parses the body, so the verdict is about
    // well-formedness alone.
    if (!schema.empty()) {
      argv.push_back("--schema");
      argv.push_back(schema_path(schema));
    }
    // The lone dash stands where a file name would, and makes xmllint read the body that runTool
    // feeds it.
    argv.push_back("-");
    std::string output;
    return peers::runTool(argv, body, output, errors) == 0;
  }

  void expect_valid(const std::string& body, const std::string& schema) {
    std::string errors;
    EXPECT_TRUE(validates(body, schema, &errors)) << errors << "\n" << body;
  }

  // Any non-zero exit counts as a refusal, whatever its cause. The schemas used here also appear
  // in expect_valid checks, which need a zero exit.
  void expect_invalid(const std::string& body, const std::string& schema) {
    std::string errors;
    EXPECT_FALSE(validates(body, schema, &errors)) << body;
  }

  std::string xmllint_;
};

// Changes the first match only and returns the text as it was when there is none. If a writer's
// output drifts from the pattern, the mismatch shows up later as a failed validation.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The hook-state body carries no default namespace; the schema wants the dialog-info one.
std::string normalise_hook_state(const std::string& body) {
  // The trailing space in the pattern limits the match to a start tag with attributes, and the
  // replacement puts it back before the first of them.
  return replace_once(body, "<dialog-info ", "<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" ");
}

// The PIDF tuple id "1" is no xs:ID, and the data model wants the person to have an id.
std::string normalise_pidf(const std::string& body) {
  // The two replacements are independent: the inner one renames the tuple id, the outer one adds
  // the person id.
  return replace_once(replace_once(body, "<tuple id=\"1\">", "<tuple id=\"t1\">"), "<dm:person>",
                      "<dm:person id=\"p1\">");
}

// Builds a body with one dialog. Without details, the fields in the block below keep what new_body
// gave them, so the writer is tried with and without them.
EventBody hook_state(int32_t state, bool details) {
  EventBody record = new_body(EVT_BODY_DIALOG_INFO);
  sip_dialog_info_t& info = record->u.dialog_info;
  info.version = 12;
  info.dialog_count = 1;
  set_field(info.entity, "sip:4101@cm1.cluster.example");
  dialog_rec_t& d = info.first_dialog;
  d.state = state;
  set_field(d.dialog_id, "1");
  set_field(d.call_id, "7f3c1a00-1e41d2a9@192.0.2.44");
  set_field(d.local_tag, "5f2a9c1e");
  if (details) {
    set_field(d.cfwdall_set, " ");
    set_field(d.gci, "2-1873467");
    // Holds markup characters and quotes, so the body stays well-formed only if the writer escapes
    // them.
    set_field(d.primary_call_id, "6a11f2c0 <&> \"quoted\"@192.0.2.44");
    set_field(d.primary_local_tag, "4e1b0d");
    set_field(d.primary_remote_tag, "77aa12");
    d.hold_reason = 6;
  }
  return record;
}

EventBody presence(uint8_t dnd) {
  EventBody record = new_body(EVT_BODY_PRESENCE);
  set_field(record->u.presence.entity, "4101@cm1.cluster.example");
  record->u.presence.dnd = dnd;
  return record;
}

// Version, code and forced_flush are fixed, while text, digits and tag vary because those are the
// values the cases stress.
EventBody kpml_response(const std::string& text, const std::string& digits, const std::string& tag) {
  EventBody record = new_body(EVT_BODY_KPML_RESPONSE);
  kpml_response_t& r = record->u.kpml_response;
  set_field(r.version, "1.0");
  set_field(r.code, "200");
  set_field(r.text, text);
  set_field(r.forced_flush, "false");
  set_field(r.digits, digits);
  set_field(r.tag, tag);
  return record;
}

// Every request writer and the response writer, filled with `value` wherever text goes.
std::vector<EventBody> remote_cc_bodies(const std::string& value) {
  std::vector<EventBody> bodies;
  // Sets the type before the caller fills the matching sub-record. The two must agree, so each
  // block below pairs a constant with its own member.
  auto request = [&](int32_t type) {
    EventBody record = new_body(EVT_BODY_REMOTECC_REQUEST);
    record->u.rcc_request.rcc_request_type = type;
    return record;
  };
  EventBody options = request(RCC_OPTIONS_IND);
  rcc_optionsind_t& o = options->u.rcc_request.optionsind;
  o.max = 6;
  // In this list the arrays decay to pointers and lose their size, hence the literal bound of 16
  // in place of set_field. No field listed may be smaller than that. The longest value used, 11
  // characters, fits with its terminator.
  for (auto* field : {o.status, o.service_control, o.dialog1.unot, o.dialog1.sub, o.dialog2.unot, o.dialog2.sub,
                      o.presence.unot, o.presence.sub, o.joinreq, o.cfwdall_anyline, o.bfcp, o.coaching,
                      o.oosalarm}) {
    sstrncpy(field, value.c_str(), 16);
  }
  // The fixed prefix keeps this usage non-empty even when the value is empty.
  set_field(o.dialog1.usage, "hook status" + value);
  set_field(o.dialog2.usage, value);
  set_field(o.presence.usage, value);
  set_field(o.join_dxfer_policy, value);
  o.mobility_refresh = 1;
  bodies.push_back(std::move(options));

  EventBody linekey = request(RCC_LINEKEY_EVENT_MSG);
  set_field(linekey->u.rcc_request.linekeyeventmsg.dialogid.callid, value);
  set_field(linekey->u.rcc_request.linekeyeventmsg.dialogid.localtag, value);
  bodies.push_back(std::move(linekey));

  EventBody passthrough = request(RCC_DATA_PASSTHROUGH_REQ);
  // The number is above 2147483647, so it only survives as unsigned; read as a signed 32-bit value
  // it would be -294967296. The featuredata pointer is left unset, so the writer also meets a
  // request without it.
  passthrough->u.rcc_request.datapassthroughreq.transactionid = 4000000000u;
  bodies.push_back(std::move(passthrough));

  EventBody softkey = request(RCC_SOFTKEY_EVENT_MSG_SENT);
  // Each of the three dialog ids gets a different single member, so the writer meets ids that are
  // only partly filled.
  rcc_softkeyeventmsg_t& s = softkey->u.rcc_request.softkeyeventmsg;
  set_field(s.softkeyevent, value);
  set_field(s.dialogid.callid, value);
  set_field(s.consultdialogid.remotetag, value);
  set_field(s.joindialogid.localtag, value);
  set_field(s.eventdata.userdata, value);
  bodies.push_back(std::move(softkey));

  EventBody response = new_body(EVT_BODY_REMOTECC_RESPONSE);
  rcc_response_t& r = response->u.rcc_response;
  r.code = 200;
  set_field(r.reason, value);
  set_field(r.callid, value);
  set_field(r.status, value);
  set_field(r.dialog_usage, value);
  set_field(r.presence_sub, value);
  bodies.push_back(std::move(response));
  return bodies;
}

}  // namespace

TEST_F(XmllintTest, RfcSamplesTheReadersTakeValidate) {
  const struct {
    const char* sample;
    const char* schema;
  } cases[] = {
      {"rfc4235-trying.xml", "dialog-info.xsd"},    {"rfc4235-confirmed.xml", "dialog-info.xsd"},
      {"rfc4235-terminated.xml", "dialog-info.xsd"}, {"rfc4730-request-digits.xml", "kpml-request.xsd"},
      {"rfc4730-request-persist.xml", "kpml-request.xsd"}, {"rfc4730-request-reverse.xml", "kpml-request.xsd"},
      {"rfc3863-basic.xml", "pidf-rich.xsd"},       {"rfc3863-extended.xml", "pidf-rich.xsd"},
      {"rfc4479-person.xml", "pidf-rich.xsd"},      {"rfc4480-rich.xml", "pidf-rich.xsd"},
      {"rfc5168-fast-update.xml", "media-control.xsd"}, {"rfc5168-stream.xml", "media-control.xsd"},
      {"rfc5168-error.xml", "media-control.xsd"},
  };
  // The schema name also picks the subscription type for decoding. Any name not listed in that
  // chain falls through to presence, so a row with a new schema needs its own branch.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string body = sample_body(c.sample);
    // Stops the whole test at an empty sample, before an empty document reaches xmllint.
    ASSERT_FALSE(body.empty());
    expect_valid(body, c.schema);
    // And the codec takes it.
    EXPECT_TRUE(decode_body(std::string(c.schema) == "dialog-info.xsd"     ? CC_SUBSCRIPTIONS_DIALOG_EXT
                            : std::string(c.schema) == "kpml-request.xsd"  ? CC_SUBSCRIPTIONS_KPML_EXT
                            : std::string(c.schema) == "media-control.xsd" ? CC_SUBSCRIPTIONS_MEDIA_INFO_EXT
                                                                           : CC_SUBSCRIPTIONS_PRESENCE_EXT,
                            body));
  }
}

// Shows that the local schemas do reject bad input, without which the passing checks elsewhere
// would prove little.
TEST_F(XmllintTest, SchemasRefuseWhatTheRfcsForbid) {
  expect_invalid("<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" state=\"full\" entity=\"sip:a@b\"/>",
                 "dialog-info.xsd");  // no version
  expect_invalid("<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" entity=\"sip:a@b\"><tuple id=\"1\"><status/>"
                 "</tuple></presence>",
                 "pidf-rich.xsd");  // "1" is no xs:ID
  expect_invalid("<kpml-response xmlns=\"urn:ietf:params:xml:ns:kpml-response\" version=\"1.0\" code=\"200\"/>",
                 "kpml-response.xsd");  // no text
  // The element sits directly under the root, without the vc_primitive and to_encoder levels that
  // RFC 5168 nests it in.
  expect_invalid("<media_control><picture_fast_update/></media_control>", "media-control.xsd");
}

TEST_F(XmllintTest, KpmlResponseValidatesExactlyAsWritten) {
  // The cases cover a plain reply, empty digits and tag, and text with all five XML special
  // characters next to the full set of DTMF symbols.
  const EventBody cases[] = {
      kpml_response("Success", "4711", "pin"),
      kpml_response("Timeout", "", ""),
      kpml_response("a<b>&\"c'", "*#0123456789ABCD", "dtmf"),
  };
  for (const EventBody& record : cases) {
    // A failed encode becomes an empty string here, which the assertion below catches before
    // xmllint runs.
    const std::string text = encode_body(*record).value_or("");
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    expect_valid(text, "kpml-response.xsd");
  }
}

// Both checks guard the departure. If the writer began to declare the namespace itself, the
// normalised text would carry xmlns twice and stop being well-formed, and the check on the raw
// text would fail too.
TEST_F(XmllintTest, HookStateValidatesOnceTheNamespaceIsDeclared) {
  const EventBody cases[] = {hook_state(0, false), hook_state(0, true), hook_state(4, true)};
  for (const EventBody& record : cases) {
    const std::string text = encode_body(*record).value_or("");
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    expect_valid(normalise_hook_state(text), "dialog-info.xsd");
    // As written, the body is deliberately outside the dialog-info namespace.
    expect_invalid(text, "dialog-info.xsd");
  }
}

TEST_F(XmllintTest, PidfValidatesOnceTupleAndPersonIdsAreNormalised) {
  for (uint8_t dnd : {0, 1}) {
    const std::string text = encode_body(*presence(dnd)).value_or("");
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    expect_valid(normalise_pidf(text), "pidf-rich.xsd");
    // As written, tuple id "1" and the person without an id are deliberate departures.
    expect_invalid(text, "pidf-rich.xsd");
    // With the tuple id fixed, the missing person id must be enough to fail, which shows that
    // normalise_pidf needs its second replacement.
    expect_invalid(replace_once(text, "<tuple id=\"1\">", "<tuple id=\"t1\">"), "pidf-rich.xsd");
  }
}

TEST_F(XmllintTest, EveryRemoteCcBodyWrittenIsWellFormed) {
  // The values are empty text, plain text, the XML special characters, CDATA and comment
  // delimiters, and UTF-8 followed by control characters. XML 1.0 forbids 0x01 and 0x1F even as
  // character references, so escaping alone cannot make that last value well-formed. Five values
  // times five bodies give 25 xmllint runs.
  for (const std::string& value :
       {std::string(""), std::string("on"), std::string("a&b<c>\"d'e"), std::string("]]><!--x-->"),
        std::string("caf\xC3\xA9 \x01\x1F")}) {
    SCOPED_TRACE(value);
    for (const EventBody& record : remote_cc_bodies(value)) {
      const std::string text = encode_body(*record).value_or("");
      ASSERT_FALSE(text.empty());
      // No schema is named for these bodies, so only their syntax is judged and not their elements
      // or values.
      expect_valid(text, "");
    }
  }
}
