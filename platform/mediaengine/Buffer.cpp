/*
 * Maps a GstBuffer once in the constructor and answers plane layout questions from that buffer's
 * meta or its caps, until the destructor or take() ends the mapping.
 */
#include "platform/mediaengine/Buffer.h"

namespace Zel {

Buffer::Buffer(GstBuffer* buffer, GstCaps* caps, bool writable, bool adopt)
    : buffer_(buffer && !adopt ? gst_buffer_ref(buffer) : buffer), caps_(caps ? gst_caps_ref(caps) : nullptr) {
  if (buffer_)
    mapped_ = gst_buffer_map(buffer_, &map_, writable ? GST_MAP_READWRITE : GST_MAP_READ);
  if (caps_ && gst_caps_get_size(caps_) > 0 &&
      g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps_, 0)), "video/x-raw"))
    haveVideo_ = gst_video_info_from_caps(&info_, caps_);
}

Buffer::~Buffer() {
  // The mapping must end before the unref, which may free the memory it points into.
  if (mapped_) gst_buffer_unmap(buffer_, &map_);
  if (buffer_) gst_buffer_unref(buffer_);
  if (caps_) gst_caps_unref(caps_);
}

size_t Buffer::plane_offset(int plane) const {
  if (!haveVideo_ || plane >= static_cast<int>(GST_VIDEO_INFO_N_PLANES(&info_))) return 0;
  // The attached meta wins over the caps, because a producer may pad rows or planes in a way the
  // caps alone do not describe.
  if (GstVideoMeta* meta = gst_buffer_get_video_meta(buffer_)) return meta->offset[plane];
  return GST_VIDEO_INFO_PLANE_OFFSET(&info_, plane);
}

int Buffer::plane_stride(int plane) const {
  if (!haveVideo_ || plane >= static_cast<int>(GST_VIDEO_INFO_N_PLANES(&info_))) return 0;
  if (GstVideoMeta* meta = gst_buffer_get_video_meta(buffer_)) return meta->stride[plane];
  return GST_VIDEO_INFO_PLANE_STRIDE(&info_, plane);
}

GstBuffer* Buffer::take() {
  if (mapped_) gst_buffer_unmap(buffer_, &map_);
  mapped_ = false;
  GstBuffer* b = buffer_;
  // With buffer_ null and mapped_ false, the destructor releases only the caps.
  buffer_ = nullptr;
  return b;
}

}  // namespace Zel
