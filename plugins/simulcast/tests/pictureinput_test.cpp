// The encoder's contiguous aligned picture from mapped video frames of every layout.
#include "plugins/simulcast/src/simulcast/pictureinput.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using vek_simulcast::PictureInput;

namespace {

struct Gst {
  Gst() { gst_init(nullptr, nullptr); }
};
// Constructed before main() runs, so GStreamer is initialised before the first test starts.
const Gst gst;

// Sample value of plane p at (x, y): distinct per plane and position.
uint8_t sample(int p, int x, int y) { return uint8_t(p * 80 + x * 3 + y * 7); }

// A buffer laid out as `info` says (strides, offsets), filled through those strides, with
// the data starting `shift` bytes into its memory.
GstBuffer* makeFrame(const GstVideoInfo& info, size_t shift) {
  const size_t size = GST_VIDEO_INFO_SIZE(&info);
  // The 32 spare bytes cover the at most 15 needed to reach a 16-byte boundary plus the shift.
  auto* block = static_cast<uint8_t*>(g_malloc(size + 32));
  // An address ending in 8 moves up by 16 - 8 = 8. One already aligned would move by 16, which the
  // final % 16 turns into 0.
  uint8_t* aligned = block + (16 - (reinterpret_cast<uintptr_t>(block) & 15)) % 16;
  // The buffer takes over block and frees it with g_free on its last unref. Its data begins at the
  // aligned address plus shift, so a shift of 4 makes it unaligned on purpose, whatever g_malloc
  // returned.
  GstBuffer* buf = gst_buffer_new_wrapped_full(GstMemoryFlags(0), block, size + 32, size_t(aligned - block) + shift,
                                               size, block, g_free);
  GstVideoFrame frame;
  // The buffer carries no video meta, so the mapping takes strides and offsets from info. That is
  // how the padded layouts get into the buffer.
  EXPECT_TRUE(gst_video_frame_map(&frame, &info, buf, GST_MAP_WRITE));
  for (int p = 0; p < 3; ++p) {
    auto* d = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
    for (int y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, p); ++y)
      for (int x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH(&frame, p); ++x) d[y * stride + x] = sample(p, x, y);
  }
  gst_video_frame_unmap(&frame);
  return buf;
}

}  // namespace

// GStreamer's default I420 layout is not always contiguous. At 64x31 it places the first chroma
// plane after 32 luma rows, at 2048, where a packed picture has it at 64 * 31 = 1984. At width 36
// the chroma rows are 18 samples wide but 20 bytes apart. Both cases need a copy even though the
// start is aligned.
TEST(PictureInput, EveryLayoutBecomesContiguousAndAligned) {
  const struct {
    const char* name;
    int width, height;
    int lumaStride;  // 0: GStreamer's default layout
    size_t shift;
    bool copied;
  } cases[] = {
      {"default layout, aligned", 64, 32, 0, 0, false},
      {"default layout, unaligned start", 64, 32, 0, 4, true},
      {"padded strides", 64, 32, 96, 0, true},
      {"odd height: chroma plane offsets differ", 64, 31, 0, 0, true},
      {"width not a multiple of 8: chroma stride padded", 36, 16, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, guint(c.width), guint(c.height));
    if (c.lumaStride) {
      // Padded rows: every plane's stride doubled (luma) or grown by the same amount.
      const int cs = c.lumaStride / 2;
      // For 64x32 with a luma stride of 96, chroma rows are 48 bytes apart, the planes start at 0,
      // 3072 and 3840, and the size is 4608.
      info.stride[0] = c.lumaStride;
      info.stride[1] = info.stride[2] = cs;
      info.offset[1] = gsize(c.lumaStride) * c.height;
      info.offset[2] = info.offset[1] + gsize(cs) * ((c.height + 1) / 2);
      info.size = info.offset[2] + gsize(cs) * ((c.height + 1) / 2);
    }
    GstBuffer* buf = makeFrame(info, c.shift);
    GstVideoFrame frame;
    ASSERT_TRUE(gst_video_frame_map(&frame, &info, buf, GST_MAP_READ));
    PictureInput input;
    const uint8_t* out = input.prepare(frame);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(out) & 15);
    EXPECT_EQ(c.copied, input.copied());
    // Chroma sizes round up, so 31 luma rows go with 16 chroma rows.
    const int cw = (c.width + 1) / 2, ch = (c.height + 1) / 2;
    const uint8_t* planes[3] = {out, out + c.width * c.height, out + c.width * c.height + cw * ch};
    const int widths[3] = {c.width, cw, cw}, heights[3] = {c.height, ch, ch};
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < heights[p]; ++y)
        for (int x = 0; x < widths[p]; ++x)
          ASSERT_EQ(sample(p, x, y), planes[p][y * widths[p] + x]) << "plane " << p << " at " << x << "," << y;
    // Unmapped only after the comparison, because without a copy out points into the mapped frame
    // itself.
    gst_video_frame_unmap(&frame);
    gst_buffer_unref(buf);
  }
}

TEST(PictureInput, ShortBufferDoesNotMap) {
  GstVideoInfo info;
  gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, 64, 32);
  // One byte less than the 3072 that 64x32 needs. Mapping already fails, so such a buffer gives no
  // frame to pass to prepare(), and there is nothing to unmap.
  GstBuffer* buf = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info) - 1, nullptr);
  GstVideoFrame frame;
  EXPECT_FALSE(gst_video_frame_map(&frame, &info, buf, GST_MAP_READ));
  gst_buffer_unref(buf);
}
