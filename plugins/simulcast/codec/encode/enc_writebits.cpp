/*
 * Collects variable-length codes in a queue, packs them into a caller's buffer and delivers
 * finished NAL units through a callback. After creation a capacity and a buffer must be set before
 * anything is written. Flushing moves the queue through a 32-bit accumulator into bytes; the bytes
 * of a part-filled word are written too, and rewritten by the next flush. Saving and loading state
 * undo codes back to one snapshot. Sending ends the unit, escapes it and resets the writer for the
 * next one.
 */
#include "plugins/simulcast/codec/encode/enc_writebits.h"

#include <cstdlib>
#include <cstring>
#include <new>

vek_h264_bitwriter *vek_h264_bitwriter_create()
{
    // The size is rounded up to a multiple of 16, as aligned_alloc requires.
    void *p = std::aligned_alloc(16, (sizeof(vek_h264_bitwriter) + 15) & ~size_t(15));
    if (!p)
        return nullptr;
    std::memset(p, 0, sizeof(vek_h264_bitwriter));
    vek_h264_bitwriter *w = static_cast<vek_h264_bitwriter *>(p);
    // Points into the record itself, so a bytewise copy of a writer would go on queuing into the
    // original.
    w->code_end = w->codes;
    w->free_bits = 32;
    return w;
}

void vek_h264_bitwriter_delete(vek_h264_bitwriter *w)
{
    std::free(w);
}

// Capacity counts from out_base, not from the current unit. It is 0 after creation, and every byte
// written then counts as overflow.
void vek_h264_set_writer_capacity(vek_h264_bitwriter *w, int32_t capacity)
{
    w->capacity = capacity;
}

void vek_h264_reset_writer(vek_h264_bitwriter *w, uint8_t *buffer, bool keep)
{
    if (!keep) {
        w->out_base = buffer;
        w->out_pos = 0;
    }
    // When keep is set the buffer argument is ignored and the new unit starts right behind the
    // last.
    w->nal_start = w->out_base + w->out_pos;
    w->code_end = w->codes;
    w->acc = 0;
    w->free_bits = 32;
    w->unchecked_bytes = 0;
    w->overflow = 0;
    w->ep_pos = -1;
    w->ep_zeros = 0;
    w->ep_count = 0;
    // Loading without an earlier save thus returns to the start of the unit.
    w->saved_pos = w->out_pos;
    w->saved_acc = 0;
    w->saved_free_bits = 32;
}

// The entry has length 0 until it is filled in, and a flush skips such entries. The pointer is of
// use only until the next flush, and the caller must make sure the queue has room.
uint32_t *vek_h264_reserve_code(vek_h264_bitwriter *w)
{
    uint32_t *e = w->code_end++;
    *e = 0;
    return e;
}

// Packs like write_bits: length 8 with value 3 is stored as 0x00030008.
void vek_h264_write_reserved_code(uint32_t *entry, int32_t length, uint32_t value)
{
    *entry = ((value & 0xFFFFu) << 16) | (uint32_t)length;
}

// Bypasses the queue and the accumulator, so it belongs at the start of a unit, before any codes.
// These bytes are left out of the emulation scan, which lets a start code keep its zeros.
void vek_h264_write_byte_no_check(vek_h264_bitwriter *w, uint8_t byte)
{
    if (w->out_pos < w->capacity)
        w->out_base[w->out_pos] = byte;
    else
        w->overflow = 1;
    // Advances even when the byte did not fit, so later positions stay consistent.
    w->out_pos++;
    w->unchecked_bytes++;
}

static inline void store_byte(vek_h264_bitwriter *w, int32_t pos, uint8_t b)
{
    if (pos < w->capacity)
        w->out_base[pos] = b;
    else
        w->overflow = 1;
}

