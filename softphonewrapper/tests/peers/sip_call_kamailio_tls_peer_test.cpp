// Calls through kamailio with the device registered over TLS in server mode (the secure-socket
// layer, kamailio's certificate from the test CA checked against the trust list): a baresip
// call reaches the device over its own TLS connection, and calls both ways are held, resumed
// and hung up along the route set kamailio records for its TLS and UDP legs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sipstack/sipstack/tests/kamailio_call_bench.h"
#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace tlspeer {
namespace {

using siptest::Caller;

struct TlsCallCase {
  const char* name;
  Caller caller;
  Caller hangs_up;
};

class KamailioCallOverTls : public SecureSocketsPeerTest, public ::testing::WithParamInterface<TlsCallCase> {
 protected:
  void SetUp() override {
    SecureSocketsPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why = siptest::KamailioCallBench::missing(true);
    if (!why.empty()) GTEST_SKIP() << why;
    siptest::KamailioSetup setup;
    setup.tls_port = peers::freeSipPort();
    setup.tls_cert = orvex_->certPem;
    setup.tls_key = orvex_->keyPem;
    bench_ = std::make_unique<siptest::KamailioCallBench>();
    bench_->start(3, setup, [] { siptest::set_int(CFGID_brixa1_securityLevel, 2); });
  }
  void TearDown() override {
    bench_.reset();
    SecureSocketsPeerTest::TearDown();
  }

  std::unique_ptr<siptest::KamailioCallBench> bench_;
};

TEST_P(KamailioCallOverTls, IsAnsweredHeldResumedAndHungUpAlongTheRouteSet) {
  bench_->call_hold_resume_hang_up(GetParam().caller, GetParam().hangs_up);
}

const TlsCallCase kCalls[] = {
    {"DeviceCallsDeviceHangsUp", Caller::kDevice, Caller::kDevice},
    {"BaresipCallsBaresipHangsUp", Caller::kBaresip, Caller::kBaresip},
};
INSTANTIATE_TEST_SUITE_P(Calls, KamailioCallOverTls, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

class KamailioReachOverTls : public KamailioCallOverTls {};

TEST_P(KamailioReachOverTls, BaresipReachesTheDeviceOverItsOwnConnection) {
  bench_->reach_the_device_and_hang_up();
}

const TlsCallCase kReach[] = {{"tls", Caller::kBaresip, Caller::kBaresip}};
INSTANTIATE_TEST_SUITE_P(Transports, KamailioReachOverTls, ::testing::ValuesIn(kReach),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tlspeer
