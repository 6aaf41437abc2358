// Presence and busy-lamp fields on the MiscApp task: lamp states from PIDF bodies, the
// subscription's answers and NOTIFYs, retry-after, unsolicited presence before and after the
// key owner is ready, and the ends of a watch.

#include "sipstack/ccapp/pres_sub_not_handler.h"

#include <gtest/gtest.h>

#include "sipstack/ccapp/tests/misc_app_fixture.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

namespace misctest {
namespace {

// run() dispatches the queued request before the SIP queue is read. Because subscribes() empties
// that queue, a test that starts with watch() sees only what was sent after the first SUBSCRIBE.
class Presence : public MiscAppFixture {
 protected:
  /// Watches target 2002 on key `app_id`; the SUBSCRIBE it sent.
  sub_subscribe_req_t watch(int request_id = 5, int app_id = 2, int feature_mask = 0, const char* target = "2002") {
    EXPECT_EQ(0, pres_get_state(request_id, 3600, "1001", target, app_id, feature_mask));
    run();
    auto sent = subscribes();
    EXPECT_EQ(1u, sent.size());
    // EXPECT_EQ does not stop the test, so a missing SUBSCRIBE yields a zeroed request here
    // instead of an access past the end of an empty vector.
    return sent.empty() ? sub_subscribe_req_t{} : sent[0];
  }
};

// The rows fix an order of precedence. Alerting wins over everything, but only with the pickup bit
// in the mask; without it the flag is ignored and the other flags decide. Do not disturb comes
// before on the phone, and on the phone before the basic status, so a closed person who is on the
// phone is in use. The person's basic status hides the tuple's unless it is empty.
TEST_F(Presence, LampStateOfABody) {
  struct Case {
    const char* name;
    const char* person;
    const char* tuple;
    bool on_the_phone, dnd, alerting;
    int mask;
    int state;
  } cases[] = {
      {"open", "", "open", false, false, false, 0, CC_SIP_BLF_IDLE},
      {"open in upper case", "", "OPEN", false, false, false, 0, CC_SIP_BLF_IDLE},
      {"closed alone", "", "closed", false, false, false, 0, CC_SIP_BLF_UNKNOWN},
      {"closed but on the phone", "closed", "open", true, false, false, 0, CC_SIP_BLF_INUSE},
      {"person's basic first", "closed", "open", false, false, false, 0, CC_SIP_BLF_UNKNOWN},
      {"empty person basic falls back to the tuple", "", "open", true, false, false, 0, CC_SIP_BLF_INUSE},
      {"do not disturb", "", "open", true, true, false, 0, CC_SIP_BLF_DND},
      {"ringing without pickup", "", "open", false, false, true, 0, CC_SIP_BLF_IDLE},
      {"ringing on the phone without pickup", "", "open", true, false, true, 0, CC_SIP_BLF_INUSE},
      {"ringing with pickup", "", "open", true, true, true, CC_BLF_FEATURE_MASK_PICKUP, CC_SIP_BLF_ALERTING},
      {"no basic", "", "", false, false, false, 0, CC_SIP_BLF_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sip_event_body_rec_t* body = presence("sip:2002@x", c.person, c.tuple, c.on_the_phone, c.dnd, c.alerting);
    EXPECT_EQ(c.state, extract_blf_state(body, c.mask));
    // extract_blf_state only reads the body, so each row frees its own.
    free_event_data(body);
  }
  EXPECT_EQ(CC_SIP_BLF_UNKNOWN, extract_blf_state(nullptr, 0));
}

// Follows one watch from the SUBSCRIBE through its 200 answer to three NOTIFYs. The pickup mask is
// needed for the last one: the same body without it would light the lamp as in use and not as
// alerting.
TEST_F(Presence, WatchSubscribesAndNotifiesBecomeLamps) {
  sub_subscribe_req_t s = watch(5, 2, CC_BLF_FEATURE_MASK_PICKUP);
  // No subscription exists yet, which the request marks with -1. The id 0x10005 that result()
  // carries is stored with the request once the 200 is handled.
  EXPECT_EQ(-1, s.sub_id);
  EXPECT_EQ(static_cast<uint32_t>(CC_SUBSCRIPTIONS_PRESENCE_EXT), s.event_package);
  EXPECT_STREQ("2002", s.target);
  EXPECT_STREQ("1001", s.subscriber);
  EXPECT_EQ(SUB_DEST_MISC_APP, s.callback_task);
  EXPECT_EQ(static_cast<uint32_t>(PRES_SUBSCRIBE_RESPONSE), s.subs_result_event);
  EXPECT_EQ(static_cast<uint32_t>(PRES_NOTIFY), s.notify_event);
  EXPECT_EQ(static_cast<uint32_t>(PRES_TERMINATE), s.term_event);
  EXPECT_EQ(1, s.auto_resubscribe);
  post(PRES_SUBSCRIBE_RESPONSE, result(5, 200));
  EXPECT_EQ(0x10005, pres_find_request(5)->sub_id);
  // The CSeq rises with each NOTIFY, since a lower one than the last would be dropped and its lamp
  // would be missing below.
  post(PRES_NOTIFY, notify(5, 1, presence("sip:2002@x", "", "open")));
  post(PRES_NOTIFY, notify(5, 2, presence("sip:2002@x", "", "open", true)));
  post(PRES_NOTIFY, notify(5, 3, presence("sip:2002@x", "", "open", true, false, true)));
  auto got = lamps();
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(CC_SIP_BLF_IDLE, got[0].state);
  EXPECT_EQ(CC_SIP_BLF_INUSE, got[1].state);
  EXPECT_EQ(CC_SIP_BLF_ALERTING, got[2].state);
  EXPECT_EQ(2, got[2].app_id);
  EXPECT_EQ(5, got[2].request_id);
  // The whole list is compared: the change to alerting sends exactly one tone, and the idle and
  // in-use lamps send no feature at all.
  EXPECT_EQ(std::vector<uint32_t>{CC_FEATURE_BLF_ALERT_TONE}, features());
  // Every NOTIFY is answered 200 with its CSeq.
  int answered = 0;
  // The SIP queue was last emptied in watch(), so the answers to all three NOTIFYs are still in
  // it.
  for (auto& entry : sip_requests()) {
    if (entry.first == SUB_MSG_NOTIFY_ACK) {
      EXPECT_EQ(200, entry.second.notify_ack.response_code);
      ++answered;
    }
  }
  EXPECT_EQ(3, answered);
}

// The CSeqs run 4, 4, 3. The repeated 4 is taken and turns the lamp from idle to in use; the 3 is
// older and dropped. Had it been taken, its closed body would have added a third lamp, unknown.
TEST_F(Presence, OutOfSequenceNotifyIsAnsweredAndDroppedAndAnEqualOneTaken) {
  watch();
  post(PRES_NOTIFY, notify(5, 4, presence("sip:2002@x", "", "open")));
  post(PRES_NOTIFY, notify(5, 4, presence("sip:2002@x", "", "open", true)));
  post(PRES_NOTIFY, notify(5, 3, presence("sip:2002@x", "", "closed")));
  auto got = lamps();
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(CC_SIP_BLF_INUSE, got[1].state);
}

// Nothing watches under request 9. The handler answers 481 first and then ends the subscription,
// and the order of the two messages is part of the check.
TEST_F(Presence, NotifyOfAWatchThatIsGoneIsRefusedAndEnded) {
  post(PRES_NOTIFY, notify(9, 1, presence("sip:2002@x", "", "open")));
  auto sent = sip_requests();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(static_cast<uint32_t>(SUB_MSG_NOTIFY_ACK), sent[0].first);
  EXPECT_EQ(481, sent[0].second.notify_ack.response_code);
  EXPECT_EQ(static_cast<uint32_t>(SUB_MSG_SUBSCRIBE_TERM), sent[1].first);
  EXPECT_TRUE(lamps().empty());
}

// A 202 changes nothing. A 423 repeats the SUBSCRIBE on the same subscription with the duration
// from the answer. A 481 starts a new subscription if the watch belongs to a key, while a watch
// with app_id 0 is reported as rejected and forgotten. A 403 ends even a key's watch.
TEST_F(Presence, AnswersToTheSubscribe) {
  struct Case {
    uint32_t status;
    int app_id;
    int lamp;          // -1: none
    bool resubscribed;
    bool kept;
  } cases[] = {
      {202, 2, -1, false, true},
      {423, 2, -1, true, true},
      {481, 2, CC_SIP_BLF_UNKNOWN, true, true},
      {481, 0, CC_SIP_BLF_REJECTED, false, false},
      {403, 2, CC_SIP_BLF_REJECTED, false, false},
  };
  int request_id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Watches that are kept stay alive into the next row, so each row needs its own request id. A
    // known id would only change the duration of the old watch.
    ++request_id;
    watch(request_id, c.app_id);
    // The 7200 differs from the 3600 that watch() asks for, so the 423 row can tell which of the
    // two the repeated SUBSCRIBE carries.
    post(PRES_SUBSCRIBE_RESPONSE, result(request_id, c.status, 7200));
    auto got = lamps();
    if (c.lamp < 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(1u, got.size());
      EXPECT_EQ(c.lamp, got[0].state);
    }
    auto again = subscribes();
    EXPECT_EQ(c.resubscribed ? 1u : 0u, again.size());
    if (c.status == 423 && !again.empty()) {
      EXPECT_EQ(7200, again[0].duration);
      EXPECT_EQ(0x10005, again[0].sub_id) << "the same subscription";
    }
    if (c.status == 481 && !again.empty()) {
      EXPECT_EQ(-1, again[0].sub_id) << "a new subscription";
    }
    EXPECT_EQ(c.kept, pres_find_request(request_id) != nullptr);
  }
}

TEST_F(Presence, TerminatedNotifyReasons) {
  // The reason picks one of three ways on: subscribe again at once, subscribe after a wait, or
  // give the watch up. Without a retry-after the wait is 5 s; a given one counts in seconds, so 30
  // becomes 30000 ms, and 4000000000 is held to 3600000 ms. Key 12 has no timer and therefore
  // subscribes at once despite its retry-after of 30. Only deactivated leaves the lamp alone.
  struct Case {
    const char* name;
    uint32_t reason;
    uint32_t retry_after;
    int app_id;
    int lamp;
    int at_once;      // SUBSCRIBEs right away
    int after_ms;     // a SUBSCRIBE after this wait (0: none)
    bool kept;
  } cases[] = {
      {"deactivated", SUB_REASON_DEACTIVATED, 0, 2, -1, 1, 0, true},
      {"probation without retry-after", SUB_REASON_PROBATION, 0, 2, CC_SIP_BLF_EXPIRED, 0, 5000, true},
      {"probation after 30 s", SUB_REASON_PROBATION, 30, 2, CC_SIP_BLF_EXPIRED, 0, 30000, true},
      {"giveup", SUB_REASON_GIVEUP, 0, 3, CC_SIP_BLF_EXPIRED, 0, 5000, true},
      {"timeout", SUB_REASON_TIMEOUT, 0, 2, CC_SIP_BLF_EXPIRED, 1, 0, true},
      {"probation of a key without a timer", SUB_REASON_PROBATION, 30, 12, CC_SIP_BLF_EXPIRED, 1, 0, true},
      {"probation of no key", SUB_REASON_PROBATION, 0, 0, CC_SIP_BLF_EXPIRED, 0, 0, false},
      {"rejected", SUB_REASON_REJECTED, 0, 2, CC_SIP_BLF_REJECTED, 0, 0, false},
      {"noresource", SUB_REASON_NORESOURCE, 0, 2, CC_SIP_BLF_REJECTED, 0, 0, false},
      {"a huge retry-after waits an hour at most", SUB_REASON_PROBATION, 4000000000u, 4, CC_SIP_BLF_EXPIRED, 0,
       3600000, true},
  };
  int request_id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++request_id;
    watch(request_id, c.app_id);
    post(PRES_NOTIFY, notify(request_id, 1, nullptr, SUB_STATE_TERMINATED, c.reason, c.retry_after));
    auto got = lamps();
    if (c.lamp < 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(1u, got.size());
      EXPECT_EQ(c.lamp, got[0].state);
    }
    EXPECT_EQ(static_cast<size_t>(c.at_once), subscribes().size());
    if (c.after_ms) {
      // The two steps enclose the moment of expiry. For a wait of 5000 ms nothing may be sent by
      // 4900, and exactly one SUBSCRIBE must be there by 5100. The clock is manual, so the
      // one-hour row does not wait in real time.
      advance(c.after_ms - 100);
      EXPECT_TRUE(subscribes().empty());
      advance(200);
      auto later = subscribes();
      ASSERT_EQ(1u, later.size());
      // The terminated subscription cannot be refreshed, so the delayed SUBSCRIBE asks for a new
      // one.
      EXPECT_EQ(-1, later[0].sub_id);
    }
    EXPECT_EQ(c.kept, pres_find_request(request_id) != nullptr);
    // Several rows share key 2. A kept watch is ended and its messages are thrown away, because
    // watch() in the next row expects to find exactly one SUBSCRIBE.
    if (c.kept) {
      ASSERT_EQ(0, pres_terminate_req(request_id));
      run();
      sip_requests();
    }
  }
}

// The second call for request 5 passes another subscriber, target, key and mask, and all but the
// duration of 600 is ignored. The answer posted before it supplies the subscription id that the
// refresh must reuse.
TEST_F(Presence, GetStateOfAKnownRequestOnlyChangesTheDuration) {
  watch();
  post(PRES_SUBSCRIBE_RESPONSE, result(5, 200));
  ASSERT_EQ(0, pres_get_state(5, 600, "other", "other-target", 7, 1));
  run();
  auto sent = subscribes();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(600, sent[0].duration);
  EXPECT_EQ(0x10005, sent[0].sub_id);
  EXPECT_STREQ("2002", sent[0].target);
  EXPECT_EQ(2, pres_find_request(5)->app_id);
}

// Ending a watch sends an unsubscribe, which is a SUBSCRIBE with duration 0, and after it the
// SUBSCRIBE_TERM. Only the latter is counted for the two watches ended together, one for each.
TEST_F(Presence, TerminateOneAndAll) {
  watch(5, 2);
  post(PRES_SUBSCRIBE_RESPONSE, result(5, 200));
  ASSERT_EQ(0, pres_terminate_req(5));
  run();
  auto sent = sip_requests();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(static_cast<uint32_t>(SUB_MSG_SUBSCRIBE), sent[0].first);
  EXPECT_EQ(0, sent[0].second.subscribe.duration) << "an unsubscribe";
  EXPECT_EQ(static_cast<uint32_t>(SUB_MSG_SUBSCRIBE_TERM), sent[1].first);
  EXPECT_EQ(0, sent[1].second.subscribe_term.immediate);
  EXPECT_EQ(nullptr, pres_find_request(5));
  watch(6, 2);
  watch(7, 3);
  ASSERT_EQ(0, pres_terminate_req_all());
  run();
  int ended = 0;
  for (auto& entry : sip_requests()) ended += entry.first == SUB_MSG_SUBSCRIBE_TERM;
  EXPECT_EQ(2, ended);
  EXPECT_EQ(0, pres_request_count());
}

// Every notice turns the lamp to unknown. Only a protocol error or a server reset leads to a new
// subscription; the other reasons remove the watch.
TEST_F(Presence, TerminationNotices) {
  struct Case {
    uint32_t reason;
    bool resubscribed;
    bool kept;
  } cases[] = {{SUB_TERM_PROTOCOL_ERROR, true, true},
               {SUB_TERM_SERVER_RESET, true, true},
               {SUB_TERM_ROLLOVER, false, false},
               {SUB_TERM_SHUTDOWN, false, false},
               {SUB_TERM_NORMAL, false, false}};
  int request_id = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ++request_id;
    watch(request_id, 2);
    // result() is used here for its ids and event package; the fields of the termination are
    // filled in separately.
    subs_app_msg_t term = result(request_id, 0);
    term.u.subs_term.reason = c.reason;
    term.u.subs_term.status = 0;
    post(PRES_TERMINATE, term);
    auto got = lamps();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(CC_SIP_BLF_UNKNOWN, got[0].state);
    bool fresh = false;
    // Only a SUBSCRIBE without a subscription id and with the full 3600 s counts as fresh, so an
    // unsubscribe with duration 0 would not pass for one.
    for (const auto& s : subscribes()) fresh |= s.sub_id == -1 && s.duration == 3600;
    EXPECT_EQ(c.resubscribed, fresh);
    EXPECT_EQ(c.kept, pres_find_request(request_id) != nullptr);
  }
}

