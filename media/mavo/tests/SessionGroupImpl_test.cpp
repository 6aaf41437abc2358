// Session groups: sessions and their ports, settings, closing, key frames, statistics passes
// and the layer's call-backs.
#include "media/mavo/src/main/ConferenceInterfaceListener.h"
#include "media/mavo/tests/GroupFixture.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {

using SessionGroupTestFixture = GroupFixture;

// The observer is registered before the first add, so it counts all three sessions. A presentation
// session is also a VideoSession. RTP takes an even port and RTCP the one directly above it.
TEST_F(SessionGroupTestFixture, SessionsOfEachTypeOverAllocatedPorts) {
  RecordingGroupObserver observer;
  group->addObserver(&observer, nullptr);
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  SharedPtr<SessionImpl> video = add(SessionType::Video);
  SharedPtr<SessionImpl> presentation = add(SessionType::Presentation);
  ASSERT_TRUE(audio != SharedPtr<SessionImpl>() && video != SharedPtr<SessionImpl>() &&
              presentation != SharedPtr<SessionImpl>());
  EXPECT_EQ(3, observer.created);
  EXPECT_TRUE(SharedPtr<AudioSession>::cast_dynamic(SharedPtr<Session>(audio)) != SharedPtr<AudioSession>());
  EXPECT_TRUE(SharedPtr<VideoSession>::cast_dynamic(SharedPtr<Session>(presentation)) != SharedPtr<VideoSession>());
  EXPECT_EQ(0, audio->getLocalRTPPort() % 2);
  EXPECT_EQ(audio->getLocalRTPPort() + 1, audio->getLocalRTCPPort());
  EXPECT_NE(audio->getSessionId(), video->getSessionId());
  // The default volume reaches the library when an audio session is added.
  EXPECT_EQ(45, fakes::FakeLayer::the().manager->get_speaker_level());
}

// The ports are allocated before the duplicate type is noticed, so the refused call has to free
// both of them, RTP and RTCP. Otherwise a repeated add would use up the port range.
TEST_F(SessionGroupTestFixture, AddingATypeTwiceGivesThePortsBack) {
  add(SessionType::Audio);
  size_t freedBefore = connections->freed.size();
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(group->addSession(SessionType::Audio, &error) == SharedPtr<Session>());
  EXPECT_EQ(MAVO_SESSION_EXISTS, error.getCode());
  EXPECT_EQ(freedBefore + 2, connections->freed.size());
}

// Unlike a duplicate type, an unknown media type is refused before any port is requested, so there
// is nothing to give back.
TEST_F(SessionGroupTestFixture, UnknownMediaTypeAllocatesNothing) {
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(group->addSession(SessionType(static_cast<MediaType>(4), "main"), &error) == SharedPtr<Session>());
  EXPECT_EQ(MAVO_INVALID_MEDIATYPE, error.getCode());
  EXPECT_TRUE(connections->requests.empty());
}

// Only audio gets a range here. The video request must start at 21000 or above, which shows that
// the audio range does not leak into other media types.
TEST_F(SessionGroupTestFixture, PortRangeOfTheGroupDrivesAllocation) {
  ASSERT_TRUE(group->setPortRange(MEDIA_TYPE_AUDIO, 20000, 20999, nullptr));
  add(SessionType::Audio);
  add(SessionType::Video);
  ASSERT_EQ(2u, connections->requests.size());
  EXPECT_GE(connections->requests[0].first, 20000);
  EXPECT_LE(connections->requests[0].second, 20999);
  EXPECT_GE(connections->requests[1].first, 21000);
}

