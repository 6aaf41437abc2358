// The value mappers: every word of every table, the value for anything else, and the words
// the writers put back.

#include "sipstack/src-common/ccxml_mappers.h"

#include <gtest/gtest.h>

namespace {

// Pins the numbers that the mappers give for words, and the words that the writers give for
// numbers. Most mappers share one signature, so a single table of function pointers covers them in
// one loop; the tone names have a table of their own, and null input is tested separately because
// the loop builds its trace message from the word. The two directions are not exact inverses,
// since a value outside a table falls back differently when it is read and when it is written.
struct MapperCase {
  const char* mapper_name;
  int32_t (*mapper)(const char*);
  const char* word;
  int32_t value;
};

// Expands to two initialisers, the name as text and the function itself, so the label in a failure
// message cannot drift from the mapper called: M(onOroff) gives "onOroff", onOroff. It is
// undefined after the table because so short a name would easily clash.
#define M(f) #f, f

// The value for an unknown word differs from mapper to mapper: 0 for trueOrfalse, 1 for
// pickupType, 2 for yesOrno, 4 for stateType and 6 for parkEventValues. It is often also the value
// of a real word, so a caller cannot tell "other" from "cancelled" in eventValues, as both give 0.
// Matching is case-sensitive: "TRUE", "On" and "to" count as unknown. The numbers need not be
// consecutive, as holdReason goes from 2 for "conference" to 6 for "internal".
const MapperCase kCases[] = {
    {M(trueOrfalse), "true", 1},        {M(trueOrfalse), "false", 0},     {M(trueOrfalse), "TRUE", 0},
    {M(trueOrfalse), "yes", 0},         {M(onOroff), "on", 1},            {M(onOroff), "off", 0},
    {M(onOroff), "On", 0},              {M(rccHlogStatus), "on", 1},      {M(rccHlogStatus), "off", 0},
    {M(rccHlogStatus), "x", 0},         {M(yesOrno), "no", 0},            {M(yesOrno), "yes", 1},
    {M(yesOrno), "maybe", 2},           {M(yesOrno), "", 2},
    {M(stationSequence), "StationSequenceFirst", 0},
    {M(stationSequence), "StationSequenceMore", 1},
    {M(stationSequence), "StationSequenceLast", 2},
    {M(stationSequence), "StationSequenceNext", 0},
    {M(softkeyInvokeType), "explicit", 0},
    {M(softkeyInvokeType), "implicit", 1},
    {M(softkeyInvokeType), "\n  ", 1},
    {M(linekeyEvent), "line", 0},       {M(linekeyEvent), "speeddial", 1}, {M(linekeyEvent), "privacy", 2},
    {M(linekeyEvent), "other", 0},      {M(rccToneDirection), "user", 1}, {M(rccToneDirection), "network", 2},
    {M(rccToneDirection), "all", 3},    {M(rccToneDirection), "both", 1}, {M(rccRingMode), "default", 0},
    {M(rccRingMode), "enable", 1},      {M(rccRingMode), "disable", 2},   {M(rccRingMode), "loud", 0},
    {M(rccLampStatus), "off", 0},       {M(rccLampStatus), "on", 1},      {M(rccLampStatus), "blink", 2},
    {M(rccLampStatus), "flash", 3},     {M(rccLampStatus), "wink", 0},    {M(pickupType), "pickup", 1},
    {M(pickupType), "grouppickup", 2},  {M(pickupType), "otherpickup", 3}, {M(pickupType), "directed", 1},
    {M(rccMonitorMode), "silent", 1},   {M(rccMonitorMode), "coaching", 2}, {M(rccMonitorMode), "barge", 1},
    {M(rccNotifyreqStatus), "anything", 1},
    {M(rccNotifyreqStatus), "", 1},     {M(persistType), "one-shot", 0},  {M(persistType), "persist", 1},
    {M(persistType), "single-notify", 2}, {M(persistType), "always", 0},
    {M(directionValues), "initiator", 0}, {M(directionValues), "recipient", 1},
    {M(directionValues), "sideways", 0},
    {M(holdReason), "none", 0},         {M(holdReason), "transfer", 1},   {M(holdReason), "conference", 2},
    {M(holdReason), "internal", 6},     {M(holdReason), "swap", 0},       {M(callLock), "unlocked", 0},
    {M(callLock), "locked", 1},         {M(callLock), "remote-locked", 2}, {M(callLock), "open", 0},
    {M(callOrientation), "Unspecified", 0}, {M(callOrientation), "To", 1}, {M(callOrientation), "From", 2},
    {M(callOrientation), "to", 0},      {M(parkEventValues), "parked", 1}, {M(parkEventValues), "reminder", 2},
    {M(parkEventValues), "retrieved", 3}, {M(parkEventValues), "forwarded", 4},
    {M(parkEventValues), "abandoned", 5}, {M(parkEventValues), "lost", 6},
    {M(eventValues), "cancelled", 0},   {M(eventValues), "rejected", 1},  {M(eventValues), "replaced", 2},
    {M(eventValues), "local-bye", 3},   {M(eventValues), "remote-bye", 4}, {M(eventValues), "error", 5},
    {M(eventValues), "timeout", 6},     {M(eventValues), "other", 0},     {M(stateValues), "partial", 0},
    {M(stateValues), "full", 1},        {M(stateValues), "", 1},          {M(stateType), "trying", 0},
    {M(stateType), "proceeding", 1},    {M(stateType), "early", 2},       {M(stateType), "confirmed", 3},
    {M(stateType), "terminated", 4},    {M(stateType), "", 4},
};

#undef M

}  // namespace

