// NOTIFY bodies: service control and the message summary of RFC 3842.

#include <string>

#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

// Feeds NOTIFY bodies to two parsers and compares the records they fill. A service control body
// goes in as bare text and comes back as an allocated record, which the deleter here returns to
// the parser's own free function. A message summary needs a whole SIP message, so its body is
// first wrapped in a NOTIFY and read, and the parser then fills a record that the caller provides.
// Both tests walk tables of cases, with SCOPED_TRACE showing which one failed.
struct ServiceControlFree {
  void operator()(sip_service_control_body_rec_t* record) const { sippmh_free_service_control_info(record); }
};
using ServiceControlPtr = std::unique_ptr<sip_service_control_body_rec_t, ServiceControlFree>;

// The length is passed without the terminator. A refused body gives a null pointer, which
// unique_ptr holds without calling the deleter.
ServiceControlPtr service_control(const std::string& body) {
  return ServiceControlPtr(sippmh_parse_service_control_body(body.c_str(), static_cast<int>(body.size())));
}

}  // namespace

TEST(SipServiceControl, Body) {
  ServiceControlPtr record = service_control(
      "action=reset\r\nRegisterCallId={abc@192.0.2.1}\r\nConfigVersionStamp={1234-5678}\r\n"
      "ConfigVersionStamp={second}\r\nDialplanVersionStamp={dp}\r\nSoftkeyVersionStamp=no-braces\r\n"
      "FeatureControlVersionStamp={fc}\r\nOrvexResult=config_applied extra\r\nLoadId={load-a}\r\n"
      "InactiveLoadId={load-b}\r\nLoadServer={10.0.0.5}\r\nLogServer={10.0.0.6}\r\nPPID=enabled\r\nUnknown=1\r\n");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->action, SERVICE_CONTROL_ACTION_RESET);
  EXPECT_STREQ(record->registerCallID, "abc@192.0.2.1");
  EXPECT_STREQ(record->configVersionStamp, "1234-5678");  // the second line is ignored
  EXPECT_STREQ(record->dialplanVersionStamp, "dp");
  // A stamp is taken only from between braces, so this line leaves the field null without spoiling
  // the rest of the record.
  EXPECT_EQ(record->softkeyVersionStamp, nullptr);
  EXPECT_STREQ(record->fcpVersionStamp, "fc");
  // This value is written without braces and ends at the first blank, so "extra" is dropped.
  EXPECT_STREQ(record->orvexResult, "config_applied");
  EXPECT_STREQ(record->loadId, "load-a");
  EXPECT_STREQ(record->inactiveLoadId, "load-b");
  EXPECT_STREQ(record->loadServer, "10.0.0.5");
  EXPECT_STREQ(record->logServer, "10.0.0.6");
  EXPECT_EQ(record->ppid, 1);

  // Names match in any case and blanks around "=" are allowed, as "Action = check-version" shows.
  // Of two action lines the last one counts: "reset" followed by "bogus" ends as INVALID, whereas
  // for a repeated stamp the first value is kept.
  struct Case {
    const char* body;
    int action;
  } const actions[] = {
      {"action=restart\n", SERVICE_CONTROL_ACTION_RESTART},
      {"Action = check-version\n", SERVICE_CONTROL_ACTION_CHECK_VERSION},
      {"action=call-preservation\n", SERVICE_CONTROL_ACTION_CALL_PRESERVATION},
      {"action=apply-config\n", SERVICE_CONTROL_ACTION_APPLY_CONFIG},
      {"action=terminate\n", SERVICE_CONTROL_ACTION_TERMINATE},
      {"action=reset\naction=bogus\n", SERVICE_CONTROL_ACTION_INVALID},
      {"action\n", SERVICE_CONTROL_ACTION_INVALID},
  };
  for (const auto& c : actions) {
    SCOPED_TRACE(c.body);
    ServiceControlPtr parsed = service_control(c.body);
    // An unknown or missing action still yields a record, so a caller has to look at the action
    // and not just at the pointer.
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->action, c.action);
  }
  // The brace is never closed, so no stamp is stored. The second OrvexResult line has no "=" and
  // undoes the first.
  ServiceControlPtr stamp = service_control("ConfigVersionStamp={open\r\nOrvexResult=no_change\r\nOrvexResult\r\n");
  EXPECT_EQ(stamp->configVersionStamp, nullptr);
  EXPECT_EQ(stamp->orvexResult, nullptr);  // a line without a value clears it
  EXPECT_EQ(sippmh_parse_service_control_body("x", 0), nullptr);
  EXPECT_EQ(sippmh_free_service_control_info(nullptr), 0);
}

