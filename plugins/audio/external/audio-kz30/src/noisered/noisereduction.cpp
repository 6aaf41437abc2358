/*
 * Computes per-bin gains and comfort noise for each block from smoothed spectral levels.
 * noisereduction_process drives the block: it measures microphone, echo and residual levels, lets
 * noisereduction_checknoise judge whether the block is noise, moves the noise estimate at a speed
 * set by that verdict, and derives the gain floor and noise gains. The suppression gains follow,
 * and comfort noise comes last because it fills what the final gains take away. The history sits
 * in Noired, so noisereduction_init must run before the first block, and repeating a step within a
 * block would age the averages twice.
 */
#include "plugins/audio/external/audio-kz30/src/noisered/noisereduction.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {

constexpr float kEps = 1.17549435e-38f;  // smallest normal float
constexpr float kFourOverPi = 1.27323954f;
constexpr int kSumBins = 116;             // level sums cover bins 1..116 (up to 7.25 kHz)
constexpr int kLowStart = 5, kLowEnd = 53;  // low NLP band: elements 5..52
constexpr float kFloorLow = 0.17782794f;  // -15 dB
constexpr float kFloorHigh = 0.5011872f;  // -6 dB

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Result for one band: g is the gain from the residual level, e a second gain from the microphone
// and echo levels, and f the factor that pulls g down to e.
struct BandGain {
    float g;
    bool falling;
    float f;
    float e;
};

// state, prev2 and prev1 are the band's memory and are overwritten here, so each band needs its
// own three and one call per block.
BandGain bandGain(const Noired* nr, int from, int to, float& state, float& prev2, float& prev1, float over,
                  bool fullSwitch) {
    float sa = 0.0f, sb = 0.0f, sc = 0.0f;
    for (int i = from; i < to; ++i) {
        sa += nr->micLevel[i];
        sb += nr->errLevel[i];
        sc += nr->echoLevel[i];
    }
    BandGain out{};
    float ratio = (sb > 0.0f ? sb : 0.0f) / ((sa > 0.0f ? sa : 0.0f) + kEps);
    // Squaring makes the gain drop faster than the residual: with over at 1, a residual at half
    // the microphone level gives 0.25, at a tenth 0.01.
    float g = over * ratio * ratio;
    g = g < 1.0f ? g : 1.0f;
    // While the level is no higher than the mean of the last two blocks, the gain moves only 1% of
    // the way, so a decaying sound cannot reopen it quickly: state 0.2 and a new g of 1 give
    // 0.208. On a rise the new gain applies at once.
    out.falling = 0.5f * (prev2 + prev1) >= sa;
    if (out.falling) {
        g = 0.99f * state + 0.01f * g;
    }
    state = g;
    prev2 = prev1;
    prev1 = sa;
    // The exponents 1.25 and 1.6 multiply to 2. Echo at half the microphone level gives a share of
    // about 0.58 and e of about 0.42 times over; echo at or above the microphone level gives 0.
    float a = std::pow(sa > 0.0f ? sa : 0.0f, 1.25f);
    float c = std::pow(sc > 0.0f ? sc : 0.0f, 1.25f);
    float share = (a - c > 0.0f ? a - c : 0.0f) / (a + kEps);
    float e = over * std::pow(share, 1.6f);
    e = e < 1.0f ? e : 1.0f;
    out.g = g;
    out.e = e;
    // Multiplying gains near g by f lands them near e: g 0.4 and e 0.1 give 0.25. f stays 1 when e
    // is not smaller, so it never raises a gain.
    out.f = (g > e && fullSwitch) ? e / (g + kEps) : 1.0f;
    return out;
}

// |S| as p / sqrt(max(p, eps)): exactly 0 for a zero bin, so silence keeps the levels at 0.
inline float magnitude(float p) { return p / std::sqrt(p > kEps ? p : kEps); }

// Zero maps to itself, while a nonzero 18-bit state never becomes zero because the mask sets the
// top bit whenever a 1 is shifted out.
uint32_t lfsrStep(uint32_t s) { return (s >> 1) ^ ((s & 1u) ? 0x20040u : 0u); }

}  // namespace

Noired* noisereduction_create() {
    auto* nr = static_cast<Noired*>(alignedCalloc(sizeof(Noired)));
    if (nr == nullptr) {
        printErr("noisereduction_create: Could not allocate noisereductions buffer\n");
    }
    return nr;
}

void noisereduction_destroy(Noired* nr) { alignedFree(nr); }

