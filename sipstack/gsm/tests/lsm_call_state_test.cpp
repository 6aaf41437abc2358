// The line manager's call states: what each state does to the call's media channels, tones,
// ringer and UI states; failed calls by cause; states re-sent or sent once; sidetone; and a
// renegotiation that keeps or restarts streams (a bandwidth-only change keeps video open).

#include <string>
#include <utility>
#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

// An audio offer with PCMU as payload 0 and telephone-event as 101. Tests that need another
// direction, codec or key spell out their own lines.
const std::string kPlainOffer = remote_sdp({"m=audio 49170 RTP/AVP 0 101", "a=rtpmap:101 telephone-event/8000"});

// Drives the line manager the way the call machine does, through cc_call_state and cc_call_action,
// and leaves the checks to what the recording media host and the UI posts saw. The tests therefore
// depend on clearing both records before the step they measure.
class LsmCallState : public GsmMediaTest {
 protected:
  // The struct copy shares the caller-id strings with the call's dcb, which still owns them, so
  // nothing is freed here. The local argument tells a hold from this side (1) from one by the far
  // end (0).
  void state(const TestCall& call, cc_fsm_call_state_t value, uint32_t cause = 0, uint8_t local = 0) {
    cc_state_data_t data = {};
    data.caller_id = call.dcb->caller_id;
    data.cause = cause;
    data.local = local;
    cc_call_state(call.call_id, call.line, value, &data);
  }

  /// An incoming call whose offer was answered and that reached CONNECTED.
  TestCall connected_call(const std::string& sdp = kPlainOffer) {
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
    // The check is an EXPECT because the function returns a value, and an ASSERT can only be used
    // where a plain return is allowed. A failed offer is thus reported while the test goes on.
    EXPECT_EQ(offer(call, sdp), CC_CAUSE_OK);
    state(call, CC_STATE_CONNECTED);
    return call;
  }

  lsm_lcb_t* lcb(const TestCall& call) { return static_cast<lsm_lcb_t*>(lsm_get_lcb_by_call_id(call.call_id)); }
  // Asks the line manager to compare the running streams with the last negotiation. Renegotiation
  // tests call offer() first and this afterwards, since the offer alone does not restart a stream.
  void media_action(const TestCall& call) { cc_call_action(call.call_id, call.line, CC_ACTION_MEDIA, nullptr); }
};

TEST_F(LsmCallState, ConnectedStartsReceiveAndTransmitOnce) {
  TestCall call = connected_call();
  const fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  ASSERT_EQ(vcm().count("vcmRxStart"), 1u);
  ASSERT_EQ(vcm().count("vcmTxStart"), 1u);
  const VcmCall rx = vcm().last("vcmRxStart");
  const VcmCall tx = vcm().last("vcmTxStart");
  EXPECT_EQ(rx.port, audio->src_port);
  // This is the media host's own number for PCMU, not the RTP payload type, which is 0 in the
  // offer.
  EXPECT_EQ(rx.payload, 4);  // PCMU
  EXPECT_EQ(rx.algorithm, VCM_NO_ENCRYPTION);
  EXPECT_EQ(rx.attrs.audio.avt_payload_type, 101);
  EXPECT_EQ(rx.attrs.audio.packetization_period, 20);
  EXPECT_EQ(tx.port, 49170);
  EXPECT_EQ(tx.address.u.ip4, 0x7F000001u);
  // The handle carries 1 in its upper 16 bits and the call id in the lower ones, so call id 5
  // would give 0x10005.
  EXPECT_EQ(rx.handle, (1u << 16) | call.call_id);
  EXPECT_TRUE(audio->rcv_chan);
  EXPECT_TRUE(audio->xmit_chan);
  EXPECT_EQ(lsm_get_state(call.call_id), LSM_S_CONNECTED);
  EXPECT_EQ(ui_states(), std::vector<int>{LSM_UI_CONNECTED});
  // A MEDIA action with nothing renegotiated keeps both streams.
  vcm().clear_calls();
  media_action(call);
  // The counts are added up because their sum can be zero only when each of them is zero.
  EXPECT_EQ(vcm().count("vcmRxClose") + vcm().count("vcmTxClose") + vcm().count("vcmRxStart"), 0u);
}

