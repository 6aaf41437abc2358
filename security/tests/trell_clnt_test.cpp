// The enrolment client's state machine on the scripted platform.

#include "security/trell_clnt.h"

#include "security/tests/fakes/TrellClientFixture.h"

namespace sectest {
namespace {

// Drives the enrolment client through its states and checks the frames it sends, its state and the
// status its caller gets. feed() delivers a server frame, collect() lets a pending key generation
// or private-key operation hand in its result, and the notify calls play the connection and the
// timer. A test starts either connected and waiting for the authentication request, or active,
// after which requests must carry this session id. The platform counts connects and store calls,
// which shows what the client did beyond answering. Once a session ends, callerStatus() holds its
// outcome; until then it is 0.
const uint32_t kSession = 0x01020304;

TEST_F(TrellClientTest, StartArgumentsAreCheckedBeforeAnythingIsMade) {
  // Each call breaks one rule: a third argument of 0, a device name of 65 characters, strings of 3
  // and 11 characters, and a null device name.
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_INVALID_PARMS), trell_clnt_start_session(kDevice, "", 0, 0));
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_INVALID_PARMS), trell_clnt_start_session(std::string(65, 'd').c_str(), "", 1, 0));
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_INVALID_PARMS), trell_clnt_start_session(kDevice, "abc", 1, 0));
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_INVALID_PARMS), trell_clnt_start_session(kDevice, "abcdefghijk", 1, 0));
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_INVALID_PARMS), trell_clnt_start_session(nullptr, "", 1, 0));
  EXPECT_EQ(0, trell_clnt_session_active());
  EXPECT_EQ(0, platform_->connects);
  startConnected("abcd");
  // These arguments are acceptable, so the refusal comes from the running session, which keeps its
  // state and its string.
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_BUSY), trell_clnt_start_session(kDevice, "", 1, 0));
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_AUTH), trell_clnt_get_fsm_state()) << "the running session is untouched";
  EXPECT_STREQ("abcd", trell_clnt_get_auth_string());
}

TEST_F(TrellClientTest, AuthenticationAnswersTheServersRequest) {
  startConnected("abcd", TRELL_CLNT_STR_AUTH, TRELL_CLNT_PUBKEY_MISMATCH);
  feed(rawFrame(TRELL_MSG_AUTH_REQ, kSession, item(TRELL_IE_VERSION, "\x01")));
  const auto res = platform_->sentOf(TRELL_MSG_AUTH_RES);
  ASSERT_EQ(1u, res.size());
  EXPECT_EQ(kSession, res[0].sessionId);
  const std::string& items = res[0].items;
  // The whole item sequence is compared, so order matters too. The client states its own version 2
  // although the server sent 1, and both strings carry their terminating zero: "abcd" travels as 5
  // bytes.
  EXPECT_EQ(item(TRELL_IE_VERSION, "\x02") + item(TRELL_IE_DEVICE_ID, std::string(kDevice) + std::string(1, '\0')) +
                item(TRELL_IE_AUTH_STRING, std::string("abcd", 5)) + item(TRELL_IE_REASON, "\x1a"),
            items) << "no certificate to sign with; reason 26 for a public-key mismatch";
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
}

TEST_F(TrellClientTest, WithAnLscTheAuthenticationDataIsSignedBeforeConnecting) {
  const Credential& lsc = kit_->credential("trell-lsc");
  installLsc(lsc);
  // The signature has to exist before the server can ask for it, so the start stops in the signing
  // state and connects only after collect().
  ASSERT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_start(kDevice, "", TRELL_CLNT_LSC_PRECED_AUTH, 0));
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_SIGN_AUTH), trell_clnt_get_fsm_state());
  EXPECT_EQ(0, platform_->connects);
  collect();
  EXPECT_EQ(1, platform_->connects);
  // The connection is marked announced by hand; the notification then tells the client that it may
  // wait for the server's request.
  trell_get_conn_ctrl()->state = TRELL_CONN_ANNOUNCED;
  trell_conn_notify();
  feed(rawFrame(TRELL_MSG_AUTH_REQ, kSession, ""));
  const auto res = platform_->sentOf(TRELL_MSG_AUTH_RES);
  ASSERT_EQ(1u, res.size());
  const uint8_t* items = u8(res[0].items);
  const uint16_t length = static_cast<uint16_t>(res[0].items.size());
  uint8_t* der = nullptr;
  uint16_t n = 0;
  uint8_t type = 0;
  ASSERT_EQ(1, trellGetCert(items, length, &der, &n, &type, 0, 0));
  EXPECT_EQ(lsc.certDer, std::string(reinterpret_cast<char*>(der), n));
  uint8_t* signature = nullptr;
  uint16_t signatureLength = 0;
  ASSERT_EQ(1, trellGetDataBlk(items, length, &signature, &signatureLength, 0));
  // The signature recovers the SHA-1 of the device id (with its zero) and the certificate.
  std::string recovered;
  // The recover operation undoes the RSA signature with the public key and returns the bytes that
  // were signed. They are a bare 20-byte digest, so it can be compared directly.
  ASSERT_TRUE(kit_->run({"pkeyutl", "-verifyrecover", "-pubin", "-inkey", lsc.publicPem, "-in",
                         kit_->file("sig", std::string(reinterpret_cast<char*>(signature), signatureLength))},
                        recovered));
  EXPECT_EQ(kit_->sha1(std::string(kDevice) + std::string(1, '\0') + lsc.certDer), recovered);
}

