/*
 * Owns, for each loudspeaker channel, a sub-band analysis, an exception record and a band history,
 * and runs the analysis on each block. The order is create, init, then lsprocess_load and
 * lsprocess_process per block. Load only stores pointers into the caller's samples, which must
 * stay valid and writable until process is done. Process fills the spectra but does not feed the
 * exception records or the band histories.
 */
#include "plugins/audio/external/audio-kz30/src/lsprocess/lsprocess.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

Ls* lsprocess_create(int micChannels, int channels) {
    // The per-channel arrays in Ls have kLsMaxChannels entries, so a larger count would write past
    // them.
    if (channels < 1 || channels > kLsMaxChannels) {
        printErr("lsprocess_create: %d loudspeaker channels refused\n", channels);
        return nullptr;
    }
    auto* ls = static_cast<Ls*>(alignedCalloc(sizeof(Ls)));
    if (ls == nullptr) {
        printErr("lsprocess_create: Could not allocate pLs\n");
        return nullptr;
    }
    ls->channels = channels;
    for (int c = 0; c < channels; ++c) {
        ls->record[c] = lsexchndl_create();
        if (ls->record[c] == nullptr) {
            printErr("lsprocess_create: Could not allocate pLs\n");
            // Cleans up a half-built object. This relies on alignedCalloc returning zeroed memory,
            // so that slots not yet filled are null.
            lsprocess_destroy(ls, micChannels);
            return nullptr;
        }
        ls->analysis[c] = analyse_create(1);
        if (ls->analysis[c] == nullptr) {
            lsprocess_destroy(ls, micChannels);
            return nullptr;
        }
        ls->delayLine[c] = alignedNew<float>(kBandBufferFloats);
        if (ls->delayLine[c] == nullptr) {
            printErr("lsprocess_create: Could not allocate delaylines in iram\n");
            lsprocess_destroy(ls, micChannels);
            return nullptr;
        }
    }
    return ls;
}

void lsprocess_init(Ls* ls, int micChannels) {
    ls->loudsGain = 1.0f;
    ls->lsGainAdjust = 1;
    for (int c = 0; c < ls->channels; ++c) {
        lsexchndl_init(ls->record[c]);
        analyse_init(ls->analysis[c], micChannels);
        ls->block[c] = nullptr;
        std::memset(ls->delayLine[c], 0, sizeof(float) * kBandBufferFloats);
    }
    ls->debug = 0;
    ls->debug12 = Debug12Accumulator{};
}

void lsprocess_destroy(Ls* ls, int micChannels) {
    if (ls == nullptr) {
        return;
    }
    // Goes through all slots rather than ls->channels, so unused ones reach the release calls as
    // null; those calls have to accept that.
    for (int c = 0; c < kLsMaxChannels; ++c) {
        lsexchndl_destroy(ls->record[c]);
        analyse_destroy(ls->analysis[c], micChannels);
        alignedFree(ls->delayLine[c]);
    }
    alignedFree(ls);
}

void lsprocess_load(Ls* ls, float* samples) {
    for (int c = 0; c < ls->channels; ++c) {
        // The channels lie one after the other: with two, block[1] starts at sample 480 and
        // `samples` must hold 960.
        ls->block[c] = samples + 480 * c;
        analyse_loadInbuf(ls->analysis[c]);
    }
}

void lsprocess_process(Ls* ls, const float* afir) {
    for (int c = 0; c < ls->channels; ++c) {
        analyse_state* current = analyse_loadAnalyse(ls->analysis[c]);
        ls->loadedAnalysis[c] = current;
        // Printed before the analysis because analyse_process changes the block in place.
        if (ls->debug == 12) {
            ec_debug12print(&ls->debug12, ls->block[c], ls->loudsGain);
        }
        analyse_process(current, ls->block[c], afir);
        if (ls->lsGainAdjust) {
            analyse_gainAdjust(current, ls->loudsGain);
        } else {
            // With the adjustment off, a gain set earlier is dropped, not kept: after switching it
            // on again the gain stays 1.0 until lsprocess_setloudsGain is called.
            ls->loudsGain = 1.0f;
        }
        analyse_flushAnalyse(ls->analysis[c], current);
    }
}

void lsprocess_setloudsGain(Ls* ls, float gain) { ls->loudsGain = gain; }

void lsprocess_setlsGainAdjust(Ls* ls, unsigned on) {
    ls->lsGainAdjust = static_cast<uint8_t>(on & 0xFF);
    printOut("lsGainAdjust is set %s\n\n", onOff(ls->lsGainAdjust));
}

void lsprocess_setDebug(Ls* ls, int level) {
    ls->debug = level;
    printOut("pLs->debug is set to %d \n", level);
}

void lsprocess_status(const Ls* ls) {
    printOut("\rStatus: Ec");
    printOut("\r\n   lsGainAdjust     - %s", onOff(ls->lsGainAdjust));
    printOut("\r\n   debug            - %d", ls->debug);
    printOut("\r\n");
}

}  // namespace kz30
