// Step sizes, regularisation and the one-channel affine projection of order 2.
//
// The adaptive filter is held in a deferred form: its effective taps at a frame are
// A_j + mu_j beta conj(x_{j+1}), so the update along the current input vector costs nothing
// now and is folded into the next frame's single update pass.
#include <cmath>

#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp_kernels.h"
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

namespace kz30 {

namespace {
constexpr float kFourThirds = 1.3333334f;
constexpr float kDeltaSmooth = 0.97f;
constexpr float kDeltaNew = 0.0059999944f;  // (1 - 0.97) * 0.2
}  // namespace

// Squares the base once per bit of n and multiplies in the set bits, so n = 13 gives x * x^4 *
// x^8. An n of 0 or less returns 1.
float powf_to_n(float x, int n) {
    float result = 1.0f;
    float base = x;
    while (n > 0) {
        if (n & 1) {
            result *= base;
        }
        base *= base;
        n >>= 1;
    }
    return result;
}

// Finds the gain that makes a band's step sizes average 1 when the n profile taps are followed by
// a tail falling by d per tap. Length 4, profile {1, 2} and d = 0.5 sum to 1 + 2 + 1 + 0.5 = 4.5,
// so the gain is 0.889 and the steps 0.889, 1.778, 0.889 and 0.444 add up to 4.
float echocomp_profileGain(int length, const float* profile, int n, float d) {
    float sum = 0.0f;
    if (n <= 0) {
        sum = 1.0f;
        n = 1;
        float m = 1.0f;
        for (int j = 1; j < length; ++j) {
            m *= d;
            sum += m;
        }
        return static_cast<float>(length) / sum;
    }
    for (int j = 0; j < n && j < length; ++j) {
        sum += profile[j];
    }
    float tail = 0.0f, m = 1.0f;
    for (int j = n; j < length; ++j) {
        m *= d;
        tail += m;
    }
    sum += profile[n - 1] * tail;
    return static_cast<float>(length) / sum;
}

void echocomp_stepSizes(const echocomp_state* st, int c, int k, float* mu2) {
    const DecayAttack* da = st->decay_attack;
    int len = st->filtlen[k];
    const float* profile;
    int n;
    // Blocks below the one being measured have gains made for the new profile, the others still
    // have gains made for the old one, so the profile must be picked to match. With decayBand at
    // 10 the limit is 8, and bands 0 to 7 use the new profile.
    if (k < (da->decayBand / 8) * 8) {
        profile = da->attackTaps[c];
        n = da->attackLen[c];
    } else {
        profile = da->attackTapsOld[c];
        n = da->attackLenOld[c];
    }
    float g = da->decay_attack_gain[c][k];
    float d = da->decay[k];
    float mu = 0.0f;
    int j = 0;
    if (n <= 0) {
        mu = 1.0f;
        mu2[0] = mu2[1] = mu;
        j = 1;
    } else {
        for (; j < n && j < len; ++j) {
            mu = profile[j] * g;
            mu2[2 * j] = mu2[2 * j + 1] = mu;
        }
    }
    for (; j < len; ++j) {
        mu *= d;
        mu2[2 * j] = mu2[2 * j + 1] = mu;
    }
}

// Follows the error power left by the previous frame's adaptation, within the two limits. With x =
// 1, a delta of 1e-5 and an error power of 0.01, the new value is 0.97e-5 + 6e-5 = 6.97e-5.
void echocomp_calcNewDelta(echocomp_state* st, float x, int s, int e) {
    for (int k = s; k < e; ++k) {
        float er = st->lastErrRe[k], ei = st->lastErrIm[k];
        float v = x * (kDeltaSmooth * st->delta[k] + kDeltaNew * (er * er + ei * ei));
        v = v < st->maxDelta ? v : st->maxDelta;
        st->delta[k] = v > st->minDelta ? v : st->minDelta;
    }
}

void apa_calcR11_and_R12(echocomp_state* st, const float* history, int s, int e) {
    const Kernels& kern = kernels();
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k] - st->groupOffset;
        float out[4];
        kern.corr(history + off, st->mu2[0] + st->bandOffset[k], st->filtlen[k], out);
        // delta is added to the diagonal terms only, which keeps the 2x2 system solvable when the
        // current and previous inputs are nearly alike.
        st->R11[k] = out[0] + st->delta[k];
        st->R22[k] = out[1] + st->delta[k];
        st->R12[2 * k] = out[2];
        st->R12[2 * k + 1] = out[3];
    }
}

void apa_calcFiltCorr(echocomp_state* st, int s, int e) {
    for (int k = s; k < e; ++k) {
        float br = st->beta[2 * k], bi = st->beta[2 * k + 1];
        float rr = st->R12[2 * k], ri = st->R12[2 * k + 1];
        st->filtCorr[2 * k] = br * rr - bi * ri;
        st->filtCorr[2 * k + 1] = br * ri + bi * rr;
    }
}

