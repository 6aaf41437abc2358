// Call sessions: creation, each kind of session update with the call events it raises, the
// strings the messages carry, and the end of a session.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"

namespace ccapptest {
namespace {

using Sessions = CcappTest;
constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;
constexpr cc_call_handle_t kHandle = (1u << 16) | 3u;

// Returns a copy taken under the session lock, so the tests can compare fields without holding it.
// A missing session gives a record of zeros, so a check that expects zero does not prove that the
// session exists; session_exists() is there for that.
ccapp_session_record_t read_record() {
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  ccapp_session_record_t* record = findhash(createSessionId(kLine, kCall));
  if (!record) return ccapp_session_record_t{};
  return *record;
}

// Only the answer leaves the lock, never the pointer, because the record can go away once the lock
// is released.
bool session_exists() {
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  return findhash(createSessionId(kLine, kCall)) != nullptr;
}

// One update sent to a fresh connected call, with what the host must see and what the record must
// hold afterwards.
struct UpdateCase {
  const char* name;
  int kind;
  // Null when the kind says everything and the message needs no data.
  std::function<void(ccapp_session_update_t&)> fill;
  // Compared as a whole, so an extra event or another order fails too. An empty list means the
  // update must be silent, not that its events are ignored.
  std::vector<int> events;  // call events raised, in order
  std::function<void(const ccapp_session_record_t&)> check;
};

// Each case opens a session of its own and ends it, so no case sees what another left behind. The
// "unchanged" cases depend on that: a new session already has a video direction of 0 and a silent
// ringer, so sending those values again raises nothing.
TEST_F(Sessions, EachUpdateOfAConnectedCallChangesItsRecordAndRaisesItsEvent) {
  const std::vector<UpdateCase> cases = {
      {"attribute", CALL_ATTR, [](auto& m) { m.data.state.attr = CC_ATTR_XFR_CONSULT; }, {CCAPI_CALL_EV_ATTR},
       [](auto& r) { EXPECT_EQ(r.attr, CC_ATTR_XFR_CONSULT); }},
      {"security", CALL_SECURITY, [](auto& m) { m.data.value = CC_SECURITY_ENCRYPTED; }, {CCAPI_CALL_EV_SECURITY},
       [](auto& r) { EXPECT_EQ(r.security, CC_SECURITY_ENCRYPTED); }},
      {"log disposition", CALL_LOGDISP, [](auto& m) { m.data.value = CC_LOGD_SENT; }, {},
       [](auto& r) { EXPECT_EQ(r.call_log.logDisposition, CC_LOGD_SENT); }},
      {"placed info", CALL_PLACED_INFO,
       [](auto& m) {
         m.data.placed.called_number = str("2002");
         m.data.placed.called_name = str("Second");
         m.data.placed.called_uri = str("sip:2002@pbx");
       },
       {},
       [](auto& r) {
         EXPECT_STREQ(r.plcd_number, "2002");
         EXPECT_STREQ(r.plcd_name, "Second");
         // The party that was called also becomes the remote party of the call log, so one update
         // has to fill both places.
         EXPECT_STREQ(r.call_log.remotePartyNumber[0], "2002");
       }},
      {"status", CALL_STATUS,
       [](auto& m) {
         m.data.status.text = str("Ringing");
         m.data.status.timeout = 10;
         m.data.status.priority = 3;
       },
       {CCAPI_CALL_EV_STATUS},
       [](auto& r) {
         EXPECT_STREQ(r.status, "Ringing");
         EXPECT_EQ(r.status_timeout, 10);
         EXPECT_EQ(r.status_priority, 3);
       }},
      {"status ???", CALL_STATUS, [](auto& m) { m.data.status.text = str("???unknown"); }, {},
       [](auto& r) { EXPECT_STREQ(r.status, ""); }},
      {"delete last digit", CALL_DELETE_LAST_DIGIT, nullptr, {CCAPI_CALL_EV_LAST_DIGIT_DELETED}, nullptr},
      {"backspace on", CALL_ENABLE_BKSP, [](auto& m) { m.data.enable = 1; }, {CCAPI_CALL_EV_CAPABILITY},
       [](auto& r) { EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_BACKSPACE], 1); }},
      {"no features when connected", CALL_SELECT_FEATURE_SET,
       [](auto& m) { m.data.feature_set.set_name = str("CONNECTEDNOFEAT"); },
       {CCAPI_CALL_EV_CAPABILITY},
       [](auto& r) {
         EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_HOLD], 0);
         EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_TRANSFER], 0);
         EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_CONFERENCE], 0);
         // Ending the call stays possible even when the set takes away hold, transfer and
         // conference.
         EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_ENDCALL], 1);
       }},
      {"soft key 14 drops conference", CALL_SELECT_FEATURE_SET,
       [](auto& m) {
         m.data.feature_set.set_name = str("CONNECTED");
         m.data.feature_set.keys[0] = 14;
       },
       {CCAPI_CALL_EV_CAPABILITY},
       [](auto& r) {
         // The set is the ordinary CONNECTED one, so the missing conference comes from the key
         // alone. Hold is checked to show that the rest of the set is left as it was.
         EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_CONFERENCE], 0);
         EXPECT_EQ(r.allowed_features[CCAPI_CALL_CAP_HOLD], 1);
       }},
      {"selected", CALL_SELECTED, [](auto& m) { m.data.value = 1; }, {CCAPI_CALL_EV_SELECT},
       [](auto& r) { EXPECT_EQ(r.isSelected, 1); }},
      {"preservation", CALL_PRESERVATION_ACTIVE, nullptr, {CCAPI_CALL_EV_PRESERVATION},
       [](auto& r) { EXPECT_EQ(r.state, PRESERVATION); }},
      {"global call id", CALL_GCID, [](auto& m) { sstrncpy(m.data.gcid, "GCID-42", sizeof(m.data.gcid)); },
       {CCAPI_CALL_EV_GCID}, [](auto& r) { EXPECT_STREQ(r.gci, "GCID-42"); }},
      {"parked", CALL_PARKED, [](auto& m) { m.data.text = str("7001"); }, {CCAPI_CALL_EV_STATE},
       [](auto& r) {
         // Parking has no event of its own: it is a change of state, and the slot is kept beside
         // it in the record.
         EXPECT_EQ(r.state, PARKED);
         EXPECT_STREQ(r.park_slot, "7001");
       }},
      {"feature cancel", CALL_FEATURE_CANCEL, nullptr, {CCAPI_CALL_EV_XFR_OR_CNF_CANCELLED}, nullptr},
      {"video available", VIDEO_AVAIL, [](auto& m) { m.data.value = CC_SDP_DIRECTION_SENDRECV; },
       {CCAPI_CALL_EV_VIDEO_AVAIL}, [](auto& r) { EXPECT_EQ(r.vid_dir, CC_SDP_DIRECTION_SENDRECV); }},
      {"video unchanged", VIDEO_AVAIL, [](auto& m) { m.data.value = 0; }, {}, nullptr},
      {"receivable INFO list", CALL_RECV_INFO_LIST, [](auto& m) { m.data.text = str("conference"); }, {}, nullptr},
      {"video offered", VIDEO_OFFERED, [](auto& m) { m.data.value = 1; }, {CCAPI_CALL_EV_VIDEO_OFFERED},
       [](auto& r) { EXPECT_EQ(r.vid_offer, 1); }},
      {"ringer", RINGER_STATE,
       [](auto& m) {
         m.data.ringer.start = 1;
         m.data.ringer.mode = 2;
       },
       {CCAPI_CALL_EV_RINGER_STATE},
       [](auto& r) {
         EXPECT_EQ(r.ringer_start, 1);
         EXPECT_EQ(r.ringer_mode, 2);
       }},
      {"ringer unchanged", RINGER_STATE, [](auto& m) { m.data.ringer.start = 0; }, {}, nullptr},
      {"interface update begins", MEDIA_INTERFACE_UPDATE_BEGIN, nullptr,
       {CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_BEGIN}, nullptr},
      {"interface update done", MEDIA_INTERFACE_UPDATE_SUCCESSFUL, nullptr,
       {CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_SUCCESSFUL}, nullptr},
      {"interface update failed", MEDIA_INTERFACE_UPDATE_FAIL, nullptr, {CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_FAIL},
       nullptr},
      {"authorisation challenge", CALL_AUTH_CHALLENGE, [](auto& m) { m.data.status.text = strlib_empty(); },
       {CCAPI_CALL_EV_MLPP_AUTH_CHALLENGE}, nullptr},
      {"inter-digit time-out", CALL_INTER_DIGIT_TIMEOUT, nullptr, {CCAPI_CALL_EV_INTERDIGIT_TIMEOUT}, nullptr},
      {"call reference", CALL_CALLREF, [](auto& m) { m.data.value = 0x5150; }, {},
       [](auto& r) { EXPECT_EQ(r.callref, 0x5150u); }},
      {"new call (existing)", CALL_NEWCALL,
       [](auto& m) {
         m.data.state.state = CONNECTED;
         m.data.state.attr = CC_ATTR_CONF_CONSULT;
         m.data.state.inst = 4;
         m.data.state.line = 1;
       },
       {},
       [](auto& r) {
         // For a session that exists, CALL_NEWCALL updates the attribute and the instance without
         // any event. The same kind creates the session when there is none.
         EXPECT_EQ(r.attr, CC_ATTR_CONF_CONSULT);
         EXPECT_EQ(r.inst, 4);
       }},
      {"created (only for new sessions)", CALL_SESSION_CREATED, nullptr, {}, nullptr},
      {"unknown kind 19", 19, nullptr, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opens the session before anything is measured, so its own events and memory belong to the
    // starting point and not to the update.
    post_state(kLine, kCall, CONNECTED);
    auto before = host().events(HostEvent::kCall).size();
    zpr_mem_stats_t memory_before;
    // Taken before fill runs, so the strings made for the message are counted if they are not
    // given back.
    zpr_get_memory_stats(&memory_before);
    ccapp_session_update_t msg = update(kLine, kCall, c.kind);
    // Calling an empty std::function throws, so cases without data have to be skipped here, and
    // those without a check below.
    if (c.fill) c.fill(msg);
    post_update(msg);
    std::vector<int> raised;
    auto all = host().events(HostEvent::kCall);
    // Only events after the starting count belong to the update; those from opening the session
    // come before it.
    for (size_t i = before; i < all.size(); ++i) raised.push_back(all[i].event);
    EXPECT_EQ(raised, c.events);
    // Has to happen before the call goes on hook, as the record is gone after that and
    // read_record() would return zeros.
    if (c.check) c.check(read_record());
    // The session ends: every string the updates left in it goes back.
    post_state(kLine, kCall, ONHOOK);
    EXPECT_FALSE(session_exists());
    zpr_mem_stats_t memory_after;
    zpr_get_memory_stats(&memory_after);
    // At most, and not equal: the first sample was taken with the session open, so ending it may
    // also give back what it held then. A higher count means that a string was kept.
    EXPECT_LE(memory_after.in_use_count, memory_before.in_use_count);
    host().reset();
  }
}

