/*
 * Ducks the output for a few 480-sample blocks once a marker turns up in a block of 32-bit words.
 * keyclickremoval_verifyEvent decodes the marker and arms `active`;
 * keyclickremoval_limiter_process then pulls loud samples down towards the level learnt while
 * idle, and disarms itself after limitcountmax blocks. keyclickremoval_init has to run before
 * either: the gain recovers by multiplication, so a gain of zero could never grow again.
 */
#include "plugins/audio/external/audio-kz30/src/keyclick/keyclickremoval.h"

#include <cmath>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {
constexpr int kWords = 480;
constexpr uint32_t kMarker = 0xACDC;
}  // namespace

KeyclickRemoval* keyclickremoval_create() {
    auto* kc = static_cast<KeyclickRemoval*>(plainCalloc(sizeof(KeyclickRemoval)));
    if (kc == nullptr) {
        printErr("keyclickremoval_create: Could not allocate pKeyclickRemoval \n");
    }
    return kc;
}

void keyclickremoval_destroy(KeyclickRemoval* kc) { plainFree(kc); }

void keyclickremoval_init(KeyclickRemoval* kc) {
    kc->code = 0;
    kc->eventIndex = 0;
    kc->eventState = 0;
    kc->keyclickremovalOn = 1;
    kc->active = 0;
    kc->count = 0;
    kc->limitcountmax = 5;
    kc->gain = 1.0f;
    kc->gi = 1.05f;
    kc->gd = 0.95f;
    kc->lev = 0.01f;
    kc->levSmoothing = 0.9995f;
}

void keyclickremoval_limiter_process(KeyclickRemoval* kc, float* block) {
    float g = kc->gain;
    if (kc->active && kc->keyclickremovalOn) {
        for (int n = 0; n < kWords; ++n) {
            float y = block[n] * g;
            block[n] = y;
            // The gain is corrected after each sample and so acts from the next one on. With lev
            // 0.1 and a steady input of 0.5 it takes 32 steps of 0.95 until the gain is about
            // 0.194 and the output, 0.097, falls below lev. lev is not updated in this branch, so
            // a click cannot raise its own threshold.
            g = std::fabs(y) > kc->lev ? g * kc->gd : g * kc->gi;
            g = g < 1.0f ? g : 1.0f;
        }
        // count rises before the test, so even a limit of 0 or 1 gives one limited block.
        if (++kc->count >= kc->limitcountmax) {
            kc->active = 0;
            kc->code = 0;
            kc->count = 0;
        }
    } else {
        for (int n = 0; n < kWords; ++n) {
            float y = block[n] * g;
            block[n] = y;
            // Averages the output over roughly 2000 samples, 1 / (1 - 0.9995); the result is the
            // threshold for the next limiting run.
            kc->lev = kc->levSmoothing * kc->lev + (1.0f - kc->levSmoothing) * std::fabs(y);
            g = g * kc->gi;
            g = g < 1.0f ? g : 1.0f;
        }
    }
    kc->gain = g;
}

void keyclickremoval_verifyEvent(KeyclickRemoval* kc, const uint32_t* words, unsigned index) {
    if (!kc->keyclickremovalOn || index >= kWords || (words[index] >> 16) != kMarker) {
        return;
    }
    if (index + 1 >= kWords) {
        kc->code = 48;
    } else {
        int found = 0, position = 0;
        // Walks 48 bits from the low end: 32 from the next word, then the low 16 of the marker
        // word. Positions count from the top, so a lone bit 4 in the next word (j = 2) gives 47 -
        // 4 = 43. Several set bits give 48, as does a marker in the last word, which has no
        // successor to read.
        for (int j = 0; j < 24; ++j) {
            uint32_t pair = j < 16 ? (words[index + 1] >> (2 * j)) & 3u
                                   : (words[index] >> (2 * (j - 16))) & 3u;
            if (pair & 1u) {
                ++found;
                position = 47 - 2 * j;
            }
            if (pair & 2u) {
                ++found;
                position = 46 - 2 * j;
            }
        }
        kc->code = found == 0 ? 0 : found > 1 ? 48 : position;
    }
    kc->eventIndex = static_cast<int>(index);
    if (kc->eventState == 0) {
        if (kc->code == 0) {
            kc->count = 0;
        } else {
            kc->eventState = 1;
            kc->active = 1;
            kc->count = 0;
        }
    } else if (kc->eventState == 1) {
        // In state 1 each accepted marker restarts the run, even one with code 0, which also
        // returns the state to 0.
        if (kc->code == 0) {
            kc->eventState = 0;
        }
        kc->active = 1;
        kc->count = 0;
    }
}

uint8_t keyclickremoval_getState(const KeyclickRemoval* kc) { return kc->active; }

void keyclickremoval_setKeyclickprocess(KeyclickRemoval* kc, unsigned on) {
    kc->keyclickremovalOn = static_cast<uint8_t>(on & 0xFF);
    printOut("pKeyclickRemoval->keyclickremovalOn is set %s \n\n", onOff(kc->keyclickremovalOn));
}

void keyclickremoval_setmaxlimitcount(KeyclickRemoval* kc, int count) {
    kc->limitcountmax = count;
    printOut("pKeyclickRemoval->limitcountmax is set to %d \n\n", count);
}

void keyclickremoval_setgi(KeyclickRemoval* kc, float gi) {
    kc->gi = gi;
    printOut("pKeyclickRemoval->gi is set to %f \n\n", gi);
}

void keyclickremoval_setgd(KeyclickRemoval* kc, float gd) {
    kc->gd = gd;
    printOut("pKeyclickRemoval->gd is set to %f \n\n", gd);
}

void keyclickremoval_status(const KeyclickRemoval* kc) {
    printOut("\rStatus: Keyclick");
    printOut("\r\n   keyremovalOn      -  %s", onOff(kc->keyclickremovalOn));
    printOut("\r\n   limitcountmax     -  %d", kc->limitcountmax);
    printOut("\r\n   limit gi          -  %f", kc->gi);
    printOut("\r\n   limit gd          -  %f", kc->gd);
    printOut("\r\n   limit lev         -  %f", kc->lev);
    printOut("\r\n");
}

}  // namespace kz30
