/*
 * Computes a gain per block from three levels tracked in agc_state: a fast level, a slow speech
 * level and a noise floor. The fast level and the floor decide whether the block counts as speech;
 * only clear speech moves the speech level, which in turn mostly sets the gain. The noise-level
 * estimator at the end keeps its own state and speeds up or slows down depending on how steady its
 * input is. agc_reset must run after agc_create, because zeroed memory has the gain switched off
 * and an empty step table.
 */
#include "plugins/audio/external/audio-kz30/src/agc/agc.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {

constexpr float kInitialSpeech = 0.009429931640625f;
// Relative step per block for the speech level: the closer the two levels, the smaller the step,
// down to 0 when they are equal.
const float kStepTable[9] = {0.2214f, 0.1283f, 0.0875f, 0.0614f, 0.0424f, 0.0274f, 0.0151f, 0.0047f, 0.0f};

int tableIndex(float ratio) {
    // A ratio of 0.5 gives index 4, a step of 0.0424. The clamp keeps the index inside the nine
    // entries.
    int i = static_cast<int>(8.0f * ratio);
    return i < 0 ? 0 : (i > 8 ? 8 : i);
}

}  // namespace

agc_state* agc_create() {
    auto* st = static_cast<agc_state*>(plainCalloc(sizeof(agc_state)));
    if (st == nullptr) {
        printErr("agc_create: Could not allocate agc state\n");
        return nullptr;
    }
    st->noise = noilev_create();
    if (st->noise == nullptr) {
        plainFree(st);
        return nullptr;
    }
    return st;
}

void agc_destroy(agc_state* st) {
    if (st == nullptr) {
        return;
    }
    noilev_destroy(st->noise);
    plainFree(st);
}

void agc_reset(agc_state* st) {
    // The estimator pointer is saved across the memset, which would otherwise lose the allocation.
    // It must not be null, as noilev_reset writes through it.
    noilev_state* noise = st->noise;
    std::memset(st, 0, sizeof *st);
    st->noise = noise;
    st->on = 1;
    st->fastLevel = 0.0f;
    st->speechLevel = kInitialSpeech;
    st->noiseFloor = 0.0f;
    st->lastGain = 1.0f;
    st->participants = 1;
    st->hold = 0;
    std::memcpy(st->stepTable, kStepTable, sizeof kStepTable);
    st->debug = 0;
    st->netGain = 1.0f;
    st->netTarget = 1.0f;
    st->netActive = 1;
    st->netCount = st->netHold = st->netFlags = 0;
    st->netStep = 0.00390625f;
    st->netLevel = 0.0f;
    st->netIndex = -1;
    st->netSpeech = kInitialSpeech;
    st->netMisc = 0;
    noilev_reset(st->noise, 0);
}

void agc_process(agc_state* st, int channels, const float* level, float* gain, unsigned stream, int type,
                 int print) {
    if (type != 1) {
        return;
    }
    float in = channels == 2 ? 0.5f * (level[0] + level[1]) : level[0];
    float x = in * *gain;
    // Leaves gain and all tracked levels untouched, so digital silence does not pull them down.
    if (x == 0.0f || !std::isfinite(x)) {
        return;
    }
    float& a = st->fastLevel;
    float& w = st->speechLevel;
    float& f = st->noiseFloor;
    // Rises at once and falls by 1/32 of the gap: from 0.32, a block at 0.16 gives 0.315.
    a = x > a ? x : a + (x - a) * 0.03125f;
    a = a > 1.1920929e-07f ? a : 1.1920929e-07f;
    // The floor starts from the first level after a reset, drops at once to any lower level and
    // rises by at most about 2e-06 per block, so that speech hardly lifts it.
    if (f <= 3.1e-05f) {
        f = x;
    } else {
        float d = x - f;
        if (d < 0.0f) {
            f = x;
        } else if (d < 0.000977f) {
            f += 0.001953f * d;
        } else {
            f += 2e-06f;
        }
    }
    f = f > 3.1e-05f ? f : 3.1e-05f;

    float b;
    // Less than 8 times the floor counts as a pause. It rearms hold and weights the fast level by
    // 4, which can only lower the gain.
    if (8.0f * f > a) {
        st->hold = 64;
        b = 4.0f * a;
    } else {
        // Only blocks above 16 times the floor adapt the speech level and count hold down.
        if (x > 16.0f * f) {
            if (a > w) {
                float e = st->stepTable[tableIndex(w / a)];
                if (st->hold == 0) {
                    e *= 0.25f;
                }
                // With w at half of a, w grows by 4.24 percent, or 1.06 percent once hold has run
                // out, and never passes a.
                float up = w * (1.0f + e);
                w = a < up ? a : up;
            } else {
                float e = st->stepTable[tableIndex(a / w)];
                // Falling is slowed to a quarter for the first 16 loud blocks after a pause (hold
                // 64 to 49) and again when hold is 0, so that a soft onset does not drag the
                // speech level down.
                if (st->hold == 0 || st->hold > 48) {
                    e *= 0.25f;
                }
                float down = w * (1.0f - e);
                float lower = a > 0.00943f ? a : 0.00943f;
                w = lower > down ? lower : down;
            }
            if (st->hold > 0) {
                --st->hold;
            }
        }
        b = st->hold != 0 ? 4.0f * a : a;
    }

    float candA = 0.176788f * b;
    float candB = 0.743835f * w + 0.0049591f;
    // The larger candidate wins, giving the smaller gain. If candB wins, w = 0.1 gives about 0.5
    // and the lowest w, 0.00943, about 3.31, which is the upper limit of the gain.
    float g = 0.0396729f / (candA > candB ? candA : candB);
    float factor = (a - 4.0f * f) / a;
    // Only a boost is reduced for noise, and never below 1. With a = 0.01 and f = 0.001 the factor
    // is 0.6, so 3.31 becomes about 1.99.
    if (g > 1.0f) {
        float shrunk = g * factor;
        g = shrunk > 1.0f ? shrunk : 1.0f;
    }
    if (st->on) {
        st->lastGain = g;
        *gain *= g;
        if (print) {
            printOut("agc mic stream %u: Agc gain = %e, output gain = %e\n", stream, g, *gain);
        }
    } else {
        st->lastGain = 1.0f;
    }
    if (st->debug) {
        AgcDebugSums& s = st->debugSums;
        s.gain += st->lastGain;
        s.fast += a;
        s.speech += w;
        s.floor += f;
        s.gainA += 0.0396729f / candA;
        s.gainB += 0.0396729f / candB;
        s.factor += factor;
        if (++s.count == 20) {
            printOut("%8.2e,%8.2e,%8.2e,%8.2e,%8.2e,%8.2e,%8.2e  \n", s.gain / 20, s.fast / 20, s.speech / 20,
                     s.floor / 20, s.gainA / 20, s.gainB / 20, s.factor / 20);
            s = AgcDebugSums{};
        }
    }
}

