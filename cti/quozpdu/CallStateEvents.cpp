#include "cti/quozpdu/CallStateEvents.h"

#include <utility>

// ---- PDU 48 LINE_NEW_CALL_EVENT --------------------------------------------------------------

NewCallEvent::NewCallEvent() { pduNum = quoz::LINE_NEW_CALL_EVENT; }
NewCallEvent::NewCallEvent(const LineHandle& handle) : LineEvent(handle) {
  pduNum = quoz::LINE_NEW_CALL_EVENT;
}

void NewCallEvent::fields(FieldVisitor& f) {
  LineEvent::fields(f);        // 0-1
  f.flag(opaqueFlag1);         // 2
  f.string(opaqueText1);       // 3
  f.handle(callHandle);        // 5
  f.handle(globalCallHandle);  // 7
  f.string(opaqueText2);       // 9
  f.string(opaqueText3);       // 11
  f.string(opaqueText4);       // 13
  f.int32(state);              // 15
  f.int32(origin);             // 16
  f.bytes(opaqueBytes1);       // 17
  f.int32(opaqueInt1);         // 19
  f.int32(opaqueInt2);         // 20
  f.int32(opaqueInt3);         // 21
  f.int32(reason);             // 22
  f.string(callingPartyName);  // 23
  f.string(calledPartyName);   // 25
  f.string(opaqueText5);       // 27
  f.string(opaqueText6);       // 29
  f.string(opaqueText7);       // 31
  f.string(opaqueText8);       // 33
  f.flag(bRemoteInUse);        // 35
  f.handle(opaqueHandle1);     // 36
  f.flag(opaqueFlag2);         // 38
  f.string(opaqueText9);       // 39
  f.int32(opaqueInt4);         // 41
  partyBlockFields(f);         // 42
  f.record(partyDn1);          // 78
  f.record(partyDn2);          // 81
  f.record(partyDn3);          // 84
  f.record(partyDn4);          // 87
  f.from(0x90000);
  f.int32(callType);       // 90
  f.int32(opaqueInt5);     // 91
  f.string(opaqueText10);  // 92
  f.string(opaqueText11);  // 94
  f.from(0xA0000);
  f.flag(takeUpCall);      // 96
  f.int32(opaqueInt6);     // 97
  f.string(opaqueText12);  // 98
  f.bytes(opaqueBytes2);   // 100
  f.int32(opaqueInt7);     // 102
  f.flag(opaqueFlag3);     // 103
  f.from(0xE0000);
  f.string(opaqueText13);  // 104
  f.string(opaqueText14);  // 106
  f.string(opaqueText15);  // 108
  f.int32(opaqueInt8);     // 110
  f.int32(opaqueInt9);     // 111
}

// ---- PDU 49 LINE_EXISTING_CALL_EVENT ---------------------------------------------------------

ExistingCallEvent::ExistingCallEvent() { pduNum = quoz::LINE_EXISTING_CALL_EVENT; }
ExistingCallEvent::ExistingCallEvent(const LineHandle& handle) : LineEvent(handle) {
  pduNum = quoz::LINE_EXISTING_CALL_EVENT;
}

void ExistingCallEvent::fields(FieldVisitor& f) {
  LineEvent::fields(f);          // 0-1
  f.flag(opaqueFlag1);           // 2
  f.string(opaqueText1);         // 3
  f.handle(callHandle);          // 5
  f.handle(globalCallHandle);    // 7
  f.string(opaqueText2);         // 9
  f.string(opaqueText3);         // 11
  f.string(opaqueText4);         // 13
  f.string(opaqueText5);         // 15
  f.int32(state);                // 17
  f.int32(origin);               // 18
  f.bytes(opaqueBytes1);         // 19
  f.int32(opaqueInt1);           // 21
  f.int32(opaqueInt2);           // 22
  f.int32(opaqueInt3);           // 23
  f.int32(reason);               // 24
  f.int32(cause);                // 25
  f.records(participants);       // 26
  f.string(callingPartyName);    // 30
  f.string(calledPartyName);     // 32
  f.string(opaqueText6);         // 34
  f.string(opaqueText7);         // 36
  f.string(opaqueText8);         // 38
  f.record(opaqueParticipant1);  // 40
  f.string(opaqueText9);         // 43
  f.int32(opaqueInt4);           // 45
  f.flag(opaqueFlag2);           // 46
  f.flag(opaqueFlag3);           // 47
  f.flag(bRemoteInUse);          // 48
  f.handle(opaqueHandle1);       // 49
  f.flag(opaqueFlag4);           // 51
  f.int32(opaqueInt5);           // 52
  partyBlockFields(f);           // 53
  f.record(partyDn1);            // 89
  f.record(partyDn2);            // 92
  f.record(partyDn3);            // 95
  f.record(partyDn4);            // 98
  f.from(0x90000);
  f.flag(opaqueFlag5);      // 101
  f.string(opaqueText10);   // 102
  f.string(opaqueText11);   // 104
  f.flag(opaqueFlag6);      // 106
  f.int32(callType);        // 107
  f.int32(opaqueInt6);      // 108
  f.int32(securityStatus);  // 109
  f.string(opaqueText12);   // 110
  f.string(opaqueText13);   // 112
  f.from(0xA0000);
  f.flag(takeUpCall);      // 114
  f.int32(opaqueInt7);     // 115
  f.string(opaqueText14);  // 116
  f.bytes(opaqueBytes2);   // 118
  f.int32(opaqueInt8);     // 120
  f.flag(opaqueFlag7);     // 121
  f.from(0xE0000);
  f.string(opaqueText15);  // 122
  f.string(opaqueText16);  // 124
  f.string(opaqueText17);  // 126
  f.string(opaqueText18);  // 128
  f.string(opaqueText19);  // 130
  f.int32(opaqueInt9);     // 132
  f.int32(opaqueInt10);    // 133
  f.string(opaqueText20);  // 134
  f.string(opaqueText21);  // 136
}