float apa_filter_APA2(echocomp_state* st, const float* history, const float* adapt, const float* fixed,
                      float* ya, float* yf, int s, int e) {
    const Kernels& kern = kernels();
    float peak = 0.0f;
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k] - st->groupOffset;
        float out[4];
        float p = kern.filter2(history + off, adapt + off, fixed + off, st->filtlen[k], out);
        peak = p > peak ? p : peak;
        // The deferred part belongs to the adaptive filter alone, so yf gets no correction.
        ya[2 * k] = out[0] + st->filtCorr[2 * k];
        ya[2 * k + 1] = out[1] + st->filtCorr[2 * k + 1];
        yf[2 * k] = out[2];
        yf[2 * k + 1] = out[3];
    }
    return peak;
}

void apa_adapt_APA(echocomp_state* st, const float* history, float* adapt, const float* ea, const float* ef,
                   int s, int e) {
    const Kernels& kern = kernels();
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k] - st->groupOffset;
        float r11 = st->R11[k], r22 = st->R22[k];
        float rr = st->R12[2 * k], ri = st->R12[2 * k + 1];
        // det >= delta^2 in exact arithmetic; the products can be large and nearly equal (a
        // tone in the band), so they are formed in double and the floor is kept explicitly.
        double det = static_cast<double>(r11) * r22 - (static_cast<double>(rr) * rr + static_cast<double>(ri) * ri);
        double floor = static_cast<double>(st->delta[k]) * st->delta[k];
        float inv = static_cast<float>(1.0 / (det > floor ? det : floor));
        float er = ea[2 * k], ei = ea[2 * k + 1];
        // a = beta - conj(R12) Ea / det
        float cr = (rr * er + ri * ei) * inv;
        float ci = (rr * ei - ri * er) * inv;
        // Last frame's deferred beta and this frame's term both act along the previous input
        // vector, so one pass over the taps, with the history read one entry later, applies them
        // together.
        float ar = st->beta[2 * k] - cr;
        float ai = st->beta[2 * k + 1] - ci;
        kern.axpyConj(adapt + off, history + off + 2, st->mu2[0] + st->bandOffset[k], ar, ai, st->filtlen[k]);
        // This is the first diagonal term of the inverted 2x2 matrix. With R12 = 0 and det above
        // its floor it reduces to 1 / R11, a plain normalised step.
        float scale = r22 * inv;
        st->beta[2 * k] = scale * er;
        st->beta[2 * k + 1] = scale * ei;
        st->zeta[2 * k] = scale * ef[2 * k];
        st->zeta[2 * k + 1] = scale * ef[2 * k + 1];
        st->lastErrRe[k] = er;
        st->lastErrIm[k] = ei;
    }
}

int8_t echocomp_decide(echocomp_state* st, int g) {
    float a = st->adaptErrLevel[g], f = st->fixedErrLevel[g], m = st->micLevel[g];
    if (a > kFourThirds * m) {
        st->adaptErrLevel[g] = m;
        return -3;
    }
    if (f <= a) {
        st->weight[g] = st->weight[g] >= 0.875f ? 1.0f : st->weight[g] + 0.125f;
        if (a > kFourThirds * f) {
            st->adaptErrLevel[g] = f;
            return -1;
        }
        return 0;
    }
    st->weight[g] = st->weight[g] <= 0.125f ? 0.0f : st->weight[g] - 0.125f;
    // A silent group (m = 0) counts as a ratio of 0, not as 0/0.
    float t = 1.0f - 0.5f * a / (m + 1e-35f);
    // The adaptive error must be at least an eighth below the fixed one before a store, and
    // further below when little echo is being removed.
    t = t < 0.875f ? t : 0.875f;
    if (a < t * f) {
        st->fixedErrLevel[g] = a;
        return 1;
    }
    return 0;
}

int8_t apa_findbest_APA(echocomp_state* st, const float* history, float* adapt, float* fixed, int g, int s,
                        int e) {
    int8_t code = echocomp_decide(st, g);
    const Kernels& kern = kernels();
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k] - st->groupOffset;
        int len = st->filtlen[k];
        const float* mu2 = st->mu2[0] + st->bandOffset[k];
        float* a = adapt + off;
        float* f = fixed + off;
        switch (code) {
            case -3:
                for (int j = 0; j < 2 * len; ++j) {
                    a[j] = 0.0f;
                }
                st->beta[2 * k] = st->beta[2 * k + 1] = 0.0f;
                break;
            case 1:
                for (int j = 0; j < 2 * len; ++j) {
                    f[j] = a[j];
                }
                // The fixed filter has no deferred part, so beta is folded in to store the
                // effective taps.
                kern.axpyConj(f, history + off + 2, mu2, st->beta[2 * k], st->beta[2 * k + 1], len);
                break;
            case -1:
                for (int j = 0; j < 2 * len; ++j) {
                    a[j] = f[j];
                }
                // The reload takes off the step that last frame's zeta describes along the
                // previous input, and clearing beta keeps the old deferred part from being added
                // on top.
                kern.axpyConj(a, history + off + 2, mu2, -st->zeta[2 * k], -st->zeta[2 * k + 1], len);
                st->beta[2 * k] = st->beta[2 * k + 1] = 0.0f;
                break;
            default:
                break;
        }
    }
    return code;
}

}  // namespace kz30
