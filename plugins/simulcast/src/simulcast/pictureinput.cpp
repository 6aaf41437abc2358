// Contiguous, aligned I420 input for the H.264 encoder.
#include "plugins/simulcast/src/simulcast/pictureinput.h"

#include <cstdlib>
#include <cstring>

namespace vek_simulcast {

// Presents a mapped I420 frame as one contiguous, 16-byte aligned block. prepare returns the
// frame's own memory when the layout already fits, and otherwise packs the rows into scratch_,
// which this object owns and reuses for frames of equal size. That block comes from aligned_alloc,
// hence the release with std::free.
void PictureInput::AlignedFree::operator()(uint8_t* p) const { std::free(p); }

size_t PictureInput::contiguousSize(int width, int height) {
  const size_t w = size_t(width), h = size_t(height);
  // Chroma rounds up for odd sizes: 5 x 3 needs 15 + 2 * 3 * 2 = 27 bytes.
  const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  return w * h + 2 * cw * ch;
}

const uint8_t* PictureInput::prepare(const GstVideoFrame& frame) {
  const int w = GST_VIDEO_FRAME_WIDTH(&frame), h = GST_VIDEO_FRAME_HEIGHT(&frame);
  const int cw = GST_VIDEO_FRAME_COMP_WIDTH(&frame, 1), ch = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, 1);
  const auto* y = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  const auto* u = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1));
  const auto* v = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2));
  const int ys = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), us = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1),
            vs = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 2);
  const size_t lumaSize = size_t(w) * h, chromaSize = size_t(cw) * ch;
  // A single failed condition forces the copy. In place, the result points into the frame and is
  // usable only while that stays mapped.
  const bool inPlace = (reinterpret_cast<uintptr_t>(y) & 15) == 0 && ys == w && us == cw && vs == cw &&
                       u == y + lumaSize && v == u + chromaSize;
  copied_ = !inPlace;
  if (inPlace) return y;

  const size_t size = contiguousSize(w, h);
  if (!scratch_ || scratchSize_ != size) {
    // The allocation is rounded up to a multiple of the alignment, 27 to 32 for example, while
    // scratchSize_ keeps the exact size for the reuse test.
    scratch_.reset(static_cast<uint8_t*>(std::aligned_alloc(16, (size + 15) & ~size_t(15))));
    scratchSize_ = scratch_ ? size : 0;
    if (!scratch_) return nullptr;
  }
  uint8_t* out = scratch_.get();
  // Row by row, because the source stride may include padding that the packed form leaves out.
  for (int r = 0; r < h; ++r) std::memcpy(out + size_t(r) * w, y + size_t(r) * ys, size_t(w));
  uint8_t* ou = out + lumaSize;
  uint8_t* ov = ou + chromaSize;
  for (int r = 0; r < ch; ++r) {
    std::memcpy(ou + size_t(r) * cw, u + size_t(r) * us, size_t(cw));
    std::memcpy(ov + size_t(r) * cw, v + size_t(r) * vs, size_t(cw));
  }
  return out;
}

void PictureInput::reset() {
  scratch_.reset();
  scratchSize_ = 0;
  copied_ = false;
}

}  // namespace vek_simulcast
