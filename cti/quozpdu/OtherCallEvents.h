#pragma once
// Further call events (category 10), server to client, each after the prefix of line and
// call handles (words 0-3). Fields of the 0x90000 group exist above 0x8FFFF, of 0xE0000 from
// 0xE0000. Fixed sizes in words, prefix included:
//
//   PDU  class                              <0x90000  0x90000-0xDFFFF  >=0xE0000
//   108  CallPartyInfoChangedEvent              80          80              95
//   107  CallConferenceStateChangedEvent        27          37              37
//    88  GlobalCallHandleChangedEvent           73          73              75
//   245  CallSecurityStatusUpdateEvent           5           5               5
//   106  CallPlayDTMFCompleteEvent               6           6               6
//    84  CallClosedEvent                         5           5               5
//    87  RingEvent                               4           4               4
//
// The two events with a party block are built by their handle constructor and member
// assignment.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quozpdu/PartyBlock.h"
#include "cti/quoztypes/MessageBases.h"
#include "cti/quoztypes/PartyRecords.h"

/// PDU 108 CALL_PARTY_INFO_CHANGED_EVENT.
class CallPartyInfoChangedEvent : public CallEvent, public PartyBlock {
 public:
  CallPartyInfoChangedEvent();
  CallPartyInfoChangedEvent(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;

  bool callingPartyChanged = false;  // counts only with a callingPartyNumber
  std::string callingParty;
  std::string callingPartyName;
  bool calledPartyChanged = false;  // counts only with a calledPartyNumber
  std::string calledParty;
  std::string calledPartyName;
  std::string opaqueText1;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  int32_t opaqueInt1 = 0;
  int32_t reason = 0;
  bool bRemoteInUse = false;
  bool opaqueFlag1 = false;
  // words 26-61: the party block (PartyBlock)
  PartyDNInfo partyDn1;
  PartyDNInfo partyDn2;
  PartyDNInfo partyDn3;
  PartyDNInfo partyDn4;
  std::string opaqueText5;
  std::string opaqueText6;
  std::string opaqueText7;
  std::string opaqueText8;   // from 0xE0000
  std::string opaqueText9;   // from 0xE0000
  std::string opaqueText10;  // from 0xE0000
  std::string opaqueText11;  // from 0xE0000
  int32_t opaqueInt2 = 0;    // from 0xE0000
  int32_t opaqueInt3 = 0;    // from 0xE0000
  std::string opaqueText12;  // from 0xE0000
  std::string opaqueText13;  // from 0xE0000
  int32_t opaqueInt4 = 0;    // from 0xE0000
};

/// PDU 107 CALL_CONFERENCE_STATE_CHANGED_EVENT.
class CallConferenceStateChangedEvent : public CallEvent {
 public:
  CallConferenceStateChangedEvent();
  CallConferenceStateChangedEvent(
      const LineHandle& line, const CallHandle& call, int32_t opaqueInt1,
      const GlobalCallHandle& globalCallHandle, int32_t modifyStatus,
      const ParticipantInfo& changedParticipantInfo,
      std::vector<ParticipantInfo> otherParticipantsInfo,
      const ParticipantInfo& controllerParticipantInfo, int32_t opaqueInt2, bool bRemoteInUse,
      bool opaqueFlag1, std::string opaqueText1, std::vector<CallHandle> opaqueCallHandles,
      const ParticipantInfo& hostParticipantInfo, std::string opaqueText2, std::string opaqueText3,
      std::string opaqueText4, bool opaqueFlag2);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  GlobalCallHandle globalCallHandle;
  int32_t modifyStatus = 0;  // 1 added, 2 removed, 3 added again (updated)
  ParticipantInfo changedParticipantInfo;
  std::vector<ParticipantInfo> otherParticipantsInfo;
  ParticipantInfo controllerParticipantInfo;
  int32_t opaqueInt2 = 0;
  bool bRemoteInUse = false;
  bool opaqueFlag1 = false;
  std::string opaqueText1;
  std::vector<CallHandle> opaqueCallHandles;
  ParticipantInfo hostParticipantInfo;  // from 0x90000
  std::string opaqueText2;              // from 0x90000
  std::string opaqueText3;              // from 0x90000
  std::string opaqueText4;              // from 0x90000
  bool opaqueFlag2 = false;             // from 0x90000
};

/// PDU 88 CALL_GLOBALCALLHANDLE_CHANGED_EVENT.
class GlobalCallHandleChangedEvent : public CallEvent, public PartyBlock {
 public:
  GlobalCallHandleChangedEvent();
  GlobalCallHandleChangedEvent(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;

  GlobalCallHandle globalCallHandle;  // the call takes it over
  int32_t opaqueInt1 = 0;
  std::string callingParty;
  std::string callingPartyName;
  std::string calledParty;
  std::string calledPartyName;
  std::string opaqueText1;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  bool bRemoteInUse = false;
  bool opaqueFlag1 = false;
  // words 25-60: the party block (PartyBlock)
  PartyDNInfo partyDn1;
  PartyDNInfo partyDn2;
  PartyDNInfo partyDn3;
  PartyDNInfo partyDn4;
  std::string opaqueText5;  // from 0xE0000
};

/// PDU 245 CALL_SECURITY_STATUS_UPDATE_EVENT.
class CallSecurityStatusUpdateEvent : public CallEvent {
 public:
  CallSecurityStatusUpdateEvent();
  CallSecurityStatusUpdateEvent(const LineHandle& line, const CallHandle& call,
                                int32_t securityStatus);
  void fields(FieldVisitor& f) override;

  int32_t securityStatus = 0;  // 2 and 3 are secure
};

/// PDU 106 CALL_PLAY_DTMF_COMPLETE_EVENT: the call's DTMF play ended.
class CallPlayDTMFCompleteEvent : public CallEvent {
 public:
  CallPlayDTMFCompleteEvent();
  CallPlayDTMFCompleteEvent(const LineHandle& line, const CallHandle& call, int32_t opaqueInt1,
                            int32_t opaqueInt2);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
};

/// PDU 84 CALL_CLOSED_EVENT: the call ended.
class CallClosedEvent : public CallEvent {
 public:
  CallClosedEvent();
  CallClosedEvent(const LineHandle& line, const CallHandle& call, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
};

/// PDU 87 CALL_RING_EVENT: the call rings.
class RingEvent : public CallEvent {
 public:
  RingEvent();
  RingEvent(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;
};