TEST_F(TrellClientTest, RequestsOfAnotherSessionAreIgnored) {
  startActive();
  // Silence is the expected reaction, so the number of sent frames is taken first and compared
  // after both foreign requests.
  const size_t before = platform_->sent.size();
  feed(rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession + 1, ""));
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession + 1, ""));
  EXPECT_EQ(before, platform_->sent.size());
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
  EXPECT_EQ(0, callerStatus());
}

TEST_F(TrellClientTest, EventsWithoutASession) {
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_cancel_session());
  // This must be checked before the next call, which logs that very message: a cancel without a
  // session fails quietly, other events warn.
  EXPECT_FALSE(log_.contains("No session control block"));
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_trell_connected_notify());
  EXPECT_TRUE(log_.contains("TRELL Clnt:No session control block", NUVLogLevel_Warning));
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_fsm(nullptr));
  EXPECT_TRUE(log_.contains("TRELL Clnt:NULL event", NUVLogLevel_Error));
  TrellEvent bad = {};
  bad.event = 19;
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_fsm(&bad));
  EXPECT_TRUE(log_.contains("TRELL Clnt:Invalid event ID 19"));
  // Without a session there is no state to report, and the MAX value stands for that.
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_MAX), trell_clnt_get_fsm_state());
  EXPECT_EQ(10u, trell_clnt_session_timeout_notify());
}

// The delay put into the server's frame, and the one the client is expected to keep.
struct DelayCase {
  uint16_t asked;
  int recorded;
};

TEST_F(TrellClientTest, RetryLaterRecordsItsDelayAndEndsBusy) {
  // Delays from 5 to 60 are kept as sent. Anything outside is replaced by 10, not clamped to the
  // nearer end: 61 becomes 10, not 60.
  for (const DelayCase c : {DelayCase{4, 10}, DelayCase{61, 10}, DelayCase{5, 5}, DelayCase{60, 60}}) {
    SCOPED_TRACE(c.asked);
    // The frame ends the session, so each round sets up its own handle and callback.
    handle_ = trellInitSession(kDevice, &platform_->context);
    // The lambda captures nothing, so that it can serve as a plain function pointer, and therefore
    // reaches the event list through a pointer and not through the fixture's member.
    getClientContext()->callback = [](_TrellSession*, int, int event) { events->push_back(event); };
    startConnected();
    // The delay travels as two bytes, high byte first: 61 is sent as 00 3D.
    std::string delay = {static_cast<char>(c.asked >> 8), static_cast<char>(c.asked & 0xFF)};
    // The session id is 0 because no authentication request has given the client one yet; the
    // frame is accepted all the same.
    feed(rawFrame(TRELL_MSG_RETRY_LATER, 0, item(TRELL_IE_DELAY, delay)));
    EXPECT_EQ(0, trell_clnt_session_active());
    EXPECT_EQ(c.recorded, trellGetRetryDelay());
    EXPECT_EQ(-5, callerStatus());
  }
}

