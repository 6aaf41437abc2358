// Conferences: the local (bridged) conference, the host leaving with the two far parties
// joined to each other, and the back-to-back conference made by the server through a
// remote-call-control subscription whose answers come as commands 164-166.

#include <gtest/gtest.h>

#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

// Returns the first message with that name, or nullptr. The pointer leads into the caller's
// vector, so keep h.sip() in a local before reading through it; a temporary will do only for a
// comparison with nullptr.
const SipOut* find(const std::vector<SipOut>& out, const std::string& name) {
  for (const auto& item : out) {
    if (item.name() == name) return &item;
  }
  return nullptr;
}

// The SDP travels in the resume member because every use in these conference tests acknowledges a
// RESUME.
cc_feature_data_t answer() {
  cc_feature_data_t data{};
  data.resume.msg_body = sdp_body("v=0 answer");
  return data;
}

// A conference started on a connected call and its consultation call answered.
struct Conference {
  uint16_t host = 0;          // the first call (the conference's own call)
  uint16_t consultation = 0;  // the second call
};

// Brings either kind of conference to the point where both calls are answered but not yet joined.
// The lookup function is a template argument, so the same steps serve both control block types.
// The feature must come before the lookup, since the control block it creates holds the id of the
// consultation call.
template <typename Ccb, Ccb* (*lookup)(uint16_t)>
Conference start(GsmHarness& h, uint32_t feature) {
  Conference c;
  c.host = h.outgoing_connected();
  cc_feature_data_t none{};
  h.ui_feature(c.host, feature, &none);
  const Ccb* ccb = lookup(c.host);
  // Without a control block the id stays 0, which a test can check before it goes on.
  c.consultation = ccb ? ccb->cns_call_id : 0;
  h.sip_feature_ack(c.host, CC_FEATURE_HOLD);
  h.ui_dial(c.consultation, "6006");
  h.sip_alerting(c.consultation);
  h.sip_connected(c.consultation);
  // Drops the set-up traffic, so that a test sees only what its own steps send.
  h.forget();
  return c;
}

// Feature and lookup must belong to the same machine: a CONF looked up among the back-to-back
// control blocks would find none and leave the consultation id at 0.
Conference start_local(GsmHarness& h) { return start<fsmcnf_ccb_t, fsmcnf_get_ccb_by_call_id>(h, CC_FEATURE_CONF); }
Conference start_b2b(GsmHarness& h) { return start<fsmb2bcnf_ccb_t, fsmb2bcnf_get_ccb_by_call_id>(h, CC_FEATURE_B2BCONF); }

// Walks through the steps of start() by hand, to check the states in between: the first CONF holds
// the host call and opens a consultation call, the second CONF joins them.
TEST(FsmcnfLocal, SecondConfBridgesBothCallsHere) {
  GsmHarness h;
  uint16_t host = h.outgoing_connected();
  h.ui_feature(host, CC_FEATURE_CONF);
  auto out = h.sip();
  ASSERT_NE(find(out, "FEATURE HOLD"), nullptr);
  // The hold carries the conference as its reason, which sets it apart from a hold the user asked
  // for.
  EXPECT_EQ(find(out, "FEATURE HOLD")->msg.feature.data.hold.call_info.flags, static_cast<uint32_t>(CC_HOLD_REASON_CONF));
  const fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(host);
  ASSERT_NE(ccb, nullptr);
  const uint16_t consultation = ccb->cns_call_id;
  EXPECT_EQ(h.state(consultation), FSMDEF_S_COLLECT_INFO);
  EXPECT_EQ(h.state_of(host, FSM_TYPE_CNF), FSMCNF_S_CNFING);
  h.sip_feature_ack(host, CC_FEATURE_HOLD);
  h.ui_dial(consultation, "6006");
  h.sip_alerting(consultation);
  h.sip_connected(consultation);
  h.forget();

  // The second CONF is pressed on the consultation call, yet the message it causes goes out on the
  // host call, the one that is held.
  h.ui_feature(consultation, CC_FEATURE_CONF);
  out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE RESUME");  // the held call comes back into the bridge
  EXPECT_EQ(out[0].call_id(), host);
  EXPECT_EQ(out[0].msg.feature.data.resume.cause, static_cast<uint32_t>(CC_CAUSE_CONF));
  // The screen is told of the conference before the far end has answered the RESUME; the machine's
  // own state is checked only after that answer.
  EXPECT_TRUE(lm().saw_action(consultation, CC_ACTION_UPDATE_UI, CC_UPDATE_CONF_ACTIVE));
  cc_feature_data_t data = answer();
  h.sip_feature_ack(host, CC_FEATURE_RESUME, CC_CAUSE_OK, &data);
  EXPECT_EQ(h.state(host), FSMDEF_S_CONNECTED);
  EXPECT_EQ(h.state(consultation), FSMDEF_S_CONNECTED);
  // Either call id must lead to the conference's state, as later events may arrive on either leg.
  EXPECT_EQ(h.state_of(host, FSM_TYPE_CNF), FSMCNF_S_CNFED);
  EXPECT_EQ(h.state_of(consultation, FSM_TYPE_CNF), FSMCNF_S_CNFED);
}

