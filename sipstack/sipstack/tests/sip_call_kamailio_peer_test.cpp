// Calls through kamailio between the device and baresip, with the device registered over UDP
// or TCP by its own registration machine: a baresip call reaches the device by its binding;
// calls both ways are answered, held and resumed by re-INVITE from either side and hung up
// from either side, and the device's in-dialog requests follow kamailio's route set. A
// kamailio that answers at each request's source port (force_rport, as run behind address
// translation) still registers the device, which then calls baresip.

#include <gtest/gtest.h>

#include <string>

#include "sipstack/sipstack/tests/kamailio_call_bench.h"

namespace siptest {
namespace {

struct CallCase {
  const char* name;
  Caller caller;
  Caller hangs_up;
  int transport;  // of the device toward kamailio: 1 TCP, 2 UDP
};

class KamailioCall : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string why = KamailioCallBench::missing(false);
    if (!why.empty()) GTEST_SKIP() << why;
    bench_.start(GetParam());
  }
  KamailioCallBench bench_;
};

TEST_P(KamailioCall, BaresipReachesTheDeviceThroughItsOwnRegistration) { bench_.reach_the_device_and_hang_up(); }

INSTANTIATE_TEST_SUITE_P(Transports, KamailioCall, ::testing::Values(2, 1),
                         [](const auto& info) { return std::string(info.param == 1 ? "tcp" : "udp"); });

class KamailioCallBothWays : public ::testing::TestWithParam<CallCase> {
 protected:
  void SetUp() override {
    std::string why = KamailioCallBench::missing(false);
    if (!why.empty()) GTEST_SKIP() << why;
    bench_.start(GetParam().transport);
  }
  KamailioCallBench bench_;
};

TEST_P(KamailioCallBothWays, IsAnsweredHeldResumedAndHungUpAlongTheRouteSet) {
  bench_.call_hold_resume_hang_up(GetParam().caller, GetParam().hangs_up);
}

const CallCase kCalls[] = {
    {"DeviceCallsDeviceHangsUp", Caller::kDevice, Caller::kDevice, 2},
    {"DeviceCallsBaresipHangsUp", Caller::kDevice, Caller::kBaresip, 2},
    {"BaresipCallsDeviceHangsUp", Caller::kBaresip, Caller::kDevice, 2},
    {"BaresipCallsBaresipHangsUp", Caller::kBaresip, Caller::kBaresip, 2},
    // The device on TCP, baresip on UDP: kamailio records both legs of its route.
    {"OverTcpDeviceCallsBaresipHangsUp", Caller::kDevice, Caller::kBaresip, 1},
    {"OverTcpBaresipCallsDeviceHangsUp", Caller::kBaresip, Caller::kDevice, 1},
};
INSTANTIATE_TEST_SUITE_P(Calls, KamailioCallBothWays, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// The source port of every request kamailio receives, one log line each.
constexpr const char* kSourceMark = "SOURCE-PORT";

TEST(KamailioCallAtSourcePort, DeviceRegistersOverUdpAndCallsBaresip) {
  std::string why = KamailioCallBench::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioSetup setup;
  setup.first_route = "  force_rport();\n  xlog(\"L_ERR\", \"" + std::string(kSourceMark) + " $rm $sp\\n\");\n";
  KamailioCallBench bench;
  bench.start(2, setup);
  if (::testing::Test::HasFatalFailure()) return;
  // The REGISTER left from a sending socket, not from the listening port the answer would
  // otherwise have gone to.
  const std::string listening = " REGISTER " + std::to_string(bench.harness_->local_port());
  const std::string log = bench.kamailio_.log();
  EXPECT_NE(log.find(std::string(kSourceMark) + " REGISTER "), std::string::npos) << log;
  EXPECT_EQ(log.find(std::string(kSourceMark) + listening), std::string::npos) << log;
  bench.call_hold_resume_hang_up(Caller::kDevice, Caller::kBaresip);
}

}  // namespace
}  // namespace siptest
