// Trust-list records, the trust table, its lookups and helpers.

#include "security/sec_trust_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "security/sec_trust_install.h"
#include "security/tests/kit/SecTestKit.h"

namespace {

using sectest::encodeRecord;
using sectest::TrustRecord;

// Views the string's bytes without copying, so the pointer is good while the string lives and
// stays unchanged.
const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string be16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// Subject and certificate are derived from the serial, which keeps the records of one list
// distinct. Passing false leaves the certificate empty, for tests of entries that carry no
// certificate data.
TrustRecord record(uint16_t role, const std::string& serial, bool certificate = true,
                   const std::string& issuer = "O=Sprocall Test;CN=Sprocall Test CA") {
  TrustRecord r;
  r.role = role;
  r.subject = "CN=entry-" + serial;
  r.issuer = issuer;
  r.serial = serial;
  if (certificate) r.certificate = "DER-" + serial;
  return r;
}

// The trust table is shared by the whole process, so it is reset before and after each test. The
// load helpers encode records, fill one of its two lists under the mutex and keep the encoded
// bytes.
class TrustTableTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, initMasterTrustTable()); }
  void TearDown() override { initMasterTrustTable(); }

  void loadCtl(const std::vector<TrustRecord>& records) {
    body_.clear();
    for (const auto& r : records) body_ += encodeRecord(r);
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body_), body_.size()));
    zprReleaseMutex(trustListMutex);
  }
  void loadRyvl(const std::vector<TrustRecord>& records) {
    ryvlBody_.clear();
    for (const auto& r : records) ryvlBody_ += encodeRecord(r);
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, ryvlLoadDataToTable(secMasterTrustTable(), u8(ryvlBody_), ryvlBody_.size()));
    zprReleaseMutex(trustListMutex);
  }

  // The encoded lists are members so that table pointers into them would stay valid after a loader
  // returns. There are two buffers because a test may have both lists loaded at once.
  std::string body_, ryvlBody_;
  LogCapture log_{{"nuv.ecc.tallow"}};
};

struct RecordCase {
  const char* name;
  std::string bytes;
  int result;
  uint16_t length;
  const char* logged;
};