// A range needs an even start and room for an RTP and RTCP pair: 20001 is odd, 30000 to 30000
// holds one port, and 70000 is beyond 65535, while 65534 to 65535 is the last pair that fits. The
// range is checked before the media type, so type 2 with 1 to 2 reports a bad parameter, and with
// a good range a bad media type.
TEST_F(SessionGroupTestFixture, GroupPortRangesAndVolumeTable) {
  struct Case {
    MediaType type;
    unsigned start, end;
    MAVOErrorCode code;
  } cases[] = {
      {MEDIA_TYPE_AUDIO, 20000, 20999, MAVO_NO_ERROR},
      {MEDIA_TYPE_AUDIO, 20001, 20999, MAVO_INVALID_INPUT_PARAMETER},
      {MEDIA_TYPE_VIDEO, 30000, 30000, MAVO_INVALID_INPUT_PARAMETER},
      {MEDIA_TYPE_AUDIO, 70000, 70001, MAVO_INVALID_INPUT_PARAMETER},
      {static_cast<MediaType>(2), 20000, 20999, MAVO_INVALID_MEDIATYPE},
      {static_cast<MediaType>(2), 1, 2, MAVO_INVALID_INPUT_PARAMETER},
      {MEDIA_TYPE_AUDIO, 65534, 65535, MAVO_NO_ERROR},
  };
  for (const Case& c : cases) {
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(c.code == MAVO_NO_ERROR, group->setPortRange(c.type, c.start, c.end, &error)) << c.start;
    EXPECT_EQ(c.code, error.getCode()) << c.start;
  }
  EXPECT_TRUE(group->setDefaultVolumeLevel(100, nullptr));
  EXPECT_FALSE(group->setDefaultVolumeLevel(101, nullptr));
  // The refused 101 must leave the stored 100 untouched.
  EXPECT_EQ(100u, group->getDefaultVolumeLevel(nullptr));
}

// Adding the same observer twice succeeds but registers it once: a single removal takes it out,
// and the next one finds nothing. A caller therefore must not count its adds and removals against
// each other.
TEST_F(SessionGroupTestFixture, ObserverRegistration) {
  RecordingGroupObserver o;
  EXPECT_TRUE(group->addObserver(&o, nullptr));
  EXPECT_TRUE(group->addObserver(&o, nullptr));
  EXPECT_TRUE(group->removeObserver(&o, nullptr));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(group->removeObserver(&o, &error));
  EXPECT_EQ(MAVO_NOT_FOUND, error.getCode());
  EXPECT_FALSE(group->addObserver(nullptr, &error));
  std::string text;
  error.getDetail(MAVO_DETAIL_PARAMETER, text);
  EXPECT_EQ("SessionGroupObserver cannot be NULL.", text);
}

TEST_F(SessionGroupTestFixture, RemoveSessionClosesItAndTellsObservers) {
  RecordingGroupObserver o;
  group->addObserver(&o, nullptr);
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  // Counted while the session is alive. Removing it closes it, but the object lives on as long as
  // the local pointer holds it, so the count drops by one only after that pointer is cleared.
  int before = SessionImpl::numInstances;
  EXPECT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  EXPECT_EQ(1, o.destroyed);
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(group->removeSession(SharedPtr<Session>(audio), &error));
  EXPECT_EQ(MAVO_NOT_FOUND, error.getCode());  // already closing
  // A null session is a bad parameter, whereas a session that has already been removed is reported
  // as not found.
  EXPECT_FALSE(group->removeSession(SharedPtr<Session>(), &error));
  EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
  EXPECT_EQ(1, o.destroyed);
  audio = SharedPtr<SessionImpl>();
  EXPECT_EQ(before - 1, SessionImpl::numInstances.load());
  // The type can be added again.
  EXPECT_TRUE(add(SessionType::Audio) != SharedPtr<SessionImpl>());
}

