// Microseconds per 10 ms frame through our concealer (steady, first lost, later lost,
// fade-in) beside spandsp's concealment (8 kHz) and Opus's decoder (48 kHz), with ratios.
#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <spandsp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "plugins/packetloss/concealer/packetloss.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns `frames` frames of 10 ms: 48 kHz and 8 frames give 3840 samples. The three amplitudes
// add up to 0.5, so the signal stays within half of full scale.
std::vector<float> voiced(int fsKHz, int frames) {
  std::vector<float> x(size_t(10 * fsKHz * frames));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / (1000.0 * fsKHz);
    x[i] = float(0.3 * std::sin(2 * M_PI * 140 * t) + 0.15 * std::sin(2 * M_PI * 280 * t + 0.3) +
                 0.05 * std::sin(2 * M_PI * 1150 * t));
  }
  return x;
}

// What is timed in a loss cycle of our concealer: received frames, then `lostFrames` lost,
// then one received (the fade-in).
enum class Phase { Steady, FirstLost, LaterLost, FadeIn };

// One concealer state lives through all iterations, so each cycle starts from the history the
// previous one left. A cycle runs six frames whatever the phase, and the phase only selects which
// one is timed.
void BM_Ours(benchmark::State& state, Phase phase) {
  packetloss_state* st = packetloss_create(48, 1);
  packetloss_setCodeStd(st, 3, 48);
  const std::vector<float> audio = voiced(48, 8);
  std::vector<float> buf(480);
  size_t at = 0;
  // Returns the seconds spent in packetloss_doProcess alone; preparing the buffer happens before
  // the clock starts.
  auto frame = [&](bool lost) -> double {
    if (lost) {
      // A lost frame goes in as zeros and leaves `at` where it was, so the next received frame
      // continues from the last one delivered.
      std::fill(buf.begin(), buf.end(), 0.0f);
    } else {
      std::copy(audio.begin() + long(at), audio.begin() + long(at + 480), buf.begin());
      // The audio is a whole number of 480-sample frames, so `at` wraps to exactly 0 after the
      // eighth and the copy above stays in range.
      at = (at + 480) % audio.size();
    }
    float* frames[1] = {buf.data()};
    const auto start = Clock::now();
    packetloss_doProcess(st, frames, 48, 10, 1, lost);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    // One cycle: three received, two lost, one received; time only the phase asked for.
    double t = 0;
    // The comma expression still runs the frame when it is not the chosen phase, but adds 0.
    // Skipping the call instead would change the loss pattern that the timed frame sees.
    t += phase == Phase::Steady ? frame(false) : (frame(false), 0.0);
    frame(false);
    frame(false);
    t += phase == Phase::FirstLost ? frame(true) : (frame(true), 0.0);
    t += phase == Phase::LaterLost ? frame(true) : (frame(true), 0.0);
    t += phase == Phase::FadeIn ? frame(false) : (frame(false), 0.0);
    // Manual time is in seconds. One frame is timed per iteration, so the reported time is already
    // per 10 ms frame.
    state.SetIterationTime(t);
  }
  // The state is torn down first and its block freed afterwards, as packetloss_destroy still needs
  // the pointer.
  packetloss_destroy(st);
  std::free(st);
}
// UseManualTime appends a suffix, giving BM_Ours/steady/manual_time, which main() spells out in
// its lookup. The capture names here must match the phase strings there.
BENCHMARK_CAPTURE(BM_Ours, steady, Phase::Steady)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ours, first_lost, Phase::FirstLost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ours, later_lost, Phase::LaterLost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ours, fade_in, Phase::FadeIn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// spandsp at 8 kHz, 80 samples per 10 ms frame: rx for received, fill-in for lost.
void BM_Spandsp(benchmark::State& state, Phase phase) {
  plc_state_t* plc = plc_init(nullptr);
  const std::vector<float> audio = voiced(8, 8);
  std::vector<int16_t> pcm(audio.size());
  // The signal peaks at 0.5 or less, so the scaled value stays below 16384 and fits in 16 bits.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(audio[i] * 32767);
  std::vector<int16_t> buf(80);
  size_t at = 0;
  auto frame = [&](bool lost) -> double {
    if (!lost) {
      // The samples are copied because spandsp works in place: plc_rx blends the end of a
      // concealed stretch into the received audio, which would otherwise alter the source.
      std::copy(pcm.begin() + long(at), pcm.begin() + long(at + 80), buf.begin());
      at = (at + 80) % pcm.size();
    }
    const auto start = Clock::now();
    if (lost)
      plc_fillin(plc, buf.data(), 80);
    else
      plc_rx(plc, buf.data(), 80);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    double t = 0;
    t += phase == Phase::Steady ? frame(false) : (frame(false), 0.0);
    frame(false);
    frame(false);
    t += phase == Phase::FirstLost ? frame(true) : (frame(true), 0.0);
    t += phase == Phase::LaterLost ? frame(true) : (frame(true), 0.0);
    t += phase == Phase::FadeIn ? frame(false) : (frame(false), 0.0);
    state.SetIterationTime(t);
  }
  plc_free(plc);
}
BENCHMARK_CAPTURE(BM_Spandsp, steady, Phase::Steady)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Spandsp, first_lost, Phase::FirstLost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Spandsp, later_lost, Phase::LaterLost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Spandsp, fade_in, Phase::FadeIn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Opus at 48 kHz with 10 ms packets: decoding a received packet, and the decoder's
// concealment of lost ones.
void BM_Opus(benchmark::State& state, Phase phase) {
  int err = 0;
  OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &err);
  opus_encoder_ctl(enc, OPUS_SET_BITRATE(128000));
  OpusDecoder* dec = opus_decoder_create(48000, 1, &err);
  const std::vector<float> audio = voiced(48, 8);
  std::vector<std::vector<unsigned char>> packets;
  // The eight packets are encoded ahead of the loop, so encoding stays out of the times. At 128
  // kbit/s a 10 ms packet averages 160 bytes, far below the 1500 reserved.
  for (size_t at = 0; at + 480 <= audio.size(); at += 480) {
    unsigned char p[1500];
    const int n = opus_encode_float(enc, &audio[at], 480, p, sizeof p);
    packets.emplace_back(p, p + n);
  }
  std::vector<float> out(480);
  size_t next = 0;
  auto frame = [&](bool lost) -> double {
    const auto& p = packets[next];
    // Unlike the other two benchmarks, a lost frame also uses up its packet, so decoding resumes
    // after a real gap in the stream.
    next = (next + 1) % packets.size();
    const auto start = Clock::now();
    // Null data with length 0 asks Opus for concealment; the frame size of 480 then tells it how
    // much audio is missing.
    const int n = opus_decode_float(dec, lost ? nullptr : p.data(), lost ? 0 : opus_int32(p.size()), out.data(), 480, 0);
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(n);
    return t;
  };
  for (auto _ : state) {
    double t = 0;
    t += phase == Phase::Steady ? frame(false) : (frame(false), 0.0);
    frame(false);
    frame(false);
    t += phase == Phase::FirstLost ? frame(true) : (frame(true), 0.0);
    t += phase == Phase::LaterLost ? frame(true) : (frame(true), 0.0);
    t += phase == Phase::FadeIn ? frame(false) : (frame(false), 0.0);
    state.SetIterationTime(t);
  }
  opus_encoder_destroy(enc);
  opus_decoder_destroy(dec);
}
BENCHMARK_CAPTURE(BM_Opus, steady, Phase::Steady)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Opus, first_lost, Phase::FirstLost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Opus, later_lost, Phase::LaterLost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Opus, fade_in, Phase::FadeIn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Remembers each benchmark's time per frame to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) us_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> us_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nours / theirs, per 10 ms frame:\n");
  for (const char* phase : {"steady", "first_lost", "later_lost", "fade_in"}) {
    const auto find = [&](const std::string& who) {
      auto it = reporter.us_.find(who + "/" + phase + "/manual_time");
      // Zero stands for a benchmark that did not run, for example because of a filter; the check
      // below then drops the line and avoids dividing by zero.
      return it == reporter.us_.end() ? 0.0 : it->second;
    };
    // The times are per frame, not per sample: spandsp handles 80 samples where ours and Opus
    // handle 480, which its ratio does not correct for.
    const double ours = find("BM_Ours"), spandsp = find("BM_Spandsp"), opus = find("BM_Opus");
    if (ours > 0 && spandsp > 0 && opus > 0)
      std::printf("  %-11s ours %7.2f us   spandsp (8 kHz) %7.2f us, ratio %6.2f   Opus %7.2f us, ratio %6.3f\n", phase,
                  ours, spandsp, ours / spandsp, opus, ours / opus);
  }
  benchmark::Shutdown();
  return 0;
}
