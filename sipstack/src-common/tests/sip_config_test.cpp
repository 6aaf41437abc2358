#include "sipstack/src-common/sip_config.h"

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/resource_manager.h"
#include "sipstack/src-common/sub_handler.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {
int audio_mask = 0;
int video_mask = 0;
int cc_mode = 0;
struct Subscription {
  int request_id;
  int line;
};
std::vector<Subscription> subscriptions;
std::vector<std::pair<int, int>> blf_events;
}  // namespace

// Host and neighbour answers the tests choose.
int vcmGetAudioCodecList(int) { return audio_mask; }
int vcmGetVideoCodecList(int) { return video_mask; }
int sip_regmgr_get_cc_mode() { return cc_mode; }
int CC_BLF_subscribe(int request_id, int, const char*, const char*, int line, int) {
  subscriptions.push_back({request_id, line});
  return 0;
}
int ccsnap_gen_blfFeatureEvent(int state, int line) {
  blf_events.emplace_back(state, line);
  return 0;
}

namespace {

class SipConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    twoLineModel = false;
    cc_mode = 0;
  }
  void TearDown() override { twoLineModel = false; }

  static void line(int n, const char* name, int feature) {
    config_set_string(prot_cfg_block, CFGID_LINE_Name + n - 1, name);
    int32_t f = feature;
    config_set_value(prot_cfg_block, CFGID_LINE_Feat + n - 1, &f, sizeof(f));
  }

  ConfigBlock block_;
  LogCapture log_;
};

TEST_F(SipConfig, TwoLineModelRefusesLineThree) {
  twoLineModel = true;
  EXPECT_FALSE(sip_config_check_line(3));
  EXPECT_TRUE(log_.contains("PLAT_COMMON : sip_config_check_line : Invalid Line: 3"));
  EXPECT_EQ(sip_config_get_line_from_button(3), 3);
}

TEST_F(SipConfig, IntercomLineOnlyWhileNotOnTheBranchServer) {
  line(1, "1001", 23);
  EXPECT_TRUE(sip_config_check_line(1));
  EXPECT_TRUE(config_check_for_icom_line(1));
  cc_mode = 1;
  EXPECT_FALSE(sip_config_check_line(1));
}

TEST_F(SipConfig, ButtonsAndLinesSkipUnconfiguredLines) {
  line(1, "1001", 9);
  line(2, "", 9);
  line(3, "1003", 9);
  EXPECT_EQ(sip_config_get_line_from_button(3), 2);
  EXPECT_EQ(sip_config_get_button_from_line(2), 3);
  EXPECT_EQ(sip_config_get_button_from_line(0), 0);
}

TEST_F(SipConfig, CalledNumberMatchesIgnoringLeadingPlus) {
  line(1, "+1234", 9);
  line(2, "5678", 9);
  config_set_string(prot_cfg_block, CFGID_LINE_Contact + 1, "sales");
  EXPECT_EQ(sip_config_get_line_by_called_number(1, "+1234"), 1);
  EXPECT_EQ(sip_config_get_line_by_called_number(1, "1234"), 1);
  EXPECT_EQ(sip_config_get_line_by_called_number(1, "SALES"), 2);
  EXPECT_EQ(sip_config_get_line_by_called_number(1, "999"), 0);
}

TEST_F(SipConfig, DisplayNameFallsBackToTheLineName) {
  line(1, "1001", 9);
  config_set_string(prot_cfg_block, CFGID_LINE_DisplayName, "UNPROVISIONED");
  char name[128];
  sip_config_get_display_name(1, name, sizeof(name));
  EXPECT_STREQ(name, "1001");
}

TEST_F(SipConfig, DtmfLevels) {
  const int expected[] = {0, 2900, 4096, 5786, 8173, 11544, 5786};
  for (int level = 0; level <= 6; ++level) {
    config_set_string(prot_cfg_block, CFGID_dtmfDbLevel, std::to_string(level).c_str());
    EXPECT_EQ(sip_config_local_dtmf_dblevels_get(), expected[level]) << level;
  }
}

