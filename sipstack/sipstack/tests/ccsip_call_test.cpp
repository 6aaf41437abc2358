// The call machine through its two ends: SIP messages of a far user agent on a UDP socket and
// the scriptable call control on the GSM queue. Each case checks what went on the wire, what
// call control heard and the state the CCB reached.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_string.h"

#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_preemption.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/tests/fakes/dns_srv_records.h"
#include "sipstack/sipstack/tests/sip_call_fixture.h"
#include "sipstack/src-common/config_ids.h"

// The real dispatch runs here: nothing is recorded in place of it.
namespace sipfake {
void clear() {}
}  // namespace sipfake

// The forward-all target of every line, as the line manager would report it (none by default).
static std::atomic<const char*> g_forward_all_target{nullptr};
// The line argument is ignored: one target stands for all lines and null means not forwarded. Only
// the pointer is kept, so the string a test sets has to live until it sets null again; a literal
// does.
const char* lsm_is_phone_forwarded(int) { return g_forward_all_target.load(); }

// Call control's side of a preemption: the call it was asked to put down, and whether the
// preempting call has to wait for that release.
static std::atomic<int> g_preempted_call_id{-1};
static std::atomic<bool> g_preemption_waits{false};
// Records which call the stack wants put down and answers whether the preempting call has to wait
// for it. The recorded id starts at -1, a value no uint16_t call id can take, so a test can tell
// "never asked" from any real call.
boolean fsmutil_handle_preemption(uint16_t call_id) {
  g_preempted_call_id = call_id;
  return g_preemption_waits.load() ? TRUE : FALSE;
}

namespace siptest {
namespace {

// A response of the far side to a request the device sent; From/To/Via as they came.
const char kResponse[] =
    "SIP/2.0 ${status}\r\n"
    "Via: ${via}\r\n"
    "From: ${from}\r\n"
    "To: ${to}${totag}\r\n"
    "Call-ID: ${callid}\r\n"
    "CSeq: ${cseqline}\r\n"
    "Contact: <sip:2002@127.0.0.1:${peer}>\r\n"
    "${extra}"
    "Content-Length: ${len}\r\n\r\n";

// Plays the far user agent. incoming() opens a dialog and leaves its Call-ID, tag and branch in
// vars_, request() sends inside that dialog, and respond() answers the request held in last_.
// learn_local_tag() has to run while last_ is still the device's answer to the INVITE and before
// the first in-dialog request, because those requests name the device's tag.
class CallMachine : public CallFixture {
 protected:
  // The far side calls; the device rings (and answers when call control does).
  void incoming(const std::string& extra = "", const std::string& body = peer_sdp()) {
    vars_["callid"] = "in-" + std::to_string(++calls_) + "@127.0.0.1";
    vars_["ftag"] = "far-" + std::to_string(calls_);
    vars_["branch"] = "inv" + std::to_string(calls_);
    vars_["cseq"] = "1";
    send(std::string(kInvite) + body, {{"extra", extra}});
  }
  void request(const std::string& method, int cseq, const std::string& extra = "", const std::string& body = "",
               const std::string& branch = "") {
    // Without an explicit branch the method and number make one, so BYE with CSeq 2 becomes BYE2
    // and is a transaction of its own. Callers pass a branch for ACK: a new one after a 200, but
    // the INVITE's own after a refusal, because RFC 3261 counts that ACK as part of the INVITE
    // transaction.
    vars_["branch"] = branch.empty() ? method + std::to_string(cseq) : branch;
    std::string text = std::string(kInDialog) + body;
    send(text, {{"method", method}, {"cseq", std::to_string(cseq)}, {"extra", extra}});
  }
  // Answers the last request the device sent.
  void respond(const std::string& status, const std::string& extra = "", const std::string& body = "",
               bool with_tag = true) {
    // Whatever last_ holds is what gets answered. A test that has read other messages since the
    // INVITE therefore puts the kept INVITE back into last_ before it calls this.
    std::string request = last_;
    std::string to = header_of(request, "To");
    // A tag is added only when the request's To has none. A BYE in an established call already
    // carries one, and it has to come back unchanged. Callers switch the tag off for 100 Trying,
    // which creates no dialog.
    std::string totag = with_tag && to.find(";tag=") == std::string::npos ? ";tag=far-tag" : "";
    send(std::string(kResponse) + body, {{"status", status},
                                         {"via", header_of(request, "Via")},
                                         {"from", header_of(request, "From")},
                                         {"to", to},
                                         {"totag", totag},
                                         {"callid", header_of(request, "Call-ID")},
                                         {"cseqline", header_of(request, "CSeq")},
                                         {"extra", extra}});
  }
  // Takes the device's To tag from its answer to an incoming INVITE.
  void learn_local_tag() { vars_["dtag"] = param(header("To"), "tag"); }

  int calls_ = 0;
};

TEST_F(CallMachine, IncomingCallIsAnsweredAcknowledgedAndEndedByTheFarSide) {
  driver_->set_auto_answer(true);
  incoming();
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), "180 Ringing");
  EXPECT_EQ(next_line(), "200 OK");
  EXPECT_NE(last_.find("m=audio 20000"), std::string::npos) << "the 200 carries call control's answer";
  learn_local_tag();
  // The 200 alone does not make the call active. Until the ACK arrives the CCB stays in this
  // state, and CONNECTED_ACK goes to call control only afterwards.
  EXPECT_EQ(state(), SIP_STATE_RECV_INVITE_CONNECTED);
  ASSERT_FALSE(driver_->events().empty());
  EXPECT_EQ(driver_->events()[0].msg_id, static_cast<uint32_t>(CC_MSG_SETUP));
  EXPECT_EQ(driver_->events()[0].calling_number, "2002");
  EXPECT_NE(driver_->events()[0].sdp.find("m=audio 30000"), std::string::npos) << "the offer goes up with SETUP";

  request("ACK", 1, "", "", "ack1");
  pump();
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
  EXPECT_TRUE(driver_->saw(CC_MSG_CONNECTED_ACK));

  request("BYE", 2);
  EXPECT_EQ(next_line(), "200 OK");
  EXPECT_EQ(header("CSeq"), "2 BYE");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL));
  // RELEASE reached call control with the BYE, but the CCB becomes idle only once call control has
  // completed the release. These cycles carry that reply back to the SIP task.
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

// A configuration that names no SIP timers leaves T1 and T2 at 0. The stack then keeps to
// RFC 3261's 500 ms and 4 s: the 200 of an answered call goes again at T1, doubling up to T2,
// and the far side has 64*T1 = 32 s to acknowledge it (with T1 taken as 0 the call was hung up
// at once whenever the ACK came a moment after the 200).
class AnswerWithoutConfiguredTimers : public CallMachine {
 protected:
  void answer() {
    // The zeros are written after the fixture has started and before the call arrives, so the
    // timers of this call are the ones that have to fall back to the standard values.
    set_int(CFGID_timerT1, 0);
    set_int(CFGID_timerT2, 0);
    driver_->set_auto_answer(true);
    incoming();
    EXPECT_EQ(next_line(), "100 Trying");
    EXPECT_EQ(next_line(), "180 Ringing");
    ASSERT_EQ(next_line(), "200 OK");
    learn_local_tag();
  }
  /// The times (ms from the answer) and start lines of what the far side receives in `ms`.
  std::vector<std::pair<int, std::string>> heard_within(int ms) {
    std::vector<std::pair<int, std::string>> lines;
    for (const auto& [at, text] : advance(ms)) lines.emplace_back(at, text.substr(0, text.find("\r\n")));
    return lines;
  }
};

TEST_F(AnswerWithoutConfiguredTimers, TheAnswerIsRepeatedUntilTheLateAckConnectsTheCall) {
  ASSERT_NO_FATAL_FAILURE(answer());
  // The gaps are 500, 1000, 2000 and 4000 ms, each double the one before, which puts the repeats
  // at 500, 1500, 3500 and 7500. The next gap would again be 4000 and end at 11500, outside the
  // 8000 ms watched here.
  const std::vector<std::pair<int, std::string>> expected = {
      {500, "SIP/2.0 200 OK"}, {1500, "SIP/2.0 200 OK"}, {3500, "SIP/2.0 200 OK"}, {7500, "SIP/2.0 200 OK"}};
  EXPECT_EQ(heard_within(8000), expected);
  EXPECT_EQ(state(), SIP_STATE_RECV_INVITE_CONNECTED);
  request("ACK", 1, "", "", "ack1");
  pump();
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
  EXPECT_TRUE(driver_->saw(CC_MSG_CONNECTED_ACK));
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
}

TEST_F(AnswerWithoutConfiguredTimers, AnAnswerNeverAcknowledgedIsHungUpAfter32Seconds) {
  ASSERT_NO_FATAL_FAILURE(answer());
  int first_bye = -1;
  // The window ends 200 ms after 64 * 500 = 32000 ms, so a BYE sent at the limit falls inside it.
  // The repeated 200s heard earlier are passed over, and only the time of the first BYE is kept.
  for (const auto& heard : heard_within(32200))
    if (heard.second.rfind("BYE ", 0) == 0 && first_bye < 0) first_bye = heard.first;
  EXPECT_EQ(first_bye, 32000);
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
}

struct CancelCase {
  const char* name;
  const char* reason;  // Reason header of the CANCEL, or empty
  uint32_t cause;
};

class CancelOfRingingCall : public CallMachine, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelOfRingingCall, Gets200And487AndReleasesWithTheCause) {
  driver_->set_auto_answer(true);
  // With automatic answering on but incoming calls left unanswered, call control lets the call
  // ring and does not pick it up. This holds the INVITE open at 180, the only stage at which a
  // CANCEL can still end it with a 487.
  driver_->set_answer_incoming(false);
  incoming();
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), "180 Ringing");
  learn_local_tag();
  EXPECT_EQ(state(), SIP_STATE_RECV_INVITE_ALERTING);
  std::string reason = GetParam().reason;
  // A CANCEL is matched to its INVITE by the branch and the CSeq number, so both repeat the
  // INVITE's: inv1 and 1. The To header has no tag for the same reason, as the INVITE had none.
  vars_["branch"] = "inv1";
  send(std::string("CANCEL sip:1001@127.0.0.1:${port} SIP/2.0\r\n"
                   "Via: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bKinv1\r\n"
                   "From: \"Far End\" <sip:2002@127.0.0.1>;tag=${ftag}\r\n"
                   "To: <sip:1001@127.0.0.1>\r\n"
                   "Call-ID: ${callid}\r\nCSeq: 1 CANCEL\r\nMax-Forwards: 70\r\n") +
       (reason.empty() ? "" : "Reason: " + reason + "\r\n") + "Content-Length: 0\r\n\r\n");
  EXPECT_EQ(next_line(), "200 OK");
  // Two transactions are answered here, and the CSeq tells them apart: the 200 belongs to the
  // CANCEL, the 487 that follows to the INVITE.
  EXPECT_EQ(header("CSeq"), "1 CANCEL");
  EXPECT_EQ(next_line(), "487 Request Cancelled");
  EXPECT_EQ(header("CSeq"), "1 INVITE");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, static_cast<int>(GetParam().cause)));
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
  // This ACK belongs to the refused INVITE and so reuses the branch inv1. It ends the wait in
  // RELEASE, after which the CCB can become idle.
  request("ACK", 1, "", "", "inv1");
  pump(6);
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Reasons, CancelOfRingingCall,
                         ::testing::Values(CancelCase{"Plain", "", CC_CAUSE_NORMAL},
                                           CancelCase{"AnsweredElsewhere", "SIP;cause=200;text=\"Call completed elsewhere\"",
                                                      CC_SIP_CAUSE_ANSWERED_ELSEWHERE}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  uint32_t cause;
  const char* status;
};

class LocalRefusal : public CallMachine, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LocalRefusal, MapsTheCauseToTheFinalResponse) {
  driver_->set_auto_answer(true);
  // With a release cause set, call control refuses the SETUP instead of ringing, so the final
  // response follows the 100 with no 180 between them. No ACK is sent in this test, which is why
  // the CCB is still in RELEASE at the end.
  driver_->set_release_cause(GetParam().cause);
  incoming();
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), GetParam().status);
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE_COMPLETE, CC_CAUSE_NORMAL));
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
}

