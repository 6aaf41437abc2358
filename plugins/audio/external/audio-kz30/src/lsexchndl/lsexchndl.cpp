/*
 * Scales the low bins of a loudspeaker spectrum and files them in two rings of ten blocks, one for
 * smoothed power and one for the spectra themselves.
 */
#include "plugins/audio/external/audio-kz30/src/lsexchndl/lsexchndl.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

Lsexchndl* lsexchndl_create() {
    auto* r = static_cast<Lsexchndl*>(plainCalloc(sizeof(Lsexchndl)));
    if (r == nullptr) {
        printErr("lsexchndl_create: Could not allocate lsexchndl buffer");
    }
    return r;
}

void lsexchndl_destroy(Lsexchndl* r) { plainFree(r); }

void lsexchndl_init(Lsexchndl* r) {
    std::memset(r, 0, sizeof *r);
    r->snapIndex = 0;
    // Starts on the last slot because lsexchndl_dlpow advances before it writes, while
    // lsexchndl_shift writes first. Both thus fill slot 0 on the first block and stay paired as
    // long as each runs once per block.
    r->powIndex = kExcHistory - 1;
}

void lsexchndl_dlpow(Lsexchndl* r, const float* bins) {
    float p = 0.0f;
    for (int i = 0; i < 2 * kExcBins; ++i) {
        p += bins[i] * bins[i];
    }
    // The smoothing continues from the slot just left, so each entry holds the running average as
    // of its block.
    int previous = r->powIndex;
    r->powIndex = static_cast<short>((r->powIndex + 1) % kExcHistory);
    r->power[r->powIndex] = 0.0625f * p + 0.9375f * r->power[previous];
}

void lsexchndl_shift(Lsexchndl* r, const float* bins) {
    std::memcpy(r->snapshots[r->snapIndex], bins, sizeof r->snapshots[0]);
    r->snapIndex = static_cast<short>((r->snapIndex + 1) % kExcHistory);
}

void lsexchndl_process(Lsexchndl* r, const float* spectrum, float gain) {
    float bins[2 * kExcBins];
    for (int i = 0; i < 2 * kExcBins; ++i) {
        bins[i] = spectrum[2 * kExcFirstBin + i] * gain;
    }
    lsexchndl_dlpow(r, bins);
    lsexchndl_shift(r, bins);
}

}  // namespace kz30
