// The video session: transmit follows the granted bandwidth, mute stops sending, a restart asks
// for a key frame; over a scripted media layer.
#include "media/mavo/tests/GroupFixture.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {

SharedPtr<Codec> h264() { return SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)); }

class Video : public GroupFixture {
 protected:
  // Adds the session with one codec in each direction. If add gives nothing, the codecs are
  // skipped and the cast of an empty pointer returns an empty one.
  SharedPtr<VideoSessionImpl> video(const SessionType& type = SessionType::Video) {
    SharedPtr<SessionImpl> s = add(type);
    if (s != SharedPtr<SessionImpl>()) {
      s->addTransmitCodec(h264(), nullptr);
      s->addReceiveCodec(h264(), nullptr);
    }
    return SharedPtr<VideoSessionImpl>::cast_dynamic(s);
  }
  // Delivers a bandwidth grant with the group's lock held, as updateMaxSendBitRate is called
  // throughout these tests.
  void grant(SharedPtr<VideoSessionImpl> v, int bps) {
    ScopedLock lock(group->getLock());
    v->updateMaxSendBitRate(bps);
  }
};

TEST_F(Video, GrantsPauseAndResumeTransmit) {
  SharedPtr<VideoSessionImpl> v = video();
  ASSERT_TRUE(v->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  RefPtr<Zel::MediaSessionDescriptor> d = remoteOf(SessionType::Video);
  struct Step {
    int grant;
    // The granted value is kept as it is, but the descriptor never gets less than 2: a grant of 1
    // is stored as 1 and written as 2. The hold mode is 3 for a grant above zero and 0 otherwise,
    // so 1 still transmits and -5 pauses.
    int available, written, hold;
    bool bandwidth;
  } steps[] = {
      {500000, 500000, 500000, 3, true}, {0, 0, 2, 0, false}, {300000, 300000, 300000, 3, true},
      {1, 1, 2, 3, true},                {-5, -5, 2, 0, false}, {1, 1, 2, 3, true},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.grant);
    grant(v, s.grant);
    EXPECT_EQ(s.available, v->getAvailableBandwidth());
    EXPECT_EQ(s.bandwidth, v->isBandwidthAvailable());
    EXPECT_EQ(s.written, d->get_media_bitrate());
    EXPECT_EQ(s.hold, d->get_hold_mode());
  }
}

TEST_F(Video, GrantsLeaveTheHoldModeAloneWhileMutedOrStopped) {
  SharedPtr<VideoSessionImpl> v = video();
  RefPtr<Zel::MediaSessionDescriptor> d = remoteOf(SessionType::Video);
  grant(v, 0);  // not transmitting
  // The bitrate is written even when nothing is being sent; only the hold mode waits for a
  // started, unmuted transmit.
  EXPECT_EQ(2, d->get_media_bitrate());
  EXPECT_EQ(0, d->get_hold_mode());
  grant(v, 500000);
  EXPECT_EQ(0, d->get_hold_mode());
  ASSERT_TRUE(v->mute(nullptr));
  ASSERT_TRUE(v->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  // Started records the request and transmitting the actual state. Muting first makes the two
  // differ, which is what the grants below must respect.
  EXPECT_TRUE(v->isTransmitStarted());
  EXPECT_FALSE(v->isTransmitting());
  grant(v, 0);
  grant(v, 300000);
  EXPECT_EQ(0, d->get_hold_mode());
  // Unmuting a started transmit turns it on, without asking for bandwidth.
  ASSERT_TRUE(v->unmute(nullptr));
  EXPECT_EQ(3, d->get_hold_mode());
}

TEST_F(Video, StarvedStartReturnsTrueAndWaitsForAGrant) {
  // The audio session has to start before the video one, so that the limit is already used up when
  // video asks.
  ASSERT_TRUE(group->setMaxMediaBandwidth(64, nullptr));  // what audio alone would take
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  audio->addTransmitCodec(SharedPtr<Codec>(PCMUCodec::create(nullptr)), nullptr);
  ASSERT_TRUE(audio->startMediaTransmit("192.0.2.7", 40002, nullptr, nullptr));
  SharedPtr<VideoSessionImpl> v = video();
  LogCapture log;
  MAVOError error(MAVO_NO_ERROR);
  // Starvation is not an error: the start is remembered, and the later grant switches the
  // descriptor to sending without a second start call.
  ASSERT_TRUE(v->startMediaTransmit("192.0.2.7", 40000, nullptr, &error)) << error.getString();
  EXPECT_TRUE(log.contains("Not enough bandwidth available. Not starting transmit."));
  EXPECT_TRUE(v->isTransmitStarted());
  EXPECT_FALSE(v->isTransmitting());
  grant(v, 250000);
  EXPECT_EQ(3, remoteOf(SessionType::Video)->get_hold_mode());
}

TEST_F(Video, RestartAsksForAKeyFrame) {
  SharedPtr<VideoSessionImpl> v = video();
  fakes::ScriptedSessionManager& manager = *fakes::FakeLayer::the().manager;
  ASSERT_TRUE(v->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  EXPECT_EQ(0, manager.intraRequests.load());
  ASSERT_TRUE(v->stopMediaTransmit(nullptr));
  // The form without an address works because the first start already gave one. Only this second
  // start adds a key frame request.
  ASSERT_TRUE(v->startMediaTransmit(nullptr, nullptr));
  EXPECT_EQ(1, manager.intraRequests.load());
}

TEST_F(Video, MuteAndUnmuteTwice) {
  SharedPtr<VideoSessionImpl> v = video(SessionType::Presentation);
  struct Step {
    bool mute;
    const char* message;
  } steps[] = {{true, "muted"},
               {true, "already muted."},
               {false, "umuted"},
               {false, "already unmuted."}};
  for (auto& s : steps) {
    SCOPED_TRACE(s.message);
    LogCapture log;
    // Repeating a mute or unmute still returns true; only the message tells it from a real change.
    EXPECT_TRUE(s.mute ? v->mute(nullptr) : v->unmute(nullptr));
    EXPECT_TRUE(log.contains(s.message));
    // Starts as the opposite of the expected state, so the check fails if getMuteState returns
    // true without writing its result.
    bool muted = !s.mute;
    ASSERT_TRUE(v->getMuteState(muted, nullptr));
    EXPECT_EQ(s.mute, muted);
  }
  // Unmute before any transmit start only clears the flag.
  EXPECT_EQ(0, remoteOf(SessionType::Presentation)->get_hold_mode());
}

TEST_F(Video, MinimumRateIsTheNewestTransmitCodecs) {
  // Uses add directly, since video() would give the session a transmit codec. With none, the
  // minimum is 0 and a message is logged.
  SharedPtr<VideoSessionImpl> empty = SharedPtr<VideoSessionImpl>::cast_dynamic(add(SessionType::Presentation));
  LogCapture log;
  ScopedLock lock(group->getLock());
  EXPECT_EQ(0, empty->getMinimumRequiredSendBitRate());
  EXPECT_TRUE(log.contains("transmit codec list is empty"));
}

}  // namespace
