// Alarms and unregistration reasons: which cause of an outage is reported and when, the two
// alarm documents (checked by xmllint, hostile texts included), and the configuration-version
// check with its restarts.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config_parser.h"

namespace ccapptest {
namespace {

using Strings = std::vector<std::string>;

class Alarms : public CcappTest {
 protected:
  void configure() override { config_set_string(prot_cfg_block, CFGID_brixa1_address, "192.0.2.10"); }

  void SetUp() override {
    CcappTest::SetUp();
    ccsnap_set_device_state(CC_STATE_INS, CC_CAUSE_NONE, CC_MODE_BRIXA);
    first_oos_alarm_set = 0;
  }

  /// Gives the reason from the test's thread (as the SIP task does) and waits for the task.
  void reason(int code, const char* last_message = "Rcvd:SIP/2.0 200 OK") {
    setUnregReason(code, last_message);
    sync();
  }

  /// The reasons of the alarms sent to the server since the last call.
  Strings sent_reasons() {
    Strings out;
    for (const auto& call : neighbours().take()) {
      if (call.rfind("sip_alarm ", 0) != 0) continue;
      const std::string marker = "<Enum name=\"ReasonForOutOfService\">";
      size_t at = call.find(marker);
      out.push_back(at == std::string::npos ? "?" : call.substr(at + marker.size(), call.find('<', at + 1) - at - marker.size()));
    }
    return out;
  }

