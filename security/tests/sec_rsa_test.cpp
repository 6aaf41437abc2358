// RSA operations by key kind and by signer.

#include "security/sec_rsa.h"

#include <openssl/core_names.h>
#include <openssl/pem.h>

#include "security/sec_ossl.h"
#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// Installs the LSC key pair before a test and unsets the image keys after it. Many tests have the
// kit or the openssl command do one side of the operation, so the library is not checked against
// itself alone.
class SecRsaTest : public SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so this one has to stop
    // itself before it uses kit_.
    if (IsSkipped()) return;
    lsc_ = &kit_->credential("rsa-lsc");
    installLsc(*lsc_);
  }
  void TearDown() override {
    // Image keys can come from a call or from the environment, and both outlast a test object, so
    // both routes are cleared. The image-key test expects to start with neither key configured.
    secSetImageKey(SEC_KEY_PLATFORM_IMAGE, nullptr, 0, nullptr, 0);
    secSetImageKey(SEC_KEY_ACCESSORY_IMAGE, nullptr, 0, nullptr, 0);
    unsetenv("SPROCALL_PLATFORM_IMAGE_KEY");
    SecLibraryTest::TearDown();
  }
  const Credential* lsc_ = nullptr;
};

TEST_F(SecRsaTest, PrivateEncryptionSizeLimits) {
  uint8_t out[256];
  const std::string input(245, 'i');
  // PKCS #1 v1.5 padding takes at least 11 bytes, which leaves 256 - 11 = 245 in a block of this
  // size. The function's own limit is one lower: 245 is refused and 244 passes.
  EXPECT_EQ(-1, secEncryptData(u8(input), 245, SEC_KEY_LSC_PRIVATE, out, sizeof(out)));
  EXPECT_EQ(256, secEncryptData(u8(input), 244, SEC_KEY_LSC_PRIVATE, out, sizeof(out)));
  EXPECT_EQ(-1, secEncryptData(u8(input), 10, SEC_KEY_LSC_PRIVATE, out, 255));
  EXPECT_TRUE(log_.contains("SIGN: Buffer length too small to hold output data"));
}

TEST_F(SecRsaTest, APrivateEncryptionIsASignatureOpensslRecovers) {
  // A 15-byte prefix plus the 20-byte SHA-1 digest makes 35 bytes, the length that the signature
  // tests below expect back from decryption.
  const std::string digestInfo = unhex("3021300906052b0e03021a05000414") + kit_->sha1("payload");
  uint8_t out[256];
  ASSERT_EQ(256, secEncryptData(u8(digestInfo), static_cast<int>(digestInfo.size()), SEC_KEY_LSC_PRIVATE, out,
                                sizeof(out)));
  std::string recovered;
  ASSERT_TRUE(kit_->run({"pkeyutl", "-verifyrecover", "-pubin", "-inkey", lsc_->publicPem, "-in",
                         kit_->file("sig", bytesOf(out, 256))},
                        recovered));
  EXPECT_EQ(digestInfo, recovered);
  EXPECT_EQ(kit_->sign(*lsc_, "payload"), bytesOf(out, 256)) << "PKCS #1 v1.5 is deterministic";
}

TEST_F(SecRsaTest, PublicEncryptionOpensslDecryptsAndBack) {
  const std::string secret = "0123456789abcdef";
  uint8_t out[256];
  // Encryption padding is random, so the ciphertext cannot be compared with a known value. Openssl
  // decrypts it instead, and a block made by the kit then goes the other way.
  ASSERT_EQ(256, secEncryptData(u8(secret), 16, SEC_KEY_LSC_PUBLIC, out, sizeof(out)));
  std::string clear;
  ASSERT_TRUE(kit_->run({"pkeyutl", "-decrypt", "-inkey", lsc_->keyPem, "-in", kit_->file("ct", bytesOf(out, 256))},
                        clear));
  EXPECT_EQ(secret, clear);
  const std::string wrapped = kit_->rsaEncrypt(*lsc_, secret);
  uint8_t plain[256];
  ASSERT_EQ(16, secDecryptData(u8(wrapped), 256, SEC_KEY_LSC_PRIVATE, plain, sizeof(plain)));
  EXPECT_EQ(secret, bytesOf(plain, 16));
}

