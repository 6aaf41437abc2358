/*
 * Checks the output side: a handler thread pops tasks from a queue and writes each text, followed
 * by a newline, through a file writer. One test runs the full cycle of start, stop and join; the
 * other calls processTask directly, without a thread.
 */
#include "host/StdoutHandler.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/FileWriter.h"
#include "host/TaskQueue.h"
#include "host/tasks/RecvChannelTextTask.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/RecordingLog.h"

namespace rivez {
namespace {

std::shared_ptr<ITask> sendTask(const std::string& text) {
  auto task = std::make_shared<SendChannelTextTask>();
  task->setMessageString(text);
  return task;
}

TEST(StdoutHandlerTest, WritesInPushOrderAndFlushesOnStop) {
  testing::RecordingLog log;
  FILE* out = std::tmpfile();
  auto queue = std::make_shared<TaskQueue>();
  auto writer = std::make_shared<FileWriter>();
  writer->setLog(&log);
  writer->setFILE(out);
  auto handler = std::make_shared<StdoutHandler>();
  handler->setLog(&log);
  handler->setTaskSource(queue);
  handler->setFileWriter(writer);
  handler->start();
  for (int i = 0; i < 50; ++i) queue->push(sendTask("m" + std::to_string(i)));
  // A task of the wrong type and a null pointer must each be logged and skipped without ending the
  // thread, so that "last" still comes out.
  queue->push(std::make_shared<RecvChannelTextTask>());
  queue->push(nullptr);
  queue->push(sendTask("last"));
  // Called with tasks possibly still queued; they must all be written before the thread ends.
  handler->stop();
  handler->join();
  std::string expected;
  for (int i = 0; i < 50; ++i) expected += "m" + std::to_string(i) + "\n";
  expected += "last\n";
  std::string bytes;
  // Only after join, because the thread writes through the same stream position.
  std::rewind(out);
  // c is an int so that EOF stays distinct from the byte 0xFF.
  for (int c; (c = std::fgetc(out)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(out);
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(log.has("UNEXPECTED: Type of Task to output: rivez::RecvChannelTextTask"));
  EXPECT_TRUE(log.has("UNEXPECTED popped empty Task smart pointer."));
  EXPECT_TRUE(log.has("Stdout handler exiting"));
}

TEST(StdoutHandlerTest, GoneFileWriterDropsTheText) {
  testing::RecordingLog log;
  auto handler = std::make_shared<StdoutHandler>();
  handler->setLog(&log);
  handler->processTask(sendTask("x"));
  EXPECT_TRUE(log.has("StdoutHandler, no FileWriter, unable to process task"));
}

}  // namespace
}  // namespace rivez
