/*
 * Lowers the gain of bins whose smoothed power is falling, by comparing it with the power five
 * blocks earlier. Each block needs load, process and flush in that order: load points a view into
 * a ring of six frames, process fills the current frame and rewrites the gains, and flush steps
 * the ring.
 */
#include "plugins/audio/external/audio-kz30/src/dereverb/dereverb.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

Dereverb* dereverb_create() {
    auto* d = static_cast<Dereverb*>(plainCalloc(sizeof(Dereverb)));
    if (d == nullptr) {
        printErr("dereverb_create: Could not allocate dereverbs buffer\n");
    }
    return d;
}

void dereverb_destroy(Dereverb* d) { plainFree(d); }

void dereverb_init(Dereverb* d) {
    std::memset(d->frames, 0, sizeof d->frames);
    d->count = 0;
}

void dereverb_setDebug(Dereverb* d, int level) {
    d->debug = level;
    printOut("pDereverb->debug is set to %d \n", level);
}

void dereverb_loadDereverb(Dereverb* d, DereverbView* view) {
    view->current = d->frames[d->count];
    // With count 0, the previous frame is 5 and the oldest is 1, the next to be overwritten.
    view->previous = d->frames[(d->count + kDereverbFrames - 1) % kDereverbFrames];
    view->oldest = d->frames[(d->count + 1) % kDereverbFrames];
    view->count = d->count;
}

void dereverb_process(DereverbView* view, const float* spectrum, float* gains, float floor) {
    for (int k = 0; k < kBands; ++k) {
        float re = spectrum[2 * (k + 1)], im = spectrum[2 * (k + 1) + 1];
        view->current[k] = 0.1f * (re * re + im * im) + 0.9f * view->previous[k];
    }
    for (int k = 0; k < kBands; ++k) {
        float g = gains[k];
        float g2 = g * g;
        float g6 = g2 * g2 * g2;
        // The tiny bias keeps silence (0 / 0) from turning into a gain that is not a number.
        float v = 1.0f - g6 * view->oldest[k] / (view->current[k] + 1e-35f);
        v = v > floor ? v : floor;
        gains[k] = v < 1.0f ? v : 1.0f;
    }
}

void dereverb_flushDereverb(Dereverb* d, DereverbView*) { d->count = (d->count + 1) % kDereverbFrames; }

}  // namespace kz30