TEST_F(SecRsaTest, DecryptionNeedsOneModulusOfInputAndRoomForTheResult) {
  const std::string block(255, 'x');
  uint8_t out[256];
  EXPECT_EQ(-1, secDecryptData(u8(block), 255, SEC_KEY_LSC_PRIVATE, out, sizeof(out)));
  EXPECT_TRUE(log_.contains("SIGN: Wrong key size", NUVLogLevel_Error));
  const std::string signature = kit_->sign(*lsc_, "abc");
  // The recovered text is 35 bytes, so 16 is too small. The 0x5A fill shows that the failure
  // leaves the caller's buffer untouched, with no partial result in it.
  uint8_t small[16];
  std::memset(small, 0x5A, sizeof(small));
  EXPECT_EQ(-1, secDecryptData(u8(signature), 256, SEC_KEY_LSC_PUBLIC, small, sizeof(small)));
  EXPECT_TRUE(log_.contains("SIGN: output buffer not large enough to hold decrypted text"));
  for (uint8_t b : small) EXPECT_EQ(0x5A, b);
  EXPECT_EQ(35, secDecryptData(u8(signature), 256, SEC_KEY_LSC_PUBLIC, out, sizeof(out)));
}

TEST_F(SecRsaTest, ImageKeysAreSettingsWithoutDefault) {
  const Credential& platform = kit_->credential("platform-image-key");
  const std::string signature = kit_->sign(platform, "image");
  uint8_t out[256];
  EXPECT_EQ(-1, secDecryptData(u8(signature), 256, SEC_KEY_PLATFORM_IMAGE, out, sizeof(out)));
  EXPECT_TRUE(log_.contains("image key 4 is not configured"));
  SecKeyBuffer modulus = {nullptr, 0}, exponent = {nullptr, 0};
  EXPECT_EQ(-1, secGetPlatformKey(&modulus, &exponent));

  // The variable is set after a lookup has already failed, so that failure must not be remembered.
  // Its value is the path of a PEM file, the same string openssl takes for -inkey.
  setenv("SPROCALL_PLATFORM_IMAGE_KEY", platform.publicPem.c_str(), 1);
  ASSERT_EQ(35, secDecryptData(u8(signature), 256, SEC_KEY_PLATFORM_IMAGE, out, sizeof(out)));
  EXPECT_EQ(kit_->sha1("image"), bytesOf(out + 15, 20));
  ASSERT_EQ(0, secGetPlatformKey(&modulus, &exponent));
  EXPECT_EQ(256, modulus.length);
  EXPECT_EQ(std::string("\x01\x00\x01", 3), bytesOf(exponent.data, exponent.length));
  EXPECT_EQ(-1, secGetAccessoryKey(&modulus, &exponent)) << "the accessory key stays unset";
  // The platform key is reused as the accessory key. Both buffers belong to the caller and are
  // freed before the decryption below, so the setter has to keep its own copy.
  ASSERT_EQ(0, secSetImageKey(SEC_KEY_ACCESSORY_IMAGE, modulus.data, modulus.length, exponent.data, exponent.length));
  zprFree(modulus.data);
  zprFree(exponent.data);
  EXPECT_EQ(35, secDecryptData(u8(signature), 256, SEC_KEY_ACCESSORY_IMAGE, out, sizeof(out)));
}

TEST_F(SecRsaTest, AnUnknownSignerHasNoKey) {
  const std::string serial = "\x42", issuer = "CN=nobody";
  SecSigner signer = {nullptr, 0, u8(issuer), static_cast<uint16_t>(issuer.size()), u8(serial), 1, SEC_ROLE_TFTP};
  const std::string block(256, 'b');
  uint8_t out[256];
  EXPECT_EQ(-1, secDecryptDataBySigner(u8(block), 256, &signer, out, sizeof(out)));
  EXPECT_TRUE(log_.contains("Could not find key for signer", NUVLogLevel_Error));
  EXPECT_EQ(nullptr, getRSAUtility(6));
  EXPECT_TRUE(log_.contains("GET_KEY Unknown key type 6", NUVLogLevel_Error));
}

