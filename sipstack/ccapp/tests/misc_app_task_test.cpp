// The MiscApp task on its own thread: commands that belong to no application are logged and
// their buffers released, THREAD_UNLOAD ends the loop and takes the queue with it, and the
// do-not-disturb state the task changes is read safely by other threads (the call machines).

#include "sipstack/ccapp/misc_app_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/configapp.h"
#include "sipstack/ccapp/dnd_app.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"

namespace {

class MiscAppTaskTest : public ::testing::Test {
 protected:
  MiscAppTaskTest() { zprPreInit(); }
  void TearDown() override {
    if (misc_app_thread) {
      zprDestroyThread(misc_app_thread);
      misc_app_thread = nullptr;
    }
  }
  static int send(uint32_t command) {
    void* buffer = zprGetBuffer(8);
    memset(buffer, 0, 8);
    int result = MiscAppTaskSendMsg(command, buffer, 8);
    if (result != 0) zprReleaseBuffer(static_cast<zprBuffer_t*>(buffer));
    return result;
  }
};

TEST_F(MiscAppTaskTest, UnlistedCommandsAreLoggedAndUnloadEndsTheTask) {
  LogCapture log;
  zpr_mem_stats_t before = {};
  zpr_get_memory_stats(&before);
  zprMsgQueue_t queue = zprCreateMessageQueue("MISCAPPQ");
  misc_app_msgq = queue;
  // Queued before the task runs: it handles them in order. The unload follows once the
  // thread's handle is published, as the stack's start-up and shutdown do it.
  ASSERT_EQ(0, send(153));
  ASSERT_EQ(0, send(160));
  ASSERT_EQ(0, send(CONFIGAPP_TERMINATE_IND));
  misc_app_thread = zprCreateThread("MiscApp Task", MiscAppTask, 0, 0, queue);
  ASSERT_NE(nullptr, misc_app_thread);
  ASSERT_EQ(0, send(THREAD_UNLOAD));
  ASSERT_EQ(0, zprTimedJoin(misc_app_thread, 10000));
  EXPECT_EQ(nullptr, misc_app_msgq) << "the queue goes with the task";
  EXPECT_EQ(1u, log.count("invalid msg <153> received"));
  EXPECT_EQ(1u, log.count("invalid msg <160> received"));
  EXPECT_FALSE(log.contains("invalid msg <152>")) << "the configuration application's";
  zprDestroyThread(misc_app_thread);
  misc_app_thread = nullptr;
  zpr_mem_stats_t after = {};
  zpr_get_memory_stats(&after);
  EXPECT_EQ(before.in_use_count, after.in_use_count) << "every buffer, header and timer released";
}

TEST_F(MiscAppTaskTest, DoNotDisturbChangesOnTheTaskWhileOtherThreadsReadIt) {
  LogCapture log;  // the application task and the SIP task have no queues here
  dnd_reset_for_test();
  zprMsgQueue_t queue = zprCreateMessageQueue("MISCAPPQ");
  misc_app_msgq = queue;
  misc_app_thread = zprCreateThread("MiscApp Task", MiscAppTask, 0, 0, queue);
  ASSERT_NE(nullptr, misc_app_thread);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done.load()) {
      int state = dnd_get_current_state();
      int option = dnd_get_current_option();
      if ((state != 0 && state != 1) || (option != CC_DND_RINGER_OFF && option != CC_DND_CALL_REJECTED)) ++bad;
    }
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(0, dnd_toggle_state());
    ASSERT_EQ(0, dnd_update_state(i % 2 ? "enable" : "disable", i % 3 ? "callreject" : "ringeroff"));
  }
  ASSERT_EQ(0, dnd_toggle_state());
  ASSERT_EQ(0, send(THREAD_UNLOAD));
  ASSERT_EQ(0, zprTimedJoin(misc_app_thread, 10000));
  done.store(true);
  reader.join();
  zprDestroyThread(misc_app_thread);
  misc_app_thread = nullptr;
  EXPECT_EQ(0, bad.load());
  // The last update (i = 19) enabled call reject; the toggle after it turned DND off.
  EXPECT_EQ(0, dnd_get_current_state());
  EXPECT_EQ(CC_DND_CALL_REJECTED, dnd_get_current_option());
  dnd_reset_for_test();
}

TEST_F(MiscAppTaskTest, NullQueueEndsTheTaskAtOnce) {
  LogCapture log;
  EXPECT_EQ(nullptr, MiscAppTask(nullptr));
  EXPECT_TRUE(log.contains("MSC : MiscAppTask : invalid input, exiting"));
}

TEST_F(MiscAppTaskTest, SendWithoutAQueueLeavesTheBufferWithTheCaller) {
  misc_app_msgq = nullptr;
  EXPECT_EQ(1, send(DND_TOGGLE));
  EXPECT_EQ(1, MiscAppTaskSendMsg(DND_TOGGLE, nullptr, 0));
}

}  // namespace
