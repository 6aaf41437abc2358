#pragma once
// Does what the stack's service API does around start-up and shutdown: pre-initialise and
// allocate the configuration, start the tasks, and after the unload join every task thread,
// free the configuration and end the platform.

#include <gtest/gtest.h>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace stack_service {

inline void create() {
  ASSERT_EQ(ccPreInit(), 0);
  prot_cfg_block = zpr_calloc(1, prot_cfg_block_size());
  protCfgTblInit(prot_cfg_table, prot_cfg_block);
}

inline void destroy() {
  ccUnload();
  for (zprThread_t thread : {sip_thread, gsm_thread, misc_app_thread}) {
    if (thread) {
      EXPECT_EQ(zprTimedJoin(thread, 10000), 0);
    }
  }
  // The application task has had its unload already; a second one finds no queue.
  send_task_unload_msg(CC_SRC_CCAPP);
  if (ccapp_thread) {
    EXPECT_EQ(zprTimedJoin(ccapp_thread, 10000), 0);
  }
  for (zprThread_t* thread : {&sip_thread, &gsm_thread, &misc_app_thread, &ccapp_thread}) {
    if (*thread) zprDestroyThread(*thread);
    *thread = nullptr;
  }
  zpr_free(prot_cfg_block);
  prot_cfg_block = nullptr;
  platExit();
  ccPostDestroy();
}

}  // namespace stack_service
