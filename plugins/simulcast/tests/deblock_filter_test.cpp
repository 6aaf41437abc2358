// The deblocking kernels on hand-made edge-parameter records: filter decisions and sample
// arithmetic of H.264 clauses 8.7.2.2-8.7.2.4 at chosen QPs and bS, which edges and
// segments are touched, the border refresh, and equality of every kernel form.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"
#include "plugins/simulcast/tests/deblock_picture.h"

namespace {

// Asked at run time: the SSSE3 kernels are linked in whatever the processor is, and calling them
// on one without SSSE3 would stop the whole test program.
bool has_ssse3()
{
    return __builtin_cpu_supports("ssse3");
}

// Luma of a picture two macroblocks wide: columns left of x = 16 hold `left`, the others
// `right`. Chroma likewise around x = 8.
deblock_picture split_picture(int left, int right)
{
    deblock_picture pic(2, 1);
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 32; ++x)
            pic.y(x, row) = static_cast<uint8_t>(x < 16 ? left : right);
    for (int plane = 0; plane < 2; ++plane)
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 16; ++x)
                pic.chroma(plane, x, row) = static_cast<uint8_t>(x < 8 ? left : right);
    return pic;
}

// Records for split_picture: macroblock 0 untouched, macroblock 1 as given.
std::vector<vek_h264_edge_params> left_edge_records(const vek_h264_edge_params &mb1)
{
    std::vector<vek_h264_edge_params> p(2);
    p[0] = vek_h264_edge_params{};
    p[1] = mb1;
    return p;
}

// Builds a record in which only vertical edges carry coefficient or intra bits; the horizontal
// fields and both offsets stay 0. The low half of the mask has bit 4 * row + edge for vertical
// edges, the high half bit 4 * edge + column for horizontal ones, so 0x1111 is the whole left edge
// and 0x2222 the whole edge at x = 4. A set mask bit alone means bS 1, with a coefficient bit bS
// 2, with an intra bit bS 3 or 4.
vek_h264_edge_params edge(uint32_t mask, uint16_t coef_vert, uint16_t intra_vert, int qp)
{
    vek_h264_edge_params p{};
    p.filter_mask = mask;
    p.coef_vert = coef_vert;
    p.intra_vert = intra_vert;
    // The same QP goes into the inner, left and top fields, so a case does not depend on which of
    // them the kernel reads for its edge.
    p.qp = p.qp_left = p.qp_top = static_cast<uint8_t>(qp);
    p.qpc = p.qpc_left = p.qpc_top = static_cast<uint8_t>(qp);
    return p;
}

void run_luma(deblock_picture &pic, const std::vector<vek_h264_edge_params> &p)
{
    vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_LUMA(p.data(), pic.view.y, pic.width_mbs,
                                                   pic.height_mbs);
}
void run_chroma(deblock_picture &pic, const std::vector<vek_h264_edge_params> &p)
{
    // Only the U pointer is passed, yet the tests expect V to be filtered as well. The kernel
    // therefore has to reach V from U, which ties it to the way the planes are laid out in one
    // buffer.
    vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_CHROMA(p.data(), pic.view.u, pic.width_mbs,
                                                     pic.height_mbs);
}

// Luma row `row` around the left edge of macroblock 1: p3..p0, q0..q3.
std::vector<int> luma_line(deblock_picture &pic, int row)
{
    std::vector<int> v;
    for (int x = 12; x < 20; ++x)
        v.push_back(pic.y(x, row));
    return v;
}

// One flat step across a vertical edge, the same in all 16 rows, with the eight samples that the
// filter should leave around it.
struct LumaCase {
    const char *what;
    int left, right;     // flat sample levels either side of the edge
    int qp;
    int offset;          // FilterOffsetA and B
    int bs;              // 1..3 normal filter, 4 strong
    std::vector<int> expected; // p3 p2 p1 p0 q0 q1 q2 q3
};

