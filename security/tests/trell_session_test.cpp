// The enrolment session interface and certificate storage.

#include "security/trell_session.h"

#include "security/tests/fakes/TrellClientFixture.h"
#include "security/trell_cert.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>

namespace sectest {
namespace {

// Stands in for the event callback, which trellStartSession requires to be non-null.
void noop(_TrellSession*, int, int) {}

class TrellSessionTest : public TrellClientTest {};

TEST_F(TrellSessionTest, AHelperContextNeedsAnLscMemberAndEveryOperation) {
  // Works on a copy, so that each missing member is tested alone and the platform's own context
  // stays complete.
  TrellHelperContext context = platform_->context;
  context.lscStore = nullptr;
  EXPECT_EQ(nullptr, trellInitSession(kDevice, &context));
  EXPECT_TRUE(log_.contains("TRELL_INVALID_CTX:Invalid Helper Context found", NUVLogLevel_Error));
  context = platform_->context;
  context.receiveData = nullptr;
  EXPECT_EQ(nullptr, trellInitSession(kDevice, &context));
  EXPECT_EQ(nullptr, trellInitSession(nullptr, &platform_->context));
  EXPECT_EQ(nullptr, trellInitSession(kDevice, nullptr));
}

TEST_F(TrellSessionTest, AnEmptySecureDirectoryBecomesTheCurrentOne) {
  // trellInitSession writes the replacement into the caller's own context, which is why the test
  // can read it back there and why the file names built afterwards start with "./".
  platform_->context.secureDir[0] = '\0';
  ASSERT_NE(nullptr, trellInitSession(kDevice, &platform_->context));
  EXPECT_STREQ(".", platform_->context.secureDir);
  char cert[260], key[260];
  ASSERT_EQ(0, getCertFileNames(cert, key));
  EXPECT_STREQ("./lsc0/trell_cert.pvt", cert);
  EXPECT_STREQ("./lsc0/trell_pkey.pvt", key);
}

TEST_F(TrellSessionTest, StartArgumentsAreChecked) {
  // The refused calls leave the prepared handle usable, so one handle serves for all of them.
  // Modes 5 and 0 give -20, reason 4 gives -21 and the three-character auth string gives -22, as a
  // non-empty one needs 4 to 10 characters.
  EXPECT_EQ(-20, trellStartSession(handle_, "127.0.0.1", 1, "", 5, 0, noop));
  EXPECT_EQ(-20, trellStartSession(handle_, "127.0.0.1", 1, "", 0, 0, noop));
  EXPECT_EQ(-21, trellStartSession(handle_, "127.0.0.1", 1, "", 1, 4, noop));
  EXPECT_EQ(-22, trellStartSession(handle_, "127.0.0.1", 1, "abc", 1, 0, noop));
  EXPECT_EQ(-13, trellStartSession(handle_, nullptr, 1, "", 1, 0, noop));
  EXPECT_EQ(-13, trellStartSession(handle_, "127.0.0.1", 1, "", 1, 0, nullptr));
  _TrellSession other = nullptr;
  EXPECT_EQ(-14, trellStartSession(&other, "127.0.0.1", 1, "", 1, 0, noop));
  // With the connection made to fail, the arguments pass and the start itself reports -7. That
  // attempt uses up the prepared state, so the same call made again is refused with -16.
  platform_->connectResult = -1;
  EXPECT_EQ(-7, trellStartSession(handle_, "127.0.0.1", 1, "", 1, 0, noop)) << "an empty auth string is fine";
  EXPECT_EQ(-16, trellStartSession(handle_, "127.0.0.1", 1, "", 1, 0, noop));
  EXPECT_TRUE(log_.contains("startTrellSession, wrong state <0>", NUVLogLevel_Error));
}

TEST_F(TrellSessionTest, CancellingAPreparedSessionReleasesIt) {
  EXPECT_EQ(0, trellCancelSession(handle_));
  EXPECT_EQ(nullptr, getClientContext());
  EXPECT_EQ(-13, trellCancelSession(nullptr));
  _TrellSession other = nullptr;
  EXPECT_EQ(-14, trellCancelSession(&other));
  // The session behind the handle has been released, so the fixture must not keep pointing at it.
  handle_ = nullptr;
}

TEST_F(TrellSessionTest, OversizedLscPartsAreRefusedBeforeTheStore) {
  // Each buffer is one byte over its limit of 4096 or 2048, and each call breaks one rule only.
  const std::string big(4097, 'c'), key(2049, 'k');
  EXPECT_EQ(-1, storeLSC(u8(big), 4097, u8(key), 100));
  EXPECT_EQ(-1, storeLSC(u8(big), 100, u8(key), 2049));
  EXPECT_EQ(-1, storeLSC(nullptr, 0, u8(key), 100));
  EXPECT_EQ(0, platform_->stores);
  EXPECT_TRUE(log_.contains("storeLSC: LSC cert and/or pkey too big, cert:[4097] byte, pkey:[100] byte"));
}

TEST_F(TrellSessionTest, TheLscKeyIsStoredEncrypted) {
  const Credential& lsc = kit_->credential("trell-lsc");
  ASSERT_EQ(0, storeLSC(u8(lsc.certDer), static_cast<int>(lsc.certDer.size()), u8(lsc.keyDer),
                        static_cast<int>(lsc.keyDer.size())));
  EXPECT_EQ(lsc.certDer, platform_->storedCertificate);
  EXPECT_NE(lsc.keyDer, platform_->storedKey);
  // Looks for a 40-byte run of the plain key inside the stored one, which would catch a key that
  // was merely wrapped or partly changed and so still passed the inequality above.
  EXPECT_EQ(std::string::npos, platform_->storedKey.find(lsc.keyDer.substr(20, 40)));
  std::string out;
  // Decrypting with the openssl tool and the secret file in the secure directory shows that the
  // stored key is an encrypted PKCS#8 structure. The -traditional option gives back the plain key
  // form, so the result can be compared byte for byte with the original.
  ASSERT_TRUE(kit_->run({"pkcs8", "-inform", "DER", "-in", kit_->file("k", platform_->storedKey), "-passin",
                         "file:" + secure_.path() + "/lsc-key.secret", "-traditional", "-outform", "DER"},
                        out));
  EXPECT_EQ(lsc.keyDer, out);
}

TEST_F(TrellSessionTest, WithoutAStoreTheLscGoesToTheSecureDirectoryEncrypted) {
  platform_->context.lscStore = nullptr;
  // With lscStore removed, lscLoad keeps the context acceptable to trellInitSession, which has to
  // run again to take up the changed context.
  platform_->context.lscLoad = [](void*, const char*) { return 0; };
  std::snprintf(platform_->context.secureDir, sizeof(platform_->context.secureDir), "%s", secure_.path().c_str());
  ASSERT_NE(nullptr, trellInitSession(kDevice, &platform_->context));
  const Credential& lsc = kit_->credential("trell-lsc");
  ASSERT_EQ(0, storeLSC(u8(lsc.certDer), static_cast<int>(lsc.certDer.size()), u8(lsc.keyDer),
                        static_cast<int>(lsc.keyDer.size())));
  EXPECT_EQ(lsc.certDer, readFile(secure_.path() + "/lsc0/trell_cert.pvt"));
  const std::string stored = readFile(secure_.path() + "/lsc0/trell_pkey.pvt");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(std::string::npos, stored.find(lsc.keyDer.substr(20, 40)));
  struct stat st;
  ASSERT_EQ(0, stat((secure_.path() + "/lsc0/trell_pkey.pvt").c_str(), &st));
  // The mask drops the file type bits, leaving the permissions, which must be read and write for
  // the owner alone.
  EXPECT_EQ(0600, static_cast<int>(st.st_mode & 0777));
}

// A self-signed certificate whose subject carries a serialNumber of `length` characters, made
// in memory: the openssl tool refuses values over the attribute's 64-character bound.
void installWithSerialNumber(int length) {
  EVP_PKEY* key = EVP_RSA_gen(1024);
  X509* x509 = X509_new();
  // The version field counts from zero, so 2 means X.509 version 3.
  X509_set_version(x509, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
  X509_gmtime_adj(X509_getm_notBefore(x509), 0);
  X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
  X509_NAME* name = X509_get_subject_name(x509);
  const std::string value(static_cast<size_t>(length), 'n');
  // V_ASN1_PRINTABLESTRING stores the bytes as given, whereas an MBSTRING type would apply the
  // attribute's length limit and refuse 65 characters.
  X509_NAME_add_entry_by_NID(name, NID_serialNumber, V_ASN1_PRINTABLESTRING, u8(value), length, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, u8(std::string("nemb")), -1, -1, 0);
  // Issuer and subject must match for a self-signed certificate, and the name is copied here, so
  // both entries have to be in place first.
  X509_set_issuer_name(x509, name);
  X509_set_pubkey(x509, key);
  // Signing comes after every field is set, because the signature covers them.
  X509_sign(x509, key, EVP_sha256());
  unsigned char* der = nullptr;
  // Given a null pointer, the i2d functions allocate the output themselves, hence the OPENSSL_free
  // calls at the end.
  const int derLength = i2d_X509(x509, &der);
  unsigned char* keyDer = nullptr;
  const int keyLength = i2d_PrivateKey(key, &keyDer);
  ASSERT_EQ(0, secInitializeCertificateStorage(der, static_cast<uint32_t>(derLength), keyDer, static_cast<uint32_t>(keyLength), nullptr));
  OPENSSL_free(der);
  OPENSSL_free(keyDer);
  X509_free(x509);
  EVP_PKEY_free(key);
}

TEST_F(TrellSessionTest, TheDeviceIdentityMustFitTheBuffer) {
  installWithSerialNumber(64);
  uint8_t buffer[64];
  int length = sizeof(buffer);
  EXPECT_EQ(0, getNEMBFromCert(1, buffer, &length));
  EXPECT_EQ(64, length) << "64 characters fit";
  installWithSerialNumber(65);
  // The length is the capacity on entry and the result on return, so it is set again before each
  // call.
  length = sizeof(buffer);
  EXPECT_EQ(0, getNEMBFromCert(1, buffer, &length));
  // A value that does not fit still returns 0, so a caller can tell only from the zero length that
  // it got no identity.
  EXPECT_EQ(0, length);
  EXPECT_TRUE(log_.contains("CERT_SMALL_BUF_NEMB Buf too small : nemb len [65], buf len [64] ", NUVLogLevel_Error));
  length = sizeof(buffer);
  EXPECT_EQ(1, getNEMBFromCert(2, buffer, &length));
  EXPECT_TRUE(log_.contains("CERT_UNKWN_TYPE_2 Unknown cert type specified, not MIC or LSC"));
}

TEST_F(TrellSessionTest, StatusMappingAfterEveryEvent) {
  struct Case {
    unsigned client;
    int caller;
  } cases[] = {{TRELL_STAT_SUCCESS, 0},         {TRELL_STAT_TIMEOUT, -11},      {TRELL_STAT_CONN_LOST, -10},
               {TRELL_STAT_KEY_GEN_FAILED, -8}, {TRELL_STAT_CONNECT_FAILED, -7}, {TRELL_STAT_BUSY, -5},
               {TRELL_STAT_AUTH_REJECTED, -4},  {TRELL_STAT_INVALID_PARMS, -3},  {TRELL_STAT_CANCELLED, -2}};
  for (const auto& c : cases) {
    // Starts every case from 0, because an earlier failure can survive a later one, as the check
    // after the loop shows.
    getClientContext()->status = 0;
    setTrellClntStatus(c.client, -1);
    EXPECT_EQ(c.caller, getClientContext()->status) << c.client;
  }
  getClientContext()->status = -8;
  setTrellClntStatus(TRELL_STAT_FAILED, -1);
  EXPECT_EQ(-8, getClientContext()->status) << "a specific failure survives a general one";
  getClientContext()->status = -12;
  setTrellStatus(5, 0);
  EXPECT_EQ(5, getClientContext()->status);
  getClientContext()->status = -12;
  setTrellStatus(-12, 0);
  EXPECT_EQ(0, getClientContext()->status) << "reason 0 turns no status into success";
  EXPECT_STREQ("END_CERT_UPDATE", trellReasonStr(1));
  EXPECT_STREQ("END_UNEXPECTED", trellReasonStr(7));
}

}  // namespace
}  // namespace sectest
