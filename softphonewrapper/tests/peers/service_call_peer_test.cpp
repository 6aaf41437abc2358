// Calls of the softphone service over the real stack, through kamailio, with baresip as the far
// end (registered as 2001, auto-answering). The media layer is a scripted TOVAKVcm: ports are
// numbers, streams start. The device calls baresip, holds, resumes and ends the call; baresip
// calls the device, which answers, and ends the call. Observers see evCreated first, evCallStarted once and evDestroyed last.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "sipstack/testsupport/baresip_peer.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/TOVAKVcm.h"
#include "softphonewrapper/tests/fakes/MockTOVAKVcm.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace sppeer {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using nuv::ecc::softphone::TOVAKVcm;

/// A media layer with nothing behind it: every port asked for is handed out, every stream
/// starts, PCMU and PCMA are offered. Transmit starts and closes are counted.
class NumbersOnlyVcm : public NiceMock<sptest::MockTOVAKVcm> {
 public:
  NumbersOnlyVcm() {
    ON_CALL(*this, vcmRxAllocPort(_, _, _, _, _, _, _))
        .WillByDefault([this](vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint8_t, uint16_t, int* port) {
          if (port) *port = next_.fetch_add(2);
        });
    ON_CALL(*this, vcmRxOpen(_, _, _, _, _, _, _, _))
        .WillByDefault([](vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint16_t requested,
                          const zpr_ip_addr_t*, uint8_t, int* port) {
          if (port) *port = requested;
          return short{0};
        });
    ON_CALL(*this, vcmTxStart(_, _, _, _, _, _, _, _, _, _, _, _, _)).WillByDefault([this](auto&&...) {
      ++transmitStarts;
      return 0;
    });
    ON_CALL(*this, vcmTxClose(_, _, _, _)).WillByDefault([this](auto&&...) { ++transmitCloses; });
    ON_CALL(*this, vcmAllocateBandwidth(_, _)).WillByDefault(Return(TRUE));
    ON_CALL(*this, vcmGetILBCMode()).WillByDefault(Return(20));
    ON_CALL(*this, vcmGetPreferredCodecType(_, _, _, _))
        .WillByDefault([](const int* candidates, int count, const int* local, int localCount) {
          for (int i = 0; i < localCount; ++i)
            for (int j = 0; j < count; ++j)
              if ((local[i] & 0xFF) == candidates[j]) return candidates[j];
          return count > 0 ? candidates[0] : 0;
        });
  }

  std::atomic<int> transmitStarts{0};
  std::atomic<int> transmitCloses{0};

 private:
  std::atomic<int> next_{26000};
};

class ServiceCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = siptest::KamailioProxy::missing(false);
    if (why.empty()) why = siptest::BaresipPeer::missing();
    if (!why.empty()) GTEST_SKIP() << why;
    siptest::KamailioSetup setup;
    setup.address = "127.0.0.4";
    setup.password = kLinePassword;
    ASSERT_TRUE(kamailio_.start(setup, siptest::log_dir() + "/kamailio-service-calls.log"));
    siptest::BaresipSetup far;
    far.registrar = kamailio_.address() + ":" + std::to_string(kamailio_.port());
    far.password = kLinePassword;
    std::string error;
    ASSERT_TRUE(baresip_.start(far, siptest::log_dir() + "/baresip-service-calls.log", error)) << error;
    ASSERT_TRUE(TOVAKVcm::setAsSingleton(&vcm_));
    device_ = std::make_unique<ServiceUnderTest>(
        peerConfig(kamailio_.address(), kamailio_.port(), 2, peers::freeUdpPort()));
    ASSERT_EQ(device_->service->start(), Service::eStarted) << "see kamailio-service-calls.log";
    ASSERT_TRUE(device_->recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
    ASSERT_TRUE(waitUntil([this] { return kamailio_.ul_dump().find("AoR: 2001") != std::string::npos; }))
        << "baresip did not register";
  }

  void TearDown() override {
    device_.reset();
    TOVAKVcm::unsetAsSingleton(&vcm_);
  }

  /// Polls `done` every 50 ms for at most 10 s (a bound for failures, not a protocol timer).
  static bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }

  Recorder& recorder() { return device_->recorder; }

  /// The names of the events of the one call the observers saw, in order.
  std::vector<std::string> eventsOfTheCall() {
    std::vector<std::string> names;
    std::shared_ptr<CC_Call> call = theCall();
    for (const auto& event : recorder().callEvents())
      if (event.call == call) names.push_back(CC_CallEventEnum::toString(event.event));
    return names;
  }

  /// The same with the call's state at each, for failure reports.
  std::string historyOfTheCall() {
    std::string text;
    std::shared_ptr<CC_Call> call = theCall();
    for (const auto& event : recorder().callEvents())
      if (event.call == call)
        text += std::string(CC_CallEventEnum::toString(event.event)) + "(" + CC_CallStateEnum::toString(event.state) + ") ";
    return text;
  }

  /// Waits until the call's events reach `state` after the first `after` events.
  bool reachesState(CC_CallStateEnum::CC_CallState state, size_t after) {
    return recorder().waitFor(
        [&] {
          std::shared_ptr<CC_Call> call = theCall();
          size_t seen = 0;
          for (const auto& event : recorder().callEvents()) {
            if (event.call != call) continue;
            if (seen++ >= after && event.state == state) return true;
          }
          return false;
        },
        10000);
  }

  size_t eventCount() { return eventsOfTheCall().size(); }

  bool sawEvent(const std::string& name) {
    const std::vector<std::string> names = eventsOfTheCall();
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  void expectTheCallsLife() {
    ASSERT_TRUE(recorder().waitFor([this] { return sawEvent("evDestroyed"); }, 10000))
        << historyOfTheCall();
    const std::vector<std::string> names = eventsOfTheCall();
    EXPECT_EQ(names.front(), "evCreated");
    EXPECT_EQ(names.back(), "evDestroyed");
    EXPECT_EQ(std::count(names.begin(), names.end(), "evCallStarted"), 1) << ::testing::PrintToString(names);
  }

  std::shared_ptr<CC_Call> theCall() {
    for (const auto& event : recorder().callEvents()) return event.call;
    return nullptr;
  }

  siptest::KamailioProxy kamailio_;
  siptest::BaresipPeer baresip_;
  NumbersOnlyVcm vcm_;
  std::unique_ptr<ServiceUnderTest> device_;
};

