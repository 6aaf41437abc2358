// The application task's commands: service commands, the dispatcher, INFO, session
// management and the posting rules.

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/sip_task_api.h"

namespace ccapptest {
namespace {

using Task = CcappTest;

struct ServiceCase {
  const char* name;
  int cmd;
  int arg1;
  int sip_command;  // what the SIP task receives (0: nothing)
  int value;        // its first word (restart kind, shutdown action's reason)
};

TEST_F(Task, ServiceCommandsReachTheSipTaskAsTheirRequests) {
  const ServiceCase cases[] = {
      {"restart", CMD_RESTART, 0, SIP_RESTART, 1},
      {"shutdown", CMD_SHUTDOWN, 7, SIP_SHUTDOWN, 1},
      {"unregister all", CMD_UNREGISTER_ALL_LINES, 8, SIP_SHUTDOWN, 1},
      {"register all (no action)", CMD_REGISTER_ALL_LINES, 0, 0, 0},
      {"init (unknown here)", CMD_INIT, 0, 0, 0},
      {"pro base (unknown here)", CMD_PRO_BASE, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    post(CCAPP_SERVICE_CMD, ccapp_service_cmd_msg_t{1, c.cmd, c.arg1, 0});
    auto sent = queues().take();
    if (c.sip_command == 0) {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(log.contains("CCApp_processCmds: Error: Unknown message"));
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queue, SentMessage::kSip);
    EXPECT_EQ(sent[0].command, c.sip_command);
    EXPECT_EQ(sent[0].value, c.value);
    if (c.sip_command == SIP_SHUTDOWN) {
      EXPECT_EQ(sent[0].value2, c.arg1);
    }
  }
}

TEST_F(Task, InServiceBuildsTheTablesAndTellsTheSipTaskTheConfigurationIsIn) {
  post(CCAPP_SERVICE_CMD, ccapp_service_cmd_msg_t{1, CMD_INSERVICE, 0, 0});
  EXPECT_EQ(gCCApp.state.load(), CCAPP_STATE_REGISTERING);
  auto sent = queues().take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, TCP_DONE);
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  ASSERT_NE(ccsnap_getLineInfoFromBtn(1), nullptr);
  EXPECT_STREQ(ccsnap_getLineInfoFromBtn(1)->dn, "1001");
}

TEST_F(Task, UnloadIsSentToTheOtherTasksOnlyOnce) {
  platform_initialized = true;
  post(CCAPP_SERVICE_CMD, ccapp_service_cmd_msg_t{1, CMD_UNLOAD, 0, 0});
  auto first = queues().take();
  ASSERT_EQ(first.size(), 3u);
  for (const auto& sent : first) EXPECT_EQ(sent.command, THREAD_UNLOAD);
  EXPECT_EQ(first[0].queue, SentMessage::kGsm);
  EXPECT_FALSE(platform_initialized.load());
  LogCapture log;
  g_CCAppDebug = 1;
  post(CCAPP_SERVICE_CMD, ccapp_service_cmd_msg_t{1, CMD_UNLOAD, 0, 0});
  g_CCAppDebug = 0;
  EXPECT_TRUE(queues().take().empty());
  EXPECT_TRUE(log.contains("NO-OP... System is already unloaded."));
}

TEST_F(Task, UnknownCommandsAreLoggedAndDropped) {
  for (unsigned command : {static_cast<unsigned>(CCAPP_CREATE_SESSION), static_cast<unsigned>(CCAPP_LOGOUT_RESET), 42u}) {
    SCOPED_TRACE(command);
    LogCapture log;
    uint32_t word = 0;
    post(command, word);
    EXPECT_TRUE(log.contains("CCApp_Task: Error: Unknown message " + std::to_string(command)));
  }
  EXPECT_TRUE(queues().take().empty());
}

TEST_F(Task, AMessageForAnotherApplicationIsReleasedUnread) {
  LogCapture log;
  zpr_mem_stats_t before;
  zpr_get_memory_stats(&before);
  ccapp_rcvd_info_t info = {};
  info.session_id = createSessionId(1, 3);
  info.package = str("conference");
  info.content_type = str("application/conference-info+xml");
  info.body = str("<conference-info/>");
  ASSERT_EQ(ccappTaskPostMsg(CCAPP_RCVD_INFO, &info, sizeof(info), 2), 0);
  sync();
  EXPECT_TRUE(log.contains("Event[2] doesn't have a dedicated listener."));
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count) << "the message's strings were given back";
}

TEST_F(Task, ARecordShorterThanItsCommandIsNotRead) {
  LogCapture log;
  uint32_t word = CMD_RESTART;
  post(CCAPP_SERVICE_CMD, word);
  EXPECT_TRUE(queues().take().empty());
  EXPECT_TRUE(log.contains("dropping malformed message 1 of 4 bytes"));
}

TEST_F(Task, ARecordLongerThanTheHeaderCanCarryIsRefused) {
  std::vector<uint8_t> big(70000, 0);
  EXPECT_EQ(ccappTaskPostMsg(CCAPP_SERVICE_CMD, big.data(), big.size(), CCAPP_CCPROVIDER), 1);
  std::vector<uint8_t> largest(65535, 0);
  ccapp_service_cmd_msg_t unknown = {1, CMD_PRE_INIT, 0, 0};
  memcpy(largest.data(), &unknown, sizeof(unknown));
  EXPECT_EQ(ccappTaskPostMsg(CCAPP_SERVICE_CMD, largest.data(), largest.size(), CCAPP_CCPROVIDER), 0);
  sync();
}

TEST_F(Task, CloseSessionEndsTheCall) {
  post(CCAPP_CLOSE_SESSION, createSessionId(2, 7));
  auto sent = queues().take_gsm();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg_id, CC_MSG_FEATURE);
  EXPECT_EQ(sent[0].feature, CC_FEATURE_END_CALL);
  EXPECT_EQ(sent[0].line, 2);
  EXPECT_EQ(sent[0].call_id, 7);
}

