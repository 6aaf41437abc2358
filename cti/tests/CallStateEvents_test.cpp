#include "cti/quozpdu/CallStateEvents.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;

namespace {

TEST(CallStateEvents, StateChangeSizesOnBothSidesOfEveryGate) {
  struct Case {
    uint32_t version;
    uint32_t words;
  };
  for (const Case& c : {Case{0x80000, 87}, Case{0x8FFFF, 87}, Case{0x90000, 89}, Case{0x9FFFF, 89},
                        Case{0xA0000, 95}, Case{0xDFFFF, 95}, Case{0xE0000, 108}}) {
    CallStateChangedEvent event(LineHandle(1, 2), CallHandle(3, 4));
    event.protoVersion = c.version;
    EXPECT_EQ(4 * c.words, ctitest::headerFixedSize(ctitest::encoded(event)))
        << std::hex << c.version;
  }
}

TEST(CallStateEvents, StateChangeFieldsStandAtTheirWords) {
  CallStateChangedEvent event(LineHandle(1, 2), CallHandle(3, 4));
  event.protoVersion = 0xE0000;
  event.state = 10;
  event.cause = 16;
  event.reason = 0x12;
  event.bRemoteInUse = true;
  event.callingNumberPi = true;
  event.calledNamePi = true;
  event.callingNameSelector = 5;
  event.calledNameSelector = 6;
  event.securityStatus = 3;
  event.opaqueFlag4 = true;
  event.opaqueInt8 = 99;
  const std::string bytes = ctitest::encoded(event);
  const std::pair<uint32_t, uint32_t> expected[] = {
      {2, 3},  {3, 4},           {4, 10}, {5, 16}, {11, 0x12}, {33, 0xFFFFFFFF}, {44, 0xFFFFFFFF},
      {45, 0}, {47, 0xFFFFFFFF}, {68, 5}, {69, 6}, {88, 3},    {95, 0xFFFFFFFF}, {105, 99}};
  for (const auto& [word, value] : expected) EXPECT_EQ(value, fixedWord(bytes, word)) << word;
  EXPECT_EQ(32u, fixedWord(bytes, 74));  // partyDn1 in its own 8-word layout
}

TEST(CallStateEvents, StateChangeAtFiveZeroHasNoSecurityStatus) {
  CallStateChangedEvent event(LineHandle(1, 2), CallHandle(3, 4));
  event.securityStatus = 3;
  event.protoVersion = 0x80000;
  const std::string bytes = ctitest::encoded(event);
  CallStateChangedEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(0, decoded.securityStatus);
}

TEST(CallStateEvents, NewCallAtSevenOneThreeKeepsEverythingUpToItsLastGate) {
  NewCallEvent event(LineHandle(1, 2));
  ctitest::fillFields(event, 77);
  event.protoVersion = 0xA0002;
  const std::string bytes = ctitest::encoded(event);
  EXPECT_EQ(104u * 4, ctitest::headerFixedSize(bytes));
  NewCallEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(event.opaqueFlag3, decoded.opaqueFlag3);
  EXPECT_EQ(event.takeUpCall, decoded.takeUpCall);
  EXPECT_EQ(event.callType, decoded.callType);
  EXPECT_EQ("", decoded.opaqueText13);
  EXPECT_EQ("", decoded.opaqueText15);
  EXPECT_EQ(0, decoded.opaqueInt8);
  EXPECT_EQ(0, decoded.opaqueInt9);
}

TEST(CallStateEvents, NewAndExistingCallFieldsStandAtTheirWords) {
  NewCallEvent created(LineHandle(1, 2));
  created.protoVersion = 0xE0000;
  created.callHandle = CallHandle(3, 4);
  created.globalCallHandle = GlobalCallHandle(5, 6);
  created.state = 2;
  created.origin = 1;
  created.reason = 7;
  created.bRemoteInUse = true;
  created.callingNameSelector = 8;
  created.callType = 9;
  created.takeUpCall = true;
  created.opaqueInt9 = 11;
  std::string bytes = ctitest::encoded(created);
  for (const auto& [word, value] : std::vector<std::pair<uint32_t, uint32_t>>{{5, 3},
                                                                              {6, 4},
                                                                              {7, 5},
                                                                              {8, 6},
                                                                              {15, 2},
                                                                              {16, 1},
                                                                              {22, 7},
                                                                              {35, 0xFFFFFFFF},
                                                                              {74, 8},
                                                                              {90, 9},
                                                                              {96, 0xFFFFFFFF},
                                                                              {111, 11}})
    EXPECT_EQ(value, fixedWord(bytes, word)) << "new call word " << word;

  ExistingCallEvent existing(LineHandle(1, 2));
  existing.protoVersion = 0xE0000;
  existing.callHandle = CallHandle(3, 4);
  existing.state = 4;
  existing.origin = -1;
  existing.reason = 5;
  existing.cause = 16;
  existing.bRemoteInUse = true;
  existing.calledNameSelector = 6;
  existing.callType = 7;
  existing.securityStatus = 2;
  existing.takeUpCall = true;
  existing.opaqueInt10 = 12;
  bytes = ctitest::encoded(existing);
  for (const auto& [word, value] : std::vector<std::pair<uint32_t, uint32_t>>{{5, 3},
                                                                              {6, 4},
                                                                              {17, 4},
                                                                              {18, 0xFFFFFFFF},
                                                                              {24, 5},
                                                                              {25, 16},
                                                                              {48, 0xFFFFFFFF},
                                                                              {86, 6},
                                                                              {107, 7},
                                                                              {109, 2},
                                                                              {114, 0xFFFFFFFF},
                                                                              {133, 12}})
    EXPECT_EQ(value, fixedWord(bytes, word)) << "existing call word " << word;
}

TEST(CallStateEvents, CompactStateChangeIsTwentyFourWordsAndBuiltWithoutHandles) {
  CallStateChangedEvent_V2 event(10, 16, "", PartyDnInfoV2(), 0, true, 3, false, false, "", "", "",
                                 "");
  EXPECT_EQ(LineHandle(), event.lineHandle);
  EXPECT_EQ(CallHandle(), event.callHandle);
  for (uint32_t version : {0x80000u, 0xE0000u}) {
    event.protoVersion = version;
    std::string bytes = ctitest::encoded(event);
    EXPECT_EQ(96u, ctitest::headerFixedSize(bytes));
    EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 12));
    EXPECT_EQ(3u, fixedWord(bytes, 13));
    EXPECT_EQ(32u, fixedWord(bytes, 10));
    bytes[32] = 1;  // the wire's line handle
    CallStateChangedEvent_V2 decoded;
    Message::decode(&bytes, decoded);
    EXPECT_EQ(LineHandle(1, 0), decoded.lineHandle);
    EXPECT_EQ(10, decoded.state);
  }
}

}  // namespace
