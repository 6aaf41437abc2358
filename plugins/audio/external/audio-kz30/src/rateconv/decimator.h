// Integer-ratio decimator: down-sampling of mono float audio by 3/2, 2, 3, 4 or 6 with
// linear-phase FIR low-pass filters (rateconv_tables.h), one frame of `frame_length` input
// samples per call.
//
// Modes (shared with the interpolator and the rate converter): 0 copy, 1 factor 3/2,
// 2 factor 2, 3 factor 3, 4 factor 4, 5 factor 6. A frame of N samples gives N/D outputs
// (2N/3 for mode 1); never more. The state keeps only the input history that the next frame's
// filter needs, so frames must arrive in stream order.
//
// Threading: a state is used by one thread at a time. Nothing allocates after creation; the
// work buffer (at most 4020 floats) lives on the stack. Refusals print through
// rateconv_print.h and return 0 (false); nothing ends the process.
#pragma once

constexpr int DECIM_NUM_MODES = 6;
constexpr int DECIM_MAX_TAPS = 180;
// taps + frame length may not exceed this: the work buffer holds history and frame.
constexpr int DECIM_MAX_TAPS_PLUS_FRAME = 4021;

// The decimation factor and the filter-length divisor of each mode.
extern const float DECIM_DECFACTOR[DECIM_NUM_MODES];       // 1, 1.5, 2, 3, 4, 6
extern const int DECIM_FILTERDECFACTOR[DECIM_NUM_MODES];   // 1, 2, 3, 2, 1, 1

struct decimator_state {
  // Filter history. Its first taps - 1 entries are the input samples that precede the next
  // frame (the packet-loss concealer writes them itself before a pass of a filter kernel).
  float buf[DECIM_MAX_TAPS];
  int mode;          // 0..5
  int max_taps;      // the prototype length, 180
  int taps;          // 180 / DECIM_FILTERDECFACTOR[mode]
  int frame_length;  // input samples per call
};

// A zeroed state (mode 0, frame 0), 64-byte aligned, or null when allocation fails.
decimator_state* decimator_create();
// Releases the state (null is allowed). Returns 1.
int decimator_destroy(decimator_state* state);

// Sets the mode, max_taps = 180, taps and the frame length. Refuses (prints "decimator_init:
// frame_length out of range %d\n", returns false, history untouched) when taps + frame
// exceeds 4021; otherwise clears the history. An unknown mode or a negative frame is refused
// with nothing changed.
bool decimator_init(decimator_state* state, int mode, int frame_length);
// Decimates one frame of frame_length samples from `in` into `out` (in and out may be the
// same buffer). Returns 1, or 0 (nothing written) when the frame length does not fit, as after
// a refused decimator_init.
int decimator_process(decimator_state* state, const float* in, float* out);
// Sets the mode and taps = (max_taps - 1) / DECIM_FILTERDECFACTOR[mode] + 1, keeping the
// history. Returns 1, or 0 for an unknown mode (nothing changed).
int decimator_changemode(decimator_state* state, int mode);
// Picks the first mode whose factor is within 0.005 of rateIn / rateOut, as
// decimator_changemode does. False (nothing changed) when the ratio is below 0.999 or no mode
// matches.
bool decimator_findmode(decimator_state* state, float rateIn, float rateOut);
// Sets the frame length; refuses (prints "decimator_changebuflen: len out of range %d\n",
// returns false, nothing changed) when taps + length exceeds 4021 or the length is negative.
bool decimator_changebuflen(decimator_state* state, int frame_length);
// Clears the history.
void decimator_flush(decimator_state* state);
// Prints the frame length, taps and history address through the print hook.
void decimator_dumpstate(const decimator_state* state);
// Input samples kept between calls in the current mode: taps - 1, or 43 for mode 1.
int decimator_history_length(const decimator_state* state);

// The filter kernels. `in` holds the filter's history followed by `count` new samples; each
// writes count / D outputs (2 * (count / 3) for the 3/2 kernel) and keeps no state.
void decimator_filt2(const float* in, float* out, int count);
void decimator_filt3(const float* in, float* out, int count);
void decimator_filt4(const float* in, float* out, int count);
void decimator_filt6(const float* in, float* out, int count);
void decimator_filt3_2(const float* in, float* out, int count);
