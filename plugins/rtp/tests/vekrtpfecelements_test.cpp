// vekrtpfecencoder and vekrtpfecdecoder in harnesses.
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#include "plugins/rtp/tests/gst_test_env.h"

#include <random>

using namespace gsttest;

namespace {

// Same value as VEK_BUFFER_FLAG_FEC_RECOVERED in the plug-in.
const GstBufferFlags kRecovered = GstBufferFlags(GST_BUFFER_FLAG_LAST << 1);

uint16_t seqOf(const std::vector<uint8_t>& p) { return uint16_t(p[2] << 8 | p[3]); }
// The mask strips the marker bit that shares this byte, so a marked media packet still reads as
// 96.
uint8_t ptOf(const std::vector<uint8_t>& p) { return p[1] & 0x7F; }

// Owns the harness for one element. The caps go out in the constructor, before the first packet,
// so a test can set properties on h->element and push straight away.
struct Harness {
  GstHarness* h;
  explicit Harness(const char* factory) {
    initOnce();
    h = gst_harness_new(factory);
    gst_harness_set_src_caps_str(h, "application/x-rtp");
  }
  ~Harness() { gst_harness_teardown(h); }
  // An ASSERT_ macro returns from the function it stands in, so this helper has to return void,
  // and a failed push ends the helper rather than the test that called it.
  void push(const std::vector<uint8_t>& p) { ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf(p))); }
  // The structure has no fields: the event name alone carries the frame type. A custom downstream
  // event is serialized with the buffers, so it applies to the packets pushed after it.
  void event(const char* name) {
    gst_harness_push_event(h, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, gst_structure_new_empty(name)));
  }
  struct Out {
    std::vector<uint8_t> bytes;
    bool recovered;
  };
  // Takes what has come out so far without waiting, so a later call returns only newer packets.
  // The flag and the bytes are read before the buffer is unreferenced.
  std::vector<Out> drain() {
    std::vector<Out> out;
    while (GstBuffer* b = gst_harness_try_pull(h)) {
      out.push_back({bytesOf(b), GST_BUFFER_FLAG_IS_SET(b, kRecovered) != 0});
      gst_buffer_unref(b);
    }
    return out;
  }
};

// The encoder's "stats": FEC packets completed since encoding last started.
guint fecSent(GstElement* enc) {
  // The decoder has a property of the same name but another type: a guint here, a GValueArray
  // there, so the variable passed to g_object_get must match the element.
  guint stats = 0;
  g_object_get(enc, "stats", &stats, NULL);
  return stats;
}

// Switches FEC decoding on or off for one media SSRC. SSRC and flag are both packed into the
// pointers themselves, so the table needs no free functions and lookups use g_direct_hash.
void enableDecoding(GstElement* dec, uint32_t ssrc, bool on = true) {
  GHashTable* t = g_hash_table_new(g_direct_hash, g_direct_equal);
  g_hash_table_insert(t, GUINT_TO_POINTER(ssrc), GINT_TO_POINTER(on));
  g_object_set(dec, "fec-states", t, NULL);
  g_hash_table_destroy(t);
}

TEST(FecElements, EncoderSendsFecAfterEachGroup) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "enabled", TRUE, NULL);
  // Payloads grow from 101 to 108 bytes, so the last packet of each group is the longest: 104
  // bytes in the first group of four, 108 in the second.
  for (uint16_t s = 1; s <= 8; ++s) enc.push(rtp(s, 0x99, 100 + s));
  auto out = enc.drain();
  ASSERT_EQ(10u, out.size());
  for (size_t i : {4u, 9u}) {
    auto& f = out[i].bytes;
    EXPECT_EQ(22, ptOf(f));
    EXPECT_EQ(i == 4 ? 0 : 1, seqOf(f));
    // The highest mask bit stands for the SN base and each lower bit for the next sequence number:
    // four packets in a row give 1111 0000.
    EXPECT_EQ(0xF0, f[24]);
    EXPECT_EQ(0x00, f[25]);
    EXPECT_EQ(i == 4 ? 104 : 108, (f[22] << 8) | f[23]);  // protection length: largest of the group
    // 26 bytes come before the protected data: 12 of RTP header, 10 of FEC header and 4 of level-0
    // header (protection length and mask).
    EXPECT_EQ(26u + (i == 4 ? 104 : 108), f.size());
  }
  EXPECT_EQ(2u, fecSent(enc.h->element));
}

