// Trell enrolment messages: builders, getters and the client's reassembly of received bytes.

#include "security/trell_msg.h"

#include "security/tests/fakes/TrellClientFixture.h"

namespace sectest {
namespace {

// Serialises the item chain and returns the bytes. The string is built from pointer and size, so
// zero bytes inside the message survive, and a null result becomes an empty string. The message
// buffer is freed here but the chain is not, so a test may build from it again and must free it
// itself.
std::string built(uint8_t type, uint32_t session, TrellIE* first) {
  uint8_t* bytes = nullptr;
  uint16_t size = 0;
  trellBldMsg(type, session, first, &bytes, &size);
  std::string out = bytes ? std::string(reinterpret_cast<char*>(bytes), size) : "";
  zprFree(bytes);
  return out;
}

TEST(TrellMessages, AuthResponseKnownAnswer) {
  TrellIE* first = nullptr;
  // Each builder returns the item it made, which the next call takes as the place to append; only
  // the first call gets the address of the empty head.
  TrellIE* last = trellBldVersion(&first, 2);
  // The length 3 counts the terminating zero of "ab", which is why the expected bytes hold 616200.
  last = trellBldDeviceID(last, "ab", 3);
  trellBldReason(last, 1);
  // The header is 55, the type, four session bytes and a big-endian length of the items. Here 000e
  // is 14: 4 bytes for the version, 6 for the device id and 4 for the reason, each item being one
  // type byte, two length bytes and the value. With the 8 header bytes that makes the 22 checked
  // next.
  EXPECT_EQ(unhex("5502a1b2c3d4000e07000102" "0d0003616200" "01000101"), built(TRELL_MSG_AUTH_RES, 0xa1b2c3d4, first));
  EXPECT_EQ(22u, built(TRELL_MSG_AUTH_RES, 0, first).size());
  trellFreeGenericIEBuff(first);
}

TEST(TrellMessages, BuildersRefuseMissingOrEmptyValues) {
  TrellIE* first = nullptr;
  EXPECT_EQ(nullptr, trellBldPubKey(&first, nullptr, 10));
  EXPECT_EQ(nullptr, trellBldDataBlk(nullptr, u8(std::string("x")), 0));
  // Only the first part breaks the rule: one byte is below the minimum of 2, while the second part
  // has an allowed length.
  EXPECT_EQ(nullptr, trellBldCertID(&first, u8(std::string("a")), 1, u8(std::string("bb")), 2)) << "parts of 2-512";
  EXPECT_EQ(nullptr, trellBldCert(&first, nullptr, 5, 1));
  EXPECT_EQ(nullptr, first);
}

TEST(TrellMessages, CertificateItemsHoldSeveralCertificates) {
  TrellIE* node = nullptr;
  ASSERT_NE(nullptr, trellBldCert(&node, u8(std::string("LSC-DER")), 7, TRELL_CERT_LSC));
  EXPECT_EQ(12, node->length);
  ASSERT_EQ(1, trellAddCert(node, u8(std::string("MIC-DER!")), 8, TRELL_CERT_MIC));
  const std::string bytes = built(TRELL_MSG_FETCH_CERT_RES, 1, node);
  // Skips the 8 header bytes, since the getters search the items alone.
  const uint8_t* items = u8(bytes) + 8;
  const uint16_t length = static_cast<uint16_t>(bytes.size() - 8);
  EXPECT_EQ(2, trellGetNumCert(items, length));
  uint8_t* der = nullptr;
  uint16_t n = 0;
  uint8_t type = 0;
  // Certificates are indexed from 0 in the order they were added. With flags 0 the result is not
  // freed by the test; with TRELL_GET_COPY it is the caller's to release.
  ASSERT_EQ(1, trellGetCert(items, length, &der, &n, &type, 1, 0));
  EXPECT_EQ("MIC-DER!", std::string(reinterpret_cast<char*>(der), n));
  EXPECT_EQ(TRELL_CERT_MIC, type);
  ASSERT_EQ(1, trellGetCert(items, length, &der, &n, &type, 0, TRELL_GET_COPY));
  EXPECT_EQ("LSC-DER", std::string(reinterpret_cast<char*>(der), n));
  zprFree(der);
  EXPECT_EQ(0, trellGetCert(items, length, &der, &n, &type, 2, 0));
  trellFreeGenericIEBuff(node);

  TrellIE* other = trellBldReason(nullptr, 1);
  EXPECT_EQ(0, trellAddCert(other, u8(std::string("x")), 1, 1)) << "only a certificate item";
  EXPECT_EQ(1, other->length);
  trellFreeGenericIEBuff(other);
}

TEST(TrellMessages, CertificateIdAndDeviceIdentity) {
  TrellIE* node = nullptr;
  ASSERT_NE(nullptr, trellBldCertID(&node, u8(std::string("AAA")), 3, u8(std::string("BBBB")), 4));
  TrellIE* nemb = trellBldNEMB(node, u8(std::string("MIC")), 3, u8(std::string("SIG")), 3);
  ASSERT_NE(nullptr, nemb);
  // The expected string needs an explicit length because it starts with a zero byte. Each part is
  // preceded by three bytes ending in its length, so 3 + 3 + 3 + 3 gives 12.
  EXPECT_EQ(std::string("\x00\x00\x03MIC\x00\x00\x03SIG", 12), std::string(reinterpret_cast<const char*>(nemb->value), nemb->length));
  const std::string bytes = built(TRELL_MSG_AUTH_RES, 1, node);
  uint8_t *a = nullptr, *b = nullptr;
  ASSERT_EQ(1, trellGetCertID(u8(bytes) + 8, static_cast<uint16_t>(bytes.size() - 8), &a, &b, 0));
  EXPECT_EQ("AAA", std::string(reinterpret_cast<char*>(a), 3));
  EXPECT_EQ("BBBB", std::string(reinterpret_cast<char*>(b), 4));
  trellFreeGenericIEBuff(node);
}

TEST(TrellMessages, GettersAndTheirDefaults) {
  const std::string items = item(TRELL_IE_VERSION, std::string("\x00\x02", 2)) + item(TRELL_IE_KEY_SIZE, std::string("\x08\x00", 2)) +
                            item(TRELL_IE_REASON, "\x1a") + item(TRELL_IE_DELAY, std::string("\x00\x1e", 2));
  uint8_t version = 1, reason = 0;
  uint16_t bits = 1024, delay = 10;
  // The version must be a one-byte value, so this item is refused and the caller's default of 1
  // has to stay in place.
  EXPECT_EQ(0, trellGetVersion(u8(items), static_cast<uint16_t>(items.size()), &version)) << "2-byte version";
  EXPECT_EQ(1, version);
  EXPECT_EQ(1, trellGetKeySize(u8(items), static_cast<uint16_t>(items.size()), &bits));
  EXPECT_EQ(2048, bits);
  EXPECT_EQ(1, trellGetReason(u8(items), static_cast<uint16_t>(items.size()), &reason));
  EXPECT_EQ(26, reason);
  EXPECT_EQ(1, trellGetDelay(u8(items), static_cast<uint16_t>(items.size()), &delay));
  EXPECT_EQ(30, delay);
  // The last item claims more than remains: every search of the message fails.
  const std::string broken = item(TRELL_IE_REASON, "\x01") + std::string("\x0c\x00\x09\x00", 4);
  reason = 0;
  // The reason item is well formed and comes first, but the item after it claims 9 value bytes and
  // has 1.
  EXPECT_EQ(0, trellGetReason(u8(broken), static_cast<uint16_t>(broken.size()), &reason));
  EXPECT_EQ(0, trellGetDelay(u8(broken), static_cast<uint16_t>(broken.size()), &delay));
}

class TrellReassemblyTest : public TrellClientTest {};

TEST_F(TrellReassemblyTest, ItemAreasOf4096BytesAreAcceptedAnd4097Refused) {
  startActive();
  // An item adds 3 bytes of type and length, so 4093 characters fill the area to exactly 4096, and
  // the extra x below makes 4097.
  const std::string status = item(TRELL_IE_DATA_BLK, std::string(4093, 'x'));
  feed(rawFrame(TRELL_MSG_STATUS_ENQUIRY, 0x01020304, status));
  EXPECT_EQ(1u, platform_->sentOf(TRELL_MSG_STATUS).size());
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
  feed(rawFrame(TRELL_MSG_STATUS_ENQUIRY, 0x01020304, status + "x"));
  EXPECT_TRUE(log_.contains("TRELL Clnt:Msg. 4097 bytes is too big", NUVLogLevel_Error));
  EXPECT_EQ(TRELL_S_CONN_LOST, events_.back());
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_RETRY_TRELL), trell_clnt_get_fsm_state());
}