TEST(DeblockLumaFilter, KnownAnswersOfTheLumaFilters)
{
    // First case traced: delta = (4 * 60 - 60 + 4) >> 3 = 23, clipped to tC = 13 + 2 = 15, so p0 =
    // 75 and q0 = 105. p1 moves by (60 + 90 - 120) >> 1 = 15, clipped to tC0 = 13, giving 73. For
    // bS 3, tC is 27, so delta 23 passes unclipped and p0 becomes 83. In the strong case at QP 40
    // the step 20 is below 22 and p0 = (100 + 200 + 200 + 240 + 120 + 4) >> 3 = 108; a step of 25
    // takes the short filter, (200 + 100 + 125 + 2) >> 2 = 106.
    const std::vector<LumaCase> cases = {
        // indexA 51: alpha 255, beta 18, tC0 13 / 17 / 25; ap = aq = 0 so tC = tC0 + 2.
        {"bS 1 at QP 51", 60, 120, 51, 0, 1, {60, 60, 73, 75, 105, 107, 120, 120}},
        {"bS 2 at QP 51", 60, 120, 51, 0, 2, {60, 60, 75, 79, 101, 105, 120, 120}},
        {"bS 3 at QP 51", 60, 120, 51, 0, 3, {60, 60, 75, 83, 97, 105, 120, 120}},
        {"QP 51 with offsets +12 reads the entries of index 51", 60, 120, 51, 12, 1,
         {60, 60, 73, 75, 105, 107, 120, 120}},
        // QP 29: alpha 22, beta 7, tC0(bS 1) 1; tC 3; delta = (4*10 + 4) >> 3 = 5 -> 3.
        {"bS 1 at QP 29", 100, 110, 29, 0, 1, {100, 100, 101, 103, 107, 109, 110, 110}},
        {"step at alpha is left alone", 100, 122, 29, 0, 1,
         {100, 100, 100, 100, 122, 122, 122, 122}},
        {"QP 10 gives alpha 0: nothing filtered", 100, 101, 10, 0, 4,
         {100, 100, 100, 100, 101, 101, 101, 101}},
        {"offset -12 at QP 27 gives alpha 0", 100, 101, 27, -12, 4,
         {100, 100, 100, 100, 101, 101, 101, 101}},
        // QP 40: alpha 80, beta 13, strong-filter limit (80 >> 2) + 2 = 22.
        {"bS 4 below the limit smooths three samples each side", 100, 120, 40, 0, 4,
         {100, 103, 105, 108, 113, 115, 118, 120}},
        {"bS 4 at the limit changes only p0 and q0", 100, 125, 40, 0, 4,
         {100, 100, 100, 106, 119, 125, 125, 125}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // bS 4 exists only on macroblock edges, bS 3 only on inner ones: the strong cases
        // run on the left edge of a second macroblock, the others on inner edge 1 (x = 4)
        // of a single macroblock. Either way the line is the 8 columns around the edge.
        const bool strong = c.bs == 4;
        deblock_picture pic(strong ? 2 : 1, 1);
        const int edge_x = strong ? 16 : 4;
        for (int row = 0; row < 16; ++row)
            for (int x = 0; x < 16 * pic.width_mbs; ++x)
                pic.y(x, row) = static_cast<uint8_t>(x < edge_x ? c.left : c.right);
        // The strength is chosen by which bits accompany the mask: intra bits on the left edge for
        // bS 4, intra bits on inner edge 1 for bS 3, coefficient bits for bS 2, and none for bS 1.
        vek_h264_edge_params p = strong      ? edge(0x1111, 0, 0x1111, c.qp)
                                 : c.bs == 3 ? edge(0x2222, 0, 0x2222, c.qp)
                                 : c.bs == 2 ? edge(0x2222, 0x2222, 0, c.qp)
                                             : edge(0x2222, 0, 0, c.qp);
        p.alpha_offset = p.beta_offset = static_cast<int8_t>(c.offset);
        // The kernel reads one record per macroblock, so the two-macroblock picture needs an inert
        // record in front of the one under test.
        std::vector<vek_h264_edge_params> recs =
            strong ? left_edge_records(p) : std::vector<vek_h264_edge_params>{p};
        run_luma(pic, recs);
        for (int row = 0; row < 16; ++row) {
            std::vector<int> line; // p3 p2 p1 p0 q0 q1 q2 q3
            for (int x = edge_x - 4; x < edge_x + 4; ++x)
                line.push_back(pic.y(x, row));
            EXPECT_EQ(c.expected, line) << "row " << row;
        }
    }
}

TEST(DeblockLumaFilter, NormalFilterRunsOnlyOnSegmentsWithTheirMaskBit)
{
    deblock_picture pic = split_picture(100, 110);
    // Bit 8 is row 2, edge 0 of the vertical half. Each luma segment spans four rows, and the step
    // of 10 at QP 29 moves p0 by the clipped delta 3, hence 103.
    run_luma(pic, left_edge_records(edge(0x0100, 0, 0, 29))); // segment 2: rows 8..11
    for (int row = 0; row < 16; ++row) {
        const bool filtered = row >= 8 && row < 12;
        EXPECT_EQ(filtered ? 103 : 100, pic.y(15, row)) << "row " << row;
    }
}

TEST(DeblockLumaFilter, IntraMacroblockEdgeTakesStrongFilterOnAllRowsFromOneMaskBit)
{
    deblock_picture pic = split_picture(100, 120);
    // Mask bit 0 alone would cover rows 0 to 3. With the intra bits set for the edge, the strong
    // filter takes all 16 rows, so a macroblock edge is either strong along its full length or not
    // at all.
    run_luma(pic, left_edge_records(edge(0x0001, 0, 0x1111, 40)));
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ((std::vector<int>{100, 103, 105, 108, 113, 115, 118, 120}), luma_line(pic, row))
            << "row " << row;
}

TEST(DeblockLumaFilter, IntraBitWithoutMaskBitsFiltersNothing)
{
    deblock_picture pic = split_picture(100, 120);
    deblock_picture before(pic);
    // 0x2220 marks segments of edge 1 at x = 20, where the samples are flat and stay as they are.
    // The left edge has intra bits but no mask bit, so the mask decides first whether an edge is
    // looked at.
    run_luma(pic, left_edge_records(edge(0x2220, 0, 0x1111, 40) /* inner bits only */));
    for (int row = 0; row < 16; ++row)
        for (int x = 12; x < 17; ++x)
            EXPECT_EQ(before.y(x, row), pic.y(x, row));
}

TEST(DeblockLumaFilter, InnerEdgeWithoutMaskBitsIsLeftAlone)
{
    deblock_picture pic(1, 1);
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 16; ++x)
            pic.y(x, row) = static_cast<uint8_t>(x < 8 ? 100 : 110); // step at edge 2
    // Edges 1 and 3 are marked. They see only the flat samples 0..7 and 8..15, so a change beside
    // x = 8 could come only from filtering the unmarked edge 2, where a step of 10 at QP 29 is
    // small enough to be filtered.
    std::vector<vek_h264_edge_params> recs = {edge(0x2222 | 0x8888, 0, 0, 29)};
    run_luma(pic, recs);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(100, pic.y(7, row));
        EXPECT_EQ(110, pic.y(8, row));
    }
}

