// Dialog-information bodies: the RFC 4235 examples, the server's call-information elements,
// the reader's edge cases, the hook-state writer's exact text and hostile values.

#include "sipstack/src-common/ccxml_dialog_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

EventBody decode_dialog(const std::string& body) { return decode_body(CC_SUBSCRIPTIONS_DIALOG_EXT, body); }

const char* const kCallNs = "urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog";

std::string one_dialog(const std::string& inner, const std::string& attributes = "id=\"1\"") {
  return std::string("<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" xmlns:call=\"") + kCallNs +
         "\" version=\"1\" state=\"partial\" entity=\"sip:4101@cm1.cluster.example\"><dialog " + attributes +
         ">" + inner + "</dialog></dialog-info>";
}

// A hook-state record as the dialog manager builds it.
EventBody hook_state_record() {
  EventBody record = new_body(EVT_BODY_DIALOG_INFO);
  sip_dialog_info_t& info = record->u.dialog_info;
  info.version = 3;
  info.dialog_count = 1;
  set_field(info.entity, "sip:4101@192.0.2.10");
  dialog_rec_t& dialog = info.first_dialog;
  set_field(dialog.dialog_id, "1");
  set_field(dialog.call_id, "abc123@192.0.2.44");
  set_field(dialog.local_tag, "77a1f0");
  return record;
}

}  // namespace

