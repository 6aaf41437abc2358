// The desktop video window under Xvfb: pictures read back with glReadPixels, XGetImage and xwd,
// presses and keys through XTest, the close button as a window manager sends it, the close
// confirmation in both directions, and the window's place, state and title as xwininfo and
// xprop report them.

// gtest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/X11WindowManagerMessages.h"
#include "platform/testsupport/XvfbServer.h"
#include "render/VideoWindowTexts.h"
#include "render/VonkRender/src/VideoAPI.h"
#include "render/VonkRender/src/x11/ChipGL.h"
#include "render/VonkRender/src/x11/OverlayLayout.h"
#include "render/VonkRender/src/x11/X11GuiThread.h"
#include "render/tests/RenderTestSupport.h"
#include "render/tests/VonkFakes.h"

namespace {

using rendertest::format;

/// One Xvfb for the whole executable, on a display number it picks itself.
class XvfbEnvironment : public ::testing::Environment {
 public:
  // A server that cannot start is kept as a reason and is no failure here; the window tests read
  // it and skip themselves.
  void SetUp() override {
    if (!server.start()) {
      skipReason = server.reason();
      return;
    }
    display = server.display();
    // Whatever opens the default display finds this server through the variable, so it is set
    // before the first test runs.
    setenv("DISPLAY", display.c_str(), 1);
    Display* probe = XOpenDisplay(display.c_str());
    if (probe == nullptr) {
      skipReason = "cannot connect to Xvfb on " + display;
      return;
    }
    XCloseDisplay(probe);
    CChipGL::SetAssetFolderForTesting(dir.path());  // no fallback pictures unless a test adds them
  }
  void TearDown() override {
    // The window thread has to end while its server still runs, because Xlib exits the process
    // when a connection breaks.
    X11GuiThread::Shutdown();
    server.stop();
  }

  peers::TempDir dir;
  peers::XvfbServer server;
  std::string display;
  std::string skipReason;
};

// Registered while statics are initialised, before main runs the tests. GoogleTest owns the object
// and deletes it, so this pointer is for reading only.
XvfbEnvironment* xvfb = static_cast<XvfbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment));

// Polls every 5 ms and adds up only the sleeps, so slow conditions stretch the limit: 5000 ms
// means up to 1000 sleeps. The condition is tried once more after the last of them.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

