// Interpolator: up-sampling of mono float audio by 3/2, 2, 3, 4 or 6 with polyphase FIR
// filters of 30 taps per branch (rateconv_tables.h), one frame of `frame_length` input
// samples per call. Modes as the decimator's: 0 copy, 1 factor 3/2, 2 factor 2, 3 factor 3,
// 4 factor 4, 5 factor 6. A frame of N samples gives L*N outputs (3N/2 for mode 1).
//
// Threading: a state is used by one thread at a time. Nothing allocates after creation; the
// work buffer (at most 3870 floats) lives on the stack. Refusals print through
// rateconv_print.h and return 0 (false); nothing ends the process.
#pragma once

constexpr unsigned INTERP_INIT = 0xFEFEACACu;
constexpr int INTERP_NUM_MODES = 6;
// History plus frame must fit this work area.
constexpr int INTERP_WORK_LEN = 3870;

struct interpolator_state {
  int type;          // the mode
  int frame_length;  // input samples per call
  float buf[30];     // input history: 30 samples for mode 1, 29 for the others
  unsigned init;     // INTERP_INIT once initialised
};

// A zeroed state, or null (with "interpolator_init: Could not allocate memory\n") when
// allocation fails.
interpolator_state* interpolator_create();
// Releases the state (null is allowed). Returns 1.
int interpolator_destroy(interpolator_state* state);
// Stores mode and frame, clears the history and marks the state initialised. Returns false,
// leaving it uninitialised, for an unknown mode or when frame plus history does not fit the
// work area.
bool interpolator_init(interpolator_state* state, int mode, int frame_length);
// Interpolates one frame from `in` into `out`. Returns 1, or 0 (nothing written, message
// printed) when the state was never initialised.
int interpolator_process(interpolator_state* state, const float* in, float* out);
// Clears the history. Returns 1, or 0 when the state was never initialised.
int interpolator_flush(interpolator_state* state);
// Sets the frame length. Returns 1, or 0 (nothing changed) when it does not fit the work area.
int interpolator_changebuflen(interpolator_state* state, int frame_length);
// Prints the frame length and history address through the print hook.
void interpolator_dumpstate(const interpolator_state* state);
// Input samples kept between calls: 30 for mode 1, 29 otherwise.
int interpolator_history_length(int mode);