TEST_F(TrellClientTest, KeyGenerationAnswersWithTheSamePublicKeyForTheSameSize) {
  startActive();
  // The request names no size, and the client then generates 1024 bits, as the printed key shows
  // below.
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession, ""));
  EXPECT_EQ(1u, platform_->sentOf(TRELL_MSG_REQ_IN_PROGRESS).size());
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_KEY), trell_clnt_get_fsm_state());
  // An enquiry in the middle of the generation is answered without disturbing it; the key response
  // still follows after collect().
  feed(rawFrame(TRELL_MSG_STATUS_ENQUIRY, kSession, ""));
  EXPECT_EQ(TRELL_REASON_KEYGEN_BUSY, platform_->sentOf(TRELL_MSG_STATUS).back().reason());
  EXPECT_EQ("Generating Keys", platform_->sentOf(TRELL_MSG_STATUS).back().reasonInfo());
  collect();
  auto keys = platform_->sentOf(TRELL_MSG_KEY_GEN_RES);
  ASSERT_EQ(1u, keys.size());
  uint8_t* key = nullptr;
  uint16_t n = 0;
  // TRELL_GET_COPY hands over a copy, which is why the key is freed below.
  ASSERT_EQ(1, trellGetPubKey(u8(keys[0].items), static_cast<uint16_t>(keys[0].items.size()), &key, &n, TRELL_GET_COPY));
  std::string out;
  ASSERT_TRUE(kit_->run({"pkey", "-pubin", "-inform", "DER", "-in", kit_->file("pub", std::string(reinterpret_cast<char*>(key), n)),
                         "-noout", "-text"},
                        out));
  EXPECT_NE(std::string::npos, out.find("1024 bit")) << out;
  zprFree(key);
  // 0x0400 is 1024, the size of the key already held, so no collect() is needed before the second
  // response. The explicit length 2 keeps the zero byte in the string.
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession, item(TRELL_IE_KEY_SIZE, std::string("\x04\x00", 2))));
  keys = platform_->sentOf(TRELL_MSG_KEY_GEN_RES);
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ(keys[0].items, keys[1].items) << "answered at once with the held key";
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
}

TEST_F(TrellClientTest, StoringACertificateNeedsTheKeyPairAndAnLsc) {
  startActive();
  const Credential& other = kit_->credential("trell-other");
  TrellIE* cert = nullptr;
  trellBldCert(&cert, u8(other.certDer), static_cast<uint16_t>(other.certDer.size()), TRELL_CERT_LSC);
  // No key pair has been generated in this session, so there is nothing the certificate could
  // belong to.
  feed(frame(TRELL_MSG_STORE_CERT_REQ, kSession, cert));
  auto res = platform_->sentOf(TRELL_MSG_STORE_CERT_RES);
  ASSERT_EQ(1u, res.size());
  EXPECT_EQ(TRELL_REASON_FAILURE, res[0].reason());
  EXPECT_EQ("No private key for the operation", res[0].reasonInfo());

  // 0x0200 asks for 512 bits, the smallest size the generator takes.
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession, item(TRELL_IE_KEY_SIZE, std::string("\x02\x00", 2))));
  collect();
  cert = nullptr;
  // This certificate does not match the key pair either, but the answer names the type: the type
  // is checked before the key.
  trellBldCert(&cert, u8(other.certDer), static_cast<uint16_t>(other.certDer.size()), TRELL_CERT_MIC);
  feed(frame(TRELL_MSG_STORE_CERT_REQ, kSession, cert));
  res = platform_->sentOf(TRELL_MSG_STORE_CERT_RES);
  EXPECT_EQ(TRELL_REASON_CERT_TYPE, res.back().reason());
  cert = nullptr;
  // With the right type the check gets as far as the modulus, which belongs to another key.
  trellBldCert(&cert, u8(other.certDer), static_cast<uint16_t>(other.certDer.size()), TRELL_CERT_LSC);
  feed(frame(TRELL_MSG_STORE_CERT_REQ, kSession, cert));
  res = platform_->sentOf(TRELL_MSG_STORE_CERT_RES);
  EXPECT_EQ(TRELL_REASON_FAILURE, res.back().reason());
  EXPECT_EQ("Certificate check failed", res.back().reasonInfo());
  EXPECT_TRUE(log_.contains("mismatch in 'N' of pub keys"));
  feed(rawFrame(TRELL_MSG_STORE_CERT_REQ, kSession, ""));
  EXPECT_EQ("Missing info. for the operation", platform_->sentOf(TRELL_MSG_STORE_CERT_RES).back().reasonInfo());
  // None of the four refused requests reached the platform's store.
  EXPECT_EQ(0, platform_->stores);
}

