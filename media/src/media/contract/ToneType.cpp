#include "media/src/media/contract/ToneType.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {ToneType::INSIDE_DIAL_TONE, "INSIDE_DIAL_TONE"},
    {ToneType::OUTSIDE_DIAL_TONE, "OUTSIDE_DIAL_TONE"},
    {ToneType::LINE_BUSY_TONE, "LINE_BUSY_TONE"},
    {ToneType::ALERTING_TONE, "ALERTING_TONE"},
    {ToneType::BUSY_VERIFY_TONE, "BUSY_VERIFY_TONE"},
    {ToneType::STUTTER_TONE, "STUTTER_TONE"},
    {ToneType::MSG_WAITING_TONE, "MSG_WAITING_TONE"},
    {ToneType::REORDER_TONE, "REORDER_TONE"},
    {ToneType::CALL_WAITING_TONE, "CALL_WAITING_TONE"},
    {ToneType::CALL_WAITING_2_TONE, "CALL_WAITING_2_TONE"},
    {ToneType::CALL_WAITING_3_TONE, "CALL_WAITING_3_TONE"},
    {ToneType::CALL_WAITING_4_TONE, "CALL_WAITING_4_TONE"},
    {ToneType::HOLD_TONE, "HOLD_TONE"},
    {ToneType::CONFIRMATION_TONE, "CONFIRMATION_TONE"},
    {ToneType::PERMANENT_SIGNAL_TONE, "PERMANENT_SIGNAL_TONE"},
    {ToneType::REMINDER_RING_TONE, "REMINDER_RING_TONE"},
    {ToneType::NO_TONE, "NO_TONE"},
    {ToneType::ZIP_ZIP, "ZIP_ZIP"},
    {ToneType::ZIP, "ZIP"},
    {ToneType::BEEP_BONK, "BEEP_BONK"},
    {ToneType::RECORDERWARNING_TONE, "RECORDERWARNING_TONE"},
    {ToneType::RECORDERDETECTED_TONE, "RECORDERDETECTED_TONE"},
    {ToneType::MONITORWARNING_TONE, "MONITORWARNING_TONE"},
    {ToneType::SECUREWARNING_TONE, "SECUREWARNING_TONE"},
    {ToneType::NONSECUREWARNING_TONE, "NONSECUREWARNING_TONE"},
};

}  // namespace

std::string ToneType::toString(Tone value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

int ToneType::compareTonePriority(Tone a, Tone b) {
  if (a == b) return 0;
  if (a == RECORDERWARNING_TONE) return 1;
  if (b == RECORDERWARNING_TONE) return -1;
  return 0;
}

}  // namespace ecc
}  // namespace nuv
