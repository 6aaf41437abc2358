/*
 * Rates the processor by timing a six-tap picture interpolation and scaling the rate by the number
 * of cores. Each round allocates four planes and runs the SSE2 filter, which derives a horizontal,
 * a vertical and a combined plane from a source plane; a scalar filter does the same arithmetic
 * one sample at a time. Rounds repeat until the requested processor time is used, and the rate is
 * multiplied by a factor from the core counts. The resulting score can then be mapped to one of
 * three levels. The filters share the plane layout, so padding and alignment rules apply to both
 * the kernels and the buffers.
 */
#include "media/mavo/src/main/CpuBenchmark.h"

#include <emmintrin.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

const char* kFile = "mavo/src/main/CpuBenchmark";
int benchmark_verbose = 0;
volatile int dead_code_eliminatation_dummy = 0;

// The rows above this one are padding: the vertical filter reads up to five rows above the
// picture, and the outputs are filled there by copying.
constexpr int kTop = 32;        // first picture row
constexpr int kPicRows = 1088;  // picture rows

inline uint8_t clip(int x) { return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x); }
// The weights 1, -5, 20, 20, -5, 1 add up to 32, hence the later +16 and shift by 5. A flat area
// of 100 gives 3200, and (3200 + 16) >> 5 is 100 again. For byte input the result lies between
// -2550 and 10710, so it fits 16 bits.
inline int tap(int a, int b, int c, int d, int e, int f) { return a - 5 * b + 20 * c + 20 * d - 5 * e + f; }

// Columns 0-6 take column 7's value and 1977-1983 column 1976's, in one row.
void extendRow(uint8_t* row) {
  for (int c = 0; c < 7; ++c) row[c] = row[7];
  for (int c = 1977; c < kPlaneStride; ++c) row[c] = row[1976];
}

// Both `from` and `to` are included, and a range with `from` above `to` copies nothing. The source
// row must lie outside the range, as std::copy would otherwise copy a row onto itself.
void copyRows(uint8_t* plane, int from, int to, int source) {
  for (int r = from; r <= to; ++r)
    std::copy(plane + static_cast<long>(source) * kPlaneStride, plane + static_cast<long>(source + 1) * kPlaneStride,
              plane + static_cast<long>(r) * kPlaneStride);
}

// Builds the weights from shifts: 16 + 4 makes 20 and 4 + 1 makes 5. Sixteen bits are enough for
// byte samples but not for a second pass over unrounded results.
inline __m128i tap16(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e, __m128i f) {
  __m128i cd = _mm_add_epi16(c, d), be = _mm_add_epi16(b, e);
  __m128i t = _mm_add_epi16(a, f);
  t = _mm_add_epi16(t, _mm_add_epi16(_mm_slli_epi16(cd, 4), _mm_slli_epi16(cd, 2)));  // + 20(c+d)
  return _mm_sub_epi16(t, _mm_add_epi16(_mm_slli_epi16(be, 2), be));                  // - 5(b+e)
}

// The second pass needs 32 bits: with inputs from -2550 to 10710 its sum can reach 42 * 10710 + 10
// * 2550 = 475320.
inline __m128i tap32(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e, __m128i f) {
  __m128i cd = _mm_add_epi32(c, d), be = _mm_add_epi32(b, e);
  __m128i t = _mm_add_epi32(a, f);
  t = _mm_add_epi32(t, _mm_add_epi32(_mm_slli_epi32(cd, 4), _mm_slli_epi32(cd, 2)));
  return _mm_sub_epi32(t, _mm_add_epi32(_mm_slli_epi32(be, 2), be));
}

inline __m128i lo16(__m128i x) { return _mm_unpacklo_epi8(x, _mm_setzero_si128()); }
inline __m128i hi16(__m128i x) { return _mm_unpackhi_epi8(x, _mm_setzero_si128()); }
inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Doubles each 16-bit value into both halves of a 32-bit lane, then shifts right arithmetically,
// which leaves the value with its sign spread over the upper half. SSE2 has no single instruction
// for this.
inline __m128i sext32lo(__m128i x) { return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16); }
inline __m128i sext32hi(__m128i x) { return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16); }

}  // namespace