// With an interval of 1, each media packet is followed by its own FEC packet. In a super-P frame
// the marker bit closes the group early: packets 2 and 3 give mask 0xC0 although the interval is
// 4.
TEST(FecElements, GroupOfOneAndSuperPFrameEnd) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "max-interval", 1u, "enabled", TRUE, NULL);
  enc.push(rtp(1, 5, 10));
  EXPECT_EQ(2u, enc.drain().size());
  g_object_set(enc.h->element, "max-interval", 4u, "enabled", TRUE, NULL);
  enc.event("frame-type-super-p");
  enc.push(rtp(2, 5, 10));
  enc.push(rtp(3, 5, 10, 96, true));
  auto out = enc.drain();
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(22, ptOf(out[2].bytes));
  EXPECT_EQ(0xC0, out[2].bytes[24]);
}

// Unprotected packets are still forwarded; they just don't count towards a group. Packet 3 is one
// byte over the limit, so the group of two consists of 4 and 5, and its FEC packet is as long as 4
// needs: 1698 + 26 bytes.
TEST(FecElements, DiscardableFramesAndOverlongPayloadsAreNotProtected) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "use-frame-type", TRUE, "max-interval", 2u, "enabled", TRUE, NULL);
  enc.event("frame-type-discardable");
  enc.push(rtp(1, 5, 10));
  enc.push(rtp(2, 5, 10));
  EXPECT_EQ(2u, enc.drain().size());
  enc.event("frame-type-i");
  enc.push(rtp(3, 5, 1699 - 0));  // 1699 protected bytes: too long
  enc.push(rtp(4, 5, 1698));
  enc.push(rtp(5, 5, 10));
  auto out = enc.drain();
  ASSERT_EQ(4u, out.size());
  EXPECT_EQ(22, ptOf(out[3].bytes));
  EXPECT_EQ(1698 + 26u, out[3].bytes.size());
}

// The short mask has 16 bits, so a group reaches at most 15 numbers past its SN base. Packet 120
// therefore ends the group of 100, whose FEC packet covers that one packet (mask 0x80), and comes
// out after 120.
TEST(FecElements, PacketOutsideMaskClosesTheGroupFirst) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "max-interval", 4u, "enabled", TRUE, NULL);
  enc.push(rtp(100, 5, 10));
  enc.push(rtp(120, 5, 10));  // 20 after SN base: cannot be marked
  auto out = enc.drain();
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(22, ptOf(out[2].bytes));
  EXPECT_EQ(0x80, out[2].bytes[24]);
}

// The output is 1, 2, FEC, 3, 9, 10, FEC. Packet 3 was waiting in an open group when the SSRC
// changed, and that group is given up without a FEC packet. The count restarts too, hence 1 and
// not 2.
TEST(FecElements, SsrcChangeRestartsEncoding) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "max-interval", 2u, "enabled", TRUE, NULL);
  for (uint16_t s : {1, 2, 3}) enc.push(rtp(s, 5, 10));
  enc.push(rtp(9, 6, 10));
  enc.push(rtp(10, 6, 10));
  auto out = enc.drain();
  ASSERT_EQ(7u, out.size());
  EXPECT_EQ(0, seqOf(out[6].bytes));  // sequence restarted for the new SSRC
  EXPECT_EQ(1u, fecSent(enc.h->element));
}

TEST(FecElements, FailedMediaPushDropsTheFecItCompleted) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "max-interval", 2u, "enabled", TRUE, NULL);
  enc.push(rtp(1, 5, 10));
  // An inactive pad is flushing, so the element's push into it returns GST_FLOW_FLUSHING, which
  // the element must hand back to its caller.
  gst_pad_set_active(enc.h->sinkpad, FALSE);  // downstream refuses the next packet
  EXPECT_EQ(GST_FLOW_FLUSHING, gst_harness_push(enc.h, bufferOf(rtp(2, 5, 10))));
  gst_pad_set_active(enc.h->sinkpad, TRUE);
  enc.push(rtp(3, 5, 10));
  enc.push(rtp(4, 5, 10));
  auto out = enc.drain();
  ASSERT_EQ(4u, out.size());  // 1, then 3, 4 and the next group's FEC packet
  EXPECT_EQ(22, ptOf(out[3].bytes));
  EXPECT_EQ(1, seqOf(out[3].bytes));  // the dropped FEC packet used number 0
  EXPECT_EQ(3, (out[3].bytes[14] << 8) | out[3].bytes[15]);  // SN base: the group was not resumed
  // The count is of FEC packets completed, not delivered: the dropped one with number 0 and the
  // one after packet 4.
  EXPECT_EQ(2u, fecSent(enc.h->element));
}

