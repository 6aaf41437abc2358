// Echo compensator: per band (bins 1..320 of the sub-band frame) an adaptive and a fixed
// complex FIR over the band's loudspeaker history. Bands are handled in groups; per group
// the residual levels of both filters are compared with the microphone level to reset,
// reload or store the adaptive filter, and the output blends both estimates with a weight
// that moves in steps of 1/8. One channel uses an order-2 affine projection kernel, two
// channels a normalised LMS.
//
// Band k has length L_k (filtlen48) and owns L_k + 1 complex history entries (entry 0 the
// newest) at float offset O_k of every per-band buffer; filters use entries 0..L_k-1 as taps.
// Single-threaded per state; nothing allocates after echocomp_create.
#pragma once

#include <cstdint>

namespace kz30 {

struct DelayEstimation;

constexpr int kEcBands = 320;
constexpr int kEcGroupsMax = 15;
constexpr int kEcBufferFloats = 14720;
constexpr int kEcRegionFloats = 14208;
constexpr int kAttackTaps = 10;
constexpr int kFilterPowerTaps = 35;

struct DecayAttack {
    float attackSum[2];
    float attackSumOld[2];
    float attackTaps[2][kAttackTaps];
    float attackTapsOld[2][kAttackTaps];
    int attackLen[2];
    int attackLenOld[2];
    float* decay_attack_gain[2];  // 320 per channel, owned
    float decay[kEcBands];
    float decayDefault[kEcBands];
    float* filter_power[2];       // 35 per channel, owned
    float decayS1;
    float decayS2;
    int16_t decayBand;            // -1 marks the closing step of a cycle
    int8_t decayPhase;            // 0 measuring, 1 computing
    int decayBands;               // 159
};

struct EchocompDebug {
    float aerlSum, aerlMin, aerlMax;
    int aerlCount;
    int marks[8];
    int markFrames;
    float levelSums[8];
    int levelFrames;
};

struct echocomp_state {
    float weight[kEcGroupsMax];
    float micLevel[kEcGroupsMax];
    float fixedErrLevel[kEcGroupsMax];
    float adaptErrLevel[kEcGroupsMax];
    float peakTap;
    float peakTapPower;
    float aerlInverse;
    int8_t best[kEcGroupsMax];
    int16_t filtlen[kEcBands];
    float delta[kEcBands];
    float R11[kEcBands];
    float R22[kEcBands];
    float R12[2 * kEcBands];
    float filtCorr[2 * kEcBands];
    float beta[2 * kEcBands];
    float zeta[2 * kEcBands];
    float lastErrRe[kEcBands];
    float lastErrIm[kEcBands];
    int groupOffset;
    float* adapt[2];
    float* fixed[2];
    float* lsDelayLine[2];  // not owned
    DecayAttack* decay_attack;
    int8_t calcNewDelta;
    float minDelta;
    float maxDelta;
    int filter;             // 0 default, 1 fixed, 2 adapt
    int debug;
    int channels;
    float nlmsDelta;
    // Derived layout and per-frame work areas.
    int bandOffset[kEcBands + 1];
    float mu2[2][kEcRegionFloats];   // step sizes per tap, duplicated, at band offsets
    float ya[2 * kEcBands], yf[2 * kEcBands], ea[2 * kEcBands], ef[2 * kEcBands];
    float shiftFrame[768];
    EchocompDebug dbg;
};

extern const int16_t filtlen48[kEcBands];
extern const float decay_default[kEcBands];
extern const int subband_groups[kEcGroupsMax];

echocomp_state* echocomp_create(int channels);
void echocomp_destroy(echocomp_state* st);
void echocomp_init(echocomp_state* st, float** lsDelayLines);
int echocomp_moveFilters(echocomp_state* st, const DelayEstimation* de, int c);
// ls: full loudspeaker frame (bin 0 first); out, mic: band-indexed (320 complex).
int echocomp_process(echocomp_state* st, const float* ls, float* out, const float* mic, float excgain,
                     uint8_t lsActive);
int echocomp_processStereo(echocomp_state* st, const float* ls0, const float* ls1, float* out,
                           const float* mic, float excgain, uint8_t lsActive);
float echocomp_getAerl(echocomp_state* st, float x, float gain);
float* echocomp_loadDecay(echocomp_state* st);
void echocomp_setCalcNewDelta(echocomp_state* st, int on);
void echocomp_setMinDelta(echocomp_state* st, float v);
void echocomp_setMaxDelta(echocomp_state* st, float v);
void echocomp_setStereoDelta(echocomp_state* st, float v);
void echocomp_setFilter(echocomp_state* st, int mode);
void echocomp_setZero(echocomp_state* st, int which);
void echocomp_setDebug(echocomp_state* st, int level);
void echocomp_status(const echocomp_state* st);

// Group helpers over bands s..e-1.
void echocomp_shift(float* history, const float* frame, const echocomp_state* st, int s, int e);
void echocomp_subtract(float* out, const float* a, const float* b, int s, int e);
float echocomp_eval(float* level, const float* bands, int s, int e);
void echocomp_weight(float* out, const float* a, const float* b, float w, int s, int e);

// Number of groups and the first band of each (one past the last in starts[groups]).
int echocomp_groups(int channels, int* starts);

}  // namespace kz30