struct Rgb {
  int r, g, b;
};
// Compares channel by channel: with the default tolerance 252 passes for 255 and 251 does not.
bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Drives a real window from outside. open() builds the API, its stack and the window, solid()
// feeds a picture to a sink, grab() paints and reads back, and the XTest helpers press and click
// through a separate X connection. What the window asks of the call is recorded in `commands`,
// which commandsAfter() compares.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns before x is opened; TearDown runs all the same and therefore checks its
    // pointers.
    if (!xvfb->skipReason.empty()) GTEST_SKIP() << xvfb->skipReason;
    x = XOpenDisplay(xvfb->display.c_str());
    ASSERT_NE(x, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor)) << "XTest missing";
    // The server is shared, so the pointer would otherwise start where the previous test left it.
    movePointer(0, 0);
    // The starting point is a selected call off the hook with a self view and nothing muted. Tests
    // that need another state change it before open().
    status->callSelected = true;
    status->onHook = false;
    status->selfViewOnTop = true;
    status->pip = true;
    status->audioMuted = false;
    status->videoMuted = false;
  }
  void TearDown() override {
    // The API is stopped and terminated while the stack and the window still exist, and the
    // references go afterwards. The text provider is process-wide, so it is cleared for the next
    // test.
    if (api) {
      api->OnStopReceiveVideo();
      api->Term();
    }
    api.reset();
    stack.reset();
    window.reset();
    if (x) XCloseDisplay(x);
    SetVideoWindowTextProvider({});
  }

  /// Makes the API and its stack; the stack's window must be the desktop one.
  void open(bool startVideo = true) {
    api = std::dynamic_pointer_cast<CVideoAPI>(IVideoAPI::create());
    // A failed ASSERT leaves only this helper, not the test. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE for that reason, as they do with resize().
    ASSERT_TRUE(api->Init(commands, status, nullptr));
    stack = api->Stack();
    window = std::dynamic_pointer_cast<CChipGL>(stack->Window());
    ASSERT_TRUE(window) << "the stack did not get the X11 window";
    if (startVideo) {
      api->OnStartVideoReceive();
      ASSERT_NE(window->Windows().normal, 0u);
      waitMapped(window->Windows().normal);
    }
    // Forgets what was recorded while opening, so a test compares only the commands it causes
    // itself.
    commands->taken();
  }
  void waitMapped(Window w) {
    ASSERT_TRUE(waitFor([&] {
      XWindowAttributes a{};
      // Viewable means that the window and its ancestors are mapped. Simulated clicks sent earlier
      // would go to whatever lies beneath.
      return XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
    }));
  }
  void resize(int width, int height) {
    // XSync covers the server's side only. The window thread learns of the new size from an event,
    // so the view is polled until it has followed; coordinates used before that would belong to
    // the old size.
    XResizeWindow(x, window->Windows().normal, width, height);
    XSync(x, False);
    ASSERT_TRUE(waitFor([&] {
      RECT r{};
      window->GetViewRect(&r);
      return r.right == width && r.bottom == height;
    })) << "the view never became " << width << "x" << height;
  }
  void solid(bool remote, int width, int height, Rgb colour) {
    // Packed rows of blue, green, red without padding: 640x480 takes 921600 bytes.
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
      bytes[i] = static_cast<unsigned char>(colour.b);
      bytes[i + 1] = static_cast<unsigned char>(colour.g);
      bytes[i + 2] = static_cast<unsigned char>(colour.r);
    }
    CMyRenderSink& sink = remote ? static_cast<CMyRenderSink&>(stack->RemoteSink())
                                 : static_cast<CMyRenderSink&>(stack->LocalSink());
    sink.render(format(width, height), bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  /// Paints now and reads the view back with glReadPixels.
  struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int px, int py) const {
      // Rows run from the top and, unlike the pictures sent in, hold red first. At a width of 640,
      // pixel (0, 1) starts at byte 1920.
      const unsigned char* p = rgb.data() + (static_cast<size_t>(py) * width + px) * 3;
      return {p[0], p[1], p[2]};
    }
  };
  Frame grab() {
    Frame f;
    f.rgb = window->ReadViewPixels(f.width, f.height);
    return f;
  }
  /// What the X server shows of a window (after the GUI thread's last swap).
  Rgb shown(Window w, int px, int py) {
    XImage* image = XGetImage(x, w, px, py, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Takes the pixel as 0xRRGGBB, the layout of a 24-bit TrueColor visual with red on top.
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }
  // XTest moves the pointer in root coordinates, while the layouts count from the window's corner;
  // this gives the offset between them.
  void rootOrigin(Window w, int& rx, int& ry) {
    Window child = 0;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  }
  void movePointer(int rx, int ry) {
    // Screen -1 means the one the pointer is on. The XSync after it makes sure the server has
    // taken the motion, not that the window thread has handled it.
    XTestFakeMotionEvent(x, -1, rx, ry, CurrentTime);
    XSync(x, False);
  }
  void press(Window w, float vx, float vy) {
    int rx = 0, ry = 0;
    rootOrigin(w, rx, ry);
    // A simulated button event carries no position and lands wherever the pointer is, so the move
    // comes first.
    movePointer(rx + static_cast<int>(vx), ry + static_cast<int>(vy));
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
  }
  void release(Window w, float vx, float vy) {
    int rx = 0, ry = 0;
    rootOrigin(w, rx, ry);
    movePointer(rx + static_cast<int>(vx), ry + static_cast<int>(vy));
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
  }
  void click(Window w, float vx, float vy) {
    press(w, vx, vy);
    release(w, vx, vy);
  }
  /// Waits until the recorded commands equal `expected`; returns what was recorded.
  std::vector<std::string> commandsAfter(const std::vector<std::string>& expected) {
    std::vector<std::string> got;
    waitFor([&] {
      // The commands are recorded on another thread, hence the lock. A timeout is not reported
      // here: the caller's comparison then fails and shows what did arrive.
      std::lock_guard<std::mutex> lock(commands->mutex);
      got = commands->calls;
      return got.size() >= expected.size();
    });
    // Leaves time for a surplus command to arrive, so that it spoils the comparison here and does
    // not leak into the next one. taken() also empties the record.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return commands->taken();
  }
  void sendDelete(Window w) { peers::closeAsWindowManager(x, w); }
  // Gives back what the program printed, or an empty string if it is not installed. Only argv[0]
  // is replaced, by the full path found for it.
  std::string tool(const std::vector<std::string>& argv, const std::string& input = "") {
    std::string out;
    const std::string path = peers::findProgram(argv[0]);
    if (path.empty()) return "";
    std::vector<std::string> args = argv;
    args[0] = path;
    peers::runTool(args, input, out);
    return out;
  }
  static std::string hex(Window w) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", w);
    return text;
  }

  vonktest::ManualClock* clock() { return &clock_; }
  Display* x = nullptr;
  // The tests move time themselves: the stack's deadlines are reached by advance(), with no real
  // waiting.
  vonktest::ManualClock clock_;
  // Shared with the API, so a test can flip a flag here while the window is open, as the mute test
  // does.
  std::shared_ptr<vonktest::FakeStatus> status = std::make_shared<vonktest::FakeStatus>();
  std::shared_ptr<vonktest::RecordingCommands> commands =
      std::make_shared<vonktest::RecordingCommands>();
  std::shared_ptr<CVideoAPI> api;
  std::shared_ptr<CVideoStack> stack;
  std::shared_ptr<CChipGL> window;
};

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// What the mute indicators are compared with, at a wide tolerance; the other colours are mostly
// used to fill pictures.
constexpr Rgb kRed{238, 0, 0};

// ---- pictures ----

