// Calls of the softphone service over the real stack, through kamailio, with baresip as the far
// end (registered as 2001, auto-answering). The media layer is a scripted TOVAKVcm: ports are
// numbers, streams start. The device calls baresip, holds, resumes and ends the call; baresip
// calls the device, which answers, and ends the call; baresip holds and resumes; the device
// sends digits; and the device transfers a call held with a SIPp far end directly to its call
// with baresip. Observers see evCreated first, evCallStarted once and evDestroyed last.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "media/tests/fakes/MockMediaProvider.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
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
    setup.first_route = firstRoute();
    ASSERT_TRUE(kamailio_.start(setup, siptest::log_dir() + "/kamailio-service-calls.log"));
    siptest::BaresipSetup far;
    far.registrar = kamailio_.address() + ":" + std::to_string(kamailio_.port());
    far.password = kLinePassword;
    std::string error;
    ASSERT_TRUE(baresip_.start(far, siptest::log_dir() + "/baresip-service-calls.log", error)) << error;
    ASSERT_TRUE(TOVAKVcm::setAsSingleton(&vcm_));
    device_ = std::make_unique<ServiceUnderTest>(
        peerConfig(kamailio_.address(), kamailio_.port(), 2, peers::freeUdpPort()), mediaProvider());
    ASSERT_EQ(device_->service->start(), Service::eStarted) << "see kamailio-service-calls.log";
    ASSERT_TRUE(device_->recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
    ASSERT_TRUE(waitUntil([this] { return kamailio_.ul_dump().find("AoR: 2001") != std::string::npos; }))
        << "baresip did not register";
  }

  void TearDown() override {
    device_.reset();
    TOVAKVcm::unsetAsSingleton(&vcm_);
  }

  /// Routing kamailio runs before its own (none here).
  virtual std::string firstRoute() { return {}; }
  /// The media provider the service plays local media on (none here).
  virtual MediaProvider* mediaProvider() { return nullptr; }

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
  std::vector<std::string> eventsOfTheCall() { return eventsOf(theCall()); }

  std::vector<std::string> eventsOf(const std::shared_ptr<CC_Call>& call) {
    std::vector<std::string> names;
    for (const auto& event : recorder().callEvents())
      if (event.call == call) names.push_back(CC_CallEventEnum::toString(event.event));
    return names;
  }

  /// The same with the call's state at each, for failure reports.
  std::string historyOfTheCall() { return historyOf(theCall()); }

  std::string historyOf(const std::shared_ptr<CC_Call>& call) {
    std::string text;
    for (const auto& event : recorder().callEvents())
      if (event.call == call)
        text += std::string(CC_CallEventEnum::toString(event.event)) + "(" + CC_CallStateEnum::toString(event.state) + ") ";
    return text;
  }

  /// Waits until the call's events reach `state` after the first `after` events.
  bool reachesState(CC_CallStateEnum::CC_CallState state, size_t after) {
    return reachesState(theCall(), state, after);
  }

  bool reachesState(const std::shared_ptr<CC_Call>& call, CC_CallStateEnum::CC_CallState state, size_t after) {
    return recorder().waitFor(
        [&] {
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

  void expectTheCallsLife() { expectLifeOf(theCall()); }

  /// evCreated first, one evCallStarted and evDestroyed last (waits for it).
  void expectLifeOf(const std::shared_ptr<CC_Call>& call) {
    ASSERT_TRUE(recorder().waitFor(
        [&] {
          const std::vector<std::string> names = eventsOf(call);
          return std::find(names.begin(), names.end(), "evDestroyed") != names.end();
        },
        10000))
        << historyOf(call);
    const std::vector<std::string> names = eventsOf(call);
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

// The device, with a held call to a SIPp far end (3001, which kamailio routes to it) and a
// connected call to baresip (2001), transfers the two calls directly: the held call's party is
// asked by REFER to call 2001 in place of the connected call's dialog, accepts (202) and reports
// the transfer's progress (sipfrag 100, then 200). The scenario checks the REFER's Refer-To and
// Referred-By; the device then ends the transferred call, and the other call stays up until it
// is ended.
class ServiceDirectTransfer : public ServiceCalls {
 protected:
  void SetUp() override {
    if (peers::findProgram("sipp").empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs it)";
    sippPort_ = peers::freeUdpPort();
    ServiceCalls::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string base = siptest::log_dir() + "/sipp-service-direct-transfer";
    ASSERT_TRUE(sipp_.start({peers::findProgram("sipp"), "-sf",
                             std::string(SPROCALL_SOURCE_DIR) + "/softphonewrapper/tests/peers/uas_direct_transfer.xml",
                             "-i", kSippAddress, "-p", std::to_string(sippPort_), "-m", "1", "-nostdin", "-timeout",
                             "60s", "-trace_err", "-error_file", base + "-errors.log", "-trace_msg",
                             "-message_file", base + "-messages.log"},
                            base + ".log"));
    messages_ = base + "-messages.log";
  }

  /// Calls to 3001 go to SIPp; the Call-ID of the first call to 2001 is logged for the test.
  std::string firstRoute() override {
    return "  if (is_method(\"INVITE\") && !has_totag() && $rU == \"2001\") {\n"
           "    xlog(\"L_ERR\", \"CALL-TO-2001 <$ci>\\n\");\n"
           "  }\n"
           "  if (is_method(\"INVITE\") && !has_totag() && $rU == \"3001\") {\n"
           "    record_route(); $du = \"sip:" + std::string(kSippAddress) + ":" + std::to_string(sippPort_) +
           "\"; t_relay(); exit;\n"
           "  }\n";
  }

  int sippStatus() {
    if (sippStatus_ == -1) sippStatus_ = siptest::exit_status(sipp_.pid());
    return sippStatus_;
  }

  std::string sippMessages() const {
    std::ifstream in(messages_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  /// The value of the first `name` header after `from` in `text`.
  static std::string headerAfter(const std::string& text, size_t from, const std::string& name) {
    const size_t at = text.find("\n" + name + ":", from);
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 2;
    return text.substr(start, text.find_first_of("\r\n", start) - start);
  }

  static constexpr const char* kSippAddress = "127.0.0.7";
  unsigned short sippPort_ = 0;
  peers::ChildProcess sipp_;
  int sippStatus_ = -1;
  std::string messages_;
};

TEST_F(ServiceDirectTransfer, TheHeldCallsPartyIsReferredToTheOtherCallsPartyAndTheHeldCallEnds) {
  std::shared_ptr<CC_Line> line = device_->service->getActiveLine();
  ASSERT_TRUE(line);
  std::shared_ptr<CC_Call> held = line->createCall();
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->originateCall(CC_SDP_DIRECTION_INACTIVE, "3001"));
  ASSERT_TRUE(reachesState(held, CC_CallStateEnum::Connected, 0)) << historyOf(held) << sippMessages();
  ASSERT_TRUE(held->hold(CC_HOLD_REASON_NONE));
  ASSERT_TRUE(reachesState(held, CC_CallStateEnum::Hold, 0)) << historyOf(held) << sippMessages();

  std::shared_ptr<CC_Call> other = line->createCall();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->originateCall(CC_SDP_DIRECTION_INACTIVE, "2001"));
  ASSERT_TRUE(waitUntil([this] { return baresip_.count("CALL_ESTABLISHED") == 1; })) << baresip_.transcript();
  ASSERT_TRUE(reachesState(other, CC_CallStateEnum::Connected, 0)) << historyOf(other);

  // The other call is connected: it is the one whose dialog the held call's party replaces.
  const size_t otherMark = eventsOf(other).size();
  ASSERT_TRUE(held->directTransfer(other));
  int status = -1;
  ASSERT_TRUE(waitUntil([&] { return (status = sippStatus()) != -1; })) << sippMessages();
  EXPECT_EQ(status, 0) << sippMessages();

  // The replaced dialog is the other call's.
  const std::string log = kamailio_.log();
  const size_t mark = log.find("CALL-TO-2001 <");
  ASSERT_NE(mark, std::string::npos) << log;
  const size_t start = mark + std::string("CALL-TO-2001 <").size();
  std::string callId = log.substr(start, log.find('>', start) - start);
  callId = callId.substr(0, callId.find('@'));
  const std::string messages = sippMessages();
  const std::string referTo = headerAfter(messages, messages.find("REFER sip:"), "Refer-To");
  EXPECT_NE(referTo.find("Replaces=" + callId), std::string::npos) << referTo << " / " << callId;
  // 2001 at kamailio, which does not listen on the standard port.
  EXPECT_EQ(referTo.rfind(" <sip:2001@" + kamailio_.address() + ":" + std::to_string(kamailio_.port()) + "?", 0), 0u)
      << referTo;

  // The transferred call ends (its BYE closed SIPp's scenario), reported as complete, not as
  // cancelled; the other call stays connected.
  expectLifeOf(held);
  const std::vector<std::string> heldEvents = eventsOf(held);
  EXPECT_EQ(std::count(heldEvents.begin(), heldEvents.end(), "evTransferOrConferenceCancelled"), 0) << historyOf(held);
  size_t seen = 0;
  for (const auto& event : recorder().callEvents()) {
    if (event.call != other || seen++ < otherMark) continue;
    EXPECT_EQ(event.state, CC_CallStateEnum::Connected) << historyOf(other);
  }
  EXPECT_TRUE(other->endCall());
  EXPECT_TRUE(waitUntil([this] { return baresip_.count("CALL_CLOSED") == 1; })) << baresip_.transcript();
  expectLifeOf(other);
}

// Digits in a connected call, over the real stack. The media layer reports each stream it
// starts to the service, as the media binding does, and the media provider's audio
// termination is a fake: every digit is played on the call's audio stream (in-band or as
// telephone events, the media engine's choice) and goes to the stack's dial plan as a key of
// the call, which leaves the call as it is. Nothing else reaches the wire: out-of-band digits
// go only to a KPML subscription of the far end.
class ServiceDigits : public ServiceCalls {
 protected:
  void SetUp() override {
    ON_CALL(provider_, getAudioTermination()).WillByDefault(Return(&terminations_));
    ON_CALL(provider_, getVideoTermination()).WillByDefault(Return(&terminations_));
    // The binding names a stream by the call handle, as call and as group.
    ON_CALL(vcm_, vcmTxStart(_, _, _, _, _, _, _, _, _, _, _, _, _))
        .WillByDefault([this](vcm_media_cap_name_t, uint16_t, uint16_t stream, uint32_t handle, auto&&...) {
          ++vcm_.transmitStarts;
          std::lock_guard<std::mutex> guard(startedMutex_);
          if (started_)
            started_->onMediaBindingAddStream(callRef(handle), static_cast<int>(handle), stream, Audio, 26000);
          return 0;
        });
    ON_CALL(vcm_, vcmTxClose(_, _, _, _))
        .WillByDefault([this](vcm_media_cap_name_t, uint16_t, uint16_t stream, uint32_t handle) {
          ++vcm_.transmitCloses;
          std::lock_guard<std::mutex> guard(startedMutex_);
          if (started_) started_->onMediaBindingRemoveStream(callRef(handle), static_cast<int>(handle), stream);
        });
    ServiceCalls::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::lock_guard<std::mutex> guard(startedMutex_);
    started_ = device_->service.get();
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> guard(startedMutex_);
      started_ = nullptr;
    }
    ServiceCalls::TearDown();
  }
  MediaProvider* mediaProvider() override { return &provider_; }
  static void* callRef(uint32_t handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }

  NiceMock<fakes::MockMediaProvider> provider_;
  NiceMock<fakes::MockTerminations> terminations_;
  /// The running service the media layer reports streams to (none once the test ends).
  std::mutex startedMutex_;
  Service* started_ = nullptr;
};

TEST_F(ServiceDigits, DigitsPlayOnTheCallsAudioStreamInOrderAndTheCallGoesOn) {
  std::shared_ptr<CC_Call> call = device_->service->getActiveLine()->createCall();
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->originateCall(CC_SDP_DIRECTION_INACTIVE, "2001"));
  ASSERT_TRUE(waitUntil([this] { return baresip_.count("CALL_ESTABLISHED") == 1; })) << baresip_.transcript();
  ASSERT_TRUE(recorder().waitFor([this] { return sawEvent("evCallStarted"); }, 10000)) << historyOfTheCall();
  auto softphoneCall = std::dynamic_pointer_cast<nuv::ecc::softphone::CC_TOVAKCall>(call);
  ASSERT_TRUE(softphoneCall);
  const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(softphoneCall->getCallHandle()));
  ASSERT_TRUE(waitUntil([&] { return softphoneCall->hasStreams(); })) << "no stream was reported";

  struct Digit {
    char key;
    DTMF::Digit played;
  };
  const Digit digits[] = {{'5', DTMF::DTMF_5}, {'#', DTMF::DTMF_POUND}, {'A', DTMF::DTMF_A}};
  {
    ::testing::InSequence inOrder;
    for (const Digit& d : digits)
      EXPECT_CALL(terminations_, sendDtmf(static_cast<int>(handle), _, d.played)).WillOnce(Return(true));
  }
  const size_t mark = eventCount();
  for (const Digit& d : digits) EXPECT_TRUE(call->sendDigit(static_cast<cc_digit_t>(d.key))) << d.key;
  // The call goes on: still connected, and ended normally.
  const std::vector<std::string> after = eventsOfTheCall();
  for (size_t i = mark; i < after.size(); ++i) EXPECT_NE(after[i], "evStateChanged") << historyOfTheCall();
  EXPECT_EQ(baresip_.count("CALL_CLOSED"), 0) << baresip_.transcript();
  EXPECT_TRUE(call->endCall());
  EXPECT_TRUE(waitUntil([this] { return baresip_.count("CALL_CLOSED") == 1; })) << baresip_.transcript();
  expectTheCallsLife();
}

}  // namespace
}  // namespace sppeer