void agc_set_on_off(agc_state* st, unsigned on) { st->on = static_cast<int>(on & 0xFF); }
int agc_get_state(const agc_state* st) { return st->on; }
void agc_set_numParticipants(agc_state* st, int n) { st->participants = n; }
int agc_get_numParticipants(const agc_state* st) { return st->participants; }

void agc_set_debug(agc_state* st, unsigned on) {
    st->debug = static_cast<uint8_t>(on & 0xFF);
    printOut("pAgcState->debug is set to %s \n", onOff(st->debug));
}

float findAbsLevel(const float* samples, int n) {
    if (n <= 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += std::fabs(samples[i]);
    }
    return sum / static_cast<float>(n);
}

noilev_state* noilev_create() {
    auto* st = static_cast<noilev_state*>(plainCalloc(sizeof(noilev_state)));
    if (st == nullptr) {
        printErr("noilev_create: Could not allocate noise level state\n");
    }
    return st;
}

void noilev_destroy(noilev_state* st) { plainFree(st); }

void noilev_reset(noilev_state* st, int type) {
    std::memset(st, 0, sizeof *st);
    st->alpha = 0.5f;
    st->tolerance = 0.07f;
    st->counterLimit = static_cast<int16_t>(type == 1 ? 26 : 30);
    st->bootCount = st->counterLimit;
    st->fastDown = st->fastUp = 0.03125f;
    if (type == 0) {
        st->slowDown = 5e-07f;
        st->slowUp = 1e-06f;
    } else {
        st->slowDown = 1e-06f;
        st->slowUp = 2e-06f;
    }
    st->one = 1.0f;
    st->floor = 3.1e-05f;
    st->type = type;
}

void noilev_setBootcnt(noilev_state* st) { st->bootCount = 30; }

float noilev_process(noilev_state* st, float x) {
    st->smoothed = (1.0f - st->alpha) * st->smoothed + st->alpha * x;
    // Steady means within 7 percent of x from the reference: against 0.010, 0.0105 passes, while
    // 0.011 fails and becomes the new reference.
    if (st->tolerance * x > std::fabs(x - st->reference)) {
        if (st->stableCount < st->counterLimit) {
            ++st->stableCount;
        }
    } else {
        st->reference = x;
        st->stableCount = 0;
    }
    // Near-silence or an estimate below the floor rearms the boot phase, which forces the fast
    // rates.
    if (x < 1e-35f || st->noiseLevel < st->floor) {
        st->bootCount = st->counterLimit;
    }
    bool below = st->smoothed < st->noiseLevel;
    // A falling level is followed fast at once, except for type 1, which must first be steady for
    // counterLimit blocks.
    bool fast = st->stableCount >= st->counterLimit || (below && st->type != 1);
    if (st->bootCount > 0) {
        --st->bootCount;
        fast = true;
    }
    st->stationary = fast ? 1 : 0;
    float c = below ? (fast ? st->fastDown : st->slowDown) : (fast ? st->fastUp : st->slowUp);
    st->noiseLevel += c * (st->smoothed - st->noiseLevel);
    return st->noiseLevel;
}

}  // namespace kz30