// Closing the group closes its sessions without telling observers, in contrast to removeSession,
// which reports the session as destroyed. Later calls on the closed group fail, and the engine no
// longer counts it.
TEST_F(SessionGroupTestFixture, CloseClosesSessionsSilentlyAndOnlyOnce) {
  RecordingGroupObserver o;
  group->addObserver(&o, nullptr);
  add(SessionType::Audio);
  add(SessionType::Video);
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(group->close(&error));
  EXPECT_EQ(0, o.destroyed);
  EXPECT_FALSE(group->close(&error));
  EXPECT_EQ(MAVO_NOT_FOUND, error.getCode());
  EXPECT_TRUE(group->addSession(SessionType::Audio, &error) == SharedPtr<Session>());
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  // The failure value lies outside the valid volumes of 0 to 100, so it cannot be mistaken for a
  // level.
  EXPECT_EQ(0xFFFFFFFFu, group->getDefaultVolumeLevel(&error));
  // A refused getPortRange leaves the caller's variables alone, so the 7 set here must survive the
  // call.
  unsigned start = 7, end = 7;
  EXPECT_FALSE(group->getPortRange(MEDIA_TYPE_AUDIO, start, end, &error));
  EXPECT_EQ(7u, start);
  EXPECT_FALSE(group->isPresentationSessionOn());
  EXPECT_EQ(0u, engine->sessionGroupCount());
}

// Both conditions are tested one at a time. Muting switches the state off while the session still
// transmits, and unmuting before the stop makes sure that the last check fails because of the stop
// alone.
TEST_F(SessionGroupTestFixture, PresentationIsOnOnlyWhileTransmittingUnmuted) {
  EXPECT_FALSE(engine->isPresentationSessionOn());
  SharedPtr<SessionImpl> p = transmitting(SessionType::Presentation, SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)));
  EXPECT_TRUE(group->isPresentationSessionOn());
  EXPECT_TRUE(engine->isPresentationSessionOn());
  p->mute(nullptr);
  EXPECT_FALSE(group->isPresentationSessionOn());
  p->unmute(nullptr);
  p->stopMediaTransmit(nullptr);
  EXPECT_FALSE(group->isPresentationSessionOn());
}

TEST_F(SessionGroupTestFixture, KeyFramesToSendNeedATransmittingVideoSession) {
  SharedPtr<SessionImpl> video = add(SessionType::Video);
  MAVOError error(MAVO_NO_ERROR);
  // Having a video session is not enough. This one was added but never started, so the call is
  // refused with a code of its own.
  EXPECT_FALSE(group->sendKeyFrames(&error));
  EXPECT_EQ(MAVO_NO_TRANSMITTING_VIDEO_SESSION, error.getCode());
  EXPECT_EQ(0, group->getNumKeyFramesSent(SessionType::Audio));
}

// A request made too early is remembered as pending and delivered by a later timer tick. Delivery
// needs two things: a second since the last one let through, and a video-type session that is
// receiving.
TEST_F(SessionGroupTestFixture, FarEndRequestsPassAtMostOncePerSecond) {
  RecordingGroupObserver o;
  group->addObserver(&o, nullptr);
  LogCapture log;
  // Within the group's first second: kept pending.
  group->send_fur();
  EXPECT_EQ(0, o.keyFrameRequests);
  EXPECT_TRUE(group->pendingKeyFrame());
  // Only audio: "No active video sessions found." on every tick.
  add(SessionType::Audio);
  // Shifting the interval by one second stands in for waiting. The tick is then let through, but
  // with only an audio session the request is not delivered and stays pending. The ticks further
  // down rely on that, as no new request is made before them.
  group->shiftKeyFrameIntervalForTests(G_USEC_PER_SEC);
  group->on_keyframe_timeout();
  EXPECT_EQ(0, o.keyFrameRequests);
  EXPECT_TRUE(log.contains("No active video sessions found.", 3));
  // A receiving presentation session counts as video.
  SharedPtr<SessionImpl> p = add(SessionType::Presentation);
  p->addReceiveCodec(SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)), nullptr);
  ASSERT_TRUE(p->startMediaReceive(nullptr, nullptr));
  group->on_keyframe_timeout();  // interval not elapsed since the last tick let through
  EXPECT_EQ(0, o.keyFrameRequests);
  group->shiftKeyFrameIntervalForTests(G_USEC_PER_SEC);
  group->on_keyframe_timeout();
  EXPECT_EQ(1, o.keyFrameRequests);
  // Delivery clears the pending mark, so the extra tick that follows must not produce another
  // request.
  EXPECT_FALSE(group->pendingKeyFrame());
  group->on_keyframe_timeout();  // nothing pending: nothing happens
  // Two requests 0.3 s apart: the first passes, the second waits for the next tick a second on.
  group->shiftKeyFrameIntervalForTests(G_USEC_PER_SEC);
  group->send_fur();
  group->send_fur();
  EXPECT_EQ(2, o.keyFrameRequests);
  EXPECT_TRUE(group->pendingKeyFrame());
  group->shiftKeyFrameIntervalForTests(G_USEC_PER_SEC);
  group->on_keyframe_timeout();
  EXPECT_EQ(3, o.keyFrameRequests);
}

