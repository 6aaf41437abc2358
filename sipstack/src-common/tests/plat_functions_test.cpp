#include "sipstack/src-common/plat_functions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/ccapp_queue.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {

class PlatFunctions : public ::testing::Test {
 protected:
  ConfigBlock block_;
  CcappQueue queue_;
};

// Keeps the process's time zone and restores it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST_F(PlatFunctions, DateHeaderSetsTheClockToItsUtcTimeInEveryZone) {
  // RFC 1123 example date: 784887151 seconds after the epoch.
  const char* zones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3", "<-0930>9:30"};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    TimeZone tz(zone);
    ASSERT_TRUE(plat_set_clock_from_date("Tue, 15 Nov 1994 08:12:31 GMT"));
    auto messages = queue_.take_all();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].command, CCAPP_SESSION_MGMT);
    auto record = messages[0].as<session_mgmt_t>();
    EXPECT_EQ(record.func_id, SESSION_MGMT_SET_TIME);
    EXPECT_EQ(record.data.set_time.seconds, 784887151u);
  }
  TimeZone summer("EST5EDT,M3.2.0,M11.1.0");
  ASSERT_TRUE(plat_set_clock_from_date("Sun, 06 Jul 2025 23:59:59 GMT"));
  EXPECT_EQ(queue_.take_all()[0].as<session_mgmt_t>().data.set_time.seconds, 1751846399u);
}

TEST_F(PlatFunctions, DateWithAnotherZoneWordChangesNothing) {
  EXPECT_FALSE(plat_set_clock_from_date("Tue, 15 Nov 1994 08:12:31 PST"));
  EXPECT_FALSE(plat_set_clock_from_date("Tue, 15 Xyz 1994 08:12:31 GMT"));
  EXPECT_FALSE(plat_set_clock_from_date("15 Nov 1994 08:12:31 GMT"));
  EXPECT_TRUE(queue_.take_all().empty());
}

TEST_F(PlatFunctions, DirectoryNumbers) {
  const struct {
    const char* text;
    bool dn;
  } cases[] = {{"*1234", true}, {"1001", true}, {"12%2345", true}, {"+1(555)-0100", true},
               {"12a", false},  {"", false},    {"12 3", false},   {"%24", false}};
  for (const auto& c : cases) EXPECT_EQ(isDN(c.text), c.dn) << c.text;
  EXPECT_FALSE(isDN(nullptr));
}

TEST_F(PlatFunctions, AddressOrName) {
  boolean name = FALSE;
  uint32_t address = IPNameCk("10.1.2.3", &name);
  EXPECT_FALSE(name);
  const uint8_t expected[4] = {10, 1, 2, 3};
  EXPECT_EQ(memcmp(&address, expected, 4), 0);
  EXPECT_EQ(IPNameCk("10.1.2", &name), 0u);
  EXPECT_TRUE(name);
  EXPECT_EQ(IPNameCk("orvex.example.com", &name), 0u);
  EXPECT_TRUE(name);
  EXPECT_EQ(IPNameCk("1234.1.1.1", &name), 0u);
  EXPECT_EQ(IPNameCk("fe80::1", &name), 1u);
  EXPECT_FALSE(name);
}

TEST_F(PlatFunctions, ReleaseNumberFromLoadName) {
  char release[32];
  EXPECT_TRUE(extract_release_num_from_phone_load_name("SIP-KSP.9-2-1S.loads", release, sizeof(release)));
  EXPECT_STREQ(release, "9.2.1");
  EXPECT_FALSE(extract_release_num_from_phone_load_name("nothing", release, sizeof(release)));
  EXPECT_STREQ(release, "");
}

TEST_F(PlatFunctions, PhraseBetween1058And1072IsLoggedButNotShown) {
  LogCapture log;
  log_msg(1060);
  EXPECT_TRUE(log.contains("%REGISTER with credentials not sent"));
  EXPECT_TRUE(queue_.take_all().empty());
  log_msg(45);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  auto record = messages[0].as<ccapp_feature_update_t>();
  EXPECT_EQ(record.feature_id, DEVICE_NOTIFICATION);
  EXPECT_STREQ(record.data.notification.text, "Forward All");
  strlib_free(record.data.notification.text);
}

