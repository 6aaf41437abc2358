// The round-trip oracle: every message class, filled with generated non-default values, at
// 0x80000 and on both sides of every version gate: encode, decode, encode again.

#include <gtest/gtest.h>

#include <memory>

#include "cti/quozpdu/MessageFactory.h"
#include "cti/tests/MessageCatalogueTable.h"
#include "cti/tests/QuozTestSupport.h"

namespace {

// GoogleTest builds the test name from this, so names in the table must be unique and made of
// characters it accepts.
std::string caseName(const testing::TestParamInfo<const ctitest::ClassRow*>& info) {
  return info.param->name;
}

// The pointers are kept as test parameters, so the table's rows must stay in place until the tests
// have run.
std::vector<const ctitest::ClassRow*> allClasses() {
  std::vector<const ctitest::ClassRow*> rows;
  for (const ctitest::ClassRow& row : ctitest::classTable()) rows.push_back(&row);
  return rows;
}

class RoundTrip : public testing::TestWithParam<const ctitest::ClassRow*> {
 protected:
  // The seed depends on the message number, so number 19 starts counting at 1019. Only the outer
  // message gets the version; nested records keep their own.
  std::unique_ptr<Message> filled(uint32_t version) {
    std::unique_ptr<Message> m = quoz::createMessage(row().pdu);
    ctitest::fillFields(*m, 1000 + static_cast<uint32_t>(row().pdu));
    m->protoVersion = version;
    return m;
  }
  const ctitest::ClassRow& row() const { return *GetParam(); }
  void encodeDecodeEncode(uint32_t version);
  void newerSender(uint32_t version);
};

// A failed ASSERT leaves only the helper, so the loop still tries the remaining versions.
TEST_P(RoundTrip, EncodeDecodeEncodeGivesTheSameBytesAndFields) {
  for (uint32_t version : ctitest::gateVersions()) {
    SCOPED_TRACE(testing::Message() << "version " << std::hex << version);
    encodeDecodeEncode(version);
  }
}

TEST_P(RoundTrip, NewerSenderWithLongerFixedPartsAndStridesDecodesTheSame) {
  for (uint32_t version : ctitest::gateVersions()) {
    SCOPED_TRACE(testing::Message() << "version " << std::hex << version);
    newerSender(version);
  }
}

void RoundTrip::encodeDecodeEncode(uint32_t version) {
  std::unique_ptr<Message> original = filled(version);
  std::string first;
  ASSERT_EQ(row().pdu, Message::encode(*original, first));
  EXPECT_EQ(4u * static_cast<uint32_t>(original->getFixedSize()), ctitest::headerFixedSize(first));
  // The table states the word count independently of the codec, which catches a layout change that
  // encoder and decoder share.
  EXPECT_EQ(static_cast<uint32_t>(ctitest::wordsAt(row(), version)),
            ctitest::headerFixedSize(first) / 4);
  // The first word counts the bytes after the first 8, so a 40-byte message has 32 there.
  EXPECT_EQ(first.size() - 8, ctitest::wordAt(first, 0));

  std::unique_ptr<Message> decoded = quoz::createMessage(row().pdu);
  ASSERT_EQ(row().pdu, Message::decode(&first, *decoded));
  EXPECT_FALSE(decoded->decodeFoundFaults());
  EXPECT_EQ(version, decoded->getProtoVersion());
  EXPECT_EQ("", ctitest::compareFields(*original, *decoded));

  std::string second;
  Message::encode(*decoded, second);
  // Equal bytes also cover offsets and sizes, which the field trees do not show.
  EXPECT_EQ(first, second);
}

// The sender's fixed part is extra words longer than this layout, so decoding must rely on the
// sizes in the message to find what follows.
void RoundTrip::newerSender(uint32_t version) {
  std::unique_ptr<Message> original = filled(version);
  std::string plain;
  Message::encode(*original, plain);
  for (int extra : {1, 5}) {
    SCOPED_TRACE(extra);
    std::string newer;
    Message::encodeAsNewerSender(*original, newer, extra);
    EXPECT_EQ(4u * static_cast<uint32_t>(original->getFixedSize() + extra),
              ctitest::headerFixedSize(newer));

    std::unique_ptr<Message> decoded = quoz::createMessage(row().pdu);
    Message::decode(&newer, *decoded);
    EXPECT_FALSE(decoded->decodeFoundFaults());
    EXPECT_EQ("", ctitest::compareFields(*original, *decoded));
    std::string again;
    Message::encode(*decoded, again);
    // The result is compared with the plain encoding, because the additional words are dropped on
    // decoding.
    EXPECT_EQ(plain, again);
  }
}

// Each row of the table gets both tests, so a new message class needs only a row there.
INSTANTIATE_TEST_SUITE_P(AllClasses, RoundTrip, testing::ValuesIn(allClasses()), caseName);

}  // namespace