// Reference for the SSE2 kernel; a change to rounding, padding or row ranges must be made in both.
// S must be readable from five rows above the picture to five rows below it, because V and C are
// computed for three extra rows on each side and each of those reads two rows up and three down.
void interpolation_scalar(int height, int width, const uint8_t* S, uint8_t* H, uint8_t* V, uint8_t* C) {
  (void)width;
  const long run = static_cast<long>(height) * kPlaneStride;
  const long start = static_cast<long>(kTop) * kPlaneStride;
  // Runs over the picture as one long array, so samples near a row's ends mix in the neighbouring
  // row. extendRow then overwrites those columns.
  for (long i = start; i < start + run; ++i)
    H[i] = clip((tap(S[i - 2], S[i - 1], S[i], S[i + 1], S[i + 2], S[i + 3]) + 16) >> 5);
  for (int r = kTop; r < kTop + height; ++r) extendRow(H + static_cast<long>(r) * kPlaneStride);
  copyRows(H, 0, kTop - 1, kTop);
  copyRows(H, kTop + height, kPlaneRows - 1, kTop + height - 1);

  int16_t vbuf[kPlaneStride + 32];
  // Leaves 16 entries free on each side, so the second pass can read v[-2] and three entries past
  // the row's end without bounds checks.
  int16_t* v = vbuf + 16;
  for (int r = kTop - 3; r <= kTop + height + 2; ++r) {
    const uint8_t* s = S + static_cast<long>(r) * kPlaneStride;
    uint8_t* vr = V + static_cast<long>(r) * kPlaneStride;
    uint8_t* cr = C + static_cast<long>(r) * kPlaneStride;
    for (int c = 0; c < kPlaneStride; ++c) {
      // Keeps the vertical sums unrounded for C; rounding them first would lose precision in the
      // second pass. V takes its rounded value from the same sum.
      v[c] = static_cast<int16_t>(tap(s[c - 2 * kPlaneStride], s[c - kPlaneStride], s[c], s[c + kPlaneStride],
                                      s[c + 2 * kPlaneStride], s[c + 3 * kPlaneStride]));
      vr[c] = clip((v[c] + 16) >> 5);
    }
    for (int i = 1; i <= 16; ++i) {
      v[-i] = v[0];
      v[kPlaneStride - 1 + i] = v[kPlaneStride - 1];
    }
    for (int c = 0; c < kPlaneStride; ++c)
      cr[c] = clip((tap(v[c - 2], v[c - 1], v[c], v[c + 1], v[c + 2], v[c + 3]) + 512) >> 10);
    extendRow(vr);
    extendRow(cr);
  }
  for (uint8_t* plane : {V, C}) {
    // Computed rows start at kTop - 3 and end at kTop + height + 2; the nearest computed row fills
    // everything beyond them.
    copyRows(plane, 0, kTop - 4, kTop - 3);
    copyRows(plane, kTop + height + 3, kPlaneRows - 1, kTop + height + 2);
  }
}