TEST(CcxmlDialogInfo, Rfc4235TryingExample) {
  EventBody record = decode_dialog(sample_body("rfc4235-trying.xml"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, EVT_BODY_DIALOG_INFO);
  const sip_dialog_info_t& info = record->u.dialog_info;
  EXPECT_EQ(info.version, 0);
  EXPECT_EQ(info.state, 1);
  EXPECT_STREQ(info.entity, "sip:alice@example.com");
  EXPECT_EQ(info.dialog_count, 1);
  const dialog_rec_t& dialog = info.first_dialog;
  EXPECT_STREQ(dialog.dialog_id, "as7d900as8");
  EXPECT_STREQ(dialog.call_id, "a84b4c76e66710");
  EXPECT_STREQ(dialog.local_tag, "1928301774");
  EXPECT_STREQ(dialog.remote_tag, "");
  EXPECT_EQ(dialog.direction, 0);
  EXPECT_EQ(dialog.state, 0);
}

TEST(CcxmlDialogInfo, Rfc4235ConfirmedExampleWithParticipants) {
  EventBody record = decode_dialog(sample_body("rfc4235-confirmed.xml"));
  ASSERT_TRUE(record);
  const dialog_rec_t& dialog = record->u.dialog_info.first_dialog;
  EXPECT_EQ(dialog.state, 3);
  EXPECT_EQ(dialog.duration, 274);
  EXPECT_STREQ(dialog.remote_tag, "456887766");
  EXPECT_STREQ(dialog.local.identity, "sip:alice@example.com");
  // The reader takes the server's "display" attribute; RFC 4235's "display-name" is not read.
  EXPECT_STREQ(dialog.local.display_name, "");
  EXPECT_STREQ(dialog.local.target_uri, "sip:alice@pc33.example.com");
  EXPECT_STREQ(dialog.local.target_param_name, "+sip.rendering");
  EXPECT_STREQ(dialog.local.target_param_value, "yes");
  EXPECT_STREQ(dialog.remote.identity, "sip:bob@example.org");
  EXPECT_STREQ(dialog.remote.target_uri, "sip:bobster@phone21.example.org");
}

TEST(CcxmlDialogInfo, Rfc4235TerminatedExampleWithReplaces) {
  EventBody record = decode_dialog(sample_body("rfc4235-terminated.xml"));
  ASSERT_TRUE(record);
  const sip_dialog_info_t& info = record->u.dialog_info;
  EXPECT_EQ(info.state, 0);
  const dialog_rec_t& dialog = info.first_dialog;
  EXPECT_EQ(dialog.state, 4);
  EXPECT_EQ(dialog.state_event, 2);
  EXPECT_EQ(dialog.state_code, 200);
  EXPECT_STREQ(dialog.replaces_call_id, "hh76a98sa8f7a");
  EXPECT_STREQ(dialog.replaces_local_tag, "7689ba88");
  EXPECT_STREQ(dialog.replaces_remote_tag, "aa9d8f9a");
  // Only the server's spelling "reffered-by" is read.
  EXPECT_STREQ(dialog.referrer_uri, "");
  EXPECT_STREQ(dialog.local.session_description_type, "application/sdp");
  EXPECT_EQ(dialog.local.cseq, 3);
}

TEST(CcxmlDialogInfo, ServerSharedLineDialogWithCallInformation) {
  EventBody record = decode_dialog(sample_body("server-dialog-shared-line.xml"));
  ASSERT_TRUE(record);
  const sip_dialog_info_t& info = record->u.dialog_info;
  EXPECT_EQ(info.version, 41);
  EXPECT_EQ(info.state, 0);
  EXPECT_STREQ(info.entity, "sip:4101@cm1.cluster.example");
  EXPECT_EQ(info.dialog_count, 1);
  const dialog_rec_t& d = info.first_dialog;
  EXPECT_STREQ(d.dialog_id, "17");
  EXPECT_STREQ(d.call_id, "7f3c1a00-1e41d2a9-5c2-1f0a0a0a@192.0.2.10");
  EXPECT_STREQ(d.remote_tag, "8841ab~2a5c");
  EXPECT_EQ(d.direction, 1);
  EXPECT_EQ(d.state, 3);
  EXPECT_EQ(d.state_event, 4);
  EXPECT_EQ(d.state_code, 487);
  EXPECT_EQ(d.duration, 274);
  EXPECT_EQ(d.instance, 2);
  EXPECT_STREQ(d.gci, "2-1873467");
  EXPECT_EQ(d.lock, 2);
  EXPECT_EQ(d.orientation, 2);
  EXPECT_EQ(d.park_event, 1);
  EXPECT_EQ(d.park_interval, 60);
  EXPECT_STREQ(d.primary_call_id, "6a11f2c0-1e41d2a9-5c1-1f0a0a0a@192.0.2.10");
  EXPECT_STREQ(d.primary_local_tag, "4e1b0d");
  EXPECT_STREQ(d.primary_remote_tag, "77aa12");
  EXPECT_EQ(d.hold_reason, 6);
  EXPECT_STREQ(d.referrer_display_name, "Reception");
  EXPECT_STREQ(d.referrer_uri, "sip:4000@cm1.cluster.example");
  EXPECT_STREQ(d.route_set[0], "sip:192.0.2.10:");
  EXPECT_STREQ(d.route_set[1], "5060;lr");
  EXPECT_STREQ(d.route_set[2], "");
  EXPECT_STREQ(d.cfwdall_set, "4999");
  EXPECT_STREQ(d.cfwdall_clear, "");
  EXPECT_STREQ(d.local.display_name, "Line 4101");
  EXPECT_STREQ(d.local.identity, "sip:4101@cm1.cluster.example");
  EXPECT_STREQ(d.local.target_uri, "sip:4101@192.0.2.44:5060");
  // Two params: the second one wins, cut to its field.
  EXPECT_STREQ(d.local.target_param_name, "+sip.instance");
  EXPECT_STREQ(d.local.target_param_value, "<urn:uuid:00000000-0000-0000-00");
  EXPECT_STREQ(d.local.session_description_type, "application/sdp");
  EXPECT_EQ(d.local.cseq, 102);
  EXPECT_STREQ(d.remote.display_name, "Front Desk");
}

TEST(CcxmlDialogInfo, ThreeDialogsFillTwoAndLogTheThird) {
  LogCapture log;
  DebugFlag task(SipDebugTask, 1);
  EventBody record = decode_dialog(sample_body("server-dialog-three.xml"));
  ASSERT_TRUE(record);
  const sip_dialog_info_t& info = record->u.dialog_info;
  EXPECT_EQ(info.dialog_count, 2);
  EXPECT_STREQ(info.first_dialog.call_id, "c1@192.0.2.10");
  EXPECT_EQ(info.first_dialog.state, 2);
  EXPECT_STREQ(info.second_dialog.call_id, "c2@192.0.2.10");
  EXPECT_EQ(info.second_dialog.state, 1);
  EXPECT_EQ(info.second_dialog.lock, 1);
  EXPECT_EQ(log.count("TOVAK-SIP_DLG: parse_dialog_info: ignoring the dialog because we only support 2 dialogs at "
                      "this time"),
            1u);
}

TEST(CcxmlDialogInfo, ReaderEdgeCases) {
  struct Case {
    const char* name;
    std::string body;
    void (*check)(const dialog_rec_t&);
  } cases[] = {
      {"state without text is 4", one_dialog("<state/>"), [](const dialog_rec_t& d) { EXPECT_EQ(d.state, 4); }},
      {"terminated is 4", one_dialog("<state>terminated</state>"),
       [](const dialog_rec_t& d) { EXPECT_EQ(d.state, 4); }},
      {"state event and code absent are 0", one_dialog("<state>early</state>"),
       [](const dialog_rec_t& d) {
         EXPECT_EQ(d.state_event, 0);
         EXPECT_EQ(d.state_code, 0);
       }},
      {"route set of 40 characters in whole pieces",
       one_dialog("<route-set>0123456789abcdefghijklmnopqrstuvwxyzABCD</route-set>"),
       [](const dialog_rec_t& d) {
         EXPECT_STREQ(d.route_set[0], "0123456789abcde");
         EXPECT_STREQ(d.route_set[1], "fghijklmnopqrst");
         EXPECT_STREQ(d.route_set[2], "uvwxyzABCD");
         EXPECT_STREQ(d.route_set[3], "");
         EXPECT_STREQ(d.route_set[4], "");
       }},
      {"route set beyond 75 characters keeps 75",
       one_dialog("<route-set>" + std::string(90, 'r') + "</route-set>"),
       [](const dialog_rec_t& d) {
         std::string joined;
         for (const auto& piece : d.route_set) joined += piece;
         EXPECT_EQ(joined, std::string(75, 'r'));
       }},
      {"later child overwrites earlier", one_dialog("<duration>5</duration><duration/>"),
       [](const dialog_rec_t& d) { EXPECT_EQ(d.duration, 0); }},
      {"prefixed call-information elements match by local name",
       one_dialog("<call:orientation>To</call:orientation><call:lock>locked</call:lock>"),
       [](const dialog_rec_t& d) {
         EXPECT_EQ(d.orientation, 1);
         EXPECT_EQ(d.lock, 1);
       }},
      {"unknown park event is 6", one_dialog("<call:park><call:event>gone</call:event></call:park>"),
       [](const dialog_rec_t& d) { EXPECT_EQ(d.park_event, 6); }},
      {"primary hold reasons", one_dialog("<call:primary call-id=\"p\">conference</call:primary>"),
       [](const dialog_rec_t& d) { EXPECT_EQ(d.hold_reason, 2); }},
      {"nested elements are not the dialog's children", one_dialog("<x><duration>9</duration></x>"),
       [](const dialog_rec_t& d) { EXPECT_EQ(d.duration, 0); }},
      {"instance keeps 16 bits", one_dialog("<instance>65537</instance>"),
       [](const dialog_rec_t& d) { EXPECT_EQ(d.instance, 1); }},
      {"entity in attribute values", one_dialog("<state>early</state>", "id=\"a&amp;b\" call-id=\"&lt;c&gt;\""),
       [](const dialog_rec_t& d) {
         EXPECT_STREQ(d.dialog_id, "a&b");
         EXPECT_STREQ(d.call_id, "<c>");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_dialog(c.body);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->u.dialog_info.dialog_count, 1);
    c.check(record->u.dialog_info.first_dialog);
  }
}

TEST(CcxmlDialogInfo, OtherRootDecodesToAnEmptyRecord) {
  EventBody record = decode_dialog("<presence entity=\"sip:x\"><dialog id=\"1\"/></presence>");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, EVT_BODY_DIALOG_INFO);
  EXPECT_EQ(record->u.dialog_info.dialog_count, 0);
  EXPECT_STREQ(record->u.dialog_info.entity, "");
}

TEST(CcxmlDialogInfo, HookStateGoldenText) {
  EventBody record = hook_state_record();
  dialog_rec_t& dialog = record->u.dialog_info.first_dialog;
  set_field(dialog.cfwdall_set, " ");
  set_field(dialog.gci, "2-1873467");
  set_field(dialog.primary_call_id, "6a11f2c0@192.0.2.10");
  set_field(dialog.primary_local_tag, "4e1b0d");
  set_field(dialog.primary_remote_tag, "77aa12");
  dialog.hold_reason = 6;
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<dialog-info xmlns:call=\"urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog\" "
            "version=\"3\" state=\"partial\" entity=\"sip:4101@192.0.2.10\">\n"
            "<dialog id=\"1\" call-id=\"abc123@192.0.2.44\" local-tag=\"77a1f0\"><state>trying</state>"
            "<call:feature><cfwdall-set></cfwdall-set></call:feature><call:gci>2-1873467</call:gci>"
            "<call:primary call-id=\"6a11f2c0@192.0.2.10\" local-tag=\"4e1b0d\" remote-tag=\"77aa12\">"
            "<hold-reason>internal</hold-reason></call:primary></dialog>\n"
            "</dialog-info>");
}

