#include "cti/quozpdu/LineMessages.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordsToBytes;

namespace {

TEST(LineMessages, InfoAndCloseRequestsAreHeaderAndTwelveBytes) {
  LineGetInfoRequest info(LineHandle(2, 3));
  info.sequenceNumber = 1;
  EXPECT_EQ(wordsToBytes({36, 0, 0xFFFFDDDD, 0x80000, 45, 32, 12, 0, 1, 2, 3}),
            ctitest::encoded(info));
  LineCloseRequest close(LineHandle(2, 3));
  close.sequenceNumber = 2;
  EXPECT_EQ(wordsToBytes({36, 0, 0xFFFFDDDD, 0x80000, 41, 32, 12, 0, 2, 2, 3}),
            ctitest::encoded(close));
}

TEST(LineMessages, CallInitiateGainsAWordFromSixPointZero) {
  for (uint32_t version : {0x8FFFFu, 0x90000u}) {
    SCOPED_TRACE(version);
    LineCallInitiateRequest request(LineHandle(1, 2), GlobalCallHandle(3, 4), "1001", "5550100", {},
                                    "", 0, 1);
    request.protoVersion = version;
    const std::string bytes = ctitest::encoded(request);
    const uint32_t words = version >= 0x90000 ? 15 : 14;
    ASSERT_EQ(4 * words, ctitest::headerFixedSize(bytes));
    EXPECT_EQ(13u, ctitest::headerVarSize(bytes));  // the two numbers only
    EXPECT_EQ(3u, fixedWord(bytes, 3));
    EXPECT_EQ(4u, fixedWord(bytes, 4));
    EXPECT_EQ(0u, fixedWord(bytes, 13));
    if (words == 15) {
      EXPECT_EQ(1u, fixedWord(bytes, 14));
    }
  }
}

TEST(LineMessages, SetForwardWithoutElementsStillCarriesTheReference) {
  LineSetForwardRequest request(LineHandle(1, 2), {});
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(28u, ctitest::headerFixedSize(bytes));
  EXPECT_EQ(60u, fixedWord(bytes, 3));
  EXPECT_EQ(0u, fixedWord(bytes, 5));
}

TEST(LineMessages, ForwardEventYieldsItsFirstElement) {
  LineForwardEvent event(LineHandle(1, 2), {ForwardInfo(1, ""), ForwardInfo(0, "x")});
  const std::string bytes = ctitest::encoded(event);
  LineForwardEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(LineHandle(1, 2), decoded.lineHandle);
  ASSERT_EQ(2u, decoded.forwardInfo.size());
  EXPECT_EQ(1, decoded.forwardInfo[0].forwardMode);
  EXPECT_EQ("", decoded.forwardInfo[0].forwardNumber);
  EXPECT_EQ(LineHandle(1, 2), Message::getLineEventHandle(&bytes));
}

TEST(LineMessages, OutOfServiceEventIsHandleAndOneWord) {
  const std::string bytes = wordsToBytes({36, 0, 0xFFFFDDDD, 0x80000, 113, 32, 12, 0, 4, 5, 6});
  LineOutOfServiceEvent decoded;
  EXPECT_EQ(113, Message::decode(&bytes, decoded));
  EXPECT_EQ(LineHandle(4, 5), decoded.lineHandle);
  EXPECT_EQ(6, decoded.opaqueInt1);
  EXPECT_EQ(bytes, ctitest::encoded(decoded));
}

TEST(LineMessages, StartMonitoringWords) {
  LineCallStartMonitoringRequest request(LineHandle(9, 2), GlobalCallHandle(9, 77), "1001",
                                         "5550100", "SEP1", 42, 1, 2);
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(56u, ctitest::headerFixedSize(bytes));
  EXPECT_EQ(
      (std::vector<uint32_t>{42, 1, 2}),
      (std::vector<uint32_t>{fixedWord(bytes, 11), fixedWord(bytes, 12), fixedWord(bytes, 13)}));
}

}  // namespace
