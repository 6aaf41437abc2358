/*
 * Produces one macroblock of encoder input, 16x16 luma plus rows of 8 Cb and 8 Cr samples, from a
 * planar picture at a given scale ratio. vek_h264_load_resized_mb picks the way: ratios of exactly
 * 1, 2 and 4 are copied or averaged, and other ratios go through a 4-tap or 8-tap resampler chosen
 * by window size. Each way first tests whether its source area lies inside the picture; if not,
 * the area is rebuilt in the scratch and the same kernel runs on that copy with the copy's own
 * pitch. The scratch is overwritten from call to call, so concurrent callers need one each.
 */
#include "plugins/simulcast/codec/encode/enc_load_mb.h"

#include <cstring>

#include "plugins/simulcast/codec/common/com_cpuinfo.h"

int32_t vek_h264_window_size(uint32_t ratio)
{
    // ratio >> 15 is the number of input samples that 16 output samples span, since 1.0 is 1 <<
    // 19. At 1.5 this is 24, and 24 + 38 = 62 rounds down to 32; at 1.625 it is 26, and 64 stays
    // 64. The caller takes a result of 32 as the sign to use the 4-tap resampler, so changing the
    // constants also moves that switch.
    return (int32_t)(((ratio >> 15) + 38) & ~31u);
}

namespace {

inline uint8_t clip255(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}
// Halves round up, and because halve nests this call the upward bias can add up across the two
// levels.
inline int avg(int a, int b)
{
    return (a + b + 1) >> 1;
}

// Copies an n x n area at (x, y) of a plane (w x h, pitch w) into dst (pitch n);
// samples outside the plane read as 127.
void fetch_fill(const uint8_t *plane, int w, int h, int x, int y, int n, uint8_t *dst)
{
    for (int r = 0; r < n; ++r) {
        uint8_t *d = dst + r * n;
        const int sy = y + r;
        // A row wholly above or below the plane is filled without forming a source pointer, so s
        // below is built only for rows that exist.
        if (sy < 0 || sy >= h) {
            std::memset(d, 127, (size_t)n);
            continue;
        }
        const uint8_t *s = plane + (int64_t)sy * w;
        for (int c = 0; c < n; ++c) {
            const int sx = x + c;
            d[c] = (sx >= 0 && sx < w) ? s[sx] : 127;
        }
    }
}

// The n x n luma area at (x, y) and the two (n/2) x (n/2) chroma areas at (x/2, y/2),
// copied into the scratch with everything outside the picture reading 127.
void fetch_area(vek_h264_load_scratch *sc, const uint8_t *luma, const uint8_t *cb, const uint8_t *cr, int width,
                int height, int x, int y, int n)
{
    // The three areas are stored tightly packed, luma with pitch n and chroma with pitch n / 2.
    // Callers therefore pass n as the luma stride to the kernels, which halve it for chroma
    // themselves.
    fetch_fill(luma, width, height, x, y, n, sc->luma);
    fetch_fill(cb, width / 2, height / 2, x >> 1, y >> 1, n / 2, sc->cb);
    fetch_fill(cr, width / 2, height / 2, x >> 1, y >> 1, n / 2, sc->cr);
}

// Window of n x n samples whose (3, 3) is (x, y). Near the left (top) picture edge,
// signalled by hold_left (hold_top), the three leading columns (rows) repeat the
// origin's column (row); every coordinate is then clamped to the plane.
void fetch_clamped(const uint8_t *plane, int w, int h, int x, int y, int n, bool hold_left, bool hold_top,
                   uint8_t *dst)
{
    for (int r = 0; r < n; ++r) {
        // Holding differs from clamping when the origin is not on the edge itself. With x = 2 and
        // hold_left, columns 0 to 3 all read plane column 2, while clamping alone would give 0, 0,
        // 1, 2.
        int sy = hold_top && r < 3 ? y : y - 3 + r;
        // The clamp also covers the far edges, where a window larger than the remaining picture
        // repeats the last row or column.
        sy = sy < 0 ? 0 : sy >= h ? h - 1 : sy;
        const uint8_t *s = plane + (int64_t)sy * w;
        uint8_t *d = dst + r * n;
        for (int c = 0; c < n; ++c) {
            int sx = hold_left && c < 3 ? x : x - 3 + c;
            sx = sx < 0 ? 0 : sx >= w ? w - 1 : sx;
            d[c] = s[sx];
        }
    }
}

// 2:1 rounded averaging of an area (pitch) into n x n outputs (rows first, then columns).
void halve(const uint8_t *a, int pitch, uint8_t *dst, int dpitch, int n)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint8_t *p = a + 2 * j * pitch + 2 * i;
            // The vertical pairs are averaged first and each average rounds up, so the result can
            // exceed the rounded mean of the four samples. With three zeros and a 1 at p[pitch +
            // 1], the pairs give 0 and 1 and the output is 1, although the true mean is 0.25.
            dst[j * dpitch + i] = (uint8_t)avg(avg(p[0], p[pitch]), avg(p[1], p[pitch + 1]));
        }
}

