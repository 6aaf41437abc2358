/*
 * Limits all loudspeaker channels with one shared gain. lslimiter_process derives a threshold,
 * takes the peak across channels, turns it into a per-sample gain through an envelope with hold,
 * and applies that gain to samples delayed by 240. Envelope, gain and hold carry over between
 * blocks in the struct, the delayed samples in the caller's lines, so blocks have to arrive in
 * order and with the same lines.
 */
#include "plugins/audio/external/audio-kz30/src/lslimiter/lslimiter.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {
constexpr int kBlockLen = 480;
// Longer than the 240-sample delay, so the envelope cannot start to fall before the peak that
// raised it has left the delay line.
constexpr int kHoldSamples = 1200;  // 25 ms
constexpr float kRelease = 0.00041667f;
// Per-sample step towards a lower gain. Over the 240 samples of look-ahead it closes about 96% of
// the gap; the clip at the output catches the rest.
constexpr float kAttack = 0.0130895823f;
constexpr float kEnvelopeDecay = 0.9995833f;
}  // namespace

Lslimiter* lslimiter_create() {
    auto* l = static_cast<Lslimiter*>(plainCalloc(sizeof(Lslimiter)));
    if (l == nullptr) {
        printErr("Could not allocate Lslimiter struct\n");
    }
    return l;
}

void lslimiter_destroy(Lslimiter* l) { plainFree(l); }

void lslimiter_init(Lslimiter* l) {
    l->gain = 1.0f;
    l->limit = 1.0f;
    l->hold = 0;
    l->envelope = 0.0f;
    l->aerlFactor = 0.6f;
    l->lslimC = 1.0f;
    l->lslimAdjust = 1.0f;
    l->lslimDebug = 0;
    l->debugMinGain = 1e38f;
    l->debugMaxIn = l->debugMaxOut = 0.0f;
    l->debugMinX = l->debugMinT = 1e38f;
    l->debugCount = 0;
}