// Sets the running state and returns every switch to its default, so settings made through the
// setters must be repeated afterwards. The seed must be nonzero, or the noise generator would
// stand still.
void noisereduction_init(Noired* nr, int micChannels) {
    std::memset(nr->micLevel, 0, sizeof nr->micLevel);
    std::memset(nr->errLevel, 0, sizeof nr->errLevel);
    std::memset(nr->echoLevel, 0, sizeof nr->echoLevel);
    std::memset(nr->noiseLevel, 0, sizeof nr->noiseLevel);
    std::memset(nr->noiseInputLevel, 0, sizeof nr->noiseInputLevel);
    std::memset(nr->prevNlp, 0, sizeof nr->prevNlp);
    for (float& g : nr->noiseGain) {
        g = 1.0f;
    }
    nr->micSum = nr->errSum = nr->echoSum = nr->noiseSum = nr->noiseInputSum = 0.0f;
    nr->lowGainState = nr->lowPrev2 = nr->lowPrev1 = 0.0f;
    nr->hiGainState = nr->hiPrev2 = nr->hiPrev1 = 0.0f;
    nr->gainLimit = kFloorHigh;
    nr->gainFloor = kFloorHigh;
    nr->refLevel = 0.0f;
    nr->comNoiseAmp = micChannels == 1 ? 1.0f : 1.12f;
    nr->stableCount = 0;
    nr->stableNeeded = 30;
    nr->ncntBoot = 60;
    nr->noiseSeed = 0x10001;
    nr->levelAlpha = 0.25f;
    nr->nlpFullGain = 0.0f;
    nr->nlp = 1;
    nr->dereverb = 0;
    nr->comNoise = 1;
    nr->noiseRed = 1;
    nr->nlpSub = 1;
    nr->nlpHi = 1;
    nr->fullgNlp = 1;
    nr->fullgNlpHi = 1;
    nr->extragain = 1;
    nr->nlpSubusedEndHi = 116;
    nr->fullgNlpTransition = 10;
    nr->debug = 0;
}

// S holds interleaved real and imaginary parts from bin 0, which is skipped, so 642 floats must be
// readable. All 320 levels are smoothed, but the returned sum covers the first 116 only. With
// alpha 0.25 and a steady magnitude of 1, a level goes 0, 0.318, 0.557 towards 1.273.
float noisereduction_measureLevel1(float alpha, float* level, const float* S) {
    float sum = 0.0f;
    for (int i = 0; i < kNrBins; ++i) {
        float re = S[2 * (i + 1)], im = S[2 * (i + 1) + 1];
        float m = magnitude(re * re + im * im);
        level[i] += alpha * (kFourOverPi * m - level[i]);
        if (i < kSumBins) {
            sum += level[i];
        }
    }
    return sum;
}

// The spectra are subtracted before the magnitude is taken, so phase counts: equal magnitudes with
// different phases still leave a residual.
float noisereduction_measureLevel2(float alpha, float* level, const float* S, const float* T) {
    float sum = 0.0f;
    for (int i = 0; i < kNrBins; ++i) {
        float re = S[2 * (i + 1)] - T[2 * (i + 1)], im = S[2 * (i + 1) + 1] - T[2 * (i + 1) + 1];
        float m = magnitude(re * re + im * im);
        level[i] += alpha * (kFourOverPi * m - level[i]);
        if (i < kSumBins) {
            sum += level[i];
        }
    }
    return sum;
}

// Expects micSum and noiseInputSum of the current block, while noiseSum is still that of the block
// before.
int noisereduction_checknoise(Noired* nr) {
    // Silence rearms the start-up count. As it is lowered before the test below, the first 59
    // non-silent blocks after silence count as noise whatever their level.
    if (nr->micSum > kEps) {
        if (nr->ncntBoot > 0) {
            --nr->ncntBoot;
        }
    } else {
        nr->ncntBoot = 60;
    }
    // The level is steady while it stays within a sixteenth of itself from refLevel: with refLevel
    // 1, 1.05 passes and 1.07 does not. refLevel is fixed during a run, so slow drift ends the run
    // too.
    if (0.0625f * nr->micSum > std::fabs(nr->micSum - nr->refLevel)) {
        int next = nr->stableCount + 1;
        nr->stableCount = static_cast<int16_t>(next < nr->stableNeeded ? next : nr->stableNeeded);
        // The further the input lies above the noise estimate, the longer it must stay steady to
        // pass for noise: equal sums need 30 blocks, a ratio of 2 needs 41, and the wait ends at
        // 42.
        float needed = 60.0f * std::log(nr->noiseInputSum / (nr->noiseSum + kEps));
        // A quotient of 0 or below gives no logarithm; it counts as the shortest wait.
        int n = std::isfinite(needed) ? static_cast<int>(clampf(needed, 30.0f, 42.0f)) : (needed > 0 ? 42 : 30);
        nr->stableNeeded = static_cast<int16_t>(n);
    } else {
        nr->refLevel = nr->micSum;
        nr->stableCount = 0;
        nr->stableNeeded = 30;
    }
    return (nr->stableCount >= nr->stableNeeded || nr->noiseSum > nr->micSum || nr->ncntBoot > 0) ? 1 : 0;
}

