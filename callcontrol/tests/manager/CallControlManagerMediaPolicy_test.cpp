// The media policy: each setter's checks, what the manager keeps, and what reaches the running
// softphone or desk-phone service.

#include <gmock/gmock.h>

#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::IsEmpty;
typedef ConnectionFailureCodeEnum Conn;
typedef CallControlModeEnum Mode;

class MediaPolicyTest : public ManagerTest {
 protected:
  std::shared_ptr<fakes::RecordingTOVAKService> connectedSoftphone() {
    serveSoftphone("QNTX");
    EXPECT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "QNTX", "", false, nullptr));
    return factory->tovak();
  }
  std::shared_ptr<fakes::RecordingDPService> connectedDeskphone() {
    readyForDeskphone();
    EXPECT_EQ(Conn::eNoError, manager->connect(Mode::eDeskPhone, "SEPX", "", false, nullptr));
    return factory->dp();
  }
  std::string lastCall(const std::string& prefix) {
    std::vector<std::string> calls = serviceCalls(prefix);
    return calls.empty() ? "" : calls.back();
  }
};

TEST_F(MediaPolicyTest, DefaultBandwidthsAcceptThirtyTwoTo32256KbpsOrMinusOne) {
  const struct {
    int kbps;
    bool accepted;
    int reads;  // what the getter gives afterwards
  } cases[] = {{31, false, 4000}, {0, false, 4000}, {32, true, 32}, {32256, true, 32256},
               {32257, false, 32256}, {32768, false, 32256}, {-1, true, -1}, {1500, true, 1500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kbps);
    EXPECT_EQ(c.accepted, manager->setDefaultTxMaxBandwidthKbps(c.kbps));
    EXPECT_EQ(c.accepted, manager->setDefaultRxMaxBandwidthKbps(c.kbps));
    EXPECT_EQ(c.reads, manager->getDefaultTxMaxBandwidthKbps());
    EXPECT_EQ(c.reads, manager->getDefaultRxMaxBandwidthKbps());
  }
  EXPECT_TRUE(log.contains("Bandwidh is out of valid range 32..32256, or -1 to unset: maxBandwidthInKbps=31",
                           NUVLogLevel_Error));
}

TEST_F(MediaPolicyTest, DefaultBandwidthsGoToTheSoftphoneElseTheDeskphone) {
  auto soft = connectedSoftphone();
  EXPECT_TRUE(manager->setDefaultTxMaxBandwidthKbps(2000));
  EXPECT_EQ("tovak.setDefaultTxMaxBandwidth(2000000)", lastCall("tovak.setDefaultTx"));
  EXPECT_TRUE(manager->setDefaultRxMaxBandwidthKbps(-1));
  EXPECT_EQ("tovak.setDefaultRxMaxBandwidth(-1)", lastCall("tovak.setDefaultRx"));
  manager->disconnect();

  auto desk = connectedDeskphone();
  EXPECT_TRUE(manager->setDefaultTxMaxBandwidthKbps(64));
  EXPECT_EQ(64000, desk->media.getDefaultTxMaxBandwidth().value());
}

