/*
 * Makes deterministic inputs for element tests and turns what the elements emit into plain vectors
 * that can be compared. Pictures, NAL units and RTP packets are computed from their arguments
 * alone, so equal arguments give equal bytes. Buffers are returned with a reference the caller
 * owns, while the draining helpers release the events and messages they take. initOnce has to run
 * before the helpers that create GStreamer objects.
 */
#include "plugins/simulcast/tests/simulcast_harness.h"

#include <cstdlib>

namespace simtest {

void initOnce() {
  // The static's initialiser runs once, even with concurrent callers. The plug-in path must be set
  // before gst_init, which reads it when it scans for plug-ins.
  static bool done = [] {
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    gst_init(nullptr, nullptr);
    return true;
  }();
  (void)done;
}

GstBuffer* picture(int width, int height, int index, GstClockTime pts) {
  GstVideoInfo info;
  gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, guint(width), guint(height));
  GstBuffer* buf = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
  GstVideoFrame frame;
  gst_video_frame_map(&frame, &info, buf, GST_MAP_WRITE);
  for (int p = 0; p < 3; ++p) {
    auto* d = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
    // Rows are addressed by stride, which may exceed the visible width. Luma wraps at 8 bits:
    // x=10, y=4, index=2 gives 16 ^ 8 = 24. Chroma stays within 128 to 159; the same position
    // gives 128 + 16 = 144.
    for (int y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, p); ++y)
      for (int x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH(&frame, p); ++x)
        d[y * stride + x] = uint8_t(p == 0 ? ((x + 3 * index) ^ (y * 2)) : 128 + ((x + y + index) & 31));
  }
  gst_video_frame_unmap(&frame);
  GST_BUFFER_PTS(buf) = pts;
  return buf;
}

std::string rawCaps(int width, int height, int fpsN, int fpsD) {
  return "video/x-raw,format=I420,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
         ",framerate=" + std::to_string(fpsN) + "/" + std::to_string(fpsD);
}

std::vector<uint8_t> bytesOf(GstBuffer* buffer) {
  std::vector<uint8_t> out(gst_buffer_get_size(buffer));
  gst_buffer_extract(buffer, 0, out.data(), out.size());
  return out;
}

GstBuffer* bufferOf(const std::vector<uint8_t>& bytes, GstClockTime pts) {
  // An empty vector becomes a buffer without memory, so its possibly null data pointer is never
  // passed on to be copied.
  GstBuffer* b = bytes.empty() ? gst_buffer_new() : gst_buffer_new_memdup(bytes.data(), bytes.size());
  GST_BUFFER_PTS(b) = pts;
  return b;
}

std::vector<uint8_t> nal(int nalRefIdc, int type, size_t payload) {
  // nal_ref_idc sits above the five type bits: 3 and 5 give 0x65.
  std::vector<uint8_t> n = {0, 0, 0, 1, uint8_t((nalRefIdc << 5) | type)};
  // Setting the top bit keeps every payload byte at 0x80 or above, so no payload length can
  // imitate a start code.
  for (size_t i = 0; i < payload; ++i) n.push_back(uint8_t(0x80 | i));
  return n;
}

std::vector<uint8_t> rtp(uint16_t seq, uint32_t ts, bool marker, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> p = {0x80,
                            uint8_t((marker ? 0x80 : 0) | 96),
                            uint8_t(seq >> 8),
                            uint8_t(seq),
                            uint8_t(ts >> 24),
                            uint8_t(ts >> 16),
                            uint8_t(ts >> 8),
                            uint8_t(ts),
                            0x11,
                            0x22,
                            0x33,
                            0x44};
  for (uint8_t b : payload) p.push_back(b);
  return p;
}

const char* rtpCaps() { return "application/x-rtp,media=video,payload=96,clock-rate=90000,encoding-name=H264"; }

std::vector<GstEventType> drainEvents(GstHarness* h) {
  std::vector<GstEventType> types;
  while (GstEvent* e = gst_harness_try_pull_event(h)) {
    types.push_back(GST_EVENT_TYPE(e));
    gst_event_unref(e);
  }
  return types;
}

Bus::Bus(GstElement* element) : bus_(gst_bus_new()) { gst_element_set_bus(element, bus_); }

// The element may hold its own reference to the bus and outlive this object; flushing drops queued
// messages and makes the bus discard later ones.
Bus::~Bus() {
  for (GstMessage* m : kept_) gst_message_unref(m);
  gst_bus_set_flushing(bus_, TRUE);
  gst_object_unref(bus_);
}

// Empties the bus into kept_ first, then splits that list, so messages of other types keep their
// arrival order across calls.
std::vector<std::string> Bus::take(GstMessageType type) {
  while (GstMessage* m = gst_bus_pop(bus_)) kept_.push_back(m);
  std::vector<std::string> out;
  std::vector<GstMessage*> rest;
  for (GstMessage* m : kept_) {
    // Message types are bit flags, so several can be combined in one call.
    if (!(GST_MESSAGE_TYPE(m) & type)) {
      rest.push_back(m);
      continue;
    }
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_WARNING) gst_message_parse_warning(m, &error, &debug);
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) gst_message_parse_error(m, &error, &debug);
    if (error) {
      out.push_back(error->message);
      g_error_free(error);
      g_free(debug);
    } else if (const GstStructure* st = gst_message_get_structure(m)) {
      out.push_back(gst_structure_get_name(st));
    } else {
      out.push_back(GST_MESSAGE_TYPE_NAME(m));
    }
    gst_message_unref(m);
  }
  kept_.swap(rest);
  return out;
}

std::vector<int> nalTypes(const std::vector<uint8_t>& stream) {
  std::vector<int> types;
  // The bound ensures a header byte exists after the four-byte start code, and adding to i avoids
  // unsigned underflow on streams shorter than four bytes.
  for (size_t i = 0; i + 4 < stream.size(); ++i)
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 && stream[i + 3] == 1) types.push_back(stream[i + 4] & 31);
  return types;
}

}  // namespace simtest
