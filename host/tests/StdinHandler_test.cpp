/*
 * Feeds byte streams to the stdin reader and checks which texts it queues, what it logs and how it
 * ends. In browser mode a four-byte little-endian length precedes each body; otherwise a newline
 * ends each text. The helper runs the reader on a temporary file until the input ends, then drains
 * the queue for the test to compare.
 */
#include "host/StdinHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/TaskQueue.h"
#include "host/tasks/RecvChannelTextTask.h"
#include "host/tests/fakes/RecordingLog.h"

namespace rivez {
namespace {

using testing::RecordingLog;

// Shifts take the bytes out lowest first, whatever the host's byte order: 258 becomes 02 01 00 00.
std::string le32(uint32_t n) {
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
}

struct Result {
  std::vector<std::string> texts;
  RecordingLog log;
};

// Runs a reader over the given bytes until its input ends.
void readAll(const std::string& bytes, bool browserMode, Result& result) {
  FILE* in = std::tmpfile();
  // A failed ASSERT returns from the function, which must therefore be void; that is why the
  // result is an out parameter.
  ASSERT_TRUE(in);
  std::fwrite(bytes.data(), 1, bytes.size(), in);
  // Takes the reader to the first byte; C also requires a reposition between writing and reading
  // the same stream.
  std::rewind(in);
  auto queue = std::make_shared<TaskQueue>();
  StdinHandler reader;
  reader.configure(&result.log, queue, browserMode);
  reader.setInput(in);
  reader.setPauseMs(0);
  reader.start();
  reader.getEndEvent().wait();
  reader.join();
  // The wait above used up the one signal. Checked after join, when the thread can no longer set
  // another.
  EXPECT_FALSE(reader.getEndEvent().timedWait(0)) << "the end event is set exactly once";
  // The thread reads from this file, so it is closed only after join.
  std::fclose(in);
  std::shared_ptr<ITask> task;
  while (queue->pop(task))
    result.texts.push_back(std::dynamic_pointer_cast<RecvChannelTextTask>(task)->getMessageString());
}

TEST(StdinHandlerTest, BrowserFramingYieldsExactBodies) {
  Result r;
  // Three frames give two texts, since the one of length 0 is skipped. The explicit size 3 keeps
  // the NUL inside the last body.
  readAll(le32(5) + "hello" + le32(0) + le32(3) + std::string("a\0b", 3), true, r);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"hello", std::string("a\0b", 3)}));
  EXPECT_TRUE(r.log.has("[recv] hello"));
  EXPECT_TRUE(r.log.has("stdin received EOF"));
  EXPECT_TRUE(r.log.has("pipe between extension and host is broken - shutdown now"));
  EXPECT_TRUE(r.log.has("Stdin handler exiting "));
  // The byte order is probed once per process, by whichever reader comes first
  // (PlatformUtilTest.ByteOrderIsProbedAndLoggedOnce): at most once here.
  const auto lines = r.log.lines();
  EXPECT_LE(std::count(lines.begin(), lines.end(), "Platform: little-endian"), 1);
}

TEST(StdinHandlerTest, PasswordRequestIsHiddenInTheLogButDispatchedWhole) {
  Result r;
  const std::string text = R"({"name":"encryptOrvexPassword","password":"hunter2"})";
  readAll(le32(text.size()) + text, true, r);
  EXPECT_EQ(r.texts, std::vector<std::string>{text});
  EXPECT_TRUE(r.log.has("[recv] <encryptOrvexPassword PACKET NOT SHOWN>"));
  EXPECT_FALSE(r.log.anyContains("hunter2"));
}

TEST(StdinHandlerTest, OversizeLengthEndsTheReaderWithoutReadingOn) {
  Result r;
  // A valid frame follows the refused one and must not be queued: the reader stops instead of
  // looking for the next frame.
  readAll(le32(StdinHandler::kMaxMessageLength + 1) + "{}" + le32(2) + "{}", true, r);
  EXPECT_TRUE(r.texts.empty());
  EXPECT_TRUE(r.log.anyContains("exceeds the limit of 16777216 bytes"));
  EXPECT_TRUE(r.log.has("pipe between extension and host is broken - shutdown now"));
}

TEST(StdinHandlerTest, LengthAtTheLimitIsRead) {
  Result r;
  // The limit itself is still allowed; only one byte more is refused.
  const std::string body(StdinHandler::kMaxMessageLength, 'x');
  readAll(le32(body.size()) + body, true, r);
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].size(), body.size());
}

TEST(StdinHandlerTest, BodyCutShortIsHandedOnThenTheReaderEnds) {
  Result r;
  // Ten bytes are announced and three arrive, so the log reports 7 missing.
  readAll(le32(10) + "abc", true, r);
  EXPECT_EQ(r.texts, std::vector<std::string>{"abc"});
  EXPECT_TRUE(r.log.anyContains("7 of 10 bytes missing"));
}

TEST(StdinHandlerTest, ShortLengthEndsTheReader) {
  Result r;
  // Two of the four length bytes count as the end of input, not as a length of 5.
  readAll(std::string("\x05\x00", 2), true, r);
  EXPECT_TRUE(r.texts.empty());
  EXPECT_TRUE(r.log.has("stdin received EOF"));
}

TEST(StdinHandlerTest, NewlineFramingSkipsEmptyLinesAndKeepsCarriageReturns) {
  Result r;
  readAll("first\n\nsecond\r\nlast-without-newline", false, r);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"first", "second\r", "last-without-newline"}));
  EXPECT_TRUE(r.log.has("pipe between extension and host is broken - shutdown now"));
}

}  // namespace
}  // namespace rivez
