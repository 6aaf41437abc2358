// Whole-picture check of the deblocking filter against a second, deliberately plain
// implementation of H.264 clause 8.7 written here from the standard's text: per-line
// boundary strengths from the macroblock and motion records (8.7.2.1), thresholds from
// Tables 8-15, 8-16 and 8-17 as printed (8.7.2.2), and the sample filters (8.7.2.3,
// 8.7.2.4), macroblock by macroblock in decoding order; then the border refresh.
// Pictures come from random records shaped like the encoder's (partition-uniform motion,
// skipped macroblocks, intra macroblocks, coded blocks, QPs and offsets).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"
#include "plugins/simulcast/tests/deblock_picture.h"

namespace {

// ---------------------------------------------------------------------------------------
// The reference.

// Table 8-16, indexA (indexB) 0..51.
const int kAlpha[52] = {0,  0,  0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,
                        0,  0,  4,  4,  5,  6,  7,  8,   9,   10,  12,  13,  15,  17,
                        20, 22, 25, 28, 32, 36, 40, 45,  50,  56,  63,  71,  80,  90,
                        101, 113, 127, 144, 162, 182, 203, 226, 255, 255};
// Entries 0..15 are zero and the comparisons are strict, so nothing passes there. At index 16 the
// value 2 lets neighbouring samples differ by at most 1.
const int kBeta[52] = {0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  2,  2,
                       2, 3, 3, 3, 3, 4, 4, 4, 6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
                       11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18};
// Table 8-17, tC0' for bS = 1, 2, 3.
const int kTc0[52][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},  {0, 0, 0},   {0, 0, 0},
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},  {0, 0, 0},   {0, 0, 0},
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1},  {0, 0, 1},   {0, 0, 1},
    {0, 1, 1}, {0, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},  {1, 1, 1},   {1, 1, 2},
    {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, {1, 2, 3}, {1, 2, 3},  {2, 2, 3},   {2, 2, 4},
    {2, 3, 4}, {2, 3, 4}, {3, 3, 5}, {3, 4, 6}, {3, 4, 6},  {4, 5, 7},   {4, 5, 8},
    {4, 6, 9}, {5, 7, 10}, {6, 8, 11}, {6, 8, 13}, {7, 10, 14}, {8, 11, 16}, {9, 12, 18},
    {10, 13, 20}, {11, 15, 23}, {13, 17, 25}};
// Table 8-15: QPc for qPI 30..51 (below 30, QPc = qPI).
const int kQpcHigh[22] = {29, 30, 31, 32, 32, 33, 34, 34, 35, 35, 36,
                          36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39};

// The bounds come first and the value last, unlike std::clamp: Clip3(0, 51, 60) is 51.
int Clip3(int x, int y, int z)
{
    return z < x ? x : z > y ? y : z;
}
int Clip1(int x)
{
    return Clip3(0, 255, x);
}
// Maps a luma QP to the chroma QP: 29 stays 29, 40 becomes kQpcHigh[10] = 36 and 51 becomes 39.
int QPc(int qpy)
{
    const int qpi = Clip3(0, 51, qpy); // chroma_qp_index_offset 0
    return qpi < 30 ? qpi : kQpcHigh[qpi - 30];
}

// Filters the given picture in place. It keeps references to the picture and both record arrays,
// so they must outlive the object.
class Reference {
public:
    Reference(deblock_picture &pic, const std::vector<vek_h264_mbinfo> &mbs,
              const std::vector<vek_h264_mv> &mvs)
        : pic_(pic), mbs_(mbs), mvs_(mvs), w_(pic.width_mbs), h_(pic.height_mbs)
    {
    }

    // Macroblocks go in raster order because each one filters samples that its left and upper
    // neighbours have already changed; another order gives other results. The borders come last,
    // since they repeat the filtered outermost samples.
    void run()
    {
        for (int mb = 0; mb < w_ * h_; ++mb)
            filter_macroblock(mb);
        refresh(pic_.view.y, pic_.luma_pitch, 16 * w_, 16 * h_, 32);
        refresh(pic_.view.u, pic_.chroma_pitch, 8 * w_, 8 * h_, 16);
        refresh(pic_.view.v, pic_.chroma_pitch, 8 * w_, 8 * h_, 16);
    }

private:
    // Decides by mode alone and ignores the INTRA flag. make_records sets the two together; if
    // they disagreed, this reference and the filter under test could part ways.
    bool intra(int mb) const { return mbs_[mb].mode >= 5; }

