#include "cti/quozpdu/DeviceMessages.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordsToBytes;

namespace {

TEST(DeviceMessages, CloseRequestIsHeaderAndTwelveBytes) {
  DeviceCloseRequest request(DeviceHandle(1, 2));
  request.sequenceNumber = 3;
  EXPECT_EQ(wordsToBytes({36, 0, 0xFFFFDDDD, 0x80000, 22, 32, 12, 0, 3, 1, 2}),
            ctitest::encoded(request));
}

TEST(DeviceMessages, DoNotDisturbFlagIsAllOnesOrZero) {
  EXPECT_EQ(
      0xFFFFFFFFu,
      fixedWord(ctitest::encoded(*std::make_unique<DeviceDNDSetRequest>(DeviceHandle(1, 2), true)),
                3));
  DeviceDNDSetRequest off(DeviceHandle(1, 2), false);
  EXPECT_EQ(0u, fixedWord(ctitest::encoded(off), 3));
}

TEST(DeviceMessages, PassThroughDataFollowsTheFixedPartAtFiftySix) {
  const std::string text = "abc12";
  DeviceDataPassThroughRequest request(DeviceHandle(1, 2),
                                       std::vector<uint8_t>(text.begin(), text.end()), 0);
  request.sequenceNumber = 4;
  const std::string expected =
      wordsToBytes({53, 0, 0xFFFFDDDD, 0x80000, 134, 32, 24, 5, 4, 1, 2, 56, 5, 0}) + text;
  EXPECT_EQ(expected, ctitest::encoded(request));
  DeviceDataPassThroughRequest decoded;
  Message::decode(&expected, decoded);
  EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), decoded.data);
}

TEST(DeviceMessages, EmptyDisplayChangePointsBothOffsetsAtSixtyFour) {
  DisplayChangedEvent event(DeviceHandle(5, 6), "", {});
  const std::string expected =
      wordsToBytes({56, 0, 0xFFFFDDDD, 0x80000, 32, 32, 32, 0, 5, 6, 64, 0, 64, 0, 0, 2});
  EXPECT_EQ(expected, ctitest::encoded(event));
  DisplayChangedEvent decoded;
  decoded.display = "kept";
  Message::decode(&expected, decoded);
  EXPECT_EQ("kept", decoded.display);
  EXPECT_EQ(DeviceHandle(5, 6), decoded.deviceHandle);
}

TEST(DeviceMessages, InServiceEventTakesItsHandleFromTheWire) {
  DeviceInServiceEvent built(1, 2, "t", true, 3);
  EXPECT_EQ(DeviceHandle(), built.deviceHandle);
  std::string bytes = ctitest::encoded(built);
  bytes[32] = 7;
  bytes[36] = 8;
  DeviceInServiceEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(DeviceHandle(7, 8), decoded.deviceHandle);
  EXPECT_EQ(DeviceHandle(7, 8), Message::getDeviceEventHandle(&bytes));
  EXPECT_EQ("t", decoded.text1);
  EXPECT_TRUE(decoded.flag1);
}

TEST(DeviceMessages, EventWordsInOrder) {
  LampModeChangedEvent lamp(DeviceHandle(1, 2), 15, 1, 2);
  std::string bytes = ctitest::encoded(lamp);
  EXPECT_EQ((std::vector<uint32_t>{15, 1, 2}),
            (std::vector<uint32_t>{fixedWord(bytes, 2), fixedWord(bytes, 3), fixedWord(bytes, 4)}));
  RingModeChangedEvent ring(DeviceHandle(1, 2), 3);
  EXPECT_EQ(3u, fixedWord(ctitest::encoded(ring), 2));
  DeviceModeChangedEvent mode(DeviceHandle(1, 2), 2);
  EXPECT_EQ(2u, fixedWord(ctitest::encoded(mode), 2));
  DeviceClosedEvent closed(DeviceHandle(1, 2), 9);
  EXPECT_EQ(9u, fixedWord(ctitest::encoded(closed), 2));
  DeviceDNDStatusChangedEvent dnd(DeviceHandle(1, 2), true);
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(ctitest::encoded(dnd), 2));
  DeviceDataPassThroughEvent data(DeviceHandle(1, 2), {'<', '>'}, 0);
  bytes = ctitest::encoded(data);
  EXPECT_EQ((std::vector<uint32_t>{52, 2, 0}),
            (std::vector<uint32_t>{fixedWord(bytes, 2), fixedWord(bytes, 3), fixedWord(bytes, 4)}));
}

}  // namespace