TEST(SipMessageSummary, Rfc3842Bodies) {
  // Expected fields that a case leaves out are 0. For "2/8 (0/2)" the new count is 2, the old 8,
  // the urgent new 0 and the urgent old 2. Without the bracketed pair both urgent counts are -1,
  // which keeps "not given" apart from zero.
  struct Case {
    const char* name;
    std::string body;
    int result;
    int waiting = 0;
    int voice = 0;
    int new_count = 0;
    int old_count = 0;
    int urgent_new = 0;
    int urgent_old = 0;
  } const cases[] = {
      {"rfc 3842 example", "Messages-Waiting: yes\r\nMessage-Account: sip:alice@vmail.example.com\r\n"
                           "Voice-Message: 2/8 (0/2)\r\n", 0, 1, 1, 2, 8, 0, 2},
      {"rfc 3842 with more classes", "Messages-Waiting: yes\r\nMessage-Account: sip:alice@vmail.example.com\r\n"
                                     "Voice-Message: 4/8 (1/2)\r\n", 0, 1, 1, 4, 8, 1, 2},
      {"no urgent counts", "Messages-Waiting: no\r\nVoice-Message: 0/3\r\n", 0, 0, 1, 0, 3, -1, -1},
      {"edge case of the counts", "Messages-Waiting: yes\r\nVoice-Message: 2/3 (1/0)\r\n", 0, 1, 1, 2, 3, 1, 0},
      {"no voice line", "Messages-Waiting: YES\r\n", 0, 1},
      {"old spelling", "Message-Waiting: no\r\n", 0, 0},
      {"other word", "Messages-Waiting: maybe\r\n", -1},
      {"no waiting line", "Voice-Message: 1/1\r\n", -1},
      {"urgent above new", "Messages-Waiting: yes\r\nVoice-Message: 1/1 (2/0)\r\n", -1, 1, 1, 1, 1, 2, 0},
      {"no slash", "Messages-Waiting: yes\r\nVoice-Message: 1\r\n", -1, 1, 1, 1, 0, -1, -1},
      {"bad character", "Messages-Waiting: yes\r\nVoice-Message: 1/1x\r\n", -1, 1, 1, 1, 1, -1, -1},
      {"huge count", "Messages-Waiting: yes\r\nVoice-Message: " + std::string(600, '9') + "/1\r\n", -1, 1, 1, 0, 0,
       -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Content-Length is computed from the body, so the reader takes in exactly the text of the
    // case, even the one with 600 digits.
    MessagePtr message = read_message("NOTIFY sip:a@b SIP/2.0\r\nContent-Type: application/simple-message-summary\r\n"
                                      "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
    ASSERT_EQ(message->num_body_parts, 1);
    EXPECT_EQ(message->body_parts[0].content_type, SIP_CONTENT_TYPE_MWI);
    sip_message_summary_body_rec_t record{};
    EXPECT_EQ(sippmh_parse_message_summary(message.get(), &record), c.result);
    // A failed parse can leave a partly filled record: "1/1x" returns -1 with both counts already
    // at 1. Callers must therefore go by the result and not by the counts. The count of 600 nines
    // fails with 0 stored, not with a wrapped number. Failures that never reach a voice line are
    // not compared.
    if (c.result == 0 || c.voice) {
      EXPECT_EQ(record.mesg_waiting_on, c.waiting);
      EXPECT_EQ(record.type, c.voice);
      EXPECT_EQ(record.new_count, c.new_count);
      EXPECT_EQ(record.old_count, c.old_count);
      // Without a voice line the case gives no expectation for the urgent counts, so they are left
      // out.
      if (c.voice) {
        EXPECT_EQ(record.hp_new_count, c.urgent_new);
        EXPECT_EQ(record.hp_old_count, c.urgent_old);
      }
    }
  }
  // A message with no body at all is refused like a bad body.
  MessagePtr empty(httpish_msg_create());
  sip_message_summary_body_rec_t record{};
  EXPECT_EQ(sippmh_parse_message_summary(empty.get(), &record), -1);
}
