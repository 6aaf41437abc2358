// The deblocking filter written once: tables, edge-parameter building, the luma and
// chroma kernels over a geometry (fixed picture sizes or a size given at run time) and
// the border refresh. Each build's source file includes it and instantiates it.
//
// Everything here has internal linkage on purpose: the builds are compiled with different
// instruction-set flags, and a shared (weak) instantiation could let the linker hand one
// build's code to the other, running SSSE3 instructions on an SSE2-only processor.
//
// Lane layout: an edge is filtered as 16 independent lines held side by side
// (com_deblock_lines.h). Vertical edges run on a transposed copy of the macroblock, its
// left neighbour's last columns included, so that both directions share the row
// arithmetic; chroma puts 8 lines of U and 8 of V side by side, since both planes share
// the macroblock's decisions.
#pragma once

#include <alloca.h>

#include <cstddef>
#include <cstdint>
#include <cstring>


#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_lines.h"

namespace {

// Alpha' and beta' of Table 8-16, indexed by indexA + 12 (indexB + 12) for indices
// -12..63 with the clipping to 0..51 built in; entries 76..95 are padding.
constexpr uint8_t alpha_tab[96] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,                 // -12..-1
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, // 0..15
    4,   4,   5,   6,   7,   8,   9,   10,  12,  13,  15,  17,  20,  22,  25,  28, // 16..31
    32,  36,  40,  45,  50,  56,  63,  71,  80,  90,  101, 113, 127, 144, 162, 182, // 32..47
    203, 226, 255, 255,                                                        // 48..51
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,                // 52..63
};
constexpr uint8_t beta_tab[96] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,                             // -12..-1
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,             // 0..15
    2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  6,  6,  7,  7,  8,  8,             // 16..31
    9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16,            // 32..47
    17, 17, 18, 18,                                                            // 48..51
    18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18,                            // 52..63
};

// tC0 of Table 8-17 for bS 1, 2, 3 at indexA 0..51.
constexpr uint8_t tc0_std[52][3] = {
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 1},
    {0, 0, 1},   {0, 0, 1},   {0, 0, 1},    {0, 1, 1},    {0, 1, 1},    {1, 1, 1},
    {1, 1, 1},   {1, 1, 1},   {1, 1, 1},    {1, 1, 2},    {1, 1, 2},    {1, 1, 2},
    {1, 1, 2},   {1, 2, 3},   {1, 2, 3},    {2, 2, 3},    {2, 2, 4},    {2, 3, 4},
    {2, 3, 4},   {3, 3, 5},   {3, 4, 6},    {3, 4, 6},    {4, 5, 7},    {4, 5, 8},
    {4, 6, 9},   {5, 7, 10},  {6, 8, 11},   {6, 8, 13},   {7, 10, 14},  {8, 11, 16},
    {9, 12, 18}, {10, 13, 20}, {11, 15, 23}, {13, 17, 25},
};

// tc0_tab: row indexA + 12 (indexA -12..63, clipped to 0..51), column bS - 1, each value
// in both 16-bit halves of the word so that one word fills two 16-bit lanes.
struct tc0_table {
    uint32_t v[76][3];
};
constexpr tc0_table make_tc0_tab()
{
    tc0_table t{};
    for (int row = 0; row < 76; ++row) {
        int index = row - 12;
        index = index < 0 ? 0 : index > 51 ? 51 : index;
        for (int bs = 0; bs < 3; ++bs)
            t.v[row][bs] = tc0_std[index][bs] * 65537u;
    }
    return t;
}
constexpr tc0_table tc0_tab = make_tc0_tab();

// QPc of Table 8-15 for each luma QP (chroma_qp_index_offset 0).
constexpr uint8_t qp_scale_chroma[52] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 30, 31, 32, 32, 33,
    34, 34, 35, 35, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39,
};

// Stands in for a left or top neighbour outside the picture.
constexpr vek_h264_mbinfo no_deblock = {};

