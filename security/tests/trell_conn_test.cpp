// The enrolment connection: framing of reads, retries of writes, closing.

#include "security/trell_conn.h"

#include "security/tests/fakes/TrellClientFixture.h"

namespace sectest {
namespace {

// Feeds the connection layer scripted reads, read errors and short sends, and checks which events
// reach the client and what is logged. Each notification reads what the platform has queued; only
// a complete frame is turned into its event, and a connection that cannot go on becomes
// TRELL_S_CONN_LOST. The tests clear the event list after startActive(), so that the start's own
// events do not count.
const uint32_t kSession = 0x01020304;

// Adds nothing to the client fixture but a suite name of its own.
class TrellConnTest : public TrellClientTest {};

TEST_F(TrellConnTest, AFrameArrivingInPiecesIsHandedOnOnceComplete) {
  startActive();
  events_.clear();
  // The 30 data bytes gain 3 bytes of item framing, which gives the 33 in the log line below.
  const std::string f = rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession, item(TRELL_IE_DATA_BLK, std::string(30, 'x')));
  platform_->receive.push_back(f.substr(0, 3));
  // The second piece ends after byte 8, right behind the length field in bytes 6 and 7; the third
  // leaves the message itself incomplete.
  platform_->receive.push_back(f.substr(3, 5));
  platform_->receive.push_back(f.substr(8, 10));
  trell_msg_notify();
  trell_msg_notify();
  EXPECT_TRUE(events_.empty());
  platform_->receive.push_back(f.substr(18));
  trell_msg_notify();
  EXPECT_EQ(std::vector<int>{TRELL_STATUS_INQ}, events_);
  EXPECT_TRUE(log_.contains("rx hdr, 0003 byte, not complete yet"));
  EXPECT_TRUE(log_.contains("rx hdr STATUS_ENQUIRY, msg 33 byte"));
}

TEST_F(TrellConnTest, AHeaderAnnouncingTooManyBytesIsHandedOnAlone) {
  startActive();
  events_.clear();
  std::string header = rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession, "");
  // Bytes 6 and 7 are the message length, high byte first: 0x1001 is 4097. It is refused from the
  // header alone, without waiting for the data.
  header[6] = 0x10;
  header[7] = 0x01;
  platform_->receive.push_back(header);
  trell_msg_notify();
  EXPECT_TRUE(log_.contains("rx hdr STATUS_ENQUIRY, bad msg len: 4097 byte)", NUVLogLevel_Error));
  EXPECT_EQ(std::vector<int>{TRELL_S_CONN_LOST}, events_);
}

TEST_F(TrellConnTest, TheServerClosingAfterStoringACertificateEndsWithTheUpdate) {
  startActive();
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession, item(TRELL_IE_KEY_SIZE, std::string("\x02\x00", 2))));
  collect();
  const auto keys = platform_->sentOf(TRELL_MSG_KEY_GEN_RES);
  ASSERT_EQ(1u, keys.size());
  uint8_t* key = nullptr;
  uint16_t n = 0;
  ASSERT_EQ(1, trellGetPubKey(u8(keys[0].items), static_cast<uint16_t>(keys[0].items.size()), &key, &n, 0));
  std::string pem, out;
  // The public key arrives as DER and is turned into PEM for the certificate command.
  ASSERT_TRUE(kit_->run({"pkey", "-pubin", "-inform", "DER", "-in", kit_->file("pub", bytesOf(key, n))}, pem));
  const std::string caKey = kit_->pki().caKey();
  std::string der;
  // The kit's CA key signs a certificate around the client's public key. It must be this key, or
  // the client would refuse the certificate as a mismatch.
  ASSERT_TRUE(kit_->run({"x509", "-new", "-force_pubkey", kit_->file("pub.pem", pem), "-subj", "/CN=lsc", "-key", caKey,
                         "-outform", "DER"},
                        der));
  TrellIE* cert = nullptr;
  trellBldCert(&cert, u8(der), static_cast<uint16_t>(der.size()), TRELL_CERT_LSC);
  platform_->receive.push_back(frame(TRELL_MSG_STORE_CERT_REQ, kSession, cert));
  trell_msg_notify();
  ASSERT_EQ(TRELL_REASON_SUCCESS, platform_->sentOf(TRELL_MSG_STORE_CERT_RES).back().reason());
  EXPECT_EQ(1, platform_->stores);
  platform_->receive.push_back("");  // the server closes between frames
  trell_msg_notify();
  EXPECT_TRUE(log_.contains("TRELL srvr closed conn"));
  // The close only marks the session for cancelling; it is the following cancel that ends it.
  EXPECT_EQ(1, getClientContext()->userCancel);
  trell_clnt_cancel();
  EXPECT_EQ(0, trell_clnt_session_active());
  EXPECT_EQ(1, callerStatus()) << "certificate installed, not a lost connection";
}

