#pragma once
// The raw picture as the H.264 encoder reads it: one contiguous I420 block (luma with pitch
// width, then Cb and Cr with pitch width/2), starting on a 16-byte boundary. A mapped
// GstVideoFrame already in that form is used in place; any other (padded strides, plane
// offsets of odd heights, a video meta, an unaligned start) is copied once per picture into
// a scratch block that is reused while the size stays the same.
#include <gst/video/video.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vek_simulcast {

class PictureInput {
 public:
  /// Bytes of the contiguous form of a width x height picture.
  static size_t contiguousSize(int width, int height);

  /// The encoder's view of a mapped frame: in place when it already has the contiguous
  /// aligned layout, else the scratch copy. Valid until the next call or reset().
  const uint8_t* prepare(const GstVideoFrame& frame);

  /// True when the last prepare() had to copy.
  bool copied() const { return copied_; }

  /// Frees the scratch block (a new input format).
  void reset();

 private:
  struct AlignedFree {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, AlignedFree> scratch_;
  size_t scratchSize_ = 0;
  bool copied_ = false;
};

}  // namespace vek_simulcast