void noisereduction_calcnlpgain(Noired* nr, float excgain, float* nlp, float over) {
    BandGain low = bandGain(nr, kLowStart, kLowEnd, nr->lowGainState, nr->lowPrev2, nr->lowPrev1, over,
                            nr->fullgNlp != 0);
    BandGain high;
    if (nr->nlpHi) {
        // The end is exclusive and limits only what is summed; bins above it still use the high
        // band's result. An end below 53 is raised to 53.
        int end = nr->nlpSubusedEndHi < kNrBins ? nr->nlpSubusedEndHi : kNrBins;
        high = bandGain(nr, kLowEnd, end > kLowEnd ? end : kLowEnd, nr->hiGainState, nr->hiPrev2, nr->hiPrev1,
                        over, nr->fullgNlpHi != 0);
    } else {
        high = low;
    }
    // Extra suppression sets in without a jump: 8 * e is 1 at the threshold 0.125, and e of 0.0625
    // halves the gains.
    float extra = (nr->extragain && low.e < 0.125f) ? 8.0f * low.e : 1.0f;

    for (int i = 0; i < kNrBins; ++i) {
        float r = nr->errLevel[i] / (nr->micLevel[i] + kEps);
        float v = over * r * r;
        nlp[i] = v < 1.0f ? v : 1.0f;
    }
    for (int i = 0; i < kNrBins; ++i) {
        bool falling = i < kLowEnd ? low.falling : high.falling;
        if (falling) {
            nlp[i] = 0.01f * nlp[i] + 0.99f * nr->prevNlp[i];
        }
    }
    // Saved before the limits and excgain are applied, so neither feeds back into the next block's
    // smoothing.
    std::memcpy(nr->prevNlp, nlp, sizeof nr->prevNlp);
    // Keeps each bin within a factor of four of its band's gain: g 0.1 allows 0.025 to 0.4.
    for (int i = 0; i < kNrBins; ++i) {
        float g = i < kLowEnd ? low.g : high.g;
        float top = 4.0f * g < 1.0f ? 4.0f * g : 1.0f;
        if (nlp[i] > top) {
            nlp[i] = top;
        } else if (nlp[i] < 0.25f * g) {
            nlp[i] = 0.25f * g;
        }
    }
    // Tested only here, after the histories have advanced, so switching nlp back on continues from
    // current values. While it is off, excgain has no effect.
    if (!nr->nlp) {
        for (int i = 0; i < kNrBins; ++i) {
            nlp[i] = 1.0f;
        }
    } else if (nr->nlpSub) {
        for (int i = 0; i < kLowEnd; ++i) {
            nlp[i] *= excgain * low.f * extra;
        }
        // Moves the factor in equal steps from the low band's to the high band's. With 10 steps
        // from 1 to 0.5, element 53 gets 0.95 and element 62 gets 0.5.
        int t = nr->fullgNlpTransition;
        float v = low.f;
        float step = t > 0 ? (high.f - low.f) / static_cast<float>(t) : 0.0f;
        int i = kLowEnd;
        for (int n = 0; n < t && i < kNrBins; ++n, ++i) {
            v += step;
            nlp[i] *= excgain * extra * v;
        }
        for (; i < kNrBins; ++i) {
            nlp[i] *= excgain * extra * high.f;
        }
    } else {
        // Without subband gains, the low band's gain serves the whole spectrum.
        for (int i = 0; i < kNrBins; ++i) {
            nlp[i] = excgain * low.g * extra;
        }
    }
    nr->nlpFullGain = excgain * low.f * extra;
}

// Returns the generator state, which the caller passes back as the next seed so that blocks do not
// repeat the same noise.
int noisereduction_noise(float scale, int seed, float floor2, float amplitude, const float* G, const float* noise,
                         float* out, float* scratch) {
    uint32_t s = static_cast<uint32_t>(seed) & 0x3FFFFu;
    auto next = [&s]() {
        // Three shifts per number; a nonzero state of 1 to 262143 maps to about -0.5 to 0.5.
        s = lfsrStep(lfsrStep(lfsrStep(s)));
        return static_cast<float>(s) * 3.81471182e-6f - 0.5f;
    };
    for (int i = 0; i < kNrBins; ++i) {
        // Adds the power missing between gain and floor: floor 0.5 and gain 0.3 give sqrt(0.25 -
        // 0.09) = 0.4. At or above the floor practically nothing is added.
        float d = floor2 - G[i] * G[i];
        float a = std::sqrt(d > kEps ? d : kEps);
        float ure = next();
        float uim = next();
        float m = scale * amplitude * noise[i] * a;
        out[2 * i] = m * ure;
        out[2 * i + 1] = m * uim;
        scratch[i] = a;
    }
    return static_cast<int>(s);
}

