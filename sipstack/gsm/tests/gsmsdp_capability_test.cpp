// Capability updates of live calls and the difference tests: video disabled and enabled again,
// no new audio line for a conference, video bandwidth changes, a new media address, the audio
// port range, refused lines that keep the other lines' levels, and what counts as a change of
// a stream.

#include <string>

#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

// Each test puts a call into a known state, by an offer or by gsmsdp_create_local_sdp, then
// changes one setting, capability or media entry and runs the function under test. Results are
// read twice where it matters: from the entries of the call's media list and from the encoded
// local SDP, because an entry can go while its m= line stays. The fixture turns video on, and
// tests that want audio alone turn the video capability off before the SDP is built. The last test
// needs no call: it compares a hand-filled entry with the previous_sdp copy inside it.
const std::string kAudioVideoOffer =
    remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 97", "a=rtpmap:97 H264/90000"});

class Capability : public GsmMediaTest {
 protected:
  // Bit 7 of the mask lets the H264 line of kAudioVideoOffer through, while VP8 stays refused; the
  // test with two video lines depends on that contrast.
  void SetUp() override {
    GsmMediaTest::SetUp();
    vcm().video_codec_mask = 1 << 7;
    cc_media_update_native_video_support(TRUE);
  }
};

TEST_F(Capability, DisablingVideoLeavesAPortZeroLineAndReleasesTheEntry) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, kAudioVideoOffer), CC_CAUSE_OK);
  ASSERT_EQ(call.dcb->media_list.count, 2u);
  // Read now, because the update below releases the entry and the port could no longer be looked
  // up from the call.
  const uint16_t video_port = gsmsdp_find_media_by_level(call.dcb, 2)->src_port;
  cc_media_update_video_cap(FALSE);
  EXPECT_TRUE(gsmsdp_update_local_sdp_media_capability(call.dcb, FALSE, FALSE));
  EXPECT_EQ(call.dcb->media_list.count, 1u);
  EXPECT_EQ(vcm().open_ports().count(video_port), 0u);
  const std::string sdp = encode(call);
  // An m= line that was once negotiated may not vanish from later SDP, so level 2 stays in place
  // with port 0 and its payload type 97.
  EXPECT_EQ(lines_of_level(sdp, 2).front(), "m=video 0 RTP/AVP 97") << sdp;
  // Nothing changed since: a second update finds nothing.
  EXPECT_FALSE(gsmsdp_update_local_sdp_media_capability(call.dcb, FALSE, FALSE));
}

TEST_F(Capability, VideoEnabledAgainTakesThePortZeroVideoLevel) {
  // With the capability off before the offer arrives, the video line is refused from the start,
  // unlike in the test above, where a working stream is closed.
  cc_media_update_video_cap(FALSE);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, kAudioVideoOffer), CC_CAUSE_OK);
  // Drops the entry of the refused line, so that level 2 is left as a bare port 0 line with no
  // entry behind it. That is the state in which the update has to find a place for video.
  gsmsdp_remove_unsupported_local_sdp_media(call.dcb);
  ASSERT_EQ(call.dcb->media_list.count, 1u);
  ASSERT_EQ(lines_of_level(local_sdp(call), 2).front(), "m=video 0 RTP/AVP 97");
  cc_media_update_video_cap(TRUE);
  EXPECT_TRUE(gsmsdp_update_local_sdp_media_capability(call.dcb, FALSE, FALSE));
  const fsmdef_media_t* video = gsmsdp_find_media_by_level(call.dcb, 2);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->type, SDP_MEDIA_VIDEO);
  const std::string sdp = local_sdp(call);
  EXPECT_EQ(lines_of_level(sdp, 2).front(), "m=video " + std::to_string(video->src_port) + " RTP/AVP 97") << sdp;
  // A new level 3 would mean that the update appended a second video line and did not take over
  // the free level 2.
  EXPECT_EQ(lines_of_level(sdp, 3).size(), 0u) << sdp;
}

TEST_F(Capability, AudioIsNotAddedBackToALocalConference) {
  for (bool conference : {false, true}) {
    SCOPED_TRACE(conference ? "conference" : "plain call");
    cc_media_update_video_cap(FALSE);
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_OUTGOING, FSMDEF_S_CONNECTED);
    ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    // Slot 0 of the conference table is filled by hand with an id and this call's id, which is
    // enough for the call to count as part of a local conference.
    fsmcnf_ccb_t& ccb = fsmcnf_ccb_table()[0];
    if (conference) {
      ccb.cnf_id = 1;
      ccb.cnf_call_id = call.call_id;
    }
    gsmsdp_remove_media(call.dcb, gsmsdp_find_audio_media(call.dcb));
    gsmsdp_update_local_sdp_media_capability(call.dcb, TRUE, FALSE);
    // One expectation covers both passes: the plain call gets its removed audio entry back, the
    // conference call does not.
    EXPECT_EQ(gsmsdp_find_audio_media(call.dcb) != nullptr, !conference);
    // The table outlives the call, so the slot is emptied to leave no conference behind for
    // whatever runs next.
    ccb = fsmcnf_ccb_t{};
  }
}

