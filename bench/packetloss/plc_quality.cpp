/*
 * Scores ways of hiding lost packets by comparing their output with the original audio. evaluate()
 * draws a loss pattern for each model and rate, gives that same pattern to the different
 * concealers, and has measure() look at the lost packets alone; table() formats the resulting
 * rows. The concealers must return audio lined up with their input, because measure() compares
 * sample by sample, so those that add delay remove it themselves. A packet is 20 ms, 960 samples
 * at 48 kHz and 160 at 8 kHz, which lets one pattern serve both rates.
 */
#include "bench/packetloss/plc_quality.h"

#include <opus/opus.h>
#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/testsupport/PeerProcess.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/packetloss/concealer/packetloss.h"

namespace plcq {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, so that every run loses the same packets.
struct Lcg {
  uint64_t s;
  // Mixing the seed once spreads neighbouring seeds such as 1 and 2 far apart. Unsigned overflow
  // is intended here: it is the generator's modulus of 2^64.
  explicit Lcg(unsigned seed) : s(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  double next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits fit a double exactly, so the result lies in [0, 1) and 1 is never returned.
    // A test of next() < rate therefore never succeeds at rate 0.
    return double(s >> 11) / double(1ull << 53);
  }
};

// In-place radix-2 transform. The length must be a power of two, which powerSpectrum() ensures by
// padding.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order by counting j upwards from its top bit: for n = 8, j runs
  // 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        // u and v are copies, taken before the two lines below overwrite both inputs.
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Pads with zeros to the next power of two: 960 samples become 1024 and give 513 bins, 160 become
// 256 and give 129. The upper half is dropped because it mirrors the lower for real input.
std::vector<double> powerSpectrum(const float* x, size_t n) {
  size_t size = 1;
  while (size < n) size <<= 1;
  std::vector<std::complex<double>> a(size, 0.0);
  // The Hann window fades the packet's edges, so that the cut itself does not smear energy over
  // the spectrum.
  for (size_t i = 0; i < n; ++i) a[i] = x[i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n)));
  fft(a);
  std::vector<double> p(size / 2 + 1);
  for (size_t k = 0; k < p.size(); ++k) p[k] = std::norm(a[k]);
  return p;
}

// A two-pole resonator at f Hz with bandwidth bw Hz, run over x in place.
void resonate(std::vector<float>& x, double f, double bw, double fs) {
  // r is the poles' distance from the origin: a 90 Hz bandwidth at 48 kHz gives about 0.994. It
  // stays below 1, and the filter stable, as long as bw is positive.
  const double r = std::exp(-kPi * bw / fs), c = 2 * r * std::cos(2 * kPi * f / fs), d = -r * r;
  const double g = 1 - r;
  double y1 = 0, y2 = 0;
  for (float& v : x) {
    const double y = g * v + c * y1 + d * y2;
    y2 = y1;
    y1 = y;
    v = float(y);
  }
}

std::vector<float> readFloats(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The division drops a trailing partial sample. A file that cannot be opened yields an empty
  // vector.
  std::vector<float> x(bytes.size() / sizeof(float));
  std::memcpy(x.data(), bytes.data(), x.size() * sizeof(float));
  return x;
}

}  // namespace

std::vector<bool> lossPattern(LossModel model, double rate, size_t packets, unsigned seed) {
  Lcg rng(seed);
  std::vector<bool> lost(packets, false);
  // Bursts: leave the bad state with 1/3 per packet (mean burst 3), enter it so that the
  // stationary share of bad packets is the rate.
  const double leave = 1.0 / 3.0, enter = rate * leave / (1.0 - rate);
  // For a rate of 0.1, enter is about 0.037 and the bad share 0.037 / (0.037 + 0.333) = 0.1. The
  // rate must stay below 1, and above 0.75 enter would exceed 1 and the share could no longer be
  // met.
  bool bad = false;
  for (size_t p = 2; p < packets; ++p) {  // the first two packets always arrive: history
    if (model == LossModel::Random) {
      lost[p] = rng.next() < rate;
    } else {
      // The state moves before the packet is marked, so a burst begins with the very packet that
      // enters it.
      bad = bad ? rng.next() >= leave : rng.next() < enter;
      lost[p] = bad;
    }
  }
  return lost;
}

