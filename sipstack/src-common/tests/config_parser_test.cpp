// The device-configuration reader against a realistic device configuration document.

#include "sipstack/src-common/config_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {

bool provisioning_called = false;
bool provisioned_missed = false;
bool provisioned_placed = false;
bool provisioned_received = false;

}  // namespace

// Records what the parser hands to the application interface.
void ccsnap_set_phone_services_provisioning(boolean missed, boolean placed, boolean received) {
  provisioning_called = true;
  provisioned_missed = missed;
  provisioned_placed = placed;
  provisioned_received = received;
}

namespace {

std::string fixture() {
  std::ifstream file(SPROCALL_SOURCE_DIR "/sipstack/src-common/tests/data/device_config.cnf.xml");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class ConfigParser : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_config = 0;
    apply_config_result = 2;
    security_mode = 1;
    provisioning_called = false;
  }
  void TearDown() override {
    apply_config = 0;
    ConfigDebug = 0;
  }

  static int set(const std::string& document) {
    apply_config = 0;
    return config_parser_main(document.c_str(), TRUE);
  }
  // The compare verdict of a document against the live configuration.
  static int compare(const std::string& document) {
    apply_config = 1;
    apply_config_result = 0;
    EXPECT_EQ(config_parser_main(document.c_str(), TRUE), 0);
    apply_config = 0;
    int result = apply_config_result;
    apply_config_result = 2;
    return result;
  }
  static int32_t value(int id) {
    int32_t v = -1;
    config_get_value(id, &v, sizeof(v));
    return v;
  }
  static std::string text(int id) {
    char buffer[512];
    config_get_string(id, buffer, sizeof(buffer));
    return buffer;
  }

  ConfigBlock block_;
};

