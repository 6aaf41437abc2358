/*
 * Builds an engine with one session group for each test, with fakes in place of the media layer
 * and the connection manager, and takes it all down in reverse order. Tests add sessions through
 * the group, or start one transmitting in a single call, then look at the descriptor on the remote
 * endpoint or at the fake connection manager. The fakes must be installed before the engine is
 * created and removed after it is destroyed.
 */
#pragma once
// An engine with a scripted media layer and connection layer, and helpers to start sessions.

#include <gtest/gtest.h>

#include "media/mavo/src/main/ConnectionImpl.h"
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/AudioSessionImpl.h"
#include "media/mavo/src/main/VideoSessionImpl.h"
#include "media/mavo/tests/fakes/FakeConnectionManager.h"
#include "media/mavo/tests/fakes/FakeLayer.h"

namespace NUV {
namespace media {
namespace rtp {

// Counts group events, but keeps bitrate changes as a list, so a test can check their order and
// not just their number.
struct RecordingGroupObserver : SessionGroupObserverTest {
  void onSessionCreated(SharedPtr<SessionGroup>, SharedPtr<Session>) override { ++created; }
  void onSessionDestroyed(SharedPtr<SessionGroup>, SharedPtr<Session>) override { ++destroyed; }
  void onKeyFrameRequest(SharedPtr<SessionGroup>) override { ++keyFrameRequests; }
  void onBitrateAdaptationChange(SharedPtr<SessionGroup>, BitrateChange change) override { changes.push_back(change); }
  void onVideoTransmitStarting(SharedPtr<SessionGroup>, SharedPtr<Session>) override { ++videoStarting; }
  int created = 0, destroyed = 0, keyFrameRequests = 0, videoStarting = 0;
  std::vector<BitrateChange> changes;
};

class GroupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::FakeLayer::install();
    connections = RefPtr<fakes::FakeConnectionManager>(new fakes::FakeConnectionManager());
    ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager>(connections.get()));
    engine = SharedPtr<EngineImpl>::cast_dynamic(Engine::create());
    group = SharedPtr<SessionGroupImpl>::cast_dynamic(engine->createSessionGroup(nullptr, nullptr));
    ASSERT_TRUE(group != SharedPtr<SessionGroupImpl>());
    // Timers would run statistics passes on their own; the tests drive them.
    group->disableLocalStatsTimer();
    // With both timers off, nothing but the test itself sets off a periodic pass, so counts stay
    // predictable.
    group->disableKeyFrameTimerForTests();
  }
  void TearDown() override {
    // The group and engine handles are dropped before the shared engine is destroyed; an empty
    // manager then takes the fake's place in the factory.
    group = SharedPtr<SessionGroupImpl>();
    engine = SharedPtr<EngineImpl>();
    Engine::destroy();
    ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager>());
    fakes::FakeLayer::uninstall();
  }

  // A refusal is recorded as a test failure but does not stop the test, so the result may be
  // empty.
  SharedPtr<SessionImpl> add(const SessionType& type) {
    MAVOError error(MAVO_NO_ERROR);
    SharedPtr<Session> s = group->addSession(type, &error);
    EXPECT_EQ(MAVO_NO_ERROR, error.getCode()) << error.getString();
    return SharedPtr<SessionImpl>::cast_dynamic(s);
  }
  /// A session transmitting with the given codec (to a documentation address: no media flows).
  SharedPtr<SessionImpl> transmitting(const SessionType& type, SharedPtr<Codec> codec) {
    SharedPtr<SessionImpl> s = add(type);
    if (s == SharedPtr<SessionImpl>()) return s;
    // The codec goes in for both directions before the start.
    EXPECT_TRUE(s->addTransmitCodec(codec, nullptr));
    EXPECT_TRUE(s->addReceiveCodec(codec, nullptr));
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_TRUE(s->startMediaTransmit("192.0.2.7", 40000, nullptr, &error)) << error.getString();
    return s;
  }
  // Looks up the remote endpoint's descriptor by media type and label together.
  RefPtr<Zel::MediaSessionDescriptor> remoteOf(const SessionType& type) {
    return group->getRemoteEndpoint()->get_session_descriptor_for_media_type(type.getMediaType(), type.getLabel());
  }

  RefPtr<fakes::FakeConnectionManager> connections;
  SharedPtr<EngineImpl> engine;
  SharedPtr<SessionGroupImpl> group;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
