// Cross-check against GStreamer's own RFC 5109 encoder (rtpulpfecenc): its FEC packets, with
// a short mask, are read by our FEC library and repair a dropped packet byte for byte.
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"
#include "plugins/rtp/tests/gst_test_env.h"

using namespace gsttest;

namespace {

TEST(UlpfecInterop, OurDecoderRepairsFromRtpulpfecencPackets) {
  initOnce();
  GstElementFactory* f = gst_element_factory_find("rtpulpfecenc");
  if (!f) GTEST_SKIP() << "rtpulpfecenc (gstreamer1.0-plugins-good) is not installed";
  gst_object_unref(f);
  GstHarness* h = gst_harness_new("rtpulpfecenc");
  g_object_set(h->element, "pt", 100u, "percentage", 25u, "multipacket", TRUE, NULL);
  gst_harness_set_src_caps_str(h, "application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96");
  // Frames of four packets, the last one marked.
  for (int i = 0; i < 40; ++i) {
    auto p = rtp(uint16_t(1000 + i), 0x5151, size_t(50 + (i * 37) % 400), 96, i % 4 == 3);
    p[4] = p[5] = 0;
    p[6] = uint8_t(i / 4);
    p[7] = 0;  // one timestamp per frame
    ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf(p)));
  }
  std::vector<std::vector<uint8_t>> out;
  while (GstBuffer* b = gst_harness_try_pull(h)) {
    out.push_back(bytesOf(b));
    gst_buffer_unref(b);
  }
  gst_harness_teardown(h);

  fecDecoderState s;
  rxFecInitDecoder(&s, 100);
  startFecDecoder(&s, false);
  toggleDryRunDecoding(&s, false);
  int fecPackets = 0, recovered = 0;
  std::vector<uint8_t> dropped;
  for (auto& p : out) {
    if ((p[1] & 0x7F) == 100) {
      ++fecPackets;
      ASSERT_EQ(0, p[12] & 0x40) << "long mask: not our format";
      rxFecResult r;
      fecReceiveRtp(&s, p.data(), uint16_t(p.size() - 12), &r);
      if (r.recovered) {
        p.resize(12 + s.recoveredLength);
        EXPECT_EQ(dropped, p);
        ++recovered;
      }
      continue;
    }
    if (((p[2] << 8) | p[3]) % 4 == 1 && dropped.empty()) {
      dropped = p;  // lose one packet of this frame
      continue;
    }
    rxFecResult r;
    fecReceiveRtp(&s, p.data(), uint16_t(p.size() - 12), &r);
  }
  stopFecDecoder(&s);
  EXPECT_GT(fecPackets, 0);
  EXPECT_EQ(1, recovered);
}

}  // namespace
