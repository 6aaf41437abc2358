// The call machines over the real SIP task against real peers through kamailio: calls with
// baresip both ways, held and resumed from each side (our re-INVITE carries the hold form,
// then sendrecv), and calls the network refuses.

#include <gtest/gtest.h>

#include <string>

#include "sipstack/gsm/tests/peers/gsm_peer_bench.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

enum class Side { kDevice, kBaresip };

struct CallCase {
  const char* name;
  Side caller;
  Side hangs_up;
};

class GsmKamailioCall : public ::testing::TestWithParam<CallCase> {
 protected:
  void SetUp() override {
    std::string why = GsmPeerBench::missing();
    if (!why.empty()) GTEST_SKIP() << why;
    bench_.start();
  }

  // The SDP of the last message the device sent that starts with `start`.
  std::string last_sdp(const std::string& start) {
    auto messages = bench_.sent(start);
    if (messages.empty()) return {};
    const std::string& last = messages.back();
    size_t body = last.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : last.substr(body + 4);
  }

  GsmPeerBench bench_;
};

TEST_P(GsmKamailioCall, IsAnsweredHeldAndResumedFromEachSideAndHungUp) {
  BaresipPeer& far = bench_.baresip();
  uint16_t call = 0;
  if (GetParam().caller == Side::kDevice) {
    call = bench_.dial("2001");
    ASSERT_TRUE(bench_.run_until([&] { return bench_.state(call) == FSMDEF_S_CONNECTED && far.count("CALL_ESTABLISHED") > 0; }))
        << far.transcript();
    EXPECT_NE(last_sdp("INVITE ").find("a=sendrecv"), std::string::npos);
  } else {
    ASSERT_TRUE(far.command("dial", bench_.aor("1001")));
    ASSERT_TRUE(bench_.run_until([&] { return bench_.call_in(FSMDEF_S_INCOMING_ALERTING) != 0; })) << far.transcript();
    call = bench_.call_in(FSMDEF_S_INCOMING_ALERTING);
    bench_.feature(call, CC_FEATURE_ANSWER);
    ASSERT_TRUE(bench_.run_until([&] { return bench_.state(call) == FSMDEF_S_CONNECTED && far.count("CALL_ESTABLISHED") > 0; }))
        << far.transcript();
  }
  EXPECT_TRUE(fsmdef_call_view_talking(call));

  // baresip holds and resumes: we answer recvonly, then sendrecv.
  ASSERT_TRUE(far.command("hold"));
  ASSERT_TRUE(bench_.run_until([&] { return remote_direction_of(call) == "sendonly"; })) << far.transcript();
  ASSERT_TRUE(bench_.run_until([&] { return last_sdp("SIP/2.0 200").find("a=recvonly") != std::string::npos; }));
  EXPECT_EQ(bench_.state(call), FSMDEF_S_CONNECTED);
  ASSERT_TRUE(far.command("resume"));
  ASSERT_TRUE(bench_.run_until([&] { return remote_direction_of(call) == "sendrecv"; })) << far.transcript();
  ASSERT_TRUE(bench_.run_until([&] { return last_sdp("SIP/2.0 200").find("a=sendrecv") != std::string::npos; }));

  // We hold and resume: our re-INVITE carries the hold form, then sendrecv.
  const size_t invites = bench_.sent_count("INVITE ");
  const size_t acks = bench_.sent_count("ACK ");
  bench_.feature(call, CC_FEATURE_HOLD);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sent_count("ACK ") > acks; })) << far.transcript();
  EXPECT_EQ(bench_.sent_count("INVITE "), invites + 1);
  EXPECT_NE(last_sdp("INVITE ").find("a=sendonly"), std::string::npos) << last_sdp("INVITE ");
  EXPECT_EQ(bench_.state(call), FSMDEF_S_HOLDING);
  EXPECT_FALSE(fsmdef_call_view_talking(call));
  bench_.feature(call, CC_FEATURE_RESUME);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(call) == FSMDEF_S_CONNECTED; })) << far.transcript();
  EXPECT_EQ(bench_.sent_count("INVITE "), invites + 2);
  EXPECT_NE(last_sdp("INVITE ").find("a=sendrecv"), std::string::npos) << last_sdp("INVITE ");
  EXPECT_EQ(remote_direction_of(call), "sendrecv");

  if (GetParam().hangs_up == Side::kDevice) {
    bench_.hang_up(call);
  } else {
    ASSERT_TRUE(far.command("hangup"));
  }
  EXPECT_TRUE(bench_.run_until([&] { return bench_.state(call) == -1 && far.count("CALL_CLOSED") > 0; }))
      << far.transcript();
  EXPECT_TRUE(gsm_is_idle());

  int frames = 0;
  int malformed = 0;
  if (bench_.wire().check(&frames, &malformed)) {
    EXPECT_EQ(malformed, 0) << bench_.wire().all();
  }
}

