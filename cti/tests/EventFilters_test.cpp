#include "cti/quoztypes/EventFilters.h"

#include <gtest/gtest.h>

#include "cti/protocolelement/LittleEndianOutputStream.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordAt;

namespace {

std::vector<uint32_t> recordWords(const std::string& bytes, uint32_t recordWordIndex) {
  const uint32_t at = fixedWord(bytes, recordWordIndex);
  const uint32_t length = fixedWord(bytes, recordWordIndex + 1);
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < length; i += 4) words.push_back(wordAt(bytes, at + i));
  return words;
}

TEST(EventFilters, FixedSizesByVersion) {
  const uint32_t versions[] = {0x8FFFF, 0x90000, 0xA0000, 0xE0000};
  const int device[] = {27, 29, 30, 31}, line[] = {22, 31, 33, 39};
  for (int i = 0; i < 4; ++i) {
    DeviceEventFilter d;
    LineEventFilter l;
    ProviderEventFilter p;
    d.protoVersion = l.protoVersion = p.protoVersion = versions[i];
    EXPECT_EQ(device[i], d.getFixedSize());
    EXPECT_EQ(line[i], l.getFixedSize());
    EXPECT_EQ(3, p.getFixedSize());
  }
}

TEST(EventFilters, LineOpenFilterIsTwentyTwoWordsAtAnyRequestVersion) {
  for (uint32_t version : {0x80000u, 0xA0002u, 0xE0000u}) {
    SCOPED_TRACE(version);
    LineOpenRequest request("SEP1", "1001", LineEventFilter::lineOpenFilter(), 0, "");
    request.protoVersion = version;
    const std::string bytes = ctitest::encoded(request);
    EXPECT_EQ(88u, fixedWord(bytes, 6));
    EXPECT_EQ(88u, fixedWord(bytes, 7));
    std::vector<uint32_t> expected = {0xFFFFFFFF, 0, 0xFFFFFFFF, 0};
    expected.insert(expected.end(), 18, 0xFFFFFFFF);
    EXPECT_EQ(expected, recordWords(bytes, 5));
  }
}

TEST(EventFilters, DeviceOpenFilterIsTwentySevenWordsWithFlagTwentyEightOffTheWire) {
  DeviceOpenRequest request("SEP1", DeviceEventFilter::deviceOpenFilter(), 1234);
  request.protoVersion = 0xE0000;
  const std::string bytes = ctitest::encoded(request);
  std::vector<uint32_t> expected(27, 0);
  expected[0] = expected[3] = expected[12] = 0xFFFFFFFF;
  EXPECT_EQ(expected, recordWords(bytes, 3));
  EXPECT_TRUE(DeviceEventFilter::deviceOpenFilter().reportFlags[28]);
}

TEST(EventFilters, CopyOfANewerFilterEncodesItsOwnVersion) {
  DeviceEventFilter newer = DeviceEventFilter::deviceOpenFilter();
  newer.protoVersion = 0xE0000;
  DeviceEventFilter copy(newer);
  LittleEndianOutputStream fixed, variable;
  copy.serialize(&fixed, &variable, 1000);
  EXPECT_EQ(31u * 4, fixed.length());
  EXPECT_EQ(0xFFFFFFFFu, wordAt(fixed.bytes(), 28 * 4));
}

TEST(EventFilters, ProviderOpenFilterIsThreeTrueFlags) {
  ProviderOpenRequest request;
  request.eventFilter = ProviderEventFilter::providerOpenFilter();
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), recordWords(bytes, 11));
  EXPECT_EQ(12u, fixedWord(bytes, 13));
}

TEST(EventFilters, LineFilterValueIsTheFourthWord) {
  std::array<bool, 35> report{};
  report[34] = true;
  LineEventFilter filter({false, true, false}, 77, report);
  filter.protoVersion = 0xE0000;
  LittleEndianOutputStream fixed, variable;
  filter.serialize(&fixed, &variable, 1000);
  ASSERT_EQ(39u * 4, fixed.length());
  EXPECT_EQ(0u, wordAt(fixed.bytes(), 0));
  EXPECT_EQ(0xFFFFFFFFu, wordAt(fixed.bytes(), 4));
  EXPECT_EQ(77u, wordAt(fixed.bytes(), 12));
  EXPECT_EQ(0xFFFFFFFFu, wordAt(fixed.bytes(), 38 * 4));
}

}  // namespace
