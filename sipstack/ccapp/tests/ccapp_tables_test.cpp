// The device, line and button tables: built from a server's device document, changed by the
// device feature updates (each with its event), and the two text services on the way (phrase
// localisation and the external-number mask).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_localize.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/config_parser.h"

namespace ccapptest {
namespace {

// Builds an update for session 1 with an empty payload; the caller then fills in the part of data
// that belongs to the feature.
ccapp_feature_update_t feature_update(int feature) {
  ccapp_feature_update_t msg;
  // Zeroing first gives every payload field a known value, so a test can set only the fields it
  // cares about.
  memset(&msg, 0, sizeof(msg));
  msg.session_id = 1;
  msg.feature_id = feature;
  return msg;
}

// Buffer size for reading forward destinations back from the configuration. The buffers are passed
// with sizeof, so changing it here is enough.
constexpr int kCfwdSize = 256;

// Takes over the string and frees it, so the argument must not be used afterwards. Null and empty
// both come back as "", which is why tests that care about the difference compare with nullptr
// directly.
std::string text_of(string_t text) {
  std::string copy = text ? text : "";
  strlib_free(text);
  return copy;
}

// A desk built from the server's document (tests/data/buttons.cnf.xml): line 1001 on button 1,
// an intercom line on button 2, then a busy-lamp speed dial, a park button, a do-not-disturb
// button, a button of a kind the phone does not show and a plain speed dial.
class Tables : public CcappTest {
 protected:
  void configure() override {
    ASSERT_EQ(config_parser_main(SPROCALL_SOURCE_DIR "/sipstack/ccapp/tests/data/buttons.cnf.xml", FALSE), 0);
    // Set after the document has been parsed, so that the address chosen by the test class is the
    // one that stands.
    config_set_string(prot_cfg_block, CFGID_brixaTftp_ipAddr, tftp_);
  }

  // The lines and buttons of the device snapshot, by button.
  static cc_featureinfo_ref_t button(int number) {
    // The device snapshot is released before the search, yet the feature references are still read
    // and returned. They must therefore not depend on that snapshot.
    cc_deviceinfo_ref_t device = CCAPI_Device_getDeviceInfo();
    cc_featureinfo_ref_t features[CCAPI_MAX_BUTTONS];
    uint16_t count = CCAPI_MAX_BUTTONS;
    CCAPI_DeviceInfo_getFeatures(device, features, &count);
    CCAPI_Device_releaseDeviceInfo(device);
    for (uint16_t i = 0; i < count; ++i) {
      // The list has no gaps for lines or buttons that are not shown, so the position says nothing
      // about the button and the number has to be compared.
      if (CCAPI_featureInfo_getButton(features[i]) == number) return features[i];
    }
    // Null covers a line, a kind that is not shown and an unused button alike.
    return nullptr;
  }

  static std::vector<std::string> servers() {
    cc_deviceinfo_ref_t device = CCAPI_Device_getDeviceInfo();
    cc_callserver_ref_t list[8];
    uint16_t count = 8;
    CCAPI_DeviceInfo_getCallServers(device, list, &count);
    std::vector<std::string> out;
    for (uint16_t i = 0; i < count; ++i) {
      out.push_back(std::string(CCAPI_DeviceInfo_getCallServerName(list[i])) + "/" +
                    std::to_string(CCAPI_DeviceInfo_getCallServerMode(list[i])) + "/" +
                    std::to_string(CCAPI_DeviceInfo_getCallServerStatus(list[i])));
    }
    CCAPI_Device_releaseDeviceInfo(device);
    return out;
  }

