// Audio payload types to engine codecs and their maximum rates; unknown types have neither.
#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/contract/AudioPayloadType.h"
#include "media/src/media/providers/MavoAudioCodecSelector.h"

namespace {

using namespace nuv::ecc;
using namespace NUV::media::rtp;

// Rows that share a codec differ only in rate, such as 64 and 56 for PCMA, so codec and rate are
// checked separately. Types with no codec, including the unlisted number 999, expect a rate of 0.
TEST(MavoAudioCodecSelector, PayloadTypesTable) {
  const struct {
    int payloadType;
    int codec;
    int kbps;
  } cases[] = {
      {AudioPayloadType::G711ALAW64K, CODEC_TYPE_PCMA, 64},
      {AudioPayloadType::G711ALAW56K, CODEC_TYPE_PCMA, 56},
      {AudioPayloadType::G711ULAW64K, CODEC_TYPE_PCMU, 64},
      {AudioPayloadType::G711ULAW56K, CODEC_TYPE_PCMU, 56},
      {AudioPayloadType::G722_64K, CODEC_TYPE_G722, 64},
      {AudioPayloadType::G722_56K, CODEC_TYPE_G722, 56},
      {AudioPayloadType::G722_48K, CODEC_TYPE_G722, 48},
      {AudioPayloadType::G729ANNEXA, CODEC_TYPE_G729A, 8},
      {AudioPayloadType::G7221_32K, CODEC_TYPE_G7221_32K, 32},
      {AudioPayloadType::G7221_24K, CODEC_TYPE_G7221_24K, 24},
      {AudioPayloadType::G729, MavoAudioCodecSelector::kNoCodec, 0},
      {AudioPayloadType::ILBC20, MavoAudioCodecSelector::kNoCodec, 0},
      {AudioPayloadType::RFC2833, MavoAudioCodecSelector::kNoCodec, 0},
      {999, MavoAudioCodecSelector::kNoCodec, 0},
  };
  MavoAudioCodecSelector selector;
  for (const auto& c : cases) {
    // Adds the payload type to any failure message, since all rows share the same assertions.
    SCOPED_TRACE(c.payloadType);
    // Neither the dynamic payload type nor the packet period changes the answer.
    EXPECT_EQ(c.codec, selector.select(c.payloadType, -1, 20));
    // Repeats the lookup with 96 and 30 in place of -1 and 20; the expected codec stays the same.
    EXPECT_EQ(c.codec, selector.select(c.payloadType, 96, 30));
    EXPECT_EQ(c.kbps, MavoAudioCodecSelector::getMaxBitrate(c.payloadType, 96, 30));
  }
}

// The two functions word their warnings differently. A type with a known name is logged by that
// name, while 41 appears as a bare number.
TEST(MavoAudioCodecSelector, UnknownTypesAreNamedInTheWarning) {
  // Created before the calls, so that it is in place when they log.
  LogCapture log;
  MavoAudioCodecSelector().select(AudioPayloadType::ILBC30, -1, 20);
  EXPECT_TRUE(log.contains("Unsupported payloadType : ILBC30", NUVLogLevel_Warning));
  MavoAudioCodecSelector::getMaxBitrate(41, -1, 20);
  EXPECT_TRUE(log.contains("Unknown payloadType: 41", NUVLogLevel_Warning));
}

}  // namespace
