// The echo canceller core: owns the microphone analysis and synthesis, echo compensator,
// exception handler, noise reduction, dereverberation, shell, delay estimator and key-click
// remover, and runs them in a fixed order once per 480-sample block. The loudspeaker side
// (Ls) belongs to the caller and is passed in.
//
// Single-threaded per instance; nothing allocates after ec_create. Every create returns null
// on failure after releasing what it had made; nothing ends the process.
#pragma once

#include <cstdint>

#include "plugins/audio/external/audio-kz30/src/dereverb/dereverb.h"
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/analyse.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/synth.h"

namespace kz30 {

struct Micexchndl;
struct Noired;
struct Shell;
struct DelayEstimation;
struct KeyclickRemoval;
struct Ls;

struct Ec {
    analyse_state* current;
    analyse_state* analyse;
    echocomp_state* echocomp;
    Micexchndl* micexchndl;
    Noired* noisereduction;
    Dereverb* dereverb;
    synth_state* synth;
    Shell* shell;
    DelayEstimation* delayEstimation;
    const float* afir;
    float* gain;               // 320 gains, one per bin 1..320
    float hpState[2];
    uint8_t noisereductionOn;  // the `noisereduction` switch
    int debug;
    KeyclickRemoval* keyclick;
    uint8_t keyprocessOn;
    uint8_t noiredHpFilt;
    int channels;              // loudspeaker channels
    // Work areas of one block (kept here so nothing is allocated per block).
    alignas(64) float micBlock[480];
    alignas(64) float echo[768];       // echo estimate, full-spectrum layout (bin 0 stays 0)
    alignas(64) float comfort[640];
    alignas(64) float spectrum[768];
    alignas(64) float dereverbGains[320];
};

Ec* ec_create(int micChannels, int lsChannels);
void ec_init(Ec* ec, int micChannels, Ls* ls);
void ec_destroy(Ec* ec, int micChannels);
void ec_load(Ec* ec);
void ec_process(Ec* ec, Ls* ls, const float* micBlock, float* outBlock, uint8_t lsActive);
float ec_getAerl(Ec* ec, const Ls* ls, float x);
void ec_setWindowsDelay(Ec* ec, float ms);
void ec_setDelayEstimationOnOff(Ec* ec, int on);
void ec_updateAfirIndex(Ec* ec, int index);
int ec_getAfirIndex(const Ec* ec);
void ec_keyclickEvent(Ec* ec, const uint32_t* words, unsigned index);
void ec_status(const Ec* ec);
void ec_printNumChannels(const Ec* ec);

void ec_setNoisereduction(Ec* ec, int on);
void ec_setNoiseredHpFilt(Ec* ec, int on);
void ec_setKeyclickprocess(Ec* ec, unsigned on);
void ec_setDebug(Ec* ec, Ls* ls, int level);
void ec_setCalcNewDelta(Ec* ec, int on);
void ec_setMinDelta(Ec* ec, float v);
void ec_setMaxDelta(Ec* ec, float v);
void ec_setFilter(Ec* ec, int mode);
void ec_setFilterZero(Ec* ec, int which);
void ec_setStereoDelta(Ec* ec, float v);
void ec_setNlp(Ec* ec, unsigned on);
void ec_setDereverb(Ec* ec, unsigned on);
void ec_setComNoise(Ec* ec, unsigned on);
void ec_setComNoiseAmp(Ec* ec, float v);
void ec_setSubbandNoiseRed(Ec* ec, unsigned on);
void ec_setNlpSub(Ec* ec, unsigned on);
void ec_setNlpHi(Ec* ec, unsigned on);
void ec_setNlpfullg(Ec* ec, unsigned on);
void ec_setNlpfullgHi(Ec* ec, unsigned on);
void ec_setNlpExtragain(Ec* ec, unsigned on);
void ec_setNlpSubusedEndHi(Ec* ec, float v);
void ec_setNlpTransition(Ec* ec, float v);
void ec_setKeyclickmaxlimitcount(Ec* ec, int v);
void ec_setKeyclickgi(Ec* ec, float v);
void ec_setKeyclickgd(Ec* ec, float v);
void ec_setShellOn(Ec* ec, unsigned on);
void ec_setShellLsLevAdjust(Ec* ec, float v);
void ec_setShellnoisgnAdjust(Ec* ec, float v);
void ec_setShellnlpgAdjust(Ec* ec, float v);
void ec_setShellvarIncspeed(Ec* ec, float v);
void ec_setShellvarDecspeed(Ec* ec, float v);
void ec_setMicexchndl(Ec* ec, int on);
// Re-initialises every analysis and the synthesis, then selects prototype pair `filt`.
void ec_setFbPrototypefilt(Ec* ec, Ls* ls, int filt, int micChannels);

}  // namespace kz30