void lslimiter_process(Lslimiter* l, float** in, float** out, float** delay, int channels, float aerl,
                       float* gainOut) {
    if (channels < 1 || channels > 8) {
        return;
    }
    // The guard keeps a zero or tiny aerl from dividing; the substitute factor is about 1 / 1e-35.
    // With the initial settings, aerl 1.0 gives x = 0.6, which beats the fixed 0.89, while aerl
    // 0.5 gives 1.2 and the fixed value wins.
    float x = aerl > 1e-35f ? l->lslimC * l->aerlFactor / aerl : l->lslimC * l->aerlFactor * 9.99999942e34f;
    float fixed = 0.89f * l->limit * l->lslimAdjust;
    float t = x < fixed ? x : fixed;

    float* peak = l->scratchPeak;
    for (int i = 0; i < kBlockLen; ++i) {
        float p = std::fabs(in[0][i]);
        // The loudest channel decides, so a common gain keeps the balance between channels.
        for (int c = 1; c < channels; ++c) {
            float q = std::fabs(in[c][i]);
            p = q > p ? q : p;
        }
        peak[i] = p;
    }

    float* g = gainOut != nullptr ? gainOut : l->scratchGain;
    float envelope = l->envelope, gain = l->gain;
    int hold = l->hold;
    for (int i = 0; i < kBlockLen; ++i) {
        float p = peak[i];
        if (p > envelope) {
            envelope = p;
            hold = kHoldSamples;
        } else if (hold > 0) {
            --hold;
        } else {
            // The two factors add up to almost 1, so after the hold the envelope drifts towards
            // the current peak with a time constant of about 2400 samples.
            envelope = kEnvelopeDecay * envelope + kRelease * p;
            hold = 0;
        }
        // An envelope of 1.78 against a threshold of 0.89 gives a target of 0.5; below the
        // threshold the target is unity.
        float target = envelope > t ? t / envelope : 1.0f;
        gain += (target - gain) * (target > gain ? kRelease : kAttack);
        g[i] = gain;
    }
    l->envelope = envelope;
    l->gain = gain;
    l->hold = hold;

    const float limit = l->limit;
    float maxIn = 0.0f, maxOut = 0.0f;
    for (int c = 0; c < channels; ++c) {
        // The first half of the input is read from a copy: input and output may be one buffer.
        float* head = l->scratchHead;
        std::memcpy(head, in[c], sizeof(float) * kLookAhead);
        float* o = out[c];
        float* line = delay[c];
        const float* src = in[c];
        float tail[kLookAhead];
        // Saved before any output is written, since in-place processing overwrites the input.
        // out[c] may equal in[c], but must not overlap the input of a later channel, which is
        // still unread here.
        std::memcpy(tail, src + kLookAhead, sizeof tail);
        // Output i is input i - 240, yet uses the gain computed from input i, so the gain is
        // already falling when a peak comes out. The first half comes from the previous block's
        // line, the second from this block's head.
        for (int i = 0; i < kLookAhead; ++i) {
            float v = g[i] * line[i];
            o[i] = v > limit ? limit : (v < -limit ? -limit : v);
        }
        for (int i = kLookAhead; i < kBlockLen; ++i) {
            float v = g[i] * head[i - kLookAhead];
            o[i] = v > limit ? limit : (v < -limit ? -limit : v);
        }
        std::memcpy(line, tail, sizeof tail);
        if (l->lslimDebug) {
            for (int i = 0; i < kBlockLen; ++i) {
                maxOut = std::fabs(o[i]) > maxOut ? std::fabs(o[i]) : maxOut;
            }
            // Reads the copies because in[c] may already hold output.
            for (int i = 0; i < kLookAhead; ++i) {
                float a = std::fabs(head[i]), b = std::fabs(tail[i]);
                maxIn = a > maxIn ? a : maxIn;
                maxIn = b > maxIn ? b : maxIn;
            }
        }
    }

    if (l->lslimDebug) {
        for (int i = 0; i < kBlockLen; ++i) {
            l->debugMinGain = g[i] < l->debugMinGain ? g[i] : l->debugMinGain;
        }
        l->debugMaxIn = maxIn > l->debugMaxIn ? maxIn : l->debugMaxIn;
        l->debugMaxOut = maxOut > l->debugMaxOut ? maxOut : l->debugMaxOut;
        l->debugMinX = x < l->debugMinX ? x : l->debugMinX;
        l->debugMinT = t < l->debugMinT ? t : l->debugMinT;
        // Prints the extremes of 20 blocks, then restarts them at values that the next block
        // replaces.
        if (++l->debugCount == 20) {
            printOut("%8.2e,%8.2e,%8.2e,%8.2e,%8.2e  \n", l->debugMinGain, l->debugMaxIn, l->debugMaxOut,
                     l->debugMinX, l->debugMinT);
            l->debugMinGain = 1e38f;
            l->debugMaxIn = l->debugMaxOut = 0.0f;
            l->debugMinX = l->debugMinT = 1e38f;
            l->debugCount = 0;
        }
    }
}

// Scales only the fixed threshold, whereas lslimC scales only the one that depends on aerl; the
// final clip at limit heeds neither.
void lslimiter_setLslimAdjust(Lslimiter* l, float v) { l->lslimAdjust = v; }
void lslimiter_setLslimC(Lslimiter* l, float v) { l->lslimC = v; }
void lslimiter_setdebug(Lslimiter* l, int on) { l->lslimDebug = static_cast<uint8_t>(on & 0xFF); }

void lslimiter_status(const Lslimiter* l) {
    printOut("\rStatus: Lslimiter");
    printOut("\r\n   lslimAdjust    - %4.2ef", l->lslimAdjust);
    printOut("\r\n   lslimC         - %4.2ef", l->lslimC);
    printOut("\r\n   lslimDebug     - %s", trueFalse(l->lslimDebug));
    printOut("\r\n");
}

// Inputs must not be negative, as pow with exponent 1.25 would give NaN. For positive values h > g
// comes down to b1 < 0.349 * a1, that is b below about 0.43 of a.
void lslimiter_collapse_stereo_detect(float a, float b, StereoDetect* record) {
    float a1 = std::pow(a, 1.25f), b1 = std::pow(b, 1.25f);
    float g = 1.4133756f * a1;
    float d = a1 - b1;
    float h = (d > 0.0f ? d : 0.0f) * 1.4133756f * 1.5364692f;
    if (record->flag == 1.0f && h > g) {
        record->counter = 100;
    }
    if (record->flag != 1.0f && g > 1.5364692f * h) {
        --record->counter;
    }
    record->previousFlag = record->flag;
    record->flag = 1.0f;
}

}  // namespace kz30
