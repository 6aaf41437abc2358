// The tone generator: what each record sounds like (Goertzel), its cadence to the sample, the
// DTMF digits, volume scaling with saturation, and set-ups it must ignore.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/src/media/tones/ToneGenerator.h"
#include "media/tests/Goertzel.h"

namespace {

using namespace nuv::ecc;
using tonecheck::goertzel;
using tonecheck::outline;

// These are the frequencies at which expectOnly looks for stray energy. A frequency missing from
// this list is not measured at all, neither as wanted nor as unwanted, so a new table frequency
// belongs here too.
const int kTableFrequencies[] = {300, 350, 425, 440, 450, 480, 500, 548, 620, 697,
                                 770, 852, 941, 1000, 1209, 1336, 1400, 1477, 1633};

/// Reads count samples in blocks of block samples; stops early at the end of the sound.
std::vector<int16_t> render(ToneGenerator& generator, size_t count, int volume = 100,
                            size_t block = 160) {
  // Read takes and returns byte counts, two per sample, hence the doubling and halving below. A
  // result of zero or less ends the loop, so a returned vector shorter than count tells the caller
  // that the tone ended.
  std::vector<int16_t> out;
  std::vector<int16_t> buffer(block);
  while (out.size() < count) {
    // The last block is cut down so that exactly count samples are drawn from the generator. For
    // 500 samples in blocks of 160 the reads are 160, 160, 160 and 20, and a later render goes on
    // at sample 500.
    const size_t want = std::min(block, count - out.size());
    const int bytes = generator.Read(buffer.data(), static_cast<int>(want * 2), volume);
    if (bytes <= 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + bytes / 2);
  }
  return out;
}

/// Power of each listed frequency is at least 20 dB above each other table frequency.
void expectOnly(const std::vector<int16_t>& samples, const std::set<int>& listed) {
  // The starting values lose against the first real measurement on either side, so no frequency
  // needs special treatment.
  double weakestListed = 1e300, strongestOther = 0;
  for (int hz : kTableFrequencies) {
    const double power = goertzel(samples, hz);
    if (listed.count(hz)) {
      weakestListed = std::min(weakestListed, power);
    } else {
      strongestOther = std::max(strongestOther, power);
    }
  }
  // Comparing the weakest wanted frequency with the strongest unwanted one covers every pair in
  // one check. In terms of power, 20 dB is a factor of 100.
  EXPECT_GE(tonecheck::decibels(weakestListed / strongestOther), 20.0);
}

std::vector<int16_t> renderStep(const TONE_TABLE_TYPE& record, int step, size_t count) {
  // The same record with only this tone step, made endless: the generator skips the empty
  // pairs before it and sums the step's own oscillators.
  TONE_TABLE_TYPE only = record;
  // Only the lengths and repeats are cleared. The oscillators and their counts stay as they are,
  // so a later step still finds its own oscillators behind those of the steps before it: for
  // STUTTER_TONE step 2 these are the third and fourth.
  std::fill(std::begin(only.cadence), std::end(only.cadence), 0);
  std::fill(std::begin(only.pairRepeats), std::end(only.pairRepeats), 0);
  // Even cadence entries are tone steps and odd ones pauses, so step must be even here. An endless
  // length lets the caller take as many samples as the measurement needs.
  only.cadence[step] = kToneEndless;
  ToneGenerator generator;
  // The record is a local, and it stays alive until render has finished with the generator.
  generator.TGNSetupTone(&only);
  return render(generator, count);
}

// The step is an index into the record's cadence, so the first tone step is 0, the second 2 and
// the third 4.
struct StepSound {
  ToneType::Tone tone;
  int step;
  std::set<int> hz;
};

TEST(ToneGenerator, EveryToneStepSoundsItsListedFrequenciesOnly) {
  const StepSound sounds[] = {
      {ToneType::INSIDE_DIAL_TONE, 0, {440, 350}},
      {ToneType::OUTSIDE_DIAL_TONE, 0, {450, 548}},
      {ToneType::LINE_BUSY_TONE, 0, {480, 620}},
      {ToneType::ALERTING_TONE, 0, {440, 480}},
      {ToneType::BUSY_VERIFY_TONE, 0, {440}},
      {ToneType::STUTTER_TONE, 0, {350, 440}},
      {ToneType::STUTTER_TONE, 2, {350, 440}},
      {ToneType::MSG_WAITING_TONE, 0, {350, 440}},
      {ToneType::REORDER_TONE, 0, {480, 620}},
      {ToneType::CALL_WAITING_TONE, 0, {440}},
      {ToneType::CALL_WAITING_2_TONE, 0, {440}},
      {ToneType::CALL_WAITING_3_TONE, 0, {440}},
      {ToneType::CALL_WAITING_4_TONE, 0, {440}},
      {ToneType::CALL_WAITING_4_TONE, 2, {440}},
      {ToneType::CALL_WAITING_4_TONE, 4, {440}},
      {ToneType::HOLD_TONE, 0, {500}},
      {ToneType::CONFIRMATION_TONE, 0, {440}},  // 350 Hz is stored beyond the count
      {ToneType::PERMANENT_SIGNAL_TONE, 0, {480}},
      {ToneType::REMINDER_RING_TONE, 0, {440}},
      {ToneType::NO_TONE, 0, {480, 620}},
      {ToneType::ZIP_ZIP, 0, {480}},
      {ToneType::ZIP, 0, {480}},
      {ToneType::BEEP_BONK, 0, {1000}},
      {ToneType::RECORDERWARNING_TONE, 0, {1400}},
      {ToneType::RECORDERDETECTED_TONE, 0, {1400}},
      {ToneType::MONITORWARNING_TONE, 0, {480}},
      {ToneType::MONITORWARNING_TONE, 2, {480}},
      {ToneType::SECUREWARNING_TONE, 0, {425}},
      {ToneType::SECUREWARNING_TONE, 2, {300}},
      {ToneType::NONSECUREWARNING_TONE, 0, {425}},
      {ToneType::NONSECUREWARNING_TONE, 2, {300}},
  };
  // Collecting the tones in a set counts each one once however many steps it has. The comparison
  // with kToneCount at the end then fails when a tone has no row.
  std::set<int> covered;
  for (const StepSound& s : sounds) {
    SCOPED_TRACE(ToneType::toString(s.tone) + " step " + std::to_string(s.step));
    covered.insert(s.tone);
    // At 8,000 samples per second this is one full second, in which every whole number of hertz
    // completes whole cycles. Neighbouring frequencies therefore leak little into each other's
    // measurement.
    expectOnly(renderStep(ToneTable[s.tone], s.step, 8000), s.hz);
  }
  EXPECT_EQ(static_cast<size_t>(kToneCount), covered.size());
}

TEST(ToneGenerator, EveryDigitSoundsItsTwoFrequencies) {
  // The order follows the digit enumerators, because the loop uses the digit as index: entry 0 is
  // 941 and 1336 Hz, entry 1 is 697 and 1209 Hz, and the last four share 1633 Hz.
  const std::pair<int, int> pairs[] = {{941, 1336}, {697, 1209}, {697, 1336}, {697, 1477},
                                       {770, 1209}, {770, 1336}, {770, 1477}, {852, 1209},
                                       {852, 1336}, {852, 1477}, {941, 1209}, {941, 1477},
                                       {697, 1633}, {770, 1633}, {852, 1633}, {941, 1633}};
  for (int digit = 0; digit < kDtmfToneCount; ++digit) {
    SCOPED_TRACE(DTMF::toString(static_cast<DTMF::Digit>(digit)));
    expectOnly(renderStep(DTMFTable[digit], 0, 8000), {pairs[digit].first, pairs[digit].second});
  }
}

// Neighbouring steps that both sound form a single run here, since the comparison is made on the
// sound and not on the record's steps.
struct Cadence {
  ToneType::Tone tone;
  std::vector<std::pair<bool, int> > runs;  // sounding?, samples
  bool ends;  // false: the tone goes on after these runs
};

std::vector<std::pair<bool, int> > repeat(std::vector<std::pair<bool, int> > runs, int times) {
  std::vector<std::pair<bool, int> > all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), runs.begin(), runs.end());
  return all;
}

