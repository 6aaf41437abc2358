#pragma once
// The tone records of the tone generator: 16 DTMF digits and 25 call-progress tones.
//
// A record is a cadence of eight steps in samples at 8 kHz (even steps sound, odd steps are
// silent, so the steps form four tone/silence pairs; 65535 is an endless step), a bank of four
// oscillators, how often each pair repeats before the next (-1: without end), how many extra
// passes of the whole cadence follow the first (65535: without end), and for each tone step
// how many oscillators it sums (4 bits each: step 0 in bits 0-3, step 2 in 4-7, step 4 in
// 8-11, step 6 in 12-15). A tone step sums its oscillators after those of the tone steps before
// it; the counts of a record add up to at most four.
//
// An oscillator of frequency f and peak A stores coefficient = round(32768·cos(2πf/8000)) and
// initial value = round(−A·sin(2πf/8000)); two zeros make it silent.

#include <cstdint>

namespace nuv {
namespace ecc {

struct TONE_TABLE_TYPE {
  struct Oscillator {
    int16_t initialValue;
    int16_t coefficient;
  };

  uint16_t cadence[8];
  Oscillator oscillators[4];
  int16_t pairRepeats[4];
  uint16_t repeat;
  uint16_t oscillatorCounts;
};

/// An endless cadence step, or endless passes.
constexpr uint16_t kToneEndless = 65535;

constexpr int kDtmfToneCount = 16;  // DTMF::Digit 0-15
constexpr int kToneCount = 25;      // ToneType::Tone 0-24

extern const TONE_TABLE_TYPE DTMFTable[kDtmfToneCount];
extern const TONE_TABLE_TYPE ToneTable[kToneCount];

}  // namespace ecc
}  // namespace nuv