// Setting "enabled" to TRUE again, even while it is TRUE, is what makes the new payload number
// take effect. Packet 1 comes before that, so its FEC packet still has the default 22.
TEST(FecElements, PayloadNumberReachesFecPacketsAtTheNextEnable) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "max-interval", 1u, "enabled", TRUE, NULL);
  g_object_set(enc.h->element, "payload-number", 50u, NULL);
  enc.push(rtp(1, 5, 10));
  g_object_set(enc.h->element, "enabled", TRUE, NULL);
  enc.push(rtp(2, 5, 10));
  auto out = enc.drain();
  ASSERT_EQ(4u, out.size());
  EXPECT_EQ(22, ptOf(out[1].bytes));
  EXPECT_EQ(50, ptOf(out[3].bytes));
}

// In this form the media SSRC travels in the CSRC list. First byte 0x81 is RTP version 2 with one
// CSRC, and those four extra bytes raise the overhead from 26 to 30.
TEST(FecElements, UniqueSsrcForm) {
  Harness enc("vekrtpfecencoder");
  g_object_set(enc.h->element, "unique-fec-ssrc", TRUE, "max-interval", 1u, "enabled", TRUE, NULL);
  enc.push(rtp(1, 0x01020304, 10));
  auto out = enc.drain();
  ASSERT_EQ(2u, out.size());
  auto& f = out[1].bytes;
  EXPECT_EQ(30u + 10, f.size());
  EXPECT_EQ(0x81, f[0]);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(f.begin() + 12, f.begin() + 16));
}

// Encodes a stream, drops one media packet per group and checks the decoder rebuilds it.
TEST(FecElements, DropOnePerGroupIsRestoredByteForByte) {
  Harness enc("vekrtpfecencoder"), dec("vekrtpfecdecoder");
  g_object_set(enc.h->element, "max-interval", 4u, "enabled", TRUE, NULL);
  enableDecoding(dec.h->element, 0x77);
  // With dry run off, the decoder repairs from the first FEC packet on; left on, it would first
  // compare FEC with media that did arrive.
  g_object_set(dec.h->element, "toggle-dry-run-decoding", FALSE, NULL);
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < 80; ++i) {
    // Sequence numbers wrap to 0 at i = 36. The marker on every third packet must not end a group
    // here, since no super-P event was sent.
    auto p = rtp(uint16_t(65500 + i), 0x77, 20 + rng() % 1000, 96, i % 3 == 0);
    for (size_t j = 12; j < p.size(); ++j) p[j] = uint8_t(rng());
    sent.push_back(p);
    enc.push(p);
  }
  auto wire = enc.drain();
  ASSERT_EQ(100u, wire.size());
  std::vector<std::vector<uint8_t>> dropped;
  int inGroup = 0;
  for (auto& o : wire) {
    if (ptOf(o.bytes) == 22) {
      dec.push(o.bytes);
      inGroup = 0;
      continue;
    }
    // Loses the second media packet of each group. 80 packets make 20 groups, so 60 media packets
    // and 20 FEC packets reach the decoder.
    if (inGroup++ == 1) {
      dropped.push_back(o.bytes);
      continue;
    }
    dec.push(o.bytes);
  }
  auto got = dec.drain();
  std::vector<std::vector<uint8_t>> recovered;
  size_t media = 0;
  for (auto& o : got) {
    EXPECT_NE(22, ptOf(o.bytes));
    if (o.recovered)
      recovered.push_back(o.bytes);
    else
      ++media;
  }
  EXPECT_EQ(60u, media);
  // Compares whole packets in order, so the header fields, length and sequence of the rebuilt
  // packets must match as well as the payload.
  EXPECT_EQ(dropped, recovered);
  GValueArray* stats = nullptr;
  g_object_get(dec.h->element, "stats", &stats, NULL);
  ASSERT_EQ(1u, stats->n_values);
  // The structure still belongs to the array, so it has to be read before the array is freed.
  const GstStructure* s = gst_value_get_structure(g_value_array_get_nth(stats, 0));
  guint n = 0;
  gst_structure_get_uint(s, "packets-recovered", &n);
  EXPECT_EQ(20u, n);
  g_value_array_free(stats);
}