void cubic_plane(const uint8_t *win, int pitch, const vek_h264_resizer *rz, uint32_t s, int n, uint8_t *dst,
                 int dpitch)
{
    // win points at the macroblock's origin inside a window with 3 samples of margin.
    for (int j = 0; j < n; ++j) {
        // Positions are 16.16 fixed point and start half a sample before the origin. For j = 0, q
        // is -32768, so iy is -1 and f is 128, which blends rows -1 and 0 equally. This is why win
        // must have readable samples above and to the left of it.
        const int32_t q = (int32_t)(j * s) - 32768;
        const int iy = q >> 16;
        const int f = (q & 0xffff) >> 8;
        for (int i = 0; i < n; ++i) {
            const int32_t p = (int32_t)(i * s) - 32768;
            const int ix = p >> 16;
            // Keeps the top six fraction bits as the phase, 0 to 63. The arithmetic shift and the
            // mask also work for the negative first position: -32768 gives ix = -1 and phase 32.
            const int ph = (p >> 10) & 63;
            const uint8_t *c = rz->cubic_coeffs[ph];
            int H[2];
            for (int t = 0; t < 2; ++t) {
                // The four horizontal taps cover columns ix - 1 to ix + 2, so the first output
                // reaches two samples left of the origin.
                const uint8_t *row = win + (iy + t) * pitch + ix - 1;
                H[t] = c[0] * row[0] + c[1] * row[1] + c[2] * row[2] + c[3] * row[3];
            }
            // Vertical filtering is a plain two-row blend with weights summing to 256. The shift
            // by 14 removes those 8 bits and 6 bits of horizontal gain in a single rounding, so H
            // must stay unrounded until here.
            dst[j * dpitch + i] = clip255((H[0] * (256 - f) + H[1] * f + 8192) >> 14);
        }
    }
}

