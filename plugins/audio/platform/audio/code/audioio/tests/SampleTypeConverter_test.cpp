/*
 * Pins down the rounding, scaling and saturation of the conversions between float and 16-bit
 * samples, first in each direction, then as a round trip, and last for a byte count that ends
 * inside a sample.
 */
#include "plugins/audio/platform/audio/code/audioio/SampleTypeConverter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SampleTypeConverter, FloatToShortTruncatesAndSaturates) {
  // The scale is 32767 and the fraction is cut off: 0.5 gives 16383.5 and so 16383, 0.99999 gives
  // 32766.67 and so 32766.
  const float in[] = {1.0f, -1.0f, 0.5f, 1.5f, -1.5f, 0.99999f, -1.0000305f, 0.0f};
  const short expected[] = {32767, -32767, 16383, 32767, -32768, 32766, -32768, 0};
  short out[8];
  SampleTypeConverter::float2short(in, out, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(SampleTypeConverter, ShortToFloatDividesBy32767) {
  const short in[] = {32767, -32768, 0};
  float out[3];
  SampleTypeConverter::short2float(in, out, 3);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_NEAR(out[1], -1.0000305f, 1e-7);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(SampleTypeConverter, RoundTripLosesLessThanOneStepTowardZero) {
  for (int i = -1000; i <= 1000; ++i) {
    const float x = float(i) / 1000.0f;
    short s;
    float y;
    SampleTypeConverter::float2short(&x, &s, 1);
    SampleTypeConverter::short2float(&s, &y, 1);
    // Truncation can shrink a magnitude but not enlarge it; the 1e-7 absorbs float rounding.
    EXPECT_LE(std::fabs(y), std::fabs(x) + 1e-7f);
    EXPECT_LT(std::fabs(x - y), 1.0f / 32767 + 1e-7f);
  }
}

TEST(SampleTypeConverter, OddByteCountLeavesTheLastByte) {
  const float in[2] = {0.5f, 0.5f};
  // Three bytes hold one 16-bit sample and half of another, so the third must keep its 9.
  unsigned char out[3] = {9, 9, 9};
  SampleTypeConverter::float2char(in, out, 3);
  EXPECT_EQ(out[2], 9);
  short s;
  memcpy(&s, out, 2);
  EXPECT_EQ(s, 16383);
}

}  // namespace
