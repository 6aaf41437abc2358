// The packet-loss concealer: a procedural library that the vekpacketloss element drives one
// frame at a time (see vekpacketloss.h).
//
// A context keeps, for up to two channels, the last 30 ms of the stream in a ring of three
// 10 ms frames, the results of the last pitch and spectrum analysis, the state of the fade-in
// after a loss, a short look-ahead delay line (the output lags the input by `delayMS`), and a
// decimator per channel that brings the history down to 8 kHz for the pitch search.
//
// Per frame (packetloss_doProcess): a received frame is recorded and delayed, or, after a
// loss, cross-faded back in from the continuing prediction; a lost frame (handed over as
// silence) is replaced by concealment audio: the last pitch period repeated with a smooth
// seam, coloured with shaped noise for noise-like signal, faded out over a run of losses
// (full level for 20 ms, then down by a quarter every 10 ms), silence after a transient.
//
// Units: `fsKHz` samples per millisecond (8, 12, 16, 24, 32 or 48); frames of `indatalenMS`
// = 10 or 20 ms; 32-bit float samples.
//
// Threading: a context is used by one thread at a time; nothing in it is locked. Nothing on
// the per-frame path allocates: every buffer is taken at creation. Diagnostics go through a
// print hook, never to a stream; nothing ends the process.
#pragma once

#include <cstdint>

struct decimator_state;

constexpr int PACKETLOSS_MAX_CHANNELS = 2;
constexpr int PACKETLOSS_MAX_FS_KHZ = 48;
constexpr int PACKETLOSS_WHITENOISE_LEN = 1920;

// Receives one formatted message of the library (it ends with a line feed).
typedef void (*packetloss_print_hook)(const char* text, void* user);

struct packetloss_state {
  float* history[PACKETLOSS_MAX_CHANNELS][3];  // ring of 10 ms frames, 64-byte aligned
  int32_t historyIdx[PACKETLOSS_MAX_CHANNELS];  // slot written next: the oldest frame
  float overlap[PACKETLOSS_MAX_CHANNELS][PACKETLOSS_MAX_FS_KHZ];  // 1 ms of synthesis after the last made frame (delayMS 0)
  float predCoef[PACKETLOSS_MAX_CHANNELS][2];   // a1, a2 of A(z) = 1 + a1 z^-1 + a2 z^-2
  float gain[PACKETLOSS_MAX_CHANNELS];          // concealment level reached at the end of the last lost frame
  float levelRatio[PACKETLOSS_MAX_CHANNELS];    // min(1, level of the last 10 ms / level of the 10 ms before)
  float resEnergy[PACKETLOSS_MAX_CHANNELS];     // prediction residual energy per sample
  float noiseMix[PACKETLOSS_MAX_CHANNELS];      // weight of the coloured noise
  int32_t pitchLag[PACKETLOSS_MAX_CHANNELS];    // samples at fsKHz
  float fadeWeight;                             // weight of the received signal during the fade-in
  int32_t fsKHz;
  int32_t fadeLenMS;                            // length of the fade-in after a loss
  int32_t recvSinceLossMS;                      // received milliseconds faded in since the last loss
  int32_t delayMS;                              // look-ahead delay of the output: 5 or 0
  int32_t nLostInRow;                           // frames concealed in the current run of losses
  int32_t lostMS;                               // milliseconds lost in the run before the current frame
  bool disabled;                                // concealment switched off: frames pass untouched
  uint8_t noiseLike[PACKETLOSS_MAX_CHANNELS];
  uint8_t transient[PACKETLOSS_MAX_CHANNELS];   // the run is concealed with silence
  bool prevLost;
  decimator_state* decimator[PACKETLOSS_MAX_CHANNELS];  // 30 ms frame, down to 8 kHz

  // Beyond the concealment state proper:
  int32_t nChannels;                 // channel slots the context was created with
  float* scratch;                    // analysis, autocorrelation and synthesis buffers (creation)
  packetloss_print_hook printHook;   // this context's messages; null: the process-wide hook
  void* printUser;
};

// Counters of received and lost frames and of runs of losses.
struct packetloss_statistics {
  int32_t n10msReceived;
  int32_t n10msLost;
  int32_t n20msReceived;
  int32_t n20msLost;
  int32_t nSingleLoss;
  int32_t nDoubleLoss;
  int32_t nTripleLoss;  // runs of three or more
};

// Unit-variance white noise shared by every context: sample k is x(k+1) as a signed 32-bit
// integer over 1239850240 (2^31 / sqrt 3), x(n+1) = 1664525 x(n) + 1013904223 mod 2^32, x(0) = 0.
extern const float* const whitenoise;

// A new context for `nChannels` (1 or 2) channels at `fsKHz` samples per ms, history silent.
// Null when a buffer cannot be allocated (what was allocated is released) or the rate or
// channel count is not supported. Configure it with packetloss_setCodeStd before the first
// frame; release it with packetloss_destroy and then free().
packetloss_state* packetloss_create(int fsKHz, int nChannels);
// Applies a code standard: 1, 2, 3, 5 conceal with a 5 ms look-ahead and a 20 ms fade-in;
// 11 conceals without look-ahead; every other value switches concealment off (frames pass
// untouched). Sets the channels' decimators to bring fsKHz down to 8 kHz. May be called
// again at any time.
void packetloss_setCodeStd(packetloss_state* state, int codeStd, int fsKHz);
// The per-frame entry point: `frames` holds nChannels pointers to fsKHz * indatalenMS
// samples, rewritten in place (received: the delayed, after a loss cross-faded, audio; lost:
// the concealment audio). Frames must come in stream order.
void packetloss_doProcess(packetloss_state* state, float** frames, int fsKHz, int indatalenMS, int nChannels, bool lost);
// Appends a 10 or 20 ms frame to a channel's history (another length prints
// "packetloss_updatestate %d is an ILLEGAL indatalenMS\n" and changes nothing).
void packetloss_updatestate(packetloss_state* state, const float* in, int fsKHz, int indatalenMS, int channel);
// Forgets the stream (silent history, no loss run) without freeing anything. Returns state.
packetloss_state* packetloss_clearstate(packetloss_state* state, int fsKHz, int nChannels);
// Frees the context's buffers and decimators (not the record itself: free() it). Returns 0 for
// a null state, else 1.
int packetloss_destroy(packetloss_state* state);

// Where messages go: a context's own hook, else the process-wide one (silent by default).
void packetloss_set_print_hook(packetloss_print_hook hook, void* user);
void packetloss_set_state_print_hook(packetloss_state* state, packetloss_print_hook hook, void* user);

// Test hook: the next `n` allocations of the library succeed and every later one fails.
// -1 (the default) never fails.
void packetloss_set_allocation_budget(int n);

// Statistics: counted before each frame is processed.
packetloss_statistics* packetloss_statistics_create();  // all 0; null when allocation fails
int packetloss_clear_statistics(packetloss_statistics* statistics);  // returns 0
void packetloss_collect_statistics(packetloss_statistics* statistics, const packetloss_state* state, int indatalenMS,
                                   int lost);
// Prints the counters through the process-wide print hook.
void packetloss_print_statistics(const packetloss_statistics* statistics);
