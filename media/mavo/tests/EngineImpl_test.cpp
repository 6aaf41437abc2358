// The engine: singleton, defaults and settings, observers, devices, closed engine, test hooks.
#include <gtest/gtest.h>

#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/LossyConnectionManager.h"
#include "media/mavo/src/main/SessionGroupImpl.h"
#include "media/mavo/tests/LogCapture.h"
#include "media/mavo/tests/fakes/FakeLayer.h"

using namespace NUV::media::rtp;

namespace {

// Counts the callbacks by kind and ignores their arguments, so a test can tell how often an event
// was reported but not for which group or sink. The counters are never reset, so a later
// expectation compares the running total.
struct RecordingObserver : EngineObserver {
  void onCaptureBegin(SharedPtr<CaptureSink>) override { ++begins; }
  void onCaptureEnd(SharedPtr<CaptureSink>) override { ++ends; }
  void onSessionGroupCreated(SharedPtr<SessionGroup>) override { ++created; }
  void onSessionGroupDestroyed(SharedPtr<SessionGroup>) override { ++destroyed; }
  int begins = 0, ends = 0, created = 0, destroyed = 0;
};

// Gives each test its own engine on top of the fake layer. Settings left behind by one test do not
// reach the next, because TearDown destroys the shared engine and the next SetUp creates another.
class EngineTestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::FakeLayer::install();
    // create() hands out the public Engine type; the cast opens the members that EngineImpl has
    // beyond it, such as sessionGroupCount(). A failed cast gives an empty pointer, which the
    // assertion below turns into a stop before the test body uses it.
    engine = SharedPtr<EngineImpl>::cast_dynamic(Engine::create());
    ASSERT_TRUE(engine != SharedPtr<EngineImpl>());
  }
  void TearDown() override {
    // The order is SetUp in reverse: the fixture's own handle goes first, then the shared engine,
    // and the fake layer last, so that the engine is destroyed while its layer is still installed.
    engine = SharedPtr<EngineImpl>();
    Engine::destroy();
    fakes::FakeLayer::uninstall();
  }
  SharedPtr<EngineImpl> engine;
};

TEST_F(EngineTestFixture, CreateTwiceGivesTheSameEngineAndDestroyMakesAFreshOne) {
  EXPECT_TRUE(SharedPtr<Engine>(engine) == Engine::create());
  // Four settings are moved away from their defaults, so an engine that survived destroy() would
  // show itself by 70, 30000, a true VAD state or a disabled flux below.
  engine->setDefaultVolumeLevel(70, nullptr);
  engine->setPortRange(MEDIA_TYPE_AUDIO, 30000, 30999, nullptr);
  engine->setDefaultVadState(true, nullptr);
  engine->setFluxEnabled(false);
  engine = SharedPtr<EngineImpl>();
  Engine::destroy();
  Engine::destroy();  // nothing left: nothing happens
  engine = SharedPtr<EngineImpl>::cast_dynamic(Engine::create());
  EXPECT_EQ(45u, engine->getDefaultVolumeLevel(nullptr));
  unsigned start = 0, end = 0;
  ASSERT_TRUE(engine->getPortRange(MEDIA_TYPE_AUDIO, start, end, nullptr));
  EXPECT_EQ(21000u, start);
  EXPECT_EQ(21899u, end);
  // The video range was never changed, so this reads the plain default, which is the same
  // 21000-21899 as for audio.
  ASSERT_TRUE(engine->getPortRange(MEDIA_TYPE_VIDEO, start, end, nullptr));
  EXPECT_EQ(21000u, start);
  EXPECT_EQ(21899u, end);
  // Starts as the opposite of the expected value, so a call that returned true without writing its
  // result would still fail the test.
  bool vad = true;
  ASSERT_TRUE(engine->getDefaultVadState(vad, nullptr));
  EXPECT_FALSE(vad);
  EXPECT_TRUE(engine->getFluxEnabled());
}