Metrics measure(const std::vector<float>& x, const std::vector<float>& y, const std::vector<bool>& lost,
                size_t packetLen) {
  Metrics m;
  double signal = 0, noise = 0, segSum = 0, lsdSum = 0;
  int segments = 0, spectra = 0;
  for (size_t p = 0; p < lost.size(); ++p) {
    // Packets that run past the end of either signal are skipped.
    if (!lost[p] || (p + 1) * packetLen > std::min(x.size(), y.size())) continue;
    const float* a = &x[p * packetLen];
    const float* b = &y[p * packetLen];
    double s = 0, e = 0;
    for (size_t i = 0; i < packetLen; ++i) {
      s += double(a[i]) * a[i];
      e += double(a[i] - b[i]) * (a[i] - b[i]);
    }
    // These totals also take in quiet packets, which the check below keeps out of the two
    // per-packet averages.
    signal += s;
    noise += e;
    if (s / double(packetLen) < 1e-6) continue;  // silence in the original says nothing
    // The clamp keeps one very good or very bad packet from deciding the average. Replacing a
    // packet with silence makes e equal to s and scores 0 dB.
    segSum += std::clamp(10 * std::log10(s / std::max(e, 1e-20)), -10.0, 35.0);
    ++segments;
    const std::vector<double> px = powerSpectrum(a, packetLen), py = powerSpectrum(b, packetLen);
    // A floor 60 dB under the packet's strongest bin keeps empty bins from dominating.
    const double floor = *std::max_element(px.begin(), px.end()) * 1e-6;
    double d = 0;
    for (size_t k = 0; k < px.size(); ++k) {
      // The same floor is added on both sides, so a bin empty in both gives 0. For an all-zero
      // copy the strongest bin differs by 60 dB, the most such a packet can reach.
      const double diff = 10 * std::log10(px[k] + floor) - 10 * std::log10(py[k] + floor);
      d += diff * diff;
    }
    lsdSum += std::sqrt(d / double(px.size()));
    ++spectra;
  }
  // The lower bound on noise keeps a perfect copy finite. If no packet was measured, signal is 0
  // and snr is minus infinity, while the other two stay 0.
  m.snr = 10 * std::log10(signal / std::max(noise, 1e-20));
  m.segSnr = segments ? segSum / segments : 0;
  m.lsd = spectra ? lsdSum / spectra : 0;
  return m;
}

std::vector<float> voicedSignal(double seconds) {
  const double fs = 48000;
  const size_t n = size_t(seconds * fs);
  std::vector<float> x(n, 0.0f);
  // Glottal pulses with a pitch gliding between 95 and 180 Hz.
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / fs;
    const double f0 = 130 + 40 * std::sin(2 * kPi * 0.7 * t) + 8 * std::sin(2 * kPi * 5.5 * t);
    // Summing the phase lets the pitch glide without jumps. At 130 Hz a pulse falls about every
    // 369 samples, and carrying the remainder over keeps the average spacing exact.
    phase += f0 / fs;
    if (phase >= 1.0) {
      phase -= 1.0;
      x[i] = 1.0f;
    }
  }
  // Two vowels alternating by syllable, through three formants each.
  std::vector<float> a = x, o = x;
  // The resonators run in series, each filtering the previous one's output in place.
  for (auto [f, bw] : {std::pair{730.0, 90.0}, {1090.0, 110.0}, {2440.0, 170.0}}) resonate(a, f, bw, fs);
  for (auto [f, bw] : {std::pair{570.0, 80.0}, {840.0, 100.0}, {2410.0, 160.0}}) resonate(o, f, bw, fs);
  double peak = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / fs;
    const double syllable = std::fmod(t, 0.25) / 0.25;                  // four syllables a second
    const double envelope = std::pow(std::sin(kPi * syllable), 0.6);    // voiced with short pauses
    // The mix has a period of 0.5 s, two syllables: it favours a during the first and o during the
    // second.
    const double mix = 0.5 + 0.5 * std::sin(2 * kPi * 2 * t);
    x[i] = float(envelope * (mix * a[i] + (1 - mix) * o[i]));
    peak = std::max(peak, std::fabs(double(x[i])));
  }
  // Scales the loudest sample to 0.5, so the filters' overall gain does not matter.
  for (float& v : x) v = float(v / peak * 0.5);
  return x;
}

