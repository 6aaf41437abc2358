#pragma once
// GStreamer set-up shared by the element tests: gst_init once, the plug-in from the build
// tree, and helpers for harness buses and RTP packets.
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testsupport/GstLogListWindow.h"

namespace gsttest {

inline void initOnce() {
  static bool done = [] {
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    // gst_init makes GStreamer's first list of log functions, which tests replace.
    peers::GstLogListWindow logList;
    gst_init(nullptr, nullptr);
    return true;
  }();
  (void)done;
}

inline GstBuffer* bufferOf(const std::vector<uint8_t>& bytes) {
  return gst_buffer_new_memdup(bytes.data(), bytes.size());
}

inline std::vector<uint8_t> bytesOf(GstBuffer* b) {
  std::vector<uint8_t> out(gst_buffer_get_size(b));
  gst_buffer_extract(b, 0, out.data(), out.size());
  return out;
}

// A bus attached to the harness element, to read the element's messages.
struct Bus {
  GstBus* bus;
  explicit Bus(GstHarness* h) : bus(gst_bus_new()) { gst_element_set_bus(h->element, bus); }
  // Pending messages hold the element: drop them, or element and bus keep each other alive.
  ~Bus() {
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
  }
  // Next message of the given type, or null.
  GstMessage* pop(GstMessageType type) { return gst_bus_pop_filtered(bus, type); }
  int countElement(const char* name) {
    int n = 0;
    while (GstMessage* m = pop(GST_MESSAGE_ELEMENT)) {
      if (gst_structure_has_name(gst_message_get_structure(m), name)) ++n;
      gst_message_unref(m);
    }
    return n;
  }
};

inline std::vector<uint8_t> rtp(uint16_t seq, uint32_t ssrc, size_t payload, uint8_t pt = 96, bool marker = false) {
  std::vector<uint8_t> p(12 + payload);
  p[0] = 0x80;
  p[1] = uint8_t((marker ? 0x80 : 0) | pt);
  p[2] = uint8_t(seq >> 8); p[3] = uint8_t(seq);
  uint32_t ts = 160u * seq;
  p[4] = uint8_t(ts >> 24); p[5] = uint8_t(ts >> 16); p[6] = uint8_t(ts >> 8); p[7] = uint8_t(ts);
  p[8] = uint8_t(ssrc >> 24); p[9] = uint8_t(ssrc >> 16); p[10] = uint8_t(ssrc >> 8); p[11] = uint8_t(ssrc);
  for (size_t i = 0; i < payload; ++i) p[12 + i] = uint8_t(seq + i * 3);
  return p;
}

}  // namespace gsttest
