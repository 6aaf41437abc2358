// The password cipher against the openssl command-line tool: what we encrypt, openssl
// decrypts with the same key and IV, and the other way round.

#include <gtest/gtest.h>

#include "callcontrol/src/utilities/encryption/Encryption.h"
#include "platform/testsupport/PeerProcess.h"

using nuv::Encryption;

namespace {

// Writes two digits per byte, high half first, so a byte of 15 becomes "0f" and not "f". The
// openssl tool takes its key and IV in this form.
std::string hex(const unsigned char* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

class EncryptionOpensslTest : public testing::Test {
 protected:
  void SetUp() override {
    openssl_ = peers::findProgram("openssl");
    if (openssl_.empty()) GTEST_SKIP() << "openssl command not installed";
  }
  std::string openssl_;
};

// The lengths probe the padding: 1 byte fits one block, 16 bytes fill a block and so get a whole
// extra one, 25 bytes need two. The last has characters of more than one byte.
const char* const kPasswords[] = {"p", "hunter2", "exactly16bytes!!", "a much longer pass phrase",
                                  "ünïcödé-pässwörd"};

TEST_F(EncryptionOpensslTest, OpensslDecryptsOurCipher) {
  const std::string key = Encryption::getHexadecimalKey(Encryption::kDefaultOrvexKeyText);
  for (const char* password : kPasswords) {
    SCOPED_TRACE(password);
    auto bytes = Encryption::encryptPassword(key, password);
    // A 16-byte IV plus at least one 16-byte cipher block. The password of exactly 16 bytes gives
    // 48.
    ASSERT_GE(bytes.size(), 32u);
    // The IV leads the result and goes to openssl as hex on the command line; the remaining bytes
    // are its input.
    std::string iv = hex(bytes.data(), 16);
    std::string cipher(bytes.begin() + 16, bytes.end());
    std::string plain, errors;
    ASSERT_EQ(0, peers::runTool({openssl_, "enc", "-d", "-aes-128-cbc", "-K", key, "-iv", iv},
                                cipher, plain, &errors))
        << errors;
    EXPECT_EQ(password, plain);
  }
}

TEST_F(EncryptionOpensslTest, WeDecryptOpensslCipher) {
  const std::string key = Encryption::getHexadecimalKey("someotherkeytext");
  // The IV is fixed and given to openssl outright, because its output then holds only the cipher
  // and not the IV.
  const std::string ivHex = "0f0e0d0c0b0a09080706050403020100";
  for (const char* password : kPasswords) {
    SCOPED_TRACE(password);
    std::string cipher, errors;
    ASSERT_EQ(0, peers::runTool({openssl_, "enc", "-aes-128-cbc", "-K", key, "-iv", ivHex},
                                password, cipher, &errors))
        << errors;
    std::vector<unsigned char> bytes;
    // Takes two hex digits at a time: "0f" gives 15, and 32 digits give 16 bytes.
    for (size_t i = 0; i < 32; i += 2)
      bytes.push_back(static_cast<unsigned char>(std::stoi(ivHex.substr(i, 2), nullptr, 16)));
    // decryptPassword expects the IV in front of the cipher, the layout encryptPassword produces.
    bytes.insert(bytes.end(), cipher.begin(), cipher.end());
    EXPECT_EQ(password, Encryption::decryptPassword(key, bytes));
  }
}

}  // namespace