TEST_F(ConfigParser, DocumentFillsTheExpectedKeys) {
  ASSERT_EQ(set(fixture()), 0);
  struct Expected {
    int id;
    int32_t value;
  };
  const Expected numbers[] = {
      {CFGID_startMediaPort, 16384}, {CFGID_endMediaPort, 32766}, {CFGID_callerIdBlocking, 0},
      {CFGID_dndCallAlert, 1}, {CFGID_dndReminderTimer, 5}, {CFGID_dtmfOutofBand, 1},
      {CFGID_dtmfAvtPayload, 101}, {CFGID_dtmfDbLevel, 3}, {CFGID_sipRetx, 10}, {CFGID_sipInviteRetx, 6},
      {CFGID_timerT1, 500}, {CFGID_timerT2, 4000}, {CFGID_timerInviteExpires, 180},
      {CFGID_timerRegisterExpires, 3600}, {CFGID_registerWithProxy, 1}, {CFGID_backupProxyPort, 5060},
{CFGID_cnfJoinEnable, 1}, {CFGID_remotePartyID, 1}, {CFGID_semiAttendedTransfer, 1},
      {CFGID_callHoldRingback, 2}, {CFGID_callStats, 1}, {CFGID_localCfwdEnable, 1},
      {CFGID_timerRegisterDelta, 5}, {CFGID_MaxRedirects, 70}, {CFGID_rfc2543Hold, 0},
      {CFGID_brixa1_sipPort, 5060}, {CFGID_brixa2_sipPort, 5070}, {CFGID_brixa3_sipPort, 5080},
      {CFGID_brixa1_securityLevel, 0}, {CFGID_brixa1_isValid, 1}, {CFGID_brixa2_isValid, 1},
      {CFGID_brixa3_isValid, 0}, {CFGID_brixaBocq_sipPort, 5060}, {CFGID_brixaBocq_isValid, 1},
      {CFGID_callLogBlfEnabled, 1}, {CFGID_remoteCcEnabled, 1}, {CFGID_timerKeepaliveExpires, 120},
      {CFGID_timerSubscribeExpires, 120}, {CFGID_timerSubscribeDelta, 5}, {CFGID_transportLayerProtocol, 2},
      {CFGID_kpml, 3}, {CFGID_natEnable, 0}, {CFGID_voipControlPort, 5060}, {CFGID_autoAnswerTimer, 1},
      {CFGID_autoAnswerOverride, 1}, {CFGID_offhookToFirstDigitTimer, 15000},
      {CFGID_silentPeriodBetweenCallWaitingBursts, 10}, {CFGID_DscpForCm2Dvce, 96}, {CFGID_speakerEnabled, 1},
      {CFGID_DscpAudio, 184}, {CFGID_DscpVideo, 136},
      {CFGID_LINE_Feat, 9}, {CFGID_LINE_Feat + 1, 9}, {CFGID_LINE_Feat + 2, 21}, {CFGID_LINE_Feat + 3, 22},
      {CFGID_LINE_Feat + 4, 0}, {CFGID_LINE_Index, 1}, {CFGID_LINE_Index + 1, 2}, {CFGID_LINE_MNC, 4},
      {CFGID_LINE_BT, 2}, {CFGID_LINE_ProxyPort, 5060}, {CFGID_LINE_AAns, 0}, {CFGID_LINE_CWait, 1},
      {CFGID_LINE_Shared, 0}, {CFGID_LINE_Shared + 1, 1}, {CFGID_LINE_MWILamp, 3}, {CFGID_LINE_AMWI, 1},
      {CFGID_LINE_RingIdle, 4}, {CFGID_LINE_RingActive, 5}, {CFGID_LINE_callerName, 1},
      {CFGID_LINE_callerNumber, 0}, {CFGID_LINE_dialedNumber, 1}, {CFGID_LINE_speedDialIndex + 2, 1},
  };
  for (const auto& expected : numbers) {
    EXPECT_EQ(value(expected.id), expected.value) << prot_cfg_table[expected.id].name << " id " << expected.id;
  }
  struct ExpectedText {
    int id;
    const char* text;
  };
  const ExpectedText texts[] = {
      {CFGID_preferredCode, "g711ulaw"},
      {CFGID_userInfo, "phone"},
      {CFGID_backupProxy, "USECORVANE"},
      {CFGID_callForwardURI, "x-kestrava-serviceuri-cfwdall"},
      {CFGID_callForwardUri, ""},
      {CFGID_brixa1_address, "127.0.0.1"},
      {CFGID_brixa2_address, "localhost"},
      {CFGID_brixa3_address, ""},
      {CFGID_brixaBocqIpAddr, "192.0.2.10"},
      {CFGID_natAddress, ""},
      {CFGID_externalNumberMask, "+3120555XXXX"},
      {CFGID_LINE_Name, "1001"},
      {CFGID_LINE_Name + 1, "2300"},
      {CFGID_LINE_DisplayName, "Anna Berg"},
      {CFGID_LINE_ProxyAddr, "USECORVANE"},
      {CFGID_LINE_Contact, "aberg-1001"},
      {CFGID_LINE_Contact + 3, "helpdesk-1400"},
      {CFGID_LINE_speedDialNumber + 2, "1000"},
      {CFGID_LINE_messagesNumber, "8000"},
      {CFGID_LINE_retrievalPrefix, "*11"},
      {CFGID_LINE_AAnsMode, "Auto Answer with Speakerphone"},
  };
  for (const auto& expected : texts) {
    EXPECT_EQ(text(expected.id), expected.text) << prot_cfg_table[expected.id].name << " id " << expected.id;
  }
  char password[32];
  config_get_line_string(CFGID_LINE_Passwd, password, 1, sizeof(password));
  EXPECT_STREQ(password, "Tr0ub4dor-line1");
  char auth_name[129];
  config_get_line_string(CFGID_LINE_AuthName, auth_name, 2, sizeof(auth_name));
  EXPECT_STREQ(auth_name, "sales2300");
  EXPECT_STREQ(g_cfg_version_stamp, "1702546800-7a1e3f21-55c0-4e8b-9d17-2c4a6b8e0f13");
  EXPECT_STREQ(dialTemplateFile, "dialplan.xml");
  EXPECT_STREQ(fcpTemplateFile, "features.xml");
  EXPECT_TRUE(provisioning_called);
  EXPECT_TRUE(provisioned_missed);
  EXPECT_TRUE(provisioned_placed);
  EXPECT_FALSE(provisioned_received);
}

TEST_F(ConfigParser, SameDocumentComparesAsDynamic) {
  ASSERT_EQ(set(fixture()), 0);
  EXPECT_EQ(compare(fixture()), 0);
}