TEST(DeblockLumaFilter, PictureEdgesAreNeverFiltered)
{
    deblock_picture pic(1, 1);
    std::mt19937 rng(3);
    pic.randomize_blocks(rng, 128, 6, 2);
    // Borders hold values far from the picture; filtering across would pull them in.
    deblock_picture expected(pic);
    // The record marks the left and top edges of the only macroblock, with intra bits and the
    // highest QP, although both lie on the picture edge. The kernels must skip them by position
    // and not rely on the record being right.
    vek_h264_edge_params p = edge(0x000F1111, 0x1111, 0x1111, 51);
    p.intra_horz = 0x000F;
    std::vector<vek_h264_edge_params> recs = {p};
    run_luma(pic, recs);
    run_chroma(pic, recs);
    // Only the border refresh happens: compare with a picture refreshed by mask 0.
    std::vector<vek_h264_edge_params> none = {vek_h264_edge_params{}};
    // A zero mask leaves the visible samples alone but still rewrites the borders, so both
    // pictures go through the same refresh and can be compared as whole buffers.
    run_luma(expected, none);
    run_chroma(expected, none);
    EXPECT_EQ(0, std::memcmp(expected.bytes(), pic.bytes(), pic.total_bytes()));
}

TEST(DeblockChromaFilter, NormalAndBs4KnownAnswersAtChromaQp29)
{
    // qPav 29: alpha 22, beta 7; bS 1: tC0 1, tC 2; delta 2.
    deblock_picture pic = split_picture(100, 104);
    // One mask bit covers two chroma rows, since four luma rows correspond to two at half height.
    // The step is 4: delta = (16 - 4 + 4) >> 3 = 2, which tC 2 lets through, so both p0 and q0
    // become 102.
    run_chroma(pic, left_edge_records(edge(0x0001, 0, 0, 29))); // segment 0: rows 0, 1
    for (int plane = 0; plane < 2; ++plane)
        for (int row = 0; row < 8; ++row) {
            const bool filtered = row < 2;
            EXPECT_EQ(filtered ? 102 : 100, pic.chroma(plane, 7, row));
            EXPECT_EQ(filtered ? 102 : 104, pic.chroma(plane, 8, row));
            EXPECT_EQ(100, pic.chroma(plane, 6, row)); // p1 never changes
            EXPECT_EQ(104, pic.chroma(plane, 9, row)); // q1 never changes
        }

    deblock_picture strong = split_picture(100, 104);
    // The single mask bit again brings in the whole edge once the intra bits are set. bS 4 gives
    // p0 = (200 + 100 + 104 + 2) >> 2 = 101 and q0 = (208 + 104 + 100 + 2) >> 2 = 103.
    run_chroma(strong, left_edge_records(edge(0x0001, 0, 0x1111, 29)));
    for (int plane = 0; plane < 2; ++plane)
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(101, strong.chroma(plane, 7, row)) << "row " << row;
            EXPECT_EQ(103, strong.chroma(plane, 8, row)) << "row " << row;
        }
}

