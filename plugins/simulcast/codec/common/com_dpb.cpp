/*
 * Manages the pool of decoded pictures: it lays the slots out in one memory block, builds the
 * reference list for a picture and applies the marking that decides which pictures stay
 * references. A picture is decoded into the slot at `current`; the update call then marks that
 * slot and picks the next one. Before a picture's list is built or its marking applied, the
 * picture numbers have to be adjusted to its frame number, because ordering, lookup and eviction
 * compare `pic_num` directly. The counters `num_in_use` and `num_long_term` mirror the flags in
 * the slots, so both must change together.
 */
#include "plugins/simulcast/codec/common/com_dpb.h"

#include <cstring>

static const char kFile[] = "src/codec/common/com_dpb";

// Carves `frame_memory` into frames and resets all bookkeeping. On failure it returns before
// changing anything, so the previous layout and state remain.
bool vek_h264_dpb_init(vek_h264_dpb *dpb, int32_t max_ref_frames, int32_t width16, int32_t height16,
                       int32_t max_frame_num, uint8_t four_planes, vek_h264_error_handler *error_handler)
{
    if ((int64_t)dpb->mem_width16 * dpb->mem_height16 < (int64_t)width16 * height16) {
        vek_h264_error_(error_handler, kFile, __LINE__, VEK_H264_UNSUPPORTED_RESOLUTION, 1);
        return false;
    }
    // The clamp to 16 matters because the loop below fills one slot more than this: the references
    // plus the picture being decoded.
    dpb->num_ref_frames = (uint8_t)(max_ref_frames > 16 ? 16 : max_ref_frames);
    // Adds 64 samples in each direction for the border, 32 per side, matching the pitch and border
    // width the deblocking kernels assume. For 640x480 this gives 704x544, so `luma` is 382976 and
    // `frame` is 574464 bytes.
    const int32_t lw = width16 + 64, lh = height16 + 64;
    const int64_t luma = (int64_t)lw * lh;
    const int64_t frame = luma * 3 / 2;
    std::memset(dpb->pictures, 0, sizeof(dpb->pictures));
    const int views = four_planes ? 4 : 1;
    for (int i = 0; i <= dpb->num_ref_frames; ++i) {
        vek_h264_dpb_picture *p = &dpb->pictures[i];
        for (int v = 0; v < views; ++v) {
            vek_h264_framebuf *fb = &p->views[v];
            // The views of one slot lie next to each other: with four views, slot 2 view 1 is
            // frame 2 * 4 + 1 = 9 of the block.
            fb->y = dpb->frame_memory + (int64_t)(i * views + v) * frame;
            fb->u = fb->y + luma;
            // The V plane directly follows U, at the same distance the chroma kernel computes for
            // itself, since that kernel is given only the U pointer.
            fb->v = fb->u + luma / 4;
            fb->luma_height = lh;
            fb->luma_width = lw;
            fb->luma_pitch = lw;
            fb->chroma_height = lh / 2;
            fb->chroma_width = lw / 2;
            fb->chroma_pitch = lw / 2;
        }
    }
    dpb->num_in_use = dpb->max_lt_idx_plus1 = dpb->num_long_term = 0;
    dpb->current = 0;
    // 255 lies outside the slot range 0..16, so it marks that there is no previous picture yet.
    dpb->previous = 255;
    dpb->prev_frame_num = 0;
    dpb->max_frame_num = max_frame_num;
    dpb->error_handler = error_handler;
    std::memset(dpb->ref_list, 0, sizeof(dpb->ref_list));
    return true;
}

// Drops all references but keeps the plane pointers, `current`, `previous` and the frame number
// state, so decoding goes on in the same slot.
void vek_h264_dpb_reset(vek_h264_dpb *dpb)
{
    for (auto &p : dpb->pictures) {
        p.is_reference = 0;
        p.is_long_term = 0;
        p.pic_num = 0;
    }
    dpb->num_in_use = dpb->max_lt_idx_plus1 = dpb->num_long_term = 0;
}

// Hands out the first view of the current slot. The planes themselves are not copied, so `out`
// refers to the pool's own memory.
void vek_h264_dpb_get_current_framebuf(const vek_h264_dpb *dpb, vek_h264_framebuf *out)
{
    *out = dpb->pictures[dpb->current].views[0];
}

// Releases one reference and keeps the counters in step. The early return makes a second call on
// the same picture harmless, where it would otherwise lower `num_in_use` twice.
static void unmark(vek_h264_dpb *dpb, vek_h264_dpb_picture *p)
{
    if (!p->is_reference)
        return;
    // Has to run before the flags are cleared, as `is_long_term` decides which counter changes.
    if (p->is_long_term && dpb->num_long_term)
        dpb->num_long_term--;
    p->is_reference = 0;
    p->is_long_term = 0;
    if (dpb->num_in_use)
        dpb->num_in_use--;
}