// ---------------------------------------------------------------------------------------
// Edge parameters (boundary strengths of clause 8.7.2.1 for P and I frame macroblocks).

inline bool mv_differ(const vek_h264_mv &a, const vek_h264_mv &b)
{
    return absdiff(a.mvx, b.mvx) >= 4 || absdiff(a.mvy, b.mvy) >= 4 || a.ref_id != b.ref_id;
}

inline void build_params(vek_h264_edge_params *out, const vek_h264_mbinfo *mbinfo,
                         const vek_h264_mv *mvs, int height_mbs, int width_mbs)
{
    const int count = height_mbs * width_mbs;
    for (int n = 0; n < count; ++n) {
        const vek_h264_mbinfo &m = mbinfo[n];
        vek_h264_edge_params &p = out[n];
        if (m.deblock_type == 3) {
            // Skipped between skipped neighbours with near-equal motion: bS 0 everywhere.
            p.filter_mask = 0;
            continue;
        }
        const bool has_left = m.flags & VEK_H264_MBINFO_LEFT;
        const bool has_top = m.flags & VEK_H264_MBINFO_TOP;
        const vek_h264_mbinfo &l = has_left ? mbinfo[n - 1] : no_deblock;
        const vek_h264_mbinfo &t = has_top ? mbinfo[n - width_mbs] : no_deblock;
        const vek_h264_mv *c = mvs + 16 * n;
        // Where a neighbour is intra or missing, comparing against our own motion finds
        // nothing that survives the intra and picture-edge rules below.
        const vek_h264_mv *ml = has_left && !(l.flags & VEK_H264_MBINFO_INTRA) ? c - 16 : c;
        const vek_h264_mv *mt =
            has_top && !(t.flags & VEK_H264_MBINFO_INTRA) ? c - 16 * width_mbs : c;

        uint32_t vert, horz;
        if (m.flags & VEK_H264_MBINFO_INTRA) {
            vert = has_left ? 0xFFFF : 0xEEEE;
            horz = has_top ? 0xFFFF : 0xFFF0;
            p.intra_vert = static_cast<uint16_t>(vert);
            p.intra_horz = static_cast<uint16_t>(horz);
            p.coef_vert = 0;
            p.coef_horz = 0;
        } else {
            const uint32_t b = m.coded_blocks, bl = l.coded_blocks, bt = t.coded_blocks;
            uint32_t coef_vert = (((b << 1) & 0xEEEE) | b | ((bl >> 3) & 0x1111)) & 0xFFFF;
            uint32_t coef_horz = (b | (b << 4) | (bt >> 12)) & 0xFFFF;
            vert = coef_vert;
            horz = coef_horz;

            const int lmode = has_left ? l.mode : 0;
            const int tmode = has_top ? t.mode : 0;
            if (m.mode <= 0 && lmode <= 0 && tmode <= 0) {
                // One vector per macroblock: one comparison per macroblock edge.
                if (mv_differ(c[0], mt[0]))
                    horz |= 0x000F;
                if (mv_differ(c[0], ml[0]))
                    vert |= 0x1111;
            } else if (m.mode < 3 && lmode < 3 && tmode < 3) {
                // Motion uniform within each 8x8 quadrant: two segments per comparison.
                if (mv_differ(c[0], ml[3]))
                    vert |= 0x0011;
                if (mv_differ(c[8], ml[11]))
                    vert |= 0x1100;
                if (mv_differ(c[2], c[1]))
                    vert |= 0x0044;
                if (mv_differ(c[10], c[9]))
                    vert |= 0x4400;
                if (mv_differ(c[0], mt[12]))
                    horz |= 0x0003;
                if (mv_differ(c[2], mt[14]))
                    horz |= 0x000C;
                if (mv_differ(c[8], c[4]))
                    horz |= 0x0300;
                if (mv_differ(c[10], c[6]))
                    horz |= 0x0C00;
            } else {
                for (int k = 0; k < 16; ++k) {
                    const int r = k >> 2, col = k & 3;
                    const vek_h264_mv &left = col == 0 ? ml[4 * r + 3] : c[k - 1];
                    const vek_h264_mv &above = r == 0 ? mt[12 + col] : c[k - 4];
                    if (mv_differ(c[k], left))
                        vert |= 1u << k;
                    if (mv_differ(c[k], above))
                        horz |= 1u << k;
                }
            }

            if (l.flags & VEK_H264_MBINFO_INTRA) {
                vert |= 0x1111;
                coef_vert &= 0xEEEE;
                p.intra_vert = 0x1111;
            } else {
                p.intra_vert = 0;
            }
            if (t.flags & VEK_H264_MBINFO_INTRA) {
                horz |= 0x000F;
                coef_horz &= 0xFFF0;
                p.intra_horz = 0x000F;
            } else {
                p.intra_horz = 0;
            }
            if (!has_left)
                vert &= ~0x1111u;
            if (!has_top)
                horz &= ~0x000Fu;
            p.coef_vert = static_cast<uint16_t>(coef_vert);
            p.coef_horz = static_cast<uint16_t>(coef_horz);
        }
        p.filter_mask = vert | (horz << 16);
        p.alpha_offset = m.filter_offset_a;
        p.beta_offset = m.filter_offset_b;
        const int qp = m.qp;
        p.qp = static_cast<uint8_t>(qp);
        p.qp_left = static_cast<uint8_t>((qp + l.qp + 1) >> 1);
        p.qp_top = static_cast<uint8_t>((qp + t.qp + 1) >> 1);
        const int qpc = qp_scale_chroma[qp];
        p.qpc = static_cast<uint8_t>(qpc);
        p.qpc_left = static_cast<uint8_t>((qpc + qp_scale_chroma[l.qp] + 1) >> 1);
        p.qpc_top = static_cast<uint8_t>((qpc + qp_scale_chroma[t.qp] + 1) >> 1);
    }
}

