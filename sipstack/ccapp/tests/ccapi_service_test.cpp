// The service and device API on a running application task: start, stop and re-register with
// the registration events they post, the address updates, and the device features.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/ui_notify.h"

namespace ccapptest {
namespace {

using Strings = std::vector<std::string>;

class ServiceApi : public CcappTest {
 protected:
  void configure() override {
    config_set_string(prot_cfg_block, CFGID_mediaIpAddr, "192.0.2.44");
    ccapp_set_pending_addresses("192.0.2.44", "192.0.2.44");
    ccapp_set_media_interface_type(CC_MEDIA_OVER_WIRED_INTF);
    g_dock_undock_event = 0;
  }
  void TearDown() override {
    ccapp_set_media_interface_type(CC_MEDIA_OVER_WIRED_INTF);
    g_dock_undock_event = 0;
    CcappTest::TearDown();
  }

  Strings asked() {
    sync();
    return neighbours().take();
  }
  std::vector<std::string> sent() {
    sync();
    std::vector<std::string> out;
    for (const auto& message : queues().take_gsm()) {
      out.push_back(std::to_string(message.feature) + " " + std::to_string(message.line) + "/" +
                    std::to_string(message.call_id) + (message.text.empty() ? "" : " " + message.text) +
                    (message.value ? " v=" + std::to_string(message.value) : ""));
    }
    return out;
  }
  static std::string configured(int id) {
    char text[64] = "";
    config_get_string(id, text, sizeof(text));
    return text;
  }
};

// Only the registration events among what was asked.
Strings events_of(const Strings& asked) {
  Strings out;
  for (const auto& call : asked) {
    if (call.rfind("reg ", 0) == 0) out.push_back(call.substr(4));
  }
  return out;
}

TEST_F(ServiceApi, AStartIsPostedOnceUntilTheServiceStops) {
  host().alarm_for_start = "<alarm>stored</alarm>";
  EXPECT_EQ(CCAPI_Service_start(), 0);
  EXPECT_EQ(CCAPI_Service_start(), 0);
  Strings asked_now = asked();
  EXPECT_EQ(events_of(asked_now), Strings{"EV_CC_START"});
  EXPECT_EQ(host().posted_alarms, Strings{"<alarm>stored</alarm>"});
  EXPECT_NE(std::find(asked_now.begin(), asked_now.end(), "sip_alarm <alarm>stored</alarm>"), asked_now.end());
  EXPECT_EQ(first_oos_alarm_set.load(), 1);
  EXPECT_EQ(CCAPI_Service_stop(), 0);
  EXPECT_EQ(CCAPI_Service_start(), 0);
  EXPECT_EQ(events_of(asked()), (Strings{"EV_CC_STOP", "EV_CC_START"}));
}

TEST_F(ServiceApi, StopAndReregisterWaitForTheCallToEnd) {
  post_state(1, 3, CONNECTED);
  neighbours().take();
  EXPECT_EQ(CCAPI_Service_stop(), 0);
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_STOP);
  EXPECT_EQ(CCAPI_Service_reregister(0, "<device/>", 1), 0);
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_REREGISTER);
  EXPECT_TRUE(events_of(asked()).empty());
  EXPECT_FALSE(CCAPI_DeviceInfo_isPhoneIdle(nullptr));
  EXPECT_FALSE(CCAPI_Service_reset_request());
  EXPECT_EQ(sendResetUpdates.load(), 1);
}

