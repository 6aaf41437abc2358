#include "callcontrol/src/utilities/Arithmetic.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace nuv::ecc::arithmetic;

namespace {

struct TwoArgCase {
  uint32_t a, b, expected;
};

TEST(ArithmeticTest, GcdTable) {
  const TwoArgCase cases[] = {
      {12, 8, 4}, {8, 12, 4}, {7, 7, 7}, {9, 0, 9}, {0, 9, 9}, {0, 0, 0},
      {1920, 1080, 120}, {17, 5, 1}, {0xffffffffu, 0xffffffffu, 0xffffffffu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gcd(" << c.a << ", " << c.b << ")");
    EXPECT_EQ(c.expected, gcd(c.a, c.b));
    EXPECT_EQ(c.expected, gcd(Pair(c.a, c.b)));
  }
}

TEST(ArithmeticTest, LcmTable) {
  const TwoArgCase cases[] = {
      {4, 6, 12}, {0, 6, 0}, {6, 0, 0}, {5, 5, 5}, {16, 1366, 10928},
      // Fits only when the product is not formed in 32 bits first.
      {65536, 131072, 131072},
      // The true result needs more than 32 bits: reported as 0, not wrapped.
      {65537, 65539, 0},
      {0xfffffffbu, 0xfffffffdu, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "lcm(" << c.a << ", " << c.b << ")");
    EXPECT_EQ(c.expected, lcm(c.a, c.b));
    EXPECT_EQ(c.expected, lcm(Pair(c.a, c.b)));
  }
}

struct PairCase {
  uint32_t a, b;
  Pair expected;
};

TEST(ArithmeticTest, SimpleRatioTable) {
  const PairCase cases[] = {
      {1920, 1080, {16, 9}}, {1280, 720, {16, 9}}, {640, 480, {4, 3}},
      {7, 0, {1, 0}},        {0, 7, {0, 1}},        {0, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "simple_ratio(" << c.a << ", " << c.b << ")");
    EXPECT_EQ(c.expected, simple_ratio(c.a, c.b));
    EXPECT_EQ(c.expected, simple_ratio(Pair(c.a, c.b)));
  }
}

struct LcmRatioCase {
  uint32_t w, h, W, H;
  Pair expected;
};

TEST(ArithmeticTest, LcmRatioTable) {
  const LcmRatioCase cases[] = {
      {1280, 720, 16, 2, {1280, 720}},
      {1366, 768, 16, 2, {10928, 6144}},
      {16, 9, 16, 2, {32, 18}},
      {4, 3, 16, 2, {16, 12}},
      {640, 480, 16, 2, {640, 480}},
      {0, 480, 16, 2, {0, 0}},
      {640, 0, 16, 2, {0, 0}},
      {16, 9, 0, 2, {0, 0}},
      // Sizes whose aligned form needs more than 32 bits.
      {0xfffffffbu, 3, 16, 2, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "lcm_ratio(" << c.w << ", " << c.h << ", " << c.W << ", "
                                    << c.H << ")");
    EXPECT_EQ(c.expected, lcm_ratio(c.w, c.h, c.W, c.H));
    EXPECT_EQ(c.expected, lcm_ratio(Pair(c.w, c.h), c.W, c.H));
  }
}

struct ScaleCase {
  uint32_t w, h, budget;
  Pair expected;
};

TEST(ArithmeticTest, ScaleToFitTable) {
  const ScaleCase cases[] = {
      {16, 9, 144, {16, 9}},    {16, 9, 575, {16, 9}},   {16, 9, 576, {32, 18}},
      {16, 9, 143, {0, 0}},     {16, 9, 1295, {32, 18}}, {16, 9, 1296, {48, 27}},
      {0, 9, 1000, {0, 0}},     {16, 0, 1000, {0, 0}},
      // w*h beyond 32 bits is larger than any budget, not a small wrapped area.
      {0x10000u, 0x10001u, 0xffffffffu, {0, 0}},
      {1, 1, 0xffffffffu, {65535, 65535}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale_to_fit(" << c.w << ", " << c.h << ", " << c.budget
                                    << ")");
    EXPECT_EQ(c.expected, scale_to_fit(c.w, c.h, c.budget));
    EXPECT_EQ(c.expected, scale_to_fit(Pair(c.w, c.h), c.budget));
  }
}

TEST(ArithmeticTest, PairStreamsInBraces) {
  std::ostringstream os;
  os << Pair(3, 4);
  EXPECT_EQ("{ 3, 4 }", os.str());
}

}  // namespace
