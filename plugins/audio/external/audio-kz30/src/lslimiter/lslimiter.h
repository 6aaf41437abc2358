// Loudspeaker limiter: a look-ahead (240 samples, 5 ms) peak limiter on the far-end signal,
// whose threshold drops as the echo path gets louder (aerl from the echo compensator), so
// that the echo picked up by the microphone stays in range. Output never exceeds +-limit.
#pragma once

#include <cstdint>

namespace kz30 {

constexpr int kLookAhead = 240;

struct Lslimiter {
    float gain;         // current gain, 1.0 at init
    float limit;        // 1.0: output clip level and scale of the fixed threshold
    int hold;           // hold counter in samples
    float envelope;     // peak envelope
    float aerlFactor;   // 0.6
    float lslimC;       // 1.0
    float lslimAdjust;  // 1.0
    uint8_t lslimDebug;
    float scratchPeak[480];
    float scratchGain[480];
    float scratchHead[kLookAhead];
    // Debug statistics of this instance.
    float debugMinGain, debugMaxIn, debugMaxOut, debugMinX, debugMinT;
    int debugCount;
};

struct StereoDetect {
    float flag;
    float previousFlag;
    int counter;
};

Lslimiter* lslimiter_create();
void lslimiter_destroy(Lslimiter* l);
void lslimiter_init(Lslimiter* l);
// One block of `channels` channels (1..8; any other count does nothing). delay[c] is channel
// c's 240-sample look-ahead line (zeroed by the caller before the first block); gainOut, when
// not null, receives the 480 per-sample gains. Input and output may be the same buffers.
void lslimiter_process(Lslimiter* l, float** in, float** out, float** delay, int channels, float aerl,
                       float* gainOut);
void lslimiter_setLslimAdjust(Lslimiter* l, float v);
void lslimiter_setLslimC(Lslimiter* l, float v);
void lslimiter_setdebug(Lslimiter* l, int on);
void lslimiter_status(const Lslimiter* l);
inline Lslimiter* loadLsLimiter(Lslimiter* l) { return l; }
inline void flushLsLimiter(Lslimiter*) {}
void lslimiter_collapse_stereo_detect(float a, float b, StereoDetect* record);

}  // namespace kz30
