#pragma once
// Base of the security library's tests: the openssl test kit (skipping when openssl cannot
// run), a log capture of the library's loggers, and a library reset to an empty trust table,
// an empty certificate store and a secure directory of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "security/sec_cert_store.h"
#include "security/sec_glue.h"
#include "security/sec_init.h"
#include "security/sec_trust_install.h"
#include "security/sec_trust_list.h"
#include "security/sec_trust_session.h"
#include "security/tests/kit/SecTestKit.h"

namespace sectest {

class SecLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    kit_ = Kit::get(error);
    if (kit_ == nullptr) GTEST_SKIP() << "openssl cannot make test material: " << error;
    setenv("SPROCALL_LSC_KEY_SECRET_FILE", (secure_.path() + "/lsc-key.secret").c_str(), 1);
    ASSERT_EQ(0, initMasterTrustTable());
    secReleaseLSC();
    removeMicFromResources();
    secSetQUILServiceContext(nullptr);
  }
  void TearDown() override {
    if (kit_ == nullptr) return;
    initMasterTrustTable();
    secReleaseLSC();
    secSetQUILServiceContext(nullptr);
  }

  /// Loads `credential` as the device's LSC.
  void installLsc(const Credential& credential) {
    ASSERT_EQ(0, secInitializeCertificateStorage(reinterpret_cast<const uint8_t*>(credential.certDer.data()),
                                                 credential.certDer.size(),
                                                 reinterpret_cast<const uint8_t*>(credential.keyDer.data()),
                                                 credential.keyDer.size(), nullptr));
  }

  Kit* kit_ = nullptr;
  peers::TempDir secure_;
  LogCapture log_{{"nuv.ecc.tallow", "nuv.ecc"}};
};

inline const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace sectest