// With joining enabled, hanging up does not release the calls at once: a hold, then a transfer,
// then the far end's report have to follow in that order.
TEST(FsmcnfLocal, HostLeavingWithJoinEnabledRefersOneFarPartyToTheOther) {
  GsmHarness h;
  set_int(CFGID_cnfJoinEnable, 1);
  Conference c = start_local(h);
  h.ui_feature(c.consultation, CC_FEATURE_CONF);
  cc_feature_data_t data = answer();
  h.sip_feature_ack(c.host, CC_FEATURE_RESUME, CC_CAUSE_OK, &data);
  h.forget();

  h.ui_onhook(c.consultation);
  // The conference hands its two legs to the transfer machine, which holds one and refers
  // the other's far end to it.
  EXPECT_EQ(h.state_of(c.host, FSM_TYPE_CNF), FSMCNF_S_IDLE);
  // The transfer runs under the host call's id although the hang-up came on the consultation call.
  EXPECT_EQ(h.state_of(c.host, FSM_TYPE_XFR), FSMXFR_S_ACTIVE);
  // A single HOLD and no RELEASE: both legs must stay up until the far parties are joined.
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE HOLD"}));
  // The transfer request is sent only after this acknowledgement. It goes out on the host call and
  // names the consultation call as its target.
  h.sip_feature_ack(c.consultation, CC_FEATURE_HOLD);
  auto out = h.sip();
  const SipOut* xfer = find(out, "FEATURE XFER");
  ASSERT_NE(xfer, nullptr);
  EXPECT_EQ(xfer->call_id(), c.host);
  EXPECT_EQ(xfer->msg.feature.data.xfer.target_call_id, c.consultation);
  // The far end reports the join: the host's leg ends, the other waits for its far end.
  h.sip_feature_ack(c.host, CC_FEATURE_XFER);
  // Accepting the XFER is not the end of it. The outcome comes in a separate NOTIFY about the
  // REFER, and its 200 is what lets the host's leg be released.
  cc_feature_data_t notify{};
  notify.notify.subscription = CC_SUBSCRIPTIONS_XFER;
  notify.notify.method = FSMXFR_METHOD_REFER;
  notify.notify.response_code = 200;
  h.sip_feature(c.host, CC_FEATURE_NOTIFY, &notify);
  EXPECT_EQ(h.state(c.host), FSMDEF_S_RELEASING);
}