// Returns an empty vector on failure and writes the reason to *why, which must therefore not be
// null.
std::vector<float> speech(std::string* why) {
  const std::string espeak = peers::findProgram("espeak-ng"), sox = peers::findProgram("sox");
  if (espeak.empty() || sox.empty()) {
    *why = "espeak-ng or sox is not installed (scripts/install-deps)";
    return {};
  }
  static const char* const kSentences[] = {
      "Please call me back when you have a moment, the meeting moved to three o'clock.",
      "The quarterly numbers look better than we expected, so we can start the second phase.",
      "Could you send the slides again, the first copy did not arrive on my side.",
      "We will need two more weeks for the testing, and then the release can go out.",
  };
  peers::TempDir dir;
  std::vector<float> all;
  int n = 0;
  for (const char* sentence : kSentences) {
    const std::string wav = dir.path() + "/s" + std::to_string(n) + ".wav";
    // n is raised only here, after the .wav name has used it, so both files of a sentence share a
    // number.
    const std::string raw = dir.path() + "/s" + std::to_string(n++) + ".f32";
    std::string out, errors;
    // sox runs only if espeak-ng succeeded, as it reads that file. It writes headerless 32-bit
    // mono floats, the layout readFloats() expects.
    if (peers::runTool({espeak, "-v", "en", "-s", "150", "-w", wav, sentence}, "", out, &errors) != 0 ||
        peers::runTool({sox, wav, "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", "-t", "raw", raw}, "",
                       out, &errors) != 0) {
      *why = "espeak-ng or sox failed: " + errors;
      return {};
    }
    const std::vector<float> s = readFloats(raw);
    all.insert(all.end(), s.begin(), s.end());
  }
  // Cuts the end to whole 960-sample packets, so that no frame falls outside the loss pattern.
  all.resize(all.size() / 960 * 960);
  return all;
}

// The packets in `lost` must all fit inside x, as the fill does not check the end.
std::vector<float> concealSilence(const std::vector<float>& x, const std::vector<bool>& lost, size_t packetLen) {
  std::vector<float> y = x;
  for (size_t p = 0; p < lost.size(); ++p)
    if (lost[p]) std::fill(y.begin() + long(p * packetLen), y.begin() + long((p + 1) * packetLen), 0.0f);
  return y;
}

std::vector<float> concealRepeat(const std::vector<float>& x, const std::vector<bool>& lost, size_t packetLen) {
  std::vector<float> y = x;
  // Copies from y rather than x, so a burst keeps repeating the last packet that arrived. The
  // first packet has no predecessor and is left alone.
  for (size_t p = 1; p < lost.size(); ++p)
    if (lost[p])
      std::copy(y.begin() + long((p - 1) * packetLen), y.begin() + long(p * packetLen), y.begin() + long(p * packetLen));
  return y;
}