// The message carries no state, yet the record must end up as a ringing call that can be answered.
// The event list is compared as a whole, so a second event besides CCAPI_CALL_EV_CREATED would
// fail.
TEST_F(Sessions, TheFirstUpdateOfACallCreatesItsSession) {
  // CALL_INFORMATION: ringing, full privacy, only CREATED.
  ccapp_session_update_t info = update(kLine, kCall, CALL_INFORMATION);
  info.data.info.calling_name = str("Caller");
  info.data.info.calling_number = str("2002");
  info.data.info.call_type = CC_CALL_TYPE_INCOMING;
  post_update(info);
  auto record = read_record();
  EXPECT_EQ(record.state, RINGIN);
  EXPECT_EQ(record.privacy, CC_UI_PRIVACY_FULL);
  EXPECT_STREQ(record.clg_number, "2002");
  EXPECT_EQ(record.allowed_features[CCAPI_CALL_CAP_ANSWER], 1);
  EXPECT_EQ(host().event_ids(HostEvent::kCall), std::vector<int>{CCAPI_CALL_EV_CREATED});
}

// ONHOOK is the exception among states: it would create a session just to end it, so it is turned
// away with a log line. Updates of the other kinds tried here find no session and leave nothing
// behind, neither a record nor an event.
TEST_F(Sessions, OnlyStateNewCallAndInformationCreateASession) {
  LogCapture log;
  // The log lines checked below need this switch. It is global, so it is put back to 0 after the
  // last update.
  g_CCAppDebug = 1;
  post_state(kLine, kCall, ONHOOK);
  EXPECT_TRUE(log.contains("as state is ONHOOK"));
  for (int kind : {CALL_ATTR, CALL_STATUS, CALL_GCID, CALL_DELETE_LAST_DIGIT}) {
    ccapp_session_update_t msg = update(kLine, kCall, kind);
    if (kind == CALL_STATUS) msg.data.status.text = str("text");
    post_update(msg);
  }
  g_CCAppDebug = 0;
  EXPECT_FALSE(session_exists());
  EXPECT_TRUE(host().events().empty());
  // An update that finds no session is still logged, with the name and number of its kind.
  EXPECT_TRUE(log.contains("CALL_DELETE_LAST_DIGIT: event 11"));
}

