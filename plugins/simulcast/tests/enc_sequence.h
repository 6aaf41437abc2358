// Synthetic I420 test sequences: moving patterns and noise, deterministic by seed.
#pragma once

#include <cstdint>
#include <vector>

namespace enc_test {

enum class Pattern { Moving, Noise, Flat };

// One I420 picture (Y, then U, then V; pitches width and width/2) of the sequence.
std::vector<uint8_t> make_picture(Pattern pattern, int width, int height, int index, uint32_t seed = 1);

} // namespace enc_test
