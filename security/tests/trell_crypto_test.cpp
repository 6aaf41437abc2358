// Enrolment key generation, private-key operations and certificate checks.

#include "security/trell_crypto.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include "security/sec_ossl.h"
#include "security/tests/fakes/TrellClientFixture.h"

namespace sectest {
namespace {

// Checks key generation, block encryption and decryption, hashing and certificate checks, using
// the openssl command line as an independent judge. Key generation and crypto operations leave
// their results in the global control blocks trell_key_ctrl and trell_crypto_op, where the caller
// has to collect them. A test therefore takes or frees the buffers and sets the state back to idle
// before the next operation of that kind, which would otherwise be refused. generate() does this
// for key pairs and passes them to the test, which frees them with release().
class TrellCryptoTest : public TrellClientTest {
 protected:
  TrellKeyPair generate(int bits) {
    // EXPECT is used because googletest's ASSERT macros need a function returning void.
    EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_generate_keys(bits));
    EXPECT_EQ(TRELL_KEYGEN_DONE, trell_key_ctrl.state);
    TrellKeyPair k = trell_key_ctrl.result;
    // The buffers now belong to the returned copy; clearing the global one keeps two owners from
    // freeing the same keys.
    std::memset(&trell_key_ctrl.result, 0, sizeof(trell_key_ctrl.result));
    trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
    return k;
  }
  // Takes a reference so that the caller's pointers are cleared as well; it also works directly on
  // the global result.
  void release(TrellKeyPair& k) {
    zprFree(k.publicKey);
    zprFree(k.privateKey);
    std::memset(&k, 0, sizeof(k));
  }
};

TEST_F(TrellCryptoTest, KeySizesOutsideTheRangeAreRefused) {
  for (int bits : {511, 2049}) {
    EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_KEY_GEN_FAILED), trell_clnt_generate_keys(bits));
    EXPECT_TRUE(log_.contains("Unsupported key size: " + std::to_string(bits), NUVLogLevel_Error));
  }
  // Both ends of the range are accepted, while one bit less or more is refused above.
  for (int bits : {512, 2048}) {
    SCOPED_TRACE(bits);
    TrellKeyPair k = generate(bits);
    ASSERT_EQ(1, k.result);
    EXPECT_EQ(bits, k.keySize);
    EXPECT_GT(trell_key_ctrl.NumKeyGenSurr, 0) << "the progress callback ran";
    std::string out;
    // The check option makes openssl verify that the primes, the modulus and the exponents fit
    // together, not just that the DER can be read.
    ASSERT_TRUE(kit_->run({"rsa", "-inform", "DER", "-in", kit_->file("key", bytesOf(k.privateKey, k.privateKeyLength)),
                           "-check", "-noout"},
                          out));
    EXPECT_NE(std::string::npos, out.find("RSA key ok"));
    release(k);
  }
}

TEST_F(TrellCryptoTest, AGenerationWaitingToBeCollectedRefusesANewOne) {
  ASSERT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_generate_keys(512));
  // The first generation has finished but nobody has taken its result, and starting again would
  // overwrite the buffers.
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_KEY_GEN_FAILED), trell_clnt_generate_keys(512));
  EXPECT_TRUE(log_.contains("keygen in prgress, can't take new req."));
  // Collecting by hand: free the keys first, then return to idle, which opens the way for the next
  // generation.
  release(trell_key_ctrl.result);
  trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
  TrellKeyPair k = generate(512);
  EXPECT_EQ(1, k.result);
  release(k);
}

