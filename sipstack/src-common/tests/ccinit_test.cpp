// Start-up and shutdown of the stack's four tasks.

#include "sipstack/src-common/ccinit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/src-common/config_parser.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/tests/fakes/stack_service.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

bool wait_for_state(int state) {
  for (int i = 0; i < 500; ++i) {
    if (PHNGetState() == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// True once every queue is empty and its task sleeps on it: the tasks' tables are then settled,
// and the queue's lock orders their writes before the reader's.
bool wait_until_idle(std::initializer_list<zprMsgQueue_t> queues) {
  for (int i = 0; i < 500; ++i) {
    bool idle = true;
    for (zprMsgQueue_t queue : queues) {
      zpr_queue_stats_t stats{};
      zprGetMessageQueueStats(queue, &stats);
      idle = idle && stats.depth == 0 && stats.idle_readers > 0;
    }
    if (idle) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void configure_line_one() {
  config_set_string(prot_cfg_block, CFGID_LINE_Name, "1001");
  config_set_string(prot_cfg_block, CFGID_LINE_ProxyAddr, "USECORVANE");
  config_set_string(prot_cfg_block, CFGID_LINE_ProxyPort, "5060");
}

TEST(CcInit, StartsAndStopsTheFourTasksTwiceInOneProcess) {
  LogCapture log;
  uint32_t in_use_after_first = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    stack_service::create();
    ASSERT_EQ(ccInit(), 0);
    EXPECT_TRUE(platform_initialized.load());
    ASSERT_NE(sip_thread, nullptr);
    ASSERT_NE(gsm_thread, nullptr);
    ASSERT_NE(misc_app_thread, nullptr);
    ASSERT_NE(ccapp_thread, nullptr);
    // Line 1 is not provisioned: the stack waits for its configuration.
    EXPECT_EQ(PHNGetState(), STATE_UNPROVISIONED);
    // The application task's start command tells the SIP task the configuration is in.
    ccapp_service_cmd_msg_t start = {1, CCAPP_SERVICE_CMD_START, 0, 0};
    ASSERT_EQ(ccappTaskPostMsg(CCAPP_SERVICE_CMD, &start, sizeof(start), CCAPP_CCPROVIDER), 0);
    EXPECT_TRUE(wait_for_state(STATE_CONNECTED));
    // Notifications carrying texts reach the running application task.
    platform_sync_cfg_vers("cfg-7", "dp-2", "sk-1");
    ui_set_notification(0, 0, "Registered", 5, FALSE, 1);
    ui_call_info("Carl", "2002", "sip:2002@pbx", nullptr, 1, "Anna", "1001", nullptr, 1, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, 2, 1, 3, 1, 0, 0);
    stack_service::destroy();
    EXPECT_FALSE(platform_initialized.load());
    zpr_mem_stats_t stats;
    zpr_get_memory_stats(&stats);
    if (round == 0) {
      in_use_after_first = stats.in_use_count;
    } else {
      EXPECT_EQ(stats.in_use_count, in_use_after_first) << "a start and stop leaves nothing behind";
    }
  }
  EXPECT_TRUE(log.contains("sip_thread_loop reveive THREAD_UNLOAD"));
  EXPECT_TRUE(log.contains("send Unload message to CCApp task"));
}

// What a run changed in the device's media capabilities (camera off, video off, a link's
// capabilities, automatic video sending) is gone when the stack starts again in the process.
TEST(CcInit, ASecondStartBeginsWithTheFirstMediaCapabilities) {
  struct Snapshot {
    cc_media_cap_table_t table = {};
    boolean tx = FALSE;
    boolean video = FALSE;
    int auto_tx = -1;
    cc_vurl_caps_t link = {};
  };
  auto snapshot = [] {
    // The application task's start clears the link's capabilities: look once it has run.
    EXPECT_TRUE(wait_until_idle({gsm_msgq, ccapp_msgq, misc_app_msgq}));
    Snapshot out;
    cc_media_get_table(&out.table);
    out.tx = cc_media_isTxCapEnabled();
    out.video = cc_media_isVideoCapEnabled();
    out.auto_tx = cc_media_getVideoAutoTxPref();
    cc_media_get_vurl_caps(&out.link);
    return out;
  };
  Snapshot first;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    stack_service::create();
    ASSERT_EQ(ccInit(), 0);
    const Snapshot now = snapshot();
    if (round == 0) {
      first = now;
      cc_media_update_native_video_support(TRUE);
      cc_media_update_native_video_txcap(FALSE);
      cc_media_update_video_cap(FALSE);
      cc_media_setVideoAutoTxPref(1);
      cc_vurl_h264_cap_t caps[1] = {{512000, 0x42e01f, 1, CC_SDP_DIRECTION_SENDRECV}};
      cc_media_set_vurl_h264_cap(1, caps);
      EXPECT_FALSE(cc_media_isTxCapEnabled());
    } else {
      EXPECT_EQ(now.table.id, first.table.id);
      for (int cap = 0; cap < CC_MAX_MEDIA_CAP; ++cap) {
        SCOPED_TRACE(cap);
        EXPECT_EQ(now.table.cap[cap].enabled, first.table.cap[cap].enabled);
        EXPECT_EQ(now.table.cap[cap].support_direction, first.table.cap[cap].support_direction);
        EXPECT_EQ(now.table.cap[cap].support_security, first.table.cap[cap].support_security);
        EXPECT_EQ(now.table.cap[cap].vurl, first.table.cap[cap].vurl);
      }
      EXPECT_EQ(now.tx, first.tx);
      EXPECT_EQ(now.video, first.video);
      EXPECT_EQ(now.auto_tx, first.auto_tx);
      EXPECT_EQ(now.link.count, first.link.count);
    }
    stack_service::destroy();
  }
  EXPECT_TRUE(first.tx);
  EXPECT_EQ(first.auto_tx, 0);
}

TEST(CcInit, ConfiguredLineOneGivesTheConnectedState) {
  stack_service::create();
  configure_line_one();
  ccInit();
  EXPECT_EQ(PHNGetState(), STATE_CONNECTED);
  stack_service::destroy();
}

TEST(CcInit, PreInitOnceAndDestroyOnlyAfterIt) {
  EXPECT_EQ(ccPostDestroy(), 0);  // without pre-initialisation: nothing
  EXPECT_EQ(ccPreInit(), 0);
  EXPECT_EQ(ccPreInit(), 0);
  EXPECT_EQ(ccPostDestroy(), 0);
}

TEST(CcInit, UnloadWithoutInitOnlyLogs) {
  LogCapture log;
  PELKDebug = 1;
  ccUnload();
  PELKDebug = 0;
  EXPECT_TRUE(log.contains("system is not loaded, ignore unload"));
}

TEST(CcInit, UnloadToAnUnknownTaskIsRefused) {
  LogCapture log;
  zpr_mem_stats_t before;
  zpr_get_memory_stats(&before);
  EXPECT_EQ(send_task_unload_msg(CC_SRC_RCC), 1);
  EXPECT_TRUE(log.contains("send_task_unload_msg: Unknown destination task passed=4."));
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
}

// Standard output is the browser pipe: start-up, a full configuration parse, every show
// command and shutdown, with every debug category on, must write nothing to it.
TEST(CcInit, NothingReachesStandardOutput) {
  LogCapture log;
  // Every category on; the defaults come back afterwards.
  std::vector<std::pair<zpr_debug_flag_t*, int>> defaults;
  for (const debug_bind_row_t* row = debugBindTable; row->category != CC_DEBUG_MAX; ++row) {
    if (row->flag) {
      defaults.emplace_back(row->flag, row->flag->load());
      row->flag->store(1);
    }
  }
  fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  FILE* capture = tmpfile();
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), STDOUT_FILENO);

  stack_service::create();
  ccInit();
  config_set_string(prot_cfg_block, CFGID_LINE_Name, "1001");
  apply_config = 0;
  config_parser_main("<device><sipLines><line button=\"1\"><name>1001</name></line></sipLines></device>", TRUE);
  // The show commands read the call machines' tables, which belong to the GSM task.
  EXPECT_TRUE(wait_until_idle({gsm_msgq, ccapp_msgq, misc_app_msgq}));
  for (int show = 0; show < CC_DEBUG_SHOW_MAX; ++show) debugShow(show, CC_DEBUG_SHOW_ZPR_STATISTICS);
  zprShowMessageQueueStats();
  stack_service::destroy();

  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  for (auto& [flag, value] : defaults) flag->store(value);
  long written = ftell(capture);
  fclose(capture);
  EXPECT_EQ(written, 0) << "bytes written to standard output";
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
