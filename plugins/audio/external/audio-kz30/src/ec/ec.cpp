/*
 * Runs one microphone block through the whole echo canceller: analysis, delay estimate, echo
 * estimate, exception handling, noise reduction, then synthesis back to samples. Ec owns the state
 * of each stage, while the loudspeaker state comes in from the caller. The calls go create, init,
 * load, then process for each block. Within a block, stages hand over results through the shared
 * work arrays and through loaded states that are flushed when the stage is done. The setters pass
 * tuning values on to the stage that uses them.
 */
#include "plugins/audio/external/audio-kz30/src/ec/ec.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/adjust/adjust.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"
#include "plugins/audio/external/audio-kz30/src/deesser/deesser.h"
#include "plugins/audio/external/audio-kz30/src/delayest/delayEstimation.h"
#include "plugins/audio/external/audio-kz30/src/fft/fft.h"
#include "plugins/audio/external/audio-kz30/src/keyclick/keyclickremoval.h"
#include "plugins/audio/external/audio-kz30/src/lsexchndl/lsexchndl.h"
#include "plugins/audio/external/audio-kz30/src/lsprocess/lsprocess.h"
#include "plugins/audio/external/audio-kz30/src/micexchndl/micexchndl.h"
#include "plugins/audio/external/audio-kz30/src/noisered/noisereduction.h"
#include "plugins/audio/external/audio-kz30/src/shell/shell.h"

