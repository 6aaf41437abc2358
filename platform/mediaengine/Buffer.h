#pragma once
// One media buffer of the layer: a GstBuffer with its caps, mapped for the buffer's lifetime.
// Video buffers expose the plane layout GStreamer gives them (GstVideoInfo, and a GstVideoMeta
// when the producer attached one), so readers never assume packed planes.
//
// Threading: a Buffer belongs to one holder at a time; counting is atomic.

#include <gst/gst.h>
#include <gst/video/video.h>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

class Buffer : public vry::ObjectBase {
 public:
  /// Wraps `buffer` described by `caps` (may be null): takes a reference of its own, or the
  /// caller's when `adopt`. `writable` maps it for writing, which needs the only reference.
  Buffer(GstBuffer* buffer, GstCaps* caps, bool writable, bool adopt = false);
  ~Buffer() override;

  unsigned char* get_data() const { return mapped_ ? map_.data : nullptr; }
  unsigned get_data_len() const { return mapped_ ? static_cast<unsigned>(map_.size) : 0; }
  unsigned get_width() const { return haveVideo_ ? GST_VIDEO_INFO_WIDTH(&info_) : 0; }
  unsigned get_height() const { return haveVideo_ ? GST_VIDEO_INFO_HEIGHT(&info_) : 0; }
  bool has_video_info() const { return haveVideo_; }
  /// Byte offset and row stride of a plane, from the buffer's video meta or its caps.
  size_t plane_offset(int plane) const;
  int plane_stride(int plane) const;
  GstVideoFormat get_video_format() const {
    return haveVideo_ ? GST_VIDEO_INFO_FORMAT(&info_) : GST_VIDEO_FORMAT_UNKNOWN;
  }

  /// The GstBuffer (no new reference); valid while this object lives.
  GstBuffer* gst_buffer() const { return buffer_; }
  GstCaps* gst_caps() const { return caps_; }
  /// Releases the mapping and hands out the GstBuffer with its reference; the object is empty
  /// afterwards.
  GstBuffer* take();

 private:
  GstBuffer* buffer_;
  GstCaps* caps_;
  GstMapInfo map_{};
  bool mapped_ = false;
  GstVideoInfo info_{};
  bool haveVideo_ = false;
};

}  // namespace Zel
