#pragma once
// Which output sizes an encoder pad accepts for a given input size: never larger than the
// input, even in both dimensions, and of the same aspect ratio, compared as the truncated
// 16.16 fixed-point ratios width/height that the encoder's scaler works with.
namespace vek_simulcast {

enum class SizeVerdict {
  kOk,
  kOdd,              // odd output width or height
  kUpscaling,        // output wider or taller than the input
  kInputTooWide,     // input width does not fit the 16.16 ratio (32768 or more)
  kAspectRatio,      // the two truncated ratios differ
  kNoInput,          // input size not known yet (zero or negative)
};

SizeVerdict checkOutputSize(int inWidth, int inHeight, int outWidth, int outHeight);

}  // namespace vek_simulcast
