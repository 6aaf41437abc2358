// SRTP protect and unprotect per packet (AES_CM_128_HMAC_SHA1_80, 160- and 1200-byte payloads),
// our library beside libsrtp2 in the same run; prints the ratio of the medians at the end.
//
// Packets are prepared in untimed batches of kBatch so that every timed packet carries a new
// sequence number (the receivers' replay windows would otherwise reject it early).
#include <benchmark/benchmark.h>
#include <srtp2/srtp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"

namespace {

// One iteration handles 1024 packets. The 16-bit sequence number wraps to 0 after 64 iterations
// (64 * 1024 = 65536), so long runs also pass through a sequence rollover on the sending and
// receiving sides.
constexpr int kBatch = 1024;
// Must equal the big-endian SSRC bytes that fillRtp writes at offsets 8 to 11: our side looks its
// context up by this constant, while libsrtp2 reads the packet header.
constexpr uint32_t kSsrc = 0xCAFEBABE;

// Bytes 0 to 15 are the master key and bytes 16 to 29 the master salt. Both libraries must get the
// same split for the comparison to cover equal work.
uint8_t kKeySalt[30] = {0xE1, 0xF9, 0x7A, 0x0D, 0x3E, 0x01, 0x8B, 0xE0, 0xD6, 0x4F, 0xA3, 0x2C, 0x06, 0xDE, 0x41,
                        0x39, 0x0E, 0xC6, 0x75, 0xAD, 0x49, 0x8A, 0xFE, 0xEB, 0xB6, 0x96, 0x0B, 0x3A, 0xAB, 0xE6};

// The buffer is larger than the packet; size holds the bytes in use and is an int because libsrtp2
// takes the length as an int pointer that it updates.
struct Packet {
  std::vector<uint8_t> bytes;
  int size;
};

// Rewrites the whole buffer, so a reused packet carries nothing over from the last batch. The 64
// spare bytes leave room for the authentication tag: a 160-byte payload gives a 236-byte buffer
// and size 172, which becomes 182 with the 10-byte tag.
void fillRtp(Packet& p, uint16_t seq, size_t payload) {
  p.bytes.assign(12 + payload + 64, 0xAB);
  uint8_t* b = p.bytes.data();
  // Version 2 without padding, extension or CSRCs, so the header is exactly 12 bytes; the sequence
  // number goes in network byte order.
  b[0] = 0x80; b[1] = 96; b[2] = uint8_t(seq >> 8); b[3] = uint8_t(seq);
  memset(b + 4, 0, 4);
  b[8] = 0xCA; b[9] = 0xFE; b[10] = 0xBA; b[11] = 0xBE;
  p.size = int(12 + payload);
}

struct Ours {
  SRTPSession s{};
  // The direction flag is ignored; it exists so that BM_Unprotect can construct either
  // implementation in the same way.
  explicit Ours(bool = true) {
    SRTPParams p;
    memset(&p, 0, sizeof p);
    memcpy(p.masterKey, kKeySalt, 16);
    memcpy(p.masterSalt, kKeySalt + 16, 14);
    p.iKeySize = 128;
    p.iCipher = SRTP_CIPHER_AES_CM;
    p.iAuth = SRTP_AUTH_HMAC_SHA1;
    // Length in bytes: 10 is the 80-bit tag of the suite, matching libsrtp2's default RTP policy.
    p.iAuthLen = 10;
    SRTPSession_initSession(&s, 10, &p);
  }
  ~Ours() { SRTPSession_resetSession(&s); }
  // As the SRTP elements do it: one SSRC look-up per packet, then the steps on its context.
  bool protect(Packet& p) {
    SRTPContext* ctx = SRTPSession_getCtxFromSession(&s, kSsrc);
    if (!ctx) return false;
    uint32_t cap = SRTP_requiredSize(ctx, p.bytes.data(), uint32_t(p.size));
    // Works in place, with cap passed to both steps. A zero length means failure: it skips the
    // encryption, ends up in p.size and makes the call return false.
    uint32_t n = SRTP_updateSeqnoSend(ctx, p.bytes.data(), uint32_t(p.size), p.bytes.data(), cap);
    if (n) n = SRTP_encryptAndAddAuth(ctx, p.bytes.data(), n, cap);
    p.size = int(n);
    return n != 0;
  }
  bool unprotect(Packet& p) {
    SRTPContext* ctx = nullptr;
    uint32_t n = SRTPSession_authenticateCtx(&s, kSsrc, p.bytes.data(), uint32_t(p.size), &ctx);
    // Authentication comes first because it supplies ctx; the short circuit keeps the replay check
    // from running on a null context. Either failure leaves p.size as it was.
    if (!n || !SRTP_checkReplay(ctx, p.bytes.data(), n)) return false;
    int enc = 0;
    n = SRTP_updateSeqnoReceive(ctx, p.bytes.data(), n, &enc);
    // Decryption runs only if the sequence step set enc; otherwise the length from that step
    // stands.
    if (n && enc) n = SRTP_decryptBuffer(ctx, p.bytes.data(), n);
    p.size = int(n);
    return n != 0;
  }
};

struct Reference {
  srtp_t s = nullptr;
  explicit Reference(bool outbound = true) {
    // The static initialiser runs srtp_init once per process, before the first srtp_create,
    // however many sessions the benchmarks make.
    static bool init = (srtp_init(), true);
    (void)init;
    srtp_policy_t policy{};
    srtp_crypto_policy_set_rtp_default(&policy.rtp);
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    // Wildcard policies accept whatever SSRC arrives, but the direction must match the use: a
    // sender needs outbound, a receiver inbound.
    policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
    policy.key = kKeySalt;
    policy.window_size = 128;
    srtp_create(&s, &policy);
  }
  ~Reference() { srtp_dealloc(s); }
  // The size is both input and output: 172 becomes 182 here, and unprotect takes it back to 172.
  bool protect(Packet& p) { return srtp_protect(s, p.bytes.data(), &p.size) == srtp_err_status_ok; }
  bool unprotect(Packet& p) { return srtp_unprotect(s, p.bytes.data(), &p.size) == srtp_err_status_ok; }
};

template <class Impl>
void BM_Protect(benchmark::State& state) {
  Impl tx;
  std::vector<Packet> batch(kBatch);
  uint16_t seq = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& p : batch) fillRtp(p, seq++, size_t(state.range(0)));
    state.ResumeTiming();
    for (auto& p : batch)
      if (!tx.protect(p)) state.SkipWithError("protect failed");
  }
  // Items are packets, not iterations, so items_per_second is a packet rate that RatioReporter can
  // invert.
  state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class Impl>
