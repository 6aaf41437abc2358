// vekrtcpdemux: routing of compound RTCP by SSRC.
#include "plugins/rtp/tests/gst_test_env.h"

using namespace gsttest;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v in network byte order: 1234 becomes 00 00 04 D2.
void put32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
// Sender report without report blocks. The length field of each RTCP packet counts 32-bit words
// minus one, so 6 stands for 7 * 4 = 28 bytes, and the sender info behind the SSRC is filled with
// 0x11.
Bytes sr(uint32_t ssrc) {
  Bytes b = {0x80, 200, 0, 6};
  put32(b, ssrc);
  b.resize(28, 0x11);
  return b;
}
// An empty receiver report, 8 bytes. It is also what the demuxer is expected to put in front of
// redirected feedback that has no report before it.
Bytes rr(uint32_t ssrc) {
  Bytes b = {0x80, 201, 0, 1};
  put32(b, ssrc);
  return b;
}
Bytes sdes(uint32_t ssrc) {
  Bytes b = {0x81, 202, 0, 3};
  put32(b, ssrc);
  // One CNAME item, "ab", then zeros that end the item list and pad the chunk to a 32-bit
  // boundary: 16 bytes in all, hence length 3.
  b.insert(b.end(), {1, 2, 'a', 'b', 0, 0, 0, 0});
  return b;
}
// A picture loss indication: payload-specific feedback with format 1. The media SSRC, the second
// one, picks the output pad.
Bytes psfb(uint32_t sender, uint32_t media) {
  Bytes b = {0x81, 206, 0, 2};
  put32(b, sender);
  put32(b, media);
  return b;
}
// Same layout as psfb() but type 205, transport feedback, which isn't redirected.
Bytes rtpfb(uint32_t sender, uint32_t media) {
  Bytes b = {0x81, 205, 0, 2};
  put32(b, sender);
  put32(b, media);
  return b;
}
// APP has a single SSRC, right behind the header, and that one picks the pad.
Bytes app(uint32_t ssrc) {
  Bytes b = {0x80, 204, 0, 2};
  put32(b, ssrc);
  b.insert(b.end(), {'t', 'e', 's', 't'});
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// h feeds the sink and collects from the static "src" pad. Each request() adds a harness on the
// same element that collects from one "src_<ssrc>" pad, so a test can compare what each output
// received.
struct Demux {
  GstHarness* h;
  std::vector<GstHarness*> pads;
  Demux() {
    initOnce();
    h = gst_harness_new_with_padnames("vekrtcpdemux", "sink", "src");
    gst_harness_set_src_caps_str(h, "application/x-rtcp");
  }
  ~Demux() {
    // The request pad harnesses share h's element, so they go before h does.
    for (auto* p : pads) gst_harness_teardown(p);
    gst_harness_teardown(h);
  }
  GstHarness* request(const char* name) {
    // The null sink name leaves the input side to h; this harness attaches to the requested source
    // pad alone.
    pads.push_back(gst_harness_new_with_element(h->element, nullptr, name));
    return pads.back();
  }
  // An empty result means that no buffer arrived. It doesn't wait, because the demuxer pushes its
  // outputs before the input push returns.
  static Bytes pull(GstHarness* from) {
    GstBuffer* b = gst_harness_try_pull(from);
    if (!b) return {};
    Bytes out = bytesOf(b);
    gst_buffer_unref(b);
    return out;
  }
};

TEST(RtcpDemux, WithoutPadsTheSameBufferPasses) {
  Demux d;
  GstBuffer* in = bufferOf(cat({sr(1), sdes(1)}));
  // The push takes one reference. The second keeps the buffer alive, so that an equal address
  // below really means the same buffer and not reused memory.
  gst_buffer_ref(in);
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, in));
  GstBuffer* out = gst_harness_pull(d.h);
  EXPECT_EQ(in, out);
  gst_buffer_unref(out);
  gst_buffer_unref(in);
}

TEST(RtcpDemux, InvalidBufferIsDroppedWithOk) {
  Demux d;
  // Three bytes are less than one RTCP header.
  EXPECT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf({0x80, 200, 0})));
  EXPECT_TRUE(Demux::pull(d.h).empty());
}

TEST(RtcpDemux, PsfbGoesToItsPadBehindAnEmptyRr) {
  Demux d;
  GstHarness* p = d.request("src_1234");
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(cat({sr(5), sdes(5), psfb(77, 1234)}))));
  EXPECT_EQ(cat({sr(5), sdes(5)}), Demux::pull(d.h));
  // A compound packet has to start with a report. The SR isn't copied to the pad, so an empty RR
  // is made up with the feedback's sender SSRC, 77, not the SR's 5.
  EXPECT_EQ(cat({rr(77), psfb(77, 1234)}), Demux::pull(p));
}

TEST(RtcpDemux, ReceiverReportsAreCopiedToEveryPad) {
  Demux d;
  GstHarness* p1 = d.request("src_1");
  GstHarness* p2 = d.request("src_2");
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(cat({rr(9), sdes(9)}))));
  EXPECT_EQ(cat({rr(9), sdes(9)}), Demux::pull(d.h));
  EXPECT_EQ(rr(9), Demux::pull(p1));
  EXPECT_EQ(rr(9), Demux::pull(p2));
}