// The counterpart with joining disabled: the hang-up releases the consultation leg directly, and
// the transfer machine is never started.
TEST(FsmcnfLocal, HostLeavingWithoutJoinEndsBothCalls) {
  GsmHarness h;
  set_int(CFGID_cnfJoinEnable, 0);
  Conference c = start_local(h);
  h.ui_feature(c.consultation, CC_FEATURE_CONF);
  cc_feature_data_t data = answer();
  h.sip_feature_ack(c.host, CC_FEATURE_RESUME, CC_CAUSE_OK, &data);
  h.forget();
  h.ui_onhook(c.consultation);
  EXPECT_EQ(find(h.sip(), "FEATURE XFER"), nullptr);
  EXPECT_EQ(h.state(c.consultation), FSMDEF_S_RELEASING);
  EXPECT_EQ(h.state_of(c.host, FSM_TYPE_XFR), FSMXFR_S_IDLE);
}

// Here the far end releases a leg, so that call is gone at once (-1) instead of passing through
// RELEASING. The remaining call stays connected as an ordinary call, with no conference control
// block left.
TEST(FsmcnfLocal, OneLegLeavingTheBridgeEndsTheConference) {
  GsmHarness h;
  Conference c = start_local(h);
  h.ui_feature(c.consultation, CC_FEATURE_CONF);
  cc_feature_data_t data = answer();
  h.sip_feature_ack(c.host, CC_FEATURE_RESUME, CC_CAUSE_OK, &data);
  h.sip_release(c.consultation);
  EXPECT_EQ(h.state(c.consultation), -1);
  EXPECT_EQ(h.state(c.host), FSMDEF_S_CONNECTED);
  EXPECT_EQ(fsmcnf_get_ccb_by_call_id(c.host), nullptr);
  EXPECT_TRUE(lm().saw_action(c.host, CC_ACTION_UPDATE_UI, CC_UPDATE_CONF_RELEASE));
}

// A busy consultation takes the conference attempt with it but does not resume the first call,
// which stays on hold until the user acts.
TEST(FsmcnfLocal, ConsultationFailingLeavesTheHeldCall) {
  GsmHarness h;
  uint16_t host = h.outgoing_connected();
  h.ui_feature(host, CC_FEATURE_CONF);
  const uint16_t consultation = fsmcnf_get_ccb_by_call_id(host)->cns_call_id;
  h.sip_feature_ack(host, CC_FEATURE_HOLD);
  h.ui_dial(consultation, "6006");
  h.sip_release(consultation, CC_CAUSE_BUSY);
  h.ui_onhook(consultation);
  EXPECT_EQ(fsmcnf_get_ccb_by_call_id(host), nullptr);
  EXPECT_EQ(h.state(host), FSMDEF_S_HOLDING);
}

// ---- back-to-back conference ----

subs_app_msg_t* answer_record(uint16_t reference) {
  // Zeroed first, so that the members a test does not set, such as the subscription state, read as
  // 0. The request id is what ties the record to a conference; no test here checks the sub_id.
  auto* record = static_cast<subs_app_msg_t*>(gsm_get_buffer(sizeof(subs_app_msg_t)));
  memset(record, 0, sizeof(*record));
  record->sub_id = 41;
  record->line = 1;
  record->request_id = reference;
  return record;
}

// A NOTIFY of the conference's subscription (CSeq 9) with its body.
subs_app_msg_t* notify_record(uint16_t reference, sip_event_body_rec_t* body, bool terminated = false) {
  subs_app_msg_t* record = answer_record(reference);
  // The server test expects this number back in the acknowledgement, so change both together.
  record->u.notify_ind.cseq = 9;
  record->u.notify_ind.event_data = body;
  if (terminated) record->u.notify_ind.subscription_state = SUB_STATE_TERMINATED;
  return record;
}

// ASSERT_EQ needs a function returning void, and on failure it leaves only this helper, not the
// calling test. The task runs before post() returns, so the caller can check the result straight
// away.
void post(GsmHarness& h, uint32_t command, subs_app_msg_t* record) {
  ASSERT_EQ(gsm_send_msg(command, record, sizeof(subs_app_msg_t)), 0);
  h.run();
}