  // configure() reads this, so a derived fixture has to change it in its constructor; a change in
  // the test body would come too late. The default equals the first call server of the document.
  const char* tftp_ = "127.0.0.1";
};

TEST_F(Tables, LinesAreBuiltFromTheServersDocument) {
  bring_in_service();
  cc_lineinfo_ref_t line = CCAPI_Line_getLineInfo(1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(CCAPI_lineInfo_getID(line), 1u);
  EXPECT_EQ(CCAPI_lineInfo_getLineType(line), CC_LINE_FEATURE_DN);
  EXPECT_STREQ(CCAPI_lineInfo_getNumber(line), "1001");
  EXPECT_STREQ(CCAPI_lineInfo_getName(line), "Anna Berg");
  EXPECT_STREQ(CCAPI_lineInfo_getCFWDName(line), "2200");
  // Seven fixed digits and three X over a four-digit number: its last three digits.
  EXPECT_STREQ(CCAPI_lineInfo_getExternalNumber(line), "4085550001");
  EXPECT_EQ(CCAPI_lineInfo_getMWILampPolicy(line), 3);
  EXPECT_STREQ(CCAPI_lineInfo_getVoiceMailNumber(line), "8000");
  CCAPI_Line_releaseLineInfo(line);

  // Each line is a snapshot of its own, so the first one is released before the variable is used
  // again.
  line = CCAPI_Line_getLineInfo(2);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(CCAPI_lineInfo_getLineType(line), CC_LINE_FEATURE_ICOMM);
  EXPECT_STREQ(CCAPI_lineInfo_getIntercomCode(line), "1502");
  CCAPI_Line_releaseLineInfo(line);

  // Buttons that are no line have no line entry.
  EXPECT_EQ(ccsnap_getLineInfoFromBtn(3), nullptr);
  // Compares addresses, not contents: looking up by line id and by button must lead to the same
  // entry.
  EXPECT_EQ(ccsnap_getLineInfo(1), ccsnap_getLineInfoFromBtn(1));
  EXPECT_EQ(ccsnap_getLineInfo(1 + 0x10000), ccsnap_getLineInfoFromBtn(1)) << "line ids compare as 16 bits";
}

TEST_F(Tables, EachButtonKindKeepsItsOwnFields) {
  bring_in_service();
  cc_featureinfo_ref_t blf = button(3);
  ASSERT_NE(blf, nullptr);
  EXPECT_EQ(CCAPI_featureInfo_getFeatureID(blf), CC_LINE_FEATURE_SPEEDDIALBLF);
  EXPECT_STREQ(CCAPI_featureInfo_getSpeedDialNumber(blf), "1000");
  // The index counts speed dials, not buttons: the busy-lamp speed dial on button 3 has index 1,
  // and the plain one has index 2.
  EXPECT_EQ(CCAPI_featureInfo_getSpeedDialIndex(blf), 1);
  EXPECT_STREQ(CCAPI_featureInfo_getDisplayName(blf), "Reception");
  // A field that an existing button does not use reads as an empty string. Null is the answer for
  // a missing reference, so the two cases stay distinct.
  EXPECT_STREQ(CCAPI_featureInfo_getContact(blf), "");
  EXPECT_EQ(CCAPI_featureInfo_getFeatureOptionMask(blf), 1);

  cc_featureinfo_ref_t park = button(4);
  ASSERT_NE(park, nullptr);
  EXPECT_EQ(CCAPI_featureInfo_getFeatureID(park), CC_LINE_FEATURE_DIRECTEDCALLPARKBLF);
  EXPECT_STREQ(CCAPI_featureInfo_getContact(park), "park-1400");
  EXPECT_STREQ(CCAPI_featureInfo_getRetrievalPrefix(park), "*11");
  EXPECT_EQ(CCAPI_featureInfo_getFeatureOptionMask(park), 0) << "a park button has no options";

  cc_featureinfo_ref_t dnd = button(5);
  ASSERT_NE(dnd, nullptr);
  EXPECT_EQ(CCAPI_featureInfo_getFeatureID(dnd), CC_LINE_FEATURE_DND);
  EXPECT_STREQ(CCAPI_featureInfo_getDisplayName(dnd), "");
  EXPECT_STREQ(CCAPI_featureInfo_getSpeedDialNumber(dnd), "");

  EXPECT_EQ(button(6), nullptr) << "a kind the phone does not show gets no button";
  // The direct lookup must agree with the list: no entry is left behind for the kind that was
  // skipped.
  EXPECT_EQ(ccsnap_getFeatureInfo(6), nullptr);
  EXPECT_EQ(button(1), nullptr) << "a line is no feature button";

  EXPECT_TRUE(ccsnap_isFeatureConfigured(CC_LINE_FEATURE_DND));
  EXPECT_FALSE(ccsnap_isFeatureConfigured(CC_LINE_FEATURE_PRIVACY));
  // Only plain speed dials answer by index.
  EXPECT_EQ(text_of(ccsnap_getSpeedDialString(2)), "1400");
  // Index 1 belongs to the busy-lamp speed dial, so nothing is returned. The result is compared
  // directly because text_of would turn a null into an empty string.
  EXPECT_EQ(ccsnap_getSpeedDialString(1), nullptr);
}

TEST_F(Tables, TheTftpServerIsDroppedWhenItIsOneOfTheCallServers) {
  bring_in_service();
  EXPECT_EQ(servers(), (std::vector<std::string>{"127.0.0.1/0/0", "127.0.0.2/0/0", "192.0.2.10/1/0"}));
}

// Same desk with a TFTP address that matches none of the call servers. The constructor sets it
// because the fixture reads it while it configures the phone.
class TablesWithOwnTftp : public Tables {
 protected:
  TablesWithOwnTftp() { tftp_ = "192.0.2.9"; }
};

TEST_F(TablesWithOwnTftp, ATftpServerOfItsOwnIsKept) {
  bring_in_service();
  // The extra server comes as a fourth entry with mode 2, after the two call servers of mode 0 and
  // before the one of mode 1.
  EXPECT_EQ(servers(), (std::vector<std::string>{"127.0.0.1/0/0", "127.0.0.2/0/0", "192.0.2.9/2/0",
                                                 "192.0.2.10/1/0"}));
}

// Makes one server active and then the other. The second update must also take the status away
// from the first, although no message says so.
TEST_F(Tables, AServerStatusIsHeldByOneServerAtATime) {
  bring_in_service();
  for (const char* server : {"127.0.0.1", "127.0.0.2"}) {
    // The message is built anew in each pass, its string included, since the strings of a posted
    // message are released on the receiving side.
    ccapp_feature_update_t status = feature_update(DEVICE_BRIXA_CONN_STATUS);
    status.data.brixa_status.server = str(server);
    status.data.brixa_status.status = CC_BRIXA_STATUS_ACTIVE;
    post_feature(status);
  }
  EXPECT_EQ(servers(), (std::vector<std::string>{"127.0.0.1/0/0", "127.0.0.2/0/2", "192.0.2.10/1/0"}));
  EXPECT_EQ(host().event_ids(HostEvent::kDevice),
            (std::vector<int>{CCAPI_DEVICE_EV_SERVER_STATUS, CCAPI_DEVICE_EV_SERVER_STATUS}));
}

TEST_F(Tables, LineUpdatesChangeTheLineOfTheirButtonOnly) {
  bring_in_service();
  // Drops what was recorded while going in service, so the exact event list at the end holds only
  // the results of these updates.
  host().reset();
  ccapp_feature_update_t mwi = feature_update(DEVICE_FEATURE_MWI);
  mwi.data.mwi.line = 3;  // the busy-lamp speed dial
  mwi.data.mwi.status = 1;
  mwi.data.mwi.new_count = 4;
  post_feature(mwi);
  EXPECT_TRUE(host().events(HostEvent::kLine).empty());

  // The same message is sent again for a real line. Status 1 and the new count of 4 are still in
  // it from the first try, which is why they are expected below without being set again.
  mwi.data.mwi.line = 1;
  mwi.data.mwi.type = 1;
  mwi.data.mwi.old_count = 2;
  mwi.data.mwi.urgent_new_count = 1;
  mwi.data.mwi.urgent_old_count = 3;
  post_feature(mwi);
  cc_lineinfo_ref_t line = CCAPI_Line_getLineInfo(1);
  EXPECT_TRUE(CCAPI_lineInfo_getMWIStatus(line));
  EXPECT_EQ(CCAPI_lineInfo_getMWIType(line), 1);
  EXPECT_EQ(CCAPI_lineInfo_getMWINewMsgCount(line), 4);
  EXPECT_EQ(CCAPI_lineInfo_getMWIOldMsgCount(line), 2);
  EXPECT_EQ(CCAPI_lineInfo_getMWIPrioNewMsgCount(line), 1);
  EXPECT_EQ(CCAPI_lineInfo_getMWIPrioOldMsgCount(line), 3);
  CCAPI_Line_releaseLineInfo(line);

  ccapp_feature_update_t cfwd = feature_update(DEVICE_FEATURE_CFWD);
  cfwd.data.cfwd.line = 1;
  cfwd.data.cfwd.active = 1;
  cfwd.data.cfwd.local = 1;
  cfwd.data.cfwd.number = str("3300");
  post_feature(cfwd);
  // A new snapshot is needed here, because one taken before the update would keep its old values.
  line = CCAPI_Line_getLineInfo(1);
  EXPECT_TRUE(CCAPI_lineInfo_isCFWDActive(line));
  EXPECT_STREQ(CCAPI_lineInfo_getCFWDName(line), "3300");
  CCAPI_Line_releaseLineInfo(line);
  char stored[kCfwdSize] = "";
  // The destination must reach the configuration as well as the line table; otherwise a later
  // rebuild from the configuration would bring the old one back.
  config_get_line_string(CFGID_LINE_CfwdAll, stored, 1, sizeof(stored));
  EXPECT_STREQ(stored, "3300");

  ccapp_feature_update_t record = feature_update(DEVICE_FEATURE_RECORD);
  // The record update carries its line number in the redial_line member of the payload.
  record.data.redial_line = 1;
  post_feature(record);
  // Three events for four updates, in the order they were posted: the message-waiting update for
  // button 3 added none, because that button has no line entry.
  EXPECT_EQ(host().event_ids(HostEvent::kLine),
            (std::vector<int>{CCAPI_LINE_EV_MWI, CCAPI_LINE_EV_CFWDALL, CCAPI_LINE_EV_RECORD}));
}

TEST_F(Tables, AForwardDestinationIsStoredForLinesOneToThirtySixOnly) {
  bring_in_service();
  host().reset();
  char before[kCfwdSize] = "";
  config_get_string(CFGID_LINE_CfwdAll + MAX_CONFIG_LINES, before, sizeof(before));
  LogCapture log;
  // Tries both sides of the valid range and the largest 16-bit number. Button 0 matters as much as
  // 37, since its offset would be -1.
  for (int button : {0, MAX_CONFIG_LINES + 1, 0xffff}) {
    ccapp_feature_update_t cfwd = feature_update(DEVICE_FEATURE_CFWD);
    cfwd.data.cfwd.line = static_cast<uint16_t>(button);
    cfwd.data.cfwd.number = str("6600");
    post_feature(cfwd);
  }
  char after[kCfwdSize] = "";
  config_get_string(CFGID_LINE_CfwdAll + MAX_CONFIG_LINES, after, sizeof(after));
  EXPECT_STREQ(after, before);
  // Each of the three refusals is logged once, and none of them may raise a line event.
  EXPECT_EQ(log.count("refusing the forward destination"), 3);
  EXPECT_TRUE(host().events(HostEvent::kLine).empty());

  // A line-less button 5 (the do-not-disturb button) still has its key written.
  ccapp_feature_update_t cfwd = feature_update(DEVICE_FEATURE_CFWD);
  cfwd.data.cfwd.line = 5;
  cfwd.data.cfwd.number = str("6605");
  post_feature(cfwd);
  config_get_line_string(CFGID_LINE_CfwdAll, after, 5, sizeof(after));
  EXPECT_STREQ(after, "6605");
  // The key was written but no event follows: storing the destination depends only on the button
  // range, while the event needs a line entry.
  EXPECT_TRUE(host().events(HostEvent::kLine).empty());
}

TEST_F(Tables, DeviceUpdatesRaiseTheirDeviceAndFeatureEvents) {
  bring_in_service();
  host().reset();
  ccapp_feature_update_t lamp = feature_update(DEVICE_FEATURE_MWILAMP);
  lamp.data.lamp_state = 1;
  post_feature(lamp);
  ccapp_feature_update_t dnd = feature_update(DEVICE_FEATURE_DND);
  dnd.data.dnd.state = 1;
  dnd.data.dnd.reject = 2;
  post_feature(dnd);
  ccapp_feature_update_t privacy = feature_update(DEVICE_FEATURE_PRIVACY);
  privacy.data.privacy.state = 1;
  post_feature(privacy);
  ccapp_feature_update_t hlog = feature_update(DEVICE_FEATURE_HLOG);
  // A snapshot that is not known answers 1 for this state, so setting 0 shows that the value read
  // back below really came from the update.
  hlog.data.hlog_status = 0;
  post_feature(hlog);

  // One device event for each update, in the order of posting.
  EXPECT_EQ(host().event_ids(HostEvent::kDevice),
            (std::vector<int>{CCAPI_DEVICE_EV_MWI_LAMP, CCAPI_DEVICE_EV_DND, CCAPI_DEVICE_EV_PRIVACY,
                              CCAPI_DEVICE_EV_HLOG}));
  // The do-not-disturb button (the only one of the three kinds on this desk), and the busy
  // lamps hidden while calls are rejected.
  std::vector<std::string> features;
  // Each event becomes "event/handle/state", the handle being the button. 8/5/0 is the
  // do-not-disturb button; 12/3/0 and 12/4/0 are the two busy lamps. The privacy and hlog updates
  // add nothing, as this desk has no such buttons.
  for (const auto& event : host().events(HostEvent::kFeature)) {
    features.push_back(std::to_string(event.event) + "/" + std::to_string(event.handle) + "/" +
                       std::to_string(event.state));
  }
  // Sorting makes the check independent of the order in which the buttons are notified. It sorts
  // as text, so "12/..." comes before "8/...".
  std::sort(features.begin(), features.end());
  EXPECT_EQ(features, (std::vector<std::string>{"12/3/0", "12/4/0", "8/5/0"}));

  cc_deviceinfo_ref_t device = CCAPI_Device_getDeviceInfo();
  EXPECT_EQ(CCAPI_DeviceInfo_getMWILampState(device), 1);
  EXPECT_EQ(CCAPI_DeviceInfo_getDNDState(device), 1);
  EXPECT_EQ(CCAPI_DeviceInfo_getDNDType(device), 2);
  EXPECT_EQ(CCAPI_DeviceInfo_getPrivacyState(device), 1);
  EXPECT_EQ(CCAPI_DeviceInfo_getHlogState(device), 0);
  CCAPI_Device_releaseDeviceInfo(device);
}

TEST_F(Tables, ANotificationIsLocalisedWithItsPhraseId) {
  bring_in_service();
  host().reset();
  ccapp_feature_update_t note = feature_update(DEVICE_NOTIFICATION);
  note.data.notification.timeout = 10;
  note.data.notification.notify_progress = 1;
  note.data.notification.priority = 0xff;  // a signed byte
  // The byte 0x1e announces a phrase and 0x09 is its index, here "Nine"; the rest of the text is
  // kept as it is. The blank after the index also ends the hex escape, which would otherwise take
  // in the "ca" of "calls".
  note.data.notification.text = str("\x1e\x09 calls");
  post_feature(note);
  ASSERT_EQ(host().event_ids(HostEvent::kDevice), (std::vector<int>{CCAPI_DEVICE_EV_NOTIFYPROMPT}));
  EXPECT_EQ(host().events(HostEvent::kDevice)[0].text, "Nine calls");
  cc_deviceinfo_ref_t device = CCAPI_Device_getDeviceInfo();
  // The id is that of the phrase found in the text, reported alongside the finished text.
  EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptId(device), 2);
  // 0xff was sent and is read as a signed byte, giving -1. Widening it without the sign would give
  // 255.
  EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptPriority(device), -1);
  EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptProgress(device), 1);
  EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptDisplayTimeout(device), 10);
  CCAPI_Device_releaseDeviceInfo(device);
}

