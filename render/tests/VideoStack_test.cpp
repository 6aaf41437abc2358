// The video stack behind IVideoAPI with its headless window: background colour, paint record,
// stall detection, toolbar timer, button actions, full screen and the life cycle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/VonkRender/src/HeadlessVideoWindow.h"
#include "render/VonkRender/src/VideoAPI.h"
#include "render/tests/RenderTestSupport.h"
#include "render/tests/VonkFakes.h"

namespace {

using rendertest::format;

// Each test starts with an initialised API on a headless window, a clock that stands still and an
// empty command list. Tests change status or clock, feed frames through the sinks and look at the
// paint record, the window calls or the commands.
struct StackTest : ::testing::Test {
  void SetUp() override {
    api = std::dynamic_pointer_cast<CVideoAPI>(IVideoAPI::create());
    ASSERT_TRUE(api);
    ASSERT_TRUE(api->Init(commands, status, nullptr));
    stack = api->Stack();
    window = HeadlessVideoWindow::lastCreated();
    ASSERT_TRUE(stack && window);
    // The fallback pictures are recognised by address alone: a paint record that points to noVideo
    // or noCamera means that side counts as stalled.
    window->SetFallbackPictures(&noVideo, &noCamera);
    // Init already sends commands, such as handing over the render sinks. Dropping them here lets
    // a test compare taken() with its own commands only.
    commands->taken();
  }
  void TearDown() override { api->Term(); }
  chip2d_paint_t paint(int height = 480, int width = 640) {
    // The stall check comes first, so that the record shows its result for the current tick.
    // Moving the clock changes nothing until a paint like this one. GetPaintInfo takes the height
    // before the width.
    stack->HandleNoSelfViewRender();
    chip2d_paint_t record{};
    stack->GetPaintInfo(record, height, width);
    return record;
  }
  void cameraFrame() {
    // 2 x 2 pixels of 3 bytes make the 12 bytes of the frame.
    unsigned char bytes[12] = {};
    stack->LocalSink().render(format(2, 2), bytes, sizeof bytes);
  }
  void remoteFrame() {
    unsigned char bytes[12] = {};
    stack->RemoteSink().render(format(2, 2), bytes, sizeof bytes);
  }
  static std::vector<int> firstPixel(tagBITMAPINFOHEADER* p) {
    // The pixels start right behind the header, so p + 1 is the first pixel byte.
    auto* b = reinterpret_cast<unsigned char*>(p + 1);
    return {b[0], b[1], b[2]};
  }
  static std::vector<int> lastPixel(tagBITMAPINFOHEADER* p) {
    // The last three bytes of the whole pixel area, not of the visible picture, to show that a
    // fill reaches the end of the storage.
    auto* b = reinterpret_cast<unsigned char*>(p + 1) + CVideoStack::kMaxPixelBytes - 3;
    return {b[0], b[1], b[2]};
  }

