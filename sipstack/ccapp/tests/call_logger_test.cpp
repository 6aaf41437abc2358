// The call logger on the application task: the call-log record of each call as the host reads
// it from the snapshot of every call event (the last one is that of the final state), on a
// clock the test moves.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "sipstack/ccapp/call_logger.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"

namespace ccapptest {
namespace {

// Plays one call through posted session updates and compares the call-log record handed to the
// host with the expected one. The fixture's on_call handler copies the record into views_ at each
// call event that has one, and last() syncs before it returns the newest copy, so a test posts
// first and reads afterwards. Tests set the clock before they post the state change whose time
// they check. The same line and call id serve throughout, so a test that needs a second call
// releases the first.
constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;

// Atomic because the test thread sets it while the logger reads it through test_clock on the
// application task.
std::atomic<uint32_t> now{1000};
uint32_t test_clock() { return now.load(); }

// Holds copies of the strings, so a view stays valid whatever happens to the log record after the
// callback. A default view, with disposition -1, means that no record was seen.
struct LogView {
  int disposition = -1;
  int state = -1;
  uint32_t start = 0;
  uint32_t duration = 0;
  std::string local_number, remote_name0, remote_number0, remote_number1, alt_number0, hunt_pilot;
};

// Building a std::string from a null pointer is undefined, and the marker keeps a null field apart
// from an empty one in the checks.
std::string text(const char* value) { return value ? value : "(null)"; }

class CallLogger : public CcappTest {
 protected:
  void SetUp() override {
    CcappTest::SetUp();
    // The clock is a global, so the time left by the previous test has to be undone.
    now = 1000;
    calllogger_set_clock(test_clock);
    host().on_call = [this](const HostEvent&, cc_callinfo_ref_t info) {
      cc_calllog_ref_t log = CCAPI_CallInfo_getCallLogRef(info);
      if (!log) return;
      LogView view;
      view.disposition = log->logDisposition;
      view.state = log->callState;
      view.start = log->startTime;
      view.duration = log->duration;
      view.local_number = text(log->localPartyNumber);
      view.remote_name0 = text(log->remotePartyName[0]);
      view.remote_number0 = text(log->remotePartyNumber[0]);
      view.remote_number1 = text(log->remotePartyNumber[1]);
      view.alt_number0 = text(log->altPartyNumber[0]);
      view.hunt_pilot = text(log->huntPilotNumber);
      std::lock_guard<std::mutex> guard(views_lock_);
      views_.push_back(view);
    };
  }

  LogView last() {
    // Waits before taking the lock: the handler needs views_lock_ to store its view, so waiting
    // with the lock held could block both sides.
    sync();
    std::lock_guard<std::mutex> guard(views_lock_);
    return views_.empty() ? LogView{} : views_.back();
  }

  // Sends the new call, its parties and then RINGIN once more, so the last view is taken with the
  // parties already known.
  void incoming(const char* calling, const char* called = "1001", int type = CC_CALL_TYPE_INCOMING) {
    ccapp_session_update_t newcall = update(kLine, kCall, CALL_NEWCALL);
    newcall.data.state.state = RINGIN;
    newcall.data.state.line = kLine;
    post_update(newcall);
    info(calling, called, type);
    post_state(kLine, kCall, RINGIN);
  }

  void info(const char* calling, const char* called, int type, const char* calling_name = "",
            const char* called_name = "") {
    ccapp_session_update_t msg = update(kLine, kCall, CALL_INFORMATION);
    msg.data.info.calling_number = str(calling);
    msg.data.info.calling_name = str(calling_name);
    msg.data.info.called_number = str(called);
    msg.data.info.called_name = str(called_name);
    // The alternate number and hunt group are fixed; the missed-call test looks for exactly these
    // two values.
    msg.data.info.alt_calling_number = str("+31205551234");
    msg.data.info.hunt_group_number = str("7000");
    msg.data.info.call_type = static_cast<uint16_t>(type);
    post_update(msg);
  }

  void placed(const char* number, const char* name = "") {
    ccapp_session_update_t msg = update(kLine, kCall, CALL_PLACED_INFO);
    msg.data.placed.called_number = str(number);
    msg.data.placed.called_name = str(name);
    post_update(msg);
  }

  // The phone's own number 1001 is the calling party here, so the remote party has to come from
  // the called number.
  void outgoing(const char* dialled) {
    post_state(kLine, kCall, OFFHOOK);
    placed(dialled, "Dialled");
    info("1001", dialled, CC_CALL_TYPE_OUTGOING, "", "Dialled");
  }