// ---- PDU 85 CALL_STATE_CHANGED_EVENT ---------------------------------------------------------

CallStateChangedEvent::CallStateChangedEvent() { pduNum = quoz::CALL_STATE_CHANGED_EVENT; }
CallStateChangedEvent::CallStateChangedEvent(const LineHandle& line, const CallHandle& call)
    : CallEvent(line, call) {
  pduNum = quoz::CALL_STATE_CHANGED_EVENT;
}

void CallStateChangedEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);        // 0-3
  f.int32(state);              // 4
  f.int32(cause);              // 5
  f.flag(opaqueFlag1);         // 6
  f.int32(opaqueInt1);         // 7
  f.int32(opaqueInt2);         // 8
  f.string(opaqueText1);       // 9
  f.int32(reason);             // 11
  f.string(callingParty);      // 12
  f.string(callingPartyName);  // 14
  f.string(calledParty);       // 16
  f.string(calledPartyName);   // 18
  f.string(opaqueText2);       // 20
  f.string(opaqueText3);       // 22
  f.string(opaqueText4);       // 24
  f.string(opaqueText5);       // 26
  f.string(opaqueText6);       // 28
  f.string(opaqueText7);       // 30
  f.int32(opaqueInt3);         // 32
  f.flag(bRemoteInUse);        // 33
  f.flag(opaqueFlag2);         // 34
  f.int32(opaqueInt4);         // 35
  partyBlockFields(f);         // 36
  f.record(partyDn1);          // 72
  f.record(partyDn2);          // 75
  f.record(partyDn3);          // 78
  f.record(partyDn4);          // 81
  f.record(partyDn5);          // 84
  f.from(0x90000);
  f.int32(opaqueInt5);      // 87
  f.int32(securityStatus);  // 88
  f.from(0xA0000);
  f.string(opaqueText8);  // 89
  f.bytes(opaqueBytes1);  // 91
  f.int32(opaqueInt6);    // 93
  f.flag(opaqueFlag3);    // 94
  f.from(0xE0000);
  f.flag(opaqueFlag4);     // 95
  f.string(opaqueText9);   // 96
  f.string(opaqueText10);  // 98
  f.string(opaqueText11);  // 100
  f.string(opaqueText12);  // 102
  f.int32(opaqueInt7);     // 104
  f.int32(opaqueInt8);     // 105
  f.string(opaqueText13);  // 106
}

// ---- PDU 281 CALL_STATE_CHANGED_EVENT_V2 -----------------------------------------------------

CallStateChangedEvent_V2::CallStateChangedEvent_V2() { pduNum = quoz::CALL_STATE_CHANGED_EVENT_V2; }
CallStateChangedEvent_V2::CallStateChangedEvent_V2(
    int32_t state, int32_t cause, std::string opaqueText1, const PartyDnInfoV2& partyDn1,
    int32_t opaqueInt1, bool bRemoteInUse, int32_t securityStatus, bool opaqueFlag1,
    bool opaqueFlag2, std::string opaqueText2, std::string opaqueText3, std::string opaqueText4,
    std::string opaqueText5)
    : state(state),
      cause(cause),
      opaqueText1(std::move(opaqueText1)),
      partyDn1(partyDn1),
      opaqueInt1(opaqueInt1),
      bRemoteInUse(bRemoteInUse),
      securityStatus(securityStatus),
      opaqueFlag1(opaqueFlag1),
      opaqueFlag2(opaqueFlag2),
      opaqueText2(std::move(opaqueText2)),
      opaqueText3(std::move(opaqueText3)),
      opaqueText4(std::move(opaqueText4)),
      opaqueText5(std::move(opaqueText5)) {
  pduNum = quoz::CALL_STATE_CHANGED_EVENT_V2;
}

void CallStateChangedEvent_V2::fields(FieldVisitor& f) {
  CallEvent::fields(f);     // 0-3
  f.int32(state);           // 4
  f.int32(cause);           // 5
  f.string(opaqueText1);    // 6
  f.record(partyDn1);       // 8
  f.int32(opaqueInt1);      // 11
  f.flag(bRemoteInUse);     // 12
  f.int32(securityStatus);  // 13
  f.flag(opaqueFlag1);      // 14
  f.flag(opaqueFlag2);      // 15
  f.string(opaqueText2);    // 16
  f.string(opaqueText3);    // 18
  f.string(opaqueText4);    // 20
  f.string(opaqueText5);    // 22
}