TEST_F(Task, InfoIsSentOnlyOnAConnectedCallOutsidePreservation) {
  post_state(1, 4, CONNECTED);
  post_state(1, 5, HOLD);
  queues().take();
  auto send_info = [this](uint16_t call_id) {
    ccapp_send_info_msg_t info = {createSessionId(1, call_id), str("x-pkg"), str("text/plain"), str("body")};
    post(CCAPP_SEND_INFO, info);
    return queues().take();
  };
  auto on_hold = send_info(5);
  EXPECT_TRUE(on_hold.empty());
  auto connected = send_info(4);
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(connected[0].queue, SentMessage::kSip);
  EXPECT_EQ(connected[0].msg_id, CC_MSG_INFO);
  EXPECT_EQ(connected[0].call_id, 4);
  EXPECT_EQ(connected[0].text, "body");
  EXPECT_EQ(connected[0].text2, "x-pkg|text/plain");
  gCCApp.inPreservation = true;
  EXPECT_TRUE(send_info(4).empty());
  gCCApp.inPreservation = false;
}

TEST_F(Task, UpdateLinesGoesToTheRegistrationManager) {
  post(CCAPP_UPDATELINES, static_cast<uint16_t>(4));
  auto sent = queues().take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, SIP_REG_UPDATE);
  EXPECT_EQ(sent[0].value, 4);
}

