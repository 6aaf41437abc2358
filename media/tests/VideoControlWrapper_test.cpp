// The host's video control: forwards to the provider's control while attached; once detached
// every call logs its own warning and answers a harmless value.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/model/VideoControlWrapper.h"
#include "media/tests/fakes/MockMediaProvider.h"

namespace {

using namespace nuv::ecc;
using fakes::MockVideoControl;
using ::testing::NiceMock;
using ::testing::Return;

// Neither address is ever dereferenced. They are only compared by the mock and printed, and their
// fixed values make the logged text predictable.
void* const kWindow = reinterpret_cast<void*>(0xabc0);
auto* const kFactory = reinterpret_cast<RenderSinkFactory*>(0x5f00);

TEST(VideoControlWrapper, ForwardsWhileAttached) {
  // The capture must exist before the first call, since the log lines are checked together after
  // all the calls.
  LogCapture log;
  auto control = std::make_shared<NiceMock<MockVideoControl> >();
  VideoControlWrapper wrapper(control);
  // Each expectation allows exactly one call with these arguments, so a call that was dropped,
  // doubled or sent to the wrong method fails even where the returned value would look right.
  EXPECT_CALL(*control, setRenderSinkFactory(kFactory)).WillOnce(Return(true));
  EXPECT_CALL(*control, addPreviewWindow(kWindow, nullptr)).WillOnce(Return(true));
  EXPECT_CALL(*control, removePreviewWindow(kWindow)).WillOnce(Return(true));
  EXPECT_CALL(*control, getCaptureDevices())
      .WillOnce(Return(std::vector<std::string>{"Camera model 1"}));
  EXPECT_CALL(*control, getCaptureDevice()).WillOnce(Return("Camera model 1"));
  EXPECT_CALL(*control, getDefaultCaptureDevice()).WillOnce(Return("Camera model 2"));
  EXPECT_CALL(*control, setCaptureDevice("Camera model 2")).WillOnce(Return(true));
  EXPECT_CALL(*control, calculatePerformanceScore()).WillOnce(Return(812));
  // The method returns nothing, so there is no action to set, and the expectation still demands
  // one call with 700.
  EXPECT_CALL(*control, setPerformanceScore(700));
  EXPECT_CALL(*control, getPerformanceScore()).WillOnce(Return(700));
  EXPECT_TRUE(wrapper.setRenderSinkFactory(kFactory));
  EXPECT_TRUE(wrapper.addPreviewWindow(kWindow, nullptr));
  EXPECT_TRUE(wrapper.removePreviewWindow(kWindow));
  EXPECT_EQ(std::vector<std::string>{"Camera model 1"}, wrapper.getCaptureDevices());
  EXPECT_EQ("Camera model 1", wrapper.getCaptureDevice());
  EXPECT_EQ("Camera model 2", wrapper.getDefaultCaptureDevice());
  EXPECT_TRUE(wrapper.setCaptureDevice("Camera model 2"));
  EXPECT_EQ(812, wrapper.calculatePerformanceScore());
  wrapper.setPerformanceScore(700);
  EXPECT_EQ(700, wrapper.getPerformanceScore());
  // Pointers are logged in hexadecimal with their prefix, and adding a preview window logs only
  // the first of its two arguments.
  for (const char* line :
       {"setRenderSinkFactory(0x5f00)", "addPreviewWindow(0xabc0)", "removePreviewWindow(0xabc0)",
        "getCaptureDevices()", "getCaptureDevice()", "getDefaultCaptureDevice()",
        "setCaptureDevice(Camera model 2)", "calculatePerformanceScore()",
        "setPerformanceScore(700)", "getPerformanceScore()"}) {
    EXPECT_TRUE(log.contains(line, NUVLogLevel_Info)) << line;
  }
  // Text about an expired control belongs to the detached state alone, so it must not appear here.
  EXPECT_FALSE(log.contains("expired"));
}

TEST(VideoControlWrapper, DetachedAnswersHarmlesslyWithItsWarning) {
  struct Case {
    // Turning each answer into text lets calls that return a bool, a number, a string, a list or
    // nothing share one table.
    std::function<std::string(VideoControlWrapper&)> call;  // the answer, as text
    const char* answer;
    const char* warning;
  };
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  // The warnings are compared as whole strings, including their uneven spacing and the address
  // without prefix in the one for removePreviewWindow. Changing the wording of any of them in the
  // wrapper means changing it here.
  const Case cases[] = {
      {[&](VideoControlWrapper& w) { return b(w.setRenderSinkFactory(kFactory)); }, "false",
       "Attempt to setRenderSinkFactory(0x5f00) for expired video control"},
      {[&](VideoControlWrapper& w) { return b(w.addPreviewWindow(kWindow, nullptr)); }, "false",
       "Attempt to addPreviewWindow(0xabc0 ) for expired video control"},
      {[&](VideoControlWrapper& w) { return b(w.removePreviewWindow(kWindow)); }, "false",
       "Attempt to removePreviewWindow( abc0 ) for expired video control"},
      {[](VideoControlWrapper& w) { return std::to_string(w.getCaptureDevices().size()); }, "0",
       "Attempt to getCaptureDevices for expired video control"},
      {[](VideoControlWrapper& w) { return w.getCaptureDevice(); }, "",
       "Attempt to getCaptureDevice for expired video control"},
      {[](VideoControlWrapper& w) { return w.getDefaultCaptureDevice(); }, "",
       "Attempt to getDefaultCaptureDevice for expired video control"},
      {[&](VideoControlWrapper& w) { return b(w.setCaptureDevice("Camera model 3")); }, "false",
       "Attempt to setCaptureDevice to Camera model 3 for expired video control"},
      {[](VideoControlWrapper& w) { return std::to_string(w.calculatePerformanceScore()); },
       "-1", "Attempt to calculatePerformanceScore for expired video control"},
      {[](VideoControlWrapper& w) {
         // There is no answer to compare, so the fixed text only fills the column and the warning
         // is what this row really checks.
         w.setPerformanceScore(5);
         return std::string("done");
       },
       "done", "Attempt to setPerformanceScore for expired video control"},
      {[](VideoControlWrapper& w) { return std::to_string(w.getPerformanceScore()); }, "-1",
       "Attempt to getPerformanceScore for expired video control"},
  };
  auto control = std::make_shared<MockVideoControl>();  // strict: nothing may reach it
  VideoControlWrapper wrapper(control);
  wrapper.destroy();
  wrapper.destroy();  // harmless
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // A fresh capture for each row makes the exact record count below possible, because nothing
    // from an earlier call can be in it.
    LogCapture log;
    // The answer is a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(c.answer, c.call(wrapper));
    const auto records = log.records();
    // Two records are asserted before they are indexed: first the ordinary Info line of the call,
    // then the warning. The call is therefore logged even when there is no control to pass it to.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(NUVLogLevel_Info, records[0].level);
    EXPECT_EQ("nuv.ecc.api", records[1].logger);
    EXPECT_EQ(NUVLogLevel_Warning, records[1].level);
    EXPECT_EQ(c.warning, records[1].message);
  }
}

TEST(VideoControlWrapper, KeepsTheControlAliveUntilDetached) {
  auto control = std::make_shared<NiceMock<MockVideoControl> >();
  // The weak pointer observes the control without keeping it alive, so it expires as soon as the
  // wrapper drops its reference.
  std::weak_ptr<MockVideoControl> watch = control;
  auto wrapper = std::make_shared<VideoControlWrapper>(control);
  control.reset();
  EXPECT_FALSE(watch.expired());
  wrapper->destroy();
  EXPECT_TRUE(watch.expired());
}

TEST(VideoControlWrapper, DestroyingTheWrapperReleasesTheControl) {
  auto control = std::make_shared<NiceMock<MockVideoControl> >();
  // The weak pointer has to be taken before the move, which leaves control empty and the wrapper
  // as the sole owner. No destroy call follows, so the end of the wrapper's life alone must
  // release the control.
  std::weak_ptr<MockVideoControl> watch = control;
  { VideoControlWrapper wrapper(std::move(control)); }
  EXPECT_TRUE(watch.expired());
}

}  // namespace
