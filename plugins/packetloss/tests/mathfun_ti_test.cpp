// The maths module: the autocorrelation kernel, its preconditions, the tables and the
// saturating helpers.
#include "plugins/packetloss/concealer/mathfun_ti.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

// Checks calcAutocorr against hand-made and directly computed sums, then its refusals, the lookup
// tables and the fixed-point helpers. For eight ones, lag m leaves 8 - m products, hence 8, 7, 6,
// 5.
TEST(MathfunTi, AutocorrelationOfOnesCountsTheProducts) {
  const float x[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  float r[4] = {};
  ASSERT_TRUE(calcAutocorr(x, 0, 8, 0, 4, r));
  EXPECT_EQ((std::vector<float>{8, 7, 6, 5}), std::vector<float>(r, r + 4));
}

TEST(MathfunTi, AutocorrelationMatchesTheDefinitionForEveryLagWindow) {
  std::vector<float> x(64);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.37 * double(i)) + 0.1 * double(i % 5));
  struct Case {
    int n0, N, m0, M;
  } cases[] = {{0, 64, 0, 64}, {2, 40, 8, 20}, {0, 32, 4, 8}, {4, 64, 0, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n0 << " " << c.N << " " << c.m0 << " " << c.M);
    // Filled with -1 and four longer than the widest window of 64 lags, so the element after the
    // last lag can be checked for stray writes.
    std::vector<float> r(68, -1.0f);
    ASSERT_TRUE(calcAutocorr(x.data(), c.n0, c.N, c.m0, c.M, r.data()));
    for (int m = c.m0; m < c.M; ++m) {
      double sum = 0.0;
      // Results are stored from the first lag on: for {2, 40, 8, 20}, r[0] is lag 8, the sum over
      // n = 10 to 39, and r[12] must stay -1.
      for (int n = c.n0 + m; n < c.N; ++n) sum += double(x[size_t(n)]) * x[size_t(n - m)];
      EXPECT_NEAR(sum, r[size_t(m - c.m0)], 1e-4) << m;
    }
    EXPECT_EQ(-1.0f, r[size_t(c.M - c.m0)]) << "nothing past the last lag";
  }
}

TEST(MathfunTi, BrokenPreconditionsAreRefusedWithAMessage) {
  struct Case {
    int n0, N, m0, M;
    const char* expression;
  } cases[] = {{0, 7, 0, 4, "(N&1)==0 && (n0&1)==0"},
               {1, 8, 0, 4, "(N&1)==0 && (n0&1)==0"},
               {0, 8, 0, 6, "(M&3)==0 && (m0&3)==0"},
               {0, 8, 2, 4, "(M&3)==0 && (m0&3)==0"},
               {0, 8, 0, 12, "(M&3)==0 && (m0&3)==0"}};
  const float x[16] = {};
  for (const Case& c : cases) {
    // Created afresh for each case, so a message from an earlier case cannot satisfy the check.
    PrintCapture print;
    float r[16] = {5.0f};
    EXPECT_FALSE(calcAutocorr(x, c.n0, c.N, c.m0, c.M, r));
    EXPECT_EQ(5.0f, r[0]);
    EXPECT_NE(std::string::npos, print.text.find(c.expression)) << print.text;
  }
}

TEST(MathfunTi, TablesHoldPowersOfTwoAndFourThirds) {
  mathfunInit();
  EXPECT_FLOAT_EQ(1.0f, expIntQTab[100]);
  // Four indices double the value: (256 - 100) / 4 = 39.
  EXPECT_FLOAT_EQ(std::exp2(39.0f), expIntQTab[256]);
  EXPECT_FLOAT_EQ(1.0f, expIntTab[156]);
  // Here each index adds 3/16 to the exponent: 100 * 3/16 = 18.75.
  EXPECT_FLOAT_EQ(std::exp2(18.75f), expIntTab[256]);
  EXPECT_FLOAT_EQ(0.0f, pow43Tab[0]);
  EXPECT_FLOAT_EQ(16.0f, pow43Tab[8]);
  // The value is about 165,000, where neighbouring floats are 1/64 apart, so an absolute tolerance
  // is used.
  EXPECT_NEAR(std::pow(8191.0, 4.0 / 3.0), pow43Tab[8191], 1.0);
  EXPECT_FLOAT_EQ(std::sqrt(2.0f), expIntFrac[8]);
  EXPECT_FLOAT_EQ(0.0f, expIntFracQ[4]);
}

TEST(MathfunTi, SaturatingHelpersFollowTheIntrinsics) {
  using namespace mathfun_ti;
  EXPECT_EQ(INT32_MAX, _sadd(INT32_MAX, 1));
  EXPECT_EQ(INT32_MIN, _sadd(INT32_MIN, -1));
  EXPECT_EQ(3, _sadd(1, 2));
  // The sum fits in 32 bits, so nothing is clamped.
  EXPECT_EQ(-1, _sadd(INT32_MAX, INT32_MIN));
  // The low halves are signed 16-bit values and the product is doubled: (-32768)^2 * 2 is 2^31,
  // one above the maximum, so it saturates.
  EXPECT_EQ(INT32_MAX, _smpy(0x8000, 0x8000));
  EXPECT_EQ(0x20000000, _smpy(0x4000, 0x4000));
  // _norm counts redundant sign bits, so 0 and -1 both give 31.
  EXPECT_EQ(31, _norm(0));
  EXPECT_EQ(31, _norm(-1));
  EXPECT_EQ(30, _norm(1));
  EXPECT_EQ(0, _norm(0x40000000));
  EXPECT_EQ(0, _norm(INT32_MIN));
}