INSTANTIATE_TEST_SUITE_P(Causes, LocalRefusal,
                         ::testing::Values(RefusalCase{"Busy", CC_CAUSE_BUSY, "486 Busy here"},
                                           RefusalCase{"Dnd", CC_CAUSE_DND, "480 Temporarily Not Available"},
                                           RefusalCase{"Unassigned", CC_CAUSE_UNASSIGNED_NUM, "404 Not Found"},
                                           RefusalCase{"Payload", CC_CAUSE_PAYLOAD_MISMATCH, "488 Not Acceptable Here"},
                                           RefusalCase{"Pending", CC_CAUSE_REQUEST_PENDING, "491 Request Pending"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallMachine, ServersCallInfoGoesUpWithSetup) {
  incoming("Call-Info: <urn:x-kestrava-remotecc:callinfo>; security= Encrypted; orientation=to; call-instance=2\r\n");
  EXPECT_EQ(next_line(), "100 Trying");
  ASSERT_FALSE(driver_->events().empty());
  const CcEvent& setup = driver_->events()[0];
  ASSERT_EQ(setup.msg_id, static_cast<uint32_t>(CC_MSG_SETUP));
  EXPECT_EQ(setup.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_CALLINFO));
  // The blank after "security=" and the capital letter of "Encrypted" must not get in the way of
  // the match that yields 4.
  EXPECT_EQ(setup.call_info.security, 4u);
  EXPECT_EQ(setup.call_info.orientation, 2u);
  EXPECT_EQ(setup.call_info.call_instance, 2u);
  // The flags tell which parameters were present. The header gave all three, so exactly these
  // three bits are expected; a reader needs them to tell a missing parameter from one whose value
  // is 0.
  EXPECT_EQ(setup.call_info.flags, static_cast<uint32_t>(CC_CALLINFO_HAS_SECURITY | CC_CALLINFO_HAS_ORIENTATION |
                                                          CC_CALLINFO_HAS_CALL_INSTANCE));
}

TEST_F(CallMachine, CallWithoutCallInfoSendsAnEmptyRecordUp) {
  incoming();
  EXPECT_EQ(next_line(), "100 Trying");
  ASSERT_FALSE(driver_->events().empty());
  EXPECT_EQ(driver_->events()[0].call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_NONE));
}

// One row holds the extra headers of an INVITE and what SETUP must report for them. The headers
// are added to the fixture's own From, so a row that brings no other identity falls back to "Far
// End" and 2002.
struct IdentityCase {
  const char* name;
  const char* headers;
  std::string calling_name;
  std::string calling_number;  // "*" for the host's hidden-number phrase
  uint8_t display;
  uint32_t alert_info, alert_ring, alert_tone;
  std::string precedence;
  std::string last_redirect;
};

class IncomingIdentity : public CallMachine, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IncomingIdentity, ReachesCallControlWithSetup) {
  const IdentityCase& c = GetParam();
  incoming(c.headers);
  EXPECT_EQ(next_line(), "100 Trying");
  ASSERT_FALSE(driver_->events().empty());
  const CcEvent& setup = driver_->events()[0];
  ASSERT_EQ(setup.msg_id, static_cast<uint32_t>(CC_MSG_SETUP));
  char phrase[128] = "";
  // The text that replaces a hidden number comes from the platform. Fetching it here keeps the
  // rows valid whatever wording it returns.
  platGetPhraseText(1056, phrase, sizeof(phrase));
  EXPECT_EQ(setup.calling_name, c.calling_name);
  EXPECT_EQ(setup.calling_number, c.calling_number == "*" ? std::string(phrase) : c.calling_number);
  EXPECT_EQ(setup.display_calling_number, c.display);
  EXPECT_EQ(setup.alert_info, c.alert_info);
  EXPECT_EQ(setup.alerting_ring, c.alert_ring);
  EXPECT_EQ(setup.alerting_tone, c.alert_tone);
  EXPECT_EQ(setup.precedence, c.precedence);
  EXPECT_EQ(setup.last_redirect_number, c.last_redirect);
}

// Privacy works on name and number separately: full hides both and sets display to 0, name hides
// the name only, off hides neither, and a Remote-Party-ID without the parameter is treated as
// full. Of two Diversion headers the first one counts, so 3000 and not 2000 is the last
// redirecting number. The priority value dsn-000000.2 goes up with slashes, as dsn/000000/2.
INSTANTIATE_TEST_SUITE_P(
    Headers, IncomingIdentity,
    ::testing::Values(
        IdentityCase{"FromOnly", "", "Far End", "2002", 1, 1, 2, 0, "", ""},
        IdentityCase{"RpidShown", "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;party=calling;privacy=off\r\n",
                     "Anna", "1000", 1, 1, 2, 0, "", ""},
        IdentityCase{"RpidFull", "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;party=calling;privacy=full\r\n",
                     "\x80\x36", "*", 0, 1, 2, 0, "", ""},
        IdentityCase{"RpidName", "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;party=calling;privacy=name\r\n",
                     "\x80\x36", "1000", 1, 1, 2, 0, "", ""},
        IdentityCase{"RpidWithoutPrivacyHides", "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>\r\n", "\x80\x36", "*",
                     0, 1, 2, 0, "", ""},
        IdentityCase{"EscapedName", "Remote-Party-ID: \"Anna%20B\" <sip:1000@127.0.0.1>;privacy=off\r\n", "Anna B",
                     "1000", 1, 1, 2, 0, "", ""},
        IdentityCase{"AlertInfoRing", "Alert-Info: <http://127.0.0.1/Bellcore-dr3>\r\n", "Far End", "2002", 1, 3, 7, 0,
                     "", ""},
        IdentityCase{"AlertInfoTone", "Alert-Info: <http://127.0.0.1/Bellcore-Cw2>\r\n", "Far End", "2002", 1, 2, 2, 9,
                     "", ""},
        IdentityCase{"PrecedenceRinging", "Resource-Priority: dsn-000000.2\r\nAlert-Info: nonsense\r\n", "Far End",
                     "2002", 1, 2, 11, 0, "dsn/000000/2", ""},
        IdentityCase{"Diverted",
                     "Diversion: \"Desk B\" <sip:3000@127.0.0.1>;reason=no-answer;privacy=off\r\n"
                     "Diversion: \"Desk A\" <sip:2000@127.0.0.1>;reason=unconditional;privacy=off\r\n",
                     "Far End", "2002", 1, 1, 2, 0, "", "3000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallMachine, SendInfoPackagesWeHandleGoUpWithSetup) {
  // Blanks and the tab around names are dropped, and so is the package nobody handles. The names
  // of both headers are joined in the order they came and repeats are kept, which is why
  // conference appears twice in the result.
  incoming("Send-Info: conference, nonsense-package,\t x-kestrava-conference\r\nSend-Info: conference\r\n");
  EXPECT_EQ(next_line(), "100 Trying");
  ASSERT_FALSE(driver_->events().empty());
  EXPECT_EQ(driver_->events()[0].recv_info_list, "conference, x-kestrava-conference, conference");
}

TEST_F(CallMachine, CallWithoutSendInfoAnnouncesNoPackages) {
  incoming();
  EXPECT_EQ(next_line(), "100 Trying");
  ASSERT_FALSE(driver_->events().empty());
  EXPECT_EQ(driver_->events()[0].recv_info_list, "");
}

TEST_F(CallMachine, UnreadableResourcePriorityGets417) {
  incoming("Resource-Priority: nonsense\r\n");
  // The refusal is the very first answer, with no 100 before it: the header is checked before the
  // call is handed up, and so call control has no event to show.
  EXPECT_EQ(next_line(), "417 Unknown Resource-Priority");
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
  EXPECT_TRUE(driver_->events().empty());
}

TEST_F(CallMachine, AckTellsCallControlTheCallerIdentity) {
  driver_->set_auto_answer(true);
  incoming("Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;party=calling;privacy=off\r\n");
  next_line();
  next_line();
  EXPECT_EQ(next_line(), "200 OK");
  learn_local_tag();
  // Clearing here removes what SETUP reported, so the one call-information record checked below
  // must come from the ACK. The name also changes from "Anna" to "Anna Z", which would expose a
  // value left over from the INVITE.
  driver_->clear();
  request("ACK", 1, "Remote-Party-ID: \"Anna Z\" <sip:1000@127.0.0.1>;party=calling;privacy=off\r\n", "", "ack1");
  pump();
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
  ASSERT_EQ(driver_->callinfos().size(), 1u);
  const CcCallInfo& info = driver_->callinfos()[0];
  EXPECT_EQ(info.call_type, 1u);
  EXPECT_TRUE(info.feature_flag & CC_CALLINFO_FLAG_CALLER_ID);
  EXPECT_EQ(info.calling_name, "Anna Z");
  EXPECT_EQ(info.calling_number, "1000");
  EXPECT_EQ(info.display_calling_number, 1);
  EXPECT_EQ(info.called_name, "");
}

TEST_F(CallMachine, InviteRequiringTimerGets420) {
  incoming("Require: timer\r\n");
  // As with an unreadable priority, the refusal takes the place of the 100. The CCB still waits in
  // RELEASE because this test sends no ACK.
  EXPECT_EQ(next_line(), "420 Bad Extension");
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
  EXPECT_TRUE(driver_->events().empty()) << "call control never hears of it";
}

TEST_F(CallMachine, InviteWithAToTagGets481) {
  vars_["callid"] = "tagged@127.0.0.1";
  vars_["ftag"] = "f";
  vars_["branch"] = "t1";
  vars_["cseq"] = "1";
  std::string invite = kInvite;
  invite.replace(invite.find("To: <sip:1001@127.0.0.1>"), 24, "To: <sip:1001@127.0.0.1>;tag=bogus");
  send(invite + peer_sdp(), {{"extra", ""}});
  EXPECT_EQ(next_line(), "481 Call Leg/Transaction Does Not Exist");
}

TEST_F(CallMachine, NonDeltaExpiresIsIgnoredAndTheConfiguredRingTimeHolds) {
  driver_->set_auto_answer(true);
  driver_->set_answer_incoming(false);
  incoming("Expires: Thu, 01 Dec 2099 16:00:00 GMT\r\n");
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), "180 Ringing");
  // Three seconds later (a one-second expiry would have ended it) the call still rings.
  EXPECT_TRUE(advance(3000).empty());
  EXPECT_EQ(state(), SIP_STATE_RECV_INVITE_ALERTING);
}

TEST_F(CallMachine, ShortExpiresEndsTheRingingCallWith486) {
  driver_->set_auto_answer(true);
  driver_->set_answer_incoming(false);
  incoming("Expires: 2\r\n");
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), "180 Ringing");
  // With T1 at 500 ms the extra term is one second, so the expiry falls at 2 + 1 = 3 s, inside the
  // 3.2 s passed here. The 486 has to be the first message seen after the 180.
  auto seen = advance(3200);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].second.substr(0, 23), "SIP/2.0 486 Busy here\r\n");
  EXPECT_NEAR(seen[0].first, 3000, 60) << "Expires 2 plus T1/500 seconds";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL));
}

// ---- the device places the call ----

class OutgoingCall : public CallMachine {
 protected:
  // Places a call and leaves its INVITE in last_, ready for respond(). The returned id is what
  // release(), info() and auth_info() of the driver take. Automatic answering stays on, so call
  // control acknowledges the far side's answer without help from the test.
  uint16_t dial() {
    driver_->set_auto_answer(true);
    uint16_t id = driver_->setup("2002", cc_answer_sdp(21000));
    EXPECT_EQ(next_line(), "INVITE sip:2002@127.0.0.1 SIP/2.0");
    EXPECT_EQ(state(), SIP_STATE_SENT_INVITE);
    return id;
  }
  // The far end rings and answers `invite`; true when the device acknowledged and the call is
  // active (each failure is reported).
  bool ring_and_answer(const std::string& invite) {
    // The INVITE is put into last_ before each of the two answers, because respond() copies its
    // headers from there. It is passed in rather than read from last_ since in several tests it
    // was picked out of a list of received messages.
    last_ = invite;
    respond("180 Ringing");
    last_ = invite;
    respond("200 OK", "Content-Type: application/sdp\r\n", peer_sdp());
    const bool acked = next_line().substr(0, 3) == "ACK";
    EXPECT_TRUE(acked) << "the answer is acknowledged";
    EXPECT_EQ(state(), SIP_STATE_ACTIVE);
    return acked && state() == SIP_STATE_ACTIVE;
  }
};

