#include "cti/quoztypes/DeviceLineRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cti/protocolelement/LittleEndianOutputStream.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/Responses.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordAt;

namespace {

struct SizeRow {
  const char* name;
  std::function<int(uint32_t)> size;
  std::vector<int> words;  // below 0x90000, 0x90000, 0xA0000, 0xA0002, 0xB0000, 0xE0000
};

template <class T>
std::function<int(uint32_t)> sizeOf() {
  return [](uint32_t version) {
    T record;
    record.protoVersion = version;
    return record.getFixedSize();
  };
}

TEST(DeviceLineRecords, FixedSizesByVersion) {
  const uint32_t versions[] = {0x8FFFF, 0x90000, 0xA0000, 0xA0002, 0xB0000, 0xE0000};
  const SizeRow rows[] = {
      {"DeviceInfo", sizeOf<DeviceInfo>(), {12, 15, 17, 17, 17, 18}},
      {"LineInfo", sizeOf<LineInfo>(), {15, 21, 21, 29, 33, 33}},
      {"ProviderCapabilitiesInfo", sizeOf<ProviderCapabilitiesInfo>(), {4, 6, 8, 8, 8, 9}},
      {"DeviceInfoStatic", sizeOf<DeviceInfoStatic>(), {7, 7, 7, 7, 7, 7}},
      {"DeviceInfoDynamic", sizeOf<DeviceInfoDynamic>(), {9, 9, 9, 9, 9, 9}},
      {"DeviceRegistrationInfo", sizeOf<DeviceRegistrationInfo>(), {13, 13, 13, 13, 13, 13}},
      {"DeviceSecurityInfo", sizeOf<DeviceSecurityInfo>(), {3, 3, 3, 3, 3, 3}},
      {"RemoteDestinationInfo", sizeOf<RemoteDestinationInfo>(), {7, 7, 7, 7, 7, 7}},
      {"DeviceConfigChangeV2", sizeOf<DeviceConfigChangeV2>(), {6, 6, 6, 6, 6, 6}},
      {"LineIntercomSpeedDialInfo", sizeOf<LineIntercomSpeedDialInfo>(), {8, 8, 8, 8, 8, 8}},
      {"MediaCapability", sizeOf<MediaCapability>(), {3, 3, 3, 3, 3, 3}},
      {"RTPDestinationV6", sizeOf<RTPDestinationV6>(), {3, 3, 3, 3, 3, 3}},
  };
  for (const SizeRow& row : rows)
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << row.name << " at " << std::hex << versions[i]);
      EXPECT_EQ(row.words[i], row.size(versions[i]));
    }
  EXPECT_EQ(21, sizeOf<LineInfo>()(0xA0001));
}

LineInfo line(const std::string& name, int32_t maxCalls, int32_t instance) {
  LineInfo info;
  ctitest::fillFields(info, 50);
  info.lineName = name;
  info.maxNumberOfCalls = maxCalls;
  info.lineInstance = instance;
  info.vmPilotDN = "8" + name;
  return info;
}