// The body comes from the XML allocator, not from gsm_get_buffer like the record around it. The
// type has to match the member of u that is filled in.
sip_event_body_rec_t* rcc_response(int16_t code) {
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_REMOTECC_RESPONSE;
  body->u.rcc_response.code = code;
  return body;
}

// Starts the server-side conference; returns the subscription's requester reference.
int32_t invoke_b2b(GsmHarness& h, const Conference& c) {
  // B2BCONF on the consultation call is the second press, the one that asks the server to join.
  // ADD_FAILURE stands in for ASSERT, which cannot be used in a function that returns a value; the
  // 0 returned then is no valid reference.
  cc_feature_data_t none{};
  h.ui_feature(c.consultation, CC_FEATURE_B2BCONF, &none);
  auto out = h.sip();
  if (out.size() != 1 || out[0].command != SUB_MSG_SUBSCRIBE) {
    ADD_FAILURE() << "no SUBSCRIBE";
    return 0;
  }
  const sub_subscribe_req_t& request = out[0].sub.subscribe;
  EXPECT_EQ(request.event_package, static_cast<uint32_t>(CC_SUBSCRIPTIONS_REMOTECC));
  // No subscription exists yet, so there is no id to give; until then the answers are matched by
  // request_id.
  EXPECT_EQ(request.sub_id, -1);
  EXPECT_EQ(request.duration, 60);
  EXPECT_EQ(request.callback_task, SUB_DEST_GSM);
  // These three commands are the ones the tests later post as the subscription manager's answers.
  EXPECT_EQ(request.subs_result_event, static_cast<uint32_t>(B2BCNF_SUB_RESPONSE));
  EXPECT_EQ(request.notify_event, static_cast<uint32_t>(B2BCNF_SUB_NOTIFY));
  EXPECT_EQ(request.term_event, static_cast<uint32_t>(B2BCNF_SUB_TERMINATE));
  return static_cast<int32_t>(request.request_id);
}

// The 202 only accepts the subscription and the conference goes on waiting; the outcome is the
// code in the NOTIFY body.
TEST(Fsmb2bcnf, ServerJoinsTheCallsOnItsNotify) {
  GsmHarness h;
  apps().sis_major = 5;
  Conference c = start_b2b(h);
  ASSERT_NE(c.consultation, 0);
  const int32_t reference = invoke_b2b(h, c);
  EXPECT_EQ(h.state_of(c.host, FSM_TYPE_B2BCNF), FSMB2BCNF_S_ACTIVE);

  subs_app_msg_t* response = answer_record(static_cast<uint16_t>(reference));
  response->u.subs_result.status = 202;
  post(h, B2BCNF_SUB_RESPONSE, response);
  EXPECT_NE(fsmb2bcnf_get_ccb_by_call_id(c.host), nullptr);  // accepted: waits for the outcome

  post(h, B2BCNF_SUB_NOTIFY, notify_record(static_cast<uint16_t>(reference), rcc_response(200), true));
  auto out = h.sip();
  ASSERT_GE(out.size(), 2u);
  // The order matters here: the NOTIFY is acknowledged first, with its own CSeq, and only then is
  // the subscription ended.
  EXPECT_EQ(out[0].command, static_cast<uint32_t>(SUB_MSG_NOTIFY_ACK));
  EXPECT_EQ(out[0].sub.notify_ack.response_code, 200);
  EXPECT_EQ(out[0].sub.notify_ack.cseq, 9u);
  EXPECT_EQ(out[1].command, static_cast<uint32_t>(SUB_MSG_SUBSCRIBE_TERM));
  EXPECT_EQ(fsmb2bcnf_get_ccb_by_call_id(c.host), nullptr);
  EXPECT_EQ(fsmb2bcnf_get_ccb_by_call_id(c.consultation), nullptr);
}

