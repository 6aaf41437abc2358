#pragma once
// Call state events, server to client: a new call on a monitored line, a call already there
// when monitoring began (line events, category 11, prefix: the line's handle), and every
// change of a call's state (call events, category 10, prefix: line and call handles). Fields
// of the 0x90000 group exist above 0x8FFFF, of 0xA0000 above 0x9FFFF, of 0xE0000 from
// 0xE0000. Fixed sizes in words, prefix included:
//
//   PDU  class                      <0x90000  0x90000  0xA0000  >=0xE0000
//    48  NewCallEvent                   90       96      104       112
//    49  ExistingCallEvent             101      114      122       138
//    85  CallStateChangedEvent          87       89       95       108
//   281  CallStateChangedEvent_V2       24       24       24        24
//
// Fields named opaque* are carried unread; PartyDNInfo and single ParticipantInfo records are
// coded at their own version, participant sequences at the event's. The three larger events
// are built by their handle constructor and member assignment.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quozpdu/PartyBlock.h"
#include "cti/quoztypes/MessageBases.h"
#include "cti/quoztypes/PartyRecords.h"

/// PDU 48 LINE_NEW_CALL_EVENT.
class NewCallEvent : public LineEvent, public PartyBlock {
 public:
  NewCallEvent();
  explicit NewCallEvent(const LineHandle& handle);
  void fields(FieldVisitor& f) override;

  bool opaqueFlag1 = false;
  std::string opaqueText1;
  CallHandle callHandle;  // the line files the new call under it
  GlobalCallHandle globalCallHandle;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  int32_t state = 0;   // the call's first state
  int32_t origin = 0;  // 1, 2, 3: incoming
  std::vector<uint8_t> opaqueBytes1;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  int32_t reason = 0;
  std::string callingPartyName;  // 8-bit
  std::string calledPartyName;   // 8-bit
  std::string opaqueText5;
  std::string opaqueText6;
  std::string opaqueText7;
  std::string opaqueText8;
  bool bRemoteInUse = false;  // set: in use on another device of the line
  CallHandle opaqueHandle1;
  bool opaqueFlag2 = false;
  std::string opaqueText9;
  int32_t opaqueInt4 = 0;
  // words 42-77: the party block (PartyBlock)
  PartyDNInfo partyDn1;
  PartyDNInfo partyDn2;
  PartyDNInfo partyDn3;
  PartyDNInfo partyDn4;
  int32_t callType = 0;               // from 0x90000
  int32_t opaqueInt5 = 0;             // from 0x90000
  std::string opaqueText10;           // from 0x90000
  std::string opaqueText11;           // from 0x90000
  bool takeUpCall = false;            // from 0xA0000; clear: the line ignores the event
  int32_t opaqueInt6 = 0;             // from 0xA0000
  std::string opaqueText12;           // from 0xA0000
  std::vector<uint8_t> opaqueBytes2;  // from 0xA0000
  int32_t opaqueInt7 = 0;             // from 0xA0000
  bool opaqueFlag3 = false;           // from 0xA0000
  std::string opaqueText13;           // from 0xE0000
  std::string opaqueText14;           // from 0xE0000
  std::string opaqueText15;           // from 0xE0000
  int32_t opaqueInt8 = 0;             // from 0xE0000
  int32_t opaqueInt9 = 0;             // from 0xE0000
};

/// PDU 49 LINE_EXISTING_CALL_EVENT.
class ExistingCallEvent : public LineEvent, public PartyBlock {
 public:
  ExistingCallEvent();
  explicit ExistingCallEvent(const LineHandle& handle);
  void fields(FieldVisitor& f) override;