// Only the local SDP exists at this point. Without an answer there is no remote port to send to,
// so receiving starts and transmitting has to wait.
TEST_F(LsmCallState, CallSentStartsOnlyTheReceivingLines) {
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  state(call, CC_STATE_OFFHOOK);
  state(call, CC_STATE_CALL_SENT);
  EXPECT_EQ(vcm().count("vcmRxStart"), 1u);
  EXPECT_EQ(vcm().count("vcmTxStart"), 0u);
  EXPECT_EQ(lsm_get_state(call.call_id), LSM_S_PROCEED);
}

TEST_F(LsmCallState, VideoOpenedWithTheOfferReceivesOnTheOfferedPayloadNumber) {
  // The codec mask and the native video support are set before the call is created, so that the
  // local offer already holds a video line next to the audio.
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  state(call, CC_STATE_OFFHOOK);
  state(call, CC_STATE_CALL_SENT);
  ASSERT_EQ(vcm().count("vcmRxStart"), 2u);
  // Of the two receive starts the last one is video, which the check of cap on the next line
  // confirms before the payload is read.
  const VcmCall rx = vcm().last("vcmRxStart");
  ASSERT_EQ(rx.cap, CC_VIDEO_1);
  // No answer has settled the dynamic number yet: the one our offer gave H.264 (97), never -1.
  EXPECT_EQ(static_cast<uint32_t>(rx.payload), (97u << 16) | 34u);
  EXPECT_EQ(call.dcb->media_start_failed, 0);
}

TEST_F(LsmCallState, LocalHoldClosesBothSidesAndShowsHold) {
  TestCall call = connected_call();
  // Reading the posts empties them, so ui_states() below lists the hold without the earlier
  // CONNECTED.
  ui_posts();
  vcm().clear_calls();
  state(call, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 1);
  EXPECT_EQ(vcm().count("vcmRxClose"), 1u);
  EXPECT_EQ(vcm().count("vcmTxClose"), 1u);
  EXPECT_EQ(lsm_get_state(call.call_id), LSM_S_HOLDING);
  EXPECT_EQ(ui_states(), std::vector<int>{LSM_UI_HOLD});
  // Resumed (CONNECTED again): both streams start again.
  vcm().clear_calls();
  state(call, CC_STATE_CONNECTED);
  EXPECT_EQ(vcm().count("vcmRxStart"), 1u);
  EXPECT_EQ(vcm().count("vcmTxStart"), 1u);
}

// With sendonly the far side still sends but no longer listens, so this side closes transmit and
// keeps receive open. The new direction has to be negotiated before the HOLD state, because the
// state acts on the direction it finds in the media line. The local argument 0 is what turns the
// display into a remote hold.
TEST_F(LsmCallState, RemoteHoldStopsTransmittingAndShowsRemoteHold) {
  TestCall call = connected_call();
  ui_posts();
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0 101", "a=rtpmap:101 telephone-event/8000", "a=sendonly"}), false),
            CC_CAUSE_OK);
  vcm().clear_calls();
  state(call, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 0);
  EXPECT_EQ(vcm().count("vcmTxClose"), 1u);
  EXPECT_EQ(vcm().count("vcmRxClose"), 0u);
  EXPECT_EQ(ui_states(), std::vector<int>{LSM_UI_REMHOLD});
}

