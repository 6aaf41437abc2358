/*
 * Each call puts the saved tail of earlier input in front of the new frame in a stack array,
 * slides a 30-sample window over it and forms each output as a dot product with one filter branch.
 * The end of that array becomes the tail for the next call. Integer factors use branches unpacked
 * once from the tables, while the 3/2 mode indexes its table directly. A state has to pass
 * interpolator_init before process or flush accepts it. The frame length is checked there and on a
 * length change, because process does not test it again.
 */
#include "plugins/audio/external/audio-kz30/src/rateconv/interpolator.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_tables.h"

namespace {

constexpr int kTaps = 30;
// The 0 for mode 1 is not read: process deals with modes 0 and 1 before it looks up a factor.
constexpr int kFactor[INTERP_NUM_MODES] = {1, 0, 2, 3, 4, 6};  // mode 1 (3/2) has its own loop

// The branches g_p of each integer mode, unpacked once from the tables: output L*m + p is
// sum_k W[m + k] * g_p[k], the branches in time order.
struct Branches {
  float g[INTERP_NUM_MODES][6][kTaps];
  Branches() {
    for (int k = 0; k < kTaps; ++k) {
      g[2][0][k] = h_2_0[k];
      // The filter is symmetric, so its other branch is the stored one read backwards: tap 0 of
      // branch 1 is h_2_0[29].
      g[2][1][k] = h_2_0[29 - k];
      // x3: the prototype P[t] = h_3_012[min(t, 89 - t)] read as P[3k + 2 - p]. (Read as
      // P[3k + p] the three outputs of an input step would come out in reverse time order.)
      for (int p = 0; p < 3; ++p) {
        // For p = 0 and k = 20, t is 62, past the middle of the 90 taps, so entry 27 is read.
        const int t = 3 * k + 2 - p;
        g[3][p][k] = h_3_012[t < 45 ? t : 89 - t];
      }
      g[4][0][k] = h_4_01[2 * k];
      g[4][1][k] = h_4_01[2 * k + 1];
      // Branches 2 and 3 are branches 1 and 0 reversed, since 59 - 2k = 2(29 - k) + 1 and 58 - 2k
      // = 2(29 - k).
      g[4][2][k] = h_4_01[59 - 2 * k];
      g[4][3][k] = h_4_01[58 - 2 * k];
      for (int p = 0; p < 3; ++p) g[5][p][k] = h_6_012[3 * k + p];
      // Branches 3, 4 and 5 are branches 2, 1 and 0 reversed.
      g[5][3][k] = h_6_012[89 - 3 * k];
      g[5][4][k] = h_6_012[88 - 3 * k];
      g[5][5][k] = h_6_012[87 - 3 * k];
    }
  }
};

const Branches& branches() {
  static const Branches b;
  return b;
}

inline float dot30(const float* x, const float* g) {
  float a0 = 0.0f, a1 = 0.0f;
  for (int k = 0; k < kTaps; k += 2) {
    a0 += x[k] * g[k];
    a1 += x[k + 1] * g[k + 1];
  }
  return a0 + a1;
}

// The largest frame is 3840 samples in mode 1 and 3841 in the others; an empty frame is accepted.
bool fits(int mode, int frame) {
  return frame >= 0 && frame + interpolator_history_length(mode) <= INTERP_WORK_LEN;
}

}  // namespace

// In the integer modes the last window for N inputs starts at N - 1, so 29 old samples are enough.
// In mode 1 with even N it starts at N (N = 2: output 2 starts at 2), which takes one more.
int interpolator_history_length(int mode) { return mode == 1 ? 30 : 29; }

interpolator_state* interpolator_create() {
  auto* state = static_cast<interpolator_state*>(rateconv_aligned_alloc(sizeof(interpolator_state)));
  if (!state) rateconv_print(RATECONV_ERR, "interpolator_init: Could not allocate memory\n");
  return state;
}

