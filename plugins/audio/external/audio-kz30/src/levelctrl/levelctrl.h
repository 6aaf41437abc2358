// Level control: removes each block's DC offset (a linear ramp from the previous estimate to
// the current one, so the subtraction never steps) and measures the block's mean absolute
// level, tracking a fast-attack signal level and a slow-attack noise level.
#pragma once

#include <cstdint>

namespace kz30 {

struct Levelctrl {
    float signalLevel;
    float noiseLevel;
    float rampGain;
    float dc[2];
    float previousDc[2];
    uint8_t dcRemovalOn;
    int blockLength;
    float inverseLength;
};

Levelctrl* levelctrl_create();
void levelctrl_destroy(Levelctrl* lc);
void levelctrl_reset(Levelctrl* lc, int blockLength);
// One block per channel (1 or 2; another count prints an error and counts as 1). removed[c]
// is 1 when channel c's DC is already removed and becomes 1. With two channels the second
// channel follows the first in `samples` when planar is non-zero, else it is `second`.
void levelctrl_findLevelAndDcRemove(Levelctrl* lc, int channels, float* levels, int* removed, float* samples,
                                    int planar, float* second);
// The same, then a gain ramp from the last ramp gain to newGain across the block.
void levelctrl_rampAndDcRemove(Levelctrl* lc, int channels, float* levels, int* removed, float* samples, int planar,
                               float* second, float newGain);
void levelctrl_ramp(Levelctrl* lc, int channels, int* removed, float* samples, int planar, float* second,
                    float newGain);
float levelctrl_getLevel(const Levelctrl* lc);
float levelctrl_getSignalLevel(const Levelctrl* lc);
float levelctrl_getNoiseLevel(const Levelctrl* lc);
float levelctrl_getSNR(const Levelctrl* lc);

}  // namespace kz30