  std::vector<int> told() {
    std::lock_guard<std::mutex> guard(host().mutex);
    return std::exchange(host().unreg_reasons_told, {});
  }
};

TEST_F(Alarms, AnOutageIsReportedByItsFirstCauseUnlessAWeightierOneFollows) {
  reason(CC_UNREG_REASON_PHONE_INITIALIZED);
  EXPECT_TRUE(sent_reasons().empty()) << "no outage recorded yet";
  EXPECT_NE(host().stored_alarm.find("LastOutOfServiceInformation"), std::string::npos);
  EXPECT_EQ(told(), std::vector<int>{CC_UNREG_REASON_PHONE_INITIALIZED});

  reason(CC_UNREG_REASON_TCP_TIMEOUT);
  EXPECT_EQ(sent_reasons(), Strings{"10"}) << "the first cause is sent at once";
  reason(CC_UNREG_REASON_TCP_TIMEOUT);
  reason(CC_UNREG_REASON_PHONE_REG_REJ);
  reason(CC_UNREG_REASON_REG_TIMEOUT);
  EXPECT_EQ(told(), (std::vector<int>{CC_UNREG_REASON_TCP_TIMEOUT, CC_UNREG_REASON_PHONE_REG_REJ}));
  EXPECT_EQ(ccapp_final_oos_alarm().reasonForOutOfService, CC_UNREG_REASON_PHONE_REG_REJ);

  reason(CC_UNREG_REASON_PHONE_INITIALIZED);
  EXPECT_EQ(sent_reasons(), Strings{"24"}) << "service is back: the final record";
  EXPECT_EQ(ccapp_final_oos_alarm().reasonForOutOfService, 0);
  EXPECT_EQ(first_oos_alarm_set.load(), 0);
}

// The service restarted in the same process: the host hands back its copy of the outage at
// start while the stack still holds its own record, which goes out too only when it says more.
TEST_F(Alarms, AfterARestartInTheSameProcessTheOutageTheHostKeptIsSentOnce) {
  const struct {
    const char* name;
    std::vector<int> causes;
    Strings at_initialized;
  } cases[] = {
      {"one cause", {CC_UNREG_REASON_PHONE_REG_REJ}, {}},
      {"a weightier cause followed", {CC_UNREG_REASON_TCP_TIMEOUT, CC_UNREG_REASON_PHONE_REG_REJ}, {"24"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ccapp_alarm_reset();
    reason(CC_UNREG_REASON_PHONE_INITIALIZED);
    for (int cause : c.causes) reason(cause);
    neighbours().take();
    const std::string kept = host().stored_alarm;
    host().alarm_for_start = kept.c_str();
    EXPECT_TRUE(ccapp_send_kept_alarm());
    host().alarm_for_start = nullptr;
    EXPECT_EQ(sent_reasons(), Strings{std::to_string(c.causes.front())});
    reason(CC_UNREG_REASON_PHONE_INITIALIZED);
    EXPECT_EQ(sent_reasons(), c.at_initialized);
  }
  EXPECT_FALSE(ccapp_send_kept_alarm()) << "the host kept none";
}

TEST_F(Alarms, TheSameCauseTwiceIsToldOnce) {
  reason(CC_UNREG_REASON_CM_CLOSED_TCP);
  reason(CC_UNREG_REASON_CM_CLOSED_TCP);
  EXPECT_EQ(told(), std::vector<int>{CC_UNREG_REASON_CM_CLOSED_TCP});
  reason(CC_UNREG_REASON_PHONE_INITIALIZED);
  neighbours().take();
  EXPECT_EQ(ccapp_final_oos_alarm().reasonForOutOfService, 0);
}

TEST(AlarmRules, WhichNewCauseReplacesTheRecordedOne) {
  const struct {
    int fresh;
    int current;
    bool replaces;
  } cases[] = {
      {CC_UNREG_REASON_IP_ADDRESS_CHANGED, CC_UNREG_REASON_VPN_CONNECTIVITY_LOST, false},
      {CC_UNREG_REASON_IP_ADDRESS_CHANGED, CC_UNREG_REASON_TCP_TIMEOUT, true},
      {CC_UNREG_REASON_PHONE_REG_REJ, CC_UNREG_REASON_TCP_TIMEOUT, true},
      {CC_UNREG_REASON_REG_TIMEOUT, CC_UNREG_REASON_PHONE_REG_REJ, false},
      {CC_UNREG_REASON_VERSION_STAMP_MISMATCH, CC_UNREG_REASON_FALLBACK, true},
      {CC_UNREG_REASON_VPN_CONNECTIVITY_LOST, CC_UNREG_REASON_IP_ADDRESS_CHANGED, true},
      {CC_UNREG_REASON_FALLBACK, CC_UNREG_REASON_UNSPECIFIED, true},
      {CC_UNREG_REASON_FALLBACK, CC_UNREG_REASON_TCP_TIMEOUT, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isThisFailureFromNewCause(c.fresh, c.current) != 0, c.replaces) << c.fresh << " over " << c.current;
  }
  EXPECT_STREQ(unreg_reason_name(CC_UNREG_REASON_IP_ADDRESS_CHANGED), "IP_ADDRESS_CHANGED");
  EXPECT_EQ(countBits(0xFFFFFF00u), 24u);
}

TEST_F(Alarms, NothingIsRecordedAwayFromTheCallControlServer) {
  ccsnap_set_device_state(CC_STATE_INS, CC_CAUSE_NONE, CC_MODE_BOCQ);
  reason(CC_UNREG_REASON_TCP_TIMEOUT);
  EXPECT_TRUE(sent_reasons().empty());
  EXPECT_TRUE(told().empty());
}

// A first registration that is refused never brings a device state event, so the device
// record does not know the server mode yet: the mode the registration manager announced
// decides.
TEST_F(Alarms, BeforeTheDeviceRecordKnowsTheModeTheAnnouncedModeDecides) {
  const int announced_before = gCCApp.mode.load();
  const struct {
    int announced;
    std::vector<int> told;
  } cases[] = {
      {CC_MODE_BRIXA, {CC_UNREG_REASON_PHONE_INITIALIZED, CC_UNREG_REASON_PHONE_REG_REJ}},
      {CC_MODE_BOCQ, {}},
      {CC_MODE_INVALID, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.announced);
    first_oos_alarm_set = 0;
    ccsnap_set_device_state(CC_STATE_IDLE, CC_CAUSE_NONE, CC_MODE_INVALID);
    gCCApp.mode = c.announced;
    reason(CC_UNREG_REASON_PHONE_INITIALIZED);
    reason(CC_UNREG_REASON_PHONE_REG_REJ);
    EXPECT_EQ(told(), c.told);
  }
  gCCApp.mode = announced_before;
}

TEST_F(Alarms, TheOutOfServiceDocumentIsWellFormedWhateverThePeerSent) {
  oos_alarm_rec_t record;
  set_oos_alarm(&record, CC_UNREG_REASON_PHONE_REG_REJ,
                "Rcvd:SIP/2.0 403 <Forbidden> & \"gone\" 'now' \x01 ]]> </String><x/>");
  sstrncpy(record.deviceName, "QNT<&>", sizeof(record.deviceName));
  std::string document = get_oos_alarm(record);
  ASSERT_FALSE(document.empty());
  EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<x-kestrava-alarm>\n", 0), 0u);
  EXPECT_NE(document.find("<String name=\"DeviceName\">QNT&lt;&amp;&gt;</String>"), std::string::npos);
  EXPECT_NE(document.find("<String name=\"LastProtocolEventSent\"></String>"), std::string::npos);
  EXPECT_NE(document.find("<Enum name=\"DNSStatusOrvex1\">4</Enum>"), std::string::npos) << "a literal address";
  EXPECT_NE(document.find("<Enum name=\"DNSStatusOrvex2\">3</Enum>"), std::string::npos) << "none configured";
  std::string xmllint = peers::findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  std::string output, errors;
  EXPECT_EQ(peers::runTool({xmllint, "--noout", "-"}, document, output, &errors), 0) << errors << document;
  // The receiving side reads back exactly what the peer sent (the control byte aside).
  EXPECT_EQ(peers::runTool({xmllint, "--xpath", "string(//String[@name='LastProtocolEventReceived'])", "-"},
                           document, output, &errors),
            0);
  EXPECT_EQ(output, "Rcvd:SIP/2.0 403 <Forbidden> & \"gone\" 'now'   ]]> </String><x/>\n");
}

TEST_F(Alarms, TheLocalPortIsTheConnectionsOrZeroWithoutOne) {
  const std::pair<int, const char*> rows[] = {{5062, ">5062<"}, {-1, ">0<"}, {0, ">0<"}};
  for (const auto& row : rows) {
    setAlarmBrixaIdPort(0, row.first);
    oos_alarm_rec_t record;
    set_oos_alarm(&record, CC_UNREG_REASON_TCP_TIMEOUT, "Sent:");
    const std::string document = get_oos_alarm(record);
    EXPECT_NE(document.find(std::string("<String name=\"LocalPort\"") + row.second), std::string::npos)
        << row.first << ": " << document;
  }
  setAlarmBrixaIdPort(0, 0);
}

TEST_F(Alarms, DocumentsNeedAnAddressAndTellSentFromReceived) {
  oos_alarm_rec_t record;
  set_oos_alarm(&record, CC_UNREG_REASON_TCP_TIMEOUT, "Sent:");
  std::string document = get_oos_alarm(record);
  EXPECT_NE(document.find("<String name=\"LastProtocolEventSent\"></String>"), std::string::npos);
  EXPECT_NE(document.find("<String name=\"LastProtocolEventReceived\"></String>"), std::string::npos);
  update_oos_alarm(&record, CC_UNREG_REASON_TCP_TIMEOUT, "Sent:REGISTER sip:cm.example SIP/2.0");
  EXPECT_NE(get_oos_alarm(record).find("<String name=\"LastProtocolEventSent\">Sent:REGISTER sip:cm.example SIP/2.0<"),
            std::string::npos);
  sstrncpy(record.deviceIPv4Address, "0.0.0.0", sizeof(record.deviceIPv4Address));
  EXPECT_EQ(get_oos_alarm(record), "");
  record.deviceIPv4Address[0] = '\0';
  EXPECT_EQ(get_oos_alarm(record), "");
}

TEST_F(Alarms, AConfigurationThatKeepsItsOldVersionRestartsThreeTimesThenRaisesAnAlarm) {
  sstrncpy(g_cfg_version_stamp, "v-running", sizeof(g_cfg_version_stamp));
  for (int attempt = 1; attempt <= 4; ++attempt) {
    SCOPED_TRACE(attempt);
    ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
    ccapp_feature_update_t versions = {};
    versions.session_id = 1;
    versions.feature_id = DEVICE_SYNC_CONFIG_VERSION;
    versions.data.cfg_versions.cfg_ver = str("v-offered");
    post_feature(versions);
    std::vector<std::string> alarms;
    for (const auto& call : neighbours().take()) {
      if (call.find("DeviceConfigFailure") != std::string::npos) alarms.push_back(call);
    }
    // A restart begins by leaving service.
    bool restarted = ccapp_registration_state() == MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK;
    queues().take();
    EXPECT_EQ(restarted, attempt < 4);
    EXPECT_EQ(alarms.size(), attempt < 4 ? 0u : 1u);
    EXPECT_EQ(ccapp_config_mismatch_count(), attempt);
  }
  ccapp_feature_update_t versions = {};
  versions.session_id = 1;
  versions.feature_id = DEVICE_SYNC_CONFIG_VERSION;
  versions.data.cfg_versions.cfg_ver = str("v-running");
  post_feature(versions);
  EXPECT_EQ(ccapp_config_mismatch_count(), 0);
  g_cfg_version_stamp[0] = '\0';
}

TEST_F(Alarms, TheConfigurationFailureDocument) {
  config_set_string(prot_cfg_block, CFGID_deviceName, "QNT001B0C0A002F");
  std::string document = get_device_config_fail_alarm_xml("v<2>", 1);
  EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-alarm>", 0), 0u);
  EXPECT_NE(document.find("<Alarm Name=\"DeviceConfigFailure\">"), std::string::npos);
  EXPECT_NE(document.find("<String name=\"NewConfigVersionStamp\">v&lt;2&gt;</String>"), std::string::npos);
  EXPECT_NE(document.find("<Enum name=\"FailureReason\">1</Enum>"), std::string::npos);
  std::string xmllint = peers::findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  std::string output;
  EXPECT_EQ(peers::runTool({xmllint, "--noout", "-"}, document, output), 0) << document;
}

}  // namespace
}  // namespace ccapptest
