// Subscription-State, Supported/Require, Allow, Accept, Reason, Max-Forwards,
// Content-Disposition and KPML Event parameters.

#include <string>

#include "sipstack/sipstack/tests/sip_test_util.h"

// Runs the header parsers and one header generator over tables of text and expected results, with
// SCOPED_TRACE naming the row that fails. Input that cannot be read shows in the return value: -1
// for a null Subscription-State, a Reason or a Max-Forwards, 0 for the Allow and Accept masks and
// the KPML parameters. Some parsers fill a record of the caller, others hand out heap memory that
// the test releases with zpr_free in the same round.
TEST(SipSubscriptionState, ParseAndGenerate) {
  struct Case {
    const char* text;
    int state;
    // A number that is too long is cut to its first nine digits instead of refused: 1234567890123
    // is expected as 123456789.
    uint32_t expires = 0;
    int reason = 0;
    uint32_t retry_after = 0;
  } const cases[] = {
      {"active;expires=3600", SUBSCRIPTION_STATE_ACTIVE, 3600},
      {"Pending ; expires = 60", SUBSCRIPTION_STATE_PENDING, 60},
      {"terminated;reason=timeout", SUBSCRIPTION_STATE_TERMINATED, 0, SUBSCRIPTION_REASON_TIMEOUT},
      {"terminated;reason=noresource;retry-after=30", SUBSCRIPTION_STATE_TERMINATED, 0,
       SUBSCRIPTION_REASON_NORESOURCE, 30},
      {"terminated;reason=giveup", SUBSCRIPTION_STATE_TERMINATED, 0, SUBSCRIPTION_REASON_GIVEUP},
      {"terminated;reason=deactivated", SUBSCRIPTION_STATE_TERMINATED, 0, SUBSCRIPTION_REASON_DEACTIVATED},
      {"terminated;reason=other", SUBSCRIPTION_STATE_TERMINATED, 0, SUBSCRIPTION_REASON_NONE},
      {"active;expires=1234567890123", SUBSCRIPTION_STATE_ACTIVE, 123456789},
      {"waiting", SUBSCRIPTION_STATE_OTHER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_subscription_state_hdr_rec_t record{};
    // Case and blanks around the separators do not matter, so "Pending ; expires = 60" reads as
    // pending and 60. Unknown words are no failure either: "waiting" returns 0 with state OTHER.
    ASSERT_EQ(sippmh_parse_subscription_state(&record, c.text), 0);
    EXPECT_EQ(record.state, c.state);
    EXPECT_EQ(record.expires, c.expires);
    EXPECT_EQ(record.reason, c.reason);
    EXPECT_EQ(record.retry_after, c.retry_after);
  }
  sip_subscription_state_hdr_rec_t record{};
  EXPECT_EQ(sippmh_parse_subscription_state(&record, nullptr), -1);

  struct Out {
    int state;
    uint32_t expires;
    const char* value;
  } const outs[] = {
      {SUBSCRIPTION_STATE_ACTIVE, 0, "active"},
      {SUBSCRIPTION_STATE_ACTIVE, 30, "active; expires=30"},
      {SUBSCRIPTION_STATE_PENDING, 60, "pending; expires=60"},
      {SUBSCRIPTION_STATE_TERMINATED, 60, "terminated; reason=timeout"},
  };
  for (const auto& o : outs) {
    MessagePtr message(httpish_msg_create());
    // An expires of 0 writes no parameter, so the first row is plain "active". The terminated row
    // carries 60, yet its text has reason=timeout and no expires.
    sip_subscription_state_hdr_rec_t state{o.state, o.expires, 0, 0};
    ASSERT_EQ(sippmh_add_subscription_state(message.get(), &state), 0);
    EXPECT_STREQ(httpish_msg_get_header_val(message.get(), "Subscription-State", nullptr), o.value);
  }
  EXPECT_EQ(sippmh_add_subscription_state(nullptr, &record), -1);
}

TEST(SipOptionTags, SupportedAndRequire) {
  struct Case {
    const char* text;
    uint32_t bits;
    // Tags the stack does not support, joined by commas. This is separate from being unknown:
    // 100rel has its own bit and is listed too, while foo sets SIP_OPTION_UNKNOWN.
    const char* unsupported;
  } const cases[] = {
      {"replaces, 100rel, foo", SIP_OPTION_REPLACES | SIP_OPTION_100REL | SIP_OPTION_UNKNOWN, "100rel,foo"},
      {"replaces,join,norefersub", SIP_OPTION_REPLACES | SIP_OPTION_JOIN | SIP_OPTION_NOREFERSUB, nullptr},
      {"X-kestrava-callinfo\tX-kestrava-serviceuri\r\nsdp-anat", SIP_OPTION_CALLINFO | SIP_OPTION_SERVICEURI |
       SIP_OPTION_SDP_ANAT, nullptr},
      {"Replaces", SIP_OPTION_UNKNOWN, "Replaces"},  // tags compare exactly
      {"timer,path,precondition", SIP_OPTION_TIMER | SIP_OPTION_PATH | SIP_OPTION_PRECONDITION,
       "timer,path,precondition"},
      {"extended-refer, X-kestrava-escapecodes, X-kestrava-service-control, resource-priority",
       SIP_OPTION_EXTENDED_REFER | SIP_OPTION_ESCAPECODES | SIP_OPTION_SERVICE_CONTROL |
       SIP_OPTION_RESOURCE_PRIORITY, nullptr},
      {"", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char* unsupported = nullptr;
    EXPECT_EQ(sippmh_parse_supported_require(c.text, &unsupported), c.bits);
    EXPECT_EQ(text_or_null(unsupported), text_or_null(c.unsupported));
    zpr_free(unsupported);
    // The list is optional: with a null pointer the bits must come out the same.
    EXPECT_EQ(sippmh_parse_supported_require(c.text, nullptr), c.bits);
  }
}

TEST(SipOptionTags, AllowAndAccept) {
  EXPECT_EQ(sippmh_parse_allow_header("INVITE, ACK, BYE"), 0x13u);
  // Fourteen method names fill the fourteen low bits, 0x3fff; the three names above set three
  // bits, 0x13 = 16 + 2 + 1.
  EXPECT_EQ(sippmh_parse_allow_header("INVITE,ACK,CANCEL,BYE,NOTIFY,REFER,OPTIONS,INFO,UPDATE,SUBSCRIBE,PRACK,"
                                      "PUBLISH,MESSAGE,REGISTER"),
            0x3fffu);
  EXPECT_EQ(sippmh_parse_allow_header("invite"), 0u);
  EXPECT_EQ(sippmh_parse_allow_header(nullptr), 0u);
  EXPECT_EQ(sippmh_parse_accept_header("application/sdp, multipart/mixed"),
            static_cast<uint32_t>(SIP_ACCEPT_SDP | SIP_ACCEPT_MULTIPART_MIXED));
  EXPECT_EQ(sippmh_parse_accept_header("multipart/alternative"), static_cast<uint32_t>(SIP_ACCEPT_MULTIPART_ALTERNATIVE));
  EXPECT_EQ(sippmh_parse_accept_header(nullptr), 0u);
}

TEST(SipReason, Q850Causes) {
  struct Case {
    const char* text;
    int cause;
  } const cases[] = {
      {"Q.850;cause=16;text=\"Terminated\"", 16},
      {"q.850 ; CAUSE= 102", 102},
      {"SIP;cause=200;text=\"x\", Q.850;cause=31", 31},
      {"Q.850;cause=1234", -1},
      {"Q.850;cause=", -1},
      {"Q.850;cause=x", -1},
      {"Q.850;text=\"x\"", -1},
      {"SIP;cause=487", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A value of another protocol is passed over: in the third row the SIP cause 200 is skipped
    // and 31 returned. A cause of four digits gives -1 and is not cut.
    EXPECT_EQ(sippmh_parse_reason_header(c.text), c.cause);
  }
  EXPECT_EQ(sippmh_parse_reason_header(nullptr), -1);
}

TEST(SipMaxForwards, Values) {
  struct Case {
    const char* text;
    int value;
  } const cases[] = {{"70", 70}, {"0", 0}, {"255", 255}, {"256", -1}, {" 70", -1}, {"x", -1}, {"", -1},
                     {"99999999999999999999", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The value must lie in 0 to 255 with no blank before it. The long row of nines checks that a
    // number too big for an int does not wrap into that range.
    EXPECT_EQ(sippmh_parse_max_forwards(c.text), c.value);
  }
  EXPECT_EQ(sippmh_parse_max_forwards(nullptr), -1);
}

TEST(SipContentDisposition, Values) {
  struct Case {
    const char* text;
    int disposition;
    int handling;
  } const cases[] = {
      {"session", SIP_CONTENT_DISPOSITION_SESSION, 1},
      {"  Render;handling=optional", SIP_CONTENT_DISPOSITION_RENDER, 0},
      {"icon ; handling = required", SIP_CONTENT_DISPOSITION_ICON, 1},
      {"alert;x=1;handling=optional", SIP_CONTENT_DISPOSITION_ALERT, 0},
      {"precondition", SIP_CONTENT_DISPOSITION_PRECONDITION, 1},
      {"attachment;handling=optional", SIP_CONTENT_DISPOSITION_OTHER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sip_content_disposition_hdr_rec_t* record = sippmh_parse_content_disposition(c.text);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->disposition, c.disposition);
    // Handling counts as required unless the text says optional, so plain "session" expects 1. An
    // unknown type still yields a record, with OTHER.
    EXPECT_EQ(record->required_handling, c.handling);
    zpr_free(record);
  }
}

TEST(SipKpmlEvent, DialogParameters) {
  struct Case {
    const char* text;
    int result;
    const char* call_id = nullptr;
    const char* from_tag = nullptr;
    const char* to_tag = nullptr;
  } const cases[] = {
      {";call-id=\"a@b\";from-tag=f1;to-tag=t1", 1, "a@b", "f1", "t1"},
      {"call-id=c;to-tag=t", 1, "c", nullptr, "t"},
      {";call-id=c;flag", 0, "c"},
      {";call-id=c;other=1;to-tag=t", 0, "c"},
      {";call-id=", 0},
      {";=x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parser takes a writable pointer, so it gets a copy; a string literal must not be written
    // to.
    std::string text = c.text;
    char* call_id = nullptr;
    char* from_tag = nullptr;
    char* to_tag = nullptr;
    EXPECT_EQ(sippmh_parse_kpml_event_id_params(&text[0], &call_id, &from_tag, &to_tag), c.result);
    // Values read before a failure are still handed out: ";call-id=c;other=1;to-tag=t" returns 0
    // with call-id c, and to-tag stays null because reading ends at other. The pointers therefore
    // have to be freed after a failure as well.
    EXPECT_EQ(text_or_null(call_id), text_or_null(c.call_id));
    EXPECT_EQ(text_or_null(from_tag), text_or_null(c.from_tag));
    EXPECT_EQ(text_or_null(to_tag), text_or_null(c.to_tag));
    zpr_free(call_id);
    zpr_free(from_tag);
    zpr_free(to_tag);
  }
}
