#pragma once
// Scaling of 16-bit samples by a percentage, shared by the tone and ring generators (private
// to this folder). The product is taken in 64 bits, divided truncating toward zero, and
// saturated to 16 bits: at 0-100 % this is plain integer arithmetic, above 100 % a loud sample
// clips instead of wrapping into a click of the opposite sign.

#include <cstdint>

namespace nuv {
namespace ecc {

inline int16_t saturate16(int64_t value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

inline void scaleSamples(int16_t* samples, unsigned long count, int percent) {
  for (unsigned long i = 0; i < count; ++i) {
    samples[i] = saturate16(static_cast<int64_t>(samples[i]) * percent / 100);
  }
}

}  // namespace ecc
}  // namespace nuv