void BM_Unprotect(benchmark::State& state) {
  Impl tx(true);
  // The receiver is a session of its own, with its own replay state, and sees each protected
  // packet once.
  Impl rx(false);
  std::vector<Packet> batch(kBatch);
  uint16_t seq = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& p : batch) {
      fillRtp(p, seq++, size_t(state.range(0)));
      // Protecting inside the paused section leaves only the receiver's work in the measured time.
      tx.protect(p);
    }
    state.ResumeTiming();
    for (auto& p : batch)
      if (!rx.unprotect(p)) state.SkipWithError("unprotect failed");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_OursProtect(benchmark::State& s) { BM_Protect<Ours>(s); }
void BM_LibsrtpProtect(benchmark::State& s) { BM_Protect<Reference>(s); }
void BM_OursUnprotect(benchmark::State& s) { BM_Unprotect<Ours>(s); }
void BM_LibsrtpUnprotect(benchmark::State& s) { BM_Unprotect<Reference>(s); }

BENCHMARK(BM_OursProtect)->Arg(160)->Arg(1200);
BENCHMARK(BM_LibsrtpProtect)->Arg(160)->Arg(1200);
BENCHMARK(BM_OursUnprotect)->Arg(160)->Arg(1200);
BENCHMARK(BM_LibsrtpUnprotect)->Arg(160)->Arg(1200);

// Collects the median nanoseconds per packet of each benchmark for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerPacket;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // Medians exist only for repeated runs, so a command line that asks for one repetition
      // leaves the table without rows.
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      auto it = r.counters.find("items_per_second");
      // For example, 2,000,000 packets per second become 500 ns per packet. The key has the form
      // "BM_OursProtect/160", which main rebuilds for its look-ups.
      if (it != r.counters.end() && it->second.value > 0) nsPerPacket[r.run_name.str()] = 1e9 / it->second.value;
    }
  }
};

}  // namespace

// Repeated runs, ours and libsrtp2 interleaved in random order so that both meet the same
// machine load; the table compares medians. Flags given on the command line override these.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=12";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char minTime[] = "--benchmark_min_time=0.2";
  // Inserted after the program name but before the user's flags, since the last occurrence of a
  // flag wins.
  args.insert(args.begin() + 1, {repetitions, interleave, aggregates, minTime});
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nours / libsrtp2 (median time per packet; below 1 means faster)\n");
  for (const char* op : {"Protect", "Unprotect"}) {
    for (const char* size : {"160", "1200"}) {
      auto ours = reporter.nsPerPacket.find(std::string("BM_Ours") + op + "/" + size);
      auto ref = reporter.nsPerPacket.find(std::string("BM_Libsrtp") + op + "/" + size);
      // A pair is left out when either side has no median, for instance when a filter excluded it.
      if (ours == reporter.nsPerPacket.end() || ref == reporter.nsPerPacket.end()) continue;
      std::printf("  %-9s %4s bytes: %7.1f ns vs %7.1f ns, ratio %.3f\n", op, size, ours->second, ref->second,
                  ours->second / ref->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
