#pragma once
// Shared set-up of the simulcast element tests: GStreamer with the plug-ins of the build
// tree, raw pictures, NAL units and RTP packets as buffers, and the element messages a
// harness's bus collects.
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

/// gst_init once, with the plug-ins found in the build tree.
void initOnce();

/// An I420 picture (GStreamer's default layout) whose content moves with `index`.
GstBuffer* picture(int width, int height, int index, GstClockTime pts);
std::string rawCaps(int width, int height, int fpsN = 30, int fpsD = 1);

std::vector<uint8_t> bytesOf(GstBuffer* buffer);
GstBuffer* bufferOf(const std::vector<uint8_t>& bytes, GstClockTime pts = GST_CLOCK_TIME_NONE);

/// A byte-stream NAL unit: start code, header (nal_ref_idc, type), then `payload` bytes.
std::vector<uint8_t> nal(int nalRefIdc, int type, size_t payload = 4);

/// An RTP packet of payload type 96 carrying `payload`.
std::vector<uint8_t> rtp(uint16_t seq, uint32_t ts, bool marker, const std::vector<uint8_t>& payload);
const char* rtpCaps();

/// Types of the events the harness's sink pad received, in order (drained).
std::vector<GstEventType> drainEvents(GstHarness* h);

/// The element's messages on a bus of the test's own.
class Bus {
 public:
  explicit Bus(GstElement* element);
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  /// Messages of `type` so far (taken); the text of warnings and errors, or the structure
  /// name of element messages. Messages of other types stay for later calls.
  std::vector<std::string> take(GstMessageType type);

 private:
  GstBus* bus_;
  std::vector<GstMessage*> kept_;
};

/// The NAL unit types of an Annex B byte stream, in order.
std::vector<int> nalTypes(const std::vector<uint8_t>& stream);

}  // namespace simtest
