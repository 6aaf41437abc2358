/*
 * Tests encoding, decoding and the functions that peek at a message's header without decoding it.
 * Expected bytes are written out as 32-bit words through wordsToBytes: eight header words, then
 * the fixed part. Several tests damage or shorten such bytes to pin down what a caller gets back,
 * which is zero or an untouched value, plus a fault recorded on the message. Log output is checked
 * through LogCapture, which has to exist before the call that logs.
 */
#include "cti/protocolelement/Message.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cti/quozpdu/Heartbeat.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"
#include "cti/quoztypes/MessageBases.h"
#include "cti/tests/LogCapture.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::wordsToBytes;

namespace {

TEST(Message, RequestWithoutFieldsOfItsOwnIsTheThirtySixByteExample) {
  ProviderCloseRequest request;
  request.sequenceNumber = 5;
  request.protoVersion = 0xE0000;
  std::string out;
  EXPECT_EQ(9, Message::encode(request, out));
  // The header words are total size, type, magic, version, PDU number, header size, fixed size and
  // variable size. The total leaves out the first eight bytes: the message has 36, so word 0 holds
  // 28, or 0x1C.
  EXPECT_EQ(wordsToBytes({0x1C, 0, 0xFFFFDDDD, 0xE0000, 9, 0x20, 4, 0, 5}), out);

  ProviderCloseRequest back;
  EXPECT_EQ(9, Message::decode(&out, back));
  EXPECT_EQ(5, back.sequenceNumber);
  EXPECT_EQ(0xE0000u, back.getProtoVersion());
}

TEST(Message, HeartbeatIsTheHeaderAloneAtTheDefaultVersion) {
  Heartbeat heartbeat;
  std::string out;
  EXPECT_EQ(120, Message::encode(heartbeat, out));
  EXPECT_EQ(wordsToBytes({24, 0, 0xFFFFDDDD, 0x80000, 120, 32, 0, 0}), out);
}

TEST(Message, DecodeReturnsTheHeadersNumberWhateverTheClass) {
  const std::string bytes = wordsToBytes({24, 0, 0xFFFFDDDD, 0x80000, 120, 32, 0, 0});
  ProviderCloseRequest wrongClass;
  EXPECT_EQ(120, Message::decode(&bytes, wrongClass));
  // Decoding overwrites the number the object got from its own class, so pduNum tells what
  // arrived, not which class received it.
  EXPECT_EQ(120, wrongClass.pduNum);
  EXPECT_EQ(0, Message::decode(std::string_view(), wrongClass));
  EXPECT_EQ(0, Message::decode(static_cast<const std::string*>(nullptr), wrongClass));
}

TEST(Message, DecodeOfATruncatedHeaderStillReturnsTheNumberItHolds) {
  const std::string full = wordsToBytes({24, 0, 0xFFFFDDDD, 0x80000, 120, 32, 0, 0});
  Heartbeat h;
  EXPECT_EQ(120, Message::decode(full.substr(0, 20), h));
  EXPECT_TRUE(h.decodeFoundFaults());
  // The PDU number is word 4, bytes 16 to 19. With 20 bytes it is complete; with 19 it is cut and
  // the result is 0.
  EXPECT_EQ(0, Message::decode(full.substr(0, 19), h));
}

struct SizeCase {
  uint32_t totalSize;
  int expected;
};

// The result is a signed int, which sets the upper cases: 0x80000017 less 24 is 0x7FFFFFFF, the
// largest value that fits, while 0xFFFFFFFF less 24 does not fit and gives 0. Totals below 24 give
// 0 as well instead of wrapping round.
TEST(Message, PduSizeIsTotalSizeLessTwentyFourAndNeverNegative) {
  for (const SizeCase& c : {SizeCase{28, 4}, SizeCase{24, 0}, SizeCase{20, 0}, SizeCase{0, 0},
                            SizeCase{0x80000017u, 0x7FFFFFFF}, SizeCase{0xFFFFFFFF, 0}}) {
    SCOPED_TRACE(c.totalSize);
    const std::string header = wordsToBytes({c.totalSize, 0, 0xFFFFDDDD, 0x80000, 4, 32, 0, 0});
    EXPECT_EQ(c.expected, Message::getPduSize(&header));
  }
}

TEST(Message, PduNumPeekReadsWordFour) {
  const std::string header = wordsToBytes({24, 0, 0xFFFFDDDD, 0x80000, 294, 32, 0, 0});
  EXPECT_EQ(294, Message::getPduNum(&header));
  EXPECT_EQ(0, Message::getPduNum(header.substr(0, 16)));
}

struct SequenceCase {
  const char* name;
  // Unsigned like the header word it fills; 0xFFFFFFFF stands for -1 when read as a PDU number.
  uint32_t pdu;
  uint32_t fixedSize;
  int expected;
};

TEST(Message, SequenceNumberIsPeekedOnlyFromResponses) {
  const SequenceCase cases[] = {
      {"provider response", 4, 48, 77},
      {"device response", 17, 28, 77},
      {"line response", 38, 20, 77},
      {"failure response", 0, 16, 77},
      {"event", 48, 400, 0},
      {"request", 3, 92, 0},
      {"number above 296", 297, 16, 0},
      {"negative number", 0xFFFFFFFF, 16, 0},
      {"fixed part empty", 4, 0, 0},
      {"fixed part of three bytes", 4, 3, 0},
      {"fixed part of four bytes", 4, 4, 77},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The word after the header is 77 in every case, so a result of 0 means the peek declined
    // because of the number or the fixed size, not because the value was absent.
    const std::string bytes =
        wordsToBytes({28, 0, 0xFFFFDDDD, 0x80000, c.pdu, 32, c.fixedSize, 0, 77});
    EXPECT_EQ(c.expected, Message::getSequenceNum(&bytes));
  }
}

TEST(Message, EventHandlePeekNeedsEightFixedBytes) {
  const std::string eight = wordsToBytes({32, 0, 0xFFFFDDDD, 0x80000, 48, 32, 8, 0, 3, 4});
  EXPECT_EQ(LineHandle(3, 4), Message::getLineEventHandle(&eight));
  EXPECT_EQ(DeviceHandle(3, 4), Message::getDeviceEventHandle(&eight));

  const std::string four = wordsToBytes({28, 0, 0xFFFFDDDD, 0x80000, 48, 32, 4, 0, 3});
  EXPECT_EQ(LineHandle(0, 0), Message::getLineEventHandle(&four));
  // Starts with a value other than zero to show that getEventHandle leaves its argument alone when
  // it finds no handle. The functions above that return a handle give 0,0 for the same bytes.
  CallHandle kept(8, 9);
  Message::getEventHandle(&four, kept);
  EXPECT_EQ(CallHandle(8, 9), kept);

  // A header that claims eight bytes the buffer does not hold reads zeros, not beyond.
  const std::string cut = eight.substr(0, 36);
  EXPECT_EQ(LineHandle(3, 0), Message::getLineEventHandle(&cut));
}

TEST(Message, EncodeWritesTheTraceLineOnlyWithDebugOn) {
  ProviderCloseRequest request;
  request.sequenceNumber = 5;
  request.protoVersion = 0xE0000;
  std::string out;
  {
    // The inner block ends this capture before the next begins. Its destructor clears the log
    // observer and resets the level, which would otherwise silence the second capture and make its
    // check for no records pass for the wrong reason.
    ctitest::LogCapture log(NUVLogLevel_Debug);
    Message::encode(request, out);
    ASSERT_EQ(1u, log.records.size());
    EXPECT_EQ(
        " Message::encode: , msg.protoVersion=917504, msg.msgID=9, sizeof(Header)=32, "
        "fixedSize=4, varSize=0",
        log.records[0].message);
    EXPECT_EQ("nuv.ecc", log.records[0].logger);
    EXPECT_EQ(NUVLogLevel_Debug, log.records[0].level);
  }
  ctitest::LogCapture quiet(NUVLogLevel_Info);
  Message::encode(request, out);
  EXPECT_TRUE(quiet.records.empty());
}

TEST(Message, DecodeWritesTheHeaderWordsUnsigned) {
  const std::string bytes = wordsToBytes({0x1C, 0, 0xFFFFDDDD, 0xE0000, 9, 0x20, 4, 0, 5});
  ctitest::LogCapture log(NUVLogLevel_Debug);
  ProviderCloseRequest request;
  Message::decode(&bytes, request);
  ASSERT_EQ(1u, log.records.size());
  // 4294958557 is 0xFFFFDDDD printed unsigned; as a signed number it would appear as -8739. The
  // version 917504 is 0xE0000.
  EXPECT_EQ(
      " Message::decode: , totalSize=28, type=0, magic=4294958557, msg.protoVersion=917504, "
      "pduNum=9, hdrSize=32, fixedSize=4, varSize=0",
      log.records[0].message);
}

TEST(Message, EveryRefusalIsLoggedCountedAndVisibleOnTheMessage) {
  FailureResponse failure("refused by the server");
  failure.sequenceNumber = 3;
  failure.result = 0x8CCC0060;
  std::string bytes;
  Message::encode(failure, bytes);
  const uint32_t badLength = 1000;
  // The fixed part starts at byte 32 and its words are sequence number, result, and the
  // description's offset and length, so byte 12 of it is the length. A length of 1000 reaches past
  // the end of the message. The sequence number stands before the damage and is still decoded.
  std::memcpy(&bytes[32 + 12], &badLength, 4);

  // The counters add up over all decodes in the process, so they are cleared for the exact counts
  // below to hold whatever tests ran earlier.
  resetDecodeCounters();
  ctitest::LogCapture log;
  FailureResponse decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(3, decoded.sequenceNumber);
  EXPECT_EQ("", decoded.description);
  EXPECT_TRUE(decoded.decodeFoundFaults());
  EXPECT_EQ(1u, decoded.decodeReport().refusedItems);
  const DecodeCounters counters = decodeCounters();
  EXPECT_EQ(1u, counters.messagesDecoded);
  EXPECT_EQ(1u, counters.messagesWithFaults);
  EXPECT_EQ(1u, counters.refusedItems);
  const auto refusal = log.containing("string refused");
  ASSERT_EQ(1u, refusal.size());
  EXPECT_NE(std::string::npos, refusal[0].find("PDU 0"));
  EXPECT_NE(std::string::npos, refusal[0].find("length 1000"));
  EXPECT_EQ(1u, log.containing("1 items refused").size());

  // A clean decode of the same object clears the query.
  Message::encode(failure, bytes);
  Message::decode(&bytes, decoded);
  EXPECT_FALSE(decoded.decodeFoundFaults());
}

TEST(Message, EndOfBufferLinesAreRateLimited) {
  ctitest::LogCapture log;
  // Fixed size 400 promised, nothing there: 100 words read past the end per decode.
  const std::string bytes = wordsToBytes({424, 0, 0xFFFFDDDD, 0x80000, 73, 32, 400, 0});
  CallGetInfoResponse m;
  for (int i = 0; i < 10; ++i) Message::decode(&bytes, m);
  // The last decode alone counts more than 70 words past the end, yet all ten leave at most 41
  // records: the report goes on counting when no line is written.
  EXPECT_GT(m.decodeReport().wordsPastEnd, 70u);
  EXPECT_LE(log.records.size(), 41u);  // two one-second windows at most, whatever the machine
  EXPECT_FALSE(log.containing("Reached end of input buffer").empty());
}

}  // namespace
