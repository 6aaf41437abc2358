/*
 * Computes 32-bit ratio and size results on top of one Euclidean gcd. The reductions divide by it,
 * and lcm() and lcm_ratio() form products in 64 bits and pass them through fits() before
 * narrowing. Zero doubles as the failure value, so callers here must tell an overflow from a zero
 * input themselves.
 */
#include "callcontrol/src/utilities/Arithmetic.h"

#include <limits>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace arithmetic {

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// A 64-bit intermediate that must fit back into 32 bits; logs and gives false otherwise.
bool fits(uint64_t value, const char* what) {
  if (value <= kMax32) return true;
  NUV_LOGF(logger(), NUVLogLevel_Warning, "%s overflows 32 bits (%llu)", what,
           static_cast<unsigned long long>(value));
  return false;
}

}  // namespace

uint32_t gcd(uint32_t a, uint32_t b) {
  // When a is below b the first pass only swaps them: (4, 6) becomes (6, 4), then (4, 2), then (2,
  // 0), giving 2.
  while (b != 0) {
    uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

uint32_t gcd(const Pair& p) { return gcd(p.first, p.second); }

uint32_t lcm(uint32_t a, uint32_t b) {
  if (a == 0 || b == 0) return 0;
  if (a == b) return a;
  // The product is widened before multiplying, and gcd() cannot be 0 here because both values are
  // nonzero.
  uint64_t value = static_cast<uint64_t>(a) * b / gcd(a, b);
  return fits(value, "lcm") ? static_cast<uint32_t>(value) : 0;
}

uint32_t lcm(const Pair& p) { return lcm(p.first, p.second); }

Pair simple_ratio(uint32_t a, uint32_t b) {
  uint32_t g = gcd(a, b);
  // The divisor is 0 only when both sides are 0; (0, 5) has divisor 5 and gives (0, 1).
  if (g == 0) return Pair(0, 0);
  return Pair(a / g, b / g);
}

Pair simple_ratio(const Pair& p) { return simple_ratio(p.first, p.second); }

// With (640, 360, 16, 16) the ratio is 16:9, L is 640, M is 360, N is lcm(360, 16) = 720 and the
// width is 16 * 720 / 9 = 1280, so the result is (1280, 720).
Pair lcm_ratio(uint32_t w, uint32_t h, uint32_t W, uint32_t H) {
  if (w == 0 || h == 0) return Pair(0, 0);
  uint32_t g = gcd(w, h);
  uint64_t a = w / g;
  uint64_t b = h / g;
  // A zero W is no overflow and passes this test; L is then 0 and the result still ends as (0, 0).
  if (W != 0 && W != w && lcm(w, W) == 0) return Pair(0, 0);  // overflow, logged
  uint64_t L = lcm(w, W);
  // The division is exact because L is a multiple of w, and so of a.
  uint64_t M = L * b / a;
  if (!fits(M, "lcm_ratio height")) return Pair(0, 0);
  if (M != 0 && H != 0 && M != H && lcm(static_cast<uint32_t>(M), H) == 0) return Pair(0, 0);
  uint64_t N = lcm(static_cast<uint32_t>(M), H);
  // Exact as well: N is a multiple of M, which is itself a multiple of b.
  uint64_t width = a * N / b;
  if (!fits(width, "lcm_ratio width")) return Pair(0, 0);
  return Pair(static_cast<uint32_t>(width), static_cast<uint32_t>(N));
}

Pair lcm_ratio(const Pair& size, uint32_t W, uint32_t H) {
  return lcm_ratio(size.first, size.second, W, H);
}

Pair scale_to_fit(uint32_t w, uint32_t h, uint32_t budget) {
  uint64_t area = static_cast<uint64_t>(w) * h;
  if (area == 0 || area > budget) return Pair(0, 0);
  // k = 1 is known to fit from the test above. For 320x180 and a budget of 1000000 the area is
  // 57600; k = 4 needs 921600 and k = 5 needs 1440000, so the result is (1280, 720).
  uint64_t k = 1;
  while ((k + 1) * (k + 1) * area <= budget) ++k;
  // k*w <= sqrt(budget/area)*w fits, since k*k*area <= budget < 2^32.
  return Pair(static_cast<uint32_t>(k * w), static_cast<uint32_t>(k * h));
}

Pair scale_to_fit(const Pair& size, uint32_t budget) {
  return scale_to_fit(size.first, size.second, budget);
}

std::ostream& operator<<(std::ostream& os, const Pair& p) {
  return os << "{ " << p.first << ", " << p.second << " }";
}

}  // namespace arithmetic
}  // namespace ecc
}  // namespace nuv
