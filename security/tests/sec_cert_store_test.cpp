// The certificate store: the LSC from memory and from files, the MIC from raw data, getters.

#include "security/sec_cert_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include "security/sec_lsc_crypt.h"
#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// These tests put certificate and key pairs into the store by its different routes and read them
// back through the getters. The routes are a direct call, files found at start-up, an update from
// two paths, and raw tagged data for the MIC. SetUp starts the library on a temporary directory,
// whose lsc0 folder holds the stored pair. The failure cases mostly check that the previous pair
// survives, both on disk and in memory.
class CertStoreTest : public SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    lsc_ = &kit_->credential("store-lsc");
    other_ = &kit_->credential("store-other");
  }

  std::string lscCertificate() {
    // A null data pointer asks the library to allocate the result, which the caller releases with
    // zprFree. An empty slot comes back as an empty string.
    SecBuffer buffer = {nullptr, 0};
    if (secGetCertificate(SEC_CERT_LSC, &buffer) != 0) return "";
    std::string out = bytesOf(buffer.data, buffer.length);
    zprFree(buffer.data);
    return out;
  }

  // Gives the form in which a key lies in phoneKey.pvt. The buffer from secLscEncryptKey is
  // released with free, unlike the getters' buffers.
  std::string encrypted(const Credential& c) {
    int length = 0;
    uint8_t* key = secLscEncryptKey(u8(c.keyDer), static_cast<int>(c.keyDer.size()), &length);
    EXPECT_NE(nullptr, key);
    std::string out = bytesOf(key, static_cast<size_t>(length));
    std::free(key);
    return out;
  }

  const Credential* lsc_ = nullptr;
  const Credential* other_ = nullptr;
};

TEST_F(CertStoreTest, AnEmptyCertificateOrKeyEmptiesTheSlot) {
  installLsc(*lsc_);
  EXPECT_EQ(lsc_->certDer, lscCertificate());
  // A certificate without a key counts as a request to empty the slot, so the call succeeds and
  // the pair installed above is gone.
  EXPECT_EQ(0, secInitializeCertificateStorage(u8(lsc_->certDer), lsc_->certDer.size(), nullptr, 0, nullptr));
  EXPECT_EQ("", lscCertificate());
  // The preset length shows that a failing getter writes 0 and does not leave the old value.
  SecBuffer buffer = {nullptr, 123};
  EXPECT_EQ(-1, secGetCertificate(SEC_CERT_LSC, &buffer));
  EXPECT_EQ(0u, buffer.length);
}

TEST_F(CertStoreTest, ACertificateWithAnotherCertificatesKeyIsRefused) {
  installLsc(*lsc_);
  // The pair is compared before the slot is replaced, so a mismatch costs nothing that was
  // installed.
  EXPECT_EQ(-1, secInitializeCertificateStorage(u8(other_->certDer), other_->certDer.size(), u8(lsc_->keyDer),
                                                lsc_->keyDer.size(), nullptr));
  EXPECT_TRUE(log_.contains("** [Process LSC] cert and pkey don't match**", NUVLogLevel_Error));
  EXPECT_EQ(lsc_->certDer, lscCertificate()) << "the previous LSC stays";
}

TEST_F(CertStoreTest, KeysAndCertificatesComeOutAsStored) {
  installLsc(*lsc_);
  SecBuffer key = {nullptr, 0};
  ASSERT_EQ(0, secGetKey(SEC_KEY_LSC_PUBLIC, &key));
  EXPECT_EQ(lsc_->publicDer, bytesOf(key.data, key.length));
  zprFree(key.data);
  // The pointer has to be cleared after the free: a non-null one would be taken as a buffer
  // supplied by the caller.
  key = {nullptr, 0};
  ASSERT_EQ(0, secGetKey(SEC_KEY_LSC_PRIVATE, &key));
  EXPECT_EQ(lsc_->keyDer, bytesOf(key.data, key.length));
  zprFree(key.data);
  key = {nullptr, 77};
  EXPECT_EQ(0, secGetKey(SEC_KEY_MIC_PUBLIC, &key)) << "no MIC: length 0, result 0";
  EXPECT_EQ(0u, key.length);
  // An unknown key number is an error, while a known key that is merely absent gives success with
  // length 0.
  EXPECT_EQ(-1, secGetKey(4, &key));

  uint8_t small[100];
  // Here the caller supplies the memory. A buffer of 100 bytes is too short for the certificate,
  // and the call fails instead of cutting the data.
  SecBuffer tooSmall = {small, sizeof(small)};
  EXPECT_EQ(-1, secGetCertificate(SEC_CERT_LSC, &tooSmall));
  EXPECT_TRUE(log_.contains("[Certificate]Buffer insufficient for copying data", NUVLogLevel_Error));
  EXPECT_EQ(-1, secGetCertificate(7, &tooSmall));

  int type = -1;
  SecKeyBuffer active = {nullptr, 0};
  ASSERT_EQ(0, secGetActiveCertificateData(&type, &active));
  EXPECT_EQ(SEC_CERT_LSC, type);
  EXPECT_EQ(lsc_->certDer, bytesOf(active.data, active.length));
  zprFree(active.data);
  SecKeyBuffer privateKey = {nullptr, 0};
  ASSERT_EQ(0, secGetPrivateKeyData(SEC_CERT_LSC, &privateKey));
  EXPECT_EQ(lsc_->keyDer, bytesOf(privateKey.data, privateKey.length));
  secFreeKeyBuffer(&privateKey);
  // The LSC private key was available just above, so the failure is tied to the missing MIC alone.
  EXPECT_EQ(-1, secGetPrivateKeyData(SEC_CERT_MIC, &privateKey));

  X509* x509 = nullptr;
  EXPECT_EQ(0, secGetCertificateX509(SEC_CERT_LSC, &x509));
  EXPECT_NE(nullptr, x509);
  EXPECT_EQ(-1, secGetCertificateX509(SEC_CERT_MIC, &x509));
  EXPECT_TRUE(log_.contains("[CertificateX509] Invalid MIC 0", NUVLogLevel_Error));
}

