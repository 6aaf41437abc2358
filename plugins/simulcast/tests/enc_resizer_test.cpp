/*
 * Tests the scaled loading of macroblocks from an I420 picture. vek_h264_resizer_init() builds the
 * filter rows for one ratio of source to output size, in units of 1/2^19, and has to run before
 * vek_h264_load_resized_mb() uses the object at that ratio. The Resizer tests check the filter
 * rows themselves. The LoadMb tests check pixels from that entry point and from the separate copy,
 * 2:1 and 4:1 functions, whose plain and padded forms must agree. Start positions given to the
 * loader are in 1/2^20 source samples.
 */
#include "plugins/simulcast/codec/encode/enc_resizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "plugins/simulcast/codec/encode/enc_load_mb.h"

namespace {

// Lets unique_ptr release the resizer through its own delete function, also when an ASSERT leaves
// the test early.
struct Deleter {
    void operator()(vek_h264_resizer *r) const { vek_h264_resizer_delete(r); }
};

std::vector<int> row(const vek_h264_resizer &r, int phase)
{
    return std::vector<int>(r.octave_coeffs[phase], r.octave_coeffs[phase] + 8);
}

} // namespace

TEST(Resizer, RowsSumToOne)
{
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    for (uint32_t ratio : {1u << 19, 13u << 16, (5u << 19) / 2, 3u << 19, 7u << 19, 16u << 19}) {
        vek_h264_resizer_init(r.get(), ratio);
        for (int p = 0; p < 64; ++p) {
            int s8 = 0, s4 = 0;
            for (int k = 0; k < 8; ++k)
                s8 += r->octave_coeffs[p][k];
            for (int k = 0; k < 4; ++k)
                s4 += r->cubic_coeffs[p][k];
            // The sum is the filter gain: a row adding up to 127 would turn 255 into 253 in one
            // pass.
            EXPECT_EQ(128, s8) << ratio << " phase " << p;
            EXPECT_EQ(64, s4);
        }
    }
}

TEST(Resizer, TellingRows)
{
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    vek_h264_resizer_init(r.get(), 1u << 19);
    // The weights are int8_t, where 128 does not fit, so the 1:1 row peaks at 127 and a neighbour
    // takes the missing 1.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 127, 1, 0, 0, 0}), row(*r, 0));
    vek_h264_resizer_init(r.get(), 13u << 16);
    EXPECT_EQ((std::vector<int>{-1, -5, 31, 77, 32, -5, -1, 0}), row(*r, 0));
    EXPECT_EQ((std::vector<int>{0, -6, 16, 74, 49, -2, -3, 0}), row(*r, 16));
    EXPECT_EQ((std::vector<int>{0, -4, 4, 64, 65, 4, -5, 0}), row(*r, 32));
    vek_h264_resizer_init(r.get(), (5u << 19) / 2);
    EXPECT_EQ((std::vector<int>{-3, 8, 35, 50, 35, 9, -3, -3}), row(*r, 0));
    // Row 63 is row 0 reversed, as the phases run symmetrically between two source samples.
    EXPECT_EQ((std::vector<int>{-3, -3, 9, 35, 50, 35, 8, -3}), row(*r, 63));
}

TEST(Resizer, CubicTableRows)
{
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    vek_h264_resizer_init(r.get(), 3u << 18);
    // Mirrored cubic rows can differ by one: 22 ends in 24, 1 while 41 starts with 0, 25, yet both
    // add up to 64.
    const struct {
        int phase;
        std::vector<int> w;
    } cases[] = {{0, {10, 43, 11, 0}}, {22, {3, 36, 24, 1}}, {32, {1, 31, 31, 1}}, {41, {0, 25, 36, 3}},
                 {63, {0, 11, 43, 10}}};
    for (const auto &c : cases)
        EXPECT_EQ(c.w, std::vector<int>(r->cubic_coeffs[c.phase], r->cubic_coeffs[c.phase] + 4)) << c.phase;
}