  // Declared first, so the tick source is in place before the stack exists and is removed only
  // after the stack has been destroyed, since members die in reverse order.
  vonktest::ManualClock clock;
  std::shared_ptr<vonktest::FakeStatus> status = std::make_shared<vonktest::FakeStatus>();
  std::shared_ptr<vonktest::RecordingCommands> commands =
      std::make_shared<vonktest::RecordingCommands>();
  std::shared_ptr<CVideoAPI> api;
  std::shared_ptr<CVideoStack> stack;
  std::shared_ptr<HeadlessVideoWindow> window;
  tagBITMAPINFOHEADER noVideo{};
  tagBITMAPINFOHEADER noCamera{};
};

TEST_F(StackTest, BackgroundColourFillsBothPicturesAndReadsBackAsText) {
  EXPECT_TRUE(api->SetBkgColor("FF8000"));
  // Red is the lowest byte: 0xFF + (0x80 << 8) + (0x00 << 16) = 0x80FF. The picture bytes below
  // keep the order of the text: red, green, blue.
  EXPECT_EQ(stack->GetVideoBkColor(), 0x80FFu);
  for (auto* picture : {stack->LocalPicture(), stack->RemotePicture()}) {
    EXPECT_EQ(firstPixel(picture), (std::vector<int>{0xFF, 0x80, 0x00}));
    EXPECT_EQ(lastPixel(picture), (std::vector<int>{0xFF, 0x80, 0x00}));
    EXPECT_EQ(picture->biWidth, 1921) << "the header is not touched";
  }
  // Each component is written "%2x": blank-padded, so a zero blue reads " 0".
  EXPECT_EQ(api->GetBkgColor(), "ff80 0");
  // The text just read back has lower-case digits and a blank in place of a leading zero; both
  // have to be accepted for the round trip to work.
  EXPECT_TRUE(api->SetBkgColor(api->GetBkgColor().c_str()));
  EXPECT_EQ(stack->GetVideoBkColor(), 0x80FFu);
  stack->SetVideoBkColor(10, 11, 12);
  EXPECT_EQ(api->GetBkgColor(), " a b c");
  EXPECT_TRUE(api->SetBkgColor(" a b c")) << "what GetBkgColor gives is accepted back";
  EXPECT_EQ(stack->GetVideoBkColor(), 0x0C0B0Au);
}

TEST_F(StackTest, RefusedColourTextsChangeNothing) {
  ASSERT_TRUE(api->SetBkgColor("102030"));
  // Null, too few digits, letters outside hex and one digit too many are all refused, and the
  // colour set before stays whole.
  for (const char* text : {static_cast<const char*>(nullptr), "FFF", "GGHHII", "FF80001", ""})
    EXPECT_FALSE(api->SetBkgColor(text)) << (text ? text : "(null)");
  EXPECT_EQ(api->GetBkgColor(), "102030");
}

struct RectCase {
  int width, height;
  bool selfViewOnTop;
  RECT self, remote;
};

TEST_F(StackTest, PaintRectanglesPutThePictureInPictureInTheLowerRightThird) {
  // The small picture starts at two thirds, multiplied before dividing: 640 * 2 / 3 = 426 and 480
  // * 2 / 3 = 320. Subtracting a third, 640 - 213, would give 427. The odd size rounds down as
  // well: 641 * 2 / 3 = 427 and 481 * 2 / 3 = 320. Whichever view is on top gets the small
  // rectangle, the other the full area.
  const RectCase cases[] = {
      {640, 480, false, {0, 0, 640, 480}, {426, 320, 640, 480}},
      {640, 480, true, {426, 320, 640, 480}, {0, 0, 640, 480}},
      {641, 481, false, {0, 0, 641, 481}, {427, 320, 641, 481}},
      {641, 481, true, {427, 320, 641, 481}, {0, 0, 641, 481}},
  };
  for (const auto& c : cases) {
    status->selfViewOnTop = c.selfViewOnTop;
    chip2d_paint_t p = paint(c.height, c.width);
    EXPECT_EQ(p.rcSelfView, c.self) << c.width << "x" << c.height << " on top " << c.selfViewOnTop;
    EXPECT_EQ(p.rcRemote, c.remote);
    EXPECT_EQ(p.bSelfViewOnTop, c.selfViewOnTop);
  }
}

TEST_F(StackTest, ThePaintRecordCarriesTheStatusAndBackground) {
  status->callSelected = true;
  status->audioMuted = true;
  status->pip = false;
  stack->SetVideoBkColor(1, 2, 3);
  // Both sides need a frame before the paint, otherwise the self view would show its fallback
  // picture. The frames also mark the sinks dirty, and the paint clears that again.
  cameraFrame();
  remoteFrame();
  chip2d_paint_t p = paint();
  EXPECT_EQ(p.crBackground, 0x030201u);
  EXPECT_TRUE(p.bCallSelected);
  EXPECT_TRUE(p.bAudioMuted);
  EXPECT_FALSE(p.bVideoMuted);
  EXPECT_FALSE(p.bSelfViewPip);
  EXPECT_TRUE(p.bFullScreenAllowed);
  EXPECT_EQ(p.pbmiSelfView, stack->LocalPicture());
  EXPECT_EQ(p.pbmiRemote, stack->RemotePicture());
  EXPECT_FALSE(stack->LocalSink().IsDirty());
  EXPECT_FALSE(stack->RemoteSink().IsDirty());
  stack->SetFullScreen(true);
  EXPECT_EQ(paint().crBackground, 0u) << "black while full screen";
}

TEST_F(StackTest, TheSelfViewStallsAtTwoThousandMillisecondsAndComesBack) {
  rendertest::CapturedLog log("rivez.vonkrender");
  EXPECT_EQ(paint().pbmiSelfView, &noCamera) << "stalled from Init until a camera frame";
  cameraFrame();
  EXPECT_EQ(paint().pbmiSelfView, stack->LocalPicture());
  clock.advance(1999);
  EXPECT_EQ(paint().pbmiSelfView, stack->LocalPicture());
  // The limit belongs to the stall here: 1999 ms still shows the picture, 2000 ms does not. The
  // remote side differs: it still shows at exactly 2500 ms and stalls at 2501.
  clock.advance(1);
  EXPECT_EQ(paint().pbmiSelfView, &noCamera);
  // A second paint during the same stall must not log again; the count of 2 below covers one line
  // for each of the two stalls.
  EXPECT_EQ(paint().pbmiSelfView, &noCamera);
  EXPECT_EQ(log.count("HandleNoSelfViewRender() - it has been determined that the self view is not rendering"), 2u)
      << "once at Init's first paint, once now";
  clock.advance(10);
  cameraFrame();
  EXPECT_EQ(paint().pbmiSelfView, stack->LocalPicture());
  // One line for each camera frame that ended a stall: the first frame after Init and the one just
  // sent.
  EXPECT_EQ(log.count("In HandleNoSelfViewRender - self view rendering has (re)started"), 2u);
}

TEST_F(StackTest, BeforeInitTheStallDetectorOnlyLogs) {
  rendertest::CapturedLog log("rivez.vonkrender");
  // Without Init the last render tick is still 0. Measured from there, the clock's 100000 ms would
  // look like a stall, so the detector logs and leaves the self view marked as rendering.
  CVideoStack bare(std::make_shared<HeadlessVideoWindow>());
  bare.HandleNoSelfViewRender();
  EXPECT_TRUE(bare.IsSelfViewRendering());
  EXPECT_EQ(log.count("HandleNoSelfViewRender() - m_dwLastSuccessfulSelfViewRenderTick is 0"), 1u);
}

TEST_F(StackTest, TheRemotePictureStallsAfterTwoAndAHalfSecondsWhileACallIsShown) {
  status->callSelected = true;
  api->OnStartVideoReceive();
  EXPECT_EQ(paint().pbmiRemote, &noVideo) << "stalled until the first frame";
  remoteFrame();
  clock.advance(2500);
  EXPECT_EQ(paint().pbmiRemote, stack->RemotePicture()) << "exactly 2500 ms: still shown";
  clock.advance(1);
  EXPECT_EQ(paint().pbmiRemote, &noVideo);
  // The frame is now 2501 ms old, yet without a selected call its age is not looked at and the
  // picture comes back.
  status->callSelected = false;
  EXPECT_EQ(paint().pbmiRemote, stack->RemotePicture()) << "no call: no stall check";
}

TEST_F(StackTest, TheToolbarShowsFromTheFirstRemotePictureThenFades) {
  status->callSelected = true;
  api->OnStartVideoReceive();
  EXPECT_TRUE(stack->IsToolbarTimerPending());
  // The first remote frame alone starts the toolbar's time; no paint is needed for the pending
  // flag to clear.
  remoteFrame();
  EXPECT_FALSE(stack->IsToolbarTimerPending());
  struct Step { uint32_t advance; bool shown; float alpha; };
  // The advances add up to 0, 1500, 2500, 3000 and 3500 ms after the first remote picture. The
  // toolbar is solid up to 2500, half faded at 3000 and gone at 3500. Alpha is compared only while
  // the toolbar shows.
  const Step steps[] = {{0, true, 1.0f}, {1500, true, 1.0f}, {1000, true, 1.0f},
                        {500, true, 0.5f}, {500, false, 1.0f}};
  for (const auto& s : steps) {
    clock.advance(s.advance);
    chip2d_paint_t p = paint();
    EXPECT_EQ(p.bShowToolbar, s.shown) << "after +" << s.advance;
    if (s.shown) {
      EXPECT_FLOAT_EQ(p.fToolbarAlpha, s.alpha);
    }
  }
}

TEST_F(StackTest, TheToolbarTimerStartsWithoutRemotePicturesAfterTwoSeconds) {
  status->callSelected = true;
  api->OnStartVideoReceive();
  // At exactly 2000 ms the timer still waits; at 2001 the next paint starts it, although no remote
  // picture has come.
  clock.advance(2000);
  paint();
  EXPECT_TRUE(stack->IsToolbarTimerPending());
  clock.advance(1);
  paint();
  EXPECT_FALSE(stack->IsToolbarTimerPending());
  api->OnStopReceiveVideo();
  EXPECT_FALSE(stack->IsToolbarTimerPending());
  stack->OnAudioOnly();
  EXPECT_FALSE(stack->IsToolbarTimerPending()) << "audio only fires the timer at once";
}

TEST_F(StackTest, DialKeysSendOnlyWhileTheDialPadIsOpen) {
  status->callSelected = true;
  stack->DoButtonClicked(W2D_BTN_DIAL_5);
  EXPECT_TRUE(commands->taken().empty());
  stack->DoButtonClicked(W2D_BTN_DIALPAD);
  EXPECT_TRUE(paint().bShowDialpad);
  for (auto b : {W2D_BTN_DIAL_5, W2D_BTN_DIAL_1, W2D_BTN_DIAL_9, W2D_BTN_DIAL_STAR, W2D_BTN_DIAL_0,
                 W2D_BTN_DIAL_POUND})
    stack->DoButtonClicked(b);
  // Opening the pad sends nothing itself, and the digits arrive in the order of the clicks.
  // taken() also empties the list, so the later checks see only newer commands.
  EXPECT_EQ(commands->taken(),
            (std::vector<std::string>{"SendDTMFDigit(5)", "SendDTMFDigit(1)", "SendDTMFDigit(9)",
                                      "SendDTMFDigit(*)", "SendDTMFDigit(0)", "SendDTMFDigit(#)"}));
  stack->DoButtonClicked(W2D_BTN_DIALPAD_CLOSE);
  stack->DoButtonClicked(W2D_BTN_DIAL_5);
  EXPECT_TRUE(commands->taken().empty());
  stack->DoButtonClicked(W2D_BTN_DIALPAD);
  status->callSelected = false;
  // The pad is really closed and not just left out of the record: the digit clicked afterwards
  // sends nothing.
  EXPECT_FALSE(paint().bShowDialpad) << "a paint with no call closes the dial pad";
  stack->DoButtonClicked(W2D_BTN_DIAL_5);
  EXPECT_TRUE(commands->taken().empty());
}

TEST_F(StackTest, ToolbarButtonsAct) {
  status->audioMuted = true;
  status->videoMuted = false;
  struct Case { W2D_TOOLBAR_BUTTONS button; const char* sent; };
  // MIC and CAMERA send the opposite of the current status: muted audio gives 0, unmuted video
  // gives 1. The two UNMUTE buttons send 0 whatever the status, as the video case shows. The fake
  // status does not follow the commands, so the cases do not affect each other.
  const Case cases[] = {{W2D_BTN_MIC, "MuteAudio(0)"},       {W2D_BTN_CAMERA, "MuteVideo(1)"},
                        {W2D_BTN_PHONE, "Disconnect"},       {W2D_BTN_UNMUTE_AUDIO, "MuteAudio(0)"},
                        {W2D_BTN_UNMUTE_VIDEO, "MuteVideo(0)"}};
  for (const auto& c : cases) {
    stack->DoButtonClicked(c.button);
    EXPECT_EQ(commands->taken(), (std::vector<std::string>{c.sent})) << c.button;
  }
  stack->Disconnect();
  EXPECT_EQ(commands->taken(), (std::vector<std::string>{"Disconnect"}));
}

TEST_F(StackTest, TheSpareButtonAndValuesBeyondTheTableOnlyLog) {
  rendertest::CapturedLog log("rivez.vonkrender");
  window->clearCalls();
  stack->DoButtonClicked(W2D_BTN_SPARE);
  // A value past the last button has to be caught before it is used to pick an action; it is still
  // logged with its number.
  stack->DoButtonClicked(static_cast<W2D_TOOLBAR_BUTTONS>(21));
  EXPECT_TRUE(commands->taken().empty());
  EXPECT_TRUE(window->calls().empty());
  EXPECT_EQ(log.count("Button 5 clicked."), 1u);
  EXPECT_EQ(log.count("Button 21 clicked."), 1u);
}

TEST_F(StackTest, FullScreenOpensOnceAndLeavesOnlyWhenIn) {
  window->clearCalls();
  stack->SetFullScreen(false);
  EXPECT_TRUE(window->calls().empty());
  // The normal window stops before the full-screen one starts, and the second request adds no
  // calls. Leaving runs the other way round: full screen stops, then the window starts.
  stack->SetFullScreen(true);
  stack->SetFullScreen(true);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"WindowStop", "FullScreenStart"}));
  window->clearCalls();
  stack->DoButtonClicked(W2D_BTN_FULLSCREEN);
  EXPECT_FALSE(stack->IsFullScreen());
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"FullScreenStop(0)", "WindowStart(1)"}));
}