// The parser reports the declared length once the length field itself is accepted, even if the
// record then fails with 29. When the length field is refused (26 or 27), it reports 0.
TEST_F(TrustTableTest, RecordParserCases) {
  // A field is a tag byte, a two-byte length and its value: 3 + 4 = 7 bytes and 3 + 2 = 5 here, so
  // a record with both is 5 + 12 = 17. The one-short case declares 18 and supplies a lone tag byte
  // as the 18th.
  const std::string fields = sectest::field(3, "CN=x") + sectest::field(4, be16(3));
  // The length field takes 5 bytes and this field's head 3, so 4088 bytes of value bring the
  // record to exactly 4096, the largest allowed.
  const std::string big = sectest::field(8, std::string(4096 - 5 - 3, 'z'));
  const RecordCase cases[] = {
      {"length field alone", std::string("\x01\x00\x02\x00\x05", 5), 0, 5, nullptr},
      {"fields end at the length", std::string("\x01\x00\x02", 3) + be16(5 + fields.size()) + fields, 0,
       static_cast<uint16_t>(5 + fields.size()), nullptr},
      {"4096 bytes", std::string("\x01\x00\x02", 3) + be16(4096) + big, 0, 4096, nullptr},
      {"4097 bytes", std::string("\x01\x00\x02", 3) + be16(4097) + big + "z", 27, 0, "RECORD_LENGTH (4097) too big; max allowed is 4096"},
      {"fields one byte short", std::string("\x01\x00\x02", 3) + be16(5 + fields.size() + 1) + fields + "\x02", 29,
       static_cast<uint16_t>(5 + fields.size() + 1), nullptr},
      {"first tag not the length", std::string("\x03\x00\x02\x00\x05", 5), 26, 0,
       "first tag should be RECORD_LENGTH (0x01); got 0x03"},
      {"length value of 3 bytes", std::string("\x01\x00\x03\x00\x00\x05", 6), 27, 0,
       "value size for RECORD_LENGTH must be 2; got 3 instead"},
      {"record below five bytes", std::string("\x01\x00\x02\x00\x04", 5), 29, 4, nullptr},
      {"field runs past the data", std::string("\x01\x00\x02", 3) + be16(40) + sectest::field(3, "CN=x"), 29, 40, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    SecTrustListEntry entry;
    // A start value that no case expects shows whether the parser wrote the length, including the
    // cases where it must write 0.
    uint16_t length = 0xFFFF;
    EXPECT_EQ(c.result, parseCTLRecord(&entry, u8(c.bytes), c.bytes.size(), &length));
    EXPECT_EQ(c.length, length);
    if (c.logged) { EXPECT_TRUE(log_.contains(c.logged, NUVLogLevel_Error)); }
  }
  SecTrustListEntry entry;
  uint16_t length;
  EXPECT_EQ(1, parseCTLRecord(nullptr, u8(cases[0].bytes), 5, &length));
  EXPECT_EQ(1, parseCTLRecord(&entry, nullptr, 5, &length));
}

TEST_F(TrustTableTest, RecordFieldsLandInTheEntry) {
  TrustRecord r = record(4, "\x01\x02");
  r.publicKey = "PUBKEY";
  r.extra = {{12, be16(513)}};
  const std::string bytes = encodeRecord(r);
  SecTrustListEntry e;
  uint16_t length = 0;
  ASSERT_EQ(0, parseCTLRecord(&e, u8(bytes), bytes.size(), &length));
  EXPECT_EQ(bytes.size(), length);
  EXPECT_EQ(4u, e.role);
  EXPECT_EQ("CN=entry-\x01\x02", sectest::bytesOf(e.subjectName, e.subjectNameLength));
  EXPECT_EQ(r.issuer, sectest::bytesOf(e.issuerName, e.issuerNameLength));
  EXPECT_EQ("\x01\x02", sectest::bytesOf(e.serialNumber, e.serialNumberLength));
  EXPECT_EQ("PUBKEY", sectest::bytesOf(e.publicKey, e.publicKeyLength));
  EXPECT_EQ(0u, e.certificateKind);
  EXPECT_EQ(r.certificate, sectest::bytesOf(e.certificate, e.certificateLength));
  EXPECT_EQ(513u, e.tag12Value);

  // Kind 1 marks a certificate given as its SHA-1 digest, kind 0 the certificate itself. The same
  // entry is parsed into again, so values left from the first record must be replaced.
  TrustRecord digest = record(3, "\x07");
  digest.certificate = std::string(20, '\x11');
  digest.certificateIsSha1 = true;
  const std::string second = encodeRecord(digest);
  ASSERT_EQ(0, parseCTLRecord(&e, u8(second), second.size(), &length));
  EXPECT_EQ(1u, e.certificateKind);
  EXPECT_EQ(20, e.certificateLength);
}

TEST_F(TrustTableTest, UnusedTagsAreSkippedSilentlyAndUnknownOnesWithAWarning) {
  TrustRecord r = record(1, "\x05");
  // Tags 2, 8 and 10 are passed over in silence. Tag 13 is skipped as well and the record still
  // parses; the difference is the warning.
  r.extra = {{2, "two"}, {8, "eight"}, {10, "ten"}};
  std::string bytes = encodeRecord(r);
  SecTrustListEntry e;
  uint16_t length;
  EXPECT_EQ(0, parseCTLRecord(&e, u8(bytes), bytes.size(), &length));
  EXPECT_FALSE(log_.contains("skipping unknown tag"));
  r.extra = {{13, "thirteen"}};
  bytes = encodeRecord(r);
  EXPECT_EQ(0, parseCTLRecord(&e, u8(bytes), bytes.size(), &length));
  EXPECT_TRUE(log_.contains("parseCTLRecord: skipping unknown tag: 0x0d", NUVLogLevel_Warning));
}

TEST_F(TrustTableTest, ACertificateTrustListKeepsAtMost128Records) {
  std::vector<TrustRecord> records;
  // Serials run from 0 to 129, so index 127 must hold 0x7F. The two records past the limit are
  // dropped and the load still returns 0.
  for (int i = 0; i < 130; ++i) records.push_back(record(1, std::string(1, static_cast<char>(i))));
  loadCtl(records);
  SecTrustListInfo info;
  ASSERT_EQ(0, secGetTrustListInfo(&info));
  EXPECT_EQ(128u, info.ctlCount);
  SecTrustListItem item;
  EXPECT_EQ(0, secGetTrustListItem(0, 127, &item));
  EXPECT_EQ(std::string(1, '\x7f'), std::string(reinterpret_cast<char*>(item.serialNumber), item.serialNumberLength));
}

TEST_F(TrustTableTest, AnIdentityListGrowsBeyond32Records) {
  // 31 and 32 sit at the 32-record mark; 40 and 100 go past it. A load replaces the list before
  // it, or the counts would add up.
  for (int count : {31, 32, 40, 100}) {
    SCOPED_TRACE(count);
    std::vector<TrustRecord> records;
    for (int i = 0; i < count; ++i) records.push_back(record(51, std::string(1, static_cast<char>(i + 1))));
    loadRyvl(records);
    SecTrustListInfo info;
    ASSERT_EQ(0, secGetTrustListInfo(&info));
    EXPECT_EQ(static_cast<uint32_t>(count), info.ryvlCount);
    SecTrustListItem item;
    ASSERT_EQ(0, secGetTrustListItem(1, count - 1, &item));
    EXPECT_EQ(static_cast<uint8_t>(count), item.serialNumber[0]);
  }
  EXPECT_FALSE(log_.contains("RYVL_LOAD_DATA Failed"));
}

TEST_F(TrustTableTest, ABadRecordEmptiesTheList) {
  // A good record comes first, then one whose first tag is not the length. Finding 0 entries
  // afterwards shows that the good one is gone too, so no half-read list is left in use.
  std::string bad = encodeRecord(record(1, "\x01")) + std::string("\x03\x00\x02\x00\x05", 5);
  zprGetMutex(trustListMutex);
  EXPECT_EQ(26, CTL_ParseCTLToTable(secMasterTrustTable(), u8(bad), bad.size()));
  EXPECT_EQ(26, ryvlLoadDataToTable(secMasterTrustTable(), u8(bad), bad.size()));
  EXPECT_EQ(1, CTL_ParseCTLToTable(secMasterTrustTable(), nullptr, 5));
  zprReleaseMutex(trustListMutex);
  SecTrustListInfo info;
  secGetTrustListInfo(&info);
  EXPECT_EQ(0u, info.ctlCount);
  EXPECT_EQ(0u, info.ryvlCount);
}

TEST_F(TrustTableTest, ServerSecurityNeedsCertificateDataOfAnAgreeingRole) {
  EXPECT_EQ(0, secIsServerSecure(0));
  loadCtl({record(3, "\x01", false)});
  EXPECT_EQ(0, secIsServerSecure(0)) << "role 3 without certificate data";
  loadCtl({record(2, "\x02")});
  EXPECT_EQ(1, secIsServerSecure(0)) << "role 2 serves configuration files";
  EXPECT_EQ(1, secIsServerSecure(1));
  EXPECT_EQ(0, secIsServerSecure(2));
  EXPECT_EQ(0, secIsServerSecure(3));
  // With false, record() adds no certificate, and the extra field supplies tag 11 with a length of
  // 0. The entry is then of kind 1 without data, and the kind alone is enough.
  TrustRecord digestOnly = record(5, "\x03", false);
  digestOnly.certificateIsSha1 = true;
  digestOnly.certificate = "";
  digestOnly.extra = {{11, ""}};
  loadCtl({digestOnly});
  EXPECT_EQ(1, secIsServerSecure(2)) << "kind 1 counts without bytes";
  EXPECT_EQ(-1, secIsServerSecure(4));
  EXPECT_TRUE(log_.contains("Invalid SecServerType passed to secIsServerSecure", NUVLogLevel_Error));
}

TEST_F(TrustTableTest, SignerComparisonMatchesRoleSerialAndIssuer) {
  loadCtl({record(0, "\x10"), record(2, "\x20"), record(3, "\x30"), record(51, "\x51"), record(7, "\x70")});
  // The search takes an entry as its key. Clearing it first keeps the fields not set here from
  // holding stray values; the casts are needed because the entry's pointers are not const.
  auto find = [](unsigned role, const std::string& serial, const std::string& issuer) {
    SecTrustListEntry key;
    std::memset(&key, 0, sizeof(key));
    key.role = role;
    key.serialNumber = const_cast<uint8_t*>(u8(serial));
    key.serialNumberLength = static_cast<uint16_t>(serial.size());
    key.issuerName = const_cast<uint8_t*>(u8(issuer));
    key.issuerNameLength = static_cast<uint16_t>(issuer.size());
    return secFindTrustListItem(&key, secSignerCmp);
  };
  const std::string ca = "O=Sprocall Test;CN=Sprocall Test CA";
  // Asking for role 51 accepts entries of roles 0, 2, 3 and 51, but not 7; role 23 does accept 7.
  for (const char* serial : {"\x10", "\x20", "\x30", "\x51"}) EXPECT_NE(nullptr, find(51, serial, ca)) << serial[0];
  EXPECT_EQ(nullptr, find(51, "\x70", ca));
  EXPECT_NE(nullptr, find(23, "\x70", ca));
  // An entry of role 2 serves a request for 1 or for 3, yet an entry of role 3 does not serve a
  // request for 1.
  EXPECT_NE(nullptr, find(3, "\x20", ca)) << "a TFTP signer may hold role 2";
  EXPECT_NE(nullptr, find(1, "\x20", ca));
  EXPECT_EQ(nullptr, find(1, "\x30", ca));
  EXPECT_EQ(nullptr, find(0, "\x11", ca));
  // A certificate of another CA that happens to carry a listed serial number vouches for nothing.
  EXPECT_EQ(nullptr, find(23, "\x70", "O=Elsewhere;CN=Another CA"));
  EXPECT_NE(nullptr, find(23, "\x70", ca + std::string(1, '\0'))) << "a terminating zero is not part of the name";
}

TEST_F(TrustTableTest, RoleMatchingRules) {
  // With role 2 alone in the set, 1 and 3 match because 2 covers both, and 51 and 23 match as
  // wider requests. Role 4 has no such link.
  const uint8_t roles[] = {2};
  SecRoles set = {roles, 1};
  EXPECT_TRUE(secIsRoleMatch(1, &set));
  EXPECT_TRUE(secIsRoleMatch(3, &set));
  EXPECT_TRUE(secIsRoleMatch(51, &set));
  EXPECT_TRUE(secIsRoleMatch(23, &set));
  EXPECT_FALSE(secIsRoleMatch(4, &set));
  EXPECT_FALSE(secIsRoleMatch(1, nullptr));
  EXPECT_TRUE(log_.contains("Security role match - invalid roles parameter.", NUVLogLevel_Error));
  // The special rule applies to 51 as the first argument: it takes 0 and 3 but not 1. Role 51 has
  // no name in convertRoleToString, though it takes part in matching.
  EXPECT_TRUE(secSpecialRoleMatch(51, 0));
  EXPECT_TRUE(secSpecialRoleMatch(51, 3));
  EXPECT_FALSE(secSpecialRoleMatch(51, 1));
  EXPECT_FALSE(secSpecialRoleMatch(3, 2));
  EXPECT_STREQ("SEC_ROLE_ORVEX_TFTP", convertRoleToString(2));
  EXPECT_STREQ("SEC_ROLE_QUIL", convertRoleToString(21));
  EXPECT_STREQ("SEC_ROLE_ANY", convertRoleToString(23));
  EXPECT_STREQ("UNKNOWN", convertRoleToString(51));
  EXPECT_STREQ("UNKNOWN", convertRoleToString(8));
}

TEST_F(TrustTableTest, ValidationRequirements) {
  EXPECT_FALSE(ctlValidationRequired());
  EXPECT_FALSE(ryvlValidationRequired());
  // An identity list of nothing but role 21 requires no validation. One more entry of role 3 turns
  // the requirement on for both lists, with the certificate trust list still empty.
  loadRyvl({record(21, "\x21")});
  EXPECT_FALSE(ctlValidationRequired()) << "only a trust verification service";
  EXPECT_FALSE(ryvlValidationRequired());
  loadRyvl({record(21, "\x21"), record(3, "\x03")});
  EXPECT_TRUE(ctlValidationRequired());
  EXPECT_TRUE(ryvlValidationRequired());
  loadRyvl({record(7, "\x07")});
  loadCtl({record(7, "\x08")});
  EXPECT_TRUE(ctlValidationRequired()) << "any CTL entry";
}

TEST_F(TrustTableTest, ReadOut) {
  loadCtl({record(4, std::string(25, '\x09'))});
  SecTrustListItem item;
  ASSERT_EQ(0, secGetTrustListItem(0, 0, &item));
  EXPECT_EQ(4u, item.role);
  EXPECT_STREQ(("CN=entry-" + std::string(25, '\x09')).c_str(), item.subjectName);
  EXPECT_EQ(20u, item.serialNumberLength) << "serial cut to 20 bytes";
  // One record is loaded, so index 0 is the last valid one. List number 2 names no list and gives
  // the same code, 6.
  EXPECT_EQ(6, secGetTrustListItem(0, 1, &item));
  EXPECT_TRUE(log_.contains("TL: Index Out of bound", NUVLogLevel_Error));
  EXPECT_EQ(6, secGetTrustListItem(2, 0, &item));
  EXPECT_EQ(-1, secGetTrustListInfo(nullptr));
  EXPECT_TRUE(log_.contains("SecTrustListInfo buffer is NULL"));
}

TEST(TrustListHelpers, HexAndTextCopies) {
  char text[16];
  const uint8_t bytes[] = {0x0A, 0x1B, 0xFF};
  EXPECT_TRUE(copyBytesToHexString(bytes, 3, text, sizeof(text)));
  EXPECT_STREQ("0A:1B:FF", text);
  // Three bytes need 6 digits, 2 colons and the terminator, 9 in total: room for 9 passes and 8
  // fails.
  EXPECT_TRUE(copyBytesToHexString(bytes, 3, text, 9));
  EXPECT_FALSE(copyBytesToHexString(bytes, 3, text, 8));
  EXPECT_TRUE(copyBytesToHexString(nullptr, 0, text, sizeof(text)));
  EXPECT_STREQ("", text);
  EXPECT_TRUE(copyBytesToStr("abc", 3, text, sizeof(text)));
  EXPECT_STREQ("abc", text);
  EXPECT_FALSE(copyBytesToStr("abc", 3, text, 3));
  EXPECT_FALSE(copyBytesToStr("abc", 3, text, 1));
  // A null source is accepted with length 0 and gives an empty string, but a null destination is
  // refused.
  EXPECT_TRUE(copyBytesToStr(nullptr, 0, text, sizeof(text)));
  EXPECT_FALSE(copyBytesToStr(nullptr, 0, nullptr, sizeof(text)));
}

// FIPS 180 SHA-1 examples.
TEST(TrustListHelpers, Sha1KnownAnswers) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    uint8_t digest[20];
    // This function returns nonzero for success and 0 for failure, the reverse of the table
    // loaders.
    ASSERT_NE(0, sec_compute_sha1_hash(digest, u8(c.input), static_cast<int>(c.input.size())));
    EXPECT_EQ(c.digest, sectest::hex(std::string(reinterpret_cast<char*>(digest), 20)));
  }
  uint8_t digest[20];
  // A length of 0 is refused, although SHA-1 itself defines a digest for empty input.
  EXPECT_EQ(0, sec_compute_sha1_hash(digest, u8(std::string("x")), 0));
  EXPECT_EQ(0, sec_compute_sha1_hash(nullptr, u8(std::string("x")), 1));
}

