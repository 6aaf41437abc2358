// Call admission control on a wireless network: a new call waits for its bandwidth, goes on
// when it is granted, and is refused when it is not (at once, by answer or after 5 s).

#include <gtest/gtest.h>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/tests/gsm_harness.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

class FsmCac : public ::testing::Test {
 protected:
  void SetUp() override { apps().wlan_active = true; }
  void answer(uint32_t feature) {
    // The media layer's answer arrives as a feature without a call.
    h.ui_feature(0, feature);
  }
  GsmHarness h;
};

TEST_F(FsmCac, IncomingCallWaitsForItsBandwidth) {
  uint16_t call = h.sip_setup();
  EXPECT_EQ(h.state(call), -1);
  EXPECT_TRUE(h.sip_names().empty());
  answer(CC_FEATURE_CAC_PASSED);
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
  EXPECT_EQ(h.sip_names(), (Names{"SETUP_ACK", "PROCEEDING", "ALERTING"}));
}

TEST_F(FsmCac, RefusedBandwidthRefusesTheIncomingCall) {
  uint16_t call = h.sip_setup();
  answer(CC_FEATURE_CAC_FAILED);
  EXPECT_EQ(h.sip_names(), (Names{"RELEASE(17)"}));  // CONGESTION
  EXPECT_EQ(h.state(call), -1);
  EXPECT_FALSE(lm().notifications.empty());
}

TEST_F(FsmCac, BandwidthRefusedAtOnceRefusesTheCallAtOnce) {
  lm().bandwidth_cause = CC_CAUSE_CONGESTION;
  uint16_t call = h.sip_setup();
  EXPECT_EQ(h.sip_names(), (Names{"RELEASE(17)"}));
  EXPECT_EQ(h.state(call), -1);
}

TEST_F(FsmCac, NoAnswerWithinFiveSecondsRefusesTheCall) {
  h.sip_setup();
  h.advance_ms(4990);
  EXPECT_TRUE(h.sip_names().empty());
  h.advance_ms(10);
  EXPECT_EQ(h.sip_names(), (Names{"RELEASE(17)"}));
}

TEST_F(FsmCac, OutgoingCallRefusedIsShownAsFailed) {
  uint16_t call = h.ui_offhook();
  answer(CC_FEATURE_CAC_FAILED);
  EXPECT_EQ(h.state(call), -1);
  EXPECT_TRUE(ui_saw(call, CALL_STATE));
}

TEST_F(FsmCac, RequestsAreAnsweredInTurn) {
  uint16_t first = h.sip_setup();
  uint16_t second = h.sip_setup();
  answer(CC_FEATURE_CAC_PASSED);
  EXPECT_EQ(h.state(first), FSMDEF_S_INCOMING_ALERTING);
  EXPECT_EQ(h.state(second), -1);
  answer(CC_FEATURE_CAC_PASSED);
  EXPECT_EQ(h.state(second), FSMDEF_S_INCOMING_ALERTING);
}

TEST_F(FsmCac, MessagesOfTheMachinesThemselvesNeedNoAdmission) {
  apps().wlan_active = false;
  uint16_t call = h.incoming_connected();
  apps().wlan_active = true;
  h.ui_feature(call, CC_FEATURE_HOLD);
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE HOLD"}));
}

}  // namespace
}  // namespace gsmtest
