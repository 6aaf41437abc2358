// The video termination and control: allocation and its events, receive, the H.264
// negotiation and the call's video budget on transmit, capabilities by performance score,
// stops, release, windows, picture sizes, key frames, camera and statistics.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/tests/providers/fakes/VideoFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// Exercises the video provider against a fake engine, following a line from alloc through rxStart
// and txStart to the stops and release. Results show up in several places that need not agree: the
// return value, the termination events per direction, the provider events for sizes, key frames
// and camera, and the log. A failed transmit start, for one, returns true and shows its error in
// the event. Lines are found by stream id, while bandwidth settings are found by call id. Tests
// clear the recorded events after their setup so that they can compare whole lists.
class MavoVideoProviderTest : public VideoFixture {};

// Polls about every 2 ms for roughly a second, for results that arrive on another thread. The
// predicate runs many times and once more at the end, so it must not change anything.
template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 500 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return pred();
}

TEST_F(MavoVideoProviderTest, AllocReportsReceiveThenTransmit) {
  EXPECT_EQ(30000, alloc(7, 2));
  EXPECT_EQ((std::vector<std::string>{"rx 7/2 MediaState::ALLOCATED MediaError::NONE",
                                      "tx 7/2 MediaState::ALLOCATED MediaError::NONE"}),
            events.events());
  EXPECT_TRUE(calls.contains("group1.addSession(video/main, 30000)"));
  // A different kind gets a stream and a port pair of its own, two ports further on.
  EXPECT_EQ(30002, alloc(7, 3, VideoStreamTypeEnum::Presentation));
  EXPECT_TRUE(calls.contains("group1.addSession(video/presentation, 30002)"));
  // The same kind again while its stream lives: the stream's own port, not the unused new one.
  EXPECT_EQ(30000, alloc(7, 4));
  events.clear();
  // A line needs two connections; with one, alloc fails and both directions report the error
  // although nothing was started.
  factory->connectionsPerGroup = 1;
  int port = 0;
  EXPECT_FALSE(provider->alloc(8, 2, 30000, 30999, "", 0, port, VideoStreamTypeEnum::Video));
  EXPECT_EQ((std::vector<std::string>{"rx 8/2 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                                      "tx 8/2 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}),
            events.events());
  // Put back first, so that the next failure comes from the unknown stream kind alone.
  factory->connectionsPerGroup = 2;
  events.clear();
  EXPECT_FALSE(provider->alloc(8, 2, 30000, 30999, "", 0, port, static_cast<VideoStreamTypeEnum::VideoStreamType>(2)));
  EXPECT_EQ((std::vector<std::string>{"rx 8/2 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                                      "tx 8/2 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}),
            events.events());
  EXPECT_TRUE(log.contains("Failed to create MAVO VideoSession", NUVLogLevel_Error));
}

TEST_F(MavoVideoProviderTest, ReceiveTakesTheLevelOfTheScore) {
  alloc(7, 2);
  events.clear();
  // The request says level 1.3, yet the receive codec is set up with this side's level 3.1: the
  // far end's level does not limit what we offer to decode.
  EXPECT_TRUE(provider->rxStart(7, 2, request(13), nullptr));
  // A find result of 0 means the description starts with this text; the rest of it is left open.
  EXPECT_EQ(0u, FakeVideoSession::describe(video()->getReceiveCodecList().at(0)).find("H264/97 level=31 "));
  EXPECT_EQ((std::vector<std::string>{"rx 7/2 MediaState::STARTED MediaError::NONE"}), events.events());
  // The engine's error code is translated for the event, here to INVALID_PORT.
  video()->fail["startMediaReceive"] = MAVO_INVALID_PORT;
  events.clear();
  EXPECT_FALSE(provider->rxStart(7, 2, request(31), nullptr));
  EXPECT_EQ((std::vector<std::string>{"rx 7/2 MediaState::ERRORSTATE MediaError::INVALID_PORT"}), events.events());
  EXPECT_TRUE(log.contains("Failed start media receive on MAVO video media session- ", NUVLogLevel_Error));
  EXPECT_FALSE(provider->rxStart(7, 9, request(31), nullptr));
  EXPECT_TRUE(log.contains("No such VideoSession", NUVLogLevel_Error));
}

