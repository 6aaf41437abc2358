#pragma once
// Embedded records of call parties, conference participants and call forwarding. Common
// rules as for every record (DeviceLineRecords.h): a nested record keeps its own version, the
// elements of a sequence take their holder's. Fixed sizes in words:
//
//   record            <0x90000  0x90000  0xA0000  >=0xE0000
//   PartyDNInfo           8        10       11        11
//   PartyInfo            19        19       20        20
//   ParticipantInfo      18        18       20        26
//   SIPUrl 7, PartyDnInfoV2 8, ForwardInfo 3 at every version.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/protocolelement/CQUOZHandle.h"
#include "cti/protocolelement/ProtocolElement.h"

/// The parts of a SIP URL; travels only nested in PartyDNInfo and PartyDnInfoV2.
class SIPUrl : public ProtocolElement {
 public:
  SIPUrl() = default;
  SIPUrl(std::string opaqueText1, std::string opaqueText2, int32_t opaqueInt1, int32_t opaqueInt2,
         int32_t opaqueInt3);
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  std::string opaqueText2;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
};

/// One party of a call.
class PartyDNInfo : public ProtocolElement {
 public:
  PartyDNInfo() = default;
  PartyDNInfo(const SIPUrl& opaqueUrl1, const SIPUrl& opaqueUrl2, std::string opaqueText1,
              std::string opaqueText2, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  SIPUrl opaqueUrl1;
  SIPUrl opaqueUrl2;
  std::string opaqueText1;
  std::string opaqueText2;  // from 0x90000
  int32_t opaqueInt1 = 0;   // from 0xA0000
};

/// One party of a call in the compact state event: one URL, no version gates.
class PartyDnInfoV2 : public ProtocolElement {
 public:
  PartyDnInfoV2() = default;
  PartyDnInfoV2(const SIPUrl& opaqueUrl1, std::string opaqueText1, std::string opaqueText2,
                int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  SIPUrl opaqueUrl1;
  std::string opaqueText1;
  std::string opaqueText2;
  int32_t opaqueInt1 = 0;
};

/// Part of the record vocabulary; no message of the catalogue carries it. Its fifth string
/// and its 16-bit sequence swap places on the wire from 0x90000 on.
class PartyInfo : public ProtocolElement {
 public:
  PartyInfo() = default;
  PartyInfo(int32_t opaqueInt1, const CallHandle& callHandle, int32_t opaqueInt2, bool opaqueFlag1,
            std::string opaqueText1, std::string opaqueText2, std::string opaqueText3,
            std::string opaqueText4, std::string opaqueText5, std::vector<int16_t> opaqueUnicode1,
            int32_t opaqueInt3);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  CallHandle callHandle;
  int32_t opaqueInt2 = 0;
  bool opaqueFlag1 = false;
  std::string opaqueText1;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  std::string opaqueText5;
  std::vector<int16_t> opaqueUnicode1;
  int32_t opaqueInt3 = 0;  // from 0xA0000
};

/// One participant of a conference, or of a call that already exists.
class ParticipantInfo : public ProtocolElement {
 public:
  ParticipantInfo() = default;
  ParticipantInfo(std::string number, std::string participantNumber, std::string participantName,
                  bool numberPi, bool namePi, int32_t opaqueInt1, int32_t opaqueInt2,
                  std::vector<int16_t> opaqueUnicode1, int32_t opaqueInt3,
                  const PartyDNInfo& partyDn, const CallHandle& callHandle, std::string opaqueText1,
                  std::string opaqueText2, std::string opaqueText3);
  void fields(FieldVisitor& f) override;

  std::string number;             // as the provider model logs it
  std::string participantNumber;  // the key under which the call lists the participant
  std::string participantName;
  bool numberPi = false;  // the number may be shown
  bool namePi = false;    // the name may be shown
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  std::vector<int16_t> opaqueUnicode1;
  int32_t opaqueInt3 = 0;
  PartyDNInfo partyDn;      // keeps its own version, also inside a sequence element
  CallHandle callHandle;    // from 0xA0000, inline
  std::string opaqueText1;  // from 0xE0000
  std::string opaqueText2;  // from 0xE0000
  std::string opaqueText3;  // from 0xE0000
};

/// One call-forward setting of a line.
class ForwardInfo : public ProtocolElement {
 public:
  ForwardInfo() = default;
  ForwardInfo(int32_t forwardMode, std::string forwardNumber);
  void fields(FieldVisitor& f) override;

  int32_t forwardMode = 0;  // 1 forwarded to forwardNumber, 0 forwarding off
  std::string forwardNumber;
};
