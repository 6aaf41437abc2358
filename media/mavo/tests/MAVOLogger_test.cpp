// The engine log: level maps, the bridge from the media layer's records, call traces.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {
// Checks how log levels translate between the engine's 1 to 6 scale and the media layer's 100 to
// 600 scale, and how records cross from one log to the other. The bridge level comes from an
// environment variable that is read during initialization, so tests set the variable first and
// initialize afterwards. A LogCapture collects what reaches the engine log, and the tests then
// compare levels, function texts and messages. The level is shared by the process and outlives the
// test that set it.
const char* kFile = "mavo/src/main/Test";

TEST(MAVOLogger, LevelMapsBothWays) {
  struct {
    int nuv, zel;
  } toZel[] = {{1, 100}, {2, 200}, {3, 300}, {4, 400}, {5, 500}, {6, 600}, {0, 400}, {7, 400}};
  // Levels 1 to 6 are multiplied by 100; values outside that range, such as 0 and 7, become 400.
  for (auto& c : toZel) EXPECT_EQ(c.zel, getZelLogLevel(c.nuv)) << c.nuv;
  struct {
    int zel, nuv;
  } toNuv[] = {{100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 5}, {-1, 5}, {600, 6}, {250, 4}};
  // Unlisted levels are not rounded: 250 gives 4, though its neighbours 200 and 300 give 2 and 3.
  // The exception is -1, which gives 5.
  for (auto& c : toNuv) EXPECT_EQ(c.nuv, getNuvLogLevel(c.zel)) << c.zel;
  struct {
    const char* text;
    int level;
  } names[] = {{"WARN", 3}, {"verbose", 4}, {"", 6}, {"Trace", 6}, {"deb", 5}, {"info", 4},
               {"error", 2}, {"f", 1}, {"warning!", 4}};
  // Case is ignored and a shortened name is enough, so "deb" gives 5 and "f" gives 1. Text that
  // runs past a name does not match: "warning!" gets 4, not 3.
  for (auto& c : names) EXPECT_EQ(c.level, getNuvLogLevel(c.text)) << c.text;
}

TEST(MAVOLogger, EnvironmentSetsTheBridgeLevel) {
  setenv("ZEL_DEFAULT_LOG_LEVEL", "WARN", 1);
  InitializeMAVOLogger();
  EXPECT_EQ(3, MAVOConfiguredLevel());
  EXPECT_EQ(300, Zel::Logger::the_logger()->get_default_interest());
  LogCapture log;
  Zel::log(Zel::LOG_LEVEL_INFO, "audio", "dropped info");
  Zel::log(Zel::LOG_LEVEL_WARNING, "audio", "kept warning");
  EXPECT_FALSE(log.contains("dropped info"));
  EXPECT_TRUE(log.contains("kept warning"));
  setenv("ZEL_DEFAULT_LOG_LEVEL", "verbose", 1);
  // Initializing again rereads the variable, so the level moves from 3 to 4 within one process.
  InitializeZelLogger();
  EXPECT_EQ(4, MAVOConfiguredLevel());
  unsetenv("ZEL_DEFAULT_LOG_LEVEL");
  setenv("ZEL_DEFAULT_LOG_LEVEL", "", 1);
  InitializeZelLogger();
  EXPECT_EQ(6, MAVOConfiguredLevel());
  unsetenv("ZEL_DEFAULT_LOG_LEVEL");
}

TEST(MAVOLogger, ForwardedRecordsNameTheirContextAndThread) {
  setenv("ZEL_DEFAULT_LOG_LEVEL", "trace", 1);
  InitializeMAVOLogger();
  // The level was taken during initialization, so removing the variable now does not lower it for
  // the records below.
  unsetenv("ZEL_DEFAULT_LOG_LEVEL");
  LogCapture log;
  MAVOLogAppender appender;
  appender.write(RefPtr<Zel::LogRecord>(new Zel::LogRecord(-1, "audio", 7, "unknown level")));
  appender.write(RefPtr<Zel::LogRecord>(new Zel::LogRecord(250, "audio in", 7, "odd level")));
  auto records = log.records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(5, records[0].level);
  EXPECT_EQ("<ctxt:audio,thread:7>", records[0].function);
  EXPECT_EQ("ZEL", records[0].file);
  EXPECT_EQ(4, records[1].level);
  // The function text stops at the space in "audio in", which also loses the thread part; the
  // context without a space above keeps both.
  EXPECT_EQ("<ctxt:audio", records[1].function);
}

TEST(MAVOLogger, TracesEntryArgumentsCutAt510AndResetTheError) {
  LogCapture log;
  MAVOError error(MAVO_INVALID_PORT);
  std::string longText(600, 'x');
  {
    ScopedLog scope("operation", kFile, 1, 4, &error, "%s", longText.c_str());
    scope.logReturn(4, "operation", kFile, 2, true, "done");
  }
  EXPECT_EQ(MAVO_NO_ERROR, error.getCode());
  auto records = log.records();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ("Entering [" + std::string(510, 'x') + "].", records[0].message);
  EXPECT_EQ("Returning true : done", records[1].message);
  EXPECT_EQ("Exiting", records[2].message);
  EXPECT_EQ("", ScopedLog::formatString(nullptr));
}

TEST(MAVOLogger, ClosedObjectWarningNamesTheCaller) {
  LogCapture log;
  EXPECT_FALSE(ScopedLog::isClosed("startSelfView", kFile, 42, false));
  EXPECT_TRUE(ScopedLog::isClosed("startSelfView", kFile, 42, true));
  EXPECT_TRUE(log.contains("startSelfView: Error: isClosed() returned true. [mavo/src/main/Test][42]", 3));
}

TEST(MAVOLogger, FailuresFillTheErrorAndLogTheLiteral) {
  LogCapture log;
  MAVOError error(MAVO_NO_ERROR);
  // The numeric code follows the literal in the log line, here 6, and the error gets its code
  // without any detail attached.
  reportFailure(&error, MAVO_INVALID_MEDIATYPE, 0, kFile, 1, "f", "Invalid media type 2");
  EXPECT_EQ(MAVO_INVALID_MEDIATYPE, error.getCode());
  EXPECT_EQ(0, error.getDetailsSize());
  EXPECT_TRUE(log.contains("Error: MAVO_INVALID_MEDIATYPE(6), Invalid media type 2", 2));
}

}  // namespace