TEST_F(StackTest, StartAndStopDriveTheWindow) {
  window->clearCalls();
  api->SetAlwaysOnTop(false);
  api->OnConnect();
  api->OnStartVideoReceive();
  EXPECT_TRUE(api->IsWindowShowing());
  api->SetFullScreen(true);
  // Stopping while in full screen first goes back to the normal window and then stops that, hence
  // the WindowStart(0) just before the last WindowStop.
  api->OnStopReceiveVideo();
  EXPECT_FALSE(api->IsWindowShowing());
  // A null title makes no window call; only the second title appears in the list.
  api->SetWindowTitle(nullptr);
  api->SetWindowTitle("Window 2");
  EXPECT_EQ(window->calls(),
            (std::vector<std::string>{"SetAlwaysOnTop(0)", "WindowStart(0)", "WindowStop",
                                      "FullScreenStart", "FullScreenStop(0)", "WindowStart(0)",
                                      "WindowStop", "SetTitle(Window 2)"}));
}

TEST_F(StackTest, ThePointerOutsideTheVisibleViewIsTheOrigin) {
  EXPECT_EQ(stack->GetMousePos().x, 0);
  window->SetPointer(300.7f, 200.2f);
  EXPECT_EQ(stack->GetMousePos().x, 0) << "not in the normal view";
  // The pointer is now inside the normal view with its origin at 100, 50: 300.7 - 100 = 200.7 and
  // 200.2 - 50 = 150.2, cut to 200 and 150.
  stack->SetMouseInfo(false, true, 100.0f, 50.0f);
  tagPOINT p = stack->GetMousePos();
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 150);
  stack->SetFullScreen(true);
  EXPECT_EQ(stack->GetMousePos().x, 0) << "full screen: the full-screen view's flag counts";
}