// Run lengths are in samples at 8,000 per second, so 800 is 100 ms. Where a record has several
// steps or passes without silence between them, the expected run is their sum.
TEST(ToneGenerator, CadencesAreExactToTheSample) {
  const bool T = true, S = false;
  // The first pair plays once and repeats nine times, which makes ten bursts, and then the endless
  // step begins. Only its first 16,000 samples are compared.
  std::vector<std::pair<bool, int> > stutter = repeat({{T, 800}, {S, 800}}, 10);
  stutter.emplace_back(T, 16000);
  // Some lengths are sums over the record. SECUREWARNING_TONE has two steps of 2664 and three
  // passes, so 2664 · 2 · 3 = 15984 sounding samples; NONSECUREWARNING_TONE gives 640 · 2 · 6 =
  // 7680. The 116000 silent samples of the recorder tones are two pauses of 58000 around an empty
  // tone step.
  const Cadence cadences[] = {
      {ToneType::INSIDE_DIAL_TONE, {{T, 80000}}, false},
      {ToneType::OUTSIDE_DIAL_TONE, {{T, 80000}}, false},
      {ToneType::LINE_BUSY_TONE, repeat({{T, 4000}, {S, 4000}}, 3), false},
      {ToneType::ALERTING_TONE, repeat({{T, 16000}, {S, 32000}}, 2), false},
      {ToneType::BUSY_VERIFY_TONE, {{T, 16000}, {S, 800}}, true},
      {ToneType::STUTTER_TONE, stutter, false},
      {ToneType::MSG_WAITING_TONE, repeat({{T, 800}, {S, 800}}, 10), true},
      {ToneType::REORDER_TONE, repeat({{T, 2000}, {S, 2000}}, 3), false},
      {ToneType::CALL_WAITING_TONE, {{T, 3200}, {S, 800}}, true},
      {ToneType::CALL_WAITING_2_TONE, repeat({{T, 800}, {S, 800}}, 2), true},
      {ToneType::CALL_WAITING_3_TONE, repeat({{T, 800}, {S, 800}}, 3), true},
      {ToneType::CALL_WAITING_4_TONE, {{T, 800}, {S, 800}, {T, 2400}, {S, 800}, {T, 800}}, true},
      {ToneType::HOLD_TONE, repeat({{T, 800}, {S, 1200}}, 3), true},
      {ToneType::CONFIRMATION_TONE, repeat({{T, 800}, {S, 800}}, 3), true},
      {ToneType::PERMANENT_SIGNAL_TONE, {{T, 80000}}, false},
      {ToneType::REMINDER_RING_TONE, {{T, 4000}, {S, 4000}}, true},
      {ToneType::NO_TONE, repeat({{T, 2000}, {S, 2000}}, 2), false},
      {ToneType::ZIP_ZIP, repeat({{T, 2400}, {S, 800}}, 2), true},
      {ToneType::ZIP, {{T, 2400}, {S, 800}}, true},
      {ToneType::BEEP_BONK, {{T, 16000}, {S, 800}}, true},
      // 500 ms every 15 s.
      {ToneType::RECORDERWARNING_TONE, repeat({{T, 4000}, {S, 116000}}, 2), false},
      {ToneType::RECORDERDETECTED_TONE, repeat({{T, 4000}, {S, 116000}}, 2), false},
      {ToneType::MONITORWARNING_TONE, repeat({{T, 12000}, {S, 64000}, {T, 4000}, {S, 64000}}, 2),
       false},
      {ToneType::SECUREWARNING_TONE, {{T, 15984}}, true},
      {ToneType::NONSECUREWARNING_TONE, {{T, 7680}}, true},
  };
  for (const Cadence& c : cadences) {
    SCOPED_TRACE(ToneType::toString(c.tone));
    int total = 0;
    for (const auto& run : c.runs) total += run.second;
    ToneGenerator generator;
    generator.TGNSetupTone(c.tone);
    // For a tone that ends, 8,000 samples more than expected are requested, so one that ran too
    // long would show up in the size check. An endless tone is read just to the end of the listed
    // runs.
    const std::vector<int16_t> samples = render(generator, total + (c.ends ? 8000 : 0));
    // The size is asserted first, because comparing the runs of a sound of the wrong length would
    // say little.
    ASSERT_EQ(static_cast<size_t>(total), samples.size());
    EXPECT_EQ(c.runs, outline(samples));
    int16_t next[16];
    // The buffer holds 16 samples, or 32 bytes. An endless tone must fill it completely, while a
    // finished one must return 0 on each further read.
    EXPECT_EQ(c.ends ? 0 : 32, generator.Read(next, sizeof(next), 100));
    EXPECT_EQ(!c.ends, generator.isActive());
  }
}

