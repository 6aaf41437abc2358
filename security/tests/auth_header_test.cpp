// Parsing and validating signed-file headers.

#include "security/auth_header.h"

#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// Builds signed-file headers from nested tag-length-value items and checks which of them
// authValidateAndGetSigner accepts, with what result and log text. A RawHeader keeps the items as
// encoded strings; a test bends one of them, build joins them into a file, and the fixture's parse
// fills signer_ and table_ from it. Both then point into the parsed bytes, so a test that reads
// them afterwards keeps the file in a named string. The version 2 test also hands the filled table
// to authSaveFileEncInfo.
std::string be16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string b(unsigned v) { return std::string(1, static_cast<char>(v)); }
// The length counts the value alone, so an item is 3 bytes longer than its value: tag 5 with two
// bytes takes 5 bytes. Nested calls give a compound item the summed size of its inner items.
std::string t(uint8_t tag, const std::string& value) { return b(tag) + be16(value.size()) + value; }

// A version 1.1 header built by hand, so that every item can be bent; padded with 0x0d to a
// multiple of 4 and followed by `payload`.
struct RawHeader {
  std::string version = std::string("\x01\x01", 2);
  // The inner items take 12 + 5 + 12 bytes, so item 3 declares 29.
  std::string signerId = t(3, t(4, "CN=signer") + t(5, "\x01\x02") + t(6, "CN=issuer"));
  // Code 2 in item 0x0b belongs to the 256-byte signature below; a case that changes one may have
  // to change the other.
  std::string signatureInfo = t(7, t(8, b(1)) + t(9, t(0x0a, b(0)) + t(0x0b, b(2))));
  std::string signature = t(0x0c, std::string(256, 's'));
  // The explicit 13 takes in the terminating zero after the 12 characters of the name.
  std::string rest = t(0x0e, std::string("name.cnf.xml", 13));
  // Changes only the length that item 2 declares, never the bytes that are built.
  int headerLengthDelta = 0;

  std::string build(const std::string& payload = std::string(64, 'p')) const {
    std::string body = signerId + signatureInfo + signature + rest;
    // The version and length items take 5 bytes each and count towards the header length. With the
    // default items the body has 325 bytes, which makes 335.
    size_t length = 5 + 5 + body.size();
    // The padding is a bare 0x0d tag without a length field, filled up with zeros. 335 leaves a
    // remainder of 3, so one byte is added and the header becomes 336; a gap of 3 would be filled
    // with 0d 00 00.
    if (length % 4) {
      const size_t pad = 4 - length % 4;
      body += b(0x0d) + std::string(pad - 1, '\0');
      length += pad;
    }
    return t(1, version) + t(2, be16(static_cast<unsigned>(static_cast<int>(length) + headerLengthDelta))) + body + payload;
  }
};

class AuthHeaderTest : public testing::Test {
 protected:
  int parse(const std::string& bytes) {
    // Pointers from an earlier call would otherwise survive a refused header and look like its
    // result.
    std::memset(&signer_, 0, sizeof(signer_));
    return authValidateAndGetSigner(u8(bytes), static_cast<uint32_t>(bytes.size()), &signer_, &table_);
  }
  SecSigner signer_;
  TLVTab table_;
  LogCapture log_{{"nuv.ecc.tallow"}};
};

TEST_F(AuthHeaderTest, AWellFormedHeaderFillsTheSignerAndTheTable) {
  RawHeader h;
  const std::string file = h.build();
  ASSERT_EQ(SEC_AUTH_SUCCESS, parse(file));
  EXPECT_EQ("CN=signer", bytesOf(signer_.name, signer_.nameLength));
  EXPECT_EQ("\x01\x02", bytesOf(signer_.serial, signer_.serialLength));
  EXPECT_EQ("CN=issuer", bytesOf(signer_.issuer, signer_.issuerLength));
  EXPECT_EQ(256, tlvEntry(&table_, AUTH_TAG_SIGNATURE)->length);
  EXPECT_EQ(2, tlvEntry(&table_, AUTH_TAG_SIG_ALG_INFO)->level);
  EXPECT_EQ(1, tlvEntry(&table_, AUTH_TAG_SIGNER_ID)->level);
  // A compound item is expected to have a level but no value pointer; its content is reached
  // through the inner items.
  EXPECT_EQ(nullptr, tlvEntry(&table_, AUTH_TAG_SIGNER_ID)->value);
  EXPECT_EQ(nullptr, tlvEntry(&table_, AUTH_TAG_PADDING));
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  int result;
  // Text that the log must contain, possibly just a fragment of the message; null skips the check.
  const char* logged;
};