TEST_F(Capability, VideoBandwidthChangesOnlyToANewValue) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, kAudioVideoOffer), CC_CAUSE_OK);
  fsmdef_media_t* video = gsmsdp_find_media_by_level(call.dcb, 2);
  video->bandwidth = 1000000;
  // The entry and its previous_sdp differ on purpose. A capability of 2000000 equals the previous
  // figure but not the entry's 1000000, so FALSE shows that previous_sdp is the side compared, and
  // the entry keeps its 1000000. With 3000000 the figures differ, and the new one goes into the
  // entry and the SDP.
  video->previous_sdp.bandwidth = 2000000;
  cc_media_cap_t& cap = call.dcb->media_cap_tbl->cap[CC_VIDEO_1];
  cap.update_reason = CC_MEDIA_CAP_BANDWIDTH_CHANGED;
  cap.bandwidth = 2000000;
  EXPECT_FALSE(gsmsdp_is_media_bandwidth_changed(call.dcb));
  EXPECT_EQ(video->bandwidth, 1000000);
  cap.bandwidth = 3000000;
  EXPECT_TRUE(gsmsdp_is_media_bandwidth_changed(call.dcb));
  EXPECT_EQ(video->bandwidth, 3000000);
  EXPECT_TRUE(level_has(local_sdp(call), 2, "b=TIAS:3000000")) << local_sdp(call);
}

TEST_F(Capability, NewMediaAddressMovesEveryLine) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, kAudioVideoOffer), CC_CAUSE_OK);
  EXPECT_TRUE(is_gsmsdp_media_ip_updated_to_latest(call.dcb));
  set_text(CFGID_mediaIpAddr, "127.0.0.9");
  // Changing the setting does not touch the live call; its lines move when the capability update
  // runs.
  EXPECT_FALSE(is_gsmsdp_media_ip_updated_to_latest(call.dcb));
  EXPECT_TRUE(gsmsdp_update_local_sdp_media_capability(call.dcb, FALSE, FALSE));
  EXPECT_TRUE(is_gsmsdp_media_ip_updated_to_latest(call.dcb));
  const std::string sdp = local_sdp(call);
  EXPECT_TRUE(level_has(sdp, 1, "c=IN IP4 127.0.0.9")) << sdp;
  EXPECT_TRUE(level_has(sdp, 2, "c=IN IP4 127.0.0.9")) << sdp;
  for (const fsmdef_media_t* media = call.dcb->media_list.head; media; media = media->next) {
    // The address is held as a number with the first octet on top: 0x7F is 127 and the last byte
    // 9, so this is 127.0.0.9.
    EXPECT_EQ(media->src_addr.u.ip4, 0x7F000009u);
  }
}

TEST_F(Capability, AudioPortMovesToTheRangeTheHostAsksFor) {
  cc_media_update_video_cap(FALSE);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_OUTGOING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  // While the host asks for no new port nothing moves and the result is FALSE; the query itself is
  // still made, as the next check shows.
  EXPECT_FALSE(gsmsdp_move_audio_into_correct_port_range(call.dcb));
  EXPECT_EQ(vcm().last("vcmIsNewPortNeeded").value, 1);  // audio only
  vcm().new_port_needed = true;
  const uint16_t before = gsmsdp_find_audio_media(call.dcb)->src_port;
  EXPECT_TRUE(gsmsdp_move_audio_into_correct_port_range(call.dcb));
  const uint16_t after = gsmsdp_find_audio_media(call.dcb)->src_port;
  EXPECT_NE(after, before);
  EXPECT_EQ(vcm().last("vcmRxAllocPort").value, 1);
  // A result of 0 from rfind with start 0 means "begins with". The space after the port keeps 2000
  // from matching 20002.
  EXPECT_EQ(lines_of_level(local_sdp(call), 1).front().rfind("m=audio " + std::to_string(after) + " ", 0), 0u);
}