void octave_plane(const uint8_t *win, int pitch, const vek_h264_resizer *rz, uint32_t ratio, uint32_t xq,
                  uint32_t yq, int n, uint8_t *dst, int dpitch, uint8_t *cache)
{
    // win points at window sample (0, 0), which stands for the origin minus (3, 3).
    const uint32_t step = 2 * ratio;
    // Column offsets and phases are the same for every row, so they are worked out once. The
    // arrays hold 16 entries, which limits n to 16.
    int u[16], ph[16];
    for (int i = 0; i < n; ++i) {
        const uint32_t P = xq + (uint32_t)i * step;
        // Only the distance from the first sample's integer position counts, because win is
        // already placed there; the fraction of xq still carries into the sum. Starting at 5.75
        // with a step of 2.5, the second position is 8.25, giving u = 3 and phase 16.
        u[i] = (int)((P >> 20) - (xq >> 20));
        ph[i] = (P >> 14) & 63;
    }
    // Counts the window rows already filtered horizontally into cache. It only grows, which works
    // because v never decreases from one output row to the next, so overlapping 8-row spans reuse
    // earlier rows.
    int filtered = 0;
    for (int j = 0; j < n; ++j) {
        const uint32_t Q = yq + (uint32_t)j * step;
        const int v = (int)((Q >> 20) - (yq >> 20));
        const int psi = (Q >> 14) & 63;
        while (filtered <= v + 7) {
            const uint8_t *row = win + filtered * pitch;
            for (int i = 0; i < n; ++i) {
                const int8_t *a = rz->octave_coeffs[ph[i]];
                int sum = 0;
                for (int k = 0; k < 8; ++k)
                    sum += a[k] * row[u[i] + k];
                // The horizontal pass is rounded and clipped to 8 bits before the vertical pass
                // reads it, so swapping the passes or keeping more precision would change the
                // output. Cache rows are 16 apart even when n is 8.
                cache[filtered * 16 + i] = clip255((sum + 64) >> 7);
            }
            ++filtered;
        }
        const int8_t *a = rz->octave_coeffs[psi];
        for (int i = 0; i < n; ++i) {
            int sum = 0;
            // Taps cover window rows v to v + 7. As the window begins three samples before the
            // origin, a sample at the origin is filtered from offsets -3 to +4.
            for (int k = 0; k < 8; ++k)
                sum += a[k] * cache[(v + k) * 16 + i];
            dst[j * dpitch + i] = clip255((sum + 64) >> 7);
        }
    }
}

} // namespace

// The instruction-set builds of the two resamplers: both run the one plain
// implementation, so every build gives the same samples.
void resize_mb_cubic_sse2(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                          uint8_t *dst_chroma, const vek_h264_resizer *rz, int32_t stride, uint32_t step)
{
    // Chroma uses the same step as luma: its planes are half size, but so is its output, 8 samples
    // instead of 16. Cb and Cr share one destination with pitch 16, with Cr starting at column 8.
    cubic_plane(y, stride, rz, step, 16, dst_luma, 16);
    cubic_plane(cb, stride / 2, rz, step, 8, dst_chroma, 16);
    cubic_plane(cr, stride / 2, rz, step, 8, dst_chroma + 8, 16);
}

void resize_mb_cubic_ssse3(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                           uint8_t *dst_chroma, const vek_h264_resizer *rz, int32_t stride, uint32_t step)
{
    resize_mb_cubic_sse2(y, cb, cr, dst_luma, dst_chroma, rz, stride, step);
}

void resize_mb_octave_sse2(int32_t window, const vek_h264_resizer *rz, const uint8_t *y, const uint8_t *cb,
                           const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t stride,
                           uint32_t ratio, uint32_t xq, uint32_t yq, uint8_t *cache)
{
    (void)window;
    // The three calls may share one cache because octave_plane starts its row count at zero each
    // time and refills what it reads. Chroma takes xq and yq unchanged, as only their fraction and
    // the relative distances enter the result.
    octave_plane(y, stride, rz, ratio, xq, yq, 16, dst_luma, 16, cache);
    octave_plane(cb, stride / 2, rz, ratio, xq, yq, 8, dst_chroma, 16, cache);
    octave_plane(cr, stride / 2, rz, ratio, xq, yq, 8, dst_chroma + 8, 16, cache);
}

void resize_mb_octave_ssse3(int32_t window, const vek_h264_resizer *rz, const uint8_t *y, const uint8_t *cb,
                            const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t stride,
                            uint32_t ratio, uint32_t xq, uint32_t yq, uint8_t *cache)
{
    resize_mb_octave_sse2(window, rz, y, cb, cr, dst_luma, dst_chroma, stride, ratio, xq, yq, cache);
}

void vek_h264_load_mb(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                      uint8_t *dst_chroma, int32_t stride)
{
    const int cp = stride / 2;
    for (int r = 0; r < 16; ++r)
        std::memcpy(dst_luma + 16 * r, y + r * stride, 16);
    for (int r = 0; r < 8; ++r) {
        std::memcpy(dst_chroma + 16 * r, cb + r * cp, 8);
        std::memcpy(dst_chroma + 16 * r + 8, cr + r * cp, 8);
    }
}