TEST_F(Presence, UnsolicitedNotifiesWaitForTheKeyOwnerAndAtMostEightEntities) {
  watch(5, 2, 0, "2002@127.0.0.1");
  watch(6, 3, 0, "2003");
  // Request id -1 marks a NOTIFY that belongs to no watch, so the entity in its body has to find
  // the key. The call takes the body over and clears the pointer, and the sender must not free it
  // afterwards.
  auto unsolicited = [&](const char* entity, const char* basic) {
    subs_app_msg_t msg = notify(-1, 0, presence(entity, "", basic));
    pres_unsolicited_notify_ind(&msg);  // what the SIP task calls
    EXPECT_EQ(nullptr, msg.u.notify_ind.event_data) << "it went with the post";
    run();
  };
  unsolicited("sip:2002@127.0.0.1", "closed");
  unsolicited("sip:2002@127.0.0.1", "open");  // replaces the queued one
  // The two posts for 2002 share one entry; 900 to 906 add seven more, which makes the eight
  // counted below.
  for (int i = 0; i < 7; ++i) unsolicited(("sip:90" + std::to_string(i) + "@127.0.0.1").c_str(), "open");
  EXPECT_EQ(8, pres_pending_notify_count()) << "the ninth entity is dropped";
  EXPECT_TRUE(lamps().empty());
  // Readiness releases the queued bodies. Only 2002 has a watch, hence one lamp, and idle shows
  // that the later open body replaced the closed one.
  ASSERT_EQ(0, pres_sub_handler_initialized());
  run();
  auto got = lamps();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(5, got[0].request_id);
  EXPECT_EQ(CC_SIP_BLF_IDLE, got[0].state);
  EXPECT_EQ(0, pres_pending_notify_count());
  // Ready now: a URI matches a key by its user part when nothing else does.
  unsolicited("sip:2003@elsewhere", "open");
  got = lamps();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(6, got[0].request_id);
  // An entity without a scheme matches nothing.
  unsolicited("2003", "open");
  EXPECT_TRUE(lamps().empty());
}

