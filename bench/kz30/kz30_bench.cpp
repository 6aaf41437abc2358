// Cost of one 10 ms frame at 48 kHz on one core: Kz30AEC::Process + Kz30AGC against
// speexdsp (echo canceller + preprocessor) and webrtc-audio-processing 0.3, set up as the
// quality run sets them up (echo_chains.h: no delay told, speex tail 500 ms), on an echo path
// like its 0.4 s room (bulk delay 100 ms). Ratios at the end; the quality run prints the 99th
// percentile per block beside the mean.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/kz30/echo_chains.h"
#include "bench/kz30/echo_scenarios.h"
#include "plugins/audio/external/audio-kz30/src/agc/Kz30AGC.h"
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

using namespace echobench;

namespace {

// Ten seconds of speech-like far end (noise under a syllable-rate envelope) and its echo.
struct Material {
    std::vector<float> far, mic;
    Material() {
        const int n = 10 * kRate;
        std::mt19937 rng(3);
        std::normal_distribution<float> g(0.0f, 1.0f);
        far.resize(n);
        for (int i = 0; i < n; ++i) {
            float env = std::max(0.0f, static_cast<float>(std::sin(2 * M_PI * 4.0 * i / kRate)));
            far[i] = 0.1f * env * g(rng);
        }
        std::vector<float> path = shapePath(decayingNoiseRir(0.4, 5), 0.25, kRate / 10);
        mic = convolve(far, path);
        for (float& v : mic) {
            v += 3e-4f * g(rng);
        }
    }
};

const Material& material() {
    static const Material m;
    return m;
}

void runChain(benchmark::State& state, Chain& chain, Kz30AGC* agc) {
    const Material& m = material();
    std::vector<float> out(kBlock);
    std::size_t offset = 0;
    for (auto _ : state) {
        chain.process(&m.far[offset], &m.mic[offset], out.data());
        if (agc != nullptr) {
            agc->Process(out.data(), kBlock);
        }
        benchmark::DoNotOptimize(out.data());
        offset += kBlock;
        if (offset + kBlock > m.far.size()) {
            offset = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Kz30AecAndAgc(benchmark::State& state) {
    auto chain = makeOurs();
    Kz30AGC agc;
    runChain(state, *chain, &agc);
    state.SetLabel(std::string("kernels ") + kz30::kernels().name);
}
BENCHMARK(BM_Kz30AecAndAgc)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_Speexdsp(benchmark::State& state) {
    auto chain = makeSpeex();
    runChain(state, *chain, nullptr);
}
BENCHMARK(BM_Speexdsp)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_Webrtc03(benchmark::State& state) {
    auto chain = makeWebrtc();
    runChain(state, *chain, nullptr);
}
BENCHMARK(BM_Webrtc03)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Console output plus the per-frame times, from which the ratios are printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    void PrintRatios() const {
        auto find = [this](const char* prefix) {
            for (const auto& [name, t] : times_) {
                if (name.rfind(prefix, 0) == 0) {
                    return t;
                }
            }
            return 0.0;
        };
        double ours = find("BM_Kz30AecAndAgc"), speex = find("BM_Speexdsp"), webrtc = find("BM_Webrtc03");
        if (ours > 0) {
            std::printf("\nper 10 ms frame: Kz30 %.1f us, speexdsp %.1f us, webrtc %.1f us\n", ours, speex, webrtc);
            std::printf("speexdsp / Kz30 = %.2f, webrtc / Kz30 = %.2f\n", speex / ours, webrtc / ours);
        }
    }

 private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
