// Golden texts of every sender: header order, branches and CSeq of CANCEL and ACK, the
// Replaces escaping of REFER, Supported by mode, Reason, the REGISTER tag across refreshes
// and the bulk registration body.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_register_send.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/tests/sip_sender_fixture.h"

namespace {

std::string golden(const std::string& name) {
  // A file that cannot be opened yields an empty string, so a missing golden text shows up as a
  // difference and not as a read error.
  std::ifstream file(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/golden/" + name + ".txt",
                     std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // Byte-exact: CR LF between header lines, a body's own line ends as they are.
  return text.str();
}

// Writes the actual text beside the build for review when a golden text differs.
void expect_golden(const std::string& name, const std::string& actual) {
  std::string expected = golden(name);
  if (expected != actual) {
    std::ofstream(std::string(SPROCALL_BINARY_DIR) + "/golden-" + name + ".txt", std::ios::binary) << actual;
  }
  EXPECT_EQ(expected, actual) << name;
}

class SipSenders : public siptest::SenderFixture {
 protected:
  // Prepares CCB 51 as a registration towards the peer's socket. CSeq 100 makes the first REGISTER
  // 101, and the fixed Call-ID keeps the golden text the same from run to run. send_reason_header
  // is off, so a test that wants the Reason header has to turn it on.
  sip_ccb_rec_t* registration() {
    sip_ccb_rec_t* ccb = harness_->ccb(51);
    sip_sm_ccb_init(ccb, 51, 1, 1);
    ccb->cseq = 100;
    ccb->send_reason_header = 0;
    ccb->from = STRLIB_UPDATE(ccb->from, "");
    sstrncpy(ccb->proxy_name, "127.0.0.1", sizeof(ccb->proxy_name));
    ccb->reg_port = peer_port_;
    sstrncpy(ccb->sip_call_id, "reg-1@127.0.0.1", sizeof(ccb->sip_call_id));
    return ccb;
  }
};

TEST_F(SipSenders, RegisterKeepsItsFromTagAcrossRefreshes) {
  sip_ccb_rec_t* ccb = registration();
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 3600), 1);
  // raw() keeps the tag as it was sent, which the comparison with the refresh needs; the golden
  // text is compared with a normalised copy.
  std::string first = raw();
  expect_golden("register", siptest::normalise(first, harness_->local_port(), peer_port_));
  // The first REGISTER's transaction is taken out by hand, since no response arrives here to end
  // it, before the same method is sent again.
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 3600), 1);
  std::string second = raw();
  // Searching from "From: " onwards skips a tag in an earlier header; the cut at CR LF leaves
  // "tag=" and its value.
  auto tag = [](const std::string& text) {
    size_t at = text.find("From: ");
    size_t t = text.find("tag=", at);
    return text.substr(t, text.find("\r\n", t) - t);
  };
  EXPECT_EQ(tag(first), tag(second));
  EXPECT_NE(first.find("CSeq: 101 REGISTER"), std::string::npos);
  EXPECT_NE(second.find("CSeq: 102 REGISTER"), std::string::npos);
  EXPECT_EQ(second.find("To: <sip:1001@127.0.0.1>;tag"), std::string::npos) << "the To never has a tag";
}

TEST_F(SipSenders, UnregisterCarriesExpiresZeroAndNoRegistrationTags) {
  setRegistrationType(1);
  sip_ccb_rec_t* ccb = registration();
  // An expiry of 0 asks the registrar to remove the binding, and neither registration tag may
  // appear then, although a registration type is set.
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 0), 1);
  std::string text = sent();
  EXPECT_NE(text.find("\r\nExpires: 0\r\n"), std::string::npos);
  EXPECT_EQ(text.find("graceful-reg"), std::string::npos);
  EXPECT_EQ(text.find("duplicate-reg"), std::string::npos);
}

TEST_F(SipSenders, RegistrationTypeTwoEndsSupportedWithTheDuplicateTag) {
  setRegistrationType(2);
  sip_ccb_rec_t* ccb = registration();
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 3600), 1);
  std::string text = sent();
  EXPECT_NE(text.find("X-kestrava-sis-6.0.2,X-kestrava-duplicate-reg\r\n"), std::string::npos) << text;
}