TEST_F(Tables, TheIdlePromptNamedDefaultIsTheHostsPhrase) {
  bring_in_service();
  const struct {
    int kind;
    const char* text;
    const char* shown;  // null: no event
  } cases[] = {
      {1, "DEFAULT_PROMPT", "Idle default"},
      {1, "DEF", "DEF"},
      {1, "Branch service", "Branch service"},
      {2, "DEFAULT_PROMPT", nullptr},
  };
  // The whole name must match: "DEF" is shown as it stands and not taken for a short form of the
  // default. Kind 2 leaves the prompt alone and raises no event, even with the default name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared in each pass, so an event from the case before cannot satisfy or spoil the next
    // check.
    host().reset();
    ccapp_feature_update_t prompt = feature_update(DEVICE_FEATURE_IDLE_PROMPT);
    prompt.data.idle_prompt.prompt = c.kind;
    prompt.data.idle_prompt.text = str(c.text);
    post_feature(prompt);
    if (!c.shown) {
      EXPECT_TRUE(host().events(HostEvent::kDevice).empty());
      continue;
    }
    EXPECT_EQ(host().event_ids(HostEvent::kDevice), (std::vector<int>{CCAPI_DEVICE_EV_BOCQ_IDLE_PROMPT}));
    cc_deviceinfo_ref_t device = CCAPI_Device_getDeviceInfo();
    EXPECT_STREQ(CCAPI_DeviceInfo_getIdlePrompt(device), c.shown);
    CCAPI_Device_releaseDeviceInfo(device);
  }
}

