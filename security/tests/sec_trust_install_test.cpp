// Processing and installing trust-list files and bytes.

#include "security/sec_trust_install.h"

#include <unistd.h>

#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// Starts each test with an initialised security directory and three credentials. Tests build
// signed files with list() and feed them in as a path or as bytes; source 0 selects the
// certificate trust list, 1 the identity list.
class TrustInstallTest : public SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    signer_ = &kit_->credential("ctl-signer");
    tftp_ = &kit_->credential("ctl-tftp");
    orvex_ = &kit_->credential("ctl-orvex");
  }

  // The tail is added before signing, so a malformed tail still carries a valid signature. Such a
  // file passes verification and fails later, when its records are parsed.
  std::string list(const std::vector<TrustRecord>& records, const Credential& signer, const char* name = "CTLFile.tlv",
                   const std::string& tail = "") {
    SignedFileLayout s;
    s.fileName = name;
    for (const auto& r : records) s.payload += encodeRecord(r);
    s.payload += tail;
    return buildSignedFile(*kit_, s, signer);
  }
  // The signer appears in its own list, which is what lets a first installation succeed without an
  // earlier list to check against.
  std::string ctl(const std::string& tail = "") {
    return list({recordFor(*signer_, SEC_ROLE_KESP), recordFor(*tftp_, SEC_ROLE_TFTP)}, *signer_, "CTLFile.tlv", tail);
  }
  // In the returned array, entry 0 is the installed certificate trust list, 1 its backup and 2 the
  // installed identity list.
  std::string mainPath() { return secGetTrustListFiles()[0]; }
  SecTrustListInfo info() {
    SecTrustListInfo i;
    secGetTrustListInfo(&i);
    return i;
  }

  const Credential* signer_ = nullptr;
  const Credential* tftp_ = nullptr;
  const Credential* orvex_ = nullptr;
};

TEST_F(TrustInstallTest, FirstContactTakesAListOnTheStrengthOfItsOwnSigner) {
  const std::string file = ctl();
  const std::string incoming = kit_->file("CTLFile.tlv", file);
  ASSERT_EQ(0, secProcessTrustFile(incoming.c_str(), 0));
  EXPECT_TRUE(log_.contains("Using leap of faith to accept TL file", NUVLogLevel_Warning));
  EXPECT_TRUE(log_.contains("TL file updated.", NUVLogLevel_Info));
  EXPECT_EQ(2u, info().ctlCount);
  EXPECT_EQ(file, readFile(mainPath()));
  // The digest covers the whole signed file, header included, not just the records.
  EXPECT_EQ(kit_->sha1(file), bytesOf(info().ctlDigest, 20));
  EXPECT_EQ(1, secIsServerSecure(0));
  EXPECT_NE(0, access(secGetTrustListFiles()[1], F_OK)) << "no backup left";

  log_.clear();
  EXPECT_EQ(0, secProcessTrustFile(mainPath().c_str(), 0));
  EXPECT_TRUE(log_.contains("validateSignedCTL: new TL matches old, not updating", NUVLogLevel_Info));
}

TEST_F(TrustInstallTest, ALaterListMustBeSignedByATrustedSigner) {
  ASSERT_EQ(0, secProcessTrustData(u8(ctl()), ctl().size(), 0));
  // The orvex_ record takes the place of the TFTP one, so server type 0 drops to 0 and type 1
  // becomes 1. A table that merged lists would still report type 0 as secure.
  const std::string newer = list({recordFor(*signer_, SEC_ROLE_KESP), recordFor(*orvex_, SEC_ROLE_ORVEX)}, *signer_);
  ASSERT_EQ(0, secProcessTrustFile(kit_->file("CTLFile.tlv", newer).c_str(), 0));
  // The log still holds the warning from the first installation, so one is allowed and a second
  // fails the test.
  EXPECT_FALSE(log_.contains("leap of faith", NUVLogLevel_Warning) && log_.count("leap of faith") > 1);
  EXPECT_EQ(0, secIsServerSecure(0));
  EXPECT_EQ(1, secIsServerSecure(1));

  const Credential& stranger = kit_->credential("ctl-stranger");
  // This list names its own signer, which was enough on first contact. With a list installed, the
  // signer has to be found there instead.
  const std::string forged = list({recordFor(stranger, SEC_ROLE_KESP), recordFor(stranger, SEC_ROLE_ORVEX_TFTP)}, stranger);
  log_.clear();
  EXPECT_EQ(1, secProcessTrustFile(kit_->file("CTLFile.tlv", forged).c_str(), 0));
  EXPECT_TRUE(log_.contains("validateSignedCTL: Envelope validation failed", NUVLogLevel_Error));
  EXPECT_TRUE(log_.contains("TL file could not be verified.", NUVLogLevel_Error));
  EXPECT_EQ(newer, readFile(mainPath())) << "the installed list stays";
  // Role 2 in the refused list would make type 0 secure, so 0 here shows that its records did not
  // reach the table.
  EXPECT_EQ(0, secIsServerSecure(0));
  EXPECT_EQ(1, secProcessTrustData(u8(forged), forged.size(), 0));
}