// ---------------------------------------------------------------------------------------
// Geometry: fixed picture sizes have everything as constants, the generic kernel takes
// the size at run time.

template <int W, int H>
struct fixed_geometry {
    static constexpr int width_mbs() { return W; }
    static constexpr int height_mbs() { return H; }
    static constexpr ptrdiff_t luma_pitch() { return 16 * W + 64; }
    static constexpr ptrdiff_t chroma_pitch() { return 8 * W + 32; }
    static constexpr ptrdiff_t chroma_plane() { return (8 * H + 32) * chroma_pitch(); }
};

struct runtime_geometry {
    int w, h;
    int width_mbs() const { return w; }
    int height_mbs() const { return h; }
    ptrdiff_t luma_pitch() const { return 16 * w + 64; }
    ptrdiff_t chroma_pitch() const { return 8 * w + 32; }
    ptrdiff_t chroma_plane() const { return ptrdiff_t(8 * h + 32) * chroma_pitch(); }
};

// The four bits of one vertical edge e (bits e, 4+e, 8+e, 12+e) as segment bits 0..3.
inline unsigned vertical_segments(unsigned field, int e)
{
    field >>= e;
    return (field & 1) | ((field >> 3) & 2) | ((field >> 6) & 4) | ((field >> 9) & 8);
}

// Segment description of one edge: which of its four segments are filtered and how.
struct edge_segments {
    unsigned mask;   // segment s filtered
    unsigned coef;   // segment s has bS 2
    unsigned intra;  // segment s has bS 3 (bS 4 on the whole edge for a macroblock edge)
    bool mb_edge;
    int qp;
};

// tC0 of each segment (-1: not filtered). bS = 3 for an intra bit, else 2 for a coef bit,
// else 1.
inline void segment_tc0(const edge_segments &s, int index_a, int16_t tc0[4])
{
    for (int seg = 0; seg < 4; ++seg) {
        tc0[seg] = -1;
        if (s.mask >> seg & 1) {
            const int bs = (s.intra >> seg & 1) ? 3 : (s.coef >> seg & 1) ? 2 : 1;
            tc0[seg] = static_cast<int16_t>(tc0_tab.v[index_a][bs - 1] & 0xFFFF);
        }
    }
}