TEST(Resizer, GenerateCoeffsRejectsBadShapes)
{
    // Room for 64 phases of 8 weights. The rejected 128 phases would need 1024 bytes, so the shape
    // has to be refused before that much is written.
    int8_t dst[512];
    EXPECT_EQ(-1, generate_coeffs(dst, 8, 128, 1u << 19, 128));
    EXPECT_EQ(-1, generate_coeffs(dst, 8, 48, 1u << 19, 128));
    EXPECT_EQ(-1, generate_coeffs(dst, 7, 64, 1u << 19, 128));
    EXPECT_EQ(0, generate_coeffs(dst, 8, 64, 1u << 19, 128));
}

TEST(LoadMb, UniformPictureStaysUniformInEveryWay)
{
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    for (uint32_t ratio : {1u << 19, 1u << 20, 1u << 21, 5u << 17, 13u << 16, 5u << 18}) {
        const int w = 320, h = 240;
        // Values at both ends of the range expose overshoot from negative weights that is not
        // clamped.
        for (int v : {0, 1, 128, 254, 255}) {
            std::vector<uint8_t> pic((size_t)w * h * 3 / 2, (uint8_t)v);
            vek_h264_resizer_init(r.get(), ratio);
            uint8_t y[256], c[128];
            // A macroblock well inside.
            const uint32_t xq = 3 * ratio - (1u << 19), yq = xq;
            vek_h264_load_resized_mb(r.get(), nullptr, scratch.get(), pic.data(), pic.data() + w * h,
                                     pic.data() + w * h * 5 / 4, y, c, w, h, (int)(xq >> 20), (int)(yq >> 20), xq, yq);
            for (uint8_t s : y)
                ASSERT_EQ(v, s) << ratio;
            for (uint8_t s : c)
                ASSERT_EQ(v, s) << ratio;
        }
    }
}

TEST(LoadMb, TwoToOneUsesTwoStageRounding)
{
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    vek_h264_resizer_init(r.get(), 1u << 20);
    const int w = 64, h = 64;
    std::vector<uint8_t> pic((size_t)w * h * 3 / 2, 0);
    pic[1] = 1;  // samples 0, 1 over 0, 0
    uint8_t y[256], c[128];
    vek_h264_load_resized_mb(r.get(), nullptr, scratch.get(), pic.data(), pic.data() + w * h,
                             pic.data() + w * h * 5 / 4, y, c, w, h, 0, 0, 1u << 19, 1u << 19);
    // Column means are rounded first: (0 + 0 + 1) >> 1 = 0 and (1 + 0 + 1) >> 1 = 1, then (0 + 1 +
    // 1) >> 1 = 1. A single rounded mean of the four samples would give (1 + 2) >> 2 = 0.
    EXPECT_EQ(1, y[0]);
}

TEST(LoadMb, LastRowOfCopyIsPaddedWith127)
{
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    vek_h264_resizer_init(r.get(), 1u << 19);
    const int w = 32, h = 24;  // last macroblock row has 8 rows
    std::vector<uint8_t> pic((size_t)w * h * 3 / 2, 9);
    uint8_t y[256], c[128];
    vek_h264_load_resized_mb(r.get(), nullptr, scratch.get(), pic.data(), pic.data() + w * h,
                             pic.data() + w * h * 5 / 4, y, c, w, h, 16, 16, 16u << 20, 16u << 20);
    // Luma rows 16 to 23 exist, so block rows 0 to 7 are picture and 8 onward are fill; chroma has
    // half as many.
    EXPECT_EQ(9, y[7 * 16]);
    EXPECT_EQ(127, y[8 * 16]);
    EXPECT_EQ(9, c[3 * 16]);
    EXPECT_EQ(127, c[4 * 16]);
}