TEST(TrustListHelpers, DistinguishedNamesCompareByCommonNameUnitAndOrganisation) {
  const std::string a = "C=US;O=Example;OU=Voice;CN=host";
  // The country differs, the order is reversed and the separators are semicolons in one name and
  // commas in the other; none of this counts.
  EXPECT_EQ(0, secCompareDNs(a.c_str(), a.size(), "CN=host,OU=Voice,O=Example,C=DE", 31));
  EXPECT_EQ(1, secCompareDNs(a.c_str(), a.size(), "CN=other;OU=Voice;O=Example", 27));
  EXPECT_EQ(0, secCompareDNs("cn=h;o=x", 8, "CN=h;O=x", 8));
}

TEST(TrustListHelpers, LoadingFiles) {
  peers::TempDir dir;
  LogCapture log({"nuv.ecc.tallow"});
  dir.write("empty", "");
  dir.write("data", "0123456789");
  SecFileBuffer file = {nullptr, 0};
  // Empty and absent files give the same code, 3, while a null path gives -1.
  EXPECT_EQ(3, secLoadFile((dir.path() + "/empty").c_str(), &file));
  EXPECT_TRUE(log.contains("Load File:  Invalid file size: "));
  EXPECT_EQ(3, secLoadFile((dir.path() + "/absent").c_str(), &file));
  EXPECT_EQ(-1, secLoadFile(nullptr, &file));
  ASSERT_EQ(0, secLoadFile((dir.path() + "/data").c_str(), &file));
  EXPECT_EQ("0123456789", sectest::bytesOf(file.buffer, file.length));
  // Freeing also clears the pointer and the length, so the structure cannot be mistaken for a
  // loaded file.
  EXPECT_EQ(0, secFreeFile(&file));
  EXPECT_EQ(nullptr, file.buffer);
  EXPECT_EQ(0u, file.length);
  EXPECT_EQ(10, secGetFileSize((dir.path() + "/data").c_str()));
  EXPECT_EQ(3, secGetFileSize((dir.path() + "/absent").c_str()));
}

}  // namespace