TEST_F(MediaPolicyTest, VideoCallPortsAreOrderedEvenAndLargeEnough) {
  auto soft = connectedSoftphone();
  const struct {
    const char* name;
    unsigned short v1, v2, a1, a2;
    bool accepted;
    const char* forwarded;  // the service's call, "" when refused
  } cases[] = {
      {"order normalised", 20999, 20000, 30000, 30999, true, "tovak.setVideoCallPortRange(20000, 20999, 30000, 30999)"},
      {"odd low bound raised", 20001, 20999, 30001, 30100, true,
       "tovak.setVideoCallPortRange(20002, 20999, 30002, 30100)"},
      {"one pair only", 20001, 20003, 30000, 30999, false, ""},
      {"audio one pair only", 20000, 20999, 30000, 30001, false, ""},
      {"low above high", 20001, 20001, 30000, 30999, false, ""},
      {"zeros reset", 0, 0, 0, 0, true, "tovak.setVideoCallPortRange(0, 0, 0, 0)"},
      {"one zero resets all", 20000, 20999, 0, 30999, true, "tovak.setVideoCallPortRange(0, 0, 0, 0)"},
      {"65535 wraps to zero", 65535, 65535, 30000, 30999, true, "tovak.setVideoCallPortRange(0, 0, 0, 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = serviceCalls("tovak.setVideoCallPortRange").size();
    EXPECT_EQ(c.accepted, manager->setVideoCallPortRange(c.v1, c.v2, c.a1, c.a2));
    const std::vector<std::string> calls = serviceCalls("tovak.setVideoCallPortRange");
    if (c.accepted) {
      ASSERT_EQ(before + 1, calls.size());
      EXPECT_EQ(c.forwarded, calls.back());
    } else {
      EXPECT_EQ(before, calls.size());
    }
  }
  EXPECT_TRUE(log.contains("Video Call - Video Media Range not large enough 20001 .. 20003", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Video Call - Audio Media Range not large enough 30000 .. 30001", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Resetting the Override values to 0 -> Using Video Call Port Range from the Phone config"));

  // The two-argument form gives the audio of video calls the same range; the result is the
  // service's.
  soft->portRangeResult = false;
  EXPECT_FALSE(manager->setVideoCallPortRange(40001, 40999));
  EXPECT_EQ("tovak.setVideoCallPortRange(40002, 40999, 40002, 40999)", lastCall("tovak.setVideoCallPortRange"));
  EXPECT_TRUE(log.contains("setVideoCallPortRange 40001 .. 40999"));
  EXPECT_TRUE(log.contains("setVideoCallPortRange video = 40001 .. 40999 audio = 40001 .. 40999"));
}

TEST_F(MediaPolicyTest, AudioCallPortsFollowTheSameRulesAndSkipTheDeskphone) {
  EXPECT_TRUE(manager->setAudioCallPortRange(10001, 10004));
  EXPECT_FALSE(manager->setAudioCallPortRange(10001, 10003));
  EXPECT_TRUE(log.contains("Range not large enough 10001 .. 10003", NUVLogLevel_Error));
  auto soft = connectedSoftphone();
  EXPECT_EQ("tovak.setAudioCallPortRange(10002, 10004)", lastCall("tovak.setAudioCallPortRange"));
  EXPECT_TRUE(manager->setAudioCallPortRange(0, 12000));
  EXPECT_EQ("tovak.setAudioCallPortRange(0, 0)", lastCall("tovak.setAudioCallPortRange"));
  EXPECT_TRUE(log.contains("Resetting the Override values to 0 -> Using Audio Call Port Range from the Phone config"));
  manager->disconnect();

  auto desk = connectedDeskphone();
  EXPECT_TRUE(manager->setAudioCallPortRange(12000, 12999));
  EXPECT_EQ(MediaConfiguration::PortRange(0, 0), desk->media.getAudioCallPortRange());
  EXPECT_TRUE(manager->setVideoCallPortRange(22000, 22999));
  EXPECT_EQ(MediaConfiguration::PortRange(22000, 22999), desk->media.getVideoCallVideoPortRange());
}

TEST_F(MediaPolicyTest, FlowgridClientTextsHaveOneToEighteenCharacters) {
  const struct {
    std::string value;
    bool accepted;
  } cases[] = {{"", false}, {"x", true}, {std::string(18, 'v'), true}, {std::string(19, 'v'), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size());
    EXPECT_EQ(c.accepted, manager->setFlowgridClientVersion(c.value));
    EXPECT_EQ(c.accepted, manager->setFlowgridClientModel(c.value));
  }
  EXPECT_TRUE(log.contains("Failed to set Flowgrid Client version to \"\", invalid length", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Failed to set Flowgrid Client model to \"" + std::string(19, 'v') + "\", invalid length",
                           NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("setFlowgridClientModel=\"x\""));
  EXPECT_TRUE(manager->setFlowgridEnabled(false));
  EXPECT_TRUE(log.contains("setFlowgridEnabled=\"0\""));
  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "QNTX", "", false, nullptr));
  const std::string last(18, 'v');
  EXPECT_EQ("factory.createTOVAKService(CC_SDP_DIRECTION_NO_PREFERENCE, usePhoneConfigSetting, 0, " + last + ", " +
                last + ", )",
            lastCall("factory."));
}