TEST_F(MavoVideoProviderTest, TheNegotiationExampleSignalsNothingBeyondTheLevel) {
  alloc(7, 2);
  // With a maximum in place the start does not have to work one out, which leaves only the codec
  // to look at.
  budget(7, 2000);
  events.clear();
  // The codec takes the lower of the two levels, 22 against our 31. The "Limit" line shows our
  // side's figures; none of them are passed on as extras, so the "Creating" line has zeros.
  EXPECT_TRUE(provider->txStart(7, 2, "192.0.2.5", 40000, request(22), nullptr));
  EXPECT_EQ((std::vector<std::string>{"tx 7/2 MediaState::STARTED MediaError::NONE"}), events.events());
  EXPECT_TRUE(log.contains("Creating H264 Codec: profile_level_id = 22, max_fs = 0, max_br = 0, max_mbps = 0, "
                           "packetization_mode = 0, max_rcmd_nalu = 0",
                           NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("Limit H264 Codec: profile_level_id = 31, max_fs = 3600, max_br = 14000, max_mbps = 108000, "
                           "packetization_mode = 1, max_rcmd_nalu = 32000"));
  EXPECT_TRUE(calls.contains("video.startMediaTransmit(192.0.2.5:40000, profile=-1)"));
  // A requested mode of -1 counts as 0; a higher one is held to this side's 1.
  EXPECT_TRUE(provider->txStart(7, 2, "192.0.2.5", 40000, request(31, 0, -1, 1400), nullptr));
  EXPECT_TRUE(log.contains("Creating H264 Codec: profile_level_id = 31, max_fs = 0, max_br = 0, max_mbps = 0, "
                           "packetization_mode = 0, max_rcmd_nalu = 1400"));
  // Each value above our limit is cut to it: level 40 to 31, mode 2 to 1 and 64000 to 32000. The
  // 1400 of the call before was below the limit and stayed.
  EXPECT_TRUE(provider->txStart(7, 2, "192.0.2.5", 40000, request(40, 0, 2, 64000), nullptr));
  EXPECT_TRUE(log.contains("Creating H264 Codec: profile_level_id = 31, max_fs = 0, max_br = 0, max_mbps = 0, "
                           "packetization_mode = 1, max_rcmd_nalu = 32000"));
}

TEST_F(MavoVideoProviderTest, TransmitFailuresAreOnlyInTheEvent) {
  // The preparation is a function because it needs the call's group and video session, which exist
  // only after the loop has allocated the line. In the second row 50 kbit/s less 64 for audio
  // would be -14, which is held to 0.
  struct Case {
    const char* what;
    std::function<void(VideoFixture&)> prepare;
    std::shared_ptr<H264VideoParametersImpl> request;
    const char* code;
    const char* text;
  } cases[] = {
      {"far end allows 20 kbit/s, which caps the call's 2000", [](VideoFixture& f) { f.budget(1, 2000); },
       request(31, 20), "MediaError::INSUFFICIENT_BANDWIDTH", "Insufficient bandwidth for video 20kbps"},
      {"a maximum below the audio share: nothing, not a negative budget", [](VideoFixture& f) { f.budget(1, 50); },
       request(31), "MediaError::INSUFFICIENT_BANDWIDTH", "Insufficient bandwidth for video 0kbps"},
      {"level 9", [](VideoFixture& f) { f.budget(1, 2000); }, request(9), "MediaError::INTERNAL_ERROR",
       "Unknown H.264 profile signaled_level 9"},
      {"transmit refused", [](VideoFixture& f) {
         f.budget(1, 2000);
         // The budget is ample in this row, so the start gets as far as the session before it
         // fails.
         f.video()->fail["startMediaTransmit"] = MAVO_INVALID_IP_ADDRESS;
       }, request(31), "MediaError::INTERNAL_ERROR", "Failed start media transmit on MAVO video media session- "},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An audio line of the call takes its 64 kbit/s off the budget.
    auto audioProvider = MavoAudioProvider::create(adapter, nullptr);
    int audioPort = 0;
    // Must come before the transmit start, which counts the call's audio when it works out the
    // video share.
    ASSERT_TRUE(audioProvider->alloc(1, 1, 20000, 20999, "", 0, audioPort));
    alloc(1, 2);
    c.prepare(*this);
    events.clear();
    // True in spite of the failure: a caller learns of it from the transmit event.
    EXPECT_TRUE(provider->txStart(1, 2, "192.0.2.5", 40000, c.request, nullptr));
    EXPECT_EQ((std::vector<std::string>{std::string("tx 1/2 MediaState::ERRORSTATE ") + c.code}), events.events());
    EXPECT_TRUE(log.contains(c.text, NUVLogLevel_Error));
    // With both lines released the call's group is given up, so a maximum set for this case does
    // not carry over into the next.
    provider->release(1, 2);
    audioProvider->release(1, 1);
    log.clear();
  }
  // An unknown stream also returns true and is logged.
  EXPECT_TRUE(provider->txStart(1, 5, "192.0.2.5", 40000, request(31), nullptr));
  EXPECT_TRUE(log.contains("No such Video Stream 5", NUVLogLevel_Error));
}

TEST_F(MavoVideoProviderTest, AnUnsetMaximumBecomesAudioPlusFarEnd) {
  alloc(7, 2);
  calls.clear();
  EXPECT_TRUE(provider->txStart(7, 2, "192.0.2.5", 40000, request(31, 500), nullptr));
  // There is no audio line in this call, so the sum is 0 + 500. The message is at error level, yet
  // the transmit starts.
  EXPECT_TRUE(log.contains("No Max bandwidth for session set. Setting it to audio + video=500", NUVLogLevel_Error));
  // The maximum worked out is also given to the session group, in kbit/s.
  EXPECT_TRUE(calls.contains("group1.setMaxMediaBandwidth(500)"));
  EXPECT_EQ("tx 7/2 MediaState::STARTED MediaError::NONE", events.events().back());
}

// The call's send maximum on video transmit, with the call's audio line taking its 64 kbit/s:
// with no bandwidth from anywhere video gets what the negotiated H.264 level carries, never
// nothing; a configured maximum stands; the far end's video bandwidth line caps a larger one.
// A far-end bandwidth of 0 is no line; a line that allows less than 1 kbit/s comes as 1 and,
// like any below 32, leaves video no room, whatever the configured maximum.
TEST_F(MavoVideoProviderTest, VideoBudgetIsTheConfiguredOrCodecRateAndAFarEndLineCapsIt) {
  // A row's numbers follow from the audio share of 64. Configured 4000 leaves 3936; a far-end 1000
  // is lower, so video gets 1000 and the maximum becomes 1064. With 800 configured only 736 is
  // left, the far-end 1000 does not bind, and the maximum is not touched.
  struct Case {
    const char* what;
    int maximumKbps;  // the call's transmit maximum before the start, -1 none
    std::shared_ptr<H264VideoParametersImpl> request;
    // Set only when the start changes the maximum: to codec rate plus 64 when nothing else is
    // known (14000 + 64), or to far end plus 64 when that is lower or nothing is configured.
    const char* maximumSet;  // the session group's call, "" none
    // The share is written to the log either way, so the level tells a start from a refusal. A
    // far-end 4000000000 is held to 1000000 kbit/s, and with audio added that is 1000064000 bit/s,
    // which still fits a signed 32-bit integer.
    const char* budget;      // the log line, at info level when started, at error level when not
    const char* state = "MediaState::STARTED MediaError::NONE";
  } cases[] = {
      {"nothing signalled or configured: the level 3.1 rate", -1, request(31), "setMaxMediaBandwidth(14064)",
       "Max bandwidth for video 14000kbps"},
      {"nothing signalled, far end at level 2.2: its rate", -1, request(22), "setMaxMediaBandwidth(4064)",
       "Max bandwidth for video 4000kbps"},
      {"configured 4000 kbit/s, no far-end line", 4000, request(31), "", "Max bandwidth for video 3936kbps"},
      {"configured 4000 kbit/s, far end b=AS:999", 4000, request(31, 999), "setMaxMediaBandwidth(1063)",
       "Max bandwidth for video 999kbps"},
      {"configured 4000 kbit/s, far end b=AS:1000", 4000, request(31, 1000), "setMaxMediaBandwidth(1064)",
       "Max bandwidth for video 1000kbps"},
      {"configured 4000 kbit/s, far end b=AS:1001", 4000, request(31, 1001), "setMaxMediaBandwidth(1065)",
       "Max bandwidth for video 1001kbps"},
      {"configured 800 kbit/s, far end b=AS:1000", 800, request(31, 1000), "", "Max bandwidth for video 736kbps"},
      {"nothing configured, far end b=AS:1000", -1, request(31, 1000), "setMaxMediaBandwidth(1064)",
       "Max bandwidth for video 1000kbps"},
      {"far end beyond any line: held, no overflow", -1, request(31, 4000000000u),
       "setMaxMediaBandwidth(1000064)", "Max bandwidth for video 1000000kbps"},
      {"configured 4000 kbit/s, far-end line under 1 kbit/s", 4000, request(31, 1), "setMaxMediaBandwidth(65)",
       "Insufficient bandwidth for video 1kbps", "MediaState::ERRORSTATE MediaError::INSUFFICIENT_BANDWIDTH"},
      {"nothing configured, far-end line under 1 kbit/s", -1, request(31, 1), "setMaxMediaBandwidth(65)",
       "Insufficient bandwidth for video 1kbps", "MediaState::ERRORSTATE MediaError::INSUFFICIENT_BANDWIDTH"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto audioProvider = MavoAudioProvider::create(adapter, nullptr);
    int audioPort = 0;
    ASSERT_TRUE(audioProvider->alloc(1, 1, 20000, 20999, "", 0, audioPort));
    alloc(1, 2);
    // -1 leaves the group's maximum unset rather than setting it to -1.
    if (c.maximumKbps != -1) budget(1, c.maximumKbps);
    // Also removes the maximum that budget has just set, so that what is collected below comes
    // from the transmit start.
    calls.clear();
    events.clear();
    EXPECT_TRUE(provider->txStart(1, 2, "192.0.2.5", 40000, c.request, nullptr));
    EXPECT_EQ((std::vector<std::string>{std::string("tx 1/2 ") + c.state}), events.events());
    // Taken from the expected state, so a row cannot name a state and a log level that contradict
    // each other.
    const bool started = std::string(c.state).find("STARTED") != std::string::npos;
    EXPECT_TRUE(log.contains(c.budget, started ? NUVLogLevel_Info : NUVLogLevel_Error));
    // Whichever group the call has now, the last maximum its start gave it.
    std::vector<std::string> set;
    // The group's name is cut off at the dot: "group2.setMaxMediaBandwidth(1064)" is compared as
    // "setMaxMediaBandwidth(1064)".
    for (const std::string& line : calls.lines())
      if (line.find(".setMaxMediaBandwidth(") != std::string::npos) set.push_back(line.substr(line.find('.') + 1));
    // The whole list is compared, so a start that sets the maximum twice fails too, as does one
    // that sets it where none is expected.
    EXPECT_EQ(set, *c.maximumSet != '\0' ? std::vector<std::string>{c.maximumSet} : std::vector<std::string>{});
    provider->release(1, 2);
    audioProvider->release(1, 1);
    // Several rows expect the same text, such as 1000kbps; without this a later row could pass on
    // an earlier row's line.
    log.clear();
  }
}

TEST_F(MavoVideoProviderTest, OnlyMainVideoMarksTheFarEnd) {
  alloc(7, 2);
  alloc(7, 3, VideoStreamTypeEnum::Presentation);
  auto sameEngine = request(31, 20);  // a far end that allows too little for video
  sameEngine->setMaxFs(3601);  // the level's frame size plus one: the far end runs this engine
  ASSERT_TRUE(sameEngine->isRemoteEndpointMavoBased());
  // The presentation goes first: once main video had set the mark, nothing could be learned from
  // it.
  provider->txStart(7, 3, "192.0.2.5", 40000, sameEngine, nullptr);
  EXPECT_FALSE(provider->isRemoteEndPointMavoBased(7));
  // Set before the budget test, so it stays although the start fails.
  provider->txStart(7, 2, "192.0.2.5", 40000, sameEngine, nullptr);
  // 20 kbit/s is below the 32 that video needs.
  EXPECT_EQ("tx 7/2 MediaState::ERRORSTATE MediaError::INSUFFICIENT_BANDWIDTH", events.events().back());
  EXPECT_TRUE(provider->isRemoteEndPointMavoBased(7));
  // A call without a group counts as not marked.
  EXPECT_FALSE(provider->isRemoteEndPointMavoBased(8));
}

TEST_F(MavoVideoProviderTest, CapabilitiesFollowThePerformanceScore) {
  // The rows sit on both sides of each step: 150 and up gives level 31, 75 to 149 level 30, 30 to
  // 74 level 22, and below that level 13. -1 is treated like the top score.
  const struct {
    int score;
    int level;
    uint32_t presentationFs;
  } cases[] = {{-1, 31, 4000}, {150, 31, 4000}, {149, 30, 4000}, {75, 30, 4000},
               {74, 22, 4000}, {30, 22, 4000},  {29, 13, 2376}, {0, 13, 2376}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    provider->setPerformanceScore(c.score);
    EXPECT_EQ(c.score, provider->getPerformanceScore());
    for (auto type : {VideoStreamTypeEnum::Video, VideoStreamTypeEnum::Presentation}) {
      std::shared_ptr<H264VideoParameters> tx = provider->getTxMaxH264Capabilities(type);
      std::shared_ptr<H264VideoParameters> rx = provider->getRxMaxH264Capabilities(type);
      ASSERT_TRUE(tx && rx);
      EXPECT_EQ(c.level, tx->getLevel());
      EXPECT_EQ(1, tx->getPacketizationMode());
      EXPECT_EQ(32000, tx->getMaxRcmdNaluSize());
      EXPECT_EQ(0u, tx->getMaxMbps());
      EXPECT_EQ(0u, tx->getMaxBr());
      // Only the presentation states a frame size of its own; 0 for main video leaves it to the
      // level. At level 13 the presentation's figure drops from 4000 to 2376.
      EXPECT_EQ(type == VideoStreamTypeEnum::Video ? 0u : c.presentationFs, tx->getMaxFs());
      // Send and receive are built from the same score, so they agree in level and frame size.
      EXPECT_EQ(tx->getLevel(), rx->getLevel());
      EXPECT_EQ(tx->getMaxFs(), rx->getMaxFs());
    }
  }
  provider->setPerformanceScore(-5);
  // Anything below -1 is stored as -1, and the log shows the stored value.
  EXPECT_EQ(-1, provider->getPerformanceScore());
  EXPECT_TRUE(log.contains("Setting Score to-1", NUVLogLevel_Info));
}

TEST_F(MavoVideoProviderTest, StopsAndReleaseReportTheirStates) {
  alloc(7, 2);
  events.clear();
  video()->fail["stopMediaTransmit"] = MAVO_INTERNAL_ERROR;
  // The two directions differ: a failed transmit stop still counts as stopped, while a failed
  // receive stop is reported as an error and returns false.
  EXPECT_TRUE(provider->txStop(7, 2));  // STOPPED whatever the session says
  // The assignment replaces the whole map, so the transmit failure above is gone from here on.
  video()->fail = {{"stopMediaReceive", MAVO_NO_MEMORY}};
  EXPECT_FALSE(provider->rxStop(7, 2));
  // Stops on an unknown stream return false and still send an event with the ids that were passed
  // in.
  EXPECT_FALSE(provider->txStop(7, 9));
  EXPECT_FALSE(provider->rxStop(7, 9));
  video()->fail.clear();
  EXPECT_TRUE(provider->release(7, 2));
  // A second release finds no stream but returns true and reports NONE for both directions again,
  // so releasing twice does no harm to the caller.
  EXPECT_TRUE(provider->release(7, 2));
  EXPECT_EQ((std::vector<std::string>{"tx 7/2 MediaState::STOPPED MediaError::NONE",
                                      "rx 7/2 MediaState::ERRORSTATE MediaError::ALLOCATION_FAILURE",
                                      "tx 7/9 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                                      "rx 7/9 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                                      "tx 7/2 MediaState::NONE MediaError::NONE", "rx 7/2 MediaState::NONE MediaError::NONE",
                                      "tx 7/2 MediaState::NONE MediaError::NONE", "rx 7/2 MediaState::NONE MediaError::NONE"}),
            events.events());
  EXPECT_TRUE(log.contains("cannot find stream 2", NUVLogLevel_Error));
  EXPECT_EQ((std::vector<MediaCodec::MediaCodecType>{MediaCodec::H264}), provider->getCodecList());
}

TEST_F(MavoVideoProviderTest, ReceivedPicturesReachWindowsAndReportTheirSize) {
  alloc(7, 2);
  struct Window : VideoRenderObserver {
    // Packs a size into one number: 640x480 becomes 6400480.
    void onVideoResolutionChanged(void*, unsigned w, unsigned h) override { sizes.push_back(w * 10000 + h); }
    std::vector<unsigned> sizes;
  } window;
  int handle = 0;
  EXPECT_FALSE(provider->addRemoteWindow(7, 9, &handle, &window));
  EXPECT_TRUE(provider->addRemoteWindow(99, 2, &handle, &window));  // the call id is not used
  // Allocated is a receive state other than started: no sink, and "no picture" reported.
  EXPECT_EQ((std::vector<std::string>{"remote 7/2 0x0"}), providerEvents.events());
  providerEvents.clear();
  ASSERT_TRUE(provider->rxStart(7, 2, request(31), nullptr));
  // Keeps hold of the session so that its sink can be checked before and after the stop.
  SharedPtr<FakeVideoSession> session = video();
  // The sink is attached when receiving starts, not when the line is allocated.
  ASSERT_NE(nullptr, session->renderSink);
  std::vector<uint8_t> bytes(640 * 480 * 3);
  MediaFormat format{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB24, 640, 480};
  session->renderSink->render(&format, bytes.data(), static_cast<unsigned>(bytes.size()));
  // The same size again: no second event for the provider or the window.
  session->renderSink->render(&format, bytes.data(), static_cast<unsigned>(bytes.size()));
  EXPECT_EQ((std::vector<std::string>{"remote 7/2 640x480"}), providerEvents.events());
  EXPECT_EQ((std::vector<unsigned>{6400480}), window.sizes);
  provider->rxStop(7, 2);
  // Stopping takes the sink off the session and reports 0x0, the sign that there is no picture any
  // more.
  EXPECT_EQ(nullptr, session->renderSink);
  EXPECT_EQ((std::vector<std::string>{"remote 7/2 640x480", "remote 7/2 0x0"}), providerEvents.events());
  provider->rxStart(7, 2, request(31), nullptr);
  ASSERT_NE(nullptr, session->renderSink);
  session->renderSink->render(&format, bytes.data(), static_cast<unsigned>(bytes.size()));
  // The stop cleared the remembered size, so the same 640x480 is reported once more after the
  // restart.
  EXPECT_EQ("remote 7/2 640x480", providerEvents.events().back());
  // The window was not added again: it stays registered through a stop and start, and hears no 0x0
  // in between.
  EXPECT_EQ((std::vector<unsigned>{6400480, 6400480}), window.sizes);
  EXPECT_TRUE(provider->removeRemoteWindow(7, 2, &handle));
  // The first removal already took the window out, so this one finds nothing.
  EXPECT_FALSE(provider->removeRemoteWindow(7, 2, &handle));
}

TEST_F(MavoVideoProviderTest, KeyFramesBothWays) {
  alloc(7, 2);
  budget(7, 2000);
  providerEvents.clear();
  // Wanted by our decoder: reported about a millisecond later, once.
  group()->raiseKeyFrameRequest();
  // The report comes from a timer on another thread, so it is waited for rather than read at once.
  EXPECT_TRUE(eventually([&] { return !providerEvents.events().empty(); }));
  EXPECT_EQ((std::vector<std::string>{"keyframe 7/2"}), providerEvents.events());
  // Wanted by the far end: every video session of the call sends one.
  EXPECT_FALSE(provider->sendIFrame(7, 9));
  // The stream id alone finds the line, and through it the group; call id 99 does not exist.
  EXPECT_TRUE(provider->sendIFrame(99, 2));
  EXPECT_TRUE(calls.contains("group1.sendKeyFrames()"));
  group()->fail["sendKeyFrames"] = MAVO_NO_TRANSMITTING_VIDEO_SESSION;
  // The engine's refusal is passed back as false, and logged.
  EXPECT_FALSE(provider->sendIFrame(7, 2));
  EXPECT_TRUE(log.contains("Failed sendKeyFrames - ", NUVLogLevel_Error));
}

TEST_F(MavoVideoProviderTest, CameraAvailability) {
  engine->devices = {{DEVICE_TYPE_CAMERA, {"Camera A"}}};
  // A camera counts as available if one is chosen or, failing that, if the engine names a default.
  // With neither, the lookup is logged as an error and the answer is no.
  const struct {
    const char* chosen;
    const char* fallback;
    bool available;
  } cases[] = {{"", "Camera A", true}, {"Camera A", "", true}, {"", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + "/" + c.fallback);
    engine->chosen[DEVICE_TYPE_CAMERA] = c.chosen;
    engine->defaults[DEVICE_TYPE_CAMERA] = c.fallback;
    EXPECT_EQ(c.available, provider->isCameraAvailable());
  }
  EXPECT_TRUE(log.contains("Error retrieving default video capture device - ", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains(", defaultDevice=''"));
  providerEvents.clear();
  // Every accepted choice reports, changed or not; a refused one reports nothing.
  EXPECT_TRUE(provider->setCaptureDevice(""));
  // The loop ended with no default camera, so the empty choice just before reports "camera 0" and
  // this one "camera 1".
  EXPECT_TRUE(provider->setCaptureDevice("Camera A"));
  EXPECT_FALSE(provider->setCaptureDevice("Camera Z"));
  EXPECT_EQ((std::vector<std::string>{"camera 0", "camera 1"}), providerEvents.events());
  EXPECT_EQ((std::vector<std::string>{"Camera A"}), provider->getCaptureDevices());
  engine->fail["getDeviceList"] = MAVO_INVALID_OBJECT;
  // A failed device query gives an empty list, not the last known one.
  EXPECT_TRUE(provider->getCaptureDevices().empty());
}

TEST_F(MavoVideoProviderTest, PreviewWindowsReportTheSelfViewSize) {
  int window = 0;
  // The preview needs no allocated line, and a window may come without an observer.
  EXPECT_TRUE(provider->addLocalWindow(&window, nullptr));
  // The preview sink hangs on the engine itself; the sinks for received pictures hang on a
  // session.
  ASSERT_NE(nullptr, engine->renderSink);
  std::vector<uint8_t> bytes(320 * 240 * 3);
  MediaFormat format{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_BGR24, 320, 240};
  engine->renderSink->render(&format, bytes.data(), static_cast<unsigned>(bytes.size()));
  EXPECT_TRUE(provider->removeLocalWindow(&window));
  // Taking the preview window away ends with 0x0, as the stop of a received picture does.
  EXPECT_EQ((std::vector<std::string>{"local 320x240", "local 0x0"}), providerEvents.events());
}

TEST_F(MavoVideoProviderTest, StatisticsCarryFrameRatesButNoSizes) {
  alloc(7, 2);
  // Ownership passes to the shared pointer a few lines down, so this raw pointer is not deleted
  // here.
  auto* s = new VideoStatistics();
  s->rx_pkts_recv = 500;
  s->tx_frame_rate = 29.5f;
  s->rx_frame_rate = 14.5f;
  // The sizes are filled in on purpose to be different from 0, so that the zeros expected below
  // show they are not copied.
  s->tx_frame_width = 1280;
  s->rx_frame_height = 720;
  video()->statistics = SharedPtr<MediaStatistics>(s);
  events.clear();
  provider->updateStatistics();
  // The event has call id 0, so a receiver has to go by the stream id. It is an assertion because
  // the lines below read the first record.
  ASSERT_EQ((std::vector<std::string>{"stats 0/2"}), events.events());
  EXPECT_EQ(500, events.records[0].receivedPackets);
  EXPECT_FLOAT_EQ(29.5f, events.records[0].transmittedFramesPerSecond);
  EXPECT_FLOAT_EQ(14.5f, events.records[0].receivedFramesPerSecond);
  EXPECT_EQ(0, events.records[0].transmitFrameWidth);
  EXPECT_EQ(0, events.records[0].receiveFrameHeight);
  // Statistics of the wrong type are treated like missing ones: a warning with the stream id.
  video()->statistics = SharedPtr<MediaStatistics>(new AudioStatistics());
  provider->updateStatistics();
  EXPECT_TRUE(log.contains("Video Statistics object is NULL for stream: 2", NUVLogLevel_Warning));
}

TEST_F(MavoVideoProviderTest, MuteAndBandwidthsByCall) {
  alloc(7, 2);
  EXPECT_TRUE(provider->setMute(7, 2, true));
  // Found by stream id, so the wrong call id 99 gives the same answer.
  EXPECT_TRUE(provider->isMuted(99, 2));
  EXPECT_FALSE(provider->setMute(7, 9, true));
  EXPECT_TRUE(log.contains("Cannot mute, cannot find MavoVideoStream for streamId 9", NUVLogLevel_Error));
  // An unknown stream counts as not muted.
  EXPECT_FALSE(provider->isMuted(7, 9));
  EXPECT_TRUE(provider->setStartingTxBandwidth(7, 500));
  EXPECT_TRUE(provider->setStartingRxBandwidth(7, 600));
  // Here the call id does matter: call 8 has no group, so there is nothing to set.
  EXPECT_FALSE(provider->setStartingTxBandwidth(8, 500));
  EXPECT_TRUE(log.contains("Unable to get MavoStreamGroup for session", NUVLogLevel_Error));
  EXPECT_FALSE(provider->setFastNetworkAdaptationPolicy(8, false, 500));
  EXPECT_TRUE(log.contains("Unable to get MavoStreamGroup for groupid 8", NUVLogLevel_Error));
  provider->setPortRange(21001, 21900);
  // The provider's range goes to the engine as given, odd lower end included; the rounding to even
  // and odd is done by the stream group's setter.
  EXPECT_TRUE(calls.contains("engine.setPortRange(1, 21001, 21900)"));
}

}  // namespace
