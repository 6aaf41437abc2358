// DTMF feedback tones decode with a reference receiver: every digit the tone generator renders
// at volume 100 is recognised by spandsp's DTMF receiver, in order.

#include <gtest/gtest.h>

#include <spandsp.h>

#include <string>
#include <vector>

#include "media/src/media/tones/ToneGenerator.h"

namespace {

using namespace nuv::ecc;

TEST(ToneGeneratorSpandsp, AllSixteenDigitsDecodeInOrder) {
  std::vector<int16_t> line;
  for (int digit = 0; digit < 16; ++digit) {
    ToneGenerator generator;
    generator.TGNSetupTone(static_cast<DTMF::Digit>(digit));
    int16_t block[240];
    int bytes;
    size_t produced = 0;
    while ((bytes = generator.Read(block, sizeof(block), 100)) > 0) {
      line.insert(line.end(), block, block + bytes / 2);
      produced += static_cast<size_t>(bytes / 2);
    }
    ASSERT_EQ(2400u, produced) << "digit " << digit;  // 1,600 of tone, 800 of silence
  }

  dtmf_rx_state_t* receiver = dtmf_rx_init(nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, receiver);
  // In 20 ms frames, as a media stream would deliver them.
  for (size_t at = 0; at < line.size(); at += 160) {
    const int count = static_cast<int>(std::min<size_t>(160, line.size() - at));
    dtmf_rx(receiver, line.data() + at, count);
  }
  char digits[64] = {};
  const size_t got = dtmf_rx_get(receiver, digits, sizeof(digits) - 1);
  dtmf_rx_free(receiver);
  EXPECT_EQ("0123456789*#ABCD", std::string(digits, got));
}

}  // namespace