TEST_F(OutgoingCall, ProvisionalsAndAnswerReachCallControlAndTheAckGoesOut) {
  uint16_t id = dial();
  std::string invite = last_;
  respond("100 Trying", "", "", false);
  respond("180 Ringing");
  last_ = invite;
  respond("200 OK", "Content-Type: application/sdp\r\n", peer_sdp());
  // The ACK goes to the Contact of the 200, which names the peer's port, and not to the dialled
  // address the INVITE used. The BYE further down follows the same target.
  EXPECT_EQ(next_line(), "ACK sip:2002@127.0.0.1:" + std::to_string(peer_port_) + " SIP/2.0");
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
  // Each response gives one event: the 100 gives PROCEEDING, the 180 ALERTING and the 200
  // CONNECTED. Comparing the whole list also catches an extra or repeated message.
  std::vector<std::string> expected = {"PROCEEDING", "ALERTING", "CONNECTED"};
  EXPECT_EQ(driver_->names(), expected);
  driver_->clear();
  driver_->release(id);
  EXPECT_EQ(next_line(), "BYE sip:2002@127.0.0.1:" + std::to_string(peer_port_) + " SIP/2.0");
  respond("200 OK");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE_COMPLETE, CC_CAUSE_NORMAL));
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(OutgoingCall, ProvisionalAndAnswerUpdateTheCalledParty) {
  dial();
  std::string invite = last_;
  respond("180 Ringing",
          "Remote-Party-ID: \"Desk C\" <sip:4000@127.0.0.1>;party=called;privacy=off\r\n"
          "Remote-Party-ID: \"Boss\" <sip:5000@127.0.0.1;user=phone>;party=x-kestrava-original-called;privacy=off\r\n");
  // Both headers of the 180 end up in one record. The party parameter sorts them: "called" fills
  // the called party, the original-called value fills the original one. The calling name stays
  // empty, since nothing in the response speaks of the caller.
  ASSERT_EQ(driver_->callinfos().size(), 1u);
  EXPECT_EQ(driver_->callinfos()[0].call_type, 2u);
  EXPECT_EQ(driver_->callinfos()[0].called_name, "Desk C");
  EXPECT_EQ(driver_->callinfos()[0].called_number, "4000");
  EXPECT_EQ(driver_->callinfos()[0].orig_called_rpid_name, "Boss");
  EXPECT_EQ(driver_->callinfos()[0].orig_called_rpid_number, "5000");
  EXPECT_EQ(driver_->callinfos()[0].calling_name, "");
  last_ = invite;
  respond("200 OK",
          "Remote-Party-ID: <sip:4000@127.0.0.1>;party=called;privacy=full\r\n"
          "Diversion: \"Desk D\" <sip:6000@127.0.0.1>;reason=no-answer;privacy=off\r\n"
          "Send-Info: x-kestrava-conference\r\n"
          "Content-Type: application/sdp\r\n",
          peer_sdp());
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  ASSERT_EQ(driver_->callinfos().size(), 2u);
  // The second record comes from the 200 and no longer shows "Desk C": privacy=full hides the name
  // and sets the display flag to 0. The single Diversion header supplies both the last redirecting
  // and the original called number, so the earlier 5000 gives way to 6000.
  const CcCallInfo& answered = driver_->callinfos()[1];
  EXPECT_EQ(answered.called_name, "\x80\x36");
  EXPECT_EQ(answered.display_called_number, 0);
  EXPECT_EQ(answered.last_redirect_number, "6000");
  EXPECT_EQ(answered.orig_called_number, "6000");
  ASSERT_TRUE(driver_->saw(CC_MSG_CONNECTED));
  EXPECT_EQ(driver_->events().back().recv_info_list, "x-kestrava-conference");
}

TEST_F(OutgoingCall, BusyUiStateIn183EndsTheCallAfterAlerting) {
  dial();
  respond("183 Session Progress",
          "Call-Info: <urn:x-kestrava-remotecc:callinfo>; ui-state=busy\r\nContent-Type: application/sdp\r\n",
          peer_sdp());
  ASSERT_GE(driver_->events().size(), 1u);
  // No final response is ever sent here. The busy state named in the 183 is enough to end the
  // call, and call control can see why from either message, as both carry the same cause.
  EXPECT_TRUE(driver_->saw(CC_MSG_ALERTING, CC_CAUSE_UI_STATE_BUSY));
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_UI_STATE_BUSY));
  EXPECT_EQ(driver_->callinfos().size(), 1u);
}

struct FailureCase {
  const char* name;
  const char* status;
  uint32_t cause;
};

class OutgoingFailure : public OutgoingCall, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OutgoingFailure, IsAcknowledgedAndReleasedWithItsCause) {
  dial();
  respond(GetParam().status);
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, static_cast<int>(GetParam().cause)));
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE) << "freed once call control completes the release";
}

// The first four statuses each have a cause of their own; 487 counts as an unanswered call and 503
// as congestion. 403 has none and shows the general CC_CAUSE_ERROR.
INSTANTIATE_TEST_SUITE_P(Statuses, OutgoingFailure,
                         ::testing::Values(FailureCase{"Busy", "486 Busy Here", CC_CAUSE_BUSY},
                                           FailureCase{"NotFound", "404 Not Found", CC_CAUSE_NOT_FOUND},
                                           FailureCase{"Terminated", "487 Request Terminated", CC_CAUSE_NO_USER_ANS},
                                           FailureCase{"Unavailable", "503 Service Unavailable", CC_CAUSE_CONGESTION},
                                           FailureCase{"Other", "403 Forbidden", CC_CAUSE_ERROR}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutgoingCall, ProxyChallengeIsAnsweredThreeTimesThenTheCallFails) {
  dial();
  // Each round uses a new nonce, n1 to n3, and the next INVITE has to carry it, so credentials
  // computed for an earlier challenge would be noticed. The fourth challenge, after the loop, is
  // acknowledged but gets no further INVITE.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    respond("407 Proxy Authentication Required",
            "Proxy-Authenticate: Digest realm=\"test\", nonce=\"n" + std::to_string(round) + "\", algorithm=MD5\r\n");
    EXPECT_EQ(next_line().substr(0, 3), "ACK");
    EXPECT_EQ(next_line(), "INVITE sip:2002@127.0.0.1 SIP/2.0");
    EXPECT_NE(header("Proxy-Authorization").find("nonce=\"n" + std::to_string(round) + "\""), std::string::npos);
  }
  respond("407 Proxy Authentication Required", "Proxy-Authenticate: Digest realm=\"test\", nonce=\"n4\"\r\n");
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
  // The far side sent no provisional response at all, so these three messages go with the three
  // challenges that were answered. The fourth one led to the release instead.
  EXPECT_EQ(driver_->count(CC_MSG_PROCEEDING), 3u);
}

TEST_F(OutgoingCall, RedirectionTriesTheContactsInTurn) {
  dial();
  std::string contacts = "Contact: <sip:3003@127.0.0.1:" + std::to_string(peer_port_) + ">, <sip:4004@127.0.0.1:" +
                         std::to_string(peer_port_) + ">\r\n";
  std::string request = last_;
  // The response carries its own Contact list in place of the fixture's.
  std::string text = std::string("SIP/2.0 302 Moved Temporarily\r\nVia: ${via}\r\nFrom: ${from}\r\nTo: ${to};tag=r\r\n"
                                 "Call-ID: ${callid}\r\nCSeq: ${cseqline}\r\n") +
                     contacts + "Content-Length: 0\r\n\r\n";
  // Sent directly because respond() would add the fixture's own Contact, which would join the list
  // of targets. The To tag is written in the text here for the same reason.
  send(text, {{"via", header_of(request, "Via")},
              {"from", header_of(request, "From")},
              {"to", header_of(request, "To")},
              {"callid", header_of(request, "Call-ID")},
              {"cseqline", header_of(request, "CSeq")}});
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_EQ(next_line().substr(0, 21), "INVITE sip:3003@127.0");
  // A failure at one contact does not reach call control while another is left. This 486 moves the
  // call on to 4004, and only the next one releases it.
  respond("486 Busy Here");
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_EQ(next_line().substr(0, 21), "INVITE sip:4004@127.0");
  respond("486 Busy Here");
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE));
}

TEST_F(OutgoingCall, HangUpBeforeAnyProvisionalWaitsForOneToCancel) {
  uint16_t id = dial();
  std::string invite = last_;
  // RFC 3261 allows a CANCEL only after a provisional response, so the hang-up is held back on the
  // wire. Call control does not wait for that: it gets its RELEASE_COMPLETE now, and the 180 below
  // sets the CANCEL free.
  driver_->release(id);
  pump();
  EXPECT_TRUE(next(4).empty()) << "no CANCEL before a provisional response";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE_COMPLETE, CC_CAUSE_NORMAL));
  respond("180 Ringing");
  EXPECT_EQ(next_line().substr(0, 6), "CANCEL");
  std::string cancel = last_;
  // The CANCEL is in last_ at this point, so this 200 answers the CANCEL alone. The INVITE is
  // still open and gets its own 487 once it has been put back into last_.
  respond("200 OK");
  last_ = invite;
  respond("487 Request Terminated");
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(OutgoingCall, TwoHundredCrossingTheCancelIsAcknowledgedAndHungUp) {
  uint16_t id = dial();
  std::string invite = last_;
  respond("180 Ringing");
  driver_->release(id);
  EXPECT_EQ(next_line().substr(0, 6), "CANCEL");
  // Putting the INVITE back makes the next answer a 200 to the call itself, as if the far side had
  // picked up before the CANCEL arrived. A call is then established, so it must be acknowledged
  // and afterwards ended with a BYE; the CANCEL no longer has any effect.
  last_ = invite;
  respond("200 OK", "Content-Type: application/sdp\r\n", peer_sdp());
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
}

// Call control reports the call connected before it tells the SIP task to acknowledge the
// answer, and the application's INFOs come straight to the SIP task: a key-frame request made
// the moment the call shows connected goes out after the ACK, in the order asked.
TEST_F(OutgoingCall, InfoAskedWhileTheAnswerAwaitsItsAckFollowsTheAck) {
  const uint16_t id = dial();
  const std::string invite = last_;
  respond("180 Ringing");
  driver_->set_auto_answer(false);  // call control acknowledges when the test says
  last_ = invite;
  respond("200 OK", "Content-Type: application/sdp\r\n", peer_sdp());
  ASSERT_EQ(state(), SIP_STATE_SENT_INVITE_CONNECTED);
  driver_->info(id, "", "application/media_control+xml", "<first/>");
  driver_->info(id, "", "application/media_control+xml", "<second/>");
  pump();
  EXPECT_TRUE(next(4).empty()) << "nothing goes before the ACK: " << last_;
  // This is the step that lets the ACK out, and the held INFOs follow it. They are read one at a
  // time so that both their order and their place after the ACK are checked.
  driver_->connected_ack(id);
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  const std::string in_dialog = "sip:2002@127.0.0.1:" + std::to_string(peer_port_) + " SIP/2.0";
  EXPECT_EQ(next_line(), "INFO " + in_dialog);
  EXPECT_NE(last_.find("<first/>"), std::string::npos) << last_;
  EXPECT_EQ(next_line(), "INFO " + in_dialog);
  EXPECT_NE(last_.find("<second/>"), std::string::npos) << last_;
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

TEST_F(OutgoingCall, InfoHeldForAnAnswerIsForgottenWhenTheCallEndsFirst) {
  const uint16_t id = dial();
  const std::string invite = last_;
  respond("180 Ringing");
  driver_->set_auto_answer(false);
  last_ = invite;
  respond("200 OK", "Content-Type: application/sdp\r\n", peer_sdp());
  ASSERT_EQ(state(), SIP_STATE_SENT_INVITE_CONNECTED);
  driver_->info(id, "", "application/media_control+xml", "<held/>");
  // The 200 still has to be acknowledged even though the user hangs up, so an ACK and then a BYE
  // go out. The held INFO has to be dropped with the call; sent after the ACK, as in the test
  // before, it would fall into a dialog that is being closed.
  driver_->release(id);
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
  respond("200 OK");
  pump();
  EXPECT_TRUE(next(8).empty()) << "no INFO after the call ended: " << last_;
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(OutgoingCall, ReleaseStateIsBoundedBy32SecondsOfSupervision) {
  uint16_t id = dial();
  std::string invite = last_;
  respond("180 Ringing");
  driver_->release(id);
  EXPECT_EQ(next_line().substr(0, 6), "CANCEL");
  respond("200 OK");  // and the 487 of the INVITE never comes
  // The hang-up has already brought a RELEASE_COMPLETE. Clearing it here makes sure the one found
  // at the end was sent when the supervision ran out.
  driver_->clear();
  // The two steps enclose the 32 s limit: after 31 s the CCB must still be in RELEASE, and after
  // 31 + 1.5 = 32.5 s it must be free.
  advance(31000);
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
  advance(1500);
  EXPECT_EQ(state(), SIP_STATE_IDLE);
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE_COMPLETE, CC_CAUSE_NORMAL));
}