TEST_F(TrellCryptoTest, BlockOperationsWithAGeneratedKey) {
  TrellKeyPair k = generate(1024);
  const std::string block = "0123456789abcdef";
  ASSERT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_encrypt_block(k.privateKey, k.privateKeyLength, u8(block), 16));
  EXPECT_EQ(1, trell_crypto_op.result.result);
  // The 16 input bytes become one block of the modulus size: 1024 / 8 = 128.
  EXPECT_EQ(128, trell_crypto_op.result.outputLength);
  // The output belongs to whoever collects it. It is freed and cleared before idle is set, so the
  // next operation starts without an old pointer.
  zprFree(trell_crypto_op.result.output);
  trell_crypto_op.result.output = nullptr;
  trell_crypto_op.state = TRELL_CRYPTO_IDLE;
  const std::string junk(128, '\x44');
  // The call succeeds because the operation was carried out; that the junk could not be decrypted
  // shows only in the result.
  ASSERT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_decrypt_block(k.privateKey, k.privateKeyLength, u8(junk), 128));
  EXPECT_EQ(static_cast<int>(TRELL_STAT_FAILED), trell_crypto_op.result.result);
  EXPECT_EQ(nullptr, trell_crypto_op.result.output);
  trell_crypto_op.state = TRELL_CRYPTO_IDLE;
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_INVALID_PARMS), trell_clnt_encrypt_block(k.privateKey, k.privateKeyLength, nullptr, 0));
  // Ten bytes of junk are no private key, so here the call itself fails, unlike the decryption
  // above.
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_encrypt_block(u8(junk), 10, u8(block), 16));
  EXPECT_TRUE(log_.contains("failed to convert ASN1 encoded pvt key"));
  release(k);
}

TEST_F(TrellCryptoTest, Sha1OfAbc) {
  uint8_t digest[20];
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_sha1_hash(u8(std::string("abc")), 3, digest));
  // The well-known SHA-1 test value for "abc".
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", hex(bytesOf(digest, 20)));
  // An empty input is refused, although SHA-1 itself defines a digest for it.
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_sha1_hash(u8(std::string("abc")), 0, digest));
}

TEST_F(TrellCryptoTest, AnIssuedCertificateMustCarryTheKeyPair) {
  TrellKeyPair k = generate(1024);
  // Certificates for the generated key, and for its modulus with exponent 3, from the kit's CA.
  const std::string pub = kit_->file("pub.der", bytesOf(k.publicKey, k.publicKeyLength));
  std::string pem;
  ASSERT_TRUE(kit_->run({"pkey", "-pubin", "-inform", "DER", "-in", pub}, pem));
  const std::string pubPem = kit_->file("pub.pem", pem);
  std::string out;
  const std::string good = kit_->dir() + "/issued.pem";
  // The forced public key puts the generated key into the certificate while the kit's CA key signs
  // it.
  ASSERT_TRUE(kit_->run({"x509", "-new", "-force_pubkey", pubPem, "-subj", "/CN=issued", "-key",
                         kit_->pki().caKey(), "-out", good},
                        out));
  // d2i_PUBKEY moves the pointer it is given, so a copy is used and k.publicKey still points to
  // the start for the later free.
  const unsigned char* p = k.publicKey;
  secossl::PkeyPtr key(d2i_PUBKEY(nullptr, &p, k.publicKeyLength));
  BIGNUM* n = nullptr;
  // With n null the call allocates the number, which is why it is freed below.
  ASSERT_EQ(1, EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n));
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  BIGNUM* three = BN_new();
  BN_set_word(three, 3);
  // The builder keeps only references to the numbers until OSSL_PARAM_BLD_to_param, so both must
  // stay alive up to that call.
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, three);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* e3 = nullptr;
  EVP_PKEY_fromdata_init(ctx);
  ASSERT_EQ(1, EVP_PKEY_fromdata(ctx, &e3, EVP_PKEY_PUBLIC_KEY, params));
  const std::string e3Pem = kit_->dir() + "/e3.pem";
  FILE* f = std::fopen(e3Pem.c_str(), "w");
  PEM_write_PUBKEY(f, e3);
  std::fclose(f);
  EVP_PKEY_free(e3);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  BN_free(n);
  BN_free(three);
  const std::string bad = kit_->dir() + "/issued-e3.pem";
  ASSERT_TRUE(kit_->run({"x509", "-new", "-force_pubkey", e3Pem, "-subj", "/CN=issued", "-key",
                         kit_->pki().caKey(), "-out", bad},
                        out));
  std::string goodDer, badDer;
  kit_->run({"x509", "-in", good, "-outform", "DER"}, goodDer);
  kit_->run({"x509", "-in", bad, "-outform", "DER"}, badDer);
  EXPECT_EQ(10, crypto_rsa_vfy_cert(u8(goodDer), static_cast<int>(goodDer.size()), k.privateKey, k.privateKeyLength,
                                    k.publicKey, k.publicKeyLength));
  // The modulus is the generated one and only the exponent differs, so the check passes 'N' and
  // stops at 'E' with 9; 10 is the result for a full match.
  EXPECT_EQ(9, crypto_rsa_vfy_cert(u8(badDer), static_cast<int>(badDer.size()), k.privateKey, k.privateKeyLength,
                                   k.publicKey, k.publicKeyLength));
  EXPECT_TRUE(log_.contains("mismatch in 'E' of pub keys", NUVLogLevel_Error));
  EXPECT_EQ(1, crypto_rsa_vfy_cert(u8(goodDer), 0, k.privateKey, k.privateKeyLength, k.publicKey, k.publicKeyLength));
  // Data that cannot be parsed gives 2, while the zero length above is already refused with 1.
  EXPECT_EQ(2, crypto_rsa_vfy_cert(u8(std::string("junk")), 4, k.privateKey, k.privateKeyLength, k.publicKey,
                                   k.publicKeyLength));
  // A list of one entry that borrows the string's bytes, so goodDer has to outlive the check.
  TrellCertList issued = {nullptr, const_cast<uint8_t*>(u8(goodDer)), static_cast<uint16_t>(goodDer.size()), nullptr, 0, 1};
  EXPECT_EQ(1u, trell_clnt_check_cert(&issued, &k));
  EXPECT_TRUE(log_.contains("new LSC validated"));
  release(k);
}

