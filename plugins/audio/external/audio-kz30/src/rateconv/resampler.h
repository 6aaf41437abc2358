// Polyphase resampler between 44100 Hz and 48000 Hz (160/147), either direction, on 10 ms
// blocks of mono float audio: 441 inputs give 480 outputs, or 480 give 441. Each output is a
// 64-tap sum over the block with 70 samples of history in front; the output lags the input
// by 38 input samples.
//
// Threading: a state is used by one thread at a time; nothing allocates after creation.
// Refusals print through rateconv_print.h and return null or 0; nothing ends the process.
#pragma once

constexpr int RESAMPLER_HISTORY = 70;

struct resampler_state {
  short channels;          // always 1
  float* history[1];       // per channel: the last 70 input samples of the previous block
  int rateIn;              // 44100 or 48000
  int rateOut;             // 48000 or 44100
};

// A state for one channel between 44100 and 48000 Hz, history cleared. Null, with
// "Could not allocate resample struct\n", "Invalid number of channels %d\n" or "Only
// supporting resampling to/from 44100/48000\n", when it cannot be had.
resampler_state* resampler_create(short channels, int rateIn, int rateOut);
void resampler_destroy(resampler_state* state);
// Clears every channel's history.
void resampler_init(resampler_state* state);
// Converts one 10 ms block per channel. Returns 1, or 0 (nothing written) for a channel count
// other than the state's single channel.
int resampler_process(resampler_state* state, float** in, float** out, short channels);
// The two one-channel kernels: 441 -> 480 and 480 -> 441 samples.
void resampler_mono_44100_to_48000(resampler_state* state, const float* in, float* out);
void resampler_mono_48000_to_44100(resampler_state* state, const float* in, float* out);