TEST(LoadMb, EdgeWindowsNeverReadOutsideThePicture)
{
    // The picture is placed at the very end of its allocation: a read past it would
    // be caught by the sanitizer builds; here the values check the clamping.
    std::unique_ptr<vek_h264_resizer, Deleter> r(vek_h264_resizer_create());
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    const int w = 200, h = 150;
    for (uint32_t ratio : {5u << 17, 5u << 18, 7u << 19}) {
        vek_h264_resizer_init(r.get(), ratio);
        std::vector<uint8_t> pic((size_t)w * h * 3 / 2, 50);
        // At ratio 1.25 the output is 160 wide, so mbx is 10 and the start column works out as
        // 200, one past the last column 199. The expected 50 then has to come from clamping to the
        // picture edge.
        const int mbx = (int)((w << 19) / ratio) / 16, mby = (int)((h << 19) / ratio) / 16;
        // The centre of output sample d lies at (d + 0.5) * ratio - 0.5 in the source. In 1/2^20
        // units that is (2d + 1) * ratio - 2^19, here with d = 16 * mbx.
        const uint32_t xq = (uint32_t)(32 * mbx + 1) * ratio - (1u << 19);
        const uint32_t yq = (uint32_t)(32 * mby + 1) * ratio - (1u << 19);
        uint8_t y[256], c[128];
        vek_h264_load_resized_mb(r.get(), nullptr, scratch.get(), pic.data(), pic.data() + w * h,
                                 pic.data() + w * h * 5 / 4, y, c, w, h, (int)(xq >> 20), (int)(yq >> 20), xq, yq);
        EXPECT_EQ(50, y[0]) << ratio;
        EXPECT_EQ(50, c[0]) << ratio;
    }
}

TEST(LoadMb, PaddedWaysEqualPlainWaysWherePictureCoversTheArea)
{
    // An area that lies inside the picture must come out the same from both forms.
    const int w = 256, h = 192, x = 64, y = 64;
    std::vector<uint8_t> pic((size_t)w * h * 3 / 2);
    for (size_t i = 0; i < pic.size(); ++i)
        pic[i] = (uint8_t)(i * 37 + (i >> 7) * 11);
    const uint8_t *Y = pic.data(), *U = Y + w * h, *V = U + w * h / 4;
    // The plain forms take pointers to the area's first sample, the padded ones the whole picture
    // and an origin. At 4:1 the area is 64x64, so it spans columns and rows 64 to 127, inside
    // 256x192.
    const uint8_t *yo = Y + y * w + x, *uo = U + (y / 2) * (w / 2) + x / 2, *vo = V + (y / 2) * (w / 2) + x / 2;
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    uint8_t l0[256], c0[128], l1[256], c1[128];

    vek_h264_load_mb(yo, uo, vo, l0, c0, w);
    vek_h264_load_mb_with_padding(scratch.get(), Y, U, V, l1, c1, w, h, x, y);
    EXPECT_EQ(0, std::memcmp(l0, l1, 256));
    EXPECT_EQ(0, std::memcmp(c0, c1, 128));

    vek_h264_scale_mb_h(yo, uo, vo, l0, c0, w);
    vek_h264_scale_pad_mb_h(scratch.get(), Y, U, V, l1, c1, w, h, x, y);
    EXPECT_EQ(0, std::memcmp(l0, l1, 256));
    EXPECT_EQ(0, std::memcmp(c0, c1, 128));

    vek_h264_scale_mb_q(scratch.get(), yo, uo, vo, l0, c0, w);
    vek_h264_scale_pad_mb_q(scratch.get(), Y, U, V, l1, c1, w, h, x, y);
    EXPECT_EQ(0, std::memcmp(l0, l1, 256));
    EXPECT_EQ(0, std::memcmp(c0, c1, 128));
}

