#include "cti/quozpdu/ProviderEvents.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;

namespace {

TEST(ProviderEvents, OpenCompletedGainsSixWordsAtNinePointZero) {
  ProviderOpenCompletedEvent event(0, 1, "ab", 30, 60, "cd", true, 2, 3, false, {0x41, 0}, 4, 5);
  event.protoVersion = 0xD0001;
  std::string bytes = ctitest::encoded(event);
  EXPECT_EQ(48u, ctitest::headerFixedSize(bytes));
  ProviderOpenCompletedEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(60, decoded.serverHeartbeatInterval);
  EXPECT_EQ("cd", decoded.reasonText);
  EXPECT_TRUE(decoded.opaqueUnicode1.empty());
  EXPECT_EQ(0, decoded.opaqueInt5);

  event.protoVersion = 0xE0000;
  bytes = ctitest::encoded(event);
  EXPECT_EQ(72u, ctitest::headerFixedSize(bytes));
  // The 16-bit sequence lies behind the two strings: 104 + "ab\0" + "cd\0".
  EXPECT_EQ(110u, fixedWord(bytes, 12));
  EXPECT_EQ(4u, fixedWord(bytes, 13));
  EXPECT_EQ(2u, fixedWord(bytes, 14));
  Message::decode(&bytes, decoded);
  EXPECT_EQ((std::vector<int16_t>{0x41, 0}), decoded.opaqueUnicode1);
  EXPECT_EQ(5, decoded.opaqueInt5);
  EXPECT_EQ(30, decoded.clientHeartbeatInterval);
}

TEST(ProviderEvents, RegisteredEventSizesAroundItsGates) {
  DeviceRegisteredEvent event;
  for (const auto& [version, words] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0x9FFFF, 13}, {0xA0000, 19}, {0xDFFFF, 19}, {0xE0000, 20}}) {
    event.protoVersion = version;
    EXPECT_EQ(4 * words, ctitest::headerFixedSize(ctitest::encoded(event))) << version;
  }
}

TEST(ProviderEvents, DeviceLineInfoEventLayout) {
  ProviderDeviceLineInfoEvent event;
  event.deviceName = "SEP3";
  event.controlState = 1;
  event.serviceState = 1;
  LineInfo line;
  line.lineName = "1001";
  event.lines = {line};
  for (uint32_t version : {0x80000u, 0xE0000u}) {
    event.protoVersion = version;
    const std::string bytes = ctitest::encoded(event);
    EXPECT_EQ(104u, ctitest::headerFixedSize(bytes));
    EXPECT_EQ(136u, fixedWord(bytes, 1));  // the first variable item: 32 + 4 x 26
    EXPECT_EQ(5u, fixedWord(bytes, 2));
    EXPECT_EQ(1u, fixedWord(bytes, 18));  // the lines' count
    EXPECT_EQ(version >= 0xE0000 ? 132u : 60u, fixedWord(bytes, 19));
    ProviderDeviceLineInfoEvent decoded;
    Message::decode(&bytes, decoded);
    EXPECT_EQ("SEP3", decoded.deviceName);
    ASSERT_EQ(1u, decoded.lines.size());
    EXPECT_EQ("1001", decoded.lines[0].lineName);
  }
}

TEST(ProviderEvents, DeviceNameOfANestedRecordSentAtNinePointZero) {
  DeviceInfo info("SEP4", 635, false, 0, 0, 0, false, "", "", 0, 0, false, 0, 0, false);
  DeviceRegisteredEvent event(info, false, {}, false, 0, 0, 0, 1, 0, {}, 0, 0, 0, 0);
  event.protoVersion = 0xE0000;
  const std::string bytes = ctitest::encoded(event);
  DeviceRegisteredEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ("SEP4", decoded.deviceInfo.deviceName);
  EXPECT_EQ(635, decoded.deviceInfo.modelNumber);
  EXPECT_EQ(1, decoded.controlState);
}

TEST(ProviderEvents, UserChangeAndUnregisteredAndConfigurationChange) {
  ProviderUserChangedEvent user(2, DeviceInfo(), ProviderCapabilitiesInfo(), 9);
  user.deviceInfo.deviceName = "SEP5";
  user.protoVersion = 0xE0000;
  std::string bytes = ctitest::encoded(user);
  EXPECT_EQ(32u, ctitest::headerFixedSize(bytes));
  EXPECT_EQ(2u, fixedWord(bytes, 0));
  EXPECT_EQ(16u, fixedWord(bytes, 6));  // the capabilities in their 0x80000 layout
  EXPECT_EQ(9u, fixedWord(bytes, 7));

  DeviceUnregisteredEvent gone(DeviceInfo(), {}, true, 3, 4);
  gone.protoVersion = 0xE0000;
  EXPECT_EQ(40u, ctitest::headerFixedSize(ctitest::encoded(gone)));

  ProviderDeviceConfigurationChangedEvent_V2 changed(
      "SEP6", DeviceConfigChangeV2(0, {RemoteDestinationInfo({0x61, 0}, "5550100", true)}, false));
  bytes = ctitest::encoded(changed);
  ProviderDeviceConfigurationChangedEvent_V2 decoded;
  Message::decode(&bytes, decoded);
  ASSERT_EQ(1u, decoded.configChange.remoteDestinations.size());
  EXPECT_EQ("5550100", decoded.configChange.remoteDestinations[0].destinationNumber);

  ProviderGetAllDevicesAndLinesCompletedEvent all;
  EXPECT_EQ(32u, ctitest::encoded(all).size());
  EXPECT_EQ(284, all.pduNum);
  ProviderGetSingleDeviceAndLinesCompletedEvent single;
  EXPECT_EQ(287, single.pduNum);
}

}  // namespace
