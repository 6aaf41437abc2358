// The SRTP elements against libsrtp2: veksrtpencoder output unprotected by libsrtp2, and
// libsrtp2 output decoded by veksrtpdecoder, for RTP and RTCP and each suite both offer.
#include "plugins/rtp/tests/gst_test_env.h"

#include <srtp2/srtp.h>

#include <string>

using namespace gsttest;

namespace {

// keyLen is the master key alone, in bytes, without the 14-byte salt. The function pointer fills
// in libsrtp's policy for RTP; reference() picks the one for RTCP.
struct Suite {
  const char* method;
  size_t keyLen;
  void (*rtp)(srtp_crypto_policy_t*);
};

const Suite kSuites[] = {
    {"AES_CM_128_HMAC_SHA1_80", 16, srtp_crypto_policy_set_rtp_default},
    {"AES_CM_128_HMAC_SHA1_32", 16, srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32},
    {"AES_CM_256_HMAC_SHA1_80", 32, srtp_crypto_policy_set_aes_cm_256_hmac_sha1_80},
};

// GoogleTest finds this by argument-dependent lookup and prints the suite's name instead of the
// raw bytes of the struct.
void PrintTo(const Suite& s, std::ostream* os) { *os << s.method; }

// Master key followed directly by the salt, the layout libsrtp reads from policy.key. The bytes
// run 03, 14, 25 and so on in hex, so a shifted or swapped part would show.
std::vector<uint8_t> keySalt(size_t keyLen) {
  std::vector<uint8_t> k(keyLen + 14);
  for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(0x11 * i + 3);
  return k;
}

// Writes the same key and salt for the elements, as hex with no flags and no MKI: 60 digits for a
// 16-byte key, 92 for a 32-byte one.
std::string settings(const Suite& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = std::string(s.method) + "||MKI:0:0|";
  for (uint8_t b : keySalt(s.keyLen)) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// The policy holds only a pointer to the key, so the caller's vector must outlive the srtp_create
// call. The caller releases the session with srtp_dealloc.
srtp_t reference(const Suite& s, bool outbound, std::vector<uint8_t>& key) {
  srtp_policy_t policy{};
  s.rtp(&policy.rtp);
  // The RTCP policy does not follow the RTP tag length: AES_CM_128_HMAC_SHA1_32 still uses an
  // 80-bit tag on RTCP, which the default policy gives.
  if (s.keyLen == 32)
    srtp_crypto_policy_set_aes_cm_256_hmac_sha1_80(&policy.rtcp);
  else
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
  policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
  policy.key = key.data();
  policy.window_size = 128;
  srtp_t session = nullptr;
  EXPECT_EQ(srtp_err_status_ok, srtp_create(&session, &policy));
  return session;
}

// A compound packet of 24 bytes: an empty receiver report (length field 1, so 8 bytes) and an SDES
// chunk with the CNAME "xy", zero-filled to 16 bytes.
std::vector<uint8_t> rtcpPacket(uint32_t ssrc) {
  std::vector<uint8_t> p = {0x80, 201, 0, 1, uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
  std::vector<uint8_t> sdes = {0x81, 202, 0, 3, p[4], p[5], p[6], p[7], 1, 2, 'x', 'y', 0, 0, 0, 0};
  p.insert(p.end(), sdes.begin(), sdes.end());
  return p;
}

class ElementInterop : public ::testing::TestWithParam<Suite> {
 protected:
  static void SetUpTestSuite() { srtp_init(); }
};

TEST_P(ElementInterop, EncoderOutputUnprotectsInLibsrtp) {
  initOnce();
  for (guint type : {0u, 1u}) {
    SCOPED_TRACE(type ? "RTCP" : "RTP");
    auto key = keySalt(GetParam().keyLen);
    srtp_t rx = reference(GetParam(), false, key);
    GstHarness* h = gst_harness_new("veksrtpencoder");
    g_object_set(h->element, "packet-type", type, "crypto-settings", settings(GetParam()).c_str(), NULL);
    gst_harness_set_src_caps_str(h, "application/x-rtp");
    for (uint16_t i = 0; i < 50; ++i) {
      // RTP numbers wrap at i = 16, so both sides must raise the rollover counter together. The
      // RTCP bytes are the same each time; libsrtp's replay check accepts them only because the
      // SRTCP index advances.
      auto in = type ? rtcpPacket(0x4242) : rtp(uint16_t(65520 + i), 0x4242, 20 + i * 5);
      ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf(in)));
      GstBuffer* out = gst_harness_pull(h);
      auto wire = bytesOf(out);
      gst_buffer_unref(out);
      // libsrtp works in place and shortens len to the plain packet, so the vector is cut to it
      // before comparing.
      int len = int(wire.size());
      srtp_err_status_t st = type ? srtp_unprotect_rtcp(rx, wire.data(), &len) : srtp_unprotect(rx, wire.data(), &len);
      ASSERT_EQ(srtp_err_status_ok, st) << i;
      wire.resize(size_t(len));
      EXPECT_EQ(in, wire);
    }
    gst_harness_teardown(h);
    srtp_dealloc(rx);
  }
}

TEST_P(ElementInterop, LibsrtpOutputDecodesInDecoder) {
  initOnce();
  for (guint type : {0u, 1u}) {
    SCOPED_TRACE(type ? "RTCP" : "RTP");
    auto key = keySalt(GetParam().keyLen);
    srtp_t tx = reference(GetParam(), true, key);
    GstHarness* h = gst_harness_new("veksrtpdecoder");
    g_object_set(h->element, "packet-type", type, "crypto-settings", settings(GetParam()).c_str(), NULL);
    gst_harness_set_src_caps_str(h, "application/x-rtp");
    for (uint16_t i = 0; i < 50; ++i) {
      auto in = type ? rtcpPacket(0x4343) : rtp(uint16_t(i), 0x4343, 20 + i * 5);
      auto wire = in;
      // Protecting appends the trailer in the same buffer, so the vector is enlarged first and
      // trimmed to the real length afterwards.
      wire.resize(in.size() + SRTP_MAX_TRAILER_LEN);
      int len = int(in.size());
      ASSERT_EQ(srtp_err_status_ok,
                type ? srtp_protect_rtcp(tx, wire.data(), &len) : srtp_protect(tx, wire.data(), &len));
      wire.resize(size_t(len));
      ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf(wire)));
      // Returns null at once if the decoder dropped the packet, where gst_harness_pull would wait
      // for one.
      GstBuffer* out = gst_harness_try_pull(h);
      ASSERT_NE(nullptr, out) << i;
      EXPECT_EQ(in, bytesOf(out));
      gst_buffer_unref(out);
    }
    gst_harness_teardown(h);
    srtp_dealloc(tx);
  }
}

// GoogleTest allows only letters, digits and underscores in these names, which the method strings
// satisfy.
INSTANTIATE_TEST_SUITE_P(Suites, ElementInterop, ::testing::ValuesIn(kSuites),
                         [](const ::testing::TestParamInfo<Suite>& i) { return std::string(i.param.method); });

}  // namespace