TEST_F(LsmCallState, OnhookReleasesStreamsPortsAndTheRecord) {
  TestCall call = connected_call();
  // The port is copied before the call ends, because ONHOOK releases the media line it is read
  // from.
  const uint16_t port = gsmsdp_find_audio_media(call.dcb)->src_port;
  ui_posts();
  vcm().clear_calls();
  state(call, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  EXPECT_EQ(vcm().count("vcmRxClose"), 1u);
  EXPECT_EQ(vcm().count("vcmTxClose"), 1u);
  EXPECT_EQ(vcm().count("vcmRxDestroy"), 1u);
  EXPECT_EQ(vcm().count("vcmTxDestroy"), 1u);
  EXPECT_EQ(vcm().last("vcmRxReleasePort").port, port);
  // Besides the release call itself, the host's set of open ports is checked, so a release with a
  // wrong number would be noticed.
  EXPECT_EQ(vcm().open_ports().count(port), 0u);
  EXPECT_EQ(vcm().last("vcmEnableSidetone").value, 0);
  EXPECT_EQ(vcm().count("vcmRemoveBandwidth"), 1u);
  EXPECT_EQ(lsm_get_lcb_by_call_id(call.call_id), nullptr);
  EXPECT_EQ(ui_states(), std::vector<int>{LSM_UI_ONHOOK});
}

// Sidetone belongs to the phone and not to one call. Ending the first of two connected calls
// leaves it alone, and ending the last one switches it off.
TEST_F(LsmCallState, SidetoneStaysWhileAnotherCallIsActive) {
  TestCall first = connected_call();
  TestCall second = connected_call();
  vcm().clear_calls();
  state(first, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  EXPECT_EQ(vcm().count("vcmEnableSidetone"), 0u);
  state(second, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  EXPECT_EQ(vcm().last("vcmEnableSidetone").value, 0);
}

// One failure cause with all it should lead to. The tone and media_kept are separate fields
// because neither follows from the other: PreemptedByUa plays no tone and still releases the
// media.
struct FailureCase {
  const char* name;
  uint32_t cause;
  int lcb_state;
  int ui_state;
  int tone;  // -1: none played
  bool media_kept;
};

// Inherits the helpers of LsmCallState and adds the parameter, so each cause runs as a test of its
// own with a fresh fixture.
class LsmCallFailed : public LsmCallState, public ::testing::WithParamInterface<FailureCase> {};

// Each case fails a call that was already connected, so there are streams to release. Busy and
// UiStateBusy reach the same call state and UI state; they differ in that UiStateBusy plays no
// tone and keeps the streams.
TEST_P(LsmCallFailed, CauseDecidesStateAndTone) {
  const FailureCase& c = GetParam();
  TestCall call = connected_call();
  ui_posts();
  vcm().clear_calls();
  state(call, CC_STATE_CALL_FAILED, c.cause);
  EXPECT_EQ(lsm_get_state(call.call_id), c.lcb_state);
  EXPECT_EQ(ui_states(), std::vector<int>{c.ui_state});
  if (c.tone < 0) {
    EXPECT_EQ(vcm().count("vcmToneStart"), 0u);
  } else {
    EXPECT_EQ(vcm().last("vcmToneStart").tone, c.tone);
    EXPECT_EQ(vcm().last("vcmToneStart").direction, VCM_PLAY_TONE_TO_EAR);
  }
  // Kept media means that no receive stream was destroyed. For Busy one destroy gives false, which
  // equals media_kept false; for UiStateBusy no destroy gives true.
  EXPECT_EQ(vcm().count("vcmRxDestroy") == 0, c.media_kept);
}

// The name field becomes the end of the test's name, so it has to be unique and made of letters
// and digits, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    LsmCallState, LsmCallFailed,
    ::testing::Values(
        FailureCase{"Busy", CC_CAUSE_BUSY, LSM_S_BUSY, LSM_UI_BUSY, VCM_LINE_BUSY_TONE, false},
        FailureCase{"InvalidNumber", CC_CAUSE_INVALID_NUMBER, LSM_S_INVALID_NUMBER, LSM_UI_REORDER, VCM_REORDER_TONE,
                    false},
        FailureCase{"Congestion", CC_CAUSE_CONGESTION, LSM_S_CONGESTION, LSM_UI_REORDER, VCM_REORDER_TONE, false},
        FailureCase{"UiStateBusy", CC_CAUSE_UI_STATE_BUSY, LSM_S_BUSY, LSM_UI_BUSY, -1, true},
        FailureCase{"PreemptedByNetwork", CC_CAUSE_CALL_PREMPTED_BY_NETWORK, LSM_S_CONGESTION, LSM_UI_REORDER,
                    VCM_PREEMPTION_TONE, false},
        FailureCase{"PreemptedByUa", CC_CAUSE_CALL_PREMPTED_BY_UA, LSM_S_CONGESTION, LSM_UI_REORDER, -1, false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The repeated DIALING_COMPLETED is swallowed, while CONNECTED and HOLD are posted each time they
// arrive. Each ui_states() read empties the list, so every check covers just the pair of states
// above it.
TEST_F(LsmCallState, ConnectedAndHoldAreSentAgainOtherStatesOnlyOnChange) {
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  state(call, CC_STATE_DIALING_COMPLETED);
  state(call, CC_STATE_DIALING_COMPLETED);
  EXPECT_EQ(ui_states(), std::vector<int>{LSM_UI_PROCEED});
  state(call, CC_STATE_CONNECTED);
  state(call, CC_STATE_CONNECTED);
  EXPECT_EQ(ui_states(), (std::vector<int>{LSM_UI_CONNECTED, LSM_UI_CONNECTED}));
  state(call, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 1);
  state(call, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 1);
  EXPECT_EQ(ui_states(), (std::vector<int>{LSM_UI_HOLD, LSM_UI_HOLD}));
}

// A connected call tells the dial plan what it reached, with the kind to dial it again as:
// the called party by URI, else by number, then the party first called before a redirection.
TEST_F(LsmCallState, ConnectedCallGivesTheDialPlanItsCalledNumberAndKind) {
  struct Case {
    const char* what;
    const char* called_uri;
    const char* called_number;
    const char* orig_called_uri;
    const char* orig_called_number;
    std::vector<std::string> numbers;
    std::vector<uint32_t> kinds;
  };
  // The cases walk down the order of choice. A URI wins over a number of the same party, the first
  // called party is used when the called party is empty, and when all four fields are empty the
  // dial plan is told nothing at all.
  const Case cases[] = {
      {"number only", "", "2001", "", "", {"2001"}, {CC_DIALED_TYPE_DN}},
      {"URI and number", "sip:2001@example.test", "2001", "", "", {"sip:2001@example.test"}, {CC_DIALED_TYPE_URI}},
      {"redirected, by URI", "", "", "sip:3001@example.test", "3001", {"sip:3001@example.test"},
       {CC_DIALED_TYPE_URI}},
      {"redirected, by number", "", "", "", "3001", {"3001"}, {CC_DIALED_TYPE_DN}},
      {"nothing known", "", "", "", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestCall call = new_call();
    cc_caller_id_t& id = call.dcb->caller_id;
    const std::pair<string_t*, const char*> fields[] = {{&id.called_uri, c.called_uri},
                                                        {&id.called_number, c.called_number},
                                                        {&id.orig_called_uri, c.orig_called_uri},
                                                        {&id.orig_called_number, c.orig_called_number}};
    for (const auto& field : fields) {
      // The caller-id block owns its strings, so the old one is released before its pointer is
      // overwritten. An empty text is stored as an empty string, not as null.
      strlib_free(*field.first);
      *field.first = strlib_malloc(field.second, -1, __FILE__, __LINE__);
    }
    // The recorded numbers are cleared for each case, and the call is put on hook at the end of
    // the pass, so that no case sees the call or the numbers of the one before.
    reset_apps();
    state(call, CC_STATE_CONNECTED);
    EXPECT_EQ(apps().called_numbers, c.numbers);
    EXPECT_EQ(apps().called_kinds, c.kinds);
    state(call, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
  }
}

TEST_F(LsmCallState, StateOfAnUnknownCallChangesNothing) {
  // The capture has to exist before the call below, or the log line would be missed. The id 4321
  // belongs to no call, and the state must stop at the lookup without touching UI or media.
  LogCapture log;
  cc_state_data_t data = {};
  cc_call_state(4321, 1, CC_STATE_CONNECTED, &data);
  EXPECT_TRUE(log.contains("TOVAK-INPUT: cc_call_state: Error: Input is empty"));
  EXPECT_TRUE(ui_states().empty());
  EXPECT_TRUE(vcm().calls.empty());
}

TEST_F(LsmCallState, ConnectedAfterHoldKeepsAPlayingRecorderWarning) {
  TestCall call = connected_call();
  state(call, CC_STATE_HOLD, CC_HOLD_REASON_NONE, 1);
  // The tone is written into the call block by hand after the hold, so the return to CONNECTED
  // finds it active. Stopping it there would silence a warning that has to last beyond the resume.
  call.dcb->active_tone = VCM_RECORDERWARNING_TONE;
  vcm().clear_calls();
  state(call, CC_STATE_CONNECTED);
  EXPECT_EQ(vcm().count("vcmToneStop"), 0u);
  EXPECT_EQ(call.dcb->active_tone, static_cast<uint32_t>(VCM_RECORDERWARNING_TONE));
}

// Receive uses the key the peer sent and transmit uses this side's own. The second offer changes
// nothing but the peer's key, so port and codec give no reason to touch the transmit stream.
TEST_F(LsmCallState, NewPeerKeyRestartsOnlyTheReceiveSide) {
  set_security_level(2);
  const std::string first = remote_sdp(
      {"m=audio 49170 RTP/SAVP 0", "a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:4CvVg5CSaOVHxSeOX/qXSVKSmM4Vaq3bbdXmJ7yB"});
  TestCall call = connected_call(first);
  // The record is copied by value, because clear_calls() below empties the list and the old key is
  // still needed for the last comparison.
  const VcmCall rx = vcm().last("vcmRxStart");
  EXPECT_EQ(rx.algorithm, VCM_AES_CM_128_HMAC_SHA1_32);
  EXPECT_EQ(rx.key.key_len, 16);
  const VcmCall tx = vcm().last("vcmTxStart");
  EXPECT_EQ(tx.key.key_len, 16);
  // The keys are compared as strings of a fixed 16 bytes, since a key may contain a zero byte at
  // which a C string comparison would stop.
  EXPECT_NE(std::string(reinterpret_cast<const char*>(rx.key.key), 16),
            std::string(reinterpret_cast<const char*>(tx.key.key), 16));
  vcm().clear_calls();
  ASSERT_EQ(offer(call,
                  remote_sdp({"m=audio 49170 RTP/SAVP 0",
                              "a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:T0ZBk7Epg8A2S+gFPRY8NJM+0grtDmCMijhfVmB2"}),
                  false),
            CC_CAUSE_OK);
  media_action(call);
  EXPECT_EQ(vcm().count("vcmRxClose"), 1u);
  EXPECT_EQ(vcm().count("vcmRxStart"), 1u);
  EXPECT_EQ(vcm().count("vcmTxClose"), 0u);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(vcm().last("vcmRxStart").key.key), 16),
            std::string(reinterpret_cast<const char*>(rx.key.key), 16));
}

// The first new offer differs only in its TIAS bandwidth, from 1000000 to 2000000 bits per second,
// so the running transmit stream gets the new rate and nothing is opened or destroyed.
TEST_F(LsmCallState, VideoBandwidthChangeKeepsVideoOpenAndReratesTransmit) {
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  TestCall call = connected_call(remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 97",
                                             "a=rtpmap:97 H264/90000", "b=TIAS:1000000"}));
  ASSERT_EQ(vcm().count("vcmRxStart"), 2u);
  ASSERT_EQ(vcm().count("vcmTxStart"), 2u);
  vcm().clear_calls();
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 97", "a=rtpmap:97 H264/90000",
                                    "b=TIAS:2000000"}),
                  false),
            CC_CAUSE_OK);
  media_action(call);
  EXPECT_EQ(vcm().count("vcmRxDestroy") + vcm().count("vcmTxDestroy") + vcm().count("vcmRxStart") +
                vcm().count("vcmTxStart"),
            0u);
  EXPECT_EQ(vcm().last("vcmUpdateVideoTxBandwidth").value, 2000000);
  // A new codec number on the same line is no bandwidth-only change: video restarts.
  vcm().clear_calls();
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 98", "a=rtpmap:98 H264/90000",
                                    "b=TIAS:2000000"}),
                  false),
            CC_CAUSE_OK);
  media_action(call);
  EXPECT_EQ(vcm().count("vcmRxDestroy"), 1u);
  // One start and not two: the video line restarts under number 98 while the audio line keeps its
  // stream.
  EXPECT_EQ(vcm().count("vcmRxStart"), 1u);
}