// With this flag set, a key's request is recorded but no SUBSCRIBE goes out. watch() cannot be
// used, as it expects one.
TEST_F(Presence, UnsolicitedPresenceMeansNoSubscribeForKeys) {
  sip_bulk_reg_info.unot_presence = 1;
  ASSERT_EQ(0, pres_get_state(5, 3600, "1001", "2002", 2, 0));
  run();
  EXPECT_TRUE(subscribes().empty());
  EXPECT_NE(nullptr, pres_find_request(5));
  // The flag is global and would change the tests that run after this one.
  sip_bulk_reg_info.unot_presence = 0;
}

TEST_F(Presence, AlertingKeyRingsOnceWhenDoNotDisturbEnds) {
  watch(5, 2, CC_BLF_FEATURE_MASK_PICKUP);
  watch(6, 3, CC_BLF_FEATURE_MASK_PICKUP, "2003");
  dnd_update_state("enable", "callreject");
  run();
  // Throws away whatever switching do not disturb on has sent, so that the next call covers the
  // two NOTIFYs alone.
  features();
  post(PRES_NOTIFY, notify(5, 1, presence("sip:2002@x", "", "open", true, false, true)));
  post(PRES_NOTIFY, notify(6, 1, presence("sip:2003@x", "", "open", true, false, true)));
  for (uint32_t feature : features()) EXPECT_NE(static_cast<uint32_t>(CC_FEATURE_BLF_ALERT_TONE), feature);
  dnd_update_state("disable", "callreject");
  run();
  int tones = 0;
  // Other features may be sent along with the change, so only the alert tones are counted.
  for (uint32_t feature : features()) tones += feature == CC_FEATURE_BLF_ALERT_TONE;
  EXPECT_EQ(1, tones) << "one tone however many targets ring";
}

}  // namespace
}  // namespace misctest
