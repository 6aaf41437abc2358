// Transfers: consultation and blind transfers made here, transfers the far end asks for by
// REFER (blind and attended), a call replaced by an INVITE with Replaces, transfer on hook, and
// failed or abandoned transfers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

uint16_t consultation_of(uint16_t call_id) {
  const fsmxfr_xcb_t* xcb = fsmxfr_get_xcb_by_call_id(call_id);
  return xcb ? xcb->cns_call_id : 0;
}

cc_feature_data_t refer(const char* target, const char* referred_by = "") {
  cc_feature_data_t data{};
  data.xfer.cause = CC_CAUSE_XFER_REMOTE;
  data.xfer.method = FSMXFR_METHOD_REFER;
  sstrncpy(data.xfer.dialstring, target, sizeof(data.xfer.dialstring));
  sstrncpy(data.xfer.referred_by, referred_by, sizeof(data.xfer.referred_by));
  return data;
}

cc_feature_data_t xfer_notify(uint32_t code, bool failed) {
  cc_feature_data_t data{};
  data.notify.subscription = CC_SUBSCRIPTIONS_XFER;
  data.notify.method = FSMXFR_METHOD_REFER;
  data.notify.response_code = code;
  data.notify.failed = failed ? 1 : 0;
  return data;
}

const SipOut* find(const std::vector<SipOut>& out, const std::string& name) {
  for (const auto& item : out) {
    if (item.name() == name) return &item;
  }
  return nullptr;
}

// A consultation transfer up to the consultation call being answered: transferor held,
// consultation call placed and connected.
struct Consultation {
  uint16_t transferor = 0;
  uint16_t consultation = 0;
};

Consultation consult(GsmHarness& h) {
  Consultation c;
  c.transferor = h.outgoing_connected();
  h.ui_feature(c.transferor, CC_FEATURE_XFER);
  c.consultation = consultation_of(c.transferor);
  h.sip_feature_ack(c.transferor, CC_FEATURE_HOLD);
  h.ui_dial(c.consultation, "6006");
  h.sip_alerting(c.consultation);
  h.sip_connected(c.consultation);
  h.forget();
  return c;
}

TEST(FsmxfrLocal, ConsultationTransferHoldsBothAndRefersTheFirstCallToTheSecond) {
  GsmHarness h;
  uint16_t transferor = h.outgoing_connected();
  h.ui_feature(transferor, CC_FEATURE_XFER);
  auto out = h.sip();
  ASSERT_NE(find(out, "FEATURE HOLD"), nullptr);
  EXPECT_EQ(find(out, "FEATURE HOLD")->msg.feature.data.hold.call_info.flags, static_cast<uint32_t>(CC_HOLD_REASON_XFER));
  const uint16_t consultation = consultation_of(transferor);
  ASSERT_NE(consultation, 0);
  EXPECT_EQ(h.state(transferor), FSMDEF_S_HOLDING);
  EXPECT_EQ(h.state(consultation), FSMDEF_S_COLLECT_INFO);
  EXPECT_EQ(h.state_of(transferor, FSM_TYPE_XFR), FSMXFR_S_ACTIVE);
  EXPECT_EQ(h.state_of(consultation, FSM_TYPE_XFR), FSMXFR_S_ACTIVE);
  h.sip_feature_ack(transferor, CC_FEATURE_HOLD);
  h.ui_dial(consultation, "6006");
  h.sip_alerting(consultation);
  h.sip_connected(consultation);
  h.forget();

  // Completing it holds the consultation call, then refers the transferor's far end to it.
  h.ui_feature(consultation, CC_FEATURE_XFER);
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE HOLD"}));
  h.sip_feature_ack(consultation, CC_FEATURE_HOLD);
  out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE XFER");
  EXPECT_EQ(out[0].call_id(), transferor);
  const cc_feature_data_xfer_t& xfer = out[0].msg.feature.data.xfer;
  EXPECT_EQ(xfer.cause, static_cast<uint32_t>(CC_CAUSE_XFER_LOCAL));
  EXPECT_EQ(xfer.method, static_cast<uint32_t>(FSMXFR_METHOD_REFER));
  EXPECT_EQ(xfer.target_call_id, consultation);  // the SIP side puts its dialog in Replaces
  EXPECT_STREQ(xfer.dialstring, "6006");

  // The far end reports the new call answered: the transferor's call ends.
  h.sip_feature_ack(transferor, CC_FEATURE_XFER);
  cc_feature_data_t notify = xfer_notify(200, false);
  h.sip_feature(transferor, CC_FEATURE_NOTIFY, &notify);
  auto names = h.sip_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "RELEASE(0)");
  EXPECT_EQ(h.state(transferor), FSMDEF_S_RELEASING);
  EXPECT_EQ(h.state_of(transferor, FSM_TYPE_XFR), FSMXFR_S_IDLE);
  EXPECT_EQ(consultation_of(consultation), 0);
  // The consultation call stays held until its far end, now talking to the other, hangs up.
  EXPECT_EQ(h.state(consultation), FSMDEF_S_HOLDING);
  h.sip_release(consultation);
  EXPECT_EQ(h.state(consultation), -1);
}