    // bS of the luma edge between luma samples p0 = (xp, yp) and q0 = (xq, yq), picture
    // coordinates (clause 8.7.2.1, frame macroblocks, no MBAFF).
    int boundary_strength(int xp, int yp, int xq, int yq) const
    {
        // Both positions are turned into macroblock indices, so the same code serves edges between
        // macroblocks and edges inside one.
        const int mbp = (yp / 16) * w_ + xp / 16, mbq = (yq / 16) * w_ + xq / 16;
        const bool mb_edge = mbp != mbq;
        // The tests run from strongest to weakest and the first match wins. Intra has to come
        // before the coded-block test, because make_records gives intra macroblocks random
        // coded_blocks bits that would otherwise yield 2.
        if (mb_edge && (intra(mbp) || intra(mbq)))
            return 4;
        if (intra(mbp) || intra(mbq))
            return 3;
        // Blocks are numbered in raster order within the macroblock: luma (15, 20) lies in block
        // row 1, column 3, so it is block 7. The same number selects the bit in coded_blocks and
        // the entry among the 16 vectors.
        const int bp = ((yp % 16) / 4) * 4 + (xp % 16) / 4;
        const int bq = ((yq % 16) / 4) * 4 + (xq % 16) / 4;
        if ((mbs_[mbp].coded_blocks >> bp & 1) || (mbs_[mbq].coded_blocks >> bq & 1))
            return 2;
        const vek_h264_mv &a = mvs_[16 * mbp + bp], &b = mvs_[16 * mbq + bq];
        // Vectors are in quarter samples, so 4 is one full luma sample: a difference of 3 in a
        // component still gives strength 0, a difference of 4 gives 1.
        if (a.ref_id != b.ref_id || std::abs(a.mvx - b.mvx) >= 4 || std::abs(a.mvy - b.mvy) >= 4)
            return 1;
        return 0;
    }

    // One line across an edge: samples[i] points at p_i for i < 4 ... given as accessors.
    struct Line {
        // Index 0 is the sample next to the edge, and higher indices lie further away. These are
        // pointers into the picture, so filter_line writes its results straight back.
        uint8_t *p[4];
        uint8_t *q[4];
    };

