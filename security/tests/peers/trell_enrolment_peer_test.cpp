// Whole enrolment sessions over TLS against the test enrolment server.

#include <chrono>
#include <thread>

#include "security/sec_conn.h"
#include "security/sec_lsc_crypt.h"
#include "security/tests/SecTestFixture.h"
#include "security/tests/kit/EnrolmentServer.h"
#include "security/trell_crypto.h"
#include "security/trell_msg.h"
#include "security/trell_session.h"

namespace sectest {
namespace {

const char kDevice[] = "QNT00AB12CD34EF";
const uint32_t kSession = 0x5A5A0001;
typedef EnrolmentServer E;

class EnrolmentPeerTest : public SecLibraryTest {
 protected:
  // The helper callbacks are captureless lambdas used as plain function pointers, so they reach
  // the running fixture through this pointer. It is valid only between SetUp and TearDown.
  static inline EnrolmentPeerTest* self = nullptr;

  void SetUp() override {
    SecLibraryTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the set-up
    // would carry on for a skipped test.
    if (IsSkipped()) return;
    self = this;
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    ASSERT_EQ(0, secConnInit());
    // These three settings belong to the library and outlive the fixture, which is why TearDown
    // sets them again.
    secSSLSetHandshakeWait(200, 20);
    trellSetKeyGenSurrogateDelay(1);
    trellSetTimeouts(10000, 100);
    trell_ = &kit_->credential("trell-server");
    const std::string body = encodeRecord(recordFor(*trell_, SEC_ROLE_TRELL));
    // The member keeps the encoded bytes alive after SetUp returns, while the table parsed from
    // them is in use.
    body_ = body;
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body_), body_.size()));
    zprReleaseMutex(trustListMutex);
    // Starting from a copy of the default context keeps its other callbacks and leaves the
    // library's own context unchanged.
    helper_ = *secGetDefaultTrellContext();
    helper_.lscUpdated = nullptr;
    // The lengths are passed on explicitly because DER contains zero bytes, which would cut a C
    // string short.
    helper_.lscStore = [](const uint8_t* c, int cl, const uint8_t* k, int kl, void*) {
      self->storedCertificate_ = std::string(reinterpret_cast<const char*>(c), static_cast<size_t>(cl));
      self->storedKey_ = std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(kl));
      ++self->stores_;
      return 0;
    };
    helper_.lscLoad = [](void*, const char*) {
      ++self->loads_;
      return 0;
    };
  }
  void TearDown() override {
    server_.stop();
    secSSLSetHandshakeWait(20, 500);
    trellSetKeyGenSurrogateDelay(200);
    trellSetTimeouts(0, 0);
    self = nullptr;
    SecLibraryTest::TearDown();
  }

  void serve(E::Script script) {
    std::string error;
    ASSERT_TRUE(server_.start(*trell_, std::move(script), error)) << error;
  }

  // handle_ is assigned before the session starts, so another thread can cancel through it while
  // this call is still running.
  int enrol(const char* authString = "", int mode = 1) {
    handle_ = trellInitSession(kDevice, &helper_);
    EXPECT_NE(nullptr, handle_);
    return trellStartSession(handle_, "127.0.0.1", server_.port(), authString, mode, 0,
                             [](_TrellSession*, int, int event) { self->events_.push_back(event); });
  }

  // Issues a certificate for the public key of a KEY_GEN_RES, as an enrolment server would.
  std::string issue(const std::string& publicDer) {
    return kit_->issue(publicDer, std::string("/O=Sprocall Test/CN=") + kDevice);
  }

  const Credential* trell_ = nullptr;
  std::string body_;
  TrellHelperContext helper_;
  E server_;
  _TrellSession* handle_ = nullptr;
  std::vector<int> events_;
  std::string storedCertificate_, storedKey_;
  int stores_ = 0, loads_ = 0;
};