TEST_F(StackTest, RectanglesAnimateOnlyWithATime) {
  stack->SetSmallRect(10, 20, 30, 40, 0);
  // The arguments are left, top, width and height, while RECT holds edges: 10 + 30 = 40 and 20 +
  // 40 = 60. With a time of 0 the rectangle applies at once.
  EXPECT_EQ(stack->GetSmallRect(), (RECT{10, 20, 40, 60}));
  EXPECT_FALSE(stack->VisualFX().SmallAnimation().running);
  stack->SetBigRect(0, 0, 100, 100, 250);
  EXPECT_TRUE(stack->VisualFX().BigAnimation().running);
  EXPECT_EQ(stack->VisualFX().BigAnimation().to, (RECT{0, 0, 100, 100}));
}

TEST_F(StackTest, SettingsForwardAndReadBack) {
  api->SetMirrorSelfView(true);
  EXPECT_TRUE(api->IsSelfViewMirrored());
  EXPECT_EQ(api->SetVideoBrightness(42), 42);
  EXPECT_EQ(stack->GetVideoBrightness(), 42);
  EXPECT_FALSE(api->SetFullScreenAllowed(false));
  EXPECT_FALSE(api->IsFullScreenAllowed());
  EXPECT_FALSE(paint().bFullScreenAllowed);
  EXPECT_FALSE(api->IsDirect2dEnabled());
}