TEST(DeviceLineRecords, LineInfoStrideFollowsTheMessageVersion) {
  struct Case {
    uint32_t version;
    uint32_t stride;
    bool voicemail;
  };
  for (const Case& c : {Case{0xA0001, 84, false}, Case{0xA0002, 116, true},
                        Case{0xB0000, 132, true}, Case{0xE0000, 132, true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    GetLineInfoFetchResponse response({line("1001", 4, 2), line("1002", 2, 1)}, true);
    response.protoVersion = c.version;
    const std::string bytes = ctitest::encoded(response);
    EXPECT_EQ(2u * c.stride, fixedWord(bytes, 3));
    EXPECT_EQ(2u, fixedWord(bytes, 4));
    EXPECT_EQ(c.stride, fixedWord(bytes, 5));

    GetLineInfoFetchResponse decoded;
    Message::decode(&bytes, decoded);
    ASSERT_EQ(2u, decoded.lines.size());
    EXPECT_EQ("1002", decoded.lines[1].lineName);
    EXPECT_EQ(2, decoded.lines[1].maxNumberOfCalls);
    EXPECT_EQ(1, decoded.lines[1].lineInstance);
    EXPECT_EQ(c.voicemail ? "81002" : "", decoded.lines[1].vmPilotDN);
    EXPECT_EQ(c.version, decoded.lines[1].protoVersion);
  }
}

TEST(DeviceLineRecords, LongerLineRecordsOfANewerSenderStillYieldTheirFields) {
  GetLineInfoFetchResponse response({line("2001", 6, 3), line("2002", 1, 4), line("2003", 9, 5)},
                                    false);
  response.protoVersion = 0xE0000;
  std::string bytes;
  Message::encodeAsNewerSender(response, bytes, 4);
  EXPECT_EQ(148u, fixedWord(bytes, 5));  // 33 + 4 words

  GetLineInfoFetchResponse decoded;
  Message::decode(&bytes, decoded);
  ASSERT_EQ(3u, decoded.lines.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ("200" + std::to_string(i + 1), decoded.lines[i].lineName);
    EXPECT_EQ(response.lines[i].maxNumberOfCalls, decoded.lines[i].maxNumberOfCalls);
    EXPECT_EQ(response.lines[i].lineInstance, decoded.lines[i].lineInstance);
    EXPECT_EQ(response.lines[i].lineOpenText, decoded.lines[i].lineOpenText);
  }
}

TEST(DeviceLineRecords, DeviceInfoInASequenceTakesTheMessageVersionButSinglyItsOwn) {
  DeviceInfo device("SEP000000000001", 503, true, 1, 2, 3, true, "a", "b", 4, 5, true, 6, 7, true);
  GetDeviceInfoFetchResponse list({device}, false, {});
  list.protoVersion = 0xE0000;
  EXPECT_EQ(72u, fixedWord(ctitest::encoded(list), 5));

  DeviceOpenResponse open(DeviceHandle(1, 2), device);
  open.protoVersion = 0xE0000;
  const std::string bytes = ctitest::encoded(open);
  EXPECT_EQ(48u, fixedWord(bytes, 6));  // the record's fixed size: its 0x80000 layout

  DeviceOpenResponse decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ("SEP000000000001", decoded.deviceInfo.deviceName);
  EXPECT_EQ(503, decoded.deviceInfo.modelNumber);
  EXPECT_EQ(0, decoded.deviceInfo.opaqueInt4);
  EXPECT_FALSE(decoded.deviceInfo.opaqueFlag4);
}

TEST(DeviceLineRecords, SinglyHeldRecordWrittenLongerBySenderLeavesTheRestInPlace) {
  // The sender wrote its DeviceInfo in the 18-word layout; the receiver reads 12 words.
  DeviceInfo device("SEP000000000002", 635, false, 0, 0, 0, false, "", "", 11, 12, true, 13, 14,
                    true);
  device.protoVersion = 0xE0000;
  DeviceRegisteredEvent event(device, true, {0x41, 0}, false, 21, 22, 23, 1, 24, {7}, 25, 26, 27,
                              28);
  event.protoVersion = 0xE0000;
  const std::string bytes = ctitest::encoded(event);
  EXPECT_EQ(72u, fixedWord(bytes, 2));

  DeviceRegisteredEvent decoded;
  Message::decode(&bytes, decoded);
  EXPECT_FALSE(decoded.decodeFoundFaults());
  EXPECT_EQ("SEP000000000002", decoded.deviceInfo.deviceName);
  EXPECT_EQ(635, decoded.deviceInfo.modelNumber);
  EXPECT_EQ(0, decoded.deviceInfo.opaqueInt4);
  EXPECT_EQ((std::vector<int16_t>{0x41, 0}), decoded.opaqueUnicode1);
  EXPECT_EQ(1, decoded.controlState);
  EXPECT_EQ(28, decoded.opaqueInt8);
}

TEST(DeviceLineRecords, EmptySequenceIsOffsetThenThreeZeros) {
  ProviderDeviceConfigurationChangedEvent_V2 event("SEP1", DeviceConfigChangeV2(5, {}, true));
  const std::string bytes = ctitest::encoded(event);
  const uint32_t recordAt = fixedWord(bytes, 2);
  // Inside the record: opaqueInt1, then the sequence words, then the flag.
  EXPECT_EQ(5u, wordAt(bytes, recordAt));
  EXPECT_EQ(recordAt + 24, wordAt(bytes, recordAt + 4));
  EXPECT_EQ(0u, wordAt(bytes, recordAt + 8));
  EXPECT_EQ(0u, wordAt(bytes, recordAt + 12));
  EXPECT_EQ(0u, wordAt(bytes, recordAt + 16));
  EXPECT_EQ(0xFFFFFFFFu, wordAt(bytes, recordAt + 20));
  EXPECT_EQ(24u, fixedWord(bytes, 3));  // the record wrote its fixed part and nothing else
}

TEST(DeviceLineRecords, SequenceWithOffsetZeroOnReceiptStaysEmpty) {
  GetLineInfoFetchResponse response({line("3001", 1, 1)}, true);
  std::string bytes = ctitest::encoded(response);
  const uint32_t zero = 0;
  std::memcpy(&bytes[32 + 8], &zero, 4);
  GetLineInfoFetchResponse decoded;
  Message::decode(&bytes, decoded);
  EXPECT_TRUE(decoded.lines.empty());
  EXPECT_TRUE(decoded.moreLines);
}

// A sender whose DeviceInfo layout at this version is shorter than ours (60-byte elements
// where ours are 68): the elements overlap and the last one runs past the end of the message.
// It is decoded all the same, its missing words reading 0.
TEST(DeviceLineRecords, SequenceWhoseLastElementRunsPastTheEndIsDecodedWithZeros) {
  DeviceInfo first;
  first.deviceName = "A";
  first.modelNumber = 635;
  DeviceInfo second;
  second.modelNumber = 7;
  GetDeviceInfoFetchResponse response({first, second}, true, {});
  response.protoVersion = 0x90000;
  std::string bytes = ctitest::encoded(response);
  ASSERT_EQ(60u, fixedWord(bytes, 5));  // the element size on the wire
  const uint32_t newer = 0xA0000;
  std::memcpy(&bytes[12], &newer, 4);  // the header's version, at which our layout is 68 bytes
  ASSERT_LT(bytes.size(), fixedWord(bytes, 2) + 60 + 68) << "the last element must run past the end";

  GetDeviceInfoFetchResponse decoded;
  Message::decode(&bytes, decoded);
  ASSERT_EQ(2u, decoded.devices.size());
  EXPECT_EQ("A", decoded.devices[0].deviceName);
  EXPECT_EQ(635, decoded.devices[0].modelNumber);
  EXPECT_EQ("", decoded.devices[1].deviceName);
  EXPECT_EQ(7, decoded.devices[1].modelNumber);
  EXPECT_EQ(0, decoded.devices[1].opaqueInt6);
  EXPECT_EQ(0, decoded.devices[1].opaqueInt7);
  EXPECT_TRUE(decoded.moreDevices);
  EXPECT_GT(decoded.decodeReport().wordsPastEnd, 0u);
  EXPECT_EQ(0u, decoded.decodeReport().refusedItems);
}

TEST(DeviceLineRecords, CountTheMessageCannotHoldIsRefusedWithoutGrowingTheVector) {
  GetLineInfoFetchResponse response({line("4001", 1, 1)}, true);
  const std::string good = ctitest::encoded(response);
  for (uint32_t count : {2u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    std::string bytes = good;
    std::memcpy(&bytes[32 + 16], &count, 4);
    GetLineInfoFetchResponse decoded;
    decoded.lines.resize(1);
    decoded.lines[0].lineName = "kept";
    Message::decode(&bytes, decoded);
    ASSERT_EQ(1u, decoded.lines.size());
    EXPECT_EQ("kept", decoded.lines[0].lineName);
    EXPECT_EQ(1u, decoded.decodeReport().refusedItems);
  }
  for (uint32_t stride : {0u, 1u, 3u}) {
    SCOPED_TRACE(stride);
    std::string bytes = good;
    std::memcpy(&bytes[32 + 20], &stride, 4);
    GetLineInfoFetchResponse decoded;
    Message::decode(&bytes, decoded);
    EXPECT_TRUE(decoded.lines.empty());
    EXPECT_TRUE(decoded.decodeFoundFaults());
  }
}

TEST(DeviceLineRecords, CopyOfADecodedLineKeepsItsVersion) {
  GetLineInfoFetchResponse response({line("5001", 1, 1)}, true);
  response.protoVersion = 0xB0000;
  const std::string bytes = ctitest::encoded(response);
  GetLineInfoFetchResponse decoded;
  Message::decode(&bytes, decoded);
  LineInfo copy = decoded.lines.at(0);
  EXPECT_EQ(0xB0000u, copy.protoVersion);
  LittleEndianOutputStream fixed, variable;
  copy.serialize(&fixed, &variable, 1000);
  EXPECT_EQ(33u * 4, fixed.length());
  LineInfo assigned;
  assigned = copy;
  EXPECT_EQ(0xB0000u, assigned.protoVersion);
  EXPECT_EQ("85001", assigned.vmPilotDN);
}

TEST(DeviceLineRecords, RemoteDestinationWithoutANameIsCarriedUnchanged) {
  ProviderDeviceLineInfoEvent event;
  event.deviceName = "SEP2";
  event.remoteDestinations = {RemoteDestinationInfo({}, "5550100", true),
                              RemoteDestinationInfo({0x65, 0}, "5550101", false)};
  const std::string bytes = ctitest::encoded(event);
  ProviderDeviceLineInfoEvent decoded;
  Message::decode(&bytes, decoded);
  ASSERT_EQ(2u, decoded.remoteDestinations.size());
  EXPECT_TRUE(decoded.remoteDestinations[0].unicodeName.empty());
  EXPECT_EQ("5550100", decoded.remoteDestinations[0].destinationNumber);
  EXPECT_TRUE(decoded.remoteDestinations[0].active);
  EXPECT_EQ((std::vector<int16_t>{0x65, 0}), decoded.remoteDestinations[1].unicodeName);
  EXPECT_EQ(bytes, ctitest::encoded(decoded));
}

}  // namespace