// One changed element of each kind; the verdict is restart exactly for restart-list keys.
TEST_F(ConfigParser, CompareFlagsExactlyTheRestartListKeys) {
  ASSERT_EQ(set(fixture()), 0);
  struct Change {
    const char* from;
    const char* to;
    int id;
  };
  const Change changes[] = {
      {"<timerT1>500<", "<timerT1>1000<", CFGID_timerT1},
      {"<timerT2>4000<", "<timerT2>8000<", CFGID_timerT2},
      {"<startMediaPort>16384<", "<startMediaPort>20000<", CFGID_startMediaPort},
      {"<stopMediaPort>32766<", "<stopMediaPort>30000<", CFGID_endMediaPort},
      {"<dndReminderTimer>5<", "<dndReminderTimer>7<", CFGID_dndReminderTimer},
      {"<callHoldRingback>2<", "<callHoldRingback>1<", CFGID_callHoldRingback},
      {"<preferredCodec>g711ulaw<", "<preferredCodec>g729a<", CFGID_preferredCode},
      {"<dtmfOutofBand>avt<", "<dtmfOutofBand>none<", CFGID_dtmfOutofBand},
      {"<userInfo>Phone<", "<userInfo>IP<", CFGID_userInfo},
      {"<cnfJoinEnabled>true<", "<cnfJoinEnabled>false<", CFGID_cnfJoinEnable},
      {"<remotePartyID>true<", "<remotePartyID>false<", CFGID_remotePartyID},
      {"<callStats>true<", "<callStats>false<", CFGID_callStats},
      {"<callForwardURI>x-kestrava-serviceuri-cfwdall<", "<callForwardURI>x-other<", CFGID_callForwardURI},
      {"<externalNumberMask>+3120555XXXX<", "<externalNumberMask>+31<", CFGID_externalNumberMask},
      {"<transportLayerProtocol>2<", "<transportLayerProtocol>4<", CFGID_transportLayerProtocol},
      {"<kpml>3<", "<kpml>1<", CFGID_kpml},
      {"<voipControlPort>5060<", "<voipControlPort>5062<", CFGID_voipControlPort},
      {"<dscpForCm2Dvce>96<", "<dscpForCm2Dvce>104<", CFGID_DscpForCm2Dvce},
      {"<dscpForAudio>184<", "<dscpForAudio>46<", CFGID_DscpAudio},
      {"<offhookToFirstDigitTimer>15000<", "<offhookToFirstDigitTimer>9000<", CFGID_offhookToFirstDigitTimer},
      {"<remoteCcEnable>true</remoteCcEnable>\n  <featurePolicyFile>", "<remoteCcEnable>false</remoteCcEnable>\n  <featurePolicyFile>", CFGID_remoteCcEnabled},
      {"<backupProxy>USECORVANE<", "<backupProxy>192.0.2.7<", CFGID_backupProxy},
      {"<displayName>Anna Berg<", "<displayName>Anna B.<", CFGID_LINE_DisplayName},
      {"<speedDialNumber>1000<", "<speedDialNumber>1002<", CFGID_LINE_speedDialNumber + 2},
      {"<authPassword>Tr0ub4dor-line1<", "<authPassword>new-secret-pw<", CFGID_LINE_Passwd},
      {"<callFwdAll></callFwdAll>", "<callFwdAll>5555</callFwdAll>", CFGID_LINE_CfwdAll},
      {"<retrievalPrefix>*11<", "<retrievalPrefix>*12<", CFGID_LINE_retrievalPrefix},
      {"<maxNumCalls>4<", "<maxNumCalls>6<", CFGID_LINE_MNC},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.to);
    int expected = is_cfgid_in_restart_list(change.id) ? 1 : 0;
    EXPECT_EQ(compare(replaced(fixture(), change.from, change.to)), expected) << prot_cfg_table[change.id].name;
  }
  // The examples that must restart, and those that must not.
  EXPECT_TRUE(is_cfgid_in_restart_list(CFGID_timerT1));
  EXPECT_TRUE(is_cfgid_in_restart_list(CFGID_LINE_speedDialNumber + 2));
  EXPECT_TRUE(is_cfgid_in_restart_list(CFGID_LINE_Passwd));
  EXPECT_FALSE(is_cfgid_in_restart_list(CFGID_callForwardURI));
  EXPECT_FALSE(is_cfgid_in_restart_list(CFGID_LINE_CfwdAll));
  EXPECT_FALSE(is_cfgid_in_restart_list(CFGID_LINE_retrievalPrefix));
}

