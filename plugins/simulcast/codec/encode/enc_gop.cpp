/*
 * Assigns temporal levels by counting down one counter per level, and chooses which picture to
 * reference and which long-term index the current picture takes. Without feedback the choice rests
 * on level and age alone. With feedback the reference is the youngest permitted picture, and a
 * separate recycling rule then picks the index to fill or overwrite. vek_h264_reset_gop must run
 * before the first vek_h264_update_gop, since the counters start from the periods it sets.
 */
#include "plugins/simulcast/codec/encode/enc_gop.h"

// The top level gets period 1 and each lower one twice that, while the period stays below the GOP
// size; the remaining entries, level 0 included, get the full GOP size. Three levels and a GOP of
// 4 give periods 4, 2, 1 for levels 0, 1, 2. A single level uses period 1 whatever gop_size says.
void vek_h264_reset_gop(vek_h264_gop *gop, int32_t gop_size, int32_t levels)
{
    int L = levels <= 0 ? 1 : levels > 8 ? 8 : levels;
    const int G = L == 1 ? 1 : (uint8_t)gop_size;
    gop->levels = (uint8_t)L;
    bool set[8] = {};
    int p = 1;
    for (int t = L - 1; t >= 1 && p < G; --t) {
        gop->period[t] = gop->counter[t] = (uint8_t)p;
        set[t] = true;
        p *= 2;
    }
    for (int t = 0; t < 8; ++t)
        if (!set[t])
            gop->period[t] = gop->counter[t] = (uint8_t)G;
}

// Returns the lowest level whose counter ran out. With periods 4, 2, 1 four calls give 2, 1, 2, 0,
// so level 0 comes at the end of the cycle.
int32_t vek_h264_update_gop(vek_h264_gop *gop)
{
    int result = gop->levels - 1;
    for (int t = 0; t < gop->levels; ++t) {
        // Every counter moves on each call, even after a lower level has already won; otherwise
        // the levels would drift out of phase.
        gop->counter[t] = (uint8_t)(gop->counter[t] - 1);
        if (gop->counter[t] == 0) {
            gop->counter[t] = gop->period[t];
            if (t < result)
                result = t;
        }
    }
    return result;
}

bool vek_h264_gop_is_equal(const vek_h264_gop *gop, int32_t gop_size)
{
    return gop->period[0] == (uint8_t)gop_size;
}

// Takes the youngest picture whose level is not above the current one, so lower levels never
// depend on higher ones. On equal age the earlier list entry wins.
bool vek_h264_hierarchical_reference_control(vek_h264_ref_meta *const *list, int32_t n, int32_t temporal_level,
                                             int32_t levels, vek_h264_ref_choice *out)
{
    out->ref_index = -1;
    for (int i = 0; i < n; ++i) {
        if (list[i]->temporal_level > temporal_level)
            continue;
        if (out->ref_index < 0 || list[i]->age < list[out->ref_index]->age)
            out->ref_index = i;
    }
    // Levels below the top are stored under their own number: with three levels, 0 and 1 use
    // indices 0 and 1, and level 2 gets none.
    out->lt_index_out = temporal_level < levels - 1 ? temporal_level : -1;
    return out->ref_index >= 0;
}

namespace {

// lt_index is used unchecked as an array index, so callers must first rule out -1.
int32_t status_of(const vek_h264_ref_meta *e, const vek_h264_flux_feedback *fb)
{
    return fb->lt_status[e->lt_index];
}

// The recycling rule for the long-term index of the current picture.
bool recycle(vek_h264_ref_meta *const *list, int32_t n, int32_t R, const vek_h264_flux_feedback *fb, int32_t *out)
{
    int m = -1;
    for (int i = 0; i < n; ++i)
        if (list[i]->lt_index > m)
            m = list[i]->lt_index;
    // While the highest index in use is below R - 2, the next one is taken and nothing is
    // overwritten. With R 4, a highest index of 1 yields 2, and 2 moves on to recycling.
    if (m >= 0 && m < R - 2) {
        *out = m + 1;
        return true;
    }
    auto oldest = [&](auto pred) {
        int best = -1;
        for (int i = 0; i < n; ++i) {
            if (list[i]->lt_index < 0 || !pred(list[i]))
                continue;
            if (best < 0 || list[i]->age > list[best]->age)
                best = i;
        }
        return best;
    };
    // Reuse goes from least to most valuable: first the oldest picture with status -1, then one
    // with status 0 whose age exceeds 100.
    int e = oldest([&](const vek_h264_ref_meta *x) { return status_of(x, fb) == -1; });
    if (e >= 0) {
        *out = list[e]->lt_index;
        return true;
    }
    e = oldest([&](const vek_h264_ref_meta *x) { return status_of(x, fb) == 0; });
    if (e >= 0 && list[e]->age > 100) {
        *out = list[e]->lt_index;
        return true;
    }
    int acked = 0, min_acked_age = 256;
    for (int i = 0; i < n; ++i)
        if (list[i]->lt_index >= 0 && status_of(list[i], fb) == 1) {
            ++acked;
            if (list[i]->age < min_acked_age)
                min_acked_age = list[i]->age;
        }
    // An acknowledged picture is given up here only when a younger acknowledged one remains to
    // predict from.
    if (acked > 1) {
        e = oldest([&](const vek_h264_ref_meta *x) { return status_of(x, fb) == 1; });
        if (e >= 0 && list[e]->age > min_acked_age) {
            *out = list[e]->lt_index;
            return true;
        }
        if (n != acked + 1) {
            e = oldest([&](const vek_h264_ref_meta *x) { return status_of(x, fb) == 0 && x->age > min_acked_age; });
            if (e >= 0) {
                *out = list[e]->lt_index;
                return true;
            }
        }
    }
    // Last resort is the oldest long-term picture of whatever status. It fails only when the list
    // holds no long-term picture.
    e = oldest([](const vek_h264_ref_meta *) { return true; });
    if (e < 0)
        return false;
    *out = list[e]->lt_index;
    return true;
}

} // namespace

bool vek_h264_flux_super_p_control(vek_h264_ref_meta *const *list, int32_t n, int32_t R, vek_h264_ref_choice *out,
                                   const vek_h264_flux_feedback *fb)
{
    // The decide-reference-frames rule restricted to acknowledged long-term pictures.
    return vek_h264_flux_decide_refframes(list, n, R, out, fb, 1);
}

// A false result does not mean ref_index is -1: a reference may have been found while recycling
// had no long-term index to offer.
bool vek_h264_flux_decide_refframes(vek_h264_ref_meta *const *list, int32_t n, int32_t R, vek_h264_ref_choice *out,
                                    const vek_h264_flux_feedback *fb, uint8_t acknowledged_only)
{
    out->ref_index = -1;
    out->lt_index_out = -1;
    if (n == 0 || !fb->lt_status)
        return false;
    for (int i = 0; i < n; ++i) {
        if (acknowledged_only && (list[i]->lt_index < 0 || status_of(list[i], fb) != 1))
            continue;
        if (out->ref_index < 0 || list[i]->age < list[out->ref_index]->age)
            out->ref_index = i;
    }
    if (out->ref_index < 0)
        return false;
    return recycle(list, n, R, fb, &out->lt_index_out);
}