// One luma edge of 16 lines, four lines per segment.
template <class Lines>
void filter_luma_edge(uint8_t *q0p, ptrdiff_t pitch, const edge_segments &s,
                      const vek_h264_edge_params &prm)
{
    const int index_a = s.qp + prm.alpha_offset + 12;
    const int alpha = alpha_tab[index_a];
    const int beta = beta_tab[s.qp + prm.beta_offset + 12];
    if (alpha == 0 || beta == 0)
        return; // no line can pass |p0 - q0| < alpha
    if (s.mb_edge && (s.intra & 1)) {
        Lines::luma_strong16(q0p, pitch, alpha, beta);
        return;
    }
    int16_t seg[4], tc0[16];
    segment_tc0(s, index_a, seg);
    for (int i = 0; i < 16; ++i)
        tc0[i] = seg[i >> 2];
    Lines::luma_normal16(q0p, pitch, alpha, beta, tc0);
}

// One chroma edge: 8 lines of U in lanes 0..7 and of V in lanes 8..15, two lines per
// segment.
template <class Lines>
void filter_chroma_edge(uint8_t *q0p, ptrdiff_t pitch, const edge_segments &s,
                        const vek_h264_edge_params &prm)
{
    const int index_a = s.qp + prm.alpha_offset + 12;
    const int alpha = alpha_tab[index_a];
    const int beta = beta_tab[s.qp + prm.beta_offset + 12];
    if (alpha == 0 || beta == 0)
        return;
    if (s.mb_edge && (s.intra & 1)) {
        Lines::chroma_strong16(q0p, pitch, alpha, beta);
        return;
    }
    int16_t seg[4], tc0[16];
    segment_tc0(s, index_a, seg);
    for (int i = 0; i < 16; ++i)
        tc0[i] = seg[(i & 7) >> 1];
    Lines::chroma_normal16(q0p, pitch, alpha, beta, tc0);
}

// ---------------------------------------------------------------------------------------
// Border refresh: every border sample takes the value of the nearest visible sample.

inline void refresh_border(uint8_t *origin, ptrdiff_t pitch, int width, int height, int border)
{
    for (int row = 0; row < height; ++row) {
        uint8_t *line = origin + row * pitch;
        std::memset(line - border, line[0], border);
        std::memset(line + width, line[width - 1], border);
    }
    const uint8_t *first = origin - border;
    const uint8_t *last = origin + (height - 1) * pitch - border;
    const size_t row_bytes = static_cast<size_t>(width + 2 * border);
    for (int k = 1; k <= border; ++k) {
        std::memcpy(origin - k * pitch - border, first, row_bytes);
        std::memcpy(origin + (height - 1 + k) * pitch - border, last, row_bytes);
    }
}

// ---------------------------------------------------------------------------------------
// Kernels, over a geometry and a form of the line filters.