TEST_F(TrellClientTest, FetchingWithoutCertificatesAnswers17AndEndsUnexpectedly) {
  startActive();
  feed(rawFrame(TRELL_MSG_FETCH_CERT_REQ, kSession, ""));
  const auto res = platform_->sentOf(TRELL_MSG_FETCH_CERT_RES);
  ASSERT_EQ(1u, res.size());
  EXPECT_EQ(TRELL_REASON_NO_CERT, res[0].reason());
  // The caller gets the status of a cancel, -2, while the log records how the session itself went.
  trell_clnt_cancel_session();
  EXPECT_EQ(-2, callerStatus()) << "no certificate fetched: the end is unexpected, the cancel stays";
  EXPECT_TRUE(log_.contains("** END_UNEXPECTED **"));
}

TEST_F(TrellClientTest, FetchingCertificatesIsNoActionAndDeletingIsAnUpdate) {
  installLsc(kit_->credential("trell-lsc"));
  startActive();
  feed(rawFrame(TRELL_MSG_FETCH_CERT_REQ, kSession, ""));
  const auto res = platform_->sentOf(TRELL_MSG_FETCH_CERT_RES);
  ASSERT_EQ(1u, res.size());
  EXPECT_EQ(TRELL_REASON_SUCCESS, res[0].reason());
  // With only the LSC installed, one certificate is returned.
  EXPECT_EQ(1, trellGetNumCert(u8(res[0].items), static_cast<uint16_t>(res[0].items.size())));
  feed(rawFrame(TRELL_MSG_DEL_CERT_REQ, kSession, ""));
  EXPECT_EQ(TRELL_REASON_SUCCESS, platform_->sentOf(TRELL_MSG_DEL_CERT_RES).back().reason());
  // The stored text alone could be empty without any call, so the count is what proves that the
  // store was used.
  EXPECT_EQ(1, platform_->stores) << "deletion goes to the store as an empty pair";
  EXPECT_EQ("", platform_->storedCertificate);
  // Reason 1 is the server's normal end. The status is 1, an update, because of the deletion; the
  // fetch before it does not count as a change.
  feed(rawFrame(TRELL_MSG_END_SESSION, kSession, item(TRELL_IE_REASON, "\x01")));
  EXPECT_EQ(1, callerStatus());
  EXPECT_TRUE(log_.contains("LSC change: ** DELETED EXISTING **"));
}

TEST_F(TrellClientTest, AServerEndingWithAFailureReasonFails) {
  startActive();
  // Any change would be reported for reason 1; here reason 2 makes the session fail with -1.
  feed(rawFrame(TRELL_MSG_END_SESSION, kSession, item(TRELL_IE_REASON, "\x02")));
  EXPECT_TRUE(log_.contains("TRELL Clnt:end session reason 0x2", NUVLogLevel_Warning));
  EXPECT_EQ(-1, callerStatus());
}

TEST_F(TrellClientTest, PrivateKeyOperationsUseTheGeneratedKey) {
  startActive();
  // The operation is refused before its data matters, since the session has no key yet.
  feed(rawFrame(TRELL_MSG_DECRYPT_REQ, kSession, item(TRELL_IE_DATA_BLK, "block")));
  EXPECT_EQ("No private key for the operation", platform_->sentOf(TRELL_MSG_DECRYPT_RES).back().reasonInfo());
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession, item(TRELL_IE_KEY_SIZE, std::string("\x02\x00", 2))));
  collect();
  // Now there is a key but no data block, so the reason changes to missing information, again
  // without leaving the active state for an operation.
  feed(rawFrame(TRELL_MSG_ENCRYPT_REQ, kSession, ""));
  EXPECT_EQ(TRELL_REASON_MISSING_INFO, platform_->sentOf(TRELL_MSG_ENCRYPT_RES).back().reason());
  feed(rawFrame(TRELL_MSG_ENCRYPT_REQ, kSession, item(TRELL_IE_DATA_BLK, "sign me")));
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_CRYPTO_OP), trell_clnt_get_fsm_state());
  collect();
  const auto enc = platform_->sentOf(TRELL_MSG_ENCRYPT_RES).back();
  uint8_t* block = nullptr;
  uint16_t n = 0;
  ASSERT_EQ(1, trellGetDataBlk(u8(enc.items), static_cast<uint16_t>(enc.items.size()), &block, &n, 0));
  // An RSA result is as long as the modulus: 512 / 8 = 64 bytes, however short the input was.
  EXPECT_EQ(64, n) << "a 512-bit private-key encryption";
  // The block has the length of the modulus and its leading 0x33 keeps its value below it, so it
  // is the padding that cannot be right.
  feed(rawFrame(TRELL_MSG_DECRYPT_REQ, kSession, item(TRELL_IE_DATA_BLK, std::string(64, '\x33'))));
  collect();
  EXPECT_EQ(TRELL_REASON_FAILURE, platform_->sentOf(TRELL_MSG_DECRYPT_RES).back().reason())
      << "not a PKCS #1 ciphertext";
  // A failed operation is reported to the server but does not end the session.
  EXPECT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
}