// ---- established calls ----

class ActiveCall : public CallMachine {
 protected:
  // Brings an incoming call to ACTIVE before each test. The three reads pass over the 100, 180 and
  // 200, and the last leaves the device's tag in last_. The call id has to be taken from the SETUP
  // event before clear() removes it. Afterwards events() holds only what the test itself causes,
  // and the far side's next CSeq is 2.
  void SetUp() override {
    CallMachine::SetUp();
    driver_->set_auto_answer(true);
    incoming();
    next_line();
    next_line();
    next_line();
    learn_local_tag();
    request("ACK", 1, "", "", "ack1");
    pump();
    ASSERT_EQ(state(), SIP_STATE_ACTIVE);
    call_id_ = driver_->events()[0].call_id;
    driver_->clear();
  }
  uint16_t call_id_ = 0;
};

TEST_F(ActiveCall, ReInviteWithUnchangedSdpIsASessionAudit) {
  // This offer repeats the SDP the call was set up with. It is answered by a 200 straight away,
  // whereas the changed offer in the next test first draws a 100 and goes to call control as new
  // media.
  request("INVITE", 2, "Content-Type: application/sdp\r\n", peer_sdp(1));
  EXPECT_EQ(next_line(), "200 OK") << "answered with the SDP call control gives back";
  EXPECT_TRUE(driver_->saw(CC_MSG_AUDIT));
  EXPECT_FALSE(driver_->saw(CC_MSG_FEATURE)) << "no media change goes up";
}

TEST_F(ActiveCall, ReInviteWithNewSdpGoesUpAsNewMediaAndIsAnswered) {
  // The new version and the direction make this a real change. The far side will only send from
  // now on, so the device's answer has to be the mirror image, recvonly. The call leaves ACTIVE
  // until the ACK with CSeq 2 arrives.
  request("INVITE", 2, "Content-Type: application/sdp\r\n", peer_sdp(2, "sendonly"));
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), "200 OK");
  EXPECT_NE(last_.find("a=recvonly"), std::string::npos);
  EXPECT_EQ(state(), SIP_STATE_RECV_MIDCALL_INVITE_SIPACK_PENDING);
  request("ACK", 2, "", "", "ack2");
  pump();
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
  ASSERT_FALSE(driver_->events().empty());
  EXPECT_EQ(driver_->events()[0].feature, static_cast<uint32_t>(CC_FEATURE_NEW_MEDIA));
}

TEST_F(ActiveCall, HoldSendsAReInviteAndTheAnswerAcknowledgesTheFeature) {
  driver_->hold(call_id_, cc_answer_sdp(20000, "sendonly"));
  EXPECT_EQ(next_line().substr(0, 6), "INVITE");
  EXPECT_EQ(state(), SIP_STATE_SENT_MIDCALL_INVITE);
  // The recvonly answer accepts the hold. It has two effects that are checked separately: the ACK
  // to the far side, and the FEATURE_ACK that tells call control its request was carried out.
  respond("200 OK", "Content-Type: application/sdp\r\n", peer_sdp(2, "recvonly"));
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
  EXPECT_TRUE(driver_->saw(CC_MSG_FEATURE_ACK, CC_CAUSE_NORMAL));
}

