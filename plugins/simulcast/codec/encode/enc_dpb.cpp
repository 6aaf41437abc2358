/*
 * Ties the encoder's per-picture metas to the slots of the picture buffer and turns reference
 * decisions into H.264 commands. Setup binds one meta to each slot; the command builders then read
 * the current list and slots before a picture is written, and the update applies its marking
 * afterwards and refreshes the ages. Those ages are shared state: they order the long-term
 * pictures by age and also serve as the operand that drops a short-term picture.
 */
#include "plugins/simulcast/codec/encode/enc_dpb.h"

// The slots keep pointers into metas, so that array needs num_ref_frames + 1 entries and must
// outlive the buffer. The modulus 32768 matches the 15-bit frame_num of the SPS and slice header.
bool vek_h264_enc_dpb_init(vek_h264_dpb *dpb, vek_h264_ref_meta *metas, int32_t max_ref_frames, int32_t width16,
                           int32_t height16, uint8_t four_planes, vek_h264_error_handler *error_handler)
{
    if (!vek_h264_dpb_init(dpb, max_ref_frames, width16, height16, 32768, four_planes, error_handler))
        return false;
    // The bound is inclusive because there is one slot more than there are reference frames, for
    // the picture being coded.
    for (int i = 0; i <= dpb->num_ref_frames; ++i) {
        dpb->pictures[i].meta = &metas[i];
        metas[i].age = 0;
        metas[i].temporal_level = 0;
        metas[i].lt_index = -1;
    }
    return true;
}

vek_h264_ref_meta *vek_h264_enc_dpb_curr_ref_meta(vek_h264_dpb *dpb)
{
    return dpb->pictures[dpb->current].meta;
}

// Long-term pictures are named by their index, short-term ones by the distance back from
// frame_num, minus one. The second modulo lifts a negative remainder: frame_num 2 and pic_num
// 32765 give -32764, then 4. out needs two entries.
void vek_h264_generate_rplr(vek_h264_dpb *dpb, int32_t frame_num, int32_t index, vek_h264_rplr *out)
{
    const vek_h264_dpb_picture *p = dpb->ref_list[index];
    if (p->is_long_term) {
        out[0].op = 2;
        out[0].value = p->pic_num;
    } else {
        out[0].op = 0;
        out[0].value = ((frame_num - p->pic_num - 1) % 32768 + 32768) % 32768;
    }
    out[1].op = 3;
    out[1].value = 0;
}

// Writes at most four commands. An index beyond the current range first needs op 4 to widen it, or
// op 6 would name an index not yet allowed.
void vek_h264_generate_mmco_curr_to_long(vek_h264_dpb *dpb, int32_t lt_index, vek_h264_mmco *out)
{
    int n = 0;
    if (lt_index >= dpb->max_lt_idx_plus1) {
        if (dpb->num_in_use == dpb->num_ref_frames) {
            // A full buffer drops its oldest short-term picture. Its age serves as the picture
            // number difference minus one: the picture just before this one has age 0.
            const int oldest = vek_h264_dpb_find_oldest_short_term(dpb);
            if (oldest >= 0)
                out[n++] = {1, dpb->pictures[oldest].meta->age, 0};
        }
        out[n++] = {4, lt_index + 1, 0};
    }
    out[n++] = {6, lt_index, 0};
    out[n++] = {0, 0, 0};
}

bool vek_h264_enc_dpb_update(vek_h264_dpb *dpb, int32_t *frame_num, uint8_t temporal_level)
{
    // Slot and meta are taken before the marking call, because that call may move dpb->current to
    // another slot.
    const int slot = dpb->current;
    vek_h264_dpb_picture *cur = &dpb->pictures[slot];
    vek_h264_ref_meta *meta = cur->meta;
    const uint8_t adaptive = meta->marking[0].op != 0;
    // On an IDR a non-empty command list only means "keep as long-term", so it is passed as the
    // flag and not as adaptive marking.
    const uint8_t lt_flag = meta->is_idr && adaptive;
    cur->frame_num = *frame_num;
    vek_h264_dpb_update_picnums(dpb, *frame_num);
    const bool ok = vek_h264_dpb_update(dpb, frame_num, 1, meta->is_idr, lt_flag, meta->is_idr ? 0 : adaptive,
                                        meta->marking);
    for (int i = 0; i <= dpb->num_ref_frames; ++i)
        dpb->pictures[i].meta->age++;
    // The loop above aged this picture too, so its reset has to come after it.
    meta->age = 0;
    meta->temporal_level = temporal_level;
    meta->lt_index = (cur->is_reference && cur->is_long_term) ? cur->pic_num : -1;
    // Metas of pictures that lost their long-term marking must not keep an index.
    for (int i = 0; i <= dpb->num_ref_frames; ++i) {
        vek_h264_dpb_picture *p = &dpb->pictures[i];
        if (!(p->is_reference && p->is_long_term))
            p->meta->lt_index = -1;
    }
    return ok;
}

// Walks the list up to its null end. pic_num is checked against 0..15 before it indexes the
// tables, and a null lt_status turns the status filter off. Insertion keeps out sorted: ages 3, 7,
// 5 come out as 7, 5, 3.
static int32_t collect(vek_h264_dpb *dpb, const int32_t *lt_status, vek_h264_ref_meta *const *lt_table,
                       vek_h264_ref_meta **out)
{
    int n = 0;
    for (int i = 0; i < 16 && dpb->ref_list[i]; ++i) {
        const vek_h264_dpb_picture *p = dpb->ref_list[i];
        if (!p->is_reference || !p->is_long_term || p->pic_num < 0 || p->pic_num > 15)
            continue;
        if (lt_status && lt_status[p->pic_num] != 0)
            continue;
        vek_h264_ref_meta *m = lt_table[p->pic_num];
        if (!m)
            continue;
        int k = n++;
        while (k > 0 && out[k - 1]->age < m->age) {  // oldest first, stable
            out[k] = out[k - 1];
            --k;
        }
        out[k] = m;
    }
    return n;
}

int32_t vek_h264_ref_pic_marking_repetition(vek_h264_dpb *dpb, const int32_t *lt_status,
                                            vek_h264_ref_meta *const *lt_table, vek_h264_ref_meta **out)
{
    return collect(dpb, lt_status, lt_table, out);
}

int32_t vek_h264_ref_pic_marking_repetition_all_lt_frames(vek_h264_dpb *dpb, vek_h264_ref_meta *const *lt_table,
                                                          vek_h264_ref_meta **out)
{
    return collect(dpb, nullptr, lt_table, out);
}
