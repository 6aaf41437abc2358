#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109.h"
#include "plugins/rtp/tests/fec_test_util.h"

#include <gtest/gtest.h>

using namespace fectest;

namespace {

uint16_t be16(const std::vector<uint8_t>& p, size_t at) { return uint16_t((p[at] << 8) | p[at + 1]); }

TEST(FecPacket, GroupOfOneMirrorsTheMediaPacket) {
  auto m = media(500, 40, 0xAABBCCDD, 96, true);
  m[0] |= 0x20;  // padding bit travels in the recovery byte
  auto f = fecOver({m}, 22, 7);
  ASSERT_EQ(12u + 14 + 40, f.size());
  EXPECT_EQ(0x80, f[0]);
  EXPECT_EQ(22, f[1]);
  EXPECT_EQ(7, be16(f, 2));
  EXPECT_EQ(0, memcmp(&f[4], &m[4], 8));  // timestamp, SSRC
  EXPECT_EQ(m[0] & 0x3F, f[12]);
  EXPECT_EQ(0, memcmp(&f[13], &m[1], 7));  // M+PT, SN base, TS recovery
  EXPECT_EQ(40, be16(f, 20));              // length recovery
  EXPECT_EQ(40, be16(f, 22));              // protection length
  EXPECT_EQ(0x8000, be16(f, 24));
  EXPECT_EQ(0, memcmp(&f[26], &m[12], 40));
}

TEST(FecPacket, MaskAcrossSequenceWrap) {
  auto f = fecOver({media(65534, 10), media(65535, 10), media(0, 10), media(1, 10)});
  EXPECT_EQ(65534, be16(f, 14));
  EXPECT_EQ(0xF000, be16(f, 24));
}

TEST(FecPacket, LengthsXorAndShortPayloadsArePadded) {
  auto a = media(1, 100), b = media(2, 40), c = media(3, 60);
  auto f = fecOver({a, b, c});
  EXPECT_EQ(100, be16(f, 22));
  EXPECT_EQ(100 ^ 40 ^ 60, be16(f, 20));
  for (size_t i = 0; i < 100; ++i) {
    uint8_t x = a[12 + i] ^ (i < 40 ? b[12 + i] : 0) ^ (i < 60 ? c[12 + i] : 0);
    ASSERT_EQ(x, f[26 + i]) << i;
  }
  EXPECT_EQ(0, memcmp(&f[4], &c[4], 4));  // timestamp of the last packet
  EXPECT_EQ(0, f[1] & 0x80);
}

TEST(FecPacket, UniqueSsrcFormShiftsFieldsByFour) {
  auto m = media(9, 20, 0x01020304);
  auto f = fecOver({m}, 22, 0, true, 0xDEADBEEF);
  ASSERT_EQ(16u + 14 + 20, f.size());
  EXPECT_EQ(0x81, f[0]);
  EXPECT_EQ(0xDEADBEEFu, (uint32_t(be16(f, 8)) << 16) | be16(f, 10));
  EXPECT_EQ(0x01020304u, (uint32_t(be16(f, 12)) << 16) | be16(f, 14));
  EXPECT_EQ(9, be16(f, 18));
  EXPECT_EQ(0x8000, be16(f, 28));
}

TEST(FecPacket, CsrcsAndExtensionAreProtected) {
  auto m = media(3, 8);
  m[0] = 0x91;  // X and one CSRC: both part of the protected bytes
  m.insert(m.begin() + 12, {1, 2, 3, 4, 0xBE, 0xDE, 0, 1, 0x10, 0x55, 0, 0});
  auto f = fecOver({m});
  EXPECT_EQ(20, be16(f, 22));
  EXPECT_EQ(0x11, f[12]);
  EXPECT_EQ(0, memcmp(&f[26], &m[12], 20));
}

TEST(FecPacket, PacketsOutsideTheMaskOrOtherSsrcAreRefused) {
  std::vector<uint8_t> buf(1728, 0);
  auto first = media(100, 10);
  createFEC(buf.data(), first.data(), 10, 22, 0, false, 0);
  auto far = media(116, 10);
  EXPECT_FALSE(fecCanCover(buf.data(), far.data(), false));
  EXPECT_FALSE(updateFEC(buf.data(), far.data(), 10, false));
  auto other = media(101, 10, 0x999);
  EXPECT_FALSE(updateFEC(buf.data(), other.data(), 10, false));
  auto near = media(115, 10);
  EXPECT_TRUE(updateFEC(buf.data(), near.data(), 10, false));
}

}  // namespace
