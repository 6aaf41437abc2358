// Configured certificates and trust-list sessions.

#include "security/sec_trust_session.h"

#include <unistd.h>

#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// Checks the configured-certificate list and the trust-list sessions by calling the library and
// comparing the files it leaves behind byte for byte. The expected file content is built here:
// each certificate is a 4-byte length in host byte order followed by its DER, with nothing between
// records. SetUp initialises the library on one secure directory, which later adds, reads and
// clears work on. Starting a session moves the library to the session's own directory, and ending
// it brings the persistent lists back.
std::string record(const std::string& der) {
  const uint32_t length = static_cast<uint32_t>(der.size());
  return std::string(reinterpret_cast<const char*>(&length), 4) + der;
}

class TrustSessionTest : public SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be tested here before
    // the kit is used.
    if (IsSkipped()) return;
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    for (int i = 0; i < 4; ++i) certs_.push_back(&kit_->credential("bocq-" + std::to_string(i), 1024));
  }
  // The count comes from the library's memory, not from the file, so tests check the two
  // separately.
  unsigned configured() {
    SecTrustListInfo info;
    secGetTrustListInfo(&info);
    return info.configCount;
  }
  std::string file() { return secConfigFilePath(); }
  // Hands back the library's code: 0 when stored or already present, 1 when the list is full, 5
  // when the role is not accepted.
  int add(int i, int role = SEC_ROLE_BOCQ) {
    return secAddConfigEntry(role, u8(certs_[i]->certDer), static_cast<int>(certs_[i]->certDer.size()));
  }
  std::vector<const Credential*> certs_;
};

TEST_F(TrustSessionTest, ACertificateIsStoredOnce) {
  ASSERT_EQ(0, add(0));
  EXPECT_EQ(0, add(0));
  EXPECT_EQ(1u, configured());
  // The second add also reported success, so the file is what shows that no second record was
  // appended.
  EXPECT_EQ(record(certs_[0]->certDer), readFile(file()));
  EXPECT_TRUE(log_.contains("CTL: Found identical existing certificate; no update made."));
  SecTrustListItem item;
  ASSERT_EQ(0, secGetTrustListItem(2, 0, &item));
  EXPECT_EQ(static_cast<uint32_t>(SEC_ROLE_BOCQ), item.role);
  EXPECT_EQ(certs_[0]->subject, item.subjectName);
  EXPECT_EQ(certs_[0]->md5, bytesOf(item.fingerprint, 16));
  EXPECT_EQ(1, secIsServerSecure(2));
}

TEST_F(TrustSessionTest, AtMostThreeAndOnlyOfTheBranchServerRole) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, add(i));
  EXPECT_EQ(1, add(3));
  EXPECT_TRUE(log_.contains("CTL: maximum records exceeded", NUVLogLevel_Error));
  // The list is still full at this point, yet the answer is 5 and not 1: the role is checked
  // before the room.
  EXPECT_EQ(5, add(3, SEC_ROLE_TFTP));
  EXPECT_TRUE(log_.contains("CTL: Invalid input role "));
  EXPECT_EQ(1, secAddConfigEntry(SEC_ROLE_BOCQ, nullptr, 10));
}

TEST_F(TrustSessionTest, ADamagedFileIsReadUpToTheDamageAndRewritten) {
  const std::string whole = record(certs_[0]->certDer) + record(certs_[1]->certDer);
  // The third record is cut to 100 bytes, its 4-byte length and 96 bytes of DER, so the length
  // promises more than follows.
  writeFile(file(), whole + record(certs_[2]->certDer).substr(0, 100));
  EXPECT_EQ(0, secReadConfigTLItems(file().c_str()));
  EXPECT_EQ(2u, configured());
  EXPECT_EQ(whole, readFile(file()));
  // Two trailing bytes are too few even for the 4-byte length; the two whole records before them
  // survive.
  writeFile(file(), whole + "\x01\x02");
  EXPECT_EQ(0, secReadConfigTLItems(file().c_str()));
  EXPECT_TRUE(log_.contains("READ_CFG_TL_FILE Unexpected data length 2"));
  EXPECT_EQ(whole, readFile(file()));
}