int interpolator_destroy(interpolator_state* state) {
  rateconv_aligned_free(state);
  return 1;
}

bool interpolator_init(interpolator_state* state, int mode, int frame_length) {
  // Cleared before the checks, so a refused re-initialisation also disables a state that worked
  // before.
  state->init = 0;
  if (mode < 0 || mode >= INTERP_NUM_MODES || !fits(mode, frame_length)) {
    rateconv_print(RATECONV_ERR, "interpolator_init: mode %d or frame_length %d refused\n", mode, frame_length);
    return false;
  }
  state->type = mode;
  state->frame_length = frame_length;
  std::memset(state->buf, 0, sizeof state->buf);
  state->init = INTERP_INIT;
  return true;
}

int interpolator_process(interpolator_state* state, const float* in, float* out) {
  if (state->init != INTERP_INIT) {
    rateconv_print(RATECONV_ERR, "interpolator_process: state not initialised (inter->init==INTERP_INIT)\n");
    return 0;
  }
  const int n = state->frame_length;
  const int mode = state->type;
  if (mode == 0) {
    // memmove allows the two buffers to overlap; this mode leaves the history alone.
    if (in != out && n >= 1) std::memmove(out, in, sizeof(float) * size_t(n));
    return 1;
  }
  const int h = interpolator_history_length(mode);
  float work[INTERP_WORK_LEN];
  std::memcpy(work, state->buf, sizeof(float) * size_t(h));
  // The input is copied before any output is written, so both may share a buffer that is large
  // enough for the outputs.
  std::memcpy(work + h, in, sizeof(float) * size_t(n));
  if (mode == 1) {
    // Up by 3, down by 2: output j sits at 2j on the threefold grid, that is branch j mod 3
    // of the prototype from input floor((2j + 2) / 3).
    const int outputs = 3 * n / 2;
    for (int j = 0; j < outputs; ++j) {
      // Outputs 0, 1, 2, 3 start at inputs 0, 1, 2, 2 and use branches 0, 1, 2, 0.
      const int s = (2 * j + 2) / 3;
      const int p = j % 3;
      float a0 = 0.0f, a1 = 0.0f;
      for (int k = 0; k < kTaps; k += 2) {
        a0 += work[s + k] * inter_h_3_by_2[3 * k + p];
        a1 += work[s + k + 1] * inter_h_3_by_2[3 * (k + 1) + p];
      }
      out[j] = a0 + a1;
    }
  } else {
    const int factor = kFactor[mode];
    const auto& g = branches().g[mode];
    for (int m = 0; m < n; ++m)
      for (int p = 0; p < factor; ++p) out[factor * m + p] = dot30(work + m, g[p]);
  }
  // Taking the tail from work rather than from the input also covers short frames: with n = 10 and
  // h = 29 it keeps 19 old samples and 10 new ones.
  std::memcpy(state->buf, work + n, sizeof(float) * size_t(h));
  return 1;
}

int interpolator_flush(interpolator_state* state) {
  if (state->init != INTERP_INIT) {
    rateconv_print(RATECONV_ERR, "interpolator_flush: state not initialised (inter->init == INTERP_INIT)\n");
    return 0;
  }
  std::memset(state->buf, 0, sizeof state->buf);
  return 1;
}

int interpolator_changebuflen(interpolator_state* state, int frame_length) {
  if (!fits(state->type, frame_length)) {
    rateconv_print(RATECONV_ERR, "interpolator_changebuflen: len out of range %d\n", frame_length);
    return 0;
  }
  // The history stays as it is, so the signal runs on across a length change.
  state->frame_length = frame_length;
  return 1;
}

void interpolator_dumpstate(const interpolator_state* state) {
  rateconv_print(RATECONV_OUT, "Interpolator state ****\nframe_length: %d\nbuf: %p\n", state->frame_length,
                 static_cast<const void*>(state->buf));
  rateconv_print(RATECONV_OUT, "***********************\n");
}
