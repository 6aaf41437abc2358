/*
 * Fades the microphone gain out when the echo compensator's residual still resembles recent
 * loudspeaker signal. For each block micexchndl_process forms the residual in the low bins,
 * correlates it with the ten stored spectra of each loudspeaker channel, and compares the result
 * with the stored powers. lsIndex runs separately from the loudspeaker ring's own index, so both
 * sides must be initialised together and advance once per block, loudspeaker first.
 */
#include "plugins/audio/external/audio-kz30/src/micexchndl/micexchndl.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {
// The newest loudspeaker power must exceed this before an exception can be raised or kept.
constexpr float kSilentLoudspeaker = 3.814697265625e-6f;  // 2^-18
}

Micexchndl* micexchndl_create() {
    auto* m = static_cast<Micexchndl*>(plainCalloc(sizeof(Micexchndl)));
    if (m == nullptr) {
        printErr("micexchndl_create: Could not allocate micexchndl buffer\n");
    }
    return m;
}

void micexchndl_destroy(Micexchndl* m) { plainFree(m); }

void micexchndl_init(Micexchndl* m, int channels) {
    m->channels = channels;
    m->excgain = 1.0f;
    m->micPower = 0.0f;
    m->errPower = 0.0f;
    m->noException = 1.0f;
    m->smoothedGain = 1.0f;
    m->lsIndex = 0;
    std::memset(m->cross, 0, sizeof m->cross);
    m->micexchndl = 1;
}

void micexchndl_process(Lsexchndl** loaded, Micexchndl* m, const float* X, const float* echo) {
    float e[2 * kExcBins];
    float pm = 0.0f, pe = 0.0f;
    for (int i = 0; i < kExcBins; ++i) {
        int b = kExcFirstBin + i;
        float xr = X[2 * b], xi = X[2 * b + 1];
        e[2 * i] = xr - echo[2 * b];
        e[2 * i + 1] = xi - echo[2 * b + 1];
        pm += xr * xr + xi * xi;
        pe += e[2 * i] * e[2 * i] + e[2 * i + 1] * e[2 * i + 1];
    }
    // Same weights as in lsexchndl_dlpow and the cross terms below, so the quantities compared
    // later average over the same span.
    m->micPower = 0.9375f * m->micPower + 0.0625f * pm;
    m->errPower = 0.9375f * m->errPower + 0.0625f * pe;

    // Clamped because coherence has two rows. With zero channels no exception can arise and the
    // gain returns towards 1.
    const int channels = m->channels < 0 ? 0 : (m->channels > 2 ? 2 : m->channels);
    float coherence[2][kExcHistory];
    for (int c = 0; c < channels; ++c) {
        for (int k = 0; k < kExcHistory; ++k) {
            // k is the age in blocks: with lsIndex 2, k = 3 reads slot (2 - 3 + 10) % 10 = 9.
            // cross[c][k] therefore follows one fixed delay while the slots rotate.
            const float* s = loaded[c]->snapshots[(m->lsIndex - k + kExcHistory) % kExcHistory];
            float* cr = m->cross[c][k];
            float t = 0.0f;
            for (int i = 0; i < kExcBins; ++i) {
                float er = e[2 * i], ei = e[2 * i + 1];
                float sr = s[2 * i], si = s[2 * i + 1];
                // Real and imaginary part of the residual times the conjugate loudspeaker bin.
                cr[2 * i] = 0.9375f * cr[2 * i] + 0.0625f * (er * sr + ei * si);
                cr[2 * i + 1] = 0.9375f * cr[2 * i + 1] + 0.0625f * (ei * sr - er * si);
                t += std::fabs(cr[2 * i]) + std::fabs(cr[2 * i + 1]);
            }
            // Squared so that it scales like the product of two powers, which is what factor * p
            // is.
            coherence[c][k] = t * t;
        }
    }
    m->lsIndex = static_cast<short>((m->lsIndex + 1) % kExcHistory);

    // Raising an exception needs coherence against the microphone power; keeping one only
    // against the (smaller) residual power.
    float factor = static_cast<int>(100.0f * m->noException) == 100 ? 0.375f * m->micPower
                                                                    : 0.0625f * m->errPower;
    bool exception = false;
    for (int c = 0; c < channels; ++c) {
        const Lsexchndl* r = loaded[c];
        float excess = 0.0f;
        for (int k = 0; k < kExcHistory; ++k) {
            float p = r->power[(r->powIndex - k + kExcHistory) % kExcHistory];
            // Each delay is held against the loudspeaker power of its own block; a single one
            // above the threshold is enough.
            float d = coherence[c][k] - factor * p;
            excess += d > 0.0f ? d : 0.0f;
        }
        if (r->power[r->powIndex] > kSilentLoudspeaker && excess > 0.0f) {
            exception = true;
        }
    }
    m->noException = exception ? 0.0f : 1.0f;
    float target = exception ? 0.0f : 1.0f;
    // Covers a quarter of the gap per block: a lasting exception takes the gain from 1 to 0.75,
    // 0.5625 and 0.42. It keeps running while the switch is off, so switching on picks up the
    // current state.
    m->smoothedGain = 0.75f * m->smoothedGain + 0.25f * target;
    m->excgain = m->micexchndl ? m->smoothedGain : 1.0f;
}

float micexchndl_getExcgain(const Micexchndl* m) { return m->excgain; }

void micexchndl_set(Micexchndl* m, unsigned on) {
    m->micexchndl = static_cast<uint8_t>(on & 0xFF);
    printOut("MicExchndl is set %s \n\n", onOff(m->micexchndl));
}

void micexchndl_statusMicexchndl(const Micexchndl* m) {
    printOut("\rStatus: Micexchndl");
    printOut("\r\n   micexchndl     - %s", onOff(m->micexchndl));
    printOut("\r\n");
}

}  // namespace kz30