template <class Lines, class G>
void luma_kernel(const vek_h264_edge_params *params, uint8_t *y, const G &g)
{
    const ptrdiff_t pitch = g.luma_pitch();
    const int wmb = g.width_mbs(), hmb = g.height_mbs();
    // Transposed macroblock: rows 0..3 are columns -4..-1 (the left neighbour), rows
    // 4..19 the macroblock's columns; each row holds the 16 picture rows.
    alignas(16) uint8_t t[20 * 16];
    for (int my = 0; my < hmb; ++my) {
        for (int mx = 0; mx < wmb; ++mx, ++params) {
            const vek_h264_edge_params &prm = *params;
            if (prm.filter_mask == 0)
                continue;
            uint8_t *mb = y + my * 16 * pitch + mx * 16;

            unsigned vmask = prm.filter_mask & 0xFFFF;
            if (mx == 0)
                vmask &= ~0x1111u; // picture edge
            if (vmask) {
                Lines::transpose16(mb, mb + 8 * pitch, pitch, t + 64, t + 64 + 128, 16);
                if (mx > 0)
                    for (int r = 0; r < 16; ++r)
                        for (int c = -4; c < 0; ++c)
                            t[(c + 4) * 16 + r] = mb[r * pitch + c];
                for (int e = 0; e < 4; ++e) {
                    edge_segments s;
                    s.mask = vertical_segments(vmask, e);
                    if (!s.mask)
                        continue;
                    s.coef = vertical_segments(prm.coef_vert, e);
                    s.intra = vertical_segments(prm.intra_vert, e);
                    s.mb_edge = e == 0;
                    s.qp = e == 0 ? prm.qp_left : prm.qp;
                    filter_luma_edge<Lines>(t + (4 + 4 * e) * 16, 16, s, prm);
                }
                Lines::transpose16(t + 64, t + 64 + 128, 16, mb, mb + 8 * pitch, pitch);
                // Column -4 (p3 of the left edge) never changes.
                if (vmask & 0x1111)
                    for (int r = 0; r < 16; ++r)
                        for (int c = -3; c < 0; ++c)
                            mb[r * pitch + c] = t[(c + 4) * 16 + r];
            }

            unsigned hmask = prm.filter_mask >> 16;
            if (my == 0)
                hmask &= ~0x000Fu; // picture edge
            for (int e = 0; e < 4 && hmask; ++e) {
                edge_segments s;
                s.mask = (hmask >> (4 * e)) & 0xF;
                if (!s.mask)
                    continue;
                s.coef = (prm.coef_horz >> (4 * e)) & 0xF;
                s.intra = (prm.intra_horz >> (4 * e)) & 0xF;
                s.mb_edge = e == 0;
                s.qp = e == 0 ? prm.qp_top : prm.qp;
                filter_luma_edge<Lines>(mb + 4 * e * pitch, pitch, s, prm);
            }
        }
    }
    refresh_border(y, pitch, 16 * wmb, 16 * hmb, 32);
}

template <class Lines, class G>
void chroma_kernel(const vek_h264_edge_params *params, uint8_t *u, const G &g)
{
    const ptrdiff_t pitch = g.chroma_pitch();
    const ptrdiff_t to_v = g.chroma_plane();
    const int wmb = g.width_mbs(), hmb = g.height_mbs();
    // Sixteen lines of 16 lanes (8 U then 8 V): for the vertical edges columns -8..7
    // transposed, for the horizontal ones rows -2..7 in lines 0..9.
    alignas(16) uint8_t t[16 * 16];
    for (int my = 0; my < hmb; ++my) {
        for (int mx = 0; mx < wmb; ++mx, ++params) {
            const vek_h264_edge_params &prm = *params;
            if (prm.filter_mask == 0)
                continue;
            uint8_t *mbu = u + my * 8 * pitch + mx * 8;
            uint8_t *mbv = mbu + to_v;

            unsigned vmask = prm.filter_mask & 0x5555; // luma edges 0 and 2 only
            if (mx == 0)
                vmask &= ~0x1111u;
            if (vmask) {
                // Columns -8..-3 ride along unchanged (in the first column they are border).
                Lines::transpose16(mbu - 8, mbv - 8, pitch, t, t + 128, 16);
                for (int e = 0; e <= 2; e += 2) {
                    edge_segments s;
                    s.mask = vertical_segments(vmask, e);
                    if (!s.mask)
                        continue;
                    s.coef = vertical_segments(prm.coef_vert, e);
                    s.intra = vertical_segments(prm.intra_vert, e);
                    s.mb_edge = e == 0;
                    s.qp = e == 0 ? prm.qpc_left : prm.qpc;
                    filter_chroma_edge<Lines>(t + (8 + 2 * e) * 16, 16, s, prm);
                }
                Lines::transpose16(t, t + 128, 16, mbu - 8, mbv - 8, pitch);
            }

            unsigned hmask = (prm.filter_mask >> 16) & 0x0F0F; // luma rows 0 and 2 only
            if (my == 0)
                hmask &= ~0x000Fu;
            if (hmask) {
                const int first_row = my == 0 ? 0 : -2;
                for (int r = first_row; r < 8; ++r) {
                    std::memcpy(t + (r + 2) * 16, mbu + r * pitch, 8);
                    std::memcpy(t + (r + 2) * 16 + 8, mbv + r * pitch, 8);
                }
                for (int e = 0; e <= 2; e += 2) {
                    edge_segments s;
                    s.mask = (hmask >> (4 * e)) & 0xF;
                    if (!s.mask)
                        continue;
                    s.coef = (prm.coef_horz >> (4 * e)) & 0xF;
                    s.intra = (prm.intra_horz >> (4 * e)) & 0xF;
                    s.mb_edge = e == 0;
                    s.qp = e == 0 ? prm.qpc_top : prm.qpc;
                    filter_chroma_edge<Lines>(t + (2 + 2 * e) * 16, 16, s, prm);
                }
                const int back_row = my == 0 ? 0 : -1;
                for (int r = back_row; r < 8; ++r) {
                    std::memcpy(mbu + r * pitch, t + (r + 2) * 16, 8);
                    std::memcpy(mbv + r * pitch, t + (r + 2) * 16 + 8, 8);
                }
            }
        }
    }
    refresh_border(u, pitch, 8 * wmb, 8 * hmb, 16);
    refresh_border(u + to_v, pitch, 8 * wmb, 8 * hmb, 16);
}

