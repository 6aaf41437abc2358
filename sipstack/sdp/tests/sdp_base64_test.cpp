// Base64 codec: RFC 4648 section 10 vectors both ways, line feeds, padding and size estimates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sipstack/sdp/sdp.h"

namespace {
struct Vector {
  const char* raw;
  const char* text;
};
const Vector kRfc4648[] = {
    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

std::string encode(const std::string& raw, base64_result_t* rc, int room = 512) {
  std::string out(room, '\0');
  int len = room;
  *rc = base64_encode((const unsigned char*)raw.data(), (int)raw.size(), (unsigned char*)&out[0], &len);
  out.resize(len);
  return out;
}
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
  std::string out = encode("foobar", &rc, 7);
  EXPECT_EQ(rc, BASE64_BUFFER_OVERRUN);
  EXPECT_TRUE(out.empty());
}

TEST(SdpBase64, DecodeCases) {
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

TEST(SdpBase64, DecodeIntoExactBufferSucceedsForPaddedInput) {
  base64_result_t rc;
  EXPECT_EQ(decode("QQ==", &rc, 1), "A");
  EXPECT_EQ(rc, BASE64_SUCCESS);
  EXPECT_EQ(decode("Zm8=", &rc, 2), "fo");
  EXPECT_EQ(rc, BASE64_SUCCESS);
  decode("Zm9v", &rc, 2);
  EXPECT_EQ(rc, BASE64_BUFFER_OVERRUN);
}

TEST(SdpBase64, EncodeSizeEstimateCountsEveryLineFeed) {
  for (int n = 0; n <= 400; ++n) {
    SCOPED_TRACE(n);
    base64_result_t rc;
    std::string t = encode(std::string(n, 'x'), &rc, 1024);
    ASSERT_EQ(rc, BASE64_SUCCESS);
    EXPECT_EQ(base64_est_encode_size_bytes(n), (int)t.size());
  }
  EXPECT_EQ(base64_est_decode_size_bytes(4), 3);
}

TEST(SdpBase64, ResultNames) {
  EXPECT_STREQ(BASE64_RESULT_TO_STRING(BASE64_BAD_PADDING), "Base64 Bad Padding");
  EXPECT_STREQ(BASE64_RESULT_TO_STRING((base64_result_t)9), "UNKNOWN Result Code");
}
