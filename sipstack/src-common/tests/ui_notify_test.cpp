/*
 * Checks that the UI notification calls turn their arguments into the right messages for the
 * application task. The fixture supplies a fake configuration and a fake queue; a test calls ui_
 * functions, drains the queue with take_all and reads a record back as the type that was posted.
 * Strings inside a delivered record belong to the receiver, so the tests free them. A local tone
 * function collects the keypad codes, and the error path is reached by taking the queue pointer
 * away.
 */
#include "sipstack/src-common/ui_notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/ccapp_queue.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {
// Outlives a single test because vcmDtmfBurst is a free function with no access to the fixture, so
// a test that reads it must clear it first.
std::vector<int> dtmf_codes;
}  // namespace

// Records the digits the keypad sends to the media layer.
int vcmDtmfBurst(int digit, int, int) {
  dtmf_codes.push_back(digit);
  return 0;
}

namespace {

class UiNotify : public ::testing::Test {
 protected:
  ConfigBlock block_;
  CcappQueue queue_;

  // Frees the 18 handles of one delivered call record, empty ones included. A text field added to
  // the record needs an entry here and in the failure path of ui_call_info, or it leaks.
  static void free_info(const ccapp_call_info_data_t& info) {
    for (string_t text : {info.calling_name, info.calling_number, info.calling_uri, info.alt_calling_number,
                          info.called_name, info.called_number, info.called_uri, info.orig_called_name,
                          info.orig_called_number, info.orig_called_uri, info.last_redirecting_name,
                          info.last_redirecting_number, info.last_redirecting_uri, info.hunt_group_name,
                          info.hunt_group_number, info.mlpp[0], info.mlpp[1], info.mlpp[2]}) {
      strlib_free(text);
    }
  }
};

TEST_F(UiNotify, NewCallWithCallIdZeroPostsNothingButSecurityDoes) {
  ui_new_call(1, 1, 0, 0, 1, FALSE);
  EXPECT_TRUE(queue_.take_all().empty());
  ui_update_call_security(1, 0, 4);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  auto record = messages[0].as<ccapp_session_update_t>();
  EXPECT_EQ(record.event_id, static_cast<uint32_t>(CALL_SECURITY));
  EXPECT_EQ(record.session_id, 0x10010000u);
  EXPECT_EQ(record.data.value, 4);
}

TEST_F(UiNotify, CallStateCarriesItsSessionAndData) {
  ui_call_state(5, 2, 7, 0, 3, 1);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].command, CCAPP_SESSION_UPDATE);
  auto record = messages[0].as<ccapp_session_update_t>();
  EXPECT_EQ(record.session_id, 0x10000000u + (2u << 16) + 7u);
  EXPECT_EQ(record.data.state.state, 5);
  EXPECT_EQ(record.data.state.line, 2);
  EXPECT_EQ(record.data.state.cause, 3);
}

TEST_F(UiNotify, PlacedCallInfoDropsTheServiceUriPrefix) {
  ui_update_placed_call_info(1, 3, "Bob", "x-kestrava-serviceuri-offhook1234", "sip:1234@pbx");
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  auto record = messages[0].as<ccapp_session_update_t>();
  EXPECT_STREQ(record.data.placed.called_number, "1234");
  strlib_free(record.data.placed.called_number);
  strlib_free(record.data.placed.called_name);
  strlib_free(record.data.placed.called_uri);
}

TEST_F(UiNotify, IncomingCallWithoutCallingDisplayHidesNumberAndUris) {
  config_set_string(prot_cfg_block, CFGID_LINE_Name, "1001");
  config_set_string(prot_cfg_block, CFGID_LINE_DisplayName, "Anna Berg");
  // Call type 1 goes towards the line, so the called name and number, "Someone" and "9999", are
  // replaced by the configured ones. The display flag of 0 blanks the calling number and URI but
  // leaves the name.
  ui_call_info("Carl", "2002", "sip:2002@pbx", "2002", 0, "Someone", "9999", "sip:9999@pbx", 0, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 5, 1, 0, 0);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  auto info = messages[0].as<ccapp_session_update_t>().data.info;
  EXPECT_STREQ(info.calling_name, "Carl");
  EXPECT_STREQ(info.calling_number, "");
  EXPECT_STREQ(info.calling_uri, "");
  EXPECT_STREQ(info.called_number, "1001");
  EXPECT_STREQ(info.called_name, "Anna Berg");
  free_info(info);
}

