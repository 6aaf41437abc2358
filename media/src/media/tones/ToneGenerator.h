#pragma once
// Sample generator of call-progress tones and DTMF feedback: a bank of four integer sine
// oscillators played through a record's cadence (ToneTable.h), pulled by the PCM player.
//
// Output is 16-bit signed mono at 8 kHz, scaled by a volume percentage; sums and products
// saturate to 16 bits. A new generator is inactive and produces nothing until set up; it stays
// active while its passes last (endless tones never end) and then answers every read with
// 0 bytes, which ends the playout. The oscillators keep their phase across steps, pairs and
// passes. A digit above 15 or a tone outside the table is ignored and leaves the generator as
// it was. Not thread-safe: one player thread reads it.

#include <cstdint>

#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/ToneType.h"
#include "media/src/media/tones/ToneTable.h"

namespace nuv {
namespace ecc {

class ToneGenerator {
 public:
  /// One oscillator: y = (2·coefficient·previous − 32768·before) >> 15 per sample.
  struct SINEWAVE_LOCALE {
    int16_t coefficient;
    int16_t previous;
    int16_t before;
  };

  ToneGenerator() = default;
  ~ToneGenerator() { active_ = false; }

  /// Loads the record and starts it from its first step.
  void TGNSetupTone(const TONE_TABLE_TYPE* record);
  void TGNSetupTone(DTMF::Digit digit);
  void TGNSetupTone(ToneType::Tone tone);

  /// Fills up to byteCount / 2 samples; returns the bytes produced (0 once inactive).
  int Read(void* buffer, int byteCount, int volumePercent);
  /// The generation loop; returns the samples produced.
  unsigned long TGNGenerateTone(int16_t* out, unsigned long count, int volumePercent);

  /// Zeroes out[0, count) and adds the next count samples of each of the oscillators.
  static void ToneGen(SINEWAVE_LOCALE* oscillators, int16_t* out, unsigned long count,
                      unsigned long oscillatorCount);
  /// out[i] = out[i] · volumePercent / 100, truncated toward zero, saturated.
  static void ApplyVolumeToBuffer(int16_t* out, unsigned long count, int volumePercent);

  bool isActive() const { return active_; }

 private:
  static constexpr int kSteps = 8;
  static constexpr int kPairs = 4;
  static constexpr int kOscillators = 4;

  /// Moves on from a used-up step; false when the last pass has ended.
  bool nextStep();
  void enterStep(int step);
  unsigned countOf(int toneStep) const { return (counts_ >> (4 * (toneStep / 2))) & 0xF; }

  SINEWAVE_LOCALE oscillators_[kOscillators] = {};
  int firstOscillator_ = 0;
  uint16_t cadence_[kSteps] = {};
  int step_ = 0;
  int16_t pairRepeats_[kPairs] = {};
  unsigned samplesLeft_ = 0;
  bool active_ = false;
  int passesLeft_ = 0;  // the record's repeat, counted down
  uint16_t counts_ = 0;
  int pairRepeatsLeft_ = 0;
};

}  // namespace ecc
}  // namespace nuv
