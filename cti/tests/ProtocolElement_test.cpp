#include "cti/protocolelement/ProtocolElement.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cti/protocolelement/LittleEndianInputStream.h"
#include "cti/protocolelement/LittleEndianOutputStream.h"
#include "cti/protocolelement/Message.h"
#include "cti/tests/LogCapture.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordsToBytes;

namespace {

// A message whose fixed part is an int32 followed by a string.
class IntAndText : public Message {
 public:
  void fields(FieldVisitor& f) override {
    f.int32(value);
    f.string(text);
  }
  int32_t value = 0;
  std::string text;
};

// One field of each sequence kind, and a nested record.
class Inner : public ProtocolElement {
 public:
  void fields(FieldVisitor& f) override {
    f.int32(a);
    f.int32(b);
  }
  int32_t a = 0, b = 0;
};

class Sequences : public Message {
 public:
  void fields(FieldVisitor& f) override {
    f.seq16(units);
    f.seq32(values);
    f.bytes(bytes);
    f.record(inner);
    f.string(after);
  }
  std::vector<int16_t> units;
  std::vector<int32_t> values;
  std::vector<uint8_t> bytes;
  Inner inner;
  std::string after;
};

class Flag : public Message {
 public:
  void fields(FieldVisitor& f) override { f.flag(on); }
  bool on = false;
};

std::string encode(Message& m) {
  std::string out;
  Message::encode(m, out);
  return out;
}

const std::string kAbcMessage =
    wordsToBytes({40, 0, 0xFFFFDDDD, 0xE0000, 9, 32, 12, 4, 7, 44, 4}) + std::string("abc\0", 4);

TEST(ProtocolElement, IntAndAbcEncodeToTheFortyEightByteExample) {
  IntAndText m;
  m.protoVersion = 0xE0000;
  m.pduNum = 9;
  m.value = 7;
  m.text = "abc";
  EXPECT_EQ(3, m.getFixedSize());
  EXPECT_EQ(kAbcMessage, encode(m));
}

TEST(ProtocolElement, FortyEightByteExampleDecodesToIntAndAbc) {
  IntAndText m;
  EXPECT_EQ(9, Message::decode(&kAbcMessage, m));
  EXPECT_EQ(7, m.value);
  EXPECT_EQ("abc", m.text);
  EXPECT_EQ(0xE0000u, m.getProtoVersion());
  EXPECT_FALSE(m.decodeFoundFaults());
}

TEST(ProtocolElement, EmptyStringIsOffsetAndZeroAndLeavesTheTargetOnDecode) {
  IntAndText m;
  const std::string bytes = encode(m);
  ASSERT_EQ(44u, bytes.size());
  EXPECT_EQ(44u, fixedWord(bytes, 1));  // the current offset, though nothing follows
  EXPECT_EQ(0u, fixedWord(bytes, 2));
  EXPECT_EQ(0u, ctitest::headerVarSize(bytes));

  IntAndText target;
  target.text = "kept";
  Message::decode(&bytes, target);
  EXPECT_EQ("kept", target.text);
  EXPECT_FALSE(target.decodeFoundFaults());
}

TEST(ProtocolElement, TrueIsAllOnesAndAnyNonZeroWordReadsTrue) {
  Flag m;
  m.on = true;
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(encode(m), 0));
  for (uint32_t word : {1u, 2u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(word);
    const std::string bytes = wordsToBytes({28, 0, 0xFFFFDDDD, 0x80000, 1, 32, 4, 0, word});
    Flag decoded;
    Message::decode(&bytes, decoded);
    EXPECT_TRUE(decoded.on);
  }
}

TEST(ProtocolElement, SequencesAndNestedRecordLieBackToBackAtAbsoluteOffsets) {
  Sequences m;
  m.units = {1, -2, 3};
  m.values = {-7, 8};
  m.bytes = {0xAA, 0x00, 0xBB};
  m.inner.a = 5;
  m.inner.b = 6;
  m.after = "z";
  EXPECT_EQ(4 + 4 + 2 + 3 + 2, m.getFixedSize());
  const std::string bytes = encode(m);
  const uint32_t var = 32 + 4 * 15;
  // 16-bit sequence: offset, 6 bytes, 3 elements, element size 2.
  EXPECT_EQ(var, fixedWord(bytes, 0));
  EXPECT_EQ(6u, fixedWord(bytes, 1));
  EXPECT_EQ(3u, fixedWord(bytes, 2));
  EXPECT_EQ(2u, fixedWord(bytes, 3));
  EXPECT_EQ(std::string("\x01\x00\xFE\xFF\x03\x00", 6), bytes.substr(var, 6));
  // 32-bit sequence right behind it.
  EXPECT_EQ(var + 6, fixedWord(bytes, 4));
  EXPECT_EQ(8u, fixedWord(bytes, 5));
  EXPECT_EQ(2u, fixedWord(bytes, 6));
  EXPECT_EQ(4u, fixedWord(bytes, 7));
  // Bytes: no padding before them.
  EXPECT_EQ(var + 14, fixedWord(bytes, 8));
  EXPECT_EQ(3u, fixedWord(bytes, 9));
  // The nested record without variable data: its length is its fixed size in bytes.
  EXPECT_EQ(var + 17, fixedWord(bytes, 10));
  EXPECT_EQ(8u, fixedWord(bytes, 11));
  EXPECT_EQ(8u, fixedWord(bytes, 12));
  EXPECT_EQ(5u, ctitest::wordAt(bytes, var + 17));
  // The string after it gets the offset just behind the record.
  EXPECT_EQ(var + 25, fixedWord(bytes, 13));
  EXPECT_EQ(2u, fixedWord(bytes, 14));
  EXPECT_EQ(var + 27, bytes.size());

  Sequences back;
  Message::decode(&bytes, back);
  EXPECT_EQ(m.units, back.units);
  EXPECT_EQ(m.values, back.values);
  EXPECT_EQ(m.bytes, back.bytes);
  EXPECT_EQ(5, back.inner.a);
  EXPECT_EQ(6, back.inner.b);
  EXPECT_EQ("z", back.after);
}

TEST(ProtocolElement, SequenceWithCountOrLengthZeroLeavesTheVector) {
  for (const auto& words : std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {6, 0}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << words.first << "," << words.second);
    std::string bytes = wordsToBytes({0, 0, 0xFFFFDDDD, 0x80000, 1, 32, 4 * 15, 6});
    for (uint32_t w : {92u, words.first, words.second, 2u}) ctitest::appendWord(bytes, w);
    for (int i = 0; i < 11; ++i) ctitest::appendWord(bytes, 0);
    bytes += std::string("\x01\x00\x02\x00\x03\x00", 6);
    Sequences m;
    m.units = {9};
    Message::decode(&bytes, m);
    EXPECT_EQ(std::vector<int16_t>{9}, m.units);
  }
}

