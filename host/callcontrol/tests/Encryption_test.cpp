// The password front end and its Base64 text.

#include "host/callcontrol/Encryption.h"

#include <gtest/gtest.h>

#include "host/callcontrol/Base64.h"

namespace rivez {
namespace {

TEST(Base64Test, EncodesGroupsWithPadding) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                            static_cast<unsigned>(c.bytes.size())),
              c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes);
  }
}

TEST(Base64Test, DecodingStopsQuietlyAtTheFirstForeignCharacter) {
  EXPECT_EQ(base64_decode("Zm9v!YmFy"), "foo");
  EXPECT_EQ(base64_decode("Z"), "");
  EXPECT_EQ(base64_decode("=Zm9v"), "");
  EXPECT_EQ(base64_decode("Zm9vYg==Zm9v"), "foob");
}

TEST(OrvexPasswordTest, RoundTripWithAFreshIvEachTime) {
  std::string a, b, plain;
  ASSERT_EQ(Encryption::encryptOrvexPassword("fifteen-chars!!", a), ApiReturnCodeEnum::eNoError);
  ASSERT_EQ(Encryption::encryptOrvexPassword("fifteen-chars!!", b), ApiReturnCodeEnum::eNoError);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 32u);
  ASSERT_EQ(Encryption::encryptOrvexPassword("sixteen-chars!!!", b), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(b.size(), 48u);
  EXPECT_EQ(Encryption::decryptOrvexPassword(a, plain), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(plain, "fifteen-chars!!");
}

TEST(OrvexPasswordTest, BadInputGivesInvalidArgumentAndAnEmptyResult) {
  std::string out = "stale";
  EXPECT_EQ(Encryption::encryptOrvexPassword("", out), ApiReturnCodeEnum::eInvalidArgument);
  EXPECT_EQ(out, "");
  std::string form;
  ASSERT_EQ(Encryption::encryptOrvexPassword("pw", form), ApiReturnCodeEnum::eNoError);
  const std::string cases[] = {std::string(20, 'x'), form.substr(0, 16), ""};
  for (const std::string& bad : cases) {
    out = "stale";
    EXPECT_EQ(Encryption::decryptOrvexPassword(bad, out), ApiReturnCodeEnum::eInvalidArgument);
    EXPECT_EQ(out, "");
  }
  std::string flipped = form;
  flipped.back() = static_cast<char>(flipped.back() ^ 0x5A);
  out.clear();
  const auto code = Encryption::decryptOrvexPassword(flipped, out);
  EXPECT_TRUE(code == ApiReturnCodeEnum::eInvalidArgument || out != "pw");
}

TEST(OrvexPasswordTest, NulEndsThePasswordAndKeysAreCutAtSixteenCharacters) {
  std::string form, plain;
  ASSERT_EQ(Encryption::encryptOrvexPassword(std::string("ab\0cd", 5), form), ApiReturnCodeEnum::eNoError);
  ASSERT_EQ(Encryption::decryptOrvexPassword(form, plain), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(plain, "ab");
  EXPECT_EQ(Encryption::getHexadecimalKey("0123456789abcdefXYZ"),
            Encryption::getHexadecimalKey("0123456789abcdef"));
  EXPECT_EQ(Encryption::getHexadecimalKey(""), std::string(32, '0'));
}

}  // namespace
}  // namespace rivez