TEST(CcxmlDialogInfo, HookStateOnHookCarriesNeitherFeatureNorRemoteTag) {
  EventBody record = hook_state_record();
  record->u.dialog_info.state = 1;  // the writer says "partial" whatever the record holds
  dialog_rec_t& dialog = record->u.dialog_info.first_dialog;
  dialog.state = 4;
  set_field(dialog.cfwdall_set, " ");
  set_field(dialog.cfwdall_clear, " ");
  set_field(dialog.remote_tag, "never-written");
  dialog.direction = 1;
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<dialog-info xmlns:call=\"urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog\" "
            "version=\"3\" state=\"partial\" entity=\"sip:4101@192.0.2.10\">\n"
            "<dialog id=\"1\" call-id=\"abc123@192.0.2.44\" local-tag=\"77a1f0\"><state>terminated</state></dialog>\n"
            "</dialog-info>");
}

TEST(CcxmlDialogInfo, HoldReasonWords) {
  const struct {
    int32_t reason;
    const char* word;
  } cases[] = {{0, "none"}, {1, "transfer"}, {2, "conference"}, {3, "none"}, {4, "none"}, {6, "internal"}, {7, "none"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EventBody record = hook_state_record();
    set_field(record->u.dialog_info.first_dialog.primary_call_id, "p");
    record->u.dialog_info.first_dialog.hold_reason = c.reason;
    EXPECT_THAT(encode_body(*record).value_or(""),
                HasSubstr(std::string("<hold-reason>") + c.word + "</hold-reason>"));
  }
}

TEST(CcxmlDialogInfo, InternalHoldReasonWritesBackAsItCame) {
  EventBody decoded =
      decode_dialog(one_dialog("<state>trying</state><call:primary call-id=\"p1\" local-tag=\"l\" "
                               "remote-tag=\"r\">internal</call:primary>"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->u.dialog_info.first_dialog.hold_reason, 6);
  EXPECT_THAT(encode_body(*decoded).value_or(""), HasSubstr("<hold-reason>internal</hold-reason>"));
}

TEST(CcxmlDialogInfo, HostileValuesRoundTripEscaped) {
  const std::string hostile = "a&b<c>\"d'e";
  EventBody record = hook_state_record();
  sip_dialog_info_t& info = record->u.dialog_info;
  set_field(info.entity, "sip:" + hostile);
  dialog_rec_t& dialog = info.first_dialog;
  set_field(dialog.dialog_id, hostile);
  set_field(dialog.call_id, hostile + "@x\"/><evil/>");
  set_field(dialog.local_tag, hostile);
  set_field(dialog.gci, "</call:gci><evil/>" + hostile);
  set_field(dialog.primary_call_id, hostile);
  set_field(dialog.primary_local_tag, "\" evil=\"1");
  set_field(dialog.primary_remote_tag, hostile);

  const std::string text = encode_body(*record).value_or("");
  ASSERT_FALSE(text.empty());
  EXPECT_THAT(text, Not(HasSubstr("<evil/>")));
  EXPECT_THAT(text, Not(HasSubstr("evil=\"1\"")));

  EventBody back = decode_dialog(text);
  ASSERT_TRUE(back);
  const dialog_rec_t& d = back->u.dialog_info.first_dialog;
  EXPECT_STREQ(back->u.dialog_info.entity, info.entity);
  EXPECT_STREQ(d.dialog_id, dialog.dialog_id);
  EXPECT_STREQ(d.call_id, dialog.call_id);
  EXPECT_STREQ(d.local_tag, dialog.local_tag);
  EXPECT_STREQ(d.gci, dialog.gci);
  EXPECT_STREQ(d.primary_call_id, dialog.primary_call_id);
  EXPECT_STREQ(d.primary_local_tag, dialog.primary_local_tag);
  EXPECT_STREQ(d.primary_remote_tag, dialog.primary_remote_tag);
}

TEST(CcxmlDialogInfo, BodyThatDoesNotFitIsRefused) {
  LogCapture log;
  EventBody record = hook_state_record();
  dialog_rec_t& dialog = record->u.dialog_info.first_dialog;
  // Every character escapes to six: the body outgrows its 2,047 bytes.
  set_field(dialog.call_id, std::string(127, '"'));
  set_field(dialog.gci, std::string(127, '"'));
  set_field(dialog.primary_call_id, std::string(127, '\''));
  EXPECT_FALSE(encode_body(*record));
  EXPECT_TRUE(log.contains("SIP : ccxmlEncodeEventData : : failed to frame the xml: buffer len insufficient"));
}

TEST(CcxmlDialogInfo, HookStateKeepsNoDefaultNamespaceDeliberately) {
  // The call-control server reads the hook-state body without the dialog-info namespace; a
  // schema check must declare it first (see the schema peer test).
  const std::string text = encode_body(*hook_state_record()).value_or("");
  EXPECT_THAT(text, HasSubstr("<dialog-info xmlns:call="));
  EXPECT_THAT(text, Not(HasSubstr("xmlns=\"")));
}
