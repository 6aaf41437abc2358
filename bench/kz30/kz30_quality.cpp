// Echo-cancellation quality: ours against speexdsp and webrtc-audio-processing 0.3 on the
// same files, each chain set up as a deployment runs it (echo_chains.h: no chain is told the
// echo path's delay). Prints, per scenario and chain, the ERLE in far-end single talk, the time
// to 20 dB ERLE from the start and after the echo-path change, the double-talk distortion
// (segmental SNR of the output against the clean near end), and the time each 10 ms block
// took: mean and 99th percentile (a call hears the slow blocks, not the average).
//
//   kz30_quality [--check] [--only NAME] [--seconds S] [--ours] [--trace]
// --check: exit 1 when a figure is not finite or ours leaves the echo in (a peer test).
// --ours: run only our chain (quick tuning runs). --trace: also print each chain's ERLE per
// second, to see where a figure comes from.
// Exit 77 (skipped) when espeak-ng or sox is missing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/kz30/echo_chains.h"
#include "bench/kz30/echo_scenarios.h"
#include "platform/testsupport/PeerProcess.h"

using namespace echobench;

namespace {

const std::vector<std::string> kFarText = {
    "Please review the quarterly figures before the meeting on Thursday morning.",
    "The shipment will arrive at the north gate shortly after nine o'clock.",
    "We moved the training session to the large room on the second floor.",
    "Remember to switch off the projector when you leave the office tonight.",
    "The new schedule starts next week, so check your calendar carefully.",
    "Our team finished the inventory count earlier than anybody expected.",
};
const std::vector<std::string> kNearText = {
    "Yes, I can hear you, but the line sounds a little distant today.",
    "Could you repeat the last number? I was writing down the address.",
    "That works for me, let us talk again after lunch on Friday.",
    "I will send the updated document to everyone before the end of the day.",
};

struct Metrics {
    double erleBefore = NAN;     // dB, far-end single talk 6-12 s
    double erle = NAN;           // dB, far-end single talk 30-40 s (after the change)
    double converge = NAN;       // s to 20 dB from the start (NAN: never)
    double reconverge = NAN;     // s to 20 dB after the path change
    double dtSegSnr = NAN;       // dB
    int lag = 0;                 // samples between microphone and output
    double meanUs = NAN;         // time per 10 ms block
    double p99Us = NAN;
};

double energy(const float* x, int n) {
    double e = 0;
    for (int i = 0; i < n; ++i) {
        e += static_cast<double>(x[i]) * x[i];
    }
    return e;
}

// Output lag against the clean near end in double talk (0..4095 samples), by correlation.
int findLag(const Scenario& s, const std::vector<float>& out) {
    int from = static_cast<int>(s.doubleTalkFrom * kRate), to = static_cast<int>(s.doubleTalkTo * kRate);
    int best = 0;
    double bestValue = -1;
    for (int lag = 0; lag < 4096; lag += 1) {
        double c = 0;
        for (int i = from; i + lag < to; i += 4) {
            c += static_cast<double>(s.nearClean[i]) * out[i + lag];
        }
        if (c > bestValue) {
            bestValue = c;
            best = lag;
        }
    }
    return best;
}

// ERLE over the 10 ms frames of [from, to) s whose echo is within 40 dB of the loudest.
double erleOver(const Scenario& s, const std::vector<float>& out, int lag, double from, double to, double echoFloor) {
    double in = 0, rest = 0;
    for (int f = static_cast<int>(from * 100); f < static_cast<int>(to * 100); ++f) {
        int i = f * kBlock;
        if (i + kBlock + lag > static_cast<int>(out.size())) {
            break;
        }
        if (energy(&s.echo[i], kBlock) < echoFloor) {
            continue;
        }
        in += energy(&s.mic[i], kBlock);
        rest += energy(&out[i + lag], kBlock);
    }
    return in > 0 ? 10 * std::log10(in / std::max(rest, 1e-20)) : NAN;
}

double timeTo20(const Scenario& s, const std::vector<float>& out, int lag, double from, double to, double echoFloor) {
    for (double t = from; t + 0.5 <= to; t += 0.1) {
        if (erleOver(s, out, lag, t, t + 0.5, echoFloor) >= 20.0) {
            return t + 0.5 - from;
        }
    }
    return NAN;
}

// Fourth-order high-pass at 300 Hz (two Butterworth biquads): every chain high-passes the
// microphone somewhere below 300 Hz, and that alone would dominate the distortion figure.
std::vector<float> highPass300(const std::vector<float>& x) {
    const double w = std::tan(M_PI * 300.0 / kRate);
    std::vector<float> y = x;
    for (double q : {0.5411961, 1.3065630}) {
        double norm = 1.0 / (1.0 + w / q + w * w);
        double b0 = norm, b1 = -2 * norm, b2 = norm;
        double a1 = 2 * (w * w - 1) * norm, a2 = (1 - w / q + w * w) * norm;
        double z1 = 0, z2 = 0;
        for (float& v : y) {
            double in = v;
            double out = b0 * in + z1;
            z1 = b1 * in - a1 * out + z2;
            z2 = b2 * in - a2 * out;
            v = static_cast<float>(out);
        }
    }
    return y;
}

double segmentalSnr(const Scenario& scenario, const std::vector<float>& rawOut, int lag) {
    Scenario s;
    s.nearClean = highPass300(scenario.nearClean);
    s.doubleTalkFrom = scenario.doubleTalkFrom;
    s.doubleTalkTo = scenario.doubleTalkTo;
    std::vector<float> out = highPass300(rawOut);
    int from = static_cast<int>((s.doubleTalkFrom + 0.5) * kRate), to = static_cast<int>(s.doubleTalkTo * kRate);
    // One least-squares gain for the whole stretch, then 20 ms segments with speech.
    double sy = 0, yy = 0;
    for (int i = from; i < to; ++i) {
        sy += static_cast<double>(s.nearClean[i]) * out[i + lag];
        yy += static_cast<double>(out[i + lag]) * out[i + lag];
    }
    double g = yy > 0 ? sy / yy : 1.0;
    double top = 0;
    const int seg = 960;
    for (int i = from; i + seg <= to; i += seg) {
        top = std::max(top, energy(&s.nearClean[i], seg));
    }
    double sum = 0;
    int count = 0;
    for (int i = from; i + seg <= to; i += seg) {
        double ref = energy(&s.nearClean[i], seg);
        if (ref < top * 1e-3) {
            continue;
        }
        double err = 0;
        for (int k = 0; k < seg; ++k) {
            double d = s.nearClean[i + k] - g * out[i + k + lag];
            err += d * d;
        }
        double snr = 10 * std::log10(ref / std::max(err, 1e-20));
        sum += std::min(35.0, std::max(-10.0, snr));
        ++count;
    }
    return count ? sum / count : NAN;
}

Metrics measure(const Scenario& s, Chain& chain, bool trace) {
    const int n = static_cast<int>(s.far.size()) / kBlock * kBlock;
    std::vector<float> out(static_cast<std::size_t>(n) + 8192, 0.0f);
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(n / kBlock));
    for (int i = 0; i < n; i += kBlock) {
        const auto start = std::chrono::steady_clock::now();
        chain.process(&s.far[i], &s.mic[i], &out[i]);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    Metrics m;
    if (!us.empty()) {
        double sum = 0;
        for (double t : us) {
            sum += t;
        }
        m.meanUs = sum / static_cast<double>(us.size());
        auto p99 = us.begin() + static_cast<long>(us.size() * 99 / 100);
        std::nth_element(us.begin(), p99, us.end());
        m.p99Us = *p99;
    }
    m.lag = findLag(s, out);
    double top = 0;
    for (int i = 0; i + kBlock <= n; i += kBlock) {
        top = std::max(top, energy(&s.echo[i], kBlock));
    }
    const double floor = top * 1e-4;
    // Steady state of each single-talk stretch; how fast it is reached is timed separately.
    m.erleBefore = erleOver(s, out, m.lag, 6.0, s.doubleTalkFrom, floor);
    m.erle = erleOver(s, out, m.lag, s.changeAt + 10.0, n / static_cast<double>(kRate), floor);
    m.converge = timeTo20(s, out, m.lag, 0.0, s.doubleTalkFrom, floor);
    m.reconverge = timeTo20(s, out, m.lag, s.changeAt, n / static_cast<double>(kRate), floor);
    m.dtSegSnr = segmentalSnr(s, out, m.lag);
    if (trace) {
        std::printf("%s per second:", chain.name());
        for (int t = 0; t + 1 <= n / kRate; ++t) {
            std::printf(" %.0f", erleOver(s, out, m.lag, t, t + 1, floor));
        }
        std::printf("\n");
    }
    return m;
}

std::string seconds(double v) {
    if (std::isnan(v)) {
        return "never";
    }
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", v);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false, oursOnly = false, trace = false;
    std::string only;
    double length = 40.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--ours") == 0) {
            oursOnly = true;
        } else if (std::strcmp(argv[i], "--trace") == 0) {
            trace = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            length = std::atof(argv[++i]);
        }
    }
    if (length < 40.0) {
        length = 40.0;  // the timeline needs 40 s
    }
    peers::TempDir dir;
    std::string error;
    std::vector<float> far = synthesiseSpeech(kFarText, "en-us+m3", length, -24.0, dir.path(), error);
    std::vector<float> nearEnd = far.empty() ? far : synthesiseSpeech(kNearText, "en+f2", length, -24.0, dir.path(), error);
    if (far.empty() || nearEnd.empty()) {
        std::printf("SKIPPED: %s\n", error.c_str());
        return 77;
    }
    std::printf("| scenario | chain | ERLE 6-12 s | ERLE 30-40 s | to 20 dB from start | to 20 dB after change | "
                "double-talk segSNR | us/block mean | us/block p99 |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    bool ok = true;
    std::vector<std::string> settings;
    for (const ScenarioPlan& plan : scenarioPlans()) {
        if (!only.empty() && plan.name != only) {
            continue;
        }
        Scenario s = buildScenario(plan, far, nearEnd);
        std::unique_ptr<Chain> chains[] = {makeOurs(), makeSpeex(), makeWebrtc()};
        double peerBest = -1e9, ours = 0;
        for (auto& chain : chains) {
            if (oursOnly && chain.get() != chains[0].get()) {
                continue;
            }
            Metrics m = measure(s, *chain, trace);
            std::printf("| %s | %s | %.1f dB | %.1f dB | %s | %s | %.1f dB | %.0f | %.0f |\n", s.name.c_str(),
                        chain->name(), m.erleBefore, m.erle, seconds(m.converge).c_str(), seconds(m.reconverge).c_str(),
                        m.dtSegSnr, m.meanUs, m.p99Us);
            std::fflush(stdout);
            if (!std::isfinite(m.erle) || !std::isfinite(m.erleBefore) || !std::isfinite(m.dtSegSnr)) {
                ok = false;
            }
            double worse = std::min(m.erle, m.erleBefore);
            if (chain.get() == chains[0].get()) {
                ours = worse;
            } else {
                peerBest = std::max(peerBest, worse);
            }
            if (settings.size() < 3) {
                settings.push_back(std::string(chain->name()) + ": " + chain->settings());
            }
        }
        if (!oursOnly) {
            std::printf("|   | Kz30 minus the better peer (lower stretch) | %+.1f dB | | | | | | |\n", ours - peerBest);
        }
        if (check && ours < 10.0) {
            ok = false;
        }
    }
    std::printf("\nScenarios (40 s; far end throughout, near end 12-20 s, echo path change at 20 s; ERLE over the\n"
                "10 ms frames with echo, time to 20 dB in sliding 0.5 s windows, segmental SNR over 20 ms\n"
                "segments of near-end speech, 300 Hz high-pass on both sides, one least-squares gain):\n");
    for (const ScenarioPlan& plan : scenarioPlans()) {
        std::printf("- %s: %s\n", plan.name.c_str(), plan.description.c_str());
    }
    std::printf("\nSettings:\n");
    for (const std::string& line : settings) {
        std::printf("- %s\n", line.c_str());
    }
    if (check && !ok) {
        std::printf("FAILED: a figure is not finite or the echo was left in\n");
        return 1;
    }
    return 0;
}