// H and V must be 16-byte aligned and the stride a multiple of 16, because they are written with
// aligned stores; S may have any alignment. Whole strides are processed, whatever the width.
void interpolation_sse2(int height, int width, const uint8_t* S, uint8_t* H, uint8_t* V, uint8_t* C) {
  (void)width;
  const __m128i r16 = _mm_set1_epi16(16);
  const __m128i r512 = _mm_set1_epi32(512);
  const long run = static_cast<long>(height) * kPlaneStride;
  const long start = static_cast<long>(kTop) * kPlaneStride;
  for (long i = start; i < start + run; i += 16) {
    const uint8_t* s = S + i;
    __m128i a = load(s - 2), b = load(s - 1), c = load(s), d = load(s + 1), e = load(s + 2), f = load(s + 3);
    __m128i tl = _mm_srai_epi16(_mm_add_epi16(tap16(lo16(a), lo16(b), lo16(c), lo16(d), lo16(e), lo16(f)), r16), 5);
    __m128i th = _mm_srai_epi16(_mm_add_epi16(tap16(hi16(a), hi16(b), hi16(c), hi16(d), hi16(e), hi16(f)), r16), 5);
    // The unsigned saturating pack limits each value to 0-255, doing the job of clip in the scalar
    // version.
    _mm_store_si128(reinterpret_cast<__m128i*>(H + i), _mm_packus_epi16(tl, th));
  }
  for (int r = kTop; r < kTop + height; ++r) extendRow(H + static_cast<long>(r) * kPlaneStride);
  copyRows(H, 0, kTop - 1, kTop);
  copyRows(H, kTop + height, kPlaneRows - 1, kTop + height - 1);

  alignas(16) int16_t vbuf[kPlaneStride + 32];
  // An offset of 16 entries is 32 bytes, so v keeps the buffer's alignment for the aligned stores
  // and loads below.
  int16_t* v = vbuf + 16;
  for (int r = kTop - 3; r <= kTop + height + 2; ++r) {
    const uint8_t* s = S + static_cast<long>(r) * kPlaneStride;
    uint8_t* vr = V + static_cast<long>(r) * kPlaneStride;
    uint8_t* cr = C + static_cast<long>(r) * kPlaneStride;
    for (int c = 0; c < kPlaneStride; c += 16) {
      __m128i a = load(s + c - 2 * kPlaneStride), b = load(s + c - kPlaneStride), cc = load(s + c),
              d = load(s + c + kPlaneStride), e = load(s + c + 2 * kPlaneStride), f = load(s + c + 3 * kPlaneStride);
      __m128i tl = tap16(lo16(a), lo16(b), lo16(cc), lo16(d), lo16(e), lo16(f));
      __m128i th = tap16(hi16(a), hi16(b), hi16(cc), hi16(d), hi16(e), hi16(f));
      _mm_store_si128(reinterpret_cast<__m128i*>(v + c), tl);
      _mm_store_si128(reinterpret_cast<__m128i*>(v + c + 8), th);
      __m128i ol = _mm_srai_epi16(_mm_add_epi16(tl, r16), 5), oh = _mm_srai_epi16(_mm_add_epi16(th, r16), 5);
      _mm_store_si128(reinterpret_cast<__m128i*>(vr + c), _mm_packus_epi16(ol, oh));
    }
    for (int i = 1; i <= 16; ++i) {
      v[-i] = v[0];
      v[kPlaneStride - 1 + i] = v[kPlaneStride - 1];
    }
    for (int c = 0; c < kPlaneStride; c += 8) {
      const int16_t* p = v + c;
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
      __m128i cc = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
      __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
      __m128i lo = _mm_srai_epi32(
          _mm_add_epi32(tap32(sext32lo(a), sext32lo(b), sext32lo(cc), sext32lo(d), sext32lo(e), sext32lo(f)), r512), 10);
      __m128i hi = _mm_srai_epi32(
          _mm_add_epi32(tap32(sext32hi(a), sext32hi(b), sext32hi(cc), sext32hi(d), sext32hi(e), sext32hi(f)), r512), 10);
      // After the shift by 10 the values fit easily in 16 bits, so this pack changes nothing; the
      // limiting to 0-255 comes from the unsigned pack on the next line.
      __m128i packed = _mm_packs_epi32(lo, hi);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + c), _mm_packus_epi16(packed, packed));
    }
    extendRow(vr);
    extendRow(cr);
  }
  for (uint8_t* plane : {V, C}) {
    copyRows(plane, 0, kTop - 4, kTop - 3);
    copyRows(plane, kTop + height + 3, kPlaneRows - 1, kTop + height + 2);
  }
}

