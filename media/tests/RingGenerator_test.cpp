// The ring generator plays each cadence to the sample: the burst looped through ring segments,
// zeros through quiet ones, again and again unless it plays once or ends with a ring.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/src/media/tones/CadenceTable.h"
#include "media/src/media/tones/RingGenerator.h"

namespace {

using namespace nuv::ecc;

/// Reads up to count samples in blocks of block samples; stops early at the end of the ring.
std::vector<int16_t> render(RingGenerator& generator, size_t count, size_t block = 160) {
  std::vector<int16_t> out;
  std::vector<int16_t> buffer(block);
  while (out.size() < count) {
    const size_t want = std::min(block, count - out.size());
    const int bytes = generator.Read(buffer.data(), static_cast<int>(want * 2));
    if (bytes <= 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + bytes / 2);
  }
  return out;
}

/// The expected samples of one pass of a mode's cadence at a scale.
std::vector<int16_t> onePass(RingMode::Mode mode, int scale = 100) {
  std::vector<int16_t> expected;
  for (const RingSegment* s = CadenceTable[mode]; s->durationMs != 0; ++s) {
    for (unsigned i = 0; i < s->durationMs * 8; ++i) {
      const int sample = s->pcm != nullptr ? Ring1[i % kRing1Length] * scale / 100 : 0;
      expected.push_back(static_cast<int16_t>(sample));
    }
  }
  return expected;
}

TEST(RingGenerator, InsideRingIsARingThenQuietAndStartsOver) {
  RingGenerator generator(RingMode::INSIDE_RING, false, 100);
  const std::vector<int16_t> samples = render(generator, 2 * 32160 + 480, 1000);
  ASSERT_EQ(2u * 32160u + 480u, samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const size_t inPass = i % 32160;
    const int16_t expected = inPass < 8160 ? Ring1[inPass % kRing1Length] : 0;
    ASSERT_EQ(expected, samples[i]) << "sample " << i;
  }
  EXPECT_FALSE(generator.isFinished());
}

TEST(RingGenerator, EveryCadencePlayedOnceProducesExactlyOnePass) {
  for (int mode = 0; mode < kRingModeCount; ++mode) {
    SCOPED_TRACE(RingMode::toString(static_cast<RingMode::Mode>(mode)));
    for (size_t block : {7u, 160u, 480u, 4096u}) {
      SCOPED_TRACE(block);
      RingGenerator generator(static_cast<RingMode::Mode>(mode), true, 100);
      EXPECT_EQ(onePass(static_cast<RingMode::Mode>(mode)), render(generator, 200000, block));
      EXPECT_TRUE(generator.isFinished());
    }
  }
}

TEST(RingGenerator, CadenceEndingWithARingPlaysOnceEvenWhenRepeating) {
  RingGenerator generator(RingMode::BELLCORE_DR5, false, 100);
  const std::vector<int16_t> samples = render(generator, 100000);
  EXPECT_EQ(3840u, samples.size());
  EXPECT_EQ(onePass(RingMode::BELLCORE_DR5), samples);
  int16_t next[4];
  EXPECT_EQ(0, generator.Read(next, sizeof(next)));
}

TEST(RingGenerator, FlashOnlyRingProducesNothing) {
  RingGenerator generator(RingMode::FLASHONLY_RING, false, 100);
  EXPECT_TRUE(generator.isFinished());
  int16_t buffer[8];
  EXPECT_EQ(0, generator.Read(buffer, sizeof(buffer)));
}

TEST(RingGenerator, ModesOutsideTheTableAreFinishedAtOnce) {
  for (int mode : {-1, 10, 1000}) {
    SCOPED_TRACE(mode);
    RingGenerator generator(static_cast<RingMode::Mode>(mode), false, 100);
    int16_t buffer[8];
    EXPECT_EQ(0, generator.Read(buffer, sizeof(buffer)));
    generator.SetRingMode(static_cast<RingMode::Mode>(mode));
    EXPECT_EQ(0, generator.Read(buffer, sizeof(buffer)));
  }
}

TEST(RingGenerator, ScaleTruncatesTowardZero) {
  RingGenerator generator(RingMode::INSIDE_RING, false, 50);
  const std::vector<int16_t> samples = render(generator, 480, 100);
  ASSERT_EQ(480u, samples.size());
  int odd = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(static_cast<int16_t>(Ring1[i] / 2), samples[i]) << "sample " << i;  // C++ truncates
    if (Ring1[i] < 0 && Ring1[i] % 2 != 0) ++odd;
  }
  EXPECT_GT(odd, 0);  // the burst has odd negative samples, which round toward zero
}

TEST(RingGenerator, ScaleChangesFromTheNextReadAndLoudScalesClip) {
  RingGenerator generator(RingMode::INSIDE_RING, false, 100);
  std::vector<int16_t> first = render(generator, 10);
  EXPECT_EQ(Ring1[3], first[3]);
  generator.SetScaleFactor(200);
  const std::vector<int16_t> loud = render(generator, 470);
  for (size_t i = 0; i < loud.size(); ++i) {
    const long expected = std::max(-32768L, std::min(32767L, 2L * Ring1[10 + i]));
    ASSERT_EQ(expected, loud[i]) << "sample " << 10 + i;
  }
  generator.SetScaleFactor(0);
  for (int16_t s : render(generator, 480)) ASSERT_EQ(0, s);
}

TEST(RingGenerator, NewModeKeepsThePlaceInTheCadence) {
  RingGenerator generator(RingMode::OUTSIDE_RING, true, 100);
  render(generator, 1000);  // 1000 of the first segment's 3360 samples
  generator.SetRingMode(RingMode::BELLCORE_DR2);
  const std::vector<int16_t> rest = render(generator, 200000);
  // The first segment ends at sample 3360 as before; then BELLCORE_DR2's other three follow.
  const std::vector<int16_t> expected = onePass(RingMode::BELLCORE_DR2);
  ASSERT_EQ(3360u - 1000u + (expected.size() - 6240u), rest.size());
  EXPECT_TRUE(std::equal(rest.begin() + 2360, rest.end(), expected.begin() + 6240));
}

TEST(RingGenerator, NewModeWithFewerSegmentsNeverReadsPastItsCadence) {
  RingGenerator generator(RingMode::FEATURE_RING, true, 100);
  render(generator, (240 + 150 + 120 + 150 + 10) * 8);  // inside the fifth segment
  generator.SetRingMode(RingMode::INSIDE_RING);  // two segments
  const std::vector<int16_t> rest = render(generator, 200000);
  EXPECT_EQ(onePass(RingMode::INSIDE_RING), rest);
  generator.SetRingMode(RingMode::FLASHONLY_RING);
  EXPECT_TRUE(generator.isFinished());
}

TEST(RingGenerator, OddAndTinyReadsProduceWholeSamples) {
  RingGenerator generator(RingMode::INSIDE_RING, false, 100);
  int16_t buffer[4] = {};
  EXPECT_EQ(0, generator.Read(buffer, 1));
  EXPECT_EQ(0, generator.Read(buffer, 0));
  EXPECT_EQ(0, generator.Read(buffer, -8));
  EXPECT_EQ(0, generator.Read(nullptr, 8));
  EXPECT_EQ(6, generator.Read(buffer, 7));
  EXPECT_EQ(Ring1[0], buffer[0]);
}

}  // namespace
