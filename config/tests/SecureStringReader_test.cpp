#include "config/SecureStringReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace nuv::ecc;

char* newText(const char* text) {
  char* buffer = new char[std::strlen(text) + 1];
  std::strcpy(buffer, text);
  return buffer;
}

TEST(SecureStringReader, EmptyReaderGivesEmptyText) {
  SecureStringReader reader;
  EXPECT_STREQ("", reader);
  EXPECT_EQ(0u, reader.getBufSize());
}

TEST(SecureStringReader, TakesOwnershipWithoutCopy) {
  SecureStringReader reader;
  char* buffer = newText("pw");
  EXPECT_TRUE(reader.setValue(buffer, 3));
  EXPECT_EQ(buffer, static_cast<const char*>(reader));
  EXPECT_EQ(3u, reader.getBufSize());
  SecureStringReader owning(newText("x"), 2);
  EXPECT_STREQ("x", owning);
}

TEST(SecureStringReader, NullOrZeroSizeLeavesItEmpty) {
  SecureStringReader reader(newText("old"), 4);
  EXPECT_FALSE(reader.setValue(nullptr, 5));
  EXPECT_STREQ("", reader);
  EXPECT_EQ(0u, reader.getBufSize());
  char* notTaken = newText("zero");
  EXPECT_FALSE(reader.setValue(notTaken, 0));  // the caller keeps a buffer of size 0
  EXPECT_STREQ("", reader);
  delete[] notTaken;
}

TEST(SecureStringReader, NativeValueIsTakenAsItIs) {
  SecureStringReader reader(newText("old"), 4);
  EXPECT_TRUE(reader.setNativeValue(nullptr, 0));
  EXPECT_STREQ("", reader);
  char* buffer = newText("native");
  EXPECT_TRUE(reader.setNativeValue(buffer, 7));
  EXPECT_STREQ("native", reader);
  EXPECT_EQ(7u, reader.getBufSize());
}

}  // namespace
