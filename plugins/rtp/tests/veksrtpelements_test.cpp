// veksrtpencoder and veksrtpdecoder in harnesses: protection, reports and settings.
#include "plugins/rtp/tests/gst_test_env.h"

#include "platform/testsupport/GstElementBus.h"

#include <cstring>
#include <string>

using namespace gsttest;

namespace {

// Sixty hex digits make 30 bytes, the size of an SRTP master key and salt for the 128-bit suites:
// 16 bytes of key, then 14 of salt.
const std::string kKey = "E1F97A0D3E018BE0D64FA32C06DE4139" "0EC675AD498AFEEBB6960B3AABE6";
// Settings are four fields parted by '|': method, options (empty here), MKI and key. MKI:0:0 adds
// no MKI bytes to the packet.
const std::string k80 = "AES_CM_128_HMAC_SHA1_80||MKI:0:0|" + kKey;
const std::string k32 = "AES_CM_128_HMAC_SHA1_32||MKI:0:0|" + kKey;

// Builds a 24-byte compound packet: an empty receiver report of 8 bytes, then a 16-byte SDES with
// the CNAME "ab". The RTCP length fields count 32-bit words minus one, so 1 stands for 8 bytes and
// 3 for 16. Both parts carry the same SSRC.
std::vector<uint8_t> rtcp(uint32_t ssrc) {
  std::vector<uint8_t> p = {0x80, 201, 0, 1, uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
  std::vector<uint8_t> sdes = {0x81, 202, 0, 3, p[4], p[5], p[6], p[7], 1, 2, 'a', 'b', 0, 0, 0, 0};
  p.insert(p.end(), sdes.begin(), sdes.end());
  return p;
}

// Owns one harness around one element for the length of a test. It must not be copied, since both
// copies would tear down the same harness.
struct Element {
  GstHarness* h;
  // packetType 0 means RTP and 1 means RTCP, and the caps follow it. With empty settings the
  // property is left untouched, so the element keeps its initial state.
  Element(const char* factory, const std::string& settings, guint packetType = 0) {
    initOnce();
    h = gst_harness_new(factory);
    g_object_set(h->element, "packet-type", packetType, NULL);
    if (!settings.empty()) g_object_set(h->element, "crypto-settings", settings.c_str(), NULL);
    gst_harness_set_src_caps_str(h, packetType ? "application/x-rtcp" : "application/x-rtp");
  }
  ~Element() { gst_harness_teardown(h); }
  // Pushes and returns the output (empty when nothing came out).
  std::vector<uint8_t> pass(const std::vector<uint8_t>& in, GstFlowReturn expect = GST_FLOW_OK) {
    // The push takes over the buffer. A packet that is dropped on purpose still has to return
    // GST_FLOW_OK, which is why callers pass another value only for real stream errors.
    EXPECT_EQ(expect, gst_harness_push(h, bufferOf(in)));
    // Does not wait, so a dropped packet gives an empty result at once; gst_harness_pull would
    // block until its timeout.
    GstBuffer* out = gst_harness_try_pull(h);
    if (!out) return {};
    auto bytes = bytesOf(out);
    gst_buffer_unref(out);
    return bytes;
  }
  std::string str(const char* prop) {
    gchar* v = nullptr;
    g_object_get(h->element, prop, &v, NULL);
    // g_object_get hands over a copy that must be freed, and an unset string property reads as
    // null, which becomes "".
    std::string s = v ? v : "";
    g_free(v);
    return s;
  }
  guint uint(const char* prop) {
    guint v = 0;
    g_object_get(h->element, prop, &v, NULL);
    return v;
  }
};

// Asks the element for its per-packet overhead. The answer comes back as a uint field in the same
// structure that carried the question, so the structure is read again after the query. Returns 0
// when the query is refused or the field is absent.
guint overhead(GstElement* e) {
  GstStructure* s = gst_structure_new("custom", "custom-query-id", G_TYPE_STRING, "packet-payload-overhead", NULL);
  // The query takes over the structure, so releasing the query frees both.
  GstQuery* q = gst_query_new_custom(GST_QUERY_CUSTOM, s);
  guint value = 0;
  if (gst_element_query(e, q)) gst_structure_get_uint(gst_query_get_structure(q), "packet-payload-overhead", &value);
  gst_query_unref(q);
  return value;
}

TEST(SrtpElements, RtpRoundTripThroughEncoderAndDecoder) {
  Element enc("veksrtpencoder", k80), dec("veksrtpdecoder", k80);
  for (uint16_t seq = 0; seq < 20; ++seq) {
    auto in = rtp(seq, 0xABCD, 160);
    auto wire = enc.pass(in);
    // The 80-bit tag adds 10 bytes.
    ASSERT_EQ(in.size() + 10, wire.size());
    // Only the part before the tag is compared; the whole packet would differ by its length alone,
    // even with an unencrypted payload.
    EXPECT_NE(in, std::vector<uint8_t>(wire.begin(), wire.begin() + long(in.size())));
    EXPECT_EQ(in, dec.pass(wire));
  }
}

// Runs the same check for RTP (type 0) and RTCP (type 1). RTCP grows by 14 bytes: a 4-byte word
// with the encryption flag and index, then the 10-byte tag.
TEST(SrtpElements, F8SuiteEncryptsAndRoundTrips) {
  const std::string f8 = "F8_128_HMAC_SHA1_80||MKI:0:0|" + kKey;
  for (guint type : {0u, 1u}) {
    SCOPED_TRACE(type);
    Element enc("veksrtpencoder", f8, type), dec("veksrtpdecoder", f8, type);
    auto in = type ? rtcp(8) : rtp(5, 8, 64);
    auto wire = enc.pass(in);
    ASSERT_EQ(in.size() + (type ? 14 : 10), wire.size());
    // Skips the 12-byte RTP header, which SRTP leaves readable. For RTCP the readable part is 8
    // bytes, so offset 12 lies inside the encrypted part as well.
    EXPECT_NE(0, memcmp(in.data() + 12, wire.data() + 12, in.size() - 12));  // never sent in the clear
    EXPECT_EQ(in, dec.pass(wire));
  }
}

// The padding bit stays readable in the header while the padding count is encrypted with the
// payload. Each sequence number gives another cipher byte there, so 64 packets try many values
// that make no sense as a count, and all of them must still come through.
TEST(SrtpElements, PaddedPacketsSurviveTheHeaderCheck) {
  Element enc("veksrtpencoder", k80), dec("veksrtpdecoder", k80);
  for (uint16_t seq = 0; seq < 64; ++seq) {
    auto in = rtp(seq, 0xABCD, 40);
    in[0] |= 0x20;  // padding: the last byte counts 4 padding bytes
    in.back() = 4;
    EXPECT_EQ(in, dec.pass(enc.pass(in))) << seq;
  }
}

// The 32-bit suite shortens the tag for RTP only: 4 bytes there, while SRTCP keeps its 10-byte tag
// plus the 4-byte index word, 14 in all. The method text follows the packet type in the same way.
TEST(SrtpElements, ThirtyTwoBitSuiteSizesAndMethodTexts) {
  Element rtpEnc("veksrtpencoder", k32), rtcpEnc("veksrtpencoder", k32, 1);
  EXPECT_EQ(rtp(1, 5, 50).size() + 4, rtpEnc.pass(rtp(1, 5, 50)).size());
  EXPECT_EQ(rtcp(5).size() + 14, rtcpEnc.pass(rtcp(5)).size());
  EXPECT_EQ("AES CM 128-Bit SHA1 32-bit HMAC", rtpEnc.str("crypto-method"));
  EXPECT_EQ("AES CM 128-Bit SHA1 80-bit HMAC", rtcpEnc.str("crypto-method"));
  // Reading the settings back gives this fixed text, so the key can't leak through the property.
  EXPECT_EQ("crypto key", rtpEnc.str("crypto-settings"));
}

// An element without settings answers 10, the longer tag, and one with the 32-bit suite answers 4.
TEST(SrtpElements, OverheadQueryAnswersTagLength) {
  Element none("veksrtpencoder", ""), rtp32("veksrtpencoder", k32);
  EXPECT_EQ(10u, overhead(none.h->element));
  EXPECT_EQ(4u, overhead(rtp32.h->element));
  GstQuery* latency = gst_query_new_latency();
  // Only the custom query gets an answer of its own; another type must not be claimed by mistake.
  EXPECT_FALSE(gst_element_query(none.h->element, latency));
  gst_query_unref(latency);
}

// Setting valid settings is enough to switch protection on, and an empty string switches it off in
// the running element, after which the bytes pass unchanged.
TEST(SrtpElements, DisabledEncoderPassesAndEmptySettingsDisable) {
  Element enc("veksrtpencoder", k80);
  auto in = rtp(1, 2, 20);
  EXPECT_EQ(in.size() + 10, enc.pass(in).size());
  g_object_set(enc.h->element, "crypto-settings", "", NULL);
  EXPECT_EQ(in, enc.pass(in));
}

// The SRTCP index must never start again under the same key, because the keystream would repeat.
// Applying identical settings therefore keeps the counter, and a new key carries on from it too:
// 1, 2, 3.
TEST(SrtpElements, SameSettingsTwiceKeepSrtcpIndexAndNewKeyRekeysInPlace) {
  Element enc("veksrtpencoder", k80, 1);
  // Reads the big-endian word just before the 10-byte tag and masks off its top bit, the
  // encryption flag. A 24-byte packet becomes 38 bytes with the word at 24 to 27; 80 00 00 01
  // gives index 1.
  auto index = [](const std::vector<uint8_t>& p) { return (uint32_t(p[p.size() - 14]) << 24 | uint32_t(p[p.size() - 13]) << 16 | uint32_t(p[p.size() - 12]) << 8 | p[p.size() - 11]) & 0x7FFFFFFF; };
  EXPECT_EQ(1u, index(enc.pass(rtcp(9))));
  g_object_set(enc.h->element, "crypto-settings", k80.c_str(), NULL);
  EXPECT_EQ(2u, index(enc.pass(rtcp(9))));
  // Sixty digits again, so this key has a valid length and differs only in value.
  std::string other = "AES_CM_128_HMAC_SHA1_80||MKI:0:0|" + std::string(60, '7');
  g_object_set(enc.h->element, "crypto-settings", other.c_str(), NULL);
  EXPECT_EQ(3u, index(enc.pass(rtcp(9))));
}

// With this property set, the encoder sends RTCP byte for byte as it came in, although keys are
// set.
TEST(SrtpElements, CompatibleUnencryptedSrtcpEncoderPassesRtcp) {
  Element enc("veksrtpencoder", k80, 1);
  g_object_set(enc.h->element, "vek-compatible-unencrypted-srtcp", TRUE, NULL);
  EXPECT_EQ(rtcp(3), enc.pass(rtcp(3)));
}

// Eight bytes can't hold the 12-byte RTP header. The first byte still says version 2, so the
// length is what gets the packet refused.
TEST(SrtpElements, ShortPacketIsAnErrorOnTheEncoder) {
  Element enc("veksrtpencoder", k80);
  EXPECT_TRUE(enc.pass(std::vector<uint8_t>(8, 0x80), GST_FLOW_ERROR).empty());
}

// The second copy is dropped with GST_FLOW_OK and an element message. It must leave the failure
// counter alone, since its tag is valid and the counter feeds the threshold report.
TEST(SrtpElements, ReplayIsDroppedWithMessageAndNotCountedAsFailure) {
  Element enc("veksrtpencoder", k80), dec("veksrtpdecoder", k80);
  Bus bus(dec.h);
  auto wire = enc.pass(rtp(7, 1, 30));
  EXPECT_FALSE(dec.pass(wire).empty());
  EXPECT_TRUE(dec.pass(wire).empty());
  EXPECT_EQ(1, bus.countElement("replay_detection"));
  EXPECT_EQ(0u, dec.uint("authentication-failures"));
}

// Sequence number 0 ends up exactly 32768 behind the newest packet, where ahead and behind are
// equally far in a 65536 cycle. The old packet has to be recognised as a replay, and trying it
// must not disturb the window for the recent ones.
TEST(SrtpElements, RecordedPacketHalfACycleBehindIsRefusedAndWindowHolds) {
  Element enc("veksrtpencoder", k80), dec("veksrtpdecoder", k80);
  Bus bus(dec.h);
  auto recorded = enc.pass(rtp(0, 0xB, 40));
  ASSERT_FALSE(dec.pass(recorded).empty());
  std::vector<std::vector<uint8_t>> recent;
  // Runs from 32648 to 32768, 121 packets. The first jump from 0 stays below 32768, so it counts
  // as a move forward.
  for (uint32_t seq = 32768 - 120; seq <= 32768; ++seq) {
    recent.push_back(enc.pass(rtp(uint16_t(seq), 0xB, 40)));
    ASSERT_FALSE(dec.pass(recent.back()).empty()) << seq;
  }
  EXPECT_TRUE(dec.pass(recorded).empty());
  for (const auto& wire : recent) EXPECT_TRUE(dec.pass(wire).empty());
  // All 121 recent packets and the recorded one are reported as replays: 122 messages.
  EXPECT_EQ(int(recent.size()) + 1, bus.countElement("replay_detection"));
}

// The decoder has to keep a stream's rollover count and replay window while other SSRCs come and
// go. If it forgot them, it would take 65530 to 65535 as new packets of a fresh stream.
TEST(SrtpElements, ReplaysRefusedAndWrappedStreamLivesAfterSsrcChurn) {
  Element enc("veksrtpencoder", k80), dec("veksrtpdecoder", k80);
  Bus bus(dec.h);
  std::vector<std::vector<uint8_t>> sent;
  // Ten packets: 65530 to 65535, then 0 to 3 after the cast to 16 bits.
  for (uint32_t seq = 65530; seq <= 65536 + 3; ++seq) {  // past the first wrap: ROC 1
    auto in = rtp(uint16_t(seq), 0xA, 40);
    auto wire = enc.pass(in);
    ASSERT_EQ(in, dec.pass(wire)) << seq;
    sent.push_back(wire);
  }
  for (uint32_t ssrc = 0x100; ssrc < 0x10B; ++ssrc) {  // eleven other streams come and go
    // A fresh encoder with the same key for each SSRC, so the churn touches only the decoder's
    // stream state.
    Element other("veksrtpencoder", k80);
    ASSERT_FALSE(dec.pass(other.pass(rtp(1, ssrc, 40))).empty()) << ssrc;
  }
  for (const auto& wire : sent) EXPECT_TRUE(dec.pass(wire).empty());
  EXPECT_EQ(int(sent.size()), bus.countElement("replay_detection"));
  EXPECT_EQ(0u, dec.uint("authentication-failures"));
  // This packet is number 65540 counted over the wrap. The rollover count is part of what the tag
  // covers, so a decoder that had fallen back to 0 would fail to authenticate it.
  auto next = rtp(4, 0xA, 40);
  EXPECT_EQ(next, dec.pass(enc.pass(next)));
}

// Three damaged packets reach the threshold of 3 and give one element message and one error. A
// fourth failure is still counted but not reported again.
TEST(SrtpElements, FailureThresholdReportsOnceUntilReset) {
  Element enc("veksrtpencoder", k80), dec("veksrtpdecoder", k80);
  Bus bus(dec.h);
  EXPECT_EQ(100u, dec.uint("authentication-failure-threshold"));
  g_object_set(dec.h->element, "authentication-failure-threshold", 3u, NULL);
  auto good = enc.pass(rtp(1, 1, 30));
  EXPECT_FALSE(dec.pass(good).empty());
  for (uint16_t s = 2; s <= 4; ++s) {
    auto bad = enc.pass(rtp(s, 1, 30));
    // Flipping one bit of the last byte damages the tag and leaves header and payload as they
    // were.
    bad.back() ^= 1;
    EXPECT_TRUE(dec.pass(bad).empty());
  }
  GstMessage* m = bus.pop(GST_MESSAGE_ELEMENT);
  ASSERT_NE(nullptr, m);
  const GstStructure* s = gst_message_get_structure(m);
  EXPECT_TRUE(gst_structure_has_name(s, "consecutive-authentication-failure"));
  guint failed = 0;
  gst_structure_get_uint(s, "failed-packets", &failed);
  EXPECT_EQ(3u, failed);
  gst_message_unref(m);
  GstMessage* err = bus.pop(GST_MESSAGE_ERROR);
  ASSERT_NE(nullptr, err);
  GError* e = nullptr;
  gst_message_parse_error(err, &e, nullptr);
  EXPECT_TRUE(g_error_matches(e, GST_STREAM_ERROR, GST_STREAM_ERROR_DECRYPT_NOKEY));
  g_error_free(e);
  gst_message_unref(err);
  auto bad = enc.pass(rtp(5, 1, 30));
  bad.back() ^= 1;
  dec.pass(bad);
  EXPECT_EQ(0, bus.countElement("consecutive-authentication-failure"));
  // Reporting the error doesn't stop the decoder: an intact packet still gets through.
  EXPECT_FALSE(dec.pass(enc.pass(rtp(6, 1, 30))).empty());
  // Three failures before the report and one after it. The good packet in between doesn't lower
  // the property; the reset signal does.
  EXPECT_EQ(4u, dec.uint("authentication-failures"));
  g_signal_emit_by_name(dec.h->element, "reset-authentication-failure-counter");
  EXPECT_EQ(0u, dec.uint("authentication-failures"));
}

// Five failures stay quiet under the default threshold of 100. Lowering it to 4 has to report from
// the property change itself, with no further packet arriving.
TEST(SrtpElements, ThresholdBelowCountReportsAtOnce) {
  Element dec("veksrtpdecoder", k80);
  Bus bus(dec.h);
  for (uint16_t s = 0; s < 5; ++s) dec.pass(rtp(s, 1, 30));  // never protected: all fail
  g_object_set(dec.h->element, "authentication-failure-threshold", 4u, NULL);
  EXPECT_EQ(1, bus.countElement("consecutive-authentication-failure"));
}

// The 20 bytes are a STUN Binding indication: type 0x0011, length 0, the magic cookie and a zero
// transaction ID. With protection on it is dropped without touching the failure count; with
// protection off it passes like other data.
TEST(SrtpElements, StunKeepAliveDroppedSilentlyWhileEnabled) {
  std::vector<uint8_t> stun = {0x00, 0x11, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Element on("veksrtpdecoder", k80), off("veksrtpdecoder", "");
  EXPECT_TRUE(on.pass(stun).empty());
  EXPECT_EQ(0u, on.uint("authentication-failures"));
  EXPECT_EQ(stun, off.pass(stun));
}

// The encoder leaves the payload readable but still adds index and tag. The decoder has ordinary
// settings and learns from the flag in the packet that there is nothing to decrypt.
TEST(SrtpElements, SrtcpWithoutEncryptionFlagPassesAuthenticated) {
  std::string clear = "AES_CM_128_HMAC_SHA1_80|UNENCRYPTED_SRTCP|MKI:0:0|" + kKey;
  Element enc("veksrtpencoder", clear, 1), dec("veksrtpdecoder", k80, 1);
  auto wire = enc.pass(rtcp(4));
  // Fourteen bytes from the end starts the index word, whose top bit is the encryption flag.
  EXPECT_EQ(0, wire[wire.size() - 14] & 0x80);
  EXPECT_EQ(rtcp(4), dec.pass(wire));
}

// Plain RTCP is accepted only until the first authenticated SRTCP packet. From then on the peer is
// known to protect its reports, and plain ones are refused and counted as failures.
TEST(SrtpElements, CompatibilityModeAcceptsPlainRtcpUntilRealSrtcp) {
  Element enc("veksrtpencoder", k80, 1), dec("veksrtpdecoder", k80, 1);
  g_object_set(dec.h->element, "vek-compatible-unencrypted-srtcp", TRUE, NULL);
  std::vector<int> signals;
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
  g_signal_connect(dec.h->element, "vek-compatible-unencrypted-srtcp-detected",
                   G_CALLBACK(+[](GstElement*, gboolean on, gpointer data) {
                     static_cast<std::vector<int>*>(data)->push_back(on);
                   }),
                   &signals);
  EXPECT_EQ(rtcp(4), dec.pass(rtcp(4)));
  EXPECT_EQ(rtcp(4), dec.pass(rtcp(4)));
  // Two plain packets give one signal: it tells of a change of state, not of each packet.
  EXPECT_EQ(std::vector<int>{1}, signals);
  EXPECT_EQ(rtcp(4), dec.pass(enc.pass(rtcp(4))));
  EXPECT_EQ((std::vector<int>{1, 0}), signals);
  EXPECT_TRUE(dec.pass(rtcp(4)).empty());
  EXPECT_EQ(1u, dec.uint("authentication-failures"));
}

// WARNING lines of the SRTP elements' categories, while it lives.
struct WarningLog {
  std::vector<std::string> lines;
  // GStreamer calls this for log messages of all categories, so it keeps only those whose category
  // starts with "veksrtp" and whose level is exactly WARNING. data is the WarningLog given at
  // registration.
  static void collect(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint, GObject*,
                      GstDebugMessage* message, gpointer data) {
    if (level == GST_LEVEL_WARNING && g_str_has_prefix(gst_debug_category_get_name(category), "veksrtp"))
      static_cast<WarningLog*>(data)->lines.push_back(gst_debug_message_get(message));
  }
  WarningLog() {
    // The threshold is raised first, as GStreamer discards messages above it before they reach a
    // log function.
    gst_debug_set_threshold_for_name("veksrtp*", GST_LEVEL_WARNING);
    peers::GstLogListWindow logList;
    gst_debug_add_log_function(collect, this, nullptr);
  }
  // The function has to be unregistered before lines is destroyed, because collect writes through
  // this pointer. It is found by that pointer, so other log functions stay in place.
  ~WarningLog() {
    {
      peers::GstLogListWindow logList;
      gst_debug_remove_log_function_by_data(this);
    }
    gst_debug_unset_threshold_for_name("veksrtp*");
  }
};

// Each case breaks one field: too few fields, an unknown method, an MKI without its third part, a
// key of 32 digits instead of 60, and a key of the right length ending in a non-hex letter. Both
// the bus warning and the log line have to name the field.
TEST(SrtpElements, BadSettingsWarnNamingTheWrongFieldNeverTheKey) {
  const std::string key = kKey.substr(0, 32);
  struct Case {
    std::string settings;
    const char* field;
  } cases[] = {
      {"AES_CM_128_HMAC_SHA1_80||" + kKey, "fields"},
      {"AES_CM_192_HMAC_SHA1_80||MKI:0:0|" + kKey, "method field"},
      {"AES_CM_128_HMAC_SHA1_80||MKI:0|" + kKey, "MKI field"},
      {"AES_CM_128_HMAC_SHA1_80||MKI:0:0|" + key, "key field"},
      {"AES_CM_128_HMAC_SHA1_80||MKI:0:0|" + key + "0EC675AD498AFEEBB6960B3AABEZ", "key field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    for (const char* factory : {"veksrtpencoder", "veksrtpdecoder"}) {
      Element e(factory, "");
      Bus bus(e.h);
      // Created after the element and destroyed before it, so it gathers what the property change
      // logs.
      WarningLog log;
      g_object_set(e.h->element, "crypto-settings", c.settings.c_str(), NULL);
      GstMessage* m = bus.pop(GST_MESSAGE_WARNING);
      ASSERT_NE(nullptr, m) << factory;
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_warning(m, &error, &debug);
      std::string text = error->message;
      EXPECT_NE(std::string::npos, text.find(c.field)) << text;
      // The first eight digits serve as a probe: if they turn up in a message, key material has
      // leaked.
      EXPECT_EQ(std::string::npos, text.find(key.substr(0, 8))) << text;
      g_error_free(error);
      g_free(debug);
      gst_message_unref(m);
      bool logged = false;
      for (const auto& line : log.lines) {
        EXPECT_EQ(std::string::npos, line.find(key.substr(0, 8))) << line;
        logged |= line.find("crypto-settings not applied") != std::string::npos &&
                  line.find(c.field) != std::string::npos;
      }
      EXPECT_TRUE(logged) << factory;
      EXPECT_EQ("Unencrypted", e.str("crypto-method"));
      // Starts as TRUE, so a read that stored nothing would fail the test.
      gboolean enabled = TRUE;
      g_object_get(e.h->element, "crypto-enabled", &enabled, NULL);
      EXPECT_FALSE(enabled);
    }
  }
}

TEST(SrtpElements, BadSettingsWhileProtectingSwitchProtectionOffWithAWarning) {
  Element enc("veksrtpencoder", k80);
  Bus bus(enc.h);
  g_object_set(enc.h->element, "crypto-settings", "AES_CM_128_HMAC_SHA1_80||MKI:0:0|00", NULL);
  GstMessage* warning = bus.pop(GST_MESSAGE_WARNING);
  // Expects instead of asserting, and guards the unref, so the quiet half below still runs if no
  // warning came.
  EXPECT_NE(nullptr, warning);
  if (warning) gst_message_unref(warning);
  g_object_set(enc.h->element, "crypto-settings", "", NULL);  // switching off on purpose is quiet
  GstMessage* quiet = bus.pop(GST_MESSAGE_WARNING);
  EXPECT_EQ(nullptr, quiet);
  if (quiet) gst_message_unref(quiet);
}

TEST(SrtpElements, RefusedSettingsAreToldAgainWhenTheElementStartsUnprotected) {
  initOnce();
  for (const char* factory : {"veksrtpencoder", "veksrtpdecoder"}) {
    SCOPED_TRACE(factory);
    // Set before the element has a bus, as a pipeline description does: that warning is lost.
    GstElement* e = gst_element_factory_make(factory, nullptr);
    g_object_set(e, "crypto-settings", "AES_CM_128_HMAC_SHA1_80||MKI:0:0|00", NULL);
    peers::GstElementBus bus(e);
    // One full start and stop, returning the warnings it caused, so each call below stands for one
    // more start of the same element.
    auto warningsOnStart = [&] {
      gst_element_set_state(e, GST_STATE_PAUSED);
      gst_element_set_state(e, GST_STATE_NULL);
      return bus.take(GST_MESSAGE_WARNING);
    };
    const std::vector<std::string> said = warningsOnStart();
    ASSERT_EQ(1u, said.size());
    // Position 0 means that the text has to begin with these words.
    EXPECT_EQ(0u, said[0].find("Invalid SRTP crypto settings: the key field")) << said[0];
    EXPECT_EQ(1u, warningsOnStart().size());  // every start, while protection stays off
    g_object_set(e, "crypto-settings", k80.c_str(), NULL);
    // Valid settings clear the remembered refusal. Comparing with an empty vector prints any
    // unexpected warning.
    EXPECT_EQ(std::vector<std::string>{}, warningsOnStart());
    g_object_set(e, "crypto-settings", "", NULL);  // switched off on purpose
    EXPECT_EQ(std::vector<std::string>{}, warningsOnStart());
    gst_element_set_state(e, GST_STATE_NULL);
    gst_object_unref(e);
  }
}

// Switching protection on without keys must not let packets out unprotected. Every packet fails
// with a flow error, but the explaining message is posted just for the first.
TEST(SrtpElements, EncoderEnabledWithoutKeysPostsAnErrorSayingSo) {
  Element enc("veksrtpencoder", "");
  Bus bus(enc.h);
  g_object_set(enc.h->element, "crypto-enabled", TRUE, NULL);
  EXPECT_TRUE(enc.pass(rtp(1, 2, 20), GST_FLOW_ERROR).empty());
  GstMessage* m = bus.pop(GST_MESSAGE_ERROR);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(GST_OBJECT(enc.h->element), GST_MESSAGE_SRC(m));
  GError* error = nullptr;
  gst_message_parse_error(m, &error, nullptr);
  EXPECT_NE(std::string::npos, std::string(error->message).find("no SRTP keys are set")) << error->message;
  g_error_free(error);
  gst_message_unref(m);
  EXPECT_TRUE(enc.pass(rtp(2, 2, 20), GST_FLOW_ERROR).empty());
  EXPECT_EQ(nullptr, bus.pop(GST_MESSAGE_ERROR));  // once per enabling
}

// Both sides share the key and differ only in the MKI value, so it is the identifier alone that
// makes the decoder refuse the packet.
TEST(SrtpElements, UnknownMkiIsCountedAsAuthenticationFailure) {
  Element enc("veksrtpencoder", "AES_CM_128_HMAC_SHA1_80||MKI:4:AC|" + kKey);
  Element dec("veksrtpdecoder", "AES_CM_128_HMAC_SHA1_80||MKI:4:AB|" + kKey);
  EXPECT_TRUE(dec.pass(enc.pass(rtp(3, 3, 40))).empty());
  EXPECT_EQ(1u, dec.uint("authentication-failures"));
}

TEST(SrtpElements, OutputRtpEndsBeforeMkiAndTag) {
  std::string mki = "AES_CM_128_HMAC_SHA1_80||MKI:4:AB|" + kKey;
  Element enc("veksrtpencoder", mki), dec("veksrtpdecoder", mki);
  auto in = rtp(3, 3, 40);
  auto wire = enc.pass(in);
  // Four MKI bytes and ten tag bytes. The decoder must cut off both, or the MKI would be left at
  // the end of the payload.
  EXPECT_EQ(in.size() + 14, wire.size());
  EXPECT_EQ(in, dec.pass(wire));
}

}  // namespace