TEST_F(ServiceApi, ReregisteringNeedsAConfigurationAndNoOtherPendingAction) {
  EXPECT_TRUE(CCAPI_DeviceInfo_isPhoneIdle(nullptr));
  EXPECT_EQ(CCAPI_Service_reregister(0, "", 1), -1);
  pending_action_type = CCAPP_ACTION_RESET;
  LogCapture log;
  EXPECT_EQ(CCAPI_Service_reregister(0, "<device/>", 1), -1);
  EXPECT_TRUE(log.contains("Reset/Restart is pending, reregister Ignored!"));
  pending_action_type = CCAPP_ACTION_NONE;
  const std::string secret = "<device><authPassword>Tr0ub4dor</authPassword></device>";
  EXPECT_EQ(CCAPI_Service_reregister(0, secret.c_str(), 1), 0);
  EXPECT_EQ(ccapp_stored_config().text, secret);
  EXPECT_EQ(events_of(asked()), Strings{"EV_CC_RE_REGISTER"});
  EXPECT_FALSE(log.contains("Tr0ub4dor")) << "the configuration text is never logged";
}

TEST_F(ServiceApi, AddressUpdatesPostWhatChanged) {
  const struct {
    const char* name;
    const char* signaling;
    const char* media;
    int media_type;
    int dock;  // g_dock_undock_event before the update
    Strings asked;
  } cases[] = {
      {"no address", "0.0.0.0", "0.0.0.0", CC_MEDIA_OVER_WIRED_INTF, 0, {"reg EV_CC_IP_INVALID"}},
      {"no address again", "", nullptr, CC_MEDIA_OVER_WIRED_INTF, 0, {}},
      {"signalling back", "192.0.2.44", "0.0.0.0", CC_MEDIA_OVER_WIRED_INTF, 0, {"reg EV_CC_IP_VALID"}},
      {"both change", "192.0.2.46", "192.0.2.46", CC_MEDIA_OVER_WIRED_INTF, 0,
       {"escalate", "reg EV_CC_IP_MEDIA_SIG_VALID"}},
      {"only media", "192.0.2.46", "192.0.2.47", CC_MEDIA_OVER_WIRED_INTF, 0, {"escalate"}},
      {"nothing", "192.0.2.46", "192.0.2.47", CC_MEDIA_OVER_WIRED_INTF, 0, {}},
      {"media interface only", "192.0.2.46", "192.0.2.47", CC_MEDIA_OVER_WIFI_INTF, 0, {"escalate"}},
      {"docked with a new address", "192.0.2.46", "192.0.2.48", CC_MEDIA_OVER_WIRED_INTF, 0, {}},
      {"renegotiation under way", "192.0.2.46", "192.0.2.49", CC_MEDIA_OVER_WIRED_INTF, 2, {}},
      {"signalling only", "192.0.2.50", "192.0.2.49", CC_MEDIA_OVER_WIRED_INTF, 0, {"reg EV_CC_IP_VALID"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_dock_undock_event = c.dock;
    CCAPI_Device_IP_Update(CC_DEVICE_ID, c.signaling, "", 0, c.media, "", c.media_type, 0);
    EXPECT_EQ(asked(), c.asked);
  }
  EXPECT_EQ(configured(CFGID_mediaIpAddr), "192.0.2.49");
  EXPECT_EQ(ccapp_pending_signaling_ip(), "192.0.2.50");
}

TEST_F(ServiceApi, PresentationIsRefusedWhenTheServerCannotShare) {
  EXPECT_FALSE(CCAPI_Device_setPresentationPreference(CC_DEVICE_ID, TRUE, 3));
  EXPECT_TRUE(asked().empty());
  EXPECT_TRUE(CCAPI_Device_setPresentationPreference(CC_DEVICE_ID, FALSE, 3));
  EXPECT_EQ(asked(), Strings{"presentation 0 3"});
  neighbours().bfcp = true;
  EXPECT_TRUE(CCAPI_Device_setPresentationPreference(CC_DEVICE_ID, TRUE, 2));
  EXPECT_EQ(asked(), Strings{"presentation 1 2"});
}

TEST_F(ServiceApi, DeviceFeaturesRefuseValuesOutOfRange) {
  EXPECT_EQ(CC_DeviceFeature_setPrivacy(3), 3);
  CCAPI_Device_setDefaultVideoCapability(CC_DEVICE_ID, static_cast<cc_sdp_direction_t>(5));
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(CC_DeviceFeature_setPrivacy(1), 0);
  EXPECT_EQ(sent(), Strings{std::to_string(CC_FEATURE_PRIVACY) + " 0/0"});
  CCAPI_Device_setDefaultVideoCapability(CC_DEVICE_ID, CC_SDP_DIRECTION_RECVONLY);
  EXPECT_EQ(asked(), Strings{"default_video 2"});
}

TEST_F(ServiceApi, DeviceSettingsReachTheirModules) {
  CCAPI_Device_setRegistrationType(CC_DEVICE_ID, CC_REG_TYPE_DUPLICATE);
  EXPECT_EQ(asked(), Strings{"registration_type 2"});
  CCAPI_Device_enableCamera(CC_DEVICE_ID, TRUE);
  CCAPI_Device_enableVideo(CC_DEVICE_ID, FALSE);
  EXPECT_EQ(asked(), (Strings{"video_txcap 1", "video_cap 0"}));
  EXPECT_EQ(CCAPI_Device_toggleDND(CC_DEVICE_ID), 0);
  EXPECT_EQ(asked(), Strings{"dnd_toggle"});
  EXPECT_EQ(g_accessoryCfgInfo[0].load(), 1) << "the program set the camera itself";
  EXPECT_EQ(g_accessoryCfgInfo[1].load(), 1);
  EXPECT_EQ(CCAPI_Device_toggleHuntgroupLoginState(CC_DEVICE_ID), 0);
  EXPECT_EQ(sent(), Strings{std::to_string(CC_FEATURE_HLOG) + " 0/0"});
}

TEST_F(ServiceApi, MobilityAndSoftkeysGoToTheConnectedCall) {
  post_state(1, 3, CONNECTED);
  queues().take();
  EXPECT_EQ(CCAPI_Device_invokeMobility(CC_DEVICE_ID), 0);
  EXPECT_EQ(CCAPI_Device_sendGenericSoftkeyEvent(CC_DEVICE_ID, "ParkMonitor"), 0);
  EXPECT_EQ(sent(), (Strings{std::to_string(CC_FEATURE_MOBILITY) + " 1/3",
                             std::to_string(CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT) + " 0/0 ParkMonitor"}));
}

TEST_F(ServiceApi, DigestCredentialsGoToEveryLineAndToTheHostOnlyWhenApplied) {
  LogCapture log;
  CCAPI_Device_setDigestNamePasswd(CC_DEVICE_ID, "desk", "S3cret-pw", FALSE);
  for (int line : {1, 20, 36}) {
    char name[256] = "";
    char password[256] = "";
    config_get_line_string(CFGID_LINE_AuthName, name, line, sizeof(name));
    config_get_line_string(CFGID_LINE_Passwd, password, line, sizeof(password));
    EXPECT_STREQ(name, "desk") << line;
    EXPECT_STREQ(password, "S3cret-pw") << line;
  }
  EXPECT_EQ(host().auth_creds_calls, 0);
  EXPECT_EQ(CCAPI_Device_setDigestNamePasswd(CC_DEVICE_ID, "desk", "S3cret-pw", TRUE), 7);
  EXPECT_EQ(host().auth_creds_calls, 1);
  EXPECT_FALSE(log.contains("S3cret-pw"));
}

TEST_F(ServiceApi, AlarmsGoToTheHostAndTheServer) {
  CCAPI_Device_sendAlarm(CC_DEVICE_ID, "<alarm/>");
  EXPECT_EQ(host().posted_alarms, Strings{"<alarm/>"});
  EXPECT_EQ(asked(), Strings{"sip_alarm <alarm/>"});
  EXPECT_EQ(CCAPI_Device_getDeviceID(), CC_DEVICE_ID);
}

}  // namespace
}  // namespace ccapptest