    // Filters one line of samples across an edge. For chroma the caller passes QPs already mapped
    // by QPc, and only p[0], p[1], q[0] and q[1] are valid.
    void filter_line(Line l, bool chroma, int bs, int qpp, int qpq, int offset_a, int offset_b)
    {
        if (bs == 0)
            return;
        // The average rounds up: QPs 20 and 25 give 23.
        const int qpav = (qpp + qpq + 1) >> 1;
        // Clipping after adding the offset keeps the index inside the 52-entry tables: QP 51 with
        // offset 12 stays at 51, and QP 0 with offset -12 stays at 0.
        const int indexA = Clip3(0, 51, qpav + offset_a);
        const int indexB = Clip3(0, 51, qpav + offset_b);
        const int alpha = kAlpha[indexA], beta = kBeta[indexB];
        // All inputs are copied to locals before anything is written. The formulas below need the
        // unfiltered values, even after p[0] or q[0] has been overwritten.
        const int p0 = *l.p[0], p1 = *l.p[1], q0 = *l.q[0], q1 = *l.q[1];
        const bool filterSamplesFlag = std::abs(p0 - q0) < alpha && std::abs(p1 - p0) < beta &&
                                       std::abs(q1 - q0) < beta;
        if (!filterSamplesFlag)
            return;
        // Chroma lines carry null pointers here, so zeros stand in. The resulting ap and aq mean
        // nothing for chroma, and every use of them below is restricted to luma.
        const int p2 = chroma ? 0 : *l.p[2], q2 = chroma ? 0 : *l.q[2];
        const int ap = std::abs(p2 - p0), aq = std::abs(q2 - q0);
        if (bs < 4) {
            const int tC0 = kTc0[indexA][bs - 1];
            // For luma the limit grows by one for each side that is smooth up to its third sample.
            // With indexA 40 and strength 3, tC0 is 7, so luma gets 7 to 9 and chroma always 8.
            const int tC = chroma ? tC0 + 1 : tC0 + (ap < beta ? 1 : 0) + (aq < beta ? 1 : 0);
            // Example: p1 = p0 = 100 and q0 = q1 = 110 give (40 - 10 + 4) >> 3 = 4. If tC allows
            // it, p0 becomes 104 and q0 becomes 106.
            const int delta = Clip3(-tC, tC, ((((q0 - p0) * 4) + (p1 - q1) + 4) >> 3));
            *l.p[0] = static_cast<uint8_t>(Clip1(p0 + delta));
            *l.q[0] = static_cast<uint8_t>(Clip1(q0 - delta));
            // The second sample is limited by tC0, not by the widened tC, so it stays put when tC0
            // is 0. No Clip1 is needed: the full correction only moves p1 to the midpoint of p2
            // and the average of p0 and q0, which is itself a valid sample value.
            if (!chroma && ap < beta)
                *l.p[1] = static_cast<uint8_t>(
                    p1 + Clip3(-tC0, tC0, (p2 + ((p0 + q0 + 1) >> 1) - (p1 * 2)) >> 1));
            if (!chroma && aq < beta)
                *l.q[1] = static_cast<uint8_t>(
                    q1 + Clip3(-tC0, tC0, (q2 + ((p0 + q0 + 1) >> 1) - (q1 * 2)) >> 1));
            return;
        }
        // At strength 4 chroma changes only the sample nearest the edge on each side.
        if (chroma) {
            *l.p[0] = static_cast<uint8_t>((2 * p1 + p0 + q1 + 2) >> 2);
            *l.q[0] = static_cast<uint8_t>((2 * q1 + q0 + p1 + 2) >> 2);
            return;
        }
        // Read only at this point because chroma lines, whose pointers are null, have already
        // returned. p3 and q3 feed the long filter but are never changed.
        const int p3 = *l.p[3], q3 = *l.q[3];
        // The long filter needs a smooth side and a small step: with alpha 80 the step must be
        // below 22. Each side decides for itself, so one may have three samples changed while the
        // other has one.
        if (ap < beta && std::abs(p0 - q0) < ((alpha >> 2) + 2)) {
            *l.p[0] = static_cast<uint8_t>((p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3);
            *l.p[1] = static_cast<uint8_t>((p2 + p1 + p0 + q0 + 2) >> 2);
            *l.p[2] = static_cast<uint8_t>((2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3);
        } else {
            *l.p[0] = static_cast<uint8_t>((2 * p1 + p0 + q1 + 2) >> 2);
        }
        if (aq < beta && std::abs(p0 - q0) < ((alpha >> 2) + 2)) {
            *l.q[0] = static_cast<uint8_t>((p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3);
            *l.q[1] = static_cast<uint8_t>((p0 + q0 + q1 + q2 + 2) >> 2);
            *l.q[2] = static_cast<uint8_t>((2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3);
        } else {
            *l.q[0] = static_cast<uint8_t>((2 * q1 + q0 + p1 + 2) >> 2);
        }
    }

    void filter_macroblock(int mb)
    {
        const int mbx = mb % w_, mby = mb / w_;
        // The offsets come from the macroblock being filtered, the q side, even on the left and
        // top edges it shares with a neighbour.
        const int offset_a = mbs_[mb].filter_offset_a, offset_b = mbs_[mb].filter_offset_b;
        // Luma: vertical edges left to right, then horizontal edges top to bottom.
        for (int vertical = 1; vertical >= 0; --vertical)
            for (int e = 0; e < 4; ++e) {
                // Skipping the picture edge also keeps the p pointers inside the visible area,
                // since every other edge has at least four samples before it.
                if (e == 0 && (vertical ? mbx == 0 : mby == 0))
                    continue; // picture edge
                for (int k = 0; k < 16; ++k) {
                    const int xq = 16 * mbx + (vertical ? 4 * e : k);
                    const int yq = 16 * mby + (vertical ? k : 4 * e);
                    const int xp = vertical ? xq - 1 : xq, yp = vertical ? yq : yq - 1;
                    Line l;
                    // Luma needs four samples per side: up to three are changed and the fourth is
                    // read at strength 4.
                    for (int i = 0; i < 4; ++i) {
                        l.p[i] = vertical ? &pic_.y(xq - 1 - i, yq) : &pic_.y(xq, yq - 1 - i);
                        l.q[i] = vertical ? &pic_.y(xq + i, yq) : &pic_.y(xq, yq + i);
                    }
                    // For inner edges this is the current macroblock, so the QP average is simply
                    // its own QP.
                    const int mbp = (yp / 16) * w_ + xp / 16;
                    filter_line(l, false, boundary_strength(xp, yp, xq, yq), mbs_[mbp].qp,
                                mbs_[mb].qp, offset_a, offset_b);
                }
            }
        // Chroma (4:2:0): edges at chroma 0 and 4; bS of the luma line at twice the
        // chroma position.
        for (int plane = 0; plane < 2; ++plane)
            for (int vertical = 1; vertical >= 0; --vertical)
                for (int e = 0; e < 2; ++e) {
                    // The same picture-edge rule as for luma.
                    if (e == 0 && (vertical ? mbx == 0 : mby == 0))
                        continue;
                    for (int k = 0; k < 8; ++k) {
                        const int xq = 8 * mbx + (vertical ? 4 * e : k);
                        const int yq = 8 * mby + (vertical ? k : 4 * e);
                        Line l;
                        // Only two samples per side are set, as the chroma filters never reach
                        // further.
                        for (int i = 0; i < 2; ++i) {
                            l.p[i] = vertical ? &pic_.chroma(plane, xq - 1 - i, yq)
                                              : &pic_.chroma(plane, xq, yq - 1 - i);
                            l.q[i] = vertical ? &pic_.chroma(plane, xq + i, yq)
                                              : &pic_.chroma(plane, xq, yq + i);
                        }
                        // Null makes any attempt to use a third or fourth chroma sample fail at
                        // once instead of reading a stray one.
                        l.p[2] = l.p[3] = l.q[2] = l.q[3] = nullptr;
                        // Chroma edge 4 corresponds to luma edge 8, so the luma edges at 4 and 12
                        // have no chroma counterpart. Going back one luma sample finds the p side:
                        // chroma x = 4 compares luma x = 7 with x = 8. Two neighbouring chroma
                        // lines fall into the same 4x4 luma block and share its strength.
                        const int lxq = 2 * xq, lyq = 2 * yq;
                        const int lxp = vertical ? lxq - 1 : lxq, lyp = vertical ? lyq : lyq - 1;
                        const int mbp = (lyp / 16) * w_ + lxp / 16;
                        // Each QP is mapped before filter_line averages them, and the order
                        // matters: 30 and 51 map to 29 and 39, averaging 34, whereas averaging
                        // first gives 41, which maps to 36.
                        filter_line(l, true, boundary_strength(lxp, lyp, lxq, lyq),
                                    QPc(mbs_[mbp].qp),
                                    QPc(mbs_[mb].qp), offset_a, offset_b);
                    }
                }
    }

    // Fills the border around a plane by repeating the nearest visible sample. The origin is the
    // top-left visible sample, so negative coordinates reach into the padding of the same
    // allocation.
    static void refresh(uint8_t *origin, int pitch, int width, int height, int border)
    {
        for (int y = -border; y < height + border; ++y)
            for (int x = -border; x < width + border; ++x) {
                // Visible samples are left alone, and they are the only source of the copies, so
                // the scan order does not matter.
                if (x >= 0 && x < width && y >= 0 && y < height)
                    continue;
                // Clamping both coordinates handles sides and corners alike: (-5, -3) takes the
                // sample at (0, 0).
                origin[y * pitch + x] =
                    origin[Clip3(0, height - 1, y) * pitch + Clip3(0, width - 1, x)];
            }
    }

    deblock_picture &pic_;
    const std::vector<vek_h264_mbinfo> &mbs_;
    const std::vector<vek_h264_mv> &mvs_;
    int w_, h_;
};

// ---------------------------------------------------------------------------------------
// Random pictures shaped like the encoder's.

struct Case {
    const char *name;
    int width_mbs, height_mbs;
    // Handed to the filter under test only. The reference takes no class, so the expected picture
    // is the same for every class.
    int resolution_class;
    int intra_percent;  // share of intra macroblocks (100: an IDR picture)
    int skip_percent;   // share of P_Skip among the others
    // Both ends are inclusive, and each macroblock draws its own QP.
    int qp_lo, qp_hi;
    bool random_offsets; // FilterOffsetA/B in -12..12 instead of 0
    int center, spread, noise;
    int mv_spread;       // vectors within +-mv_spread of a picture-wide vector
    unsigned seeds = 6;  // pictures per case
};

// Printed in test listings instead of a raw byte dump.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name << " " << c.width_mbs << "x" << c.height_mbs << " macroblocks qp " << c.qp_lo << "-" << c.qp_hi;
}

// Fills one record and 16 vectors per macroblock. Every choice comes from the one generator, so
// adding, removing or reordering a draw changes all later records and the picture generated after
// them.
void make_records(const Case &c, std::mt19937 &rng, std::vector<vek_h264_mbinfo> &mbs,
                  std::vector<vek_h264_mv> &mvs)
{
    const int w = c.width_mbs, n = c.width_mbs * c.height_mbs;
    mbs.assign(n, vek_h264_mbinfo{});
    // Starts every block without motion, reference -1. Only inter macroblocks overwrite this
    // below.
    mvs.assign(16 * n, vek_h264_mv{0, 0, -1});
    auto pct = [&](int p) { return int(rng() % 100) < p; };
    // Inclusive at both ends: pick(-12, 12) has 25 outcomes. It requires hi >= lo, because hi = lo
    // - 1 would divide by zero.
    auto pick = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    // A shared base vector keeps neighbours close. With a spread of 6 two vectors differ by at
    // most 12 per component, so differences fall on both sides of the limit of 4.
    const int base_x = pick(-40, 40), base_y = pick(-40, 40);
    // The draws sit in a braced initialiser, which C++ evaluates left to right, so a seed gives
    // the same vectors with every compiler.
    auto vector = [&](int ref) {
        return vek_h264_mv{static_cast<int16_t>(base_y + pick(-c.mv_spread, c.mv_spread)),
                           static_cast<int16_t>(base_x + pick(-c.mv_spread, c.mv_spread)),
                           ref};
    };
    for (int m = 0; m < n; ++m) {
        const int col = m % w, row = m / w;
        vek_h264_mbinfo &mb = mbs[m];
        vek_h264_mv *mv = &mvs[16 * m];
        mb.qp = static_cast<uint8_t>(pick(c.qp_lo, c.qp_hi));
        mb.filter_offset_a = static_cast<int8_t>(c.random_offsets ? pick(-12, 12) : 0);
        mb.filter_offset_b = static_cast<int8_t>(c.random_offsets ? pick(-12, 12) : 0);
        mb.flags = (col > 0 ? VEK_H264_MBINFO_LEFT : 0) | (row > 0 ? VEK_H264_MBINFO_TOP : 0);
        if (pct(c.intra_percent)) {
            mb.mode = pct(50) ? 5 : 6;
            mb.flags |= VEK_H264_MBINFO_INTRA;
            // Random bits on purpose: an intra macroblock must get strength 3 or 4 whatever they
            // say.
            mb.coded_blocks = static_cast<uint16_t>(rng());
            continue; // motion stays mv_null
        }
        if (pct(c.skip_percent)) {
            mb.mode = -1;
            // Bit 0 marks a skipped macroblock. The value 3 set below keeps that bit, so the
            // macroblocks to the right and below can still qualify for the shortcut.
            mb.deblock_type = 1;
            const vek_h264_mv v = vector(0);
            for (int k = 0; k < 16; ++k)
                mv[k] = v;
            // The frame loop's shortcut: skipped between skipped neighbours, motion within 3.
            if (col > 0 && row > 0 && (mbs[m - 1].deblock_type & 1) &&
                (mbs[m - w].deblock_type & 1)) {
                // The first vector of each neighbour is enough, since a skipped macroblock has the
                // same vector in all 16 blocks. With no coded blocks, reference 0 throughout and
                // differences of at most 3, boundary_strength gives 0 on all of this macroblock's
                // own edges, so type 3 must leave the result unchanged.
                const vek_h264_mv &l = mvs[16 * (m - 1)], &t = mvs[16 * (m - w)];
                if (std::abs(v.mvx - l.mvx) <= 3 && std::abs(v.mvy - l.mvy) <= 3 &&
                    std::abs(v.mvx - t.mvx) <= 3 && std::abs(v.mvy - t.mvy) <= 3)
                    mb.deblock_type = 3;
            }
            continue;
        }
        mb.mode = pick(0, 2);
        uint16_t coded = 0;
        // Each 4x4 block is coded with a chance of 25 percent, independently of the others, which
        // puts strength 2 next to weaker edges.
        for (int k = 0; k < 16; ++k)
            coded |= static_cast<uint16_t>(pct(25) << k);
        mb.coded_blocks = coded;
        // Two references are in play, so an edge can get strength 1 from differing references even
        // where the vectors are close.
        const int ref_a = pct(85) ? 0 : 1, ref_b = pct(85) ? 0 : 1;
        const vek_h264_mv a = vector(ref_a), b = vector(ref_b);
        for (int k = 0; k < 16; ++k) {
            const int r = k >> 2, cc = k & 3;
            // Mode 1 splits the macroblock into top and bottom halves, mode 2 into left and right,
            // and mode 0 uses one vector. Block 9 is row 2, column 1: it takes b in mode 1 and a
            // in mode 2.
            const bool second = mb.mode == 1 ? r >= 2 : mb.mode == 2 ? cc >= 2 : false;
            mv[k] = second ? b : a;
        }
    }
}

class DeblockReference : public ::testing::TestWithParam<Case> {};

TEST_P(DeblockReference, BothBuildsEqualClause87ReferenceByteForByte)
{
    const Case &c = GetParam();
    for (unsigned seed = 1; seed <= c.seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The stream depends only on the seed and the size. CifFixedKernel and CifGenericKernel
        // differ in nothing but their class, so both filter identical records and pictures.
        std::mt19937 rng(seed * 7919u + unsigned(c.width_mbs * 131 + c.height_mbs));
        std::vector<vek_h264_mbinfo> mbs;
        std::vector<vek_h264_mv> mvs;
        make_records(c, rng, mbs, mvs);
        deblock_picture input(c.width_mbs, c.height_mbs);
        input.randomize_blocks(rng, c.center, c.spread, c.noise);

        // The input stays untouched, and every filter run starts from its own copy of it.
        deblock_picture expected(input);
        Reference(expected, mbs, mvs).run();
        int changed = 0;
        for (int row = 0; row < 16 * c.height_mbs; ++row)
            for (int x = 0; x < 16 * c.width_mbs; ++x)
                changed += input.y(x, row) != expected.y(x, row);
        // Counts changed luma samples for every seed, so a case whose thresholds stop everything
        // fails instead of passing trivially.
        ASSERT_GT(changed, 0) << "the case filters nothing and proves nothing";

        deblock_picture sse2(input);
        vek_h264_deblock_frame(&sse2.view, mbs.data(), mvs.data(), c.height_mbs, c.width_mbs,
                               c.resolution_class);
        // Compares the whole allocation, so the filter must also refresh the borders exactly as
        // the reference does.
        ASSERT_EQ(0, std::memcmp(expected.bytes(), sse2.bytes(), expected.total_bytes()))
            << "SSE2 build differs from the reference";

        // A caller's record array, reused from picture to picture, holds stale records.
        std::vector<vek_h264_edge_params> records((size_t)c.width_mbs * c.height_mbs);
        // A non-zero fill makes a field that the filter reads without having set it likely to show
        // up as a difference.
        std::memset(records.data(), 0xA5, records.size() * sizeof(records[0]));
        deblock_picture sse2_records(input);
        vek_h264_deblock_frame(&sse2_records.view, mbs.data(), mvs.data(), c.height_mbs,
                               c.width_mbs, c.resolution_class, records.data());
        ASSERT_EQ(0, std::memcmp(expected.bytes(), sse2_records.bytes(), expected.total_bytes()))
            << "SSE2 build with the caller's records differs from the reference";

        // Without SSSE3 these comparisons are left out, and the test rests on the SSE2 build
        // alone.
        if (__builtin_cpu_supports("ssse3")) {
            deblock_picture ssse3(input);
            vek_h264_deblock_frame_ssse3(&ssse3.view, mbs.data(), mvs.data(), c.height_mbs,
                                         c.width_mbs, c.resolution_class);
            ASSERT_EQ(0, std::memcmp(expected.bytes(), ssse3.bytes(), expected.total_bytes()))
                << "SSSE3 build differs from the reference";
            // Another pattern, which also wipes what the SSE2 run left in the records, so the
            // SSSE3 build cannot profit from it.
            std::memset(records.data(), 0x5A, records.size() * sizeof(records[0]));
            deblock_picture ssse3_records(input);
            vek_h264_deblock_frame_ssse3(&ssse3_records.view, mbs.data(), mvs.data(),
                                         c.height_mbs, c.width_mbs, c.resolution_class,
                                         records.data());
            ASSERT_EQ(0, std::memcmp(expected.bytes(), ssse3_records.bytes(),
                                     expected.total_bytes()))
                << "SSSE3 build with the caller's records differs from the reference";
        }
    }
}

// name, w, h, class, intra%, skip%, qp range, offsets, center/spread/noise, mv spread
const Case kCases[] = {
    {"OneMacroblockIntra", 1, 1, 16, 100, 0, 20, 51, false, 128, 12, 3, 6},
    {"TwoByTwoMixed", 2, 2, 16, 30, 30, 20, 51, false, 128, 12, 3, 6},
    {"QcifMixedMidQp", 11, 9, 2, 15, 40, 24, 40, false, 128, 10, 2, 6},
    {"QcifIdrHighQp", 11, 9, 2, 100, 0, 36, 51, false, 128, 30, 4, 6},
    {"OddSizeInterOnly", 7, 5, 16, 0, 20, 28, 51, false, 128, 8, 2, 8},
    {"SkipHeavyNearEqualMotion", 9, 7, 16, 5, 80, 26, 45, false, 128, 6, 2, 2},
    {"FullQpRangeRandomOffsets", 8, 6, 16, 20, 30, 0, 51, true, 128, 20, 4, 6},
    {"DarkSaturating", 6, 5, 16, 30, 20, 40, 51, false, 6, 8, 6, 6},
    {"BrightSaturating", 6, 5, 16, 30, 20, 40, 51, false, 249, 8, 6, 6},
    {"CifFixedKernel", 22, 18, 4, 15, 35, 22, 48, false, 128, 12, 3, 6},
    {"CifGenericKernel", 22, 18, 16, 15, 35, 22, 48, false, 128, 12, 3, 6},
    {"VgaFixedKernel", 40, 30, 7, 10, 40, 24, 46, true, 128, 12, 3, 6},
    {"Hd720FixedKernel", 80, 45, 14, 10, 40, 24, 46, false, 128, 12, 3, 6, 1},
    {"Hd1080FixedKernel", 120, 68, 15, 10, 40, 24, 46, false, 128, 12, 3, 6, 1},
};

// Each case becomes a separate test named after it, so the names in kCases must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Pictures, DeblockReference, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