// The two rows with media type 2 prove the order of the checks: with the good range 21000-21899
// the type is blamed, with the odd start 21001 the range is blamed although the type is just as
// wrong.
TEST_F(EngineTestFixture, PortRangesAreCheckedBeforeTheMediaType) {
  struct Case {
    MediaType type;
    unsigned start, end;
    MAVOErrorCode code;
    // The exact text, trailing space included, or nullptr where no text is compared. Each broken
    // rule adds its own sentence: 21000-21000 has an end that is neither greater than the start
    // nor odd, so it gets two. 70000-70001 is even, odd and ascending, so only the two
    // out-of-range sentences appear.
    const char* detail;
  } cases[] = {
      {MEDIA_TYPE_AUDIO, 21000, 21899, MAVO_NO_ERROR, nullptr},
      {MEDIA_TYPE_AUDIO, 21001, 21899, MAVO_INVALID_INPUT_PARAMETER,
       "Invalid input range (21001-21899): Start port must be even. "},
      {MEDIA_TYPE_VIDEO, 21000, 21000, MAVO_INVALID_INPUT_PARAMETER,
       "Invalid input range (21000-21000): End port must be greater than start port. End port must be odd."},
      {MEDIA_TYPE_AUDIO, 70000, 70001, MAVO_INVALID_INPUT_PARAMETER,
       "Invalid input range (70000-70001): Start port out of range. End port out of range. "},
      {static_cast<MediaType>(2), 21000, 21899, MAVO_INVALID_MEDIATYPE, nullptr},
      {static_cast<MediaType>(2), 21001, 21899, MAVO_INVALID_INPUT_PARAMETER,
       "Invalid input range (21001-21899): Start port must be even. "},
      {MEDIA_TYPE_VIDEO, 30000, 30999, MAVO_NO_ERROR, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
    // Made anew for each row, so a code or detail from the row before cannot satisfy this one.
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(c.code == MAVO_NO_ERROR, engine->setPortRange(c.type, c.start, c.end, &error));
    EXPECT_EQ(c.code, error.getCode());
    if (c.detail) {
      std::string text;
      ASSERT_TRUE(error.getDetail(MAVO_DETAIL_PARAMETER, text));
      EXPECT_EQ(c.detail, text);
    }
  }
  // Each media type keeps its own range. Video holds 30000 from the last row, while audio still
  // has 21000 from the first, as the refused audio rows changed nothing.
  unsigned start = 0, end = 0;
  engine->getPortRange(MEDIA_TYPE_VIDEO, start, end, nullptr);
  EXPECT_EQ(30000u, start);
  engine->getPortRange(MEDIA_TYPE_AUDIO, start, end, nullptr);
  EXPECT_EQ(21000u, start);
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(engine->getPortRange(static_cast<MediaType>(2), start, end, &error));
  EXPECT_EQ(MAVO_INVALID_MEDIATYPE, error.getCode());
}

TEST_F(EngineTestFixture, DefaultsReachExistingAndNewGroups) {
  // The call reference is an opaque pointer that comes back unchanged from getCallReference(); 7
  // and 8 are just distinct values and are not dereferenced here.
  SharedPtr<SessionGroup> before = engine->createSessionGroup(reinterpret_cast<void*>(7), nullptr);
  // 100 is the highest level accepted and 101 the first one refused. The group created earlier
  // follows the engine's new default at once, and keeps 100 after the refusal.
  ASSERT_TRUE(engine->setDefaultVolumeLevel(100, nullptr));
  EXPECT_EQ(100u, before->getDefaultVolumeLevel(nullptr));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(engine->setDefaultVolumeLevel(101, &error));
  std::string text;
  error.getDetail(MAVO_DETAIL_PARAMETER, text);
  EXPECT_EQ("Default volume level out of range: 101", text);
  EXPECT_EQ(100u, before->getDefaultVolumeLevel(nullptr));
  engine->setDefaultVolumeLevel(70, nullptr);
  engine->setPortRange(MEDIA_TYPE_VIDEO, 30000, 30999, nullptr);
  SharedPtr<SessionGroup> after = engine->createSessionGroup(reinterpret_cast<void*>(8), nullptr);
  EXPECT_EQ(70u, after->getDefaultVolumeLevel(nullptr));
  unsigned start = 0, end = 0;
  // The port range set between the two creations has to show in both groups: pushed to the one
  // that already existed and taken over by the new one.
  before->getPortRange(MEDIA_TYPE_VIDEO, start, end, nullptr);
  EXPECT_EQ(30000u, start);
  after->getPortRange(MEDIA_TYPE_VIDEO, start, end, nullptr);
  EXPECT_EQ(30000u, start);
  EXPECT_EQ(reinterpret_cast<void*>(8), after->getCallReference());
  EXPECT_TRUE(engine->destroySessionGroup(before, nullptr));
  EXPECT_TRUE(engine->destroySessionGroup(after, nullptr));
}

TEST_F(EngineTestFixture, ObserversHearGroupsOnceEach) {
  RecordingObserver observer;
  // Adding the same observer twice succeeds both times but registers it once: one created group
  // raises the counter to 1, not 2, and a single removeObserver() below is enough to take it out.
  EXPECT_TRUE(engine->addObserver(&observer, nullptr));
  EXPECT_TRUE(engine->addObserver(&observer, nullptr));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(engine->addObserver(nullptr, &error));
  EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
  SharedPtr<SessionGroup> group = engine->createSessionGroup(nullptr, nullptr);
  EXPECT_EQ(1, observer.created);
  EXPECT_FALSE(engine->destroySessionGroup(SharedPtr<SessionGroup>(), &error));
  std::string text;
  error.getDetail(MAVO_DETAIL_PARAMETER, text);
  EXPECT_EQ("SessionGroupPtr is NULL", text);
  EXPECT_TRUE(engine->destroySessionGroup(group, nullptr));
  EXPECT_EQ(1, observer.destroyed);
  // The test's handle keeps the object alive after the engine has let go of it, so a second
  // destroy is a lookup that fails. It reports its text under the failure detail, not the
  // parameter detail used for a null group, and the observer hears nothing more.
  EXPECT_FALSE(engine->destroySessionGroup(group, &error));  // already closed
  EXPECT_EQ(MAVO_NOT_FOUND, error.getCode());
  ASSERT_TRUE(error.getDetail(MAVO_DETAIL_FAILURE, text));
  EXPECT_EQ("Failed to destroy SessionGroupPtr", text);
  EXPECT_EQ(1, observer.destroyed);
  EXPECT_TRUE(engine->removeObserver(&observer, nullptr));
  EXPECT_FALSE(engine->removeObserver(&observer, &error));
  EXPECT_EQ(MAVO_NOT_FOUND, error.getCode());
  // The same situation, a group the engine no longer holds, has a different code here:
  // MAVO_INTERNAL_ERROR, where destroySessionGroup() gives MAVO_NOT_FOUND.
  EXPECT_FALSE(engine->removeSessionGroup(SharedPtr<SessionGroupImpl>::cast_dynamic(group), &error));
  EXPECT_EQ(MAVO_INTERNAL_ERROR, error.getCode());
}

TEST_F(EngineTestFixture, CloseClosesGroupsInOrderAndRefusesAfterwards) {
  RecordingObserver observer;
  engine->addObserver(&observer, nullptr);
  for (int i = 0; i < 3; ++i) engine->createSessionGroup(nullptr, nullptr);
  EXPECT_EQ(3u, engine->sessionGroupCount());
  LogCapture log;
  // Closing empties the engine's list of groups without calling onSessionGroupDestroyed; that
  // callback belongs to destroySessionGroup(). A second close() returns false and logs at level 3.
  EXPECT_TRUE(engine->close());
  EXPECT_EQ(0u, engine->sessionGroupCount());
  EXPECT_EQ(0, observer.destroyed);
  EXPECT_FALSE(engine->close());
  EXPECT_TRUE(log.contains("Engine is already closing.", 3));
  // After close, and also through create() before destroy(): the closed engine.
  SharedPtr<Engine> again = Engine::create();
  EXPECT_TRUE(again == SharedPtr<Engine>(engine));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(again->createSessionGroup(nullptr, &error) == SharedPtr<SessionGroup>());
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  // The failure value of this getter is the largest 32-bit number, far above the accepted maximum
  // of 100, so it cannot be taken for a real level. The string getters below answer with an empty
  // string instead.
  EXPECT_EQ(0xFFFFFFFFu, engine->getDefaultVolumeLevel(&error));
  EXPECT_FALSE(engine->startSelfView(&error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  EXPECT_EQ("", engine->getDevice(DEVICE_TYPE_CAMERA, &error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  EXPECT_EQ("", engine->getCameraCaps());
  EXPECT_FALSE(engine->loadTestPlugin("/nonexistent.so"));
  // The flux switch is an exception among the calls here: it can still be changed and read on a
  // closed engine.
  engine->setFluxEnabled(false);
  EXPECT_FALSE(engine->getFluxEnabled());
  // The observer was never removed, yet its begin counter stays at 0: a closed engine does not
  // pass capture events on.
  engine->onCaptureSinkCreate(SharedPtr<CaptureSink>());
  EXPECT_EQ(0, observer.begins);
  EXPECT_FALSE(engine->isPresentationSessionOn());
}

TEST_F(EngineTestFixture, DevicesFromTheTestProvider) {
  std::vector<std::string> names;
  ASSERT_TRUE(engine->getDeviceList(DEVICE_TYPE_CAMERA, names, nullptr));
  // Only presence is required, so other devices may stand before or after the test device in the
  // list.
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Test camera"));
  ASSERT_TRUE(engine->getDeviceList(DEVICE_TYPE_MICROPHONE, names, nullptr));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Test microphone"));
  ASSERT_TRUE(engine->getDeviceList(DEVICE_TYPE_SPEAKERS, names, nullptr));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Test speakers"));
  // At this point names holds the speakers list. With no device chosen yet, both the default and
  // the current device are its first entry.
  EXPECT_EQ(names.front(), engine->getDefaultDevice(DEVICE_TYPE_SPEAKERS, nullptr));
  EXPECT_EQ(names.front(), engine->getDevice(DEVICE_TYPE_SPEAKERS, nullptr));

  MAVOError error(MAVO_NO_ERROR);
  // A refused call must leave the caller's vector as it was, neither cleared nor extended.
  std::vector<std::string> untouched{"keep"};
  EXPECT_FALSE(engine->getDeviceList(static_cast<DeviceType>(7), untouched, &error));
  EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
  EXPECT_EQ(1u, untouched.size());

  EXPECT_TRUE(engine->setDevice(DEVICE_TYPE_CAMERA, "", nullptr));
  EXPECT_TRUE(engine->setDevice(DEVICE_TYPE_CAMERA, "Test camera", nullptr));
  EXPECT_EQ("Test camera", engine->getDevice(DEVICE_TYPE_CAMERA, nullptr));
  // Names are matched exactly: another letter case or one trailing space is enough to miss. The
  // message quotes the name unchanged, so the last of these yields two spaces before "not found".
  // The camera chosen before stays selected after all three.
  for (const char* bad : {"Nope", "test camera", "Test camera "}) {
    EXPECT_FALSE(engine->setDevice(DEVICE_TYPE_CAMERA, bad, &error)) << bad;
    EXPECT_EQ(MAVO_DEVICE_NOT_FOUND, error.getCode());
    std::string text;
    ASSERT_TRUE(error.getDetail(MAVO_DETAIL_DEVICE, text));
    EXPECT_EQ(std::string("Camera ") + bad + " not found", text);
  }
  EXPECT_EQ("Test camera", engine->getDevice(DEVICE_TYPE_CAMERA, nullptr));
  // Camera and microphone share this switch: turning it off for one reads as off for the other.
  // While it is off, setDevice() accepts a name that no device has, and an unknown type such as 5
  // still reads as on.
  engine->setUseDevices(DEVICE_TYPE_MICROPHONE, false);
  EXPECT_FALSE(engine->getUseDevices(DEVICE_TYPE_CAMERA));
  EXPECT_TRUE(engine->setDevice(DEVICE_TYPE_CAMERA, "Anything", nullptr));
  EXPECT_TRUE(engine->getUseDevices(static_cast<DeviceType>(5)));
  engine->setUseDevices(DEVICE_TYPE_MICROPHONE, true);
  engine->setDevice(DEVICE_TYPE_CAMERA, "", nullptr);
  EXPECT_FALSE(engine->setDevice(static_cast<DeviceType>(7), "x", &error));
  EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());

  LogCapture log;
  // Muting is refused for speakers with a log record only, at level 2, so the capture is the way
  // to see it.
  engine->mute(DEVICE_TYPE_SPEAKERS, true);
  EXPECT_TRUE(log.contains("Error - invalid device type 1.", 2));
}

TEST_F(EngineTestFixture, OrientationAndRenderSinkTraces) {
  LogCapture log;
  // Sets a known starting value, so that the next call with 2 is certainly a change and the
  // repeated 2 certainly is not.
  engine->setCaptureOrientation(1, nullptr);
  engine->setCaptureOrientation(2, nullptr);
  EXPECT_TRUE(log.contains("deviceOrientation=2, changed=TRUE"));
  engine->setCaptureOrientation(2, nullptr);
  EXPECT_TRUE(log.contains("deviceOrientation=2, changed=FALSE"));
  DeviceOrientation o = 0;
  ASSERT_TRUE(engine->getCaptureOrientation(o, nullptr));
  EXPECT_EQ(2u, o);
  engine->setRenderSink(nullptr, nullptr, nullptr, false);
  EXPECT_TRUE(log.contains("format=<default>"));
  // Type 5 is neither audio nor video, so the trace falls back to "<unknown>"; a null format,
  // tried just above, is traced as "<default>".
  MediaFormat odd{static_cast<MediaType>(5), VIDEO_LAYOUT_I420, 0, 0};
  engine->setRenderSink(nullptr, &odd, nullptr, false);
  EXPECT_TRUE(log.contains("format=<unknown>"));
}

// The score is static and needs no engine, hence no fixture. -1 is both the initial value and the
// lowest one accepted, so -2 is the first refused.
TEST(CpuScore, StoredAtomicallyAndCheckedBelowMinusOne) {
  EXPECT_EQ(-1, Engine::getCPUScore());
  EXPECT_TRUE(Engine::setCPUScore(-1, nullptr));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(Engine::setCPUScore(-2, &error));
  EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
  std::string text;
  error.getDetail(MAVO_DETAIL_PARAMETER, text);
  EXPECT_EQ("Invalid cpuScore. The value must be >= -1.", text);
  EXPECT_TRUE(Engine::setCPUScore(88, nullptr));
  EXPECT_EQ(88, Engine::getCPUScore());
  // The score outlives this test, so it goes back to the initial -1 that the first expectation
  // relies on when tests are repeated.
  Engine::setCPUScore(-1, nullptr);
}

TEST(LossyTransmission, DropPatternsFollowTheRunningShare) {
  struct Case {
    float probability;
    int packets;
    std::vector<int> dropped;  // 1-based packet numbers
  } cases[] = {
      {0.5f, 6, {2, 4, 6}},
      {0.25f, 20, {3, 7, 11, 15, 19}},
      {0.1f, 20, {6, 16}},
      {0.0f, 10, {}},
      {1.0f, 3, {1, 2, 3}},
      {-1.0f, 3, {}},
  };
  // One manager serves all the rows, so each pattern also depends on setTransmitLossProbability()
  // starting the count afresh.
  RefPtr<LossyConnectionManager> lossy(new LossyConnectionManager());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probability);
    lossy->setTransmitLossProbability(c.probability);
    std::vector<int> dropped;
    for (int i = 1; i <= c.packets; ++i) {
      // A drop is recognised by the counter moving during the call, not by what send_data()
      // returns.
      int before = lossy->droppedCount();
      lossy->send_data(-1, RefPtr<Zel::Buffer>());
      if (lossy->droppedCount() != before) dropped.push_back(i);
    }
    EXPECT_EQ(c.dropped, dropped);
  }
  lossy->setTransmitLossProbability(0.5f);
  lossy->send_data(-1, RefPtr<Zel::Buffer>());
  EXPECT_EQ(0, lossy->droppedCount());  // a new probability restarts the pattern with a send
  lossy->shutdown();
}

// create(true) gives a separate engine on each call, distinct from the shared one as well;
// create(false) gives the same engine again. Without a fixture the test installs and removes the
// fake layer itself.
TEST(TestEngine, PrivateEnginesAreTheirOwnAndLossy) {
  fakes::FakeLayer::install();
  SharedPtr<EngineTest> a = EngineTest::create(true), b = EngineTest::create(true);
  SharedPtr<Engine> shared = Engine::create();
  EXPECT_TRUE(SharedPtr<Engine>(a) != SharedPtr<Engine>(b));
  EXPECT_TRUE(SharedPtr<Engine>(a) != shared);
  EXPECT_TRUE(EngineTest::getZelLoggerStatus());
  // Each private engine is ended by passing it to EngineTest::destroy(); an empty pointer is
  // accepted there too, as the call further down shows.
  EngineTest::destroy(a);
  EngineTest::destroy(b);
  a = b = SharedPtr<EngineTest>();
  shared = SharedPtr<Engine>();
  EngineTest::destroy(SharedPtr<EngineTest>());
  SharedPtr<EngineTest> s1 = EngineTest::create(false), s2 = EngineTest::create(false);
  EXPECT_TRUE(s1 == s2);
  LogCapture log;
  s1->dumpPipeline(nullptr);
  EXPECT_TRUE(log.contains("Dumping pipeline to "));
  // Handles first, then the shared engine, then the layer: the same order as in the fixture's
  // TearDown.
  s1 = s2 = SharedPtr<EngineTest>();
  Engine::destroy();
  fakes::FakeLayer::uninstall();
}

}  // namespace
