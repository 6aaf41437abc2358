/*
 * Writes two kinds of SEI unit into the bit writer's code queue and returns the number of bits
 * queued. Each starts with a NAL header of type 6, then carries messages made of a type, a size
 * and a payload. Neither function finishes the unit; a send call of the writer must follow.
 */
#include "plugins/simulcast/codec/encode/enc_sei.h"

#include "plugins/simulcast/codec/encode/enc_headers.h"

const uint8_t vek_h264_sei_uuid[16] = {0x8A, 0xB2, 0xC3, 0x44, 0x85, 0x84, 0x2F, 0xFD,
                                       0xA1, 0x12, 0x7A, 0xBC, 0x75, 0x10, 0x22, 0x87};

// Every byte takes one queue entry, so a long payload must pack the queue whenever it is full.
static int32_t put_byte(vek_h264_bitwriter *w, uint8_t b)
{
    if (vek_h264_available_codes_before_flush(w) < 1)
        vek_h264_flush_code_buffer(w);
    return vek_h264_write_bits(w, 8, b);
}

int32_t vek_h264_write_user_data_sei(vek_h264_bitwriter *w, const uint8_t *payload, int32_t length)
{
    int bits = vek_h264_write_nalu_header(w, 0, 6, true);
    bits += put_byte(w, 5);  // payloadType: user_data_unregistered
    int size = length + 16;
    // The last size byte must be below 255, as 0xFF means more follows. A length of 239 gives 255
    // in all, written as 0xFF, 0x00.
    while (size >= 255) {
        bits += put_byte(w, 0xFF);  // payloadSize, 255 per byte
        size -= 255;
    }
    bits += put_byte(w, (uint8_t)size);
    for (uint8_t b : vek_h264_sei_uuid)
        bits += put_byte(w, b);  // uuid_iso_iec_11578
    for (int32_t i = 0; i < length; ++i)
        bits += put_byte(w, payload[i]);  // user_data_payload_byte
    return bits;
}

int32_t vek_h264_write_ref_pic_marking_sei(vek_h264_bitwriter *w, vek_h264_ref_meta *const *metas, int32_t count,
                                           int32_t temporal_level)
{
    int bits = vek_h264_write_nalu_header(w, vek_h264_get_priority(6, temporal_level), 6, true);
    for (int i = 0; i < count; ++i) {
        // The reserved size entry must stay queued until it is filled in; a flush in between would
        // pack it as nothing.
        vek_h264_flush_code_buffer_if_needed(w, 64);
        bits += vek_h264_write_bits(w, 8, 7);  // payloadType: dec_ref_pic_marking_repetition
        uint32_t *size = vek_h264_reserve_code(w);
        int payload = 0;
        payload += vek_h264_write_bits(w, 1, metas[i]->is_idr);              // original_idr_flag
        payload += vek_h264_put_uvlc(w, (uint32_t)metas[i]->frame_num);      // original_frame_num
        payload += vek_h264_write_ref_pic_marking(w, metas[i]);
        if (payload % 8) {
            const int pad = 8 - payload % 8;                                 // payload alignment
            // A one followed by zeros: 5 bits over a byte need pad 3, written as 100.
            payload += vek_h264_write_bits(w, pad, 1u << (pad - 1));
        }
        vek_h264_write_reserved_code(size, 8, (uint32_t)(payload / 8));      // payloadSize
        bits += 8 + payload;
    }
    return bits;
}
