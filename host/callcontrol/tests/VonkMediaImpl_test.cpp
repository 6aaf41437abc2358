// The external video window's controller through the wrapper: modes, settings, commands.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/callcontrol/VonkMediaImpl.h"
#include "host/callcontrol/tests/WrapperTestSupport.h"
#include "render/VonkRender/src/HeadlessVideoWindow.h"

namespace rivez {
namespace {

using namespace wrapperfakes;
using nuv::ecc::CC_CallEventEnum;
using nuv::ecc::CC_CallStateEnum;

struct ExternalWindowTest : ::testing::Test {
  void SetUp() override {
    rig.build();
    window = HeadlessVideoWindow::lastCreated();
    ASSERT_TRUE(window);
    controller = rig.wrapper->externalWindowController();
    call = std::make_shared<Call>();
    setState(CC_CallStateEnum::Connected);
    rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, call, call->getCallInfo());
    id = rig.wrapper->getCallIds().back();
  }
  void setState(CC_CallStateEnum::CC_CallState state, cc_sdp_direction_t direction = CC_SDP_DIRECTION_SENDRECV,
                bool videoMuted = false) {
    call->setInfo(std::make_shared<CallInfo>(state, std::set<nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability>{},
                                             direction, false, videoMuted));
  }
  ExternalWindowState last() {
    std::lock_guard<std::mutex> lock(rig.observers.mutex);
    return rig.observers.windowStates.back();
  }
  WrapperRig rig;
  std::shared_ptr<HeadlessVideoWindow> window;
  std::shared_ptr<VonkMediaImpl> controller;
  std::shared_ptr<Call> call;
  int id = 0;
};

TEST_F(ExternalWindowTest, StartsHiddenWithItsDefaults) {
  EXPECT_EQ(rig.wrapper->getExternalWindowState(), ApiReturnCodeEnum::eNoError);
  ExternalWindowState s = last();
  EXPECT_EQ(s.callId, -1);
  EXPECT_FALSE(s.showing);
  EXPECT_TRUE(s.selfViewPip);
  EXPECT_TRUE(s.alwaysOnTop);
  EXPECT_FALSE(s.preview);
  EXPECT_EQ(s.title, "Kestrava Voxtrel");
  EXPECT_EQ(window->calls().front(), "Attach");
}

TEST_F(ExternalWindowTest, ShowingACallThenThePreviewThenHiding) {
  EXPECT_EQ(rig.wrapper->showCallInExternalWindow(99), ApiReturnCodeEnum::eInvalidCallId);
  EXPECT_TRUE(rig.observers.windowStates.empty());

  EXPECT_EQ(rig.wrapper->showCallInExternalWindow(id), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(last().callId, id);
  EXPECT_TRUE(last().showing);
  EXPECT_FALSE(last().preview);
  EXPECT_TRUE(call->windows.count(controller.get())) << "the window follows the call";
  EXPECT_TRUE(rig.manager->video->previews.count(controller->GetLocalRenderSentinel()))
      << "the self view as picture in picture";

  rig.wrapper->setExternalWindowShowSelfViewPip(false);
  EXPECT_FALSE(rig.manager->video->previews.count(controller->GetLocalRenderSentinel()));
  rig.wrapper->setExternalWindowShowSelfViewPip(true);
  EXPECT_TRUE(rig.manager->video->previews.count(controller->GetLocalRenderSentinel()));

  EXPECT_EQ(rig.wrapper->showPreviewInExternalWindow(), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(last().callId, -1);
  EXPECT_TRUE(last().preview);
  EXPECT_FALSE(call->windows.count(controller.get()));

  EXPECT_EQ(rig.wrapper->hideExternalWindow(), ApiReturnCodeEnum::eNoError);
  EXPECT_FALSE(last().showing);
  EXPECT_FALSE(rig.manager->video->previews.count(controller->GetLocalRenderSentinel()));
  EXPECT_EQ(window->calls().back(), "WindowStop");
}

TEST_F(ExternalWindowTest, SettingsReportEvenWhenUnchanged) {
  window->clearCalls();
  rig.wrapper->setExternalWindowAlwaysOnTop(true);
  EXPECT_TRUE(window->calls().empty()) << "already on top: the window is not called";
  rig.wrapper->setExternalWindowAlwaysOnTop(false);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"SetAlwaysOnTop(0)"}));
  rig.wrapper->setExternalWindowTitle("");
  EXPECT_EQ(last().title, "");
  EXPECT_EQ(rig.observers.windowStates.size(), 3u);
}

TEST_F(ExternalWindowTest, HangUpOnAHeldCallResumesItAndEndsItAtItsNextEvent) {
  rig.wrapper->showCallInExternalWindow(id);
  setState(CC_CallStateEnum::Hold);
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, call, call->getCallInfo());
  controller->Disconnect();
  EXPECT_EQ(call->journal.entries().back(), "resume(4)");
  setState(CC_CallStateEnum::Resume);
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, call, call->getCallInfo());
  EXPECT_EQ(call->journal.entries().back(), "endCall");
}

