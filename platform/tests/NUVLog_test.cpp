/*
 * Tests the logger through its C functions, its macros and the nuvlog settings. A message passes
 * the level check of its logger and then reaches both the observer and the log file, so the tests
 * compare captured records and search the file. Logger names and levels are shared by the whole
 * process, which is why each test uses names of its own. The file has to be flushed before it is
 * read.
 */
#include "platform/logging/NUVLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Collects records for the length of a scope. The observer holds `this`, so the destructor must
// unregister it before the vector goes away.
struct CapturedLog {
  CapturedLog() {
    nuvlog::setObserver([this](const nuvlog::Record& r) { records.push_back(r); });
  }
  ~CapturedLog() { nuvlog::setObserver({}); }
  std::vector<nuvlog::Record> records;
};

TEST(NUVLog, SameNameGivesSameHandle) {
  EXPECT_EQ(NUVLogger_getLogger("test.same"), NUVLogger_getLogger("test.same"));
  EXPECT_NE(NUVLogger_getLogger("test.same"), NUVLogger_getLogger("test.other"));
  EXPECT_STREQ("test.same", NUVLogger_name(NUVLogger_getLogger("test.same")));
}

TEST(NUVLog, LevelsFilterAndInheritByDottedPrefix) {
  // A fresh child name per run: a logger with a level of its own no longer inherits.
  static int run = 0;
  const std::string childName = "test.levels.child" + std::to_string(++run);
  // Set on the parent only: the child has no level yet and takes Warning from the prefix
  // "test.levels", so Info is off.
  nuvlog::setLevel("test.levels", NUVLogLevel_Warning);
  NUVLoggerHandle child = NUVLogger_getLogger(childName.c_str());
  EXPECT_TRUE(NUVLog_isEnabled(child, NUVLogLevel_Warning));
  EXPECT_FALSE(NUVLog_isEnabled(child, NUVLogLevel_Info));
  EXPECT_FALSE(NUVLog_isDebugEnabled(child));

  // The child's own level now wins over the parent's Warning.
  nuvlog::setLevel(childName, NUVLogLevel_Trace);
  EXPECT_TRUE(NUVLog_isDebugEnabled(child));
}

TEST(NUVLog, RecordsReachFileAndObserver) {
  CapturedLog captured;
  NUVLoggerHandle log = NUVLogger_getLogger("test.file");
  nuvlog::setLevel("test.file", NUVLogLevel_Info);
  NUV_LOGF(log, NUVLogLevel_Info, "value=%d text=%s", 42, "abc");
  // Debug lies below the Info level set above, so neither the observer nor the file may get it.
  NUV_LOG(log, NUVLogLevel_Debug, "filtered out");
  nuvlog::flush();

  // ASSERT and not EXPECT, because the next lines index the first record.
  ASSERT_EQ(1u, captured.records.size());
  EXPECT_EQ("value=42 text=abc", captured.records[0].message);
  EXPECT_EQ("test.file", captured.records[0].logger);

  std::ifstream in(NUVLog_logFilePath());
  std::stringstream all;
  all << in.rdbuf();
  // The file line shows the logger name followed by the source file's name without its folders.
  EXPECT_NE(std::string::npos, all.str().find("test.file NUVLog_test.cpp"));
  EXPECT_NE(std::string::npos, all.str().find("value=42 text=abc"));
  // The search covers the whole file, so this text must not be logged anywhere else.
  EXPECT_EQ(std::string::npos, all.str().find("filtered out"));
}

TEST(NUVLog, LongFormattedMessagesAreKeptWhole) {
  CapturedLog captured;
  // Long enough that a formatter with a modest fixed buffer would cut it. The "|end" marker proves
  // that the tail survived.
  const std::string big(5000, 'x');
  NUV_LOGF(NUVLogger_getLogger("test.long"), NUVLogLevel_Error, "%s|end", big.c_str());
  ASSERT_EQ(1u, captured.records.size());
  EXPECT_EQ(big + "|end", captured.records[0].message);
}

TEST(NUVLog, BytesThatAreNotUtf8AreWrittenEscaped) {
  CapturedLog captured;
  NUVLoggerHandle log = NUVLogger_getLogger("test.utf8");
  // C3 A9 is a valid two-byte UTF-8 sequence and must pass unchanged. FF never occurs in UTF-8 and
  // C0 AF is an overlong form, so these three bytes become visible text such as \xFF.
  NUV_LOG(log, NUVLogLevel_Error, "id-\xC3\xA9 raw \xFF\xC0\xAF end");
  nuvlog::flush();
  ASSERT_EQ(1u, captured.records.size());
  EXPECT_EQ("id-\xC3\xA9 raw \\xFF\\xC0\\xAF end", captured.records[0].message);

  std::ifstream in(NUVLog_logFilePath());
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(std::string::npos, all.str().find("raw \\xFF\\xC0\\xAF end"));
  EXPECT_EQ(std::string::npos, all.str().find("\xFF"));
}

TEST(NUVLog, RecordsCarryTheCallersSourceLocation) {
  CapturedLog captured;
  // Calls the function behind the macros directly, so that the location can be chosen freely. The
  // record keeps the full path.
  NUVLog(NUVLogger_getLogger("test.site"), NUVLogLevel_Error, "/src/area/Caller.cpp", 42,
         "callerFunction", "located");
  ASSERT_EQ(1u, captured.records.size());
  EXPECT_EQ("/src/area/Caller.cpp", captured.records[0].file);
  EXPECT_EQ(42, captured.records[0].line);
  EXPECT_EQ("callerFunction", captured.records[0].function);
}

}  // namespace