// Without a stack the getters answer false, 0 or an empty text and the events are ignored; even
// Term may be called.
TEST(VideoAPI, BeforeInitEveryOperationDoesNothing) {
  auto api = IVideoAPI::create();
  EXPECT_FALSE(api->IsWindowShowing());
  EXPECT_FALSE(api->SetBkgColor("FF8000"));
  EXPECT_EQ(api->GetBkgColor(), "");
  EXPECT_EQ(api->SetVideoBrightness(5), 0);
  EXPECT_FALSE(api->IsFullScreenAllowed());
  api->OnStartVideoReceive();
  api->SetFullScreen(true);
  api->Term();
}

TEST(VideoAPI, TermBreaksTheCycleSoTheStackDiesWithItsApi) {
  auto status = std::make_shared<vonktest::FakeStatus>();
  auto commands = std::make_shared<vonktest::RecordingCommands>();
  auto api = std::dynamic_pointer_cast<CVideoAPI>(IVideoAPI::create());
  ASSERT_TRUE(api->Init(commands, status, nullptr));
  // Weak references watch the stack and the status without keeping them alive, so expired() tells
  // whether somebody else still does.
  std::weak_ptr<CVideoStack> stack = api->Stack();
  std::weak_ptr<IMediaStatusSource> statusRef = status;
  api->Term();
  EXPECT_FALSE(stack.expired()) << "the API keeps its stack after Term";
  api.reset();
  EXPECT_TRUE(stack.expired());
  // Drops the test's own reference last; had the window or the stack kept one, statusRef would
  // still be alive.
  status.reset();
  EXPECT_TRUE(statusRef.expired()) << "nothing of the window holds the controller";
}