const CallCase kCalls[] = {
    {"DeviceCallsDeviceHangsUp", Side::kDevice, Side::kDevice},
    {"DeviceCallsBaresipHangsUp", Side::kDevice, Side::kBaresip},
    {"BaresipCallsDeviceHangsUp", Side::kBaresip, Side::kDevice},
    {"BaresipCallsBaresipHangsUp", Side::kBaresip, Side::kBaresip},
};
INSTANTIATE_TEST_SUITE_P(Calls, GsmKamailioCall, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

// Calls the network refuses: kamailio answers 486 and 503 for two numbers of its own and 404
// for a number nobody registered.
struct Refused {
  const char* name;
  const char* number;
  int status;
  int line_state;  // the line manager's state for the cause the SIP side reports
  int tone;
};

class GsmKamailioRefused : public ::testing::TestWithParam<Refused> {
 protected:
  void SetUp() override {
    std::string why = GsmPeerBench::missing();
    if (!why.empty()) GTEST_SKIP() << why;
    KamailioSetup setup;
    setup.first_route =
        "  if ($rU == \"7486\") { sl_send_reply(\"486\", \"Busy Here\"); exit; }\n"
        "  if ($rU == \"7503\") { sl_send_reply(\"503\", \"Service Unavailable\"); exit; }\n";
    bench_.start(setup, 0);
  }
  GsmPeerBench bench_;
};

TEST_P(GsmKamailioRefused, ShowsCallFailedAndGoesOnHookAfterTwentySecondsOfStackClock) {
  const uint16_t call = bench_.dial(GetParam().number);
  ASSERT_TRUE(bench_.run_until([&] { return lsm_get_state(call) == GetParam().line_state; }))
      << bench_.wire().all() << "\nline state " << lsm_get_state(call);
  EXPECT_EQ(vcm().last("vcmToneStart").tone, GetParam().tone);
  EXPECT_EQ(bench_.state(call), FSMDEF_S_RELEASING);  // shown as failed, waiting for the user
  EXPECT_EQ(bench_.sent_count("ACK "), 1u);            // the refusal was acknowledged
  // 20 s of the stack's clock (not of real time) later the call goes on hook by itself.
  bench_.advance(1990, 100);
  EXPECT_EQ(bench_.state(call), FSMDEF_S_RELEASING);
  bench_.advance(20);
  EXPECT_EQ(bench_.state(call), -1);
  EXPECT_EQ(lsm_get_state(call), -1);  // the line manager's record is gone
  EXPECT_EQ(vcm().last("vcmToneStop").tone, GetParam().tone);
  EXPECT_TRUE(gsm_is_idle());
}

const Refused kRefused[] = {
    {"Busy486", "7486", 486, LSM_S_BUSY, VCM_LINE_BUSY_TONE},
    {"NotFound404", "7404", 404, LSM_S_CONGESTION, VCM_REORDER_TONE},
    {"Unavailable503", "7503", 503, LSM_S_CONGESTION, VCM_REORDER_TONE},
};
INSTANTIATE_TEST_SUITE_P(Statuses, GsmKamailioRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

uint32_t fixed_draw() { return 1234; }

class GsmSippCall : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = GsmPeerBench::missing();
    if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
    if (!why.empty()) GTEST_SKIP() << why;
  }

  // Plays the scenario, answers its call and returns the call once connected.
  uint16_t answer_sipp_call(const std::string& scenario,
                            const std::vector<std::pair<std::string, std::string>>& keys = {}) {
    bench_.start_sipp(scenario, keys);
    if (!bench_.run_until([&] { return bench_.call_in(FSMDEF_S_INCOMING_ALERTING) != 0; })) {
      ADD_FAILURE() << "no call from SIPp\n" << bench_.sipp_messages();
      return 0;
    }
    const uint16_t call = bench_.call_in(FSMDEF_S_INCOMING_ALERTING);
    bench_.feature(call, CC_FEATURE_ANSWER);
    if (!bench_.run_until([&] { return bench_.state(call) == FSMDEF_S_CONNECTED; })) {
      ADD_FAILURE() << "the call does not connect\n" << bench_.sipp_messages();
    }
    return call;
  }

  GsmPeerBench bench_;
};

