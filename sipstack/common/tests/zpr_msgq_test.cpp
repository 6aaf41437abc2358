/*
 * Drives the message queue the way the stack's tasks do: a sender gets a buffer, attaches a system
 * header, fills it in and sends both, and a reader takes them and releases both. Ownership passes
 * to the queue when a send returns 0 and stays with the sender otherwise. The take function either
 * sleeps until a message arrives or, as a poll, pauses briefly and returns what is there. Several
 * tests compare the allocator's in-use count to show that no header or buffer is left behind.
 */
#include "sipstack/common/zpr_msgq.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_memory.h"

namespace {

// The layer must be up before a queue is created, and the queue must be destroyed before zprExit
// takes the layer down. Messages a test leaves unread are released with the queue.
class ZprMsgq : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zprPreInit(), 0);
    queue_ = zprCreateMessageQueue("TESTQ");
    ASSERT_NE(queue_, nullptr);
  }
  void TearDown() override {
    zprDestroyMessageQueue(queue_);
    zprExit();
  }

  // Sends one 32-bit value under the given command. After a successful send the buffer and header
  // must not be touched, as a reader may already have released them; after a failed one both still
  // belong to this function, which releases them.
  int send(uint16_t command, uint32_t value) {
    auto* buffer = static_cast<uint32_t*>(zprGetBuffer(sizeof(uint32_t)));
    *buffer = value;
    zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
    fillInSysHeader(header, command, sizeof(uint32_t), nullptr);
    int rc = zprSendMessage(queue_, buffer, &header);
    if (rc != 0) {
      zprReleaseSysHeader(header);
      zprReleaseBuffer(buffer);
    }
    return rc;
  }

  zprMsgQueue_t queue_ = nullptr;
};

TEST_F(ZprMsgq, MessagesComeOutInTheOrderSent) {
  for (uint32_t i = 0; i < 5; ++i) ASSERT_EQ(send(static_cast<uint16_t>(100 + i), i), 0);
  for (uint32_t i = 0; i < 5; ++i) {
    zpr_msg_header_rec_t* header = nullptr;
    // The second argument 1 asks for a take that sleeps until a message is there; 0 asks for a
    // poll.
    auto* buffer = static_cast<uint32_t*>(zprGetMessage(queue_, 1, &header));
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(*buffer, i);
    EXPECT_EQ(header->command, 100 + i);
    // The header points back at its buffer, which lets a reader match the two.
    EXPECT_EQ(header->buffer, buffer);
    EXPECT_EQ(header->data_len, 4);
    zprReleaseSysHeader(header);
    zprReleaseBuffer(buffer);
  }
}

TEST_F(ZprMsgq, InterleavedSendersKeepEachSendersOrder) {
  constexpr int kSenders = 4;
  constexpr uint32_t kEach = 200;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    // The thread's index is sent as the command, so the receiver can tell the streams apart
    // although they share one queue.
    senders.emplace_back([this, s] {
      for (uint32_t i = 0; i < kEach; ++i) send(static_cast<uint16_t>(s), i);
    });
  }
  std::vector<uint32_t> next(kSenders, 0);
  for (uint32_t received = 0; received < kSenders * kEach; ++received) {
    zpr_msg_header_rec_t* header = nullptr;
    auto* buffer = static_cast<uint32_t*>(zprGetMessage(queue_, 1, &header));
    ASSERT_NE(header, nullptr);
    // Messages of different senders may mix freely, but the values from one sender must arrive as
    // 0, 1, 2 and so on. One expected value per sender checks this without assuming anything about
    // the mix.
    EXPECT_EQ(*buffer, next[header->command]++);
    zprReleaseSysHeader(header);
    zprReleaseBuffer(buffer);
  }
  for (auto& sender : senders) sender.join();
}

TEST_F(ZprMsgq, PollingTakeOnEmptyQueueReturnsNothingAndClearsHeader) {
  // Starts as a non-null junk pointer, so finding null afterwards proves that the call cleared it.
  zpr_msg_header_rec_t* header = reinterpret_cast<zpr_msg_header_rec_t*>(0x1);
  EXPECT_EQ(zprGetMessage(queue_, 0, &header), nullptr);
  EXPECT_EQ(header, nullptr);
}