TEST_F(ActiveCall, GlareGets491BothWays) {
  driver_->hold(call_id_, cc_answer_sdp(20000, "sendonly"));
  EXPECT_EQ(next_line().substr(0, 6), "INVITE");
  // The device's INVITE is kept because reading its 491 to the far side replaces last_. Each side
  // has an offer open, so each refuses the other's. The hold then fails with the pending cause
  // while the call itself stays up as it was.
  std::string ours = last_;
  request("INVITE", 2, "Content-Type: application/sdp\r\n", peer_sdp(2));
  EXPECT_EQ(next_line(), "491 Request Pending");
  last_ = ours;
  respond("491 Request Pending");
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_TRUE(driver_->saw(CC_MSG_FEATURE_ACK, CC_CAUSE_REQUEST_PENDING));
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

TEST_F(ActiveCall, UpdateWithSdpIsAnsweredWithCallControlsSdp) {
  request("UPDATE", 2, "Content-Type: application/sdp\r\n", peer_sdp(2));
  EXPECT_EQ(next_line(), "200 OK");
  EXPECT_EQ(header("CSeq"), "2 UPDATE");
  EXPECT_NE(last_.find("m=audio"), std::string::npos);
  // UPDATE has no ACK, so unlike a re-INVITE the call never passes through a pending state and is
  // ACTIVE as soon as the 200 is out.
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

TEST_F(ActiveCall, UpdateWithoutSdpTellsCallControlAndIsAnswered) {
  request("UPDATE", 2, "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;privacy=off\r\n");
  EXPECT_EQ(next_line(), "200 OK");
  ASSERT_EQ(driver_->callinfos().size(), 1u);
  // An UPDATE without SDP reaches call control in two forms: a call-information record marked as
  // coming from an UPDATE, and a feature message checked below.
  EXPECT_EQ(driver_->callinfos()[0].update_received, 1);
  EXPECT_EQ(driver_->callinfos()[0].calling_name, "Anna");
  EXPECT_TRUE(driver_->saw(CC_MSG_FEATURE));
  EXPECT_EQ(driver_->events().back().feature, static_cast<uint32_t>(CC_FEATURE_UPDATE));
}

// The far party a request names comes from its Remote-Party-ID alone: a P-Asserted-Identity
// beside it, before it or without it names nobody.
TEST_F(ActiveCall, UpdateNamesThePartyOfItsRemotePartyIdNotOfItsAssertedIdentity) {
  const std::string rpid = "Remote-Party-ID: \"New Party\" <sip:3999@127.0.0.1>;party=calling;privacy=off\r\n";
  const std::string asserted = "P-Asserted-Identity: \"Other Party\" <sip:3888@127.0.0.1>\r\n";
  struct Case {
    const char* what;
    std::string headers;
    bool named;
    std::string name, number;
  } const cases[] = {
      {"Remote-Party-ID first", rpid + asserted, true, "New Party", "3999"},
      {"P-Asserted-Identity first", asserted + rpid, true, "New Party", "3999"},
      {"P-Asserted-Identity alone", asserted, false, "", ""},
  };
  // The three requests share one dialog, so the number has to rise from row to row: 2, 3 and 4. A
  // repeated number would make a request look old.
  int cseq = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver_->clear();
    request("UPDATE", cseq++, c.headers);
    EXPECT_EQ(next_line(), "200 OK");
    ASSERT_EQ(driver_->callinfos().size(), 1u);
    const CcCallInfo& info = driver_->callinfos()[0];
    // A record goes up in each case, even when the request names nobody. Only this flag tells
    // whether the name and number in it mean anything.
    EXPECT_EQ((info.feature_flag & CC_CALLINFO_FLAG_CALLER_ID) != 0, c.named);
    EXPECT_EQ(info.calling_name, c.name);
    EXPECT_EQ(info.calling_number, c.number);
  }
}

TEST_F(ActiveCall, AnonymousUpdateIsRefusedWhenAnonymousCallsAreBlocked) {
  // The option is switched on after the call is up, so it cannot affect the INVITE. The second
  // UPDATE shows that the refusal concerns one request only and leaves the dialog usable. The
  // option is set back to 0 at the end.
  set_int(CFGID_anonymousCallBlock, 1);
  request("UPDATE", 2, "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;privacy=full\r\n");
  EXPECT_EQ(next_line(), "433 Anonymity Disallowed");
  request("UPDATE", 3, "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;privacy=off\r\n");
  EXPECT_EQ(next_line(), "200 OK");
  set_int(CFGID_anonymousCallBlock, 0);
}

TEST_F(CallMachine, EarlyUpdateIsAnsweredWhileTheCallRingsAndANewOfferIsRefused) {
  driver_->set_auto_answer(true);
  driver_->set_answer_incoming(false);
  incoming();
  EXPECT_EQ(next_line(), "100 Trying");
  EXPECT_EQ(next_line(), "180 Ringing");
  learn_local_tag();
  ASSERT_EQ(state(), SIP_STATE_RECV_INVITE_ALERTING);
  // Without SDP: the caller's identity changes, call control hears of it.
  request("UPDATE", 2, "Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;privacy=off\r\n");
  EXPECT_EQ(next_line(), "200 OK");
  EXPECT_EQ(header("CSeq"), "2 UPDATE");
  ASSERT_FALSE(driver_->callinfos().empty());
  EXPECT_EQ(driver_->callinfos().back().update_received, 1);
  // A new offer while the INVITE's own offer is still unanswered is refused (RFC 3311).
  request("UPDATE", 3, "Content-Type: application/sdp\r\n", peer_sdp(2));
  EXPECT_EQ(next_line(), "500 Internal Server Error");
  EXPECT_EQ(header("CSeq"), "3 UPDATE");
  EXPECT_EQ(state(), SIP_STATE_RECV_INVITE_ALERTING) << "still ringing";
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
}

TEST_F(ActiveCall, ReInviteWithUnreadableResourcePriorityGets417) {
  request("INVITE", 2, "Resource-Priority: nonsense\r\nContent-Type: application/sdp\r\n", peer_sdp(2));
  // The same header that ends a new call costs an established one only this request: the state
  // stays ACTIVE instead of going to RELEASE.
  EXPECT_EQ(next_line(), "417 Unknown Resource-Priority");
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

struct InfoCase {
  const char* name;
  const char* headers;
  const char* body;
  const char* status;
};

class InfoInCall : public ActiveCall, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoInCall, IsAnsweredByThePackageRegistry) {
  request("INFO", 2, GetParam().headers, GetParam().body);
  EXPECT_EQ(next_line(), GetParam().status);
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

// A known package needs both a body and the right type. A wrong type gives 415, while a missing
// body is answered with the same 489 as a package nobody knows. In none of the cases does the call
// change state.
INSTANTIATE_TEST_SUITE_P(
    Packages, InfoInCall,
    ::testing::Values(InfoCase{"Conference", "Info-Package: conference\r\nContent-Type: application/conference-info+xml\r\n",
                               "<conference-info/>", "200 OK"},
                      InfoCase{"WrongType", "Info-Package: conference\r\nContent-Type: application/sdp\r\n", "v=0\r\n",
                               "415 Unsupported Media Type"},
                      InfoCase{"NoBody", "Info-Package: conference\r\n", "", "489 Bad Event"},
                      InfoCase{"UnknownPackage", "Info-Package: nothing-known\r\nContent-Type: text/plain\r\n", "x",
                               "489 Bad Event"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActiveCall, BlindReferIsAcceptedNotifiedAndReleasesTheCall) {
  request("REFER", 2, "Refer-To: <sip:3003@127.0.0.1>\r\nReferred-By: <sip:2002@127.0.0.1>\r\n");
  ASSERT_TRUE(driver_->saw(CC_MSG_FEATURE));
  EXPECT_EQ(driver_->events()[0].feature, static_cast<uint32_t>(CC_FEATURE_BLIND_XFER));
  EXPECT_EQ(driver_->events()[0].dialstring, "<sip:3003@127.0.0.1>");
  EXPECT_EQ(next_line(), "202 Accepted");
  EXPECT_EQ(next_line().substr(0, 6), "NOTIFY");
  // The NOTIFY reports only that the transfer is being tried. The call is released all the same,
  // without waiting to learn how the new call fares.
  EXPECT_NE(last_.find("SIP/2.0 100"), std::string::npos) << "sipfrag of the first NOTIFY";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL));
}

TEST_F(CallMachine, TransferorWithholdingItsIdentityIsReferredAsAnonymous) {
  struct Case {
    const char* rpid;
    std::string referred_by;
  } const cases[] = {
      {"Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;privacy=full\r\n", "\"Anonymous\" <sip:1000@127.0.0.1>"},
      {"Remote-Party-ID: \"Anna\" <sip:1000@127.0.0.1>;privacy=off\r\n", "<sip:2002@127.0.0.1>"},
      {"", "<sip:2002@127.0.0.1>"},
  };
  // Three complete calls run one after the other in a single test. Only privacy=full changes what
  // call control sees: the name becomes "Anonymous" and the address comes from the
  // Remote-Party-ID, 1000. In the other rows the Referred-By of the REFER, 2002, passes through
  // unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rpid);
    driver_->set_auto_answer(true);
    driver_->clear();
    incoming(c.rpid);
    next_line();
    next_line();
    next_line();
    learn_local_tag();
    // The identity is repeated in the ACK so that both requests agree on it. The call counter in
    // the branch keeps the ACKs of the three calls apart.
    request("ACK", 1, c.rpid, "", "ack" + std::to_string(calls_));
    pump();
    request("REFER", 2, "Refer-To: <sip:3003@127.0.0.1>\r\nReferred-By: <sip:2002@127.0.0.1>\r\n");
    EXPECT_EQ(next_line(), "202 Accepted");
    bool found = false;
    for (const auto& event : driver_->events()) {
      if (event.msg_id == CC_MSG_FEATURE && event.feature == CC_FEATURE_BLIND_XFER) {
        EXPECT_EQ(event.referred_by, c.referred_by);
        found = true;
      }
    }
    EXPECT_TRUE(found);
    next_line();  // the NOTIFY
    pump(6);
  }
}

TEST_F(ActiveCall, ReferWithReplacesIsAnAttendedTransfer) {
  request("REFER", 2,
          "Refer-To: <sip:3003@127.0.0.1?Replaces=abc%40host%3Bto-tag%3Dt1%3Bfrom-tag%3Df1>\r\n"
          "Referred-By: <sip:2002@127.0.0.1>\r\n");
  ASSERT_TRUE(driver_->saw(CC_MSG_FEATURE));
  // The escapes in the Refer-To stand for abc@host;to-tag=t1;from-tag=f1. The presence of Replaces
  // turns the blind transfer into this feature, and the dial string must come without that part.
  EXPECT_EQ(driver_->events()[0].feature, static_cast<uint32_t>(CC_FEATURE_XFER));
  EXPECT_EQ(driver_->events()[0].dialstring, "<sip:3003@127.0.0.1>");
  EXPECT_EQ(next_line(), "202 Accepted");
}

TEST_F(ActiveCall, ReferWithWrongTagsGets481) {
  // The Call-ID still fits the call, but the tag request() puts into the To header is now wrong. A
  // dialog is known by all of its parts, so the REFER belongs to no call.
  vars_["dtag"] = "not-ours";
  request("REFER", 2, "Refer-To: <sip:3003@127.0.0.1>\r\nReferred-By: <sip:2002@127.0.0.1>\r\n");
  EXPECT_EQ(next_line(), "481 Call Leg/Transaction Does Not Exist");
  EXPECT_FALSE(driver_->saw(CC_MSG_FEATURE));
}

TEST_F(ActiveCall, LocalHangUpSendsByeAndTheAnswerFreesTheCall) {
  driver_->release(call_id_);
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
  respond("200 OK");
  EXPECT_EQ(state(), SIP_STATE_IDLE);
  EXPECT_EQ(driver_->count(CC_MSG_RELEASE_COMPLETE), 2u) << "once for the release, once when the BYE is answered";
}

TEST_F(ActiveCall, UnansweredByeEndsTheCallWhenItsRetransmissionsRunOut) {
  driver_->release(call_id_);
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
  // No answer at all: retransmissions run out well within 32 s and the CCB is freed.
  // Ten retransmissions (the last 4 s apart) and one more T2 of waiting end it.
  advance(40000);
  // The BYE is repeated at 0.5, 1.5, 3.5 and 7.5 s and then every 4 s up to 31.5 s, the tenth
  // time. One more T2 ends at 35.5 s, inside the 40 s that have passed.
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(CallMachine, ForwardedLineRedirectsTheCallerWithItsDiversion) {
  g_forward_all_target = "3003@127.0.0.1";
  incoming("Replaces: someone@127.0.0.1;to-tag=a;from-tag=b\r\n");
  std::string first = next_line();
  // The target is taken back as soon as the first answer is in, before the checks, so that nothing
  // later in this test or in another one finds the line forwarded.
  g_forward_all_target = nullptr;
  EXPECT_EQ(first, "302 Moved Temporarily") << "the Replaces of a forwarded line is not looked at";
  EXPECT_EQ(header("Contact"), "<sip:3003@127.0.0.1>");
  std::string diversion = header("Diversion");
  EXPECT_NE(diversion.find("<sip:1001@"), std::string::npos) << diversion;
  EXPECT_NE(diversion.find(";reason=unconditional;privacy=off;screen=yes"), std::string::npos) << diversion;
  EXPECT_EQ(state(), SIP_STATE_RELEASE);
  EXPECT_TRUE(driver_->events().empty()) << "call control never hears of it";
  learn_local_tag();
  request("ACK", 1, "", "", "inv1");
  pump(6);
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(ActiveCall, JoinNamesTheJoinedCallToCallControl) {
  // The far side placed this call, so its tag is the from-tag and the device's the to-tag. The
  // second row gives them the other way round and is accepted as well; a correct Call-ID with
  // foreign tags is not.
  const std::string join_value = vars_["callid"] + ";from-tag=" + vars_["ftag"] + ";to-tag=" + vars_["dtag"];
  struct Case {
    const char* name;
    std::string join;
    std::string status;
  } const cases[] = {
      {"matching dialog", join_value, "100 Trying"},
      {"tags swapped", vars_["callid"] + ";from-tag=" + vars_["dtag"] + ";to-tag=" + vars_["ftag"], "100 Trying"},
      {"wrong tags", vars_["callid"] + ";from-tag=x;to-tag=y", "400 Bad Request"},
      {"unknown call", "nobody@127.0.0.1;from-tag=x;to-tag=y", "400 Bad Request"},
  };
  // With automatic answering off the joining call stops after the 100, and call control has the
  // SETUP in hand without having acted on it.
  driver_->set_auto_answer(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_->clear();
    incoming("Join: " + c.join + "\r\n");
    EXPECT_EQ(next_line(), c.status);
    if (c.status == "100 Trying") {
      ASSERT_FALSE(driver_->events().empty());
      const CcEvent& setup = driver_->events()[0];
      ASSERT_EQ(setup.msg_id, static_cast<uint32_t>(CC_MSG_SETUP));
      EXPECT_EQ(setup.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_JOIN)) << "the caller allows no REFER";
      EXPECT_EQ(setup.call_info.dialog_ref, call_id_);
      // The joining call is put down so that the next row starts with only the original call. The
      // read after it takes the final response this causes off the socket.
      driver_->release(setup.call_id);
      next_line();
    } else {
      EXPECT_NE(header("Warning").find("Malformed/Missing FROM: field"), std::string::npos);
      EXPECT_TRUE(driver_->events().empty());
    }
  }
}

// An empty `status` is a value of its own: the row expects nothing at all to follow the 100
// Trying.
struct PreemptionCase {
  const char* name;
  const char* preemption;  // mlppPreemption
  const char* level;       // Resource-Priority level of the new call (the call up has level 1)
  bool waits;              // call control keeps the preempting call waiting
  std::string status;      // the first final or ringing answer after 100
};

class Precedence : public CallMachine, public ::testing::WithParamInterface<PreemptionCase> {};

TEST_P(Precedence, BusyTriggerPreemptsALowerCallOrRefuses) {
  const PreemptionCase& c = GetParam();
  set_text(CFGID_mlppIndication, "On");
  set_text(CFGID_mlppPreemption, c.preemption);
  // Domain and number together match the "dsn-000000" of both calls' Resource-Priority headers, so
  // in these rows the level alone decides.
  set_text(CFGID_mlppNetworkDomain, "dsn");
  set_text(CFGID_mlppPrecdDomain, "000000");
  set_int(CFGID_LINE_BT, 1);  // line 1 is busy with one call
  g_preempted_call_id = -1;
  g_preemption_waits = c.waits;

  driver_->set_auto_answer(true);
  incoming("Resource-Priority: dsn-000000.1\r\n");
  next_line();
  next_line();
  next_line();
  learn_local_tag();
  request("ACK", 1, "", "", "ack1");
  pump();
  ASSERT_EQ(state(0), SIP_STATE_ACTIVE);
  // The id has to be read before clear() drops the SETUP event. The recorded preemption is later
  // compared with it.
  const uint16_t first = driver_->events()[0].call_id;
  driver_->set_auto_answer(false);
  driver_->clear();

  incoming(std::string("Resource-Priority: dsn-000000.") + c.level + "\r\n");
  std::string answer = next_line();
  // A 100 is skipped when there is one. What comes after it, or an empty string when nothing does,
  // is the answer the row describes.
  if (answer == "100 Trying") answer = next_line(10);
  EXPECT_EQ(answer, c.status);
  // The expected status also selects the side effects to check. Ringing means the new call is held
  // back, an empty status means it goes straight on, and a refusal means that call control was
  // never asked and the first call was not marked.
  if (c.status == "180 Ringing") {
    EXPECT_EQ(g_preempted_call_id.load(), first);
    EXPECT_EQ(state(1), SIP_STATE_RECV_INVITE_ALERTING) << "the caller hears ringing at once";
    EXPECT_FALSE(driver_->saw(CC_MSG_SETUP)) << "the SETUP waits until the preempted call is down";
    EXPECT_EQ(ccb(0)->preempted, 1);
    // The held SETUP would otherwise outlast this test, since nobody here completes the release of
    // the preempted call.
    cc_free_held_preempt_msg();
  } else if (c.status.empty()) {
    EXPECT_EQ(g_preempted_call_id.load(), first);
    EXPECT_TRUE(driver_->saw(CC_MSG_SETUP)) << "both sides already released: the call goes on at once";
    EXPECT_EQ(state(1), SIP_STATE_RECV_INVITE);
  } else {
    EXPECT_EQ(g_preempted_call_id.load(), -1);
    EXPECT_FALSE(driver_->saw(CC_MSG_SETUP));
    EXPECT_EQ(state(1), SIP_STATE_RELEASE);
    EXPECT_EQ(ccb(0)->preempted, 0);
  }
  set_text(CFGID_mlppIndication, "Off");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Precedence,
    ::testing::Values(PreemptionCase{"HigherCallWaitsForThePreemptedOne", "Forceful", "3", true, "180 Ringing"},
                      PreemptionCase{"HigherCallGoesOnWhenBothSidesAreDown", "Forceful", "3", false, ""},
                      PreemptionCase{"EqualLevelFindsNoCallAndGets486", "Forceful", "1", true, "486 Busy here"},
                      PreemptionCase{"WithoutForcefulPreemption480", "Gentle", "3", true,
                                     "480 Temporarily Not Available"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallMachine, PreemptionChoosesByLevelAndDomain) {
  // Two calls on line 1 (levels 1 and 3) and a new incoming call of level 2.
  struct Case {
    const char* ns;
    int chosen;  // index of the call chosen, or -1
  } const cases[] = {{"dsn", 1}, {"q735", 2}};
  // The new call has level 2, the others 1 and 3, but the namespace decides which way the scale
  // runs. In dsn a larger number ranks higher, so the level 1 call at index 1 gives way; in q735 a
  // smaller number ranks higher, so it is the level 3 call at index 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ns);
    sip_ccb_rec_t calls[3] = {};
    const char* levels[] = {"2", "1", "3"};
    // Whole records are saved because the CCBs belong to the harness, which still needs them
    // intact when the test ends. The loop at the end of the row copies them back.
    for (int i = 0; i < 3; ++i) {
      calls[i] = *ccb(i);  // the harness's idle CCBs, restored below
    }
    for (int i = 0; i < 3; ++i) {
      sip_ccb_rec_t* slot = ccb(i);
      slot->state = i == 0 ? SIP_STATE_RECV_INVITE : SIP_STATE_ACTIVE;
      slot->dn_line = 1;
      strcpy(slot->rph_namespace, c.ns);
      strcpy(slot->rph_priority, "000000");
      strcpy(slot->rph_level, levels[i]);
    }
    sip_ccb_rec_t* chosen = sip_sm_find_call_to_preempt(ccb(0));
    EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : ccb(c.chosen));
    // Both candidates are moved to another domain while the new call stays in 000000. Now even the
    // call that was just chosen must be passed over.
    strcpy(ccb(1)->rph_priority, "111111");
    strcpy(ccb(2)->rph_priority, "111111");
    EXPECT_EQ(sip_sm_find_call_to_preempt(ccb(0)), nullptr) << "another precedence domain is never preempted";
    for (int i = 0; i < 3; ++i) *ccb(i) = calls[i];
  }
}

TEST_F(ActiveCall, ChallengedByeOfAnEndedCallGoesAgainWithCredentials) {
  driver_->release(call_id_);
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
  std::string bye = last_;
  // Call control confirms the release: the call ends while its BYE still retransmits.
  driver_->release_complete(call_id_);
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING);
  last_ = bye;
  respond("401 Unauthorized", "WWW-Authenticate: Digest realm=\"test.invalid\", nonce=\"n0nce\", algorithm=MD5\r\n");
  std::string again;
  // The first BYE may be repeated before the new one arrives, so only a BYE that carries
  // credentials ends the search. The 20 reads keep the test from looping when none comes.
  for (int i = 0; i < 20 && again.empty(); ++i) {
    std::string line = next_line();
    if (line.rfind("BYE", 0) == 0 && last_.find("Authorization:") != std::string::npos) again = last_;
  }
  ASSERT_FALSE(again.empty()) << "an authenticated BYE follows the challenge";
  EXPECT_EQ(header_of(again, "CSeq"), "102 BYE") << header_of(bye, "CSeq");
  EXPECT_NE(header_of(again, "Authorization").find("realm=\"test.invalid\""), std::string::npos);
  EXPECT_EQ(header_of(again, "Call-ID"), header_of(bye, "Call-ID"));
  // A strict server checks the digest against the Request-URI the BYE carries.
  std::string request_uri = again.substr(4, again.find(' ', 4) - 4);
  EXPECT_NE(header_of(again, "Authorization").find("uri=\"" + request_uri + "\""), std::string::npos)
      << again;

  // A challenge for a BYE other than the last one is not answered.
  last_ = bye;
  // The challenge answers the first BYE again, by its CSeq, although a newer one is out by now.
  // Reacting to it would show up as a BYE numbered 103.
  respond("401 Unauthorized", "WWW-Authenticate: Digest realm=\"test.invalid\", nonce=\"n0nce\"\r\n");
  for (const auto& seen : advance(300)) {
    EXPECT_EQ(seen.second.find("CSeq: 103 BYE"), std::string::npos);
  }
}

TEST_F(ActiveCall, ChallengedByeIsDigestedOverTheRequestUriItIsSentTo) {
  driver_->release(call_id_);
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
  std::string bye = last_;
  driver_->release_complete(call_id_);
  pump();
  // A proxy's challenge carries no Contact: the new BYE is addressed from the To header, so
  // its Request-URI differs from the first BYE's (the far end's Contact).
  const char challenge[] =
      "SIP/2.0 401 Unauthorized\r\nVia: ${via}\r\nFrom: ${from}\r\nTo: ${to}\r\nCall-ID: ${callid}\r\n"
      "CSeq: ${cseqline}\r\nWWW-Authenticate: Digest realm=\"test.invalid\", nonce=\"n0nce\"\r\n"
      "Content-Length: 0\r\n\r\n";
  // respond() is no use here, since its template puts a Contact into each response, and this case
  // depends on there being none.
  send(challenge, {{"via", header_of(bye, "Via")},
                   {"from", header_of(bye, "From")},
                   {"to", header_of(bye, "To")},
                   {"callid", header_of(bye, "Call-ID")},
                   {"cseqline", header_of(bye, "CSeq")}});
  std::string again;
  for (int i = 0; i < 20 && again.empty(); ++i) {
    std::string line = next_line();
    if (line.rfind("BYE", 0) == 0 && last_.find("Authorization:") != std::string::npos) again = last_;
  }
  ASSERT_FALSE(again.empty()) << "an authenticated BYE follows the challenge";
  std::string request_uri = again.substr(4, again.find(' ', 4) - 4);
  // Guards the setup: if both addresses were equal, the digest check below would pass even with
  // the address of the first BYE.
  EXPECT_NE(request_uri, bye.substr(4, bye.find(' ', 4) - 4)) << "the case this test is about";
  EXPECT_NE(header_of(again, "Authorization").find("uri=\"" + request_uri + "\""), std::string::npos) << again;
}

TEST_F(OutgoingCall, PrecedenceCallGoesAgainWithTheCredentialsTheUserGave) {
  uint16_t id = dial();
  respond("407 Proxy Authentication Required",
          "Proxy-Authenticate: Digest realm=\"test\", nonce=\"m1\", algorithm=MD5\r\n");
  EXPECT_EQ(next_line().substr(0, 3), "ACK");
  EXPECT_EQ(next_line(), "INVITE sip:2002@127.0.0.1 SIP/2.0");
  EXPECT_NE(header("Proxy-Authorization").find("username=\"1001\""), std::string::npos) << "the line's own first";

  // No new challenge arrives between the two INVITEs. The user's credentials therefore have to
  // answer the kept one, which the repeated nonce m1 shows. The password goes only into the digest
  // and must not appear in the header itself.
  driver_->auth_info(id, "precedence-user", "precedence-secret");
  EXPECT_EQ(next_line(), "INVITE sip:2002@127.0.0.1 SIP/2.0");
  std::string answer = header("Proxy-Authorization");
  EXPECT_NE(answer.find("username=\"precedence-user\""), std::string::npos) << answer;
  EXPECT_NE(answer.find("nonce=\"m1\""), std::string::npos) << answer;
  EXPECT_EQ(answer.find("precedence-secret"), std::string::npos);
  EXPECT_EQ(state(), SIP_STATE_SENT_INVITE);
}

// ---- features the call-control server carries out ----

struct RccCase {
  const char* name;
  uint32_t feature;
  uint8_t select;
  const char* softkey_event;
  bool norefersub;
};

TEST_F(ActiveCall, ServerCarriedFeaturesAreReportedInAnOutOfDialogRefer) {
  const RccCase cases[] = {
      {"call back", CC_FEATURE_CALLBACK, 0, "CallBack", true},
      {"immediate divert", CC_FEATURE_IMM_DIVERT, 0, "IDivert", true},
      {"select", CC_FEATURE_SELECT, 1, "Select", true},
      {"unselect", CC_FEATURE_SELECT, 0, "Unselect", true},
      {"whisper", CC_FEATURE_WAMB, 0, "Wamb", true},
      {"park", CC_FEATURE_CALL_PARK, 0, "Park", true},
      {"start recording", CC_FEATURE_RECORD, 0, "StartRecording", true},
  };
  const std::string call_id = vars_["callid"];
  for (const RccCase& row : cases) {
    SCOPED_TRACE(row.name);
    cc_feature_data_t data = {};
    // One feature code serves both directions, and this field tells them apart: 1 gives Select, 0
    // gives Unselect. The other rows leave it at 0.
    data.select.select = row.select;
    driver_->feature(call_id_, row.feature, &data);
    std::string line = next_line();
    ASSERT_EQ(line.rfind("REFER sip:", 0), 0u) << line;
    std::string refer = last_;
    EXPECT_NE(header("Call-ID"), call_id) << "out of the call's dialog";
    EXPECT_EQ(header("Content-Type"), "application/x-kestrava-remotecc-request+xml");
    std::string refer_to = header("Refer-To");
    ASSERT_EQ(refer_to.rfind("cid:", 0), 0u) << refer_to;
    // The Refer-To points at the body by its content id. Dropping the four characters "cid:"
    // leaves the id that the Content-ID header must show in angle brackets.
    EXPECT_EQ(header("Content-ID"), "<" + refer_to.substr(4) + ">");
    EXPECT_EQ(header("Require") == "norefersub", row.norefersub);
    EXPECT_NE(header("Referred-By").find("sip:1001@"), std::string::npos) << "the call's own party";
    EXPECT_NE(refer.find("<softkeyevent>" + std::string(row.softkey_event) + "</softkeyevent>"), std::string::npos)
        << refer;
    // The REFER has a Call-ID of its own, so the server can learn which call is meant only from
    // the body. Call-ID and far tag there are those of the established call.
    EXPECT_NE(refer.find("<callid>" + call_id + "</callid>"), std::string::npos) << "the call's dialog";
    EXPECT_NE(refer.find("<remotetag>" + vars_["ftag"] + "</remotetag>"), std::string::npos);
    respond("202 Accepted");
    pump();
    EXPECT_EQ(state(), SIP_STATE_ACTIVE) << "the call itself is untouched";
    // The REFER ran on the second CCB, which has to be free again before the next row uses it.
    EXPECT_EQ(state(1), SIP_STATE_IDLE) << "the REFER's own CCB is given back";
    EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
    driver_->clear();
  }
}

TEST_F(ActiveCall, ChallengedFeatureReferGoesAgainWithCredentialsAndTheSameEvent) {
  driver_->feature(call_id_, CC_FEATURE_CALLBACK, nullptr);
  ASSERT_EQ(next_line().rfind("REFER sip:", 0), 0u);
  std::string first = last_;
  respond("407 Proxy Authentication Required",
          "Proxy-Authenticate: Digest realm=\"test\", nonce=\"r1\", algorithm=MD5\r\n");
  std::string line = next_line();
  ASSERT_EQ(line.rfind("REFER sip:", 0), 0u) << line;
  EXPECT_EQ(header("Call-ID"), header_of(first, "Call-ID")) << "from the same CCB";
  EXPECT_NE(last_.find("<softkeyevent>CallBack</softkeyevent>"), std::string::npos) << last_;
  // "REFER " is six characters long, so the address starts at index 6. As with the BYE, the digest
  // has to be computed over the address the repeated request is really sent to.
  std::string request_uri = line.substr(6, line.find(' ', 6) - 6);
  EXPECT_NE(header("Proxy-Authorization").find("uri=\"" + request_uri + "\""), std::string::npos)
      << header("Proxy-Authorization");
  respond("202 Accepted");
  pump();
  EXPECT_EQ(state(1), SIP_STATE_IDLE);
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

TEST_F(ActiveCall, ConferenceOnTheServerAsksForTheReferSubscription) {
  cc_feature_data_t data = {};
  data.cnf.call_id = call_id_;
  driver_->feature(call_id_, CC_FEATURE_B2BCONF, &data);
  ASSERT_EQ(next_line().rfind("REFER sip:", 0), 0u);
  // The features in the table above ask the server with "norefersub" not to open a subscription. A
  // conference wants it, so the header must be missing altogether.
  EXPECT_EQ(header("Require"), "");
  EXPECT_NE(last_.find("<softkeyevent>Conference</softkeyevent>"), std::string::npos) << last_;
}

// A transfer target given as a bare number is placed at the call's own server, with that
// server's port when it is not the standard one (without it the transferee's INVITE would go to
// port 5060, where nobody listens).
TEST_F(ActiveCall, BlindTransferToABareNumberNamesTheServerWithItsPort) {
  cc_feature_data_t data = {};
  data.xfer.cause = CC_CAUSE_XFER_LOCAL;
  data.xfer.method = 2;
  sstrncpy(data.xfer.dialstring, "3003", sizeof(data.xfer.dialstring));
  driver_->feature(call_id_, CC_FEATURE_BLIND_XFER, &data);
  std::string line = next_line();
  ASSERT_EQ(line.rfind("REFER sip:", 0), 0u) << line;
  EXPECT_EQ(header("Refer-To"), "<sip:3003@127.0.0.1:" + std::to_string(peer_port_) + ">");
}

TEST_F(ActiveCall, CancelOfAnUnknownCallIsRefusedWithoutARefer) {
  cc_feature_data_t data = {};
  data.cnf.call_id = 4321;  // no such call
  driver_->feature(call_id_, CC_FEATURE_CANCEL, &data);
  // A refusal must leave no trace on the wire or in the CCBs: nothing is sent, the second CCB
  // stays idle and the active call goes on. Call control learns of it from the error in the
  // FEATURE_ACK.
  EXPECT_TRUE(next(20).empty()) << last_;
  EXPECT_TRUE(driver_->saw(CC_MSG_FEATURE_ACK, CC_CAUSE_ERROR));
  EXPECT_EQ(state(1), SIP_STATE_IDLE);
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

// A server behind address translation answers at the request's source port (rport): the
// INVITE's sending socket, not the listening port.
TEST_F(OutgoingCall, AnswersAtTheInvitesSourcePortCarryTheCall) {
  uint16_t id = dial();
  std::string invite = last_;
  ASSERT_NE(last_source_port_, harness_->local_port()) << "the INVITE leaves from a sending socket";
  // From here on the peer sends to the port the INVITE came from. The assertion before it matters,
  // because with equal ports the test would pass without ever using the sending socket.
  answer_port_ = last_source_port_;
  ASSERT_TRUE(ring_and_answer(invite));
  driver_->clear();
  driver_->release(id);
  EXPECT_EQ(next_line().rfind("BYE ", 0), 0u);
  respond("200 OK");
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE_COMPLETE, CC_CAUSE_NORMAL));
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(OutgoingCall, UnansweredInviteExpiresWithNoUserAnswer) {
  set_int(CFGID_timerInviteExpires, 10);  // ends the attempt before the retransmissions run out
  dial();
  driver_->clear();
  // The two steps enclose the 10 s expiry: nothing may be released after 9 s, and the release must
  // be there after 10.5 s. The far side never answered, so the attempt has to end without a
  // CANCEL.
  advance(9000);
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
  for (const auto& seen : advance(1500)) {
    EXPECT_NE(seen.second.rfind("CANCEL", 0), 0u) << "no CANCEL before a provisional answer";
  }
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NO_USER_ANS));
}

