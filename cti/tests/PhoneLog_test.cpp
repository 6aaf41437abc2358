#include "cti/phonelog/PhoneLog.h"

#include <gtest/gtest.h>

#include "cti/tests/LogCapture.h"

namespace {

struct LevelCase {
  int dpLevel;
  int loggerLevel;  // 0: nothing written
  int line;
};

TEST(PhoneLog, LevelsMapToTheProgramLoggerWithDebugOn) {
  ctitest::LogCapture log(NUVLogLevel_Trace);
  const LevelCase cases[] = {{0, NUVLogLevel_Error, 36},
                             {3, NUVLogLevel_Warning, 39},
                             {6, NUVLogLevel_Info, 42},
                             {9, NUVLogLevel_Debug, 45},
                             {1, 0, 0},
                             {4, 0, 0},
                             {5, 0, 0},
                             {10, 0, 0},
                             {-1, 0, 0}};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.dpLevel);
    log.records.clear();
    dp_log(static_cast<Log_Level>(c.dpLevel), "value %d of %s", 42, "x");
    if (!c.loggerLevel) {
      EXPECT_TRUE(log.records.empty());
      EXPECT_FALSE(dp_log_enabled(static_cast<Log_Level>(c.dpLevel)));
      continue;
    }
    ASSERT_EQ(1u, log.records.size());
    EXPECT_EQ("value 42 of x", log.records[0].message);
    EXPECT_EQ("nuv.ecc", log.records[0].logger);
    EXPECT_EQ(c.loggerLevel, log.records[0].level);
    EXPECT_EQ("src/deskphoneprovider/phonelog", log.records[0].file);
    EXPECT_EQ(c.line, log.records[0].line);
    EXPECT_EQ("prepareFor2GLogger", log.records[0].function);
  }
}

TEST(PhoneLog, DebugLinesAreDroppedWhileDebugIsOff) {
  ctitest::LogCapture log(NUVLogLevel_Info);
  dp_log(DP_LOG_DEBUG, "hidden %d", 1);
  EXPECT_TRUE(log.records.empty());
  EXPECT_FALSE(dp_log_enabled(DP_LOG_DEBUG));
  dp_log(DP_LOG_INFO, "shown");
  ASSERT_EQ(1u, log.records.size());
  EXPECT_EQ("shown", log.records[0].message);
  dp_log(DP_LOG_INFO, nullptr);  // no format: nothing
  EXPECT_EQ(1u, log.records.size());
}

TEST(PhoneLog, LoggerLevelAboveWarningSilencesWarnings) {
  ctitest::LogCapture log(NUVLogLevel_Error);
  dp_log(DP_LOG_WARNING, "quiet");
  dp_log(DP_LOG_ERROR, "loud");
  ASSERT_EQ(1u, log.records.size());
  EXPECT_EQ("loud", log.records[0].message);
}

TEST(PhoneLog, DumpBytesBreaksLinesAndGroupsWords) {
  const unsigned char five[] = {1, 2, 3, 4, 5};
  EXPECT_EQ("\r\n 01 02 03 04  05 ", dump_bytes(five, 5));

  unsigned char seventeen[17];
  for (int i = 0; i < 17; ++i) seventeen[i] = static_cast<unsigned char>(i + 0xF0 - 16 * (i / 16));
  EXPECT_EQ("\r\n f0 f1 f2 f3  f4 f5 f6 f7  f8 f9 fa fb  fc fd fe ff \r\n f0 ",
            dump_bytes(seventeen, 17));
  EXPECT_EQ("", dump_bytes(five, 0));
  EXPECT_EQ("", dump_bytes(five, -3));
  EXPECT_EQ("", dump_bytes(nullptr, 4));
}

}  // namespace
