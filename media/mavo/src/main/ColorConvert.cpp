/*
 * Converts I420 video frames to packed 24-bit RGB or BGR, optionally upside down. A plain version
 * handles one pixel at a time; an SSE2 version handles sixteen and uses the plain pixel routine
 * for what remains of a row. Both use the same fixed-point steps and so give the same bytes, and a
 * change to the arithmetic of one must be made in the other. Callers get the version that suits
 * the processor from i420ToPacked24().
 */
#include "media/mavo/src/main/ColorConvert.h"

#include <emmintrin.h>

#include <cstring>

namespace NUV {
namespace media {
namespace rtp {
namespace {

constexpr int16_t kY = 9535;    // 1.164 x 8192
constexpr int16_t kRV = 13074;  // 1.596 x 8192
constexpr int16_t kGV = 6660;   // 0.813 x 8192
constexpr int16_t kGU = 3211;   // 0.392 x 8192
// The largest factor, and still within a signed 16-bit value; a scale of 16384 would push it past
// 32767.
constexpr int16_t kBU = 16523;  // 2.017 x 8192

// Keeps the upper half of a signed 32-bit product, rounded down, exactly as _mm_mulhi_epi16 does
// for each lane.
inline int mulhi(int a, int b) { return (a * b) >> 16; }
inline uint8_t clamp8(int x) { return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x); }

inline void pixel(int y, int u, int v, uint8_t* out, bool bgr) {
  // The factor 64 together with the 8192 scale and the 16-bit shift leaves results in eighths;
  // adding 4 and shifting by 3 then rounds them. For y = 235 with neutral chroma, 219 * 64 = 14016
  // gives 2039, and (2039 + 4) >> 3 is 255.
  int yy = mulhi((y - 16) * 64, kY);
  int cb = (u - 128) * 64, cr = (v - 128) * 64;
  int r = (yy + mulhi(cr, kRV) + 4) >> 3;
  int g = (yy - mulhi(cr, kGV) - mulhi(cb, kGU) + 4) >> 3;
  int b = (yy + mulhi(cb, kBU) + 4) >> 3;
  out[bgr ? 2 : 0] = clamp8(r);
  out[1] = clamp8(g);
  out[bgr ? 0 : 2] = clamp8(b);
}

inline uint8_t* rowOut(uint8_t* dst, int dstStride, int row, int height, bool flip) {
  // With flip set and a height of 4, source row 0 lands in output row 3 and source row 3 in output
  // row 0.
  return dst + static_cast<long>(flip ? height - 1 - row : row) * dstStride;
}

}  // namespace

void i420ToPacked24Scalar(const I420Planes& src, uint8_t* dst, int dstStride, int width, int height, bool bgr,
                          bool flip) {
  for (int row = 0; row < height; ++row) {
    const uint8_t* y = src.y + static_cast<long>(row) * src.yStride;
    const uint8_t* u = src.u + static_cast<long>(row / 2) * src.uStride;
    const uint8_t* v = src.v + static_cast<long>(row / 2) * src.vStride;
    uint8_t* out = rowOut(dst, dstStride, row, height, flip);
    // Each chroma sample covers a block of two by two pixels. Odd sizes round up: a width of 5
    // reads chroma samples 0 to 2.
    for (int x = 0; x < width; ++x) pixel(y[x], u[x / 2], v[x / 2], out + 3 * x, bgr);
  }
}

void i420ToPacked24Sse2(const I420Planes& src, uint8_t* dst, int dstStride, int width, int height, bool bgr,
                        bool flip) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c16 = _mm_set1_epi16(16), c128 = _mm_set1_epi16(128), c4 = _mm_set1_epi16(4);
  const __m128i cy = _mm_set1_epi16(kY), crv = _mm_set1_epi16(kRV), cgv = _mm_set1_epi16(kGV);
  const __m128i cgu = _mm_set1_epi16(kGU), cbu = _mm_set1_epi16(kBU);
  for (int row = 0; row < height; ++row) {
    const uint8_t* y = src.y + static_cast<long>(row) * src.yStride;
    const uint8_t* u = src.u + static_cast<long>(row / 2) * src.uStride;
    const uint8_t* v = src.v + static_cast<long>(row / 2) * src.vStride;
    uint8_t* out = rowOut(dst, dstStride, row, height, flip);
    int x = 0;
    // Whole groups of sixteen only, so the loads of 16 luma and 8 chroma bytes stay inside the
    // visible row. x stays even, which keeps x / 2 on the right chroma sample here and in the tail
    // loop.
    for (; x + 16 <= width; x += 16) {
      __m128i y16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
      __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
      __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
      __m128i uu = _mm_unpacklo_epi8(u8, u8);  // each chroma sample serves two pixels
      __m128i vv = _mm_unpacklo_epi8(v8, v8);
      __m128i out8[3][2];
      // Widening bytes to 16 bits doubles their size, so the sixteen pixels are computed as two
      // groups of eight. The intermediate values fit: the largest luma input is (255 - 16) * 64 =
      // 15296.
      for (int half = 0; half < 2; ++half) {
        __m128i yw = half ? _mm_unpackhi_epi8(y16, zero) : _mm_unpacklo_epi8(y16, zero);
        __m128i uw = half ? _mm_unpackhi_epi8(uu, zero) : _mm_unpacklo_epi8(uu, zero);
        __m128i vw = half ? _mm_unpackhi_epi8(vv, zero) : _mm_unpacklo_epi8(vv, zero);
        __m128i yy = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(yw, c16), 6), cy);
        __m128i cb = _mm_slli_epi16(_mm_sub_epi16(uw, c128), 6);
        __m128i cr = _mm_slli_epi16(_mm_sub_epi16(vw, c128), 6);
        __m128i rr = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(yy, _mm_mulhi_epi16(cr, crv)), c4), 3);
        __m128i gg = _mm_srai_epi16(
            _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(yy, _mm_mulhi_epi16(cr, cgv)), _mm_mulhi_epi16(cb, cgu)), c4), 3);
        __m128i bb = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(yy, _mm_mulhi_epi16(cb, cbu)), c4), 3);
        out8[0][half] = rr;
        out8[1][half] = gg;
        out8[2][half] = bb;
      }
      // Packing with unsigned saturation limits values to 0 to 255, as clamp8() does, and joins
      // the two halves in pixel order.
      __m128i r8 = _mm_packus_epi16(out8[0][0], out8[0][1]);
      __m128i g8 = _mm_packus_epi16(out8[1][0], out8[1][1]);
      __m128i b8 = _mm_packus_epi16(out8[2][0], out8[2][1]);
      __m128i first = bgr ? b8 : r8, last = bgr ? r8 : b8;
      // Pixels as 32-bit words (first, G, last, 0), written 3 bytes apart: each word's spare
      // byte is overwritten by the next pixel; the row's very last pixel is written bytewise.
      __m128i fg_lo = _mm_unpacklo_epi8(first, g8), fg_hi = _mm_unpackhi_epi8(first, g8);
      __m128i l0_lo = _mm_unpacklo_epi8(last, zero), l0_hi = _mm_unpackhi_epi8(last, zero);
      alignas(16) uint32_t px[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(px), _mm_unpacklo_epi16(fg_lo, l0_lo));
      _mm_store_si128(reinterpret_cast<__m128i*>(px + 4), _mm_unpackhi_epi16(fg_lo, l0_lo));
      _mm_store_si128(reinterpret_cast<__m128i*>(px + 8), _mm_unpacklo_epi16(fg_hi, l0_hi));
      _mm_store_si128(reinterpret_cast<__m128i*>(px + 12), _mm_unpackhi_epi16(fg_hi, l0_hi));
      uint8_t* o = out + 3 * x;
      // When more pixels follow, the spare byte of the sixteenth word falls on the next pixel,
      // which is written afterwards. At width 32 the first group writes 16 words; the second
      // writes 15 and then three bytes, so nothing lands beyond the row.
      int words = x + 16 < width ? 16 : 15;
      for (int i = 0; i < words; ++i) memcpy(o + 3 * i, &px[i], 4);
      if (words == 15) memcpy(o + 45, &px[15], 3);
    }
    // Handles the last 0 to 15 pixels, or the whole row when it is narrower than 16.
    for (; x < width; ++x) pixel(y[x], u[x / 2], v[x / 2], out + 3 * x, bgr);
  }
}

I420ToPackedFn i420ToPacked24() {
  // The processor is asked once, on the first call, and C++ makes this initialisation thread-safe;
  // later calls return the stored choice.
  static const I420ToPackedFn chosen = __builtin_cpu_supports("sse2") ? i420ToPacked24Sse2 : i420ToPacked24Scalar;
  return chosen;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
