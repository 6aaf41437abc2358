// The call API and the feature layer under it: each CCAPI_Call_* request goes through the
// application task to the call machines (the GSM queue), the dial plan or the line manager
// (the neighbour recorder); the device features likewise. A call on line 1 (call id 3) is
// connected unless a case says otherwise.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_features.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/config_parser.h"

namespace ccapptest {
namespace {

constexpr cc_call_handle_t kCall = (1u << 16) | 3u;
constexpr cc_call_handle_t kOther = (1u << 16) | 4u;
constexpr cc_sdp_direction_t kNone = CC_SDP_DIRECTION_NO_PREFERENCE;

// "FEATURE_NAME line/call 'text' v=.. v2=.. v3=.." with the zero values left out.
std::string describe(const SentMessage& sent) {
  // Feature messages print the feature's name; other kinds print the message's own short name, as
  // in "DIALSTRING 1/4".
  std::string out = sent.msg_id == CC_MSG_FEATURE ? group_cc_feature_t_conversion(sent.feature)
                                                  : cc_msg_short_name(sent.msg_id);
  out += " " + std::to_string(sent.line) + "/" + std::to_string(sent.call_id);
  if (!sent.text.empty()) out += " '" + sent.text + "'";
  // Because a zero is left out, an expected text without v= also asserts that the value was zero:
  // "PRIVACY 0/0" means v is 0, not that v went unchecked.
  if (sent.value) out += " v=" + std::to_string(sent.value);
  if (sent.value2) out += " v2=" + std::to_string(sent.value2);
  if (sent.value3) out += " v3=" + std::to_string(sent.value3);
  return out;
}

using Strings = std::vector<std::string>;

// The recorders take messages but no call machine answers them, so a request that reaches the GSM
// queue does not move its call to a new state. A test that depends on a state posts it with
// post_state or post_update and then settles, so that the setup traffic stays out of what it
// checks.
class Features : public CcappTest {
 protected:
  void SetUp() override {
    CcappTest::SetUp();
    bring_in_service();
    // The base SetUp has to come first, because it creates the queue and the task that handle this
    // update. settle() then drops everything the start-up produced, and the test begins with empty
    // recorders.
    post_state(1, 3, CONNECTED);
    settle();
  }

  void TearDown() override {
    // The default domain is a global that the base fixture does not restore. Clearing it here
    // works even when a failed ASSERT leaves a test early, so the next test's names are not
    // completed with it.
    defaultDomain[0] = '\0';
    CcappTest::TearDown();
  }

  /// Waits for the task, then what reached the call machines and the neighbours.
  Strings sent() {
    // The API posts to the task and returns, so reading the queue without this wait would race
    // with the task. Taking also empties the GSM recorder: a second sent() shows only what came
    // after the first.
    sync();
    Strings out;
    for (const auto& message : queues().take_gsm()) out.push_back(describe(message));
    return out;
  }
  // Reads the other recorder. sent() and asked() drain separate lists, so a test may call them in
  // either order after one action, and a list that is not read carries over into the next check.
  Strings asked() {
    sync();
    return neighbours().take();
  }
  // The wait comes before the clearing; otherwise a message still on its way through the task
  // would land in the emptied recorders and show up in the test's first check.
  void settle() {
    sync();
    queues().take();
    neighbours().take();
    host().reset();
  }
};

// A case that leaves out the neighbours still checks them: the default is an empty list, so any
// call to the dial plan or line manager fails it. The default result is 0.
struct Case {
  const char* name;
  std::function<int()> action;
  Strings gsm;
  Strings neighbours = {};
  int result = 0;
};

class CallRequests : public Features {
 protected:
  // The cases share one fixture and run in order, so each starts from the state the previous one
  // left. The result comes back before the task has handled the request: 0 can go with an empty
  // queue, as for a redial on handle 0, while -1 here goes with nothing sent.
  void run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.action(), c.result);
      EXPECT_EQ(sent(), c.gsm);
      EXPECT_EQ(asked(), c.neighbours);
    }
  }
};