TEST(DeblockChromaFilter, AlphaTestAtChromaQp30)
{
    // qPav 30: alpha 25, beta 8.
    for (int right : {124, 125}) {
        deblock_picture pic = split_picture(100, right);
        run_chroma(pic, left_edge_records(edge(0x1111, 0, 0x1111, 30)));
        const bool filtered = right == 124;
        EXPECT_EQ(filtered ? 106 : 100, pic.u(7, 0)) << "q0 " << right; // (300+124+2)>>2
    }
}

TEST(DeblockChromaFilter, InnerIntraEdgeUsesBs3NotBs4)
{
    deblock_picture pic(1, 1);
    for (int plane = 0; plane < 2; ++plane)
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 8; ++x)
                pic.chroma(plane, x, row) = static_cast<uint8_t>(x < 4 ? 60 : 120);
    // 0x4444 is luma edge 2 at x = 8, which falls on chroma x = 4.
    std::vector<vek_h264_edge_params> recs = {edge(0x4444, 0, 0x4444, 51)};
    run_chroma(pic, recs);
    // qPav 51: alpha 255, beta 18, tC0(bS 3) 25, tC 26; delta = (240 - 60 + 4) >> 3 = 23.
    for (int row = 0; row < 8; ++row) {
        // Delta 23 stays within tC 26, so p0 = 83 and q0 = 97. The bS 4 formula would give (120 +
        // 60 + 120 + 2) >> 2 = 75 and 105 instead.
        EXPECT_EQ(83, pic.u(3, row));
        EXPECT_EQ(97, pic.u(4, row));
        EXPECT_EQ(60, pic.u(2, row));
        EXPECT_EQ(120, pic.u(5, row));
    }
}

TEST(DeblockChromaFilter, LumaOnlyEdgesChangeNoChromaSample)
{
    deblock_picture pic(2, 2);
    std::mt19937 rng(5);
    pic.randomize_blocks(rng, 128, 10, 2);
    std::vector<vek_h264_edge_params> none(4), odd(4);
    for (auto &p : odd) {
        // 0xAAAA holds edges 1 and 3 of the vertical half and 0xF0F0 the same edges of the
        // horizontal half. They lie at luma 4 and 12, where the 8x8 chroma block has no edge to
        // filter, so even intra bits at QP 45 must have no effect.
        p = edge(0xAAAAu | (0xF0F0u << 16), 0, 0xAAAA, 45);
        p.intra_horz = 0xF0F0;
    }
    deblock_picture expected(pic);
    run_chroma(expected, none);
    run_chroma(pic, odd);
    EXPECT_EQ(0, std::memcmp(expected.bytes(), pic.bytes(), pic.total_bytes()));
}