TEST(CcxmlMappers, EveryWordAndTheValueForAnythingElse) {
  for (const MapperCase& c : kCases) {
    // Starting with a std::string makes each + a concatenation; with character pointers alone it
    // would not compile. The word must not be null here, which is why null has its own test.
    SCOPED_TRACE(std::string(c.mapper_name) + "(\"" + c.word + "\")");
    EXPECT_EQ(c.mapper(c.word), c.value);
  }
}

// The names fall into three groups. Those with a number of their own run from 0 to 27, where
// DtStutterTone and DtPartialDialTone share 5. Names that are known but have no separate number
// give 28, the value of DtSilence, as DtDtmf5 does. Unknown names give 16, the value of Dt_NoTone.
// Case matters here as well: "DtZip" is 18 but "dtzip" is 16. Moving a name from the second group
// to the third would change its result from 28 to 16.
TEST(CcxmlMappers, ToneNamesMapToMediaToneNumbers) {
  const struct {
    const char* name;
    int32_t tone;
  } cases[] = {
      {"DtInsideDialTone", 0},        {"DtOutsideDialTone", 1},        {"DtLineBusyTone", 2},
      {"DtAlertingTone", 3},          {"DtBusyVerificationTone", 4},   {"DtStutterTone", 5},
      {"DtPartialDialTone", 5},       {"DtMsgWaitingTone", 6},         {"DtReorderTone", 7},
      {"DtCallWaitingTone", 8},       {"DtCallWaiting_2_Tone", 9},     {"DtCallWaiting_3_Tone", 10},
      {"DtCallWaiting_4_Tone", 11},   {"DtHoldTone", 12},              {"DtConfirmationTone", 13},
      {"DtPermanentSignalTone", 14},  {"Dt_ReminderRing", 15},         {"Dt_NoTone", 16},
      {"DtZipZip", 17},               {"DtZip", 18},                   {"DtBeepBonk", 19},
      {"Dt_PrecedenceRingbackTone", 20}, {"Dt_PreemptionTone", 21},    {"Dt_PrecedenceCallWaitingTone", 22},
      {"DtRecorderWarningTone", 23},  {"DtRecorderDetectedTone", 24},  {"DtMonitorWarningTone", 25},
      {"DtSecureWarningTone", 26},    {"DtNonSecureWarningTone", 27},  {"DtSilence", 28},
      {"DtDtmf1", 28},                {"DtDtmf5", 28},                 {"DtDtmf0", 28},
      {"DtDtmfStar", 28},             {"DtDtmfPound", 28},             {"DtDtmfA", 28},
      {"DtDtmfD", 28},                {"DtRevertingTone", 28},         {"DtReceiverOffHookTone", 28},
      {"DtNoSuchNumberTone", 28},     {"DtCampOnIndicationTone", 28},  {"DtRecallDialTone", 28},
      {"DtMusicTone", 28},            {"DtTestTone", 28},              {"Dt_AddCallWaiting", 28},
      {"Dt_PriorityCallWait", 28},    {"Dt_RecallDial", 28},           {"Dt_DistinctAlert", 28},
      {"Dt_PriorityAlert", 28},       {"Dt_HIGHTONE", 28},             {"Dt_FLASHOVERRIDE", 28},
      {"Dt_FLASH", 28},               {"Dt_PRIORITY", 28},             {"Dt_IMMEDIATE", 28},
      {"Dt_PREAMPWARN", 28},          {"DtNoSuchTone", 16},            {"dtzip", 16},
      {"", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rccToneType(c.name), c.tone);
  }
}

// Null must be caught before any string comparison. It gives the same result as the empty string
// in the tables above: 2, 4 and 16.
TEST(CcxmlMappers, MissingTextTakesTheValueForAnythingElse) {
  EXPECT_EQ(yesOrno(nullptr), 2);
  EXPECT_EQ(stateType(nullptr), 4);
  EXPECT_EQ(rccToneType(nullptr), 16);
}

// Numbers without a word still produce valid text, so the writers never have to fail on the values
// tried here. For persist, station sequence and line key event, the word of the highest number
// serves as the fallback.
TEST(CcxmlMappers, WordsWrittenBack) {
  EXPECT_STREQ(persist_word(0), "one-shot");
  EXPECT_STREQ(persist_word(1), "persist");
  EXPECT_STREQ(persist_word(2), "single-notify");
  EXPECT_STREQ(persist_word(9), "single-notify");
  EXPECT_STREQ(station_sequence_word(0), "StationSequenceFirst");
  EXPECT_STREQ(station_sequence_word(1), "StationSequenceMore");
  EXPECT_STREQ(station_sequence_word(2), "StationSequenceLast");
  EXPECT_STREQ(station_sequence_word(7), "StationSequenceLast");
  EXPECT_STREQ(linekey_event_word(0), "line");
  EXPECT_STREQ(linekey_event_word(1), "speeddial");
  // Written out, 5 becomes "privacy", while linekeyEvent reads an unknown word as 0, which is
  // "line".
  EXPECT_STREQ(linekey_event_word(5), "privacy");
  EXPECT_STREQ(hold_reason_word(1), "transfer");
  EXPECT_STREQ(hold_reason_word(2), "conference");
  EXPECT_STREQ(hold_reason_word(6), "internal");
  // The number 3 lies in the gap between "conference" at 2 and "internal" at 6. The fallback here
  // is the word for 0, not the last word as in the writers above.
  EXPECT_STREQ(hold_reason_word(3), "none");
  EXPECT_STREQ(true_false_word(1), "true");
  EXPECT_STREQ(true_false_word(0), "false");
}
