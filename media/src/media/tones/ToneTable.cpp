#include "media/src/media/tones/ToneTable.h"

#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/ToneType.h"

namespace nuv {
namespace ecc {

namespace {

typedef TONE_TABLE_TYPE::Oscillator Osc;

// {initial value, coefficient} of each frequency at the peak amplitude it sounds with.
constexpr Osc kOff = {0, 0};
constexpr Osc k300 = {-840, 31863};    // A = 3600
constexpr Osc k350 = {-814, 31538};    // A = 3000
constexpr Osc k425 = {-1966, 30959};   // A = 6000
constexpr Osc k440 = {-2032, 30831};   // A = 6000
constexpr Osc k450 = {-1384, 30743};   // A = 4000
constexpr Osc k480 = {-1104, 30467};   // A = 3000
constexpr Osc k500 = {-1148, 30274};   // A = 3000
constexpr Osc k548 = {-1252, 29780};   // A = 3000
constexpr Osc k620 = {-1404, 28959};   // A = 3000
constexpr Osc k697 = {-1561, 27980};   // A = 3000
constexpr Osc k770 = {-1706, 26956};   // A = 3000
constexpr Osc k852 = {-1861, 25701};   // A = 3000
constexpr Osc k941 = {-2021, 24219};   // A = 3000
constexpr Osc k1000 = {-1414, 23170};  // A = 2000
constexpr Osc k1209 = {-2439, 19073};  // A = 3000
constexpr Osc k1336 = {-2601, 16325};  // A = 3000
constexpr Osc k1400 = {-5346, 14876};  // A = 6000
constexpr Osc k1477 = {-2750, 13085};  // A = 3000
constexpr Osc k1633 = {-2875, 9315};   // A = 3000 (the stored value, one unit off the formula)

constexpr uint16_t E = kToneEndless;

// Oscillator counts of tone steps 0, 2, 4 and 6.
constexpr uint16_t counts(unsigned s0, unsigned s2 = 0, unsigned s4 = 0, unsigned s6 = 0) {
  return static_cast<uint16_t>(s0 | s2 << 4 | s4 << 8 | s6 << 12);
}

// 200 ms of the digit's two frequencies, then a 100 ms tone step that sums nothing: silence.
constexpr TONE_TABLE_TYPE dtmf(Osc low, Osc high) {
  return TONE_TABLE_TYPE{{1600, 0, 800, 0, 0, 0, 0, 0}, {low, high, kOff, kOff},
                         {0, 0, 0, 0},                    0,
                         counts(2, 0)};
}

}  // namespace

const TONE_TABLE_TYPE DTMFTable[kDtmfToneCount] = {
    dtmf(k941, k1336),  // 0
    dtmf(k697, k1209),  // 1
    dtmf(k697, k1336),  // 2
    dtmf(k697, k1477),  // 3
    dtmf(k770, k1209),  // 4
    dtmf(k770, k1336),  // 5
    dtmf(k770, k1477),  // 6
    dtmf(k852, k1209),  // 7
    dtmf(k852, k1336),  // 8
    dtmf(k852, k1477),  // 9
    dtmf(k941, k1209),  // *
    dtmf(k941, k1477),  // #
    dtmf(k697, k1633),  // A
    dtmf(k770, k1633),  // B
    dtmf(k852, k1633),  // C
    dtmf(k941, k1633),  // D
};

// Cadences in samples (8 per ms); the passes are the repeat plus one.
const TONE_TABLE_TYPE ToneTable[kToneCount] = {
    // INSIDE_DIAL_TONE: continuous
    {{E, 0}, {k440, k350, kOff, kOff}, {0, 0, 0, 0}, E, counts(2)},
    // OUTSIDE_DIAL_TONE: continuous
    {{E, 0}, {k450, k548, kOff, kOff}, {0, 0, 0, 0}, E, counts(2)},
    // LINE_BUSY_TONE: 500 ms on, 500 ms off
    {{4000, 4000}, {k480, k620, kOff, kOff}, {0, 0, 0, 0}, E, counts(2)},
    // ALERTING_TONE: 2 s on, 4 s off
    {{16000, 32000}, {k440, k480, kOff, kOff}, {0, 0, 0, 0}, E, counts(2)},
    // BUSY_VERIFY_TONE: once
    {{16000, 800}, {k440, kOff, kOff, kOff}, {0, 0, 0, 0}, 0, counts(2)},
    // STUTTER_TONE: ten 100/100 ms bursts, then continuous dial tone on oscillators 3 and 4
    {{800, 800, E, 0}, {k350, k440, k350, k440}, {9, 0, 0, 0}, E, counts(2, 2)},
    // MSG_WAITING_TONE: ten bursts
    {{800, 800}, {k350, k440, kOff, kOff}, {0, 0, 0, 0}, 9, counts(2)},
    // REORDER_TONE: 250 ms on, 250 ms off
    {{2000, 2000}, {k480, k620, kOff, kOff}, {0, 0, 0, 0}, E, counts(2)},
    // CALL_WAITING_TONE
    {{3200, 800}, {k440, kOff, kOff, kOff}, {0, 0, 0, 0}, 0, counts(1)},
    // CALL_WAITING_2_TONE
    {{800, 800}, {k440, kOff, kOff, kOff}, {0, 0, 0, 0}, 1, counts(1)},
    // CALL_WAITING_3_TONE
    {{800, 800}, {k440, kOff, kOff, kOff}, {0, 0, 0, 0}, 2, counts(1)},
    // CALL_WAITING_4_TONE: 100 on, 100 off, 300 on, 100 off, 100 on
    {{800, 800, 2400, 800, 800, 0}, {k440, k440, k440, k440}, {0, 0, 0, 0}, 0, counts(1, 1, 1)},
    // HOLD_TONE
    {{800, 1200}, {k500, kOff, kOff, kOff}, {0, 0, 0, 0}, 2, counts(1)},
    // CONFIRMATION_TONE: 350 Hz is stored but beyond the count, so only 440 Hz sounds
    {{800, 800}, {k440, k350, kOff, kOff}, {0, 0, 0, 0}, 2, counts(1)},
    // PERMANENT_SIGNAL_TONE: continuous
    {{E, 0}, {k480, kOff, kOff, kOff}, {0, 0, 0, 0}, E, counts(1)},
    // REMINDER_RING_TONE
    {{4000, 4000}, {k440, k480, kOff, kOff}, {0, 0, 0, 0}, 0, counts(1)},
    // NO_TONE: the tone player stops the tone instead of playing this
    {{2000, 2000}, {k480, k620, kOff, kOff}, {0, 0, 0, 0}, E, counts(2)},
    // ZIP_ZIP
    {{2400, 800}, {k480, kOff, kOff, kOff}, {0, 0, 0, 0}, 1, counts(1)},
    // ZIP
    {{2400, 800}, {k480, kOff, kOff, kOff}, {0, 0, 0, 0}, 0, counts(1)},
    // BEEP_BONK
    {{16000, 800}, {k1000, kOff, kOff, kOff}, {0, 0, 0, 0}, 0, counts(1)},
    // RECORDERWARNING_TONE: 500 ms every 15 s; one step holds at most 65,534 samples, so the
    // 14.5 s of silence are two steps of 7.25 s
    {{4000, 58000, 0, 58000}, {k1400, kOff, kOff, kOff}, {0, 0, 0, 0}, E, counts(1, 0)},
    // RECORDERDETECTED_TONE
    {{4000, 58000, 0, 58000}, {k1400, kOff, kOff, kOff}, {0, 0, 0, 0}, E, counts(1, 0)},
    // MONITORWARNING_TONE
    {{12000, 64000, 4000, 64000}, {k480, k480, kOff, kOff}, {0, 0, 0, 0}, E, counts(1, 1)},
    // SECUREWARNING_TONE: 333 ms of 425 Hz and of 300 Hz in turn, three times
    {{2664, 0, 2664, 0}, {k425, k300, kOff, kOff}, {0, 0, 0, 0}, 2, counts(1, 1)},
    // NONSECUREWARNING_TONE: 80 ms of each, six times
    {{640, 0, 640, 0}, {k425, k300, kOff, kOff}, {0, 0, 0, 0}, 5, counts(1, 1)},
};

static_assert(DTMF::DTMF_D + 1 == kDtmfToneCount, "one record per DTMF digit");
static_assert(ToneType::NONSECUREWARNING_TONE + 1 == kToneCount, "one record per tone");

}  // namespace ecc
}  // namespace nuv
