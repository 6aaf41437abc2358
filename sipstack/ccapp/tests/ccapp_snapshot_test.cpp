// Snapshots and their getters: the default of every getter for an unknown snapshot, the
// lifetime rules (retain, release, stale handles), the lists, the capability sets and the
// feature and line events.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_snapshot.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"

namespace ccapptest {
namespace {

using Snapshots = CcappTest;

// A released address: what a host holding a stale handle passes.
template <typename Get, typename Release>
void* released(Get get, Release release) {
  // The address is kept after the release, so the result may only be passed to getters or
  // compared. Nothing may read through it, and the caller no longer owns a reference to give back.
  void* ref = get();
  release(ref);
  return ref;
}

TEST_F(Snapshots, CallGettersGiveTheirDefaultsForNullAndStaleHandles) {
  post_state(1, 3, CONNECTED);
  auto* stale = static_cast<cc_callinfo_ref_t>(
      released([] { return CCAPI_Call_getCallInfo((1u << 16) | 3u); },
               [](void* ref) { CCAPI_Call_releaseCallInfo(static_cast<cc_callinfo_ref_t>(ref)); }));
  // Null and the released address run through the same expectations, so a getter must give one
  // default for both. The trace names the failing one.
  for (cc_callinfo_ref_t ref : {static_cast<cc_callinfo_ref_t>(nullptr), stale}) {
    SCOPED_TRACE(ref ? "stale" : "null");
    EXPECT_EQ(CCAPI_CallInfo_getLine(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getCallInstance(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getCallState(ref), ONHOOK);
    EXPECT_EQ(CCAPI_CallInfo_getCallAttr(ref), CC_ATTR_NOT_DEFINED);
    EXPECT_EQ(CCAPI_CallInfo_getCallType(ref), CC_CALL_TYPE_NONE);
    // Several defaults are not zero: privacy 2, on-hook reason 5 and ring-once true. Answering an
    // unknown reference from a zero-filled record would therefore break this test.
    EXPECT_EQ(CCAPI_CallInfo_getPrivacy(ref), 2);
    EXPECT_EQ(CCAPI_CallInfo_getSecurity(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getPolicy(ref), 0);
    EXPECT_FALSE(CCAPI_CallInfo_isCallSelected(ref));
    EXPECT_FALSE(CCAPI_CallInfo_getSelectionStatus(ref));
    // The braced list works because these getters share one signature; one with another return
    // type needs its own line. Their default is a null pointer, not an empty string, so a host has
    // to check before it reads the text.
    for (auto getter : {CCAPI_CallInfo_getCallingPartyName, CCAPI_CallInfo_getCallingPartyNumber,
                        CCAPI_CallInfo_getCallingPartyUri, CCAPI_CallInfo_getCalledPartyName,
                        CCAPI_CallInfo_getCalledPartyNumber, CCAPI_CallInfo_getCalledPartyUri,
                        CCAPI_CallInfo_getAlternateNumber, CCAPI_CallInfo_getOriginalCalledPartyName,
                        CCAPI_CallInfo_getOriginalCalledPartyNumber, CCAPI_CallInfo_getOriginalCalledPartyUri,
                        CCAPI_CallInfo_getLastRedirectingPartyName, CCAPI_CallInfo_getLastRedirectingPartyNumber,
                        CCAPI_CallInfo_getLastRedirectingPartyUri, CCAPI_CallInfo_getPlacedCallPartyName,
                        CCAPI_CallInfo_getPlacedCallPartyNumber, CCAPI_CallInfo_getPlacedCallPartyUri,
                        CCAPI_CallInfo_getHuntName, CCAPI_CallInfo_getHuntNumber, CCAPI_CallInfo_getStatus,
                        CCAPI_CallInfo_getGCID, CCAPI_CallInfo_getParkSlot, CCAPI_CallInfo_getINFOPack,
                        CCAPI_CallInfo_getINFOType, CCAPI_CallInfo_getINFOBody}) {
      EXPECT_EQ(getter(ref), nullptr);
    }
    EXPECT_EQ(CCAPI_CallInfo_getCalledPartyNameStringId(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getStatusStringId(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getDisplayTimeout(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getDisplayPriority(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getOnhookReason(ref), 5);
    EXPECT_EQ(CCAPI_CallInfo_getVideoDirection(ref), CC_SDP_DIRECTION_INACTIVE);
    EXPECT_FALSE(CCAPI_CallInfo_isFarVideoIndicated(ref));
    EXPECT_FALSE(CCAPI_CallInfo_getIsConference(ref));
    EXPECT_FALSE(CCAPI_CallInfo_getRingerState(ref));
    EXPECT_EQ(CCAPI_CallInfo_getRingerMode(ref), 0);
    EXPECT_TRUE(CCAPI_CallInfo_getIsRingOnce(ref));
    EXPECT_FALSE(CCAPI_CallInfo_isRecordingStarted(ref));
    EXPECT_EQ(CCAPI_CallInfo_getFACCMCDialMode(ref), 0);
    EXPECT_EQ(CCAPI_CallInfo_getCallLogRef(ref), nullptr);
    EXPECT_FALSE(CCAPI_CallInfo_hasCapability(ref, CCAPI_CALL_CAP_ENDCALL));
    // The initialiser sets only element 0 to 7 and the rest to 0. The 7 is a marker: a getter that
    // cleared or filled the array before it rejected the reference would overwrite it.
    int capabilities[CCAPI_CALL_CAP_MAX] = {7};
    EXPECT_EQ(CCAPI_CallInfo_getCapabilitySet(ref, capabilities), -1);
    EXPECT_EQ(capabilities[0], 7) << "the array stays untouched";
    EXPECT_FALSE(CCAPI_CallInfo_isAppDTMFNeeded(ref));
    EXPECT_FALSE(CCAPI_CallInfo_isAudioMuted(ref));
    EXPECT_FALSE(CCAPI_CallInfo_isVideoMuted(ref));
  }
}

// Follows one snapshot through its whole life. The count is 1 after the get, 2 after the retain, 1
// after the first release and 0 after the second, and the session itself ends in between.
TEST_F(Snapshots, CallSnapshotsCopyTheRecordAndLiveTheirOwnLife) {
  // The party data comes in one update and the connected state in another, and the snapshot is
  // taken after both. It must therefore show fields gathered over several updates, not just those
  // of the last one.
  ccapp_session_update_t info = update(1, 3, CALL_INFORMATION);
  info.data.info.calling_name = str("Carl");
  info.data.info.calling_number = str("2002");
  info.data.info.called_number = str("1001");
  info.data.info.call_type = CC_CALL_TYPE_INCOMING;
  // The instance is set to 2 while the call id is 3, so a getter that returned the id by mistake
  // would be noticed.
  info.data.info.call_instance = 2;
  post_update(info);
  post_state(1, 3, CONNECTED);
  cc_callinfo_ref_t ref = CCAPI_Call_getCallInfo((1u << 16) | 3u);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(CCAPI_CallInfo_getLine(ref), 1);
  EXPECT_EQ(CCAPI_CallInfo_getCallState(ref), CONNECTED);
  EXPECT_STREQ(CCAPI_CallInfo_getCallingPartyName(ref), "Carl");
  EXPECT_EQ(CCAPI_CallInfo_getCallInstance(ref), 2);
  EXPECT_TRUE(CCAPI_CallInfo_hasCapability(ref, CCAPI_CALL_CAP_HOLD));
  // Both ends of the range are tried, the first value past the last capability and -1. The index
  // has to be checked before it is used on the capability array.
  EXPECT_FALSE(CCAPI_CallInfo_hasCapability(ref, CCAPI_CALL_CAP_MAX)) << "only capabilities 0-27";
  EXPECT_FALSE(CCAPI_CallInfo_hasCapability(ref, -1));
  // The log reference is read through the snapshot and is not released here. For this incoming,
  // connected call its disposition is the received one.
  cc_calllog_ref_t log = CCAPI_CallInfo_getCallLogRef(ref);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->logDisposition, CC_LOGD_RCVD);
  // Retained once, released twice: freed at the second; a third release changes nothing.
  CCAPI_Call_retainCallInfo(ref);
  // The session ends while the snapshot is still held. Copied fields such as the number stay
  // readable, whereas the mute flag is looked up in the live call and falls back to false.
  post_state(1, 3, ONHOOK);
  EXPECT_STREQ(CCAPI_CallInfo_getCallingPartyNumber(ref), "2002") << "the copy outlives the session";
  EXPECT_FALSE(CCAPI_CallInfo_isVideoMuted(ref)) << "the live session is gone";
  // The count drops from 2 to 1, so the getters still answer. The state is still CONNECTED, as it
  // was when the copy was made, although the call has gone on-hook since.
  CCAPI_Call_releaseCallInfo(ref);
  EXPECT_EQ(CCAPI_CallInfo_getCallState(ref), CONNECTED);
  CCAPI_Call_releaseCallInfo(ref);
  // The capture starts only after the second release, so the messages it finds belong to the third
  // one.
  LogCapture capture;
  CCAPI_Call_releaseCallInfo(ref);
  EXPECT_TRUE(capture.contains("SNAPSHOT-failed: CCAPI_Call_releaseCallInfo"));
  EXPECT_TRUE(capture.contains("Got deleted before"));
  // After the last release the address must be gone from the table of known snapshots, which is
  // how a stale handle can be told from a live one.
  EXPECT_EQ(snapshotRefFindhash(ref), nullptr);
}

// The snapshot is taken before the flags are stored. Reading TRUE through it afterwards shows that
// mute is fetched from the call at each read, unlike the copied fields.
TEST_F(Snapshots, MuteFlagsAreThoseOfTheLiveCall) {
  post_state(1, 3, CONNECTED);
  cc_callinfo_ref_t ref = CCAPI_Call_getCallInfo((1u << 16) | 3u);
  CCAPI_Call_storeAudioMute((1u << 16) | 3u, TRUE);
  CCAPI_Call_storeVideoMute((1u << 16) | 3u, TRUE);
  EXPECT_TRUE(CCAPI_CallInfo_isAudioMuted(ref));
  EXPECT_TRUE(CCAPI_CallInfo_isVideoMuted(ref));
  // Clearing the flag shows through the same reference, with no new snapshot needed.
  CCAPI_Call_storeAudioMute((1u << 16) | 3u, FALSE);
  EXPECT_FALSE(CCAPI_CallInfo_isAudioMuted(ref));
  CCAPI_Call_releaseCallInfo(ref);
}

TEST_F(Snapshots, ACallEventForAHandleWithoutSessionCarriesABlankSnapshot) {
  ccsnap_gen_callEvent(CCAPI_CALL_EV_STATE, (2u << 16) | 9u);
  auto calls = host().events(HostEvent::kCall);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].state, ONHOOK);
  EXPECT_EQ(calls[0].handle, (2u << 16) | 9u);
}

TEST_F(Snapshots, DeviceGettersGiveTheirDefaultsForNullAndStaleHandles) {
  auto* stale = static_cast<cc_deviceinfo_ref_t>(
      released([] { return CCAPI_Device_getDeviceInfo(); },
               [](void* ref) { CCAPI_Device_releaseDeviceInfo(static_cast<cc_deviceinfo_ref_t>(ref)); }));
  for (cc_deviceinfo_ref_t ref : {static_cast<cc_deviceinfo_ref_t>(nullptr), stale}) {
    EXPECT_EQ(CCAPI_DeviceInfo_getDeviceName(ref), nullptr);
    EXPECT_EQ(CCAPI_DeviceInfo_getServiceState(ref), CC_STATE_IDLE);
    EXPECT_EQ(CCAPI_DeviceInfo_getServiceCause(ref), CC_CAUSE_NONE);
    EXPECT_EQ(CCAPI_DeviceInfo_getORVEXMode(ref), CC_MODE_INVALID);
    EXPECT_EQ(CCAPI_DeviceInfo_getPrivacyState(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getDNDState(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getDNDType(ref), 0);
    // This state falls back to 1, while the privacy, DND and lamp states around it fall back to 0.
    EXPECT_EQ(CCAPI_DeviceInfo_getHlogState(ref), 1);
    EXPECT_EQ(CCAPI_DeviceInfo_getMWILampState(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPrompt(ref), nullptr);
    EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptId(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptPriority(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptProgress(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getNotifyPromptDisplayTimeout(ref), 0);
    EXPECT_EQ(CCAPI_DeviceInfo_getIdlePrompt(ref), nullptr);
  }
  // From here on only null is tried, as these references are not taken and released by the test
  // itself.
  EXPECT_EQ(CCAPI_DeviceInfo_getCallServerMode(nullptr), CC_MODE_INVALID);
  EXPECT_EQ(CCAPI_DeviceInfo_getCallServerStatus(nullptr), CC_BRIXA_STATUS_NONE);
  EXPECT_EQ(CCAPI_DeviceInfo_getCallServerName(nullptr), nullptr);
  // Button, feature id and option mask answer -1, because 0 can be a real value: a park button has
  // an option mask of 0. The index and the lamp state below answer 0 instead.
  EXPECT_EQ(CCAPI_featureInfo_getButton(nullptr), -1);
  EXPECT_EQ(CCAPI_featureInfo_getFeatureID(nullptr), -1);
  EXPECT_EQ(CCAPI_featureInfo_getFeatureOptionMask(nullptr), -1);
  EXPECT_EQ(CCAPI_featureInfo_getSpeedDialIndex(nullptr), 0);
  EXPECT_EQ(CCAPI_featureInfo_getBLFState(nullptr), 0);
  EXPECT_EQ(CCAPI_featureInfo_getSpeedDialNumber(nullptr), nullptr);
  EXPECT_EQ(CCAPI_featureInfo_getDisplayName(nullptr), nullptr);
  for (auto getter : {CCAPI_YoxaInfo_getYOXAappID, CCAPI_YoxaInfo_getYOXAtransID, CCAPI_YoxaInfo_getYOXAconfID,
                      CCAPI_YoxaInfo_getYOXAxmlDataLen}) {
    EXPECT_EQ(getter(nullptr), 0);
  }
  EXPECT_EQ(CCAPI_YoxaInfo_getYOXAuri(nullptr), nullptr);
}

TEST_F(Snapshots, LineGettersGiveTheirDefaultsForNullAndStaleHandles) {
  bring_in_service();
  auto* stale = static_cast<cc_lineinfo_ref_t>(
      released([] { return CCAPI_Line_getLineInfo(1); },
               [](void* ref) { CCAPI_Line_releaseLineInfo(static_cast<cc_lineinfo_ref_t>(ref)); }));
  for (cc_lineinfo_ref_t ref : {static_cast<cc_lineinfo_ref_t>(nullptr), stale}) {
    EXPECT_EQ(CCAPI_lineInfo_getID(ref), 0);
    EXPECT_EQ(CCAPI_lineInfo_getButton(ref), 0);
    EXPECT_EQ(CCAPI_lineInfo_getLineType(ref), 0);
    EXPECT_EQ(CCAPI_lineInfo_getName(ref), nullptr);
    EXPECT_EQ(CCAPI_lineInfo_getNumber(ref), nullptr);
    EXPECT_EQ(CCAPI_lineInfo_getLabel(ref), nullptr);
    EXPECT_FALSE(CCAPI_lineInfo_getRegState(ref));
    EXPECT_FALSE(CCAPI_lineInfo_isCFWDActive(ref));
    EXPECT_EQ(CCAPI_lineInfo_getCFWDName(ref), nullptr);
    EXPECT_EQ(CCAPI_lineInfo_getMWINewMsgCount(ref), 0);
    EXPECT_EQ(CCAPI_lineInfo_getVoiceMailNumber(ref), nullptr);
    EXPECT_FALSE(CCAPI_LineInfo_hasCapability(ref, CCAPI_CALL_CAP_NEWCALL));
    int capabilities[CCAPI_CALL_CAP_MAX] = {7};
    EXPECT_EQ(CCAPI_LineInfo_getCapabilitySet(ref, capabilities), -1);
    EXPECT_EQ(capabilities[0], 7);
  }
  // An unknown line gives no snapshot at all, where an event for an unknown call carries a blank
  // one. Callers have to check the result for null.
  EXPECT_EQ(CCAPI_Line_getLineInfo(40), nullptr) << "no button 40";
}

TEST_F(Snapshots, ALineSnapshotKeepsItsVoicemailNumberAcrossATableRebuild) {
  // The number has to be set before the phone goes in service, since the table takes it from the
  // configuration at that point.
  config_set_string(prot_cfg_block, CFGID_LINE_messagesNumber, "8000");
  bring_in_service();
  cc_lineinfo_ref_t ref = CCAPI_Line_getLineInfo(1);
  ASSERT_NE(ref, nullptr);
  config_set_string(prot_cfg_block, CFGID_LINE_messagesNumber, "8111");
  // This repeated in-service command rebuilds the table with 8111. Without it the check below
  // would pass even if the snapshot shared its text with the table entry.
  post(CCAPP_SERVICE_CMD, ccapp_service_cmd_msg_t{1, CMD_INSERVICE, 0, 0});
  EXPECT_STREQ(CCAPI_lineInfo_getVoiceMailNumber(ref), "8000");
  CCAPI_Line_releaseLineInfo(ref);
}

// Every list call here uses its count both ways: on entry it is the room in the array, on return
// the number of entries written. It has to be set again before each call.
TEST_F(Snapshots, ListsWriteNoMoreThanTheirRoom) {
  configure_line(2, 2, "speed");  // button 2 becomes a speed dial
  configure_line(3, 9, "1003");
  bring_in_service();
  cc_lineid_t lines[4] = {};
  uint16_t count = 2;
  CCAPI_DeviceInfo_getLines(nullptr, lines, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(lines[0], 1);
  EXPECT_EQ(lines[1], 3);
  // Three calls on two lines: 3 and 5 are connected, 4 is on hold. The filters below should thus
  // find two connected calls and one held call.
  post_state(1, 3, CONNECTED);
  post_state(1, 4, HOLD);
  post_state(3, 5, CONNECTED);
  cc_call_handle_t handles[8];
  count = 8;
  CCAPI_DeviceInfo_getCallsByState(nullptr, CONNECTED, handles, &count);
  EXPECT_EQ(count, 2);
  // Three calls exist but there is room for one, so the result is 1. The count says how many were
  // written, not how many there are.
  count = 1;
  CCAPI_DeviceInfo_getCalls(nullptr, handles, &count);
  EXPECT_EQ(count, 1);
  // The line functions take their count as an int, the device functions as a uint16_t, hence a
  // second variable.
  int line_count = 8;
  CCAPI_LineInfo_getCallsByState(1, HOLD, handles, &line_count);
  ASSERT_EQ(line_count, 1);
  EXPECT_EQ(handles[0], (1u << 16) | 4u);
  line_count = 8;
  CCAPI_LineInfo_getCalls(3, handles, &line_count);
  EXPECT_EQ(line_count, 1);
  cc_featureinfo_ref_t features[36];
  count = 36;
  CCAPI_DeviceInfo_getFeatures(nullptr, features, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(CCAPI_featureInfo_getButton(features[0]), 2);
  EXPECT_EQ(CCAPI_featureInfo_getFeatureID(features[0]), CC_LINE_FEATURE_SPEEDDIAL);
}

TEST_F(Snapshots, AnIdleLineOnTheBranchServerCanStillPlaceACall) {
  bring_in_service();
  cc_lineinfo_ref_t ref = CCAPI_Line_getLineInfo(1);
  int capabilities[CCAPI_CALL_CAP_MAX];
  ASSERT_EQ(CCAPI_LineInfo_getCapabilitySet(ref, capabilities), 0);
  EXPECT_EQ(capabilities[CCAPI_CALL_CAP_NEWCALL], 1);
  EXPECT_EQ(capabilities[CCAPI_CALL_CAP_CALLFWD], 0);
  // The mode changes while the same reference is held, and the next read gives another set. The
  // capabilities of a line thus depend on the mode at the time of the read, not only on the
  // snapshot.
  gCCApp.mode = CC_MODE_BOCQ;
  ASSERT_EQ(CCAPI_LineInfo_getCapabilitySet(ref, capabilities), 0);
  // Every capability is checked, not just the three expected ones, so an extra one that gets
  // switched on fails as well.
  for (int cap = 0; cap < CCAPI_CALL_CAP_MAX; ++cap) {
    bool expected = cap == CCAPI_CALL_CAP_NEWCALL || cap == CCAPI_CALL_CAP_CALLFWD || cap == CCAPI_CALL_CAP_REDIAL;
    EXPECT_EQ(capabilities[cap], expected ? 1 : 0) << ccapi_call_capability_conversion(cap);
  }
  EXPECT_TRUE(CCAPI_LineInfo_hasCapability(ref, CCAPI_CALL_CAP_NEWCALL));
  // 28 is the first value past the valid range of 0 to 27 and must read as not available.
  EXPECT_FALSE(CCAPI_LineInfo_hasCapability(ref, 28));
  // gCCApp is global, so the mode is put back before the test ends and other code sees it again.
  gCCApp.mode = CC_MODE_BRIXA;
  CCAPI_Line_releaseLineInfo(ref);
}

TEST_F(Snapshots, FeatureEventsGoToTheConfiguredButtonOnly) {
  configure_line(4, CC_LINE_FEATURE_DND, "");
  configure_line(5, CC_LINE_FEATURE_CALLPARK, "");
  configure_line(6, CC_LINE_FEATURE_SPEEDDIALBLF, "2006");
  bring_in_service();
  ccsnap_gen_featureEvent(CCAPI_DEVICE_EV_PRIVACY);  // no privacy button
  EXPECT_TRUE(host().events(HostEvent::kFeature).empty());
  ccsnap_gen_featureEvent(CCAPI_DEVICE_EV_DND);
  auto features = host().events(HostEvent::kFeature);
  ASSERT_EQ(features.size(), 1u);
  // A feature event names its target by button number in the handle and by feature id in the
  // value.
  EXPECT_EQ(features[0].handle, 4u);
  EXPECT_EQ(features[0].value, CC_LINE_FEATURE_DND);
  // Recorded events are cleared so that the next check for an empty list sees only what follows.
  host().reset();
  gCCApp.mode = CC_MODE_BOCQ;
  ccsnap_gen_blfFeatureEvent(CC_SIP_BLF_INUSE, 5);  // a park button is not shown there
  EXPECT_TRUE(host().events(HostEvent::kFeature).empty());
  // Same mode and same lamp state as the call before, but for the speed dial on button 6. That
  // this one gets through shows that the kind of button held the other back.
  ccsnap_gen_blfFeatureEvent(CC_SIP_BLF_INUSE, 6);
  features = host().events(HostEvent::kFeature);
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].event, CCAPI_DEVICE_EV_BLF);
  EXPECT_EQ(features[0].state, CC_SIP_BLF_INUSE);
  gCCApp.mode = CC_MODE_BRIXA;
}

TEST_F(Snapshots, AFeatureReferenceOutlivesATableRebuild) {
  configure_line(6, CC_LINE_FEATURE_SPEEDDIAL, "Speed");
  // The speed dial keys follow one another from button 1, so button 6 is at offset 6 - 1 = 5.
  config_set_string(prot_cfg_block, CFGID_LINE_speedDialNumber + 5, "2006");
  bring_in_service();
  cc_featureinfo_ref_t features[4];
  uint16_t count = 4;
  CCAPI_DeviceInfo_getFeatures(nullptr, features, &count);
  ASSERT_EQ(count, 1);
  config_set_string(prot_cfg_block, CFGID_LINE_speedDialNumber + 5, "2999");
  post(CCAPP_SERVICE_CMD, ccapp_service_cmd_msg_t{1, CMD_INSERVICE, 0, 0});
  // The reference was taken from the list without a retain, and still it has to stay readable with
  // its old number after the rebuild. Freeing the old entries during a rebuild would break a host
  // that keeps such references.
  EXPECT_STREQ(CCAPI_featureInfo_getSpeedDialNumber(features[0]), "2006") << "the old entry is kept";
  cc_callserver_ref_t servers[5];
  // The room of 5 must be overwritten with 0; a count left as it was would make the host read five
  // unset entries.
  count = 5;
  CCAPI_DeviceInfo_getCallServers(nullptr, servers, &count);
  EXPECT_EQ(count, 0) << "no call server configured";
}

TEST_F(Snapshots, TheConferenceTestLooksAtTheRosterThenTheConferencePhrase) {
  const char conference[] = {'\x80', '\x34', '\0'};
  // The party strings are in the order calling name, calling number, called name, called number.
  // The last member is the expected answer.
  struct Case {
    const char* name;
    conf_party_t party;
    // When false, a null party is passed instead of the empty one, so the function must cope with
    // having no party at all.
    bool has_party;
    int attribute;
    uint32_t count;
    bool expected;
  } cases[] = {
      {"roster participants", {"x", "1", "y", "2"}, true, 0, 3, true},
      {"no party", {}, false, 0, 0, false},
      {"called conference without number", {"", "", conference, ""}, true, 0, 0, true},
      {"called conference with number", {"", "", conference, "3000"}, true, 0, 0, false},
      {"called conference meet-me", {"", "", conference, "3000"}, true, CC_ATTR_MEETME_CONF, 0, true},
      {"calling conference without number", {conference, "", "", ""}, true, 0, 0, true},
      {"plain call", {"Carl", "2002", "Anna", "1001"}, true, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a roster count of 3 the names do not matter. With a count of 0 the conference phrase
    // decides, but as a called name it counts only if the number is empty or the meet-me attribute
    // is set: with "3000" and attribute 0 the answer is false.
    EXPECT_EQ(is_call_in_conference(c.has_party ? &c.party : nullptr, c.attribute, c.count) != 0, c.expected);
  }
}

TEST_F(Snapshots, TheNamesOfTheEventSetsAreThoseOfTheLog) {
  EXPECT_STREQ(ccapi_call_event_conversion(CCAPI_CALL_EV_FAC_CMC_REQ), "FAC_CMC_REQ");
  // Values outside a set must still give a printable string, and each set has its own: UNKNOWN for
  // events, an empty string for call states, and the INVALID names for causes and modes.
  EXPECT_STREQ(ccapi_call_event_conversion(27), "UNKNOWN");
  EXPECT_STREQ(ccapi_device_event_conversion(CCAPI_DEVICE_EV_IDLE_SET), "IDEL_SET");
  EXPECT_STREQ(ccapi_line_event_conversion(CCAPI_LINE_EV_MWI), "MWI");
  EXPECT_STREQ(ccapi_call_capability_conversion(CCAPI_CALL_CAP_MAX), "CAP_MAX");
  EXPECT_STREQ(cc_call_state_conversion(20), "");
  EXPECT_STREQ(cc_call_state_conversion(REMCONNECTED), "REMCONNECTED");
  EXPECT_STREQ(service_cause_to_str(14), "CC_CAUSE_INVALID");
  EXPECT_STREQ(orvex_mode_to_str(-1), "CC_MODE_INVALID");
  EXPECT_STREQ(service_state_to_str(CC_STATE_PRO_BASE), "CC_STATE_PRO_BASE");
}

}  // namespace
}  // namespace ccapptest