// A 403, unlike the 202 above, ends the attempt before any NOTIFY. Only the conference is
// cancelled; neither call is released.
TEST(Fsmb2bcnf, RefusedSubscriptionCancelsTheConference) {
  GsmHarness h;
  apps().sis_major = 5;
  Conference c = start_b2b(h);
  const int32_t reference = invoke_b2b(h, c);
  subs_app_msg_t* response = answer_record(static_cast<uint16_t>(reference));
  response->u.subs_result.status = 403;
  post(h, B2BCNF_SUB_RESPONSE, response);
  EXPECT_EQ(fsmb2bcnf_get_ccb_by_call_id(c.host), nullptr);
  EXPECT_NE(find(h.sip(), "FEATURE CANCEL"), nullptr);
  EXPECT_NE(h.state(c.host), -1);  // both calls stay
  EXPECT_NE(h.state(c.consultation), -1);
}

// The NOTIFY does not mark the subscription as terminated, so it is the 500 in the body alone that
// cancels the conference.
TEST(Fsmb2bcnf, NotifyWithAFailureCodeCancelsTheConference) {
  GsmHarness h;
  apps().sis_major = 5;
  Conference c = start_b2b(h);
  const int32_t reference = invoke_b2b(h, c);
  post(h, B2BCNF_SUB_NOTIFY, notify_record(static_cast<uint16_t>(reference), rcc_response(500)));
  EXPECT_EQ(fsmb2bcnf_get_ccb_by_call_id(c.host), nullptr);
}

// The subscription ends with no outcome reported, which must not leave the conference waiting for
// ever.
TEST(Fsmb2bcnf, TerminatedSubscriptionEndsTheConferenceAttempt) {
  GsmHarness h;
  apps().sis_major = 5;
  Conference c = start_b2b(h);
  const int32_t reference = invoke_b2b(h, c);
  post(h, B2BCNF_SUB_TERMINATE, answer_record(static_cast<uint16_t>(reference)));
  EXPECT_EQ(fsmb2bcnf_get_ccb_by_call_id(c.host), nullptr);
  EXPECT_NE(h.state(c.host), -1);
}

TEST(Fsmb2bcnf, AnswersForAStaleOrForeignReferenceAreIgnored) {
  GsmHarness h;
  apps().sis_major = 5;
  Conference c = start_b2b(h);
  const int32_t reference = invoke_b2b(h, c);
  // Same slot, other generation; an index out of range; zero.
  for (uint16_t stale : {static_cast<uint16_t>(reference + 16), static_cast<uint16_t>(0xFFFF), uint16_t{0}}) {
    // Adding 16 keeps the low four bits: 0x0011 becomes 0x0021, the same slot in a later
    // generation. The code is a failure, so a reference wrongly accepted would cancel the
    // conference and show in the check below.
    post(h, B2BCNF_SUB_NOTIFY, notify_record(stale, rcc_response(500)));
    post(h, B2BCNF_SUB_TERMINATE, answer_record(stale));
  }
  EXPECT_NE(fsmb2bcnf_get_ccb_by_call_id(c.host), nullptr);
  // The stray NOTIFYs were still acknowledged to the subscription manager.
  size_t acks = 0;
  for (const auto& item : h.sip()) acks += item.command == SUB_MSG_NOTIFY_ACK;
  // Three references with one NOTIFY each; the TERMINATE records get no acknowledgement.
  EXPECT_EQ(acks, 3u);
}

// With major version 2 the join is turned down on the phone itself: nothing is sent, and the user
// gets a notification.
TEST(Fsmb2bcnf, OldServerProtocolCannotJoin) {
  GsmHarness h;
  apps().sis_major = 2;
  uint16_t first = h.outgoing_connected();
  uint16_t second = h.sip_setup();
  h.ui_feature(second, CC_FEATURE_ANSWER);
  h.sip_connected_ack(second);
  h.forget();
  cc_feature_data_t join{};
  join.b2bjoin.join_target_call_id = first;
  h.ui_feature(second, CC_FEATURE_B2BJOIN, &join);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_FALSE(lm().notifications.empty());
}

}  // namespace
}  // namespace gsmtest
