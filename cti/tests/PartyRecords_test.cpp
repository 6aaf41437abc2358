#include "cti/quoztypes/PartyRecords.h"

#include <gtest/gtest.h>

#include "cti/protocolelement/LittleEndianInputStream.h"
#include "cti/protocolelement/LittleEndianOutputStream.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/Responses.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordAt;

namespace {

template <class T>
int sizeAt(uint32_t version) {
  T record;
  record.protoVersion = version;
  return record.getFixedSize();
}

TEST(PartyRecords, FixedSizesByVersion) {
  const uint32_t versions[] = {0x8FFFF, 0x90000, 0xA0000, 0xE0000};
  const int partyDn[] = {8, 10, 11, 11}, party[] = {19, 19, 20, 20},
            participant[] = {18, 18, 20, 26};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << versions[i]);
    EXPECT_EQ(partyDn[i], sizeAt<PartyDNInfo>(versions[i]));
    EXPECT_EQ(party[i], sizeAt<PartyInfo>(versions[i]));
    EXPECT_EQ(participant[i], sizeAt<ParticipantInfo>(versions[i]));
    EXPECT_EQ(7, sizeAt<SIPUrl>(versions[i]));
    EXPECT_EQ(8, sizeAt<PartyDnInfoV2>(versions[i]));
    EXPECT_EQ(3, sizeAt<ForwardInfo>(versions[i]));
  }
}

// The fixed words a standalone record writes at a version, its variable part starting at 1000.
std::vector<uint32_t> fixedWordsOf(ProtocolElement& record, uint32_t version) {
  record.protoVersion = version;
  LittleEndianOutputStream fixed, variable;
  record.serialize(&fixed, &variable, 1000);
  std::vector<uint32_t> words;
  for (size_t at = 0; at < fixed.length(); at += 4) words.push_back(wordAt(fixed.bytes(), at));
  return words;
}

TEST(PartyRecords, PartyInfoSwapsItsFifthTextAndUnicodeAtTheFirstGate) {
  PartyInfo info(1, CallHandle(2, 3), 4, true, "", "", "", "", "e", {0x41, 0x42}, 9);
  // Below 0x90000: the text's two words (offset, length 2), then the sequence's four.
  std::vector<uint32_t> w = fixedWordsOf(info, 0x8FFFF);
  ASSERT_EQ(19u, w.size());
  EXPECT_EQ((std::vector<uint32_t>{1000, 2, 1002, 4, 2, 2}),
            std::vector<uint32_t>(w.begin() + 13, w.end()));
  // From 0x90000: the sequence first.
  w = fixedWordsOf(info, 0x90000);
  ASSERT_EQ(19u, w.size());
  EXPECT_EQ((std::vector<uint32_t>{1000, 4, 2, 2, 1004, 2}),
            std::vector<uint32_t>(w.begin() + 13, w.end()));
  // From 0xA0000 one more int32.
  w = fixedWordsOf(info, 0xA0000);
  ASSERT_EQ(20u, w.size());
  EXPECT_EQ(9u, w[19]);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 0xFFFFFFFF}),
            std::vector<uint32_t>(w.begin(), w.begin() + 5));
}

TEST(PartyRecords, PartyInfoDecodesInTheOrderOfItsVersion) {
  for (uint32_t version : {0x8FFFFu, 0x90000u, 0xA0000u}) {
    SCOPED_TRACE(version);
    PartyInfo info(1, CallHandle(2, 3), 4, true, "a", "b", "c", "d", "e", {0x41}, 9);
    info.protoVersion = version;
    // A standalone record at offset 0: its variable data lies right behind its fixed part.
    const int32_t fixedBytes = 4 * info.getFixedSize();
    LittleEndianOutputStream fixed, variable;
    info.serialize(&fixed, &variable, fixedBytes);
    const std::string message = fixed.bytes() + variable.bytes();
    PartyInfo decoded;
    decoded.protoVersion = version;
    LittleEndianInputStream in(message), var(message);
    decoded.deserialize(&in, &var);
    EXPECT_EQ("e", decoded.opaqueText5);
    EXPECT_EQ(std::vector<int16_t>{0x41}, decoded.opaqueUnicode1);
    EXPECT_EQ(version >= 0xA0000 ? 9 : 0, decoded.opaqueInt3);
  }
}

ParticipantInfo participant(const std::string& number) {
  ParticipantInfo p;
  ctitest::fillFields(p, 300);
  p.number = number;
  p.participantNumber = number;
  p.participantName = "Name " + number;
  p.callHandle = CallHandle(7, 8);
  return p;
}

