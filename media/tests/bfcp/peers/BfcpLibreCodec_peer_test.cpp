// Our BFCP codec against two independent readers and one writer: libre's BFCP module decodes
// every message we build and agrees on every field; messages libre encodes (texts and error
// details included) decode correctly in ours; and the Wireshark dissector reads our bytes with
// no expert complaint.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "media/src/bfcp/ECC_BFCPLIB.h"
#include "media/tests/bfcp/fakes/BfcpBytes.h"
#include "media/tests/bfcp/peers/LibreBfcp.h"
#include "media/tests/bfcp/peers/TsharkReader.h"

namespace {

using bfcptest::hex;
using bfcptest::toVector;

// The octets within each of these wider values differ, so a swapped byte order or a shifted field
// shows up as a wrong number. The small ids differ from each other for the same reason. The
// Wireshark test below spells floor 2, floor request 6 and error 5 as literal strings, so a change
// here has to be made there too.
constexpr uint32_t kConf = 0x01020304;
constexpr uint16_t kTransaction = 0x1234;
constexpr uint16_t kUser = 0x5678;
constexpr uint16_t kFloor = 2;
constexpr uint16_t kFloorRequest = 6;
constexpr uint32_t kError = 5;

// Every primitive the client builds, in both roles.
const uint16_t kPrimitives[] = {
    BFCP_FLOOR_REQUEST, BFCP_FLOOR_RELEASE, BFCP_FLOOR_REQUEST_STATUS, BFCP_FLOOR_QUERY,
    BFCP_FLOOR_STATUS, BFCP_HELLO, BFCP_HELLO_ACK, BFCP_ERROR, BFCP_NEW_FLOOR_REQ_STATUS_ACK,
    BFCP_NEW_ERROR_ACK, BFCP_NEW_FLOOR_STATUS_ACK, BFCP_GOODBYE, BFCP_GOODBYE_ACK,
    BFCP_FLOOR_REQ_STATUS_ACK, BFCP_ERROR_ACK, BFCP_FLOOR_STATUS_ACK};

// Passes the same full set of values for every primitive. Which of them reach the wire depends on
// the primitive, and the record's attributes list tells expectedAttributes what to look for.
ECC_BFCPMSG build(uint16_t primitive, bool responder) {
  ECC_BFCPMSG m;
  ECC_BFCPLIB_create_bfcp_message(&m, primitive, kConf, kTransaction, kUser, kFloor,
                                  kFloorRequest, BFCP_GRANTED, kError, kUser, responder);
  return m;
}

// Reduces an attribute to one line, so that whole messages compare as string vectors and a
// mismatch prints readably. The nesting level becomes indentation: a REQUEST-STATUS at level 2
// with status 3 and queue position 0 is four spaces, the type, then " status 3 qpos 0".
std::string describe(const librebfcp::Attribute& a) {
  std::ostringstream text;
  text << std::string(static_cast<size_t>(a.level) * 2, ' ') << a.type;
  switch (a.type) {
    case librebfcp::REQUEST_STATUS:
      text << " status " << a.status << " qpos " << a.queuePosition;
      break;
    case librebfcp::ERROR_CODE:
      text << " code " << a.errorCode;
      break;
    case librebfcp::SUPPORTED_ATTRIBUTES:
    case librebfcp::SUPPORTED_PRIMITIVES:
      for (int entry : a.list) text << " " << entry;
      break;
    case librebfcp::PRIORITY:
      text << " priority " << a.priority;
      break;
    default:
      // A text takes the place of the id, so an attribute that unexpectedly carries text will not
      // match an expected line built from an id alone.
      if (!a.text.empty())
        text << " '" << a.text << "'";
      else
        text << " id " << a.id;
      break;
  }
  return text.str();
}

// What libre must see for a record, in the same form.
std::vector<std::string> expectedAttributes(const ECC_BFCPMSG& m) {
  std::vector<std::string> out;
  // Shorthand for the attributes whose only content is one 16-bit id.
  auto id = [&](int level, int type, int value) {
    librebfcp::Attribute a;
    a.level = level;
    a.type = type;
    a.id = static_cast<uint16_t>(value);
    out.push_back(describe(a));
  };
  // The attribute kinds end at the first zero. Their order is kept in the result, so the
  // comparison also checks the order of attributes on the wire.
  for (uint8_t kind : m.attributes) {
    if (kind == 0) break;
    librebfcp::Attribute a;
    switch (kind) {
      case BFCP_ATTR_FLOOR_ID:
        // A zero marks an unused slot, and each used one becomes its own FLOOR-ID line.
        for (uint16_t floor : m.floorIds)
          if (floor != 0) id(0, librebfcp::FLOOR_ID, floor);
        break;
      case BFCP_ATTR_FLOOR_REQUEST_ID:
        id(0, librebfcp::FLOOR_REQUEST_ID, m.floorRequestId);
        break;
      case BFCP_ATTR_FLOOR_REQUEST_INFORMATION:
        // One kind in the record stands for a group of five lines, parents before children. For a
        // record from build() they are floor request 6 at level 0, 6 again at level 1, status 3 at
        // level 2, then floor 2 and requested-by 22136 (0x5678) back at level 1.
        id(0, librebfcp::FLOOR_REQUEST_INFORMATION, m.floorRequestId);
        id(1, librebfcp::OVERALL_REQUEST_STATUS, m.floorRequestId);
        a.level = 2;
        a.type = librebfcp::REQUEST_STATUS;
        a.status = m.requestStatus;
        a.queuePosition = m.queuePosition;
        out.push_back(describe(a));
        id(1, librebfcp::FLOOR_REQUEST_STATUS, m.floorIds[0]);
        id(1, librebfcp::REQUESTED_BY_INFORMATION, m.requestedById);
        break;
      case BFCP_ATTR_SUPPORTED_ATTRIBUTES:
        a.type = librebfcp::SUPPORTED_ATTRIBUTES;
        // This list and the one for primitives are written out here and not read from the record,
        // so a change to what the codec advertises, even in order only, fails until they are
        // updated.
        a.list = {2, 3, 4, 5, 6, 10, 11, 15, 17, 16};
        out.push_back(describe(a));
        break;
      case BFCP_ATTR_SUPPORTED_PRIMITIVES:
        a.type = librebfcp::SUPPORTED_PRIMITIVES;
        a.list = {1, 2, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 91, 92, 93};
        out.push_back(describe(a));
        break;
      case BFCP_ATTR_ERROR_CODE:
        a.type = librebfcp::ERROR_CODE;
        a.errorCode = static_cast<int>(m.errorCode);
        out.push_back(describe(a));
        break;
      default:
        // A kind without a case fails the test, so a new attribute cannot slip through uncompared.
        ADD_FAILURE() << "attribute kind " << int(kind) << " not covered";
    }
  }
  return out;
}

TEST(BfcpLibreCodec, LibreDecodesEveryMessageWeBuildAndAgreesOnEveryField) {
  for (bool server : {false, true}) {
    for (uint16_t primitive : kPrimitives) {
      const ECC_BFCPMSG m = build(primitive, server);
      const std::vector<uint8_t> wire = toVector(bfcptest::encoded(m));
      SCOPED_TRACE(hex(wire));
      librebfcp::Message decoded;
      // Stops the test here, since the checks that follow would otherwise read a record libre did
      // not fill.
      ASSERT_TRUE(librebfcp::decode(wire, decoded));
      SCOPED_TRACE(decoded.printed);
      EXPECT_EQ(1, decoded.version);
      EXPECT_EQ(server, decoded.responder);
      EXPECT_EQ(primitive, decoded.primitive);
      EXPECT_EQ(kConf, decoded.confId);
      EXPECT_EQ(kTransaction, decoded.transactionId);
      EXPECT_EQ(kUser, decoded.userId);
      std::vector<std::string> seen;
      for (const auto& a : decoded.attributes) seen.push_back(describe(a));
      EXPECT_EQ(expectedAttributes(m), seen);
      if (primitive == BFCP_ERROR) {
        // We write ERROR-CODE with length 4, so libre sees one zero octet of details.
        ASSERT_EQ(1u, decoded.attributes.size());
        EXPECT_EQ(std::vector<uint8_t>{0}, decoded.attributes[0].errorDetails);
      }
    }
  }
}

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. After a rejected message the caller's own checks still run on the record.
ECC_BFCPMSG ours(const std::vector<uint8_t>& wire) {
  ECC_BFCPMSG m;
  EXPECT_TRUE(bfcptest::decode(wire, m)) << hex(wire);
  return m;
}

// Status, queue position and floor must come from the real attributes around the text. With the
// last argument false the floor arrives once, so the second slot stays zero; the next test passes
// true and finds it in both.
TEST(BfcpLibreCodec, FloorRequestStatusWithStatusInfoFromLibre) {
  // The text holds octets that would read as REQUEST-STATUS 7 if it were not skipped whole.
  const std::vector<uint8_t> wire = librebfcp::encodeFloorRequestInformation(
      {true, BFCP_FLOOR_REQUEST_STATUS, kConf, kTransaction, kUser}, 9, BFCP_ACCEPTED, 3, kFloor,
      "in\x0A\x04\x07\x01 line", false);
  const ECC_BFCPMSG m = ours(wire);
  EXPECT_EQ(BFCP_FLOOR_REQUEST_STATUS, m.primitive);
  EXPECT_EQ(kConf, m.confId);
  EXPECT_EQ(kTransaction, m.transactionId);
  EXPECT_EQ(kUser, m.userId);
  EXPECT_EQ(9, m.floorRequestId);
  EXPECT_EQ(BFCP_ACCEPTED, m.requestStatus);
  EXPECT_EQ(3, m.queuePosition);
  EXPECT_EQ(kFloor, m.floorIds[0]);
  EXPECT_EQ(0, m.floorIds[1]);
}

// The same floor id fills both slots, so decoding has to keep a repeated id and not merge it.
TEST(BfcpLibreCodec, FloorStatusFromLibreGivesBothFloorIds) {
  const ECC_BFCPMSG m = ours(librebfcp::encodeFloorRequestInformation(
      {true, BFCP_FLOOR_STATUS, kConf, 0, kUser}, 4, BFCP_GRANTED, 0, kFloor, nullptr, true));
  EXPECT_EQ(BFCP_FLOOR_STATUS, m.primitive);
  EXPECT_EQ(kFloor, m.floorIds[0]);
  EXPECT_EQ(kFloor, m.floorIds[1]);
  EXPECT_EQ(4, m.floorRequestId);
  EXPECT_EQ(BFCP_GRANTED, m.requestStatus);
}

// The lists sent differ from the ones our codec advertises (9 is not among ours), so the values
// can only have come from the message.
TEST(BfcpLibreCodec, HelloAckListsFromLibre) {
  const ECC_BFCPMSG m = ours(librebfcp::encodeHelloAck({true, BFCP_HELLO_ACK, kConf, 0, kUser},
                                                       {2, 3, 5, 9, 15}, {1, 2, 11, 12, 16}));
  // The trailing zero checks that the decoded list ends right after its last entry. Using sizeof
  // as the element count works because the entries are single bytes.
  const uint8_t attributes[] = {2, 3, 5, 9, 15, 0};
  const uint8_t primitives[] = {1, 2, 11, 12, 16, 0};
  for (size_t i = 0; i < sizeof attributes; ++i) EXPECT_EQ(attributes[i], m.supportedAttributes[i]);
  for (size_t i = 0; i < sizeof primitives; ++i) EXPECT_EQ(primitives[i], m.supportedPrimitives[i]);
}

// Read as attributes, 0A 04 07 01 would be REQUEST-STATUS 7 and 04 04 01 63 would be FLOOR-ID 355
// (0x0163). The zero status and zero floor at the end show that neither was picked up.
TEST(BfcpLibreCodec, ErrorWithDetailsAndErrorInfoFromLibre) {
  // Details and text both hold octets that look like attributes.
  const ECC_BFCPMSG m = ours(librebfcp::encodeError({true, BFCP_ERROR, kConf, 0, kUser}, 4,
                                                    {0x0A, 0x04, 0x07, 0x01, 0x04},
                                                    "er\x0A\x04\x07\x01\x04\x04\x01\x63"));
  EXPECT_EQ(BFCP_ERROR, m.primitive);
  EXPECT_EQ(4u, m.errorCode);
  EXPECT_EQ(0, m.requestStatus);
  EXPECT_EQ(0, m.floorIds[0]);
}

// Each of the three texts hides a FLOOR-ID look-alike, for floors 355, 356 and 357, so an empty
// second slot shows all were skipped. When editing them, keep a non-hex character after each
// escape, as in \x63p, because a hex escape swallows every hex digit that follows.
TEST(BfcpLibreCodec, UserUriAndOtherTextsFromLibre) {
  const ECC_BFCPMSG m = ours(librebfcp::encodeFloorRequestWithTexts(
      {false, BFCP_FLOOR_REQUEST, kConf, 7, kUser}, kFloor, "si\x04\x04\x01\x63p:desk@example.test",
      "Desk \x04\x04\x01\x64", "pp\x04\x04\x01\x65"));
  EXPECT_EQ(BFCP_FLOOR_REQUEST, m.primitive);
  EXPECT_EQ(kFloor, m.floorIds[0]);
  EXPECT_EQ(0, m.floorIds[1]);
}

// The 77 stands ahead of the floor and must not land in floorIds. Floor 2 and priority 3 differ,
// so a mix-up of the two would show.
TEST(BfcpLibreCodec, BeneficiaryAndPriorityFromLibre) {
  const ECC_BFCPMSG m = ours(librebfcp::encodeFloorRequestWithPriority(
      {false, BFCP_FLOOR_REQUEST, kConf, 8, kUser}, 77, kFloor, 3));
  EXPECT_EQ(kFloor, m.floorIds[0]);
  EXPECT_EQ(3u, m.priority);
}

TEST(BfcpLibreCodec, HeaderOnlyMessagesFromLibreIncludingTheAcknowledgements) {
  for (int primitive : {BFCP_HELLO, BFCP_NEW_FLOOR_REQ_STATUS_ACK, BFCP_NEW_ERROR_ACK,
                        BFCP_NEW_FLOOR_STATUS_ACK, BFCP_GOODBYE, BFCP_GOODBYE_ACK}) {
    SCOPED_TRACE(primitive);
    // libre names 15-17 as RFC 8855 does (FloorStatusAck, Goodbye, GoodbyeAck), our codec as
    // the drafts before it did; the values go out as given.
    const ECC_BFCPMSG m = ours(librebfcp::encodeBare({true, primitive, kConf, 3, kUser}));
    EXPECT_EQ(primitive, m.primitive);
    EXPECT_EQ(0, m.payloadLength);
  }
}

TEST(BfcpTshark, WiresharkReadsOurMessagesWithoutComplaint) {
  bfcptest::TsharkReader tshark;
  // Whatever the reader reports as missing becomes the skip reason, so a machine without the tool
  // skips this test and does not fail it.
  if (!tshark.missing().empty()) GTEST_SKIP() << tshark.missing();
  std::vector<bfcptest::Datagram> datagrams;
  std::vector<ECC_BFCPMSG> messages;
  for (bool server : {false, true}) {
    for (uint16_t primitive : kPrimitives) {
      // Messages and datagrams grow in step, so one index ties a row, its bytes and its record
      // together below.
      messages.push_back(build(primitive, server));
      bfcptest::Datagram d;
      // Taken before the push, so the 32 datagrams are stamped 0, 0.1, 0.2 and so on up to 3.1
      // seconds, in sending order.
      d.time = static_cast<double>(datagrams.size()) / 10;
      d.bytes = toVector(bfcptest::encoded(messages.back()));
      datagrams.push_back(d);
    }
  }
  std::string error;
  const auto rows = tshark.read(
      datagrams,
      {"frame.protocols", "bfcp.hdr_r_bit", "bfcp.primitive", "bfcp.conference_id",
       "bfcp.transaction_id", "bfcp.user_id", "bfcp.floor_id", "bfcp.floorrequest_id",
       "bfcp.request_status", "bfcp.error_code", "bfcp.req_by_i", "_ws.expert.severity"},
      error);
  ASSERT_TRUE(error.empty()) << error;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ECC_BFCPMSG& m = messages[i];
    // A copy, because rows is const and looking up a field with [] needs an object that can be
    // modified.
    auto row = rows[i];
    SCOPED_TRACE(hex(datagrams[i].bytes));
    EXPECT_EQ("", row["_ws.expert.severity"]);
    // One comparison is enough because the 91-93 acknowledgements have the highest numbers of all
    // the primitives built here. They have no BFCP fields to check, hence the continue.
    if (m.primitive >= BFCP_FLOOR_REQ_STATUS_ACK) {
      // Wireshark knows the 14-18 numbering of the drafts only: 91-93 stay plain UDP data.
      EXPECT_EQ(std::string::npos, row["frame.protocols"].find("bfcp")) << row["frame.protocols"];
      continue;
    }
    EXPECT_NE(std::string::npos, row["frame.protocols"].find(":bfcp")) << row["frame.protocols"];
    EXPECT_EQ(m.responder ? "1" : "0", row["bfcp.hdr_r_bit"]);
    EXPECT_EQ(std::to_string(m.primitive), row["bfcp.primitive"]);
    // The fields arrive as decimal text, so conference 0x01020304 is compared as "16909060" and
    // transaction 0x1234 as "4660".
    EXPECT_EQ(std::to_string(kConf), row["bfcp.conference_id"]);
    EXPECT_EQ(std::to_string(kTransaction), row["bfcp.transaction_id"]);
    EXPECT_EQ(std::to_string(kUser), row["bfcp.user_id"]);
    switch (m.primitive) {
      case BFCP_FLOOR_REQUEST:
      case BFCP_FLOOR_QUERY:
        EXPECT_EQ("2", row["bfcp.floor_id"]);
        break;
      case BFCP_FLOOR_RELEASE:
        EXPECT_EQ("2", row["bfcp.floor_id"]);
        EXPECT_EQ("6", row["bfcp.floorrequest_id"]);
        break;
      case BFCP_FLOOR_REQUEST_STATUS:
        EXPECT_EQ("2", row["bfcp.floor_id"]);  // inside FLOOR-REQUEST-STATUS
        // A field that occurs more than once comes back joined by commas. The floor request id is
        // in both FLOOR-REQUEST-INFORMATION and OVERALL-REQUEST-STATUS, hence two sixes.
        EXPECT_EQ("6,6", row["bfcp.floorrequest_id"]);
        // The literal is the value of BFCP_GRANTED, the status build() puts in every record.
        EXPECT_EQ("3", row["bfcp.request_status"]);
        break;
      case BFCP_FLOOR_STATUS:
        // One 2 is from the FLOOR-ID at the top level, the other from inside FLOOR-REQUEST-STATUS.
        EXPECT_EQ("2,2", row["bfcp.floor_id"]);
        EXPECT_EQ("6,6", row["bfcp.floorrequest_id"]);
        EXPECT_EQ("3", row["bfcp.request_status"]);
        break;
      case BFCP_ERROR:
        EXPECT_EQ("5", row["bfcp.error_code"]);
        break;
      default:
        // build() hands over a floor for these primitives as well, so the empty field shows that
        // the encoder left it out.
        EXPECT_EQ("", row["bfcp.floor_id"]);
        break;
    }
  }
}

}  // namespace