TEST_F(LsmCallState, HostRefusingAStreamMarksTheCallsMediaFailure) {
  // The refusal is armed before the call connects, because the transmit stream is started on that
  // very state change.
  vcm().fail_tx_start = true;
  TestCall call = connected_call();
  EXPECT_EQ(call.dcb->media_start_failed, 1);
  EXPECT_FALSE(gsmsdp_find_audio_media(call.dcb)->xmit_chan);
}

// The media record stays valid after its streams are released, which is why audio can still be
// read. An unknown media id, 999, still returns 0, while an unknown call returns 1.
TEST_F(LsmCallState, StopMediaOfOneLineReleasesItUnlessTheCallHolds) {
  TestCall call = connected_call();
  fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  cc_action_data_t data = {};
  data.stop_media.media_refid = audio->refid;
  vcm().clear_calls();
  EXPECT_EQ(cc_call_action(call.call_id, call.line, CC_ACTION_STOP_MEDIA, &data), 0);
  EXPECT_EQ(vcm().count("vcmRxDestroy"), 1u);
  EXPECT_FALSE(audio->rcv_chan);
  data.stop_media.media_refid = 999;
  EXPECT_EQ(cc_call_action(call.call_id, call.line, CC_ACTION_STOP_MEDIA, &data), 0);
  EXPECT_EQ(cc_call_action(4321, 1, CC_ACTION_STOP_MEDIA, &data), 1);
}

}  // namespace
}  // namespace gsmtest