TEST_F(Capability, RemovingARefusedLineKeepsTheLevelsOfTheOthers) {
  cc_media_set_presentation_preference(TRUE, CC_SDP_DIRECTION_SENDRECV);
  const std::string offered =
      remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 96", "a=rtpmap:96 VP8/90000",
                  "m=video 49174 RTP/AVP 97", "a=rtpmap:97 H264/90000", "a=content:slides"});
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, offered), CC_CAUSE_OK);
  // This pointer is used to the end of the test, across the removal and the re-offer, so the
  // slides entry has to survive both.
  const fsmdef_media_t* slides = gsmsdp_find_media_by_level(call.dcb, 3);
  ASSERT_NE(slides, nullptr);
  ASSERT_EQ(slides->cap_index, CC_VIDEO_PRESENTATION);
  EXPECT_TRUE(gsmsdp_remove_unsupported_local_sdp_media(call.dcb));
  // Taking out the VP8 entry at level 2 must not renumber the slides to 2, or the answer to the
  // next offer would pair them with the wrong m= line.
  EXPECT_EQ(slides->level, 3);
  // The same offer comes again as a re-offer, which shows that the levels still line up: VP8 is
  // refused again at 2, and the slides keep their port at 3.
  ASSERT_EQ(offer(call, offered, false), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  EXPECT_EQ(lines_of_level(sdp, 2).front(), "m=video 0 RTP/AVP 96") << sdp;
  EXPECT_EQ(lines_of_level(sdp, 3).front(), "m=video " + std::to_string(slides->src_port) + " RTP/AVP 97") << sdp;
}

struct DifferenceCase {
  const char* name;
  // A plain function pointer, so the lambdas of the table cannot capture anything.
  void (*change)(fsmdef_media_t*);
  bool receive_differs;
  bool transmit_differs;
};

// Every field set here, apart from refid, has the same value in previous_sdp, so the entry shows
// no difference in either direction until a case alters it. A field added to the comparison needs
// its pair here too.
fsmdef_media_t settled_entry() {
  fsmdef_media_t media = {};
  media.refid = 1;
  media.src_port = 20000;
  media.payload = 0;
  media.local_dynamic_payload = 0;
  media.avt_payload = 101;
  media.packetization_period = 20;
  media.dest_port = 30000;
  media.dest_addr.type = ZPR_IP_ADDR_IPV4;
  media.dest_addr.u.ip4 = 0x7F000001;
  media.bandwidth = GSMSDP_NO_BANDWIDTH;
  media.previous_sdp.src_port = 20000;
  media.previous_sdp.payload = 0;
  media.previous_sdp.local_dynamic_payload = 0;
  media.previous_sdp.avt_payload = 101;
  media.previous_sdp.packetization_period = 20;
  media.previous_sdp.dest_port = 30000;
  // Copied as a whole, so it has to come after the type and address of dest_addr are set.
  media.previous_sdp.dest_addr = media.dest_addr;
  media.previous_sdp.bandwidth = GSMSDP_NO_BANDWIDTH;
  return media;
}

TEST(SdpDifference, WhatChangesAStream) {
  const DifferenceCase cases[] = {
      {"nothing", [](fsmdef_media_t*) {}, false, false},
      {"codec", [](fsmdef_media_t* m) { m->payload = 8; }, true, true},
      {"telephone-event", [](fsmdef_media_t* m) { m->avt_payload = 100; }, true, true},
      {"peer address", [](fsmdef_media_t* m) { m->dest_addr.u.ip4 = 0x7F000002; }, false, true},
      {"peer port", [](fsmdef_media_t* m) { m->dest_port = 30002; }, false, true},
      {"packet period", [](fsmdef_media_t* m) { m->packetization_period = 30; }, true, true},
      {"local port", [](fsmdef_media_t* m) { m->src_port = 20002; }, true, true},
      {"receive key", [](fsmdef_media_t* m) { m->negotiated_crypto.changes = GSMSDP_RX_KEY_CHANGED; }, true, false},
      {"transmit key", [](fsmdef_media_t* m) { m->negotiated_crypto.changes = GSMSDP_TX_KEY_CHANGED; }, false, true},
      {"multicast to unicast",
       [](fsmdef_media_t* m) { m->previous_sdp.dest_addr.u.ip4 = 0xEF010101; }, true, true},
      {"video bandwidth", [](fsmdef_media_t* m) { m->previous_sdp.bandwidth = 500000; m->bandwidth = 700000; }, true,
       true},
  };
  for (const DifferenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh entry for each case keeps one change from leaking into the next.
    fsmdef_media_t media = settled_entry();
    c.change(&media);
    EXPECT_EQ(gsmsdp_sdp_differs_from_previous_sdp(TRUE, &media) != FALSE, c.receive_differs);
    EXPECT_EQ(gsmsdp_sdp_differs_from_previous_sdp(FALSE, &media) != FALSE, c.transmit_differs);
  }
  // The same 500000 to 700000 change counts in the table above, yet this variant has to overlook
  // it.
  fsmdef_media_t bandwidth_only = settled_entry();
  bandwidth_only.previous_sdp.bandwidth = 500000;
  bandwidth_only.bandwidth = 700000;
  EXPECT_FALSE(gsmsdp_sdp_differs_from_previous_sdp_in_any_way_other_than_video_bandwidth(TRUE, &bandwidth_only));
}

}  // namespace
}  // namespace gsmtest
