// Do-not-disturb on the MiscApp task: toggles and the server's updates announced to the
// ringer and the application layer, the reminder tone, the PUBLISH of the state with its
// answers and back-off, and the reset after registration in each server mode.

#include "sipstack/ccapp/dnd_app.h"

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/ccapp/tests/misc_app_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/gsm/vcm.h"

namespace {
// Runs the do-not-disturb code on the MiscApp task with recorded queues, a clock that tests move
// by hand and a tone player that just notes each tone here. A test changes the state by a local
// toggle or a server update, calls run() to let the task work, and then reads what was announced,
// published or played. Publishing needs ready() first, and answer() plays the server's reply to a
// PUBLISH.
std::vector<int> g_tones;
}  // namespace

// The media layer's tone player, recorded.
void vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short, uint32_t, uint16_t, uint16_t, uint16_t) {
  g_tones.push_back(static_cast<int>(tone));
}

namespace misctest {
namespace {

class Dnd : public MiscAppFixture {
 protected:
  void SetUp() override {
    MiscAppFixture::SetUp();
    // The list is global and outlives each test, so tones of an earlier test must go. A reminder
    // period of 0 keeps the tone out of tests that do not ask for it.
    g_tones.clear();
    reminder_minutes(0);
  }
  void reminder_minutes(int minutes) { config_set_value(prot_cfg_block, CFGID_dndReminderTimer, &minutes, sizeof(minutes)); }
  /// Registration done with the call-control server: publishing allowed, DND off.
  void ready() {
    dnd_reset_state();
    run();
    ASSERT_TRUE(dnd_ready_to_publish());
    // The reset announces the state itself. That is dropped here, so the tests count just what
    // follows.
    drain();
  }
  // The queues are read before the lists are cleared, because reading them is what fills the
  // lists. The other way round, old reports would turn up in the next check.
  void drain() {
    lamps();
    features();
    sip_requests();
    dnd_reports_.clear();
    publishes_.clear();
    publish_dnd_.clear();
  }
  // The handle is passed with error codes too, so a test can see that it is kept on success alone.
  void answer(int32_t code, int32_t handle = 77) {
    pub_rsp_msg_t rsp = {code, handle, 1};
    ASSERT_EQ(0, publish_int_response(&rsp, SUB_DEST_MISC_APP, DND_PUBLISH_RESULT));
    run();
  }
  /// The PUBLISHes sent since the last call, with their dnd flags.
  std::vector<pub_req_msg_t> published() {
    sip_requests();
    auto out = publishes_;
    publishes_.clear();
    return out;
  }
  // Takes the flags gathered so far without reading the queue, so the tests call published()
  // first.
  std::vector<int> published_flags() {
    auto flags = publish_dnd_;
    publish_dnd_.clear();
    return flags;
  }
};

TEST_F(Dnd, ToggleAnnouncesAndPublishesTheState) {
  ready();
  ASSERT_EQ(0, dnd_toggle_state());
  run();
  EXPECT_EQ(1, dnd_get_current_state());
  EXPECT_EQ(std::vector<uint32_t>{CC_FEATURE_DND_SET_RINGER}, features());
  lamps();
  ASSERT_EQ(1u, dnd_reports_.size());
  EXPECT_EQ(1, dnd_reports_[0].first);
  auto sent = published();
  ASSERT_EQ(1u, sent.size());
  // Handle 0 asks for a new publication. The 77 from the answer is then used for the next change.
  EXPECT_EQ(0, sent[0].pub_handle) << "an initial publication";
  EXPECT_EQ(1, sent[0].app_handle);
  EXPECT_EQ(2147483647, sent[0].expires);
  EXPECT_EQ(CC_SUBSCRIPTIONS_PRESENCE_EXT, sent[0].event_package);
  EXPECT_EQ(SUB_DEST_MISC_APP, sent[0].callback_task);
  EXPECT_EQ(DND_PUBLISH_RESULT, sent[0].callback_msg);
  EXPECT_EQ(12u, strlen(sent[0].target)) << "the wired MAC address as the entity";
  EXPECT_EQ(std::vector<int>{1}, published_flags());
  answer(200);
  EXPECT_EQ(77, dnd_publication_handle());
  EXPECT_FALSE(dnd_publish_outstanding());
  // The next change modifies the publication.
  dnd_toggle_state();
  run();
  sent = published();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(77, sent[0].pub_handle);
  EXPECT_EQ(std::vector<int>{0}, published_flags());
}

// One PUBLISH is under way at a time, and toggles made meanwhile are settled when the answer
// comes. Two toggles go from on to off and back to on, which equals the published state, so
// nothing more is sent.
TEST_F(Dnd, TogglesWhilePublishingWaitForTheAnswer) {
  ready();
  dnd_toggle_state();
  run();
  ASSERT_EQ(1u, published().size());
  dnd_toggle_state();
  dnd_toggle_state();
  run();
  EXPECT_TRUE(published().empty()) << "one PUBLISH under way at a time";
  answer(200);
  EXPECT_TRUE(published().empty()) << "the state is the one published";
  EXPECT_FALSE(dnd_publish_outstanding());
  // A single toggle while under way: the answer finds a newer state and publishes it at once.
  dnd_toggle_state();
  run();
  ASSERT_EQ(1u, published().size());
  // Throws away the flags of the two earlier publications, 1 and 0, so that just the one sent
  // after the answer is left to check.
  published_flags();
  dnd_toggle_state();
  run();
  answer(200);
  ASSERT_EQ(1u, published().size());
  EXPECT_EQ(std::vector<int>{1}, published_flags()) << "the state now on";
  EXPECT_TRUE(dnd_publish_outstanding());
}

// Sorts the answers into four outcomes: wait on, keep the handle, start again at once, or start
// again after 5 s. The limit between success and error lies between 298 and 299.
TEST_F(Dnd, PublishAnswers) {
  struct Case {
    const char* name;
    int32_t code;
    bool at_once;       // a fresh initial PUBLISH right away
    bool after_backoff; // one after 5 s
    bool ready_after;
    int32_t handle;     // kept handle
  } cases[] = {
      {"provisional", 180, false, false, true, 0},
      {"298 is a success", 298, false, false, true, 77},
      {"299 is an error", 299, false, true, true, 0},
      {"server error", 500, false, true, true, 0},
      {"timed out", PUBLISH_RESULT_TIMEOUT, false, true, true, 0},
      {"conditional request failed", 412, true, false, true, 0},
      {"no publication", PUBLISH_RESULT_NO_PCB, true, false, true, 0},
      {"every publication ended", PUBLISH_RESULT_ALL_ENDED, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh start, or the handle and back-off of the one before would carry
    // over.
    dnd_reset_for_test();
    ready();
    dnd_toggle_state();
    run();
    ASSERT_EQ(1u, published().size());
    answer(c.code);
    EXPECT_EQ(c.handle, dnd_publication_handle());
    auto sent = published();
    EXPECT_EQ(c.at_once ? 1u : 0u, sent.size());
    if (!sent.empty()) {
      EXPECT_EQ(0, sent[0].pub_handle);
    }
    // The two steps bracket the back-off: nothing at 4.9 s, one PUBLISH by 5.1 s.
    advance(4900);
    EXPECT_TRUE(published().empty());
    advance(200);
    EXPECT_EQ(c.after_backoff ? 1u : 0u, published().size());
    EXPECT_EQ(c.ready_after, dnd_ready_to_publish());
    if (!c.ready_after) {
      EXPECT_FALSE(dnd_publish_outstanding());
      dnd_toggle_state();
      run();
      EXPECT_TRUE(published().empty()) << "publishing stops until the next reset";
    }
  }
}

// Leaves out ready(), so the toggle is made before publishing is allowed. The state still turns
// on, and the missing PUBLISH is just logged.
TEST_F(Dnd, NotReadyToPublishChangesOnlyTheState) {
  LogCapture log;
  dnd_toggle_state();
  run();
  EXPECT_EQ(1, dnd_get_current_state());
  EXPECT_TRUE(published().empty());
  EXPECT_TRUE(log.contains("not ready to PUBLISH"));
}

// Toggles off and on again around the change of period, so that the second round starts with one
// minute. The first tone falls between 59.9 s and 60.1 s, the second a minute later.
TEST_F(Dnd, ReminderTone) {
  ready();
  reminder_minutes(0);
  dnd_toggle_state();
  run();
  advance(3 * 60000);
  EXPECT_TRUE(g_tones.empty()) << "no reminder when the period is 0";
  dnd_toggle_state();
  run();
  reminder_minutes(1);
  dnd_toggle_state();
  run();
  advance(59900);
  EXPECT_TRUE(g_tones.empty());
  advance(200);
  EXPECT_EQ(std::vector<int>{DND_REMINDER_TONE}, g_tones);
  advance(60000);
  EXPECT_EQ(2u, g_tones.size()) << "it reminds again";
  dnd_toggle_state();
  run();
  advance(120000);
  EXPECT_EQ(2u, g_tones.size()) << "off: no more reminders";
}

// The rows build on each other: each starts from the state and option left by the one before. A
// change of the option alone is announced, a repeat is not. One unknown text rejects the whole
// update, so "enable" with "mute" leaves the state off.
TEST_F(Dnd, ServerUpdates) {
  struct Case {
    const char* name;
    const char* state;
    const char* option;
    int new_state;
    int new_option;
    bool announced;
  } cases[] = {
      {"on, call reject", "enable", "callreject", 1, CC_DND_CALL_REJECTED, true},
      {"the same again", "enable", "callreject", 1, CC_DND_CALL_REJECTED, false},
      {"only the option", "enable", "ringeroff", 1, CC_DND_RINGER_OFF, true},
      {"off", "disable", "ringeroff", 0, CC_DND_RINGER_OFF, true},
      {"wrong state text", "on", "ringeroff", 0, CC_DND_RINGER_OFF, false},
      {"wrong option text", "enable", "mute", 0, CC_DND_RINGER_OFF, false},
      {"no texts", nullptr, nullptr, 0, CC_DND_RINGER_OFF, false},
  };
  ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dnd_update_state(c.state, c.option);
    run();
    EXPECT_EQ(c.new_state, dnd_get_current_state());
    EXPECT_EQ(c.new_option, dnd_get_current_option());
    EXPECT_EQ(c.announced ? 1u : 0u, features().size());
    lamps();
    EXPECT_EQ(c.announced ? 1u : 0u, dnd_reports_.size());
    if (c.announced) {
      EXPECT_EQ(c.new_state, dnd_reports_[0].first);
      // The second value of the report tells whether calls are rejected: 1 for call reject, 0 for
      // ringer off.
      EXPECT_EQ(c.new_option == CC_DND_CALL_REJECTED ? 1 : 0, dnd_reports_[0].second);
    }
    dnd_reports_.clear();
    EXPECT_TRUE(published().empty()) << "the server's own change is not published back";
  }
}

// A lamp that starts ringing during call reject has its alert held back. Leaving call reject, by a
// new option or by switching off, must announce the state first and then play the alert.
TEST_F(Dnd, LeavingCallRejectPlaysTheRingingLampsAlert) {
  ready();
  ASSERT_EQ(0, pres_get_state(5, 3600, "1001", "2002", 2, CC_BLF_FEATURE_MASK_PICKUP));
  run();
  dnd_update_state("enable", "callreject");
  run();
  post(PRES_NOTIFY, notify(5, 1, presence("sip:2002@x", "", "open", true, false, true)));
  // Drops everything queued so far, so the alert found below was caused by leaving call reject.
  drain();
  // Only the option changes: the state is announced and the waiting alert played.
  dnd_update_state("enable", "ringeroff");
  run();
  auto sent = features();
  EXPECT_EQ((std::vector<uint32_t>{CC_FEATURE_DND_SET_RINGER, CC_FEATURE_BLF_ALERT_TONE}), sent);
  // Toggled off from call reject: the alert again.
  dnd_update_state("enable", "callreject");
  run();
  features();
  dnd_toggle_state();
  run();
  sent = features();
  EXPECT_EQ((std::vector<uint32_t>{CC_FEATURE_DND_SET_RINGER, CC_FEATURE_BLF_ALERT_TONE}), sent);
  // Ends the lamp subscription made above, so it does not reach into later tests.
  ASSERT_EQ(0, pres_terminate_req_all());
  run();
}

// Just the call-control server mode clears the state and allows publishing. The other two keep
// both state and option, and the reminder goes on.
TEST_F(Dnd, ResetAfterRegistrationByServerMode) {
  struct Case {
    const char* name;
    int mode;  // 0 server, 1 branch, 2 none
    int state_after;
    bool ready_after;
    bool reminds;
  } cases[] = {
      {"call-control server: off", 0, 0, true, false},
      {"branch survivability: kept", 1, 1, false, true},
      {"no server: kept", 2, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dnd_reset_for_test();
    g_tones.clear();
    reminder_minutes(1);
    // ready() requires publishing to be allowed, which a reset grants in mode 0 alone. The mode
    // under test is therefore set afterwards, just before the second reset.
    set_server_mode(0);
    ready();
    dnd_update_state("enable", "callreject");
    run();
    drain();
    set_server_mode(c.mode);
    dnd_reset_state();
    run();
    EXPECT_EQ(c.state_after, dnd_get_current_state());
    EXPECT_EQ(c.state_after ? CC_DND_CALL_REJECTED : CC_DND_RINGER_OFF, dnd_get_current_option());
    EXPECT_EQ(c.ready_after, dnd_ready_to_publish());
    lamps();
    ASSERT_EQ(1u, dnd_reports_.size()) << "the application layer is told in every mode";
    EXPECT_EQ(c.state_after, dnd_reports_[0].first);
    // Just past the one-minute period: one tone if the state was kept, none if it was cleared.
    advance(60100);
    EXPECT_EQ(c.reminds ? 1u : 0u, g_tones.size());
  }
}

TEST_F(Dnd, UnknownCommandsAndTimersAreLogged) {
  LogCapture log;
  uint8_t nothing[8] = {};
  dnd_process_msg_from_msgq(160, nothing);
  EXPECT_TRUE(log.contains("unexpected Cmd"));
  // The command is a known one here, so the message gets past the command check and is turned down
  // for its timer.
  zpr_timer_expiry_msg_rec_t expiry = {"x", 9, nullptr};
  dnd_process_msg_from_msgq(DND_TIMER_EXPIRY, &expiry);
  EXPECT_TRUE(log.contains("unexpected timer"));
}

}  // namespace
}  // namespace misctest
