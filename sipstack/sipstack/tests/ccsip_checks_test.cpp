// Checks of received requests and responses: the result code of each kind of fault.

#include "sipstack/sipstack/ccsip_checks.h"

#include <gtest/gtest.h>

#include "sipstack/sipstack/tests/sip_sender_fixture.h"

namespace {

// Each test edits one field of a valid request text, parses it, and compares the result code of
// the request check. Most edits are plain string replacements, so they depend on the exact text
// the fixture produces. Tests about a dialog first let an INVITE create the call record and then
// set its state or last CSeq by hand; the others pass no record. CSeq numbers and Call-IDs vary
// between checks so that a request is taken for a repeat only where a test wants that. The last
// two tests cover the response check and the Contact check.
class SipChecks : public siptest::SenderFixture {
 protected:
  std::string request(const std::string& method, int cseq, const std::string& extra = "",
                      const std::string& call_id = "in-call-1@127.0.0.1", const std::string& uri_user = "1001") {
    std::string text = peer_request(method, cseq, extra);
    // Only the first match changes, which is the request line; the To header still names 1001. If
    // the fixture text no longer held these strings, find would return npos and replace would
    // throw, so a stale edit cannot pass unnoticed.
    text.replace(text.find("sip:1001@"), 9, "sip:" + uri_user + "@");
    text.replace(text.find("in-call-1@127.0.0.1"), 19, call_id);
    return text;
  }
  int check(sip_ccb_rec_t* ccb, const std::string& text) {
    sip_message_rec_t* message = parse(text);
    EXPECT_NE(message, nullptr);
    int result = sipSPICheckRequest(ccb, message);
    httpish_msg_free(message);
    return result;
  }
};

struct RequestCase {
  const char* name;
  std::string text;
  int expected;
};

TEST_F(SipChecks, MalformedAndForeignRequestsGetTheirCodes) {
  // The two lengths straddle the limit: 127 characters pass and 128 are malformed.
  std::string long_id(128, 'c');
  std::string fits_id(127, 'd');
  std::string invite = request("INVITE", 1);
  std::string method_mismatch = request("INFO", 1);
  // Only the CSeq changes. The request line still says INFO, so the two methods disagree while
  // each is valid by itself.
  method_mismatch.replace(method_mismatch.find("CSeq: 1 INFO"), 12, "CSeq: 1 BYE");
  std::string unknown_user = request("OPTIONS", 2, "", "x1", "7777");
  // The host changes along with the user, so the request URI has neither our user name nor our
  // address.
  unknown_user.replace(unknown_user.find("7777@127.0.0.1"), 14, "7777@pbx.example.test");
  std::string tel_to = request("OPTIONS", 8, "", "x7");
  tel_to.replace(tel_to.find("To: <sip:1001@127.0.0.1>"), 24, "To: <tel:1001>");
  const RequestCase cases[] = {
      {"Call-ID of 128 characters", request("OPTIONS", 1, "", long_id), SIP_CHECK_MALFORMED},
      {"Call-ID of 127 characters", request("OPTIONS", 1, "", fits_id), SIP_CHECK_OK},
      {"no line of that name", unknown_user, SIP_CHECK_NOT_FOR_US},
      {"empty Accept on an INVITE", request("INVITE", 3, "Accept:\r\n", "x2"), SIP_CHECK_EMPTY_ACCEPT},
      {"only gzip accepted", request("INVITE", 4, "Accept-Encoding: gzip\r\n", "x3"), SIP_CHECK_UNSUPPORTED_CONTENT},
      {"contact of another scheme", request("INVITE", 5, "Contact: <tel:+15551234>\r\n", "x4"),
       SIP_CHECK_CONTACT_NOT_SIP},
      {"method of line and CSeq differ", method_mismatch, SIP_CHECK_MALFORMED},
      {"two Replaces on an INVITE",
       request("INVITE", 6, "Replaces: a;to-tag=b;from-tag=c\r\nReplaces: d;to-tag=e;from-tag=f\r\n", "x5"),
       SIP_CHECK_MALFORMED},
      {"Replaces on a BYE", request("BYE", 7, "Replaces: a;to-tag=b;from-tag=c\r\n", "x6"), SIP_CHECK_MALFORMED},
      {"To that is no SIP address", tel_to, SIP_CHECK_MALFORMED},
  };
  // All ten cases carry different Call-IDs and run without a call record, so no result depends on
  // an earlier case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(nullptr, c.text), c.expected);
  }
}

TEST_F(SipChecks, UdpPortOfTheRequestUriMustBeOurs) {
  sip_ccb_rec_t* ccb = incoming_call(peer_request("INVITE", 1));
  std::string text = request("INFO", 2);
  // The 6 counts the colon and a five-digit port, so the edit relies on a local port of 10000 or
  // above.
  text.replace(text.find(":" + std::to_string(harness_->local_port())), 6, ":5070");
  EXPECT_EQ(check(ccb, text), SIP_CHECK_NOT_FOR_US);
}