TEST_F(Sessions, AnIntercomCallOffersOnlyEndCall) {
  ccapp_session_update_t msg = update(kLine, kCall, CALL_NEWCALL);
  msg.data.state.state = OFFHOOK;
  msg.data.state.attr = CC_ATTR_ICOM;
  msg.data.state.line = kLine;
  post_update(msg);
  auto record = read_record();
  // Walks through the whole range of capabilities, so one added later is covered too and must be
  // off for intercom calls. The index is printed on failure to show which one was wrong.
  for (int cap = 0; cap < CCAPI_CALL_CAP_MAX; ++cap) {
    EXPECT_EQ(record.allowed_features[cap], cap == CCAPI_CALL_CAP_ENDCALL ? 1 : 0) << cap;
  }
}

TEST_F(Sessions, StateChangesFollowTheCallsMeaning) {
  // The remote state has to come first: it is what turns the HOLD that follows into REMHOLD. The
  // same HOLD on a local call is not covered here.
  post_state(kLine, kCall, REMINUSE);
  post_state(kLine, kCall, HOLD);
  EXPECT_EQ(read_record().state, REMHOLD) << "a shared-line call held elsewhere stays remote";
  // The state stays CONNECTED in both requests and only the cause differs. CC_CAUSE_CMC_REQUEST
  // sets the dial mode to 2 and CC_CAUSE_FAC_REQUEST sets it to 1.
  post_state(kLine, kCall, CONNECTED, CC_CAUSE_CMC_REQUEST);
  EXPECT_EQ(read_record().fac_cmc_dial_mode, 2);
  post_state(kLine, kCall, CONNECTED, CC_CAUSE_FAC_REQUEST);
  EXPECT_EQ(read_record().fac_cmc_dial_mode, 1);
  auto ids = host().event_ids(HostEvent::kCall);
  // Four updates, four events: the size is asserted first because positions 2 and 3, which belong
  // to the two code requests, are read next.
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[2], CCAPI_CALL_EV_FAC_CMC_REQ);
  EXPECT_EQ(ids[3], CCAPI_CALL_EV_FAC_CMC_REQ);
}