// ---- proxy choice: a silent primary proxy ----

// The line works through its own proxy: the primary never answers, the peer socket is the
// line's backup proxy.
class BackupProxyCall : public OutgoingCall {
 protected:
  void configure() override {
    // The socket is opened here because its port goes into the configuration. It is never answered
    // from; what arrives simply waits there until a test counts it.
    silent_ = udp_socket();
    set_text(CFGID_LINE_ProxyAddr, "127.0.0.1");
    set_int(CFGID_LINE_ProxyPort, bound_port(silent_));
    set_text(CFGID_backupProxy, "127.0.0.1");
    set_int(CFGID_backupProxyPort, peer_port_);
  }
  void TearDown() override {
    // The stack is taken down before the socket is closed. While it runs, the port has to stay
    // open, since sending to a closed one could bring back an unreachable report in place of the
    // silence these tests need.
    OutgoingCall::TearDown();
    close(silent_);
  }
  /// INVITEs the silent primary received so far.
  int invites_at_primary() {
    int count = 0;
    // Reading empties the socket, so each call counts only what has come since the last one. A
    // test can also call this just to throw old INVITEs away.
    for (std::string got = recv_datagram(silent_, 0); !got.empty(); got = recv_datagram(silent_, 0)) {
      if (got.rfind("INVITE", 0) == 0) ++count;
    }
    return count;
  }
  int silent_ = -1;
};