static bool slot_used(const vek_h264_dpb *dpb, int i)
{
    return i <= dpb->num_ref_frames;
}

// Builds the list in two insertion-sorted runs, then moves pictures forward as the reordering
// commands ask. Returns the number of references in use, or -1 if there are more than allowed or a
// command names a picture that is not found; the output arrays are then left unwritten.
int32_t vek_h264_dpb_set_ref_list(vek_h264_dpb *dpb, uint8_t apply_reordering, const vek_h264_rplr *reordering,
                                  int32_t curr_pic_num, vek_h264_framebuf **out_pictures,
                                  vek_h264_ref_meta **out_metas)
{
    if (dpb->num_ref_frames < dpb->num_in_use)
        return -1;
    std::memset(dpb->ref_list, 0, sizeof(dpb->ref_list));
    int n = 0;
    for (int i = 0; i < VEK_H264_DPB_SLOTS && n < 16; ++i) {
        vek_h264_dpb_picture *p = &dpb->pictures[i];
        if (!slot_used(dpb, i) || !p->is_reference || p->is_long_term)
            continue;
        int k = n++;
        // Short-term pictures go newest first, so a larger `pic_num` moves ahead. Numbers from
        // before a frame number wrap are negative by now and sort last.
        while (k > 0 && dpb->ref_list[k - 1]->pic_num < p->pic_num) {
            dpb->ref_list[k] = dpb->ref_list[k - 1];
            --k;
        }
        dpb->ref_list[k] = p;
    }
    const int n_short = n;
    for (int i = 0; i < VEK_H264_DPB_SLOTS && n < 16; ++i) {
        vek_h264_dpb_picture *p = &dpb->pictures[i];
        if (!slot_used(dpb, i) || !p->is_reference || !p->is_long_term)
            continue;
        int k = n++;
        // Long-term pictures follow in ascending index order. Stopping at `n_short` keeps them
        // from moving into the short-term run.
        while (k > n_short && dpb->ref_list[k - 1]->pic_num > p->pic_num) {
            dpb->ref_list[k] = dpb->ref_list[k - 1];
            --k;
        }
        dpb->ref_list[k] = p;
    }

    // Each command that finds its picture fixes one position from the front. With numbers 5, 4, 3
    // and current number 6, op 0 with value 2 gives 6 - 3 = 3, and the list becomes 3, 5, 4.
    if (apply_reordering && reordering) {
        int pred = curr_pic_num;
        int pos = 0;
        for (int c = 0; reordering[c].op != 3 && pos < n && c < 32; ++c) {
            const vek_h264_rplr &cmd = reordering[c];
            int target = -1;
            bool long_term = false;
            if (cmd.op == 0 || cmd.op == 1) {
                const int diff = cmd.value + 1;
                if (cmd.op == 0) {
                    pred -= diff;
                    if (pred < 0)
                        pred += dpb->max_frame_num;
                } else {
                    pred += diff;
                    if (pred >= dpb->max_frame_num)
                        pred -= dpb->max_frame_num;
                }
                // `pred` stays within 0..max_frame_num - 1 for the next command, while stored
                // numbers may be negative. With a maximum of 16 and current number 1, a difference
                // of 3 makes `pred` 14 and `target` -2, which is how frame 14 is stored after the
                // wrap.
                target = pred > curr_pic_num ? pred - dpb->max_frame_num : pred;
            } else if (cmd.op == 2) {
                target = cmd.value;
                long_term = true;
            } else {
                continue;
            }
            int found = -1;
            // Starting at `pos` leaves out pictures already placed, so naming the same one twice
            // fails.
            for (int k = pos; k < n; ++k)
                if (dpb->ref_list[k]->is_long_term == (long_term ? 1 : 0) && dpb->ref_list[k]->pic_num == target) {
                    found = k;
                    break;
                }
            if (found < 0) {
                vek_h264_error_(dpb->error_handler, kFile, __LINE__,
                                long_term ? VEK_H264_DPB_INVALID_LONG_TERM_FRAME_INDEX
                                          : VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM,
                                0);
                return -1;
            }
            vek_h264_dpb_picture *t = dpb->ref_list[found];
            // Shifts the entries between back by one instead of overwriting them, so no picture is
            // lost or duplicated.
            for (int k = found; k > pos; --k)
                dpb->ref_list[k] = dpb->ref_list[k - 1];
            dpb->ref_list[pos++] = t;
        }
    }

    const int count = dpb->num_in_use < n ? dpb->num_in_use : n;
    for (int i = 0; i < count; ++i) {
        if (out_pictures)
            out_pictures[i] = &dpb->ref_list[i]->views[0];
        if (out_metas)
            out_metas[i] = dpb->ref_list[i]->meta;
    }
    return dpb->num_in_use;
}

