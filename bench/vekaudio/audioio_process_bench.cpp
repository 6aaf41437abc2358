// Microseconds per audio_instance_process cycle on the test device, echo cancellation on and
// off, with the engine's own five step timings as counters (µs per cycle).
//
// The test device's timer threads are stopped and the benchmark plays the sound card: before
// each cycle it writes one 10 ms block of the 800 Hz tone into the capture ring buffer, so the
// capture step never waits for a clock and the figures are the processing alone.
#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <cstring>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"
#include "plugins/audio/platform/audio/code/audioio/audioio.h"

namespace {

void BM_AudioInstanceProcess(benchmark::State& state) {
  gst_init(nullptr, nullptr);
  audioio::EnableDenormalProtection();
  GstClock* clock = gst_system_clock_obtain();
  audioio engine;
  engine.Open(clock, 10, 1);
  AudioIO_Settings settings{};
  audioio::InitDefaultSettings(&settings);
  settings.use_test_device = 1;
  settings.use_aec = int(state.range(0));
  engine.InitDevices(&settings);
  auto* device = dynamic_cast<TestInterface*>(engine.GetCurrentDevice());
  if (!device) {
    state.SkipWithError("no test device");
    return;
  }
  device->CaptureHelper().Stop();
  device->PlayoutHelper().Stop();
  device->CaptureHelper().SetRecordLimit(4);
  // Far end: a second tone, so that the canceller has an echo path to work on.
  std::vector<float> in((480 + 3), 0.0f), out(480);
  for (int i = 0; i < 480; ++i) in[size_t(3 + i)] = 0.3f * float(i % 48) / 48.0f;
  std::vector<float> drain(480);
  double steps[5] = {};
  for (auto _ : state) {
    device->CaptureHelper().WriteSine(48000, 480);
    engine.Process(in.data(), out.data(), 480, 1, 3, &settings);
    // The loudspeaker side consumes what was played, as the card would.
    device->PlayoutRingbuffer().Read(reinterpret_cast<unsigned char*>(drain.data()), 1920);
    steps[0] += double(settings.aio_init);
    steps[1] += double(settings.aio_capture);
    steps[2] += double(settings.aio_process);
    steps[3] += double(settings.aio_playout);
    steps[4] += double(settings.aio_cleanup);
    benchmark::DoNotOptimize(out.data());
  }
  const double n = double(state.iterations()) * 1000.0;  // ns -> µs per cycle
  state.counters["init_us"] = steps[0] / n;
  state.counters["capture_us"] = steps[1] / n;
  state.counters["process_us"] = steps[2] / n;
  state.counters["playout_us"] = steps[3] / n;
  state.counters["cleanup_us"] = steps[4] / n;
  engine.Close();
  gst_object_unref(clock);
}

BENCHMARK(BM_AudioInstanceProcess)->ArgName("aec")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
