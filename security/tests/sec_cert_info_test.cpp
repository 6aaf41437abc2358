// Certificate information records and validation against the trust lists and Quil.

#include "security/sec_cert_info.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/x509.h>

#include "security/sec_ossl.h"
#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// These tests check what is read out of a certificate and whether a certificate is accepted for a
// role. The extraction tests compare the filled record with values the test kit holds for the same
// credential, or with hand-built serials and times. The validation tests encode trust records,
// load them into the master table with loadCtl() and then ask for a verdict, where 0 accepts and 1
// refuses. Since several causes share one result code, the captured log tells them apart.
class CertInfoTest : public SecLibraryTest {
 protected:
  SecX509CertificateInfo infoOf(const Credential& c) {
    SecX509CertificateInfo info;
    std::memset(&info, 0, sizeof(info));
    // The buffer borrows the credential's bytes without copying them. The cast is needed because
    // SecBuffer holds a non-const pointer.
    SecBuffer buffer = {const_cast<uint8_t*>(u8(c.certDer)), static_cast<uint32_t>(c.certDer.size())};
    EXPECT_EQ(0, secGetCertificateInfo(&buffer, &info));
    return info;
  }

  void loadCtl(const std::vector<TrustRecord>& records) {
    // Clearing first makes a second call build a fresh list. The records are then joined back to
    // back into one body, kept in a member so that the bytes outlive this call.
    body_.clear();
    for (const auto& r : records) body_ += encodeRecord(r);
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body_), body_.size()));
    zprReleaseMutex(trustListMutex);
  }
  std::string body_;
};

TEST_F(CertInfoTest, InformationEqualsWhatOpensslReports) {
  for (const char* name : {"info-a", "info-b", "info-c"}) {
    SCOPED_TRACE(name);
    const Credential& c = kit_->credential(name);
    SecX509CertificateInfo info = infoOf(c);
    EXPECT_EQ(16, info.fingerprintLength);
    EXPECT_EQ(c.md5, bytesOf(info.fingerprint, 16));
    // An MD5 digest fills 16 bytes of the longer field. The next four still hold the zeros
    // infoOf() put there.
    EXPECT_EQ(std::string(4, '\0'), bytesOf(info.fingerprint + 16, 4));
    EXPECT_EQ(c.subject, info.subject);
    // The stored length counts the terminating zero, hence one more than the string.
    EXPECT_EQ(static_cast<int>(c.subject.size()) + 1, info.subjectLength);
    EXPECT_EQ(c.issuer, info.issuer);
    // Serials are binary and may contain zero bytes, so they are compared by length and not as C
    // strings.
    EXPECT_EQ(c.serial, bytesOf(info.serialNumber, static_cast<size_t>(info.serialNumberLength)));
    EXPECT_EQ(c.notBefore, static_cast<long long>(info.validFrom));
    EXPECT_EQ(c.notAfter, static_cast<long long>(info.validUntil));
  }
}

TEST_F(CertInfoTest, BadArgumentsAndBadDer) {
  SecX509CertificateInfo info;
  EXPECT_EQ(-1, secGetCertificateInfo(nullptr, &info));
  SecBuffer empty = {nullptr, 0};
  EXPECT_EQ(-1, secGetCertificateInfo(&empty, &info));
  // This message belongs to the missing data above; the junk bytes below get as far as the parser
  // and log a different one.
  EXPECT_TRUE(log_.contains("[Certificate Info] Invalid certificate passed"));
  std::string junk = "not a certificate";
  SecBuffer bad = {const_cast<uint8_t*>(u8(junk)), static_cast<uint32_t>(junk.size())};
  EXPECT_EQ(-1, secGetCertificateInfo(&bad, &info));
  EXPECT_TRUE(log_.contains("[Certificate Info]Failed to create  cert struct", NUVLogLevel_Error));
  EXPECT_EQ(-1, secGetX509CertificateInfo(nullptr, &info));
}