TEST_F(Sessions, ARingingCallAnsweredElsewhereStopsRinging) {
  ccapp_session_update_t ring = update(kLine, kCall, CALL_STATE);
  ring.data.state.state = RINGIN;
  post_update(ring);
  ccapp_session_update_t ringer = update(kLine, kCall, RINGER_STATE);
  // The ringer has to be running, since stopping one that is silent is no change and raises no
  // event.
  ringer.data.ringer.start = 1;
  post_update(ringer);
  host().reset();
  post_state(kLine, kCall, REMINUSE);
  // The order matters: the host hears that the ringer stopped before it hears of the new state.
  // One state update causes both, without a RINGER_STATE message being sent.
  EXPECT_EQ(host().event_ids(HostEvent::kCall),
            (std::vector<int>{CCAPI_CALL_EV_RINGER_STATE, CCAPI_CALL_EV_STATE}));
  EXPECT_EQ(read_record().ringer_start, 0);
}

// The comparison ignores case. The first identifier is new and raises an event, the second differs
// only in case and does not, and the third ends in 2 and does, which makes two events for three
// updates.
TEST_F(Sessions, AGlobalCallIdRepeatedInAnotherCaseRaisesNothing) {
  post_state(kLine, kCall, CONNECTED);
  for (const char* gcid : {"abc-Def-1", "ABC-DEF-1", "abc-def-2"}) {
    ccapp_session_update_t msg = update(kLine, kCall, CALL_GCID);
    sstrncpy(msg.data.gcid, gcid, sizeof(msg.data.gcid));
    post_update(msg);
  }
  auto ids = host().event_ids(HostEvent::kCall);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), CCAPI_CALL_EV_GCID), 2);
  EXPECT_STREQ(read_record().gci, "abc-def-2");
}

