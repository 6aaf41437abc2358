// The service's media policy as its media binding asks it: the video direction offered by
// default, from the video setting, the preference, the provider and the camera; and the
// binding's notices reaching the service (stream admission, ringer, DTMF without streams).

#include <gmock/gmock.h>

#include <memory>

#include "media/tests/fakes/MockMediaProvider.h"
#include "softphonewrapper/CC_TOVAKService.h"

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

}  // namespace