// The keys whose change needs a new registration: these device ids and every per-line id
// except call forwarding and the retrieval prefix.
TEST(ConfigParserRestartList, HoldsExactlyTheRegistrationKeys) {
  const std::pair<int, int> device_ranges[] = {{0, 0},   {6, 24},  {26, 26}, {34, 35}, {37, 39},
                                               {43, 48}, {56, 56}, {58, 59}, {68, 68}, {70, 73},
                                               {75, 77}, {87, 87}, {107, 107}};
  for (int id = 0; id <= MAX_CONFIG_ID; ++id) {
    bool expected = false;
    if (id < CFGID_DEVICE_KEY_COUNT) {
      for (const auto& [first, last] : device_ranges) expected = expected || (id >= first && id <= last);
    } else {
      expected = !(id >= 812 && id <= 847) && !(id >= 920 && id <= 955);
    }
    EXPECT_EQ(is_cfgid_in_restart_list(id) != FALSE, expected) << "id " << id;
  }
  EXPECT_FALSE(is_cfgid_in_restart_list(MAX_CONFIG_ID + 1));
  EXPECT_FALSE(is_cfgid_in_restart_list(-1));
}

TEST_F(ConfigParser, LineMissingFromTheNewListRestartsAndIsClearedInSetMode) {
  ASSERT_EQ(set(fixture()), 0);
  std::string without_line_4 = replaced(fixture(), "<line button=\"4\">", "<line button=\"41\">");
  EXPECT_EQ(compare(without_line_4), 1);
  ASSERT_EQ(set(without_line_4), 0);
  EXPECT_EQ(value(CFGID_LINE_Feat + 3), 0);
}

TEST_F(ConfigParser, NoPasswordReachesAnyLogLine) {
  LogCapture log;
  ConfigDebug = 1;
  ASSERT_EQ(set(fixture()), 0);
  EXPECT_EQ(compare(replaced(fixture(), "<authPassword>Tr0ub4dor-line1<", "<authPassword>new-secret-pw<")), 1);
  show_config_cmd(0, nullptr);
  char buffer[64];
  config_get_string(CFGID_LINE_Passwd, buffer, sizeof(buffer));
  ConfigDebug = 0;
  ASSERT_FALSE(log.lines().empty());
  for (const auto& line : log.lines()) {
    for (const char* secret : {"Tr0ub4dor", "c0rrect-h0rse", "new-secret-pw"}) {
      EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
    }
  }
  EXPECT_TRUE(log.contains(CFG_MASKED_TEXT));
}

TEST_F(ConfigParser, ValueForms) {
  std::string document = fixture();
  document = replaced(document, "<callerIdBlocking>2<", "<callerIdBlocking>3<");
  document = replaced(document, "<anonymousCallBlock>2<", "<anonymousCallBlock>2<");
  document = replaced(document, "<remoteCcEnable>true</remoteCcEnable>\n  <featurePolicyFile>",
                      "<remoteCcEnable>TRUE</remoteCcEnable>\n  <featurePolicyFile>");
  document = replaced(document, "<natEnabled>false<", "<natEnabled>TRUE<");
  document = replaced(document, "<versionStamp>1702546800-7a1e3f21-55c0-4e8b-9d17-2c4a6b8e0f13<",
                      "<versionStamp>" + std::string(100, 'v') + "<");
  ASSERT_EQ(set(document), 0);
  EXPECT_EQ(value(CFGID_callerIdBlocking), 1);
  EXPECT_EQ(value(CFGID_anonymousCallBlock), 0);
  EXPECT_EQ(value(CFGID_natEnable), 0);
  EXPECT_EQ(strlen(g_cfg_version_stamp), 80u);
}

TEST_F(ConfigParser, RemoteControlTextStartingWithTrueInAnyCaseIsOn) {
  std::string document = replaced(fixture(), "<remoteCcEnable>true</remoteCcEnable>\n    ",
                                   "<remoteCcEnable>TRUE</remoteCcEnable>\n    ");
  document = replaced(document, "<remoteCcEnable>true</remoteCcEnable>\n  <featurePolicyFile>",
                      "<remoteCcEnable>no</remoteCcEnable>\n  <featurePolicyFile>");
  ASSERT_EQ(set(document), 0);
  EXPECT_EQ(value(CFGID_remoteCcEnabled), 1);
}