// The smallest `pic_num` is the oldest, which holds across a wrap only once the numbers have been
// adjusted. Returns -1 if there is no short-term reference.
int32_t vek_h264_dpb_find_oldest_short_term(const vek_h264_dpb *dpb)
{
    int best = -1;
    for (int i = 0; i <= dpb->num_ref_frames && i < VEK_H264_DPB_SLOTS; ++i) {
        const vek_h264_dpb_picture &p = dpb->pictures[i];
        if (!p.is_reference || p.is_long_term)
            continue;
        if (best < 0 || p.pic_num < dpb->pictures[best].pic_num)
            best = i;
    }
    return best;
}

// `pic_num` holds a frame number for short-term pictures and an index for long-term ones, so the
// kind must match as well as the number.
vek_h264_dpb_picture *vek_h264_dpb_find_picture(vek_h264_dpb *dpb, int32_t pic_num, uint8_t long_term)
{
    for (int i = 0; i <= dpb->num_ref_frames && i < VEK_H264_DPB_SLOTS; ++i) {
        vek_h264_dpb_picture *p = &dpb->pictures[i];
        if (p->is_reference && p->is_long_term == (long_term ? 1 : 0) && p->pic_num == pic_num)
            return p;
    }
    return nullptr;
}

void vek_h264_dpb_set_short_term_unused(vek_h264_dpb *dpb, int32_t pic_num)
{
    vek_h264_dpb_picture *p = vek_h264_dpb_find_picture(dpb, pic_num, 0);
    if (!p) {
        vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM, 0);
        return;
    }
    unmark(dpb, p);
}

void vek_h264_dpb_set_long_term_unused(vek_h264_dpb *dpb, int32_t lt_idx)
{
    vek_h264_dpb_picture *p = vek_h264_dpb_find_picture(dpb, lt_idx, 1);
    if (!p) {
        vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INVALID_LONG_TERM_FRAME_INDEX, 0);
        return;
    }
    unmark(dpb, p);
}

// Frees a long-term index before it is given to another picture. `keep` protects a picture that
// already holds the index and is about to receive it again.
static void unmark_long_term_index(vek_h264_dpb *dpb, int32_t lt_idx, const vek_h264_dpb_picture *keep)
{
    vek_h264_dpb_picture *p = vek_h264_dpb_find_picture(dpb, lt_idx, 1);
    if (p && p != keep)
        unmark(dpb, p);
}

// Turns a reference into a long-term one, overwriting its frame number with the index.
// `num_in_use` stays the same because the picture was already counted. It does not release another
// holder of `lt_idx`; the callers here do that first.
void vek_h264_dpb_set_long_term(vek_h264_dpb *dpb, vek_h264_dpb_picture *pic, int32_t lt_idx)
{
    if (!pic->is_long_term)
        dpb->num_long_term++;
    pic->is_long_term = 1;
    pic->pic_num = lt_idx;
    if (lt_idx + 1 > dpb->max_lt_idx_plus1)
        dpb->max_lt_idx_plus1 = (uint8_t)(lt_idx + 1);
}

// Makes numbers from before a wrap negative: with a maximum of 16 and `frame_num` 1, a stored 15
// becomes -1 and so counts as older than 0. The current slot is skipped, as its number is assigned
// only in the update call.
void vek_h264_dpb_update_picnums(vek_h264_dpb *dpb, int32_t frame_num)
{
    for (int i = 0; i <= dpb->num_ref_frames && i < VEK_H264_DPB_SLOTS; ++i) {
        vek_h264_dpb_picture *p = &dpb->pictures[i];
        if (i == dpb->current || !p->is_reference || p->is_long_term)
            continue;
        if (p->pic_num > frame_num)
            p->pic_num -= dpb->max_frame_num;
    }
}

static int lowest_free_slot(const vek_h264_dpb *dpb)
{
    for (int i = 0; i <= dpb->num_ref_frames && i < VEK_H264_DPB_SLOTS; ++i)
        if (!dpb->pictures[i].is_reference)
            return i;
    return -1;
}

