// Key-click remover: limits the output for a few blocks after a keystroke has been signalled
// by a marker word in a block of 32-bit words. Not enabled in the chain by default.
#pragma once

#include <cstdint>

namespace kz30 {

struct KeyclickRemoval {
    int code;                 // result of the last event check
    int eventIndex;           // index of the last marker word
    int eventState;
    uint8_t keyclickremovalOn;
    uint8_t active;           // limiting is running
    int count;                // blocks limited so far
    int limitcountmax;        // 5
    float gain;               // limiter gain, carried across blocks
    float gi;                 // 1.05 per sample up
    float gd;                 // 0.95 per sample down
    float lev;                // tracked output level
    float levSmoothing;       // 0.9995
};

KeyclickRemoval* keyclickremoval_create();
void keyclickremoval_destroy(KeyclickRemoval* kc);
void keyclickremoval_init(KeyclickRemoval* kc);
void keyclickremoval_limiter_process(KeyclickRemoval* kc, float* block);
void keyclickremoval_verifyEvent(KeyclickRemoval* kc, const uint32_t* words, unsigned index);
uint8_t keyclickremoval_getState(const KeyclickRemoval* kc);
void keyclickremoval_setKeyclickprocess(KeyclickRemoval* kc, unsigned on);
void keyclickremoval_setmaxlimitcount(KeyclickRemoval* kc, int count);
void keyclickremoval_setgi(KeyclickRemoval* kc, float gi);
void keyclickremoval_setgd(KeyclickRemoval* kc, float gd);
void keyclickremoval_status(const KeyclickRemoval* kc);

}  // namespace kz30
