/*
 * Pins CAVLC output as bit text. block_of() scans a raster 4x4 block into coefficient form, code()
 * encodes it for a given nC and reads the queued bits, and the tests compare these with literals
 * split by syntax element.
 */
#include "plugins/simulcast/codec/encode/enc_putvlc.h"

#include <gtest/gtest.h>

#include "plugins/simulcast/codec/encode/enc_transform.h"
#include "plugins/simulcast/tests/enc_writer_fixture.h"

using namespace enc_test;

namespace {

vek_h264_coeff_block block_of(const int raster[16])
{
    int16_t level[16];
    for (int i = 0; i < 16; ++i)
        level[i] = (int16_t)raster[i];
    vek_h264_coeff_block b{};
    vek_h264_scan_block(level, &b, 0);
    return b;
}

std::string code(const vek_h264_coeff_block &b, int nc)
{
    WriterFixture f;
    vek_h264_encode_coeffs_4x4_cavlc(f.w, &b, VEK_H264_BLOCK_LUMA4x4, nc, nullptr);
    return f.bits();
}

} // namespace

TEST(Cavlc, EmptyBlockByTableClass)
{
    // nC picks the table class: 0-1, 2-3, 4-7, and from 8 upward a fixed 6-bit code.
    const int zero[16] = {};
    const auto b = block_of(zero);
    EXPECT_EQ("1", code(b, 0));
    EXPECT_EQ("11", code(b, 2));
    EXPECT_EQ("1111", code(b, 4));
    EXPECT_EQ("000011", code(b, 8));
}

TEST(Cavlc, StandardExampleBlock)
{
    const int raster[16] = {0, 3, -1, 0, 0, -1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const auto b = block_of(raster);
    EXPECT_EQ("0000100" "0" "1" "1" "1" "0010" "111" "10" "1" "1" "01", code(b, 0));
    // The fixed code holds the total minus one in four bits, 4 = 0100, then the three trailing
    // ones as 11.
    EXPECT_EQ("010011", code(b, 8).substr(0, 6));
}

TEST(Cavlc, SingleDcLevels)
{
    int r[16] = {1};
    EXPECT_EQ("01" "0" "1", code(block_of(r), 0));
    // With fewer than three trailing ones the first level's magnitude drops by one, so -2 is coded
    // like -1: 01.
    r[0] = -2;
    EXPECT_EQ("000101" "01" "1", code(block_of(r), 0));
}

TEST(Cavlc, LevelPrefixFourteenAndEscape)
{
    int r[16] = {9};
    std::string s = code(block_of(r), 0);
    // coeff_token 000101, level_prefix 14 (19 bits), total_zeros 1.
    EXPECT_EQ("000101" "0000000000000010000" "1", s);
    r[0] = 20;
    s = code(block_of(r), 0);
    // Magnitude 20 is too large for prefix 14, so prefix 15 (16 bits) and a 12-bit suffix follow
    // the 6-bit token.
    EXPECT_EQ(6u + 28u + 1u, s.size());
}

TEST(Cavlc, ElevenCoefficientsStartWithSuffixLengthOne)
{
    // 11 levels of magnitude 2 (no trailing ones): the first is reduced to 1 and, at
    // suffixLength 1, written as 1 + sign bit 0 -> "10".
    int r[16] = {};
    for (int i = 0; i < 11; ++i)
        r[i] = 2;
    WriterFixture f;
    const auto b = block_of(r);
    vek_h264_encode_coeffs_4x4_cavlc(f.w, &b, VEK_H264_BLOCK_LUMA4x4, 0, nullptr);
    const std::string s = f.bits();
    // coeff_token (TC 11, T1 0, nC 0) is 15 bits 000000000001111.
    EXPECT_EQ("000000000001111", s.substr(0, 15));
    EXPECT_EQ("10", s.substr(15, 2));
}

TEST(Cavlc, ChromaDcExample)
{
    // The arrays run from low to high frequency and are coded backwards: the trailing -1 gives
    // sign bit 1, then +4, lowered to 3, gives 00001.
    vek_h264_chroma_dc_block b{};
    b.total = 2;
    b.level[0] = 4;
    b.sign[0] = 0;
    b.run[0] = 0;
    b.level[1] = 1;
    b.sign[1] = 1;
    b.run[1] = 0;
    WriterFixture f;
    vek_h264_encode_chroma_dc_cavlc(f.w, &b);
    EXPECT_EQ("000110" "1" "00001" "1", f.bits());
}
