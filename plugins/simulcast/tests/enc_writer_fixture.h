// A bit writer over a local buffer whose finished NAL units are collected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/simulcast/codec/encode/enc_writebits.h"

namespace enc_test {

// The buffer exists before the writer and outlives it, because the destructor body deletes the
// writer before the members are destroyed.
class WriterFixture {
public:
    WriterFixture(int capacity = 4096) : buf_((size_t)capacity, 0xEE)
    {
        w = vek_h264_bitwriter_create();
        vek_h264_reset_writer(w, buf_.data(), false);
        vek_h264_set_writer_capacity(w, capacity);
    }
    ~WriterFixture() { vek_h264_bitwriter_delete(w); }

    // Finishes the unit; returns its bytes.
    std::vector<uint8_t> send(uint8_t keep = 0)
    {
        keep_ = keep;
        // Cleared so that an undelivered unit returns an empty vector and not the previous one;
        // buffer_sizes and budget carry over from call to call.
        units.clear();
        vek_h264_send_nonslice(w, &WriterFixture::on_nal, this, 1344, &budget);
        return units.empty() ? std::vector<uint8_t>() : units.back();
    }
    // The queued codes as '0'/'1' text.
    std::string bits() const
    {
        char text[4096];
        vek_h264_code_buffer_to_string_(w, text, sizeof(text));
        return text;
    }

    vek_h264_bitwriter *w;
    int32_t budget = 1344;
    std::vector<std::vector<uint8_t>> units;
    std::vector<int32_t> buffer_sizes;

private:
    // Called with user pointing to the fixture. It copies the bytes, since the writer's buffer may
    // be reused, and returns keep_: a value of 1 leaves the unit in the buffer, so the next one
    // follows it.
    static uint8_t on_nal(const uint8_t *nal, int32_t size, const uint8_t *, int32_t buffer_size, int32_t, int32_t,
                          int32_t, void *user)
    {
        auto *self = static_cast<WriterFixture *>(user);
        self->units.emplace_back(nal, nal + size);
        self->buffer_sizes.push_back(buffer_size);
        return self->keep_;
    }
    std::vector<uint8_t> buf_;
    uint8_t keep_ = 0;
};

inline std::vector<uint8_t> bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> out;
    for (int b : v)
        out.push_back((uint8_t)b);
    return out;
}

} // namespace enc_test
