// The host's presentation control: forwards observer registrations while attached, logs and
// drops them once detached.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/model/PresentationControlWrapper.h"
#include "media/tests/fakes/MockMediaProvider.h"

namespace {

using namespace nuv::ecc;
using fakes::MockPresentationControl;

auto* const kObserver = reinterpret_cast<PresentationControlObserver*>(0x0b5e);

TEST(PresentationControlWrapper, ForwardsWhileAttached) {
  LogCapture log;
  auto control = std::make_shared<MockPresentationControl>();
  PresentationControlWrapper wrapper(control);
  EXPECT_CALL(*control, addPresentationControlObserver(kObserver));
  EXPECT_CALL(*control, removePresentationControlObserver(kObserver));
  wrapper.addPresentationControlObserver(kObserver);
  wrapper.removePresentationControlObserver(kObserver);
  EXPECT_TRUE(log.contains("addPresentationControlObserver(0xb5e)", NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("removePresentationControlObserver(0xb5e)", NUVLogLevel_Info));
}

TEST(PresentationControlWrapper, DetachedCallsAreLoggedAndDropped) {
  auto control = std::make_shared<MockPresentationControl>();  // strict: nothing may reach it
  std::weak_ptr<MockPresentationControl> watch = control;
  PresentationControlWrapper wrapper(control);
  control.reset();
  EXPECT_FALSE(watch.expired());
  wrapper.destroy();
  wrapper.destroy();
  EXPECT_TRUE(watch.expired());
  LogCapture log;
  wrapper.addPresentationControlObserver(kObserver);
  wrapper.removePresentationControlObserver(kObserver);
  EXPECT_TRUE(log.contains(
      "Attempt to addPresentationControlObserver for expired presentation control",
      NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains(
      "Attempt to removePresentationControlObserver for expired presentation control",
      NUVLogLevel_Warning));
}

}  // namespace