TEST_F(TrustInstallTest, AFirstListThatDoesNotVerifyLeavesItsSourceEmpty) {
  const Credential& stranger = kit_->credential("ctl-stranger");
  const std::string unsigned_ = list({recordFor(*tftp_, SEC_ROLE_TFTP)}, stranger);
  EXPECT_EQ(1, secProcessTrustData(u8(unsigned_), unsigned_.size(), 0));
  EXPECT_EQ(0u, info().ctlCount);
  EXPECT_EQ(1, secProcessTrustFile(kit_->file("CTLFile.tlv", unsigned_).c_str(), 0));
  EXPECT_EQ(0u, info().ctlCount);
  EXPECT_NE(0, access(mainPath().c_str(), F_OK));
  // Here the signer is listed, but the signed header names the identity list's file while source 0
  // was asked for.
  const std::string wrongName = list({recordFor(*signer_, SEC_ROLE_KESP)}, *signer_, "RYVLFile.tlv");
  EXPECT_EQ(1, secProcessTrustData(u8(wrongName), wrongName.size(), 0));
}

TEST_F(TrustInstallTest, ShortInputs) {
  const std::string junk(99, 'j');
  EXPECT_EQ(1, secProcessTrustData(u8(junk), 99, 0));
  EXPECT_TRUE(log_.contains("validateSignedCTLData: Internal error: Invalid input arguments", NUVLogLevel_Error));
  const std::string hundred(100, 'j');
  log_.clear();
  EXPECT_EQ(1, secProcessTrustData(u8(hundred), 100, 0));
  EXPECT_TRUE(log_.contains("TL_HDR_LEN 'T'/'L' of version/hdr-len TLV(s) wrong"));
  EXPECT_TRUE(log_.contains("Failed to extract file header length"));
  // Two limits apply to files. 31 bytes fail the file check; 50 bytes pass it but fall short of
  // the 100 bytes that validation needs.
  EXPECT_EQ(1, secProcessTrustFile(kit_->file("short", std::string(31, 's')).c_str(), 0));
  EXPECT_TRUE(log_.contains("ctlVerifyFile: TL file too small: "));
  log_.clear();
  EXPECT_EQ(1, secProcessTrustFile(kit_->file("short", std::string(50, 's')).c_str(), 0));
  EXPECT_FALSE(log_.contains("TL file too small"));
  EXPECT_TRUE(log_.contains("validateSignedCTL: Internal error: Invalid input arguments"));
  EXPECT_EQ(1, secProcessTrustData(u8(ctl()), ctl().size(), 2));
  EXPECT_TRUE(log_.contains("Unsupported Trust Source."));
}

TEST_F(TrustInstallTest, HeaderLengthOfAListFile) {
  std::string bytes(120, '\0');
  // Tag 1 holds the two bytes 01 01 and tag 2 the header length, 0x0063 = 99. Changing byte 9 to
  // 0x64 gives 100, the smallest accepted value. A refused length is reported as ~0u.
  bytes.replace(0, 10, std::string("\x01\x00\x02\x01\x01\x02\x00\x02\x00\x63", 10));
  unsigned length = 0;
  EXPECT_EQ(6, getHdrLen(bytes.size(), u8(bytes), &length));
  EXPECT_EQ(~0u, length);
  EXPECT_TRUE(log_.contains("TL_HDR_LEN hdr-len too small (99 byte), must be  >= 100 byte"));
  bytes[9] = 0x64;
  EXPECT_EQ(0, getHdrLen(bytes.size(), u8(bytes), &length));
  EXPECT_EQ(100u, length);
  EXPECT_EQ(15, getHdrLen(99, u8(bytes), &length));
  EXPECT_EQ(20, getHdrLen(bytes.size(), u8(bytes), nullptr));
}

