// CSeq and method codes, Replaces, Join, Remote-Party-ID, Diversion and Resource-Priority.

#include <string>

#include "sipstack/sipstack/httpish_writer.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

// Runs the header parsers over tables of texts and compares the records field by field. A parser
// returns a record that the caller owns, or null for text it refuses. The loops assert that
// outcome first, skip the refused cases, check the fields and release the record with the function
// that fits its type. For CSeq and Join the writer is tested too, by reading back the header it
// adds to a message. Fields that may be null go through text_or_null, so that absence can be
// compared as well.
TEST(SipCSeq, Values) {
  // The number may go up to 2147483647, which is 2^31 - 1; one more is refused. An unknown method
  // is no error: "7 FOO" gives a record with sipMethodUnknown, so callers must check the method
  // too. A missing method or a further word refuses the whole value.
  struct Case {
    const char* text;
    bool ok;
    uint32_t number = 0;
    int method = 0;
  } const cases[] = {
      {"1 INVITE", true, 1, sipMethodInvite},
      {"  314159   BYE  ", true, 314159, sipMethodBye},
      {"2147483647 ACK", true, 2147483647u, sipMethodAck},
      {"7 FOO", true, 7, sipMethodUnknown},
      {"7 invite", true, 7, sipMethodUnknown},  // method names are exact
      {"2147483648 INVITE", false},
      {"1", false},
      {"1 ", false},
      {"INVITE", false},
      {"1 INVITE,2 INVITE", false},
      {"-1 INVITE", false},
      {"1 INVITE x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_cseq_hdr_rec_t* cseq = sippmh_parse_cseq(c.text);
    ASSERT_EQ(cseq != nullptr, c.ok);
    if (!cseq) continue;
    EXPECT_EQ(cseq->number, c.number);
    EXPECT_EQ(cseq->method, c.method);
    // This record is released by a plain zpr_free, while the other headers below have free
    // functions of their own.
    zpr_free(cseq);
  }
  const char* names[] = {"REGISTER", "OPTIONS", "INVITE", "BYE", "CANCEL", "PRACK", "COMET", "NOTIFY",
                         "REFER", "ACK", "MESSAGE", "SUBSCRIBE", "PUBLISH", "UPDATE"};
  // The array order matters: the names stand in the order of their codes, from 100 for REGISTER to
  // 113 for UPDATE. INFO is checked separately, by its constant.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(sippmh_get_method_code(names[i]), 100 + i);
  EXPECT_EQ(sippmh_get_method_code("INFO"), sipMethodInfo);
  EXPECT_EQ(sippmh_get_method_code(nullptr), sipMethodInvalid);

  MessagePtr message(httpish_msg_create());
  // The writer accepts more than the parser: 4000000000 is above 2^31 - 1 but fits in 32 unsigned
  // bits, and printing it as a signed number would give a negative value.
  ASSERT_EQ(sippmh_add_cseq(message.get(), "INVITE", 4000000000u), 0);
  EXPECT_STREQ(httpish_msg_get_header_val(message.get(), "CSeq", nullptr), "4000000000 INVITE");
  // The add functions report failure as 1, not -1.
  EXPECT_EQ(sippmh_add_cseq(message.get(), nullptr, 1), 1);
}

TEST(SipReplaces, Values) {
  // Both tags are required, once each and in either order. Names match in any case, and blanks
  // around ";" and "=" are skipped, so "Replaces=abc@h ; to-tag = 1 ; FROM-TAG=2" gives abc@h, 1
  // and 2. A repeated tag, a tag without a value, early-only or an empty call id refuses the
  // header.
  struct Case {
    const char* text;
    bool ok;
    const char* call_id = nullptr;
    const char* to_tag = nullptr;
    const char* from_tag = nullptr;
    const char* scheme = nullptr;
  } const cases[] = {
      {"98732@sip.example.com;from-tag=r33th4x0r;to-tag=ff87ff", true, "98732@sip.example.com", "ff87ff",
       "r33th4x0r"},
      {"Replaces=abc@h ; to-tag = 1 ; FROM-TAG=2", true, "abc@h", "1", "2"},
      {"abc@h;scheme=x-y;to-tag=1;from-tag=2", true, "abc@h", "1", "2", "scheme=x-y"},
      {"abc@h;to-tag=1", false},
      {"abc@h;to-tag=1;to-tag=3;from-tag=2", false},
      {"abc@h;to-tag;from-tag=2", false},
      {"abc@h;early-only;to-tag=1;from-tag=2", false},
      {";to-tag=1;from-tag=2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parser takes a writable pointer, so the literal is copied first. The copy lives until
    // after the record is freed, so the checks hold even if the record points into it.
    std::string text = c.text;
    sip_replaces_hdr_rec_t* replaces = sippmh_parse_replaces(&text[0], TRUE);
    ASSERT_EQ(replaces != nullptr, c.ok);
    if (!replaces) continue;
    EXPECT_STREQ(replaces->callid, c.call_id);
    EXPECT_STREQ(replaces->toTag, c.to_tag);
    EXPECT_STREQ(replaces->fromTag, c.from_tag);
    // The scheme is kept together with its name, as "scheme=x-y", unlike the tags, which hold the
    // bare value.
    EXPECT_EQ(text_or_null(replaces->scheme), text_or_null(c.scheme));
    sippmh_free_replaces(replaces);
  }
}

TEST(SipJoin, ParseAndGenerate) {
  // Join is more lenient than Replaces: the tags may be missing, a second to-tag is ignored and
  // other parameters are passed over. Quotes around a value are removed. An empty value, an empty
  // parameter between two semicolons or a missing call id still refuses the header.
  struct Case {
    const char* text;
    bool ok;
    const char* call_id = nullptr;
    const char* from_tag = nullptr;
    const char* to_tag = nullptr;
  } const cases[] = {
      {"12adf2f34456gs5;to-tag=12345;from-tag=54321", true, "12adf2f34456gs5", "54321", "12345"},
      {"only-call-id@h", true, "only-call-id@h"},
      {"c@h;from-tag=\"quoted\";to-tag=t;to-tag=ignored;other=1", true, "c@h", "quoted", "t"},
      {"c@h;from-tag=", false},
      {"c@h;;to-tag=1", false},
      {";to-tag=1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_join_hdr_rec_t* join = sippmh_parse_join_header(c.text);
    ASSERT_EQ(join != nullptr, c.ok);
    if (!join) continue;
    EXPECT_STREQ(join->call_id, c.call_id);
    EXPECT_EQ(text_or_null(join->from_tag), text_or_null(c.from_tag));
    EXPECT_EQ(text_or_null(join->to_tag), text_or_null(c.to_tag));
    MessagePtr message(httpish_msg_create());
    ASSERT_EQ(sippmh_add_join_header(message.get(), join), 0);
    // The writer puts from-tag first whatever the order of the input, and leaves out null tags.
    // The first case therefore comes back as "12adf2f34456gs5;from-tag=54321;to-tag=12345", and
    // quotes removed by the parser are not put back.
    std::string expected = std::string(c.call_id) + (c.from_tag ? std::string(";from-tag=") + c.from_tag : "") +
                           (c.to_tag ? std::string(";to-tag=") + c.to_tag : "");
    EXPECT_EQ(text_or_null(httpish_msg_get_header_val(message.get(), "Join", nullptr)), expected);
    sippmh_free_join_info(join);
  }
  EXPECT_EQ(sippmh_add_join_header(nullptr, nullptr), 1);
}

TEST(SipRemotePartyId, Values) {
  // For screen, "no" wins in either order, so a later "yes" cannot override it. An unknown
  // parameter ends the reading without an error: in the 1004 case party is set but the privacy
  // after "unknown=1" stays null. The display name is empty for brackets without a name and null
  // for a bare address.
  struct Case {
    const char* text;
    bool ok;
    const char* user = nullptr;
    const char* display = nullptr;
    const char* screen = nullptr;
    const char* party = nullptr;
    const char* privacy = nullptr;
    const char* id_type = nullptr;
  } const cases[] = {
      {"\"Alice\" <sip:1001@h.example>;party=calling;screen=yes;privacy=off;id-type=subscriber", true, "1001",
       "Alice", "yes", "calling", "off", "subscriber"},
      {"<sip:1002@h>;screen=no;screen=yes", true, "1002", "", "no"},
      {"<sip:1003@h>;screen=yes;screen=no", true, "1003", "", "no"},
      {"<sip:1004@h>;party=called;unknown=1;privacy=full", true, "1004", "", nullptr, "called"},
      {"sip:1005@h;party=\"calling\"", true, "1005", nullptr, nullptr, "calling"},
      {"<sip:1006@h", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_remote_party_id_hdr_rec_t* rpid = sippmh_parse_remote_party_id(c.text);
    ASSERT_EQ(rpid != nullptr, c.ok);
    if (!rpid) continue;
    EXPECT_STREQ(rpid->loc->genUrl->u.sip.user, c.user);
    EXPECT_EQ(text_or_null(rpid->loc->display_name), text_or_null(c.display));
    EXPECT_EQ(text_or_null(rpid->screen), text_or_null(c.screen));
    EXPECT_EQ(text_or_null(rpid->party), text_or_null(c.party));
    EXPECT_EQ(text_or_null(rpid->privacy), text_or_null(c.privacy));
    EXPECT_EQ(text_or_null(rpid->id_type), text_or_null(c.id_type));
    // The free function works on a list, so the single record is put into slot 0 with a count of
    // 1. It also sets the count back to 0.
    sip_remote_party_id_info_t info{};
    info.rpid[0] = rpid;
    info.num_rpid = 1;
    sippmh_free_remote_party_id_info(&info);
    EXPECT_EQ(info.num_rpid, 0);
  }
}

TEST(SipDiversion, Values) {
  // Counter and limit take one or two digits: 12 passes, while 123 or an empty value refuses the
  // header. The first counter stands, so "counter=2;x-other=1;counter=5" gives 2. A value that is
  // not given reads as 0, the same as a written 0.
  struct Case {
    const char* text;
    const char* header;
    bool ok;
    uint32_t counter = 0;
    uint32_t limit = 0;
    const char* privacy = nullptr;
    const char* screen = nullptr;
  } const cases[] = {
      {"<sip:1001@h.example>;reason=unconditional;counter=1;limit=32;privacy=full;screen=no", "Diversion", true, 1, 32,
       "full", "no"},
      {"<sip:1001@h>;reason=\"user-busy\";counter=12", "CC-Diversion", true, 12},
      {"<sip:1001@h>;counter=123", "Diversion", false},
      {"<sip:1001@h>;limit=", "Diversion", false},
      {"<sip:1001@h>;counter=2;x-other=1;counter=5", "Diversion", true, 2},
      {"<sip:1001@h>;counter=123", "Other-Diversion", true},  // parameters are read for two names only
      {"<sip:1001@h> counter=1", "Diversion", false},
      {"<sip:1001@h>", "Diversion", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_diversion_hdr_rec_t* diversion = sippmh_parse_diversion(c.text, c.header);
    ASSERT_EQ(diversion != nullptr, c.ok);
    if (!diversion) continue;
    EXPECT_STREQ(diversion->locationInfo->genUrl->u.sip.user, "1001");
    EXPECT_EQ(diversion->counter, c.counter);
    EXPECT_EQ(diversion->limit, c.limit);
    EXPECT_EQ(text_or_null(diversion->privacy), text_or_null(c.privacy));
    EXPECT_EQ(text_or_null(diversion->screen), text_or_null(c.screen));
    sippmh_free_diversion(diversion);
  }
  sip_diversion_hdr_rec_t record{};
  // The helper expects the text just after the parameter name. It skips the blanks and "=", stores
  // 7 and returns a pointer to the rest, from which the caller goes on.
  char counter[] = " = 7;x";
  EXPECT_STREQ(sippmh_parse_counter_params(counter, &record), ";x");
  EXPECT_EQ(record.counter, 7u);
  char limit[] = "=100";
  // Three digits are too many, and null reports it.
  EXPECT_EQ(sippmh_parse_limit_params(limit, &record), nullptr);
}

TEST(SipResourcePriority, Values) {
  // The text splits at the dot, and the part before it at its last hyphen: "a-b-0001.4" gives a-b,
  // 0001 and '4'. Without a hyphen the precedence domain becomes "000000". Of a priority word only
  // the first letter is kept, 'f' for flash-override. The limits are 31 characters for the network
  // and 7 for the precedence domain; one more refuses the value.
  struct Case {
    std::string text;
    bool ok;
    const char* network = nullptr;
    const char* precedence = nullptr;
    char priority = 0;
  } const cases[] = {
      {"dsn.routine", true, "dsn", "000000", 'r'},
      {"  dsn.flash-override", true, "dsn", "000000", 'f'},
      {"uc-000000.2", true, "uc", "000000", '2'},
      {"a-b-0001.4", true, "a-b", "0001", '4'},
      {std::string(31, 'n') + ".1", true, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "000000", '1'},
      {std::string(32, 'n') + ".1", false},
      {"net-12345678.1", false},
      {"net-1234567.1", true, "net", "1234567", '1'},
      {"dsn", false},
      {".1", false},
      {"-0001.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_resource_priority_hdr_rec_t* priority = sippmh_parse_resource_priority(c.text.c_str());
    ASSERT_EQ(priority != nullptr, c.ok);
    if (!priority) {
      // The reason for a refusal is left in parse_errno, which has to be read before another
      // parser call can change it.
      EXPECT_EQ(parse_errno, PARSE_ERR_SYNTAX);
      continue;
    }
    EXPECT_EQ(std::string(priority->network_domain), c.network);
    EXPECT_STREQ(priority->precedence_domain, c.precedence);
    EXPECT_EQ(priority->priority, c.priority);
    sippmh_free_resource_priority(priority);
  }
}
