// Automatic gain control: turns the mean absolute level of each processed microphone block
// into a linear gain that brings speech towards a fixed target without amplifying noise or
// silence; and the noise-level estimator kept with it.
#pragma once

#include <cstdint>

namespace kz30 {

struct noilev_state {
    float smoothed;          // L
    float noiseLevel;
    float reference;         // R
    int16_t stableCount;
    int16_t bootCount;
    float alpha;             // 0.5
    float tolerance;         // 0.07
    int16_t counterLimit;    // M
    float fastDown, fastUp;
    float slowDown, slowUp;
    float one;
    float floor;             // 3.1e-05
    int stationary;
    int type;
};

struct AgcDebugSums {
    float gain, fast, speech, floor, gainA, gainB, factor;
    int count;
};

struct agc_state {
    int on;
    float fastLevel;      // A
    float speechLevel;    // W
    float noiseFloor;     // F
    float lastGain;
    int participants;
    int hold;             // D
    float stepTable[9];
    uint8_t debug;
    // Network-stream mode state (type 2), unused by the chain.
    float netGain, netTarget;
    int netActive, netCount, netHold, netFlags;
    float netStep, netLevel;
    int netIndex;
    float netSpeech;
    int netMisc;
    noilev_state* noise;
    AgcDebugSums debugSums;
};

agc_state* agc_create();
void agc_destroy(agc_state* st);
void agc_reset(agc_state* st);
// One block: level points to one value (two when channels is 2, averaged); *gain is the
// incoming output gain and is multiplied by the AGC gain. type 1 = microphone stream.
void agc_process(agc_state* st, int channels, const float* level, float* gain, unsigned stream, int type, int print);
void agc_set_on_off(agc_state* st, unsigned on);
int agc_get_state(const agc_state* st);
void agc_set_numParticipants(agc_state* st, int n);
int agc_get_numParticipants(const agc_state* st);
void agc_set_debug(agc_state* st, unsigned on);
// Mean absolute value; 0 for n <= 0.
float findAbsLevel(const float* samples, int n);

noilev_state* noilev_create();
void noilev_destroy(noilev_state* st);
void noilev_reset(noilev_state* st, int type);
void noilev_setBootcnt(noilev_state* st);
float noilev_process(noilev_state* st, float x);

}  // namespace kz30
