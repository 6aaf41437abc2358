/*
 * Checks that SecureString keeps C-string text: a copy read back through a SecureStringReader ends
 * at the first zero byte, and the reader's size counts the terminator. A null pointer stands for
 * empty text, and a new value replaces the old one whole.
 */
#include "config/SecureString.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/SecureStringReader.h"

namespace {

using namespace nuv::ecc;

std::string copyOf(const SecureString& s, unsigned long* size = nullptr) {
  SecureStringReader reader;
  EXPECT_TRUE(s.copyValue(reader));
  if (size) *size = reader.getBufSize();
  return static_cast<const char*>(reader);
}

TEST(SecureString, CopyOfEmptyValueIsOneZeroByte) {
  SecureString empty;
  unsigned long size = 0;
  EXPECT_EQ("", copyOf(empty, &size));
  EXPECT_EQ(1u, size);
}

TEST(SecureString, StoresTextUpToTheFirstZeroByte) {
  const char text[7] = {'a', 'b', 'c', '\0', 'd', 'e', 'f'};
  SecureString s;
  // The zero at index 3 ends the text, so "abc" and its terminator make the size 4 checked below.
  s.setValue(text, 7);
  unsigned long size = 0;
  EXPECT_EQ("abc", copyOf(s, &size));
  EXPECT_EQ(4u, size);
  // The length neither limits nor extends the copy.
  SecureString t("secret", 2);
  EXPECT_EQ("secret", copyOf(t));
  SecureString u(std::string("pw\0x", 4));
  EXPECT_EQ("pw", copyOf(u));
  SecureString fromNull(nullptr, 4);
  EXPECT_EQ("", copyOf(fromNull));
}

TEST(SecureString, ReplacingKeepsOnlyTheNewValue) {
  SecureString s("first-secret", 12);
  s.setValue("2nd");
  EXPECT_EQ("2nd", copyOf(s));
  s.setValue(nullptr, 0);
  EXPECT_EQ("", copyOf(s));
}

}  // namespace
