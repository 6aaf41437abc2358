/*
 * Builds motion-compensated predictions by interpolating luma at quarter-sample and chroma at
 * eighth-sample positions. The fixed-size luma entry points lead to one dispatcher, which uses the
 * index to pick either a per-sample routine or, for the five positions that need the centre half
 * sample, a routine that shares vertical sums along a row. Chroma goes through one bilinear
 * routine for both planes. No state is kept, and the filters read beyond the block, so the caller
 * must supply readable samples around it.
 */
#include "plugins/simulcast/codec/common/com_interpolation.h"

namespace {

inline uint8_t clip255(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline int avg(int a, int b)
{
    return (a + b + 1) >> 1;
}

// Six-tap sum (1, -5, 20, 20, -5, 1) over p[-2*s] .. p[3*s].
inline int tap6(const uint8_t *p, int s)
{
    // The weights add up to 32, so a single pass rounds with 16 and shifts by 5: a flat area of
    // 100 gives 3200, then 100 again. Sums can run from -2550 to 10710, which is why results are
    // clipped.
    return p[-2 * s] - 5 * p[-s] + 20 * p[0] + 20 * p[s] - 5 * p[2 * s] + p[3 * s];
}

// Half sample between p and its right neighbour (b) or lower neighbour (h).
inline int half_h(const uint8_t *p)
{
    return clip255((tap6(p, 1) + 16) >> 5);
}
inline int half_v(const uint8_t *p, int stride)
{
    return clip255((tap6(p, stride) + 16) >> 5);
}
// Centre half sample j: six-tap over the unrounded horizontal sums of six rows.
inline int half_c(const uint8_t *p, int stride)
{
    int s = 0;
    static const int w[6] = {1, -5, 20, 20, -5, 1};
    for (int k = 0; k < 6; ++k)
        s += w[k] * tap6(p + (k - 2) * stride, 1);
    // Two passes scale by 32 * 32 = 1024, hence 512 and a shift by 10; rounding after the first
    // pass would change the result.
    return clip255((s + 512) >> 10);
}

inline int sample(const uint8_t *p, int stride, unsigned index)
{
    // The low two bits of the index are the horizontal quarter and the next two the vertical one.
    // Quarter positions average two nearby whole or half samples, rounding up, so 3 and 4 give 4.
    const int G = p[0];
    switch (index) {
    case 0: return G;
    case 1: return avg(G, half_h(p));
    case 2: return half_h(p);
    case 3: return avg(p[1], half_h(p));
    case 4: return avg(G, half_v(p, stride));
    case 5: return avg(half_h(p), half_v(p, stride));
    case 6: return avg(half_h(p), half_c(p, stride));
    case 7: return avg(half_h(p), half_v(p + 1, stride));
    case 8: return half_v(p, stride);
    case 9: return avg(half_v(p, stride), half_c(p, stride));
    case 10: return half_c(p, stride);
    case 11: return avg(half_c(p, stride), half_v(p + 1, stride));
    case 12: return avg(p[stride], half_v(p, stride));
    case 13: return avg(half_v(p, stride), half_h(p + stride));
    case 14: return avg(half_c(p, stride), half_h(p + stride));
    default: return avg(half_v(p + 1, stride), half_h(p + stride));
    }
}

// With the index fixed at compile time, the switch in sample can be resolved per instance instead
// of for each sample.
template <unsigned Index>
void luma_block(int stride, const uint8_t *ref, uint8_t *dst, int dst_stride, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst[y * dst_stride + x] = (uint8_t)sample(ref + y * stride + x, stride, Index);
}

// Centre positions share one pass of vertical-then-horizontal sums.
void luma_centre(int stride, unsigned index, const uint8_t *ref, uint8_t *dst, int dst_stride, int w, int h)
{
    // w + 5 sums are stored, so a width of 16 fills all 21 entries and a larger one would overrun.
    int col[21];  // vertical six-tap sums of columns -2 .. w+2 for one row
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = ref + y * stride;
        for (int x = -2; x < w + 3; ++x)
            col[x + 2] = tap6(row + x, stride);
        for (int x = 0; x < w; ++x) {
            const int *c = col + x + 2;
            // Filtering the unrounded vertical sums horizontally gives the same integer as half_c,
            // which filters in the other order.
            const int s = c[-2] - 5 * c[-1] + 20 * c[0] + 20 * c[1] - 5 * c[2] + c[3];
            const int j = clip255((s + 512) >> 10);
            int v;
            switch (index) {
            case 6: v = avg(half_h(row + x), j); break;
            // c[0] is already this column's vertical sum, so rounding it yields half_v without
            // filtering again; c[1] serves the column to the right.
            case 9: v = avg(clip255((c[0] + 16) >> 5), j); break;
            case 11: v = avg(j, clip255((c[1] + 16) >> 5)); break;
            case 14: v = avg(j, half_h(row + x + stride)); break;
            default: v = j; break;
            }
            dst[y * dst_stride + x] = (uint8_t)v;
        }
    }
}

typedef void (*luma_fn)(int, const uint8_t *, uint8_t *, int, int, int);

void chroma_block(int xf, int yf, int stride, const uint8_t *cb, const uint8_t *cr, uint8_t *pred, int w, int h)
{
    // The weights add up to 64: xf = 2 and yf = 4 give 24, 8, 24 and 8.
    const int wa = (8 - xf) * (8 - yf), wb = xf * (8 - yf), wc = (8 - xf) * yf, wd = xf * yf;
    const uint8_t *planes[2] = {cb, cr};
    for (int p = 0; p < 2; ++p) {
        const uint8_t *s = planes[p];
        uint8_t *d = pred + 8 * p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The right and lower neighbours are read even when their weight is 0, so one more
                // column and row must be readable.
                const uint8_t *a = s + y * stride + x;
                d[y * 16 + x] = (uint8_t)((wa * a[0] + wb * a[1] + wc * a[stride] + wd * a[stride + 1] + 32) >> 6);
            }
    }
}

} // namespace