// Ends the current picture: marks it, runs the marking commands or the sliding window, and moves
// `current` to the slot for the next one. `frame_num` is also an output, set to 0 when a command
// resets the numbering.
bool vek_h264_dpb_update(vek_h264_dpb *dpb, int32_t *frame_num, uint8_t is_reference, uint8_t is_idr,
                         uint8_t long_term_reference_flag, uint8_t adaptive, const vek_h264_mmco *marking)
{
    vek_h264_dpb_picture *cur = &dpb->pictures[dpb->current];
    int next = -1;
    if (is_idr) {
        for (auto &p : dpb->pictures) {
            p.is_reference = 0;
            p.is_long_term = 0;
        }
        dpb->num_in_use = dpb->max_lt_idx_plus1 = dpb->num_long_term = 0;
        cur->is_reference = 1;
        cur->pic_num = *frame_num;
        dpb->num_in_use = 1;
        if (long_term_reference_flag) {
            cur->is_long_term = 1;
            cur->pic_num = 0;
            dpb->max_lt_idx_plus1 = 1;
            dpb->num_long_term = 1;
        }
        next = lowest_free_slot(dpb);
    } else if (is_reference) {
        bool reset_frame_num = false;
        cur->pic_num = *frame_num;
        cur->is_reference = 1;
        cur->is_long_term = 0;
        // The current picture is counted before the commands run, so the total may briefly be one
        // above `num_ref_frames`.
        dpb->num_in_use++;
        if (adaptive && marking) {
            for (int c = 0; c < 16 && marking[c].op != 0; ++c) {
                const vek_h264_mmco &m = marking[c];
                switch (m.op) {
                case 1: {
                    // The difference is coded minus one: at frame number 1, `value1` 2 means 1 - 2
                    // - 1 = -2, the adjusted number of frame 14 when the maximum is 16.
                    vek_h264_dpb_picture *p = vek_h264_dpb_find_picture(dpb, *frame_num - m.value1 - 1, 0);
                    if (p && p != cur)
                        unmark(dpb, p);
                    else
                        vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM,
                                        0);
                    break;
                }
                case 2: {
                    vek_h264_dpb_picture *p = vek_h264_dpb_find_picture(dpb, m.value1, 1);
                    if (p)
                        unmark(dpb, p);
                    else
                        vek_h264_error_(dpb->error_handler, kFile, __LINE__,
                                        VEK_H264_DPB_INVALID_LONG_TERM_FRAME_INDEX, 0);
                    break;
                }
                case 3: {
                    // The index is freed first, so two pictures never share it.
                    unmark_long_term_index(dpb, m.value2, nullptr);
                    vek_h264_dpb_picture *p = vek_h264_dpb_find_picture(dpb, *frame_num - m.value1 - 1, 0);
                    if (p && p != cur)
                        vek_h264_dpb_set_long_term(dpb, p, m.value2);
                    else
                        vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM,
                                        0);
                    break;
                }
                // `value1` is the new limit plus one: 2 keeps indices 0 and 1 and releases the
                // rest.
                case 4:
                    if (m.value1 < dpb->max_lt_idx_plus1)
                        for (auto &p : dpb->pictures)
                            if (p.is_reference && p.is_long_term && p.pic_num >= m.value1)
                                unmark(dpb, &p);
                    dpb->max_lt_idx_plus1 = (uint8_t)m.value1;
                    break;
                // Drops every reference but the current picture, which becomes number 0. The
                // caller's `frame_num` is reset only after the loop, so later commands still work
                // from the original number.
                case 5:
                    for (auto &p : dpb->pictures)
                        if (&p != cur)
                            unmark(dpb, &p);
                    dpb->max_lt_idx_plus1 = 0;
                    cur->pic_num = 0;
                    cur->is_long_term = 0;
                    reset_frame_num = true;
                    break;
                case 6:
                    unmark_long_term_index(dpb, m.value1, cur);
                    vek_h264_dpb_set_long_term(dpb, cur, m.value1);
                    break;
                default:
                    vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INVALID_MMCO, 0);
                    break;
                }
            }
        }
        if (reset_frame_num)
            *frame_num = 0;
        // Sliding window: with 4 references allowed there are 5 slots, so a fifth reference
        // releases the oldest short-term picture and its slot is reused. At or below the limit, at
        // least one slot must be free.
        if (dpb->num_in_use > dpb->num_ref_frames) {
            next = vek_h264_dpb_find_oldest_short_term(dpb);
            if (next >= 0)
                unmark(dpb, &dpb->pictures[next]);
        } else {
            next = lowest_free_slot(dpb);
        }
        if (next < 0) {
            vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INTERNAL_ERROR, 0);
            next = 0;
        }
    } else {
        // A non-reference picture need not be kept, so the next one is decoded over it.
        next = dpb->current;
    }
    dpb->prev_frame_num = *frame_num;
    dpb->previous = dpb->current;
    // Only the IDR branch can arrive here with -1, since the reference branch has already
    // substituted slot 0.
    if (next < 0) {
        vek_h264_error_(dpb->error_handler, kFile, __LINE__, VEK_H264_DPB_INTERNAL_ERROR, 1);
        dpb->current = 0;
        return false;
    }
    dpb->current = (uint8_t)next;
    return true;
}
