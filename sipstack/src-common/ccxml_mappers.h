#pragma once
// Private to the event-body codec: the value mappers that turn the words of a body into
// numbers (exact comparison, first match wins, a fixed value for anything else), and the
// words the writers put back.

#include <cstdint>

int32_t trueOrfalse(const char* text);         // "true" 1, "false" 0; else 0
int32_t onOroff(const char* text);             // "on" 1, "off" 0; else 0
int32_t rccHlogStatus(const char* text);       // as onOroff
int32_t yesOrno(const char* text);             // "no" 0, "yes" 1; else 2
int32_t stationSequence(const char* text);     // First 0, More 1, Last 2; else 0
int32_t softkeyInvokeType(const char* text);   // "explicit" 0; else 1
int32_t linekeyEvent(const char* text);        // "line" 0, "speeddial" 1, "privacy" 2; else 0
int32_t rccToneDirection(const char* text);    // "user" 1, "network" 2, "all" 3; else 1
int32_t rccRingMode(const char* text);         // "default" 0, "enable" 1, "disable" 2; else 0
int32_t rccLampStatus(const char* text);       // "off" 0, "on" 1, "blink" 2, "flash" 3; else 0
int32_t pickupType(const char* text);          // "pickup" 1, "grouppickup" 2, "otherpickup" 3; else 1
int32_t rccMonitorMode(const char* text);      // "silent" 1, "coaching" 2; else 1
int32_t rccNotifyreqStatus(const char* text);  // any text 1
int32_t persistType(const char* text);         // "one-shot" 0, "persist" 1, "single-notify" 2; else 0
int32_t directionValues(const char* text);     // "initiator" 0, "recipient" 1; else 0
int32_t holdReason(const char* text);          // "none" 0, "transfer" 1, "conference" 2, "internal" 6
int32_t callLock(const char* text);            // "unlocked" 0, "locked" 1, "remote-locked" 2; else 0
int32_t callOrientation(const char* text);     // "Unspecified" 0, "To" 1, "From" 2; else 0
int32_t parkEventValues(const char* text);     // parked 1 ... abandoned 5; else 6
int32_t eventValues(const char* text);         // cancelled 0 ... timeout 6; else 0
int32_t stateValues(const char* text);         // "partial" 0; else 1
int32_t stateType(const char* text);           // trying 0, proceeding 1, early 2, confirmed 3; else 4
int32_t rccToneType(const char* text);         // tone names to media tone numbers; else 16

// Words written back.
const char* persist_word(int32_t persist);            // 0 one-shot, 1 persist, else single-notify
const char* station_sequence_word(int32_t sequence);  // 0 First, 1 More, else Last
const char* linekey_event_word(int32_t event);        // 0 line, 1 speeddial, else privacy
const char* hold_reason_word(int32_t reason);         // 1 transfer, 2 conference, 6 internal, else none
const char* true_false_word(int32_t value);           // non-zero "true", 0 "false"