TEST(FsmxfrLocal, FailedTransferLeavesBothCalls) {
  GsmHarness h;
  Consultation c = consult(h);
  h.ui_feature(c.consultation, CC_FEATURE_XFER);
  h.sip_feature_ack(c.consultation, CC_FEATURE_HOLD);
  h.forget();
  cc_feature_data_t notify = xfer_notify(503, true);
  h.sip_feature(c.transferor, CC_FEATURE_NOTIFY, &notify);
  EXPECT_NE(h.state(c.transferor), -1);
  EXPECT_NE(h.state(c.consultation), -1);
  EXPECT_EQ(consultation_of(c.transferor), 0);  // the transfer is over, the calls stay
  for (const auto& name : h.sip_names()) EXPECT_NE(name, "RELEASE(0)");
}

TEST(FsmxfrLocal, TransferRefusedBySipCancelsIt) {
  GsmHarness h;
  Consultation c = consult(h);
  h.ui_feature(c.consultation, CC_FEATURE_XFER);
  h.sip_feature_ack(c.consultation, CC_FEATURE_HOLD);
  h.forget();
  h.sip_feature_ack(c.transferor, CC_FEATURE_XFER, CC_CAUSE_ERROR);
  EXPECT_EQ(consultation_of(c.transferor), 0);
  auto out = h.sip();
  EXPECT_NE(find(out, "FEATURE CANCEL"), nullptr);
  EXPECT_EQ(h.state(c.transferor), FSMDEF_S_HOLDING);
}

TEST(FsmxfrLocal, HangingUpCompletesTheTransferWhenSoConfigured) {
  for (int enable : {0, 1}) {
    SCOPED_TRACE(enable);
    GsmHarness h;
    set_int(CFGID_transferOnhookEnable, enable);
    Consultation c = consult(h);
    h.ui_onhook(c.consultation);
    auto names = h.sip_names();
    if (enable) {
      EXPECT_EQ(names, (Names{"FEATURE HOLD"}));  // the consultation call is held, then referred
      h.sip_feature_ack(c.consultation, CC_FEATURE_HOLD);
      EXPECT_EQ(h.sip_names(), (Names{"FEATURE XFER"}));
    } else {
      EXPECT_EQ(consultation_of(c.transferor), 0);
      EXPECT_EQ(h.state(c.consultation), FSMDEF_S_RELEASING);
    }
  }
}

TEST(FsmxfrLocal, EndingTheConsultationCallAbandonsTheTransfer) {
  GsmHarness h;
  Consultation c = consult(h);
  h.sip_release(c.consultation);
  EXPECT_EQ(h.state(c.consultation), -1);
  EXPECT_EQ(consultation_of(c.transferor), 0);
  EXPECT_EQ(h.state_of(c.transferor, FSM_TYPE_XFR), FSMXFR_S_IDLE);
  EXPECT_EQ(h.state(c.transferor), FSMDEF_S_HOLDING);
}

