#include "media/src/bfcp/ECC_BFCPLIB.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/tests/bfcp/fakes/BfcpBytes.h"

namespace {

using bfcptest::bytes;
using bfcptest::hex;

// Every message the client builds, byte for byte: conference 5, user 3, floor 2.
struct EncodeCase {
  const char* name;
  uint16_t primitive;
  bool responder;
  uint16_t transactionId;
  uint16_t floorId;
  uint16_t floorRequestId;
  uint32_t requestStatus;
  uint32_t errorCode;
  const char* expected;
  int result;  // what encode returns
};

const EncodeCase kEncodeCases[] = {
    {"Hello", BFCP_HELLO, false, 0, 0, 0, 0, 0, "20 0B 00 00 00 00 00 05 00 00 00 03", 0},
    {"FloorRequest", BFCP_FLOOR_REQUEST, false, 1, 2, 0, 0, 0,
     "20 01 00 01 00 00 00 05 00 01 00 03 04 04 00 02", 1},
    {"FloorRequestNoFloor", BFCP_FLOOR_REQUEST, false, 1, 0, 0, 0, 0,
     "20 01 00 00 00 00 00 05 00 01 00 03", 0},
    {"FloorRelease", BFCP_FLOOR_RELEASE, false, 2, 2, 4, 0, 0,
     "20 02 00 02 00 00 00 05 00 02 00 03 06 04 00 04 04 04 00 02", 1},
    {"FloorQuery", BFCP_FLOOR_QUERY, false, 3, 2, 0, 0, 0,
     "20 07 00 01 00 00 00 05 00 03 00 03 04 04 00 02", 1},
    {"HelloAck", BFCP_HELLO_ACK, true, 0, 0, 0, 0, 0,
     "30 0C 00 08 00 00 00 05 00 00 00 03"
     " 14 0C 04 06 08 0A 0C 14 16 1E 22 20"
     " 16 12 01 02 04 07 08 0B 0C 0D 0E 0F 10 11 12 5B 5C 5D 00 00",
     1},
    {"FloorRequestStatus", BFCP_FLOOR_REQUEST_STATUS, true, 1, 2, 2, BFCP_GRANTED, 0,
     "30 04 00 05 00 00 00 05 00 01 00 03"
     " 1E 14 00 02 24 08 00 02 0A 04 03 00 22 04 00 02 20 04 00 03",
     1},
    {"FloorStatus", BFCP_FLOOR_STATUS, true, 0, 2, 0, BFCP_RELEASED, 0,
     "30 08 00 06 00 00 00 05 00 00 00 03 04 04 00 02"
     " 1E 14 00 00 24 08 00 00 0A 04 06 00 22 04 00 02 20 04 00 03",
     1},
    {"Error", BFCP_ERROR, true, 0, 0, 0, 0, 5,
     "30 0D 00 01 00 00 00 05 00 00 00 03 0C 04 05 00", 1},
    {"Goodbye", BFCP_GOODBYE, false, 4, 0, 0, 0, 0, "20 11 00 00 00 00 00 05 00 04 00 03", 0},
    {"GoodbyeAck", BFCP_GOODBYE_ACK, true, 4, 0, 0, 0, 0,
     "30 12 00 00 00 00 00 05 00 04 00 03", 0},
    {"Ack14", BFCP_NEW_FLOOR_REQ_STATUS_ACK, true, 1, 2, 0, 0, 0,
     "30 0E 00 00 00 00 00 05 00 01 00 03", 0},
    {"Ack15", BFCP_NEW_ERROR_ACK, true, 1, 0, 0, 0, 0, "30 0F 00 00 00 00 00 05 00 01 00 03", 0},
    {"Ack16", BFCP_NEW_FLOOR_STATUS_ACK, true, 1, 2, 0, 0, 0,
     "30 10 00 00 00 00 00 05 00 01 00 03", 0},
    {"Ack91", BFCP_FLOOR_REQ_STATUS_ACK, false, 1, 2, 0, 0, 0,
     "20 5B 00 00 00 00 00 05 00 01 00 03", 0},
    {"Ack92", BFCP_ERROR_ACK, false, 0, 0, 0, 0, 0, "20 5C 00 00 00 00 00 05 00 00 00 03", 0},
    {"Ack93", BFCP_FLOOR_STATUS_ACK, false, 0, 2, 0, 0, 0,
     "20 5D 00 00 00 00 00 05 00 00 00 03", 0},
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, BuildsTheMessageByteForByteAndDecodesItBack) {
  const EncodeCase& c = GetParam();
  ECC_BFCPMSG m;
  EXPECT_EQ(1, ECC_BFCPLIB_create_bfcp_message(&m, c.primitive, 5, c.transactionId, 3, c.floorId,
                                               c.floorRequestId, c.requestStatus, c.errorCode, 3,
                                               c.responder));
  ECC_BINPACKET p;
  EXPECT_EQ(c.result, ECC_BFCPLIB_encode(&p, &m));
  EXPECT_EQ(c.expected, hex(p));
  EXPECT_EQ(0, (p.length - 12) % 4);
  EXPECT_EQ((p.length - 12) / 4, (p.data[2] << 8) | p.data[3]);
  EXPECT_EQ(c.transactionId, ECC_BFCPLIB_get_transid(&p));

  ECC_BFCPMSG back;
  ECC_BFCPLIB_initBfcpPacket(&back);
  bool more = true;
  ASSERT_TRUE(ECC_BFCPLIB_decodePacket(&back, &more, &p));
  EXPECT_FALSE(more);
  EXPECT_EQ(1, back.version);
  EXPECT_EQ(c.primitive, back.primitive);
  EXPECT_EQ(5u, back.confId);
  EXPECT_EQ(c.transactionId, back.transactionId);
  EXPECT_EQ(3, back.userId);
  if (c.primitive == BFCP_FLOOR_REQUEST_STATUS || c.primitive == BFCP_FLOOR_STATUS) {
    EXPECT_EQ(c.floorRequestId, back.floorRequestId);
    EXPECT_EQ(static_cast<int32_t>(c.requestStatus), back.requestStatus);
    EXPECT_EQ(3, back.requestedById);
  }
  if (c.primitive == BFCP_FLOOR_RELEASE) {
    EXPECT_EQ(c.floorRequestId, back.floorRequestId);
  }
  if (m.attributes[0] != BFCP_ATTR_END && c.primitive != BFCP_ERROR) {
    EXPECT_EQ(c.floorId, back.floorIds[0]);
  }
  if (c.primitive == BFCP_ERROR) {
    EXPECT_EQ(c.errorCode, back.errorCode);
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(EccBfcpLib, SizesOfTheLargerMessages) {
  EXPECT_EQ(44, bfcptest::encoded(bfcptest::message(BFCP_HELLO_ACK, 5, 0, 3, 0, 0, 0, true)).length);
  EXPECT_EQ(32, bfcptest::encoded(bfcptest::message(BFCP_FLOOR_REQUEST_STATUS, 5, 1, 3, 2, 2,
                                                    BFCP_GRANTED, true))
                    .length);
  EXPECT_EQ(12, bfcptest::encoded(bfcptest::message(BFCP_FLOOR_REQ_STATUS_ACK, 5, 1, 3)).length);
}

TEST(EccBfcpLib, ResponderBitMarksServerMessagesOnly) {
  EXPECT_EQ(0x20, bfcptest::encoded(bfcptest::message(BFCP_HELLO, 1, 0, 1, 0, 0, 0, false)).data[0]);
  EXPECT_EQ(0x30, bfcptest::encoded(bfcptest::message(BFCP_HELLO, 1, 0, 1, 0, 0, 0, true)).data[0]);
}

TEST(EccBfcpLib, EncodesEveryAttributeKindOfTheRecord) {
  ECC_BFCPMSG m;
  ECC_BFCPLIB_initBfcpPacket(&m);
  m.version = 1;
  m.primitive = BFCP_FLOOR_REQUEST;
  m.confId = 0x01020304;
  m.transactionId = 0x0506;
  m.userId = 0x0708;
  m.beneficiaryId = 9;
  m.floorIds[0] = 2;
  m.floorIds[2] = 7;  // slot 1 empty: skipped
  m.floorRequestId = 0x0A0B;
  m.priority = 3;
  m.requestStatus = BFCP_PENDING;
  m.queuePosition = 4;
  m.errorCode = 0x10C;  // only the low octet goes out
  const uint8_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 17, 0, 2};
  std::memcpy(m.attributes, kinds, sizeof kinds);
  EXPECT_EQ("20 01 00 08 01 02 03 04 05 06 07 08"
            " 02 04 00 09 04 04 00 02 04 04 00 07 06 04 0A 0B 08 04 60 00 0A 04 01 04"
            " 0C 04 0C 00 22 04 00 02",
            hex(bfcptest::encoded(m)));
}

TEST(EccBfcpLib, ShortPacketIsRejectedAndLeavesTheRecordUnchanged) {
  ECC_BFCPMSG m;
  std::memset(&m, 0xA5, sizeof m);
  ECC_BFCPMSG before;
  std::memcpy(&before, &m, sizeof m);
  ECC_BINPACKET p = bfcptest::packet(bytes("20 0B 00 00 00 00 00 05 00 00 00"));
  bool more = true;
  EXPECT_FALSE(ECC_BFCPLIB_decodePacket(&m, &more, &p));
  EXPECT_FALSE(more);
  EXPECT_EQ(0, std::memcmp(&before, &m, sizeof m));
  EXPECT_FALSE(ECC_BFCPLIB_decodeHeader(&m, &p));
}

struct RejectCase {
  const char* name;
  const char* packet;
  bool accepted;
};

const RejectCase kHeaderCases[] = {
    {"Version0", "00 0B 00 00 00 00 00 05 00 00 00 03", false},
    {"Version1", "20 0B 00 00 00 00 00 05 00 00 00 03", true},
    {"Version2", "40 0B 00 00 00 00 00 05 00 00 00 03", true},
    {"Primitive18", "20 12 00 00 00 00 00 05 00 00 00 03", true},
    {"Primitive19", "20 13 00 00 00 00 00 05 00 00 00 03", false},
    {"Primitive90", "20 5A 00 00 00 00 00 05 00 00 00 03", false},
    {"Primitive91", "20 5B 00 00 00 00 00 05 00 00 00 03", true},
    {"Primitive93", "20 5D 00 00 00 00 00 05 00 00 00 03", true},
    {"Primitive94", "20 5E 00 00 00 00 00 05 00 00 00 03", false},
    {"PayloadPastPacket", "20 01 00 02 00 00 00 05 00 01 00 03 04 04 00 02", false},
    {"PayloadExact", "20 01 00 01 00 00 00 05 00 01 00 03 04 04 00 02", true},
};

TEST(EccBfcpLib, HeaderChecksTable) {
  for (const RejectCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    ECC_BFCPMSG m;
    EXPECT_EQ(c.accepted, bfcptest::decode(bytes(c.packet), m));
  }
}

TEST(EccBfcpLib, PayloadOf255WordsIsRejectedEvenWhenThePacketHoldsIt) {
  std::vector<uint8_t> data = bytes("20 01 00 FF 00 00 00 05 00 01 00 03");
  data.resize(12 + 4 * 255, 0);
  ECC_BFCPMSG m;
  EXPECT_FALSE(bfcptest::decode(data, m));
  EXPECT_EQ(255, m.payloadLength);  // header fields stay filled in
  data[3] = 254;
  EXPECT_TRUE(bfcptest::decode(data, m));
}

TEST(EccBfcpLib, PacketLengthOutsideTheBufferIsRejected) {
  ECC_BINPACKET p = bfcptest::packet(bytes("20 0B 00 00 00 00 00 05 00 00 00 03"));
  ECC_BFCPMSG m;
  bool more = false;
  p.length = ECC_BFCP_MAX_PACKET + 1;
  EXPECT_FALSE(ECC_BFCPLIB_decodePacket(&m, &more, &p));
  p.length = -5;
  EXPECT_FALSE(ECC_BFCPLIB_decodePacket(&m, &more, &p));
}

TEST(EccBfcpLib, TwoMessagesInOneBufferAreDecodedOneAfterTheOther) {
  ECC_BINPACKET p = bfcptest::packet(
      bytes("20 01 00 01 00 00 00 05 00 01 00 03 04 04 00 02"
            "30 0C 00 00 00 00 00 05 00 00 00 03"));
  ECC_BFCPMSG m;
  ECC_BFCPLIB_initBfcpPacket(&m);
  bool more = false;
  ASSERT_TRUE(ECC_BFCPLIB_decodePacket(&m, &more, &p));
  EXPECT_TRUE(more);
  EXPECT_EQ(BFCP_FLOOR_REQUEST, m.primitive);
  EXPECT_EQ(2, m.floorIds[0]);
  EXPECT_EQ("30 0C 00 00 00 00 00 05 00 00 00 03", hex(p));

  ECC_BFCPLIB_initBfcpPacket(&m);
  ASSERT_TRUE(ECC_BFCPLIB_decodePacket(&m, &more, &p));
  EXPECT_FALSE(more);
  EXPECT_EQ(BFCP_HELLO_ACK, m.primitive);
}

// Attribute lists as peers send them: what each one leaves in the record.
struct AttributeCase {
  const char* name;
  const char* payload;  // after a FloorStatus header; the payload length is computed
  uint16_t floorIds[3];
  uint16_t floorRequestId;
  int32_t requestStatus;
  uint8_t queuePosition;
  uint32_t errorCode;
  uint16_t requestedById;
};

const AttributeCase kAttributeCases[] = {
    {"FloorStatusGivesTwoFloorIds",
     "04 04 00 02 1E 14 00 06 24 08 00 06 0A 04 03 01 22 04 00 09 20 04 00 0B",
     {2, 9, 0}, 6, BFCP_GRANTED, 1, 0, 11},
    {"FourthFloorIdIsIgnored", "04 04 00 01 04 04 00 02 04 04 00 03 04 04 00 04",
     {1, 2, 3}, 0, 0, 0, 0, 0},
    // Skipped by padded length: the second half of an unknown attribute of length 8 is not
    // read as a FLOOR-ID.
    {"UnknownKindSkippedByItsLength", "FE 08 00 00 04 04 00 07 04 04 00 02",
     {2, 0, 0}, 0, 0, 0, 0, 0},
    // USER-URI text whose octets look like a FLOOR-ID.
    {"UserUriIsNotReadAsFloorId", "1A 0A 73 69 04 04 00 63 00 00 00 00 04 04 00 05",
     {5, 0, 0}, 0, 0, 0, 0, 0},
    // ERROR-CODE with details that look like a REQUEST-STATUS, then ERROR-INFO text.
    {"ErrorCodeKeepsOnlyTheCode", "0C 07 0A 00 0A 04 07 00 0E 08 41 42 0A 04 03 00",
     {0, 0, 0}, 0, 0, 0, 10, 0},
    {"StatusInfoOfLength2", "12 02 00 00 04 04 00 03", {3, 0, 0}, 0, 0, 0, 0, 0},
    {"StatusInfoText", "12 07 6F 6B 21 3F 2E 00 04 04 00 03", {3, 0, 0}, 0, 0, 0, 0, 0},
    // Lengths below the minimum still move on by a word.
    {"ZeroLengthAttribute", "04 00 00 00 04 04 00 08", {8, 0, 0}, 0, 0, 0, 0, 0},
    {"ShortFloorIdIsNotRead", "04 02 00 00 04 04 00 08", {8, 0, 0}, 0, 0, 0, 0, 0},
    {"PriorityAndRequestStatus", "08 04 60 00 0A 04 07 02", {0, 0, 0}, 0, BFCP_REVOKED, 2, 0, 0},
};

TEST(EccBfcpLib, AttributeDecodingTable) {
  for (const AttributeCase& c : kAttributeCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> payload = bytes(c.payload);
    std::vector<uint8_t> data = bytes("30 08 00 00 00 00 00 05 00 00 00 03");
    data[3] = static_cast<uint8_t>(payload.size() / 4);
    data.insert(data.end(), payload.begin(), payload.end());
    ECC_BFCPMSG m;
    ASSERT_TRUE(bfcptest::decode(data, m));
    EXPECT_EQ(c.floorIds[0], m.floorIds[0]);
    EXPECT_EQ(c.floorIds[1], m.floorIds[1]);
    EXPECT_EQ(c.floorIds[2], m.floorIds[2]);
    EXPECT_EQ(c.floorRequestId, m.floorRequestId);
    EXPECT_EQ(c.requestStatus, m.requestStatus);
    EXPECT_EQ(c.queuePosition, m.queuePosition);
    EXPECT_EQ(c.errorCode, m.errorCode);
    EXPECT_EQ(c.requestedById, m.requestedById);
  }
}

TEST(EccBfcpLib, PriorityIsTheTopThreeBits) {
  ECC_BFCPMSG m;
  ASSERT_TRUE(bfcptest::decode(bytes("20 01 00 01 00 00 00 05 00 01 00 03 08 04 E0 00"), m));
  EXPECT_EQ(7u, m.priority);
}

TEST(EccBfcpLib, SupportedListsOfHelloAck) {
  ECC_BFCPMSG m;
  const ECC_BINPACKET helloAck =
      bfcptest::encoded(bfcptest::message(BFCP_HELLO_ACK, 5, 0, 3, 0, 0, 0, true));
  ASSERT_TRUE(bfcptest::decode(bfcptest::toVector(helloAck), m));
  const uint8_t attributes[] = {2, 3, 4, 5, 6, 10, 11, 15, 17, 16};
  EXPECT_EQ(0, std::memcmp(attributes, m.supportedAttributes, sizeof attributes));
  EXPECT_EQ(0, m.supportedAttributes[10]);
  const uint8_t primitives[] = {1, 2, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 91, 92, 93};
  EXPECT_EQ(0, std::memcmp(primitives, m.supportedPrimitives, sizeof primitives));
  EXPECT_EQ(0, m.supportedPrimitives[16]);
}

TEST(EccBfcpLib, OverlongSupportedListsStayInsideTheRecord) {
  std::vector<uint8_t> data = bytes("30 0C 00 00 00 00 00 05 00 00 00 03");
  std::vector<uint8_t> attrs = {0x14, 2 + 30};
  for (int i = 0; i < 30; ++i) attrs.push_back(static_cast<uint8_t>((i + 1) << 1));
  std::vector<uint8_t> prims = {0x16, 2 + 38};
  for (int i = 0; i < 38; ++i) prims.push_back(static_cast<uint8_t>(i + 1));
  data.insert(data.end(), attrs.begin(), attrs.end());
  data.insert(data.end(), prims.begin(), prims.end());
  data[3] = static_cast<uint8_t>((data.size() - 12) / 4);
  ECC_BFCPMSG m;
  ASSERT_TRUE(bfcptest::decode(data, m));
  EXPECT_EQ(19, m.supportedAttributes[18]);
  EXPECT_EQ(22, m.supportedPrimitives[21]);
}

TEST(EccBfcpLib, SupportedAttributesAsSixteenBitEntries) {
  ECC_BFCPMSG m;
  // L = 8: (8 - 3) / 2 = 2 entries are taken, unchanged.
  ASSERT_TRUE(bfcptest::decode(bytes("30 0C 00 02 00 00 00 05 00 00 00 03 14 08 00 02 00 03 00 04"), m));
  EXPECT_EQ(2, m.supportedAttributes[0]);
  EXPECT_EQ(3, m.supportedAttributes[1]);
  EXPECT_EQ(0, m.supportedAttributes[2]);
}

TEST(EccBfcpLib, AttributeRunningPastThePayloadEndsDecodingThere) {
  // FLOOR-ID, then an unknown attribute claiming 200 octets inside a 2-word payload, then a
  // second message.
  ECC_BINPACKET p = bfcptest::packet(
      bytes("20 01 00 02 00 00 00 05 00 01 00 03 04 04 00 02 FE C8 00 00"
            "20 0B 00 00 00 00 00 05 00 00 00 03"));
  ECC_BFCPMSG m;
  ECC_BFCPLIB_initBfcpPacket(&m);
  bool more = false;
  ASSERT_TRUE(ECC_BFCPLIB_decodePacket(&m, &more, &p));
  EXPECT_EQ(2, m.floorIds[0]);
  EXPECT_TRUE(more);
  EXPECT_EQ("20 0B 00 00 00 00 00 05 00 00 00 03", hex(p));
}

TEST(EccBfcpLib, DecodeTlvBodyStaysInsideThePacket) {
  ECC_BINPACKET p = bfcptest::packet(bytes("20 01 00 05 00 00 00 05 00 01 00 03 04 04 00 02"));
  ECC_BFCPMSG m;
  ECC_BFCPLIB_initBfcpPacket(&m);
  ASSERT_TRUE(ECC_BFCPLIB_decodeHeader(&m, &p));  // claims 5 words; the packet holds 1
  EXPECT_EQ(16, ECC_BFCPLIB_decodeTlvBody(&m, &p, 12));
  EXPECT_EQ(2, m.floorIds[0]);
  m.payloadLength = 0;
  EXPECT_EQ(12, ECC_BFCPLIB_decodeTlvBody(&m, &p, 12));
}

TEST(EccBfcpLib, PopDecodedPacketDropsTheFront) {
  ECC_BINPACKET p = bfcptest::packet(bytes("01 02 03 04 05"));
  ECC_BFCPLIB_popDecodedPacket(&p, 2);
  EXPECT_EQ("03 04 05", hex(p));
  ECC_BFCPLIB_popDecodedPacket(&p, 10);
  EXPECT_EQ(0, p.length);
}

TEST(EccBfcpLib, ValidPrimitives) {
  for (uint32_t primitive = 0; primitive < 300; ++primitive) {
    const bool expected = primitive <= 18 || (primitive >= 91 && primitive <= 93);
    EXPECT_EQ(expected, ECC_BFCPLIB_header_has_valid_primitive(primitive)) << primitive;
  }
}

TEST(EccBfcpLib, TransactionIdOfAnEncodedMessage) {
  const ECC_BINPACKET hello = bfcptest::encoded(bfcptest::message(BFCP_HELLO, 1, 0x1234, 1));
  EXPECT_EQ(0x1234, ECC_BFCPLIB_get_transid(&hello));
  ECC_BINPACKET tiny = bfcptest::packet(bytes("20 0B 00"));
  EXPECT_EQ(0, ECC_BFCPLIB_get_transid(&tiny));
}

TEST(EccBfcpLib, CreateClearsTheWholeRecord) {
  ECC_BFCPMSG m;
  std::memset(&m, 0xFF, sizeof m);
  ECC_BFCPLIB_create_bfcp_message(&m, BFCP_HELLO, 1, 2, 3, 4, 5, 6, 7, 8, false);
  ECC_BFCPMSG expected;
  ECC_BFCPLIB_initBfcpPacket(&expected);
  expected.version = 1;
  expected.primitive = BFCP_HELLO;
  expected.confId = 1;
  expected.transactionId = 2;
  expected.userId = 3;
  EXPECT_EQ(0, std::memcmp(&expected, &m, sizeof m));
}

}  // namespace