TEST(RtcpDemux, AppAfterRrNeedsNoExtraReport) {
  Demux d;
  GstHarness* p = d.request("src_7");
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(cat({rr(3), app(7)}))));
  EXPECT_EQ(rr(3), Demux::pull(d.h));
  // The RR copied to each pad already leads the packet. The APP itself moves: it is gone from
  // "src".
  EXPECT_EQ(cat({rr(3), app(7)}), Demux::pull(p));
}

TEST(RtcpDemux, UnrequestedFeedbackAndRtpfbStayOnSrc) {
  Demux d;
  GstHarness* p = d.request("src_1234");
  // Media SSRC 9 has no pad, and the transport feedback names 1234, which has one, but its type
  // isn't routed.
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(cat({sr(5), psfb(5, 9), rtpfb(5, 1234)}))));
  EXPECT_EQ(cat({sr(5), psfb(5, 9), rtpfb(5, 1234)}), Demux::pull(d.h));
  EXPECT_TRUE(Demux::pull(p).empty());
}

TEST(RtcpDemux, ReducedSizePliAloneIsKept) {
  Demux d;
  GstHarness* p = d.request("src_44");
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(psfb(8, 55))));
  EXPECT_EQ(psfb(8, 55), Demux::pull(d.h));
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(psfb(8, 44))));
  // The lone feedback for 44 also gets its RR, made from sender SSRC 8.
  EXPECT_EQ(cat({rr(8), psfb(8, 44)}), Demux::pull(p));
}

// The buffer shows only `size` bytes of `bytes`; what lies behind must never be read.
GstBuffer* visiblePrefix(const Bytes& bytes, size_t size) {
  auto* copy = static_cast<guint8*>(g_memdup2(bytes.data(), bytes.size()));
  GstBuffer* b = gst_buffer_new();
  // The memory is allocated in full but only size bytes are visible. A read past the end therefore
  // meets the planted bytes instead of crashing, and the wrong routing gives it away.
  gst_buffer_append_memory(b, gst_memory_new_wrapped(GstMemoryFlags(0), copy, bytes.size(), 0, size, copy, g_free));
  return b;
}

TEST(RtcpDemux, PacketsTooShortForTheirSsrcFieldsStayOnSrc) {
  // A feedback packet that ends at its header: the SSRCs behind it belong to no packet.
  for (uint8_t type : {uint8_t(206), uint8_t(204)}) {
    SCOPED_TRACE(int(type));
    Demux d;
    GstHarness* p = d.request("src_1234");
    Bytes headerOnly = {0x81, type, 0, 0};
    Bytes input = cat({rr(3), headerOnly});
    // APP keeps its SSRC at offset 4 of the packet, feedback its media SSRC at offset 8. Both
    // places hold 1234 here, so reading either one would send the packet to the requested pad.
    Bytes behind = cat({input, {0, 0, 0x04, 0xD2, 0, 0, 0x04, 0xD2}});  // 1234 twice
    ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, visiblePrefix(behind, input.size())));
    EXPECT_EQ(input, Demux::pull(d.h));
    EXPECT_EQ(rr(3), Demux::pull(p));
  }
}

TEST(RtcpDemux, FailedPushOnSrcReleasesTheRedirectsUnsent) {
  Demux d;
  GstHarness* p = d.request("src_1234");
  gst_pad_set_active(d.h->sinkpad, FALSE);  // what "src" is linked to now refuses data
  // "src" is served first, and its error goes back to the caller; neither the RR copy nor the
  // feedback may then reach the request pad.
  EXPECT_EQ(GST_FLOW_FLUSHING, gst_harness_push(d.h, bufferOf(cat({rr(3), psfb(3, 1234)}))));
  EXPECT_TRUE(Demux::pull(p).empty());
  gst_pad_set_active(d.h->sinkpad, TRUE);
}

TEST(RtcpDemux, PadRequestedMidStreamGetsStickyEventsFirst) {
  Demux d;
  // Lets the stream's first events pass before the pad exists, so the demuxer has to send them
  // again for the late pad.
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(cat({rr(1), sdes(1)}))));
  Demux::pull(d.h);
  GstHarness* p = d.request("src_12");
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(d.h, bufferOf(cat({rr(1), psfb(1, 12)}))));
  GstEvent* first = gst_harness_pull_event(p);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(GST_EVENT_STREAM_START, GST_EVENT_TYPE(first));
  gst_event_unref(first);
  EXPECT_EQ(cat({rr(1), psfb(1, 12)}), Demux::pull(p));
}

TEST(RtcpDemux, PadRequestsAreChecked) {
  Demux d;
  d.request("src_1234");
  // A name already in use and a name without a number are both refused with null.
  EXPECT_EQ(nullptr, gst_element_request_pad_simple(d.h->element, "src_1234"));
  EXPECT_EQ(nullptr, gst_element_request_pad_simple(d.h->element, "src_abc"));
}

}  // namespace