TEST_F(CertStoreTest, ActiveCertificateFallsBackToTheMicAndFailsWithoutEither) {
  int type = -1;
  SecKeyBuffer active = {nullptr, 0};
  EXPECT_EQ(-1, secGetActiveCertificateData(&type, &active));
  // A record is a tag byte, a little-endian two-byte length and the data: 03 02 00 and then zz.
  // Tag 1 carries the certificate and tag 2 the key, so 600 bytes of certificate would start 01 58
  // 02.
  std::string raw = std::string("\x03\x02\x00zz", 5);
  raw += std::string("\x01", 1) + char(lsc_->certDer.size() & 0xFF) + char(lsc_->certDer.size() >> 8) + lsc_->certDer;
  raw += std::string("\x02", 1) + char(lsc_->keyDer.size() & 0xFF) + char(lsc_->keyDer.size() >> 8) + lsc_->keyDer;
  ASSERT_EQ(0, secLoadMicFromRawData(u8(raw), static_cast<int>(raw.size()))) << "a tag-3 record is skipped";
  ASSERT_EQ(0, secGetActiveCertificateData(&type, &active));
  EXPECT_EQ(SEC_CERT_MIC, type);
  zprFree(active.data);
  // The MIC slot outlives the fixture, and other tests here rely on there being no MIC.
  removeMicFromResources();
}

TEST_F(CertStoreTest, RawMicDataWithARecordRunningPastTheEndIsRefused) {
  // The header announces 0x0010, or 16 bytes, but only the five of "short" follow.
  std::string raw = std::string("\x01\x10\x00", 3) + "short";
  EXPECT_EQ(-1, secLoadMicFromRawData(u8(raw), static_cast<int>(raw.size())));
  EXPECT_TRUE(log_.contains("Initialize MIC : bad data len 16", NUVLogLevel_Error));
}

TEST_F(CertStoreTest, StartUpRestoresTheBackupPairWhenOnlyTheBackupsExist) {
  const std::string dir = secure_.path() + "/lsc0";
  // Only the .old files exist, as if a replacement had stopped halfway. Start-up must move them
  // back to the current names, so the backup is gone afterwards.
  writeFile(dir + "/phone.crt.old", lsc_->certDer);
  writeFile(dir + "/phoneKey.pvt.old", encrypted(*lsc_));
  ASSERT_EQ(0, secCertificateInitialize());
  EXPECT_EQ(lsc_->certDer, lscCertificate());
  EXPECT_EQ(lsc_->certDer, readFile(dir + "/phone.crt"));
  EXPECT_NE(0, access((dir + "/phone.crt.old").c_str(), F_OK));
  EXPECT_TRUE(log_.contains("Backup cert/pkey is found - Restore them"));
}

TEST_F(CertStoreTest, AnLscUpdateWithABadKeyKeepsTheOldPair) {
  const std::string dir = secure_.path() + "/lsc0";
  // A working pair is loaded first, so that there is something to lose when the update fails.
  writeFile(dir + "/phone.crt", lsc_->certDer);
  writeFile(dir + "/phoneKey.pvt", encrypted(*lsc_));
  ASSERT_EQ(0, secCertificateInitialize());
  writeFile(secure_.path() + "/new.crt", other_->certDer);
  // The certificate is valid but the key cannot be read. The update must then change neither the
  // file nor the pair in memory.
  writeFile(secure_.path() + "/new.pvt", "not a key");
  EXPECT_EQ(-1, secLSCUpdated((secure_.path() + "/new.crt").c_str(), (secure_.path() + "/new.pvt").c_str()));
  EXPECT_EQ(lsc_->certDer, readFile(dir + "/phone.crt"));
  EXPECT_EQ(lsc_->certDer, lscCertificate());
}

