/*
 * Runs the per-frame echo estimate for one or two loudspeaker channels, with the set-up, delay
 * moves, settings and debug printing around it. Each frame goes group by group through step sizes,
 * loudspeaker history, filtering, smoothed error levels and a decision code; the code corrects the
 * estimates before the adaptive filter learns from them, and both estimates are blended into the
 * output. All of this works on one echocomp_state, whose errors, levels, weights and decay profile
 * carry over to the next frame. echocomp_create does not fill in the band layout or the history
 * pointers, so echocomp_init has to run before the first frame.
 */
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"
#include "plugins/audio/external/audio-kz30/src/delayest/delayEstimation.h"
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp_kernels.h"

namespace kz30 {

namespace {

// The sizes add up to 320, so the eight groups cover every band: the first starts at band 0, the
// second at 27, the third at 55, and the last spans 261 to 319.
const int kMonoGroups[8] = {27, 28, 31, 34, 39, 45, 57, 59};

const char* filterName(int mode) {
    switch (mode) {
        case 1:
            return "fixed";
        case 2:
            return "adapt";
        default:
            return "default";
    }
}

void freeState(echocomp_state* st) {
    if (st->decay_attack != nullptr) {
        for (int c = 0; c < 2; ++c) {
            alignedFree(st->decay_attack->decay_attack_gain[c]);
            alignedFree(st->decay_attack->filter_power[c]);
        }
        alignedFree(st->decay_attack);
    }
    for (int c = 0; c < 2; ++c) {
        alignedFree(st->adapt[c]);
        alignedFree(st->fixed[c]);
    }
    alignedFree(st);
}

}  // namespace

// starts needs one entry more than there are groups, 9 for one channel and 16 for two, because
// group g ends just before starts[g + 1].
int echocomp_groups(int channels, int* starts) {
    const int* sizes = channels == 2 ? subband_groups : kMonoGroups;
    int count = channels == 2 ? kEcGroupsMax : 8;
    starts[0] = 0;
    for (int g = 0; g < count; ++g) {
        starts[g + 1] = starts[g] + sizes[g];
    }
    return count;
}

echocomp_state* echocomp_create(int channels) {
    if (channels != 1 && channels != 2) {
        printErr("echocomp_create: %d loudspeaker channels refused\n", channels);
        return nullptr;
    }
    auto* st = static_cast<echocomp_state*>(alignedCalloc(sizeof(echocomp_state)));
    if (st == nullptr) {
        printErr("echocomp_create: Could not allocate echocomp struct in iram\n");
        return nullptr;
    }
    st->channels = channels;
    st->decay_attack = static_cast<DecayAttack*>(alignedCalloc(sizeof(DecayAttack)));
    if (st->decay_attack == nullptr) {
        printErr("echocomp_create: Could not allocate decay_attack struct in iram\n");
        freeState(st);
        return nullptr;
    }
    // Both channel slots are allocated even for one channel, since echocomp_decayInit fills the
    // gains and clears the powers of both. The adapt and fixed buffers below exist only for
    // channels in use.
    for (int c = 0; c < 2; ++c) {
        st->decay_attack->decay_attack_gain[c] = alignedNew<float>(kEcBands);
        st->decay_attack->filter_power[c] = alignedNew<float>(kFilterPowerTaps);
        if (st->decay_attack->decay_attack_gain[c] == nullptr || st->decay_attack->filter_power[c] == nullptr) {
            printErr("echocomp_create: Could not allocate decay_attack_gain and filter_power in iram\n");
            freeState(st);
            return nullptr;
        }
    }
    for (int c = 0; c < channels; ++c) {
        st->adapt[c] = alignedNew<float>(kEcBufferFloats);
        if (st->adapt[c] == nullptr) {
            printErr("echocomp_create: Could not allocate echocomp adapt buffer\n");
            freeState(st);
            return nullptr;
        }
        st->fixed[c] = alignedNew<float>(kEcBufferFloats);
        if (st->fixed[c] == nullptr) {
            printErr("echocomp_create: Could not allocate echocomp fixed buffer\n");
            freeState(st);
            return nullptr;
        }
    }
    return st;
}

void echocomp_destroy(echocomp_state* st) {
    if (st != nullptr) {
        freeState(st);
    }
}

// lsDelayLines must hold one pointer per channel in use; the buffers stay the caller's and must
// outlive their use here. The order matters: the offsets are built from filtlen, and
// echocomp_decayInit at the end derives its gains from filtlen too.
void echocomp_init(echocomp_state* st, float** lsDelayLines) {
    for (int c = 0; c < 2; ++c) {
        st->lsDelayLine[c] = c < st->channels ? lsDelayLines[c] : nullptr;
    }
    std::memcpy(st->filtlen, filtlen48, sizeof st->filtlen);
    st->bandOffset[0] = 0;
    // Each band takes two floats per tap plus one spare complex entry, so a band of 20 taps moves
    // the next offset on by 42. The spare entry holds the input one frame older than the last tap,
    // which the order-2 projection needs.
    for (int k = 0; k < kEcBands; ++k) {
        st->bandOffset[k + 1] = st->bandOffset[k] + 2 * st->filtlen[k] + 2;
    }
    for (int k = 0; k < kEcBands; ++k) {
        st->delta[k] = 1e-5f;
        st->R11[k] = 1e-5f;
        st->R22[k] = 0.0f;
        st->lastErrRe[k] = st->lastErrIm[k] = 0.0f;
    }
    std::memset(st->R12, 0, sizeof st->R12);
    std::memset(st->filtCorr, 0, sizeof st->filtCorr);
    std::memset(st->beta, 0, sizeof st->beta);
    std::memset(st->zeta, 0, sizeof st->zeta);
    for (int c = 0; c < st->channels; ++c) {
        std::memset(st->adapt[c], 0, sizeof(float) * kEcBufferFloats);
        std::memset(st->fixed[c], 0, sizeof(float) * kEcBufferFloats);
    }
    for (int g = 0; g < kEcGroupsMax; ++g) {
        st->weight[g] = st->micLevel[g] = st->fixedErrLevel[g] = st->adaptErrLevel[g] = 0.0f;
        st->best[g] = 0;
    }
    st->peakTap = st->peakTapPower = st->aerlInverse = 0.0f;
    st->groupOffset = 0;
    st->calcNewDelta = 1;
    st->minDelta = 1e-5f;
    st->maxDelta = 5e-4f;
    st->filter = 0;
    st->debug = 0;
    st->nlmsDelta = 1e-4f;
    std::memset(&st->dbg, 0, sizeof st->dbg);
    st->dbg.aerlMin = 1.0f;
    echocomp_decayInit(st);
}

void echocomp_shift(float* history, const float* frame, const echocomp_state* st, int s, int e) {
    for (int k = s; k < e; ++k) {
        float* h = history + st->bandOffset[k] - st->groupOffset;
        int len = st->filtlen[k];
        // Moving L entries up by one fills all L + 1 and drops the oldest; the ranges overlap,
        // hence memmove. Band k reads bin k + 1, so band 0 takes frame[2] and frame[3], and bin 0
        // is never used.
        std::memmove(h + 2, h, sizeof(float) * 2 * len);
        h[0] = frame[2 * (k + 1)];
        h[1] = frame[2 * (k + 1) + 1];
    }
}

void echocomp_subtract(float* out, const float* a, const float* b, int s, int e) {
    for (int i = 2 * s; i < 2 * e; ++i) {
        out[i] = a[i] - b[i];
    }
}

// Adds up |re| + |im| over the group and moves the smoothed level one sixteenth of the way to that
// sum: a level of 0 and a sum of 16 give 1. The return value is the unsmoothed sum.
float echocomp_eval(float* level, const float* bands, int s, int e) {
    float sum = 0.0f;
    for (int i = 2 * s; i < 2 * e; ++i) {
        sum += std::fabs(bands[i]);
    }
    *level += (sum - *level) * 0.0625f;
    return sum;
}

// A weight of 1 gives a alone and 0 gives b alone. Both process functions pass the fixed estimate
// as a, so a rising group weight favours the fixed filter.
void echocomp_weight(float* out, const float* a, const float* b, float w, int s, int e) {
    for (int i = 2 * s; i < 2 * e; ++i) {
        out[i] = w * a[i] + (1.0f - w) * b[i];
    }
}

namespace {

// The decay step runs once per frame, on the group holding decayBand (the first group at the
// closing step).
bool decayStepDue(const echocomp_state* st, int g, int s, int e) {
    int d = st->decay_attack->decayBand;
    return d < 0 ? g == 0 : (d >= s && d < e);
}

}  // namespace

// The result in out is the blended echo estimate, not the microphone signal with the echo removed.
// With lsActive at 0 the history stays as it is, but the filters still run on it.
int echocomp_process(echocomp_state* st, const float* ls, float* out, const float* mic, float excgain,
                     uint8_t lsActive) {
    int starts[kEcGroupsMax + 1];
    int groups = echocomp_groups(1, starts);
    st->peakTapPower = 0.0f;
    st->groupOffset = 0;
    bool decayDone = false;
    bool raised = false;
    for (int g = 0; g < groups; ++g) {
        int s = starts[g], e = starts[g + 1];
        st->groupOffset = st->bandOffset[s];
        float* history = st->lsDelayLine[0] + st->groupOffset;
        float* adapt = st->adapt[0] + st->groupOffset;
        float* fixed = st->fixed[0] + st->groupOffset;
        // Comes before the step sizes so that they use the updated decay. A block can reach back
        // into a group already handled: the one closing at band 31 covers 24 to 31, and bands 24
        // to 26 of the first group pick up the new values in the next frame.
        if (!decayDone && decayStepDue(st, g, s, e)) {
            echocomp_find_decay(st, st->fixed);
            decayDone = true;
        }
        for (int k = s; k < e; ++k) {
            echocomp_stepSizes(st, 0, k, st->mu2[0] + st->bandOffset[k]);
        }
        if (st->calcNewDelta) {
            echocomp_calcNewDelta(st, excgain, s, e);
        }
        if (lsActive) {
            echocomp_shift(history, ls, st, s, e);
        }
        // The order is fixed: the correction needs this frame's R12 and last frame's beta, and the
        // filter pass adds the correction to the adaptive output.
        apa_calcR11_and_R12(st, history, s, e);
        apa_calcFiltCorr(st, s, e);
        float v = apa_filter_APA2(st, history, adapt, fixed, st->ya, st->yf, s, e);
        echocomp_subtract(st->ef, mic, st->yf, s, e);
        echocomp_subtract(st->ea, mic, st->ya, s, e);
        echocomp_eval(&st->fixedErrLevel[g], st->ef, s, e);
        echocomp_eval(&st->adaptErrLevel[g], st->ea, s, e);
        echocomp_eval(&st->micLevel[g], mic, s, e);
        int8_t code = apa_findbest_APA(st, history, adapt, fixed, g, s, e);
        st->best[g] = code;
        // The decision has just changed the filters, so estimates and errors are brought into
        // line. A cleared adaptive filter predicts nothing and leaves the microphone signal as its
        // error; for -1 and 1 the losing filter takes over the winner's values. This must precede
        // apa_adapt_APA, which learns from ea and ef.
        for (int i = 2 * s; i < 2 * e; ++i) {
            switch (code) {
                case -3:
                    st->ya[i] = 0.0f;
                    st->ea[i] = mic[i];
                    break;
                case -1:
                    st->ya[i] = st->yf[i];
                    st->ea[i] = st->ef[i];
                    break;
                case 1:
                    st->yf[i] = st->ya[i];
                    st->ef[i] = st->ea[i];
                    break;
                default:
                    break;
            }
        }
        apa_adapt_APA(st, history, adapt, st->ea, st->ef, s, e);
        float w = st->weight[g];
        // A forced mode overwrites the stored weight too, so after a return to the default mode
        // the blend starts from that end and moves away in steps of 1/8.
        if (st->filter == 1) {
            w = st->weight[g] = 1.0f;
        } else if (st->filter == 2) {
            w = st->weight[g] = 0.0f;
        }
        echocomp_weight(out, st->yf, st->ya, w, s, e);
        // Only groups whose adaptive filter was just stored count towards the peak, and peakTap
        // keeps its last value through frames without one.
        if (code == 1 && v > st->peakTapPower) {
            st->peakTapPower = v;
            raised = true;
        }
    }
    if (raised) {
        st->peakTap = std::sqrt(st->peakTapPower);
    }
    return 0;
}

// Same sequence as for one channel, but over 15 groups, with step sizes and history for both
// channels and one pair of errors for their joint estimate. A state created for one channel has no
// second filter buffers, so the call returns at once and leaves out untouched.
int echocomp_processStereo(echocomp_state* st, const float* ls0, const float* ls1, float* out, const float* mic,
                           float excgain, uint8_t lsActive) {
    if (st->channels != 2) {
        return 0;
    }
    int starts[kEcGroupsMax + 1];
    int groups = echocomp_groups(2, starts);
    st->peakTapPower = 0.0f;
    bool decayDone = false;
    bool raised = false;
    const float* frames[2] = {ls0, ls1};
    for (int g = 0; g < groups; ++g) {
        int s = starts[g], e = starts[g + 1];
        st->groupOffset = 0;  // the stereo helpers index whole buffers
        if (!decayDone && decayStepDue(st, g, s, e)) {
            echocomp_find_decay(st, st->fixed);
            decayDone = true;
        }
        for (int c = 0; c < 2; ++c) {
            for (int k = s; k < e; ++k) {
                echocomp_stepSizes(st, c, k, st->mu2[c] + st->bandOffset[k]);
            }
        }
        if (st->calcNewDelta) {
            echocomp_calcNewDelta(st, excgain, s, e);
        }
        if (lsActive) {
            for (int c = 0; c < 2; ++c) {
                echocomp_shift(st->lsDelayLine[c], frames[c], st, s, e);
            }
        }
        float v = nlms_filterStereo(st, st->lsDelayLine, st->adapt, st->fixed, st->ya, st->yf, s, e);
        echocomp_subtract(st->ef, mic, st->yf, s, e);
        echocomp_subtract(st->ea, mic, st->ya, s, e);
        echocomp_eval(&st->fixedErrLevel[g], st->ef, s, e);
        echocomp_eval(&st->adaptErrLevel[g], st->ea, s, e);
        echocomp_eval(&st->micLevel[g], mic, s, e);
        int code = nlms_findBest(st, st->adapt, st->fixed, g, s, e);
        st->best[g] = static_cast<int8_t>(code);
        for (int i = 2 * s; i < 2 * e; ++i) {
            if (code == -3) {
                st->ya[i] = 0.0f;
                st->ea[i] = mic[i];
            } else if (code == -1) {
                st->ya[i] = st->yf[i];
                st->ea[i] = st->ef[i];
            } else if (code == 1) {
                st->yf[i] = st->ya[i];
                st->ef[i] = st->ea[i];
            }
        }
        nlms_adaptStereo(st, st->lsDelayLine, st->adapt, st->ea, s, e);
        echocomp_weight(out, st->yf, st->ya, st->weight[g], s, e);
        if (code == 1 && v > st->peakTapPower) {
            st->peakTapPower = v;
            raised = true;
        }
        if (st->debug == 11 && g < 8) {
            int mark = code == -3 ? 4 : code == -1 ? 2 : code == 1 ? 1 : 0;
            st->dbg.marks[g] |= mark;
        }
    }
    if (raised) {
        st->peakTap = std::sqrt(st->peakTapPower);
    }
    if (st->debug == 11 && ++st->dbg.markFrames == 20) {
        for (int g = 0; g < 8; ++g) {
            // The lowest decision code seen in the 20 frames wins, and the tens digit shows the
            // group. If group 3 was both reset and stored, its marks are 5, which prints as 34.
            int m = st->dbg.marks[g];
            int lowest = (m & 4) ? 4 : (m & 2) ? 2 : (m & 1) ? 1 : 0;
            printOut("%3d, ", lowest + 10 * g);
            st->dbg.marks[g] = 0;
        }
        printOut("  \r\n");
        st->dbg.markFrames = 0;
    }
    if (st->debug == 41 || st->debug == 42) {
        const float* levels = st->debug == 41 ? st->fixedErrLevel : st->adaptErrLevel;
        for (int g = 0; g < 8; ++g) {
            st->dbg.levelSums[g] += levels[g];
        }
        if (++st->dbg.levelFrames == 20) {
            const float* s = st->dbg.levelSums;
            printOut("  %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e\n", s[0] * 0.05f, s[1] * 0.05f,
                     s[2] * 0.05f, s[3] * 0.05f, s[4] * 0.05f, s[5] * 0.05f, s[6] * 0.05f, s[7] * 0.05f);
            std::memset(st->dbg.levelSums, 0, sizeof st->dbg.levelSums);
            st->dbg.levelFrames = 0;
        }
    }
    return 0;
}

// Carries the taps of channel 0 over a delay change of c frames, so that they stay lined up with
// the history. A positive c brings in newer frames and moves the taps to later positions; a
// negative c does the opposite. With 20 taps and c = 3, tap 0 lands at 3 and taps 17 to 19 drop
// out; with c = -3, tap 3 lands at 0 and the last three become zero.
int echocomp_moveFilters(echocomp_state* st, const DelayEstimation* de, int c) {
    if (c == 0) {
        return 0;
    }
    float* history = st->lsDelayLine[0];
    float* adapt = st->adapt[0];
    float* fixed = st->fixed[0];
    int savedOffset = st->groupOffset;
    // echocomp_shift gets the whole buffer here, so the offset has to be 0 during these calls.
    st->groupOffset = 0;
    if (c > 0) {
        for (int i = 0; i < c; ++i) {
            delayEstimation_returnIntermediateLsBuf(de, st->shiftFrame, c, i);
            echocomp_shift(history, st->shiftFrame, st, 0, kEcBands);
        }
    }
    int m = c < 0 ? -c : c;
    for (int k = 0; k < kEcBands; ++k) {
        int len = st->filtlen[k];
        float* h = history + st->bandOffset[k];
        float* a = adapt + st->bandOffset[k];
        float* f = fixed + st->bandOffset[k];
        // No tap survives a move at least as long as the filter. Skipping the rest also keeps len
        // - m positive in the sizes below.
        if (m >= len) {
            std::memset(a, 0, sizeof(float) * 2 * len);
            std::memset(f, 0, sizeof(float) * 2 * len);
            std::memset(h, 0, sizeof(float) * 2 * len);
            continue;
        }
        if (c > 0) {
            std::memmove(a + 2 * c, a, sizeof(float) * 2 * (len - c));
            std::memmove(f + 2 * c, f, sizeof(float) * 2 * (len - c));
            std::memset(a, 0, sizeof(float) * 2 * c);
            std::memset(f, 0, sizeof(float) * 2 * c);
        } else {
            std::memmove(a, a + 2 * m, sizeof(float) * 2 * (len - m));
            std::memmove(f, f + 2 * m, sizeof(float) * 2 * (len - m));
            std::memset(a + 2 * (len - m), 0, sizeof(float) * 2 * m);
            std::memset(f + 2 * (len - m), 0, sizeof(float) * 2 * m);
            // The newest m entries are too recent for the longer delay and fall away; the gap this
            // leaves at the old end is refilled from the delay estimator.
            std::memmove(h, h + 2 * m, sizeof(float) * 2 * (len - m));
            for (int j = 0; j < m; ++j) {
                // Entry len - m + j holds the frame that far back under the new, longer delay.
                delayEstimation_returnHistoryLsSample(de, h + 2 * (len - m + j), len, c, k + 1, j);
            }
        }
    }
    st->groupOffset = savedOffset;
    return 0;
}

// Tracks the strongest stored tap relative to x * gain, capped at 100, and rises four times as
// fast as it falls. From 0, a target of 100 gives 8 after one call; a target of 0 then brings 8
// down to 7.84.
float echocomp_getAerl(echocomp_state* st, float x, float gain) {
    if (gain < 1e-7f) {
        gain = 1.0f;
    }
    float ratio = st->peakTap / (x * gain);
    float target = ratio > 100.0f ? 100.0f : ratio;
    float d = target - st->aerlInverse;
    st->aerlInverse += d > 0.0f ? 0.08f * d : 0.02f * d;
    if (st->debug == 10) {
        EchocompDebug& dbg = st->dbg;
        dbg.aerlSum += st->aerlInverse;
        dbg.aerlMin = st->aerlInverse < dbg.aerlMin ? st->aerlInverse : dbg.aerlMin;
        dbg.aerlMax = st->aerlInverse > dbg.aerlMax ? st->aerlInverse : dbg.aerlMax;
        if (++dbg.aerlCount == 20) {
            printOut("%11.5e, %11.5e, %11.5e %11.5e\n", dbg.aerlSum * 0.05f, dbg.aerlMin, dbg.aerlMax, gain);
            dbg.aerlSum = 0.0f;
            dbg.aerlMax = 0.0f;
            dbg.aerlMin = 1.0f;
            dbg.aerlCount = 0;
        }
    }
    return st->aerlInverse;
}

// Hands out the live array of 320 decay values, not a copy: echocomp_find_decay keeps rewriting
// it, and the pointer is valid only as long as the state.
float* echocomp_loadDecay(echocomp_state* st) { return st->decay_attack->decay; }

void echocomp_setCalcNewDelta(echocomp_state* st, int on) {
    if (on != 0 && on != 1) {
        return;
    }
    st->calcNewDelta = static_cast<int8_t>(on);
    printOut("calcNewDelta is set %s \n\n", onOff(on));
}

// Takes effect when delta is next recomputed, so it changes nothing while calcNewDelta is 0. This
// limit is applied after maxDelta and wins if the two cross.
void echocomp_setMinDelta(echocomp_state* st, float v) {
    st->minDelta = v;
    printOut("Echocomp->minDelta is set to %4.2ef \n\n", v);
}

void echocomp_setMaxDelta(echocomp_state* st, float v) {
    st->maxDelta = v;
    printOut("Echocomp->maxDelta is set to %4.2ef \n\n", v);
}

void echocomp_setStereoDelta(echocomp_state* st, float v) {
    st->nlmsDelta = v;
    printOut("Echocomp->nlmsDelta is set to %4.2ef \n\n", v);
}

void echocomp_setFilter(echocomp_state* st, int mode) {
    if (mode < 0 || mode > 2) {
        printOut("value is not a valid option \n");
        mode = 0;
    }
    st->filter = mode;
    printOut("Echocomp->filter is set to %d: %s \n\n", mode, filterName(mode));
}

void echocomp_setZero(echocomp_state* st, int which) {
    if (which < 0 || which > 2) {
        printOut("No filter represented by this value \n\n");
        return;
    }
    if (st->channels != 1 && st->channels != 2) {
        printOut("Invalid number of channels: %d\n", st->channels);
        return;
    }
    if (st->channels == 2 && which == 0) {
        printOut("Error: Cannot clear both fixed and adapt at the same time in stereo\n\n");
        return;
    }
    bool clearFixed = which == 0 || which == 1;
    bool clearAdapt = which == 0 || which == 2;
    if (clearFixed) {
        for (int c = 0; c < st->channels; ++c) {
            std::memset(st->fixed[c], 0, sizeof(float) * kEcBufferFloats);
        }
        printOut("Fixed filter set to zero \n\n");
    }
    if (clearAdapt) {
        for (int c = 0; c < st->channels; ++c) {
            std::memset(st->adapt[c], 0, sizeof(float) * kEcBufferFloats);
        }
        // Part of the adaptive filter is still waiting in beta and would come back with the next
        // update if it were kept.
        std::memset(st->beta, 0, sizeof st->beta);
        for (int g = 0; g < 8; ++g) {
            // A zero filter leaves the microphone signal as its error, so its level is set to
            // match and the next decision does not start from the old filter's level.
            st->adaptErrLevel[g] = st->micLevel[g];
            st->best[g] = -3;
        }
        printOut("Adapt filter set to zero \n\n");
    }
}

// Level 10 turns on the report in echocomp_getAerl, 11 the stereo decision marks, and 41 and 42
// the stereo level averages.
void echocomp_setDebug(echocomp_state* st, int level) {
    st->debug = level;
    printOut("Echocomp->debug is set to %d \n\n", level);
}

void echocomp_status(const echocomp_state* st) {
    printOut("\rStatus: Echocomp");
    printOut("\r\n   calcnewdelta   - %s", onOff(st->calcNewDelta));
    printOut("\r\n   minDelta       - %4.2ef", st->minDelta);
    printOut("\r\n   maxDelta       - %4.2ef", st->maxDelta);
    printOut("\r\n   nlmsDelta      - %4.2ef", st->nlmsDelta);
    printOut("\r\n   filter         - %s", filterName(st->filter));
    printOut("\r\n   debug          - %d", st->debug);
    printOut("\r\n");
}

}  // namespace kz30
