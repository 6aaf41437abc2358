// Bit writer and NAL unit output (H.264 Annex B, 7.4.1 emulation prevention).
//
// Producers queue variable-length codes (at most 256 between two packings; a code
// carries at most 16 significant value bits and up to 32 bits of length). Packing
// turns them into bytes, most significant bit first. A send operation finishes the
// NAL unit (stop bit, emulation prevention) and hands it to the NAL callback.
// The writer never writes past `capacity` bytes of its buffer: a unit that would
// overflow is marked and dropped instead of delivered.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/encode/vekh264enc.h"

constexpr int VEK_H264_CODE_QUEUE = 256;

struct vek_h264_bitwriter {
    uint32_t codes[VEK_H264_CODE_QUEUE];  // bits 0-15 length, bits 16-31 value
    uint32_t *code_end;
    uint8_t *out_base;
    int32_t out_pos;
    uint8_t *nal_start;
    uint32_t acc;
    int32_t free_bits;
    int32_t unchecked_bytes;
    int32_t saved_pos;
    uint32_t saved_acc;
    int32_t saved_free_bits;
    int32_t capacity;     // bytes usable from out_base
    uint8_t overflow;     // the unit under construction did not fit
};

vek_h264_bitwriter *vek_h264_bitwriter_create();
void vek_h264_bitwriter_delete(vek_h264_bitwriter *w);

// keep = false: start at buffer (capacity bytes); keep = true: continue after the
// last unit in the same buffer.
void vek_h264_reset_writer(vek_h264_bitwriter *w, uint8_t *buffer, bool keep);
void vek_h264_set_writer_capacity(vek_h264_bitwriter *w, int32_t capacity);

inline int32_t vek_h264_write_bits(vek_h264_bitwriter *w, int32_t length, uint32_t value)
{
    *w->code_end++ = ((value & 0xFFFFu) << 16) | (uint32_t)length;
    return length;
}
uint32_t *vek_h264_reserve_code(vek_h264_bitwriter *w);
void vek_h264_write_reserved_code(uint32_t *entry, int32_t length, uint32_t value);
void vek_h264_write_byte_no_check(vek_h264_bitwriter *w, uint8_t byte);
inline int32_t vek_h264_available_codes_before_flush(const vek_h264_bitwriter *w)
{
    return VEK_H264_CODE_QUEUE - (int32_t)(w->code_end - w->codes);
}
void vek_h264_flush_code_buffer(vek_h264_bitwriter *w);
inline void vek_h264_flush_code_buffer_if_needed(vek_h264_bitwriter *w, int32_t n)
{
    if ((w->code_end - w->codes) + n > VEK_H264_CODE_QUEUE)
        vek_h264_flush_code_buffer(w);
}
void vek_h264_save_writer_state(vek_h264_bitwriter *w);
void vek_h264_load_writer_state(vek_h264_bitwriter *w);

// Finish the NAL unit and deliver it; returns the new packet budget. A unit that
// overflowed the buffer is not delivered (the budget is then returned unchanged).
int32_t vek_h264_send_slice(vek_h264_bitwriter *w, vek_h264_nal_callback cb, uint8_t long_term_index,
                            int32_t frame_num, uint8_t last, void *user_data, int32_t max_bytes_per_packet,
                            int32_t *packet_budget);
int32_t vek_h264_send_nonslice(vek_h264_bitwriter *w, vek_h264_nal_callback cb, void *user_data,
                               int32_t max_bytes_per_packet, int32_t *packet_budget);

// Debugging aid: the queued codes' bits as '0'/'1' characters, NUL-terminated.
void vek_h264_code_buffer_to_string_(const vek_h264_bitwriter *w, char *text, int32_t capacity);

// Emulation-prevention bytes the unit under construction would need so far (counted
// over the bytes packed up to now); lets slice sizing include them.
int32_t vek_h264_nal_emulation_count(const vek_h264_bitwriter *w);
