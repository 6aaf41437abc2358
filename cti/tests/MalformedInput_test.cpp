// Malformed input: real messages of every class cut short at every length, and with every
// word replaced by hostile values (counts, offsets, lengths, header sizes). Decoding must read
// nothing outside the buffer (run under AddressSanitizer), return the header's PDU number,
// stay stable under a second round trip, and allocate in proportion to the message only.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/MessageFactory.h"
#include "cti/tests/AllocationCounter.h"
#include "cti/tests/MessageCatalogueTable.h"
#include "cti/tests/QuozTestSupport.h"
#include "platform/logging/NUVLog.h"

namespace {

// What one decode may allocate: the decoded items never take more wire bytes than the message
// has, and a decoded record takes at most about eleven bytes of memory per wire byte.
constexpr size_t kBytesPerMessageByte = 16;
constexpr size_t kFixedAllowance = 1024;

struct Sample {
  std::string name;
  std::string bytes;
};

std::vector<Sample> samples() {
  std::vector<Sample> out;
  for (const ctitest::ClassRow& row : ctitest::classTable()) {
    for (uint32_t version : {0xA0002u, 0xE0000u}) {
      std::unique_ptr<Message> m = quoz::createMessage(row.pdu);
      ctitest::fillFields(*m, 7 + static_cast<uint32_t>(row.pdu), 3);
      m->protoVersion = version;
      out.push_back({std::string(row.name) + "@" + std::to_string(version), ctitest::encoded(*m)});
    }
  }
  return out;
}

// Decodes from a heap block of exactly the input's size, so that AddressSanitizer reports any
// read past it; returns the PDU number decode gave and checks the allocation bound.
int decodeExactly(int classPdu, const std::string& bytes, std::unique_ptr<Message>& into) {
  into = quoz::createMessage(classPdu);
  std::unique_ptr<char[]> exact(new char[bytes.size() ? bytes.size() : 1]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());
  int pdu;
  size_t total;
  {
    ctitest::AllocationScope scope;
    pdu = Message::decode(std::string_view(exact.get(), bytes.size()), *into);
    total = scope.totalBytes();
  }
  EXPECT_LE(total, kBytesPerMessageByte * bytes.size() + kFixedAllowance)
      << "decoding " << bytes.size() << " bytes";
  return pdu;
}

class MalformedInput : public testing::Test {
 protected:
  // Warnings about malformed input are counted but not written, so that the log's own
  // allocations stay out of the measurement.
  void SetUp() override { nuvlog::setLevel("nuv.ecc", NUVLogLevel_Error); }
  void TearDown() override { nuvlog::setLevel("nuv.ecc", NUVLogLevel_Info); }
};

TEST_F(MalformedInput, EveryPrefixOfEveryMessageDecodesInsideTheBuffer) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const int pdu = Message::getPduNum(&sample.bytes);
    for (size_t length = 0; length < sample.bytes.size(); ++length) {
      std::unique_ptr<Message> m;
      const int decoded = decodeExactly(pdu, sample.bytes.substr(0, length), m);
      EXPECT_EQ(length >= 20 ? pdu : 0, decoded);
      EXPECT_TRUE(m->decodeFoundFaults() || length == sample.bytes.size());
    }
  }
}

TEST_F(MalformedInput, HostileWordsAnywhereAreRefusedOrReadAsGiven) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const int pdu = Message::getPduNum(&sample.bytes);
    const auto length = static_cast<uint32_t>(sample.bytes.size());
    const uint32_t hostile[] = {0,          1,       3,          0xFFFFFFFF, 0x7FFFFFFF,
                                0x80000000, 0x10000, length - 1, length,     length + 4};
    for (size_t at = 0; at + 4 <= sample.bytes.size(); at += 4) {
      for (uint32_t value : hostile) {
        std::string bytes = sample.bytes;
        std::memcpy(&bytes[at], &value, 4);
        std::unique_ptr<Message> m;
        const int decoded = decodeExactly(pdu, bytes, m);
        ASSERT_EQ(Message::getPduNum(&bytes), decoded) << "word at " << at;
        // What was decoded encodes, and decodes back to the same bytes.
        std::string first, second;
        Message::encode(*m, first);
        std::unique_ptr<Message> again = quoz::createMessage(pdu);
        Message::decode(&first, *again);
        Message::encode(*again, second);
        ASSERT_EQ(first, second) << "word at " << at << " = " << value;
      }
    }
  }
}

TEST_F(MalformedInput, OffsetsThatMakeItemsShareBytesCannotMultiplyAllocations) {
  // Thirty participants whose names all point at one long name: the first takes its bytes,
  // the rest are refused, and the allocations stay proportional to the message.
  ExistingCallEvent event(LineHandle(1, 2));
  event.protoVersion = 0xE0000;
  for (int i = 0; i < 30; ++i) {
    ParticipantInfo p;
    p.participantNumber = std::to_string(1000 + i);
    p.participantName = i == 0 ? std::string(2000, 'n') : "x";
    event.participants.push_back(p);
  }
  std::string bytes = ctitest::encoded(event);
  const uint32_t first = ctitest::fixedWord(bytes, 26);
  const uint32_t stride = ctitest::fixedWord(bytes, 29);
  const uint32_t nameOffset = ctitest::wordAt(bytes, first + 16);
  const uint32_t nameLength = ctitest::wordAt(bytes, first + 20);
  ASSERT_EQ(2001u, nameLength);
  for (uint32_t i = 1; i < 30; ++i) {
    std::memcpy(&bytes[first + i * stride + 16], &nameOffset, 4);
    std::memcpy(&bytes[first + i * stride + 20], &nameLength, 4);
  }
  std::unique_ptr<Message> m;
  decodeExactly(quoz::LINE_EXISTING_CALL_EVENT, bytes, m);
  auto& decoded = dynamic_cast<ExistingCallEvent&>(*m);
  ASSERT_EQ(30u, decoded.participants.size());
  EXPECT_EQ(2000u, decoded.participants[0].participantName.size());
  size_t shared = 0;
  for (const ParticipantInfo& p : decoded.participants) shared += p.participantName.size() == 2000;
  EXPECT_LT(shared, 3u);
  EXPECT_TRUE(decoded.decodeFoundFaults());
}

}  // namespace
