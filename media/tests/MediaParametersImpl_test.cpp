// Defaults and constructors of the common and audio parameter records, seen through their
// interfaces.

#include <gtest/gtest.h>

#include <memory>

#include "media/src/media/contract/AudioParametersImpl.h"
#include "media/src/media/contract/MediaParametersImpl.h"

namespace {

using namespace nuv::ecc;

TEST(MediaParametersImpl, DefaultsAndFullConstructor) {
  MediaParametersImpl none;
  EXPECT_EQ(0u, none.getPayloadType());
  EXPECT_EQ(0, static_cast<int>(none.getCodecType()));
  EXPECT_EQ(0, none.getDscpTos());
  EXPECT_TRUE(none.getDscpEnabled());

  MediaParametersImpl given(18, MediaCodec::G729A, 46, false);
  EXPECT_EQ(18u, given.getPayloadType());
  EXPECT_EQ(MediaCodec::G729A, given.getCodecType());
  EXPECT_EQ(46, given.getDscpTos());
  EXPECT_FALSE(given.getDscpEnabled());
}

TEST(AudioParametersImpl, DefaultsIncludeTelephoneEventsOn101AndNoMixing) {
  std::shared_ptr<AudioParameters> p = std::make_shared<AudioParametersImpl>();
  EXPECT_EQ(0u, p->getPackPeriod());
  EXPECT_EQ(101u, p->getRfc2833PayloadType());
  EXPECT_FALSE(p->getVad());
  EXPECT_EQ(AudioPayloadType::RFC2833, p->getAudioPayloadType());
  EXPECT_EQ(MixMode::NO_MIX, p->getMixMode());
  EXPECT_EQ(MixingPartyType::PARTY_NONE, p->getMixingPartyType());
  EXPECT_EQ(-1, p->getPrimaryStreamId());
  EXPECT_EQ(0u, p->getPayloadType());
  EXPECT_TRUE(p->getDscpEnabled());
}

TEST(AudioParametersImpl, ConstructorLeavesMixingAtDefaultsAndIsAMediaParameters) {
  auto audio = std::make_shared<AudioParametersImpl>(0, MediaCodec::G711, 46, true,
                                                     AudioPayloadType::G711ULAW64K, 20, 96, true);
  std::shared_ptr<MediaParameters> common = audio;
  EXPECT_EQ(MediaCodec::G711, common->getCodecType());
  EXPECT_EQ(46, common->getDscpTos());
  EXPECT_EQ(AudioPayloadType::G711ULAW64K, audio->getAudioPayloadType());
  EXPECT_EQ(20u, audio->getPackPeriod());
  EXPECT_EQ(96u, audio->getRfc2833PayloadType());
  EXPECT_TRUE(audio->getVad());
  EXPECT_EQ(MixMode::NO_MIX, audio->getMixMode());
  EXPECT_EQ(-1, audio->getPrimaryStreamId());
  audio->setMixMode(MixMode::MIX);
  audio->setMixingPartyType(MixingPartyType::PARTY_BOTH);
  audio->setPrimaryStreamId(2);
  EXPECT_EQ(MixMode::MIX, audio->getMixMode());
  EXPECT_EQ(MixingPartyType::PARTY_BOTH, audio->getMixingPartyType());
  EXPECT_EQ(2, audio->getPrimaryStreamId());
  // A termination recognises the kind of record behind the common interface.
  EXPECT_NE(nullptr, std::dynamic_pointer_cast<AudioParameters>(common));
}

}  // namespace