// One start is not enough to be shown. Following the four updates, the number of recordings
// running goes 1, 2, 1, 0, and an event is raised just where it passes between 1 and 2, in either
// direction.
TEST_F(Sessions, RecordingStartStartStopStopRaisesTheSecondStartAndTheFirstStop) {
  post_state(kLine, kCall, CONNECTED);
  host().reset();
  std::vector<bool> raised;
  for (uint8_t started : {1, 1, 0, 0}) {
    // Counted anew for each update, so that each entry of the result speaks for one message only.
    auto before = host().events().size();
    ccapp_session_update_t msg = update(kLine, kCall, CALL_RECORDING_STATE);
    msg.data.record.recording = started;
    post_update(msg);
    raised.push_back(host().events().size() > before);
  }
  EXPECT_EQ(raised, (std::vector<bool>{false, true, true, false}));
}

TEST_F(Sessions, RecordingStartedByAnotherInvokerIsNotShown) {
  post_state(kLine, kCall, CONNECTED);
  host().reset();
  // Two starts are needed to prove anything: a single one is silent for the usual invoker as well,
  // while the second would raise an event.
  for (uint8_t started : {1, 1}) {
    ccapp_session_update_t msg = update(kLine, kCall, CALL_RECORDING_STATE);
    msg.data.record.recording = started;
    msg.data.record.invoker = 2;
    post_update(msg);
  }
  EXPECT_TRUE(host().events().empty());
}

// The updates are silent but not without effect. Privacy is still 0 after all three, and it is the
// later state change that sets it, so the host gets the hidden party along with a state and not
// from the information itself.
TEST_F(Sessions, CallInformationOfAServiceNumberIsNotShown) {
  post_state(kLine, kCall, OFFHOOK);
  host().reset();
  // The pickup number comes last, and the state change at the end of the test follows it. Moving
  // another number to the end would change what that part tests.
  for (const char* number : {"Pickup", "x-kestrava-serviceuri-meetme", "x-kestrava-serviceuri-blfpickup-2003"}) {
    ccapp_session_update_t info = update(kLine, kCall, CALL_INFORMATION);
    info.data.info.called_number = str(number);
    post_update(info);
  }
  EXPECT_TRUE(host().events().empty());
  EXPECT_EQ(read_record().privacy, 0);
  // A state change on a call to a pickup service hides its party.
  post_state(kLine, kCall, PROCEED);
  EXPECT_EQ(read_record().privacy, CC_UI_PRIVACY_FULL);
}

