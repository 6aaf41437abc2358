/*
 * Checks the bytes FileWriter puts on a C stream in each framing, and the log lines it leaves when
 * it refuses or fails. The framing tests go through writtenBy, which writes one text to a
 * temporary file and reads the whole file back, so stray bytes show up too. The pipe tests build
 * their own writer over a pipe whose read end is closed, because there the log is the result.
 */
#include "host/FileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/tests/fakes/RecordingLog.h"

namespace rivez {
namespace {

using testing::RecordingLog;

std::string writtenBy(FileWriter::WriteMode mode, const std::string& text, RecordingLog& log) {
  FILE* out = std::tmpfile();
  FileWriter writer;
  writer.setLog(&log);
  writer.setWriteMode(mode);
  writer.setFILE(out);
  writer.write(text);
  std::string bytes;
  // C allows no read straight after a write on the same stream; rewinding flushes the output and
  // makes the switch legal.
  std::rewind(out);
  // An int keeps byte 0xFF apart from EOF, and appending byte by byte keeps the zeros of a length
  // prefix.
  for (int c; (c = std::fgetc(out)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(out);
  return bytes;
}

TEST(FileWriterTest, BrowserFramingPutsLittleEndianLengthFirst) {
  RecordingLog log;
  const std::string text(300, 'j');
  // 300 is 0x012C, so low byte first the prefix is 2C 01 00 00. The explicit 4 keeps the zero
  // bytes that a C string would end at.
  EXPECT_EQ(writtenBy(FileWriter::WriteModeChrome, text, log), std::string("\x2C\x01\x00\x00", 4) + text);
  EXPECT_TRUE(log.has("[send] (len=300) " + text));
  EXPECT_EQ(writtenBy(FileWriter::WriteModeChrome, "", log), std::string(4, '\0'));
}

TEST(FileWriterTest, BrowserFramingNeverWritesAMessageOverTheBrowsersLimit) {
  RecordingLog log;
  const std::string largest(FileWriter::kMaxMessageLength, 'a');
  EXPECT_EQ(writtenBy(FileWriter::WriteModeChrome, largest, log).size(), 4 + largest.size());
  // One byte over the limit must leave the stream empty: a length prefix alone would make the
  // reader take later bytes for the body.
  EXPECT_EQ(writtenBy(FileWriter::WriteModeChrome, largest + "b", log), "");
  EXPECT_TRUE(log.has("Message not written: 1048577 bytes exceed the browser's limit of 1048576 bytes"));
}

TEST(FileWriterTest, NewlineFramingStopsAtZeroByte) {
  RecordingLog log;
  EXPECT_EQ(writtenBy(FileWriter::WriteModeNewline, std::string("ab\0cd", 5), log), "ab\n");
  EXPECT_EQ(writtenBy(FileWriter::WriteModeNewline, "l1\nl2", log), "l1\nl2\n");
}

TEST(FileWriterTest, UnknownModeWritesNothing) {
  RecordingLog log;
  EXPECT_EQ(writtenBy(static_cast<FileWriter::WriteMode>(12), "x", log), "");
  EXPECT_TRUE(log.has("FileWriter, unimplemented mode: 12"));
}

TEST(FileWriterTest, NoStreamIsLogged) {
  RecordingLog log;
  FileWriter writer;
  writer.setLog(&log);
  writer.write("x");
  EXPECT_TRUE(log.has("Cannot write to output, no FILE"));
}

TEST(FileWriterTest, ClosedPipeIsLoggedNotFatal) {
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process; ignored,
  // the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  FILE* out = fdopen(fds[1], "a");
  RecordingLog log;
  FileWriter writer;
  writer.setLog(&log);
  writer.setWriteMode(FileWriter::WriteModeChrome);
  writer.setFILE(out);
  writer.write(std::string(100000, 'x'));
  writer.write("again");
  std::fclose(out);
  EXPECT_TRUE(log.anyContains("errno->"));
}

// A reply fits the stream's buffer, so a closed pipe shows only when the buffer is flushed;
// that failure is logged too, in both framings, and the next message does not carry the
// bytes of the failed one.
TEST(FileWriterTest, ClosedPipeIsLoggedForMessagesSmallerThanTheBuffer) {
  signal(SIGPIPE, SIG_IGN);
  for (FileWriter::WriteMode mode : {FileWriter::WriteModeChrome, FileWriter::WriteModeNewline}) {
    SCOPED_TRACE(mode);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    FILE* out = fdopen(fds[1], "a");
    RecordingLog log;
    FileWriter writer;
    writer.setLog(&log);
    writer.setWriteMode(mode);
    writer.setFILE(out);
    writer.write("short");
    EXPECT_TRUE(log.has("Failed flushing output"));
    EXPECT_TRUE(log.has("errno->" + std::to_string(EPIPE) + " " + std::strerror(EPIPE)));
    EXPECT_EQ(__fpending(out), 0u) << "the failed message is not kept for the next one";
    std::fclose(out);
  }
}

}  // namespace
}  // namespace rivez