TEST_F(Tables, ARepeatedRegistrationStateIsIgnored) {
  bring_in_service();  // line 1 registered
  host().reset();
  ccapp_feature_update_t reg = feature_update(DEVICE_REG_STATE);
  reg.data.reg_state.line = 1;
  reg.data.reg_state.registered = 1;
  post_feature(reg);
  EXPECT_TRUE(host().events(HostEvent::kLine).empty());
  reg.data.reg_state.line = 2;
  post_feature(reg);
  reg.data.reg_state.registered = 0;
  post_feature(reg);
  auto lines = host().events(HostEvent::kLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].handle, 2u);
  EXPECT_EQ(lines[0].state, 1);
  EXPECT_EQ(lines[1].state, 0);
}

TEST_F(Tables, APolicyChangeUpdatesEveryLineAndEveryCall) {
  bring_in_service();
  // A call has to exist, or the part of the test about calls would have nothing to report.
  post_state(1, 3, CONNECTED);
  host().reset();
  // The update names no line; it applies to the whole phone. Both lines of the desk report a
  // changed set, button 1 first, and the one call reports its own.
  post_feature(feature_update(DEVICE_FEATURE_FCP_CHANGED));
  auto lines = host().events(HostEvent::kLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].event, CCAPI_LINE_EV_CAPSET_CHANGED);
  EXPECT_EQ(lines[0].handle, 1u);
  EXPECT_EQ(lines[1].handle, 2u);
  EXPECT_EQ(host().event_ids(HostEvent::kCall), (std::vector<int>{CCAPI_CALL_EV_CAPABILITY}));
}