TEST_F(MediaPolicyTest, PresentationAndAnInactiveVideoDirectionExcludeEachOther) {
  EXPECT_FALSE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_SENDONLY));
  EXPECT_FALSE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_NO_PREFERENCE));
  EXPECT_TRUE(log.contains("Setting default video preference to CC_SDP_DIRECTION_SENDONLY is not supported.",
                           NUVLogLevel_Error));
  EXPECT_TRUE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_INACTIVE));
  EXPECT_FALSE(manager->setPresentationPreference(true));
  EXPECT_TRUE(log.contains("Enabling Presentation (BFCP) is not supported with a default video preference set to "
                           "CC_SDP_DIRECTION_INACTIVE.",
                           NUVLogLevel_Error));
  EXPECT_TRUE(manager->setPresentationPreference(false));
  EXPECT_TRUE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_TRUE(manager->setPresentationPreference(true));
  EXPECT_FALSE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_INACTIVE));
  EXPECT_TRUE(log.contains(
      "Setting default video preference to CC_SDP_DIRECTION_INACTIVE is not supported with BFCP support enabled.",
      NUVLogLevel_Error));
  EXPECT_TRUE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_RECVONLY));

  auto soft = connectedSoftphone();
  EXPECT_THAT(serviceCalls("tovak.setPresentationPreference"), ElementsAre("tovak.setPresentationPreference(1)"));
  EXPECT_FALSE(manager->setPresentationPreference(false));
  EXPECT_TRUE(log.contains("Presentation preference can only be set when ConnectionStatus == eIdle.",
                           NUVLogLevel_Error));
  EXPECT_TRUE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_EQ("tovak.setDefaultVideoPreference(CC_SDP_DIRECTION_SENDRECV)", lastCall("tovak.setDefaultVideoPreference"));
  manager->disconnect();
  connectedDeskphone();
  EXPECT_TRUE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_RECVONLY));
  EXPECT_EQ("dp.setDefaultVideoPreference(CC_SDP_DIRECTION_RECVONLY)", lastCall("dp.setDefaultVideoPreference"));
}

TEST_F(MediaPolicyTest, H264LimitsAnswerWithTheServicesVerdict) {
  // No service: true even for a limit the manager's own configuration refuses.
  EXPECT_TRUE(manager->setTxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 1, 0, 0, 1, -1));
  EXPECT_TRUE(log.contains("setTxMaxH264Codec type=Video level=Level_3_1 max_fs=1 max_mbps=0 max_br=0 "
                           "packetization_mode=1 max_rcmd_nalu_size=-1"));
  EXPECT_TRUE(manager->setTxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 0, 0, 0, 1, -1));
  EXPECT_TRUE(manager->setRxMaxH264Codec(VideoStreamTypeEnum::Presentation, H264::Level_2_1, 0, 0, 0, 0, -1));
  // Level 0 erases the limit: the next service starts without it.
  EXPECT_TRUE(manager->setRxMaxH264Codec(VideoStreamTypeEnum::Presentation, static_cast<H264::LevelType>(0), 0, 0,
                                         0, 0, -1));

  auto soft = connectedSoftphone();
  H264VideoParametersImpl offered;
  offered.setLevel(H264::Level_5_1);
  EXPECT_EQ(H264::Level_3_1,
            soft->media.getLimitedH264Codec(false, VideoStreamTypeEnum::Video, offered)->getLevel());
  EXPECT_EQ(H264::Level_5_1,
            soft->media.getLimitedH264Codec(true, VideoStreamTypeEnum::Presentation, offered)->getLevel());

  EXPECT_FALSE(manager->setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 1, 0, 0, 1, -1));
  EXPECT_TRUE(manager->setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_2_0, 0, 0, 0, 1, -1));
  EXPECT_EQ(H264::Level_2_0, soft->media.getLimitedH264Codec(true, VideoStreamTypeEnum::Video, offered)->getLevel());
}

