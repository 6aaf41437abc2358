#pragma once
// Integer ratio arithmetic for picture sizes (width, height).
//
// All values are unsigned 32-bit. Intermediate products are formed in 64 bits; a result
// that does not fit in 32 bits is reported as 0 (or (0, 0) for pairs) and logged, instead
// of wrapping silently into a plausible-looking wrong size. Inputs that have no meaningful
// answer (a zero side where a ratio is needed) also give 0 / (0, 0).
// Stateless; callable from any thread.

#include <cstdint>
#include <ostream>
#include <utility>

namespace nuv {
namespace ecc {
namespace arithmetic {

typedef std::pair<uint32_t, uint32_t> Pair;

/// Greatest common divisor by Euclid; gcd(a, 0) = a, gcd(0, 0) = 0.
uint32_t gcd(uint32_t a, uint32_t b);
uint32_t gcd(const Pair& p);

/// Least common multiple; 0 when either is 0, and 0 (logged) when it exceeds 32 bits.
uint32_t lcm(uint32_t a, uint32_t b);
uint32_t lcm(const Pair& p);

/// The pair divided by its greatest common divisor; (0, 0) for (0, 0).
Pair simple_ratio(uint32_t a, uint32_t b);
Pair simple_ratio(const Pair& p);

/// The smallest size with the aspect ratio of (w, h) whose width is built from lcm(w, W) and
/// whose height is a multiple of H. (0, 0) for a zero side or on overflow.
Pair lcm_ratio(uint32_t w, uint32_t h, uint32_t W, uint32_t H);
Pair lcm_ratio(const Pair& size, uint32_t W, uint32_t H);

/// (k*w, k*h) for the largest k >= 1 with k*k*w*h <= budget; (0, 0) when w*h exceeds the
/// budget or is 0.
Pair scale_to_fit(uint32_t w, uint32_t h, uint32_t budget);
Pair scale_to_fit(const Pair& size, uint32_t budget);

/// Writes "{ first, second }".
std::ostream& operator<<(std::ostream& os, const Pair& p);

}  // namespace arithmetic
}  // namespace ecc
}  // namespace nuv