void vek_h264_load_mb_with_padding(vek_h264_load_scratch *sc, const uint8_t *luma, const uint8_t *cb,
                                   const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width,
                                   int32_t height, int32_t x, int32_t y)
{
    fetch_area(sc, luma, cb, cr, width, height, x, y, 16);
    vek_h264_load_mb(sc->luma, sc->cb, sc->cr, dst_luma, dst_chroma, 16);
}

void vek_h264_scale_mb_h(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                         uint8_t *dst_chroma, int32_t stride)
{
    halve(y, stride, dst_luma, 16, 16);
    halve(cb, stride / 2, dst_chroma, 16, 8);
    halve(cr, stride / 2, dst_chroma + 8, 16, 8);
}

void vek_h264_scale_pad_mb_h(vek_h264_load_scratch *sc, const uint8_t *luma, const uint8_t *cb, const uint8_t *cr,
                             uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width, int32_t height, int32_t x,
                             int32_t y)
{
    fetch_area(sc, luma, cb, cr, width, height, x, y, 32);
    vek_h264_scale_mb_h(sc->luma, sc->cb, sc->cr, dst_luma, dst_chroma, 32);
}

void vek_h264_scale_mb_q(vek_h264_load_scratch *sc, const uint8_t *y, const uint8_t *cb, const uint8_t *cr,
                         uint8_t *dst_luma, uint8_t *dst_chroma, int32_t stride)
{
    // Two 2:1 rounds; the 32x32 and 16x16 intermediates live in the scratch's row cache.
    uint8_t *mid = sc->cache, *midc = sc->cache + 32 * 32;
    const int cp = stride / 2;
    // The intermediates sit in cache rather than in the plane buffers because
    // vek_h264_scale_pad_mb_q passes those buffers as the source. They take 1024 + 256 bytes of
    // it.
    halve(y, stride, mid, 32, 32);
    halve(mid, 32, dst_luma, 16, 16);
    halve(cb, cp, midc, 16, 16);
    halve(midc, 16, dst_chroma, 16, 8);
    // Reuses the Cb intermediate, so the second Cb round must be finished before this call.
    halve(cr, cp, midc, 16, 16);
    halve(midc, 16, dst_chroma + 8, 16, 8);
}

void vek_h264_scale_pad_mb_q(vek_h264_load_scratch *sc, const uint8_t *luma, const uint8_t *cb, const uint8_t *cr,
                             uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width, int32_t height, int32_t x,
                             int32_t y)
{
    fetch_area(sc, luma, cb, cr, width, height, x, y, 64);
    vek_h264_scale_mb_q(sc, sc->luma, sc->cb, sc->cr, dst_luma, dst_chroma, 64);
}

void vek_h264_pad_mb(vek_h264_load_scratch *sc, int32_t window, const uint8_t *luma, const uint8_t *cb,
                     const uint8_t *cr, int32_t width, int32_t height, int32_t x, int32_t y)
{
    const int cw = width / 2, ch = height / 2;
    // Holding is decided on luma coordinates and applied to chroma too. At x = 4 nothing is held,
    // yet the chroma origin is 2 and its window starts at -1; there the clamp in fetch_clamped
    // fills the missing column.
    const bool left = x < 3, top = y < 3; // chroma follows the luma window's edge amounts
    fetch_clamped(luma, width, height, x, y, window, left, top, sc->luma);
    fetch_clamped(cb, cw, ch, x >> 1, y >> 1, window / 2, left, top, sc->cb);
    fetch_clamped(cr, cw, ch, x >> 1, y >> 1, window / 2, left, top, sc->cr);
}