TEST(LoadMb, FourToOneIsTwoRoundsOfTwoToOne)
{
    std::vector<uint8_t> pic(64 * 64 * 3 / 2);
    for (size_t i = 0; i < pic.size(); ++i)
        pic[i] = (uint8_t)(i * 101 + 7);
    const uint8_t *Y = pic.data(), *U = Y + 64 * 64, *V = U + 32 * 32;
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    uint8_t q[256], qc[128];
    vek_h264_scale_mb_q(scratch.get(), Y, U, V, q, qc, 64);

    // First round by hand, second round by the 2:1 way.
    std::vector<uint8_t> mid(32 * 32 * 3 / 2);
    // Averages vertically, then horizontally, rounding up at both steps as the 2:1 load does; one
    // mean over four samples would differ for some inputs.
    auto halve = [](const uint8_t *s, int sp, uint8_t *d, int n) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint8_t *p = s + 2 * j * sp + 2 * i;
                d[j * n + i] = (uint8_t)((((p[0] + p[sp] + 1) >> 1) + ((p[1] + p[sp + 1] + 1) >> 1) + 1) >> 1);
            }
    };
    halve(Y, 64, mid.data(), 32);
    halve(U, 32, mid.data() + 32 * 32, 16);
    halve(V, 32, mid.data() + 32 * 32 + 16 * 16, 16);
    uint8_t h[256], hc[128];
    vek_h264_scale_mb_h(mid.data(), mid.data() + 32 * 32, mid.data() + 32 * 32 + 16 * 16, h, hc, 32);
    EXPECT_EQ(0, std::memcmp(q, h, 256));
    EXPECT_EQ(0, std::memcmp(qc, hc, 128));
}

TEST(LoadMb, WindowAtTheLeftAndTopEdgeRepeatsTheOriginsColumnAndRow)
{
    // Picture sample (r, c) = 10 * r + c; chroma likewise in chroma coordinates.
    const int w = 64, h = 64;
    std::vector<uint8_t> pic((size_t)w * h * 3 / 2);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            pic[r * w + c] = (uint8_t)(10 * r + c);
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < h / 2; ++r)
            for (int c = 0; c < w / 2; ++c)
                pic[w * h + p * (w * h / 4) + r * (w / 2) + c] = (uint8_t)(10 * r + c);
    const uint8_t *Y = pic.data(), *U = Y + w * h, *V = U + w * h / 4;
    auto scratch = std::make_unique<vek_h264_load_scratch>();
    const struct {
        int x, y;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {4, 5}};
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << t.x << "," << t.y);
        // The window starts three samples left of and above the origin, which therefore lands at
        // row 3, column 3.
        vek_h264_pad_mb(scratch.get(), 64, Y, U, V, w, h, t.x, t.y);
        for (int k = 0; k < 8; ++k) {
            // For an origin less than three samples from the edge, the three leading columns
            // repeat the origin's column even where columns further left exist: origin 1 expects
            // 1, 1, 1, 1, 2, 3, while origin 4 expects 1, 2, 3, 4.
            const int c = t.x < 3 && k < 3 ? t.x : std::max(0, t.x - 3 + k);
            const int r = t.y < 3 && k < 3 ? t.y : std::max(0, t.y - 3 + k);
            EXPECT_EQ(10 * t.y + c, scratch->luma[3 * 64 + k]) << "column " << k;
            EXPECT_EQ(10 * r + t.x, scratch->luma[k * 64 + 3]) << "row " << k;
            // The luma origin selects the chroma rule as well. For x = 4 the chroma origin is 2,
            // so the window would start at column -1 and column 0 is repeated: 0, 0, 1, 2.
            const int cc = t.x < 3 && k < 3 ? t.x / 2 : std::max(0, t.x / 2 - 3 + k);
            EXPECT_EQ(10 * (t.y / 2) + cc, scratch->cb[3 * 32 + k]) << "chroma column " << k;
            EXPECT_EQ(scratch->cb[3 * 32 + k], scratch->cr[3 * 32 + k]);
        }
    }
}