TEST(ToneGenerator, StutterContinuesOnTheThirdAndFourthOscillators) {
  ToneGenerator generator;
  generator.TGNSetupTone(ToneType::STUTTER_TONE);
  // Ten bursts of 800 samples with pauses of 800 take 16,000 samples. Dropping them places the
  // next render wholly inside the endless step, which uses the second pair of oscillators.
  render(generator, 16000);
  expectOnly(render(generator, 8000), {350, 440});
  EXPECT_TRUE(generator.isActive());
}

TEST(ToneGenerator, SecureWarningAlternates425And300HertzWithoutGaps) {
  ToneGenerator generator;
  generator.TGNSetupTone(ToneType::SECUREWARNING_TONE);
  // More is requested than the tone has, so the size check also shows that it ends after three
  // passes.
  const std::vector<int16_t> all = render(generator, 20000);
  ASSERT_EQ(15984u, all.size());
  std::vector<int16_t> at425, at300;
  for (int part = 0; part < 6; ++part) {
    // Each oscillator keeps its phase, so the parts of one frequency join up seamlessly.
    auto& into = part % 2 == 0 ? at425 : at300;
    // Even parts belong to 425 Hz and odd ones to 300 Hz, three of 2664 samples each. Joining them
    // gives 7992 samples per frequency, nearly a full second, which is long enough for a sharp
    // measurement.
    into.insert(into.end(), all.begin() + part * 2664, all.begin() + (part + 1) * 2664);
  }
  expectOnly(at425, {425});
  expectOnly(at300, {300});
}

