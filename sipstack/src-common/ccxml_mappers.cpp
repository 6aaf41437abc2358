// Value mappers of the event-body codec.

#include "sipstack/src-common/ccxml_mappers.h"

#include <cstring>

namespace {

struct word_t {
  const char* word;
  int32_t value;
};

template <size_t N>
int32_t map_word(const word_t (&table)[N], const char* text, int32_t otherwise) {
  if (!text) return otherwise;
  for (const word_t& entry : table) {
    if (strcmp(entry.word, text) == 0) return entry.value;
  }
  return otherwise;
}

const word_t kTrueFalse[] = {{"true", 1}, {"false", 0}};
const word_t kOnOff[] = {{"on", 1}, {"off", 0}};
const word_t kYesNo[] = {{"no", 0}, {"yes", 1}};
const word_t kStationSequence[] = {
    {"StationSequenceFirst", 0}, {"StationSequenceMore", 1}, {"StationSequenceLast", 2}};
const word_t kInvokeType[] = {{"explicit", 0}};
const word_t kLinekeyEvent[] = {{"line", 0}, {"speeddial", 1}, {"privacy", 2}};
const word_t kToneDirection[] = {{"user", 1}, {"network", 2}, {"all", 3}};
const word_t kRingMode[] = {{"default", 0}, {"enable", 1}, {"disable", 2}};
const word_t kLampStatus[] = {{"off", 0}, {"on", 1}, {"blink", 2}, {"flash", 3}};
const word_t kPickupType[] = {{"pickup", 1}, {"grouppickup", 2}, {"otherpickup", 3}};
const word_t kMonitorMode[] = {{"silent", 1}, {"coaching", 2}};
const word_t kPersist[] = {{"one-shot", 0}, {"persist", 1}, {"single-notify", 2}};
const word_t kDirection[] = {{"initiator", 0}, {"recipient", 1}};
// "internal" is the call-control hold reason 6, the value the hook-state writer names
// "internal", so that a decoded dialog writes back as it came.
const word_t kHoldReason[] = {{"none", 0}, {"transfer", 1}, {"conference", 2}, {"internal", 6}};
const word_t kCallLock[] = {{"unlocked", 0}, {"locked", 1}, {"remote-locked", 2}};
const word_t kOrientation[] = {{"Unspecified", 0}, {"To", 1}, {"From", 2}};
const word_t kParkEvent[] = {
    {"parked", 1}, {"reminder", 2}, {"retrieved", 3}, {"forwarded", 4}, {"abandoned", 5}};
const word_t kDialogEvent[] = {{"cancelled", 0}, {"rejected", 1},   {"replaced", 2}, {"local-bye", 3},
                               {"remote-bye", 4}, {"error", 5}, {"timeout", 6}};
const word_t kStateValues[] = {{"partial", 0}};
const word_t kStateType[] = {{"trying", 0}, {"proceeding", 1}, {"early", 2}, {"confirmed", 3}};

// The media interface's tone numbers; 28 marks tones the phone does not play.
constexpr int32_t kToneUnsupported = 28;
constexpr int32_t kToneNone = 16;
const word_t kToneType[] = {
    {"DtInsideDialTone", 0},
    {"DtOutsideDialTone", 1},
    {"DtLineBusyTone", 2},
    {"DtAlertingTone", 3},
    {"DtBusyVerificationTone", 4},
    {"DtStutterTone", 5},
    {"DtPartialDialTone", 5},
    {"DtMsgWaitingTone", 6},
    {"DtReorderTone", 7},
    {"DtCallWaitingTone", 8},
    {"DtCallWaiting_2_Tone", 9},
    {"DtCallWaiting_3_Tone", 10},
    {"DtCallWaiting_4_Tone", 11},
    {"DtHoldTone", 12},
    {"DtConfirmationTone", 13},
    {"DtPermanentSignalTone", 14},
    {"Dt_ReminderRing", 15},
    {"Dt_NoTone", kToneNone},
    {"DtZipZip", 17},
    {"DtZip", 18},
    {"DtBeepBonk", 19},
    {"Dt_PrecedenceRingbackTone", 20},
    {"Dt_PreemptionTone", 21},
    {"Dt_PrecedenceCallWaitingTone", 22},
    {"DtRecorderWarningTone", 23},
    {"DtRecorderDetectedTone", 24},
    {"DtMonitorWarningTone", 25},
    {"DtSecureWarningTone", 26},
    {"DtNonSecureWarningTone", 27},
    {"DtSilence", kToneUnsupported},
    {"DtDtmf1", kToneUnsupported},
    {"DtDtmf2", kToneUnsupported},
    {"DtDtmf3", kToneUnsupported},
    {"DtDtmf4", kToneUnsupported},
    {"DtDtmf5", kToneUnsupported},
    {"DtDtmf6", kToneUnsupported},
    {"DtDtmf7", kToneUnsupported},
    {"DtDtmf8", kToneUnsupported},
    {"DtDtmf9", kToneUnsupported},
    {"DtDtmf0", kToneUnsupported},
    {"DtDtmfStar", kToneUnsupported},
    {"DtDtmfPound", kToneUnsupported},
    {"DtDtmfA", kToneUnsupported},
    {"DtDtmfB", kToneUnsupported},
    {"DtDtmfC", kToneUnsupported},
    {"DtDtmfD", kToneUnsupported},
    {"DtRevertingTone", kToneUnsupported},
    {"DtReceiverOffHookTone", kToneUnsupported},
    {"DtNoSuchNumberTone", kToneUnsupported},
    {"DtCampOnIndicationTone", kToneUnsupported},
    {"DtRecallDialTone", kToneUnsupported},
    {"DtMusicTone", kToneUnsupported},
    {"DtTestTone", kToneUnsupported},
    {"Dt_AddCallWaiting", kToneUnsupported},
    {"Dt_PriorityCallWait", kToneUnsupported},
    {"Dt_RecallDial", kToneUnsupported},
    {"Dt_DistinctAlert", kToneUnsupported},
    {"Dt_PriorityAlert", kToneUnsupported},
    {"Dt_HIGHTONE", kToneUnsupported},
    {"Dt_FLASHOVERRIDE", kToneUnsupported},
    {"Dt_FLASH", kToneUnsupported},
    {"Dt_PRIORITY", kToneUnsupported},
    {"Dt_IMMEDIATE", kToneUnsupported},
    {"Dt_PREAMPWARN", kToneUnsupported},
};

}  // namespace