namespace kz30 {

namespace {
constexpr int kOutBins = 320;
}

// Builds the stages as a chain in which each one is attempted only if the one before it exists.
// After a failure the later pointers all become null, so the single test of the last one,
// keyclick, catches a failure anywhere. The channel count is limited to 1 or 2 because ec_process
// has just a mono and a stereo path.
Ec* ec_create(int micChannels, int lsChannels) {
    if (lsChannels != 1 && lsChannels != 2) {
        printErr("ec_create: %d loudspeaker channels refused\n", lsChannels);
        return nullptr;
    }
    auto* ec = static_cast<Ec*>(alignedCalloc(sizeof(Ec)));
    if (ec == nullptr) {
        printErr("ec_create: Could not allocate Ec struct\n");
        return nullptr;
    }
    ec->analyse = analyse_create(micChannels);
    ec->echocomp = ec->analyse ? echocomp_create(lsChannels) : nullptr;
    ec->noisereduction = ec->echocomp ? noisereduction_create() : nullptr;
    ec->dereverb = ec->noisereduction ? dereverb_create() : nullptr;
    ec->micexchndl = ec->dereverb ? micexchndl_create() : nullptr;
    ec->synth = ec->micexchndl ? synth_create() : nullptr;
    ec->shell = ec->synth ? shell_create() : nullptr;
    ec->gain = ec->shell ? alignedNew<float>(kOutBins) : nullptr;
    // Testing the shell first keeps this message for a failure of the gain array itself, not of an
    // earlier stage.
    if (ec->shell != nullptr && ec->gain == nullptr) {
        printErr("ec_create: Could not allocate gain array\n");
    }
    ec->delayEstimation = ec->gain ? delayEstimation_create() : nullptr;
    ec->keyclick = ec->delayEstimation ? keyclickremoval_create() : nullptr;
    if (ec->keyclick == nullptr) {
        ec_destroy(ec, micChannels);
        return nullptr;
    }
    ec->channels = lsChannels;
    return ec;
}

// Needs a finished ec_create, which sets the channel count used here, and an Ls whose delayLine is
// ready for the echo compensator. Settings made earlier can be lost: the delay estimator, for one,
// drops the engine's delay and switches delaying back on.
void ec_init(Ec* ec, int micChannels, Ls* ls) {
    analyse_init(ec->analyse, micChannels);
    echocomp_init(ec->echocomp, ls->delayLine);
    noisereduction_init(ec->noisereduction, micChannels);
    dereverb_init(ec->dereverb);
    micexchndl_init(ec->micexchndl, ec->channels);
    synth_init(ec->synth);
    shell_init(ec->shell, ec->channels);
    delayEstimation_init(ec->delayEstimation);
    fft_init();
    ec->hpState[0] = ec->hpState[1] = 0.0f;
    for (int i = 0; i < kOutBins; ++i) {
        ec->gain[i] = 1.0f;
        ec->dereverbGains[i] = 1.0f;
    }
    ec->debug = 0;
    ec->noisereductionOn = 1;
    // Stays null until ec_load fetches it, so ec_load must run before the first ec_process.
    ec->afir = nullptr;
    ec->current = ec->analyse;
    ec->keyprocessOn = 0;
    ec->noiredHpFilt = 1;
    keyclickremoval_init(ec->keyclick);
}

void ec_destroy(Ec* ec, int micChannels) {
    if (ec == nullptr) {
        return;
    }
    analyse_destroy(ec->analyse, micChannels);
    echocomp_destroy(ec->echocomp);
    noisereduction_destroy(ec->noisereduction);
    dereverb_destroy(ec->dereverb);
    micexchndl_destroy(ec->micexchndl);
    synth_destroy(ec->synth);
    shell_destroy(ec->shell);
    delayEstimation_destroy(ec->delayEstimation);
    alignedFree(ec->gain);
    keyclickremoval_destroy(ec->keyclick);
    // The struct goes last because the member pointers are read from it until here.
    alignedFree(ec);
}

// Fetches the pointer that ec_process hands to both the microphone and the loudspeaker analysis;
// ec_process does not renew it.
void ec_load(Ec* ec) {
    analyse_loadInbuf(ec->analyse);
    ec->afir = analyse_loadAfir(ec->analyse);
}

// Turns 480 microphone samples into output samples. The order matters: the delay estimate may
// replace the loudspeaker reference before the compensator reads it, the exception handler needs
// the new echo estimate, and noise reduction needs the handler's new gain. With lsActive 0 the
// loudspeaker analysis and its exception records are not updated, but the remaining stages still
// run.
void ec_process(Ec* ec, Ls* ls, const float* micIn, float* out, uint8_t lsActive) {
    const float lsGain = ls->loudsGain;
    float* mic = ec->micBlock;
    // The high-pass belongs to noise reduction, so switching noise reduction off bypasses it too.
    // hpState carries the filter memory from block to block.
    if (ec->noisereductionOn && ec->noiredHpFilt) {
        noiredHPfilt(ec->hpState, micIn, mic);
    } else {
        std::memcpy(mic, micIn, sizeof ec->micBlock);
    }
    shell_input(ec->shell, mic);

    ec->current = analyse_loadAnalyse(ec->analyse);
    analyse_process(ec->current, mic, ec->afir);
    analyse_flushAnalyse(ec->analyse, ec->current);
    float* X = ec->analyse->fftout;
    // Works in place on X, so every later stage sees the reduced spectrum. The switch is
    // process-wide and therefore applies to all instances.
    if (deesser_getDeEsser()->on) {
        deesser_process(X);
    }
    if (lsActive) {
        lsprocess_process(ls, ec->afir);
    }
    float* l0 = lsprocess_spectrum(ls, 0);
    // May overwrite l0 with an older spectrum. The return value d says how many blocks the
    // reference moved, and the filters have to move by the same amount before the compensator
    // runs, or their taps would no longer line up with it.
    int d = delayEstimation_estimateDelay(ec->delayEstimation, X, l0);
    echocomp_moveFilters(ec->echocomp, ec->delayEstimation, d);

    // The exception handler has not run for this block yet, so this is the gain left by the
    // previous one; it is read again below for noise reduction.
    float excgain = micexchndl_getExcgain(ec->micexchndl);
    float* echo = ec->echo;  // bin 0 stays 0; the compensator writes bins 1..320
    if (ec->channels == 1) {
        // Adding 2 skips the real and imaginary parts of bin 0, so the compensator's first entry
        // is bin 1.
        echocomp_process(ec->echocomp, l0, echo + 2, X + 2, excgain, lsActive);
    } else {
        echocomp_processStereo(ec->echocomp, l0, lsprocess_spectrum(ls, 1), echo + 2, X + 2, excgain, lsActive);
    }

    // In mono the second entry stays null. The array has room for kLsMaxChannels records, so
    // ls->channels must not exceed that.
    Lsexchndl* records[kLsMaxChannels] = {nullptr, nullptr};
    for (int c = 0; c < ls->channels; ++c) {
        records[c] = ls->loadedRecord[c] = lsexchndl_load(ls->record[c]);
    }
    Micexchndl* mx = micexchndl_load(ec->micexchndl);
    Noired* nr = noisereduction_loadNoired(ec->noisereduction);
    float* gain = noisereduction_loadGain(ec->gain);
    Shell* shell = shell_load(ec->shell);
    synth_state* synth = synth_loadSynth(ec->synth);
    synth_loadfftst(synth);
    synth_loadSfir(synth);

    if (lsActive) {
        for (int c = 0; c < ls->channels; ++c) {
            lsexchndl_process(records[c], lsprocess_spectrum(ls, c), lsGain);
        }
    }
    micexchndl_process(records, mx, X, echo);
    micexchndl_flush(mx);
    // Flushed under the same condition as the processing above, so a record that was not updated
    // is not flushed either.
    if (lsActive) {
        for (int c = 0; c < ls->channels; ++c) {
            lsexchndl_flush(records[c]);
        }
    }

    // Now the gain of this block, since micexchndl_process has run.
    excgain = micexchndl_getExcgain(mx);
    noisereduction_process(X, excgain, nr, ec->dereverb, echo, gain, ec->comfort, 2.0f, ec->noisereductionOn != 0,
                           ec->dereverbGains);
    // Has to come between noisereduction_process and the flush, because it works from the loaded
    // noise reduction state.
    float gsh = shell_process(shell, nr, ls);
    noisereduction_flushNoired(nr);

    float* Y = ec->spectrum;
    Y[0] = Y[1] = 0.0f;
    // Subtracts the echo, applies the gain, adds comfort noise and takes out the shell's share of
    // the raw microphone. With X = 1, echo 0.4, g = 0.5, comfort 0.01 and gsh = 0.1 the result is
    // 0.3 + 0.01 - 0.1 = 0.21. X and echo start at bin 0 but gain and comfort at bin 1, hence k -
    // 1.
    for (int k = 1; k <= kOutBins; ++k) {
        float g = gain[k - 1];
        Y[2 * k] = (X[2 * k] - echo[2 * k]) * g + ec->comfort[2 * (k - 1)] - gsh * X[2 * k];
        Y[2 * k + 1] = (X[2 * k + 1] - echo[2 * k + 1]) * g + ec->comfort[2 * (k - 1) + 1] - gsh * X[2 * k + 1];
    }
    // Clears bins 321 to 383, which is 768 - 642 = 126 floats, so nothing from above 20 kHz or
    // from an earlier block reaches the synthesis.
    std::memset(Y + 2 * (kOutBins + 1), 0, sizeof(float) * (768 - 2 * (kOutBins + 1)));

    synth_process(synth, Y, out);
    synth_flushSynth(synth);
    // Works on the synthesised samples, so it must follow synth_process. The key-click limiter
    // comes after it and therefore acts on the complete output.
    shell_output(shell, out);
    shell_flush(shell);
    if (ec->keyprocessOn) {
        keyclickremoval_limiter_process(ec->keyclick, out);
    }
}

float ec_getAerl(Ec* ec, const Ls* ls, float x) { return echocomp_getAerl(ec->echocomp, x, ls->loudsGain); }

void ec_setWindowsDelay(Ec* ec, float ms) { delayEstimation_setWindowsDelay(ec->delayEstimation, ms); }
void ec_setDelayEstimationOnOff(Ec* ec, int on) { delayEstimation_setDelayingOn(ec->delayEstimation, on); }
void ec_updateAfirIndex(Ec* ec, int index) {
    // Only ring positions are meaningful; anything else would index outside the ring.
    if (index >= 0 && index < 4608) {
        analyse_updateInbufStart(ec->analyse, index);
    }
}
int ec_getAfirIndex(const Ec* ec) { return analyse_getInbufStart(ec->analyse); }
void ec_keyclickEvent(Ec* ec, const uint32_t* words, unsigned index) {
    keyclickremoval_verifyEvent(ec->keyclick, words, index);
}

void ec_status(const Ec* ec) {
    printOut("\rStatus: Ec");
    printOut("\r\n   noiseredHpFilt   - %s", onOff(ec->noiredHpFilt));
    printOut("\r\n   channels         - %d", ec->channels);
    printOut("\r\n   debug            - %d", ec->debug);
    printOut("\r\n");
    micexchndl_statusMicexchndl(ec->micexchndl);
    noisereduction_status(ec->noisereduction);
    echocomp_status(ec->echocomp);
    synth_status(ec->synth);
    analyse_status(ec->analyse);
    keyclickremoval_status(ec->keyclick);
    shell_status(ec->shell);
}

void ec_printNumChannels(const Ec* ec) { printOut("ec_channels = %d\n", ec->channels); }

// Keeps the low byte: 2 counts as on, but 256 becomes 0 and switches it off.
void ec_setNoisereduction(Ec* ec, int on) { ec->noisereductionOn = static_cast<uint8_t>(on & 0xFF); }
void ec_setNoiseredHpFilt(Ec* ec, int on) { ec->noiredHpFilt = static_cast<uint8_t>(on & 0xFF); }
// The flag kept here decides whether ec_process runs the limiter; the remover is given the switch
// as well.
void ec_setKeyclickprocess(Ec* ec, unsigned on) {
    ec->keyprocessOn = static_cast<uint8_t>(on & 0xFF);
    printOut("pEc->keyprocessOn is set %s \n", onOff(ec->keyprocessOn));
    keyclickremoval_setKeyclickprocess(ec->keyclick, on);
}
// Reaches noise reduction, dereverberation, echo compensator and shell. The delay estimator is not
// included; its level is set through delayEstimation_setDebug.
void ec_setDebug(Ec* ec, Ls*, int level) {
    ec->debug = level;
    printOut("pEc->debug is set to %d \n", level);
    noisereduction_setDebug(ec->noisereduction, level);
    dereverb_setDebug(ec->dereverb, level);
    echocomp_setDebug(ec->echocomp, level);
    shell_setDebug(ec->shell, level);
}
void ec_setCalcNewDelta(Ec* ec, int on) { echocomp_setCalcNewDelta(ec->echocomp, on); }
void ec_setMinDelta(Ec* ec, float v) { echocomp_setMinDelta(ec->echocomp, v); }
void ec_setMaxDelta(Ec* ec, float v) { echocomp_setMaxDelta(ec->echocomp, v); }
void ec_setFilter(Ec* ec, int mode) { echocomp_setFilter(ec->echocomp, mode); }
void ec_setFilterZero(Ec* ec, int which) { echocomp_setZero(ec->echocomp, which); }
void ec_setStereoDelta(Ec* ec, float v) { echocomp_setStereoDelta(ec->echocomp, v); }
void ec_setNlp(Ec* ec, unsigned on) { noisereduction_setNlp(ec->noisereduction, on); }
// The switch sits in the noise reduction, which is handed the dereverberation state and its gains
// on each block.
void ec_setDereverb(Ec* ec, unsigned on) { noisereduction_setDereverb(ec->noisereduction, on); }
void ec_setComNoise(Ec* ec, unsigned on) { noisereduction_setComNoise(ec->noisereduction, on); }
void ec_setComNoiseAmp(Ec* ec, float v) { noisereduction_setComNoiseAmp(ec->noisereduction, v); }
void ec_setSubbandNoiseRed(Ec* ec, unsigned on) { noisereduction_setNoiseRed(ec->noisereduction, on); }
void ec_setNlpSub(Ec* ec, unsigned on) { noisereduction_setNlpSub(ec->noisereduction, on); }
void ec_setNlpHi(Ec* ec, unsigned on) { noisereduction_setNlpHi(ec->noisereduction, on); }
void ec_setNlpfullg(Ec* ec, unsigned on) { noisereduction_setNlpfullg(ec->noisereduction, on); }
void ec_setNlpfullgHi(Ec* ec, unsigned on) { noisereduction_setNlpfullgHi(ec->noisereduction, on); }
void ec_setNlpExtragain(Ec* ec, unsigned on) { noisereduction_setNlpExtragain(ec->noisereduction, on); }
// The cast drops the fraction, so 40.9 becomes 40; ec_setNlpTransition does the same.
void ec_setNlpSubusedEndHi(Ec* ec, float v) {
    noisereduction_setNlpSubusedEndHi(ec->noisereduction, static_cast<int>(v));
}
void ec_setNlpTransition(Ec* ec, float v) { noisereduction_setNlpTransition(ec->noisereduction, static_cast<int>(v)); }
void ec_setKeyclickmaxlimitcount(Ec* ec, int v) { keyclickremoval_setmaxlimitcount(ec->keyclick, v); }
void ec_setKeyclickgi(Ec* ec, float v) { keyclickremoval_setgi(ec->keyclick, v); }
void ec_setKeyclickgd(Ec* ec, float v) { keyclickremoval_setgd(ec->keyclick, v); }
void ec_setShellOn(Ec* ec, unsigned on) { shell_setShellOn(ec->shell, on); }
void ec_setShellLsLevAdjust(Ec* ec, float v) { shell_setlslevAdjust(ec->shell, v); }
void ec_setShellnoisgnAdjust(Ec* ec, float v) { shell_setnoisegnAdjust(ec->shell, v); }
void ec_setShellnlpgAdjust(Ec* ec, float v) { shell_setnlpgAdjust(ec->shell, v); }
void ec_setShellvarIncspeed(Ec* ec, float v) { shell_setvarIncSpeed(ec->shell, v); }
void ec_setShellvarDecspeed(Ec* ec, float v) { shell_setvarDecSpeed(ec->shell, v); }
void ec_setMicexchndl(Ec* ec, int on) { micexchndl_set(ec->micexchndl, static_cast<unsigned>(on)); }

// An invalid index is refused before anything is reset, so the running filter bank is left as it
// was. The microphone analysis, each loudspeaker analysis and the synthesis all receive the same
// index, since analysis and synthesis have to match for the signal to be rebuilt. The echo
// compensator and noise reduction are not re-initialised here and keep what they have learned.
void ec_setFbPrototypefilt(Ec* ec, Ls* ls, int filt, int micChannels) {
    if (filt != 0 && filt != 1) {
        printErr("analyse_setFbPrototypefilt: prototype filter index %d is invalid\n", filt);
        return;
    }
    analyse_init(ec->analyse, micChannels);
    for (int c = 0; c < ls->channels; ++c) {
        analyse_init(ls->analysis[c], micChannels);
    }
    synth_init(ec->synth);
    analyse_setFbPrototypefilt(ec->analyse, filt);
    for (int c = 0; c < ls->channels; ++c) {
        analyse_setFbPrototypefilt(ls->analysis[c], filt);
    }
    synth_setFbPrototypefilt(ec->synth, filt);
}

}  // namespace kz30