// One build's kernels as the frame driver dispatches to them: the fixed-size pairs of
// the CIF, VGA, 720p and 1080p classes, and the generic pair for every other class.
struct driver_kernels {
    void (*luma[4])(const vek_h264_edge_params *, uint8_t *);
    void (*chroma[4])(const vek_h264_edge_params *, uint8_t *);
    void (*luma_any)(const vek_h264_edge_params *, uint8_t *, int32_t, int32_t);
    void (*chroma_any)(const vek_h264_edge_params *, uint8_t *, int32_t, int32_t);
};

// The frame driver: records of every macroblock into `params`, then luma before chroma.
template <class K>
void run_driver(const K &k, const vek_h264_framebuf *framebuf, const vek_h264_mbinfo *mbinfo,
                const vek_h264_mv *mvs, int32_t height_mbs, int32_t width_mbs,
                int32_t resolution_class, vek_h264_edge_params *params)
{
    if (height_mbs <= 0 || width_mbs <= 0)
        return; // no macroblocks, no records, nothing to filter or refresh
    build_params(params, mbinfo, mvs, height_mbs, width_mbs);
    int fixed;
    switch (resolution_class) {
    case VEK_H264_RES_CIF:
        fixed = 0;
        break;
    case VEK_H264_RES_VGA:
        fixed = 1;
        break;
    case VEK_H264_RES_720P:
        fixed = 2;
        break;
    case VEK_H264_RES_1080P:
        fixed = 3;
        break;
    default:
        k.luma_any(params, framebuf->y, width_mbs, height_mbs);
        k.chroma_any(params, framebuf->u, width_mbs, height_mbs);
        return;
    }
    k.luma[fixed](params, framebuf->y);
    k.chroma[fixed](params, framebuf->u);
}

// The same with the records in automatic storage for this call only (about 160 KB at
// 1920x1088), for callers that keep no record array of their own.
template <class K>
void run_driver_on_stack(const K &k, const vek_h264_framebuf *framebuf,
                         const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                         int32_t height_mbs, int32_t width_mbs, int32_t resolution_class)
{
    if (height_mbs <= 0 || width_mbs <= 0)
        return;
    const size_t count = static_cast<size_t>(height_mbs) * static_cast<size_t>(width_mbs);
    auto *params =
        static_cast<vek_h264_edge_params *>(alloca(count * sizeof(vek_h264_edge_params)));
    run_driver(k, framebuf, mbinfo, mvs, height_mbs, width_mbs, resolution_class, params);
}

} // namespace