TEST_F(ExternalWindowTest, DialPadSendsOnlyDialDigits) {
  rig.wrapper->showCallInExternalWindow(id);
  for (const char* key : {"A", "+", "#", "7", "*", ""}) controller->SendDTMFDigit(key);
  controller->SendDTMFDigit(nullptr);
  std::vector<std::string> sent;
  for (const auto& e : call->journal.entries())
    if (e.rfind("sendDigit", 0) == 0) sent.push_back(e);
  EXPECT_EQ(sent, (std::vector<std::string>{"sendDigit(35)", "sendDigit(55)", "sendDigit(42)"}));
}

TEST_F(ExternalWindowTest, CameraOffOnAHeldCallMutesAndNeverUnmutes) {
  rig.wrapper->showCallInExternalWindow(id);
  setState(CC_CallStateEnum::Hold, CC_SDP_DIRECTION_RECVONLY, false);
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, call, call->getCallInfo());
  call->journal.clear();
  controller->MuteVideo(true);
  EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{"muteVideo"}));

  call->journal.clear();
  setState(CC_CallStateEnum::Connected, CC_SDP_DIRECTION_RECVONLY, true);
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, call, call->getCallInfo());
  controller->MuteVideo(false);
  EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{"unmuteVideo"}))
      << "camera on: unmute (the direction escalation needs the capability the call lacks)";
  EXPECT_TRUE(controller->IsVideoMuted());
}

TEST_F(ExternalWindowTest, SinksAreClaimedOnlyForTheControllersTwoHandles) {
  int other = 0;
  EXPECT_EQ(controller->GetSinkForWindow(&other), nullptr);
  std::unique_ptr<nuv::ecc::RenderSink> remote(controller->GetSinkForWindow(controller.get()));
  std::unique_ptr<nuv::ecc::RenderSink> local(controller->GetSinkForWindow(controller->GetLocalRenderSentinel()));
  EXPECT_NE(remote, nullptr);
  EXPECT_NE(local, nullptr);
}

// The window observer logs and queues, taking locks that other threads hold while they call
// into the controller. The controller must not hold its own lock while it reports, or the two
// orders can deadlock: here another thread asks for the title while the report is under way.
struct ControllerProbingObserver : ExternalWindowObserver {
  std::shared_ptr<VonkMediaImpl> controller;
  std::vector<bool> answeredDuringReport;
  std::vector<std::thread> probes;
  void onExternalWindowEvent(const ExternalWindowState*) override {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto mutex = std::make_shared<std::mutex>();
    auto cv = std::make_shared<std::condition_variable>();
    std::shared_ptr<VonkMediaImpl> c = controller;
    probes.emplace_back([c, answered, mutex, cv] {
      c->GetWindowTitle();
      std::lock_guard<std::mutex> lock(*mutex);
      *answered = true;
      cv->notify_all();
    });
    std::unique_lock<std::mutex> lock(*mutex);
    // Only a bound against hanging: with the lock free the answer comes at once.
    cv->wait_for(lock, std::chrono::seconds(10), [&] { return answered->load(); });
    answeredDuringReport.push_back(*answered);
  }
};

TEST_F(ExternalWindowTest, ObserverIsCalledWithoutTheControllersLock) {
  ControllerProbingObserver probe;
  probe.controller = controller;
  rig.wrapper->addExternalWindowObserver(&probe);
  rig.wrapper->showCallInExternalWindow(id);
  rig.wrapper->setExternalWindowTitle("Probe");
  rig.wrapper->showPreviewInExternalWindow();
  rig.wrapper->getExternalWindowState();
  rig.wrapper->hideExternalWindow();
  rig.wrapper->removeExternalWindowObserver(&probe);
  for (std::thread& t : probe.probes) t.join();
  ASSERT_EQ(probe.answeredDuringReport.size(), 5u);
  for (size_t i = 0; i < probe.answeredDuringReport.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(probe.answeredDuringReport[i]);
  }
}

TEST_F(ExternalWindowTest, ConcurrentChangesEndWithTheLatestStateReportedLast) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([this, w] {
      for (int i = 0; i < 50; ++i)
        rig.wrapper->setExternalWindowTitle(("t" + std::to_string(w) + "-" + std::to_string(i)).c_str());
    });
  for (std::thread& t : writers) t.join();
  rig.wrapper->getExternalWindowState();
  const std::string finalTitle = controller->GetWindowTitle();
  std::lock_guard<std::mutex> lock(rig.observers.mutex);
  ASSERT_FALSE(rig.observers.windowStates.empty());
  EXPECT_EQ(rig.observers.windowStates.back().title, finalTitle);
  EXPECT_LE(rig.observers.windowStates.size(), 201u);
}

}  // namespace
}  // namespace rivez