TEST_F(GsmSippCall, ReinviteRefusedWith491IsRetriedAfterTheDrawnBackOff) {
  bench_.start({}, 0);
  fsmdef_set_random_source(fixed_draw);
  const uint16_t call = answer_sipp_call("uac_reinvite_491.xml");
  ASSERT_NE(call, 0);
  bench_.feature(call, CC_FEATURE_HOLD);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(call) == FSMDEF_S_HOLD_PENDING; })) << bench_.sipp_messages();
  ASSERT_EQ(bench_.sent_count("INVITE "), 1u);
  // The far end placed the call: the device waits 1234 % 2000 ms of its clock, then holds
  // again (the SIP task is not needed for counting the clock).
  int ticks = 0;
  while (bench_.state(call) == FSMDEF_S_HOLD_PENDING && ticks < 400) {
    bench_.advance(1, 1000);
    ++ticks;
  }
  EXPECT_EQ(ticks, 123);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sent_count("INVITE ") == 2; }));
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(call) == -1 && bench_.sipp_status() != -1; }))
      << bench_.sipp_messages();
  EXPECT_EQ(bench_.sipp_status(), 0) << bench_.sipp_messages();
  EXPECT_NE(bench_.sent("INVITE ").back().find("a=sendonly"), std::string::npos);
}

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

class GsmSippTransfer : public GsmSippCall {};

TEST_F(GsmSippTransfer, FarEndReferCallsTheTargetAndEndsTheOldCall) {
  bench_.start({}, 1);
  const uint16_t old_call = answer_sipp_call("uac_refer.xml", {{"target", bench_.aor("2001")}});
  ASSERT_NE(old_call, 0);
  BaresipPeer& target = bench_.baresip();
  // The target (baresip, answering by itself) is called and the far end told of it.
  ASSERT_TRUE(bench_.run_until([&] { return target.count("CALL_ESTABLISHED") > 0; })) << bench_.sipp_messages();
  const uint16_t new_call = bench_.call_in(FSMDEF_S_CONNECTED, old_call);
  EXPECT_NE(new_call, 0);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sipp_status() != -1 && bench_.state(old_call) == -1; }))
      << bench_.wire().all() << "\nold call state " << bench_.state(old_call);
  EXPECT_EQ(bench_.sipp_status(), 0) << bench_.sipp_messages();
  auto invites = bench_.sent("INVITE ");
  ASSERT_FALSE(invites.empty());
  EXPECT_EQ(invites.back().rfind("INVITE sip:2001@", 0), 0u) << invites.back();
  EXPECT_EQ(bench_.state(new_call), FSMDEF_S_CONNECTED);
  bench_.hang_up(new_call);
  EXPECT_TRUE(bench_.run_until([&] { return target.count("CALL_CLOSED") > 0 && gsm_is_idle(); }));
}

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

TEST_F(GsmSippTransfer, InviteWithReplacesEndsTheConnectedCallAndIsAnsweredAtOnce) {
  bench_.start({}, 1);
  BaresipPeer& far = bench_.baresip();
  const uint16_t old_call = bench_.dial("2001");
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(old_call) == FSMDEF_S_CONNECTED && far.count("CALL_ESTABLISHED") > 0; }))
      << far.transcript();
  // The dialog as the device's INVITE and ACK name it.
  const std::string invite = bench_.sent("INVITE ").back();
  const std::string ack = bench_.sent("ACK ").back();
  const std::string replaces = header_value(invite, "Call-ID") + ";to-tag=" + parameter(header_value(ack, "To"), "tag") +
                               ";from-tag=" + parameter(header_value(invite, "From"), "tag");
  bench_.start_sipp("uac_invite_replaces.xml", {{"replaces", replaces}});
  ASSERT_TRUE(bench_.run_until([&] { return bench_.call_in(FSMDEF_S_CONNECTED, old_call) != 0; }))
      << bench_.sipp_messages();
  const uint16_t new_call = bench_.call_in(FSMDEF_S_CONNECTED, old_call);
  EXPECT_EQ(bench_.sent_count("SIP/2.0 180"), 0u);  // answered without ringing
  // The replaced call ends: baresip hears BYE.
  ASSERT_TRUE(bench_.run_until([&] { return far.count("CALL_CLOSED") > 0 && bench_.state(old_call) == -1; }))
      << far.transcript();
  EXPECT_EQ(bench_.state(new_call), FSMDEF_S_CONNECTED);
  bench_.hang_up(new_call);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sipp_status() != -1 && bench_.state(new_call) == -1; }));
  EXPECT_EQ(bench_.sipp_status(), 0) << bench_.sipp_messages();
}

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