TEST_F(CertStoreTest, AnLscUpdateInstallsTheNewPairAndAnEmptyOneDeletesIt) {
  const std::string dir = secure_.path() + "/lsc0";
  writeFile(secure_.path() + "/new.crt", other_->certDer);
  writeFile(secure_.path() + "/new.pvt", encrypted(*other_));
  ASSERT_EQ(0, secCertificateInitialize());
  ASSERT_EQ(0, secLSCUpdated((secure_.path() + "/new.crt").c_str(), (secure_.path() + "/new.pvt").c_str()));
  EXPECT_EQ(other_->certDer, lscCertificate());
  struct stat st;
  ASSERT_EQ(0, stat((dir + "/phoneKey.pvt").c_str(), &st));
  // The mask removes the file type bits from st_mode. The key file must be readable and writable
  // by its owner only.
  EXPECT_EQ(0600, static_cast<int>(st.st_mode & 0777));
  // Two null paths are the request to delete the LSC. Paths to files that do not exist are an
  // error, as the last line checks.
  EXPECT_EQ(0, secLSCUpdated(nullptr, nullptr));
  EXPECT_EQ("", lscCertificate());
  EXPECT_NE(0, access((dir + "/phone.crt").c_str(), F_OK));
  EXPECT_EQ(-1, secLSCUpdated((secure_.path() + "/absent.crt").c_str(), (secure_.path() + "/absent.pvt").c_str()));
}

TEST_F(CertStoreTest, TheStoredKeyIsEncryptedUnderAPrivateSecretThatOpensslCanUse) {
  const std::string stored = encrypted(*lsc_);
  // Looks for 64 bytes taken from inside the clear key, past the first bytes of its DER header, so
  // a key stored unencrypted would be found.
  EXPECT_EQ(std::string::npos, stored.find(lsc_->keyDer.substr(10, 64)));
  struct stat st;
  ASSERT_EQ(0, stat(secLscKeySecretPath().c_str(), &st));
  EXPECT_EQ(0600, static_cast<int>(st.st_mode & 0777));
  std::string out;
  // The openssl tool opens the key with the secret file as its passphrase. The -traditional option
  // gives the plain RSA form, so the output can be compared directly with keyDer.
  ASSERT_TRUE(kit_->run({"pkcs8", "-inform", "DER", "-in", kit_->file("stored.der", stored), "-passin",
                         "file:" + secLscKeySecretPath(), "-traditional", "-outform", "DER"},
                        out));
  EXPECT_EQ(lsc_->keyDer, out);
  int length = 0;
  uint8_t* clear = secLscDecryptKey(u8(stored), static_cast<int>(stored.size()), &length);
  ASSERT_NE(nullptr, clear);
  EXPECT_EQ(lsc_->keyDer, bytesOf(clear, static_cast<size_t>(length)));
  std::free(clear);
}

TEST_F(CertStoreTest, AKeyStoredInTheClearIsStillAcceptedWithAWarning) {
  // The decrypt context is passed although the key is in the clear: the store takes such a key as
  // it is and logs a warning.
  ASSERT_EQ(0, secInitializeCertificateStorage(u8(lsc_->certDer), lsc_->certDer.size(), u8(lsc_->keyDer),
                                               lsc_->keyDer.size(), secGetSecureLscDecryptContext()));
  EXPECT_EQ(lsc_->certDer, lscCertificate());
  EXPECT_TRUE(log_.contains("stored LSC private key is not encrypted", NUVLogLevel_Warning));
}

TEST_F(CertStoreTest, ALongSecureDirectoryCannotHoldTheLscPaths) {
  // The directory comes to 251 characters whatever the length of the temporary path. It is
  // accepted on its own, but adding /lsc0/phoneKey.pvt, 18 more, makes 269.
  const std::string longDir = secure_.path() + "/" + std::string(260 - secure_.path().size() - 10, 'd');
  ASSERT_EQ(0, secInitSecurity(longDir.c_str()));
  EXPECT_EQ(-1, secCertificateInitialize());
  EXPECT_TRUE(log_.contains("[Certificate Initialization] Insufficient buffer space available for LSC cert/pkey path string."));
  // Goes back to the short directory so that the long one does not stay configured after the test.
  secInitSecurity(secure_.path().c_str());
}

}  // namespace
}  // namespace sectest
