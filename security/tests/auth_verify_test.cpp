// Verifying and decrypting signed files made with the openssl tool.

#include "security/auth_verify.h"

#include <unistd.h>

#include "security/sec_rsa.h"
#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// Signs and encrypts files with the openssl kit and checks that the library recovers their payload
// or refuses them with the right error. The fixture enters one signer in the trust table, installs
// the device's LSC and opens a session, in that order, before each test. A test then describes a
// file with layout or encrypted, may damage the description, has buildSignedFile sign it and
// passes the bytes to a verification call. Damage done before signing is covered by a valid
// signature and so reaches the later checks; damage done afterwards tests the signature itself.
const char kName[] = "QNT00AB12CD34EF.cnf.xml.enc.sgn";

// The text depends on the size alone, so a test can produce the expected bytes again instead of
// keeping them. The final cut gives exactly the requested size and may fall inside a tag, as the
// content is not parsed here.
std::string plaintext(size_t size) {
  std::string text = "<device><fullConfig>true</fullConfig>";
  while (text.size() < size) text += "<line><name>" + std::to_string(text.size()) + "</name></line>";
  return text.substr(0, size);
}

class AuthVerifyTest : public SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    // The skip in the base class returns from the base SetUp only. Without this check the code
    // below would use a null kit_.
    if (IsSkipped()) return;
    signer_ = &kit_->credential("config-signer");
    lsc_ = &kit_->credential("device-lsc");
    // Encrypted files wrap their content key for this credential, so the library needs its private
    // key to open them.
    installLsc(*lsc_);
    body_ = encodeRecord(recordFor(*signer_, SEC_ROLE_TFTP));
    // The trust table is shared, so trustListMutex is held while the record is parsed into it.
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body_), body_.size()));
    zprReleaseMutex(trustListMutex);
    session_ = authInitSession(secGetDefaultAuthContext());
    ASSERT_NE(nullptr, session_);
  }

  SignedFileLayout layout(uint8_t major, uint8_t minor, const std::string& payload) {
    SignedFileLayout s;
    s.major = major;
    s.minor = minor;
    s.fileName = kName;
    s.payload = payload;
    return s;
  }

  SignedFileLayout encrypted(const std::string& clear, int bits = 128) {
    SignedFileLayout s = layout(2, 0, "");
    s.encrypted = true;
    // The payload starts empty because encryptPayload puts the ciphertext there; what it returns
    // describes the encryption for the header.
    s.encryption = encryptPayload(*kit_, clear, *lsc_, bits, s.payload);
    return s;
  }

  // Runs authVerifyConfigurationBuffer; `out` holds the buffer's payload on success.
  int verifyConfiguration(const std::string& file, std::string& out, const char* name = kName) {
    // Verification overwrites the buffer with the payload, so it works on a copy and the caller
    // can use the same file again.
    std::vector<uint8_t> buffer(file.begin(), file.end());
    // Holds the file size on the way in and the payload length after success.
    uint32_t length = static_cast<uint32_t>(buffer.size());
    const int rc = authVerifyConfigurationBuffer(session_, buffer.data(), &length, name);
    out = rc == 0 ? std::string(reinterpret_cast<char*>(buffer.data()), length) : "";
    return rc;
  }

  const Credential* signer_ = nullptr;
  const Credential* lsc_ = nullptr;
  SecAuthSession* session_ = nullptr;
  // Entries from a trust list do not own their bytes, so the encoded record has to live as long as
  // the table uses it. A local string in SetUp would leave them dangling.
  std::string body_;
};

