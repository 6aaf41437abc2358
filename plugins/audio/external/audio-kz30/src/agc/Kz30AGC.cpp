/*
 * Measures the mean absolute level of a block, lets agc_process turn it into one gain and applies
 * that gain to the same block, so no delay is added. The record holds the AGC state and the last
 * gain; if either allocation fails, Process does nothing.
 */
#include "plugins/audio/external/audio-kz30/src/agc/Kz30AGC.h"

#include <cmath>

#include "plugins/audio/external/audio-kz30/src/agc/agc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"

struct Kz30AGCRecord {
    kz30::agc_state* state;
    int channels;
    int type;
    int debug;
    int stream;
    float gain;
};

Kz30AGC::Kz30AGC() : record_(static_cast<Kz30AGCRecord*>(kz30::plainCalloc(sizeof(Kz30AGCRecord)))) {
    InitAGCModule();
}

Kz30AGC::~Kz30AGC() {
    DestroyAGCModule();
    // Freed last, because DestroyAGCModule still reads the state pointer through it.
    kz30::plainFree(record_);
}

bool Kz30AGC::IsReady() const { return record_ != nullptr && record_->state != nullptr; }

void Kz30AGC::InitAGCModule() {
    if (record_ == nullptr) {
        return;
    }
    record_->channels = 1;
    record_->type = 1;
    record_->debug = 0;
    record_->stream = 1;
    record_->gain = 1.0f;
    // An existing state is kept, so calling this again restarts the control without allocating.
    if (record_->state == nullptr) {
        record_->state = kz30::agc_create();
    }
    if (record_->state != nullptr) {
        kz30::agc_reset(record_->state);
    }
}

void Kz30AGC::DestroyAGCModule() {
    if (record_ != nullptr) {
        kz30::agc_destroy(record_->state);
        record_->state = nullptr;
    }
}

void Kz30AGC::Process(float* samples, int n) {
    if (!IsReady() || samples == nullptr || n <= 0) {
        return;
    }
    // One NaN or infinity makes the mean non-finite, so ordinary blocks need no separate scan.
    float level = kz30::findAbsLevel(samples, n);
    if (!std::isfinite(level)) {
        // Nothing that is not a number leaves this stage: such samples become silence.
        for (int i = 0; i < n; ++i) {
            samples[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        }
        level = kz30::findAbsLevel(samples, n);
    }
    // agc_process multiplies into this value, and leaves it at 1 when it returns early on a zero
    // or non-finite level.
    float gain = 1.0f;
    kz30::agc_process(record_->state, 1, &level, &gain, static_cast<unsigned>(record_->stream), record_->type, 0);
    record_->gain = gain;
    for (int i = 0; i < n; ++i) {
        samples[i] *= gain;
    }
}

float Kz30AGC::Gain() const { return record_ != nullptr ? record_->gain : 1.0f; }
