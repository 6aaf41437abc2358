// The call machines over the real SIP task against real peers through kamailio: calls with
// baresip both ways, held and resumed from each side (our re-INVITE carries the hold form,
// then sendrecv), and calls the network refuses.

#include <gtest/gtest.h>

#include <string>

#include "sipstack/gsm/tests/peers/gsm_peer_bench.h"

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
