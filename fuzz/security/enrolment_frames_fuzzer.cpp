// Enrolment frames arrive from the Trell server over the enrolment connection.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/security/FuzzSecurity.h"
#include "security/sec_cert_store.h"
#include "security/sec_rsa.h"
#include "security/trell_clnt.h"
#include "security/trell_conn.h"
#include "security/trell_crypto.h"
#include "security/trell_msg.h"
#include "security/trell_session.h"

// The enrolment code pauses with zprSleep so that a real server and the session loop can keep
// up: 100 ms before it closes the connection, 35 ms after a cancel, 20-50 ms between read and
// send retries. Here the connection is a stub on this one thread and no session loop runs, so
// nothing waits on those pauses; they only held every input for over 100 ms (about 9 inputs a
// second). This target alone is linked with --wrap on zprSleep (fuzz/security/CMakeLists.txt),
// so in it the pauses return at once; the library itself keeps its timing.
extern "C" void __wrap__Z8zprSleepj(uint32_t) {}

namespace {

TrellHelperContext gContext;

void prepare() {
  std::memset(&gContext, 0, sizeof(gContext));
  gContext.connectServer = [](TrellServerEntry*, int) { return 7; };
  gContext.encryptData = secEncryptData;
  gContext.decryptData = secDecryptData;
  gContext.sendData = [](int, const uint8_t*, int length) { return length; };
  gContext.receiveData = [](int, uint8_t*, int) {
    errno = EAGAIN;
    return -1;
  };
  gContext.closeConnection = [](int) { return 0; };
  gContext.getCertificate = secGetCertificate;
  gContext.lscStore = [](const uint8_t*, int, const uint8_t*, int, void*) { return 0; };
  gContext.secureDir[0] = '.';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startSecurityLibraryForFuzzing();
  prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  // Getters on the bytes as an item area.
  const uint16_t length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
  uint8_t byte = 0;
  uint16_t word = 0;
  uint8_t* value = nullptr;
  uint16_t valueLength = 0;
  trellGetReason(data, length, &byte);
  trellGetKeySize(data, length, &word);
  trellGetDataBlk(data, length, &value, &valueLength, 0);
  trellGetNumCert(data, length);
  for (int i = 0; i < 3; ++i) trellGetCert(data, length, &value, &valueLength, &byte, i, 0);
  uint8_t *a = nullptr, *b = nullptr;
  trellGetCertID(data, length, &a, &b, 0);

  // The bytes as what the server sends a connected client. Key generation is kept busy so that
  // a key request answers at once instead of generating.
  if (trellInitSession("QNT00AB12CD34EF", &gContext) == nullptr) return 0;
  trell_key_ctrl.state = TRELL_KEYGEN_DONE;
  if (trell_clnt_start("QNT00AB12CD34EF", "", TRELL_CLNT_NULL_STR_AUTH, 0) == TRELL_STAT_SUCCESS) {
    trell_get_conn_ctrl()->state = TRELL_CONN_ANNOUNCED;
    trell_conn_notify();
    trell_clnt_rx_msg(data, length);
    if (trell_clnt_session_active()) trell_clnt_cancel_session();
  }
  trellCancelSession(getTrellSessionObj());
  trell_close(trell_get_conn_ctrl()->socket);
  trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
  trell_crypto_op.state = TRELL_CRYPTO_IDLE;
  return 0;
}
