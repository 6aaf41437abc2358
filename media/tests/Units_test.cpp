// A bandwidth quantity with -1 as "not set" prints as the plain integer.

#include <gtest/gtest.h>

#include <sstream>

#include "media/src/media/contract/Units.h"

namespace {

using nuv::ecc::Units;

TEST(Units, DefaultIsUnsetAndPrintsAsMinusOne) {
  Units<int, -1> bandwidth;
  EXPECT_FALSE(bandwidth.isSet());
  EXPECT_EQ(-1, bandwidth.value());
  std::ostringstream out;
  out << bandwidth;
  EXPECT_EQ("-1", out.str());
}

TEST(Units, ValuesPrintAsIntegersAndCompareAsInts) {
  struct Case {
    int value;
    const char* text;
    bool set;
  };
  // Zero is a real bandwidth and counts as set; only -1 stands for not set.
  const Case cases[] = {{0, "0", true}, {64000, "64000", true}, {-1, "-1", false},
                        {2147483647, "2147483647", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The plain integer converts implicitly, so a caller can assign a number without naming the
    // type.
    Units<int, -1> bandwidth = c.value;
    EXPECT_EQ(c.set, bandwidth.isSet());
    EXPECT_EQ(c.value, static_cast<int>(bandwidth));
    std::ostringstream out;
    out << bandwidth;
    EXPECT_EQ(c.text, out.str());
  }
}

TEST(Units, KbpsBecomeBpsKeepingUnsetAndSaturating) {
  struct Case {
    long long kbps;
    int bps;
  };
  // An unset -1 stays -1 and does not become -1000. 2147483 · 1000 still fits in an int, while
  // 2147484 · 1000 is past 2147483647 and is held at the limit. The smallest int is written as a
  // difference because 2147483648 itself is not an int literal.
  const Case cases[] = {
      {-1, -1},
      {0, 0},
      {384, 384000},
      {2147483, 2147483000},
      {2147484, 2147483647},         // one more would wrap
      {4294967295LL, 2147483647},    // an unsigned figure of any size
      {-2147484, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kbps);
    EXPECT_EQ(c.bps, nuv::ecc::kbpsToBps(c.kbps).value());
  }
}

}  // namespace