std::vector<float> concealOurs(const std::vector<float>& x, const std::vector<bool>& lost, int fsKHz) {
  packetloss_state* st = packetloss_create(fsKHz, 1);
  packetloss_setCodeStd(st, 3, fsKHz);
  // The delay is read from the state after it is set up, and differs in samples with the rate.
  const size_t frame = size_t(10 * fsKHz), delay = size_t(st->delayMS * fsKHz);
  // The extra room lets the shifted copy at the end have the input's length; its last `delay`
  // samples are not written by the loop and stay zero.
  std::vector<float> y(x.size() + delay, 0.0f);
  for (size_t at = 0; at + frame <= x.size(); at += frame) {
    // With 480-sample frames, at = 960 is the third frame and belongs to packet 1. `lost` must
    // cover each full frame of x.
    const bool gone = lost[at / (2 * frame)];  // 20 ms packets of two 10 ms frames
    std::vector<float> buf = gone ? std::vector<float>(frame, 0.0f) : std::vector<float>(x.begin() + long(at), x.begin() + long(at + frame));
    float* frames[1] = {buf.data()};
    packetloss_doProcess(st, frames, fsKHz, 10, 1, gone);
    std::copy(buf.begin(), buf.end(), y.begin() + long(at));
  }
  packetloss_destroy(st);
  std::free(st);
  // The output is `delay` samples late: align it with the input.
  return std::vector<float>(y.begin() + long(delay), y.begin() + long(delay + x.size()));
}

std::vector<float> concealOpus(const std::vector<float>& x, const std::vector<bool>& lost) {
  int err = 0;
  OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &err);
  OpusDecoder* dec = opus_decoder_create(48000, 1, &err);
  opus_encoder_ctl(enc, OPUS_SET_BITRATE(128000));
  opus_int32 lookahead = 0;
  opus_encoder_ctl(enc, OPUS_GET_LOOKAHEAD(&lookahead));
  std::vector<float> in = x;
  // The padding lets the result be shifted by the look-ahead and still have x's length, which
  // holds for a look-ahead of up to 960 samples.
  in.resize(x.size() + 960, 0.0f);  // room for the codec's delay
  std::vector<float> y(in.size(), 0.0f);
  unsigned char packet[4000];
  for (size_t p = 0; p * 960 + 960 <= in.size(); ++p) {
    // Lost packets are encoded too, because a sender does not know of the loss and its encoder
    // state moves on.
    const int bytes = opus_encode_float(enc, &in[p * 960], 960, packet, sizeof packet);
    // The padding packets lie past the end of the pattern and count as received.
    const bool gone = p < lost.size() && lost[p];
    if (opus_decode_float(dec, gone ? nullptr : packet, gone ? 0 : bytes, &y[p * 960], 960, 0) != 960)
      std::fill(y.begin() + long(p * 960), y.begin() + long(p * 960 + 960), 0.0f);
  }
  opus_encoder_destroy(enc);
  opus_decoder_destroy(dec);
  // The decoded stream lags by the encoder's look-ahead; a lost packet p shows at p * 960 +
  // lookahead, so the loss pattern is measured where it lands after alignment.
  return std::vector<float>(y.begin() + lookahead, y.begin() + lookahead + long(x.size()));
}

std::vector<float> concealSpandsp(const std::vector<float>& x8k, const std::vector<bool>& lost) {
  plc_state_t* plc = plc_init(nullptr);
  std::vector<float> y(x8k.size(), 0.0f);
  std::vector<int16_t> buf(160);
  for (size_t p = 0; p * 160 + 160 <= x8k.size(); ++p) {
    const bool gone = p < lost.size() && lost[p];
    if (gone) {
      // Overwrites buf with synthetic audio, so what it held before does not matter.
      plc_fillin(plc, buf.data(), 160);
    } else {
      // The clamp comes before rounding because a sample of 1.0 scales to 32768, one more than 16
      // bits can hold.
      for (size_t i = 0; i < 160; ++i)
        buf[i] = int16_t(std::lround(std::clamp(x8k[p * 160 + i] * 32768.0f, -32768.0f, 32767.0f)));
      plc_rx(plc, buf.data(), 160);
    }
    for (size_t i = 0; i < 160; ++i) y[p * 160 + i] = float(buf[i]) / 32768.0f;
  }
  plc_free(plc);
  return y;
}