TEST_F(PlatFunctions, ProviderEventsCarryTheirEventIds) {
  platform_logout_reset_req();
  platform_reg_failover_ind(1);
  platform_cc_mode_notify(2);
  shutdownCCAck();
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].command, CCAPP_FALLBACK_IND);
  EXPECT_EQ(messages[0].as<ccapp_provider_event_t>().event_id, CCAPP_LOGOUT_RESET);
  EXPECT_EQ(messages[1].as<ccapp_provider_event_t>().event_id, CCAPP_FAILOVER_IND);
  EXPECT_EQ(messages[1].as<ccapp_provider_event_t>().value, 1);
  EXPECT_EQ(messages[2].as<ccapp_provider_event_t>().value, 2);
  EXPECT_EQ(messages[3].command, CCAPP_SHUTDOWN_ACK);
}

TEST_F(PlatFunctions, ConfigurationVersionsTravelAsStrings) {
  platform_sync_cfg_vers("cfg-1", nullptr, "sk-3");
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  auto record = messages[0].as<ccapp_feature_update_t>();
  EXPECT_EQ(record.feature_id, DEVICE_SYNC_CONFIG_VERSION);
  EXPECT_STREQ(record.data.cfg_versions.cfg_ver, "cfg-1");
  EXPECT_EQ(record.data.cfg_versions.dp_ver, strlib_empty());
  strlib_free(record.data.cfg_versions.cfg_ver);
  strlib_free(record.data.cfg_versions.dp_ver);
  strlib_free(record.data.cfg_versions.softkey_ver);
}

TEST_F(PlatFunctions, ApplyConfigNamesEveryValueInItsDebugLine) {
  LogCapture log;
  platform_apply_config("cfg-1", "dp-2", "fcp-3", "ok", "load-4", "load-5", "srv-6", "log-7", TRUE);
  EXPECT_TRUE(log.contains("TOVAK-PLAT_API: platform_apply_config: \nconfigVersionStamp=cfg-1\n"
                           "dialplanVersionStamp=dp-2\nfcpVersionStamp=fcp-3\nserverResult=ok\n"
                           "loadId=load-4\ninactiveLoadId=load-5\nloadServer=srv-6\n"
                           "logServer=log-7\nppid=True\n"));
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  const auto record = messages[0].as<session_mgmt_t>();
  const auto& data = record.data.apply_config;
  EXPECT_STREQ(data.server_result, "ok");
  for (string_t text : {data.cfg_ver, data.dp_ver, data.fcp_ver, data.server_result, data.load_id,
                        data.inactive_load_id, data.load_server, data.log_server})
    strlib_free(text);
}

TEST_F(PlatFunctions, KpmlUpdateStoresTheKeyAndTellsTheApplication) {
  update_kpmlconfig(2);
  int32_t kpml = 0;
  config_get_value(CFGID_kpml, &kpml, sizeof(kpml));
  EXPECT_EQ(kpml, 2);
  auto messages = queue_.take_all();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].as<session_mgmt_t>().data.kpml.value, 2);
}

TEST_F(PlatFunctions, DeviceFacts) {
  config_set_string(prot_cfg_block, CFGID_myIpAddr, "192.0.2.5");
  zpr_ip_addr_t address = {};
  EXPECT_EQ(platform_get_ipv4_address(&address), 0);
  EXPECT_EQ(address.type, static_cast<uint32_t>(ZPR_IP_ADDR_IPV4));
  zpr_ip_addr_t v6 = {};
  platform_get_ipv6_address(&v6);
  EXPECT_EQ(v6.u.ip6[0], 0x20);
  EXPECT_EQ(platform_get_ip_address_mode(), 0);
  EXPECT_STREQ(platform_get_conflist_event_type(), "ConfDetails");
  EXPECT_EQ(check_speaker_headset_mode(), 1);
  EXPECT_FALSE(plat_is_network_interface_changed());
}

}  // namespace
