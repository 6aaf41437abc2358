// The configuration API as the program calls it from its own thread: where a delivered
// document leads (dynamic update, re-registration, first registration), the stored copy, the
// feature policy and dial plan, and single values of the store.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sipstack/ccapp/cc_config.h"
#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config_parser.h"
#include "platform/testsupport/PeerProcess.h"

namespace ccapptest {
namespace {

// Delivers configuration documents, mostly edited copies of one button file, and checks what each
// leads to in the value store, the host's events, the messages to the SIP task and the
// registration state. The fixture parses the unedited file first, which gives every delivery a
// known configuration to be compared with. Tests of the delivery paths set the registration state
// beforehand, since it decides which path a document takes. Effects arrive through other tasks, so
// those tests call sync() before they read them.
const char kButtons[] = SPROCALL_SOURCE_DIR "/sipstack/ccapp/tests/data/buttons.cnf.xml";

std::string buttons_document() {
  std::ifstream file(kButtons);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The document with one text replaced.
std::string changed(const std::string& from, const std::string& to) {
  std::string doc = buttons_document();
  // Replaces the first occurrence only. If the text is not in the document, or the file could not
  // be read, find() gives npos and replace() throws std::out_of_range, so a test cannot go on with
  // an unchanged document.
  doc.replace(doc.find(from), from.size(), to);
  return doc;
}

std::string line_string(int base, int line) {
  char text[256] = "";
  config_get_line_string(base, text, line, sizeof(text));
  return text;
}

class ConfigApi : public CcappTest {
 protected:
  void configure() override { ASSERT_EQ(config_parser_main(kButtons, FALSE), 0); }

  std::vector<int> sip_commands() {
    std::vector<int> out;
    for (const auto& sent : queues().take()) {
      // Messages to other queues are left out; the order of the SIP commands is kept.
      if (sent.queue == SentMessage::kSip) out.push_back(sent.command);
    }
    return out;
  }
};

// The capacity is the longest text so far plus one byte for the terminator, and starts at 257. 300
// characters grow it to 301, 200 fit, 400 grow it to 401, and 100 leave it there.
TEST_F(ConfigApi, TheStoredCopyGrowsOnlyWhenADocumentDoesNotFit) {
  EXPECT_EQ(ccapp_stored_config_capacity(), 257u);
  const struct {
    size_t length;
    size_t capacity;
  } cases[] = {{300, 301}, {200, 301}, {400, 401}, {100, 401}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    // The last argument tells a document in memory (1) from the path of a file (0).
    CCAPI_Config_response(0, text.c_str(), 1);
    EXPECT_EQ(ccapp_stored_config_capacity(), c.capacity) << c.length;
    // The text is stored even though parsing it fails.
    EXPECT_EQ(ccapp_stored_config().text, text);
  }
  EXPECT_EQ(host().parser_errors, 4) << "none of them was a document";
}

// Unlike a document, a path does not make the buffer grow. The slash and 256 letters make 257
// characters and are refused; without the slash the path has 256 and is stored.
TEST_F(ConfigApi, APathLongerThan256CharactersIsRefused) {
  LogCapture log;
  std::string path = "/" + std::string(256, 'p');
  CCAPI_Config_response(0, path.c_str(), 0);
  EXPECT_TRUE(log.contains("Failed to allocate buffer for new config file"));
  EXPECT_EQ(host().parser_errors, 0) << "nothing was parsed";
  CCAPI_Config_response(0, path.substr(1).c_str(), 0);
  EXPECT_EQ(ccapp_stored_config().text, path.substr(1));
  EXPECT_EQ(ccapp_stored_config().from_memory, 0);
  EXPECT_EQ(host().parser_errors, 1) << "no such file";
  CCAPI_Config_response(0, "", 1);
  EXPECT_TRUE(log.contains("invalid config file"));
}

TEST_F(ConfigApi, WhileRegisteredADynamicChangeIsAppliedAndAnnounced) {
  bring_in_service();
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  // Drops the events of coming into service, so that the list below holds only what the document
  // caused.
  host().reset();
  CCAPI_Config_response(0, changed("<callFwdAll>2200</callFwdAll>", "<callFwdAll>2300</callFwdAll>").c_str(), 1);
  sync();
  EXPECT_EQ(line_string(CFGID_LINE_CfwdAll, 1), "2300");
  EXPECT_EQ(host().event_ids(HostEvent::kDevice), (std::vector<int>{CCAPI_DEVICE_EV_CONFIG_CHANGED}));
  EXPECT_TRUE(sip_commands().empty());
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_REGISTERED);
  EXPECT_EQ(apply_config, 0);
  EXPECT_EQ(apply_config_result, 2);
}

// Changing the line's name cannot be applied while registered, so the document is only compared
// and the phone unregisters first. The store keeps 1001 and the SIP task gets a shutdown, whose
// acknowledgement the state then waits for.
TEST_F(ConfigApi, WhileRegisteredAChangeThatNeedsARestartReregisters) {
  bring_in_service();
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  host().reset();
  CCAPI_Config_response(0, changed("<name>1001</name>", "<name>1009</name>").c_str(), 1);
  sync();
  // The state event may or may not have reached the host by now; both are accepted.
  EXPECT_TRUE(host().events(HostEvent::kDevice).empty() ||
              host().event_ids(HostEvent::kDevice) == std::vector<int>{CCAPI_DEVICE_EV_STATE})
      << "no CONFIG_CHANGED";
  EXPECT_EQ(line_string(CFGID_LINE_Name, 1), "1001") << "compared, not applied";
  EXPECT_EQ(sip_commands(), (std::vector<int>{SIP_SHUTDOWN}));
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_OOS_AWAIT_UN_REG_ACK);
}

TEST_F(ConfigApi, BeforeRegistrationADocumentRebuildsTheTablesAndStartsRegistering) {
  ccapp_set_pending_addresses("192.0.2.44", "192.0.2.44");
  ccapp_registration_restore(MGMT_STATE_WAITING_FOR_CONFIG_FILE, TRUE, FALSE);
  host().reset();
  CCAPI_Config_response(0, changed("<displayName>Anna Berg</displayName>", "<displayName>Anna B</displayName>").c_str(),
                        1);
  sync();
  cc_lineinfo_ref_t line = CCAPI_Line_getLineInfo(1);
  EXPECT_STREQ(CCAPI_lineInfo_getName(line), "Anna B");
  // The reference must be given back, and only after the name, which belongs to it, has been read.
  CCAPI_Line_releaseLineInfo(line);
  auto device = host().event_ids(HostEvent::kDevice);
  ASSERT_FALSE(device.empty());
  // Only the first event is fixed; registering may add others behind it.
  EXPECT_EQ(device[0], CCAPI_DEVICE_EV_CONFIG_CHANGED);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_REGISTERING);