TEST_F(CertInfoTest, ALongSubjectIsCutAt255Characters) {
  // 60 characters stay under OpenSSL's limit of 64 for one OU, so it takes several to pass 255.
  // The subject given here has 16 + 4 * 64 + 8 = 280 characters.
  const std::string ou(60, 'u');
  const Credential& c = kit_->credentialFor("long-subject",
                                            "/O=Sprocall Test/OU=" + ou + "/OU=" + ou + "/OU=" + ou + "/OU=" + ou + "/CN=long",
                                            1024, {});
  SecX509CertificateInfo info = infoOf(c);
  EXPECT_EQ(255u, std::strlen(info.subject));
  // 255 characters and the terminating zero. The cut text is a plain prefix of the full subject.
  EXPECT_EQ(256, info.subjectLength);
  EXPECT_EQ(c.subject.substr(0, 255), info.subject);
  EXPECT_TRUE(log_.contains("Print Cert Name: Ran out of space when loading X509 name", NUVLogLevel_Warning));
}

// Serial numbers: an X509 object with the given serial, built in memory.
struct SerialCase {
  const char* name;
  const char* bignum;  // hex, "-" for negative
  std::string stored;  // empty: no serial stored
};

TEST_F(CertInfoTest, SerialNumbersAreStoredAsTwosComplement) {
  // A positive serial whose top bit is set gains a leading zero byte, so 8001 becomes 00 80 01,
  // while -256 becomes FF 00. The field takes 20 bytes: 7A... fits exactly, but 9A... would need a
  // 21st byte for the sign and is not stored.
  const SerialCase cases[] = {
      {"leading bit set", "8001", std::string("\x00\x80\x01", 3)},
      {"plain", "1234", "\x12\x34"},
      {"negative -256", "-100", std::string("\xFF\x00", 2)},
      {"negative -1", "-01", "\xFF"},
      {"20 bytes with leading bit", "9A0102030405060708090A0B0C0D0E0F10111213", ""},
      {"20 bytes", "7A0102030405060708090A0B0C0D0E0F10111213", unhex("7A0102030405060708090A0B0C0D0E0F10111213")},
      {"21 bytes", "010102030405060708090A0B0C0D0E0F1011121314", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secossl::X509Ptr x509(X509_new());
    // With a null pointer BN_hex2bn allocates the number itself. X509_set_serialNumber then copies
    // the serial, so both temporaries can be freed before the certificate is read.
    BIGNUM* bn = nullptr;
    ASSERT_NE(0, BN_hex2bn(&bn, c.bignum));
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
    X509_set_serialNumber(x509.get(), serial);
    ASN1_INTEGER_free(serial);
    BN_free(bn);
    SecX509CertificateInfo info;
    std::memset(&info, 0, sizeof(info));
    // The call succeeds even when the serial is refused. The length then stays at the zero from
    // memset, which gives the empty string the case expects.
    EXPECT_EQ(0, secGetX509CertificateInfo(x509.get(), &info));
    EXPECT_EQ(c.stored, bytesOf(info.serialNumber, static_cast<size_t>(info.serialNumberLength)));
  }
  // The logged length is that of the magnitude, without the sign byte: the 9A... case reports 20
  // although it would need 21.
  EXPECT_TRUE(log_.contains("Serial number is too big; length = 20", NUVLogLevel_Error));
  EXPECT_TRUE(log_.contains("Serial number is too big; length = 21", NUVLogLevel_Error));
}

// The expected value is in seconds since 1970 UTC; 0 also stands for text that cannot be read as a
// time.
struct TimeCase {
  const char* text;
  int type;
  long long expected;
};

TEST_F(CertInfoTest, AsnTimes) {
  // Two-digit years up to 49 fall in the 2000s and those from 50 in the 1900s, so the first and
  // third cases are one second apart. An offset is subtracted to reach UTC: midnight at +0100 is
  // 1262304000 - 3600 = 1262300400, and at -0130 it is 5400 later. Fractions are dropped. A
  // missing or unknown zone and month 13 give 0.
  const TimeCase cases[] = {
      {"491231235959Z", V_ASN1_UTCTIME, 2524607999LL},
      {"500101000000Z", V_ASN1_UTCTIME, -631152000LL},
      {"20500101000000Z", V_ASN1_GENERALIZEDTIME, 2524608000LL},
      {"1001010000+0100", V_ASN1_UTCTIME, 1262300400LL},
      {"1001010000-0130", V_ASN1_UTCTIME, 1262309400LL},
      {"100101000000.5Z", V_ASN1_UTCTIME, 1262304000LL},
      {"1001010000", V_ASN1_UTCTIME, 0},
      {"1001010000X", V_ASN1_UTCTIME, 0},
      {"201001010000", V_ASN1_GENERALIZEDTIME, 0},
      {"1013010000Z", V_ASN1_UTCTIME, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASN1_STRING* s = ASN1_STRING_type_new(c.type);
    // ASN1_STRING_set stores the text without checking it, which is what lets the malformed times
    // reach the function.
    ASN1_STRING_set(s, c.text, static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(c.expected, static_cast<long long>(getTimeFromASN1(s)));
    ASN1_STRING_free(s);
  }
}

TEST_F(CertInfoTest, ValidationAgainstTheTrustLists) {
  const Credential& peer = kit_->credential("validated-peer");
  const Credential& other = kit_->credential("unlisted-peer");
  TrustRecord byDigest = recordFor(other, SEC_ROLE_TRELL, false);
  // This record carries the 20-byte SHA-1 digest in place of the certificate, and the flag on the
  // next line says so.
  byDigest.certificate = kit_->sha1(other.certDer);
  byDigest.certificateIsSha1 = true;
  loadCtl({recordFor(peer, SEC_ROLE_ORVEX_TFTP), byDigest});
  secossl::X509Ptr x509 = secossl::parseCertificate(u8(peer.certDer), peer.certDer.size());
  secossl::X509Ptr x509Other = secossl::parseCertificate(u8(other.certDer), other.certDer.size());
  // One record with the combined role answers for both ORVEX and TFTP, but not for TRELL, where
  // the same certificate is refused.
  EXPECT_EQ(0, secValidateCertificateUsingTL(SEC_ROLE_ORVEX, x509.get()));
  EXPECT_EQ(0, secValidateCertificateUsingTL(SEC_ROLE_TFTP, x509.get()));
  EXPECT_EQ(1, secValidateCertificateUsingTL(SEC_ROLE_TRELL, x509.get()));
  EXPECT_TRUE(log_.contains("No match found in trust list against the item", NUVLogLevel_Error));
  EXPECT_EQ(0, secValidateCertificateUsingTL(SEC_ROLE_TRELL, x509Other.get())) << "by SHA-1 digest";
  EXPECT_EQ(0, secValidateCertificate(x509.get(), SEC_ROLE_ORVEX));
}

TEST_F(CertInfoTest, AnExpiredListedCertificateIsTrustedWithAWarning) {
  const Credential& peer = kit_->credential("validated-peer");
  secossl::X509Ptr x509 = secossl::parseCertificate(u8(peer.certDer), peer.certDer.size());
  // The same certificate as the list holds, with its end date moved into the past.
  ASN1_TIME* past = ASN1_TIME_set(nullptr, 1000000000);
  // The setter copies the time, so it is freed at once. The changed date leaves the old signature
  // in place; acceptance below rests on the match with the list.
  X509_set1_notAfter(x509.get(), past);
  ASN1_TIME_free(past);
  unsigned char* der = nullptr;
  // With a null output pointer i2d_X509 allocates the buffer, which must go back through
  // OPENSSL_free. Listing this new encoding makes the record equal the changed certificate byte
  // for byte.
  const int length = i2d_X509(x509.get(), &der);
  TrustRecord listed = recordFor(peer, SEC_ROLE_ORVEX);
  listed.certificate.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  loadCtl({listed});
  EXPECT_EQ(0, secValidateCertificateUsingTL(SEC_ROLE_ORVEX, x509.get()));
  EXPECT_TRUE(log_.contains("certificate outside its validity period (dates are not checked)", NUVLogLevel_Warning));
}

TEST_F(CertInfoTest, ACertificateWithAListedSerialButOtherBytesIsRefused) {
  const Credential& peer = kit_->credential("validated-peer");
  TrustRecord forged = recordFor(peer, SEC_ROLE_ORVEX);
  // Flips one bit in the last byte, which lies in the signature. The serial is untouched, so the
  // record is still found and the refusal comes from comparing the bytes, as the separate log
  // message confirms.
  forged.certificate[forged.certificate.size() - 1] ^= 1;
  loadCtl({forged});
  secossl::X509Ptr x509 = secossl::parseCertificate(u8(peer.certDer), peer.certDer.size());
  EXPECT_EQ(1, secValidateCertificateUsingTL(SEC_ROLE_ORVEX, x509.get()));
  EXPECT_TRUE(log_.contains("VALIDATE_CERT - Certificate doesn't match", NUVLogLevel_Error));
}

// The service context takes a plain function pointer, so the fake keeps its state in statics,
// which a test has to reset before use. Its answers run opposite to the library's results: 1
// vouches for the certificate and 0 rejects it.
struct FakeQuil {
  static int calls;
  static int answer;
  static int validate(X509*, int) {
    ++calls;
    return answer;
  }
};
int FakeQuil::calls = 0;
int FakeQuil::answer = 1;

TEST_F(CertInfoTest, TheTrustVerificationServiceVouchesForUnlistedCertificates) {
  const Credential& quil = kit_->credential("quil-service");
  const Credential& stranger = kit_->credential("stranger");
  secossl::X509Ptr x509 = secossl::parseCertificate(u8(stranger.certDer), stranger.certDer.size());
  SecQuilServiceContext context = {nullptr, FakeQuil::validate};
  FakeQuil::calls = 0;
  FakeQuil::answer = 1;

  // The service is asked only when two conditions hold: a Quil record is in the trust list and a
  // service context is set. The steps add them one at a time, and the result turns to 0 only with
  // both.
  EXPECT_EQ(1, secValidateCertificate(x509.get(), SEC_ROLE_ORVEX));
  EXPECT_TRUE(log_.contains("Not using QUIL - QUIL not in Trust list", NUVLogLevel_Info));
  loadCtl({recordFor(quil, SEC_ROLE_QUIL)});
  EXPECT_EQ(1, secValidateCertificate(x509.get(), SEC_ROLE_ORVEX));
  EXPECT_TRUE(log_.contains("VALIDATE CERT - QUIL not enabled"));
  secSetQUILServiceContext(&context);
  EXPECT_EQ(0, secValidateCertificate(x509.get(), SEC_ROLE_ORVEX));
  EXPECT_EQ(1, FakeQuil::calls);
  for (int role : {SEC_ROLE_QUIL, SEC_ROLE_BOCQ}) EXPECT_EQ(1, secValidateCertificate(x509.get(), role));
  EXPECT_EQ(1, FakeQuil::calls) << "never asked for its own role or the branch server's";
  EXPECT_TRUE(log_.contains("not using QUIL for cert validation - role is QUIL or BOCQ"));
  // With the service now rejecting, the same certificate and role that passed above are refused.
  FakeQuil::answer = 0;
  EXPECT_EQ(1, secValidateCertificate(x509.get(), SEC_ROLE_ORVEX));
  EXPECT_TRUE(log_.contains("Failed to validate cert using QUIL", NUVLogLevel_Error));
}

}  // namespace
}  // namespace sectest