namespace {
void do_work() {
  uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};  // S, C, H, V
  for (int i = 0; i < 4; ++i) {
    void* p = nullptr;
    if (posix_memalign(&p, 16, kPlaneBytes) != 0) {
      // Releases only the planes obtained before the failed one.
      for (int j = 0; j < i; ++j) free(planes[j]);
      return;
    }
    planes[i] = static_cast<uint8_t*>(p);
  }
  interpolation_sse2(kPicRows, 1920, planes[0], planes[2], planes[3], planes[1]);
  // Reads one byte from each output plane so that the results are used. Three bytes add up to at
  // most 765, so the branch below isn't taken.
  float sum = static_cast<float>(planes[1][42]) + planes[2][42] + planes[3][42];
  if (sum > 32767.0f) dead_code_eliminatation_dummy = 42;
  for (uint8_t* p : planes) free(p);
}
}  // namespace

void get_cpuinfo(int* physical, int* logical) {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  *logical = online > 0 ? static_cast<int>(online) : 1;
  // Hardware threads of one core share a package and core id, so the set counts cores: eight
  // logical processors on four cores leave four pairs.
  std::set<std::pair<int, int>> cores;
  for (int cpu = 0; cpu < 4096; ++cpu) {
    std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    std::ifstream package(base + "physical_package_id"), core(base + "core_id");
    int p = 0, c = 0;
    if (!(package >> p) || !(core >> c)) {
      // Processor numbers can have gaps, so a missing entry is skipped until the number is more
      // than 64 above the online count; with 8 online the search ends at the first missing one
      // from 73 up.
      if (cpu > *logical + 64) break;
      continue;
    }
    cores.insert({p, c});
  }
  *physical = cores.empty() ? *logical : static_cast<int>(cores.size());
}

float core_score(int physical, int logical) {
  // Each logical processor beyond the physical cores counts half, and the total is capped at 4: 2
  // cores with 4 threads score 3, while 4 with 8 would reach 6 and get 4.
  float cores = physical + 0.5f * (logical - physical);
  return cores < 4.0f ? cores : 4.0f;
}

// Grows more slowly than the core count: 1 gives 1, and the maximum of 4 gives about 3.03.
float cpu_multiplier(float cores) { return powf(cores, 0.8f); }

int benchmark_cpu(float seconds) {
  clock_t t0 = clock();
  int iterations = 0;
  float elapsed = 0;
  if (seconds > 0) {
    do {
      do_work();
      ++iterations;
      // clock() measures the processor time of the process, not wall time, in millionths of a
      // second on POSIX systems, so time spent waiting doesn't count.
      elapsed = static_cast<float>(static_cast<uint32_t>(clock() - t0)) / 1000000.0f;
    } while (seconds > elapsed);
  }
  int physical = 0, logical = 0;
  get_cpuinfo(&physical, &logical);
  float cores = core_score(physical, logical);
  float multiplier = cpu_multiplier(cores);
  float score = iterations * multiplier;
  // The last round usually overruns the requested time, so the division uses the time really
  // spent. The threshold avoids dividing by zero or a tiny value, and with `seconds` at 0 or below
  // the score stays 0. For example, 30 rounds in 1 s with a multiplier of 3.03 give about 91.
  if (elapsed > 0.0001f) score /= elapsed;
  if (benchmark_verbose) {
    // The report goes to the log: standard output is the browser pipe.
    MAVO_INFO("iterations:      %d", iterations);
    MAVO_INFO("physical cores:  %d", physical);
    MAVO_INFO("logical cores:   %d", logical);
    MAVO_INFO("core score:      %.1f", cores);
    MAVO_INFO("cpu multiplier:  %.1f", multiplier);
    MAVO_INFO("score:           %.0f", score);
  }
  return static_cast<int>(score + 0.5f);
}

void benchmark_set_verbose(int verbose) { benchmark_verbose = verbose; }

// Lower bounds are inclusive: 69 gives 0, 70 to 129 give 1, and 130 gives 2.
int interpret_cpu_score(int score) { return score < 70 ? 0 : score < 130 ? 1 : 2; }

}  // namespace rtp
}  // namespace media
}  // namespace NUV