// The first and fourth of the four passes write a snapshot, which gives two log lines. A pass for
// a given session type writes its final line at once and is not counted, so the counter stays at
// 4.
TEST_F(SessionGroupTestFixture, StatisticsPassesLogEveryThirdAndFinalOnce) {
  SharedPtr<SessionImpl> video =
      transmitting(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)));
  // A snapshot names the receive codec of what the session receives now.
  ASSERT_TRUE(video->startMediaReceive(nullptr, nullptr));
  group->setReceiverAdaptationTestMode(true, -1);
  LogCapture log;
  for (int i = 0; i < 4; ++i) group->updateLocalStats(nullptr);
  EXPECT_EQ(4u, group->localStatsCount());
  EXPECT_EQ(2, log.count("Media Statistics: Session type video-main, receive codec type 6, transmit codec type 6"));
  log.clear();
  SessionType type = SessionType::Video;
  {
    // The pass for one type is called with the group's lock held, while the periodic pass with a
    // null pointer is called without it.
    ScopedLock lock(group->getLock());
    group->updateLocalStats(&type);
  }
  EXPECT_EQ(1, log.count("Final Media Statistics: Session type video-main, receive codec type 6"));
  EXPECT_EQ(4u, group->localStatsCount());
}

TEST_F(SessionGroupTestFixture, ListenerForwardsAndIgnores) {
  RefPtr<ConferenceInterfaceListener> listener(new ConferenceInterfaceListener(group.operator->()));
  // These two call-backs are ignored by the listener, so it is enough that they return.
  listener->on_media_session_decryption_failure("a", "b");
  listener->on_media_session_farend_mute("a", "b", true);
  EXPECT_TRUE(listener->get_mrc() == group->get_mrc());
  EXPECT_TRUE(listener->get_flux_enabled_without_locking());
  // The listener reads the flag from the engine at the time of the call and keeps no copy, so a
  // change shows up at once.
  engine->setFluxEnabled(false);
  EXPECT_FALSE(listener->get_flux_enabled_without_locking());
  LogCapture log;
  {
    // dispatch_rr only tries to get the lock and drops the report if it is taken. The attempt
    // fails even though the same thread holds the lock, where a blocking call would hang the test.
    ScopedLock lock(group->getLock());
    listener->dispatch_rr(RefPtr<Zel::AccumulatedSendStats>(new Zel::AccumulatedSendStats()), Zel::MediaSessionType::video());
  }
  EXPECT_TRUE(log.contains("ApiLock could not be obtained, returning from dispatch_rr()."));
  listener->flux_set_adaption_strategy(false);
  listener->dispatch_rr(RefPtr<Zel::AccumulatedSendStats>(new Zel::AccumulatedSendStats()), Zel::MediaSessionType::video());
  EXPECT_TRUE(log.contains("Standard Bitrate Adaptation is disabled, returning from dispatch_rr()."));
}

}  // namespace
