// The device's media capability table: its start values, the video, camera, security,
// presentation and association-link switches, what each change announces to the call
// machines, and host threads changing it while calls copy it and other tasks read the line
// manager's records.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"

namespace gsmtest {
namespace {

int out_of_service() { return 4; }

class CcMedia : public GsmMediaTest {
 protected:
  /// The UPD_MEDIA_CAP features the table sent to the call machines since the last look.
  int announcements() {
    cc_messages.clear();
    drain_gsm_queue();
    int count = 0;
    for (const auto& [id, feature] : cc_messages) {
      if (id == CC_MSG_FEATURE && feature == CC_FEATURE_UPD_MEDIA_CAP) ++count;
    }
    cc_messages.clear();
    return count;
  }

  static cc_media_cap_table_t table() {
    cc_media_cap_table_t out = {};
    cc_media_get_table(&out);
    return out;
  }

  /// Video on: the platform has a camera and the video switch is on (its start value).
  void native_video() {
    cc_media_update_native_video_support(TRUE);
    announcements();
  }
};

TEST_F(CcMedia, StartsWithAudioOnlyAndCounterOne) {
  const cc_media_cap_table_t start = table();
  EXPECT_EQ(start.id, 1u);
  EXPECT_EQ(start.cap[CC_AUDIO_1].enabled, 1);
  EXPECT_EQ(start.cap[CC_AUDIO_1].support_security, 1);
  EXPECT_EQ(start.cap[CC_AUDIO_1].support_direction, CC_SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(start.cap[CC_VIDEO_1].enabled, 0);
  EXPECT_EQ(start.cap[CC_VIDEO_PRESENTATION].enabled, 0);
  EXPECT_EQ(start.cap[CC_APPLICATION_BFCP].enabled, 0);
  EXPECT_FALSE(cc_media_isVideoCapEnabled());
  EXPECT_TRUE(cc_media_isTxCapEnabled());
}

TEST_F(CcMedia, NativeVideoEnablesMainVideoAndAsksForRenegotiation) {
  cc_media_update_native_video_support(TRUE);
  const cc_media_cap_table_t after = table();
  EXPECT_EQ(after.cap[CC_VIDEO_1].enabled, 1);
  EXPECT_EQ(after.cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(after.id, 2u);
  EXPECT_EQ(announcements(), 1);
  EXPECT_TRUE(cc_media_isVideoCapEnabled());
  EXPECT_TRUE(cc_media_isCapableOfReceivingVideo());
}

TEST_F(CcMedia, SettingTheSameVideoCapabilityTwiceAnnouncesNothingTheSecondTime) {
  native_video();
  cc_media_update_video_cap(FALSE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].enabled, 0);
  EXPECT_EQ(announcements(), 2);  // presentation, then main video
  const uint32_t id = table().id;
  cc_media_update_video_cap(FALSE);
  EXPECT_EQ(table().id, id);
  EXPECT_EQ(announcements(), 0);
  cc_media_update_video_cap(TRUE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].enabled, 1);
  EXPECT_EQ(announcements(), 2);
}

TEST_F(CcMedia, CameraOffMakesVideoReceiveOnly) {
  native_video();
  cc_media_update_native_video_txcap(FALSE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_RECVONLY);
  EXPECT_EQ(announcements(), 1);
  cc_media_update_native_video_txcap(FALSE);
  EXPECT_EQ(announcements(), 0);
  cc_media_update_native_video_txcap(TRUE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_SENDRECV);
}

TEST_F(CcMedia, VideoSecurityFollowsThePlatform) {
  native_video();
  cc_media_update_native_security_video_support(TRUE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_security, 1);
  EXPECT_EQ(table().cap[CC_VIDEO_PRESENTATION].support_security, 1);
  EXPECT_EQ(announcements(), 1);
  cc_media_update_native_security_video_support(FALSE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_security, 0);
}

struct Presentation {
  const char* name;
  int preference;
  int enabled;
  int direction;
  int bfcp_direction;
};

class CcMediaPresentation : public CcMedia, public ::testing::WithParamInterface<Presentation> {};

TEST_P(CcMediaPresentation, PreferenceDecidesPresentationAndBfcp) {
  native_video();
  cc_media_set_presentation_preference(TRUE, GetParam().preference);
  const cc_media_cap_table_t after = table();
  EXPECT_EQ(after.cap[CC_VIDEO_PRESENTATION].enabled, GetParam().enabled);
  EXPECT_EQ(after.cap[CC_VIDEO_PRESENTATION].support_direction, GetParam().direction);
  EXPECT_EQ(after.cap[CC_APPLICATION_BFCP].enabled, GetParam().enabled);
  EXPECT_EQ(after.cap[CC_APPLICATION_BFCP].support_direction, GetParam().bfcp_direction);
  EXPECT_EQ(announcements(), 1);
}

const Presentation kPresentations[] = {
    {"SendRecv", CC_SDP_DIRECTION_SENDRECV, 1, CC_SDP_DIRECTION_SENDRECV, CC_SDP_DIRECTION_SENDRECV},
    {"SendOnly", CC_SDP_DIRECTION_SENDONLY, 1, CC_SDP_DIRECTION_SENDONLY, CC_SDP_DIRECTION_SENDRECV},
    {"RecvOnly", CC_SDP_DIRECTION_RECVONLY, 1, CC_SDP_DIRECTION_RECVONLY, CC_SDP_DIRECTION_SENDRECV},
    {"Inactive", CC_SDP_DIRECTION_INACTIVE, 0, CC_SDP_DIRECTION_INACTIVE, CC_SDP_DIRECTION_INACTIVE},
    {"NoPreference", CC_SDP_DIRECTION_NO_PREFERENCE, 0, CC_SDP_DIRECTION_NO_PREFERENCE, CC_SDP_DIRECTION_INACTIVE},
    {"Unrecognised", 7, 0, CC_SDP_DIRECTION_INACTIVE, CC_SDP_DIRECTION_INACTIVE},
};
INSTANTIATE_TEST_SUITE_P(CcMedia, CcMediaPresentation, ::testing::ValuesIn(kPresentations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CcMedia, BranchServerOffersNoPresentation) {
  native_video();
  set_cc_mode(1);
  cc_media_set_presentation_preference(TRUE, CC_SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(table().cap[CC_VIDEO_PRESENTATION].enabled, 0);
  EXPECT_EQ(table().cap[CC_APPLICATION_BFCP].enabled, 0);
  EXPECT_TRUE(cc_media_isPresentationSupported());  // the device could; the server mode stops it
}

TEST_F(CcMedia, VideoOverTheAssociationLinkHasNoPresentationAndNoSecurity) {
  cc_media_set_presentation_preference(TRUE, CC_SDP_DIRECTION_SENDRECV);
  cc_media_update_native_security_video_support(TRUE);
  announcements();
  zpr_ip_addr_t desk = {};
  desk.type = ZPR_IP_ADDR_IPV4;
  desk.u.ip4 = 0xC0000214;  // 192.0.2.20
  cc_media_enable_vurl(TRUE, &desk, 6000);
  const cc_media_cap_table_t after = table();
  EXPECT_EQ(after.cap[CC_VIDEO_1].enabled, 1);
  EXPECT_EQ(after.cap[CC_VIDEO_1].vurl, 1u);
  EXPECT_EQ(after.cap[CC_VIDEO_1].support_security, 0);
  EXPECT_EQ(after.cap[CC_VIDEO_PRESENTATION].enabled, 0);
  EXPECT_FALSE(cc_media_isPresentationSupported());
  EXPECT_TRUE(cc_media_isCapableOfReceivingVideo());
  cc_vurl_caps_t link = {};
  cc_media_get_vurl_caps(&link);
  EXPECT_EQ(link.enabled, 1);
  EXPECT_EQ(link.port, 6000);
  EXPECT_EQ(link.address.u.ip4, desk.u.ip4);
  EXPECT_EQ(announcements(), 2);
  cc_media_enable_vurl(FALSE, nullptr, 0);
  EXPECT_EQ(table().cap[CC_VIDEO_1].enabled, 0);
  EXPECT_EQ(table().cap[CC_VIDEO_1].vurl, 0u);
}

TEST_F(CcMedia, LinkCapabilitiesSetTheVideoDirection) {
  cc_vurl_h264_cap_t caps[3] = {{512000, 0x42e01f, 1, CC_SDP_DIRECTION_SENDRECV},
                                {256000, 0x42e00d, 0, CC_SDP_DIRECTION_SENDRECV},
                                {128000, 0x42e00c, 0, CC_SDP_DIRECTION_SENDRECV}};
  cc_media_set_vurl_h264_cap(3, caps);
  cc_vurl_caps_t link = {};
  cc_media_get_vurl_caps(&link);
  EXPECT_EQ(link.count, 3);
  EXPECT_EQ(link.offer_bitrate, 512000u);
  EXPECT_EQ(link.caps[1].profile_level, 0x42e00du);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_SENDRECV);
  cc_media_set_vurl_h264_cap(0, nullptr);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_INACTIVE);
}

// The application task clears the link's capabilities when it starts, while the stack's start
// switches native video on from another thread: whichever comes first, a call's offer carries
// the camera's video.
TEST_F(CcMedia, ClearingTheLinkCapabilitiesLeavesNativeVideoInTheOffer) {
  vcm().video_codec_mask = 1 << 7;  // H.264
  const struct {
    const char* name;
    bool clear_first;
  } orders[] = {{"link cleared, then native video", true}, {"native video, then link cleared", false}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    cc_media_reset();
    if (order.clear_first) cc_media_set_vurl_h264_cap(0, nullptr);
    native_video();
    if (!order.clear_first) cc_media_set_vurl_h264_cap(0, nullptr);
    EXPECT_EQ(table().cap[CC_VIDEO_1].enabled, 1);
    EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_SENDRECV);
    TestCall call = new_call();
    ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    const std::string sdp = local_sdp(call);
    EXPECT_NE(sdp.find("m=video "), std::string::npos) << sdp;
    EXPECT_EQ(sdp.find("m=video 0 "), std::string::npos) << sdp;
    EXPECT_EQ(sdp.find("a=inactive"), std::string::npos) << sdp;
    fsmdef_free_cb(call.call_id);
  }
}

// With the camera off the desk phone's link can carry the main video: then its capabilities
// decide the direction, and when the link goes the camera's receive-only returns.
TEST_F(CcMedia, LinkCarryingTheMainVideoTakesItsDirectionFromTheLinkCapabilities) {
  native_video();
  cc_media_update_native_video_txcap(FALSE);
  cc_vurl_h264_cap_t caps[1] = {{512000, 0x42e01f, 1, CC_SDP_DIRECTION_SENDRECV}};
  cc_media_set_vurl_h264_cap(1, caps);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_RECVONLY);  // not the link's yet
  zpr_ip_addr_t desk = {};
  desk.type = ZPR_IP_ADDR_IPV4;
  desk.u.ip4 = 0xC0000214;  // 192.0.2.20
  cc_media_enable_vurl(TRUE, &desk, 6000);
  EXPECT_EQ(table().cap[CC_VIDEO_1].vurl, 1u);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_SENDRECV);
  cc_media_set_vurl_h264_cap(0, nullptr);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_INACTIVE);
  cc_media_enable_vurl(FALSE, nullptr, 0);
  EXPECT_EQ(table().cap[CC_VIDEO_1].vurl, 0u);
  EXPECT_EQ(table().cap[CC_VIDEO_1].support_direction, CC_SDP_DIRECTION_RECVONLY);
}

