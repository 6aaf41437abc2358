/*
 * Down-samples a stream frame by frame with FIR filters. decimator_process joins the saved history
 * and the new frame in a work buffer, runs the kernel of the current mode over it, and saves the
 * tail as the next history. decimator_init sets mode, taps and frame length together;
 * decimator_changemode, decimator_findmode and decimator_changebuflen alter them later without
 * clearing the history. The kernels are stateless and rely on the caller to supply enough leading
 * samples.
 */
#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_tables.h"

const float DECIM_DECFACTOR[DECIM_NUM_MODES] = {1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f};
const int DECIM_FILTERDECFACTOR[DECIM_NUM_MODES] = {1, 2, 3, 2, 1, 1};

namespace {

bool validMode(int mode) { return mode >= 0 && mode < DECIM_NUM_MODES; }

// One output of a symmetric filter of 2 * half taps whose first half is h: the mirrored input
// pairs are added before they are multiplied.
template <int half>
inline float symmetricSum(const float* x, const float* h) {
  // Two running sums take alternate taps. For half 45 the loop covers taps 0 to 43 and the line
  // after it adds tap 44, whose partners are x[44] and x[45]; an even half needs no such step.
  float a0 = 0.0f, a1 = 0.0f;
  for (int k = 0; k < half - 1; k += 2) {
    a0 += h[k] * (x[k] + x[2 * half - 1 - k]);
    a1 += h[k + 1] * (x[k + 1] + x[2 * half - 2 - k]);
  }
  if (half & 1) a0 += h[half - 1] * (x[half - 1] + x[half]);
  return a0 + a1;
}

template <int factor, int half>
void symmetricDecimate(const float* in, float* out, int count, const float* h) {
  // The division drops a remainder, and the next frame starts again at offset 0, so the frame
  // length must be a multiple of factor to keep the output evenly spaced.
  const int outputs = count / factor;
  for (int j = 0; j < outputs; ++j) out[j] = symmetricSum<half>(in + factor * j, h);
}

}  // namespace

decimator_state* decimator_create() {
  auto* state = static_cast<decimator_state*>(rateconv_aligned_alloc(sizeof(decimator_state)));
  if (!state) rateconv_print(RATECONV_ERR, "decimator_create: Could not allocate memory\n");
  return state;
}

int decimator_destroy(decimator_state* state) {
  rateconv_aligned_free(state);
  return 1;
}

bool decimator_init(decimator_state* state, int mode, int frame_length) {
  if (!validMode(mode) || frame_length < 0) {
    rateconv_print(RATECONV_ERR, "decimator_init: mode %d or frame_length %d refused\n", mode, frame_length);
    return false;
  }
  // The fields are set before the size check, so a refusal there leaves the new mode and length in
  // place; decimator_process tests the sum again for that reason.
  state->mode = mode;
  state->max_taps = DECIM_MAX_TAPS;
  state->taps = DECIM_MAX_TAPS / DECIM_FILTERDECFACTOR[mode];
  state->frame_length = frame_length;
  if (state->taps + frame_length > DECIM_MAX_TAPS_PLUS_FRAME) {
    rateconv_print(RATECONV_ERR, "decimator_init: frame_length out of range %d\n", frame_length);
    return false;
  }
  decimator_flush(state);
  return true;
}

int decimator_history_length(const decimator_state* state) {
  // The 3/2 kernel reads 45 samples from 3q + 1 for the last pair q = N/3 - 1: N + 43.
  return state->mode == 1 ? state->taps / 2 - 2 : state->taps - 1;
}

int decimator_process(decimator_state* state, const float* in, float* out) {
  const int n = state->frame_length;
  if (state->mode == 0) {
    // Copy mode bypasses the history, and memmove permits overlapping buffers.
    if (in != out) std::memmove(out, in, sizeof(float) * size_t(n));
    return 1;
  }
  if (n < 0 || state->taps + n > DECIM_MAX_TAPS_PLUS_FRAME) {
    // A refused decimator_init leaves the frame length set; it must not overrun the work buffer.
    rateconv_print(RATECONV_ERR, "decimator_process: frame_length out of range %d\n", n);
    return 0;
  }
  const int h = decimator_history_length(state);
  // History is at most taps - 1 samples, so the limit of 4021 on taps plus frame fits in 4020
  // floats. Filtering from this copy is what lets in and out be the same buffer.
  float work[DECIM_MAX_TAPS_PLUS_FRAME - 1];
  std::memcpy(work, state->buf, sizeof(float) * size_t(h));
  std::memcpy(work + h, in, sizeof(float) * size_t(n));
  switch (state->mode) {
    case 1: decimator_filt3_2(work, out, n); break;
    case 2: decimator_filt2(work, out, n); break;
    case 3: decimator_filt3(work, out, n); break;
    case 4: decimator_filt4(work, out, n); break;
    default: decimator_filt6(work, out, n); break;
  }
  // Keeps the last h samples even when the frame is shorter than the history: with h 59 and n 20,
  // entries 20 to 78 are saved, 39 of them old.
  std::memcpy(state->buf, work + n, sizeof(float) * size_t(h));
  return 1;
}