// Two baresip user agents (2001, 2002): transfers and conferences made on the device.
class GsmKamailioTwoParties : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = GsmPeerBench::missing();
    if (!why.empty()) GTEST_SKIP() << why;
    // The SIP side names the transfer target by number at the proxy's address, without a
    // port: the proxy listens on the default port (the test has a network of its own).
    KamailioSetup setup;
    setup.port = 5060;
    bench_.start(setup, 2);
  }

  // A call to 2001, then a consultation call to 2002 started by `feature` on it and answered.
  void first_and_consultation(uint32_t feature) {
    first_ = bench_.dial("2001");
    ASSERT_TRUE(bench_.run_until([&] { return bench_.state(first_) == FSMDEF_S_CONNECTED; }));
    cc_feature_data_t none{};
    bench_.feature(first_, feature, &none);
    ASSERT_TRUE(bench_.run_until([&] { return bench_.call_in(FSMDEF_S_COLLECT_INFO) != 0; }));
    second_ = bench_.call_in(FSMDEF_S_COLLECT_INFO);
    ASSERT_TRUE(bench_.run_until([&] { return bench_.state(first_) == FSMDEF_S_HOLDING; }));
    bench_.digits(second_, "2002");
    ASSERT_TRUE(bench_.run_until([&] { return bench_.state(second_) == FSMDEF_S_CONNECTED; }))
        << bench_.baresip(1).transcript();
  }

  // The REFER the device sent, once it was answered by 202 (call control hears the answer).
  std::string refer_sent() {
    if (!bench_.run_until([&] { return bench_.sent_count("REFER sip:2001") > 0; })) return {};
    return bench_.sent("REFER sip:2001").back();
  }

  // The consultation call's Call-ID, escaped as a Replaces parameter of a URI carries it.
  std::string consultation_call_id() {
    for (const auto& invite : bench_.sent("INVITE sip:2002")) return header_value(invite, "Call-ID");
    return {};
  }

  GsmPeerBench bench_;
  uint16_t first_ = 0;
  uint16_t second_ = 0;
};

TEST_F(GsmKamailioTwoParties, ConsultationTransferRefersTheFirstPartyWithReplaces) {
  first_and_consultation(CC_FEATURE_XFER);
  bench_.feature(second_, CC_FEATURE_XFER);
  const std::string refer = refer_sent();
  ASSERT_FALSE(refer.empty()) << bench_.wire().all();
  const std::string refer_to = header_value(refer, "Refer-To");
  EXPECT_NE(refer_to.find("sip:2002@"), std::string::npos) << refer_to;
  EXPECT_NE(refer_to.find("Replaces="), std::string::npos) << refer_to;
  const std::string call_id = consultation_call_id();
  ASSERT_FALSE(call_id.empty());
  EXPECT_NE(refer_to.find(call_id.substr(0, call_id.find('@'))), std::string::npos) << refer_to;
  // 2001 calls 2002 and reports it: the transferor's call ends.
  EXPECT_TRUE(bench_.run_until([&] { return bench_.state(first_) == -1; })) << bench_.baresip(0).transcript();
  // The consultation call, held for the transfer, stays until it is ended.
  if (bench_.state(second_) != -1) bench_.feature(second_, CC_FEATURE_END_CALL);
  EXPECT_TRUE(bench_.run_until([&] { return bench_.state(second_) == -1; }));
}

TEST_F(GsmKamailioTwoParties, HostLeavingAConferenceJoinsItsPartiesByRefer) {
  siptest::set_int(CFGID_cnfJoinEnable, 1);
  first_and_consultation(CC_FEATURE_CONF);
  bench_.feature(second_, CC_FEATURE_CONF);
  // The first call comes back from hold into the local bridge.
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(first_) == FSMDEF_S_CONNECTED; }));
  EXPECT_EQ(bench_.state(second_), FSMDEF_S_CONNECTED);
  // The host hangs up: the first party is asked to join the second.
  bench_.hang_up(second_);
  const std::string refer = refer_sent();
  ASSERT_FALSE(refer.empty()) << bench_.wire().all();
  const std::string refer_to = header_value(refer, "Refer-To");
  EXPECT_NE(refer_to.find("sip:2002@"), std::string::npos) << refer_to;
  EXPECT_NE(refer_to.find("Replaces="), std::string::npos) << refer_to;
  EXPECT_TRUE(bench_.run_until([&] { return bench_.state(first_) == -1; })) << bench_.baresip(0).transcript();
  // The consultation call, held for the transfer, stays until it is ended.
  if (bench_.state(second_) != -1) bench_.feature(second_, CC_FEATURE_END_CALL);
  EXPECT_TRUE(bench_.run_until([&] { return bench_.state(second_) == -1; }));
}

}  // namespace
}  // namespace gsmtest
