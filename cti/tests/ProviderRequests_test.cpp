#include "cti/quozpdu/ProviderRequests.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::appendWord;
using ctitest::fixedWord;
using ctitest::wordAt;
using ctitest::wordsToBytes;

namespace {

std::vector<uint8_t> password() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<uint8_t>(0xA0 + i));
  return bytes;
}

ProviderOpenRequest openRequest(uint32_t version) {
  ProviderOpenRequest request("ROZavozuve", "1.0", ProviderOpenRequest::userNameUnits("ab"),
                              password(), ProviderEventFilter::providerOpenFilter(), "cw", 60, 10,
                              1234, "Kestrava JTAPI", 0, false, "", 0, false);
  request.sequenceNumber = 1;
  request.protoVersion = version;
  return request;
}

// The variable part the open request above writes, the same at every version.
std::string openVariablePart() {
  std::string var(
      "ROZavozuve\0"
      "1.0\0",
      15);
  var += std::string("\x61\x00\x62\x00\x00\x00", 6);
  for (uint8_t b : password()) var += static_cast<char>(b);
  var += wordsToBytes({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  var += std::string("cw\0Kestrava JTAPI\0", 18);
  return var;
}

struct OpenCase {
  uint32_t version;
  std::vector<uint32_t> header;
  std::vector<uint32_t> fixed;
};

TEST(ProviderRequests, OpenRequestAtItsThreeVersions) {
  const OpenCase cases[] = {
      {0xA0002, {199, 0, 0xFFFFDDDD, 0xA0002, 3, 32, 92, 83}, {1,  124, 11,   135, 4,  139, 6,   3,
                                                               2,  145, 32,   177, 12, 12,  189, 3,
                                                               60, 10,  1234, 192, 15, 0,   0}},
      {0xC0000,
       {211, 0, 0xFFFFDDDD, 0xC0000, 3, 32, 104, 83},
       {1,  136, 11, 147, 4,  151,  6,   3,  2, 157, 32,  189, 12,
        12, 201, 3,  60,  10, 1234, 204, 15, 0, 0,   219, 0,   0}},
      {0xE0000,
       {215, 0, 0xFFFFDDDD, 0xE0000, 3, 32, 108, 83},
       {1,   140, 11, 151, 4,    155, 6,  3, 2, 161, 32, 193, 12, 12,
        205, 3,   60, 10,  1234, 208, 15, 0, 0, 223, 0,  0,   0}},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    std::string expected;
    for (uint32_t w : c.header) appendWord(expected, w);
    for (uint32_t w : c.fixed) appendWord(expected, w);
    expected += openVariablePart();

    ProviderOpenRequest request = openRequest(c.version);
    EXPECT_EQ(expected, ctitest::encoded(request));

    ProviderOpenRequest decoded;
    EXPECT_EQ(3, Message::decode(&expected, decoded));
    EXPECT_EQ(1, decoded.sequenceNumber);
    EXPECT_EQ("ROZavozuve", decoded.applicationName);
    EXPECT_EQ("1.0", decoded.applicationVersion);
    EXPECT_EQ((std::vector<int16_t>{0x61, 0x62, 0}), decoded.userName);
    EXPECT_EQ(password(), decoded.encryptedPassword);
    EXPECT_TRUE(decoded.eventFilter.reportFlags[2]);
    EXPECT_EQ("cw", decoded.opaqueText1);
    EXPECT_EQ(1234, decoded.opaqueInt3);
    EXPECT_EQ("Kestrava JTAPI", decoded.opaqueText2);
    EXPECT_EQ("", decoded.kerberosToken);
    EXPECT_FALSE(decoded.decodeFoundFaults());
  }
}

TEST(ProviderRequests, KerberosLogInCarriesTheTokenAndNoPassword) {
  ProviderOpenRequest request = openRequest(0xC0000);
  request.encryptedPassword.clear();
  request.kerberosToken = "YIIB";
  request.kerberosLogin = 1;
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(0u, fixedWord(bytes, 10));  // empty password: its length word is 0
  EXPECT_EQ(5u, fixedWord(bytes, 24));
  EXPECT_EQ(1u, fixedWord(bytes, 25));
  ProviderOpenRequest decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ("YIIB", decoded.kerberosToken);
  EXPECT_EQ(1, decoded.kerberosLogin);
}

TEST(ProviderRequests, UserNameIsAtMostOneHundredTwentyEightUnitsAndAZero) {
  const std::vector<int16_t> ab = ProviderOpenRequest::userNameUnits("ab");
  EXPECT_EQ((std::vector<int16_t>{0x61, 0x62, 0}), ab);

  const std::vector<int16_t> longName = ProviderOpenRequest::userNameUnits(std::string(200, 'u'));
  ASSERT_EQ(129u, longName.size());
  EXPECT_EQ(0, longName.back());
  EXPECT_EQ('u', longName[127]);
  ProviderOpenRequest request = openRequest(0xE0000);
  request.userName = longName;
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(258u, fixedWord(bytes, 6));
  EXPECT_EQ(129u, fixedWord(bytes, 7));

  // A name cut at its first zero, and a non-BMP character that no longer fits is left out.
  EXPECT_EQ((std::vector<int16_t>{0x61, 0}),
            ProviderOpenRequest::userNameUnits(std::string("a\0b", 3)));
  const std::string almostFull = std::string(127, 'v') + "\xF0\x9F\x98\x80";
  EXPECT_EQ(128u, ProviderOpenRequest::userNameUnits(almostFull).size());
  EXPECT_EQ((std::vector<int16_t>{0x00E9, 0}), ProviderOpenRequest::userNameUnits("\xC3\xA9"));
}

TEST(ProviderRequests, DeviceOpenRequestCarriesTheTwentySevenWordFilter) {
  DeviceOpenRequest request("SEP00000000AAAA", DeviceEventFilter::deviceOpenFilter(), 1234);
  request.protoVersion = 0xE0000;
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(28u, ctitest::headerFixedSize(bytes));
  EXPECT_EQ(60u + 16u, fixedWord(bytes, 3));  // behind the 16-byte device name
  EXPECT_EQ(108u, fixedWord(bytes, 4));
  EXPECT_EQ(108u, fixedWord(bytes, 5));
  EXPECT_EQ(1234u, fixedWord(bytes, 6));
}

TEST(ProviderRequests, LineOpenRequestCarriesTheTwentyTwoWordFilter) {
  LineOpenRequest request("SEP1", "1001", LineEventFilter::lineOpenFilter(), 0, "open-text");
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(44u, ctitest::headerFixedSize(bytes));
  EXPECT_EQ(88u, fixedWord(bytes, 6));
  EXPECT_EQ(88u, fixedWord(bytes, 7));
  EXPECT_EQ(0u, fixedWord(bytes, 8));
  EXPECT_EQ(10u, fixedWord(bytes, 10));
  LineOpenRequest decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ("open-text", decoded.lineOpenText);
  EXPECT_EQ("1001", decoded.lineDN);
}

TEST(ProviderRequests, RegisterRequestWithEmptyCapabilitiesListAndDestination) {
  DeviceRegisterDeviceRequest request("SEP1", 0, 0, 0, {}, DeviceEventFilter::deviceOpenFilter(), 8,
                                      0, {}, RTPDestinationV6({}, 0), 0);
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ(92u, ctitest::headerFixedSize(bytes));
  const uint32_t var = 32 + 92;
  EXPECT_EQ((std::vector<uint32_t>{var + 5, 0, 0, 0}),
            (std::vector<uint32_t>{fixedWord(bytes, 6), fixedWord(bytes, 7), fixedWord(bytes, 8),
                                   fixedWord(bytes, 9)}));
  EXPECT_EQ(108u, fixedWord(bytes, 11));
  EXPECT_EQ(8u, fixedWord(bytes, 13));
  const uint32_t afterFilter = var + 5 + 108;
  EXPECT_EQ((std::vector<uint32_t>{afterFilter, 0, 0, 4}),
            (std::vector<uint32_t>{fixedWord(bytes, 15), fixedWord(bytes, 16), fixedWord(bytes, 17),
                                   fixedWord(bytes, 18)}));
  EXPECT_EQ(
      (std::vector<uint32_t>{afterFilter, 12, 12}),
      (std::vector<uint32_t>{fixedWord(bytes, 19), fixedWord(bytes, 20), fixedWord(bytes, 21)}));
  // The destination: an empty address (its offset, 0) and port 0.
  EXPECT_EQ((std::vector<uint32_t>{afterFilter + 12, 0, 0}),
            (std::vector<uint32_t>{wordAt(bytes, afterFilter), wordAt(bytes, afterFilter + 4),
                                   wordAt(bytes, afterFilter + 8)}));
}

TEST(ProviderRequests, ListQueriesAreTheirWordsWithoutVariablePart) {
  GetDeviceInfoFetchRequest fetch(7, 20);
  fetch.sequenceNumber = 4;
  EXPECT_EQ(wordsToBytes({36, 0, 0xFFFFDDDD, 0x80000, 94, 32, 12, 0, 4, 7, 20}),
            ctitest::encoded(fetch));
  GetLineInfoFetchRequest lines(9, 30);
  lines.sequenceNumber = 5;
  EXPECT_EQ(wordsToBytes({36, 0, 0xFFFFDDDD, 0x80000, 98, 32, 12, 0, 5, 9, 30}),
            ctitest::encoded(lines));
  GetLineInfoCloseRequest close(9);
  close.sequenceNumber = 6;
  EXPECT_EQ(wordsToBytes({32, 0, 0xFFFFDDDD, 0x80000, 100, 32, 8, 0, 6, 9}),
            ctitest::encoded(close));
}

TEST(ProviderRequests, RequestsWithoutFieldsAreThirtySixBytes) {
  ProviderCloseRequest a;
  ProviderAllocateGlobalCallHandleRequest b;
  ProviderGetCapabilitiesRequest c;
  ProviderGetAllDevicesAndLinesRequest d;
  for (Message* m : std::vector<Message*>{&a, &b, &c, &d}) {
    SCOPED_TRACE(m->pduNum);
    EXPECT_EQ(36u, ctitest::encoded(*m).size());
  }
}

TEST(ProviderRequests, RemoteDestinationNamesAreUtf16WithAZeroUnit) {
  const std::vector<int16_t> four = quoz::toUtf16WithTerminator("home");
  ProviderDeviceAddRemoteDestinationRequest add("RDP1", "5550100", four, true);
  const std::string bytes = ctitest::encoded(add);
  EXPECT_EQ(10u, fixedWord(bytes, 6));
  EXPECT_EQ(5u, fixedWord(bytes, 7));
  EXPECT_EQ(2u, fixedWord(bytes, 8));
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 9));

  EXPECT_EQ((std::vector<int16_t>{0x00E9, 0}), quoz::toUtf16WithTerminator("\xC3\xA9"));
  EXPECT_EQ((std::vector<int16_t>{static_cast<int16_t>(0xD83D), static_cast<int16_t>(0xDE00), 0}),
            quoz::toUtf16WithTerminator("\xF0\x9F\x98\x80"));
  EXPECT_EQ(std::vector<int16_t>{0}, quoz::toUtf16WithTerminator(""));

  ProviderDeviceUpdateRemoteDestinationRequest update("RDP1", "5550100", four, "5550199", true);
  const std::string updated = ctitest::encoded(update);
  EXPECT_EQ(48u, ctitest::headerFixedSize(updated));
  ProviderDeviceUpdateRemoteDestinationRequest back;
  Message::decode(&updated, back);
  EXPECT_EQ("5550199", back.newDestinationNumber);
  EXPECT_EQ(four, back.unicodeName);

  ProviderDeviceRemoveRemoteDestinationRequest remove("RDP1", "5550100");
  EXPECT_EQ(20u, ctitest::headerFixedSize(ctitest::encoded(remove)));
}

}  // namespace
