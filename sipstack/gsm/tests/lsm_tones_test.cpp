// Tones and ringer on the manual clock: message-waiting dial tone, hold tone repeats, call
// waiting and distinctive call waiting tones, beep-only cadences, tone durations, active tone
// bookkeeping, recorder warnings, and the ringer's decisions (ring settings, do-not-disturb,
// call waiting, alert-info, dusting, hold ringback) as calls of the media contract's Ringer and
// AudioTermination.

#include <gmock/gmock.h>

#include <string>

#include "media/tests/fakes/MockMediaProvider.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using nuv::ecc::RingMode;
using nuv::ecc::ToneDirection;
using nuv::ecc::ToneType;

// Checks tones and ringing on a manually advanced clock: a test builds calls, feeds them state
// events or tone requests, and steps the time up to and across each deadline. What comes out is
// visible twice, as entries recorded in vcm().calls and as typed calls on the audio and ringer
// mocks installed in SetUp. The record keeps growing, so tests clear it just before the event they
// care about. Alert info and flags must be on a call before its alerting event, because that event
// makes the ring decision. The parameterized ringer test reuses the same fixture for a table of
// settings.
class LsmTones : public GsmMediaTest {
 protected:
  void SetUp() override {
    GsmMediaTest::SetUp();
    vcm().audio = &audio_;
    vcm().ringer = &ringer_;
  }

  // Unset fields of the event are zero. The meaning of cause follows the state: a release cause
  // for ONHOOK, a hold reason for HOLD.
  void state(const TestCall& call, cc_fsm_call_state_t value, uint32_t cause = 0, uint8_t local = 0) {
    cc_state_data_t data = {};
    data.caller_id = call.dcb->caller_id;
    data.cause = cause;
    data.local = local;
    cc_call_state(call.call_id, call.line, value, &data);
  }

  TestCall talking_call() {
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_OUTGOING, FSMDEF_S_CONNECTED);
    state(call, CC_STATE_CONNECTED);
    return call;
  }

  // Sends the alerting event at once, so the ring decision is already made on return. Tests that
  // need alert info, a priority or flags call new_call() and state() themselves and fill in the
  // record between the two.
  TestCall ringing_call(uint16_t line = 1) {
    TestCall call = new_call(line, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_INCOMING_ALERTING);
    state(call, CC_STATE_ALERTING);
    return call;
  }

  static uint32_t handle(const TestCall& call) { return (static_cast<uint32_t>(call.line) << 16) | call.call_id; }

  // Collects the tones of both start functions in call order since the last clear_calls(), so a
  // test need not know which of the two was used.
  std::vector<int> tones_started() {
    std::vector<int> tones;
    for (const VcmCall& call : vcm().calls) {
      if (call.op == "vcmToneStart" || call.op == "vcmToneStartWithSpeakerAsBackup") tones.push_back(call.tone);
    }
    return tones;
  }

  // NiceMock lets calls without an expectation pass quietly, so each test states just the media
  // calls it is about.
  NiceMock<fakes::MockTerminations> audio_;
  NiceMock<fakes::MockRinger> ringer_;
};

TEST_F(LsmTones, MessageWaitingDialToneTurnsIntoDialToneAfter2050Ms) {
  TestCall call = new_call();
  {
    // Without the sequence the two expectations would also be met in reverse order, since they
    // differ by tone type.
    InSequence order;
    EXPECT_CALL(audio_, toneStart(static_cast<int>(handle(call)), 0, ToneType::MSG_WAITING_TONE,
                                  ToneDirection::PLAY_TONE_TO_EAR));
    EXPECT_CALL(audio_, toneStart(static_cast<int>(handle(call)), 0, ToneType::INSIDE_DIAL_TONE,
                                  ToneDirection::PLAY_TONE_TO_EAR));
  }
  lsm_util_start_tone(VCM_MSG_WAITING_TONE, 0, handle(call), call.dcb->group_id, 0, VCM_PLAY_TONE_TO_EAR);
  // Stops one 10 ms step short of the deadline, so 2040 + 10 pins the change to 2050 ms from both
  // sides.
  advance(2040);
  EXPECT_EQ(tones_started(), std::vector<int>{VCM_MSG_WAITING_TONE});
  advance(10);
  EXPECT_EQ(tones_started(), (std::vector<int>{VCM_MSG_WAITING_TONE, VCM_INSIDE_DIAL_TONE}));
  EXPECT_EQ(call.dcb->active_tone, static_cast<uint32_t>(VCM_INSIDE_DIAL_TONE));
  // Five more seconds add no start: the switch to dial tone happens once and does not repeat.
  advance(5000);
  EXPECT_EQ(tones_started().size(), 2u);
}