TEST_F(ConfigParser, SecureModeTakesTheSecurePorts) {
  std::string document = replaced(fixture(), "<deviceSecurityMode>1<", "<deviceSecurityMode>3<");
  document = replaced(document, "<securedSipPort>5061<", "<securedSipPort>5061<");
  document = replaced(document, "<securedSipPort>5071<", "<securedSipPort>5062<");
  document = replaced(document, "<securedSipPort>5081<", "<securedSipPort>5063<");
  ASSERT_EQ(set(document), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(value(CFGID_brixa1_securityLevel + i), 2);
    EXPECT_EQ(value(CFGID_brixa1_sipPort + i), 5061 + i);
  }
}

TEST_F(ConfigParser, OnlyResolvableServersAreStoredWithoutTftpSubstitution) {
  std::string document = replaced(fixture(), "<processNodeName>127.0.0.1<", "<processNodeName>a.invalid<");
  ASSERT_EQ(set(document), 0);
  EXPECT_EQ(text(CFGID_brixa1_address), "");
  EXPECT_EQ(value(CFGID_brixa1_isValid), 0);
  EXPECT_EQ(text(CFGID_brixa2_address), "localhost");
  EXPECT_EQ(value(CFGID_brixa2_isValid), 1);
}

TEST_F(ConfigParser, MultiLevelSectionsVendorFirst) {
  std::string document = replaced(fixture(), "<disableSpeaker>false</disableSpeaker>\n    <disableSpeakerAndHeadset>false",
                                  "<disableSpeaker>true</disableSpeaker>\n    <disableSpeakerAndHeadset>false");
  document = replaced(document, "<disableSpeaker>true</disableSpeaker>\n  </enterpriseConfig>",
                      "<disableSpeaker>false</disableSpeaker>\n  </enterpriseConfig>");
  ASSERT_EQ(set(document), 0);
  EXPECT_EQ(value(CFGID_speakerEnabled), 0);
}

TEST_F(ConfigParser, ProvisioningOneSwitchesTheCallHistoryServicesOff) {
  ASSERT_EQ(set(replaced(fixture(), "<provisioning>0<", "<provisioning>1<")), 0);
  EXPECT_TRUE(provisioning_called);
  EXPECT_FALSE(provisioned_missed);
  EXPECT_FALSE(provisioned_placed);
}

TEST_F(ConfigParser, PortAfterTheLineListSetsTheLastLinesPort) {
  std::string document = replaced(fixture(), "<line button=\"40\">", "<line button=\"5\">");
  document = replaced(document, "<voipControlPort>5060</voipControlPort>",
                      "<voipControlPort>5060</voipControlPort>\n    <port>5099</port>");
  ASSERT_EQ(set(document), 0);
  EXPECT_EQ(value(CFGID_LINE_ProxyPort + 4), 5099);
}

TEST_F(ConfigParser, LineButtonOutsideTheRangeIsIgnoredWithItsElements) {
  ASSERT_EQ(set(fixture()), 0);
  for (int line = 1; line <= MAX_CONFIG_LINES; ++line) {
    char name[128];
    config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
    EXPECT_STRNE(name, "9999") << line;
  }
}

TEST_F(ConfigParser, EmptyOrUnreadableDocumentsFail) {
  LogCapture log;
  EXPECT_EQ(config_parser_main("", TRUE), -1);
  EXPECT_TRUE(log.contains("Received null/empty configuration to parse."));
  EXPECT_EQ(config_parser_main("<device><unclosed></device>", TRUE), -1);
  EXPECT_TRUE(log.contains("Could not open noname.xml"));
  EXPECT_EQ(config_parser_main("/nonexistent/device.cnf.xml", FALSE), -1);
}

TEST_F(ConfigParser, DocumentFromAFile) {
  EXPECT_EQ(config_parser_main(SPROCALL_SOURCE_DIR "/sipstack/src-common/tests/data/device_config.cnf.xml", FALSE), 0);
  EXPECT_EQ(text(CFGID_LINE_Name), "1001");
}

TEST_F(ConfigParser, MinimumCheck) {
  EXPECT_TRUE(is_config_valid(fixture().c_str(), TRUE));
  LogCapture log;
  const char* unprovisioned =
      "<device><sipProfile><sipLines><line button=\"1\"><name>UNPROVISIONED</name><proxy>USECORVANE</proxy>"
      "<port>5060</port></line></sipLines></sipProfile></device>";
  EXPECT_FALSE(is_config_valid(unprovisioned, TRUE));
  EXPECT_TRUE(log.contains("Minimum Config check Failed!"));
  EXPECT_FALSE(is_config_valid("not xml", TRUE));
}

}  // namespace