TEST(ToneGenerator, DigitIsTwoHundredMillisecondsOfToneThenAHundredOfSilence) {
  for (int digit = 0; digit < kDtmfToneCount; ++digit) {
    SCOPED_TRACE(DTMF::toString(static_cast<DTMF::Digit>(digit)));
    ToneGenerator generator;
    generator.TGNSetupTone(static_cast<DTMF::Digit>(digit));
    // A block of 240 does not divide the 1600 samples of tone, so the change to silence falls
    // inside the seventh block. The generator must switch steps in the middle of a read and still
    // be exact.
    const std::vector<int16_t> samples = render(generator, 10000, 100, 240);
    ASSERT_EQ(2400u, samples.size());
    EXPECT_EQ((std::vector<std::pair<bool, int> >{{true, 1600}, {false, 800}}), outline(samples));
    int peak = 0;
    // The sample is widened to int before abs, since the magnitude of -32768 does not fit in 16
    // bits.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Two oscillators of 3,000 at most; integer oscillators drift a few units past it.
    if (digit == DTMF::DTMF_5) {
      EXPECT_LE(peak, 6000);
    } else {
      EXPECT_LE(peak, 6016);
    }
    // One oscillator alone reaches only about 3,000, so a peak above 5,000 proves that both are
    // summed.
    EXPECT_GT(peak, 5000);
    int16_t next[2];
    EXPECT_EQ(0, generator.Read(next, sizeof(next), 100));
  }
}

TEST(ToneGenerator, VolumeScalesTruncatingTowardZeroAndSaturates) {
  struct Case {
    int16_t sample;
    int volume;
    int16_t expected;
  };
  // The result is sample · volume / 100, cut toward zero: -5999 · 33 / 100 is -1979.67 and becomes
  // -1979. At 200 the 20000 would become 40000 and stops at 32767. The product 30000 · 1000000
  // exceeds 32 bits, so it must be formed in a wider type. A negative volume turns the sign round.
  const Case cases[] = {{-3, 50, -1},         {3, 50, 1},          {6000, 100, 6000},
                        {6000, 0, 0},         {-5999, 33, -1979},  {20000, 200, 32767},
                        {-20000, 200, -32768}, {30000, 1000000, 32767}, {100, -100, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sample) + " at " + std::to_string(c.volume));
    int16_t sample = c.sample;
    ToneGenerator::ApplyVolumeToBuffer(&sample, 1, c.volume);
    EXPECT_EQ(c.expected, sample);
  }
}

