// Cross-check against GStreamer's own RFC 5109 elements: rtpulpfecenc's FEC packets, with a
// short mask, are read by our FEC library and repair a dropped packet byte for byte; our
// encoder's FEC packets repair through rtpstorage + rtpulpfecdec once moved into the media's
// sequence numbering, the one place where the two formats differ.
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"
#include "plugins/rtp/tests/fec_test_util.h"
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

namespace {

// Where the formats part: rtpulpfecdec finds a FEC packet through rtpstorage by its RTP
// sequence number, which must lie in the media stream's own sequence space (rtpulpfecenc
// renumbers the media to make room). Ours keep the media SSRC but count their own sequence
// numbers from 0 (RTP header bytes 2..3); FEC header, level-0 header and payload are the same.
struct UlpfecdecRun {
  std::vector<uint8_t> dropped;
  std::vector<uint8_t> recovered;  // sequence number bytes cleared
  guint recoveredCount = 0;
  guint unrecoveredCount = 0;
};

GstBuffer* stamped(const std::vector<uint8_t>& p, int index) {
  GstBuffer* b = bufferOf(p);
  GST_BUFFER_PTS(b) = GST_BUFFER_DTS(b) = GstClockTime(index) * 10 * GST_MSECOND;
  return b;
}

// Media leaves a free sequence number after every group of four; with `intoMediaSpace` our
// FEC packet takes it, otherwise it keeps the number our encoder gave it.
UlpfecdecRun runThroughRtpulpfecdec(bool intoMediaSpace) {
  UlpfecdecRun run;
  GstHarness* enc = gst_harness_new("vekrtpfecencoder");
  g_object_set(enc->element, "payload-number", 100u, "max-interval", 4u, "enabled", TRUE, NULL);
  gst_harness_set_src_caps_str(enc, "application/x-rtp");
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < 4; ++i)
      gst_harness_push(enc, bufferOf(fectest::media(uint16_t(1000 + g * 5 + i), 60 + 13 * i, 0x5151)));
  std::vector<std::vector<uint8_t>> stream;
  while (GstBuffer* b = gst_harness_try_pull(enc)) {
    stream.push_back(bytesOf(b));
    gst_buffer_unref(b);
  }
  gst_harness_teardown(enc);

  GstHarness* h = gst_harness_new_parse("rtpstorage name=storage size-time=1000000000 ! rtpulpfecdec name=dec pt=100");
  GstElement* storageElement = gst_bin_get_by_name(GST_BIN(h->element), "storage");
  GstElement* dec = gst_bin_get_by_name(GST_BIN(h->element), "dec");
  GObject* storage = nullptr;
  g_object_get(storageElement, "internal-storage", &storage, NULL);
  g_object_set(dec, "storage", storage, NULL);
  gst_harness_set_src_caps_str(
      h, "application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96,ssrc=(uint)20817");
  const uint16_t lost = 1011;
  int index = 0;
  uint16_t previous = 0;
  for (auto& p : stream) {
    uint16_t seq = uint16_t(p[2] << 8 | p[3]);
    if ((p[1] & 0x7F) == 100 && intoMediaSpace) {
      seq = uint16_t(previous + 1);
      p[2] = uint8_t(seq >> 8);
      p[3] = uint8_t(seq);
    }
    previous = seq;
    int at = (p[1] & 0x7F) == 100 ? index - 1 : (seq - 1000);
    index = at + 1;
    if (seq == lost && (p[1] & 0x7F) != 100) {
      run.dropped = p;
      continue;
    }
    gst_harness_push(h, stamped(p, at));
  }
  gst_harness_push_event(
      h, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM,
                              gst_structure_new("GstRTPPacketLost", "seqnum", G_TYPE_UINT, guint(lost), "timestamp",
                                                G_TYPE_UINT64, guint64((lost - 1000) * 10 * GST_MSECOND), "duration",
                                                G_TYPE_UINT64, guint64(10 * GST_MSECOND), "might-have-been-fec",
                                                G_TYPE_BOOLEAN, FALSE, NULL)));
  while (GstBuffer* b = gst_harness_try_pull(h)) {
    auto bytes = bytesOf(b);
    // The decoder's output carries sequence numbers of its own base; compare the rest.
    if (bytes.size() == run.dropped.size() && (bytes[1] & 0x7F) == 96) {
      bytes[2] = bytes[3] = 0;
      auto expected = run.dropped;
      expected[2] = expected[3] = 0;
      if (bytes == expected) run.recovered = bytes;
    }
    gst_buffer_unref(b);
  }
  g_object_get(dec, "recovered", &run.recoveredCount, "unrecovered", &run.unrecoveredCount, NULL);
  g_object_unref(storage);
  gst_object_unref(storageElement);
  gst_object_unref(dec);
  gst_harness_teardown(h);
  return run;
}

bool haveUlpfecdec() {
  initOnce();
  for (const char* name : {"rtpulpfecdec", "rtpstorage"}) {
    GstElementFactory* f = gst_element_factory_find(name);
    if (!f) return false;
    gst_object_unref(f);
  }
  return true;
}

TEST(UlpfecInterop, RtpulpfecdecIgnoresOurFecUnderItsOwnSequenceNumbers) {
  if (!haveUlpfecdec()) GTEST_SKIP() << "rtpulpfecdec/rtpstorage (gstreamer1.0-plugins-good) are not installed";
  UlpfecdecRun run = runThroughRtpulpfecdec(false);
  EXPECT_EQ(0u, run.recoveredCount);
  EXPECT_EQ(1u, run.unrecoveredCount);
  EXPECT_TRUE(run.recovered.empty());
}

TEST(UlpfecInterop, RtpulpfecdecRepairsFromOurFecOnceItSitsInTheMediaSequence) {
  if (!haveUlpfecdec()) GTEST_SKIP() << "rtpulpfecdec/rtpstorage (gstreamer1.0-plugins-good) are not installed";
  UlpfecdecRun run = runThroughRtpulpfecdec(true);
  EXPECT_EQ(1u, run.recoveredCount);
  ASSERT_FALSE(run.dropped.empty());
  EXPECT_FALSE(run.recovered.empty()) << "recovered packet differs from the dropped one";
}

}  // namespace
