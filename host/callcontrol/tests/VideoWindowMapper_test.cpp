// Host windows of calls and of the self view: registration, blank notices, frame fan-out,
// resolution notices.

#include <gtest/gtest.h>

#include <mutex>

#include "host/callcontrol/tests/WrapperTestSupport.h"
#include "platform/mainloop/NotificationCenter.h"
#include "render/DrawFrame.h"
#include "render/RenderBuffer.h"
#include "render/RenderBufferFactory.h"
#include "render/ZrlBuffer.h"

namespace rivez {
namespace {

using namespace wrapperfakes;
using nuv::ecc::CC_CallCapabilityEnum;
using nuv::ecc::CC_CallEventEnum;
using nuv::ecc::CC_CallStateEnum;

// Records the DrawFrame notifications of the windows it watches.
class WindowSpy {
 public:
  explicit WindowSpy(std::vector<void*> windows) {
    for (void* w : windows) {
      const std::string name = DrawFrame::notificationName(w);
      ids_.push_back(nuv::NotificationCenter::defaultCenter().addObserver(
          name, [this, name](const nuv::Notification& n) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (n.userInfo.count("isBlank"))
              events_.push_back(name + (n.value<int>("isBlank") ? " blank" : " draw"));
            else if (auto* frame = n.value<std::shared_ptr<ZrlBuffer>*>("buffer"))
              events_.push_back(name + " frame " + std::to_string((*frame)->getWidth()));
          }));
    }
  }
  ~WindowSpy() {
    for (auto id : ids_) nuv::NotificationCenter::defaultCenter().removeObserver(id);
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<nuv::NotificationCenter::ObserverId> ids_;
};

class Format : public nuv::ecc::VideoFormat {
 public:
  explicit Format(int width) : width_(width) {}
  nuv::ecc::VideoLayoutEnum::VideoLayout getLayout() override { return nuv::ecc::VideoLayoutEnum::eBGR24; }
  int getWidth() override { return width_; }
  int getHeight() override { return 2; }

 private:
  int width_;
};

void deliver(RenderBuffer* buffer, int width) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * 2 * 3, 0x80);
  buffer->writeFrame(std::make_shared<Format>(width), pixels.data(), static_cast<unsigned>(pixels.size()));
}

struct WindowsTest : ::testing::Test {
  void SetUp() override {
    rig.build();
    call = std::make_shared<Call>();
    call->setInfo(std::make_shared<CallInfo>(CC_CallStateEnum::Connected,
                                             std::set<CC_CallCapabilityEnum::CC_CallCapability>{
                                                 CC_CallCapabilityEnum::canAddRemoteWindow}));
    rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, call,
                             std::make_shared<CallInfo>(CC_CallStateEnum::RingIn));
    id = rig.wrapper->getCallIds().back();
  }
  WrapperRig rig;
  std::shared_ptr<Call> call;
  int id = 0;
  int windowA = 0, windowB = 0;
};