void vek_h264_flush_code_buffer(vek_h264_bitwriter *w)
{
    // Steps back over the part-filled word that the last flush wrote out. With 19 free bits, 13
    // are used, so 2 bytes are written again.
    const int partial = (32 - w->free_bits + 7) / 8;
    int32_t pos = w->out_pos - partial;
    uint32_t acc = w->acc;
    int free_bits = w->free_bits;
    for (const uint32_t *c = w->codes; c != w->code_end; ++c) {
        const int n = (int)(*c & 0xFFFF);
        const uint32_t v = *c >> 16;
        if (n == 0)
            continue;
        if (n <= free_bits) {
            // The mask is built in 64 bits because n may be 32, and a 32-bit shift by 32 is
            // undefined.
            acc |= (v & (uint32_t)((1ull << n) - 1)) << (free_bits - n);
            free_bits -= n;
            if (free_bits == 0) {
                for (int k = 0; k < 4; ++k)
                    store_byte(w, pos++, (uint8_t)(acc >> (24 - 8 * k)));
                acc = 0;
                free_bits = 32;
            }
        } else {
            // The code straddles two words. With 5 bits free and n = 8, the top 5 bits complete
            // this word and the other 3 open the next, leaving 29 free.
            const int rest = n - free_bits;
            acc |= (v >> rest) & (uint32_t)((1ull << free_bits) - 1);
            for (int k = 0; k < 4; ++k)
                store_byte(w, pos++, (uint8_t)(acc >> (24 - 8 * k)));
            acc = (v & (uint32_t)((1ull << rest) - 1)) << (32 - rest);
            free_bits = 32 - rest;
        }
    }
    const int tail = (32 - free_bits + 7) / 8;
    for (int k = 0; k < tail; ++k)
        store_byte(w, pos++, (uint8_t)(acc >> (24 - 8 * k)));
    w->out_pos = pos;
    w->acc = acc;
    w->free_bits = free_bits;
    w->code_end = w->codes;
}

void vek_h264_save_writer_state(vek_h264_bitwriter *w)
{
    // Queued codes are not part of the snapshot, so they must be packed first.
    vek_h264_flush_code_buffer(w);
    w->saved_pos = w->out_pos;
    w->saved_acc = w->acc;
    w->saved_free_bits = w->free_bits;
}

void vek_h264_load_writer_state(vek_h264_bitwriter *w)
{
    w->code_end = w->codes;
    // Bytes scanned for emulation prevention may be rewritten now: scan afresh.
    w->ep_pos = -1;
    w->ep_zeros = 0;
    w->ep_count = 0;
    w->out_pos = w->saved_pos;
    w->acc = w->saved_acc;
    w->free_bits = w->saved_free_bits;
    const int low = w->free_bits % 8;
    // The last byte may already hold bits of the dropped codes. With 19 free bits, low is 3 and
    // the mask 0xF8 keeps only the saved bits.
    if (low && w->out_pos > 0 && w->out_pos <= w->capacity)
        w->out_base[w->out_pos - 1] &= (uint8_t)(0xFF << low);
    // Whatever overflowed belonged to the dropped macroblock only if the snapshot fits.
    if (w->out_pos <= w->capacity)
        w->overflow = 0;
}

static int32_t vek_h264_send_output_buffer(vek_h264_bitwriter *w, vek_h264_nal_callback cb, uint8_t lt, int32_t frame_num,
                                  uint8_t last, void *user_data, int32_t max_bytes, int32_t *budget)
{
    vek_h264_flush_code_buffer(w);
    // The stop bit goes into the first free bit of the last byte, and the zeros below it serve as
    // alignment. With 19 free bits that is 1 << 2. A byte-aligned unit needs a whole extra byte,
    // 0x80.
    if (w->free_bits % 8 != 0) {
        if (w->out_pos - 1 < w->capacity)
            w->out_base[w->out_pos - 1] |= (uint8_t)(1u << (w->free_bits % 8 - 1));
    } else {
        store_byte(w, w->out_pos, 0x80);
        w->out_pos++;
    }
    int32_t len = (int32_t)(w->out_base + w->out_pos - w->nal_start);

    // Emulation prevention: count first, insert only when needed.
    const int32_t start = (int32_t)(w->nal_start - w->out_base) + w->unchecked_bytes;
    const int32_t end = w->out_pos;
    int inserts = 0;
    if (!w->overflow) {
        int zeros = 0;
        for (int32_t i = start; i < end; ++i) {
            const uint8_t b = w->out_base[i];
            // Two zeros followed by a byte of 0 to 3 need a 0x03 between them: 00 00 00 01 becomes
            // 00 00 03 00 01. After an insert the byte itself is still counted, as it may be the
            // first zero of a new run.
            if (zeros == 2 && b <= 3) {
                ++inserts;
                zeros = 0;
            }
            zeros = b == 0 ? zeros + 1 : 0;
        }
        // Checked before any byte is moved, so the inserts below cannot run past the buffer.
        if (end + inserts > w->capacity)
            w->overflow = 1;
    }
    if (w->overflow) {
        // Never deliver a truncated unit; the caller's buffer was not overrun.
        w->out_pos = (int32_t)(w->nal_start - w->out_base);
        vek_h264_reset_writer(w, w->out_base, true);
        return -1;
    }
    if (inserts) {
        uint8_t *base = w->out_base;
        int32_t stop = end;
        int zeros = 0;
        for (int32_t i = start; i < stop; ++i) {
            const uint8_t b = base[i];
            if (zeros == 2 && b <= 3) {
                std::memmove(base + i + 1, base + i, (size_t)(stop - i));
                base[i] = 0x03;
                ++stop;
                zeros = 0;
                // The moved byte is looked at again with the zero count cleared, which keeps this
                // loop in step with the counting loop, whose total is added to len.
                continue;  // byte i is now 0x03; the original byte is at i + 1
            }
            zeros = b == 0 ? zeros + 1 : 0;
        }
        len += inserts;
    }
    w->out_pos = (int32_t)(w->nal_start - w->out_base) + len;
    w->acc = 0;
    w->free_bits = 32;
    const uint8_t keep = cb ? cb(w->nal_start, len, w->out_base, w->out_pos, lt, frame_num, last, user_data) : 0;
    // A non-zero answer from the callback leaves the unit in the buffer and the next one follows
    // it, drawing on the same budget. Zero, or no callback, starts again at out_base with a full
    // budget.
    vek_h264_reset_writer(w, w->out_base, keep != 0);
    if (keep)
        *budget -= len;
    else
        *budget = max_bytes;
    return *budget;
}

