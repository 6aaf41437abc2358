#include "cti/quozpdu/OtherCallEvents.h"

#include <utility>

// ---- PDU 108 CALL_PARTY_INFO_CHANGED_EVENT ---------------------------------------------------

CallPartyInfoChangedEvent::CallPartyInfoChangedEvent() {
  pduNum = quoz::CALL_PARTY_INFO_CHANGED_EVENT;
}
CallPartyInfoChangedEvent::CallPartyInfoChangedEvent(const LineHandle& line, const CallHandle& call)
    : CallEvent(line, call) {
  pduNum = quoz::CALL_PARTY_INFO_CHANGED_EVENT;
}

void CallPartyInfoChangedEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);         // 0-3
  f.flag(callingPartyChanged);  // 4
  f.string(callingParty);       // 5
  f.string(callingPartyName);   // 7
  f.flag(calledPartyChanged);   // 9
  f.string(calledParty);        // 10
  f.string(calledPartyName);    // 12
  f.string(opaqueText1);        // 14
  f.string(opaqueText2);        // 16
  f.string(opaqueText3);        // 18
  f.string(opaqueText4);        // 20
  f.int32(opaqueInt1);          // 22
  f.int32(reason);              // 23
  f.flag(bRemoteInUse);         // 24
  f.flag(opaqueFlag1);          // 25
  partyBlockFields(f);          // 26
  f.record(partyDn1);           // 62
  f.record(partyDn2);           // 65
  f.record(partyDn3);           // 68
  f.record(partyDn4);           // 71
  f.string(opaqueText5);        // 74
  f.string(opaqueText6);        // 76
  f.string(opaqueText7);        // 78
  f.from(0xE0000);
  f.string(opaqueText8);   // 80
  f.string(opaqueText9);   // 82
  f.string(opaqueText10);  // 84
  f.string(opaqueText11);  // 86
  f.int32(opaqueInt2);     // 88
  f.int32(opaqueInt3);     // 89
  f.string(opaqueText12);  // 90
  f.string(opaqueText13);  // 92
  f.int32(opaqueInt4);     // 94
}

// ---- PDU 107 CALL_CONFERENCE_STATE_CHANGED_EVENT ---------------------------------------------

CallConferenceStateChangedEvent::CallConferenceStateChangedEvent() {
  pduNum = quoz::CALL_CONFERENCE_STATE_CHANGED_EVENT;
}
CallConferenceStateChangedEvent::CallConferenceStateChangedEvent(
    const LineHandle& line, const CallHandle& call, int32_t opaqueInt1,
    const GlobalCallHandle& globalCallHandle, int32_t modifyStatus,
    const ParticipantInfo& changedParticipantInfo,
    std::vector<ParticipantInfo> otherParticipantsInfo,
    const ParticipantInfo& controllerParticipantInfo, int32_t opaqueInt2, bool bRemoteInUse,
    bool opaqueFlag1, std::string opaqueText1, std::vector<CallHandle> opaqueCallHandles,
    const ParticipantInfo& hostParticipantInfo, std::string opaqueText2, std::string opaqueText3,
    std::string opaqueText4, bool opaqueFlag2)
    : CallEvent(line, call),
      opaqueInt1(opaqueInt1),
      globalCallHandle(globalCallHandle),
      modifyStatus(modifyStatus),
      changedParticipantInfo(changedParticipantInfo),
      otherParticipantsInfo(std::move(otherParticipantsInfo)),
      controllerParticipantInfo(controllerParticipantInfo),
      opaqueInt2(opaqueInt2),
      bRemoteInUse(bRemoteInUse),
      opaqueFlag1(opaqueFlag1),
      opaqueText1(std::move(opaqueText1)),
      opaqueCallHandles(std::move(opaqueCallHandles)),
      hostParticipantInfo(hostParticipantInfo),
      opaqueText2(std::move(opaqueText2)),
      opaqueText3(std::move(opaqueText3)),
      opaqueText4(std::move(opaqueText4)),
      opaqueFlag2(opaqueFlag2) {
  pduNum = quoz::CALL_CONFERENCE_STATE_CHANGED_EVENT;
}

void CallConferenceStateChangedEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);                 // 0-3
  f.int32(opaqueInt1);                  // 4
  f.handle(globalCallHandle);           // 5
  f.int32(modifyStatus);                // 7
  f.record(changedParticipantInfo);     // 8
  f.records(otherParticipantsInfo);     // 11
  f.record(controllerParticipantInfo);  // 15
  f.int32(opaqueInt2);                  // 18
  f.flag(bRemoteInUse);                 // 19
  f.flag(opaqueFlag1);                  // 20
  f.string(opaqueText1);                // 21
  f.records(opaqueCallHandles);         // 23
  f.from(0x90000);
  f.record(hostParticipantInfo);  // 27
  f.string(opaqueText2);          // 30
  f.string(opaqueText3);          // 32
  f.string(opaqueText4);          // 34
  f.flag(opaqueFlag2);            // 36
}