  bool opaqueFlag1 = false;
  std::string opaqueText1;
  CallHandle callHandle;
  GlobalCallHandle globalCallHandle;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  std::string opaqueText5;
  int32_t state = 0;
  int32_t origin = 0;  // 1, 2, 3: incoming; anything else outgoing
  std::vector<uint8_t> opaqueBytes1;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  int32_t reason = 0;
  int32_t cause = 0;  // Q.850 cause, applied with state
  std::vector<ParticipantInfo> participants;
  std::string callingPartyName;
  std::string calledPartyName;
  std::string opaqueText6;
  std::string opaqueText7;
  std::string opaqueText8;
  ParticipantInfo opaqueParticipant1;
  std::string opaqueText9;
  int32_t opaqueInt4 = 0;
  bool opaqueFlag2 = false;
  bool opaqueFlag3 = false;
  bool bRemoteInUse = false;
  CallHandle opaqueHandle1;
  bool opaqueFlag4 = false;
  int32_t opaqueInt5 = 0;
  // words 53-88: the party block (PartyBlock)
  PartyDNInfo partyDn1;
  PartyDNInfo partyDn2;
  PartyDNInfo partyDn3;
  PartyDNInfo partyDn4;
  bool opaqueFlag5 = false;           // from 0x90000
  std::string opaqueText10;           // from 0x90000
  std::string opaqueText11;           // from 0x90000
  bool opaqueFlag6 = false;           // from 0x90000
  int32_t callType = 0;               // from 0x90000
  int32_t opaqueInt6 = 0;             // from 0x90000
  int32_t securityStatus = 0;         // from 0x90000; 2 and 3 are secure
  std::string opaqueText12;           // from 0x90000
  std::string opaqueText13;           // from 0x90000
  bool takeUpCall = false;            // from 0xA0000
  int32_t opaqueInt7 = 0;             // from 0xA0000
  std::string opaqueText14;           // from 0xA0000
  std::vector<uint8_t> opaqueBytes2;  // from 0xA0000
  int32_t opaqueInt8 = 0;             // from 0xA0000
  bool opaqueFlag7 = false;           // from 0xA0000
  std::string opaqueText15;           // from 0xE0000
  std::string opaqueText16;           // from 0xE0000
  std::string opaqueText17;           // from 0xE0000
  std::string opaqueText18;           // from 0xE0000
  std::string opaqueText19;           // from 0xE0000
  int32_t opaqueInt9 = 0;             // from 0xE0000
  int32_t opaqueInt10 = 0;            // from 0xE0000
  std::string opaqueText20;           // from 0xE0000
  std::string opaqueText21;           // from 0xE0000
};

/// PDU 85 CALL_STATE_CHANGED_EVENT.
class CallStateChangedEvent : public CallEvent, public PartyBlock {
 public:
  CallStateChangedEvent();
  CallStateChangedEvent(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;

  int32_t state = 0;
  int32_t cause = 0;
  bool opaqueFlag1 = false;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  std::string opaqueText1;
  int32_t reason = 0;
  std::string callingParty;
  std::string callingPartyName;
  std::string calledParty;
  std::string calledPartyName;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  std::string opaqueText5;
  std::string opaqueText6;
  std::string opaqueText7;
  int32_t opaqueInt3 = 0;
  bool bRemoteInUse = false;
  bool opaqueFlag2 = false;
  int32_t opaqueInt4 = 0;
  // words 36-71: the party block (PartyBlock)
  PartyDNInfo partyDn1;
  PartyDNInfo partyDn2;
  PartyDNInfo partyDn3;
  PartyDNInfo partyDn4;
  PartyDNInfo partyDn5;
  int32_t opaqueInt5 = 0;             // from 0x90000
  int32_t securityStatus = 0;         // from 0x90000
  std::string opaqueText8;            // from 0xA0000
  std::vector<uint8_t> opaqueBytes1;  // from 0xA0000
  int32_t opaqueInt6 = 0;             // from 0xA0000
  bool opaqueFlag3 = false;           // from 0xA0000
  bool opaqueFlag4 = false;           // from 0xE0000
  std::string opaqueText9;            // from 0xE0000
  std::string opaqueText10;           // from 0xE0000
  std::string opaqueText11;           // from 0xE0000
  std::string opaqueText12;           // from 0xE0000
  int32_t opaqueInt7 = 0;             // from 0xE0000
  int32_t opaqueInt8 = 0;             // from 0xE0000
  std::string opaqueText13;           // from 0xE0000
};

/// PDU 281 CALL_STATE_CHANGED_EVENT_V2: the compact form, no party block, no version gates.
/// Its constructor takes the fields only; the prefix handles stay zero until decoded.
class CallStateChangedEvent_V2 : public CallEvent {
 public:
  CallStateChangedEvent_V2();
  CallStateChangedEvent_V2(int32_t state, int32_t cause, std::string opaqueText1,
                           const PartyDnInfoV2& partyDn1, int32_t opaqueInt1, bool bRemoteInUse,
                           int32_t securityStatus, bool opaqueFlag1, bool opaqueFlag2,
                           std::string opaqueText2, std::string opaqueText3,
                           std::string opaqueText4, std::string opaqueText5);
  void fields(FieldVisitor& f) override;

  int32_t state = 0;
  int32_t cause = 0;
  std::string opaqueText1;
  PartyDnInfoV2 partyDn1;
  int32_t opaqueInt1 = 0;
  bool bRemoteInUse = false;
  int32_t securityStatus = 0;
  bool opaqueFlag1 = false;
  bool opaqueFlag2 = false;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  std::string opaqueText5;
};