// The script walks the exchange in order: authentication, key generation, certificate storage, end
// of session. Any reply that fails to arrive ends the script early, leaving the later captures
// empty and the checks below failing.
TEST_F(EnrolmentPeerTest, AFullSessionStoresAnLsc) {
  std::string authResponse, keyGenResponse, storeResponse;
  serve([&](E::Connection& c, int) {
    E::Frame f;
    c.send(E::frame(TRELL_MSG_AUTH_REQ, kSession, E::item(TRELL_IE_VERSION, "\x01")));
    if (!c.receiveType(TRELL_MSG_AUTH_RES, f)) return;
    authResponse = f.items;
    // The explicit length 2 keeps the zero byte, which a plain literal would lose. The bytes are
    // big-endian: 0x0800 is 2048.
    c.send(E::frame(TRELL_MSG_KEY_GEN_REQ, kSession, E::item(TRELL_IE_KEY_SIZE, std::string("\x08\x00", 2))));
    if (!c.receiveType(TRELL_MSG_KEY_GEN_RES, f)) return;
    keyGenResponse = f.value(TRELL_IE_PUB_KEY);
    const std::string certificate = issue(keyGenResponse);
    // The two length bytes are big-endian and count the certificate plus the two bytes in front of
    // it. A certificate of 800 bytes gives 802, or 0x0322, so the entry starts 01 03 22 00 01.
    const std::string entry = std::string(1, '\x01') + static_cast<char>((certificate.size() + 2) >> 8) +
                              static_cast<char>((certificate.size() + 2) & 0xFF) + std::string(1, '\0') + "\x01" + certificate;
    c.send(E::frame(TRELL_MSG_STORE_CERT_REQ, kSession, E::item(TRELL_IE_CERT, entry)));
    if (!c.receiveType(TRELL_MSG_STORE_CERT_RES, f)) return;
    storeResponse = f.value(TRELL_IE_REASON);
    c.send(E::frame(TRELL_MSG_END_SESSION, kSession, E::item(TRELL_IE_REASON, "\x01")));
    // Returning from the script drops the connection, so it waits for the client to close first.
    c.waitForClose(2000);
  });
  EXPECT_EQ(1, enrol());
  // storeResponse is written before END_SESSION is sent, so it is already set when a completed
  // session returns.
  EXPECT_EQ(std::string(1, '\x01'), storeResponse);
  EXPECT_NE(std::string::npos, authResponse.find(kDevice));
  ASSERT_EQ(1, stores_);
  EXPECT_EQ(1, loads_) << "the new LSC is announced through the load callback";
  // The stored key is encrypted; opened with the per-user secret it is the key of the certificate.
  std::string clear, check, certModulus, keyModulus;
  ASSERT_TRUE(kit_->run({"pkcs8", "-inform", "DER", "-in", kit_->file("stored.der", storedKey_), "-passin",
                         "file:" + secLscKeySecretPath(), "-traditional"},
                        clear));
  const std::string keyPem = kit_->file("stored.pem", clear);
  ASSERT_TRUE(kit_->run({"rsa", "-in", keyPem, "-check", "-noout"}, check));
  EXPECT_NE(std::string::npos, check.find("RSA key ok"));
  ASSERT_TRUE(kit_->run({"rsa", "-in", keyPem, "-noout", "-modulus"}, keyModulus));
  ASSERT_TRUE(kit_->run({"x509", "-inform", "DER", "-in", kit_->file("stored.crt", storedCertificate_), "-noout", "-modulus"},
                        certModulus));
  // An RSA key and a certificate with the same modulus belong together. The next check rules out
  // two empty outputs comparing equal.
  EXPECT_EQ(certModulus, keyModulus);
  EXPECT_NE(std::string::npos, keyModulus.find("Modulus="));
  EXPECT_EQ(TRELL_S_END_SESSION_CMD, events_.back());
}

TEST_F(EnrolmentPeerTest, ACancelFromAnotherThreadEndsTheSession) {
  std::string endReason;
  serve([&](E::Connection& c, int) {
    E::Frame f;
    c.send(E::frame(TRELL_MSG_AUTH_REQ, kSession, ""));
    if (c.receiveType(TRELL_MSG_END_SESSION, f)) endReason = f.value(TRELL_IE_REASON);
  });
  std::thread canceller([this] {
    // Polls for at most 200 times 20 ms, about 4 seconds, so that the cancel meets a running
    // session and not one still being set up. By the active state enrol() has also filled handle_.
    for (int i = 0; i < 200 && trell_clnt_get_fsm_state() != TRELL_CLNT_ST_ACTIVE; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    trellCancelSession(handle_);
  });
  EXPECT_EQ(-2, enrol());
  // The thread must be joined before its object goes out of scope, or the process terminates.
  canceller.join();
  EXPECT_EQ(std::string(1, '\x0e'), endReason) << "the client tells the server it cancels";
}

TEST_F(EnrolmentPeerTest, RetryLaterEndsBusyWithTheServersDelay) {
  serve([&](E::Connection& c, int) {
    // The delay is a big-endian pair: 00 1E is 30, the value read back below. A single connection
    // shows that a busy answer is not retried by the client itself.
    c.send(E::frame(TRELL_MSG_RETRY_LATER, 0, E::item(TRELL_IE_DELAY, std::string("\x00\x1e", 2))));
    c.waitForClose(2000);
  });
  EXPECT_EQ(-5, enrol());
  EXPECT_EQ(30, trellGetRetryDelay());
  EXPECT_EQ(1, server_.connections());
}

TEST_F(EnrolmentPeerTest, TheFourthLostConnectionEndsTheSession) {
  serve([&](E::Connection& c, int) {
    // A frame cut short: the connection is lost in the middle of a message.
    c.send(E::frame(TRELL_MSG_AUTH_REQ, kSession, E::item(TRELL_IE_VERSION, "\x01")).substr(0, 10));
  });
  EXPECT_EQ(-10, enrol());
  // The first connection and three retries are all cut after ten bytes; the client then gives up
  // with -10.
  EXPECT_EQ(4, server_.connections());
}

TEST_F(EnrolmentPeerTest, ASilentServerTimesOut) {
  // Overrides the 10000 from SetUp so that four timeouts in a row do not hold up the run.
  trellSetTimeouts(300, 100);
  std::vector<std::string> reasons;
  serve([&](E::Connection& c, int) {
    E::Frame f;
    if (c.receiveType(TRELL_MSG_END_SESSION, f, 3000)) reasons.push_back(f.value(TRELL_IE_REASON));
  });
  EXPECT_EQ(-11, enrol());
  EXPECT_EQ(4, server_.connections());
  EXPECT_EQ(std::vector<std::string>(4, std::string(1, '\x0f')), reasons) << "END_SESSION with reason 15 each time";
}

TEST_F(EnrolmentPeerTest, AnUntrustedServerIsNotEnrolledWith) {
  // Resets the table that SetUp filled, so the server's certificate is no longer listed.
  initMasterTrustTable();
  // The server still has to listen: the result must come from refusing its certificate, not from a
  // failed connect.
  serve([&](E::Connection&, int) {});
  EXPECT_EQ(-7, enrol());
  EXPECT_EQ(0, stores_);
}

}  // namespace
}  // namespace sectest