TEST_F(Tables, MaximumCallsTakesNewCallsFromTheLineAndTransferFromItsCalls) {
  bring_in_service();
  post_state(1, 3, CONNECTED);
  post_state(1, 4, CONNECTED);
  // Call 4 is marked as the consultation call of a transfer, before the reset, so that events from
  // this step are not counted. Taking transfer away from it would leave the user unable to finish
  // the transfer already begun.
  ccapp_session_update_t consult = update(1, 4, CALL_ATTR);
  consult.data.state.attr = CC_ATTR_XFR_CONSULT;
  post_update(consult);
  host().reset();

  ccapp_feature_update_t mnc = feature_update(DEVICE_FEATURE_MNC_REACHED);
  mnc.data.mnc.line = 1;
  mnc.data.mnc.reached = 1;
  post_feature(mnc);
  auto lines = host().events(HostEvent::kLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].event, CCAPI_LINE_EV_CAPSET_CHANGED);
  // Everything here would start or attract another call, so it goes away while the line is at its
  // maximum.
  for (int cap : {CCAPI_CALL_CAP_NEWCALL, CCAPI_CALL_CAP_REDIAL, CCAPI_CALL_CAP_ABBRDIAL, CCAPI_CALL_CAP_CALLFWD,
                  CCAPI_CALL_CAP_PICKUP}) {
    EXPECT_EQ(lines[0].capabilities[cap], 0) << ccapi_call_capability_conversion(cap);
  }
  // The consultation call keeps its set; the other loses transfer and conference.
  auto calls = host().events(HostEvent::kCall);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, CCAPI_CALL_EV_CAPABILITY);
  EXPECT_EQ(calls[0].handle, (1u << 16) | 3u);
  EXPECT_EQ(calls[0].capabilities[CCAPI_CALL_CAP_TRANSFER], 0);
  EXPECT_EQ(calls[0].capabilities[CCAPI_CALL_CAP_CONFERENCE], 0);

  // The limit is lifted again with the same message. The line gets new calls back and call 3 gets
  // transfer back; the consultation call had lost nothing, so again only one call reports.
  host().reset();
  mnc.data.mnc.reached = 0;
  post_feature(mnc);
  lines = host().events(HostEvent::kLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].capabilities[CCAPI_CALL_CAP_NEWCALL], 1);
  calls = host().events(HostEvent::kCall);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].capabilities[CCAPI_CALL_CAP_TRANSFER], 1);
}