TEST_F(TrellConnTest, TenFailedReadsLoseTheConnectionAndNineDoNot) {
  startActive();
  events_.clear();
  // Nine errors and the frame are consumed by a single notification, so one good read before the
  // tenth failure is enough to go on.
  for (int i = 0; i < 9; ++i) platform_->receiveErrors.push_back(EIO);
  platform_->receive.push_back(rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession, ""));
  trell_msg_notify();
  EXPECT_EQ(std::vector<int>{TRELL_STATUS_INQ}, events_);
  events_.clear();
  for (int i = 0; i < 10; ++i) platform_->receiveErrors.push_back(EIO);
  trell_msg_notify();
  EXPECT_TRUE(log_.contains("TRELL read() errno 5, give up", NUVLogLevel_Error));
  EXPECT_EQ(std::vector<int>{TRELL_S_CONN_LOST}, events_);
}

TEST_F(TrellConnTest, AReadThatWouldBlockIsNoLoss) {
  startActive();
  events_.clear();
  // Fifteen is more than the ten failures that lose a connection, so this shows that EAGAIN is not
  // counted among them.
  for (int i = 0; i < 15; ++i) platform_->receiveErrors.push_back(EAGAIN);
  trell_msg_notify();
  EXPECT_TRUE(events_.empty()) << "nothing there is not a lost connection";
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
}

TEST_F(TrellConnTest, SendsAreRetriedUntilComplete) {
  startActive();
  // The reply has 12 bytes: 3 and 4 go out first, and the third send has room for the remaining 5.
  platform_->sendResults = {3, 4, 100};
  feed(rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession, ""));
  EXPECT_EQ(1u, platform_->sentOf(TRELL_MSG_STATUS).size());
  TrellDebug = 1;
  // Eleven sends of one byte leave the 12-byte reply one byte short when the client gives up.
  platform_->sendResults = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  log_.clear();
  feed(rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession, ""));
  TrellDebug = 0;
  EXPECT_EQ(11u, log_.count("sent 1 byte ("));
  EXPECT_TRUE(log_.contains("** all send retries failed **", NUVLogLevel_Error));
  EXPECT_TRUE(log_.contains("** send failed (tried to send 12 byte)", NUVLogLevel_Error));
}

TEST_F(TrellConnTest, ClosingWithAStaleHandleStillClosesTheSocket) {
  startActive();
  const int socket = trell_get_conn_ctrl()->socket;
  // The handle does not match, but the layer closes the socket it holds itself and reports 0.
  EXPECT_EQ(0, trell_close(socket + 100));
  EXPECT_TRUE(log_.contains("*** TRELL CLOSE unexpected handle", NUVLogLevel_Error));
  EXPECT_EQ(-1, trell_get_conn_ctrl()->socket);
  EXPECT_EQ(TRELL_CONN_CLOSED, trell_get_conn_ctrl()->state);
  EXPECT_EQ(1, platform_->closes);
  trell_close(-1);
  EXPECT_TRUE(log_.contains("TRELL_CLOSE no conn to server", NUVLogLevel_Warning));
}

}  // namespace
}  // namespace sectest