TEST(DeblockBorder, EveryBorderSampleEqualsTheNearestVisibleSample)
{
    for (auto size : {std::pair<int, int>{1, 1}, {3, 2}, {5, 4}}) {
        deblock_picture pic(size.first, size.second);
        std::mt19937 rng(11);
        pic.randomize(rng);
        // Taken before the kernels run, because the border is judged against the original visible
        // samples.
        const deblock_picture before(pic);
        // The records are value-initialised, so each mask is 0 and the border is the only thing
        // the kernels may change.
        std::vector<vek_h264_edge_params> none(size.first * size.second);
        run_luma(pic, none);
        run_chroma(pic, none);
        // Clamps each position to the picture to find its nearest visible sample. For positions
        // inside the picture that is the sample itself, so the same loop also proves that the
        // picture was not altered. A failed ASSERT leaves only the lambda, and the remaining
        // planes are still checked.
        auto check = [](uint8_t *origin, int pitch, int w, int h, int border,
                        const uint8_t *orig_origin) {
            for (int y = -border; y < h + border; ++y)
                for (int x = -border; x < w + border; ++x) {
                    const int cy = y < 0 ? 0 : y >= h ? h - 1 : y;
                    const int cx = x < 0 ? 0 : x >= w ? w - 1 : x;
                    ASSERT_EQ(orig_origin[cy * pitch + cx], origin[y * pitch + x])
                        << "x " << x << " y " << y;
                }
        };
        // The plane offsets are measured in one buffer and applied to the copy, which has the same
        // size and therefore the same layout.
        const size_t y_off = pic.view.y - pic.bytes();
        const size_t u_off = pic.view.u - pic.bytes();
        const size_t v_off = pic.view.v - pic.bytes();
        const int w = 16 * size.first, h = 16 * size.second;
        // The border is 32 luma samples wide on each side and half of that, 16, in chroma.
        check(pic.view.y, pic.luma_pitch, w, h, 32, before.bytes() + y_off);
        check(pic.view.u, pic.chroma_pitch, w / 2, h / 2, 16, before.bytes() + u_off);
        check(pic.view.v, pic.chroma_pitch, w / 2, h / 2, 16, before.bytes() + v_off);
    }
}

TEST(DeblockTranspose, WritesTheTransposeOfA16x16Block)
{
    alignas(16) uint8_t src[256], a[256], b[256];
    // 7 is odd, so i * 7 + 3 takes 256 different values modulo 256 and a byte that lands in the
    // wrong place cannot go unnoticed.
    for (int i = 0; i < 256; ++i)
        src[i] = static_cast<uint8_t>(i * 7 + 3);
    vek_h264_sse2::VEK_H264_16X16_TRANSPOSE(src, a);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            ASSERT_EQ(src[16 * j + i], a[16 * i + j]);
    if (has_ssse3()) {
        vek_h264_ssse3::VEK_H264_16X16_TRANSPOSE(src, b);
        EXPECT_EQ(0, std::memcmp(a, b, 256));
    }
}

// ---------------------------------------------------------------------------------------
// Every kernel form on the same random picture and records.

std::vector<vek_h264_edge_params> random_records(std::mt19937 &rng, int count)
{
    // Fills every field at random instead of deriving it from macroblocks, so the kernels also
    // meet combinations such as intra bits on only part of an edge.
    std::vector<vek_h264_edge_params> recs(count);
    for (auto &p : recs) {
        if (rng() % 8 == 0) {
            std::memset(&p, 0xCD, sizeof p); // garbage behind a zero mask is never read
            p.filter_mask = 0;
            continue;
        }
        // The AND of two draws sets each bit with a chance of one in four, which leaves a mix of
        // filtered and unfiltered segments.
        p.filter_mask = static_cast<uint32_t>(rng() & rng());
        p.coef_vert = static_cast<uint16_t>(rng());
        p.coef_horz = static_cast<uint16_t>(rng());
        // About one record in three gets intra bits, with those of coefficient segments cleared,
        // so no segment claims both bS 2 and an intra strength.
        p.intra_vert = static_cast<uint16_t>(rng() % 3 == 0 ? rng() & ~p.coef_vert : 0);
        p.intra_horz = static_cast<uint16_t>(rng() % 3 == 0 ? rng() & ~p.coef_horz : 0);
        // The draw is cast to int before 12 is subtracted; in unsigned arithmetic the values below
        // 12 would wrap. The range is -12..12.
        p.alpha_offset = static_cast<int8_t>(int(rng() % 25) - 12);
        p.beta_offset = static_cast<int8_t>(int(rng() % 25) - 12);
        // Luma QPs span 20..51. The chroma QPs below span 0..39, where 39 is the value that luma
        // QP 51 maps to.
        auto qp = [&] { return static_cast<uint8_t>(20 + rng() % 32); };
        p.qp = qp();
        p.qp_left = qp();
        p.qp_top = qp();
        p.qpc = static_cast<uint8_t>(rng() % 40);
        p.qpc_left = static_cast<uint8_t>(rng() % 40);
        p.qpc_top = static_cast<uint8_t>(rng() % 40);
    }
    return recs;
}