  // Back to waiting, so the malformed document takes the same path as the good one. It must report
  // one parser error, raise no device event and leave the state waiting, ready for another
  // document.
  ccapp_registration_restore(MGMT_STATE_WAITING_FOR_CONFIG_FILE, TRUE, FALSE);
  host().reset();
  CCAPI_Config_response(0, "<device><unclosed></device>", 1);
  sync();
  EXPECT_EQ(host().parser_errors, 1);
  EXPECT_TRUE(host().events(HostEvent::kDevice).empty());
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_WAITING_FOR_CONFIG_FILE);
}

// The verdict is 0 when the change can be applied while running, 1 when it needs a restart and 2
// when the document cannot be parsed. Dropping the forwarding number gives 0, renaming the line
// gives 1.
TEST_F(ConfigApi, ComparingGivesTheVerdictAndLeavesTheParserIdle) {
  EXPECT_EQ(CCAPI_Config_compareProperties(0, buttons_document().c_str(), 1), 0);
  EXPECT_EQ(CCAPI_Config_compareProperties(0, changed("<callFwdAll>2200</callFwdAll>", "").c_str(), 1), 0);
  EXPECT_EQ(CCAPI_Config_compareProperties(0, changed("<name>1001</name>", "<name>1009</name>").c_str(), 1), 1);
  EXPECT_EQ(CCAPI_Config_compareProperties(0, "<device>", 1), 2);
  EXPECT_EQ(host().parser_errors, 1);
  EXPECT_EQ(apply_config, 0);
  EXPECT_EQ(apply_config_result, 2);
  EXPECT_EQ(line_string(CFGID_LINE_Name, 1), "1001") << "comparing writes nothing";
  EXPECT_TRUE(CCAPI_Config_checkValidity(0, kButtons, 0));
  // An empty device element is well-formed XML, so being valid takes more than that.
  EXPECT_FALSE(CCAPI_Config_checkValidity(0, "<device/>", 1));
}