void vek_h264_luma_mc(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *dst, int32_t dst_stride,
                      int32_t w, int32_t h)
{
    static const luma_fn direct[16] = {
        luma_block<0>, luma_block<1>, luma_block<2>,  luma_block<3>,  luma_block<4>,  luma_block<5>,
        nullptr,       luma_block<7>, luma_block<8>,  nullptr,        nullptr,        nullptr,
        luma_block<12>, luma_block<13>, nullptr,      luma_block<15>,
    };
    if (index > 15)
        return;
    if (direct[index])
        direct[index](stride, ref, dst, dst_stride, w, h);
    else
        luma_centre(stride, index, ref, dst, dst_stride, w, h);
}

void vek_h264_save_best_16x16(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred)
{
    vek_h264_luma_mc(stride, index, ref, pred, 16, 16, 16);
}
void vek_h264_save_best_16x8(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred)
{
    vek_h264_luma_mc(stride, index, ref, pred, 16, 16, 8);
}
void vek_h264_save_best_8x16(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred)
{
    vek_h264_luma_mc(stride, index, ref, pred, 16, 8, 16);
}
void vek_h264_save_best_8x8(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred)
{
    vek_h264_luma_mc(stride, index, ref, pred, 16, 8, 8);
}

void vek_h264_save_best_chroma_8x8(int32_t xf, int32_t yf, int32_t stride, const uint8_t *cb, const uint8_t *cr,
                                   uint8_t *pred)
{
    chroma_block(xf, yf, stride, cb, cr, pred, 8, 8);
}
void vek_h264_save_best_chroma_8x4(int32_t xf, int32_t yf, int32_t stride, const uint8_t *cb, const uint8_t *cr,
                                   uint8_t *pred)
{
    chroma_block(xf, yf, stride, cb, cr, pred, 8, 4);
}
void vek_h264_save_best_chroma_4x8(int32_t xf, int32_t yf, int32_t stride, const uint8_t *cb, const uint8_t *cr,
                                   uint8_t *pred)
{
    chroma_block(xf, yf, stride, cb, cr, pred, 4, 8);
}