// The event is raised before the record is removed, so it can still carry the state and the cause
// of the end. Removing first would leave nothing to fill it from.
TEST_F(Sessions, TheFinalStateIsSeenWhileTheRecordStillExists) {
  post_state(kLine, kCall, CONNECTED);
  host().reset();
  post_state(kLine, kCall, ONHOOK, CC_CAUSE_NORMAL);
  auto calls = host().events(HostEvent::kCall);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, CCAPI_CALL_EV_STATE);
  EXPECT_EQ(calls[0].state, ONHOOK);
  EXPECT_EQ(calls[0].cause, CC_CAUSE_NORMAL);
  EXPECT_FALSE(session_exists());
}

// No ONHOOK follows a retrieved call, so this state has to end the session by itself.
TEST_F(Sessions, ParkRetrievedEndsTheSession) {
  post_state(kLine, kCall, PARKED);
  post_state(kLine, kCall, PARKRETRIEVED);
  EXPECT_FALSE(session_exists());
}

// The strings belong to the message until it has been handled, so the path that rejects it has to
// release them as well. The count must come back to exactly its old value, because no session is
// opened or closed in between.
TEST_F(Sessions, AnUpdateOutsideTheSessionIdRangeIsNotAppliedButItsStringsAreReleased) {
  zpr_mem_stats_t before;
  zpr_get_memory_stats(&before);
  ccapp_session_update_t msg = update(kLine, kCall, CALL_STATUS);
  // Replaces the valid identifier that update() put in, leaving the rest of the message as it
  // would be for a real call.
  msg.session_id = 0x20000005u;
  msg.data.status.text = str("outside");
  post_update(msg);
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
  EXPECT_TRUE(host().events().empty());
}

// The call goes from RINGIN to WHISPER and is never CONNECTED, yet it counts as received. For this
// incoming call the log takes the calling number as the remote party, where the placed-info case
// above takes the called one.
TEST_F(Sessions, AWhisperingIntercomCallIsLogged) {
  ccapp_session_update_t newcall = update(kLine, kCall, CALL_NEWCALL);
  newcall.data.state.state = RINGIN;
  newcall.data.state.attr = CC_ATTR_ICOM;
  post_update(newcall);
  ccapp_session_update_t info = update(kLine, kCall, CALL_INFORMATION);
  info.data.info.calling_number = str("2002");
  info.data.info.call_type = CC_CALL_TYPE_INCOMING;
  post_update(info);
  post_state(kLine, kCall, WHISPER);
  auto record = read_record();
  EXPECT_EQ(record.call_log.logDisposition, CC_LOGD_RCVD);
  EXPECT_STREQ(record.call_log.remotePartyNumber[0], "2002");
}

// Two things wait for the phone to become idle: the answer to the fallback and the deferred stop.
// The answer must go out first, so the order of the messages sent by the final ONHOOK is what is
// tested.
TEST_F(Sessions, EndingTheLastCallContinuesAPendingFallbackBeforeTheDeferredAction) {
  bring_in_service();
  post_state(kLine, kCall, CONNECTED);
  ccapp_provider_event_t fallback = {1, CCAPP_FALLBACK_IND, 0, 1};
  post(CCAPP_FALLBACK_IND, fallback);
  // take() also empties the queues, so what is read after the call has ended was sent by its end.
  EXPECT_TRUE(queues().take().empty()) << "no answer while a call is up";
  // Set by hand in place of a stop that was asked for during the call. It must be in place before
  // ONHOOK, which is the moment it is looked at.
  pending_action_type = CCAPP_ACTION_STOP;
  post_state(kLine, kCall, ONHOOK);
  auto sent = queues().take();
  // A lower limit only, as the stop may add messages of its own behind the answer.
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg_id, CC_MSG_FAILOVER_FALLBACK);
  EXPECT_EQ(sent[0].value, 1);   // RSP_START
  EXPECT_EQ(sent[0].value2, 1);  // REG_FALLBACK_RSP
  EXPECT_EQ(sent[0].value3, 1);  // waited
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_NONE) << "the stop ran once the phone was idle";
}

}  // namespace
}  // namespace ccapptest