TEST_F(AuthHeaderTest, HeaderFaults) {
  RawHeader base;
  const std::string good = base.build();
  std::vector<HeaderCase> cases;
  cases.push_back({"99 bytes", good.substr(0, 99), SEC_AUTH_TOO_SMALL, "AUTH: file too small (99 bytes), need >= 100 bytes"});
  cases.push_back({"first item has tag 2", b(2) + good.substr(1), SEC_AUTH_BAD_HEADER_START,
                   "AUTH: TLV 1 has 'T' 0x02, must be 0x01"});
  std::string second = good;
  second[5] = 3;
  cases.push_back({"second item not the length", second, SEC_AUTH_BAD_HEADER_START, "AUTH: TLV 2 has 'T' 0x03, must be 0x02"});
  // Bytes 8 and 9 hold the declared header length, high byte first. 0x0066 is 102, which leaves a
  // remainder of 2 when divided by 4.
  std::string odd = good;
  odd[8] = 0;
  odd[9] = 0x66;
  cases.push_back({"length 102", odd, SEC_AUTH_BAD_HEADER_START, "AUTH: 102 byte hdr not ending at 32-bit boundary"});
  RawHeader noName;
  noName.rest = "";
  cases.push_back({"1.1 without a file name", noName.build(), SEC_AUTH_MALFORMED, "AUTH: TLV with Tag 0x0e has no Length set"});
  RawHeader v12;
  v12.version = "\x01\x02";
  cases.push_back({"1.2 without item 0x0f", v12.build(), SEC_AUTH_MALFORMED, "AUTH: TLV with Tag 0x0f has no Length set"});
  // A signature may be longer than the 256-byte modulus but not shorter, as this case and the next
  // show. The extra byte also brings the header to exactly 336, so it is parsed without padding.
  RawHeader sig257;
  sig257.signature = t(0x0c, std::string(257, 's'));
  cases.push_back({"257-byte signature", sig257.build(), SEC_AUTH_SUCCESS, nullptr});
  RawHeader sig255;
  sig255.signature = t(0x0c, std::string(255, 's'));
  cases.push_back({"255-byte signature", sig255.build(), SEC_AUTH_MALFORMED, "AUTH: bad sig len (255 byte) for mod len of 256 byte"});
  RawHeader digest;
  digest.signatureInfo = t(7, t(8, b(2)) + t(9, t(0x0a, b(0)) + t(0x0b, b(2))));
  cases.push_back({"digest algorithm 2", digest.build(), SEC_AUTH_DIGEST_ALGORITHM, "AUTH: unsupported dgst alg 2 (not SHA1)"});
  RawHeader signing;
  signing.signatureInfo = t(7, t(8, b(1)) + t(9, t(0x0a, b(1)) + t(0x0b, b(2))));
  cases.push_back({"signing algorithm 1", signing.build(), SEC_AUTH_SIGNING_ALGORITHM, "AUTH: unsupported signing alg 1 (not RSA)"});
  // Codes 3 and 4 give the same result, so only the log text tells a key that is too large from an
  // invalid code.
  RawHeader mod3;
  mod3.signatureInfo = t(7, t(8, b(1)) + t(9, t(0x0a, b(0)) + t(0x0b, b(3))));
  cases.push_back({"modulus code 3", mod3.build(), SEC_AUTH_MODULUS_SIZE, "AUTH: keys larger than 2048 bits not supported"});
  RawHeader mod4;
  mod4.signatureInfo = t(7, t(8, b(1)) + t(9, t(0x0a, b(0)) + t(0x0b, b(4))));
  cases.push_back({"modulus code 4", mod4.build(), SEC_AUTH_MODULUS_SIZE, "AUTH: invalid mod len 4"});
  RawHeader mod1;
  mod1.signatureInfo = t(7, t(8, b(1)) + t(9, t(0x0a, b(0)) + t(0x0b, b(1))));
  mod1.signature = t(0x0c, std::string(128, 's'));
  cases.push_back({"1024-bit signature", mod1.build(), SEC_AUTH_SUCCESS, nullptr});
  // Declares 30 bytes for inner items that take 29.
  RawHeader signerLength;
  signerLength.signerId = b(3) + be16(30) + t(4, "CN=signer") + t(5, "\x01\x02") + t(6, "CN=issuer");
  cases.push_back({"signer-id length", signerLength.build(), SEC_AUTH_MALFORMED, "AUTH: 'signer-id' compound item has wrong length"});
  // Declares 1,336 bytes in a file of 400. The delta is a multiple of 4, so the alignment check
  // does not refuse the header first.
  RawHeader beyond;
  beyond.headerLengthDelta = 1000;
  cases.push_back({"header longer than the file", beyond.build(), SEC_AUTH_MALFORMED, "byte hdr is longer than the"});
  // Item 0x0e claims 2,000 bytes, and the file ends with the header because the payload is empty.
  RawHeader overrun;
  overrun.rest = b(0x0e) + be16(2000) + "name";
  cases.push_back({"value past the data", overrun.build(""), SEC_AUTH_MALFORMED, "AUTH: buf overrun at 'V' of TLV"});
  // An unknown tag is logged and skipped without failing the header. The parser's count starts at
  // 1 and includes inner items, which makes this item number 14.
  RawHeader unknown;
  unknown.rest = t(0x0e, std::string("name.cnf.xml", 13)) + t(0x40, "zz");
  cases.push_back({"unknown item", unknown.build(), SEC_AUTH_SUCCESS, "AUTH: got TLV 14 with unknown 'T' <0x40>"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A message left by an earlier case could otherwise satisfy this one's check.
    log_.clear();
    EXPECT_EQ(c.result, parse(c.bytes));
    if (c.logged) { EXPECT_TRUE(log_.contains(c.logged)) << c.logged; }
  }
}

TEST_F(AuthHeaderTest, NothingGoesToStandardOutput) {
  RawHeader noName;
  noName.rest = "";
  testing::internal::CaptureStdout();
  // The header must be a refused one, so that the parser has something to report while output is
  // captured.
  EXPECT_EQ(SEC_AUTH_MALFORMED, parse(noName.build()));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST_F(AuthHeaderTest, VersionTwoHeaders) {
  RawHeader plain;
  plain.version = std::string("\x02\x00", 2);
  plain.rest = t(0x0e, std::string("name.cnf.xml", 13)) + t(0x0f, "\x01");
  const std::string plainFile = plain.build();  // the table points into it
  EXPECT_EQ(SEC_AUTH_SUCCESS, parse(plainFile)) << "no encryption items needed";
  FileEncInfo info;
  ASSERT_EQ(SEC_AUTH_SUCCESS, authSaveFileEncInfo(&table_, &info));
  EXPECT_EQ(0, info.encrypted);
  EXPECT_EQ(2, info.versionMajor);

  // These three items take 4 + 5 + 4 = 13 bytes, the length that item 0x15 must declare.
  const std::string keyInfo = t(0x16, b(1)) + t(0x17, be16(128)) + t(0x18, b(1));
  RawHeader usage1 = plain;
  usage1.rest += t(0x10, t(0x11, t(0x12, b(0)) + t(0x13, std::string(16, 'i')) + t(0x14, b(4))) + t(0x15, keyInfo) +
                             t(0x1a, b(1)) + t(0x1b, std::string(20, 'h')));
  const std::string usage1File = usage1.build();
  ASSERT_EQ(SEC_AUTH_SUCCESS, parse(usage1File)) << "key usage 1 needs no key item";
  ASSERT_EQ(SEC_AUTH_SUCCESS, authSaveFileEncInfo(&table_, &info));
  EXPECT_EQ(1, info.encrypted);
  EXPECT_EQ(1, info.keyUsage);
  EXPECT_EQ(4u, info.padLength);
  EXPECT_EQ(128, info.keySize);

  // Item 0x15 declares 40 bytes instead of 13. Just the refusal is checked, not which error it
  // gives.
  RawHeader wrongCompound = plain;
  wrongCompound.rest += t(0x10, t(0x11, t(0x12, b(0)) + t(0x13, std::string(16, 'i')) + t(0x14, b(4))) +
                                    b(0x15) + be16(40) + keyInfo + t(0x1a, b(1)) + t(0x1b, std::string(20, 'h')));
  EXPECT_NE(SEC_AUTH_SUCCESS, parse(wrongCompound.build()));

  // The pad length still has the value 4 but is spread over five bytes. The parser accepts the
  // item, and the refusal comes when authSaveFileEncInfo converts it.
  RawHeader bigPad = plain;
  bigPad.rest += t(0x10, t(0x11, t(0x12, b(0)) + t(0x13, std::string(16, 'i')) + t(0x14, std::string("\x00\x00\x00\x00\x04", 5))) +
                             t(0x15, keyInfo) + t(0x1a, b(1)) + t(0x1b, std::string(20, 'h')));
  const std::string bigPadFile = bigPad.build();
  ASSERT_EQ(SEC_AUTH_SUCCESS, parse(bigPadFile));
  EXPECT_EQ(SEC_AUTH_PAD_LENGTH, authSaveFileEncInfo(&table_, &info));
  // The structure still held 1 from the file before, so a failed save must also reset the flag.
  EXPECT_EQ(0, info.encrypted);
}

TEST_F(AuthHeaderTest, TruncatedAndBitFlippedHeadersNeverCrash) {
  RawHeader h;
  const std::string good = h.build();
  // The casts keep a byte of 0x80 or more from being sign-extended where char is signed. Here the
  // bytes are 0x01 and 0x50, which is 336.
  const size_t headerLength = (static_cast<unsigned char>(good[8]) << 8) | static_cast<unsigned char>(good[9]);
  // Lengths 0 to 335 cut into the header and must fail; 336 to 399 lose payload bytes only, which
  // the parser does not check.
  for (size_t n = 0; n < good.size(); ++n) {
    if (n < headerLength) EXPECT_NE(SEC_AUTH_SUCCESS, parse(good.substr(0, n))) << n;
    else EXPECT_EQ(SEC_AUTH_SUCCESS, parse(good.substr(0, n))) << n << ": only the payload is cut";
  }
  // No result is expected here, since a flip in the payload or in a name leaves a valid header.
  // The loop fails only if one of the 3,200 parses crashes.
  for (size_t i = 0; i < good.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = good;
      flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
      parse(flipped);
    }
}

}  // namespace
}  // namespace sectest