TEST_F(BackupProxyCall, UnansweredInviteMovesToTheBackupProxy) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  advance(40000);
  // Intervals doubling from 0.5 s put the retransmissions at 0.5, 1.5, 3.5, 7.5, 15.5 and 31.5 s,
  // so all seven sends fall in the first 40 s. The next expiry, at 63.5 s, is the one that moves
  // the call, and it falls in the second 40 s.
  EXPECT_EQ(invites_at_primary(), 7) << "the INVITE and its six retransmissions";
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
  std::string invite;
  for (const auto& seen : advance(40000)) {
    if (invite.empty() && seen.second.rfind("INVITE", 0) == 0) invite = seen.second;
  }
  ASSERT_FALSE(invite.empty()) << "the INVITE goes to the backup proxy";
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
  EXPECT_EQ(state(), SIP_STATE_SENT_INVITE);
  EXPECT_EQ(ccb()->proxy_selection, 1);
  ring_and_answer(invite);
  EXPECT_TRUE(driver_->saw(CC_MSG_CONNECTED));
}

TEST_F(BackupProxyCall, NextCallMovesAfterItsThirdRetransmissionWhileTheBackupIsInUse) {
  driver_->set_auto_answer(true);
  uint16_t first = driver_->setup("2002", cc_answer_sdp(21000));
  advance(64000);
  ASSERT_EQ(ccb()->proxy_selection, 1);
  driver_->release(first);
  pump();
  // The result is not used: the call empties the primary's socket, and the loop after it empties
  // the peer's, so that later counts belong to the second call alone.
  invites_at_primary();
  while (!next().empty()) {
  }

  // The next call starts at the primary again but does not wait out all six retransmissions.
  driver_->setup("2003", cc_answer_sdp(21002));
  std::vector<int> at;
  for (const auto& seen : advance(12000)) {
    // The called number keeps the new call's INVITEs apart from anything the first call may still
    // be sending to the same socket.
    if (seen.second.rfind("INVITE sip:2003", 0) == 0) at.push_back(seen.first);
  }
  EXPECT_EQ(invites_at_primary(), 4) << "the INVITE and three retransmissions";
  ASSERT_FALSE(at.empty()) << "the INVITE reaches the backup proxy";
  EXPECT_NEAR(at[0], 7500, 60) << "at the fourth expiry: 0.5 + 1 + 2 + 4 s";
}

TEST_F(BackupProxyCall, SilentBackupEndsTheCallWithAnError) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  int at_backup = 0;
  // The primary takes 63.5 s to give up and the backup the same again, 127 s in all, so the 140 s
  // passed here cover the whole attempt.
  for (const auto& seen : advance(140000)) {
    if (seen.second.rfind("INVITE", 0) == 0) ++at_backup;
  }
  EXPECT_EQ(invites_at_primary(), 7);
  EXPECT_EQ(at_backup, 7) << "the backup gets the INVITE and six retransmissions too";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
}

// ---- proxy choice: a named primary proxy that moved ----

// A UDP socket on another loopback address, standing for a host that no longer answers.
int udp_socket_at(const char* address) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  // The port stays 0, so the system chooses a free one and bound_port() reads it back for the SRV
  // record. The different loopback address keeps this host apart from the peer socket on
  // 127.0.0.1.
  struct sockaddr_in at = {};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, address, &at.sin_addr);
  bind(fd, reinterpret_cast<struct sockaddr*>(&at), sizeof(at));
  return fd;
}

int count_invites(int fd) {
  int count = 0;
  for (std::string got = recv_datagram(fd, 0); !got.empty(); got = recv_datagram(fd, 0)) {
    if (got.rfind("INVITE", 0) == 0) ++count;
  }
  return count;
}

// The line's primary proxy is a name whose SRV record points at a host that stays silent; the
// test moves the record to the peer socket (or leaves it) while the INVITE is retransmitted.
class NamedPrimaryCall : public OutgoingCall {
 protected:
  static constexpr const char* kName = "proxy-a.sprocall.test";
  void configure() override {
    dead_ = udp_socket_at("127.0.0.2");
    publish_srv(kName, "127.0.0.2", bound_port(dead_));
    set_text(CFGID_LINE_ProxyAddr, kName);
    set_int(CFGID_LINE_ProxyPort, bound_port(dead_));
    if (with_backup_) {
      set_text(CFGID_backupProxy, "127.0.0.1");
      set_int(CFGID_backupProxyPort, peer_port_);
    }
  }
  void TearDown() override {
    OutgoingCall::TearDown();
    // The record is withdrawn after each test, because the name is shared by all tests of this
    // class and its subclass and should not start out with an old address.
    publish_srv(kName, "", 0);
    close(dead_);
  }
  /// INVITEs the peer received from the `at` ms of the clock on, over `ms` ms; the first is kept.
  int invites_at_peer(int ms, std::string* first = nullptr) {
    int count = 0;
    for (const auto& seen : advance(ms)) {
      if (seen.second.rfind("INVITE", 0) != 0) continue;
      if (first && first->empty()) *first = seen.second;
      ++count;
    }
    return count;
  }
  int dead_ = -1;
  bool with_backup_ = false;
};

class NamedPrimaryWithBackupCall : public NamedPrimaryCall {
 protected:
  // configure() reads the flag while the fixture is being set up, so setting it in the test body
  // would be too late.
  NamedPrimaryWithBackupCall() { with_backup_ = true; }
};

TEST_F(NamedPrimaryCall, PendingInviteFollowsTheNameToItsNewAddressAndIsAnswered) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  pump();
  std::string sent = recv_datagram(dead_, 0);
  ASSERT_EQ(sent.rfind("INVITE", 0), 0u) << "the INVITE goes where the name first pointed";
  publish_srv(kName, "127.0.0.1", peer_port_);
  // The record already points at the peer, yet the INVITE keeps going to the old address: the name
  // is not looked up for each retransmission. That happens only at the seventh expiry, 63.5 s
  // after the start, which lies between the 60 s here and the 4 s that follow.
  EXPECT_EQ(invites_at_peer(60000), 0);
  EXPECT_EQ(count_invites(dead_), 6) << "six retransmissions at the old address";
  std::string moved;
  EXPECT_EQ(invites_at_peer(4000, &moved), 1);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(header_of(moved, "Call-ID"), header_of(sent, "Call-ID"));
  EXPECT_EQ(header_of(moved, "Via"), header_of(sent, "Via")) << "the same transaction, not a new INVITE";
  EXPECT_EQ(ccb()->proxy_selection, 0u);
  ring_and_answer(moved);
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
}

TEST_F(NamedPrimaryCall, NameIsLookedUpOnceSoASilentNewAddressEndsTheCall) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  pump();
  publish_srv(kName, "127.0.0.1", peer_port_);
  // The move restarts the count: the moved INVITE is the first of the six retransmissions.
  EXPECT_EQ(invites_at_peer(140000), 6) << "the moved INVITE and five more, then no third round";
  EXPECT_EQ(count_invites(dead_), 7);
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(NamedPrimaryWithBackupCall, NameStillAtTheDeadAddressGoesOnToTheBackup) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  std::vector<int> at;
  for (const auto& seen : advance(64000)) {
    if (seen.second.rfind("INVITE", 0) == 0) at.push_back(seen.first);
  }
  EXPECT_EQ(count_invites(dead_), 7);
  ASSERT_EQ(at.size(), 1u) << "the INVITE reaches the backup proxy";
  // The sum is 0.5 + 1 + 2 + 4 + 8 + 16 + 32 = 63.5 s. The new lookup gives the old address once
  // more, so the call goes on to the backup at that same expiry and loses no further time.
  EXPECT_NEAR(at[0], 63500, 60) << "at the seventh expiry, as for a literal address";
  EXPECT_EQ(ccb()->proxy_selection, 1u);
}

// The line's primary proxy is a name that resolved when the transport started (the device
// listens and registers there) and no longer does when a call is placed; the peer socket is
// the line's backup proxy. (".invalid" names never reach a resolver.)
class VanishedPrimaryCall : public OutgoingCall {
 protected:
  static constexpr const char* kName = "proxy-gone.sprocall.invalid";
  void configure() override {
    dead_ = udp_socket_at("127.0.0.2");
    publish_srv(kName, "127.0.0.2", bound_port(dead_));
    set_text(CFGID_LINE_ProxyAddr, kName);
    set_int(CFGID_LINE_ProxyPort, bound_port(dead_));
    set_text(CFGID_backupProxy, "127.0.0.1");
    set_int(CFGID_backupProxyPort, peer_port_);
  }
  void TearDown() override {
    OutgoingCall::TearDown();
    publish_srv(kName, "", 0);
    close(dead_);
  }
  int dead_ = -1;
};

TEST_F(VanishedPrimaryCall, InviteGoesToTheBackupProxyAtOnce) {
  publish_srv(kName, "", 0);
  LogCapture log;
  // The log lines counted below are wanted with SIP debugging on, so it is switched on before the
  // call and off again once the clock has run.
  SipDebugState = 1;
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  std::vector<std::pair<int, std::string>> invites;
  for (const auto& seen : advance(2000)) {
    if (seen.second.rfind("INVITE", 0) == 0) invites.push_back(seen);
  }
  SipDebugState = 0;
  EXPECT_EQ(count_invites(dead_), 0) << "nothing is sent toward the primary";
  ASSERT_FALSE(invites.empty()) << "the INVITE reaches the backup proxy";
  EXPECT_LT(invites[0].first, 500) << "sent at set-up, before the first retransmission time";
  EXPECT_EQ(invites[0].second.rfind("INVITE sip:2002@127.0.0.1 SIP/2.0", 0), 0u);
  EXPECT_EQ(ccb()->proxy_selection, 1u);
  EXPECT_EQ(gGlobInfo.backup_active_count, 12);
  EXPECT_EQ(log.count("Unable to reach proxy, attempting backup."), 1u);
  EXPECT_EQ(log.count("Attempt to reach backup proxy failed."), 0u);
  EXPECT_TRUE(ring_and_answer(invites[0].second));
  EXPECT_TRUE(driver_->saw(CC_MSG_CONNECTED));
}

// ---- outbound proxy ----

// Every request of the line goes through the outbound proxy, which never answers.
struct ObpCase {
  const char* name;
  const char* outbound;  // the configured outbound proxy: a dotted address or a name
  int invites;           // sends the silent proxy receives before the call is given up
};

class OutboundProxyCall : public OutgoingCall, public ::testing::WithParamInterface<ObpCase> {
 protected:
  void configure() override {
    silent_ = udp_socket();
    // The peer is the line's ordinary proxy here. An INVITE that went around the outbound proxy
    // would arrive there, and advance() would return it.
    set_text(CFGID_LINE_ProxyAddr, "127.0.0.1");
    set_int(CFGID_LINE_ProxyPort, peer_port_);
    set_text(CFGID_outboundProxy, GetParam().outbound);
    set_int(CFGID_outboundProxyPort, bound_port(silent_));
  }
  void TearDown() override {
    OutgoingCall::TearDown();
    close(silent_);
  }
  int silent_ = -1;
};