TEST_F(SecRsaTest, ASignerListedInTheTrustTableDecryptsItsSignatures) {
  const Credential& signer = kit_->credential("rsa-signer");
  const std::string body = encodeRecord(recordFor(signer, SEC_ROLE_TFTP));
  // The trust table is shared, so the lock is held while it is filled and released before the
  // lookup below.
  zprGetMutex(trustListMutex);
  ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body), body.size()));
  zprReleaseMutex(trustListMutex);
  SecSigner who = {nullptr, 0, u8(signer.issuer), static_cast<uint16_t>(signer.issuer.size()), u8(signer.serial),
                   static_cast<uint16_t>(signer.serial.size()), SEC_ROLE_TFTP};
  const std::string signature = kit_->sign(signer, "config");
  uint8_t out[64];
  ASSERT_EQ(35, secDecryptDataByLocalSigner(u8(signature), 256, &who, out, sizeof(out)));
  EXPECT_EQ(kit_->sha1("config"), bytesOf(out + 15, 20));
  uint8_t wrapped[256];
  ASSERT_EQ(256, secEncryptDataBySigner(u8(std::string("key")), 3, &who, wrapped, sizeof(wrapped)));
  std::string clear;
  ASSERT_TRUE(kit_->run({"pkeyutl", "-decrypt", "-inkey", signer.keyPem, "-in", kit_->file("w", bytesOf(wrapped, 256))},
                        clear));
  EXPECT_EQ("key", clear);
}

// Stands in for the Quil service. The context takes a plain function pointer, so the key to return
// and the call count have to be static.
struct QuilKeys {
  static std::string key;
  static int calls;
  static int lookup(const SecSigner*, SecKeyBuffer* out) {
    ++calls;
    // The buffer comes from zprMalloc and passes to the caller; it is not freed here.
    out->data = static_cast<uint8_t*>(zprMalloc(key.size()));
    std::memcpy(out->data, key.data(), key.size());
    out->length = static_cast<uint16_t>(key.size());
    return 0;
  }
};
std::string QuilKeys::key;
int QuilKeys::calls = 0;

TEST_F(SecRsaTest, QuilSuppliesSignerKeysWhenItIsListed) {
  const Credential& signer = kit_->credential("quil-signed");
  const Credential& quil = kit_->credential("quil-service");
  QuilKeys::key = signer.publicDer;
  QuilKeys::calls = 0;
  SecQuilServiceContext context = {QuilKeys::lookup, nullptr};
  secSetQUILServiceContext(&context);
  SecSigner who = {nullptr, 0, u8(signer.issuer), static_cast<uint16_t>(signer.issuer.size()), u8(signer.serial),
                   static_cast<uint16_t>(signer.serial.size()), SEC_ROLE_TFTP};
  const std::string signature = kit_->sign(signer, "x");
  uint8_t out[64];
  // The callback is already set, yet it must not be asked: the count of 1 checked below belongs to
  // the second attempt, made after Quil's record is in the table.
  EXPECT_EQ(-1, secDecryptDataBySigner(u8(signature), 256, &who, out, sizeof(out))) << "Quil is not listed";
  const std::string body = encodeRecord(recordFor(quil, SEC_ROLE_QUIL));
  zprGetMutex(trustListMutex);
  ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body), body.size()));
  zprReleaseMutex(trustListMutex);
  EXPECT_EQ(35, secDecryptDataBySigner(u8(signature), 256, &who, out, sizeof(out)));
  EXPECT_EQ(1, QuilKeys::calls);
  EXPECT_TRUE(log_.contains("Using QUIL to get signer"));
  EXPECT_EQ(-1, secDecryptDataByLocalSigner(u8(signature), 256, &who, out, sizeof(out))) << "local: lists only";
}

TEST_F(SecRsaTest, AuthContexts) {
  SecAuthContext* byDefault = secGetDefaultAuthContext();
  EXPECT_EQ(&secDecryptData, byDefault->decryptData);
  EXPECT_EQ(&secDecryptDataBySigner, byDefault->decryptDataBySigner);
  SecAuthContext* local = secGetLocalAuthContext();
  // The two contexts differ in the signer lookup: the default one may turn to Quil, the local one
  // keeps to the trust lists.
  EXPECT_EQ(&secDecryptDataByLocalSigner, local->decryptDataBySigner);
}

}  // namespace
}  // namespace sectest
