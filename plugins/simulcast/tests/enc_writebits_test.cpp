/*
 * Tests the bit writer on whole NAL units. A unit begins with its start code, is filled through
 * vek_h264_write_bits() and is finished by the fixture's send(), which yields the bytes with stop
 * bit and emulation prevention applied. Further cases cover returning to a saved state, units kept
 * in the buffer and a buffer that is too small.
 */
#include "plugins/simulcast/codec/encode/enc_writebits.h"

#include <gtest/gtest.h>

#include "plugins/simulcast/tests/enc_writer_fixture.h"

using namespace enc_test;

// Uses the unchecked byte call, so the zeros of the start code get no emulation prevention byte.
static void start(vek_h264_bitwriter *w)
{
    for (uint8_t b : {0, 0, 0, 1})
        vek_h264_write_byte_no_check(w, b);
}

TEST(BitWriter, StopBitGoesIntoPartialByte)
{
    WriterFixture f;
    start(f.w);
    // With stop bit 1 and zero fill this makes 10110000, 0xB0.
    vek_h264_write_bits(f.w, 3, 5);  // 101
    EXPECT_EQ(bytes({0, 0, 0, 1, 0xB0}), f.send());
}

TEST(BitWriter, ByteAlignedUnitGetsStopByte)
{
    WriterFixture f;
    start(f.w);
    vek_h264_write_bits(f.w, 8, 0x67);
    EXPECT_EQ(bytes({0, 0, 0, 1, 0x67, 0x80}), f.send());
}

TEST(BitWriter, EmulationPreventionCases)
{
    // After two zeros, a byte of 3 or less gets a 3 in front. The inserted byte restarts the zero
    // count, so six zeros take two of them.
    const struct {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {bytes({0x65, 0, 0, 0}), bytes({0x65, 0, 0, 3, 0, 0x80})},
        {bytes({0x65, 0, 0, 3}), bytes({0x65, 0, 0, 3, 3, 0x80})},
        {bytes({0x65, 0, 0, 4}), bytes({0x65, 0, 0, 4, 0x80})},
        {bytes({0x65, 0, 0, 0, 0, 0, 0}), bytes({0x65, 0, 0, 3, 0, 0, 3, 0, 0, 0x80})},
        {bytes({0x01, 0x02}), bytes({0x01, 0x02, 0x80})},
    };
    for (const auto &c : cases) {
        WriterFixture f;
        start(f.w);
        for (uint8_t b : c.in)
            vek_h264_write_bits(f.w, 8, b);
        auto out = f.send();
        std::vector<uint8_t> expect = {0, 0, 0, 1};
        expect.insert(expect.end(), c.out.begin(), c.out.end());
        EXPECT_EQ(expect, out);
    }
}

TEST(BitWriter, LongCodesPackAcrossWords)
{
    WriterFixture f;
    start(f.w);
    vek_h264_write_bits(f.w, 5, 0x1F);
    vek_h264_write_bits(f.w, 28, 0x1005);  // level escape form
    vek_h264_write_bits(f.w, 31, 0xFFFF);  // Exp-Golomb of 65534
    auto out = f.send();
    // 11111 | 0000000000000001000000000101 | 0000000000000001111111111111111 | stop
    const std::vector<uint8_t> expect = bytes({0, 0, 0, 1, 0xF8, 0x00, 0x08, 0x02, 0x80, 0x00, 0xFF, 0xFF, 0x80});
    EXPECT_EQ(expect, out);
}

TEST(BitWriter, LoadStateDropsExactlyTheTakenBackBits)
{
    WriterFixture a, b;
    for (auto *w : {a.w, b.w}) {
        start(w);
        vek_h264_write_bits(w, 13, 0x1ABC);
        vek_h264_save_writer_state(w);
    }
    vek_h264_write_bits(a.w, 7, 0x55);
    vek_h264_write_bits(a.w, 20, 0xFFFF);
    // This save replaces the one at 13 bits, so the load drops just the 3 bits written after it.
    vek_h264_save_writer_state(a.w);
    vek_h264_write_bits(a.w, 3, 7);
    vek_h264_load_writer_state(a.w);  // back to after the 7 + 20 bits
    vek_h264_write_bits(b.w, 7, 0x55);
    vek_h264_write_bits(b.w, 20, 0xFFFF);
    EXPECT_EQ(b.send(), a.send());
}

TEST(BitWriter, KeptUnitsLieBackToBackAndShrinkBudget)
{
    WriterFixture f;
    start(f.w);
    vek_h264_write_bits(f.w, 8, 0x06);
    f.send(1);
    start(f.w);
    vek_h264_write_bits(f.w, 8, 0x06);
    f.send(1);
    // A unit is 4 start code bytes, 0x06 and the stop byte 0x80; as the first is kept, the second
    // ends at 12.
    EXPECT_EQ((std::vector<int32_t>{6, 12}), f.buffer_sizes);
    EXPECT_EQ(1344 - 6 - 6, f.budget);
}

TEST(BitWriter, UnitBeyondCapacityIsNotDelivered)
{
    WriterFixture f(16);
    start(f.w);
    // With start code and stop byte the unit would need 25 bytes.
    for (int i = 0; i < 20; ++i)
        vek_h264_write_bits(f.w, 8, 0x55);
    EXPECT_TRUE(f.send().empty());
}