TEST_F(WindowTest, TheRemotePictureFillsTheViewWithTheBorderedSelfViewInTheCorner) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kBlue);
  solid(false, 640, 480, kGreen);
  const Frame f = grab();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  // Above the toolbar strip, which covers the bottom 9 %.
  for (auto [px, py] : {std::pair{0, 0}, {639, 0}, {0, 430}, {420, 430}, {639, 319}, {320, 240}})
    EXPECT_TRUE(near(f.at(px, py), kBlue)) << px << "," << py << " " << f.at(px, py);
  // The points close in on the self view's corner: x = 420 and y = 319 are still remote picture, x
  // = 430 and y = 324 are not. That fits a view of a third of each side, starting at 426.7 and
  // 320.
  for (auto [px, py] : {std::pair{430, 324}, {530, 400}, {636, 430}})
    EXPECT_TRUE(near(f.at(px, py), kGreen)) << px << "," << py << " " << f.at(px, py);
  // The border: half-transparent black over the self view's edge.
  const Rgb edge = f.at(500, 320);
  // Half-transparent black over green 255 gives about 128, and the range leaves room for blending
  // at the edge.
  EXPECT_TRUE(edge.g > 100 && edge.g < 160 && edge.r < 10) << edge;
  // The server shows the same picture after the swap.
  const Window w = window->Windows().normal;
  EXPECT_TRUE(near(shown(w, 100, 100), kBlue)) << shown(w, 100, 100);
  EXPECT_TRUE(near(shown(w, 530, 400), kGreen)) << shown(w, 530, 400);
}

TEST_F(WindowTest, A720pPictureIsDrawn640By360BetweenSixtyPixelBars) {
  status->pip = false;
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  // Fitted to a width of 640 the picture is halved to 640x360. The 120 rows left over split into
  // two bars of 60, so the picture covers rows 60 to 419.
  solid(true, 1280, 720, kBlue);
  const Frame f = grab();
  for (int py : {0, 30, 59, 420, 479}) EXPECT_TRUE(near(f.at(320, py), kBlack)) << py << " " << f.at(320, py);
  for (int py : {60, 240, 419}) EXPECT_TRUE(near(f.at(320, py), kBlue)) << py << " " << f.at(320, py);
  EXPECT_TRUE(near(f.at(0, 60), kBlue));
  EXPECT_TRUE(near(f.at(639, 419), kBlue));
}

int countNear(const WindowTest* , const std::vector<unsigned char>& rgb, int width, RECT area, Rgb colour,
              int tolerance) {
  // The right and bottom edges are excluded. The area must lie inside the picture, since the index
  // is not checked.
  int n = 0;
  for (int py = area.top; py < area.bottom; ++py)
    for (int px = area.left; px < area.right; ++px) {
      const unsigned char* p = rgb.data() + (static_cast<size_t>(py) * width + px) * 3;
      if (near({p[0], p[1], p[2]}, colour, tolerance)) ++n;
    }
  return n;
}

TEST_F(WindowTest, WhileMutedTheSelfViewIsGreyAndTheRedIndicatorsShow) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kBlue);
  solid(false, 640, 480, {200, 40, 10});
  Frame f = grab();
  const RECT indicators{0, 180, 60, 280};
  // The same region must hold no red before muting; otherwise the red counted later would prove
  // nothing.
  EXPECT_EQ(countNear(this, f.rgb, f.width, indicators, kRed, 20), 0);
  const Rgb colour = f.at(530, 400);
  EXPECT_NE(colour.r, colour.b);

  status->audioMuted = true;
  status->videoMuted = true;
  // Both pictures are sent again after the flags change, so the next grab shows frames that
  // arrived while muted.
  solid(true, 640, 480, kBlue);
  solid(false, 640, 480, {200, 40, 10});
  f = grab();
  const Rgb grey = f.at(530, 400);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  // Tells a greyed picture from a blacked-out one: (200, 40, 10) averages about 83.
  EXPECT_GT(grey.r, 40);
  // Microphone above the middle, camera below it, both at the left edge.
  EXPECT_GT(countNear(this, f.rgb, f.width, {0, 190, 40, 232}, kRed, 20), 20);
  EXPECT_GT(countNear(this, f.rgb, f.width, {0, 232, 40, 270}, kRed, 20), 20);
}

TEST_F(WindowTest, TheNoVideoPictureAppears2501MillisecondsAfterTheLastRemoteFrame) {
  const std::string convert = peers::findProgram("convert");
  if (convert.empty()) GTEST_SKIP() << "ImageMagick convert is not installed";
  peers::TempDir assets;
  std::string out;
  // The BMP3 prefix asks ImageMagick for the older header with 40 bytes of information. At 64x48
  // the picture has the view's own 4:3 shape.
  ASSERT_EQ(peers::runTool({convert, "-size", "64x48", "xc:#FF00FF",
                            "BMP3:" + assets.path() + "/no_video.bmp"}, "", out), 0);
  CChipGL::SetAssetFolderForTesting(assets.path());
  status->pip = false;
  ASSERT_NO_FATAL_FAILURE(open());
  // The folder setting is process-wide, so it is put back as soon as open() has run. The picture
  // is still there afterwards, which shows that it was loaded by then.
  CChipGL::SetAssetFolderForTesting(xvfb->dir.path());
  ASSERT_NE(window->GetNoVideoPicture(), nullptr);
  EXPECT_EQ(window->GetNoCameraPicture(), nullptr);
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kBlue);
  // Both sides of the limit: at 2500 ms the last frame still stands, and a single millisecond more
  // brings the replacement.
  clock()->advance(2500);
  EXPECT_TRUE(near(grab().at(320, 240), kBlue));
  clock()->advance(1);
  const Frame f = grab();
  EXPECT_TRUE(near(f.at(320, 240), {255, 0, 255})) << f.at(320, 240);
  EXPECT_TRUE(near(f.at(0, 0), {255, 0, 255})) << "a 4:3 picture fills the 4:3 view";
}