struct BadString {
  const char* name;
  uint32_t offset;
  uint32_t length;
};

class StringChecks : public testing::TestWithParam<BadString> {};

TEST_P(StringChecks, StringThatDoesNotFitKeepsTheTargetAndIsReported) {
  ctitest::LogCapture log;
  std::string bytes = kAbcMessage;
  std::memcpy(&bytes[36], &GetParam().offset, 4);
  std::memcpy(&bytes[40], &GetParam().length, 4);
  IntAndText m;
  m.text = "kept";
  EXPECT_EQ(9, Message::decode(&bytes, m));
  EXPECT_EQ(7, m.value);
  EXPECT_EQ("kept", m.text);
  EXPECT_TRUE(m.decodeFoundFaults());
  EXPECT_EQ(1u, m.decodeReport().refusedItems);
  EXPECT_EQ(1u, log.containing("string refused").size());
}

INSTANTIATE_TEST_SUITE_P(ProtocolElement, StringChecks,
                         testing::Values(BadString{"LengthPastTheEnd", 44, 5},
                                         BadString{"OffsetZero", 0, 4},
                                         BadString{"OffsetNegative", 0xFFFFFFF0, 4},
                                         BadString{"OffsetBeyondTheMessage", 49, 1},
                                         BadString{"LengthNegative", 44, 0xFFFFFFFF},
                                         BadString{"HugeLength", 44, 0x7FFFFFFF}),
                         [](const testing::TestParamInfo<BadString>& info) {
                           return info.param.name;
                         });

TEST(ProtocolElement, FixedPartLongerThanTheLayoutDecodesEveryKnownField) {
  // A newer sender put two more words behind the string's words; the offset still finds it.
  const std::string bytes =
      wordsToBytes({48, 0, 0xFFFFDDDD, 0x80000, 9, 32, 20, 4, 7, 52, 4, 0x11111111, 0x22222222}) +
      std::string("abc\0", 4);
  IntAndText m;
  Message::decode(&bytes, m);
  EXPECT_EQ(7, m.value);
  EXPECT_EQ("abc", m.text);
  EXPECT_FALSE(m.decodeFoundFaults());
}

TEST(ProtocolElement, ShortBufferYieldsZerosAndOneEndOfBufferNotePerWord) {
  ctitest::LogCapture log;
  // The header promises 12 fixed bytes, but only the int32 is there.
  const std::string bytes = wordsToBytes({40, 0, 0xFFFFDDDD, 0x80000, 9, 32, 12, 4, 7});
  IntAndText m;
  m.text = "kept";
  EXPECT_EQ(9, Message::decode(&bytes, m));
  EXPECT_EQ(7, m.value);
  EXPECT_EQ("kept", m.text);
  EXPECT_EQ(2u, m.decodeReport().wordsPastEnd);
  EXPECT_EQ(2u, log.containing("Reached end of input buffer").size());
}

TEST(ProtocolElement, HeaderSizesPastTheEndYieldZerosWithoutReadingOutside) {
  for (uint32_t hdrSize : {32u, 36u, 1000u, 0xFFFFFFF0u}) {
    for (uint32_t fixedSize : {12u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << hdrSize << " " << fixedSize);
      std::string bytes = kAbcMessage;
      std::memcpy(&bytes[20], &hdrSize, 4);
      std::memcpy(&bytes[24], &fixedSize, 4);
      // Decode from a buffer of exactly the message's size, so that ASan sees any overrun.
      std::vector<char> exact(bytes.begin(), bytes.end());
      IntAndText m;
      EXPECT_EQ(9, Message::decode(std::string_view(exact.data(), exact.size()), m));
      if (hdrSize >= bytes.size()) {
        EXPECT_EQ(0, m.value);
        EXPECT_EQ("", m.text);
        EXPECT_EQ(3u, m.decodeReport().wordsPastEnd);
      }
    }
  }
}

TEST(ProtocolElement, EntryPointsBindAnElementToCallerStreams) {
  Inner inner;
  inner.a = -1;
  inner.b = 2;
  LittleEndianOutputStream fixed, variable;
  inner.serialize(&fixed, &variable, 100);
  EXPECT_EQ(wordsToBytes({0xFFFFFFFF, 2}), fixed.bytes());
  EXPECT_EQ(0u, variable.length());

  const std::string bytes = wordsToBytes({3, 4});
  LittleEndianInputStream in(bytes), var(bytes);
  Inner back;
  back.deserialize(&in, &var);
  EXPECT_EQ(3, back.a);
  EXPECT_EQ(4, back.b);
}

}  // namespace