int32_t vek_h264_send_slice(vek_h264_bitwriter *w, vek_h264_nal_callback cb, uint8_t long_term_index,
                            int32_t frame_num, uint8_t last, void *user_data, int32_t max_bytes_per_packet,
                            int32_t *packet_budget)
{
    return vek_h264_send_output_buffer(w, cb, long_term_index, frame_num, last, user_data, max_bytes_per_packet,
                              packet_budget);
}

int32_t vek_h264_send_nonslice(vek_h264_bitwriter *w, vek_h264_nal_callback cb, void *user_data,
                               int32_t max_bytes_per_packet, int32_t *packet_budget)
{
    return vek_h264_send_output_buffer(w, cb, 0, 0, 0, user_data, max_bytes_per_packet, packet_budget);
}

void vek_h264_code_buffer_to_string_(const vek_h264_bitwriter *w, char *text, int32_t capacity)
{
    int32_t n = 0;
    for (const uint32_t *c = w->codes; c != w->code_end; ++c) {
        const int len = (int)(*c & 0xFFFF);
        const uint32_t v = *c >> 16;
        // Bits 16 and up print as 0 because an entry stores only 16 value bits; length 5 with
        // value 5 prints 00101. Codes already flushed do not appear.
        for (int b = len - 1; b >= 0; --b) {
            if (n >= capacity - 1)
                break;
            text[n++] = (b < 32 && b < 16 && ((v >> b) & 1)) ? '1' : '0';
        }
    }
    if (capacity > 0)
        text[n < capacity ? n : capacity - 1] = '\0';
}

int32_t vek_h264_nal_emulation_count(vek_h264_bitwriter *w)
{
    const int32_t start = (int32_t)(w->nal_start - w->out_base) + w->unchecked_bytes;
    // Restarts the count after a reset or load, or when unchecked bytes have moved the start
    // forward.
    if (w->ep_pos < start) {
        w->ep_pos = start;
        w->ep_zeros = 0;
        w->ep_count = 0;
    }
    // Bytes before the partly filled word no longer change: count them once.
    const int32_t partial = (32 - w->free_bits + 7) / 8;
    int32_t settled = w->out_pos - partial;
    if (settled > w->capacity)
        settled = w->capacity;
    int zeros = w->ep_zeros, n = w->ep_count;
    int32_t i = w->ep_pos;
    for (; i < settled; ++i) {
        const uint8_t b = w->out_base[i];
        if (zeros == 2 && b <= 3) {
            ++n;
            zeros = 0;
        }
        zeros = b == 0 ? zeros + 1 : 0;
    }
    // The cursor is stored here, before the tail is scanned. Tail bytes are rewritten by the next
    // flush, so their share goes only into the returned count. Codes still in the queue are not
    // covered.
    w->ep_pos = i;
    w->ep_zeros = zeros;
    w->ep_count = n;
    const int32_t end = w->out_pos < w->capacity ? w->out_pos : w->capacity;
    for (; i < end; ++i) {
        const uint8_t b = w->out_base[i];
        if (zeros == 2 && b <= 3) {
            ++n;
            zeros = 0;
        }
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return n;
}
