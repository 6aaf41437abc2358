// What the concealer's files share: messages, allocation and the scratch layout.
#pragma once

#include <cstddef>

#include "plugins/packetloss/concealer/packetloss.h"

// Formats a message and hands it to the context's hook (or the process-wide one when the
// context has none or is null).
void packetloss_print(const packetloss_state* state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Zeroed, 64-byte aligned memory or null, honouring the test budget; free with
// packetloss_aligned_free. packetloss_calloc is the plain allocator of the context record.
void* packetloss_aligned_alloc(std::size_t bytes);
void packetloss_aligned_free(void* p);
void* packetloss_calloc(std::size_t bytes);

// The context's scratch, taken once at creation: the analysis window (decimator prefix of at
// most 179 samples and 30 ms at 48 kHz), the autocorrelation, and the synthesis buffers S of
// the concealment and T of the fade-in (each 64-byte aligned).
constexpr int PACKETLOSS_ANALYSIS_LEN = 1632;
constexpr int PACKETLOSS_ACF_LEN = 960;
constexpr int PACKETLOSS_SYNTH_LEN = 1920;
constexpr int PACKETLOSS_SCRATCH_LEN = PACKETLOSS_ANALYSIS_LEN + PACKETLOSS_ACF_LEN + 2 * PACKETLOSS_SYNTH_LEN;
inline float* packetloss_analysis(const packetloss_state* s) { return s->scratch; }
inline float* packetloss_acf(const packetloss_state* s) { return s->scratch + PACKETLOSS_ANALYSIS_LEN; }
inline float* packetloss_synth(const packetloss_state* s) { return packetloss_acf(s) + PACKETLOSS_ACF_LEN; }
inline float* packetloss_fade_synth(const packetloss_state* s) { return packetloss_synth(s) + PACKETLOSS_SYNTH_LEN; }

// The newest history slot of a channel.
inline float* packetloss_newest(const packetloss_state* s, int channel) {
  return s->history[channel][(s->historyIdx[channel] + 2) % 3];
}