TEST_F(SipChecks, CSeqMustNotGoBackwardsExceptForAckAndCancel) {
  sip_ccb_rec_t* ccb = incoming_call(peer_request("INVITE", 1));
  // With 6 as the last number received, INVITE 5 is refused as older, while ACK 5 and CANCEL 4
  // pass. INFO 6 is refused too: an equal number does not help when the method differs from the
  // stored INVITE.
  ccb->last_recv_cseq = 6;
  ccb->last_recv_method = sipMethodInvite;
  std::string with_tag = "To: <sip:1001@127.0.0.1>;tag=local-tag\r\n";
  auto in_dialog = [&](const std::string& method, int cseq) {
    std::string text = request(method, cseq);
    text.replace(text.find("To: <sip:1001@127.0.0.1>\r\n"), 26, with_tag);
    return text;
  };
  EXPECT_EQ(check(ccb, in_dialog("INVITE", 5)), 400);
  EXPECT_EQ(check(ccb, in_dialog("ACK", 5)), SIP_CHECK_OK);
  EXPECT_EQ(check(ccb, in_dialog("CANCEL", 4)), SIP_CHECK_OK);
  EXPECT_EQ(check(ccb, in_dialog("INFO", 6)), 400) << "same number, another method";
}

TEST_F(SipChecks, TagsAreCheckedOnEveryInDialogRequest) {
  sip_ccb_rec_t* ccb = incoming_call(peer_request("INVITE", 1));
  // The call is made active because an early state relaxes the tag check, as the next test shows.
  // CSeq rises from 2 to 5 so that the number rule does not interfere.
  ccb->state = SIP_STATE_ACTIVE;
  auto with_to_tag = [&](const std::string& method, int cseq, const char* tag) {
    std::string text = request(method, cseq);
    text.replace(text.find("To: <sip:1001@127.0.0.1>\r\n"), 26, std::string("To: <sip:1001@127.0.0.1>;tag=") + tag + "\r\n");
    return text;
  };
  EXPECT_EQ(check(ccb, with_to_tag("INFO", 2, "local-tag")), SIP_CHECK_OK);
  EXPECT_EQ(check(ccb, with_to_tag("REFER", 3, "other-tag")), 481) << "not only INVITE, BYE and ACK";
  EXPECT_EQ(check(ccb, with_to_tag("NOTIFY", 4, "LOCAL-TAG ")), SIP_CHECK_OK) << "case and blanks ignored";
  std::string foreign_from = with_to_tag("UPDATE", 5, "local-tag");
  // The To tag stays correct here, so the 481 can come only from the From tag: both tags are
  // compared.
  foreign_from.replace(foreign_from.find("tag=peer-tag"), 12, "tag=intruder");
  EXPECT_EQ(check(ccb, foreign_from), 481);
}

TEST_F(SipChecks, EarlyDialogExceptionsKeepWorking) {
  sip_ccb_rec_t* ccb = incoming_call(peer_request("INVITE", 1));
  // The same untagged BYE passes while the call is ringing and gets 481 once it is active; only
  // the state and the CSeq differ.
  ccb->state = SIP_STATE_RECV_INVITE_ALERTING;
  EXPECT_EQ(check(ccb, request("BYE", 2)), SIP_CHECK_OK) << "a BYE without To-tag ends a ringing call";
  ccb->state = SIP_STATE_ACTIVE;
  EXPECT_EQ(check(ccb, request("BYE", 3)), 481);
}

TEST_F(SipChecks, RetransmittedRequestIsAnsweredFromTheStore) {
  // The same text is checked twice with no call record, so the memory of the first request lies
  // outside the call. An ACK is remembered as well, although SIP sends no answer to it.
  std::string options = request("OPTIONS", 9, "", "retx-1");
  EXPECT_EQ(check(nullptr, options), SIP_CHECK_OK);
  EXPECT_EQ(check(nullptr, options), SIP_CHECK_RETRANSMISSION);
  std::string ack = request("ACK", 9, "", "retx-2");
  EXPECT_EQ(check(nullptr, ack), SIP_CHECK_OK);
  EXPECT_EQ(check(nullptr, ack), SIP_CHECK_RETRANSMISSION);
}

TEST_F(SipChecks, ResponseWithTwoViasIsDropped) {
  sip_ccb_rec_t* ccb = established_call();
  // Both Via values share one header line, separated by a comma, so values must be counted rather
  // than lines. A response that reaches its final receiver should carry only that receiver's own
  // Via.
  std::string text = "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1;branch=z9hG4bK1, SIP/2.0/UDP 192.0.2.1\r\n"
                     "From: x\r\nTo: y\r\nCall-ID: call-0@127.0.0.1\r\nCSeq: 101 INVITE\r\nContent-Length: 0\r\n\r\n";
  sip_message_rec_t* response = parse(text);
  EXPECT_EQ(sipSPICheckResponse(ccb, response), SIP_CHECK_MALFORMED);
  httpish_msg_free(response);
}

// Zero means accepted. A contact is refused for a scheme that was read and is not SIP, like the
// tel contact in the first test, not for being unreadable.
TEST_F(SipChecks, ContactThatDoesNotParseIsAccepted) { EXPECT_EQ(sipSPICheckContact("<<<"), 0); }

}  // namespace
