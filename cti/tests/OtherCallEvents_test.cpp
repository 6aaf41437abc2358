#include "cti/quozpdu/OtherCallEvents.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;

namespace {

TEST(OtherCallEvents, ConferenceChangeGainsItsHostFromSixPointZero) {
  ParticipantInfo host;
  host.number = "1001";
  CallConferenceStateChangedEvent event(
      LineHandle(1, 2), CallHandle(3, 4), 0, GlobalCallHandle(5, 6), 1, ParticipantInfo(), {},
      ParticipantInfo(), 0, false, false, "", {}, host, "", "", "", true);
  for (uint32_t version : {0x8FFFFu, 0x90000u}) {
    SCOPED_TRACE(version);
    event.protoVersion = version;
    const std::string bytes = ctitest::encoded(event);
    const uint32_t words = version >= 0x90000 ? 37 : 27;
    EXPECT_EQ(4 * words, ctitest::headerFixedSize(bytes));
    EXPECT_EQ(
        (std::vector<uint32_t>{5, 6, 1}),
        (std::vector<uint32_t>{fixedWord(bytes, 5), fixedWord(bytes, 6), fixedWord(bytes, 7)}));
    // The empty list of further participants: four words, count 0.
    EXPECT_EQ(0u, fixedWord(bytes, 12));
    EXPECT_EQ(0u, fixedWord(bytes, 13));
    EXPECT_EQ(0u, fixedWord(bytes, 14));
    CallConferenceStateChangedEvent decoded;
    Message::decode(&bytes, decoded);
    EXPECT_TRUE(decoded.otherParticipantsInfo.empty());
    EXPECT_EQ(version >= 0x90000 ? "1001" : "", decoded.hostParticipantInfo.number);
    EXPECT_EQ(version >= 0x90000, decoded.opaqueFlag2);
  }
}

TEST(OtherCallEvents, PartyInfoChangeGainsNineFieldsAtNinePointZero) {
  CallPartyInfoChangedEvent event(LineHandle(1, 2), CallHandle(3, 4));
  ctitest::fillFields(event, 500);
  for (uint32_t version : {0xDFFFFu, 0xE0000u}) {
    SCOPED_TRACE(version);
    event.protoVersion = version;
    const std::string bytes = ctitest::encoded(event);
    EXPECT_EQ(version >= 0xE0000 ? 95u * 4 : 80u * 4, ctitest::headerFixedSize(bytes));
    CallPartyInfoChangedEvent decoded;
    Message::decode(&bytes, decoded);
    const bool newer = version >= 0xE0000;
    EXPECT_EQ(newer ? event.opaqueText8 : "", decoded.opaqueText8);
    EXPECT_EQ(newer ? event.opaqueInt4 : 0, decoded.opaqueInt4);
    EXPECT_EQ(event.opaqueText7, decoded.opaqueText7);
    EXPECT_EQ(event.callingPartyNumber, decoded.callingPartyNumber);
    EXPECT_EQ(event.unicodeCallingPartyName, decoded.unicodeCallingPartyName);
  }
}

TEST(OtherCallEvents, PartyInfoChangeFieldsStandAtTheirWords) {
  CallPartyInfoChangedEvent event(LineHandle(1, 2), CallHandle(3, 4));
  event.callingPartyChanged = true;
  event.calledPartyChanged = true;
  event.reason = 0x33;
  event.bRemoteInUse = true;
  event.callingNumberPi = true;
  event.callingNameSelector = 4;
  event.calledNameSelector = 4;
  const std::string bytes = ctitest::encoded(event);
  for (const auto& [word, value] : std::vector<std::pair<uint32_t, uint32_t>>{{4, 0xFFFFFFFF},
                                                                              {9, 0xFFFFFFFF},
                                                                              {23, 0x33},
                                                                              {24, 0xFFFFFFFF},
                                                                              {34, 0xFFFFFFFF},
                                                                              {35, 0},
                                                                              {58, 4},
                                                                              {59, 4},
                                                                              {64, 32}})
    EXPECT_EQ(value, fixedWord(bytes, word)) << word;
}

TEST(OtherCallEvents, GlobalHandleChangeFieldsStandAtTheirWords) {
  GlobalCallHandleChangedEvent event(LineHandle(1, 2), CallHandle(3, 4));
  event.globalCallHandle = GlobalCallHandle(5, 6);
  event.bRemoteInUse = true;
  event.party4NameSelector = 9;
  event.opaqueText5 = "x";
  for (uint32_t version : {0xDFFFFu, 0xE0000u}) {
    event.protoVersion = version;
    const std::string bytes = ctitest::encoded(event);
    EXPECT_EQ(version >= 0xE0000 ? 75u * 4 : 73u * 4, ctitest::headerFixedSize(bytes));
    EXPECT_EQ(5u, fixedWord(bytes, 4));
    EXPECT_EQ(6u, fixedWord(bytes, 5));
    EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 23));
    EXPECT_EQ(9u, fixedWord(bytes, 60));
  }
}

TEST(OtherCallEvents, SmallCallEvents) {
  RingEvent ring(LineHandle(1, 2), CallHandle(3, 4));
  std::string bytes = ctitest::encoded(ring);
  EXPECT_EQ(48u, bytes.size());
  EXPECT_EQ(0u, ctitest::headerVarSize(bytes));
  RingEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(LineHandle(1, 2), decoded.lineHandle);
  EXPECT_EQ(CallHandle(3, 4), decoded.callHandle);

  CallSecurityStatusUpdateEvent security(LineHandle(1, 2), CallHandle(3, 4), 2);
  EXPECT_EQ(2u, fixedWord(ctitest::encoded(security), 4));
  CallPlayDTMFCompleteEvent dtmf(LineHandle(1, 2), CallHandle(3, 4), 5, 6);
  bytes = ctitest::encoded(dtmf);
  EXPECT_EQ(6u, fixedWord(bytes, 5));
  CallClosedEvent closed(LineHandle(1, 2), CallHandle(3, 4), 7);
  EXPECT_EQ(7u, fixedWord(ctitest::encoded(closed), 4));
}

}  // namespace