// ---- PDU 88 CALL_GLOBALCALLHANDLE_CHANGED_EVENT ----------------------------------------------

GlobalCallHandleChangedEvent::GlobalCallHandleChangedEvent() {
  pduNum = quoz::CALL_GLOBALCALLHANDLE_CHANGED_EVENT;
}
GlobalCallHandleChangedEvent::GlobalCallHandleChangedEvent(const LineHandle& line,
                                                           const CallHandle& call)
    : CallEvent(line, call) {
  pduNum = quoz::CALL_GLOBALCALLHANDLE_CHANGED_EVENT;
}

void GlobalCallHandleChangedEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);        // 0-3
  f.handle(globalCallHandle);  // 4
  f.int32(opaqueInt1);         // 6
  f.string(callingParty);      // 7
  f.string(callingPartyName);  // 9
  f.string(calledParty);       // 11
  f.string(calledPartyName);   // 13
  f.string(opaqueText1);       // 15
  f.string(opaqueText2);       // 17
  f.string(opaqueText3);       // 19
  f.string(opaqueText4);       // 21
  f.flag(bRemoteInUse);        // 23
  f.flag(opaqueFlag1);         // 24
  partyBlockFields(f);         // 25
  f.record(partyDn1);          // 61
  f.record(partyDn2);          // 64
  f.record(partyDn3);          // 67
  f.record(partyDn4);          // 70
  f.from(0xE0000);
  f.string(opaqueText5);  // 73
}

// ---- PDU 245 CALL_SECURITY_STATUS_UPDATE_EVENT -----------------------------------------------

CallSecurityStatusUpdateEvent::CallSecurityStatusUpdateEvent() {
  pduNum = quoz::CALL_SECURITY_STATUS_UPDATE_EVENT;
}
CallSecurityStatusUpdateEvent::CallSecurityStatusUpdateEvent(const LineHandle& line,
                                                             const CallHandle& call,
                                                             int32_t securityStatus)
    : CallEvent(line, call), securityStatus(securityStatus) {
  pduNum = quoz::CALL_SECURITY_STATUS_UPDATE_EVENT;
}
void CallSecurityStatusUpdateEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);     // 0-3
  f.int32(securityStatus);  // 4
}

// ---- PDU 106 CALL_PLAY_DTMF_COMPLETE_EVENT ---------------------------------------------------

CallPlayDTMFCompleteEvent::CallPlayDTMFCompleteEvent() {
  pduNum = quoz::CALL_PLAY_DTMF_COMPLETE_EVENT;
}
CallPlayDTMFCompleteEvent::CallPlayDTMFCompleteEvent(const LineHandle& line, const CallHandle& call,
                                                     int32_t opaqueInt1, int32_t opaqueInt2)
    : CallEvent(line, call), opaqueInt1(opaqueInt1), opaqueInt2(opaqueInt2) {
  pduNum = quoz::CALL_PLAY_DTMF_COMPLETE_EVENT;
}
void CallPlayDTMFCompleteEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);  // 0-3
  f.int32(opaqueInt1);   // 4
  f.int32(opaqueInt2);   // 5
}

// ---- PDU 84 CALL_CLOSED_EVENT ----------------------------------------------------------------

CallClosedEvent::CallClosedEvent() { pduNum = quoz::CALL_CLOSED_EVENT; }
CallClosedEvent::CallClosedEvent(const LineHandle& line, const CallHandle& call, int32_t opaqueInt1)
    : CallEvent(line, call), opaqueInt1(opaqueInt1) {
  pduNum = quoz::CALL_CLOSED_EVENT;
}
void CallClosedEvent::fields(FieldVisitor& f) {
  CallEvent::fields(f);  // 0-3
  f.int32(opaqueInt1);   // 4
}

// ---- PDU 87 CALL_RING_EVENT ------------------------------------------------------------------

RingEvent::RingEvent() { pduNum = quoz::CALL_RING_EVENT; }
RingEvent::RingEvent(const LineHandle& line, const CallHandle& call) : CallEvent(line, call) {
  pduNum = quoz::CALL_RING_EVENT;
}
void RingEvent::fields(FieldVisitor& f) { CallEvent::fields(f); }
