// The service's media policy as its media binding asks it: the video direction offered by
// default, from the video setting, the preference, the provider and the camera; the binding's
// notices reaching the service; and the BFCP manager's share events setting a call's sharing
// flags.

#include <gmock/gmock.h>

#include <memory>

#include "media/tests/fakes/MockMediaProvider.h"
#include "softphonewrapper/CC_TOVAKCallInfo.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/tests/ServiceRig.h"

namespace {

using namespace nuv::ecc;
using Service = nuv::ecc::softphone::CC_TOVAKService;
using ::testing::NiceMock;
using ::testing::Return;

TEST(ServiceMediaPolicy, DefaultVideoOfferFollowsSettingPreferenceProviderAndCamera) {
  struct Case {
    const char* name;
    bool videoEnabled;
    cc_sdp_direction_t preference;
    bool provider;
    bool videoTermination;
    bool camera;
    cc_sdp_direction_t offer;
  } cases[] = {
      {"video off", false, CC_SDP_DIRECTION_SENDRECV, true, true, true, CC_SDP_DIRECTION_INACTIVE},
      {"inactive preferred", true, CC_SDP_DIRECTION_INACTIVE, true, true, true, CC_SDP_DIRECTION_INACTIVE},
      {"send-only preferred", true, CC_SDP_DIRECTION_SENDONLY, true, true, true, CC_SDP_DIRECTION_INACTIVE},
      {"no provider", true, CC_SDP_DIRECTION_SENDRECV, false, false, false, CC_SDP_DIRECTION_RECVONLY},
      {"no video termination", true, CC_SDP_DIRECTION_SENDRECV, true, false, false, CC_SDP_DIRECTION_RECVONLY},
      {"no camera", true, CC_SDP_DIRECTION_SENDRECV, true, true, false, CC_SDP_DIRECTION_RECVONLY},
      {"camera, both ways", true, CC_SDP_DIRECTION_SENDRECV, true, true, true, CC_SDP_DIRECTION_SENDRECV},
      {"camera, no preference", true, CC_SDP_DIRECTION_NO_PREFERENCE, true, true, true, CC_SDP_DIRECTION_SENDRECV},
      {"camera, receive only", true, CC_SDP_DIRECTION_RECVONLY, true, true, true, CC_SDP_DIRECTION_RECVONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NiceMock<fakes::MockTerminations> terms;
    NiceMock<fakes::MockMediaProvider> provider;
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(c.videoTermination ? &terms : nullptr));
    ON_CALL(terms, isCameraAvailable()).WillByDefault(Return(c.camera));
    Service service(c.provider ? &provider : nullptr, nullptr, c.preference, VideoPolicyEnum::usePhoneConfigSetting,
                    false, "PolicyClient", "1.0", "");
    service.storeIsVideoEnabledValue(c.videoEnabled);
    EXPECT_EQ(service.getDefaultVideoOffer(), c.offer);
  }
}

TEST(ServiceMediaPolicy, TheServiceIsItsOwnBindingsHelperAndObserver) {
  NiceMock<fakes::MockTerminations> terms;
  NiceMock<fakes::MockMediaProvider> provider;
  ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terms));
  auto service = std::make_shared<Service>(&provider, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE,
                                           VideoPolicyEnum::usePhoneConfigSetting, false, "PolicyClient", "1.0", "");
  EXPECT_EQ(service->getMediaBindingHelper(), static_cast<MediaBindingHelper*>(service.get()));
  EXPECT_EQ(service->getObserverCount(), 1);
  // A DTMF burst with no call streaming goes nowhere.
  EXPECT_CALL(terms, sendDtmf(::testing::_, ::testing::_, ::testing::_)).Times(0);
  EXPECT_EQ(service->vcmDtmfBurst(5, 1, 100), 0);
  // The stack's media requests reach this service's binding while it lives.
  EXPECT_EQ(vcmTxOpen(VCM_AUDIO_1, 1, 1, 7), 0);
  service.reset();
  EXPECT_EQ(vcmTxOpen(VCM_AUDIO_1, 1, 1, 7), -1);  // a host without media
}

TEST(ServiceYoxa, GlobalCallIdTextToNumber) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"123-456", 456}, {"789", 789},   {"1-2-3", 2},  {"", -1},    {"abc-", -1},
      {"abc-x9", -1},   {"12-34x", 34}, {"-0", 0},     {"1-99999999999", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Service::gcidStringToInt(c.text), c.number);
  }
}

class ServiceSharing : public sptest::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    startService();
    deliverCall(callRecord(1, CONNECTED));
    recorder.clear();
  }
  unsigned int handle() const { return fakestack::handleOf(1, 1); }
};

TEST_F(ServiceSharing, ShareEventsMoveTheFloorFlagsAndReachTheObservers) {
  struct Step {
    CC_CallEventEnum::CC_CallEvent event;
    bool local;
    bool localSharing;
    bool remoteSharing;
  } steps[] = {
      {CC_CallEventEnum::evShareGranted, false, false, true},   // the far end presents
      {CC_CallEventEnum::evShareGranted, true, true, false},    // granting us takes it from them
      {CC_CallEventEnum::evShareReleased, false, true, false},  // a release names one side only
      {CC_CallEventEnum::evShareDenied, false, true, false},    // passed on, no flag changes
      {CC_CallEventEnum::evShareError, true, true, false},
      {CC_CallEventEnum::evShareReleased, true, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(CC_CallEventEnum::toString(s.event) + std::string(s.local ? " local" : " remote"));
    service->onBfcpEvent(s.event, handle(), s.local);
    const std::vector<sptest::CallEvent> events = recorder.callEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, s.event);
    ASSERT_TRUE(events.back().info);
    EXPECT_EQ(events.back().info->isLocalSharing(), s.localSharing);
    EXPECT_EQ(events.back().info->isRemoteSharing(), s.remoteSharing);
  }
}

TEST_F(ServiceSharing, NegotiationChangesAreRaisedEvenWhenNothingChanged) {
  for (bool negotiated : {true, false, false}) {
    SCOPED_TRACE(negotiated);
    const size_t notices = stack().yoxaEvents().size();
    service->onBfcpNegotiated(handle(), negotiated);
    const std::vector<sptest::CallEvent> events = recorder.callEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, CC_CallEventEnum::evInfoChanged);
    auto info = std::dynamic_pointer_cast<softphone::CC_TOVAKCallInfo>(events.back().info);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->isBfcpNegotiated(), negotiated);
    EXPECT_GT(stack().yoxaEvents().size(), notices);  // the share-state notice
  }
  EXPECT_FALSE(service->isBfcpEnabled());
}

}  // namespace