TEST(PartyRecords, ParticipantsInASequenceTakeTheEventVersionButSinglyTheirOwn) {
  ExistingCallEvent event(LineHandle(1, 2));
  event.protoVersion = 0xE0000;
  event.participants = {participant("1001"), participant("1002")};
  event.opaqueParticipant1 = participant("1003");
  const std::string bytes = ctitest::encoded(event);
  EXPECT_EQ(2u, fixedWord(bytes, 28));
  EXPECT_EQ(104u, fixedWord(bytes, 29));  // element size at 0xE0000
  EXPECT_EQ(72u, fixedWord(bytes, 42));   // the single one: its 0x80000 layout, 18 words

  // Inside every element the nested party record is 8 words, whatever the event's version.
  const uint32_t first = fixedWord(bytes, 26);
  EXPECT_EQ(32u, wordAt(bytes, first + 4 * 17));
  EXPECT_EQ(32u, wordAt(bytes, first + 104 + 4 * 17));

  ExistingCallEvent decoded;
  Message::decode(&bytes, decoded);
  ASSERT_EQ(2u, decoded.participants.size());
  EXPECT_EQ("1002", decoded.participants[1].participantNumber);
  EXPECT_EQ("Name 1002", decoded.participants[1].participantName);
  EXPECT_EQ(CallHandle(7, 8), decoded.participants[1].callHandle);
  EXPECT_EQ(event.participants[1].opaqueText3, decoded.participants[1].opaqueText3);
  EXPECT_EQ("1003", decoded.opaqueParticipant1.number);
  EXPECT_EQ(CallHandle(), decoded.opaqueParticipant1.callHandle);
  EXPECT_EQ("", decoded.opaqueParticipant1.opaqueText1);
  EXPECT_EQ(event.participants[0].partyDn.opaqueUrl2.opaqueText2,
            decoded.participants[0].partyDn.opaqueUrl2.opaqueText2);
  EXPECT_EQ("", decoded.participants[0].partyDn.opaqueText2);  // from 0x90000: not in 8 words
}

TEST(PartyRecords, ThreeForwardsLieBackToBackWithTheirTextsBehind) {
  LineGetInfoResponse response(
      LineHandle(1, 1), "", "", 0, 0, 0, 0, 0, 0, {}, false, false, false, false, false, false,
      true, 0, {ForwardInfo(1, "a"), ForwardInfo(1, "bb"), ForwardInfo(0, "ccc")}, "z");
  const std::string bytes = ctitest::encoded(response);
  const uint32_t var = 32 + 4 * 32;
  EXPECT_EQ(var, fixedWord(bytes, 14));  // the empty call list: the current offset, 0, 0, 0
  EXPECT_EQ(0u, fixedWord(bytes, 15));
  EXPECT_EQ((std::vector<uint32_t>{var, 36, 3, 12}),
            (std::vector<uint32_t>{fixedWord(bytes, 26), fixedWord(bytes, 27), fixedWord(bytes, 28),
                                   fixedWord(bytes, 29)}));
  const uint32_t texts = var + 36;
  EXPECT_EQ((std::vector<uint32_t>{1, texts, 2, 1, texts + 2, 3, 0, texts + 5, 4}),
            (std::vector<uint32_t>{
                wordAt(bytes, var), wordAt(bytes, var + 4), wordAt(bytes, var + 8),
                wordAt(bytes, var + 12), wordAt(bytes, var + 16), wordAt(bytes, var + 20),
                wordAt(bytes, var + 24), wordAt(bytes, var + 28), wordAt(bytes, var + 32)}));
  EXPECT_EQ(std::string("a\0bb\0ccc\0", 9), bytes.substr(texts, 9));
  EXPECT_EQ(texts + 9, fixedWord(bytes, 30));  // the string after the sequence
  EXPECT_EQ(2u, fixedWord(bytes, 31));
}

TEST(PartyRecords, EmptyForwardSequenceAndCancelledForwarding) {
  LineSetForwardRequest none(LineHandle(1, 2), {});
  std::string bytes = ctitest::encoded(none);
  EXPECT_EQ((std::vector<uint32_t>{60, 0, 0, 0}),
            (std::vector<uint32_t>{fixedWord(bytes, 3), fixedWord(bytes, 4), fixedWord(bytes, 5),
                                   fixedWord(bytes, 6)}));
  EXPECT_EQ(60u, bytes.size());

  LineSetForwardRequest cancel(LineHandle(1, 2), {ForwardInfo(0, "")});
  bytes = ctitest::encoded(cancel);
  EXPECT_EQ(12u, fixedWord(bytes, 6));
  EXPECT_EQ((std::vector<uint32_t>{0, 72, 0}),
            (std::vector<uint32_t>{wordAt(bytes, 60), wordAt(bytes, 64), wordAt(bytes, 68)}));
}

}  // namespace