// The fixed-size kernels take no dimensions, so w and h must equal the size built into the four
// functions of the same row. They set the size of the picture and the number of records; a smaller
// value would let a kernel run past both.
struct SizeCase {
    const char *name;
    int w, h;
    void (*luma_sse2)(const vek_h264_edge_params *, uint8_t *);
    void (*chroma_sse2)(const vek_h264_edge_params *, uint8_t *);
    void (*luma_ssse3)(const vek_h264_edge_params *, uint8_t *);
    void (*chroma_ssse3)(const vek_h264_edge_params *, uint8_t *);
};

// Printed in test listings instead of a raw byte dump.
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name << " " << c.w << "x" << c.h << " macroblocks"; }

const SizeCase kSizes[] = {
    {"Cif", 22, 18, VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSE2,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSE2, VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSSE3,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSSE3},
    {"Vga", 40, 30, VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSE2,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSE2, VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSSE3,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSSE3},
    {"Hd720", 80, 45, VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSE2,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSE2, VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSSE3,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSSE3},
    {"Hd1080", 120, 68, VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSE2,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSE2, VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSSE3,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSSE3},
};

class DeblockKernelForms : public ::testing::TestWithParam<SizeCase> {};

// The generic SSE2 result is the reference for all other forms. Every form starts from its own
// copy of the same input, because the kernels filter in place.
TEST_P(DeblockKernelForms, PlainFixedSizeGenericSse2Ssse3AndAvxFormsGiveIdenticalBytes)
{
    const SizeCase &s = GetParam();
    // The seed comes from the size, for example 22018 for 22x18, so each size has its own content
    // and a failure can be repeated.
    std::mt19937 rng(s.w * 1000 + s.h);
    deblock_picture input(s.w, s.h);
    input.randomize_blocks(rng, 128, 14, 3);
    const auto recs = random_records(rng, s.w * s.h);

    deblock_picture generic(input);
    vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_LUMA(recs.data(), generic.view.y, s.w, s.h);
    vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_CHROMA(recs.data(), generic.view.u, s.w, s.h);
    // Guards against an empty comparison: if the kernels changed nothing, all the equality checks
    // would pass without testing anything.
    ASSERT_NE(0, std::memcmp(input.bytes(), generic.bytes(), input.total_bytes()));

    deblock_picture plain(input);
    vek_h264_sse2::deblock_luma_plain(recs.data(), plain.view.y, s.w, s.h);
    vek_h264_sse2::deblock_chroma_plain(recs.data(), plain.view.u, s.w, s.h);
    EXPECT_EQ(0, std::memcmp(generic.bytes(), plain.bytes(), input.total_bytes()))
        << "vector form differs from the plain form";

    deblock_picture fixed(input);
    s.luma_sse2(recs.data(), fixed.view.y);
    s.chroma_sse2(recs.data(), fixed.view.u);
    EXPECT_EQ(0, std::memcmp(generic.bytes(), fixed.bytes(), input.total_bytes()))
        << "SSE2 fixed-size kernel";

    // Stands after the SSE2 comparisons, so those have already run and reported when the rest is
    // skipped.
    if (!has_ssse3())
        GTEST_SKIP() << "processor without SSSE3: the SSSE3 build cannot run here";
    for (auto form : {vek_h264_ssse3::kernel_form::plain, vek_h264_ssse3::kernel_form::avx}) {
        if (form == vek_h264_ssse3::kernel_form::avx && !__builtin_cpu_supports("avx"))
            continue;
        SCOPED_TRACE(form == vek_h264_ssse3::kernel_form::avx ? "AVX form" : "plain SSSE3 form");
        vek_h264_ssse3::set_kernel_form(form);
        deblock_picture fixed3(input), generic3(input);
        s.luma_ssse3(recs.data(), fixed3.view.y);
        s.chroma_ssse3(recs.data(), fixed3.view.u);
        vek_h264_ssse3::VEK_H264_DEBLOCKING_FILTER_LUMA(recs.data(), generic3.view.y, s.w, s.h);
        vek_h264_ssse3::VEK_H264_DEBLOCKING_FILTER_CHROMA(recs.data(), generic3.view.u, s.w,
                                                          s.h);
        // The form was set through a free function and stays in force after the calls, so the
        // automatic choice is restored before later tests use these kernels.
        vek_h264_ssse3::set_kernel_form(vek_h264_ssse3::kernel_form::automatic);
        EXPECT_EQ(0, std::memcmp(generic.bytes(), fixed3.bytes(), input.total_bytes()));
        EXPECT_EQ(0, std::memcmp(generic.bytes(), generic3.bytes(), input.total_bytes()));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeblockKernelForms, ::testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<SizeCase> &info) {
                             // GoogleTest wants unique names of letters, digits and underscores
                             // here, which binds the name field of kSizes.
                             return std::string(info.param.name);
                         });

