/*
 * Makes the test signals for the echo comparison: speech at a set level, echo paths, and the
 * microphone signal that results from them. buildScenario takes a plan and two speech signals,
 * makes one path for before and one for after a change in the room, convolves the far end with
 * both, and adds near speech and noise. Random generators have fixed seeds or seeds taken from the
 * arguments, so runs can be repeated. Samples are floats with full scale at 1.0, and lengths in
 * seconds or milliseconds are converted with kRate.
 */
#include "bench/kz30/echo_scenarios.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/testsupport/PeerProcess.h"

namespace echobench {

namespace {

// Metres per second, so room sizes and positions are in metres.
constexpr double kSoundSpeed = 343.0;

// Gives an empty vector when the file cannot be opened. Trailing bytes that do not fill a float
// are dropped by the division.
std::vector<float> readRawFloat(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> v;
    if (!in) {
        return v;
    }
    in.seekg(0, std::ios::end);
    std::streamsize bytes = in.tellg();
    in.seekg(0);
    v.resize(static_cast<std::size_t>(bytes) / sizeof(float));
    in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
    return v;
}

double activeRms(const std::vector<float>& x) {
    // RMS over 10 ms frames within 30 dB of the loudest frame.
    std::vector<double> frames;
    for (std::size_t i = 0; i + kBlock <= x.size(); i += kBlock) {
        double e = 0;
        for (int k = 0; k < kBlock; ++k) {
            e += static_cast<double>(x[i + k]) * x[i + k];
        }
        frames.push_back(e / kBlock);
    }
    double top = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    double sum = 0;
    int count = 0;
    for (double e : frames) {
        // The values are powers, so 30 dB is a factor of 1000: with a loudest frame of 0.01,
        // frames above 0.00001 count. Leaving out the pauses keeps the level from depending on
        // their length. In pure silence nothing exceeds 0 and the result is 0.
        if (e > top * 1e-3) {
            sum += e;
            ++count;
        }
    }
    return count ? std::sqrt(sum / count) : 0.0;
}

}  // namespace

// Speaks the sentences in turn, starting over when they run out, until the length is reached.
// There must be at least one sentence, and workDir must exist; the files stay there, numbered by
// index. On failure the result is empty and error says why.
std::vector<float> synthesiseSpeech(const std::vector<std::string>& sentences, const std::string& voice,
                                    double seconds, double rmsDb, const std::string& workDir, std::string& error) {
    std::string espeak = peers::findProgram("espeak-ng");
    std::string sox = peers::findProgram("sox");
    if (espeak.empty() || sox.empty()) {
        error = "espeak-ng and sox are needed to make speech";
        return {};
    }
    const std::size_t total = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out;
    out.reserve(total);
    std::size_t index = 0;
    std::mt19937 rng(static_cast<unsigned>(voice.size() * 7919 + sentences.size()));
    // Pauses last 9600 to 24000 samples, 0.2 to 0.5 s. Each pass adds at least that much, so the
    // loop ends.
    std::uniform_int_distribution<int> pause(kRate / 5, kRate / 2);
    while (out.size() < total) {
        const std::string& text = sentences[index % sentences.size()];
        std::string wav = workDir + "/s" + std::to_string(index) + "_" + voice + ".wav";
        std::string raw = workDir + "/s" + std::to_string(index) + "_" + voice + ".f32";
        std::string output;
        if (peers::runTool({espeak, "-v", voice, "-s", "165", "-w", wav, text}, "", output) != 0 ||
            peers::runTool({sox, wav, "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", "-t", "raw", raw},
                           "", output) != 0) {
            error = "espeak-ng or sox failed for \"" + text + "\"";
            return {};
        }
        std::vector<float> s = readRawFloat(raw);
        out.insert(out.end(), s.begin(), s.end());
        out.insert(out.end(), static_cast<std::size_t>(pause(rng)), 0.0f);
        ++index;
    }
    // Cut before measuring, so the level is that of the samples returned. The last sentence may be
    // broken off.
    out.resize(total);
    double rms = activeRms(out);
    if (rms > 0) {
        // For example, -20 dB asks for 0.1; a measured 0.05 then gives a gain of 2.
        float gain = static_cast<float>(std::pow(10.0, rmsDb / 20.0) / rms);
        for (float& v : out) {
            v *= gain;
        }
    }
    return out;
}

// Adds up the mirror images of the source in the six walls, each arriving later and weaker with
// distance and with every reflection. The source and the microphone must lie inside the room.
std::vector<float> imageSourceRir(const RoomSpec& room) {
    const double volume = room.size[0] * room.size[1] * room.size[2];
    const double surface = 2 * (room.size[0] * room.size[1] + room.size[0] * room.size[2] + room.size[1] * room.size[2]);
    // Sabine's formula solved for absorption. The 4x3.2x3 m room at 0.2 s has volume 38.4 and
    // surface 68.8, so alpha is about 0.449 and beta, the share of amplitude kept per reflection,
    // about 0.742.
    double alpha = 0.161 * volume / (surface * room.rt60);
    // Keeps the root below real for small, dead rooms.
    alpha = std::min(alpha, 0.99);
    const double beta = std::sqrt(1.0 - alpha);
    const int length = static_cast<int>(room.rt60 * kRate);
    // An arrival is split over t0 and t0 + 1, and t0 + 1 can equal length, so the array must reach
    // past it.
    std::vector<double> h(static_cast<std::size_t>(length) + 2, 0.0);
    const double reach = kSoundSpeed * room.rt60;
    int n[3];
    for (int a = 0; a < 3; ++a) {
        // Enough images to cover all that arrives within rt60: at 0.2 s sound travels 68.6 m, so a
        // 4 m side gives 18 + 1 = 19 on either side.
        n[a] = static_cast<int>(std::ceil(reach / room.size[a])) + 1;
    }
    // Image coordinates along one axis: even index i -> i L + s, odd -> (i + 1) L - s; |i|
    // reflections.
    auto coordinate = [&](int axis, int i) {
        double L = room.size[axis];
        double s = room.source[axis];
        // With L = 4 and s = 1, i = 1 gives 7, the mirror image in the far wall, and i = -1 gives
        // -1, the one in the near wall.
        return (i % 2 == 0) ? i * L + s : (i + 1) * L - s;
    };
    for (int i = -n[0]; i <= n[0]; ++i) {
        double dx = coordinate(0, i) - room.mic[0];
        double bx = std::pow(beta, std::abs(i));
        for (int j = -n[1]; j <= n[1]; ++j) {
            double dy = coordinate(1, j) - room.mic[1];
            double bxy = bx * std::pow(beta, std::abs(j));
            // The distance is at least |dx| and |dy|, so the whole inner loop would land past the
            // end.
            if (std::fabs(dx) > reach || std::fabs(dy) > reach) {
                continue;
            }
            for (int k = -n[2]; k <= n[2]; ++k) {
                double dz = coordinate(2, k) - room.mic[2];
                double d = std::sqrt(dx * dx + dy * dy + dz * dz);
                double t = d / kSoundSpeed * kRate;
                if (t >= length) {
                    continue;
                }
                // Spherical spreading, with the distance held at 0.1 m or more so that the
                // division stays finite.
                double amplitude = bxy * std::pow(beta, std::abs(k)) / (4 * M_PI * std::max(d, 0.1));
                int t0 = static_cast<int>(t);
                double frac = t - t0;
                // Shares the arrival between neighbouring samples: t = 100.25 puts 0.75 in sample
                // 100 and 0.25 in 101.
                h[t0] += amplitude * (1 - frac);
                h[t0 + 1] += amplitude * frac;
            }
        }
    }
    // Walls absorb highs more than lows: a gentle one-pole low-pass.
    std::vector<float> out(static_cast<std::size_t>(length));
    double state = 0;
    for (int t = 0; t < length; ++t) {
        state = 0.6 * h[t] + 0.4 * state;
        out[t] = static_cast<float>(state);
    }
    return out;
}

std::vector<float> decayingNoiseRir(double rt60, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, 1.0f);
    const int length = static_cast<int>(rt60 * kRate);
    std::vector<float> h(static_cast<std::size_t>(length));
    for (int t = 0; t < length; ++t) {
        // exp(-6.9) is about 0.001, so the noise has fallen by 60 dB at t = rt60. The overall
        // level does not matter here, since shapePath sets it.
        h[t] = g(rng) * static_cast<float>(std::exp(-6.9 * t / (rt60 * kRate)));
    }
    return h;
}