// The poll's pause is part of its contract (it paces the SIP task's loop), so the test checks
// that the pause happened, a lower bound that holds however slow the machine is.
TEST_F(ZprMsgq, PollingTakeWaitsItsPauseEvenWithAMessageQueuedThenReturnsIt) {
  send(7, 42);
  zpr_msg_header_rec_t* header = nullptr;
  const auto start = std::chrono::steady_clock::now();
  auto* buffer = static_cast<uint32_t*>(zprGetMessage(queue_, 0, &header));
  // The message was already queued before the clock started, so the time measured is the poll's
  // own pause and not a wait for data.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(25));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(*buffer, 42u);
  zprReleaseSysHeader(header);
  zprReleaseBuffer(buffer);
}

TEST_F(ZprMsgq, MessageWithoutHeaderArrivesWithoutHeader) {
  void* buffer = zprGetBuffer(8);
  ASSERT_EQ(zprSendMessage(queue_, buffer, nullptr), 0);
  zpr_msg_header_rec_t* header = nullptr;
  // The same pointer comes back, so the buffer is passed along and not copied. The null header
  // tells the reader that there is no header to release.
  EXPECT_EQ(zprGetMessage(queue_, 1, &header), buffer);
  EXPECT_EQ(header, nullptr);
  zprReleaseBuffer(buffer);
}

TEST_F(ZprMsgq, DepthAndMaximumDepth) {
  for (uint32_t i = 0; i < 10; ++i) send(1, i);
  EXPECT_EQ(zprGetDepth(queue_), 10);
  zpr_msg_header_rec_t* header = nullptr;
  void* buffer = zprGetMessage(queue_, 1, &header);
  zprReleaseSysHeader(header);
  zprReleaseBuffer(buffer);
  zpr_queue_stats_t stats;
  ASSERT_EQ(zprGetMessageQueueStats(queue_, &stats), 0);
  // One take lowers the depth from 10 to 9, while the maximum and the total keep their 10.
  EXPECT_EQ(stats.depth, 9);
  EXPECT_EQ(stats.max_depth, 10);
  EXPECT_EQ(stats.total, 10u);
}

// A reader counts as idle only while it sleeps on the empty queue; a message wakes it.
TEST_F(ZprMsgq, IdleReadersCountsOnlyASleepingTaker) {
  zpr_queue_stats_t stats{};
  ASSERT_EQ(zprGetMessageQueueStats(queue_, &stats), 0);
  EXPECT_EQ(stats.idle_readers, 0);
  std::thread reader([this] {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue_, 1, &header);
    zprReleaseSysHeader(header);
    zprReleaseBuffer(buffer);
  });
  // The reader needs a moment to reach its sleep, so the count is polled for up to 500 * 5 ms,
  // about 2.5 seconds, and the loop ends as soon as the reader shows up.
  for (int i = 0; i < 500 && stats.idle_readers == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    zprGetMessageQueueStats(queue_, &stats);
  }
  EXPECT_EQ(stats.idle_readers, 1);
  ASSERT_EQ(send(1, 7), 0);
  // Joining first guarantees that the reader has left the queue before the figures are read again.
  reader.join();
  zprGetMessageQueueStats(queue_, &stats);
  EXPECT_EQ(stats.idle_readers, 0);
  EXPECT_EQ(stats.depth, 0);
}

TEST_F(ZprMsgq, DestroyReleasesPendingMessages) {
  zpr_mem_stats_t before;
  // Taken before the queue exists, so an equal count at the end covers the queue's own memory as
  // well as the three buffers and their headers.
  zpr_get_memory_stats(&before);
  zprMsgQueue_t other = zprCreateMessageQueue("OTHERQ");
  for (uint32_t i = 0; i < 3; ++i) {
    void* buffer = zprGetBuffer(16);
    zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
    ASSERT_EQ(zprSendMessage(other, buffer, &header), 0);
  }
  EXPECT_EQ(zprDestroyMessageQueue(other), 0);
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
}

