#pragma once
// Base of the enrolment client's tests: a prepared session on the scripted platform, the
// client's events as the status callback saw them, and a connected, announced client when asked.

#include <vector>

#include "security/tests/SecTestFixture.h"
#include "security/tests/fakes/FakeTrellPlatform.h"
#include "security/trell_clnt.h"
#include "security/trell_conn.h"
#include "security/trell_crypto.h"
#include "security/trell_session.h"

namespace sectest {

class TrellClientTest : public SecLibraryTest {
 protected:
  static inline std::vector<int>* events = nullptr;

  void SetUp() override {
    SecLibraryTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    trellSetKeyGenSurrogateDelay(1);
    trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
    trell_crypto_op.state = TRELL_CRYPTO_IDLE;
    platform_.reset(new FakeTrellPlatform);
    handle_ = trellInitSession(kDevice, &platform_->context);
    ASSERT_NE(nullptr, handle_);
    events = &events_;
    getClientContext()->callback = [](_TrellSession*, int, int event) { events->push_back(event); };
  }
  void TearDown() override {
    if (trell_clnt_session_active()) trell_clnt_cancel_session();
    if (handle_) trellCancelSession(handle_);
    trell_close(trell_get_conn_ctrl()->socket);
    events = nullptr;
    platform_.reset();
    trellSetKeyGenSurrogateDelay(200);
    SecLibraryTest::TearDown();
  }

  /// Starts a session and brings it to WAIT_AUTH over the scripted connection.
  void startConnected(const char* authString = "", int authMode = TRELL_CLNT_NULL_STR_AUTH,
                      int initReason = TRELL_CLNT_MANUAL_SESSION) {
    ASSERT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_start(kDevice, authString, authMode, initReason));
    ASSERT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_CONNECTING), trell_clnt_get_fsm_state());
    trell_get_conn_ctrl()->state = TRELL_CONN_ANNOUNCED;
    trell_conn_notify();
    ASSERT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_WAIT_AUTH), trell_clnt_get_fsm_state());
  }
  /// startConnected, then AUTH_REQ with `sessionId`.
  void startActive(uint32_t sessionId = 0x01020304) {
    startConnected();
    feed(rawFrame(TRELL_MSG_AUTH_REQ, sessionId, ""));
    ASSERT_EQ(static_cast<unsigned>(TRELL_CLNT_ST_ACTIVE), trell_clnt_get_fsm_state());
  }
  void feed(const std::string& bytes) { trell_clnt_rx_msg(u8(bytes), static_cast<uint16_t>(bytes.size())); }
  /// Hands a finished key generation or private-key operation to the client, as the loop does.
  void collect() {
    if (trell_key_ctrl.state == TRELL_KEYGEN_DONE) {
      TrellKeyPair done = trell_key_ctrl.result;
      std::memset(&trell_key_ctrl.result, 0, sizeof(trell_key_ctrl.result));
      trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
      trell_key_done(&done);
    }
    if (trell_crypto_op.state == TRELL_CRYPTO_DONE) {
      TrellCryptoResult done = trell_crypto_op.result;
      std::memset(&trell_crypto_op.result, 0, sizeof(trell_crypto_op.result));
      trell_crypto_op.state = TRELL_CRYPTO_IDLE;
      trell_crypto_done(&done);
    }
  }
  int callerStatus() { return getClientContext() ? getClientContext()->status : 99; }

  static constexpr const char* kDevice = "QNT00AB12CD34EF";
  std::unique_ptr<FakeTrellPlatform> platform_;
  _TrellSession* handle_ = nullptr;
  std::vector<int> events_;
};

}  // namespace sectest