TEST_F(TrustInstallTest, AListWhoseRecordsFailToInstallRestoresThePreviousFile) {
  const std::string first = ctl();
  ASSERT_EQ(0, secProcessTrustFile(kit_->file("CTLFile.tlv", first).c_str(), 0));
  // Each tail follows two good records. The first starts with tag 3 where tag 1 is due; the second
  // declares 0x1001 = 4097 bytes, above the limit of 4096; the third declares 9 but supplies 8.
  struct Case {
    const char* name;
    std::string tail;
    const char* line;
  } cases[] = {
      {"missing record length", std::string("\x03\x00\x02\x00\x05", 5), "TL parse to table: CTL_ERR_MISSING_RECORD_LENGTH"},
      {"record too big", std::string("\x01\x00\x02\x10\x01", 5), "TL parse to table: CTL_ERR_INVALID_RECORD_LENGTH"},
      {"fields short of the length", std::string("\x01\x00\x02\x00\x09\x03\x00\x00", 8), "TL parse to table: CTL unknown return code 29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // The signature is good, so the failure comes when the records are loaded. The earlier file
    // and its two records must then be back in place, which also gives the next case the same
    // start.
    EXPECT_EQ(1, secProcessTrustFile(kit_->file("CTLFile.tlv", ctl(c.tail)).c_str(), 0));
    EXPECT_TRUE(log_.contains(c.line, NUVLogLevel_Error)) << c.line;
    EXPECT_TRUE(log_.contains("validateSignedCTL: Failed to update TL in flash"));
    EXPECT_EQ(first, readFile(mainPath()));
    EXPECT_EQ(2u, info().ctlCount);
    EXPECT_NE(0, access(secGetTrustListFiles()[1], F_OK)) << "backup removed";
  }
}

TEST_F(TrustInstallTest, AFailedFirstInstallationDeletesTheBadFile) {
  ASSERT_EQ(0, secProcessTrustData(u8(ctl()), ctl().size(), 0));
  ASSERT_TRUE(ryvlValidationRequired());
  // No earlier identity list exists, so there is no backup to restore and the new file has to be
  // deleted instead.
  const std::string ryvl = list({recordFor(*tftp_, SEC_ROLE_RYVL_SIGNER)}, *signer_, "RYVLFile.tlv",
                                std::string("\x03\x00\x02\x00\x05", 5));
  const char* ryvlMain = secGetTrustListFiles()[2];
  EXPECT_EQ(1, secProcessTrustFile(kit_->file("RYVLFile.tlv", ryvl).c_str(), 1));
  EXPECT_NE(0, access(ryvlMain, F_OK)) << "no half-installed file is left for the next start";
}

TEST_F(TrustInstallTest, IdentityListsInstallBesideTheCertificateTrustList) {
  ASSERT_EQ(0, secProcessTrustData(u8(ctl()), ctl().size(), 0));
  const std::string ryvl = list({recordFor(*orvex_, SEC_ROLE_ORVEX), recordFor(*orvex_, SEC_ROLE_BOCQ)}, *signer_, "RYVLFile.tlv");
  ASSERT_EQ(0, secProcessTrustFile(kit_->file("RYVLFile.tlv", ryvl).c_str(), 1));
  EXPECT_EQ(2u, info().ryvlCount);
  EXPECT_EQ(1, secIsServerSecure(2));
  EXPECT_EQ(ryvl, readFile(secGetTrustListFiles()[2]));
}

TEST_F(TrustInstallTest, AcceptedBytesOutliveTheCallersBuffer) {
  const std::string file = ctl();
  std::vector<uint8_t>* bytes = new std::vector<uint8_t>(file.begin(), file.end());
  ASSERT_EQ(0, secProcessTrustData(bytes->data(), bytes->size(), 0));
  // Overwriting before the delete makes a stale pointer show up as 0xEE bytes; freed memory might
  // otherwise still hold the right text.
  std::fill(bytes->begin(), bytes->end(), 0xEE);
  delete bytes;
  SecTrustListItem item;
  ASSERT_EQ(0, secGetTrustListItem(0, 1, &item));
  EXPECT_EQ(tftp_->subject, item.subjectName);
  EXPECT_EQ(1, secIsServerSecure(0));
}

TEST_F(TrustInstallTest, AListOfMoreThan64KilobytesIsCheckedWhole) {
  // Twenty fields of 3500 bytes come to 70000, past what a 16-bit length can hold, while each
  // record stays under the limit of 4096.
  std::vector<TrustRecord> records = {recordFor(*signer_, SEC_ROLE_KESP)};
  for (int i = 0; i < 20; ++i) {
    TrustRecord r = recordFor(*orvex_, SEC_ROLE_ORVEX, false);
    r.serial = std::string(1, static_cast<char>(i + 1));
    r.extra = {{8, std::string(3500, static_cast<char>('a' + i))}};
    records.push_back(r);
  }
  const std::string big = list(records, *signer_);
  ASSERT_GT(big.size(), 65535u);
  std::string flipped = big;
  // This byte lies beyond offset 65535, so a digest over a length cut to 16 bits would miss the
  // change.
  flipped[big.size() - 100] ^= 1;
  EXPECT_EQ(1, secProcessTrustData(u8(flipped), flipped.size(), 0));
  ASSERT_EQ(0, secProcessTrustData(u8(big), big.size(), 0));
  EXPECT_EQ(21u, info().ctlCount);
}

}  // namespace
}  // namespace sectest