TEST(ToneGenerator, LoudVolumeClipsInsteadOfWrapping) {
  ToneGenerator quiet, loud;
  quiet.TGNSetupTone(ToneType::INSIDE_DIAL_TONE);
  loud.TGNSetupTone(ToneType::INSIDE_DIAL_TONE);
  // At volume 100 the samples are unchanged, so this run serves as the unscaled reference for the
  // other generator.
  const std::vector<int16_t> base = render(quiet, 4000, 100);
  const std::vector<int16_t> boosted = render(loud, 4000, 900);
  for (size_t i = 0; i < base.size(); ++i) {
    // Volume 900 is nine times the reference. The two oscillators have amplitudes of 6,000 and
    // 3,000, so the product goes far beyond 16 bits and the limits really come into play. It also
    // shows that the volume does not feed back into the oscillators.
    const long expected = std::max(-32768L, std::min(32767L, static_cast<long>(base[i]) * 9));
    ASSERT_EQ(expected, boosted[i]) << "sample " << i;
  }
}

TEST(ToneGenerator, InnerStepsWorkAlone) {
  // These are the settings for 440 Hz at amplitude 6,000 and 350 Hz at 3,000. The third value,
  // -A·sin(w), stands for the sample before the start and the second, 0, for the sample at the
  // start.
  ToneGenerator::SINEWAVE_LOCALE bank[2] = {{30831, 0, -2032}, {31538, 0, -814}};
  int16_t out[4] = {7, 7, 7, 7};
  ToneGenerator::ToneGen(bank, out, 4, 2);
  // y1 = A·sin(w) for each oscillator, then the recurrence.
  EXPECT_EQ(2032 + 814, out[0]);
  // ToneGen leaves its state in the bank, so that a later call can go on from there. After four
  // samples, before holds each oscillator's third one, and their sum is the third output.
  EXPECT_EQ(bank[0].before + bank[1].before, out[2]);
  int16_t zeros[3] = {1, 2, 3};
  ToneGenerator::ToneGen(bank, zeros, 3, 0);
  // With no oscillators the buffer must be overwritten with silence and not left as it was. The
  // combined value is zero only if all three samples are.
  EXPECT_EQ(0, zeros[0] | zeros[1] | zeros[2]);
}

TEST(ToneGenerator, NewGeneratorIsSilentUntilSetUp) {
  ToneGenerator generator;
  int16_t buffer[8];
  EXPECT_FALSE(generator.isActive());
  EXPECT_EQ(0, generator.Read(buffer, sizeof(buffer), 100));
  // One byte has no room for a whole sample, and the next call passes no buffer at all; both must
  // answer 0.
  EXPECT_EQ(0, generator.Read(buffer, 1, 100));
  EXPECT_EQ(0, generator.Read(nullptr, 16, 100));
}

TEST(ToneGenerator, SetUpsOutsideTheTablesAreIgnored) {
  ToneGenerator generator;
  generator.TGNSetupTone(DTMF::DTMF_FLASH);
  generator.TGNSetupTone(static_cast<DTMF::Digit>(-1));
  // The tone table has 25 records, so 25 is the first index past its end, and -1 lies just before
  // its start.
  generator.TGNSetupTone(static_cast<ToneType::Tone>(25));
  generator.TGNSetupTone(static_cast<ToneType::Tone>(-1));
  EXPECT_FALSE(generator.isActive());

  generator.TGNSetupTone(ToneType::ZIP);
  render(generator, 100);
  generator.TGNSetupTone(DTMF::DTMF_FLASH);  // leaves the running tone as it was
  generator.TGNSetupTone(static_cast<ToneType::Tone>(40));
  const std::vector<int16_t> rest = render(generator, 10000);
  // ZIP lasts 2400 samples of tone and 800 of silence. With 100 already read, 3100 must remain,
  // which shows that the rejected set-ups neither restarted nor stopped it.
  EXPECT_EQ(3200u - 100u, rest.size());
}

TEST(ToneGenerator, SettingUpAgainRestartsWithTheNewRecord) {
  ToneGenerator generator;
  generator.TGNSetupTone(ToneType::INSIDE_DIAL_TONE);
  render(generator, 500);
  generator.TGNSetupTone(DTMF::DTMF_1);
  // The full 2400 samples of a digit come out, so neither the endless dial tone nor the 500
  // samples already read carry over.
  EXPECT_EQ(2400u, render(generator, 10000).size());
}

TEST(ToneGenerator, OddByteCountsProduceWholeSamples) {
  ToneGenerator generator;
  generator.TGNSetupTone(ToneType::INSIDE_DIAL_TONE);
  int16_t buffer[4];
  // Seven bytes hold three whole samples, so 6 bytes are reported and the odd byte is not counted.
  EXPECT_EQ(6, generator.Read(buffer, 7, 100));
}

}  // namespace