TEST_F(UiNotify, TooManySoftKeysPostNothing) {
  LogCapture log;
  PELKDebug = 1;
  int keys[17] = {};
  ui_select_feature_key_set(1, 2, "connected", keys, 17);
  PELKDebug = 0;
  EXPECT_TRUE(queue_.take_all().empty());
  EXPECT_TRUE(log.contains("Incorrect softkey array length passed in : 17"));
}

TEST_F(UiNotify, NotificationWithoutCallIsADeviceNotification) {
  ui_set_notification(0, 0, "Registered", 10, TRUE, 2);
  ui_set_notification(1, 4, "Call on hold", 0, FALSE, 1);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 2u);
  auto device = messages[0].as<ccapp_feature_update_t>();
  EXPECT_EQ(device.feature_id, DEVICE_NOTIFICATION);
  EXPECT_STREQ(device.data.notification.text, "Registered");
  EXPECT_EQ(device.data.notification.timeout, 10);
  strlib_free(device.data.notification.text);
  auto status = messages[1].as<ccapp_session_update_t>();
  EXPECT_EQ(status.event_id, static_cast<uint32_t>(CALL_STATUS));
  EXPECT_STREQ(status.data.status.text, "Call on hold");
  strlib_free(status.data.status.text);
}

TEST_F(UiNotify, RegistrationIsReportedRegisteredWhenRegistrationIsOff) {
  // FALSE goes in, yet 1 is expected: with proxy registration off in the configuration, the state
  // is overridden.
  ui_set_sip_registration_state(255, FALSE);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  auto record = messages[0].as<ccapp_feature_update_t>();
  EXPECT_EQ(record.data.reg_state.line, 255);
  EXPECT_EQ(record.data.reg_state.registered, 1);
}

TEST_F(UiNotify, KeypadSendsDtmfCodes) {
  dtmf_codes.clear();
  EXPECT_EQ(ui_keypad_button("1#A", 0), 3);
  EXPECT_EQ(dtmf_codes, (std::vector<int>{1, 11, 12}));
}

TEST_F(UiNotify, FailedPostReleasesItsStrings) {
  LogCapture log;
  zprMsgQueue_t saved = ccapp_msgq;
  // Without a queue the post fails. An unchanged in_use_count then shows that the copied URI was
  // released, and the saved pointer has to go back before the fixture is torn down.
  ccapp_msgq = nullptr;
  zpr_mem_stats_t before;
  zpr_get_memory_stats(&before);
  EXPECT_EQ(ui_execute_uri("Key:Line1"), 1);
  zpr_mem_stats_t after;
  zpr_get_memory_stats(&after);
  ccapp_msgq = saved;
  EXPECT_EQ(after.in_use_count, before.in_use_count);
  EXPECT_TRUE(log.contains("failed to send EXECUTE_URI() msg"));
}

TEST_F(UiNotify, MediaInterfaceChangeClearsDockFlag) {
  // The first two calls use call 0, so they touch the flag without posting. The last one has call
  // 2, so the empty queue shows that event 40 was stopped by the range check.
  g_dock_undock_event = 1;
  ui_update_media_interface_change(1, 0, MEDIA_INTERFACE_UPDATE_BEGIN);
  EXPECT_EQ(g_dock_undock_event, 1);
  ui_update_media_interface_change(1, 0, MEDIA_INTERFACE_UPDATE_SUCCESSFUL);
  EXPECT_EQ(g_dock_undock_event, 0);
  ui_update_media_interface_change(1, 2, 40);
  EXPECT_TRUE(queue_.take_all().empty());
}

}  // namespace