TEST_F(WindowTest, ThePicturesTheBuildDrawsReplaceAStalledFarEndAndSelfView) {
  // The build writes them beside the program, where the window looks for them.
  CChipGL::SetAssetFolderForTesting(SPROCALL_BIN_DIR);
  status->pip = true;
  ASSERT_NO_FATAL_FAILURE(open());
  CChipGL::SetAssetFolderForTesting(xvfb->dir.path());
  ASSERT_NE(window->GetNoVideoPicture(), nullptr);
  ASSERT_NE(window->GetNoCameraPicture(), nullptr);
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kBlue);
  clock()->advance(2501);
  const Frame f = grab();  // no camera frame ever: the self view is stalled too
  const Rgb card{0x50, 0x55, 0x5b};
  EXPECT_TRUE(near(f.at(10, 10), card, 4)) << f.at(10, 10);
  EXPECT_TRUE(near(f.at(320, 240), {0xd4, 0xd8, 0xdc}, 8)) << "the stroke through the card's middle: " << f.at(320, 240);
  // Not being black is enough for the self view, since black is what a stalled stream leaves when
  // there is no picture, as the next test shows.
  EXPECT_FALSE(near(f.at(530, 400), kBlack, 30)) << f.at(530, 400);
}

TEST_F(WindowTest, WithoutTheFilesAStalledStreamPaintsNothing) {
  status->pip = true;
  ASSERT_NO_FATAL_FAILURE(open());
  // The environment's own folder is empty, so neither picture can be loaded; the rest of the test
  // depends on that.
  ASSERT_EQ(window->GetNoVideoPicture(), nullptr);
  ASSERT_EQ(window->GetNoCameraPicture(), nullptr);
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kBlue);
  clock()->advance(2501);
  const Frame f = grab();  // no camera frame ever: the self view is stalled too
  // Black, not blue: the last frame does not stay once the stream counts as stalled.
  EXPECT_TRUE(near(f.at(320, 240), kBlack)) << f.at(320, 240);
  EXPECT_TRUE(near(f.at(530, 400), kBlack)) << f.at(530, 400);
}

TEST_F(WindowTest, XwdSeesThePictureTheWindowShows) {
  if (peers::findProgram("xwd").empty() || peers::findProgram("convert").empty())
    GTEST_SKIP() << "xwd or convert is not installed";
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kBlue);
  solid(false, 640, 480, kGreen);
  // Called for its painting alone: it brings both pictures to the window before xwd reads it from
  // the server.
  grab();
  const std::string dump = tool({"xwd", "-silent", "-id", hex(window->Windows().normal)});
  ASSERT_FALSE(dump.empty());
  const std::string png = tool({"convert", "xwd:-", "png:-"}, dump);
  // A PNG starts with one non-text byte followed by these three letters.
  ASSERT_EQ(png.substr(1, 3), "PNG");
  for (auto [px, py, colour] : {std::tuple{100, 100, "#0000FF"}, {530, 400, "#00FF00"}}) {
    // Cuts out a single pixel and prints it as text, where the colour appears in hex. The +repage
    // drops the offset that the crop would keep.
    const std::string text = tool({"convert", "png:-", "-crop",
                                   "1x1+" + std::to_string(px) + "+" + std::to_string(py),
                                   "+repage", "txt:-"}, png);
    EXPECT_NE(text.find(colour), std::string::npos) << px << "," << py << ": " << text;
  }
}

// ---- overlay ----

TEST_F(WindowTest, TheToolbarIsHalfTransparentAt1500MsPastItsDeadlineAndGoneAt2000) {
  status->pip = false;
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  solid(true, 640, 480, kWhite);
  // Puts the deadline at the present moment of the manual clock, so the times below count from it.
  stack->VisualFX().ResetToolbarTimer(0);
  // Over white, 153 is what a black strip of 40 % opacity leaves (255 * 0.6) and 204 what 20 %
  // leaves (255 * 0.8). The strip is thus still full at 1000 ms, half faded at 1500 and gone at
  // 2000.
  const struct {
    uint32_t at;
    int value;
  } cases[] = {{0, 153}, {1000, 153}, {1500, 204}, {2000, 255}};
  uint32_t now = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    // The clock takes steps and the table holds totals, so the steps are 0, 1000, 500 and 500.
    clock()->advance(c.at - now);
    now = c.at;
    const Rgb strip = grab().at(5, 475);
    EXPECT_NEAR(strip.r, c.value, 3) << strip;
    EXPECT_EQ(strip.r, strip.b);
  }
}

// ---- presses ----

struct PressTest : WindowTest {
  void SetUp() override {
    WindowTest::SetUp();
    // A skip or failure in the base SetUp returns from that function only; without this check the
    // lines below would go on without a display.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(resize(640, 480));
    solid(true, 640, 480, kBlue);
    stack->VisualFX().ResetToolbarTimer(60000);  // the manual clock keeps it up
    grab();  // paints the toolbar, which places its buttons
    // Computed for the size set above, so the centres match the painted buttons; a test that
    // resizes would have to compute the row again.
    row = ComputeButtonRow(640, 480, true, true, true);
    w = window->Windows().normal;
  }
  D2D_POINT_2F centre(int id) { return row.circle[id].point; }
  ButtonRow row;
  Window w = 0;
};

TEST_F(PressTest, MicrophonePressAndReleaseMutesTheAudio) {
  click(w, centre(W2D_BTN_MIC).x, centre(W2D_BTN_MIC).y);
  EXPECT_EQ(commandsAfter({"MuteAudio(1)"}), (std::vector<std::string>{"MuteAudio(1)"}));
}