TEST_F(TrustSessionTest, RecordsOver2048BytesAreDamage) {
  std::string big(2049, 'x');
  writeFile(file(), record(certs_[0]->certDer) + record(big));
  EXPECT_EQ(0, secReadConfigTLItems(file().c_str()));
  EXPECT_TRUE(log_.contains("READ_CFG_TL_FILE Unexpected record length 2049", NUVLogLevel_Error));
  EXPECT_EQ(1u, configured());
  log_.clear();
  // 2048 is the largest length accepted. The record is kept although its x's are no certificate,
  // because this read looks at the framing when it decides on a rewrite.
  big.resize(2048);
  writeFile(file(), record(certs_[0]->certDer) + record(big));
  EXPECT_EQ(0, secReadConfigTLItems(file().c_str()));
  EXPECT_FALSE(log_.contains("Unexpected record length"));
  EXPECT_EQ(record(certs_[0]->certDer) + record(big), readFile(file())) << "read whole, so not rewritten";
}

TEST_F(TrustSessionTest, SessionsSwitchTheListsAndBack) {
  const Credential& signer = kit_->credential("ctl-signer");
  const Credential& tftp = kit_->credential("ctl-tftp");
  SignedFileLayout s;
  s.fileName = "CTLFile.tlv";
  s.payload = encodeRecord(recordFor(signer, SEC_ROLE_KESP)) + encodeRecord(recordFor(tftp, SEC_ROLE_TFTP));
  const std::string ctl = buildSignedFile(*kit_, s, signer);
  ASSERT_EQ(0, secProcessTrustFile(kit_->file("CTLFile.tlv", ctl).c_str(), 0));
  // Certificate 0 goes into the persistent list and certificate 1 later into the session, so each
  // file shows which list an add reached.
  ASSERT_EQ(0, add(0));

  peers::TempDir session;
  // With 1 the session takes over the signed list but starts without configured certificates; with
  // 0, further down, it gets both files.
  ASSERT_EQ(0, secStartSecuritySession(session.path().c_str(), 1));
  EXPECT_EQ(ctl, readFile(session.path() + "/CTLFile.tlv")) << "persistent list installed in the session";
  EXPECT_EQ(1, secIsServerSecure(0));
  EXPECT_EQ(0u, configured()) << "the session has no configured certificates";
  ASSERT_EQ(0, add(1));
  EXPECT_EQ(record(certs_[1]->certDer), readFile(session.path() + "/CFGFile.data"));

  EXPECT_EQ(0, secEndSecuritySession());
  EXPECT_NE(0, access((session.path() + "/CTLFile.tlv").c_str(), F_OK));
  EXPECT_EQ(1, secIsServerSecure(0));
  // One entry again: certificate 0 is back, and the add made during the session did not reach the
  // persistent list.
  EXPECT_EQ(1u, configured());

  ASSERT_EQ(0, secStartSecuritySession(session.path().c_str(), 0));
  EXPECT_EQ(ctl, readFile(session.path() + "/CTLFile.tlv")) << "copied";
  EXPECT_EQ(record(certs_[0]->certDer), readFile(session.path() + "/CFGFile.data"));
  EXPECT_EQ(0, secEndSecuritySession());
  EXPECT_EQ(-1, secStartSecuritySession(nullptr, 1));
}

TEST_F(TrustSessionTest, EndingASessionWithoutAPersistentListLeavesTheListEmpty) {
  peers::TempDir session;
  ASSERT_EQ(0, secStartSecuritySession(session.path().c_str(), 1));
  EXPECT_EQ(0, secEndSecuritySession());
  SecTrustListInfo info;
  secGetTrustListInfo(&info);
  EXPECT_EQ(0u, info.ctlCount);
}

TEST_F(TrustSessionTest, ClearingRemovesEveryTrustFile) {
  ASSERT_EQ(0, add(0));
  // The file must exist first, or its absence after the clear would prove nothing.
  ASSERT_EQ(0, access(file().c_str(), F_OK));
  EXPECT_EQ(0, secClearTrustList());
  EXPECT_EQ(0u, configured());
  EXPECT_NE(0, access(file().c_str(), F_OK));
}

}  // namespace
}  // namespace sectest