TEST_F(AuthVerifyTest, SignedFilesOfEveryVersionVerifyToTheSamePayload) {
  // 1,500 is not a multiple of the 16-byte AES block (12 bytes remain), so the encrypted cases
  // need padding. The last case uses 1,024 bytes, exactly 64 blocks.
  const std::string clear = plaintext(1500);
  struct Case {
    const char* name;
    SignedFileLayout layout;
  } cases[] = {
      {"1.1", layout(1, 1, clear)},
      {"1.2", layout(1, 2, clear)},
      {"2.0 plain", layout(2, 0, clear)},
      {"2.0 AES-128", encrypted(clear, 128)},
      {"2.0 AES-256", encrypted(clear, 256)},
      {"2.0 AES-128, whole blocks", encrypted(plaintext(1024), 128)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = buildSignedFile(*kit_, c.layout, *signer_);
    std::string out;
    ASSERT_EQ(SEC_AUTH_SUCCESS, verifyConfiguration(file, out));
    // The case name selects the expected text: a case with "whole" in its name was built from
    // 1,024 bytes and the others from 1,500.
    const std::string expected = std::string(c.name).find("whole") != std::string::npos ? plaintext(1024) : clear;
    const std::string ours = kit_->file("ours", out);
    const std::string reference = kit_->file("reference", expected);
    EXPECT_TRUE(kit_->cmp(ours, reference)) << "cmp " << ours << " " << reference;
  }
}

TEST_F(AuthVerifyTest, FilesAreRewrittenAsTheirPayload) {
  const std::string clear = plaintext(3000);
  for (bool isEncrypted : {false, true}) {
    SCOPED_TRACE(isEncrypted ? "encrypted" : "plain");
    const std::string file = buildSignedFile(*kit_, isEncrypted ? encrypted(clear) : layout(1, 1, clear), *signer_);
    // Written again in each round, because a successful verification replaces the file's content.
    const std::string path = kit_->file(kName, file);
    ASSERT_EQ(SEC_AUTH_SUCCESS, authVerifyConfigurationFile(session_, path.c_str(), kName));
    EXPECT_TRUE(kit_->cmp(path, kit_->file("reference", clear))) << "the padding is dropped from the file too";
    // access returns 0 for an existing file, so this checks that no temporary file stays behind.
    EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK));
  }
}

TEST_F(AuthVerifyTest, BufferVerificationReportsHeaderAndPlainLengths) {
  const std::string clear = plaintext(1000);
  std::string file = buildSignedFile(*kit_, encrypted(clear), *signer_);
  std::vector<uint8_t> buffer(file.begin(), file.end());
  uint32_t header = 0, plain = 0;
  ASSERT_EQ(SEC_AUTH_SUCCESS, authVerifyBufferBySigner(session_, buffer.data(), buffer.size(), kName, SEC_ROLE_TFTP,
                                                       &header, &plain));
  EXPECT_EQ(1000u, plain);
  // 1,000 bytes are padded to 1,008 of ciphertext, 63 blocks of 16, and the rest of the file is
  // header.
  EXPECT_EQ(file.size() - 1008, header);
  // This call decrypts in place and leaves the payload behind the header, while
  // authVerifyConfigurationBuffer moves it to the start of the buffer.
  EXPECT_EQ(clear, std::string(reinterpret_cast<char*>(buffer.data()) + header, plain));
}

TEST_F(AuthVerifyTest, TheFileNameIsComparedWithoutLetterCase) {
  const std::string file = buildSignedFile(*kit_, layout(1, 1, plaintext(200)), *signer_);
  std::string out;
  EXPECT_EQ(SEC_AUTH_SUCCESS, verifyConfiguration(file, out, "qnt00ab12cd34ef.CNF.xml.enc.sgn"));
  // Differs from the signed name in one digit, 34EE for 34EF.
  EXPECT_EQ(SEC_AUTH_NAME, verifyConfiguration(file, out, "QNT00AB12CD34EE.cnf.xml.enc.sgn"));
  EXPECT_TRUE(log_.contains("Identity Verification Failed.", NUVLogLevel_Error));
  // A name that is merely the beginning of the signed one does not match either.
  EXPECT_EQ(SEC_AUTH_NAME, verifyConfiguration(file, out, "QNT00AB12CD34EF.cnf.xml.enc"));
}