TEST_F(LsmTones, HoldToneRepeatsEveryTenSeconds) {
  TestCall call = talking_call();
  lsm_util_start_tone(VCM_HOLD_TONE, 0, handle(call), call.dcb->group_id, 0, VCM_PLAY_TONE_TO_EAR);
  advance(9990);
  EXPECT_EQ(tones_started(), std::vector<int>{VCM_HOLD_TONE});
  advance(10);
  EXPECT_EQ(tones_started(), (std::vector<int>{VCM_HOLD_TONE, VCM_HOLD_TONE}));
  // A third start shows that the repeat arms itself again: starts at 0, 10000 and 20000 ms.
  advance(10000);
  EXPECT_EQ(tones_started().size(), 3u);
}

TEST_F(LsmTones, CallWaitingToneFollowsTheAlertInfo) {
  // The period is in seconds: 3 puts the second burst at 2990 + 10 ms. It is set before
  // lsm_init_config() runs, so the initialization sees the new value.
  set_int(CFGID_silentPeriodBetweenCallWaitingBursts, 3);
  lsm_init_config();
  set_line_int(CFGID_LINE_RingActive, 1, 5);  // beep only while a call is up
  set_cc_mode(2);
  struct {
    const char* name;
    uint32_t alert_info;
    uint32_t alert_ring;
    int tone;
  } cases[] = {
      {"plain", ALERTING_NONE, 0, VCM_CALL_WAITING_TONE},
      {"distinctive 6", ALERTING_RING, VCM_BELLCORE_DR2, VCM_CALL_WAITING_2_TONE},
      {"distinctive 7", ALERTING_RING, VCM_BELLCORE_DR3, VCM_CALL_WAITING_3_TONE},
      {"distinctive 8", ALERTING_RING, VCM_BELLCORE_DR4, VCM_CALL_WAITING_4_TONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The connected call has to exist first: it makes the next one a waiting call, to which
    // RingActive applies instead of RingIdle.
    TestCall talking = talking_call();
    TestCall ringing = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_INCOMING_ALERTING);
    ringing.dcb->alert_info = c.alert_info;
    ringing.dcb->alerting_ring = c.alert_ring;
    vcm().clear_calls();
    state(ringing, CC_STATE_ALERTING);
    // The first burst at once, the next after the silent period.
    EXPECT_EQ(tones_started(), std::vector<int>{c.tone});
    advance(2990);
    EXPECT_EQ(tones_started().size(), 1u);
    advance(10);
    EXPECT_EQ(tones_started(), (std::vector<int>{c.tone, c.tone}));
    // Both calls end inside the loop. A cadence left running would add bursts to the next case,
    // which counts its tones exactly.
    state(ringing, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
    state(talking, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  }
}

// With ALERTING_TONE the call's own cadenced tone sounds first, and that tone selects both the
// delay and the tone that follows. Busy verify is followed by call waiting after 12000 ms, stutter
// by inside dial tone after 650 ms.
TEST_F(LsmTones, BeepOnlyCadenceByTheCadencedTone) {
  set_line_int(CFGID_LINE_RingActive, 1, 5);
  set_cc_mode(2);
  struct {
    const char* name;
    uint32_t cadenced;
    uint32_t ms;
    int next_tone;
  } cases[] = {
      {"busy verify", VCM_BUSY_VERIFY_TONE, 12000, VCM_CALL_WAITING_TONE},
      {"stutter", VCM_STUTTER_TONE, 650, VCM_INSIDE_DIAL_TONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestCall talking = talking_call();
    TestCall ringing = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_INCOMING_ALERTING);
    ringing.dcb->alert_info = ALERTING_TONE;
    ringing.dcb->alerting_tone = c.cadenced;
    vcm().clear_calls();
    state(ringing, CC_STATE_ALERTING);
    EXPECT_EQ(tones_started(), std::vector<int>{static_cast<int>(c.cadenced)});
    advance(c.ms - 10);
    EXPECT_EQ(tones_started().size(), 1u);
    advance(10);
    EXPECT_EQ(tones_started(), (std::vector<int>{static_cast<int>(c.cadenced), c.next_tone}));
    state(ringing, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
    state(talking, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  }
}

TEST_F(LsmTones, ToneWithADurationEndsTheCall) {
  TestCall call = talking_call();
  // The last argument is in seconds: 2 means the stop comes at 1990 + 10 ms.
  lsm_tone_start_with_duration(VCM_REORDER_TONE, 0, handle(call), call.dcb->group_id, 0, VCM_PLAY_TONE_TO_EAR, 2);
  advance(1990);
  EXPECT_EQ(vcm().count("vcmToneStop"), 0u);
  advance(10);
  EXPECT_EQ(vcm().last("vcmToneStop").tone, VCM_REORDER_TONE);
  // The end of the tone also releases the call: exactly one message goes to call control, a
  // release with the normal cause.
  ASSERT_EQ(cc_messages.size(), 1u);
  EXPECT_EQ(cc_messages[0].first, static_cast<uint32_t>(CC_MSG_RELEASE));
  EXPECT_EQ(cc_messages[0].second, static_cast<uint32_t>(CC_CAUSE_NORMAL));
}

TEST_F(LsmTones, CallWaitingToneIsNoActiveToneSoAStopIsIgnored) {
  TestCall call = talking_call();
  cc_action_data_t data = {};
  data.tone.tone = VCM_CALL_WAITING_TONE;
  cc_call_action(call.call_id, call.line, CC_ACTION_PLAY_TONE, &data);
  EXPECT_EQ(vcm().last("vcmToneStart").tone, VCM_CALL_WAITING_TONE);
  // The tone was started, yet active_tone stays VCM_NO_TONE. The stop request below therefore
  // finds nothing to stop and still returns 0. VCM_ALERTING_TONE, played afterwards, is recorded
  // as active, and its stop reaches the media side.
  EXPECT_EQ(call.dcb->active_tone, static_cast<uint32_t>(VCM_NO_TONE));
  vcm().clear_calls();
  EXPECT_EQ(cc_call_action(call.call_id, call.line, CC_ACTION_STOP_TONE, &data), 0);
  EXPECT_EQ(vcm().count("vcmToneStop"), 0u);
  data.tone.tone = VCM_ALERTING_TONE;
  cc_call_action(call.call_id, call.line, CC_ACTION_PLAY_TONE, &data);
  EXPECT_CALL(audio_, toneStop(static_cast<int>(handle(call)), 0, ToneType::ALERTING_TONE));
  cc_call_action(call.call_id, call.line, CC_ACTION_STOP_TONE, &data);
  EXPECT_EQ(call.dcb->active_tone, static_cast<uint32_t>(VCM_NO_TONE));
}

TEST_F(LsmTones, RecorderWarningWaitsForTransmitThenPlays) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0"})), CC_CAUSE_OK);
  // Requested before the call is connected, so the warning is merely noted: monrec_tone_action
  // reads 5 while it waits, 2 once it plays, and 5 again after the hold.
  lsm_update_monrec_tone_action(VCM_RECORDERWARNING_TONE, call.call_id, VCM_PLAY_TONE_TO_ALL);
  EXPECT_EQ(call.dcb->monrec_tone_action, 5u);
  // The wildcards leave the ids open; what counts is the tone type and that the direction to all
  // parties survives the mapping.
  EXPECT_CALL(audio_, toneStart(_, _, ToneType::RECORDERWARNING_TONE, ToneDirection::PLAY_TONE_TO_ALL));
  state(call, CC_STATE_CONNECTED);
  EXPECT_EQ(call.dcb->monrec_tone_action, 2u);
  EXPECT_EQ(call.dcb->active_tone, static_cast<uint32_t>(VCM_RECORDERWARNING_TONE));
  // Closing transmit stops the warning; it waits again for the next transmit.
  state(call, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 1);
  EXPECT_EQ(call.dcb->monrec_tone_action, 5u);
  EXPECT_EQ(call.dcb->active_tone, static_cast<uint32_t>(VCM_NO_TONE));
}

// One row of the ringer table: the settings and call data going in, then the expected ring_mode
// and once. RingOnce, for example, has ring_idle 3 and expects VCM_INSIDE_RING with once 1.
struct RingCase {
  const char* name;
  int ring_idle;         // RingIdle of line 1
  // Decides whether alert_ring gets through: VCM_BELLCORE_DR2 rings as itself in mode 2, but as
  // VCM_OUTSIDE_RING in mode 0.
  int cc_mode;
  uint32_t alert_info;   // the ringing call's tone mode and alert-info ring mode
  uint32_t alert_ring;
  uint32_t flags;        // LCB flags of the ringing call
  int dnd_state;
  int dnd_option;
  // Matters while do-not-disturb is on: 2 turns the ringer off for an ordinary call, while with 1
  // a priority call still rings.
  int dnd_call_alert;
  int ring_mode;         // vcmControlRinger, 0: none (a tone instead)
  int once;
};

class LsmRinger : public LsmTones, public ::testing::WithParamInterface<RingCase> {};

TEST_P(LsmRinger, IdlePhoneRingsByItsSettings) {
  const RingCase& c = GetParam();
  set_line_int(CFGID_LINE_RingIdle, 1, c.ring_idle);
  set_int(CFGID_dndCallAlert, c.dnd_call_alert);
  set_cc_mode(c.cc_mode);
  apps().dnd_state = c.dnd_state;
  apps().dnd_option = c.dnd_option;
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_INCOMING_ALERTING);
  call.dcb->alert_info = c.alert_info;
  call.dcb->alerting_ring = c.alert_ring;
  // The flags are or-ed in so that those already on the record survive, and before the alerting
  // event, which acts on them.
  static_cast<lsm_lcb_t*>(lsm_get_lcb_by_call_id(call.call_id))->flags.fetch_or(c.flags);
  // Modes above 1 must reach the media ringer in mapped form. Mode 1 must still arrive at
  // vcmControlRinger, but without starting the media ringer. Mode 0 gets no expectation here and
  // is judged by its tone below.
  if (c.ring_mode > 1) {
    EXPECT_CALL(ringer_, startRinger(map_ring_mode(c.ring_mode), c.once != 0));
  } else if (c.ring_mode == 1) {
    EXPECT_CALL(ringer_, startRinger(_, _)).Times(0);
  }
  vcm().clear_calls();
  state(call, CC_STATE_ALERTING);
  // Beep only bypasses the ringer altogether, so there is no vcmControlRinger entry to inspect and
  // the test ends here. The beep uses the start function with the speaker as backup.
  if (c.ring_mode == 0) {
    EXPECT_EQ(vcm().count("vcmControlRinger"), 0u);
    EXPECT_EQ(vcm().last("vcmToneStartWithSpeakerAsBackup").tone, VCM_CALL_WAITING_TONE);
    return;
  }
  // An idle phone gets a single ringer command; a waiting call gets two, as
  // WaitingCallSilencesTheRingerAndUsesTheActiveSetting shows.
  ASSERT_EQ(vcm().count("vcmControlRinger"), 1u);
  EXPECT_EQ(vcm().last("vcmControlRinger").ring_mode, c.ring_mode);
  EXPECT_EQ(vcm().last("vcmControlRinger").once, c.once);
  EXPECT_EQ(vcm().last("vcmControlRinger").handle, handle(call));
}

// Each row's name becomes part of the test name, so it must be unique and made of letters and
// digits. Most rows change one thing against "Ring".
INSTANTIATE_TEST_SUITE_P(
    LsmTones, LsmRinger,
    ::testing::Values(
        RingCase{"Ring", 4, 0, ALERTING_NONE, 0, 0, 0, 0, 0, VCM_INSIDE_RING, 0},
        RingCase{"Off", 1, 0, ALERTING_NONE, 0, 0, 0, 0, 0, VCM_RING_OFF, 0},
        RingCase{"FlashOnly", 2, 0, ALERTING_NONE, 0, 0, 0, 0, 0, VCM_FLASHONLY_RING, 0},
        RingCase{"RingOnce", 3, 0, ALERTING_NONE, 0, 0, 0, 0, 0, VCM_INSIDE_RING, 1},
        RingCase{"BeepOnly", 5, 0, ALERTING_NONE, 0, 0, 0, 0, 0, 0, 0},
        RingCase{"AlertInfo6", 4, 2, ALERTING_RING, VCM_BELLCORE_DR2, 0, 0, 0, 0, VCM_BELLCORE_DR2, 0},
        RingCase{"AlertInfo7", 4, 2, ALERTING_RING, VCM_BELLCORE_DR3, 0, 0, 0, 0, VCM_BELLCORE_DR3, 0},
        RingCase{"AlertInfo8", 4, 2, ALERTING_RING, VCM_BELLCORE_DR4, 0, 0, 0, 0, VCM_BELLCORE_DR4, 0},
        RingCase{"AlertInfo6ServerMode", 4, 0, ALERTING_RING, VCM_BELLCORE_DR2, 0, 0, 0, 0, VCM_OUTSIDE_RING, 0},
        RingCase{"Dusting", 4, 0, ALERTING_NONE, 0, LSM_FLAGS_DUSTING, 0, 0, 0, VCM_FLASHONLY_RING, 0},
        RingCase{"PreventRinging", 4, 0, ALERTING_NONE, 0, LSM_FLAGS_PREVENT_RINGING, 0, 0, 0, VCM_RING_OFF, 0},
        RingCase{"DndRingerOff", 4, 0, ALERTING_NONE, 0, 0, 1, 0, 2, VCM_RING_OFF, 0},
        RingCase{"DndPriorityCallRings", 4, 0, ALERTING_NONE, 0, LSM_FLAGS_CALL_PRIORITY, 1, 0, 1, VCM_INSIDE_RING,
                 0}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

TEST_F(LsmTones, WaitingCallSilencesTheRingerAndUsesTheActiveSetting) {
  // The two settings differ on purpose: RingIdle 4 would give VCM_INSIDE_RING, so the flash-only
  // result proves that RingActive was used.
  set_line_int(CFGID_LINE_RingIdle, 1, 4);
  set_line_int(CFGID_LINE_RingActive, 1, 2);
  talking_call();
  TestCall ringing = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_INCOMING_ALERTING);
  vcm().clear_calls();
  state(ringing, CC_STATE_ALERTING);
  const std::vector<VcmCall> ringer = vcm().of("vcmControlRinger");
  // Order matters: the ringer is turned off first, then set for the waiting call. The other way
  // round the call would end up without its flash.
  ASSERT_EQ(ringer.size(), 2u);
  EXPECT_EQ(ringer[0].ring_mode, VCM_RING_OFF);
  EXPECT_EQ(ringer[1].ring_mode, VCM_FLASHONLY_RING);
  EXPECT_EQ(lsm_callwaiting(), 1);
}

TEST_F(LsmTones, HoldRingbackRemindsOfTheHeldCallWhenTheOtherEnds) {
  set_int(CFGID_callHoldRingback, 1);
  TestCall held = talking_call();
  state(held, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 1);
  // The state event above goes to the line side; the call's own state machine record is put into
  // holding by hand so that both agree.
  held.fcb->state = FSMDEF_S_HOLDING;
  TestCall other = talking_call();
  vcm().clear_calls();
  state(other, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  const VcmCall ring = vcm().last("vcmControlRinger");
  EXPECT_EQ(ring.ring_mode, VCM_INSIDE_RING);
  // The reminder rings once rather than continuously.
  EXPECT_EQ(ring.once, 1);
  // Without ringback for that call the phone stays silent.
  lsm_set_hold_ringback_status(held.call_id, FALSE);
  TestCall third = talking_call();
  vcm().clear_calls();
  state(third, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  EXPECT_EQ(vcm().last("vcmControlRinger").ring_mode, VCM_RING_OFF);
}

TEST_F(LsmTones, DoNotDisturbSilencesRingingCallsButPriorityOnes) {
  set_line_int(CFGID_LINE_RingIdle, 1, 4);
  TestCall plain = ringing_call();
  TestCall priority = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_INCOMING_ALERTING);
  lsm_set_lcb_call_priority(priority.call_id);
  state(priority, CC_STATE_ALERTING);
  // Switched on after both calls are alerting, so their own ring decisions are unaffected and the
  // recorded commands come from lsm_dnd_set_ringer() alone.
  apps().dnd_state = 1;
  vcm().clear_calls();
  lsm_dnd_set_ringer(1);
  const std::vector<VcmCall> ringer = vcm().of("vcmControlRinger");
  ASSERT_FALSE(ringer.empty());
  EXPECT_EQ(ringer[0].ring_mode, VCM_RING_OFF);
  EXPECT_EQ(ringer[0].handle, handle(plain));
  for (const VcmCall& call : ringer) {
    if (call.handle == handle(priority)) {
      EXPECT_NE(call.ring_mode, VCM_RING_OFF);
    }
  }
  // The priority call must have the last word; a later command for the plain call could silence
  // the phone again.
  EXPECT_EQ(ringer.back().handle, handle(priority));
}

TEST_F(LsmTones, BlfAlertToneByTheIdleOrBusySetting) {
  lsm_play_tone(CC_FEATURE_BLF_ALERT_TONE);
  EXPECT_EQ(vcm().count("vcmToneStart"), 0u);
  set_int(CFGID_blfAlertToneIdle, 1);
  lsm_play_tone(CC_FEATURE_BLF_ALERT_TONE);
  EXPECT_EQ(vcm().last("vcmToneStart").tone, VCM_CALL_WAITING_TONE);
  // With a call up the idle setting no longer counts, so the same request stays silent although
  // blfAlertToneIdle is still 1.
  talking_call();
  vcm().clear_calls();
  lsm_play_tone(CC_FEATURE_BLF_ALERT_TONE);
  EXPECT_EQ(vcm().count("vcmToneStart"), 0u);
}

// The mapping functions depend on their argument alone, so no fixture is needed. Unknown values
// fall back differently: the listed tones become NO_TONE and direction 7 becomes
// PLAY_TONE_UNKNOWN, but ring mode 99 still rings as INSIDE_RING.
TEST(LsmToneMapping, StackTonesAndRingModesMapToTheMediaContract) {
  EXPECT_EQ(map_tone_type(VCM_INSIDE_DIAL_TONE), ToneType::INSIDE_DIAL_TONE);
  EXPECT_EQ(map_tone_type(VCM_BEEP_BONK), ToneType::BEEP_BONK);
  EXPECT_EQ(map_tone_type(VCM_RECORDERWARNING_TONE), ToneType::RECORDERWARNING_TONE);
  EXPECT_EQ(map_tone_type(VCM_NONSECUREWARNING_TONE), ToneType::NONSECUREWARNING_TONE);
  for (int unmapped : {20, 21, 22, 28}) EXPECT_EQ(map_tone_type(unmapped), ToneType::NO_TONE) << unmapped;
  EXPECT_EQ(map_tone_direction(VCM_PLAY_TONE_TO_ALL), ToneDirection::PLAY_TONE_TO_ALL);
  EXPECT_EQ(map_tone_direction(7), ToneDirection::PLAY_TONE_UNKNOWN);
  EXPECT_EQ(map_ring_mode(VCM_INSIDE_RING), RingMode::INSIDE_RING);
  EXPECT_EQ(map_ring_mode(VCM_STATION_PRECEDENCE_RING), RingMode::PRECEDENCE_RING);
  EXPECT_EQ(map_ring_mode(99), RingMode::INSIDE_RING);
}

}  // namespace
}  // namespace gsmtest