int decimator_changemode(decimator_state* state, int mode) {
  if (!validMode(mode)) {
    rateconv_print(RATECONV_ERR, "decimator_changemode: mode %d refused\n", mode);
    return 0;
  }
  state->mode = mode;
  // Rounds up, giving 180, 90 or 60 taps for divisors 1, 2 and 3. The frame length is not checked
  // against the new taps here; decimator_process refuses a pair that no longer fits.
  state->taps = (state->max_taps - 1) / DECIM_FILTERDECFACTOR[mode] + 1;
  return 1;
}

bool decimator_findmode(decimator_state* state, float rateIn, float rateOut) {
  // Written as a negation so that a NaN rate is refused along with zero and negative ones.
  if (!(rateOut > 0.0f)) return false;
  const float ratio = rateIn / rateOut;
  if (ratio < 0.999f) return false;
  for (int mode = 0; mode < DECIM_NUM_MODES; ++mode) {
    // 48000 to 32000 gives 1.5 and picks mode 1; 44100 to 16000 gives 2.756, which matches
    // nothing.
    const float d = ratio - DECIM_DECFACTOR[mode];
    if (d < 0.005f && d > -0.005f) return decimator_changemode(state, mode) == 1;
  }
  return false;
}

bool decimator_changebuflen(decimator_state* state, int frame_length) {
  // With 90 taps the longest frame is 3931 samples.
  if (frame_length < 0 || state->taps + frame_length > DECIM_MAX_TAPS_PLUS_FRAME) {
    rateconv_print(RATECONV_ERR, "decimator_changebuflen: len out of range %d\n", frame_length);
    return false;
  }
  state->frame_length = frame_length;
  return true;
}

// Clears all 180 entries, not just those the current mode uses, so a later change to a longer
// filter also starts from zeros.
void decimator_flush(decimator_state* state) { std::memset(state->buf, 0, sizeof state->buf); }

void decimator_dumpstate(const decimator_state* state) {
  rateconv_print(RATECONV_OUT, "Decimator state ****\nframe_length: %d\ntaps: %d\nbuf %p\n", state->frame_length,
                 state->taps, static_cast<const void*>(state->buf));
  rateconv_print(RATECONV_OUT, "***********************\n");
}

// The second template argument is half the filter length, so these four kernels read 60, 90, 120
// and 180 samples per output.
void decimator_filt2(const float* in, float* out, int count) { symmetricDecimate<2, 30>(in, out, count, h2); }
void decimator_filt3(const float* in, float* out, int count) { symmetricDecimate<3, 45>(in, out, count, h3); }
void decimator_filt4(const float* in, float* out, int count) { symmetricDecimate<4, 60>(in, out, count, h4); }
void decimator_filt6(const float* in, float* out, int count) { symmetricDecimate<6, 90>(in, out, count, h6); }

void decimator_filt3_2(const float* in, float* out, int count) {
  // Two outputs per three inputs, 1.5 input samples apart: the even and the odd taps of the
  // prototype at twice the input rate, which are the same 45 values in opposite orders.
  const float* c = decim_h_3_by_2;
  const int pairs = count / 3;
  for (int q = 0; q < pairs; ++q) {
    const float* x = in + 3 * q;
    float even = 0.0f, odd = 0.0f;
    // The first pair reads in[0..44] and in[1..45], the next starts three samples later. For 480
    // new samples the last read is in[522], which is why 43 samples of history suffice.
    for (int i = 0; i < 45; ++i) {
      even += x[i] * c[44 - i];
      odd += x[1 + i] * c[i];
    }
    out[2 * q] = even;
    out[2 * q + 1] = odd;
  }
}