TEST_F(TrellCryptoTest, NameFields) {
  const Credential& c = kit_->credentialFor("named", "/O=Sprocall Test/OU=Voice/serialNumber=SN-0042/CN=named", 1024, {});
  secossl::X509Ptr x509 = secossl::parseCertificate(u8(c.certDer), c.certDer.size());
  const uint8_t* value = nullptr;
  int length = 0;
  // "SN" yields the serialNumber attribute here, whereas OpenSSL's own short name SN means
  // surname.
  EXPECT_EQ(0, sslGetCertNameField(x509.get(), 0, "SN", &value, &length));
  EXPECT_EQ("SN-0042", std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(length)));
  EXPECT_EQ(0, sslGetCertNameField(x509.get(), 0, "OU", &value, &length));
  EXPECT_EQ("Voice", std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(length)));
  EXPECT_EQ(0, sslGetCertNameField(x509.get(), 1, "CN", &value, &length));
  // Selectors 0 and 1 are accepted and 2 is not; the length is reset, so the value from the call
  // before cannot be mistaken for a result.
  EXPECT_EQ(1, sslGetCertNameField(x509.get(), 2, "CN", &value, &length));
  EXPECT_EQ(0, length);
  // The subject has no country, and a missing field gives 1 and a null value.
  EXPECT_EQ(1, sslGetCertNameField(x509.get(), 0, "C", &value, &length));
  EXPECT_EQ(nullptr, value);
}

TEST_F(TrellCryptoTest, PlatformSignaturesGoThroughTheHelperContext) {
  const Credential& lsc = kit_->credential("trell-lsc");
  installLsc(lsc);
  const std::string digest = kit_->sha1("data");
  // The caller passes no key, only the selector 2, which picks the installed LSC; the recovered
  // digest below proves that its private key was used.
  ASSERT_EQ(static_cast<unsigned>(TRELL_STAT_SUCCESS), trell_clnt_encrypt_block_plugin(2, u8(digest), 20));
  ASSERT_EQ(TRELL_CRYPTO_DONE, trell_crypto_op.state);
  std::string recovered;
  ASSERT_TRUE(kit_->run({"pkeyutl", "-verifyrecover", "-pubin", "-inkey", lsc.publicPem, "-in",
                         kit_->file("sig", bytesOf(trell_crypto_op.result.output, trell_crypto_op.result.outputLength))},
                        recovered));
  EXPECT_EQ(digest, recovered);
  // The finished result still waits in the global block, so a second request is refused and cannot
  // overwrite it.
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_encrypt_block_plugin(2, u8(digest), 20)) << "not collected yet";
  zprFree(trell_crypto_op.result.output);
  trell_crypto_op.result.output = nullptr;
  trell_crypto_op.state = TRELL_CRYPTO_IDLE;
  EXPECT_EQ(static_cast<unsigned>(TRELL_STAT_FAILED), trell_clnt_encrypt_block_plugin(0, u8(digest), 20)) << "no MIC";
  // A refused request must leave the block idle, or no later operation could start.
  EXPECT_EQ(TRELL_CRYPTO_IDLE, trell_crypto_op.state);
}

}  // namespace
}  // namespace sectest
