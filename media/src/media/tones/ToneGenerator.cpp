/*
 * Turns a tone record into PCM samples, block by block. The setup overloads load a record into the
 * members and mark the generator active. Read then drives the generation loop, which cuts each
 * block into chunks ending at cadence step boundaries and asks nextStep where to go once a step is
 * used up. The position, remaining samples, repeats and oscillator history live in the members, so
 * a block may stop anywhere inside a step and the next call carries on from there.
 */
#include "media/src/media/tones/ToneGenerator.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "media/src/media/tones/SampleScale.h"

namespace nuv {
namespace ecc {

void ToneGenerator::TGNSetupTone(const TONE_TABLE_TYPE* record) {
  if (record == nullptr) return;
  for (int i = 0; i < kOscillators; ++i) {
    oscillators_[i].coefficient = record->oscillators[i].coefficient;
    // The recurrence starts from a previous sample of 0 and the stored negative value before it,
    // so the first output is that value with its sign turned: for 440 Hz, before is -2032 and the
    // first sample is 2032.
    oscillators_[i].previous = 0;
    oscillators_[i].before = record->oscillators[i].initialValue;
  }
  std::copy(record->cadence, record->cadence + kSteps, cadence_);
  std::copy(record->pairRepeats, record->pairRepeats + kPairs, pairRepeats_);
  passesLeft_ = record->repeat;
  counts_ = record->oscillatorCounts;
  step_ = 0;
  firstOscillator_ = 0;
  samplesLeft_ = cadence_[0];
  pairRepeatsLeft_ = pairRepeats_[0];
  active_ = true;
}

void ToneGenerator::TGNSetupTone(DTMF::Digit digit) {
  // DTMF_FLASH and anything beyond has no tone.
  const int index = static_cast<int>(digit);
  if (index < 0 || index >= kDtmfToneCount) return;
  TGNSetupTone(&DTMFTable[index]);
}

void ToneGenerator::TGNSetupTone(ToneType::Tone tone) {
  const int index = static_cast<int>(tone);
  if (index < 0 || index >= kToneCount) return;
  TGNSetupTone(&ToneTable[index]);
}

int ToneGenerator::Read(void* buffer, int byteCount, int volumePercent) {
  if (buffer == nullptr || byteCount < 2) return 0;
  const unsigned long produced =
      TGNGenerateTone(static_cast<int16_t*>(buffer), static_cast<unsigned long>(byteCount / 2),
                      volumePercent);
  return static_cast<int>(produced * 2);
}

void ToneGenerator::enterStep(int step) {
  step_ = step;
  samplesLeft_ = cadence_[step];
  if (step % 2 == 0) {
    // A tone step's oscillators follow those of the tone steps before it.
    int first = 0;
    // With counts 2 and 2, as in STUTTER_TONE, step 2 starts at oscillator index 2.
    for (int earlier = 0; earlier < step; earlier += 2) first += static_cast<int>(countOf(earlier));
    firstOscillator_ = first;
  }
}

bool ToneGenerator::nextStep() {
  if (step_ % 2 == 0) {  // a tone step is followed by its silence step
    enterStep(step_ + 1);
    return true;
  }
  const int pair = step_ / 2;
  if (pairRepeatsLeft_ == -1) {  // the pair repeats without end
    enterStep(step_ - 1);
    return true;
  }
  // The count holds extra plays: 9 replays the pair nine times after the first, ten in all.
  if (pairRepeatsLeft_ > 0) {
    --pairRepeatsLeft_;
    enterStep(step_ - 1);
    return true;
  }
  // Only pairs with both steps zero are skipped. A single zero step is still entered, and the
  // generation loop leaves it at once because no samples are left.
  for (int next = pair + 1; next < kPairs; ++next) {
    if (cadence_[2 * next] != 0 || cadence_[2 * next + 1] != 0) {
      pairRepeatsLeft_ = pairRepeats_[next];
      enterStep(2 * next);
      return true;
    }
  }
  // The pass is over.
  if (passesLeft_ != kToneEndless) {
    // A repeat of 2 gives three passes: the counter falls from 2 to 0, and the next end of a pass
    // stops the tone.
    if (passesLeft_ <= 0) return false;
    --passesLeft_;
  }
  pairRepeatsLeft_ = pairRepeats_[0];
  enterStep(0);
  return true;
}

unsigned long ToneGenerator::TGNGenerateTone(int16_t* out, unsigned long count,
                                             int volumePercent) {
  unsigned long produced = 0;
  while (produced < count && active_) {
    if (samplesLeft_ == 0 && !nextStep()) {
      active_ = false;
      break;
    }
    // An endless step is not counted down, so its samplesLeft_ never reaches 0 and nextStep is not
    // called from it.
    const bool endless = cadence_[step_] == kToneEndless;
    const unsigned long wanted = count - produced;
    const unsigned long chunk = (endless || samplesLeft_ >= wanted) ? wanted : samplesLeft_;
    if (step_ % 2 == 1) {
      std::memset(out + produced, 0, chunk * sizeof(int16_t));
    } else {
      // Never past the bank, whatever a record's counts say.
      const int available = kOscillators - firstOscillator_;
      const unsigned long used = std::min<unsigned long>(countOf(step_),
                                                          available > 0 ? available : 0);
      ToneGen(oscillators_ + firstOscillator_, out + produced, chunk, used);
      // Only the output is scaled. The oscillator history stays at full amplitude, so a volume
      // change between reads does not disturb the recurrence.
      ApplyVolumeToBuffer(out + produced, chunk, volumePercent);
    }
    produced += chunk;
    if (!endless) samplesLeft_ -= static_cast<unsigned>(chunk);
  }
  return produced;
}

void ToneGenerator::ToneGen(SINEWAVE_LOCALE* oscillators, int16_t* out, unsigned long count,
                            unsigned long oscillatorCount) {
  std::memset(out, 0, count * sizeof(int16_t));
  for (unsigned long k = 0; k < oscillatorCount; ++k) {
    SINEWAVE_LOCALE& osc = oscillators[k];
    for (unsigned long i = 0; i < count; ++i) {
      const int64_t sum = 2 * static_cast<int64_t>(osc.coefficient) * osc.previous -
                          32768 * static_cast<int64_t>(osc.before);
      const int16_t y = sum <= -INT_MAX ? 0 : saturate16(sum >> 15);
      // The history shifts only after y is computed, and before must take previous ahead of its
      // being overwritten.
      osc.before = osc.previous;
      osc.previous = y;
      out[i] = saturate16(static_cast<int64_t>(out[i]) + y);
    }
  }
}

void ToneGenerator::ApplyVolumeToBuffer(int16_t* out, unsigned long count, int volumePercent) {
  scaleSamples(out, count, volumePercent);
}

}  // namespace ecc
}  // namespace nuv
