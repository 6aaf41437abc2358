// The simulcast elements' handling of outside input, in one target:
//  - the temporal splitter's reading of a unit's start code and NAL header;
//  - the temporal funnel's packet checks (RTP validation, payload kinds) and depayloading of
//    a sequence of packets (single units, aggregates, fragments that may or may not join);
//  - the funnel's merge by RTP timestamp, driven by a sequence of packets read from the
//    input (pad, timestamp) with releases, pad changes, end of stream and draining in between.
// The first byte chooses how the rest is read, so the corpus can hold each kind of input.
#include <gst/gst.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/simulcast/src/simulcast/h264nal.h"
#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"
#include "plugins/simulcast/src/simulcast/temporalsync.h"

namespace {

void unitAtTheSplitter(const uint8_t* data, size_t size) {
  const vek_simulcast::NalHeader h = vek_simulcast::readNalHeader(data, size);
  if (h.result == vek_simulcast::NalHeaderResult::kOk) {
    if (size_t(h.startCode) >= size || h.temporalId() < 0 || h.temporalId() > 3) abort();
  }
}

// Packets of one stream through one depayloader, as the funnel releases them: a length
// byte, then that many bytes, repeated (a short last piece is a packet of what is left), so
// that fragments can meet their start, their end or a gap.
void packetsAtTheFunnel(const uint8_t* data, size_t size) {
  vek_simulcast::RtpNalDepayloader depayloader;
  std::vector<GstBuffer*> units;
  for (size_t at = 0; at < size;) {
    const size_t length = data[at++];
    const size_t n = std::min(length, size - at);
    GstBuffer* packet = n ? gst_buffer_new_memdup(data + at, n) : gst_buffer_new();
    at += n;
    GST_BUFFER_PTS(packet) = GST_SECOND;
    vek_simulcast::RtpPacketInfo info;
    const bool valid = vek_simulcast::readRtpPacket(packet, &info);
    units.clear();
    const vek_simulcast::NalVerdict verdict = depayloader.depayload(packet, units);
    if (!valid && (verdict != vek_simulcast::NalVerdict::kEmpty || !units.empty())) abort();
    for (GstBuffer* nal : units) {
      // A whole unit behind a start code: a header byte at least, never above the cap.
      const size_t bytes = gst_buffer_get_size(nal);
      if (bytes < 5 || bytes > vek_simulcast::NalAssembler::kMaxUnitBytes + 4) abort();
      uint8_t head[5];
      gst_buffer_extract(nal, 0, head, sizeof head);
      if (head[0] || head[1] || head[2] || head[3] != 1 || (head[4] & 0x80)) abort();
      gst_buffer_unref(nal);
    }
    gst_buffer_unref(packet);
  }
}

void mergeSequence(const uint8_t* data, size_t size) {
  static const int kPads[4] = {};
  vek_simulcast::TemporalSync<int> sync(16);
  bool present[4] = {};
  size_t released = 0, queued = 0;
  auto active = [](const void*) { return true; };
  for (size_t at = 0; at + 2 <= size; at += 2) {
    const uint8_t op = data[at], arg = data[at + 1];
    const void* pad = &kPads[op & 3];
    switch ((op >> 2) & 7) {
      case 0:
        if (!present[op & 3]) sync.addPad(pad);
        present[op & 3] = true;
        break;
      case 1:
        sync.removePad(pad);
        present[op & 3] = false;
        break;
      case 2:
        sync.setEos(pad);
        break;
      case 3:
        released += sync.release(active).size();
        break;
      case 4:
        sync.flush();
        break;
      case 5:
        released += sync.drain().size();
        break;
      default: {
        // A packet; timestamps near the wrap make the serial order matter.
        const uint32_t ts = 0xFFFFFF00u + uint32_t(arg) * 3u;
        if (sync.push(pad, ts, int(arg)) != vek_simulcast::TemporalSync<int>::PushResult::kLate) ++queued;
        break;
      }
    }
  }
  (void)released;
  (void)queued;
}

}  // namespace

// Only GStreamer's core (buffers) is used, so no registry is read or scanned: with the user's
// registry every installed plug-in's features came along, the process passed 2048 GLib quarks,
// and GLib then drops its first quark block on purpose, which LeakSanitizer reports at exit
// (16 KB from g_malloc) and fails a clean run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_setenv("GST_REGISTRY_DISABLE", "yes", TRUE);
  gst_init(nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: unitAtTheSplitter(rest, n); break;
    case 1: packetsAtTheFunnel(rest, n); break;
    default: mergeSequence(rest, n); break;
  }
  return 0;
}