TEST_F(TrellReassemblyTest, ABadProtocolByteIsALostConnection) {
  startActive();
  std::string bad = rawFrame(TRELL_MSG_STATUS_ENQUIRY, 0x01020304, "");
  bad[0] = 0x56;
  feed(bad);
  EXPECT_TRUE(log_.contains("TRELL Clnt:bad Msg. proto 86 (need 85)", NUVLogLevel_Error));
  EXPECT_EQ(TRELL_S_CONN_LOST, events_.back());
}

TEST_F(TrellReassemblyTest, FramesAreDispatchedWholeAndInOrder) {
  startActive();
  const std::string one = rawFrame(TRELL_MSG_STATUS_ENQUIRY, 0x01020304, "");
  const std::string two = rawFrame(TRELL_MSG_STATUS_ENQUIRY, 0x01020304, item(TRELL_IE_REASON, "\x01"));
  events_.clear();
  feed(one + two);
  EXPECT_EQ((std::vector<int>{TRELL_STATUS_INQ, TRELL_STATUS_INQ}), events_);
  events_.clear();
  const std::string split = rawFrame(TRELL_MSG_STATUS_ENQUIRY, 0x01020304, item(TRELL_IE_DATA_BLK, std::string(20, 'd')));
  // The frame is 31 bytes: 8 of header, 3 of item head and 20 of data. The first piece ends inside
  // the header and the second, reaching byte 13, inside the item, so no event may appear until the
  // last 18 bytes arrive.
  feed(split.substr(0, 5));
  feed(split.substr(5, 8));
  EXPECT_TRUE(events_.empty());
  feed(split.substr(13));
  EXPECT_EQ(std::vector<int>{TRELL_STATUS_INQ}, events_);
}

TEST_F(TrellReassemblyTest, AnEmptyEndSessionEndsNormally) {
  startActive();
  feed(rawFrame(TRELL_MSG_END_SESSION, 0x01020304, ""));
  EXPECT_EQ(0, trell_clnt_session_active());
  EXPECT_EQ(0, callerStatus()) << "reason 1 by default; END_SESSION received: no action";
}

TEST_F(TrellReassemblyTest, MessagesTheClientDoesNotAcceptAreIgnored) {
  startActive();
  events_.clear();
  feed(rawFrame(TRELL_MSG_AUTH_RES, 0x01020304, ""));
  feed(rawFrame(99, 0x01020304, ""));
  EXPECT_EQ((std::vector<int>{TRELL_S_NONE, TRELL_S_NONE}), events_);
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
  EXPECT_TRUE(platform_->sentOf(TRELL_MSG_AUTH_RES).size() == 1) << "nothing more was sent";
}

TEST_F(TrellReassemblyTest, BytesWithoutASessionAreDropped) {
  // No session was started, so the bytes must not raise even the TRELL_S_NONE event that an
  // ignored message causes in a running session.
  feed(rawFrame(TRELL_MSG_AUTH_REQ, 1, ""));
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace sectest