// Scales the path to the asked sum of squares, then puts the bulk delay in front as zeros, which
// add no energy. A path with squares summing to 4 and a target of 0.25 gets a gain of 0.25; an
// all-zero path stays zero.
std::vector<float> shapePath(std::vector<float> h, double energy, int delaySamples) {
    double e = 0;
    for (float v : h) {
        e += static_cast<double>(v) * v;
    }
    float gain = e > 0 ? static_cast<float>(std::sqrt(energy / e)) : 0.0f;
    for (float& v : h) {
        v *= gain;
    }
    h.insert(h.begin(), static_cast<std::size_t>(delaySamples), 0.0f);
    return h;
}

std::vector<float> convolve(const std::vector<float>& x, const std::vector<float>& h) {
    // Room for the full linear convolution, so that the circular one of the FFT does not wrap its
    // tail onto the start: 48000 + 14400 = 62400 becomes 65536.
    std::size_t need = x.size() + h.size();
    std::size_t n = 1;
    while (n < need) {
        n <<= 1;
    }
    std::vector<float> a(n, 0.0f), b(n, 0.0f);
    std::copy(x.begin(), x.end(), a.begin());
    std::copy(h.begin(), h.end(), b.begin());
    std::vector<fftwf_complex> A(n / 2 + 1), B(n / 2 + 1);
    // FFTW_ESTIMATE leaves the arrays alone while planning. A measuring flag would overwrite the
    // input already copied in.
    fftwf_plan pa = fftwf_plan_dft_r2c_1d(static_cast<int>(n), a.data(), A.data(), FFTW_ESTIMATE);
    fftwf_plan pb = fftwf_plan_dft_r2c_1d(static_cast<int>(n), b.data(), B.data(), FFTW_ESTIMATE);
    fftwf_execute(pa);
    fftwf_execute(pb);
    for (std::size_t k = 0; k < A.size(); ++k) {
        float re = A[k][0] * B[k][0] - A[k][1] * B[k][1];
        float im = A[k][0] * B[k][1] + A[k][1] * B[k][0];
        // FFTW does not normalise, so forward and back multiplies by n; this divides it out.
        A[k][0] = re / static_cast<float>(n);
        A[k][1] = im / static_cast<float>(n);
    }
    fftwf_plan pc = fftwf_plan_dft_c2r_1d(static_cast<int>(n), A.data(), a.data(), FFTW_ESTIMATE);
    fftwf_execute(pc);
    fftwf_destroy_plan(pa);
    fftwf_destroy_plan(pb);
    fftwf_destroy_plan(pc);
    // Keeps the result aligned with x and as long; the echo that rings on after the end is
    // dropped.
    a.resize(x.size());
    return a;
}