TEST_F(TrellClientTest, TheFourthConnectionLossEndsTheSession) {
  startConnected();
  // Each round is loss, retry timer, new connect, announcement. The first three losses are made
  // good this way, and the fourth ends the session with -10.
  for (int loss = 1; loss <= 3; ++loss) {
    SCOPED_TRACE(loss);
    trell_clnt_trell_conn_lost_notify();
    ASSERT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_RETRY_TRELL), trell_clnt_get_fsm_state());
    trell_clnt_timeout_notify();
    ASSERT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_CONNECTING), trell_clnt_get_fsm_state());
    trell_get_conn_ctrl()->state = TRELL_CONN_ANNOUNCED;
    trell_conn_notify();
  }
  trell_clnt_trell_conn_lost_notify();
  EXPECT_EQ(0, trell_clnt_session_active());
  EXPECT_EQ(-10, callerStatus());
  // One connect from the start and one after each of the three losses.
  EXPECT_EQ(4, platform_->connects);
}

TEST_F(TrellClientTest, ASilentServerTimesOutAfterThreeRetries) {
  startConnected();
  for (int round = 0; round < 3; ++round) {
    // The same timer call means two things: here the server has not answered, and in the retry
    // state below it is time to connect again.
    trell_clnt_timeout_notify();
    ASSERT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_RETRY_TRELL), trell_clnt_get_fsm_state());
    trell_clnt_timeout_notify();
    trell_get_conn_ctrl()->state = TRELL_CONN_ANNOUNCED;
    trell_conn_notify();
  }
  trell_clnt_timeout_notify();
  EXPECT_EQ(0, trell_clnt_session_active());
  EXPECT_EQ(-11, callerStatus());
  // Three rounds and the final timeout each send one, so the server is told even when the client
  // is going to retry.
  EXPECT_EQ(4u, platform_->sentOf(TRELL_MSG_END_SESSION).size()) << "END_SESSION with reason 15 each time";
  EXPECT_EQ(TRELL_REASON_TIMEOUT, platform_->sentOf(TRELL_MSG_END_SESSION).back().reason());
}

TEST_F(TrellClientTest, ACancelWhileActiveTellsTheServer) {
  startActive();
  trell_clnt_cancel_session();
  // The end frame goes out before the session is gone, with a reason of its own, so that the
  // server can tell a cancel from a timeout.
  EXPECT_EQ(TRELL_REASON_CLIENT_CANCEL, platform_->sentOf(TRELL_MSG_END_SESSION).back().reason());
  EXPECT_EQ(-2, callerStatus());
}

TEST_F(TrellClientTest, AFailedConnectEndsTheSession) {
  // This has to be set before the start, because without an LSC the connect happens inside that
  // call.
  platform_->connectResult = -1;
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_CONNECT_FAILED), trell_clnt_start(kDevice, "", TRELL_CLNT_NULL_STR_AUTH, 0));
  EXPECT_EQ(0, trell_clnt_session_active());
  EXPECT_EQ(-7, callerStatus());
}

TEST_F(TrellClientTest, AnAbortDiscardsTheKeys) {
  startActive();
  feed(rawFrame(TRELL_MSG_KEY_GEN_REQ, kSession, item(TRELL_IE_KEY_SIZE, std::string("\x02\x00", 2))));
  collect();
  feed(rawFrame(TRELL_MSG_ABORT_REQ, kSession, ""));
  EXPECT_EQ(1u, platform_->sentOf(TRELL_MSG_ABORT_RES).size());
  // The key pair had been generated successfully, so this answer shows that the abort dropped it.
  feed(rawFrame(TRELL_MSG_ENCRYPT_REQ, kSession, item(TRELL_IE_DATA_BLK, "x")));
  EXPECT_EQ("No private key for the operation", platform_->sentOf(TRELL_MSG_ENCRYPT_RES).back().reasonInfo());
}

}  // namespace
}  // namespace sectest