void vek_h264_load_resized_mb(const vek_h264_resizer *rz, const vek_h264_cpuinfo *cpu, vek_h264_load_scratch *sc,
                              const uint8_t *luma, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                              uint8_t *dst_chroma, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t xq,
                              uint32_t yq)
{
    // A null cpu is accepted and selects the SSE2 entry points.
    const bool ssse3 = cpu && cpu->ssse3;
    const uint32_t ratio = rz->ratio;
    const int cw = width / 2, ch = height / 2;
    const int cx = x >> 1, cy = y >> 1;

    // These are the exact ratios 1, 2 and 4, whose source areas are 16, 32 and 64 samples wide. A
    // ratio even one unit off goes to the resamplers below.
    if (ratio == (1u << 19) || ratio == (1u << 20) || ratio == (1u << 21)) {
        const int n = ratio == (1u << 19) ? 16 : ratio == (1u << 20) ? 32 : 64;
        const bool inside = x + n <= width && y + n <= height && x >= 0 && y >= 0;
        const uint8_t *yl = luma + (int64_t)y * width + x;
        const uint8_t *ub = cb + (int64_t)cy * cw + cx;
        const uint8_t *vr = cr + (int64_t)cy * cw + cx;
        if (n == 16) {
            if (inside)
                vek_h264_load_mb(yl, ub, vr, dst_luma, dst_chroma, width);
            else
                vek_h264_load_mb_with_padding(sc, luma, cb, cr, dst_luma, dst_chroma, width, height, x, y);
        } else if (n == 32) {
            if (inside)
                vek_h264_scale_mb_h(yl, ub, vr, dst_luma, dst_chroma, width);
            else
                vek_h264_scale_pad_mb_h(sc, luma, cb, cr, dst_luma, dst_chroma, width, height, x, y);
        } else {
            if (inside)
                vek_h264_scale_mb_q(sc, yl, ub, vr, dst_luma, dst_chroma, width);
            else
                vek_h264_scale_pad_mb_q(sc, luma, cb, cr, dst_luma, dst_chroma, width, height, x, y);
        }
        return;
    }

    const int W = vek_h264_window_size(ratio);
    const int Wc = W / 2;
    // The chroma margin is tested separately because three chroma samples equal six luma samples.
    // At x = 4 the luma window fits, but cx = 2 does not, so the padded window is used for all
    // three planes.
    const bool inside = x >= 3 && y >= 3 && x - 3 + W <= width && y - 3 + W <= height && cx >= 3 && cy >= 3 &&
                        cx - 3 + Wc <= cw && cy - 3 + Wc <= ch;
    const uint8_t *wl, *wb, *wr;
    int lp;
    if (inside) {
        wl = luma + (int64_t)(y - 3) * width + x - 3;
        wb = cb + (int64_t)(cy - 3) * cw + cx - 3;
        wr = cr + (int64_t)(cy - 3) * cw + cx - 3;
        lp = width;
    } else {
        vek_h264_pad_mb(sc, W, luma, cb, cr, width, height, x, y);
        wl = sc->luma;
        wb = sc->cb;
        wr = sc->cr;
        // The padded window is packed, so its pitch is the window side; the halved value below
        // matches the chroma layout that vek_h264_pad_mb writes.
        lp = W;
    }
    const int cp = lp / 2;
    if (W == 32) {
        auto fn = ssse3 ? resize_mb_cubic_ssse3 : resize_mb_cubic_sse2;
        // The 4-tap kernel expects pointers at the macroblock origin, hence the 3 rows and 3
        // columns added back. The shift turns the 13.19 ratio into the 16.16 step; xq and yq are
        // not used on this path.
        fn(wl + 3 * lp + 3, wb + 3 * cp + 3, wr + 3 * cp + 3, dst_luma, dst_chroma, rz, lp, ratio >> 3);
    } else {
        auto fn = ssse3 ? resize_mb_octave_ssse3 : resize_mb_octave_sse2;
        fn(W, rz, wl, wb, wr, dst_luma, dst_chroma, lp, ratio, xq, yq, sc->cache);
    }
}