TEST_F(CallRequests, EachCallActionBecomesItsCallControlRequest) {
  host().feature_allowed = 0;  // conferences stay local
  // Where two calls take part, the request is addressed to the target and the asking call travels
  // as the value: kCall with target kOther gives "XFER 1/4 v=3". Target 0 is refused with -1.
  // Renegotiation passes the second number on for reason 1 (v2=2), replaces it with -1 for reason
  // 2 (5 becomes v2=-1) and refuses reason 3.
  run({
      {"hold for a conference", [] { return CCAPI_Call_hold(kCall, CC_HOLD_REASON_CONF); }, {"HOLD 1/3 v=3"}},
      {"hold for a transfer", [] { return CCAPI_Call_hold(kCall, CC_HOLD_REASON_XFER); }, {"HOLD 1/3 v=3"}},
      {"hold of its own", [] { return CCAPI_Call_hold(kCall, CC_HOLD_REASON_NONE); }, {"HOLD 1/3"}},
      {"hold for a directed park", [] { return CCAPI_Call_hold(kCall, CC_HOLD_REASON_ASSISTED_DPARK); }, {"HOLD 1/3"}},
      {"resume of a connected call", [] { return CCAPI_Call_resume(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"RESUME 1/3"}},
      {"end", [] { return CCAPI_Call_endCall(kCall); }, {"ONHOOK 1/3 v2=1"}},
      {"transfer start", [] { return CCAPI_Call_transferStart(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"XFER 1/3"}},
      // The target's session id in decimal; the request goes to the target with this call in it.
      {"transfer complete", [] { return CCAPI_Call_transferComplete(kCall, kOther, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"XFER 1/4 v=3"}},
      {"direct transfer", [] { return CCAPI_Call_directTransfer(kCall, kOther); }, {"XFER 1/4 v=3"}},
      {"direct transfer without target", [] { return CCAPI_Call_directTransfer(kCall, 0); }, {}, {}, -1},
      {"join without target", [] { return CCAPI_Call_joinAcrossLine(kCall, 0); }, {}, {}, -1},
      {"join across lines", [] { return CCAPI_Call_joinAcrossLine(kCall, kOther); }, {"CONF 1/4 v=3"}},
      {"cancel", [] { return CCAPI_Call_cancelTransferOrConferenceFeature(kCall); }, {"CANCEL 1/3"}},
      {"meet-me", [] { return CCAPI_Call_initiateMeetMeConference(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"MEETME_CONF 1/3"}},
      {"conference list", [] { return CCAPI_Call_conferenceList(kCall); }, {"CONFLIST 1/3"}},
      {"remove last participant", [] { return CCAPI_Call_removeLastConfParticipant(kCall); }, {"RMLISTC 1/3"}},
      {"park", [] { return CCAPI_Call_callPark(kCall); }, {"CALL_PARK 1/3"}},
      {"directed park", [] { return CCAPI_Call_directedCallPark(kCall, "4000"); },
       {"BLIND_XFER 1/3 'x-kestrava-serviceuri-dpark-4000'"}},
      {"pickup", [] { return CCAPI_Call_callPickup(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); }, {"CALL_PICKUP 1/3"}},
      {"group pickup", [] { return CCAPI_Call_groupCallPickup(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"GRP_CALL_PICKUP 1/3"}},
      {"other pickup", [] { return CCAPI_Call_otherCallPickup(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"LST_CALL_PICKUP 1/3"}},
      {"barge", [] { return CCAPI_Call_barge(kCall); }, {"BARGE 1/3"}},
      {"conference barge", [] { return CCAPI_Call_conferenceBarge(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {"CBARGE 1/3"}},
      {"record", [] { return CCAPI_Call_startRecord(kCall); }, {"RECORD 1/3"}},
      {"stop recording", [] { return CCAPI_Call_stopRecord(kCall); }, {"STOP_RECORD 1/3"}},
      {"malicious call", [] { return CCAPI_Call_invokeMCID(kCall); }, {"MCID 1/3"}},
      {"callback", [] { return CCAPI_Call_callback(kCall); }, {"CALLBACK 1/3"}},
      {"walk away", [] { return CCAPI_Call_invokeWAMB(kCall); }, {"WAMB 1/3"}},
      {"divert", [] { return CCAPI_Call_immediateDivert(kCall); }, {"IDIVERT 1/3"}},
      {"forward all", [] { return CCAPI_Call_initiateCallForwardAll(kCall); }, {"CFWD_ALL 1/3"}},
      {"renegotiate bandwidth", [] { return CCAPI_Call_renegotiateMediaCapability(kCall, 1, 2); },
       {"UPD_MEDIA_CAP 1/3 v=1 v2=2"}},
      {"renegotiate media", [] { return CCAPI_Call_renegotiateMediaCapability(kCall, 2, 5); },
       {"UPD_MEDIA_CAP 1/3 v=2 v2=-1"}},
      {"renegotiate for no reason", [] { return CCAPI_Call_renegotiateMediaCapability(kCall, 3, 5); }, {}, {}, -1},
      {"video capability", [] { return CCAPI_Call_updateVideoCapability(kCall, CC_SDP_DIRECTION_SENDRECV); },
       {"UPD_SESSION_MEDIA_CAP 1/3 '3'"}},
  });
}

TEST_F(CallRequests, DialPlanRequestsGoToTheDialPlan) {
  // Nothing here may reach the GSM queue, hence the empty first list. KEY_5 arrives as 53, the
  // character code of '5'. The authentication text is split at its blank: "user pass" gives two
  // words, while " pass" gives a null first word and "pass" as the second.
  run({
      {"digit", [] { return CCAPI_Call_sendDigit(kCall, KEY_5); }, {}, {"dp_key 1/3 53"}},
      {"backspace", [] { return CCAPI_Call_backspace(kCall); }, {}, {"dp_key 1/3 90"}},
      {"redial on the call", [] { return CCAPI_Call_redial(kCall, CC_SDP_DIRECTION_NO_PREFERENCE); }, {},
       {"dp_redial 1/3"}},
      {"redial without a line or a last call", [] { return CCAPI_Call_redial(0, CC_SDP_DIRECTION_NO_PREFERENCE); },
       {}, {}},
      {"precedence", [] { return CCAPI_Call_mlppStart(kCall); }, {}, {"dp_mlpp_activate 1/3"}},
      {"precedence level 4", [] { return CCAPI_Call_mlppLevel(kCall, 4); }, {}, {"dp_mlpp_dial 1/3 61"}},
      {"precedence level 5", [] { return CCAPI_Call_mlppLevel(kCall, 5); }, {}, {}, -1},
      {"two words", [] { return CCAPI_Call_mlppAuthInfo(kCall, "user pass"); }, {}, {"dp_auth 1/3 user pass"}},
      {"a blank then a word", [] { return CCAPI_Call_mlppAuthInfo(kCall, " pass"); }, {}, {"dp_auth 1/3 (null) pass"}},
      {"no text", [] { return CCAPI_Call_mlppAuthInfo(kCall, nullptr); }, {}, {"dp_auth 1/3 (null) (null)"}},
  });
}

TEST_F(CallRequests, TheDigitIsNeverLogged) {
  int saved = g_CCAppDebug.load();
  // Debug output has to be on for this test to mean anything. The two positive checks below prove
  // that lines were written; without them, the check for the missing password would also pass on
  // an empty log.
  g_CCAppDebug = 1;
  LogCapture log;
  EXPECT_EQ(CCAPI_Call_sendDigit(kCall, KEY_7), 0);
  EXPECT_EQ(CCAPI_Call_mlppAuthInfo(kCall, "user s3cret"), 0);
  // The task logs on its own thread, so it must finish before the debug flag is put back, or its
  // lines might not be written at all.
  sync();
  g_CCAppDebug = saved;
  EXPECT_TRUE(log.contains("..."));
  EXPECT_TRUE(log.contains("User data: <hidden>"));
  EXPECT_FALSE(log.contains("s3cret"));
}

TEST_F(CallRequests, DialStringsGetTheDefaultDomainUnlessTheyAreNumbers) {
  // Digits with '+', '*' and '#' count as a number and stay as they are. "alice" gains '@' and the
  // domain, "alice@" gains only the domain, and an address that already names a host is left
  // alone.
  sstrncpy(defaultDomain, "example.org", sizeof(defaultDomain));
  const struct {
    const char* text;
    const char* dialled;
    int type;
  } cases[] = {
      {"2001", "2001", CC_DIALED_TYPE_DN},
      {"+31*55#", "+31*55#", CC_DIALED_TYPE_DN},
      {"alice", "alice@example.org", CC_DIALED_TYPE_URI},
      {"alice@", "alice@example.org", CC_DIALED_TYPE_URI},
      {"alice@host.test", "alice@host.test", CC_DIALED_TYPE_URI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(CCAPI_Call_originateCall(kOther, CC_SDP_DIRECTION_NO_PREFERENCE, c.text), 0);
    EXPECT_EQ(sent(), Strings{"DIALSTRING 1/4 '" + std::string(c.dialled) + "' v3=1"});
    // The order is part of the check: the dialled type is recorded first, then the dial plan is
    // initialised for the call, and only then is the string dialled.
    EXPECT_EQ(asked(), (Strings{"dp_dialed_type 1/4 " + std::to_string(c.type), "dp_init 1/4",
                                "dp_dial 1/4 " + std::string(c.dialled)}));
  }
  // With no default domain there is nothing to append, so the name goes out bare and without a
  // trailing '@'.
  defaultDomain[0] = '\0';
  EXPECT_EQ(CCAPI_Call_originateCall(kOther, CC_SDP_DIRECTION_NO_PREFERENCE, "alice"), 0);
  EXPECT_EQ(sent(), Strings{"DIALSTRING 1/4 'alice' v3=1"});
  // Eight bytes hold seven characters and the terminator, so the last two of the nine digits are
  // dropped.
  char buffer[8];
  updateDialString("123456789", buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "1234567") << "cut to the buffer";
}

TEST_F(CallRequests, AUriIsDialledAsItIs) {
  sstrncpy(defaultDomain, "example.org", sizeof(defaultDomain));
  EXPECT_EQ(CCAPI_Call_originateUriCall(kOther, CC_SDP_DIRECTION_NO_PREFERENCE, ""), -1);
  EXPECT_EQ(CCAPI_Call_originateUriCall(kOther, CC_SDP_DIRECTION_NO_PREFERENCE, nullptr), -1);
  // Empty and null text are refused in the call itself with -1, and no message follows.
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(CCAPI_Call_originateUriCall(kOther, CC_SDP_DIRECTION_NO_PREFERENCE, "alice"), 0);
  EXPECT_EQ(sent(), Strings{"DIALSTRING 1/4 'alice' v3=1"});
  EXPECT_EQ(asked(), (Strings{"dp_dialed_type 1/4 3", "dp_init 1/4", "dp_dial 1/4 alice"}));
}

TEST_F(CallRequests, TheWordDialDialsWhatWasCollected) {
  // The word is a command here, not a name: no domain handling and no DIALSTRING. The dial plan
  // gets a null string, which leaves it to use the digits it already holds for the call.
  EXPECT_EQ(CCAPI_Call_originateCall(kCall, CC_SDP_DIRECTION_NO_PREFERENCE, "dial"), 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(asked(), Strings{"dp_dial 1/3 (null)"});
  // No digits: the line only goes off hook.
  EXPECT_EQ(CC_CallFeature_dial(kOther, kNone, "", CC_DIALED_TYPE_NONE), 0);
  EXPECT_EQ(sent(), Strings{"OFFHOOK 1/4"});
}

TEST_F(CallRequests, AbbreviatedDialsResolveOnTheBranchServerOnly) {
  // The per-line settings start at button 1, so an offset of 5 is button 6.
  config_set_string(prot_cfg_block, CFGID_LINE_Name + 5, "Helpdesk");
  int32_t feature = CC_LINE_FEATURE_SPEEDDIAL, index = 7;
  config_set_value(prot_cfg_block, CFGID_LINE_Feat + 5, &feature, sizeof(feature));
  config_set_value(prot_cfg_block, CFGID_LINE_speedDialIndex + 5, &index, sizeof(index));
  config_set_string(prot_cfg_block, CFGID_LINE_speedDialNumber + 5, "1400");
  // The button is configured after the fixture has already gone in service, so a service start is
  // posted again before the speed dial is used.
  ccapp_service_cmd_msg_t start = {1, CMD_INSERVICE, 0, 0};
  post(CCAPP_SERVICE_CMD, start);
  settle();

  // In the fixture's mode the index travels as it is, even though button 6 holds a number for it.
  EXPECT_EQ(CCAPI_Call_abbreviatedDial(kOther, kNone, 7), 0);
  EXPECT_EQ(sent(), Strings{"ABBRDIAL 1/4 v=7"});
  EXPECT_EQ(CCAPI_Call_abbreviatedDial(kCall, kNone, 0), 0);
  EXPECT_EQ(sent(), Strings{"OFFHOOK_ABBRDIAL 1/3"}) << "a call that exists asks for the index";
  // In this mode index 7 is looked up among the speed dial buttons and its number is dialled.
  // gCCApp is a global, so the mode is put back before the test ends.
  gCCApp.mode = CC_MODE_BOCQ;
  EXPECT_EQ(CCAPI_Call_abbreviatedDial(kOther, kNone, 7), 0);
  EXPECT_EQ(sent(), Strings{"DIALSTRING 1/4 '1400' v3=1"});
  EXPECT_EQ(CCAPI_Call_abbreviatedDial(kOther, kNone, 8), 0);
  EXPECT_EQ(sent(), Strings{"ABBRDIAL 1/4 v=8"}) << "no such speed dial: the server resolves it";
  gCCApp.mode = CC_MODE_BRIXA;
}

TEST_F(CallRequests, VoicemailDialsTheLinesMessagesNumber) {
  config_set_string(prot_cfg_block, CFGID_LINE_messagesNumber, "8000");
  EXPECT_EQ(CCAPI_Call_dialVoicemail(kOther), 0);
  // Voicemail is an audio call: the call's video goes off before the number is dialled.
  EXPECT_EQ(sent(), (Strings{"UPD_SESSION_MEDIA_CAP 1/4 '0'", "DIALSTRING 1/4 '8000' v3=1"}));
  EXPECT_EQ(asked(), (Strings{"dp_dialed_type 1/4 1", "dp_init 1/4", "dp_dial 1/4 8000"}));
}

TEST_F(CallRequests, AnsweringAHeldCallResumesIt) {
  post_state(1, 4, HOLD);
  post_state(1, 5, RINGIN);
  settle();
  // The request chosen depends on the state of the session: HOLD gives RESUME, RINGIN gives
  // ANSWER. In both cases the dialled type is recorded as well.
  EXPECT_EQ(CCAPI_Call_answerCall(kOther, kNone), 0);
  EXPECT_EQ(sent(), Strings{"RESUME 1/4"});
  EXPECT_EQ(CCAPI_Call_answerCall((1u << 16) | 5u, kNone), 0);
  EXPECT_EQ(sent(), Strings{"ANSWER 1/5"});
  EXPECT_EQ(asked(), (Strings{"dp_dialed_type 1/4 1", "dp_dialed_type 1/5 1"}));
  // The result is still 0, since the missing session shows only in the empty queue.
  EXPECT_EQ(CCAPI_Call_answerCall((1u << 16) | 9u, kNone), 0);
  EXPECT_TRUE(sent().empty()) << "no session, nothing to answer";
}

TEST_F(CallRequests, ResumingAParkedCallDialsItsSlot) {
  ccapp_session_update_t parked = update(1, 3, CALL_PARKED);
  // The update's text carries the park slot. Resume then dials "5501" on the same call, where a
  // connected call would send RESUME.
  parked.data.text = str("5501");
  post_update(parked);
  settle();
  EXPECT_EQ(CCAPI_Call_resume(kCall, kNone), 0);
  EXPECT_EQ(sent(), Strings{"DIALSTRING 1/3 '5501' v3=1"});
}

TEST_F(CallRequests, AConferenceStartedHereCompletesWithoutATarget) {
  host().feature_allowed = 0;
  EXPECT_EQ(CCAPI_Call_conferenceStart(kCall, kNone), 0);
  // The flag is read without a sync, so conferenceStart must have set it by the time it returns.
  EXPECT_EQ(ccapp_conference_flag(), 1);
  EXPECT_EQ(CCAPI_Call_conferenceComplete(kCall, kOther, kNone), 0);
  EXPECT_EQ(ccapp_conference_flag(), 0);
  // Both requests name call 3 and carry no value. While the flag is set, the target passed to
  // conferenceComplete is ignored; completing also clears the flag, so the same call below
  // addresses kOther instead.
  EXPECT_EQ(sent(), (Strings{"CONF 1/3", "CONF 1/3"}));
  // Without a start here, the target is named.
  EXPECT_EQ(CCAPI_Call_conferenceComplete(kCall, kOther, kNone), 0);
  EXPECT_EQ(sent(), Strings{"CONF 1/4 v=3"});
  // Cancelling clears the flag.
  CCAPI_Call_conferenceStart(kCall, kNone);
  CCAPI_Call_cancelTransferOrConferenceFeature(kCall);
  EXPECT_EQ(ccapp_conference_flag(), 0);
}

TEST_F(CallRequests, TheConferenceFlagClearsWhenItsCallEnds) {
  host().feature_allowed = 0;
  post_state(1, 4, CONNECTED);
  settle();
  EXPECT_EQ(CCAPI_Call_conferenceStart(kCall, kNone), 0);
  // The flag belongs to the call that started the conference, so ending call 4 leaves it set and
  // ending call 3 clears it.
  post_state(1, 4, ONHOOK);  // another call ending changes nothing
  EXPECT_EQ(ccapp_conference_flag(), 1);
  post_state(1, 3, ONHOOK);
  EXPECT_EQ(ccapp_conference_flag(), 0);
  settle();
  // A later conference of another call keeps its target.
  post_state(1, 6, CONNECTED);
  settle();
  // A flag left over from call 3 would make this go out as "CONF 1/6" with the target lost. With
  // the flag cleared, it goes to call 7 and carries 6 as its value.
  EXPECT_EQ(CCAPI_Call_conferenceComplete((1u << 16) | 6u, (1u << 16) | 7u, kNone), 0);
  EXPECT_EQ(sent(), Strings{"CONF 1/7 v=6"});
}

TEST_F(CallRequests, OnTheCallControlServerAConferenceIsBackToBack) {
  // The back-to-back form needs both conditions, the host allowing the feature and the BRIXA mode.
  // The two steps below take away one at a time, and each falls back to plain CONF.
  host().feature_allowed = 1;
  gCCApp.mode = CC_MODE_BRIXA;
  EXPECT_EQ(CCAPI_Call_joinAcrossLine(kCall, kOther), 0);
  EXPECT_EQ(sent(), Strings{"B2BCONF 1/4 v=3"});
  gCCApp.mode = CC_MODE_BOCQ;
  EXPECT_EQ(CCAPI_Call_joinAcrossLine(kCall, kOther), 0);
  EXPECT_EQ(sent(), Strings{"CONF 1/4 v=3"});
  gCCApp.mode = CC_MODE_BRIXA;
  host().feature_allowed = 0;
  EXPECT_EQ(CCAPI_Call_joinAcrossLine(kCall, kOther), 0);
  EXPECT_EQ(sent(), Strings{"CONF 1/4 v=3"});
}

TEST_F(CallRequests, EndingTheConsultationNeedsAConsultationCall) {
  const struct {
    int attribute;
    int result;
  } cases[] = {
      {CC_ATTR_XFR_CONSULT, 0},
      {CC_ATTR_CONF_CONSULT, 0},
      {CC_ATTR_LOCAL_CONF_CONSULT, 0},
      {CC_ATTR_LOCAL_XFER_CONSULT, -1},
      {CC_ATTR_NORMAL, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    // Each round overwrites the attribute of the same session. It must be posted and handled
    // before the request, because the result already depends on it.
    ccapp_session_update_t attr = update(1, 3, CALL_ATTR);
    attr.data.state.attr = c.attribute;
    post_update(attr);
    settle();
    EXPECT_EQ(CCAPI_Call_endConsultativeCall(kCall), c.result);
    // The extra v=1 sets this apart from an ordinary end of call, which sends only v2=1.
    EXPECT_EQ(sent(), c.result == 0 ? Strings{"ONHOOK 1/3 v=1 v2=1"} : Strings{});
  }
  EXPECT_EQ(CCAPI_Call_endConsultativeCall((1u << 16) | 9u), -1) << "no session";
}

TEST_F(CallRequests, BusyLampPickupDialsTheServiceAddress) {
  EXPECT_EQ(CCAPI_Call_blfCallPickup(kOther, kNone, "1400"), 0);
  EXPECT_EQ(sent(), Strings{"DIALSTRING 1/4 'x-kestrava-serviceuri-blfpickup-1400' v3=1"});
  // No dialled type is recorded on this path, unlike a dial string from originateCall.
  EXPECT_EQ(asked(), (Strings{"dp_init 1/4", "dp_dial 1/4 x-kestrava-serviceuri-blfpickup-1400"}));
  // The asking call's line is busy: the call ends here and the user is told.
  neighbours().line_available = false;
  // The result is still 0, because the busy line is found only when the task handles the request.
  // Call 3 had a session, and the missing call info below shows that it was removed without any
  // message to the call machines.
  EXPECT_EQ(CCAPI_Call_blfCallPickup(kCall, kNone, "1400"), 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(asked(), Strings{"notify 198"});
  EXPECT_EQ(CCAPI_Call_getCallInfo(kCall), nullptr);
}

TEST_F(CallRequests, IntercomNeedsALineWithAnIntercomCode) {
  configure_line(2, CC_LINE_FEATURE_ICOMM, "1501");
  config_set_string(prot_cfg_block, CFGID_LINE_speedDialNumber + 1, "1502");
  ccapp_service_cmd_msg_t start = {1, CMD_INSERVICE, 0, 0};
  post(CCAPP_SERVICE_CMD, start);
  settle();
  EXPECT_EQ(CCAPI_Call_intercom((2u << 16) | 8u), 0);
  EXPECT_EQ(sent(), Strings{"INTERCOM 2/8 '1502'"});
  // The number is stored in the dial plan, not dialled through it (dp_store, not dp_dial), and the
  // next call's video is set to 0 first.
  EXPECT_EQ(asked(), (Strings{"next_video 0", "dp_init 2/8", "dp_store 2/8 1502"}));
  EXPECT_EQ(CCAPI_Call_intercom(8u), -1) << "line 0";
  EXPECT_EQ(CCAPI_Call_intercom((30u << 16) | 8u), -1) << "no such line";
  EXPECT_TRUE(sent().empty());
}

TEST_F(CallRequests, MuteFlagsAreStoredInTheLiveCall) {
  EXPECT_EQ(CCAPI_Call_storeAudioMute(kCall, TRUE), 0);
  EXPECT_EQ(CCAPI_Call_storeVideoMute(kCall, TRUE), 0);
  // The info is fetched straight after the two stores, so both flags must already be visible. What
  // getCallInfo returns has to be given back with releaseCallInfo.
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kCall);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(CCAPI_CallInfo_isAudioMuted(info));
  EXPECT_TRUE(CCAPI_CallInfo_isVideoMuted(info));
  CCAPI_Call_releaseCallInfo(info);
  // Only the video mute is passed on to a neighbour, with the call id and the new setting. The
  // audio mute is just stored.
  EXPECT_EQ(asked(), Strings{"video_mute 3 1"});
  EXPECT_EQ(CCAPI_Call_storeVideoMute((1u << 16) | 9u, TRUE), 0);
  EXPECT_TRUE(asked().empty()) << "no session, nothing stored";
}

TEST_F(CallRequests, CallHandlesNameALineAndACallId) {
  EXPECT_EQ(CCAPI_Call_getLine(0), 0);
  EXPECT_EQ(CCAPI_Call_getLine(0x00030007), 3);
  EXPECT_EQ(cc_createCallHandle(0x1001, 7), 0x00010007u) << "the line is cut to 12 bits";
  // New call ids count up from 21 in each test, so the second call created here gets 22. Handle 0
  // is the answer when no call could be made.
  EXPECT_EQ(CCAPI_Device_CreateCall(), (1u << 16) | 21u);
  EXPECT_EQ(CCAPI_Line_CreateCall(2), (2u << 16) | 22u);
  LogCapture log;
  EXPECT_EQ(CCAPI_Line_CreateCall(5), 0u) << "an empty button";
  EXPECT_TRUE(log.contains("This API is for DN or ICOMM lines only."));
  // With no line available, the caller gets 0 and the user is notified as well, whereas the empty
  // button above only leaves a log line.
  neighbours().available_line = 0;
  EXPECT_EQ(CCAPI_Device_CreateCall(), 0u);
  EXPECT_EQ(asked(), Strings{"notify 149"});
}

TEST_F(CallRequests, NoCallIsCreatedOutOfService) {
  // The state is set directly, without a service stop, so only the check in CC_createCall is
  // exercised. It is put back before TearDown unloads the task.
  gCCApp.state = CCAPP_STATE_NOT_STARTED;
  LogCapture log;
  EXPECT_EQ(CC_createCall(0), 0u);
  EXPECT_TRUE(log.contains("CC not in service"));
  gCCApp.state = CCAPP_STATE_INSERVICE;
}

// ---- requests as the task receives them ----

class Invocations : public Features {
 protected:
  // Posts the record the API would post, so a test can send combinations of its own. Call id 0
  // leaves the task to pick a new call. A null text stays null, while "" becomes the empty string.
  // The video field doubles as a plain number for features that need one, such as the bandwidth
  // update.
  void invoke(uint16_t line, uint16_t call_id, uint32_t feature, const char* data = nullptr,
              uint32_t video = CC_SDP_DIRECTION_NO_PREFERENCE, uint32_t dialed = 0, int32_t parameter = 0, const char* data2 = nullptr) {
    ccapp_invoke_feature_msg_t msg = {};
    msg.session_id = createSessionId(line, call_id);
    msg.featureid = feature;
    msg.data = data ? str(data) : nullptr;
    msg.data2 = data2 ? str(data2) : nullptr;
    msg.video_pref = video;
    msg.dialed_type = dialed;
    msg.parameter = parameter;
    post(CCAPP_INVOKE_FEATURE, msg);
  }
  // Provider features are plain numbers, and their argument travels in the video preference field,
  // hence the cast. The call id is 0, so features that need a call get a new one.
  void provider(uint16_t line, uint32_t feature, int32_t data, int32_t parameter = 0) {
    ccapp_invoke_feature_msg_t msg = {};
    msg.session_id = createSessionId(line, 0);
    msg.featureid = feature;
    msg.video_pref = static_cast<uint32_t>(data);
    msg.parameter = parameter;
    post(CCAPP_INVOKEPROVIDER_FEATURE, msg);
  }
};

TEST_F(Invocations, OffHookWithAVideoPreferenceSetsTheNextCallsFirst) {
  invoke(1, 0, CC_FEATURE_OFFHOOK, nullptr, CC_SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(sent(), Strings{"OFFHOOK 1/21"});
  EXPECT_EQ(asked(), Strings{"next_video 3"});
  // This second request names no video preference, so next_video is not expected again. The
  // refused call still gives the host one state event, and the queue stays empty.
  neighbours().line_available = false;
  invoke(1, 0, CC_FEATURE_OFFHOOK);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(asked(), Strings{"notify 149"});
  EXPECT_EQ(host().event_ids(HostEvent::kCall), (std::vector<int>{CCAPI_CALL_EV_STATE}));
}

TEST_F(Invocations, PrivacyTakesItsTwoWordsExactly) {
  invoke(1, 3, CC_FEATURE_PRIVACY, "PRIVACY_ON");
  invoke(1, 3, CC_FEATURE_PRIVACY, "PRIVACY_OFF");
  invoke(1, 3, CC_FEATURE_PRIVACY, "privacy_on");
  // Three requests give two messages, as the lower-case word is ignored. On is the zero value and
  // so prints no v=, off is v=1, and both are addressed to 0/0 although they were asked on call 3.
  EXPECT_EQ(sent(), (Strings{"PRIVACY 0/0", "PRIVACY 0/0 v=1"}));
}

TEST_F(Invocations, ServiceFeaturesGoOutAsApplicationFeatures) {
  invoke(1, 3, CC_FEATURE_SETWATCH);
  invoke(1, 3, CC_FEATURE_INTERCEPT);
  // Both features go out as the same request and differ only in the value, 35 for SETWATCH and 39
  // for INTERCEPT.
  EXPECT_EQ(sent(), (Strings{"APP_GENERIC 1/3 v=35", "APP_GENERIC 1/3 v=39"}));
}

TEST_F(Invocations, OnHookOfAllCallsAndDefaultsOfLineAndCall) {
  invoke(0, 0, CC_FEATURE_ONHOOK, "activecalls");
  invoke(1, 3, CC_FEATURE_END_CALL, "ACTIVECALLS");
  invoke(1, 3, CC_FEATURE_END_CALL, "activecalls");
  EXPECT_EQ(sent(), (Strings{"ONHOOK 1/21 v=1 v2=1", "ONHOOK 1/3 v=1 v2=1", "END_CALL 1/3"}));
}

TEST_F(Invocations, ForwardingAllGoesToTheLineOrTheBranchServer) {
  invoke(0, 0, CC_FEATURE_CFWD_ALL);
  // invoke() returns only after the task has handled the request, so this switch affects just the
  // second one even though both are read at the end.
  gCCApp.mode = CC_MODE_BOCQ;
  invoke(1, 3, CC_FEATURE_CFWD_ALL);
  gCCApp.mode = CC_MODE_BRIXA;
  EXPECT_EQ(sent(), (Strings{"CFWD_ALL 1/21", "NONBRIXA_CFWD_ALL 1/3"}));
}

TEST_F(Invocations, RecordingShowsThatTheCallIsAlreadyRecorded) {
  ccapp_session_update_t record = update(1, 3, CALL_RECORDING_STATE);
  record.data.record.recording = 1;
  post_update(record);
  settle();
  invoke(1, 3, CC_FEATURE_RECORD);
  EXPECT_TRUE(sent().empty());
  // No second RECORD goes out; the user sees a status on the call instead.
  EXPECT_EQ(asked(), Strings{"call_status 1/3 \\x1e)"});
  invoke(1, 9, CC_FEATURE_RECORD);
  EXPECT_TRUE(sent().empty()) << "no session";
}

TEST_F(Invocations, MediaUpdatesWaitOutPreservation) {
  gCCApp.inPreservation = true;
  invoke(1, 3, CC_FEATURE_UPD_MEDIA_BANDWIDTH, nullptr, 2, 0, 384);
  invoke(1, 3, CC_FEATURE_GENERAL_UPD_MEDIA_CAP, nullptr, 2, 0, 1);
  // Requests made during preservation are dropped, not kept: once the flag is cleared, only the
  // third one appears.
  EXPECT_TRUE(sent().empty());
  gCCApp.inPreservation = false;
  invoke(1, 3, CC_FEATURE_UPD_MEDIA_BANDWIDTH, nullptr, 2, 0, 384);
  // The bandwidth update becomes reason 1, with the number from the video field as v2 and the
  // parameter as v3.
  EXPECT_EQ(sent(), Strings{"UPD_MEDIA_CAP 1/3 v=1 v2=2 v3=384"});
}

TEST_F(Invocations, MessagesWithoutANumberDoNothing) {
  invoke(0, 0, CC_FEATURE_MESSAGES, "");
  EXPECT_TRUE(sent().empty());
  neighbours().line_available = false;
  invoke(0, 0, CC_FEATURE_MESSAGES, "8000");
  // The list covers both requests, so the empty number gave no notice either; the one notice comes
  // from the line that is not available.
  EXPECT_EQ(asked(), Strings{"notify 149"});
}

TEST_F(Invocations, DialStringsUpToTheirParameters) {
  invoke(1, 4, CC_FEATURE_DIALSTR, "2001;user=phone");
  invoke(1, 4, CC_FEATURE_DIALSTR, "alice;x=1@host.test;y=2");
  // In the first string the ';' ends the number. In the second, the first ';' stands before the
  // '@' and belongs to the address, so the cut falls at ";y=2".
  EXPECT_EQ(sent(), (Strings{"DIALSTRING 1/4 '2001' v3=1", "DIALSTRING 1/4 'alice;x=1@host.test' v3=1"}));
}

TEST_F(Invocations, ProviderFeatures) {
  provider(0, 1, 0);
  gCCApp.mode = CC_MODE_BOCQ;
  provider(1, 1, 0);
  gCCApp.mode = CC_MODE_BRIXA;
  provider(0, 5, 0);
  provider(0, 5, 1);
  provider(0, 5, 2);
  provider(0, 6, 0);
  // Six requests give five messages: feature 5 maps 0 to v=1 and 1 to no value, and ignores 2. The
  // two forwarding requests each take a new call id, 21 and 22.
  EXPECT_EQ(sent(), (Strings{"CFWD_ALL 1/21", "NONBRIXA_CFWD_ALL 1/22", "PRIVACY 0/0 v=1", "PRIVACY 0/0",
                             "HLOG 0/0"}));
  provider(0, 4, 0);
  // The argument 0x101 reaches the neighbour as 1.
  provider(0, 16, 0x101);
  provider(0, 17, 1);
  provider(0, 20, 1);
  provider(0, 21, 0);
  provider(0, 25, 1, 2);
  provider(0, 26, 2);
  provider(0, 26, 5);
  provider(0, 99, 1);
  // Feature 26 accepts 2 but not 5, and the unknown feature 99 is ignored, so nine requests leave
  // seven entries. The list is read here for the first time, so it also shows that the requests
  // above asked the neighbours for nothing.
  EXPECT_EQ(asked(), (Strings{"dnd_toggle", "video_cap 1", "video_txcap 1", "native_video 1", "secure_video 0",
                              "presentation 1 2", "default_video 2"}));
  EXPECT_TRUE(sent().empty());
}

TEST_F(Invocations, NoLineForANewCallTellsTheUser) {
  // This is the case where no line can be found at all; line_available = false in other tests
  // means that a given line is busy. Both end in notice 149.
  neighbours().available_line = 0;
  LogCapture log;
  invoke(0, 0, CC_FEATURE_DIALSTR, "2001");
  provider(0, 1, 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(asked(), (Strings{"notify 149", "notify 149"}));
  EXPECT_TRUE(log.contains("Status 1169")) << "the phrase is logged as a status";
}

// These helpers need no task or queue, so the tests run without the fixture.
TEST(FeatureHelpers, DigitsStopAtTheFirstParameterOutsideTheAddress) {
  const struct {
    const char* text;
    const char* digits;
  } cases[] = {
      {"2001", "2001"},
      {"2001;user=phone", "2001"},
      {"alice;x=1@host.test;y=2", "alice;x=1@host.test"},
      {"alice;x=1@host.test", "alice;x=1@host.test"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    char out[64];
    getDigits(c.text, out, sizeof(out));
    EXPECT_STREQ(out, c.digits) << (c.text ? c.text : "(null)");
  }
  // Four bytes leave room for three digits and the terminator.
  char small[4];
  getDigits("123456", small, sizeof(small));
  EXPECT_STREQ(small, "123");
}

TEST(FeatureHelpers, VideoPreferenceAndAbbreviatedNumberTexts) {
  EXPECT_EQ(getVideoPref("video=sendrecv"), CC_SDP_DIRECTION_SENDRECV);
  // The setting is found anywhere in the text, not just at its start, and text without it means no
  // preference.
  EXPECT_EQ(getVideoPref("x video=recvonly"), CC_SDP_DIRECTION_RECVONLY);
  EXPECT_EQ(getVideoPref("video=none"), CC_SDP_DIRECTION_INACTIVE);
  EXPECT_EQ(getVideoPref("audio"), CC_SDP_DIRECTION_NO_PREFERENCE);
  EXPECT_EQ(getVideoPref(nullptr), CC_SDP_DIRECTION_NO_PREFERENCE);
  char out[16];
  getAbbrdialNumber("dial [12] now", out, sizeof(out));
  EXPECT_STREQ(out, "12");
  // Both brackets are present but in the wrong order, which has to give an empty string and not a
  // wrong range.
  getAbbrdialNumber("]12[", out, sizeof(out));
  EXPECT_STREQ(out, "");
  EXPECT_STREQ(group_cc_feature_t_conversion(-1), "MIN");
  // The names run from -1 (MIN) to 102 (MAX); the first number past the end gives UNKNOWN.
  EXPECT_STREQ(group_cc_feature_t_conversion(102), "MAX");
  EXPECT_STREQ(group_cc_feature_t_conversion(103), "UNKNOWN");
  EXPECT_STREQ(cc_sis_feature_id_conversion(3), "ABBR_DIAL");
}

TEST_F(Invocations, PickupNumbersAreTheHostsPickupPhrases) {
  EXPECT_TRUE(ccappCldNumIsPickupString("Pickup"));
  EXPECT_TRUE(ccappCldNumIsPickupString("Group PickUp"));
  EXPECT_TRUE(ccappCldNumIsPickupString("x-kestrava-serviceuri-blfpickup-1400"));
  EXPECT_FALSE(ccappCldNumIsPickupString("2001"));
  // A null number is allowed and is simply not a pickup.
  EXPECT_FALSE(ccappCldNumIsPickupString(nullptr));
}

}  // namespace
}  // namespace ccapptest