TEST_F(Tables, UnknownUpdatesAreLoggedAndChangeNothing) {
  bring_in_service();
  host().reset();
  LogCapture log;
  // An id outside the known set has to reach the log with its number, and must not disturb the
  // tables.
  post_feature(feature_update(99));
  EXPECT_TRUE(log.contains("Unknown event: id= 99"));
  ccapp_feature_update_t labels = feature_update(DEVICE_LABEL_N_SPEED);
  labels.data.label_n_speed.speed_dial = str("1234");
  labels.data.label_n_speed.display_name = str("Someone");
  post_feature(labels);  // its strings are released (the leak checker sees it)
  // Covers both updates: the unknown id and the label update, neither of which tells the host
  // anything.
  EXPECT_TRUE(host().events().empty());
}

TEST_F(Tables, AnIntercomLineBecomesAnEmptyButton) {
  bring_in_service();
  ccsnap_resetIntercomLineInfo();
  EXPECT_EQ(ccsnap_getLineInfoFromBtn(2), nullptr);
  // The table is indexed by button minus one, so entry 1 is button 2. The entry keeps its button
  // number while its type and number are cleared, and with type 0 the lookup by button no longer
  // takes it for a line.
  EXPECT_EQ(lineInfo[1].button, 2);
  EXPECT_EQ(lineInfo[1].line_type, 0);
  EXPECT_STREQ(lineInfo[1].dn, "");
  // The ordinary line next to it must be left alone; only the intercom line is reset.
  EXPECT_NE(ccsnap_getLineInfoFromBtn(1), nullptr);
}