struct Fault {
  const char* name;
  // Applied to the description before the file is signed, so the signature is valid and the
  // refusal comes from the encryption checks.
  std::function<void(SignedFileLayout&)> change;
  int result;
  const char* logged;
};

TEST_F(AuthVerifyTest, EncryptionFaults) {
  const std::string clear = plaintext(1000);
  // The numbers are chosen to break one rule each. The ciphertext of 1,008 bytes is cut to 1,000,
  // which is no multiple of 16; a pad length of 17 exceeds one block; a declared key size of 256
  // meets an unwrapped key of 16 bytes, which is 128 bits.
  const Fault faults[] = {
      {"1000-byte ciphertext", [](SignedFileLayout& s) { s.payload.resize(1000); }, SEC_AUTH_DECRYPT, "Bad encr_size 1000"},
      {"pad length 17", [](SignedFileLayout& s) { s.encryption.padLength = std::string("\x00\x11", 2); }, SEC_AUTH_DECRYPT,
       "Bad padlen 17 in encr info"},
      {"key usage 1", [](SignedFileLayout& s) { s.encryption.keyUsage = 1; }, SEC_AUTH_KEY_USAGE,
       "Encryption info key usage contents invalid"},
      {"key size item says 256", [](SignedFileLayout& s) { s.encryption.keySize = 256; }, SEC_AUTH_SIGNATURE,
       "Decrypted Key size does not match expected key size.  Expected 256 got 128"},
      {"key source 2", [](SignedFileLayout& s) { s.encryption.keySource = 2; }, SEC_AUTH_SIGNATURE,
       "Encryption info key source contents invalid"},
      {"content hash of other bytes", [](SignedFileLayout& s) { s.encryption.contentHash[0] ^= 1; }, SEC_AUTH_DECRYPT,
       "Content Hash does not match the hash of the decrypted payload"},
      {"algorithm 1", [](SignedFileLayout& s) { s.encryption.algorithm = 1; }, SEC_AUTH_DECRYPT,
       "Invalid/unsupported decr alg id [1]"},
      {"content digest 2", [](SignedFileLayout& s) { s.encryption.contentDigest = 2; }, SEC_AUTH_DECRYPT, "Invalid digest alg 2"},
      {"key wrapped for another device", [this](SignedFileLayout& s) {
         // The key has the right 16 bytes but is encrypted for the signer, so the device's LSC key
         // cannot unwrap it.
         s.encryption.encryptedKey = kit_->rsaEncrypt(*signer_, std::string(16, 'k'));
       }, SEC_AUTH_SIGNATURE, "SIGN: RSA_private_decrypt failed"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    // Each fault starts from a new description, so faults do not add up.
    SignedFileLayout s = encrypted(clear);
    f.change(s);
    log_.clear();
    std::string out;
    EXPECT_EQ(f.result, verifyConfiguration(buildSignedFile(*kit_, s, *signer_), out));
    EXPECT_TRUE(log_.contains(f.logged)) << f.logged;
  }
}

TEST_F(AuthVerifyTest, TamperedOrTruncatedFilesAreRefused) {
  const std::string clear = plaintext(700);
  const std::string file = buildSignedFile(*kit_, layout(1, 1, clear), *signer_);
  const size_t header = (static_cast<unsigned char>(file[8]) << 8) | static_cast<unsigned char>(file[9]);
  std::string out;
  // The first, a middle and the last byte of the 700-byte payload, which shows that the hash
  // covers it from end to end.
  for (size_t at : {header, header + 350, file.size() - 1}) {
    std::string flipped = file;
    flipped[at] ^= 0x20;
    EXPECT_EQ(SEC_AUTH_HASH_MISMATCH, verifyConfiguration(flipped, out)) << at;
  }
  EXPECT_TRUE(log_.contains("Generated hash does not match signature... verification FAILED", NUVLogLevel_Error));
  // Each cut fails at a different stage: one payload byte less changes the hash, a cut into the
  // header breaks the parse, and 99 bytes are below the minimum size of 100.
  EXPECT_EQ(SEC_AUTH_HASH_MISMATCH, verifyConfiguration(file.substr(0, file.size() - 1), out));
  EXPECT_EQ(SEC_AUTH_MALFORMED, verifyConfiguration(file.substr(0, header - 1), out));
  EXPECT_EQ(SEC_AUTH_TOO_SMALL, verifyConfiguration(file.substr(0, 99), out));
  std::string badSignature = file;
  badSignature[60] ^= 1;  // inside the signature item
  EXPECT_NE(SEC_AUTH_SUCCESS, verifyConfiguration(badSignature, out));
  // Samples every seventh header byte. The error depends on the item that is hit, so any refusal
  // will do.
  for (size_t i = 0; i < header; i += 7) {
    std::string flipped = file;
    flipped[i] ^= 0x01;
    EXPECT_NE(SEC_AUTH_SUCCESS, verifyConfiguration(flipped, out)) << "header byte " << i;
  }
}

TEST_F(AuthVerifyTest, ASignatureMustHoldExactlyTheDigest) {
  // Signatures made with `openssl pkeyutl -sign` over chosen blocks: the bare digest and the
  // DigestInfo are accepted, any other block that merely ends in the digest is not.
  SignedFileLayout s = layout(1, 1, plaintext(300));
  const std::string file = buildSignedFile(*kit_, s, *signer_);
  const size_t header = (static_cast<unsigned char>(file[8]) << 8) | static_cast<unsigned char>(file[9]);
  SecSigner who;
  TLVTab table;
  ASSERT_EQ(SEC_AUTH_SUCCESS, authValidateAndGetSigner(u8(file), file.size(), &who, &table));
  // The table's value pointer refers into file, so the difference is the offset of the signature's
  // first byte, just behind its 3 bytes of tag and length.
  const size_t signatureAt = static_cast<size_t>(tlvEntry(&table, AUTH_TAG_SIGNATURE)->value - u8(file));
  // The digest covers the header without the whole signature item, and then the payload. The
  // signature can therefore be exchanged without changing the digest it has to contain.
  const std::string signedBytes = file.substr(0, signatureAt - 3) + file.substr(signatureAt + 256, header - signatureAt - 256) +
                                  file.substr(header);
  const std::string digest = kit_->sha1(signedBytes);
  // With no digest option, pkeyutl pads and signs the block as it is, which lets the test choose
  // the exact content that the public key recovers.
  auto withBlock = [&](const std::string& block) {
    std::string sig;
    // EXPECT is needed here because an ASSERT macro returns without a value, which does not
    // compile in a lambda that returns a string.
    EXPECT_TRUE(kit_->run({"pkeyutl", "-sign", "-inkey", signer_->keyPem, "-in", kit_->file("block", block)}, sig));
    std::string f = file;
    f.replace(signatureAt, 256, sig);
    return f;
  };
  std::string out;
  EXPECT_EQ(SEC_AUTH_SUCCESS, verifyConfiguration(withBlock(digest), out));
  EXPECT_EQ(SEC_AUTH_SUCCESS, verifyConfiguration(withBlock(unhex("3021300906052b0e03021a05000414") + digest), out));
  // These 15 bytes are as long as the accepted prefix above, so the prefix must be compared by
  // content and not just by length.
  EXPECT_EQ(SEC_AUTH_HASH_MISMATCH, verifyConfiguration(withBlock(std::string(15, 'x') + digest), out));
  EXPECT_EQ(SEC_AUTH_HASH_MISMATCH, verifyConfiguration(withBlock("any prefix at all" + digest), out));
  // 19 bytes are one short of a SHA-1 digest, which is reported as a signature error and not as a
  // mismatch.
  EXPECT_EQ(SEC_AUTH_SIGNATURE, verifyConfiguration(withBlock(digest.substr(0, 19)), out));
}

TEST_F(AuthVerifyTest, AnUnlistedSignerIsNotTrusted) {
  const Credential& stranger = kit_->credential("stranger-signer");
  std::string out;
  EXPECT_EQ(SEC_AUTH_SIGNATURE, verifyConfiguration(buildSignedFile(*kit_, layout(1, 1, plaintext(300)), stranger), out));
  // The header names the listed signer, so the lookup succeeds and the listed key is tried on a
  // signature made with the stranger's key.
  SignedFileLayout impostor = layout(1, 1, plaintext(300));
  impostor.overrideSigner = true;
  impostor.signerName = signer_->subject;
  impostor.serial = signer_->serial;
  impostor.issuer = signer_->issuer;
  EXPECT_EQ(SEC_AUTH_SIGNATURE, verifyConfiguration(buildSignedFile(*kit_, impostor, stranger), out))
      << "claims the listed signer, signed by another key: the listed key recovers no digest";
}

TEST_F(AuthVerifyTest, ImagesVerifyWithTheConfiguredImageKeysOnly) {
  const Credential& imageSigner = kit_->credential("image-signer");
  SignedFileLayout s = layout(1, 1, plaintext(4000));
  s.fileName = "image-1.bin";
  const std::string file = buildSignedFile(*kit_, s, imageSigner);
  const std::string path = kit_->file("image-1.bin", file);
  uint32_t header = 0;
  // The signer is in no trust list and no image key is configured yet, so both forms of the call
  // refuse the image.
  EXPECT_EQ(SEC_AUTH_SIGNATURE, authVerifyPlatformImageBuffer(u8(file), session_, file.size(), "image-1.bin", &header));
  EXPECT_EQ(SEC_AUTH_SIGNATURE, authVerifyPlatformImageFile(path.c_str(), session_, "image-1.bin", &header));
  // The same session accepts the image from here on, so the key setting must take effect without a
  // new session.
  setenv("SPROCALL_PLATFORM_IMAGE_KEY", imageSigner.publicPem.c_str(), 1);
  EXPECT_EQ(SEC_AUTH_SUCCESS, authVerifyPlatformImageBuffer(u8(file), session_, file.size(), "image-1.bin", &header));
  // Image verification reports where the 4,000-byte payload begins and leaves the header in place.
  EXPECT_EQ(file.size() - 4000, header);
  EXPECT_EQ(SEC_AUTH_SUCCESS, authVerifyPlatformImageFile(path.c_str(), session_, "image-1.bin", &header));
  // The platform key does not count for accessory images.
  EXPECT_EQ(SEC_AUTH_SIGNATURE, authVerifyAccessoryImageFile(path.c_str(), session_, "image-1.bin", &header));
  // The environment belongs to the whole process, so a key left set would reach later tests.
  unsetenv("SPROCALL_PLATFORM_IMAGE_KEY");
  // The last argument, 4, is the platform image key kind. The missing file is reported as such
  // even though the key is unset again.
  EXPECT_EQ(SEC_AUTH_OPEN_FAILED, authVerifyImageFile((path + ".absent").c_str(), session_, "image-1.bin", &header, 4));
}

TEST_F(AuthVerifyTest, SessionsNeedBothFunctions) {
  // Only the second function is missing, which must be enough to refuse the context.
  SecAuthContext broken = {secDecryptData, nullptr};
  EXPECT_EQ(nullptr, authInitSession(&broken));
  EXPECT_EQ(nullptr, authInitSession(nullptr));
  EXPECT_TRUE(log_.contains("AuthHelperContext is null or one of its functions is null", NUVLogLevel_Error));
  uint32_t length = 10;
  EXPECT_EQ(SEC_AUTH_INVALID_ARGS, authVerifyConfigurationBuffer(session_, nullptr, &length, kName));
}

}  // namespace
}  // namespace sectest
