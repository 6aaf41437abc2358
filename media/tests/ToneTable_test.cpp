// The tone records hold the cadences, repeats and oscillator settings of the tone plan: every
// oscillator is round(32768·cos 2πf/8000) and round(−A·sin 2πf/8000) for its frequency and
// amplitude (1633 Hz keeps its stored −2875), and every DTMF digit has its two frequencies.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/ToneType.h"
#include "media/src/media/tones/ToneTable.h"

namespace {

using namespace nuv::ecc;

// Peak amplitude of each frequency the tables use.
const std::map<int, int> kAmplitude = {
    {300, 3600},  {350, 3000},  {425, 6000},  {440, 6000},  {450, 4000},
    {480, 3000},  {500, 3000},  {548, 3000},  {620, 3000},  {697, 3000},
    {770, 3000},  {852, 3000},  {941, 3000},  {1000, 2000}, {1209, 3000},
    {1336, 3000}, {1400, 6000}, {1477, 3000}, {1633, 3000}};

void expectOscillator(const TONE_TABLE_TYPE::Oscillator& osc, int hz) {
  SCOPED_TRACE(std::to_string(hz) + " Hz");
  // A frequency of 0 marks an unused oscillator, whose two settings must both be zero.
  if (hz == 0) {
    EXPECT_EQ(0, osc.coefficient);
    EXPECT_EQ(0, osc.initialValue);
    return;
  }
  const double w = 2 * M_PI * hz / 8000.0;
  // The cosine is stored as a fixed-point number with 32768 for 1.0. For 1000 Hz, w is a quarter
  // of pi, which gives 23170, and with amplitude 2,000 the initial value below is -1414.
  EXPECT_EQ(std::lround(32768 * std::cos(w)), osc.coefficient);
  // The lookup uses at, so a frequency without an amplitude throws and fails the test instead of
  // being checked against an amplitude of 0.
  const long initial = hz == 1633 ? -2875 : std::lround(-kAmplitude.at(hz) * std::sin(w));
  EXPECT_EQ(initial, osc.initialValue);
}

// Lists shorter than the record are filled up with zeros by the test, so a row names only the
// entries that matter. Tone steps are the even cadence entries, and each of them has one entry in
// counts.
struct ToneRow {
  ToneType::Tone tone;
  std::vector<unsigned> cadence;
  std::vector<int> oscillators;  // Hz in order; the rest are silent
  std::vector<unsigned> counts;  // of tone steps 0, 2, 4, 6
  std::vector<int> pairRepeats;
  int passes;  // 0: endless
};

// This cadence length means a step without end, so the steps after it are never reached.
const unsigned E = 65535;

// A row may list more oscillators than its counts use: CONFIRMATION_TONE and REMINDER_RING_TONE
// store a second frequency but sound only the first. Repeats come on top of the first play, so the
// 9 of STUTTER_TONE gives ten bursts before the endless step. The recorder tones have an empty
// second tone step with no oscillators, which joins two pauses of 58000 into one.
const ToneRow kTones[] = {
    {ToneType::INSIDE_DIAL_TONE, {E, 0}, {440, 350}, {2}, {0}, 0},
    {ToneType::OUTSIDE_DIAL_TONE, {E, 0}, {450, 548}, {2}, {0}, 0},
    {ToneType::LINE_BUSY_TONE, {4000, 4000}, {480, 620}, {2}, {0}, 0},
    {ToneType::ALERTING_TONE, {16000, 32000}, {440, 480}, {2}, {0}, 0},
    {ToneType::BUSY_VERIFY_TONE, {16000, 800}, {440}, {2}, {0}, 1},
    {ToneType::STUTTER_TONE, {800, 800, E, 0}, {350, 440, 350, 440}, {2, 2}, {9, 0}, 0},
    {ToneType::MSG_WAITING_TONE, {800, 800}, {350, 440}, {2}, {0}, 10},
    {ToneType::REORDER_TONE, {2000, 2000}, {480, 620}, {2}, {0}, 0},
    {ToneType::CALL_WAITING_TONE, {3200, 800}, {440}, {1}, {0}, 1},
    {ToneType::CALL_WAITING_2_TONE, {800, 800}, {440}, {1}, {0}, 2},
    {ToneType::CALL_WAITING_3_TONE, {800, 800}, {440}, {1}, {0}, 3},
    {ToneType::CALL_WAITING_4_TONE, {800, 800, 2400, 800, 800, 0}, {440, 440, 440, 440},
     {1, 1, 1}, {0, 0, 0}, 1},
    {ToneType::HOLD_TONE, {800, 1200}, {500}, {1}, {0}, 3},
    {ToneType::CONFIRMATION_TONE, {800, 800}, {440, 350}, {1}, {0}, 3},
    {ToneType::PERMANENT_SIGNAL_TONE, {E, 0}, {480}, {1}, {0}, 0},
    {ToneType::REMINDER_RING_TONE, {4000, 4000}, {440, 480}, {1}, {0}, 1},
    {ToneType::NO_TONE, {2000, 2000}, {480, 620}, {2}, {0}, 0},
    {ToneType::ZIP_ZIP, {2400, 800}, {480}, {1}, {0}, 2},
    {ToneType::ZIP, {2400, 800}, {480}, {1}, {0}, 1},
    {ToneType::BEEP_BONK, {16000, 800}, {1000}, {1}, {0}, 1},
    {ToneType::RECORDERWARNING_TONE, {4000, 58000, 0, 58000}, {1400}, {1, 0}, {0, 0}, 0},
    {ToneType::RECORDERDETECTED_TONE, {4000, 58000, 0, 58000}, {1400}, {1, 0}, {0, 0}, 0},
    {ToneType::MONITORWARNING_TONE, {12000, 64000, 4000, 64000}, {480, 480}, {1, 1}, {0, 0}, 0},
    {ToneType::SECUREWARNING_TONE, {2664, 0, 2664, 0}, {425, 300}, {1, 1}, {0, 0}, 3},
    {ToneType::NONSECUREWARNING_TONE, {640, 0, 640, 0}, {425, 300}, {1, 1}, {0, 0}, 6},
};

TEST(ToneTable, EveryToneRecordMatchesThePlan) {
  // The row count is asserted first, so a tone added to the table without a row here stops the
  // test.
  ASSERT_EQ(static_cast<size_t>(kToneCount), sizeof(kTones) / sizeof(kTones[0]));
  for (const ToneRow& row : kTones) {
    SCOPED_TRACE(ToneType::toString(row.tone));
    const TONE_TABLE_TYPE& record = ToneTable[row.tone];
    for (int step = 0; step < 8; ++step) {
      const unsigned expected = step < static_cast<int>(row.cadence.size()) ? row.cadence[step] : 0;
      EXPECT_EQ(expected, record.cadence[step]) << "step " << step;
    }
    for (int i = 0; i < 4; ++i) {
      expectOscillator(record.oscillators[i],
                       i < static_cast<int>(row.oscillators.size()) ? row.oscillators[i] : 0);
    }
    unsigned counts = 0;
    // Each tone step has four bits, the first step in the lowest. Counts of {2, 2} become 0x22,
    // and {1, 1, 1} becomes 0x111.
    for (size_t i = 0; i < row.counts.size(); ++i) counts |= row.counts[i] << (4 * i);
    EXPECT_EQ(counts, record.oscillatorCounts);
    for (int pair = 0; pair < 4; ++pair) {
      const int expected =
          pair < static_cast<int>(row.pairRepeats.size()) ? row.pairRepeats[pair] : 0;
      EXPECT_EQ(expected, record.pairRepeats[pair]) << "pair " << pair;
    }
    // The record stores the passes after the first one, so 10 passes are stored as 9 and a single
    // pass as 0. An endless tone is 0 in the row and 65535 in the record.
    EXPECT_EQ(row.passes == 0 ? 65535u : static_cast<unsigned>(row.passes - 1), record.repeat);
    // The tone steps never sum more oscillators than the bank has.
    unsigned total = 0;
    // The steps take their oscillators one after another from a bank of four, so the sum is
    // limited and not just each count.
    for (int step = 0; step < 4; ++step) total += (record.oscillatorCounts >> (4 * step)) & 0xF;
    EXPECT_LE(total, 4u);
  }
}

TEST(ToneTable, EveryDigitHasItsTwoFrequenciesFor200msThenSilence) {
  // Both lists are indexed by the digit enumerators, so an entry in one belongs to the entry at
  // the same place in the other.
  const int low[] = {941, 697, 697, 697, 770, 770, 770, 852,
                     852, 852, 941, 941, 697, 770, 852, 941};
  const int high[] = {1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209,
                      1336, 1477, 1209, 1477, 1633, 1633, 1633, 1633};
  for (int digit = 0; digit < kDtmfToneCount; ++digit) {
    SCOPED_TRACE(DTMF::toString(static_cast<DTMF::Digit>(digit)));
    const TONE_TABLE_TYPE& record = DTMFTable[digit];
    // The silence of 800 samples, 100 ms, is the second tone step and not a pause. It is silent
    // because the count 0x02 checked below gives two oscillators to the first tone step and none
    // to this one.
    const unsigned cadence[8] = {1600, 0, 800, 0, 0, 0, 0, 0};
    for (int step = 0; step < 8; ++step) EXPECT_EQ(cadence[step], record.cadence[step]);
    expectOscillator(record.oscillators[0], low[digit]);
    expectOscillator(record.oscillators[1], high[digit]);
    expectOscillator(record.oscillators[2], 0);
    expectOscillator(record.oscillators[3], 0);
    EXPECT_EQ(0x02, record.oscillatorCounts);
    for (int pair = 0; pair < 4; ++pair) EXPECT_EQ(0, record.pairRepeats[pair]);
    // Zero further passes means that the digit sounds once.
    EXPECT_EQ(0, record.repeat);
  }
}

}  // namespace