 private:
  std::mutex views_lock_;
  std::vector<LogView> views_;
};

TEST_F(CallLogger, ACallThatOnlyRangIsMissed) {
  incoming("2002");
  now = 1010;
  post_state(kLine, kCall, ONHOOK);
  LogView view = last();
  EXPECT_EQ(view.disposition, CC_LOGD_MISSED);
  EXPECT_EQ(view.start, 1010u) << "a missed call starts when it is released";
  EXPECT_EQ(view.duration, 0u);
  EXPECT_EQ(view.local_number, "1001");
  EXPECT_EQ(view.remote_number0, "2002");
  EXPECT_EQ(view.alt_number0, "+31205551234");
  EXPECT_EQ(view.hunt_pilot, "7000");
}

// The rows read the mask as one digit per line index, counted from 1: "10" keeps missed calls for
// index 1 and drops them for index 2. Index 0, an index past the end of the mask ("0" with index
// 2) and a mask never set all leave logging on.
TEST_F(CallLogger, TheMissedCallMaskDecidesPerLineIndex) {
  const struct {
    const char* mask;  // null: never set
    int index;
    int disposition;
  } cases[] = {
      {nullptr, 1, CC_LOGD_MISSED}, {"0", 1, CC_LOGD_DELETE},  {"10", 1, CC_LOGD_MISSED},
      {"10", 2, CC_LOGD_DELETE},    {"0", 0, CC_LOGD_MISSED},  {"0", 2, CC_LOGD_MISSED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask ? c.mask : "(none)") + " index " + std::to_string(c.index));
    // Clears the mask of the previous row; without this the row with no mask would only work in
    // first place.
    calllogger_reset_missed_call_mask();
    if (c.mask) calllogger_setMissedCallLoggingConfig(c.mask);
    int32_t index = c.index;
    config_set_value(prot_cfg_block, CFGID_LINE_Index, &index, sizeof(index));
    incoming("2002");
    post_state(kLine, kCall, ONHOOK);
    EXPECT_EQ(last().disposition, c.disposition);
    EXPECT_EQ(isMissedCallLoggingEnabled(1), c.disposition == CC_LOGD_MISSED);
  }
}

// The hold and second connection at 1007 leave the start at 1005, so the release at 1065 gives 60
// seconds, hold time included.
TEST_F(CallLogger, AnAnsweredCallLastsFromItsFirstConnection) {
  incoming("2002");
  EXPECT_EQ(last().disposition, CC_LOGD_RCVD);
  now = 1005;
  post_state(kLine, kCall, CONNECTED);
  now = 1007;
  post_state(kLine, kCall, HOLD);
  post_state(kLine, kCall, CONNECTED);
  now = 1065;
  post_state(kLine, kCall, ONHOOK);
  LogView view = last();
  EXPECT_EQ(view.disposition, CC_LOGD_RCVD);
  EXPECT_EQ(view.start, 1005u);
  EXPECT_EQ(view.duration, 60u);
  EXPECT_EQ(view.state, ONHOOK);
}

TEST_F(CallLogger, APlacedCallReleasedBeforeItConnectsHasNoDuration) {
  outgoing("2002");
  now = 1020;
  post_state(kLine, kCall, ONHOOK);
  LogView view = last();
  EXPECT_EQ(view.disposition, CC_LOGD_SENT);
  // With no connection to count from, the start is the release time, 1020, as for a missed call.
  EXPECT_EQ(view.start, 1020u);
  EXPECT_EQ(view.duration, 0u);
  EXPECT_EQ(view.remote_number0, "2002");
}

TEST_F(CallLogger, APhraseCodeInPlaceOfTheCalledNumberIsNoParty) {
  post_state(kLine, kCall, OFFHOOK);
  // The server's own texts (a park or conference notice) come as phrase codes.
  const std::string phrase = std::string("\x1e") + "\x5b";
  info("1001", phrase.c_str(), CC_CALL_TYPE_OUTGOING);
  EXPECT_EQ(last().remote_number0, "");
  info("1001", "2002", CC_CALL_TYPE_OUTGOING);
  EXPECT_EQ(last().remote_number0, "2002");
  // A number like "2400" keeps its party although its second character is a filtered code.
  post_state(kLine, kCall, ONHOOK);
  // Going off hook again after the release starts afresh, so 2400 is checked in the first slot
  // without 2002 from the earlier call in the way.
  post_state(kLine, kCall, OFFHOOK);
  info("1001", "2400", CC_CALL_TYPE_OUTGOING);
  EXPECT_EQ(last().remote_number0, "2400");
}

// A code is filtered only behind a leading \x80 or \x1e, and the name and number filters reject
// different codes: \x34 fails both, \x35 only the name, \x05 and \x5b only the number. In "2400"
// the second character '4' is also 0x34, but '2' is no marker, so it passes.
TEST(PartyFilters, TheyLookAtTheCodeBehindAPhraseMarkerOnly) {
  const struct {
    std::string text;
    bool name_passes;
    bool number_passes;
  } cases[] = {
      {std::string("\x80") + "\x34", false, false},
      {std::string("\x1e") + "\x35", false, true},
      {std::string("\x80") + "\x05", true, false},
      {std::string("\x1e") + "\x5b", true, false},
      // Ordinary numbers whose second character is one of those codes keep their party.
      {"2400", true, true},
      {"1450", true, true},
      {"4", true, true},
      {"", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(partyInfoPassedTheNameFilter(c.text.c_str()), c.name_passes);
    EXPECT_EQ(partyInfoPassedTheNumberFilter(c.text.c_str()), c.number_passes);
  }
  EXPECT_TRUE(partyInfoPassedTheNumberFilter(nullptr));
}

// 3003 does not match 2002 and goes to the second slot. 200 then matches 2002 as a prefix, so it
// replaces the first slot and leaves 3003 where it is.
TEST_F(CallLogger, ASecondRemotePartyOfAnIncomingCallTakesTheSecondSlot) {
  incoming("2002");
  post_state(kLine, kCall, CONNECTED);
  info("3003", "1001", CC_CALL_TYPE_INCOMING);  // transferred to another party
  LogView view = last();
  EXPECT_EQ(view.remote_number0, "2002");
  EXPECT_EQ(view.remote_number1, "3003");
  info("200", "1001", CC_CALL_TYPE_INCOMING);  // a prefix of the first number matches it
  view = last();
  EXPECT_EQ(view.remote_number0, "200");
  EXPECT_EQ(view.remote_number1, "3003");
}

// The called number 9999 must neither replace the caller 2002 nor turn the received call into a
// placed one.
TEST_F(CallLogger, PlacedInformationAfterAReceivedCallChangesNothing) {
  incoming("2002");
  placed("9999");
  post_state(kLine, kCall, CONNECTED);
  LogView view = last();
  EXPECT_EQ(view.disposition, CC_LOGD_RCVD);
  EXPECT_EQ(view.remote_number0, "2002");
}

// Released without connecting, this call is still logged as received, not missed, and its start
// stays 0 instead of taking the release time 1030.
TEST_F(CallLogger, AnIntercomCallThatNeverWhisperedHasNoDuration) {
  ccapp_session_update_t newcall = update(kLine, kCall, CALL_NEWCALL);
  newcall.data.state.state = RINGIN;
  newcall.data.state.attr = CC_ATTR_ICOM;
  post_update(newcall);
  info("2002", "1001", CC_CALL_TYPE_INCOMING);
  now = 1030;
  post_state(kLine, kCall, ONHOOK);
  LogView view = last();
  EXPECT_EQ(view.disposition, CC_LOGD_RCVD);
  EXPECT_EQ(view.start, 0u);
  EXPECT_EQ(view.duration, 0u);
}

// Connecting sets the disposition again, so the posted CC_LOGD_DELETE does not outlast the answer.
TEST_F(CallLogger, TheLineManagersDispositionIsTaken) {
  incoming("2002");
  ccapp_session_update_t disposition = update(kLine, kCall, CALL_LOGDISP);
  disposition.data.value = CC_LOGD_DELETE;
  post_update(disposition);
  post_state(kLine, kCall, CONNECTED);
  EXPECT_EQ(last().disposition, CC_LOGD_RCVD) << "an answered call is received again";
}

TEST(CallLogRecords, CopiesAreDeepAndFreeingTwiceIsHarmless) {
  ccapp_call_log_rec_t log;
  calllogger_init_call_log(&log);
  EXPECT_EQ(log.logDisposition, CC_LOGD_UNKNWN);
  EXPECT_EQ(log.callState, MAX_CALL_STATES);
  EXPECT_STREQ(log.remotePartyName[1], "");
  // Initialising gave the field a library string, so that one is released before the pointer is
  // overwritten.
  strlib_free(log.remotePartyNumber[0]);
  log.remotePartyNumber[0] = strlib_malloc("2002", -1, __FILE__, __LINE__);
  log.startTime = 5;
  ccapp_call_log_rec_t copy;
  // A local record starts with indeterminate pointers, so it is initialised before anything is
  // copied over it.
  calllogger_init_call_log(&copy);
  calllogger_copy_call_log(&copy, &log);
  calllogger_free_call_log(&log);
  EXPECT_STREQ(copy.remotePartyNumber[0], "2002");
  EXPECT_EQ(copy.startTime, 5u);
  // The first free leaves empty strings and a zero start time behind, not stale pointers, which is
  // why a second one can run on the same record.
  calllogger_free_call_log(&log);
  EXPECT_EQ(log.startTime, 0u);
  EXPECT_STREQ(log.remotePartyNumber[0], "");
  calllogger_free_call_log(&copy);
}

}  // namespace
}  // namespace ccapptest