TEST_P(OutboundProxyCall, SilentProxyEndsTheCallAfterItsRetransmissions) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  // The time has to be enough for both rows. The dotted address is given up after 7 sends, the
  // name after 7 and, following the new lookup, 6 more.
  for (const auto& seen : advance(130000)) {
    EXPECT_NE(seen.second.rfind("INVITE", 0), 0u) << "nothing bypasses the outbound proxy";
  }
  EXPECT_EQ(count_invites(silent_), GetParam().invites);
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
  EXPECT_EQ(driver_->count(CC_MSG_RELEASE), 1u);
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_P(OutboundProxyCall, UnreachableReportFromTheProxyRecoversAtOnce) {
  driver_->set_auto_answer(true);
  driver_->setup("2002", cc_answer_sdp(21000));
  pump();
  ASSERT_EQ(count_invites(silent_), 1);
  static const zpr_ip_addr_t proxy = loopback();
  // Called by hand in place of an error report from the network. The count before it also emptied
  // the socket, so the count afterwards shows only what the report caused: none for the dotted
  // address, one INVITE for the name.
  sip_platform_icmp_unreachable_callback(ccb(), &proxy);
  pump();
  if (std::string(GetParam().name) == "Dotted") {  // a literal address cannot change
    EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
    EXPECT_EQ(count_invites(silent_), 0);
  } else {  // a name is resolved again and the INVITE goes once more
    EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
    EXPECT_EQ(count_invites(silent_), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Proxies, OutboundProxyCall,
    ::testing::Values(ObpCase{"Dotted", "127.0.0.1", 7},    // the INVITE and six retransmissions
                      ObpCase{"Named", "localhost", 13}),  // resolved once more: six more
    [](const ::testing::TestParamInfo<ObpCase>& info) { return std::string(info.param.name); });

// The outbound proxy is the peer itself, published under a name; the name stops resolving.
class NamedOutboundProxyCall : public OutgoingCall {
 protected:
  static constexpr const char* kName = "obp.sprocall.invalid";
  void configure() override {
    publish_srv(kName, "127.0.0.1", peer_port_);
    set_text(CFGID_LINE_ProxyAddr, "127.0.0.1");
    // Nobody listens on this port. A call can therefore only work through the outbound proxy,
    // which is the peer itself.
    set_int(CFGID_LINE_ProxyPort, free_udp_port());
    set_text(CFGID_outboundProxy, kName);
    set_int(CFGID_outboundProxyPort, peer_port_);
  }
  void TearDown() override {
    OutgoingCall::TearDown();
    publish_srv(kName, "", 0);
  }
  int sent_of(const std::vector<std::pair<int, std::string>>& seen, const char* method) {
    int count = 0;
    for (const auto& one : seen) count += one.second.rfind(method, 0) == 0 ? 1 : 0;
    return count;
  }
};

TEST_F(NamedOutboundProxyCall, InviteThatCannotBeSentAgainReleasesTheCall) {
  dial();
  // The name goes away after the first INVITE has left. The six retransmissions still reach the
  // address found earlier; at 63.5 s a new lookup is due, finds nothing and ends the call within
  // the 70 s.
  publish_srv(kName, "", 0);
  EXPECT_EQ(sent_of(advance(70000), "INVITE"), 6) << "the retransmissions, then no address to send to";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_ERROR));
  pump();
  EXPECT_EQ(state(), SIP_STATE_IDLE);
}

TEST_F(NamedOutboundProxyCall, ByeThatCannotBeSentAgainFreesTheCallWithoutASecondRelease) {
  uint16_t id = dial();
  ASSERT_TRUE(ring_and_answer(last_));
  driver_->clear();
  driver_->release(id);
  ASSERT_EQ(next_line().substr(0, 3), "BYE");
  publish_srv(kName, "", 0);
  EXPECT_EQ(sent_of(advance(40000), "BYE"), 10) << "ten retransmissions, then no address to send to";
  EXPECT_EQ(state(), SIP_STATE_IDLE);
  // Call control asked for this release itself, so a RELEASE from the stack would be a second one.
  // The end of the BYE must bring nothing beyond the one RELEASE_COMPLETE.
  EXPECT_EQ(driver_->count(CC_MSG_RELEASE), 0u);
  EXPECT_EQ(driver_->count(CC_MSG_RELEASE_COMPLETE), 1u);
}

// ---- the server's TCP connection closes under a call ----

// Server mode over TCP: the test's listener is the active call-control server.
class CallOverTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The listener has to exist before the harness starts, because its port is part of the
    // configuration and the stack connects to it as it comes up. accept() then waits for that
    // connection.
    listener_ = tcp_listener();
    harness_ = std::make_unique<Harness>(1, bound_port(listener_));
    set_int(CFGID_timerInviteExpires, 20);
    driver_ = std::make_unique<CcDriver>();
    harness_->start();
    server_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(server_, 0);
    harness_->cycles(2);
  }
  void TearDown() override {
    // The last poll takes messages still queued for call control. The harness goes before the
    // driver, so the stack is no longer running when its call control disappears, and the sockets
    // are closed last.
    driver_->poll();
    harness_.reset();
    driver_.reset();
    if (server_ != -1) close(server_);
    close(listener_);
  }
  void pump(int cycles = 4) {
    for (int i = 0; i < cycles; ++i) {
      harness_->cycles(1);
      driver_->poll();
    }
  }
  /// The server answers the INVITE it received with a provisional response.
  void ring(const std::string& invite) {
    std::string text = "SIP/2.0 180 Ringing\r\nVia: " + sip_header(invite, "Via") +
                       "\r\nFrom: " + sip_header(invite, "From") +
                       "\r\nTo: " + sip_header(invite, "To") + ";tag=srv" +
                       "\r\nCall-ID: " + sip_header(invite, "Call-ID") +
                       "\r\nCSeq: " + sip_header(invite, "CSeq") + "\r\nContent-Length: 0\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the stack into a failed send. Without it a SIGPIPE
    // would end the whole test program.
    ASSERT_EQ(::send(server_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    pump(6);
  }
  void advance(int ms) {
    for (int t = 10; t <= ms; t += 10) {
      // One tick is 10 ms, and the queue is emptied after each, so the work of one timer is
      // finished before the clock moves on. Letting ticks pile up would shift everything that is
      // timed from that work.
      harness_->ticks(1);
      while (zprGetDepth(harness_->queue()) > 0) pump(1);
    }
  }

  int listener_ = -1;
  int server_ = -1;
  std::unique_ptr<Harness> harness_;
  std::unique_ptr<CcDriver> driver_;
};

TEST_F(CallOverTcp, RingingCallStillTimesOutWhenTheServersConnectionCloses) {
  driver_->setup("2002", cc_answer_sdp(21000));
  pump();
  std::string invite = recv_stream(server_);
  ASSERT_EQ(invite.rfind("INVITE sip:2002@", 0), 0u) << invite;
  ring(invite);
  ASSERT_TRUE(driver_->saw(CC_MSG_ALERTING));
  ASSERT_EQ(harness_->ccb(0)->state, SIP_STATE_SENT_INVITE);

  close(server_);  // the server goes away while the call rings
  // Marks the socket as closed, so that TearDown does not close the same number a second time when
  // it may already belong to something else.
  server_ = -1;
  pump(10);
  ASSERT_TRUE(BRIXA_Active_Standby_Table.active == nullptr || BRIXA_Active_Standby_Table.active->handle == -1)
      << "the stack saw the connection close";
  // The fixture sets the INVITE's expiry to 20 s, so 21 s are enough for it. The 33 s further down
  // do the same for the 32 s limit on the release.
  advance(21000);
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NO_USER_ANS))
      << "the INVITE's expiry still ends the attempt; heard " << ::testing::PrintToString(driver_->names());
  EXPECT_EQ(harness_->ccb(0)->state, SIP_STATE_RELEASE);
  advance(33000);
  EXPECT_EQ(harness_->ccb(0)->state, SIP_STATE_IDLE) << "the release is bounded by its supervision";
}

// ---- retransmission schedule on the manual clock ----

TEST_F(OutgoingCall, InviteRetransmissionsDoubleFromT1) {
  dial();
  std::vector<int> at;
  for (const auto& seen : advance(16000)) {
    if (seen.second.rfind("INVITE", 0) == 0) at.push_back(seen.first);
  }
  // Expiries fall at 0.5, 1.5, 3.5, 7.5 and 15.5 s, five in the 16 s watched. The checks need the
  // first four; the later ones would only repeat the doubling.
  ASSERT_GE(at.size(), 4u);
  // T1 = 500 ms, then 1 s, 2 s, 4 s: INVITE retransmissions are not capped at T2.
  EXPECT_NEAR(at[0], 500, 60);
  EXPECT_NEAR(at[1] - at[0], 1000, 60);
  EXPECT_NEAR(at[2] - at[1], 2000, 60);
  EXPECT_NEAR(at[3] - at[2], 4000, 60);
}

TEST_F(ActiveCall, ByeRetransmissionsAreCappedAtT2) {
  driver_->release(call_id_);
  EXPECT_EQ(next_line().substr(0, 3), "BYE");
  std::vector<int> at;
  for (const auto& seen : advance(16000)) {
    if (seen.second.rfind("BYE", 0) == 0) at.push_back(seen.first);
  }
  // The fifth repeat is the telling one. With the gap held at 4 s it comes at 11.5 s; had the gap
  // doubled to 8 s, it would come at 15.5 s.
  ASSERT_GE(at.size(), 5u);
  EXPECT_NEAR(at[0], 500, 60);
  EXPECT_NEAR(at[1] - at[0], 1000, 60);
  EXPECT_NEAR(at[2] - at[1], 2000, 60);
  EXPECT_NEAR(at[3] - at[2], 4000, 60);
  EXPECT_NEAR(at[4] - at[3], 4000, 60) << "T2 caps non-INVITE retransmissions";
}

}  // namespace
}  // namespace siptest

namespace siptest {
namespace {

// The number ${n} goes into both the branch and the Call-ID, so the second NOTIFY of the test is a
// new request and cannot be dropped as a repeat of the first.
const char kMwiNotify[] =
    "NOTIFY sip:1001@127.0.0.1:${port} SIP/2.0\r\n"
    "Via: SIP/2.0/UDP ${host}:${from_port};branch=z9hG4bKmwi${n}\r\n"
    "From: <sip:voicemail@127.0.0.1>;tag=vm\r\n"
    "To: <sip:1001@127.0.0.1>\r\n"
    "Call-ID: mwi-${n}@127.0.0.1\r\n"
    "CSeq: 1 NOTIFY\r\n"
    "Event: message-summary\r\n"
    "Max-Forwards: 70\r\n"
    "Content-Type: application/simple-message-summary\r\n"
    "Content-Length: ${len}\r\n\r\n"
    "Messages-Waiting: yes\r\nVoice-Message: 2/8 (0/2)\r\n";

TEST_F(CallFixture, MwiNotifyFromTheServerIsTakenAndFromAnUnknownAddressDropped) {
  // From the configured server (the peer socket): 200 and MWI to call control.
  send(kMwiNotify, {{"host", "127.0.0.1"}, {"from_port", std::to_string(peer_port_)}, {"n", "1"}});
  EXPECT_EQ(next().substr(0, 14), "SIP/2.0 200 OK");
  EXPECT_TRUE(driver_->saw(CC_MSG_MWI));
  driver_->clear();

  // From another address: nothing answered, nothing reported.
  int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in bind_to = {};
  bind_to.sin_family = AF_INET;
  bind_to.sin_addr.s_addr = htonl(0x7f000002);  // 127.0.0.2
  ASSERT_EQ(bind(stranger, reinterpret_cast<struct sockaddr*>(&bind_to), sizeof(bind_to)), 0);
  std::string text = fill(kMwiNotify, {{"host", "127.0.0.2"}, {"from_port", std::to_string(bound_port(stranger))},
                                       {"n", "2"}});
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(harness_->local_port());
  sendto(stranger, text.data(), text.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
  pump(8);
  // Both halves are checked: no response comes back within 100 ms, not even an error, and call
  // control hears nothing. The text differs from the accepted one only in host, port and number.
  EXPECT_TRUE(recv_datagram(stranger, 100).empty());
  EXPECT_FALSE(driver_->saw(CC_MSG_MWI));
  close(stranger);
}

}  // namespace
}  // namespace siptest
