/*
 * Draws one synthetic I420 picture from a pattern, size, index and seed. Flat and noise fill the
 * whole buffer and return early; the moving pattern computes luma in layers that shift with the
 * index, then two slow chroma waves. Equal arguments give equal pictures, so tests can repeat a
 * sequence.
 */
#include "plugins/simulcast/tests/enc_sequence.h"

#include <cmath>

namespace enc_test {

// Xorshift generator that updates the caller's state; a state of 0 would stay 0 for good.
static uint32_t next(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

std::vector<uint8_t> make_picture(Pattern pattern, int width, int height, int index, uint32_t seed)
{
    std::vector<uint8_t> pic((size_t)width * height * 3 / 2);
    uint8_t *Y = pic.data(), *U = Y + width * height, *V = U + width * height / 4;
    const int cw = width / 2, ch = height / 2;
    if (pattern == Pattern::Flat) {
        for (auto &v : pic)
            v = 128;
        return pic;
    }
    if (pattern == Pattern::Noise) {
        // The added 1 keeps seed 0 with index 0 from starting at zero.
        uint32_t s = seed * 2654435761u + (uint32_t)index * 97u + 1u;
        for (auto &v : pic)
            v = (uint8_t)next(s);
        return pic;
    }
    // Moving: a drifting gradient with a textured square and a disc moving across it.
    const int sqx = (index * 5) % (width > 48 ? width - 48 : 1), sqy = (index * 3) % (height > 48 ? height - 48 : 1);
    const double cx = width * 0.5 + width * 0.3 * std::sin(index * 0.2), cy = height * 0.5 + height * 0.3 * std::cos(index * 0.15);
    const double r2 = (height / 8.0) * (height / 8.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int v = (x + 2 * y + 3 * index) & 255;
            if (x >= sqx && x < sqx + 48 && y >= sqy && y < sqy + 48)
                v = ((x - sqx) / 4 + (y - sqy) / 4) % 2 ? 230 : 20;
            const double dx = x - cx, dy = y - cy;
            // The disc is drawn last and so covers the square; its brightness stays within 180 to
            // 211.
            if (dx * dx + dy * dy < r2)
                v = 180 + ((x * 7 + y * 13) & 31);
            Y[y * width + x] = (uint8_t)v;
        }
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            U[y * cw + x] = (uint8_t)(128 + 60 * std::sin((x + index) * 0.05));
            V[y * cw + x] = (uint8_t)(128 + 60 * std::cos((y - index) * 0.07));
        }
    return pic;
}

} // namespace enc_test