// Content that reaches the clipping at both ends, and content the thresholds mostly pass.
struct Content {
    // Shown in the failure trace; the three numbers go to randomize_blocks in this order. Dark and
    // bright are centred near 0 and 255, where filtered samples can meet the ends of the 8-bit
    // range.
    const char *what;
    int center, spread, noise;
};
const Content kContents[] = {
    {"mid grey", 128, 14, 3}, {"dark", 6, 10, 6}, {"bright", 249, 10, 6}, {"rough", 128, 60, 20}};

TEST(DeblockKernelForms, EdgeSizesGiveIdenticalBytesInEveryForm)
{
    // One generator runs through all contents and sizes, so adding or reordering an entry changes
    // the data of those after it.
    std::mt19937 rng(99);
    // Single rows and columns, where a macroblock lacks a left or top neighbour, and odd widths
    // that a kernel working on several macroblocks at a time would have to finish separately. No
    // fixed-size kernel exists for these sizes, so only the generic entry points are compared.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {13, 3}};
    for (const Content &content : kContents)
        for (auto size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << content.what << " " << size.first << "x" << size.second);
            const int w = size.first, h = size.second;
            deblock_picture input(w, h);
            input.randomize_blocks(rng, content.center, content.spread, content.noise);
            const auto recs = random_records(rng, w * h);
            deblock_picture a(input);
            vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_LUMA(recs.data(), a.view.y, w, h);
            vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_CHROMA(recs.data(), a.view.u, w, h);
            deblock_picture plain(input);
            vek_h264_sse2::deblock_luma_plain(recs.data(), plain.view.y, w, h);
            vek_h264_sse2::deblock_chroma_plain(recs.data(), plain.view.u, w, h);
            EXPECT_EQ(0, std::memcmp(a.bytes(), plain.bytes(), input.total_bytes()))
                << "vector form differs from the plain form";
            // Continues rather than skipping the test, so that the SSE2 and plain forms are still
            // compared for the remaining sizes.
            if (!has_ssse3())
                continue;
            for (auto form :
                 {vek_h264_ssse3::kernel_form::plain, vek_h264_ssse3::kernel_form::avx}) {
                if (form == vek_h264_ssse3::kernel_form::avx && !__builtin_cpu_supports("avx"))
                    continue;
                vek_h264_ssse3::set_kernel_form(form);
                deblock_picture b(input);
                vek_h264_ssse3::VEK_H264_DEBLOCKING_FILTER_LUMA(recs.data(), b.view.y, w, h);
                vek_h264_ssse3::VEK_H264_DEBLOCKING_FILTER_CHROMA(recs.data(), b.view.u, w, h);
                vek_h264_ssse3::set_kernel_form(vek_h264_ssse3::kernel_form::automatic);
                EXPECT_EQ(0, std::memcmp(a.bytes(), b.bytes(), input.total_bytes()));
            }
        }
}

} // namespace