std::vector<float> to8k(const std::vector<float>& x) {
  decimator_state* d = decimator_create();
  decimator_init(d, 5, 480);
  std::vector<float> y(x.size() / 6, 0.0f);
  // One decimator state serves the whole signal in blocks: 480 samples in, 80 out, hence the index
  // at / 6.
  for (size_t at = 0; at + 480 <= x.size(); at += 480) decimator_process(d, &x[at], &y[at / 6]);
  decimator_destroy(d);
  // The 180-tap filter delays by 89.5 input samples, about 15 at 8 kHz.
  std::vector<float> aligned(y.size(), 0.0f);
  // Needs at least 15 output samples; the last 15 of the aligned copy stay zero.
  std::copy(y.begin() + 15, y.end(), aligned.begin());
  return aligned;
}

std::vector<Row> evaluate(const std::string& name, const std::vector<float>& x48, const std::vector<double>& rates) {
  std::vector<Row> rows;
  const std::vector<float> x8 = to8k(x48);
  const size_t packets = x48.size() / 960;
  // Opus's ceiling: its own decode with nothing lost, measured on the same packets.
  const std::vector<float> opusClean = concealOpus(x48, std::vector<bool>(packets, false));
  // The seed restarts for each signal and rises per row, so with three rates the rows use 1 to 6
  // and two signals of equal length lose the same packets.
  unsigned seed = 1;
  for (LossModel model : {LossModel::Random, LossModel::Burst}) {
    for (double rate : rates) {
      const std::vector<bool> lost = lossPattern(model, rate, packets, seed++);
      Row r;
      r.signal = name;
      char what[64];
      std::snprintf(what, sizeof what, "%s %.0f %%", model == LossModel::Random ? "random" : "bursts", rate * 100);
      r.loss = what;
      r.silence = measure(x48, concealSilence(x48, lost, 960), lost, 960);
      r.repeat = measure(x48, concealRepeat(x48, lost, 960), lost, 960);
      r.ours = measure(x48, concealOurs(x48, lost, 48), lost, 960);
      r.opus = measure(x48, concealOpus(x48, lost), lost, 960);
      r.opusCeiling = measure(x48, opusClean, lost, 960);
      // The 8 kHz methods are compared with x8, not x48, so the band lost in decimation is not
      // counted against them.
      r.silence8k = measure(x8, concealSilence(x8, lost, 160), lost, 160);
      r.ours8k = measure(x8, concealOurs(x8, lost, 8), lost, 160);
      r.spandsp8k = measure(x8, concealSpandsp(x8, lost), lost, 160);
      rows.push_back(r);
    }
  }
  return rows;
}

std::string table(const std::vector<Row>& rows) {
  auto cell = [](const Metrics& m) {
    char c[48];
    std::snprintf(c, sizeof c, "%.1f / %.1f / %.1f", m.snr, m.segSnr, m.lsd);
    return std::string(c);
  };
  std::string t =
      "| signal | loss | silence | repetition | ours | Opus PLC (loss-free) | 8 kHz: silence | 8 kHz: ours | 8 kHz: spandsp |\n"
      "|---|---|---|---|---|---|---|---|---|\n";
  for (const Row& r : rows) {
    // The cells must follow the column order of the header above.
    t += "| " + r.signal + " | " + r.loss + " | " + cell(r.silence) + " | " + cell(r.repeat) + " | " + cell(r.ours) +
         " | " + cell(r.opus) + " (" + cell(r.opusCeiling) + ") | " + cell(r.silence8k) + " | " + cell(r.ours8k) +
         " | " + cell(r.spandsp8k) + " |\n";
  }
  return t;
}

}  // namespace plcq