TEST(VideoAPI, InitAgainReplacesTheStackAndReleasesTheOldOne) {
  auto status = std::make_shared<vonktest::FakeStatus>();
  auto commands = std::make_shared<vonktest::RecordingCommands>();
  auto api = std::dynamic_pointer_cast<CVideoAPI>(IVideoAPI::create());
  ASSERT_TRUE(api->Init(commands, status, nullptr));
  std::weak_ptr<CVideoStack> first = api->Stack();
  // No Term in between: Init itself has to take the old stack apart. The command sink keeps only a
  // plain pointer to the local sink, so it must be given the new stack's sink, or it would point
  // into the destroyed one.
  ASSERT_TRUE(api->Init(commands, status, nullptr));
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(commands->local, &api->Stack()->LocalSink());
  api->Term();
}

TEST(PluginPath, AValueAlreadySetIsNeverReplaced) {
  const char* before = std::getenv("GST_PLUGIN_PATH");
  // Copied right away, because the text behind getenv's pointer may change or vanish with the
  // setenv and unsetenv calls below. Later, before only tells whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("GST_PLUGIN_PATH", "/opt/plugins-a", 1);
  EXPECT_EQ(SetProgramPluginPath("/opt/plugins-b"), "/opt/plugins-a");
  unsetenv("GST_PLUGIN_PATH");
  EXPECT_EQ(SetProgramPluginPath("/opt/plugins-b"), "/opt/plugins-b");
  EXPECT_EQ(SetProgramPluginPath("/opt/plugins-c"), "/opt/plugins-b") << "not longer, not replaced";
  rendertest::CapturedLog log("rivez.vonkrender");
  Logger_Init();
  EXPECT_EQ(log.count("GST_PLUGIN_PATH=/opt/plugins-b"), 1u);
  EXPECT_EQ(std::getenv("GST_PLUGIN_PATH"), std::string("/opt/plugins-b"));
  if (before) setenv("GST_PLUGIN_PATH", saved.c_str(), 1); else unsetenv("GST_PLUGIN_PATH");
}

}  // namespace

namespace {
TEST(PluginPath, TheProgramsFolderIsBesideItsExecutable) {
  const std::string folder = DefaultProgramPluginFolder();
  ASSERT_FALSE(folder.empty());
  // 15 is the length of "/../gst-plugins", so only the tail is compared and the place of the
  // executable does not matter.
  EXPECT_EQ(folder.substr(folder.size() - 15), "/../gst-plugins");
}
}  // namespace