TEST_F(SipConfig, KeepAliveIsBounded) {
  const int cases[][2] = {{60, 120}, {10000, 7200}, {600, 600}};
  for (const auto& c : cases) {
    config_set_string(prot_cfg_block, CFGID_timerKeepaliveExpires, std::to_string(c[0]).c_str());
    EXPECT_EQ(sip_config_get_keepalive_expires(), c[1]);
  }
}

TEST_F(SipConfig, SipTimersFallBackToTheStandardWhenNoneIsConfigured) {
  struct Case {
    const char* configured;  // nullptr: the block as a document without the element leaves it
    int t1, t2;
  };
  const Case cases[] = {{nullptr, 500, 4000}, {"0", 500, 4000}, {"-1", 500, 4000}, {"250", 250, 250},
                        {"1000", 1000, 1000}};
  for (const auto& c : cases) {
    if (c.configured) {
      config_set_string(prot_cfg_block, CFGID_timerT1, c.configured);
      config_set_string(prot_cfg_block, CFGID_timerT2, c.configured);
    }
    EXPECT_EQ(sip_config_timer_t1(), c.t1) << (c.configured ? c.configured : "none");
    EXPECT_EQ(sip_config_timer_t2(), c.t2) << (c.configured ? c.configured : "none");
  }
}

TEST_F(SipConfig, AudioCodecListPutsThePreferredFirst) {
  int list[8];
  audio_mask = 0x3;
  config_set_string(prot_cfg_block, CFGID_preferredCode, "g729a");
  ASSERT_EQ(sip_config_local_supported_codecs_get(list, 8), 3);
  EXPECT_EQ(list[0], 18);
  EXPECT_EQ(list[1], 0);
  EXPECT_EQ(list[2], 8);
  EXPECT_EQ(sip_config_local_supported_codecs_get(list, 2), 2);
  audio_mask = 0;
  config_set_string(prot_cfg_block, CFGID_preferredCode, "none");
  ASSERT_EQ(sip_config_local_supported_codecs_get(list, 8), 2);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 8);
}

TEST_F(SipConfig, VideoCodecsNeedH264) {
  int list[8];
  video_mask = 0;
  EXPECT_EQ(sip_config_video_supported_codecs_get(list, 0, TRUE), 0);
  video_mask = 1 << 7;
  ASSERT_EQ(sip_config_video_supported_codecs_get(list, 0, TRUE), 1);  // protocol version 0.0
  EXPECT_EQ(list[0], 97);
}

TEST_F(SipConfig, MinimumConfiguration) {
  EXPECT_EQ(sip_minimum_config_check(), -1);
  line(1, "1001", 9);
  config_set_string(prot_cfg_block, CFGID_LINE_ProxyAddr, "USECORVANE");
  EXPECT_EQ(sip_minimum_config_check(), -1);
  config_set_string(prot_cfg_block, CFGID_LINE_ProxyPort, "5060");
  EXPECT_EQ(sip_minimum_config_check(), 0);
}

TEST_F(SipConfig, NatAddressFallsBackToTheDeviceAddress) {
  config_set_string(prot_cfg_block, CFGID_natAddress, "UNPROVISIONED");
  config_set_string(prot_cfg_block, CFGID_myIpAddr, "192.0.2.9");
  zpr_ip_addr_t out = {};
  sip_config_get_nat_ipaddr(&out);
  EXPECT_EQ(out.type, static_cast<uint32_t>(ZPR_IP_ADDR_IPV4));
  EXPECT_EQ(out.u.ip4, 0xC0000209u);
  zpr_ip_addr_t learned = {ZPR_IP_ADDR_IPV4, {0x0A000001u}};
  sip_config_set_nat_ipaddr(&learned);
  sip_config_get_nat_ipaddr(&out);
  EXPECT_EQ(out.u.ip4, 0x0A000001u);
  zpr_ip_addr_t none = {};
  sip_config_set_nat_ipaddr(&none);
}

