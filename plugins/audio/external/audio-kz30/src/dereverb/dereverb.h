// Dereverberation: a per-bin gain from the decay of the microphone power over 50 ms, for the
// noise reduction. Off in the chain; the interface works when a caller turns it on.
#pragma once

namespace kz30 {

constexpr int kDereverbFrames = 6;
constexpr int kBands = 320;

struct Dereverb {
    float frames[kDereverbFrames][kBands];  // smoothed power of bins 1..320
    int count;                              // current frame, 0..5
    int debug;
};

struct DereverbView {
    float* current;
    const float* previous;
    const float* oldest;  // written five blocks ago
    int count;
};

Dereverb* dereverb_create();
void dereverb_destroy(Dereverb* d);
void dereverb_init(Dereverb* d);
void dereverb_setDebug(Dereverb* d, int level);
void dereverb_loadDereverb(Dereverb* d, DereverbView* view);
// gains (320) are read and rewritten: min(1, max(floor, 1 - g^6 oldest / current)).
void dereverb_process(DereverbView* view, const float* spectrum, float* gains, float floor);
void dereverb_flushDereverb(Dereverb* d, DereverbView* view);

}  // namespace kz30