TEST_F(Task, ApplyConfigurationKeepsTheProposedVersionsAndTellsTheHost) {
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_APPLY_CONFIG;
  auto& data = request.data.apply_config;
  data.cfg_ver = str("cfg-9");
  data.dp_ver = str("dp-3");
  data.fcp_ver = str("fcp-2");
  for (string_t* text : {&data.server_result, &data.load_id, &data.inactive_load_id, &data.load_server,
                         &data.log_server}) {
    *text = str("x");
  }
  post(CCAPP_SESSION_MGMT, request);
  EXPECT_STREQ(ccapp_proposed_fcp_version(), "fcp-2");
  EXPECT_STREQ(ccapp_proposed_dialplan_version(), "dp-3");
  ASSERT_EQ(host().apply_config_notices.size(), 1u);
  EXPECT_EQ(host().apply_config_notices[0], "cfg-9/dp-3/fcp-2");
  // A deferred action holds the notice back.
  pending_action_type = CCAPP_ACTION_RESTART;
  session_mgmt_t again = {};
  again.func_id = SESSION_MGMT_APPLY_CONFIG;
  post(CCAPP_SESSION_MGMT, again);
  EXPECT_EQ(host().apply_config_notices.size(), 1u);
}

TEST_F(Task, RegistrationTimeIsSignExtendedIntoTheDeviceRecord) {
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_SET_TIME;
  request.data.set_time.seconds = 0xFFFFFFF0u;
  post(CCAPP_SESSION_MGMT, request);
  EXPECT_EQ(ccsnap_get_reg_time(), -16);
  EXPECT_EQ(host().reg_time, -16);
}

TEST_F(Task, SynchronousRequestsAnswerOnTheCallersThread) {
  char phrase[32];
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_GET_PHRASE_TEXT;
  request.data.phrase = {117, phrase, sizeof(phrase), -9};
  EXPECT_EQ(ccappSyncSessionMgmt(&request), 0);
  EXPECT_STREQ(phrase, "Pickup");
  char version[16];
  request = {};
  request.func_id = SESSION_MGMT_GET_YOXA_VERSION;
  request.data.version = {version, sizeof(version)};
  ccappSyncSessionMgmt(&request);
  EXPECT_STREQ(version, "8.5.1");
  bring_in_service();
  ccapp_feature_update_t mwi = {};
  mwi.session_id = 1;
  mwi.feature_id = DEVICE_FEATURE_MWI;
  mwi.data.mwi.line = 2;
  mwi.data.mwi.status = 1;
  post_feature(mwi);
  for (uint16_t button : {1, 2, 30}) {
    request = {};
    request.func_id = SESSION_MGMT_LINE_HAS_MWI_ACTIVE;
    request.data.mwi.line = button;
    request.data.mwi.flag = 9;
    ccappSyncSessionMgmt(&request);
    EXPECT_EQ(request.data.mwi.flag, button == 1 ? 0 : button == 2 ? 1 : 9) << button;
  }
}

TEST_F(Task, ServicesInterfaceRequestsBecomeYoxaEvents) {
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_YOXA_REQ;
  auto& req = request.data.yoxa_req;
  req.call_id = 9;
  req.line = 3;
  req.application_id = 77;
  req.xml = str("<x/>");
  req.feature_data = str("fd");
  post(CCAPP_SESSION_MGMT, request);
  request = {};
  request.func_id = SESSION_MGMT_EXECUTE_URI;
  request.data.execute_uri.uri = str("http://example.invalid/app");
  post(CCAPP_SESSION_MGMT, request);
  auto events = host().events(HostEvent::kYoxa);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, CCAPI_DEVICE_EV_YOXA_REQUEST);
  EXPECT_EQ(events[0].handle, (3u << 16) | 9u);
  EXPECT_EQ(events[0].value, 77);
  EXPECT_EQ(events[0].text, "<x/>");
  EXPECT_EQ(events[1].event, CCAPI_DEVICE_EV_YOXA_EXEC_URI);
  EXPECT_EQ(events[1].text, "http://example.invalid/app");
}

TEST_F(Task, SessionIdsPutTheLineAboveTheCallId) {
  EXPECT_EQ(createSessionId(3, 7), 0x10030007u);
  EXPECT_EQ(CCAPP_HANDLE_OF(createSessionId(36, 0xFFFF)), (36u << 16) | 0xFFFFu);
}

}  // namespace
}  // namespace ccapptest