TEST_F(PressTest, APressReleasedElsewhereDoesNothing) {
  // Tries both halves: pressed on the button and released over the picture, then the other way
  // round. Point (300, 100) lies well above the toolbar.
  press(w, centre(W2D_BTN_MIC).x, centre(W2D_BTN_MIC).y);
  release(w, 300, 100);
  press(w, 300, 100);
  release(w, centre(W2D_BTN_MIC).x, centre(W2D_BTN_MIC).y);
  // A whole click afterwards: its command alone arrives, so the two above did nothing.
  click(w, centre(W2D_BTN_CAMERA).x, centre(W2D_BTN_CAMERA).y);
  EXPECT_EQ(commandsAfter({"MuteVideo(1)"}), (std::vector<std::string>{"MuteVideo(1)"}));
}

TEST_F(PressTest, AClickAtTheOriginOnlyShowsTheToolbar) {
  // The strip is gone 2000 ms after its deadline, so 5000 ms hides it with room to spare. The
  // paint info, which takes the height first, confirms it before the click.
  stack->VisualFX().ResetToolbarTimer(0);
  clock()->advance(5000);
  chip2d_paint_t paint{};
  stack->GetPaintInfo(paint, 480, 640);
  ASSERT_FALSE(paint.bShowToolbar);
  click(w, 0, 0);
  EXPECT_TRUE(waitFor([&] {
    chip2d_paint_t p{};
    stack->GetPaintInfo(p, 480, 640);
    return p.bShowToolbar;
  }));
  // This command arriving alone shows that the click at the origin sent none.
  click(w, centre(W2D_BTN_CAMERA).x, centre(W2D_BTN_CAMERA).y);
  EXPECT_EQ(commandsAfter({"MuteVideo(1)"}), (std::vector<std::string>{"MuteVideo(1)"}));
}

TEST_F(PressTest, FiveIsSentOnlyWithTheDialPadOpen) {
  const DialpadGeometry pad = ComputeDialpad(640, 480);
  // The keys are stored row by row from 1, so index 4 is the five; likewise 10 is the zero and 11
  // the hash.
  const D2D_RECT_F five = pad.key[4];
  const float fx = (five.left + five.right) / 2, fy = (five.top + five.bottom) / 2;
  click(w, centre(W2D_BTN_DIALPAD).x, centre(W2D_BTN_DIALPAD).y);
  // The click is handled on another thread, so the pad's state is polled before anything is
  // painted.
  ASSERT_TRUE(waitFor([&] { return stack->VisualFX().IsDialpadShown(); }));
  grab();  // paints the pad, which places its keys
  click(w, fx, fy);
  EXPECT_EQ(commandsAfter({"SendDTMFDigit(5)"}), (std::vector<std::string>{"SendDTMFDigit(5)"}));

  click(w, centre(W2D_BTN_DIALPAD).x, centre(W2D_BTN_DIALPAD).y);
  ASSERT_TRUE(waitFor([&] { return !stack->VisualFX().IsDialpadShown(); }));
  grab();
  click(w, fx, fy);  // the key keeps its place, but the stack sends nothing
  // Serves as a marker: a digit sent by the click before it would stand ahead of MuteAudio in the
  // record.
  click(w, centre(W2D_BTN_MIC).x, centre(W2D_BTN_MIC).y);
  EXPECT_EQ(commandsAfter({"MuteAudio(1)"}), (std::vector<std::string>{"MuteAudio(1)"}));
}

TEST_F(PressTest, TheDialPadShowsTheZeroKeysLetters) {
  click(w, centre(W2D_BTN_DIALPAD).x, centre(W2D_BTN_DIALPAD).y);
  ASSERT_TRUE(waitFor([&] { return stack->VisualFX().IsDialpadShown(); }));
  // Takes the pointer off the button it has just clicked, so that it does not rest on the toolbar
  // in the grabbed picture.
  movePointer(0, 0);
  const Frame f = grab();
  // For looking at the result by eye: the variable names a file that gets the picture as a binary
  // PPM, whose byte order is the one a Frame holds. The checks do not depend on it.
  if (getenv("DUMP_DIAL")) {
    FILE* out = fopen(getenv("DUMP_DIAL"), "wb");
    fprintf(out, "P6 %d %d 255\n", f.width, f.height);
    fwrite(f.rgb.data(), 1, f.rgb.size(), out);
    fclose(out);
  }
  const DialpadGeometry pad = ComputeDialpad(640, 480);
  // "0" carries "__": white strokes below its digit, inside the key's outline; "#" carries none.
  auto whiteIn = [&](const D2D_RECT_F& key) {
    const float kh = key.bottom - key.top;
    // The three shares add up to half the key, so only its lower half is searched: a key 40 high
    // with its top at 100 is read from 120. The margins of 5 and 2 pixels keep the outline out.
    const float top = key.top + 0.18f * kh + 0.22f * kh + 0.1f * kh;
    return countNear(this, f.rgb, f.width,
                     {static_cast<int>(key.left) + 5, static_cast<int>(top),
                      static_cast<int>(key.right) - 5, static_cast<int>(key.bottom) - 2},
                     kWhite, 90);
  };
  EXPECT_GT(whiteIn(pad.key[10]), 3);
  EXPECT_EQ(whiteIn(pad.key[11]), 0);
}

