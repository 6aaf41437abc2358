/*
 * Checks base64_encode against fixed texts: padding for each remainder length, the whole byte
 * range, a null pointer and line breaking, with a helper that passes a string's raw bytes.
 */
#include "platform/base/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string encode(const std::string& bytes, bool singleLine = true) {
  return nuv::base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            singleLine);
}

// RFC 4648 section 10 test vectors.
TEST(Base64, RfcVectors) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.text, encode(c.bytes));
  }
}

TEST(Base64, EveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const std::string text = encode(bytes);
  // 256 bytes are 85 groups of three and one byte over: 86 groups of four characters, 344. The
  // tail is FC FD FE, then FF alone with two pads.
  EXPECT_EQ(344u, text.size());
  EXPECT_EQ("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g", text.substr(0, 44));
  EXPECT_EQ("/P3+/w==", text.substr(text.size() - 8));
}

TEST(Base64, NullBytesGiveEmptyText) { EXPECT_EQ("", nuv::base64_encode(nullptr, 5, true)); }

TEST(Base64, MimeFormBreaksLinesAfter76Characters) {
  // 57 bytes make exactly 76 characters and get no trailing break; the 58th byte starts the second
  // line.
  EXPECT_EQ(std::string(76, 'A'), encode(std::string(57, '\0'), false));
  EXPECT_EQ(std::string(76, 'A') + "\nAA==", encode(std::string(58, '\0'), false));
  EXPECT_EQ(std::string(80, 'A').substr(0, 78) + "==", encode(std::string(58, '\0'), true));
}

}  // namespace