TEST_F(Tables, LabelsBelongToButtonsOneToThirtySix) {
  // The phone is not brought in service here, as labels can be stored and read without it. Both
  // ends of the range are used, then one number beyond each end.
  ccsnap_set_line_label(1, "Anna");
  ccsnap_set_line_label(36, "Last");
  ccsnap_set_line_label(37, "Beyond");
  ccsnap_set_line_label(0, "Before");
  EXPECT_STREQ(ccsnap_get_line_label(1), "Anna");
  EXPECT_STREQ(ccsnap_get_line_label(36), "Last");
  // A label for a button outside the range is dropped, and reading it gives an empty string, so
  // callers need no null check.
  EXPECT_STREQ(ccsnap_get_line_label(37), "");
  EXPECT_STREQ(ccsnap_get_line_label(0), "");
  // Null clears a label; the old text must not remain.
  ccsnap_set_line_label(1, nullptr);
  EXPECT_STREQ(ccsnap_get_line_label(1), "");
}

// ---- phrase localisation ----

using Localisation = CcappTest;

TEST_F(Localisation, PhraseEscapesBecomeTheHostsPhrases) {
  // In the escape cases 0x1e uses the next byte as the index and 0x80 adds 100 to it, so 0x80 0x09
  // is phrase 109. The apostrophe is byte 39, the index of the phrase that is trimmed. With two
  // phrases in one text the id stays that of the first, 2 and not 12.
  const struct {
    const char* name;
    std::string text;
    std::string expected;
    int string_id;
  } cases[] = {
      {"high escape adds 100", "\x80\x09", "Phrase 109", 15},
      {"low escape is the index", "\x1e\x09", "Nine", 2},
      {"text around a phrase", "Call \x1e\x09!", "Call Nine!", 2},
      {"first phrase sets the id", std::string("\x1e\x09\x1e") + "'", "Nine Trimmed", 2},
      {"trimmed phrase loses its leading blank", std::string("\x1e") + "'", "Trimmed", 12},
      {"escape without its index ends the text", "Held \x80", "Held ", 15},
      {"plain text", "Ringing", "Ringing", 15},
      {"empty text", "", "", 15},
      {"missing phrase gives nothing", "On \x1e\xff", "", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1, which no case expects, so an id that is not written shows up. Text without a
    // phrase must give 15.
    int id = -1;
    string_t result = ccsnap_EscapeStrToLocaleStr(strlib_empty(), c.text.c_str(), &id);
    EXPECT_EQ(text_of(result), c.expected);
    // The id is checked only where text is expected; for the cases with an empty result the number
    // in the table is not used.
    if (!c.expected.empty()) {
      EXPECT_EQ(id, c.string_id);
    }
  }
  // Null text gives an empty result even though an older string was passed in, and the id pointer
  // may be null when the caller does not want it.
  EXPECT_EQ(text_of(ccsnap_EscapeStrToLocaleStr(str("old"), nullptr, nullptr)), "");
}

TEST_F(Localisation, SomePhrasesAlsoLogAStatusText) {
  // 0x31 is 49, and the high escape adds 100, so this is phrase 149. Looking it up has a side
  // effect besides its text: a status message goes to the host.
  EXPECT_EQ(text_of(ccsnap_EscapeStrToLocaleStr(strlib_empty(), "\x80\x31", nullptr)), "No line available");
  EXPECT_EQ(host().status_messages, (std::vector<std::string>{"Status 1169"}));
}

TEST_F(Localisation, TheResultNeverExceeds255Characters) {
  std::string text(200, 'a');
  // Forty phrases of four characters after 200 plain ones would make 360. The limit applies to the
  // expanded text and may cut a phrase: 200 + 13 * 4 = 252, so only three characters of the next
  // one fit.
  for (int i = 0; i < 40; ++i) text += "\x1e\x09";
  EXPECT_EQ(text_of(ccsnap_EscapeStrToLocaleStr(strlib_empty(), text.c_str(), nullptr)).size(), 255u);
  EXPECT_EQ(text_of(ccsnap_EscapeStrToLocaleStr(strlib_empty(), std::string(400, 'b').c_str(), nullptr)).size(),
            255u);
}

// ---- external-number mask ----

TEST(TranslationMask, MaskPositionsTakeDigitsDropThemOrStandForThemselves) {
  const struct {
    const char* number;
    const char* mask;
    const char* expected;  // null: no result
  } cases[] = {
      {"1001", "4085550XXX", "4085550001"},
      {"5551234", "XXXX", "1234"},
      {"1234", "XX%X", "124"},
      {"+31", "X-X-X", "?-+-1"},
      {"12", "XXXXX", "???12"},
      {"", "XXXX", nullptr},
      {"1001", "", nullptr},
      {nullptr, "XXXX", nullptr},
      {"1001", nullptr, nullptr},
      {"10a1", "XXXX", nullptr},
  };
  for (const auto& c : cases) {
    // The null checks are needed because a std::string cannot be built from a null pointer.
    SCOPED_TRACE(std::string(c.number ? c.number : "(null)") + " under " + (c.mask ? c.mask : "(null)"));
    string_t result = CCAPI_ApplyTranslationMask(c.number, c.mask);
    if (!c.expected) {
      EXPECT_EQ(result, nullptr);
      // Null is expected here; should a string come back after all, it is released so that the
      // failure does not also show up as a leak.
      strlib_free(result);
      continue;
    }
    EXPECT_EQ(text_of(result), c.expected);
  }
}

TEST(TranslationMask, LengthsAddingUpTo100AreRefused) {
  std::string number(50, '1');
  // 50 + 50 reaches 100 and is refused. With one mask position fewer the sum is 99 and the call
  // succeeds, giving the last 49 digits of the number.
  EXPECT_EQ(CCAPI_ApplyTranslationMask(number.c_str(), std::string(50, 'X').c_str()), nullptr);
  EXPECT_EQ(text_of(CCAPI_ApplyTranslationMask(number.c_str(), std::string(49, 'X').c_str())),
            std::string(49, '1'));
}

}  // namespace
}  // namespace ccapptest