int32_t trueOrfalse(const char* text) { return map_word(kTrueFalse, text, 0); }
int32_t onOroff(const char* text) { return map_word(kOnOff, text, 0); }
int32_t rccHlogStatus(const char* text) { return map_word(kOnOff, text, 0); }
int32_t yesOrno(const char* text) { return map_word(kYesNo, text, 2); }
int32_t stationSequence(const char* text) { return map_word(kStationSequence, text, 0); }
int32_t softkeyInvokeType(const char* text) { return map_word(kInvokeType, text, 1); }
int32_t linekeyEvent(const char* text) { return map_word(kLinekeyEvent, text, 0); }
int32_t rccToneDirection(const char* text) { return map_word(kToneDirection, text, 1); }
int32_t rccRingMode(const char* text) { return map_word(kRingMode, text, 0); }
int32_t rccLampStatus(const char* text) { return map_word(kLampStatus, text, 0); }
int32_t pickupType(const char* text) { return map_word(kPickupType, text, 1); }
int32_t rccMonitorMode(const char* text) { return map_word(kMonitorMode, text, 1); }
int32_t rccNotifyreqStatus(const char*) { return 1; }
int32_t persistType(const char* text) { return map_word(kPersist, text, 0); }
int32_t directionValues(const char* text) { return map_word(kDirection, text, 0); }
int32_t holdReason(const char* text) { return map_word(kHoldReason, text, 0); }
int32_t callLock(const char* text) { return map_word(kCallLock, text, 0); }
int32_t callOrientation(const char* text) { return map_word(kOrientation, text, 0); }
int32_t parkEventValues(const char* text) { return map_word(kParkEvent, text, 6); }
int32_t eventValues(const char* text) { return map_word(kDialogEvent, text, 0); }
int32_t stateValues(const char* text) { return map_word(kStateValues, text, 1); }
int32_t stateType(const char* text) { return map_word(kStateType, text, 4); }
int32_t rccToneType(const char* text) { return map_word(kToneType, text, kToneNone); }

const char* persist_word(int32_t persist) {
  return persist == 0 ? "one-shot" : persist == 1 ? "persist" : "single-notify";
}

const char* station_sequence_word(int32_t sequence) {
  return sequence == 0 ? "StationSequenceFirst" : sequence == 1 ? "StationSequenceMore" : "StationSequenceLast";
}

const char* linekey_event_word(int32_t event) {
  return event == 0 ? "line" : event == 1 ? "speeddial" : "privacy";
}

const char* hold_reason_word(int32_t reason) {
  switch (reason) {
    case 1: return "transfer";
    case 2: return "conference";
    case 6: return "internal";
    default: return "none";
  }
}

const char* true_false_word(int32_t value) { return value ? "true" : "false"; }