TEST(FsmxfrLocal, BlindTransferSendsTheDialledDigitsToTheFarEnd) {
  GsmHarness h;
  uint16_t transferor = h.outgoing_connected();
  h.ui_feature(transferor, CC_FEATURE_BLIND_XFER);
  const uint16_t consultation = consultation_of(transferor);
  ASSERT_NE(consultation, 0);
  h.sip_feature_ack(transferor, CC_FEATURE_HOLD);
  h.forget();
  h.ui_dial(consultation, "6006");
  auto out = h.sip();
  const SipOut* blind = find(out, "FEATURE BLIND_XFER");
  ASSERT_NE(blind, nullptr);
  EXPECT_EQ(blind->call_id(), transferor);
  EXPECT_STREQ(blind->msg.feature.data.xfer.dialstring, "6006");
  EXPECT_EQ(find(out, "SETUP"), nullptr);  // nothing is dialled from here
  EXPECT_EQ(h.state(consultation), -1);
  // Accepted: the transferor's call ends once the far end reports the new call.
  h.sip_feature_ack(transferor, CC_FEATURE_BLIND_XFER, CC_CAUSE_OK);
  cc_feature_data_t notify = xfer_notify(200, false);
  h.sip_feature(transferor, CC_FEATURE_NOTIFY, &notify);
  auto names = h.sip_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "RELEASE(0)");
}

TEST(FsmxfrLocal, DigitsDialledBeforeTheHoldIsConfirmedAreKept) {
  GsmHarness h;
  uint16_t transferor = h.outgoing_connected();
  h.ui_feature(transferor, CC_FEATURE_BLIND_XFER);
  const uint16_t consultation = consultation_of(transferor);
  h.ui_dial(consultation, "6006");
  h.forget();
  h.sip_feature_ack(transferor, CC_FEATURE_HOLD);
  const SipOut* blind = nullptr;
  auto out = h.sip();
  blind = find(out, "FEATURE BLIND_XFER");
  ASSERT_NE(blind, nullptr);
  EXPECT_STREQ(blind->msg.feature.data.xfer.dialstring, "6006");
}

TEST(FsmxfrLocal, TransferOfACallThatIsNotConnectedIsIgnored) {
  GsmHarness h;
  uint16_t call = h.sip_setup();
  h.forget();
  h.ui_feature(call, CC_FEATURE_XFER);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(consultation_of(call), 0);
}

// Two calls that are in no transfer, transferred into each other: the REFER goes on the held
// call and names the other call's far party (the dialled number of a call placed here, the
// caller of a call received), whatever was dialled last.
TEST(FsmxfrLocal, DirectTransferRefersTheHeldCallToTheOtherCallsFarParty) {
  struct Case {
    bool other_incoming;
    const char* party;
  };
  for (const Case& c : {Case{false, "3003"}, Case{true, "2002"}}) {
    SCOPED_TRACE(c.party);
    GsmHarness h;
    const uint16_t held = h.outgoing_connected("6006");
    h.hold(held);
    const uint16_t other = c.other_incoming ? h.incoming_connected(c.party) : h.outgoing_connected(c.party);
    h.forget();
    cc_feature_data_t data{};
    data.xfer.target_call_id = other;
    h.ui_feature(held, CC_FEATURE_XFER, &data);
    const auto out = h.sip();
    const SipOut* xfer = find(out, "FEATURE XFER");
    ASSERT_NE(xfer, nullptr);
    EXPECT_EQ(xfer->call_id(), held);
    EXPECT_EQ(xfer->msg.feature.data.xfer.method, static_cast<uint32_t>(FSMXFR_METHOD_DIR_XFER));
    EXPECT_EQ(xfer->msg.feature.data.xfer.target_call_id, other);  // its dialog goes in Replaces
    EXPECT_STREQ(xfer->msg.feature.data.xfer.dialstring, c.party);
  }
}

// The far end reports the directly transferred call answered: the held call ends, and the
// transfer, complete, is neither reported as cancelled nor cancelled at the server.
TEST(FsmxfrLocal, CompletedDirectTransferEndsTheHeldCallWithoutCancellingIt) {
  GsmHarness h;
  const uint16_t held = h.outgoing_connected("6006");
  h.hold(held);
  const uint16_t other = h.outgoing_connected("3003");
  cc_feature_data_t data{};
  data.xfer.target_call_id = other;
  h.ui_feature(held, CC_FEATURE_XFER, &data);
  h.sip_feature_ack(held, CC_FEATURE_XFER);
  h.forget();
  cc_feature_data_t notify = xfer_notify(200, false);
  h.sip_feature(held, CC_FEATURE_NOTIFY, &notify);
  const Names names = h.sip_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "RELEASE(0)") << ::testing::PrintToString(names);
  EXPECT_EQ(std::count(names.begin(), names.end(), "FEATURE CANCEL"), 0) << ::testing::PrintToString(names);
  EXPECT_EQ(h.state(held), FSMDEF_S_RELEASING);
  EXPECT_EQ(h.state_of(held, FSM_TYPE_XFR), FSMXFR_S_IDLE);
  EXPECT_EQ(h.state(other), FSMDEF_S_CONNECTED) << "the other call is its far end's to end";
}

