// Encoder speed and quality: pictures per second and luma PSNR for 640x480 and
// 1280x720 at 768 and 1500 kbit/s, and the bit rate rate control produces against its
// target over 300 pictures (a figure to watch, not a pass/fail test).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/simulcast/encoder_session.h"
#include "plugins/simulcast/tests/enc_sequence.h"

namespace {

// Builds all pictures up front, so generating them stays out of the timed loops.
std::vector<std::vector<uint8_t>> sequence(int w, int h, int n)
{
    std::vector<std::vector<uint8_t>> pics;
    for (int i = 0; i < n; ++i)
        pics.push_back(enc_test::make_picture(enc_test::Pattern::Moving, w, h, i, 11));
    return pics;
}

void BM_Encode(benchmark::State &state)
{
    const int w = (int)state.range(0), h = (int)state.range(1), kbps = (int)state.range(2);
    // The loop cycles through these 60 pictures, so picture 60 is picture 0 again and the content
    // jumps there.
    const auto pics = sequence(w, h, 60);
    vek_bench::EncoderSession s(w, h, kbps);
    size_t i = 0;
    double psnr = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        s.encode(pics[i % pics.size()].data());
        // The PSNR pass is untimed, but must come before the next encode replaces the
        // reconstruction.
        state.PauseTiming();
        psnr += s.luma_psnr(pics[i % pics.size()].data());
        state.ResumeTiming();
        ++i;
        ++n;
    }
    state.counters["fps"] = benchmark::Counter((double)n, benchmark::Counter::kIsRate);
    state.counters["psnr_y"] = n ? psnr / (double)n : 0.0;
    // Average picture size scaled to 30 fps: 3200 bytes per picture gives 768 kbit/s.
    state.counters["kbps"] = n ? (double)s.bytes * 8.0 * 30.0 / 1000.0 / (double)n : 0.0;
}
BENCHMARK(BM_Encode)
    ->Args({640, 480, 768})
    ->Args({640, 480, 1500})
    ->Args({1280, 720, 768})
    ->Args({1280, 720, 1500})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_RateControl(benchmark::State &state)
{
    const int kbps = (int)state.range(0);
    const auto pics = sequence(640, 480, 300);
    for (auto _ : state) {
        // A fresh session starts the byte count and the rate control from zero.
        vek_bench::EncoderSession s(640, 480, kbps);
        for (const auto &p : pics)
            s.encode(p.data());
        // 300 pictures are 10 seconds at 30 fps, so 960000 bytes give 768 kbit/s; a ratio above 1
        // means the target was exceeded.
        const double produced = (double)s.bytes * 8.0 * 30.0 / 1000.0 / 300.0;
        state.counters["target_kbps"] = kbps;
        state.counters["produced_kbps"] = produced;
        state.counters["ratio"] = produced / kbps;
    }
}
BENCHMARK(BM_RateControl)->Arg(256)->Arg(768)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