TEST_F(SipSenders, BackupRegistrationContactIsAKeepAlive) {
  sip_ccb_rec_t* ccb = harness_->ccb(REG_BACKUP_CCB);
  sip_sm_ccb_init(ccb, REG_BACKUP_CCB, 1, 1);
  ccb->cc_type = CC_CONFIG_BRIXA;
  // The backup CCB is given its server by hand, from the active entry of the table. Its Contact
  // carries expires=0 and the keep-alive mark, which the Contact of a line's own registration does
  // not have.
  ccb->cc_server = BRIXA_Active_Standby_Table.active;
  sstrncpy(ccb->proxy_name, "127.0.0.1", sizeof(ccb->proxy_name));
  ccb->reg_port = peer_port_;
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 0), 1);
  EXPECT_NE(sent().find(";expires=0;kestrava-keep-alive\r\n"), std::string::npos);
}

TEST_F(SipSenders, RegisterWithReasonCarriesTheAlarmText) {
  sip_ccb_rec_t* ccb = registration();
  ccb->send_reason_header = 1;
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 3600), 1);
  std::string text = sent();
  EXPECT_NE(text.find("Reason: SIP;cause=200;text=\"kestrava-alarm:25 Name=SEP001B2C3D4E5F ActiveLoad=image_a "
                      "InactiveLoad=image_b Last=initialized\"\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SipSenders, InviteOpensTheCall) {
  sip_ccb_rec_t* ccb = outgoing_call();
  ASSERT_EQ(sipSPISendInvite(ccb, 0, TRUE), 1);
  expect_golden("invite", sent());
}

// A CANCEL is matched to its INVITE by the branch, so it reuses that, along with the CSeq number
// 101 under its own method. The INVITE went out without a To tag, so the CANCEL has none either,
// even when the CCB has since learned one. The sender must leave the tag out of the message
// without touching ccb->to.
TEST_F(SipSenders, CancelCarriesTheInvitesBranchAndCSeqAndAToWithoutTag) {
  sip_ccb_rec_t* ccb = outgoing_call();
  ASSERT_EQ(sipSPISendInvite(ccb, 0, TRUE), 1);
  std::string invite = raw();
  ccb->state = SIP_STATE_SENT_INVITE;
  std::string to_with_tag = std::string(ccb->to) + ";tag=remote-1";
  ccb->to = STRLIB_UPDATE(ccb->to, to_with_tag.c_str());
  sipSPISendCancel(ccb);
  std::string cancel = raw();
  auto branch = [](const std::string& text) {
    size_t at = text.find("branch=");
    // Seven characters are "branch=" and the other 15 begin the value, enough to go past the fixed
    // "z9hG4bK" that SIP branches start with.
    return text.substr(at, 22);
  };
  EXPECT_EQ(branch(invite), branch(cancel));
  EXPECT_NE(cancel.find("CSeq: 101 CANCEL\r\n"), std::string::npos);
  EXPECT_NE(cancel.find("To: <sip:2002@127.0.0.1>\r\n"), std::string::npos);
  EXPECT_STREQ(ccb->to, to_with_tag.c_str()) << "the CCB's To is unchanged";
  expect_golden("cancel", siptest::normalise(cancel, harness_->local_port(), peer_port_));
}

// With no INVITE sent there is no transaction to take a branch and CSeq from, so nothing goes out.
TEST_F(SipSenders, CancelWithoutAnOlderTransactionIsRefused) {
  sip_ccb_rec_t* ccb = outgoing_call();
  sipSPISendCancel(ccb);
  EXPECT_TRUE(raw(200).empty());
}

TEST_F(SipSenders, AckForA2xxHasANewBranchAndTheResponsesCSeq) {
  sip_ccb_rec_t* ccb = outgoing_call();
  ASSERT_EQ(sipSPISendInvite(ccb, 0, TRUE), 1);
  std::string invite = raw();
  ccb->state = SIP_STATE_SENT_INVITE_CONNECTED;
  // CSeq 7 differs from the INVITE's 101, which shows that the ACK takes its number from the
  // response.
  std::string ok = "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1\r\nFrom: x\r\nTo: <sip:2002@127.0.0.1>;tag=r1\r\n"
                   "Call-ID: call-0@127.0.0.1\r\nCSeq: 7 INVITE\r\nContent-Length: 0\r\n\r\n";
  sip_message_rec_t* response = parse(ok);
  ASSERT_EQ(sipSPISendAck(ccb, response), 1);
  httpish_msg_free(response);
  std::string ack = raw();
  EXPECT_NE(ack.find("CSeq: 7 ACK\r\n"), std::string::npos);
  // For a 2xx the ACK stands outside the INVITE's transaction, so its branch must not equal the
  // INVITE's.
  EXPECT_NE(ack.substr(ack.find("branch="), 22), invite.substr(invite.find("branch="), 22));
  EXPECT_EQ(get_method_request_trx_index(ccb, sipMethodInvite, TRUE), -1) << "the INVITE slot is taken out";
  expect_golden("ack", siptest::normalise(ack, harness_->local_port(), peer_port_));
}

// An ACK for a 486 is part of the INVITE's transaction, so it has the same branch. The response
// class must already be 4 when the ACK is built, because the request URI is chosen by it.
TEST_F(SipSenders, FailureResponseAckReusesTheInviteBranch) {
  sip_ccb_rec_t* ccb = outgoing_call();
  ASSERT_EQ(sipSPISendInvite(ccb, 0, TRUE), 1);
  std::string invite = raw();
  std::string busy = "SIP/2.0 486 Busy Here\r\nVia: SIP/2.0/UDP 127.0.0.1\r\nFrom: <sip:1001@127.0.0.1>;tag=a\r\n"
                     "To: <sip:2002@127.0.0.1>;tag=r1\r\nCall-ID: call-0@127.0.0.1\r\nCSeq: 101 INVITE\r\n"
                     "Content-Length: 0\r\n\r\n";
  gCallHistory[0].last_response_class = 4;
  sip_message_rec_t* response = parse(busy);
  sipSPISendFailureResponseAck(ccb, response, FALSE, 0);
  httpish_msg_free(response);
  gCallHistory[0].last_response_class = 0;
  std::string ack = raw();
  EXPECT_EQ(ack.substr(ack.find("branch="), 22), invite.substr(invite.find("branch="), 22));
  expect_golden("ack_failure", siptest::normalise(ack, harness_->local_port(), peer_port_));
}

TEST_F(SipSenders, ByeCarriesOnlyContentLengthAfterUserAgent) {
  sip_ccb_rec_t* ccb = established_call();
  sipSPISendBye(ccb, nullptr, nullptr);
  expect_golden("bye", sent());
  EXPECT_EQ(gCallHistory[0].last_bye_cseq_number, 101u);
}

TEST_F(SipSenders, PreemptedByeCarriesTheReason) {
  sip_ccb_rec_t* ccb = outgoing_call();
  ccb->preempted = 1;
  sipSPISendBye(ccb, nullptr, nullptr);
  EXPECT_NE(sent().find("Reason: preemption; cause=1; text=\"UA preemption\"\r\n"), std::string::npos);
}

TEST_F(SipSenders, UpdateWithoutBodySaysContentLengthZero) {
  sip_ccb_rec_t* ccb = established_call();
  ccb->state = SIP_STATE_ACTIVE;
  ASSERT_EQ(sipSPISendUpdate(ccb), 1);
  expect_golden("update", sent());
}

TEST_F(SipSenders, MediaControlInfoCarriesNoInfoPackage) {
  sip_ccb_rec_t* ccb = established_call();
  // The same package name is passed to both INFOs, so it is the content type that keeps
  // Info-Package out of this one.
  ASSERT_EQ(sipSPISendInfo(ccb, "conference", "application/media_control+xml", "<media_control/>"), 1);
  std::string text = sent();
  EXPECT_EQ(text.find("Info-Package"), std::string::npos);
  ASSERT_EQ(sipSPISendInfo(ccb, "conference", "application/x-info", "data"), 1);
  expect_golden("info", sent());
}

TEST_F(SipSenders, TransferNotifyCarriesTheSipfragOfTheCode) {
  sip_ccb_rec_t* ccb = established_call();
  ASSERT_EQ(sipSPISendNotify(ccb, 180), 1);
  expect_golden("notify", sent());
}

// Brackets matter once a parameter is there: without them ";user=phone" would be read as a
// parameter of the Refer-To header instead of the URI. The bare 3003 has no parameter and goes
// without them.
TEST_F(SipSenders, ReferOfABareNumberAndOfANumberWithParameters) {
  sip_ccb_rec_t* ccb = established_call();
  ASSERT_EQ(sipSPISendRefer(ccb, "3003"), 1);
  std::string plain = sent();
  EXPECT_NE(plain.find("Refer-To: sip:3003\r\n"), std::string::npos) << plain;
  expect_golden("refer", plain);
  clean_method_request_trx(ccb, sipMethodRefer, TRUE);
  ASSERT_EQ(sipSPISendRefer(ccb, "3003;user=phone"), 1);
  EXPECT_NE(sent().find("Refer-To: <sip:3003;user=phone>\r\n"), std::string::npos);
}

TEST_F(SipSenders, TransferReferEscapesTheReplacedDialog) {
  sip_ccb_rec_t* target = outgoing_call(2);
  target->gsm_id = 7;
  snprintf(target->sip_call_id, sizeof(target->sip_call_id), "abc@host@x");
  target->to_tag = STRLIB_UPDATE(target->to_tag, "tt");
  target->from_tag = STRLIB_UPDATE(target->from_tag, "ff");
  sip_ccb_rec_t* ccb = outgoing_call();
  ccb->pending_feature = 9;
  // This matches the target's gsm_id of 7 and so points the REFER at the other call, whose Call-ID
  // and tags fill Replaces.
  ccb->con_call_id = 7;
  ASSERT_EQ(sipSPISendRefer(ccb, "<sip:3003@127.0.0.1>"), 1);
  // In the header part of a URI the separators have to be escaped: "@" becomes %40, ";" becomes
  // %3B and "=" becomes %3D. Both "@" of "abc@host@x" are replaced, not just the first. The "="
  // right after Replaces stays, since it separates the name from the value.
  EXPECT_NE(sent().find("Refer-To: <sip:3003@127.0.0.1?Replaces=abc%40host%40x%3Bto-tag%3Dtt%3Bfrom-tag%3Dff>\r\n"),
            std::string::npos);
}

TEST_F(SipSenders, InviteResponsesByCode) {
  sip_ccb_rec_t* ccb = incoming_call(peer_request("INVITE", 1));
  // The order matters: the 100 leaves the To tag out, and the 180 sent after it on the same CCB
  // shows that the tag was not lost.
  ASSERT_EQ(sipSPISendInviteResponse100(ccb, TRUE), 1);
  std::string trying = sent();
  EXPECT_NE(trying.find("To: <sip:1001@127.0.0.1>\r\n"), std::string::npos) << "100 without To-tag";
  expect_golden("response_100", trying);
  ASSERT_EQ(sipSPISendInviteResponse180(ccb), 1);
  std::string ringing = sent();
  EXPECT_NE(ringing.find("To: <sip:1001@127.0.0.1>;tag=local-tag\r\n"), std::string::npos) << "the tag is back";
  expect_golden("response_180", ringing);
  ASSERT_EQ(sipSPISendInviteResponse(ccb, 500, "Server Internal Error", 0, nullptr, FALSE, FALSE), 1);
  // sent() returns normalised text, in which N takes the place of the number of seconds.
  EXPECT_NE(sent().find("Retry-After: N\r\n"), std::string::npos);
}

TEST_F(SipSenders, ErrorResponsesListTheirMethodsAndTypes) {
  // Both answers are built from this one request with no CCB passed in, so an error can be sent
  // where no call exists. The request stays with the test, which frees it.
  sip_message_rec_t* request = parse(peer_request("MESSAGE", 3));
  ASSERT_EQ(sipSPISendErrorResponse(request, 405, "Method Not Allowed", 0, nullptr, nullptr), 1);
  std::string not_allowed = sent();
  EXPECT_NE(not_allowed.find("Allow: ACK,BYE,CANCEL,INVITE,NOTIFY,OPTIONS,REFER,UPDATE,SUBSCRIBE\r\n"),
            std::string::npos);
  EXPECT_NE(not_allowed.find("To: <sip:1001@127.0.0.1>\r\n"), std::string::npos) << "the To stays without tag";
  expect_golden("response_405", not_allowed);
  ASSERT_EQ(sipSPISendErrorResponse(request, 415, "Unsupported Media Type", 0, nullptr, nullptr), 1);
  std::string unsupported = sent();
  EXPECT_NE(unsupported.find("Accept: application/sdp,multipart/mixed,multipart/alternative,message/sipfrag,"
                             "application/simple-message-summary\r\nAccept-Encoding: identity\r\n"
                             "Accept-Language: en\r\n"),
            std::string::npos);
  httpish_msg_free(request);
}

TEST_F(SipSenders, OptionsOutsideADialogIsAnsweredWithCapabilities) {
  sip_message_rec_t* request = parse(peer_request("OPTIONS", 5));
  ASSERT_EQ(sipSPIsendNonActiveOptionResponse(request, nullptr), 1);
  expect_golden("response_options", sent());
  httpish_msg_free(request);
}

struct OptionsFault {
  const char* name;
  std::string to;
  std::string method;
  const char* warning;
};

TEST_F(SipSenders, OptionsWithAToTagOrAnotherCSeqMethodGets400) {
  const OptionsFault cases[] = {
      {"to with a tag", "<sip:1001@127.0.0.1>;tag=x", "OPTIONS", "399 Bad Request - 'Malformed/Missing TO: field'"},
      {"cseq of INFO", "<sip:1001@127.0.0.1>", "INFO", "399 Bad Request - 'Malformed/Missing VIA OR CSEQ'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = peer_request("OPTIONS", 6);
    // One header changes per row and the other is replaced by itself. The lengths 24 and 15 are
    // those of the searched texts, and both texts must occur in the fixture's request, because
    // replace() throws when find() returns npos.
    text.replace(text.find("To: <sip:1001@127.0.0.1>"), 24, "To: " + c.to);
    text.replace(text.find("CSeq: 6 OPTIONS"), 15, "CSeq: 6 " + c.method);
    sip_message_rec_t* request = parse(text);
    sipSPIsendNonActiveOptionResponse(request, nullptr);
    std::string answer = sent();
    EXPECT_EQ(answer.rfind("SIP/2.0 400 Bad Request\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find(std::string("Warning: ") + c.warning), std::string::npos) << answer;
    httpish_msg_free(request);
  }
}

TEST_F(SipSenders, BulkRegisterCarriesTheContactsAndTheOptionsIndication) {
  // The contact list is global, so it is emptied here and again at the end. The first contact is
  // marked as all, and the second covers the range from 3 to 3, a single entry.
  sip_bulk_reg_info = {};
  sip_bulk_reg_info.num_contacts = 2;
  sip_bulk_reg_info.contacts[0].all = 1;
  sip_bulk_reg_info.contacts[1].low = 3;
  sip_bulk_reg_info.contacts[1].high = 3;
  sstrncpy(sip_bulk_reg_info.contacts[1].register_marker, "x", 8);
  sip_ccb_rec_t* ccb = registration();
  ccb->reg_addr = siptest::loopback();
  ASSERT_EQ(sipSPISendBulkRegister(ccb, FALSE, "1001", 3600), 1);
  expect_golden("register_bulk", sent());
  sip_bulk_reg_info = {};
}

TEST_F(SipSenders, ChallengeAnswerCarriesTheDigestAndCountsNonces) {
  sip_ccb_rec_t* ccb = registration();
  // With qop the digest includes a count of how often the nonce has been used. The second answer
  // to the same nonce has to say 00000002, as a repeated count looks like a replay to the server.
  ccb->authen = sippmh_parse_authenticate("Digest realm=\"example.test\", nonce=\"n1\", qop=\"auth\"");
  ccb->auth_code = 401;
  ASSERT_NE(ccb->authen, nullptr);
  sip_message_rec_t* message = httpish_msg_create();
  // The digest covers the request URI, so req_uri has to be filled in before the answer is
  // generated.
  sstrncpy(ccb->req_uri, "sip:127.0.0.1", sizeof(ccb->req_uri));
  int result = 0;
  EXPECT_EQ(sipSPIGenerateGenAuthorizationResponse(ccb, message, &result, "REGISTER"), 1);
  EXPECT_NE(std::string(ccb->authorization).find("nc=00000001"), std::string::npos);
  sipSPIGenerateGenAuthorizationResponse(ccb, message, &result, "REGISTER");
  EXPECT_NE(std::string(ccb->authorization).find("nc=00000002"), std::string::npos);
  httpish_msg_free(message);
}

}  // namespace

namespace {

struct SupportedCase {
  const char* name;
  int active;  // server index of the active server, -1 none
  int method;
  bool callinfo;
  const char* expected;  // null: no value
};

const char kLong[] =
    "replaces,join,sdp-anat,norefersub,resource-priority,extended-refer,X-kestrava-callinfo,X-kestrava-serviceuri,"
    "X-kestrava-escapecodes,X-kestrava-service-control,X-kestrava-srtp-fallback,X-kestrava-monrec,X-kestrava-config,"
    "X-kestrava-sis-6.0.2";
const char kShort[] = "replaces,join,sdp-anat,norefersub,resource-priority";

// Call information from the peer changes the value in one place: the OPTIONS answer under a branch
// server goes from the short list to the long one. With no active server it makes no difference to
// an INVITE. REGISTER has no value without a server, and UPDATE has none with the primary one.
TEST(SipSupported, ValueByModeMethodAndThePeersCallInformation) {
  const SupportedCase cases[] = {
      {"server, REGISTER", PRIMARY_BRIXA, sipMethodRegister, false, kLong},
      {"server, INVITE", PRIMARY_BRIXA, sipMethodInvite, false, kLong},
      {"server, UPDATE", PRIMARY_BRIXA, sipMethodUpdate, false, nullptr},
      {"branch, REGISTER", BOCQ_BRIXA, sipMethodRegister, false,
       "extended-refer,norefersub,X-kestrava-srtp-fallback,X-kestrava-config,X-kestrava-sis-6.0.2"},
      {"branch, INVITE", BOCQ_BRIXA, sipMethodInvite, false,
       "replaces,join,sdp-anat,norefersub,resource-priority,X-kestrava-srtp-fallback"},
      {"branch, OPTIONS answer", BOCQ_BRIXA, sipMethodOptions, false, kShort},
      {"branch, OPTIONS answer to a call-information peer", BOCQ_BRIXA, sipMethodOptions, true, kLong},
      {"none, INVITE", -1, sipMethodInvite, false, kShort},
      {"none, INVITE to a call-information peer", -1, sipMethodInvite, true, kShort},
      {"none, REGISTER", -1, sipMethodRegister, false, nullptr},
      {"none, BYE", -1, sipMethodBye, false, kShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CC_Config_Table[0].mode = CC_CONFIG_BRIXA;
    // The value -1 is no table index, so the entry is written just for real servers and the active
    // pointer becomes null otherwise.
    if (c.active >= 0) BRIXA_Device_Specific_Config_Table[c.active].server_index = c.active;
    BRIXA_Active_Standby_Table.active = c.active >= 0 ? &BRIXA_Device_Specific_Config_Table[c.active] : nullptr;
    sip_ccb_rec_t ccb = {};
    ccb.supported_mask = c.callinfo ? SIP_OPTION_CALLINFO : 0;
    char value[1024] = "";
    boolean built = sip_build_supported(&ccb, c.method, value, sizeof(value));
    // The return value says whether there is a value at all, so the text is compared just when one
    // is expected.
    EXPECT_EQ(built != 0, c.expected != nullptr);
    if (c.expected) { EXPECT_STREQ(value, c.expected); }
  }
  // This plain TEST has no fixture to clean up after it, and the pointer is global, so it is
  // cleared here.
  BRIXA_Active_Standby_Table.active = nullptr;
}

}  // namespace
