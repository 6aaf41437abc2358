/*
 * Pins the wire layout of the response messages by checking single words of their encoded bytes.
 * Most tests build a response, encode it through ctitest::encoded and compare words of the fixed
 * part with literal numbers; some also decode the bytes and look at the fields. Word positions
 * count from the end of the 32-byte header, and words 0 and 1 belong to the base: the sequence
 * number and the result. A response's own fields therefore start at word 2.
 */
#include "cti/quozpdu/Responses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "cti/quozpdu/MessageFactory.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordsToBytes;

namespace {

TEST(Responses, ResponsesWithoutFieldsAreTheHeaderAndTheirBase) {
  const int onResponse[] = {10, 51,  53,  55,  65,  67,  69,  75,  77, 79,
                            97, 101, 173, 175, 283, 286, 289, 291, 293};
  const int onHandle[] = {23, 42, 122, 243};
  // The factory picks the class, so the cast also checks that each of these numbers yields a
  // Response; the assertion stops the test before a null pointer is used.
  for (int pdu : onResponse) {
    SCOPED_TRACE(pdu);
    std::unique_ptr<Message> m = quoz::createMessage(pdu);
    auto* r = dynamic_cast<Response*>(m.get());
    ASSERT_NE(nullptr, r);
    r->sequenceNumber = 12;
    r->result = 0x8CCC0060;
    // Ten words make 40 bytes. The first word, 32, leaves out the leading 8 bytes; the later 8 and
    // 0 are the fixed and variable sizes, with only the sequence number and result in the fixed
    // part.
    EXPECT_EQ(wordsToBytes({32, 0, 0xFFFFDDDD, 0x80000, static_cast<uint32_t>(pdu), 32, 8, 0, 12,
                            0x8CCC0060}),
              ctitest::encoded(*m));
  }
  for (int pdu : onHandle) {
    SCOPED_TRACE(pdu);
    std::unique_ptr<Message> m = quoz::createMessage(pdu);
    const std::string bytes = ctitest::encoded(*m);
    EXPECT_EQ(48u, bytes.size());
    // 16 bytes are the two base words plus the two words of a handle, at words 2 and 3.
    EXPECT_EQ(16u, ctitest::headerFixedSize(bytes));
  }
  DeviceCloseResponse closed(DeviceHandle(3, 4));
  EXPECT_EQ(3u, fixedWord(ctitest::encoded(closed), 2));
  LineSetForwardResponse forward(LineHandle(5, 6));
  EXPECT_EQ(6u, fixedWord(ctitest::encoded(forward), 3));
}

TEST(Responses, FailureDescriptionTakesItsLengthAndNul) {
  FailureResponse empty;
  std::string bytes = ctitest::encoded(empty);
  // An empty text adds no variable bytes, not even a NUL: 32 header bytes and four fixed words
  // make 48.
  EXPECT_EQ(48u, bytes.size());
  EXPECT_EQ(0u, fixedWord(bytes, 3));

  FailureResponse described("no such line");
  described.sequenceNumber = 17;
  described.result = 0x8CCC0060;
  bytes = ctitest::encoded(described);
  // The text has 12 characters and its NUL is counted, hence 13.
  EXPECT_EQ(13u, fixedWord(bytes, 3));
  EXPECT_EQ(13u, ctitest::headerVarSize(bytes));
  // The sequence number is read from the raw bytes, before any message object is decoded.
  EXPECT_EQ(17, Message::getSequenceNum(&bytes));
  FailureResponse decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ("no such line", decoded.description);
  EXPECT_EQ(static_cast<int32_t>(0x8CCC0060), decoded.result);
}

TEST(Responses, DeviceFetchResponseGainsItsListOfIntsFromNinePointZero) {
  for (uint32_t version : {0xDFFFFu, 0xE0000u}) {
    SCOPED_TRACE(version);
    GetDeviceInfoFetchResponse response({}, true, {});
    response.protoVersion = version;
    const std::string bytes = ctitest::encoded(response);
    const uint32_t words = version >= 0xE0000 ? 11 : 7;
    EXPECT_EQ(4 * words, ctitest::headerFixedSize(bytes));
    // The variable part begins right after the fixed words: at byte 60 with 7 words and at byte 76
    // with 11.
    const uint32_t var = 32 + 4 * words;
    EXPECT_EQ((std::vector<uint32_t>{var, 0, 0, 0}),
              (std::vector<uint32_t>{fixedWord(bytes, 2), fixedWord(bytes, 3), fixedWord(bytes, 4),
                                     fixedWord(bytes, 5)}));
    if (words == 11) {
      // An empty list of ints still has 4 in the last word of its reference, where the empty
      // record list above has 0.
      EXPECT_EQ((std::vector<uint32_t>{var, 0, 0, 4}),
                (std::vector<uint32_t>{fixedWord(bytes, 7), fixedWord(bytes, 8),
                                       fixedWord(bytes, 9), fixedWord(bytes, 10)}));
    }
    EXPECT_EQ(0u, ctitest::headerVarSize(bytes));
  }
}

TEST(Responses, LineFetchResponseWithoutRecordsCarriesTheEmptyReference) {
  GetLineInfoFetchResponse response({}, false);
  const std::string bytes = ctitest::encoded(response);
  EXPECT_EQ(60u, bytes.size());
  // With no records the offset still points at the start of the variable part, which here is also
  // the end of the message.
  EXPECT_EQ(60u, fixedWord(bytes, 2));
  EXPECT_EQ(0u, fixedWord(bytes, 4));
}

TEST(Responses, LineInfoResponseKeepsAllThirtyTwoWordsWhenItsListsAreEmpty) {
  LineGetInfoResponse response(LineHandle(1, 2), "", "1001", 1, 0, 2, 0, 0, 0, {}, false, false,
                               false, false, false, false, true, 0, {}, "");
  const std::string bytes = ctitest::encoded(response);
  EXPECT_EQ(128u, ctitest::headerFixedSize(bytes));
  EXPECT_EQ(5u, ctitest::headerVarSize(bytes));  // only "1001" and its NUL
  // A true flag is written as all ones. Only one flag is set in this response, so a flag at the
  // wrong word would be noticed.
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 24));
  LineGetInfoResponse decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ("1001", decoded.lineName);
  EXPECT_EQ(1, decoded.activeCalls);
  EXPECT_EQ(2, decoded.heldCalls);
  EXPECT_TRUE(decoded.canForward);
}

