/*
 * Checks the debug output calls and the debug command functions by capturing what reaches the
 * stack logger. The first tests cover line lengths, levels and return values; the later ones pass
 * known, flagless and unknown categories and compare the result with the logged text. The category
 * flags are global, so a test that switches one on sets it back.
 */
#include "sipstack/common/zpr_debug.h"

#include <gtest/gtest.h>

#include <string>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr.h"  // the umbrella header compiles on its own

TEST(ZprDebug, LongLineIsCutTo1023Characters) {
  LogCapture log;
  std::string text(2000, 'a');
  // The return value is the full formatted length, 2000, although the recorded line is cut to
  // 1023.
  EXPECT_EQ(buginf("%s", text.c_str()), 2000);
  auto lines = log.lines();
  // An assertion and not an expectation: it ends the test before lines[0] is read from an empty
  // vector.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message.size(), 1023u);
  EXPECT_EQ(lines[0].level, NUVLogLevel_Debug);
}

TEST(ZprDebug, EmptyFormatLogsNothing) {
  LogCapture log;
  EXPECT_EQ(buginf("%s", ""), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST(ZprDebug, ErrorLinesUseErrorLevelAndNoticeDebugLevel) {
  LogCapture log;
  err_msg("broken %d\n", 7);
  notice_msg("note %d\n", 8);
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, NUVLogLevel_Error);
  EXPECT_EQ(lines[0].message, "broken 7\n");
  EXPECT_EQ(lines[1].level, NUVLogLevel_Debug);
}

TEST(ZprDebug, NoticeReturnsWhatTheLogRecorded) {
  LogCapture log;
  // Unlike buginf, notice_msg returns the recorded length: "note 8" and its newline make 7, and
  // 2000 characters count as 1023.
  EXPECT_EQ(notice_msg("note %d\n", 8), 7);
  EXPECT_EQ(notice_msg("%s", std::string(2000, 'n').c_str()), 1023);
  EXPECT_EQ(notice_msg("%s", ""), 0);
  // Must come after the capture is built, because its constructor sets the level to debug.
  nuvlog::setLevel(ZPR_STACK_LOGGER_NAME, NUVLogLevel_Info);
  EXPECT_EQ(notice_msg("note %d\n", 9), 0) << "debug lines are off: nothing recorded";
  nuvlog::setLevel(ZPR_STACK_LOGGER_NAME, NUVLogLevel_Debug);
  // Only the first two calls left a record; the empty text and the suppressed line did not.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(ZprDebug, LongMessageIsLoggedInPiecesOf1024) {
  LogCapture log;
  std::string text(2500, 'b');
  EXPECT_EQ(buginf_msg(text.c_str()), 0);
  auto lines = log.lines();
  // 2500 characters split into 1024 + 1024 + 452, so nothing is lost, where buginf would cut the
  // text.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].message.size(), 1024u);
  EXPECT_EQ(lines[1].message.size(), 1024u);
  EXPECT_EQ(lines[2].message.size(), 452u);
}

TEST(ZprDebug, DebugSetSwitchesTheCategoryFlag) {
  LogCapture log;
  // Set to 1 first, so that switching it off is a visible change.
  SipDebugMessage = 1;
  EXPECT_EQ(debugSet(CC_DEBUG_SIP_MSG, 0), 0);
  EXPECT_EQ(SipDebugMessage.load(), 0);
  EXPECT_EQ(debugSet(CC_DEBUG_GSM, 1), 0);
  EXPECT_EQ(GSMDebug.load(), 1);
  GSMDebug = 0;
}

TEST(ZprDebug, CategoryWithoutFlagChangesNothingAndUnknownIsReported) {
  LogCapture log;
  // A known category without a flag succeeds silently, while the unknown 40 below gives -1 and an
  // error line.
  EXPECT_EQ(debugSet(CC_DEBUG_NOTIFY, 1), 0);
  EXPECT_FALSE(log.contains("Error"));
  EXPECT_EQ(debugSet(40, 1), -1);
  EXPECT_TRUE(log.contains("Error: Unknown debug category passed in"));
}

TEST(ZprDebug, ZprMemoryCategoryNeedsAKnownSubCategory) {
  LogCapture log;
  // A sub-category of -1 counts as not passed in and has a message of its own, distinct from the
  // one for the unknown value 2.
  EXPECT_EQ(debugSet(CC_DEBUG_ZPR_MEMORY, 1, -1), -1);
  EXPECT_TRUE(log.contains("Error: ZPR debug sub-category NOT passed in"));
  EXPECT_EQ(debugSet(CC_DEBUG_ZPR_MEMORY, 1, 2), -1);
  EXPECT_TRUE(log.contains("Error: Unknown ZPR debug sub-category passed in"));
}

TEST(ZprDebug, UnknownShowCategoryReturnsMinusOneWithoutEndMarker) {
  LogCapture log;
  EXPECT_EQ(debugShow(CC_DEBUG_SHOW_MAX), -1);
  EXPECT_TRUE(log.contains("Error: Unknown show category passed in"));
  // The marker closes a successful show, as the next test checks, so a failed one must not write
  // it.
  EXPECT_FALSE(log.contains("<EOT>"));
}

TEST(ZprDebug, ShowZprMemoryStatisticsEndsWithMarker) {
  LogCapture log;
  EXPECT_EQ(debugShow(CC_DEBUG_SHOW_ZPR_MEMORY, CC_DEBUG_SHOW_ZPR_STATISTICS), 0);
  EXPECT_TRUE(log.contains("SIP memory statistics:"));
  EXPECT_TRUE(log.contains("<EOT>"));
}

TEST(ZprDebug, ClearOnlyKnowsZprMemory) {
  LogCapture log;
  EXPECT_EQ(debugClear(1, 0), -1);
  // A missing sub-category is logged as an error, yet the result is 0; debugSet returns -1 in the
  // same situation.
  EXPECT_EQ(debugClear(CC_DEBUG_CLEAR_ZPR_MEMORY, -1), 0);
  EXPECT_TRUE(log.contains("Error: ZPR clear sub-category NOT passed in"));
  EXPECT_EQ(debugClear(CC_DEBUG_CLEAR_ZPR_MEMORY, CC_DEBUG_CLEAR_ZPR_STATISTICS), 0);
  EXPECT_TRUE(log.contains("cleared zpr-memory statistics"));
}

TEST(ZprDebug, TablesEndWithNotUsedRow) {
  // Rows are read by category value, so the table's order must follow the category numbers, with
  // the closing row at CC_DEBUG_MAX.
  EXPECT_STREQ(debugBindTable[CC_DEBUG_MAX].keyword, "not-used");
  EXPECT_STREQ(debugBindTable[CC_DEBUG_SIP_MSG].keyword, "sip-messages");
  int rows = 0;
  while (debugShowTable[rows].category != CC_DEBUG_SHOW_MAX) ++rows;
  // The count leaves out the closing row, whose category ends the loop above. A new show category
  // changes this number.
  EXPECT_EQ(rows, 21);
  EXPECT_STREQ(debugShowTable[19].keyword, "zpr-memory");
}
