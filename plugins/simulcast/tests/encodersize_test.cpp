// Output sizes an encoder pad accepts for its input.
#include "plugins/simulcast/src/simulcast/encodersize.h"

#include <gtest/gtest.h>

#include <string>

using namespace vek_simulcast;

// Several rows break two rules at once and so pin the order of the checks. 321x180 is odd and off
// the input's ratio, yet gives kOdd; 656x240 is too wide and off 4:3, yet gives kUpscaling. The
// aspect ratio is therefore judged after both. The last wide rows bracket the input limit: 32752
// passes and 32768 does not.
TEST(OutputSize, SameAspectNeverLargerAndEven) {
  const struct {
    int inW, inH, outW, outH;
    SizeVerdict verdict;
  } cases[] = {
      {640, 480, 640, 480, SizeVerdict::kOk},
      {640, 480, 320, 240, SizeVerdict::kOk},
      {640, 480, 320, 180, SizeVerdict::kAspectRatio},
      {1280, 720, 640, 360, SizeVerdict::kOk},
      {1280, 720, 320, 180, SizeVerdict::kOk},
      {1280, 720, 426, 240, SizeVerdict::kAspectRatio},  // its truncated ratio is smaller
      {1280, 720, 321, 180, SizeVerdict::kOdd},
      {1280, 720, 320, 181, SizeVerdict::kOdd},
      {640, 480, 656, 240, SizeVerdict::kUpscaling},     // wider, though not taller
      {640, 480, 320, 482, SizeVerdict::kUpscaling},
      {32768, 16384, 16384, 8192, SizeVerdict::kInputTooWide},
      {32752, 16384, 16376, 8192, SizeVerdict::kOk},
      {0, 0, 320, 240, SizeVerdict::kNoInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.inW) + "x" + std::to_string(c.inH) + " -> " + std::to_string(c.outW) + "x" +
                 std::to_string(c.outH));
    EXPECT_EQ(c.verdict, checkOutputSize(c.inW, c.inH, c.outW, c.outH));
  }
}
