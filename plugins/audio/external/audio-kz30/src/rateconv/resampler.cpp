/*
 * Converts a block by placing the saved history in front of it and computing each output as a
 * 64-tap dot product, with a table giving the filter row and the window start. The pattern of rows
 * and starts repeats after 147 samples at one rate and 160 at the other, so a block is three
 * identical passes over the tables. The state carries only the history and the rates between
 * calls; resampler_process picks the direction from those rates.
 */
#include "plugins/audio/external/audio-kz30/src/rateconv/resampler.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_tables.h"

namespace {

// One block as three sub-blocks of subIn inputs and subOut outputs each.
template <int subIn, int subOut>
void resampleBlock(float* history, const float* in, float* out, const float (*rows)[64], const int* start) {
  // 441 or 480 inputs, which leaves no fractional position to carry into the next block.
  constexpr int blockIn = 3 * subIn;
  float work[RESAMPLER_HISTORY + blockIn];
  std::memcpy(work, history, sizeof(float) * RESAMPLER_HISTORY);
  std::memcpy(work + RESAMPLER_HISTORY, in, sizeof(float) * blockIn);
  for (int s = 0; s < 3; ++s) {
    const float* base = work + subIn * s;
    for (int k = 0; k < subOut; ++k) {
      // The window must end inside work, so in the last sub-block start[k] may be at most subIn +
      // 6: 153 for 147 inputs, 166 for 160.
      const float* x = base + start[k];
      const float* r = rows[k];
      // Four partial sums, added pairwise at the end; another grouping would change the rounding
      // of the results.
      float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
      for (int t = 0; t < 64; t += 4) {
        a0 += x[t] * r[t];
        a1 += x[t + 1] * r[t + 1];
        a2 += x[t + 2] * r[t + 2];
        a3 += x[t + 3] * r[t + 3];
      }
      out[subOut * s + k] = (a0 + a1) + (a2 + a3);
    }
  }
  // A block is longer than the history, so these 70 samples all come from the new input.
  std::memcpy(history, work + blockIn, sizeof(float) * RESAMPLER_HISTORY);
}

bool supported(int rateIn, int rateOut) {
  return (rateIn == 44100 && rateOut == 48000) || (rateIn == 48000 && rateOut == 44100);
}

}  // namespace

resampler_state* resampler_create(short channels, int rateIn, int rateOut) {
  // The state has a single history slot, so another count could not be stored.
  if (channels != 1) {
    rateconv_print(RATECONV_ERR, "Invalid number of channels %d\n", channels);
    return nullptr;
  }
  if (!supported(rateIn, rateOut)) {
    rateconv_print(RATECONV_ERR, "Only supporting resampling to/from 44100/48000\n");
    return nullptr;
  }
  auto* state = static_cast<resampler_state*>(rateconv_aligned_alloc(sizeof(resampler_state)));
  float* history = static_cast<float*>(rateconv_aligned_alloc(sizeof(float) * RESAMPLER_HISTORY));
  // Either allocation may have failed alone, so both pointers are freed; freeing null does
  // nothing. The history arrives zeroed, so a new state starts from silence without
  // resampler_init.
  if (!state || !history) {
    rateconv_aligned_free(state);
    rateconv_aligned_free(history);
    rateconv_print(RATECONV_ERR, "Could not allocate resample struct\n");
    return nullptr;
  }
  state->channels = channels;
  state->history[0] = history;
  state->rateIn = rateIn;
  state->rateOut = rateOut;
  return state;
}

void resampler_destroy(resampler_state* state) {
  if (!state) return;
  // The history is a separate allocation reached through the state, so it has to go first.
  rateconv_aligned_free(state->history[0]);
  rateconv_aligned_free(state);
}

void resampler_init(resampler_state* state) {
  for (int c = 0; c < state->channels; ++c) std::memset(state->history[c], 0, sizeof(float) * RESAMPLER_HISTORY);
}

int resampler_process(resampler_state* state, float** in, float** out, short channels) {
  if (channels != state->channels) {
    rateconv_print(RATECONV_ERR, "Invalid number of channels %d\n", channels);
    return 0;
  }
  if (state->rateIn == 44100 && state->rateOut == 48000) {
    resampler_mono_44100_to_48000(state, in[0], out[0]);
  } else if (state->rateIn == 48000 && state->rateOut == 44100) {
    resampler_mono_48000_to_44100(state, in[0], out[0]);
  } else {
    rateconv_print(RATECONV_ERR, "Conversion not supported: %d Hz --> %d Hz\n", state->rateIn, state->rateOut);
    return 0;
  }
  return 1;
}

// Called directly, this kernel does not look at the state's rates; the caller must match the
// direction and supply 441 inputs and room for 480 outputs.
void resampler_mono_44100_to_48000(resampler_state* state, const float* in, float* out) {
  resampleBlock<147, 160>(state->history[0], in, out, resampler_44100_to_48000_rows, resampler_44100_to_48000_start);
}

void resampler_mono_48000_to_44100(resampler_state* state, const float* in, float* out) {
  resampleBlock<160, 147>(state->history[0], in, out, resampler_48000_to_44100_rows, resampler_48000_to_44100_start);
}