TEST(ResourceManager, HandsOutIdsInOrderThenNone) {
  resource_manager_t* rm = rm_create(64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(rm_get_free_element(rm), i);
  EXPECT_EQ(rm_get_free_element(rm), -1);
  rm_clear_element(rm, 5);
  EXPECT_FALSE(rm_is_element_set(rm, 5));
  EXPECT_EQ(rm_get_free_element(rm), 5);
  LogCapture log;
  rm_set_element(rm, 64);
  EXPECT_TRUE(log.contains("element value 64 invalid. Max value 63."));
  rm_clear_all_elements(rm);
  EXPECT_FALSE(rm_is_element_set(rm, 0));
  rm_destroy(rm);
  EXPECT_EQ(rm_create(-1), nullptr);
  rm_show(nullptr);
  EXPECT_TRUE(log.contains("null resource manager received."));
}

TEST(PayloadMapping, RtpTypesToMediaPayloads) {
  EXPECT_EQ(vcmRtpToMediaPayload(0, 0, 0), 4);
  EXPECT_EQ(vcmRtpToMediaPayload(18, 0, 0), 11);
  EXPECT_EQ(vcmRtpToMediaPayload(97, 126, 0), 126 * 65536 + 34);
  EXPECT_EQ(vcmRtpToMediaPayload(116, 116, 20), 116 * 65536 + 39);
  EXPECT_EQ(vcmRtpToMediaPayload(116, 116, 30), 116 * 65536 + 40);
  // Types outside the 16 bits keep their low 16 bits in the upper half, without overflow.
  EXPECT_EQ(static_cast<uint32_t>(vcmRtpToMediaPayload(97, -1, 0)), 0xFFFF0022u);
  EXPECT_EQ(static_cast<uint32_t>(vcmRtpToMediaPayload(102, 0x18000, 0)), 0x80000015u);
  LogCapture log;
  EXPECT_EQ(vcmRtpToMediaPayload(3, 0, 0), 1);
  EXPECT_TRUE(log.contains("Can not map payload type=3"));
}

TEST_F(SipConfig, BusyLampKeysAreSubscribedAndHidden) {
  subscriptions.clear();
  blf_events.clear();
  line(1, "1001", 9);
  line(2, "", 21);
  config_set_string(prot_cfg_block, CFGID_LINE_speedDialNumber + 1, "1000");
  line(3, "", 21);
  config_set_string(prot_cfg_block, CFGID_LINE_speedDialNumber + 2, "1002");
  line(4, "", 21);  // no target
  sub_hndlr_start();
  ASSERT_EQ(subscriptions.size(), 2u);
  EXPECT_EQ(subscriptions[0].request_id, 1);
  EXPECT_EQ(subscriptions[0].line, 2);
  EXPECT_EQ(subscriptions[1].request_id, 2);
  EXPECT_TRUE(sub_hndlr_isAvailable());
  sub_hndlr_NotifyBLFStatus(1, BLF_STATE_ALERTING, 2);
  EXPECT_TRUE(sub_hndlr_isAlertingBLFState(2));
  blf_events.clear();
  sub_hndlr_controlBLFButtons(TRUE, TRUE, FALSE);
  EXPECT_FALSE(sub_hndlr_isAlertingBLFState(2));
  for (const auto& event : blf_events) EXPECT_EQ(event.first, 0);
  EXPECT_EQ(blf_events.size(), 3u);
  blf_events.clear();
  sub_hndlr_controlBLFButtons(FALSE, TRUE, FALSE);
  ASSERT_FALSE(blf_events.empty());
  EXPECT_EQ(blf_events[0], std::make_pair(BLF_STATE_ALERTING, 2));
  sub_hndlr_stop();
  EXPECT_FALSE(sub_hndlr_isAvailable());
}

}  // namespace
