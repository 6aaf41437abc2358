/*
 * Cleans and measures one block at a time, then optionally scales it. removeAndMeasure subtracts
 * the DC estimate, sums the channels' mean absolute levels and hands the total to track, which
 * updates the signal and noise levels the getters read. levelctrl_ramp applies gain in a separate
 * pass that expects DC to be gone already. levelctrl_reset must come first, since blockLength and
 * inverseLength drive each loop and average.
 */
#include "plugins/audio/external/audio-kz30/src/levelctrl/levelctrl.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {

// Lower bound of both tracked levels, which keeps them above zero in silence.
constexpr float kFloor = 5e-05f;

// Runs once per measured block, so the coefficients are per block, not per sample. The signal
// level jumps up at once and falls by 13% of the gap: from 0.5 with a block at 0.1 it goes to
// 0.446. The noise level does the reverse, creeping up and dropping fast, so short bursts hardly
// lift it.
void track(Levelctrl* lc, float level) {
    if (level > lc->signalLevel) {
        lc->signalLevel = level;
    } else {
        lc->signalLevel += (level - lc->signalLevel) * 0.133975f;
    }
    lc->signalLevel = lc->signalLevel > kFloor ? lc->signalLevel : kFloor;
    lc->noiseLevel += (level - lc->noiseLevel) * (level > lc->noiseLevel ? 0.00024417f : 0.292893f);
    lc->noiseLevel = lc->noiseLevel > kFloor ? lc->noiseLevel : kFloor;
}

float* channelSamples(Levelctrl* lc, int c, float* samples, int planar, float* second) {
    if (c == 0) {
        return samples;
    }
    // The non-planar second channel may be null; the callers then skip it.
    return planar ? samples + lc->blockLength : second;
}

int checkedChannels(int channels, const char* name) {
    if (channels == 1 || channels == 2) {
        return channels;
    }
    printOut("%s: err, channels = %d\n", name, channels);
    return 1;
}

void removeAndMeasure(Levelctrl* lc, int channels, float* levels, int* removed, float* samples, int planar,
                      float* second) {
    const int n = lc->blockLength;
    float total = 0.0f;
    bool anyPending = false;
    for (int c = 0; c < channels; ++c) {
        anyPending = anyPending || removed[c] == 0;
    }
    for (int c = 0; c < channels; ++c) {
        float* x = channelSamples(lc, c, samples, planar, second);
        float level = 0.0f;
        if (x == nullptr) {
            levels[c] = 0.0f;
            continue;
        }
        // One pending channel sends both through this branch. A channel already marked as removed
        // keeps its samples, but its DC estimate is still updated.
        if (lc->dcRemovalOn && anyPending) {
            bool subtract = removed[c] == 0;
            float cur = lc->dc[c];
            float prev = subtract ? lc->previousDc[c] : 0.0f;
            // The line starts one step after the previous estimate and ends exactly on the current
            // one, where the next block carries on. With 4 samples, prev 0 and cur 0.04, it
            // subtracts 0.01, 0.02, 0.03 and 0.04.
            float h = subtract ? (cur - prev) * lc->inverseLength : 0.0f;
            float sum = 0.0f;
            for (int k = 0; k < n; ++k) {
                sum += x[k];
                float v = subtract ? x[k] - (prev + h * static_cast<float>(k + 1)) : x[k];
                x[k] = v;
                level += std::fabs(v);
            }
            level *= lc->inverseLength;
            removed[c] = 1;
            lc->previousDc[c] = cur;
            // sum was taken before the subtraction, so the estimate follows the raw mean. It moves
            // 0.4% of the way per block and is first used in the next one.
            lc->dc[c] = cur + (sum * lc->inverseLength - cur) * 0.004f;
        } else {
            for (int k = 0; k < n; ++k) {
                level += std::fabs(x[k]);
            }
            level *= lc->inverseLength;
        }
        if (levels != nullptr) {
            levels[c] = level;
        }
        total += level;
    }
    track(lc, total);
}

}  // namespace

Levelctrl* levelctrl_create() {
    auto* lc = static_cast<Levelctrl*>(plainCalloc(sizeof(Levelctrl)));
    if (lc == nullptr) {
        // Reported and returned: the caller decides; the library never ends the process.
        printErr("levelctrl_create: Could not allocate level control\n");
    }
    return lc;
}

void levelctrl_destroy(Levelctrl* lc) { plainFree(lc); }

void levelctrl_reset(Levelctrl* lc, int blockLength) {
    std::memset(lc, 0, sizeof *lc);
    lc->dcRemovalOn = 1;
    // A length of zero or less becomes 1, so the division below stays finite. rampGain is left at
    // 0, which makes the first ramp fade in from silence.
    lc->blockLength = blockLength > 0 ? blockLength : 1;
    lc->inverseLength = 1.0f / static_cast<float>(lc->blockLength);
}

void levelctrl_findLevelAndDcRemove(Levelctrl* lc, int channels, float* levels, int* removed, float* samples,
                                    int planar, float* second) {
    channels = checkedChannels(channels, "findLevelAndDcRemove");
    float localLevels[2];
    int localRemoved[2] = {0, 0};
    // A null `removed` is replaced by zeros, so DC is then subtracted on each call; a caller
    // making several passes over one block has to keep its own flags.
    removeAndMeasure(lc, channels, levels != nullptr ? levels : localLevels, removed != nullptr ? removed : localRemoved,
                     samples, planar, second);
}

void levelctrl_rampAndDcRemove(Levelctrl* lc, int channels, float* levels, int* removed, float* samples, int planar,
                               float* second, float newGain) {
    // Measuring comes first because the gain would otherwise scale both the level and the DC mean.
    levelctrl_findLevelAndDcRemove(lc, channels, levels, removed, samples, planar, second);
    levelctrl_ramp(lc, channels, removed, samples, planar, second, newGain);
}

void levelctrl_ramp(Levelctrl* lc, int channels, int* removed, float* samples, int planar, float* second,
                    float newGain) {
    channels = checkedChannels(channels, "findlevel");
    const int n = lc->blockLength;
    float step = (newGain - lc->rampGain) * lc->inverseLength;
    for (int c = 0; c < channels; ++c) {
        if (lc->dcRemovalOn && removed != nullptr && removed[c] == 0) {
            printOut("ramp: err, DC not removed!");
        }
        float* x = channelSamples(lc, c, samples, planar, second);
        if (x == nullptr) {
            continue;
        }
        for (int k = 0; k < n; ++k) {
            x[k] *= lc->rampGain + step * static_cast<float>(k + 1);
        }
    }
    // Stored only after the loop, so both channels get the same ramp.
    lc->rampGain = newGain;
}

float levelctrl_getLevel(const Levelctrl* lc) { return lc->signalLevel; }
float levelctrl_getSignalLevel(const Levelctrl* lc) { return lc->signalLevel; }
float levelctrl_getNoiseLevel(const Levelctrl* lc) { return lc->noiseLevel; }
float levelctrl_getSNR(const Levelctrl* lc) {
    // True for a noise level below 0.001, where the ratio would say little: 0.0005 returns 0,
    // while signal 0.1 over noise 0.002 returns 50.
    if (std::floor(1000.0f * lc->noiseLevel) == 0.0f) {
        return 0.0f;
    }
    return lc->signalLevel / lc->noiseLevel;
}

}  // namespace kz30