TEST_F(ZprMsgq, SendToMissingOrDestroyedQueueFailsAndSenderKeepsTheMessage) {
  LogCapture log;
  void* buffer = zprGetBuffer(4);
  zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
  EXPECT_EQ(zprSendMessage(nullptr, buffer, &header), 1);
  EXPECT_TRUE(log.contains("Msg not sent to undefined queue: invalid input"));
  zprMsgQueue_t gone = zprCreateMessageQueue("GONEQ");
  zprDestroyMessageQueue(gone);
  // The handle of a destroyed queue is refused with the same code 1 as a null one.
  EXPECT_EQ(zprSendMessage(gone, buffer, &header), 1);
  zprReleaseSysHeader(header);
  // A result of 0 confirms that the buffer was still in use and owned by the sender after two
  // failed sends.
  EXPECT_EQ(zprReleaseBuffer(buffer), 0);
}

TEST_F(ZprMsgq, SendCommandHeadsTheBufferOrLeavesItWithTheCaller) {
  zpr_mem_stats_t before;
  zpr_get_memory_stats(&before);
  void* buffer = zprGetBuffer(4);
  int token = 0;
  // This shortcut makes the header itself from the command, the length and the user pointer, so
  // the caller supplies nothing but the buffer.
  ASSERT_EQ(zprSendCommand(queue_, 167, buffer, 4, &token), 0);
  zpr_msg_header_rec_t* header = nullptr;
  EXPECT_EQ(zprGetMessage(queue_, 1, &header), buffer);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->command, 167);
  EXPECT_EQ(header->data_len, 4);
  EXPECT_EQ(header->buffer, buffer);
  EXPECT_EQ(header->usr_ptr, &token);
  zprReleaseSysHeader(header);
  // A failed send releases the header it made and hands the buffer back.
  zprMsgQueue_t gone = zprCreateMessageQueue("GONEQ");
  zprDestroyMessageQueue(gone);
  EXPECT_EQ(zprSendCommand(gone, 167, buffer, 4, nullptr), 1);
  EXPECT_EQ(zprReleaseBuffer(buffer), 0);
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  // The test never sees the header of the failed send. Were it not released inside the call, the
  // count would end one higher than it began.
  EXPECT_EQ(after.in_use_count, before.in_use_count);
}

TEST_F(ZprMsgq, ReleasingAForeignBufferIsRefused) {
  LogCapture log;
  alignas(16) uint8_t foreign[64] = {};
  // Pointing 16 bytes into the array keeps a look at the bytes just before the pointer inside
  // memory the test owns. Those bytes are zero, so nothing there marks a buffer in use.
  EXPECT_EQ(zprReleaseBuffer(foreign + 16), 1);
  EXPECT_TRUE(log.contains("does not point to an in use buffer"));
  EXPECT_EQ(zprReleaseBuffer(nullptr), 1);
  EXPECT_EQ(zprReleaseSysHeader(nullptr), 1);
  EXPECT_TRUE(log.contains("zprReleaseSysHeader: Sys header pointer is NULL"));
}

TEST_F(ZprMsgq, BufferIsZeroedAndOversizeLengthRefused) {
  auto* buffer = static_cast<uint8_t*>(zprGetBuffer(100));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(buffer[i], 0);
  zprReleaseBuffer(buffer);
  // 70000 does not fit in 16 bits. Cut down to that width it would become 4464 and yield a buffer
  // far shorter than asked for, so the request is refused.
  EXPECT_EQ(zprGetBuffer(70000), nullptr);
}

TEST_F(ZprMsgq, StatisticsAreShownPerQueue) {
  LogCapture log;
  send(1, 1);
  zprShowMessageQueueStats();
  EXPECT_TRUE(log.contains("Name: TESTQ"));
  EXPECT_TRUE(log.contains("   total: 1"));
}

}  // namespace
