// The captured log-in request against the reference tools: the user name field equals what
// `iconv -t UTF-16LE` makes of the name (cut at 128 units, then a 0 unit), and the password
// field is what `openssl enc -aes-128-cbc` decrypts back to the password, with the first 16
// bytes as IV and the KEY_ORVEX setting as key.

#include <gtest/gtest.h>

#include "callcontrol/src/utilities/encryption/Encryption.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/tests/sim/ProviderTestKit.h"
#include "platform/testsupport/PeerProcess.h"

using namespace ctisim;

namespace {

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

ProviderOpenRequest captureOpen(const std::string& user, const std::string& password) {
  ProviderRig rig;
  rig.credentials->setCredentials(user, password);
  EXPECT_TRUE(rig.login());
  ProviderOpenRequest req;
  auto opens = rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST);
  if (!opens.empty()) Message::decode(&opens[0].bytes, req);
  return req;
}

}  // namespace

TEST(ProviderOpenRequestPeer, UserNameIsWhatIconvMakesOfIt) {
  const std::string iconv = peers::findProgram("iconv");
  if (iconv.empty()) GTEST_SKIP() << "iconv not installed";
  const std::string names[] = {"user1", "Zo\xC3\xAB M\xC3\xBCller", "\xE5\x90\x8D\xE5\x89\x8D",
                               "smile \xF0\x9F\x98\x80 end", std::string(200, 'a'),
                               std::string(127, 'b') + "\xF0\x9F\x98\x80"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 40));
    ProviderOpenRequest req = captureOpen(name, "pw");
    std::string utf16;
    ASSERT_EQ(peers::runTool({iconv, "-f", "UTF-8", "-t", "UTF-16LE"}, name, utf16), 0);
    // At most 128 units, then the 0 unit; a surrogate pair that does not fit whole is left
    // out rather than split.
    size_t units = std::min<size_t>(utf16.size() / 2, 128);
    if (units == 128 && utf16.size() > 256) {
      unsigned last = static_cast<unsigned char>(utf16[255]);
      if (last >= 0xD8 && last <= 0xDB) --units;
    }
    std::string expected = utf16.substr(0, units * 2) + std::string(2, '\0');
    std::string got(reinterpret_cast<const char*>(req.userName.data()), req.userName.size() * 2);
    EXPECT_EQ(hex(got), hex(expected));
  }
}

TEST(ProviderOpenRequestPeer, PasswordFieldDecryptsWithOpensslUnderTheKeySetting) {
  const std::string openssl = peers::findProgram("openssl");
  if (openssl.empty()) GTEST_SKIP() << "openssl not installed";
  const std::string passwords[] = {"secret1", "exactly16bytes!!", "p\xC3\xA4ss w\xC3\xB6rd", std::string(40, 'x')};
  std::string key = nuv::Encryption::getHexadecimalKey(nuv::Encryption::orvexKeyText());
  ASSERT_EQ(key.size(), 32u);
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    ProviderOpenRequest req = captureOpen("user1", password);
    std::string field(req.encryptedPassword.begin(), req.encryptedPassword.end());
    ASSERT_GE(field.size(), 32u);
    ASSERT_EQ(field.size() % 16, 0u);
    std::string clear, errors;
    int rc = peers::runTool(
        {openssl, "enc", "-d", "-aes-128-cbc", "-K", key, "-iv", hex(field.substr(0, 16))}, field.substr(16), clear,
        &errors);
    ASSERT_EQ(rc, 0) << errors;
    EXPECT_EQ(clear, password);
  }
}
