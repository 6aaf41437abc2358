#pragma once
// I420 to packed 24-bit RGB or BGR, ITU-R BT.601 with Y in 16-235:
//   R = 1.164(Y-16) + 1.596(Cr-128)
//   G = 1.164(Y-16) - 0.813(Cr-128) - 0.392(Cb-128)
//   B = 1.164(Y-16) + 2.017(Cb-128)
// saturated to 0-255, computed in 16-bit fixed point (coefficients x 8192, products kept in
// their upper 16 bits, three fraction bits rounded away). `flip` writes the rows bottom-up
// (the first row in memory is the picture's bottom row), in the same pass.
//
// The SSE2 kernel and the scalar reference give identical bytes; the SSE2 one is chosen once
// when the processor has it.

#include <cstdint>

namespace NUV {
namespace media {
namespace rtp {

struct I420Planes {
  const uint8_t* y;
  int yStride;
  const uint8_t* u;  // Cb
  int uStride;
  const uint8_t* v;  // Cr
  int vStride;
};

typedef void (*I420ToPackedFn)(const I420Planes& src, uint8_t* dst, int dstStride, int width, int height,
                               bool bgr, bool flip);

void i420ToPacked24Scalar(const I420Planes& src, uint8_t* dst, int dstStride, int width, int height, bool bgr,
                          bool flip);
void i420ToPacked24Sse2(const I420Planes& src, uint8_t* dst, int dstStride, int width, int height, bool bgr,
                        bool flip);
/// The fastest kernel of this processor.
I420ToPackedFn i420ToPacked24();

}  // namespace rtp
}  // namespace media
}  // namespace NUV
