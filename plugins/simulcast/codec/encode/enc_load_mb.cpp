#include "plugins/simulcast/codec/encode/enc_load_mb.h"

#include <cstring>

int32_t vek_h264_window_size(uint32_t ratio)
{
    return (int32_t)(((ratio >> 15) + 38) & ~31u);
}

namespace {

inline uint8_t clip255(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}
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

// Window of n x n samples whose (3, 3) is (x, y); coordinates clamped to the plane.
void fetch_clamped(const uint8_t *plane, int w, int h, int x, int y, int n, uint8_t *dst)
{
    for (int r = 0; r < n; ++r) {
        int sy = y - 3 + r;
        sy = sy < 0 ? 0 : sy >= h ? h - 1 : sy;
        const uint8_t *s = plane + (int64_t)sy * w;
        uint8_t *d = dst + r * n;
        for (int c = 0; c < n; ++c) {
            int sx = x - 3 + c;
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
            dst[j * dpitch + i] = (uint8_t)avg(avg(p[0], p[pitch]), avg(p[1], p[pitch + 1]));
        }
}

void cubic_plane(const uint8_t *win, int pitch, const vek_h264_resizer *rz, uint32_t s, int n, uint8_t *dst,
                 int dpitch)
{
    // win points at the macroblock's origin inside a window with 3 samples of margin.
    for (int j = 0; j < n; ++j) {
        const int32_t q = (int32_t)(j * s) - 32768;
        const int iy = q >> 16;
        const int f = (q & 0xffff) >> 8;
        for (int i = 0; i < n; ++i) {
            const int32_t p = (int32_t)(i * s) - 32768;
            const int ix = p >> 16;
            const int ph = (p >> 10) & 63;
            const uint8_t *c = rz->cubic_coeffs[ph];
            int H[2];
            for (int t = 0; t < 2; ++t) {
                const uint8_t *row = win + (iy + t) * pitch + ix - 1;
                H[t] = c[0] * row[0] + c[1] * row[1] + c[2] * row[2] + c[3] * row[3];
            }
            dst[j * dpitch + i] = clip255((H[0] * (256 - f) + H[1] * f + 8192) >> 14);
        }
    }
}

void octave_plane(const uint8_t *win, int pitch, const vek_h264_resizer *rz, uint32_t ratio, uint32_t xq,
                  uint32_t yq, int n, uint8_t *dst, int dpitch, uint8_t *cache)
{
    // win points at window sample (0, 0), which stands for the origin minus (3, 3).
    const uint32_t step = 2 * ratio;
    int u[16], ph[16];
    for (int i = 0; i < n; ++i) {
        const uint32_t P = xq + (uint32_t)i * step;
        u[i] = (int)((P >> 20) - (xq >> 20));
        ph[i] = (P >> 14) & 63;
    }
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
                cache[filtered * 16 + i] = clip255((sum + 64) >> 7);
            }
            ++filtered;
        }
        const int8_t *a = rz->octave_coeffs[psi];
        for (int i = 0; i < n; ++i) {
            int sum = 0;
            for (int k = 0; k < 8; ++k)
                sum += a[k] * cache[(v + k) * 16 + i];
            dst[j * dpitch + i] = clip255((sum + 64) >> 7);
        }
    }
}

} // namespace

void vek_h264_load_resized_mb(const vek_h264_resizer *rz, const vek_h264_cpuinfo *cpu, vek_h264_load_scratch *sc,
                              const uint8_t *luma, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                              uint8_t *dst_chroma, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t xq,
                              uint32_t yq)
{
    (void)cpu;
    const uint32_t ratio = rz->ratio;
    const int cw = width / 2, ch = height / 2;
    const int cx = x >> 1, cy = y >> 1;

    if (ratio == (1u << 19) || ratio == (1u << 20) || ratio == (1u << 21)) {
        const int n = ratio == (1u << 19) ? 16 : ratio == (1u << 20) ? 32 : 64;
        const bool inside = x + n <= width && y + n <= height && x >= 0 && y >= 0;
        const uint8_t *yl, *ub, *vr;
        int lp, cp;
        if (inside) {
            yl = luma + (int64_t)y * width + x;
            ub = cb + (int64_t)cy * cw + cx;
            vr = cr + (int64_t)cy * cw + cx;
            lp = width;
            cp = cw;
        } else {
            fetch_fill(luma, width, height, x, y, n, sc->luma);
            fetch_fill(cb, cw, ch, cx, cy, n / 2, sc->cb);
            fetch_fill(cr, cw, ch, cx, cy, n / 2, sc->cr);
            yl = sc->luma;
            ub = sc->cb;
            vr = sc->cr;
            lp = n;
            cp = n / 2;
        }
        if (n == 16) {
            for (int r = 0; r < 16; ++r)
                std::memcpy(dst_luma + 16 * r, yl + r * lp, 16);
            for (int r = 0; r < 8; ++r) {
                std::memcpy(dst_chroma + 16 * r, ub + r * cp, 8);
                std::memcpy(dst_chroma + 16 * r + 8, vr + r * cp, 8);
            }
        } else if (n == 32) {
            halve(yl, lp, dst_luma, 16, 16);
            halve(ub, cp, dst_chroma, 16, 8);
            halve(vr, cp, dst_chroma + 8, 16, 8);
        } else {
            uint8_t mid[32 * 32], midc[16 * 16];
            halve(yl, lp, mid, 32, 32);
            halve(mid, 32, dst_luma, 16, 16);
            halve(ub, cp, midc, 16, 16);
            halve(midc, 16, dst_chroma, 16, 8);
            halve(vr, cp, midc, 16, 16);
            halve(midc, 16, dst_chroma + 8, 16, 8);
        }
        return;
    }

    const int W = vek_h264_window_size(ratio);
    const int Wc = W / 2;
    const bool inside = x >= 3 && y >= 3 && x - 3 + W <= width && y - 3 + W <= height && cx >= 3 && cy >= 3 &&
                        cx - 3 + Wc <= cw && cy - 3 + Wc <= ch;
    const uint8_t *wl, *wb, *wr;
    int lp, cp;
    if (inside) {
        wl = luma + (int64_t)(y - 3) * width + x - 3;
        wb = cb + (int64_t)(cy - 3) * cw + cx - 3;
        wr = cr + (int64_t)(cy - 3) * cw + cx - 3;
        lp = width;
        cp = cw;
    } else {
        fetch_clamped(luma, width, height, x, y, W, sc->luma);
        fetch_clamped(cb, cw, ch, cx, cy, Wc, sc->cb);
        fetch_clamped(cr, cw, ch, cx, cy, Wc, sc->cr);
        wl = sc->luma;
        wb = sc->cb;
        wr = sc->cr;
        lp = W;
        cp = Wc;
    }
    if (W == 32) {
        const uint32_t s = ratio >> 3;
        cubic_plane(wl + 3 * lp + 3, lp, rz, s, 16, dst_luma, 16);
        cubic_plane(wb + 3 * cp + 3, cp, rz, s, 8, dst_chroma, 16);
        cubic_plane(wr + 3 * cp + 3, cp, rz, s, 8, dst_chroma + 8, 16);
    } else {
        octave_plane(wl, lp, rz, ratio, xq, yq, 16, dst_luma, 16, sc->cache);
        octave_plane(wb, cp, rz, ratio, xq, yq, 8, dst_chroma, 16, sc->cache);
        octave_plane(wr, cp, rz, ratio, xq, yq, 8, dst_chroma + 8, 16, sc->cache);
    }
}