TEST_F(MediaPolicyTest, WhitelistsAspectRatioAndFlagsReachTheRunningService) {
  auto soft = connectedSoftphone();
  manager->setMediaCodecWhitelist({MediaCodec::G711});
  EXPECT_THAT(soft->media.getMediaCodecWhitelist(), ElementsAre(MediaCodec::G711));
  EXPECT_THAT(manager->getMediaCodecWhitelist(), ElementsAre(MediaCodec::G711));
  EXPECT_TRUE(log.contains("setMediaCodecWhitelist (G711)"));
  EXPECT_TRUE(log.contains("getMediaCodecWhitelist: whitelist=G711"));

  EXPECT_TRUE(manager->setTxResolutionWhitelistMain({Resolution(1280, 720), Resolution(640, 360)}));
  EXPECT_EQ(2u, soft->media.getTxResolutionWhitelistMain().size());
  EXPECT_TRUE(log.contains("setTxResolutionWhitelistMain whitelist=1280x720, 640x360"));
  manager->setTxResolutionWhitelistPresentation(Resolution(1920, 1080));
  EXPECT_THAT(soft->media.getTxResolutionWhitelistPresentation(), ElementsAre(Resolution(1920, 1080)));
  manager->clearTxResolutionWhitelistMain();
  manager->clearTxResolutionWhitelistPresentation();
  EXPECT_THAT(soft->media.getTxResolutionWhitelistMain(), IsEmpty());
  EXPECT_THAT(soft->media.getTxResolutionWhitelistPresentation(), IsEmpty());

  EXPECT_TRUE(manager->setPreferredAspectRatio(4, 3));
  EXPECT_EQ(std::make_pair(4u, 3u), soft->media.getPreferredAspectRatio());
  manager->setDscpEnabled(false);
  EXPECT_FALSE(soft->media.getDscpEnabled());
  EXPECT_TRUE(log.contains("setDscpEnabled (enableDSCPMarking=false)"));
  manager->setFastNetworkAdaptationPolicy(true, 256);
  EXPECT_TRUE(soft->media.getFastNetworkAdaptationPolicy());
  EXPECT_EQ(256000, soft->media.getFastNetworkAdaptationBandwidth().value());
  manager->setMoveAudioPortOnVideoCallPolicy(false);
  EXPECT_FALSE(soft->media.getMoveAudioPortOnVideoCallPolicy());
  manager->disconnect();

  auto desk = connectedDeskphone();
  manager->setMediaCodecWhitelist({MediaCodec::G722});
  EXPECT_THAT(desk->media.getMediaCodecWhitelist(), ElementsAre(MediaCodec::G722));
  EXPECT_TRUE(manager->setPreferredAspectRatio(16, 10));
  EXPECT_EQ(std::make_pair(16u, 10u), desk->media.getPreferredAspectRatio());
  manager->setMoveAudioPortOnVideoCallPolicy(true);
  EXPECT_TRUE(desk->media.getMoveAudioPortOnVideoCallPolicy());
}

TEST_F(MediaPolicyTest, VideoPolicyOfNoModeSetsEveryMode) {
  EXPECT_TRUE(manager->setVideoPolicy(Mode::eNoMode, VideoPolicyEnum::disabled));
  EXPECT_TRUE(log.contains("setVideoPolicy(mode = eNoMode, policy=disabled)"));
  connectedSoftphone();
  EXPECT_EQ("factory.createTOVAKService(CC_SDP_DIRECTION_NO_PREFERENCE, disabled, 1, , , )", lastCall("factory."));
  manager->disconnect();
  EXPECT_TRUE(manager->setVideoPolicy(Mode::eSoftPhone, VideoPolicyEnum::usePhoneConfigSetting));
  connectedDeskphone();
  EXPECT_EQ("factory.createDPService(CC_SDP_DIRECTION_NO_PREFERENCE, disabled)", lastCall("factory."));
}

TEST_F(MediaPolicyTest, PcmPlayerIsRefusedWhileConnected) {
  connectedSoftphone();
  EXPECT_FALSE(manager->setPcmPlayer(nullptr));
  EXPECT_TRUE(log.contains("Cannot set PcmPlayer - connection status not idle, so player may be in use!",
                           NUVLogLevel_Error));
}

}  // namespace