TEST_F(CcMedia, OutOfServiceChangesAreStoredAndCountedButNotAnnounced) {
  cc_media_set_provider_state_source(&out_of_service);
  cc_media_update_native_video_support(TRUE);
  EXPECT_EQ(table().cap[CC_VIDEO_1].enabled, 1);
  EXPECT_EQ(table().id, 2u);
  escalateDeescalate();
  EXPECT_EQ(table().id, 3u);
  EXPECT_EQ(announcements(), 0);
  cc_media_set_provider_state_source(&in_service);
  escalateDeescalate();
  EXPECT_EQ(announcements(), 1);
}

TEST_F(CcMedia, NewCallCopiesTheTableAndKeepsItsCopy) {
  native_video();
  TestCall call = new_call();
  ASSERT_NE(call.dcb->media_cap_tbl, nullptr);
  EXPECT_EQ(call.dcb->media_cap_tbl->cap[CC_VIDEO_1].enabled, 1);
  cc_media_update_video_cap(FALSE);
  EXPECT_EQ(call.dcb->media_cap_tbl->cap[CC_VIDEO_1].enabled, 1);  // until the call updates it
}

// Host threads flip the switches while the GSM task (here the test's thread) copies the table
// into calls and the application task reads the line manager's records.
TEST_F(CcMedia, HostThreadsChangeTheTableWhileCallsCopyItAndOtherTasksReadTheRecords) {
  cc_media_set_provider_state_source(&out_of_service);  // no queue of a thousand features
  std::atomic<bool> stop{false};
  std::vector<std::thread> hosts;
  hosts.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) {
      cc_media_update_native_video_support((i & 1) ? TRUE : FALSE);
      cc_media_update_video_cap((i & 2) ? TRUE : FALSE);
    }
  });
  hosts.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) {
      cc_media_update_native_video_txcap((i & 1) ? TRUE : FALSE);
      cc_media_update_native_security_video_support((i & 2) ? TRUE : FALSE);
      cc_media_set_presentation_preference(TRUE, i % 5);
    }
  });
  std::atomic<int> reads{0};
  hosts.emplace_back([&] {
    while (!stop.load()) {
      for (uint16_t id = 1; id < 40; ++id) {
        (void)lsm_get_state(id);
        (void)lsm_get_ui_id(id);
        (void)lsm_get_line_by_call_id(id);
        (void)lsm_get_video_mute(id);
        (void)lsm_isAppDTMFNeeded(id);
      }
      (void)lsm_is_line_available(1, FALSE);
      (void)lsm_get_instances_available_cnt(1, FALSE);
      (void)cc_media_isCapableOfReceivingVideo();
      reads.fetch_add(1);
    }
  });
  // Calls go on until the reader has made passes of its own, however the threads are scheduled.
  for (int round = 0; round < 30 || reads.load() < 2; ++round) {
    TestCall call = new_call();
    const cc_media_cap_table_t* copy = call.dcb->media_cap_tbl;
    ASSERT_NE(copy, nullptr);
    const cc_media_cap_t& video = copy->cap[CC_VIDEO_1];
    if (video.enabled) {
      EXPECT_TRUE(video.support_direction == CC_SDP_DIRECTION_SENDRECV ||
                  video.support_direction == CC_SDP_DIRECTION_RECVONLY);
    }
    EXPECT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    cc_state_data_t data = {};
    cc_call_state(call.call_id, call.line, CC_STATE_FAR_END_ALERTING, &data);
    lsm_increment_call_chn_cnt(1);
    cc_call_state(call.call_id, call.line, CC_STATE_ONHOOK, &data);
    lsm_decrement_call_chn_cnt(1);
    fsmdef_free_cb(call.call_id);
  }
  stop.store(true);
  for (std::thread& host : hosts) host.join();
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace gsmtest