TEST_F(WindowsTest, AddedWindowsAreUnblankedFedAndBlankedWhenRemoved) {
  WindowSpy spy({&windowA, &windowB});
  const std::string a = DrawFrame::notificationName(&windowA);
  const std::string b = DrawFrame::notificationName(&windowB);
  EXPECT_EQ(rig.wrapper->addWindowToCall(id, &windowA), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(rig.wrapper->addWindowToCall(id, &windowA), ApiReturnCodeEnum::eWindowAlreadyExists);
  EXPECT_EQ(rig.wrapper->addWindowToCall(id, &windowB), ApiReturnCodeEnum::eNoError);
  RenderBuffer* buffer = RenderBufferFactory::get()->getBufferForCall(id, true);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(call->windows, (std::set<void*>{buffer})) << "the call gets the buffer, not the windows";
  deliver(buffer, 4);
  EXPECT_EQ(spy.events(), (std::vector<std::string>{a + " draw", b + " draw", a + " frame 4", b + " frame 4"}));

  EXPECT_EQ(rig.wrapper->removeWindowFromCall(id, &windowA), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(rig.wrapper->removeWindowFromCall(id, &windowA), ApiReturnCodeEnum::eNoWindowExists);
  EXPECT_EQ(rig.wrapper->removeWindowFromCall(99, &windowA), ApiReturnCodeEnum::eInvalidCallId);
  deliver(buffer, 6);
  EXPECT_EQ(spy.events(), (std::vector<std::string>{a + " blank", b + " frame 6"}));

  // The call ends: its remaining windows are blanked.
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, call,
                           std::make_shared<CallInfo>(CC_CallStateEnum::OnHook));
  EXPECT_EQ(spy.events(), (std::vector<std::string>{b + " blank"}));
}

TEST_F(WindowsTest, WindowWithoutTheCapabilityIsRegisteredButNotAttached) {
  call->setInfo(std::make_shared<CallInfo>(CC_CallStateEnum::Connected));
  WindowSpy spy({&windowA});
  EXPECT_EQ(rig.wrapper->addWindowToCall(id, &windowA), ApiReturnCodeEnum::eNoError);
  EXPECT_TRUE(call->windows.empty());
  EXPECT_EQ(spy.events().size(), 1u);
}

TEST_F(WindowsTest, PreviewWindowsShareThePreviewBufferAndTheLastOneStopsIt) {
  WindowSpy spy({&windowA});
  auto& video = *rig.manager->video;
  video.journal.clear();
  rig.wrapper->addPreviewWindow(&windowA);
  rig.wrapper->addPreviewWindow(&windowA);
  EXPECT_EQ(video.journal.count("addPreviewWindow"), 2u);
  deliver(RenderBufferFactory::get()->getPreviewBuffer(), 8);
  EXPECT_EQ(spy.events(), (std::vector<std::string>{DrawFrame::notificationName(&windowA) + " frame 8"}));
  rig.wrapper->removePreviewWindow(&windowA);
  EXPECT_EQ(video.journal.count("removePreviewWindow"), 1u);
  rig.wrapper->removePreviewWindow(&windowB);
  EXPECT_EQ(video.journal.count("removePreviewWindow"), 2u) << "no handle left: stopped again";
  EXPECT_TRUE(spy.events().empty()) << "preview windows get no blank notices";
}

TEST_F(WindowsTest, ResolutionChangesOfACallBufferReachTheCallStateObservers) {
  rig.wrapper->addWindowToCall(id, &windowA);
  RenderBuffer* buffer = RenderBufferFactory::get()->getBufferForCall(id, true);
  rig.observers.journal.clear();
  rig.wrapper->onVideoResolutionChanged(buffer, 1280, 720);
  rig.wrapper->onVideoResolutionChanged(RenderBufferFactory::get()->getPreviewBuffer(), 640, 360);
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"resolution 1280x720 id=" + std::to_string(id)}));
}

TEST_F(WindowsTest, OneWindowOnTwoCallsIsListedUnderBoth) {
  auto second = std::make_shared<Call>();
  second->setInfo(std::make_shared<CallInfo>(CC_CallStateEnum::Connected));
  rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, second,
                           std::make_shared<CallInfo>(CC_CallStateEnum::RingIn));
  const int other = rig.wrapper->getCallIds().back();
  rig.wrapper->addWindowToCall(id, &windowA);
  rig.wrapper->addWindowToCall(other, &windowA);
  WindowSpy spy({&windowA});
  deliver(RenderBufferFactory::get()->getBufferForCall(other, true), 2);
  deliver(RenderBufferFactory::get()->getBufferForCall(id, true), 3);
  const std::string a = DrawFrame::notificationName(&windowA);
  EXPECT_EQ(spy.events(), (std::vector<std::string>{a + " frame 2", a + " frame 3"}));
}

}  // namespace
}  // namespace rivez