const std::vector<ScenarioPlan>& scenarioPlans() {
    // A noise level of -200 stands for no added noise, since buildScenario ignores levels of -150
    // and below. The descriptions repeat the numbers by hand. A longer delay or RT60 here also
    // affects kSpeexTailMs, now 200 + 600 / 2 = 500.
    static const std::vector<ScenarioPlan> plans = {
        {"plain-0.3s", "decaying-noise path, RT60 0.3 s, bulk delay 60 ms", false, 0.3, 60, false, -200},
        {"room-0.2s", "image-source room 4x3.2x3 m, RT60 0.2 s, bulk delay 40 ms", true, 0.2, 40, false, -200},
        {"room-0.4s-nl", "image-source room 6x4.8x3 m, RT60 0.4 s, bulk delay 100 ms, mild saturation", true, 0.4, 100,
         true, -200},
        {"room-0.6s-nl", "image-source room 8x6.4x3 m, RT60 0.6 s, bulk delay 200 ms, mild saturation", true, 0.6,
         200, true, -200},
        {"room-0.3s-noise", "image-source room 5x4x3 m, RT60 0.3 s, bulk delay 80 ms, pink noise at -50 dBFS", true,
         0.3, 80, false, -50},
    };
    return plans;
}

// nearSpeech must reach to the end of the double talk or of farSpeech, whichever comes first.
Scenario buildScenario(const ScenarioPlan& plan, const std::vector<float>& farSpeech,
                       const std::vector<float>& nearSpeech) {
    Scenario s;
    s.name = plan.name;
    s.description = plan.description;
    s.bulkDelayMs = plan.bulkDelayMs;
    s.far = farSpeech;
    const std::size_t n = farSpeech.size();
    const int delay = plan.bulkDelayMs * kRate / 1000;

    std::vector<float> before, after;
    if (plan.room) {
        // The limits lie between the RT60 values of the plans: 0.2 gives 4 m, 0.3 gives 5, 0.4
        // gives 6 and 0.6 gives 8. All positions below fit in the smallest room, 4x3.2x3 m.
        double w = plan.rt60 < 0.25 ? 4.0 : plan.rt60 < 0.35 ? 5.0 : plan.rt60 < 0.5 ? 6.0 : 8.0;
        RoomSpec a{{w, w * 0.8, 3.0}, {1.0, 1.2, 1.1}, {1.6, 1.5, 1.0}, plan.rt60};
        RoomSpec b = a;  // the microphone moved and a person in the room: a different path
        b.mic[0] = 2.3;
        b.mic[1] = 2.1;
        b.mic[2] = 1.2;
        before = imageSourceRir(a);
        after = imageSourceRir(b);
    } else {
        before = decayingNoiseRir(plan.rt60, 11);
        after = decayingNoiseRir(plan.rt60, 12);
    }
    // Echo about 6 dB below the far end at the microphone.
    before = shapePath(before, 0.25, delay);
    after = shapePath(after, 0.25, delay);

    std::vector<float> played = farSpeech;
    if (plan.nonLinear) {
        for (float& v : played) {
            // Bends loud samples and stays within 0.5: 0.5 becomes about 0.38, while 0.05 hardly
            // changes. Only the played copy is bent; s.far keeps the clean signal.
            v = 0.5f * std::tanh(v / 0.5f);
        }
    }
    // Both paths are run over the whole signal, so after the switch the echo already holds the new
    // room's reverberation of earlier speech.
    std::vector<float> e1 = convolve(played, before), e2 = convolve(played, after);
    const std::size_t change = static_cast<std::size_t>(s.changeAt * kRate);
    s.echo.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        s.echo[i] = i < change ? e1[i] : e2[i];
    }
    s.nearClean.assign(n, 0.0f);
    const std::size_t dtFrom = static_cast<std::size_t>(s.doubleTalkFrom * kRate);
    const std::size_t dtTo = static_cast<std::size_t>(s.doubleTalkTo * kRate);
    for (std::size_t i = dtFrom; i < dtTo && i < n; ++i) {
        // Uses the same index on both sides, so near speech starts from its sample at dtFrom and
        // not from its beginning.
        s.nearClean[i] = nearSpeech[i];
    }
    std::mt19937 rng(7);
    std::normal_distribution<float> g(0.0f, 1.0f);
    const float micNoise = static_cast<float>(std::pow(10.0, -70.0 / 20.0));
    const float pink = plan.noiseDb > -150 ? static_cast<float>(std::pow(10.0, plan.noiseDb / 20.0)) : 0.0f;
    // Pink-like noise: white through a one-pole low-pass, rescaled to the asked RMS.
    float lp = 0.0f;
    // The low-pass leaves white noise of RMS 1 at about 0.160, and 6.245 brings it back to 1
    // before the asked level applies.
    const float pinkScale = pink * 6.245f;  // 1 / sqrt(0.05^2 / (1 - 0.95^2))
    s.mic.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Drawn even when pink is 0, so the microphone noise is the same sequence in each
        // scenario.
        lp = 0.95f * lp + 0.05f * g(rng);
        s.mic[i] = s.echo[i] + s.nearClean[i] + micNoise * g(rng) + pinkScale * lp;
    }
    return s;
}

}  // namespace echobench
