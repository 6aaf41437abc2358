/*
 * Exercises the reference-counted strings through their public calls and checks text, pointer
 * identity and holder count after each step. Calls that change a string use up the reference
 * passed in, so the tests carry on with the returned pointer and free that one. A second reference
 * taken beforehand shows that other holders keep the old text. Two tests read the log to check the
 * reports on bad input.
 */
#include "sipstack/common/strlib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_memory.h"

namespace {

TEST(Strlib, MallocHoldsTextWithOneReference) {
  string_t s = strlib_malloc("hello", -1, __FILE__, __LINE__);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "hello");
  EXPECT_EQ(strlib_ref_count(s), 1);
  EXPECT_TRUE(strlib_is_string(s));
  strlib_free(s);
}

TEST(Strlib, MallocCutsToTheLengthAsked) {
  string_t s = strlib_malloc("hello", 3, __FILE__, __LINE__);
  EXPECT_STREQ(s, "hel");
  strlib_free(s);
}

TEST(Strlib, CopyThenFreeKeepsTheStringValid) {
  string_t s = STRLIB_MALLOC("shared");
  string_t copy = strlib_copy(s);
  EXPECT_EQ(copy, s);
  EXPECT_EQ(strlib_ref_count(s), 2);
  strlib_free(copy);
  EXPECT_EQ(strlib_ref_count(s), 1);
  EXPECT_STREQ(s, "shared");
  strlib_free(s);
}

TEST(Strlib, OpenOnSharedStringMakesAPrivateCopy) {
  string_t s = STRLIB_MALLOC("shared");
  string_t other = strlib_copy(s);
  // Two holders force a copy, and the reference held through s moves to it, so s is not freed
  // later. The room for 20 characters lets the longer "changed" replace "shared" below.
  char* opened = strlib_open(s, 20, __FILE__, __LINE__);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, s);
  EXPECT_STREQ(opened, "shared");
  EXPECT_EQ(strlib_ref_count(other), 1);
  strcpy(opened, "changed");
  EXPECT_STREQ(other, "shared");
  strlib_free(strlib_close(opened));
  strlib_free(other);
}

TEST(Strlib, OpenOnSoleHolderWithRoomIsTheSameString) {
  string_t s = STRLIB_MALLOC("abcdef");
  // The capacity is 6 and only 4 are asked for, so the sole holder gets its own string back with
  // the text uncut.
  char* opened = strlib_open(s, 4, __FILE__, __LINE__);
  EXPECT_EQ(opened, s);
  strlib_free(opened);
}

TEST(Strlib, AppendOnSharedStringLeavesTheOtherHolderAlone) {
  string_t s = STRLIB_MALLOC("abc");
  string_t other = strlib_copy(s);
  // The append drops the reference held by s, leaving other as the only holder of "abc".
  string_t appended = STRLIB_APPEND(s, "def");
  EXPECT_STREQ(appended, "abcdef");
  EXPECT_STREQ(other, "abc");
  strlib_free(appended);
  strlib_free(other);
}

TEST(Strlib, UpdateWithEmptyTextGivesTheSharedEmptyString) {
  string_t s = STRLIB_MALLOC("value");
  string_t empty = STRLIB_UPDATE(s, "");
  EXPECT_EQ(empty, strlib_empty());
  EXPECT_STREQ(empty, "");
  // Repeated frees would run an ordinary count down to zero; here they must change nothing.
  for (int i = 0; i < 5; ++i) strlib_free(empty);
  EXPECT_EQ(strlib_ref_count(strlib_empty()), -1);
  EXPECT_TRUE(strlib_is_string(strlib_empty()));
}

TEST(Strlib, UpdateAlwaysMakesANewString) {
  string_t s = STRLIB_MALLOC("old");
  string_t other = strlib_copy(s);
  // The old string goes from two holders to one, which the count of other confirms.
  string_t updated = STRLIB_UPDATE(s, "new");
  EXPECT_STREQ(updated, "new");
  EXPECT_STREQ(other, "old");
  EXPECT_EQ(strlib_ref_count(other), 1);
  strlib_free(updated);
  strlib_free(other);
}

TEST(Strlib, UpdateOfMissingStringOrTextIsLogged) {
  LogCapture log;
  EXPECT_EQ(strlib_update(nullptr, "x", "file.c", 12), nullptr);
  EXPECT_TRUE(log.contains("strlib_udpate: Destination String is invalid: file.c:12"));
  string_t s = STRLIB_MALLOC("x");
  // Missing text is logged and then treated as empty text, so s is released here and the shared
  // result needs no free.
  string_t result = strlib_update(s, nullptr, "file.c", 13);
  EXPECT_EQ(result, strlib_empty());
  EXPECT_TRUE(log.contains("strlib_udpate: Source String is invalid: file.c:13"));
}

TEST(Strlib, InvalidStringIsRefusedWithWarning) {
  LogCapture log;
  static const char buffer[] = "\0\0\0\0not a string";
  // The text starts at offset 4, so the two bytes checked before it lie inside the array; they are
  // zero and not the signature.
  EXPECT_EQ(strlib_copy(buffer + 4), nullptr);
  EXPECT_TRUE(log.contains("Strlib Warning: strlib_is_string passed invalid string"));
  EXPECT_EQ(strlib_close(nullptr), nullptr);
}

TEST(Strlib, FreedStringReturnsItsMemory) {
  // Compares usage before and after instead of expecting zero, since blocks from elsewhere may
  // still be in use.
  zpr_mem_stats_t before;
  zpr_get_memory_stats(&before);
  string_t s = STRLIB_MALLOC("gone soon");
  strlib_free(s);
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
}

}  // namespace