/// A controller that takes its own lock in MuteAudio, as the real one does.
struct LockingCommands : vonktest::RecordingCommands {
  void MuteAudio(bool mute) override {
    // Set before the lock is tried, so a test that holds the lock can see that the call has come
    // this far.
    entered = true;
    std::lock_guard<std::mutex> lock(controller);
    RecordingCommands::MuteAudio(mute);
  }
  std::mutex controller;
  std::atomic<bool> entered{false};
};

TEST_F(PressTest, APressWaitingForTheControllersLockNeverBlocksTheWindow) {
  auto locking = std::make_shared<LockingCommands>();
  // SetUp has already opened a window with the plain recorder. Init() takes the commands, so the
  // API is closed and opened again with the locking ones; the size stays the same and the computed
  // button row remains valid.
  api->OnStopReceiveVideo();
  api->Term();
  commands = locking;
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(resize(640, 480));
  stack->VisualFX().ResetToolbarTimer(60000);
  grab();
  // Reopening made another window, and the old id would send the click nowhere useful.
  w = window->Windows().normal;
  {
    // The controller holds its lock and drives the window, while a press waits for that lock.
    std::unique_lock<std::mutex> held(locking->controller);
    click(w, centre(W2D_BTN_MIC).x, centre(W2D_BTN_MIC).y);
    // Goes on only when the press is inside MuteAudio and about to wait, or already waiting, for
    // the lock held here.
    ASSERT_TRUE(waitFor([&] { return locking->entered.load(); }));
    // These calls have to return while the press is stuck. If the command ran on the window
    // thread, a call that needs that thread would wait for a lock this scope gives up only at its
    // end, and the test would hang.
    api->SetWindowTitle("Window 2");
    api->SetAlwaysOnTop(false);
    EXPECT_TRUE(api->IsWindowShowing());
  }
  // The lock is free again, so the waiting command completes and is recorded once.
  EXPECT_EQ(commandsAfter({"MuteAudio(1)"}), (std::vector<std::string>{"MuteAudio(1)"}));
}

TEST_F(WindowTest, EscapeLeavesFullScreen) {
  ASSERT_NO_FATAL_FAILURE(open());
  api->SetFullScreen(true);
  const Window fs = window->Windows().fullScreen;
  // Full screen is a window of its own: while it exists the normal one is gone and its id is 0.
  ASSERT_NE(fs, 0u);
  EXPECT_EQ(window->Windows().normal, 0u);
  waitMapped(fs);
  // Unless a focus has been set, keys go to the window under the pointer, so the pointer is placed
  // inside it.
  movePointer(600, 500);
  // Another key does nothing.
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_space), True, CurrentTime);
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_space), False, CurrentTime);
  XSync(x, False);
  EXPECT_TRUE(window->IsFullScreen());
  // XTest sends key codes, not symbols, so the code is looked up in the server's keyboard map.
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), True, CurrentTime);
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), False, CurrentTime);
  XSync(x, False);
  EXPECT_TRUE(waitFor([&] { return !stack->IsFullScreen(); }));
  EXPECT_FALSE(window->IsFullScreen());
  EXPECT_NE(window->Windows().normal, 0u);
  EXPECT_EQ(window->Windows().fullScreen, 0u);
}

// ---- close ----

TEST_F(WindowTest, OnHookTheCloseButtonHidesTheWindowWithoutAsking) {
  // Set before open(), so there is no call to ask about when the close message arrives.
  status->onHook = true;
  status->callSelected = false;
  ASSERT_NO_FATAL_FAILURE(open());
  sendDelete(window->Windows().normal);
  EXPECT_EQ(commandsAfter({"HideWindow"}), (std::vector<std::string>{"HideWindow"}));
  // Checked after the command has arrived, by when a question would have had its chance to open.
  EXPECT_EQ(window->Windows().dialog, 0u);
}

TEST_F(WindowTest, InACallTheCloseButtonAsksAndOnlyYesEndsTheCall) {
  ASSERT_NO_FATAL_FAILURE(open());
  sendDelete(window->Windows().normal);
  ASSERT_TRUE(waitFor([&] { return window->Windows().dialog != 0; }));
  Window dialog = window->Windows().dialog;
  waitMapped(dialog);
  RECT yes{}, no{}, message{};
  ASSERT_TRUE(window->ConfirmationLayout(yes, no, message));
  EXPECT_GT(yes.left, no.left) << "the first button sits at the right";
  // The rectangles count from the dialog's corner, and click() adds the dialog's place on the
  // screen.
  click(dialog, (no.left + no.right) / 2.0f, (no.top + no.bottom) / 2.0f);
  ASSERT_TRUE(waitFor([&] { return window->Windows().dialog == 0; }));
  EXPECT_NE(window->Windows().normal, 0u) << "No keeps the window";

  sendDelete(window->Windows().normal);
  ASSERT_TRUE(waitFor([&] { return window->Windows().dialog != 0; }));
  dialog = window->Windows().dialog;
  waitMapped(dialog);
  // Reuses the rectangle read from the first dialog, which holds because the second shows the same
  // texts.
  click(dialog, (yes.left + yes.right) / 2.0f, (yes.top + yes.bottom) / 2.0f);
  // The whole record since open() is compared, so this also shows that No sent nothing, and that
  // the call is ended before the window is hidden.
  EXPECT_EQ(commandsAfter({"Disconnect", "HideWindow"}),
            (std::vector<std::string>{"Disconnect", "HideWindow"}));
}

