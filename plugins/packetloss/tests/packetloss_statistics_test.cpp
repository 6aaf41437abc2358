// Loss statistics.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

namespace {

// Counts a pattern of 10 ms frames ('x' lost, '.' received) through the concealer.
packetloss_statistics count(const char* pattern, int ms = 10) {
  Context ctx;
  packetloss_statistics* s = packetloss_statistics_create();
  std::vector<float> frame(static_cast<size_t>(48 * ms));
  for (const char* p = pattern; *p; ++p) {
    const bool lost = *p == 'x';
    // The frame is counted before it is processed, while the context still describes the stream up
    // to the previous frame.
    packetloss_collect_statistics(s, ctx.st, ms, lost);
    frame.assign(frame.size(), 0.0f);
    ctx.frame(frame, lost, ms);
  }
  // Copied out by value because the record is freed before the function returns.
  packetloss_statistics result = *s;
  std::free(s);
  return result;
}

}  // namespace

TEST(PacketlossStatistics, RunsAreClassedByTheirLength) {
  struct Case {
    const char* pattern;
    // A run counts once, in the class of its final length, with three or more together in the
    // last. It need not be closed by a received frame: "xxxx" ends while still losing and yet
    // gives one long run. "xxx.xx" gives one long and one double.
    int received, lost, single, twice, more;
  } cases[] = {{"xxxx", 0, 4, 0, 0, 1}, {"x.x", 1, 2, 2, 0, 0}, {"..xx..x", 4, 3, 1, 1, 0}, {"xxx.xx", 1, 5, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const packetloss_statistics s = count(c.pattern);
    EXPECT_EQ(c.received, s.n10msReceived);
    EXPECT_EQ(c.lost, s.n10msLost);
    EXPECT_EQ(0, s.n20msReceived + s.n20msLost);
    EXPECT_EQ(c.single, s.nSingleLoss);
    EXPECT_EQ(c.twice, s.nDoubleLoss);
    EXPECT_EQ(c.more, s.nTripleLoss);
  }
  // 20 ms frames have counters of their own.
  const packetloss_statistics s20 = count("x.", 20);
  EXPECT_EQ(1, s20.n20msLost);
  EXPECT_EQ(1, s20.n20msReceived);
}

TEST(PacketlossStatistics, ClearAndPrint) {
  PrintCapture print;
  packetloss_statistics* s = packetloss_statistics_create();
  ASSERT_NE(nullptr, s);
  *s = {1, 2, 3, 4, 5, 6, 7};
  // Seven different values make a swapped field visible in the text. The 20 ms line comes first
  // although its values are 3 and 4.
  packetloss_print_statistics(s);
  EXPECT_EQ(
      "\n Packets received/lost statistics : \n   20 ms Packets : 3 Received 4 Lost \n"
      "   10 ms Packets : 1 Received 2 Lost \n   Type of loss : \n   nSingleLoss 5 nDoubleLoss 6 nTripleLoss 7 \n",
      print.text);
  EXPECT_EQ(0, packetloss_clear_statistics(s));
  EXPECT_EQ(0, s->n10msReceived + s->nTripleLoss);
  std::free(s);
  // With no allocation allowed, creation must return null; the limit is lifted again right after.
  packetloss_set_allocation_budget(0);
  EXPECT_EQ(nullptr, packetloss_statistics_create());
  packetloss_set_allocation_budget(-1);
}