TEST(Responses, RegisterResponseDecodesAsAnOpenResponse) {
  DeviceInfo info("SEP000000000503", 503, false, 1, 2, 3, false, "x", "y", 0, 0, false, 0, 0,
                  false);
  DeviceRegisterDeviceResponse registered(DeviceHandle(8, 9), info);
  registered.sequenceNumber = 21;
  registered.protoVersion = 0xE0000;
  const std::string bytes = ctitest::encoded(registered);

  DeviceRegisterDeviceResponse own;
  DeviceOpenResponse asOpen;
  // The same bytes are decoded into both types, and decode returns 19 whichever type receives
  // them.
  EXPECT_EQ(19, Message::decode(&bytes, own));
  EXPECT_EQ(19, Message::decode(&bytes, asOpen));
  EXPECT_EQ(own.deviceHandle, asOpen.deviceHandle);
  EXPECT_EQ(DeviceHandle(8, 9), asOpen.deviceHandle);
  // This compares two decoded results with each other, so it would also pass if both were empty;
  // the device name below is checked against what was sent.
  EXPECT_EQ("", ctitest::compareFields(own.deviceInfo, asOpen.deviceInfo));
  EXPECT_EQ("SEP000000000503", asOpen.deviceInfo.deviceName);
  EXPECT_EQ(21, asOpen.sequenceNumber);
}

