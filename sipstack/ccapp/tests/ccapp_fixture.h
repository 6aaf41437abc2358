#pragma once
// A running application task ("CCAPP Task" on its real queue) between a recording host
// (fakes/host_recorder.h) and recording GSM, SIP and MiscApp queues
// (fakes/cc_queue_recorder.h). The test posts what the other tasks and the API post, waits
// until the task has handled it (sync), and reads what reached the host and the queues. Every
// test starts from a fresh task and configuration.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sipstack/ccapp/call_logger.h"
#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/ccapp/fcp_parser.h"
#include "sipstack/ccapp/tests/fakes/cc_queue_recorder.h"
#include "sipstack/ccapp/tests/fakes/host_recorder.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace ccapptest {

/// A session update for a call on a line.
inline ccapp_session_update_t update(uint16_t line, uint16_t call_id, int kind) {
  ccapp_session_update_t msg;
  memset(&msg, 0, sizeof(msg));
  msg.session_id = createSessionId(line, call_id);
  msg.event_id = static_cast<uint32_t>(kind);
  return msg;
}

inline string_t str(const char* text) { return text && text[0] ? strlib_malloc(text, -1, __FILE__, __LINE__) : strlib_empty(); }

class CcappTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostRecorder::instance().reset();
    ASSERT_EQ(ccPreInit(), 0);
    zprPreInit();
    prot_cfg_block = zpr_calloc(1, prot_cfg_block_size());
    protCfgTblInit(prot_cfg_table, prot_cfg_block);
    config_set_string(prot_cfg_block, CFGID_deviceName, "QNT001B0C0A002F");
    config_set_string(prot_cfg_block, CFGID_myIpAddr, "192.0.2.44");
    configure_line(1, 9, "1001", "Desk 1001");
    configure_line(2, 9, "1002", "Desk 1002");
    configure();
    queues_ = std::make_unique<CcQueueRecorder>();
    ccapp_msgq = zprCreateMessageQueue("CCAPPQ");
    ccapp_sll_init();
    ccapp_thread = zprCreateThread("CCAPP Task", CCApp_task, ZPR_TASK_STACK_SIZE, 0, ccapp_msgq);
    ASSERT_NE(ccapp_thread, nullptr);
    zprSetMessageQueueThread(ccapp_msgq, ccapp_thread);
    sync();
  }

  void TearDown() override {
    send_task_unload_msg(CC_SRC_CCAPP);
    if (ccapp_thread) {
      EXPECT_EQ(zprTimedJoin(ccapp_thread, 10000), 0);
      zprDestroyThread(ccapp_thread);
      ccapp_thread = nullptr;
    }
    queues_.reset();
    ccapp_clear_session_table();
    ccsnap_free_tables();
    ccapp_registration_reset();
    ccapp_alarm_reset();
    fcp_init();
    calllogger_reset_missed_call_mask();
    calllogger_set_clock(nullptr);
    ccapp_conference_flag_exchange(0);
    ccapp_set_proposed_versions("", "");
    ccapp_set_pending_addresses("", "");
    ccapp_clear_stored_config();
    pending_action_type = 0;
    reset_type = 0;
    isServiceStartRequestPending = 0;
    sendResetUpdates = 0;
    first_oos_alarm_set = 0;
    for (int button = 1; button <= CCAPI_MAX_BUTTONS; ++button) ccsnap_set_line_label(button, "");
    zpr_free(prot_cfg_block);
    prot_cfg_block = nullptr;
    ccPostDestroy();
    HostRecorder::instance().reset();
  }

  /// Hook for a test's own configuration before the task starts.
  virtual void configure() {}

  static void configure_line(int button, int feature, const char* name, const char* display = "") {
    int32_t value = feature;
    config_set_value(prot_cfg_block, CFGID_LINE_Feat + button - 1, &value, sizeof(value));
    value = button;
    config_set_value(prot_cfg_block, CFGID_LINE_Index + button - 1, &value, sizeof(value));
    config_set_string(prot_cfg_block, CFGID_LINE_Name + button - 1, name);
    config_set_string(prot_cfg_block, CFGID_LINE_DisplayName + button - 1, display);
  }

  /// Waits until the task has handled everything posted so far.
  void sync() {
    int target = sync_marks.load() + 1;
    session_mgmt_t request;
    memset(&request, 0, sizeof(request));
    request.func_id = SESSION_MGMT_EXECUTE_URI;
    request.data.execute_uri.uri = str(kSyncUri);
    ASSERT_EQ(ccappTaskPostMsg(CCAPP_SESSION_MGMT, &request, sizeof(request), CCAPP_CCPROVIDER), 0);
    for (int i = 0; i < 5000 && sync_marks.load() < target; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(sync_marks.load(), target) << "the application task did not come round";
  }

  /// Posts a record to the task and waits until it has been handled.
  template <typename Record>
  void post(unsigned command, const Record& record) {
    ASSERT_EQ(ccappTaskPostMsg(command, &record, sizeof(record), CCAPP_CCPROVIDER), 0);
    sync();
  }

  void post_update(const ccapp_session_update_t& msg) { post(CCAPP_SESSION_UPDATE, msg); }

  void post_state(uint16_t line, uint16_t call_id, int state, int cause = 0) {
    ccapp_session_update_t msg = update(line, call_id, CALL_STATE);
    msg.data.state.state = state;
    msg.data.state.line = line;
    msg.data.state.cause = cause;
    post_update(msg);
  }

  void post_feature(const ccapp_feature_update_t& msg) { post(CCAPP_FEATURE_UPDATE, msg); }

  void post_reg_event(int event) {
    ASSERT_EQ(ccappTaskPostRegMsg(event), 0);
    sync();
  }

  /// Brings the device in service as the SIP side would: service start, then a line registers.
  void bring_in_service() {
    ccapp_service_cmd_msg_t start = {1, CMD_INSERVICE, 0, 0};
    post(CCAPP_SERVICE_CMD, start);
    ccapp_feature_update_t registered;
    memset(&registered, 0, sizeof(registered));
    registered.session_id = 1;
    registered.feature_id = DEVICE_REG_STATE;
    registered.data.reg_state.line = 1;
    registered.data.reg_state.registered = 1;
    post_feature(registered);
    queues_->take();
  }

  HostRecorder& host() { return HostRecorder::instance(); }
  CcQueueRecorder& queues() { return *queues_; }

  std::unique_ptr<CcQueueRecorder> queues_;
};

}  // namespace ccapptest