void noisereduction_calccomfortnoise(Noired* nr, const float* G, float* C, float* scratch) {
    float d = 0.0f;
    if (nr->comNoise) {
        // Interpolates linearly over the gain floor, from 1.12 at kFloorLow to comNoiseAmp at
        // kFloorHigh, then doubles. With comNoise off the scale 0 yields a zero spectrum, though
        // the seed still advances.
        d = 2.0f * ((nr->gainFloor - kFloorLow) * (nr->comNoiseAmp - 1.12f) / 0.32335925f + 1.12f);
    }
    nr->noiseSeed = noisereduction_noise(d, nr->noiseSeed, nr->gainFloor * nr->gainFloor, 1.0f, G, nr->noiseLevel, C,
                                         scratch);
}

int noisereduction_process(const float* X, float excgain, Noired* nr, Dereverb* dereverbState, const float* echo,
                           float* G, float* C, float over, bool enabled, float* dereverbGains) {
    const bool dereverb = nr->dereverb && dereverbState != nullptr && dereverbGains != nullptr;
    if (dereverb) {
        dereverb_loadDereverb(dereverbState, &nr->dereverbView);
    }
    nr->micSum = noisereduction_measureLevel1(nr->levelAlpha, nr->micLevel, X);
    nr->echoSum = noisereduction_measureLevel1(nr->levelAlpha, nr->echoLevel, echo);
    nr->errSum = noisereduction_measureLevel2(nr->levelAlpha, nr->errLevel, X, echo);
    // Uses a fixed 0.25, so a change of levelAlpha does not alter the noise estimate's input.
    nr->noiseInputSum = noisereduction_measureLevel2(0.25f, nr->noiseInputLevel, X, echo);

    int r = noisereduction_checknoise(nr);
    // In noise the estimate follows by 1/32 per block both ways. Otherwise it is almost frozen,
    // falling 16 times as fast as it rises, so speech hardly lifts it.
    float down = r ? 0.03125f : 3.8146973e-6f;
    float up = r ? 0.03125f : 2.3841858e-7f;
    float noiseSum = 0.0f;
    for (int i = 0; i < kNrBins; ++i) {
        float input = nr->noiseInputLevel[i];
        float factor = input < nr->noiseLevel[i] ? down : up;
        nr->noiseLevel[i] += (input - nr->noiseLevel[i]) * factor;
        if (i < kSumBins) {
            noiseSum += nr->noiseLevel[i];
        }
    }
    nr->noiseSum = noiseSum;

    // Louder noise gets a higher floor, hence less reduction: a noiseSum of 0.01 aims at 0.285.
    // gainLimit approaches this by 1/256 per block, and keeps doing so while reduction is off.
    float x = clampf(16.0f * nr->noiseSum + 0.125f, kFloorLow, kFloorHigh);
    nr->gainLimit += (x - nr->gainLimit) / 256.0f;
    nr->gainFloor = (enabled && nr->noiseRed) ? nr->gainLimit : 1.0f;

    for (int i = 0; i < kNrBins; ++i) {
        // For a steady noise-to-input ratio q this settles at 1 - 4q/3 before clamping: q 0.3
        // gives 0.6, and q 0.75 or more ends at the floor.
        float g = 0.25f * nr->noiseGain[i] + 0.75f - nr->noiseLevel[i] / (nr->noiseInputLevel[i] + kEps);
        nr->noiseGain[i] = clampf(g, nr->gainFloor, 1.0f);
    }

    noisereduction_calcnlpgain(nr, excgain, nr->nlpGain, over);
    if (dereverb) {
        dereverb_process(&nr->dereverbView, X, dereverbGains, nr->gainFloor);
    }
    for (int i = 0; i < kNrBins; ++i) {
        float g = nr->nlpGain[i] < nr->noiseGain[i] ? nr->nlpGain[i] : nr->noiseGain[i];
        if (dereverb && dereverbGains[i] < g) {
            g = dereverbGains[i];
        }
        G[i] = g;
    }
    if (dereverb) {
        dereverb_flushDereverb(dereverbState, &nr->dereverbView);
    }
    noisereduction_calccomfortnoise(nr, G, C, nr->comfortScratch);
    return r;
}

