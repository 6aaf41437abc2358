/*
 * Checks the text and level of trace output, from single values up to whole function traces. A
 * CVarAdapter renders a value, a CFuncPI ties a label to a pointer to an adapter, and
 * FormatTraceLine joins them into a line. Write and CLogFunc send such lines to the log, where a
 * LogCapture created beforehand collects them.
 */
#include "cti/phonelog/Trace.h"

#include <gtest/gtest.h>

#include <climits>

#include "cti/tests/LogCapture.h"

namespace {

TEST(Trace, AdaptersRenderValues) {
  EXPECT_EQ("-5", CVarAdapter(-5).text());
  EXPECT_EQ("-2147483648", CVarAdapter(INT_MIN).text());
  EXPECT_EQ("4294958557", CVarAdapter(0xFFFFDDDDu).text());
  // This number expects an unsigned long of 64 bits.
  EXPECT_EQ("18446744073709551615", CVarAdapter(ULONG_MAX).text());
  EXPECT_EQ("TRUE", CVarAdapter(true).text());
  EXPECT_EQ("FALSE", CVarAdapter(false).text());
  EXPECT_EQ("SEP1", CVarAdapter("SEP1").text());
  // A null text renders as nothing, while a null void pointer below renders as "0x0"; the casts
  // select the overload.
  EXPECT_EQ("", CVarAdapter(static_cast<const char*>(nullptr)).text());
  EXPECT_EQ("abc", CVarAdapter(std::string("abc")).text());
  EXPECT_EQ("0x0", CVarAdapter(static_cast<const void*>(nullptr)).text());
  int local = 0;
  const std::string pointer = CVarAdapter(static_cast<const void*>(&local)).text();
  EXPECT_EQ("0x", pointer.substr(0, 2));
  // Searching from position 1 rules out a doubled prefix such as "0x0x".
  EXPECT_EQ(std::string::npos, pointer.find("0x", 1));
}

TEST(Trace, LinesAreBlankMessageAndLabelledValues) {
  const CVarAdapter name("SEP1"), mode(2);
  const CFuncPI a1("m_strDeviceName.c_str()", &name), a2("event.mode", &mode);
  EXPECT_EQ(" mode changed, m_strDeviceName.c_str()=SEP1, event.mode=2",
            FormatTraceLine("mode changed", {&a1, &a2}));
  EXPECT_EQ("", FormatTraceLine(nullptr, {}));
  // The leading blank belongs to the message, so it goes when the message is null.
  EXPECT_EQ(", event.mode=2", FormatTraceLine(nullptr, {&a2}));
  const CFuncPI noValue("x", nullptr);
  EXPECT_EQ(" m, x=", FormatTraceLine("m", {&noValue}));
  EXPECT_EQ(" m, event.mode=2", FormatTraceLine("m", {&a2, nullptr, &a1}));  // ends at the null
}

TEST(Trace, WriteLogsTheLineAtItsLevel) {
  ctitest::LogCapture log(NUVLogLevel_Debug);
  const CVarAdapter name("SEP1"), mode(2);
  const CFuncPI a1("m_strDeviceName.c_str()", &name), a2("event.mode", &mode);
  Write(9, "mode changed", &a1, &a2, nullptr);
  // The first nullptr is the message and the second ends the arguments. An empty line is still
  // logged, which is why three records are expected.
  Write(9, nullptr, nullptr);
  // Level 6 arrives as Info, where 9 arrives as Debug.
  Write(6, nullptr, &a2, nullptr);
  ASSERT_EQ(3u, log.records.size());
  EXPECT_EQ(" mode changed, m_strDeviceName.c_str()=SEP1, event.mode=2", log.records[0].message);
  EXPECT_EQ(NUVLogLevel_Debug, log.records[0].level);
  EXPECT_EQ("", log.records[1].message);
  EXPECT_EQ(", event.mode=2", log.records[2].message);
  EXPECT_EQ(NUVLogLevel_Info, log.records[2].level);
}

TEST(Trace, NothingIsWrittenWhileDebugIsOff) {
  ctitest::LogCapture log(NUVLogLevel_Info);
  const CVarAdapter mode(2);
  const CFuncPI a("event.mode", &mode);
  Write(9, "mode changed", &a, nullptr);
  { CLogFunc trace(9, "CDPDevice::SendEvent", &a); }
  // The trace object has already been destroyed here, so neither its begin nor its end line was
  // written.
  EXPECT_TRUE(log.records.empty());
}

TEST(Trace, FunctionTraceWritesBeginAndEnd) {
  ctitest::LogCapture log(NUVLogLevel_Debug);
  const CVarAdapter type(2001);
  const CFuncPI nType("nType", &type);
  {
    CLogFunc trace(9, "CDPDevice::SendEvent", &nType);
    // Only the begin line exists while the object lives; its destructor adds the other.
    ASSERT_EQ(1u, log.records.size());
  }
  ASSERT_EQ(2u, log.records.size());
  EXPECT_EQ(" CDPDevice::SendEvent -- begin: , nType=2001", log.records[0].message);
  EXPECT_EQ(" CDPDevice::SendEvent -- end!", log.records[1].message);

  log.records.clear();
  { CLogFunc unnamed(9, nullptr); }
  ASSERT_EQ(2u, log.records.size());
  // A null name leaves an empty text between two blanks.
  EXPECT_EQ("  -- begin: ", log.records[0].message);
  EXPECT_EQ("  -- end!", log.records[1].message);
}

TEST(Trace, FunctionTraceEndsAlsoWhenAnExceptionPasses) {
  ctitest::LogCapture log(NUVLogLevel_Debug);
  try {
    CLogFunc trace(9, "op");
    throw 1;
  } catch (int) {
  }
  // Unwinding destroys the trace before the handler runs, so both lines are present.
  ASSERT_EQ(2u, log.records.size());
  EXPECT_EQ(" op -- end!", log.records[1].message);
}

TEST(Trace, TenArgumentsAtMost) {
  ctitest::LogCapture log(NUVLogLevel_Debug);
  const CVarAdapter v(1);
  const CFuncPI a("a", &v);
  { CLogFunc trace(9, "f", &a, &a, &a, &a, &a, &a, &a, &a, &a, &a); }
  std::string expected = " f -- begin: ";
  for (int i = 0; i < 10; ++i) expected += ", a=1";
  // at throws if nothing was logged, so the test fails instead of reading a missing record.
  EXPECT_EQ(expected, log.records.at(0).message);
}

}  // namespace
