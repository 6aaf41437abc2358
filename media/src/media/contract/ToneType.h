#pragma once
// Call-progress tones that the stack asks a termination to play.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct ToneType {
  enum Tone {
    INSIDE_DIAL_TONE = 0,
    OUTSIDE_DIAL_TONE = 1,
    LINE_BUSY_TONE = 2,
    ALERTING_TONE = 3,
    BUSY_VERIFY_TONE = 4,
    STUTTER_TONE = 5,
    MSG_WAITING_TONE = 6,
    REORDER_TONE = 7,
    CALL_WAITING_TONE = 8,
    CALL_WAITING_2_TONE = 9,
    CALL_WAITING_3_TONE = 10,
    CALL_WAITING_4_TONE = 11,
    HOLD_TONE = 12,
    CONFIRMATION_TONE = 13,
    PERMANENT_SIGNAL_TONE = 14,
    REMINDER_RING_TONE = 15,
    NO_TONE = 16,
    ZIP_ZIP = 17,
    ZIP = 18,
    BEEP_BONK = 19,
    RECORDERWARNING_TONE = 20,
    RECORDERDETECTED_TONE = 21,
    MONITORWARNING_TONE = 22,
    SECUREWARNING_TONE = 23,
    NONSECUREWARNING_TONE = 24,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(Tone value);

  /// 0 when a equals b; +1 when a is RECORDERWARNING_TONE, -1 when b is; otherwise 0.
  /// The recorder warning outranks every other tone, and all others rank alike.
  static int compareTonePriority(Tone a, Tone b);
};

}  // namespace ecc
}  // namespace nuv