namespace {
// Stores the low byte as given, so 2 stays 2 and tests as on.
void setFlag(uint8_t& field, unsigned on, const char* format) {
    field = static_cast<uint8_t>(on & 0xFF);
    printOut(format, onOff(field));
}
}  // namespace

void noisereduction_setNlp(Noired* nr, unsigned on) { setFlag(nr->nlp, on, "Nlp is set %s\n\n"); }
void noisereduction_setDereverb(Noired* nr, unsigned on) { setFlag(nr->dereverb, on, "Dereverb is set %s\n\n"); }
void noisereduction_setComNoise(Noired* nr, unsigned on) { setFlag(nr->comNoise, on, "ComNoise is set %s\n\n"); }
void noisereduction_setComNoiseAmp(Noired* nr, float v) {
    nr->comNoiseAmp = v;
    printOut("pNoired->comNoiseAmp is set %5.3f \n", v);
}
void noisereduction_setNoiseRed(Noired* nr, unsigned on) { setFlag(nr->noiseRed, on, "NoiseRed is set %s\n\n"); }
void noisereduction_setNlpSub(Noired* nr, unsigned on) { setFlag(nr->nlpSub, on, "NlpSub is set %s \n\n"); }
void noisereduction_setNlpHi(Noired* nr, unsigned on) { setFlag(nr->nlpHi, on, "NlpHi is set %s\n\n"); }
void noisereduction_setNlpfullg(Noired* nr, unsigned on) { setFlag(nr->fullgNlp, on, "fullgNlp is set %s\n\n"); }
void noisereduction_setNlpfullgHi(Noired* nr, unsigned on) {
    setFlag(nr->fullgNlpHi, on, "fullgNlpHi is set %s\n\n");
}
void noisereduction_setNlpExtragain(Noired* nr, unsigned on) {
    setFlag(nr->extragain, on, "pNoired->extragain is set %s \n\n");
}
void noisereduction_setNlpSubusedEndHi(Noired* nr, int v) {
    // Outside 0..320 the band would run past the level arrays.
    nr->nlpSubusedEndHi = v < 0 ? 0 : (v > kNrBins ? kNrBins : v);
    printOut("pNoired->nlpSubusedEndHi is set to %d \n\n", nr->nlpSubusedEndHi);
}
// 0 switches straight to the high band's factor at element 53; above 267 the spectrum ends before
// that factor is reached.
void noisereduction_setNlpTransition(Noired* nr, int v) {
    nr->fullgNlpTransition = v < 0 ? 0 : v;
    printOut("pNoired->fullgNlpTransition is set to %d \n\n", nr->fullgNlpTransition);
}
void noisereduction_setDebug(Noired* nr, int v) {
    nr->debug = v;
    printOut("Noired->debug is set to %d \n", v);
}
// Zero ends the start-up phase at once, but the next silent block sets the count back to 60.
void noisereduction_setNcntBoot(Noired* nr, int v) { nr->ncntBoot = static_cast<int16_t>(v); }

void noisereduction_status(const Noired* nr) {
    printOut("\rStatus: Noired");
    printOut("\r\n   nlp               :  %s", onOff(nr->nlp));
    printOut("\r\n   comNoise          :  %s", onOff(nr->comNoise));
    printOut("\r\n   comNoiseAmp       :  %f", nr->comNoiseAmp);
    printOut("\r\n   noiseRed          :  %s", onOff(nr->noiseRed));
    printOut("\r\n   nlpSubband        :  %s", onOff(nr->nlpSub));
    printOut("\r\n   nlpHi             :  %s", onOff(nr->nlpHi));
    printOut("\r\n   nlpSubusedEndHi   :  %d", nr->nlpSubusedEndHi);
    printOut("\r\n   fullgNlp          :  %s", onOff(nr->fullgNlp));
    printOut("\r\n   fullgNlpHi        :  %s", onOff(nr->fullgNlpHi));
    printOut("\r\n   fullgNlpTransition- %d", nr->fullgNlpTransition);
    printOut("\r\n   nlpExtragain      :  %s", onOff(nr->extragain));
    printOut("\r\n   debug             :  %d", nr->debug);
    printOut("\r\n");
}

void noisereduction_ZerodelayStatus(const Noired* nr) {
    printOut("\r\n   comNoise          :  %s", onOff(nr->comNoise));
    printOut("\r\n   comNoiseAmp       :  %f", nr->comNoiseAmp);
    printOut("\r\n");
}

}  // namespace kz30