TEST(FsmxfrRemote, BlindReferIsAcceptedAndTheTargetCalledOnceTheOldCallEnds) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  cc_feature_data_t data = refer("5005", "sip:2002@far.example");
  h.sip_feature(call, CC_FEATURE_BLIND_XFER, &data);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE_ACK BLIND_XFER");
  const cc_feature_data_xfer_t& ack = out[0].msg.feature_ack.data.xfer;
  EXPECT_EQ(ack.cause, static_cast<uint32_t>(CC_CAUSE_OK));
  EXPECT_EQ(ack.method, static_cast<uint32_t>(FSMXFR_METHOD_REFER));
  const uint16_t target_call = ack.target_call_id;
  ASSERT_NE(target_call, 0);
  // The SIP side answers 202, reports and releases the old call: then the target is called.
  h.sip_release(call);
  out = h.sip();
  const SipOut* setup = find(out, "SETUP");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->call_id(), target_call);
  EXPECT_EQ(setup->called_number, "5005");
  EXPECT_EQ(h.state(call), -1);
  EXPECT_EQ(h.state(target_call), FSMDEF_S_CALL_SENT);
}

TEST(FsmxfrRemote, AttendedReferHoldsLocallyAndCallsTheTargetWithReplaces) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  cc_feature_data_t data = refer("5005");
  h.sip_feature(call, CC_FEATURE_XFER, &data);
  auto out = h.sip();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].name(), "FEATURE_ACK XFER");
  const uint16_t target_call = out[0].msg.feature_ack.data.xfer.target_call_id;
  EXPECT_EQ(find(out, "FEATURE HOLD"), nullptr);  // the far end asked for it: held here only
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);
  const SipOut* setup = find(out, "SETUP");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->call_id(), target_call);
  EXPECT_EQ(setup->called_number, "5005");
  EXPECT_EQ(setup->msg.setup.redirect[3], 4u);  // the SIP side sends it with Replaces
}

TEST(FsmxfrRemote, ReferOfARingingCallIsRefused) {
  GsmHarness h;
  uint16_t call = h.sip_setup();
  h.forget();
  cc_feature_data_t data = refer("5005", "sip:2002@far.example");
  h.sip_feature(call, CC_FEATURE_BLIND_XFER, &data);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE_ACK BLIND_XFER");
  EXPECT_EQ(out[0].msg.feature_ack.cause, static_cast<uint32_t>(CC_CAUSE_ERROR));
}

TEST(FsmxfrRemote, ReferWithoutATargetIsAcceptedButCallsNobody) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  cc_feature_data_t data = refer("");
  h.sip_feature(call, CC_FEATURE_BLIND_XFER, &data);
  h.sip_release(call);
  EXPECT_EQ(find(h.sip(), "SETUP"), nullptr);
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmxfrRemote, InviteWithReplacesEndsTheConnectedCallAndIsAnsweredAtOnce) {
  GsmHarness h;
  uint16_t old_call = h.incoming_connected();
  const uint16_t new_call = cc_get_new_call_id();
  cc_feature_data_t data{};
  data.xfer.cause = CC_CAUSE_XFER_REMOTE;
  data.xfer.method = FSMXFR_METHOD_REFER;
  data.xfer.target_call_id = new_call;
  h.sip_feature(old_call, CC_FEATURE_XFER, &data);
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE_ACK XFER"}));
  h.sip_setup("3003", true, 1, nullptr, TRUE, new_call);
  // Answered without ringing.
  EXPECT_EQ(h.sip_names(), (Names{"SETUP_ACK", "PROCEEDING", "CONNECTED"}));
  EXPECT_FALSE(lm().saw_state(new_call, CC_STATE_ALERTING));
  EXPECT_TRUE(lm().saw_state(old_call, CC_STATE_ONHOOK));
  h.sip_connected_ack(new_call);
  EXPECT_EQ(h.state(new_call), FSMDEF_S_CONNECTED);
  // The replaced call waits for its far end to go (the SIP side ends its dialog).
  h.sip_release(old_call);
  EXPECT_EQ(h.state(old_call), -1);
  EXPECT_EQ(h.state(new_call), FSMDEF_S_CONNECTED);
}

}  // namespace
}  // namespace gsmtest