TEST_F(ConfigApi, AFeaturePolicyIsAnnouncedToEveryLineEvenWhenThereIsNone) {
  bring_in_service();
  host().reset();
  EXPECT_EQ(CC_Config_setFcp(nullptr), nullptr);
  sync();
  // One event for each of the two configured lines, although no policy was given.
  EXPECT_EQ(host().event_ids(HostEvent::kLine),
            (std::vector<int>{CCAPI_LINE_EV_CAPSET_CHANGED, CCAPI_LINE_EV_CAPSET_CHANGED}));
  peers::TempDir dir;
  dir.write("fcp.xml", "<fcp><versionStamp>fcp-7</versionStamp></fcp>\n");
  const char* version = CC_Config_setFcp((dir.path() + "/fcp.xml").c_str());
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version, "fcp-7");
  EXPECT_EQ(CC_Config_setFcp((dir.path() + "/missing.xml").c_str()), nullptr);
  sync();
}

// A refused plan is still passed on with length 0, so the call does not leave the dial plan
// untouched: one accepted and three refused plans give "dp_plan 8191" and three times "dp_plan 0".
TEST_F(ConfigApi, ADialPlanMustBeShorterThan8192Bytes) {
  neighbours().take();  // what the configuration's own parse asked for
  std::string plan(8191, ' ');
  EXPECT_NE(CC_Config_setDialPlan(plan.c_str(), 8191), nullptr);
  plan += ' ';
  EXPECT_EQ(CC_Config_setDialPlan(plan.c_str(), 8192), nullptr);
  EXPECT_EQ(CC_Config_setDialPlan(plan.c_str(), 0), nullptr);
  EXPECT_EQ(CC_Config_setDialPlan(nullptr, 10), nullptr);
  EXPECT_EQ(neighbours().take(), (std::vector<std::string>{"dp_plan 8191", "dp_plan 0", "dp_plan 0", "dp_plan 0"}));
}

// Each setter narrows its argument to the width of its value. The port 0x15060 keeps its low 16
// bits and reads back as 0x5060, the mode 0x102 keeps its low 8 bits and reads back as 2, while
// the integer 0x101 is stored whole.
TEST_F(ConfigApi, SingleValuesAreWrittenWithTheirWidth) {
  CC_Config_setBooleanValue(CFGID_remoteCcEnabled, 0x101);
  // Starting from -1 sets all bits, so a read that filled only part of the integer would not
  // compare equal to 1.
  int32_t value = -1;
  config_get_value(CFGID_remoteCcEnabled, &value, sizeof(value));
  EXPECT_EQ(value, 1);
  CC_Config_setIntValue(CFGID_remoteCcEnabled, 0x101);
  config_get_value(CFGID_remoteCcEnabled, &value, sizeof(value));
  EXPECT_EQ(value, 0x101);
  CC_Config_setStringValue(CFGID_externalNumberMask, "555XXXX");
  char mask[64] = "";
  config_get_string(CFGID_externalNumberMask, mask, sizeof(mask));
  EXPECT_STREQ(mask, "555XXXX");
  CCAPI_Config_setFARLServer(0, "192.0.2.77", 0x15060);
  CCAPI_Config_setFARLMode(0, 0x102);
  config_get_value(CFGID_visitingRoamdeskPort, &value, sizeof(value));
  EXPECT_EQ(value, 0x5060);
  config_get_value(CFGID_farlMode, &value, sizeof(value));
  EXPECT_EQ(value, 2);
  char address[64] = "";
  config_get_string(CFGID_visitingRoamdeskIpAddress, address, sizeof(address));
  EXPECT_STREQ(address, "192.0.2.77");
}

TEST_F(ConfigApi, TheNumberOfLinesGoesToTheRegistrationManager) {
  EXPECT_EQ(CC_Config_SetAvailableLines(3), 0);
  sync();
  auto sent = queues().take();
  // Stops the test here when nothing was sent, since sent[0] would then be out of bounds.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, SIP_REG_UPDATE);
  EXPECT_EQ(sent[0].value, 3);
}

}  // namespace
}  // namespace ccapptest
