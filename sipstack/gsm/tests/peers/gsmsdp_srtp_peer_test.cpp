// An SRTP call end to end: the device registered over TLS with kamailio (security level 2, the
// server's certificate from the test CA checked against the trust list) calls baresip, which
// requires SRTP. The device offers RTP/SAVP with a 32-bit-tag key and takes baresip's answer.
// baresip's packets to the receive port the device opened decrypt with libsrtp2 under the key
// the line manager gave vcmRxStart; a 1 kHz tone the test protects with the key given to
// vcmTxStart and sends from that port is in baresip's recording of what it received.

#include <dirent.h>
#include <poll.h>
#include <srtp2/srtp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sipstack/gsm/tests/peers/gsm_peer_bench.h"
#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace gsmtest {
namespace {

constexpr int kTransportTls = 3;
constexpr double kPi = 3.14159265358979323846;

// ITU-T G.711 mu-law of a 16-bit sample.
uint8_t mulaw(int16_t sample) {
  const int kBias = 0x84;
  int value = sample;
  const int sign = value < 0 ? 0x80 : 0;
  if (value < 0) value = -value;
  if (value > 32635) value = 32635;
  value += kBias;
  int exponent = 7;
  for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (value >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

/// A libsrtp2 session for one direction of an SDES key (AES_CM_128_HMAC_SHA1_32 or _80).
class SrtpSession {
 public:
  SrtpSession(const vcm_crypto_key_t& key, vcm_crypto_algorithmID algorithm, bool inbound) {
    std::memcpy(master_, key.key, key.key_len);
    std::memcpy(master_ + key.key_len, key.salt, key.salt_len);
    srtp_policy_t policy = {};
    if (algorithm == VCM_AES_CM_128_HMAC_SHA1_32) {
      srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
    } else {
      srtp_crypto_policy_set_rtp_default(&policy.rtp);
    }
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    policy.ssrc.type = inbound ? ssrc_any_inbound : ssrc_any_outbound;
    policy.key = master_;
    policy.window_size = 128;
    ok_ = srtp_create(&session_, &policy) == srtp_err_status_ok;
  }
  ~SrtpSession() {
    if (session_) srtp_dealloc(session_);
  }
  bool ok() const { return ok_; }
  /// Decrypts an RTP packet in place; its new length, or -1 when it does not authenticate.
  int unprotect(std::vector<uint8_t>& packet) {
    int length = static_cast<int>(packet.size());
    if (srtp_unprotect(session_, packet.data(), &length) != srtp_err_status_ok) return -1;
    packet.resize(static_cast<size_t>(length));
    return length;
  }
  /// Encrypts an RTP packet in place (room for the tag is made).
  bool protect(std::vector<uint8_t>& packet) {
    int length = static_cast<int>(packet.size());
    packet.resize(packet.size() + SRTP_MAX_TRAILER_LEN);
    if (srtp_protect(session_, packet.data(), &length) != srtp_err_status_ok) return false;
    packet.resize(static_cast<size_t>(length));
    return true;
  }

 private:
  uint8_t master_[30] = {};
  srtp_t session_ = nullptr;
  bool ok_ = false;
};

/// The 16-bit samples of a WAV file's data chunk (empty when it is none).
std::vector<int16_t> wav_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const size_t end = std::min(bytes.size(), at + 8 + size);
      for (size_t i = at + 8; i + 1 < end; i += 2) {
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

/// The share of a 20 ms block's energy at `hz` (Goertzel), best block of the recording.
double best_tone_share(const std::vector<int16_t>& samples, double hz) {
  const size_t block = 160;
  double best = 0;
  const double coefficient = 2 * std::cos(2 * kPi * hz / 8000);
  for (size_t start = 0; start + block <= samples.size(); start += block) {
    double s1 = 0, s2 = 0, energy = 0;
    for (size_t i = start; i < start + block; ++i) {
      const double x = samples[i];
      energy += x * x;
      const double s0 = x + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    if (energy < 1e6) continue;  // silence
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    best = std::max(best, power / (energy * block / 2));
  }
  return best;
}

std::vector<std::string> files_ending(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.push_back(dir + "/" + name);
      }
    }
    closedir(d);
  }
  return out;
}

class SrtpCallOverTls : public tlspeer::SecureSocketsPeerTest {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(srtp_init(), srtp_err_status_ok); }
  static void TearDownTestSuite() { srtp_shutdown(); }

  void SetUp() override {
    tlspeer::SecureSocketsPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why = KamailioProxy::missing(true);
    if (why.empty()) why = BaresipPeer::missing();
    for (const char* module : {"srtp", "sndfile"}) {
      if (why.empty() && !std::ifstream(std::string("/usr/lib/baresip/modules/") + module + ".so")) {
        why = std::string("baresip lacks its module ") + module;
      }
    }
    if (!why.empty()) GTEST_SKIP() << why;
    KamailioSetup setup;
    setup.tls_port = peers::freeSipPort();
    setup.tls_cert = orvex_->certPem;
    setup.tls_key = orvex_->keyPem;
    siptest::BaresipSetup far_end;
    far_end.media_encryption = "srtp-mand";
    far_end.record_dir = recordings_.path();
    bench_ = std::make_unique<GsmPeerBench>();
    bench_->start(setup, 1, kTransportTls, [] { siptest::set_int(CFGID_brixa1_securityLevel, 2); }, far_end);
  }
  void TearDown() override {
    bench_.reset();
    tlspeer::SecureSocketsPeerTest::TearDown();
  }

  peers::TempDir recordings_;
  std::unique_ptr<GsmPeerBench> bench_;
};

TEST_F(SrtpCallOverTls, BaresipsRtpDecryptsUnderTheReceiveKeyAndOurToneReachesItsRecording) {
  BaresipPeer& far = bench_->baresip();
  const uint16_t call = bench_->dial("2001");
  ASSERT_TRUE(bench_->run_until([&] { return bench_->state(call) == FSMDEF_S_CONNECTED && far.count("CALL_ESTABLISHED") > 0; }))
      << far.transcript() << bench_->wire().all();

  // Our offer carried one _32 key over RTP/SAVP; the answer's _32 key was taken.
  const std::vector<std::string> invites = bench_->sent("INVITE ");
  ASSERT_FALSE(invites.empty());
  EXPECT_NE(invites.front().find("RTP/SAVP"), std::string::npos) << invites.front();
  EXPECT_NE(invites.front().find("a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:"), std::string::npos) << invites.front();
  ASSERT_TRUE(bench_->run_until([] { return vcm().count("vcmRxStart") > 0 && vcm().count("vcmTxStart") > 0; }));
  const VcmCall rx = vcm().last("vcmRxStart");
  const VcmCall tx = vcm().last("vcmTxStart");
  EXPECT_EQ(rx.algorithm, VCM_AES_CM_128_HMAC_SHA1_32);
  EXPECT_EQ(tx.algorithm, VCM_AES_CM_128_HMAC_SHA1_32);
  ASSERT_EQ(rx.key.key_len, 16);
  ASSERT_EQ(rx.key.salt_len, 14);
  ASSERT_EQ(tx.key.key_len, 16);
  ASSERT_EQ(tx.key.salt_len, 14);
  const int fd = vcm().socket_of(rx.port);
  ASSERT_GE(fd, 0) << "no socket on the receive port " << rx.port;

  // baresip's packets (its silent source, encrypted) decrypt under the receive key.
  SrtpSession inbound(rx.key, rx.algorithm, true);
  ASSERT_TRUE(inbound.ok());
  int decrypted = 0;
  int refused = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // a loaded machine's bound
  while (decrypted < 20 && std::chrono::steady_clock::now() < give_up) {
    bench_->advance(1);
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    std::vector<uint8_t> packet(2048);
    const ssize_t n = recv(fd, packet.data(), packet.size(), 0);
    if (n < 12 || (packet[1] & 0x7F) >= 72) continue;  // too short, or RTCP
    packet.resize(static_cast<size_t>(n));
    if (inbound.unprotect(packet) > 12) {
      ++decrypted;
      EXPECT_EQ(packet[1] & 0x7F, 0) << "PCMU";
    } else {
      ++refused;
    }
  }
  EXPECT_GE(decrypted, 20) << refused << " packets did not authenticate";
  EXPECT_EQ(refused, 0);

  // A tone of 1 kHz, PCMU in 20 ms packets, protected with the transmit key, sent from our port.
  SrtpSession outbound(tx.key, tx.algorithm, false);
  ASSERT_TRUE(outbound.ok());
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(tx.port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  uint16_t sequence = 4711;
  uint32_t timestamp = 160000;
  int sample_index = 0;
  for (int n = 0; n < 100; ++n) {
    std::vector<uint8_t> packet = {0x80, static_cast<uint8_t>(n == 0 ? 0x80 : 0x00), static_cast<uint8_t>(sequence >> 8),
                                   static_cast<uint8_t>(sequence & 0xFF), static_cast<uint8_t>(timestamp >> 24),
                                   static_cast<uint8_t>(timestamp >> 16), static_cast<uint8_t>(timestamp >> 8),
                                   static_cast<uint8_t>(timestamp), 0x12, 0x34, 0x56, 0x78};
    for (int i = 0; i < 160; ++i, ++sample_index) {
      packet.push_back(mulaw(static_cast<int16_t>(8000 * std::sin(2 * kPi * 1000 * sample_index / 8000.0))));
    }
    ASSERT_TRUE(outbound.protect(packet));
    ASSERT_EQ(sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to)),
              static_cast<ssize_t>(packet.size()));
    ++sequence;
    timestamp += 160;
    bench_->advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  bench_->hang_up(call);
  ASSERT_TRUE(bench_->run_until([&] { return bench_->state(call) == -1 && far.count("CALL_CLOSED") > 0; }))
      << far.transcript();
  // baresip writes its recording of what it received when the call ends.
  std::vector<std::string> received;
  ASSERT_TRUE(bench_->run_until([&] {
    received = files_ending(recordings_.path(), "-dec.wav");
    return !received.empty() && wav_samples(received.front()).size() > 8000;
  })) << far.log();
  const std::vector<int16_t> samples = wav_samples(received.front());
  EXPECT_GT(best_tone_share(samples, 1000), 0.8) << received.front() << ", " << samples.size() << " samples";
  EXPECT_LT(best_tone_share(samples, 1700), 0.1);
}

}  // namespace
}  // namespace gsmtest