/// Columns of the message box holding dark text pixels: {first, last}, or {-1, -1}.
std::pair<int, int> inkColumns(Display* x, Window dialog, const RECT& box) {
  XImage* image = XGetImage(x, dialog, box.left, box.top, static_cast<unsigned>(box.right - box.left),
                            static_cast<unsigned>(box.bottom - box.top), AllPlanes, ZPixmap);
  if (image == nullptr) return {-1, -1};
  int first = -1, last = -1;
  // Goes column by column from the left and leaves a column at its first dark pixel. The first hit
  // therefore fixes `first`, and the latest one is `last`. Dark is judged by the lowest byte
  // alone, the blue channel.
  for (int px = 0; px < box.right - box.left; ++px)
    for (int py = 0; py < box.bottom - box.top; ++py)
      if ((XGetPixel(image, px, py) & 0xFF) < 100) {
        if (first < 0) first = px;
        last = px;
        break;
      }
  XDestroyImage(image);
  return {first, last};
}

struct DialogDirection {
  const char* lang;
  bool rightAligned;
};

class CloseDialogDirection : public WindowTest,
                             public ::testing::WithParamInterface<DialogDirection> {};

TEST_P(CloseDialogDirection, TheMessageFollowsTheLocalesDirection) {
  const char* saved = getenv("LANG");
  // Copied at once, because the setenv() below may invalidate the pointer that getenv() returned.
  const std::string savedLang = saved ? saved : "";
  // Both variables take precedence over LANG and would hide the locale under test.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", GetParam().lang, 1);
  VideoWindowTextProvider provider;
  // Stands in for the program's own texts: a locale that begins with "ar" gets Arabic, others the
  // English defaults.
  provider.getStringsForLocale = [](const std::wstring& locale) {
    if (locale.rfind(L"ar", 0) == 0)
      return VideoWindowTexts{L"\u0625\u0646\u0647\u0627\u0621 \u0627\u0644\u0645\u0643\u0627\u0644\u0645\u0629 \u0627\u0644\u062d\u0627\u0644\u064a\u0629\u061f",
                              L"\u0646\u0639\u0645", L"\u0644\u0627"};
    return EnglishVideoWindowTexts();
  };
  SetVideoWindowTextProvider(provider);
  ASSERT_NO_FATAL_FAILURE(open());
  sendDelete(window->Windows().normal);
  ASSERT_TRUE(waitFor([&] { return window->Windows().dialog != 0; }));
  const Window dialog = window->Windows().dialog;
  waitMapped(dialog);
  RECT yes{}, no{}, message{};
  ASSERT_TRUE(window->ConfirmationLayout(yes, no, message));
  std::pair<int, int> ink{-1, -1};
  // A mapped dialog may not be painted yet, so the box is read again until it holds ink.
  ASSERT_TRUE(waitFor([&] {
    ink = inkColumns(x, dialog, message);
    return ink.first >= 0;
  })) << "no text drawn";
  const int width = message.right - message.left;
  if (GetParam().rightAligned) {
    // The text has to reach within 12 pixels of the side where reading starts and leave over 60
    // free at the other. In a box 300 wide, Arabic ink must end beyond column 288 and begin beyond
    // 60. The gap rules out a text that merely fills the box.
    EXPECT_GT(ink.second, width - 12) << ink.first << ".." << ink.second;
    EXPECT_GT(ink.first, 60);
  } else {
    EXPECT_LT(ink.first, 12) << ink.first << ".." << ink.second;
    EXPECT_LT(ink.second, width - 60);
  }
  if (savedLang.empty())
    unsetenv("LANG");
  else
    setenv("LANG", savedLang.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Locales, CloseDialogDirection,
                         ::testing::Values(DialogDirection{"ar_EG.UTF-8", true},
                                           DialogDirection{"en_US.UTF-8", false}),
                         [](const auto& info) { return info.param.rightAligned ? "Arabic" : "English"; });

// ---- the window ----

struct Geometry {
  // A value that xwininfo's output lacks stays -1 and fails the comparison in the test.
  int x = -1, y = -1, width = -1, height = -1;
};
// The runner is passed in because tool() is a protected member of the fixture, which a free
// function cannot call.
Geometry xwininfo(WindowTest* test, Window w, const std::function<std::string(const std::vector<std::string>&)>& run) {
  const std::string out = run({"xwininfo", "-id", [&] {
                                 char t[32];
                                 std::snprintf(t, sizeof t, "0x%lx", w);
                                 return std::string(t);
                               }()});
  Geometry g;
  std::smatch m;
  if (std::regex_search(out, m, std::regex("Absolute upper-left X:\\s+(-?\\d+)"))) g.x = std::stoi(m[1]);
  if (std::regex_search(out, m, std::regex("Absolute upper-left Y:\\s+(-?\\d+)"))) g.y = std::stoi(m[1]);
  if (std::regex_search(out, m, std::regex("Width:\\s+(\\d+)"))) g.width = std::stoi(m[1]);
  if (std::regex_search(out, m, std::regex("Height:\\s+(\\d+)"))) g.height = std::stoi(m[1]);
  return g;
}

TEST_F(WindowTest, TheFirstWindowOpensAtAThirdOfTheScreenAndReopensWhereTheUserLeftIt) {
  if (peers::findProgram("xwininfo").empty()) GTEST_SKIP() << "xwininfo is not installed";
  auto run = [this](const std::vector<std::string>& argv) { return tool(argv); };
  ASSERT_NO_FATAL_FAILURE(open());
  Geometry g = xwininfo(this, window->Windows().normal, run);
  // Integer division: 1280 / 3 gives 426 and 1024 / 3 gives 341.
  EXPECT_EQ(g.x, 1280 / 3);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 1280 / 3);
  EXPECT_EQ(g.height, 1024 / 3);

  // Moves the window from the test's own connection, standing in for a user who drags and resizes
  // it.
  XMoveResizeWindow(x, window->Windows().normal, 100, 150, 500, 400);
  XSync(x, False);
  ASSERT_TRUE(waitFor([&] {
    RECT r{};
    window->GetViewRect(&r);
    return r.right == 500 && r.bottom == 400;
  }));
  window->Windows();  // the move's events are handled before this returns
  api->SetFullScreen(true);
  const Geometry full = xwininfo(this, window->Windows().fullScreen, run);
  EXPECT_EQ(full.width, 1280);
  EXPECT_EQ(full.height, 1024);
  api->SetFullScreen(false);
  // Full screen replaced the normal window, so this one is new and must take the place and size
  // remembered from the old one.
  g = xwininfo(this, window->Windows().normal, run);
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 150);
  EXPECT_EQ(g.width, 500);
  EXPECT_EQ(g.height, 400);
}

