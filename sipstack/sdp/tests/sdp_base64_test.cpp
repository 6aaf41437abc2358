// Base64 codec: RFC 4648 section 10 vectors both ways, line feeds, padding and size estimates.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "sipstack/sdp/sdp_private.h"

namespace {
struct Vector {
  const char* raw;
  const char* text;
};
const Vector kRfc4648[] = {
    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

// The length goes in as the room available and comes back as the bytes written, and the string is
// trimmed to it. A failed call that reports length 0 therefore gives an empty string. The default
// room of 512 is ample for the short vectors; longer input has to pass more.
std::string encode(const std::string& raw, base64_result_t* rc, int room = 512) {
  std::string out(room, '\0');
  int len = room;
  *rc = base64_encode((const unsigned char*)raw.data(), (int)raw.size(), (unsigned char*)&out[0], &len);
  out.resize(len);
  return out;
}
// Uses the length the same way as encode, with room counted in decoded bytes.
std::string decode(const std::string& text, base64_result_t* rc, int room = 512) {
  std::string out(room, '\0');
  int len = room;
  *rc = base64_decode((const unsigned char*)text.data(), (int)text.size(), (unsigned char*)&out[0], &len);
  out.resize(len);
  return out;
}
}  // namespace

TEST(SdpBase64, Rfc4648VectorsEncode) {
  for (const auto& v : kRfc4648) {
    SCOPED_TRACE(v.raw);
    base64_result_t rc;
    EXPECT_EQ(encode(v.raw, &rc), v.text);
    EXPECT_EQ(rc, BASE64_SUCCESS);
  }
}

TEST(SdpBase64, Rfc4648VectorsDecode) {
  for (const auto& v : kRfc4648) {
    SCOPED_TRACE(v.text);
    base64_result_t rc;
    EXPECT_EQ(decode(v.text, &rc), v.raw);
    EXPECT_EQ(rc, BASE64_SUCCESS);
  }
}

// 57 bytes are 19 groups of three and make exactly 76 characters, with no line feed after a full
// last line. One byte more adds the line feed and a padded group: 76 + 1 + 4 = 81.
TEST(SdpBase64, LineFeedAfterEvery76Characters) {
  base64_result_t rc;
  EXPECT_EQ(encode(std::string(57, 'a'), &rc).size(), 76u);
  std::string t = encode(std::string(58, 'a'), &rc);
  ASSERT_EQ(t.size(), 81u);
  EXPECT_EQ(t[76], '\n');
  EXPECT_EQ(encode("A", &rc), "QQ==");
}

TEST(SdpBase64, EncodeIntoTooSmallBufferIsOverrunWithLengthZero) {
  base64_result_t rc;
  // "foobar" encodes to eight characters, so a room of 7 is short by one.
  std::string out = encode("foobar", &rc, 7);
  EXPECT_EQ(rc, BASE64_BUFFER_OVERRUN);
  EXPECT_TRUE(out.empty());
}

TEST(SdpBase64, DecodeCases) {
  // White space is skipped inside the text, as in "Q Q==" and the CR LF row, but a blank after the
  // padding is a padding error. "QQ" fails for not filling a group of four. Failing rows expect an
  // empty result, so a failure must report length 0.
  struct Case {
    std::string text;
    base64_result_t rc;
    std::string raw;
  } cases[] = {
      {"QQ==", BASE64_SUCCESS, "A"},
      {"QQ", BASE64_BAD_BLOCK_SIZE, ""},
      {"QQ== ", BASE64_BAD_PADDING, ""},
      {"Q Q==", BASE64_SUCCESS, "A"},
      {"QQ=x", BASE64_BAD_PADDING, ""},
      {"Q\x80Q=", BASE64_BAD_DATA, ""},
      {"QQ*=", BASE64_BAD_DATA, ""},
      {"Zm9v\r\nYmFy", BASE64_SUCCESS, "foobar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    base64_result_t rc;
    std::string raw = decode(c.text, &rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(raw, c.raw);
  }
}

// Padding lowers the room needed: "QQ==" yields one byte and "Zm8=" two, so the decoder must not
// insist on three bytes for the last group. "Zm9v" yields three and overruns a room of 2.
TEST(SdpBase64, DecodeIntoExactBufferSucceedsForPaddedInput) {
  base64_result_t rc;
  EXPECT_EQ(decode("QQ==", &rc, 1), "A");
  EXPECT_EQ(rc, BASE64_SUCCESS);
  EXPECT_EQ(decode("Zm8=", &rc, 2), "fo");
  EXPECT_EQ(rc, BASE64_SUCCESS);
  decode("Zm9v", &rc, 2);
  EXPECT_EQ(rc, BASE64_BUFFER_OVERRUN);
}

// The range crosses several line ends. For 400 bytes there are 134 groups, 536 characters, and 7
// line feeds, 543 in all, which is why encode gets more than its default room of 512.
TEST(SdpBase64, EncodeSizeEstimateCountsEveryLineFeed) {
  for (int n = 0; n <= 400; ++n) {
    SCOPED_TRACE(n);
    base64_result_t rc;
    std::string t = encode(std::string(n, 'x'), &rc, 1024);
    ASSERT_EQ(rc, BASE64_SUCCESS);
    EXPECT_EQ(base64_est_encode_size_bytes(n), (int)t.size());
  }
  // The decode estimate sees only a length, so four characters count as three bytes even when
  // padding would make them fewer.
  EXPECT_EQ(base64_est_decode_size_bytes(4), 3);
}

TEST(SdpBase64, ResultNames) {
  EXPECT_STREQ(BASE64_RESULT_TO_STRING(BASE64_BAD_PADDING), "Base64 Bad Padding");
  EXPECT_STREQ(BASE64_RESULT_TO_STRING((base64_result_t)9), "UNKNOWN Result Code");
}

// The decoder takes plain four-character groups at once; on every input, and with every amount
// of room, it answers exactly as the one-character-at-a-time reference does.
TEST(SdpBase64, DecoderMatchesTheReference) {
  // The fixed seed gives the same rounds on each run, so a failing round can be reproduced.
  std::mt19937 rng(5);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const char odd[] = {' ', '\n', '=', '!', '\x80', '\xFF', '\t'};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (round % 2) {
      // A real encoding, as a peer sends it.
      std::string raw(rng() % 40, '\0');
      for (char& c : raw) c = (char)rng();
      base64_result_t rc;
      text = encode(raw, &rc);
    } else {
      const size_t n = rng() % 60;
      // About one character in 16 comes from the odd list, so runs of plain groups are broken at
      // varying places and both ways through the decoder get used.
      for (size_t i = 0; i < n; ++i) text += rng() % 16 ? alphabet[rng() % 64] : odd[rng() % sizeof odd];
      if (rng() % 3 == 0) text += rng() % 2 ? "=" : "==";
    }
    // Room runs from 0 to 49 in buffers of 64, so short room is common and at least 15 bytes lie
    // beyond what the decoder may use.
    const int room = (int)(rng() % 50);
    unsigned char fast[64], plain[64];
    // Both buffers start with the same fill and are compared over their full size, so a stray byte
    // written by one decoder alone shows up even past the reported length or after a failure.
    memset(fast, 0xAA, sizeof fast);
    memset(plain, 0xAA, sizeof plain);
    int fast_len = room, plain_len = room;
    SCOPED_TRACE(text + " room " + std::to_string(room));
    EXPECT_EQ(base64_decode((const unsigned char*)text.data(), (int)text.size(), fast, &fast_len),
              base64_decode_reference((const unsigned char*)text.data(), (int)text.size(), plain, &plain_len));
    EXPECT_EQ(fast_len, plain_len);
    EXPECT_EQ(memcmp(fast, plain, sizeof fast), 0);
  }
}