TEST_F(ServiceCalls, TheDeviceCallsBaresipHoldsResumesAndEndsTheCall) {
  std::shared_ptr<CC_Line> line = device_->service->getActiveLine();
  ASSERT_TRUE(line);
  std::shared_ptr<CC_Call> call = line->createCall();
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->originateCall(CC_SDP_DIRECTION_INACTIVE, "2001"));
  ASSERT_TRUE(waitUntil([this] { return baresip_.count("CALL_ESTABLISHED") == 1; })) << baresip_.transcript();
  ASSERT_TRUE(recorder().waitFor([this] { return sawEvent("evCallStarted"); }, 10000))
      << historyOfTheCall();
  // Held and resumed from the device: re-INVITEs through kamailio's recorded route.
  size_t mark = eventCount();
  ASSERT_TRUE(call->hold(CC_HOLD_REASON_NONE));
  EXPECT_TRUE(reachesState(CC_CallStateEnum::Hold, mark)) << historyOfTheCall();
  mark = eventCount();
  ASSERT_TRUE(call->resume(CC_SDP_DIRECTION_INACTIVE));
  EXPECT_TRUE(reachesState(CC_CallStateEnum::Connected, mark)) << historyOfTheCall();
  EXPECT_TRUE(call->endCall());
  EXPECT_TRUE(waitUntil([this] { return baresip_.count("CALL_CLOSED") == 1; })) << baresip_.transcript();
  expectTheCallsLife();
}

// A hold from the far end is a media change to the stack, not a call state: the device answers
// baresip's hold receive-only and its media layer stops sending, starts again on the resume, and
// the call stays Connected all along.
TEST_F(ServiceCalls, BaresipHoldsAndResumesTheCallWhichStaysConnectedWhileSendingStopsAndRestarts) {
  std::shared_ptr<CC_Call> call = device_->service->getActiveLine()->createCall();
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->originateCall(CC_SDP_DIRECTION_INACTIVE, "2001"));
  ASSERT_TRUE(waitUntil([this] { return baresip_.count("CALL_ESTABLISHED") == 1; })) << baresip_.transcript();
  ASSERT_TRUE(recorder().waitFor([this] { return sawEvent("evCallStarted"); }, 10000)) << historyOfTheCall();
  const size_t mark = eventCount();
  const int closes = vcm_.transmitCloses.load();
  ASSERT_TRUE(baresip_.command("hold"));
  EXPECT_TRUE(waitUntil([&] { return vcm_.transmitCloses.load() > closes; })) << baresip_.transcript();
  const int starts = vcm_.transmitStarts.load();
  ASSERT_TRUE(baresip_.command("resume"));
  EXPECT_TRUE(waitUntil([&] { return vcm_.transmitStarts.load() > starts; })) << baresip_.transcript();
  std::shared_ptr<CC_Call> same = theCall();
  size_t seen = 0;
  for (const auto& event : recorder().callEvents()) {
    if (event.call != same || seen++ < mark) continue;
    EXPECT_EQ(event.state, CC_CallStateEnum::Connected) << historyOfTheCall();
  }
  EXPECT_TRUE(call->endCall());
  EXPECT_TRUE(waitUntil([this] { return baresip_.count("CALL_CLOSED") == 1; })) << baresip_.transcript();
  expectTheCallsLife();
}

// The peer configuration names no SIP timers, as many servers' documents do not: the device
// must still wait for baresip's ACK of its 200 (it once hung up at once when the ACK came late).
TEST_F(ServiceCalls, BaresipCallsTheDeviceWhichAnswersAndBaresipEndsTheCall) {
  ASSERT_TRUE(baresip_.command("dial", "sip:4001@" + kamailio_.address() + ":" + std::to_string(kamailio_.port())));
  ASSERT_TRUE(recorder().waitFor([this] { return theCall() != nullptr; }, 10000)) << "the device was never called";
  std::shared_ptr<CC_Call> call = theCall();
  // Answered once baresip hears it ring.
  ASSERT_TRUE(waitUntil([this] { return baresip_.count("CALL_RINGING") > 0; })) << baresip_.transcript();
  ASSERT_TRUE(call->answerCall(CC_SDP_DIRECTION_INACTIVE));
  ASSERT_TRUE(waitUntil([this] { return baresip_.count("CALL_ESTABLISHED") == 1; })) << baresip_.transcript();
  ASSERT_TRUE(recorder().waitFor([this] { return sawEvent("evCallStarted"); }, 10000))
      << historyOfTheCall();
  ASSERT_TRUE(baresip_.command("hangup"));
  expectTheCallsLife();
}

}  // namespace
}  // namespace sppeer