TEST_F(WindowTest, XpropShowsAlwaysOnTopAndTheUtf8Title) {
  if (peers::findProgram("xprop").empty()) GTEST_SKIP() << "xprop is not installed";
  // Opened without video, so that the title and the flag are set before there is a window and have
  // to be applied when it appears.
  ASSERT_NO_FATAL_FAILURE(open(false));
  // Nine characters in twelve bytes: the accented letter takes two and the dash three, so a title
  // converted to Latin-1 would not compare equal.
  const std::string title = "Vid\xc3\xa9o \xe2\x80\x94 1";
  api->SetWindowTitle(title.c_str());
  api->SetAlwaysOnTop(true);
  api->OnStartVideoReceive();
  const Window w = window->Windows().normal;
  const std::string out = tool({"xprop", "-id", hex(w), "_NET_WM_STATE", "_NET_WM_NAME"});
  EXPECT_NE(out.find("_NET_WM_STATE_ABOVE"), std::string::npos) << out;
  EXPECT_NE(out.find("_NET_WM_NAME(UTF8_STRING)"), std::string::npos) << out;
  Atom type = None;
  int fmt = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads the raw property as well, since xprop may print such characters escaped. The length
  // counts units of four bytes, so up to 1024 bytes fit, and Xlib allocates the data that XFree
  // releases.
  ASSERT_EQ(XGetWindowProperty(x, w, XInternAtom(x, "_NET_WM_NAME", False), 0, 256, False,
                               AnyPropertyType, &type, &fmt, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), title);
  XFree(data);

  // Now with the window open: the state has to leave the existing window too.
  api->SetAlwaysOnTop(false);
  EXPECT_EQ(tool({"xprop", "-id", hex(w), "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE"),
            std::string::npos);
}

TEST_F(WindowTest, StartingTwiceOpensOneWindow) {
  ASSERT_NO_FATAL_FAILURE(open());
  const Window first = window->Windows().normal;
  api->OnStartVideoReceive();
  EXPECT_EQ(window->Windows().normal, first);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // Asks the server for its top-level windows, since a second one that the object had lost track
  // of would not show in Windows().
  XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
  int ours = 0;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(x, children[i], &hint)) {
      if (std::string(hint.res_name) == "sprocall-video") ++ours;
      // Xlib allocates both strings for the caller, so they are released for each window that has
      // a class hint.
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  EXPECT_EQ(ours, 1);
  EXPECT_TRUE(api->IsWindowShowing());
  api->OnStopReceiveVideo();
  EXPECT_FALSE(api->IsWindowShowing());
}

// The X server going away while the window thread runs ends that thread, not the program: closing
// GLUT's dead connection would make Xlib exit the process from the window thread. Run in a child
// process of its own (the loss of a display is for the life of a process).
TEST(WindowThreadDeathTest, AServerThatGoesAwayEndsTheWindowThreadButNotTheProgram) {
  // This test has no fixture to do the skipping, so it looks at the reason itself.
  if (!xvfb->skipReason.empty()) GTEST_SKIP() << xvfb->skipReason;
  // The child starts the program afresh and does not just fork, which matters because this process
  // may already have a window thread running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child uses a server of its own, so the shared one survives. Its exit code names the step:
  // 2 for no server, 3 for no window thread, 4 for a thread that still takes work after 10
  // seconds, and 0 once Run() refuses. _exit() skips the cleanup at exit, which could touch the
  // dead connection.
  EXPECT_EXIT(
      {
        peers::XvfbServer own;
        if (!own.start()) _exit(2);
        setenv("DISPLAY", own.display().c_str(), 1);
        std::shared_ptr<X11GuiThread> thread = X11GuiThread::Instance();
        if (!thread || !thread->Run([] {})) _exit(3);  // GLUT is initialised by now
        own.stop();
        const bool ended = waitFor([&] { return !thread->Run([] {}); }, 10000);
        _exit(ended ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