// The rebuilt packet has already gone downstream, so forwarding the original as well would deliver
// number 12 twice.
TEST(FecElements, LateOriginalOfRecoveredPacketIsDropped) {
  Harness enc("vekrtpfecencoder"), dec("vekrtpfecdecoder");
  g_object_set(enc.h->element, "max-interval", 2u, "enabled", TRUE, NULL);
  enableDecoding(dec.h->element, 0x11);
  g_object_set(dec.h->element, "toggle-dry-run-decoding", FALSE, NULL);
  enc.push(rtp(11, 0x11, 30));
  enc.push(rtp(12, 0x11, 30));
  auto wire = enc.drain();
  dec.push(wire[0].bytes);
  dec.push(wire[2].bytes);  // FEC: recovers 12
  dec.push(wire[1].bytes);  // 12 itself, late
  auto got = dec.drain();
  ASSERT_EQ(2u, got.size());
  EXPECT_TRUE(got[1].recovered);
  EXPECT_EQ(wire[1].bytes, got[1].bytes);
}

// Dry run is left at its default here. With both media packets of the group present, the decoder
// can check the FEC packet against them, and one mismatch makes it ignore later FEC for this SSRC.
TEST(FecElements, DryRunPendingThenCorruptFecIgnored) {
  Harness enc("vekrtpfecencoder"), dec("vekrtpfecdecoder");
  g_object_set(enc.h->element, "max-interval", 2u, "enabled", TRUE, NULL);
  enableDecoding(dec.h->element, 0x22);
  for (uint16_t s = 1; s <= 4; ++s) enc.push(rtp(s, 0x22, 30));
  auto wire = enc.drain();
  auto corruptFec = wire[2].bytes;
  // Byte 30 lies past the 26 header bytes, so the headers stay valid and only the protected data
  // is wrong.
  corruptFec[30] ^= 0x55;
  dec.push(wire[0].bytes);
  dec.push(wire[1].bytes);
  dec.push(corruptFec);
  EXPECT_EQ(2u, dec.drain().size());
  GHashTable* corrupt = nullptr;
  g_object_get(dec.h->element, "corrupt-fec-detected", &corrupt, NULL);
  EXPECT_TRUE(GPOINTER_TO_INT(g_hash_table_lookup(corrupt, GUINT_TO_POINTER(0x22))));
  g_hash_table_destroy(corrupt);
  dec.push(wire[3].bytes);
  // Packet 4 is missing and this intact FEC packet could rebuild it, so the single output shows
  // that repair stays off.
  dec.push(wire[5].bytes);  // FEC ignored: nothing recovered, nothing forwarded
  EXPECT_EQ(1u, dec.drain().size());
}

// Without an entry in "fec-states" the decoder leaves FEC packets in the stream. Switching an SSRC
// on and off again must also leave no entry in the statistics.
TEST(FecElements, UnknownSsrcPassesFecUnchanged) {
  Harness enc("vekrtpfecencoder"), dec("vekrtpfecdecoder");
  g_object_set(enc.h->element, "max-interval", 1u, "enabled", TRUE, NULL);
  enc.push(rtp(1, 0x33, 10));
  for (auto& o : enc.drain()) dec.push(o.bytes);
  EXPECT_EQ(2u, dec.drain().size());
  enableDecoding(dec.h->element, 0x33);
  enableDecoding(dec.h->element, 0x33, false);
  GValueArray* stats = nullptr;
  g_object_get(dec.h->element, "stats", &stats, NULL);
  EXPECT_EQ(0u, stats->n_values);
  g_value_array_free(stats);
}

}  // namespace
