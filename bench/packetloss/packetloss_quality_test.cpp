// The concealment quality figures are for watching, except one: on every signal and loss
// pattern our concealment is spectrally closer to the lost audio than silence is.
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/packetloss/plc_quality.h"

TEST(PacketlossQuality, OursBeatsSilenceOnLogSpectralDistance) {
  std::vector<plcq::Row> rows = plcq::evaluate("voiced", plcq::voicedSignal(4.0), {0.05, 0.10, 0.20});
  std::string why;
  const std::vector<float> speech = plcq::speech(&why);
  if (speech.empty()) {
    std::printf("speech left out: %s\n", why.c_str());
  } else {
    const std::vector<plcq::Row> spoken = plcq::evaluate("speech", speech, {0.05, 0.10, 0.20});
    rows.insert(rows.end(), spoken.begin(), spoken.end());
  }
  std::fputs(plcq::table(rows).c_str(), stdout);
  for (const plcq::Row& r : rows) {
    SCOPED_TRACE(r.signal + ", " + r.loss);
    EXPECT_LT(r.ours.lsd, r.silence.lsd);
    EXPECT_LT(r.ours8k.lsd, r.silence8k.lsd);
  }
}