TEST(Responses, AnyNonZeroFlagWordReadsTrue) {
  GetLineInfoFetchResponse response({}, false);
  std::string bytes = ctitest::encoded(response);
  const uint32_t one = 1;
  // Byte 56 is word 6, which holds moreLines. It is overwritten with 1, a value the encoder does
  // not write for true.
  std::memcpy(&bytes[32 + 24], &one, 4);
  GetLineInfoFetchResponse decoded;
  Message::decode(&bytes, decoded);
  EXPECT_TRUE(decoded.moreLines);
  // Encoding again turns the 1 into all ones, so the original word is not preserved.
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(ctitest::encoded(decoded), 6));
}

TEST(Responses, CallInfoResponsePartyBlockStartsAtWordTwentyNine) {
  CallGetInfoResponse response;
  response.callingPartyNumber = "1001";
  response.calledPartyNumber = "1002";
  response.callingNumberPi = true;
  response.calledNamePi = true;
  response.callingNameSelector = 7;
  response.party4NameSelector = 9;
  response.opaqueFlag2 = true;
  const std::string bytes = ctitest::encoded(response);
  EXPECT_EQ(77u * 4, ctitest::headerFixedSize(bytes));
  // The three flags set above appear as all ones at words 28, 37 and 40; word 38 belongs to one
  // left false.
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 28));
  EXPECT_EQ(5u, fixedWord(bytes, 30));  // callingPartyNumber's length
  EXPECT_EQ(5u, fixedWord(bytes, 32));
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 37));
  EXPECT_EQ(0u, fixedWord(bytes, 38));
  EXPECT_EQ(0xFFFFFFFFu, fixedWord(bytes, 40));
  // The selectors have different values so that each can be told from the other by its word.
  EXPECT_EQ(7u, fixedWord(bytes, 61));
  EXPECT_EQ(9u, fixedWord(bytes, 64));
  EXPECT_EQ(32u, fixedWord(bytes, 67));  // partyDn1's fixed size: 8 words
}

TEST(Responses, SmallerResponsesPutTheirFieldsAfterTheBase) {
  ProviderAllocateGlobalCallHandleResponse handle(GlobalCallHandle(5, 6));
  EXPECT_EQ(6u, fixedWord(ctitest::encoded(handle), 3));
  ProviderGetDeviceInfoResponse devices(77);
  EXPECT_EQ(77u, fixedWord(ctitest::encoded(devices), 2));
  DeviceGetLineInfoResponse lines(78);
  EXPECT_EQ(78u, fixedWord(ctitest::encoded(lines), 2));
  LineOpenResponse open(LineHandle(1, 2), 79);
  EXPECT_EQ(79u, fixedWord(ctitest::encoded(open), 4));
  LineCallInitiateResponse initiated(LineHandle(1, 2), CallHandle(3, 4));
  // Two handles follow the base, the line at words 2 and 3 and the call at words 4 and 5.
  EXPECT_EQ(4u, fixedWord(ctitest::encoded(initiated), 5));
  LineCallStartMonitoringResponse monitoring(LineHandle(1, 2), CallHandle(3, 5));
  EXPECT_EQ(5u, fixedWord(ctitest::encoded(monitoring), 5));
  CallParkResponse parked("7001", "P1");
  const std::string bytes = ctitest::encoded(parked);
  // Six fixed words put the variable part at 32 + 24 = 56. "7001" takes 5 bytes with its NUL, so
  // "P1" starts at 61 and takes 3.
  EXPECT_EQ((std::vector<uint32_t>{56, 5, 61, 3}),
            (std::vector<uint32_t>{fixedWord(bytes, 2), fixedWord(bytes, 3), fixedWord(bytes, 4),
                                   fixedWord(bytes, 5)}));
  DeviceDataPassThroughResponse data(DeviceHandle(1, 1), {1, 2, 3});
  // Byte data is counted without a NUL, unlike text: three bytes give 3.
  EXPECT_EQ(3u, fixedWord(ctitest::encoded(data), 5));
  ProviderGetCapabilitiesResponse caps(
      ProviderCapabilitiesInfo(true, 1, false, false, true, true, true, 2, true));
  EXPECT_EQ(16u, fixedWord(ctitest::encoded(caps), 4));  // its own 0x80000 layout: 4 words
}

}  // namespace
