#include "cti/quoztypes/PartyRecords.h"

#include <utility>

// ---- SIPUrl ----------------------------------------------------------------------------------

SIPUrl::SIPUrl(std::string opaqueText1, std::string opaqueText2, int32_t opaqueInt1,
               int32_t opaqueInt2, int32_t opaqueInt3)
    : opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3) {}

void SIPUrl::fields(FieldVisitor& f) {
  f.string(opaqueText1);
  f.string(opaqueText2);
  f.int32(opaqueInt1);
  f.int32(opaqueInt2);
  f.int32(opaqueInt3);
}

// ---- PartyDNInfo -----------------------------------------------------------------------------

PartyDNInfo::PartyDNInfo(const SIPUrl& opaqueUrl1, const SIPUrl& opaqueUrl2,
                         std::string opaqueText1, std::string opaqueText2, int32_t opaqueInt1)
    : opaqueUrl1(opaqueUrl1),
      opaqueUrl2(opaqueUrl2),
      opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueInt1(opaqueInt1) {}

void PartyDNInfo::fields(FieldVisitor& f) {
  f.record(opaqueUrl1);
  f.record(opaqueUrl2);
  f.string(opaqueText1);
  f.from(0x90000);
  f.string(opaqueText2);
  f.from(0xA0000);
  f.int32(opaqueInt1);
}

// ---- PartyDnInfoV2 ---------------------------------------------------------------------------

PartyDnInfoV2::PartyDnInfoV2(const SIPUrl& opaqueUrl1, std::string opaqueText1,
                             std::string opaqueText2, int32_t opaqueInt1)
    : opaqueUrl1(opaqueUrl1),
      opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueInt1(opaqueInt1) {}

void PartyDnInfoV2::fields(FieldVisitor& f) {
  f.record(opaqueUrl1);
  f.string(opaqueText1);
  f.string(opaqueText2);
  f.int32(opaqueInt1);
}

// ---- PartyInfo -------------------------------------------------------------------------------

PartyInfo::PartyInfo(int32_t opaqueInt1, const CallHandle& callHandle, int32_t opaqueInt2,
                     bool opaqueFlag1, std::string opaqueText1, std::string opaqueText2,
                     std::string opaqueText3, std::string opaqueText4, std::string opaqueText5,
                     std::vector<int16_t> opaqueUnicode1, int32_t opaqueInt3)
    : opaqueInt1(opaqueInt1),
      callHandle(callHandle),
      opaqueInt2(opaqueInt2),
      opaqueFlag1(opaqueFlag1),
      opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueText3(std::move(opaqueText3)),
      opaqueText4(std::move(opaqueText4)),
      opaqueText5(std::move(opaqueText5)),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      opaqueInt3(opaqueInt3) {}

void PartyInfo::fields(FieldVisitor& f) {
  f.int32(opaqueInt1);
  f.handle(callHandle);
  f.int32(opaqueInt2);
  f.flag(opaqueFlag1);
  f.string(opaqueText1);
  f.string(opaqueText2);
  f.string(opaqueText3);
  f.string(opaqueText4);
  if (f.below(0x90000)) {
    f.string(opaqueText5);
    f.seq16(opaqueUnicode1);
  } else {
    f.seq16(opaqueUnicode1);
    f.string(opaqueText5);
  }
  f.from(0xA0000);
  f.int32(opaqueInt3);
}

// ---- ParticipantInfo -------------------------------------------------------------------------

ParticipantInfo::ParticipantInfo(std::string number, std::string participantNumber,
                                 std::string participantName, bool numberPi, bool namePi,
                                 int32_t opaqueInt1, int32_t opaqueInt2,
                                 std::vector<int16_t> opaqueUnicode1, int32_t opaqueInt3,
                                 const PartyDNInfo& partyDn, const CallHandle& callHandle,
                                 std::string opaqueText1, std::string opaqueText2,
                                 std::string opaqueText3)
    : number(std::move(number)),
      participantNumber(std::move(participantNumber)),
      participantName(std::move(participantName)),
      numberPi(numberPi),
      namePi(namePi),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      opaqueInt3(opaqueInt3),
      partyDn(partyDn),
      callHandle(callHandle),
      opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueText3(std::move(opaqueText3)) {}

void ParticipantInfo::fields(FieldVisitor& f) {
  f.string(number);
  f.string(participantNumber);
  f.string(participantName);
  f.flag(numberPi);
  f.flag(namePi);
  f.int32(opaqueInt1);
  f.int32(opaqueInt2);
  f.seq16(opaqueUnicode1);
  f.int32(opaqueInt3);
  f.record(partyDn);
  f.from(0xA0000);
  f.handle(callHandle);
  f.from(0xE0000);
  f.string(opaqueText1);
  f.string(opaqueText2);
  f.string(opaqueText3);
}

// ---- ForwardInfo -----------------------------------------------------------------------------

ForwardInfo::ForwardInfo(int32_t forwardMode, std::string forwardNumber)
    : forwardMode(forwardMode), forwardNumber(std::move(forwardNumber)) {}

void ForwardInfo::fields(FieldVisitor& f) {
  f.int32(forwardMode);
  f.string(forwardNumber);
}
