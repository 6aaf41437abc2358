// Output-size rules of the encoder pads.
#include "plugins/simulcast/src/simulcast/encodersize.h"

#include <cstdint>

namespace vek_simulcast {

namespace {
constexpr int kArShift = 16;
}

SizeVerdict checkOutputSize(int inWidth, int inHeight, int outWidth, int outHeight) {
  // Tested first, so an odd output size is reported even while the input size is unknown.
  if ((outWidth & 1) || (outHeight & 1)) return SizeVerdict::kOdd;
  if (inWidth <= 0 || inHeight <= 0 || outWidth <= 0 || outHeight <= 0) return SizeVerdict::kNoInput;
  if (outWidth > inWidth || outHeight > inHeight) return SizeVerdict::kUpscaling;
  if (inWidth >= (1 << (31 - kArShift))) return SizeVerdict::kInputTooWide;
  // 1280x720 and 640x360 both give 116508 and pass; 426x240 gives 116326 and is refused. 64 bits
  // keep the shift from overflowing.
  const int64_t in = (int64_t(inWidth) << kArShift) / inHeight;
  const int64_t out = (int64_t(outWidth) << kArShift) / outHeight;
  if (in != out) return SizeVerdict::kAspectRatio;
  return SizeVerdict::kOk;
}

}  // namespace vek_simulcast
