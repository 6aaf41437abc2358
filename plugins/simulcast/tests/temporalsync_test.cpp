// The funnel's merge by RTP timestamp, driven directly with labelled packets.
#include "plugins/simulcast/src/simulcast/temporalsync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vek_simulcast::TemporalSync;

namespace {

using Sync = TemporalSync<std::string>;
const int kA = 0, kB = 0;  // two distinct pad identities: their addresses
const void* const A = &kA;
const void* const B = &kB;

bool allActive(const void*) { return true; }

std::vector<std::string> release(Sync& s) { return s.release(allActive); }

struct TwoPads : ::testing::Test {
  Sync sync{1024};
  TwoPads() {
    sync.addPad(A);
    sync.addPad(B);
  }
  void push(const void* pad, uint32_t ts, const std::string& label) {
    ASSERT_EQ(Sync::PushResult::kQueued, sync.push(pad, ts, label));
  }
};

using Labels = std::vector<std::string>;

}  // namespace

TEST_F(TwoPads, PictureWaitsUntilEveryPadHoldsItsTimestamp) {
  // A carries layer 0 (picture at 1000, filler at 4000), B layer 1 (the other way round).
  push(A, 1000, "A1000 picture");
  EXPECT_EQ(Labels{}, release(sync));
  push(A, 4000, "A4000 filler");
  EXPECT_EQ(Labels{}, release(sync));
  push(B, 1000, "B1000 filler");
  EXPECT_EQ((Labels{"B1000 filler", "A1000 picture"}), release(sync));  // pad order: newest first
  push(B, 4000, "B4000 picture");
  EXPECT_EQ((Labels{"B4000 picture", "A4000 filler"}), release(sync));
  EXPECT_EQ(Labels{}, release(sync));
}

TEST_F(TwoPads, OlderPacketsGoFirstWhenAPadLostOne) {
  push(A, 1000, "A1000");
  push(A, 2000, "A2000");
  push(B, 2000, "B2000");  // B lost 1000
  EXPECT_EQ((Labels{"A1000", "B2000"}), release(sync));
  EXPECT_EQ((Labels{"A2000"}), release(sync));  // the rest of the picture, next round
  EXPECT_TRUE(sync.havePlayout());
  EXPECT_EQ(2000u, sync.playout());
}

TEST_F(TwoPads, NothingIsReleasedWithoutACommonTimestamp) {
  push(A, 1000, "A1000");
  push(B, 2000, "B2000");
  EXPECT_EQ(Labels{}, release(sync));
  EXPECT_FALSE(sync.havePlayout());
}

TEST_F(TwoPads, PacketsBeforeThePlayoutPointAreLateAndEqualOnesJoinThePicture) {
  push(A, 2000, "A2000");
  push(B, 2000, "B2000");
  EXPECT_EQ((Labels{"B2000", "A2000"}), release(sync));
  EXPECT_EQ(Sync::PushResult::kLate, sync.push(A, 1999, "late"));
  EXPECT_EQ(1u, sync.counters().late);
  push(A, 2000, "A2000 second slice");
  EXPECT_EQ((Labels{"A2000 second slice"}), release(sync));
}

TEST_F(TwoPads, TimestampsWrapAroundInOrder) {
  const uint32_t before = 0xFFFFFF00u, after = 0x00000100u;
  push(A, before, "A before");
  push(A, after, "A after");
  push(B, after, "B after");
  EXPECT_EQ((Labels{"A before", "B after"}), release(sync));
  EXPECT_EQ((Labels{"A after"}), release(sync));
  EXPECT_EQ(Sync::PushResult::kLate, sync.push(B, before, "late"));
}

TEST_F(TwoPads, PlayoutPointZeroIsAnOrdinaryTimestamp) {
  push(A, 0, "A0");
  push(B, 0, "B0");
  EXPECT_EQ((Labels{"B0", "A0"}), release(sync));
  EXPECT_EQ(Sync::PushResult::kLate, sync.push(A, 0xFFFFFFF0u, "late"));
}

TEST_F(TwoPads, InactivePadsNeitherHoldNorBlockAPicture) {
  push(A, 1000, "A1000");
  EXPECT_EQ((Labels{"A1000"}), sync.release([](const void* pad) { return pad == A; }));
}

TEST_F(TwoPads, AddingOrRemovingAPadRestartsSynchronisation) {
  push(A, 1000, "A1000");
  push(B, 1000, "B1000");
  EXPECT_EQ(2u, release(sync).size());
  ASSERT_TRUE(sync.havePlayout());
  sync.removePad(B);
  EXPECT_FALSE(sync.havePlayout());
  push(A, 500, "A500 after the change");  // no playout point: not late
  EXPECT_EQ((Labels{"A500 after the change"}), release(sync));
  EXPECT_FALSE(sync.removePad(B));
  EXPECT_EQ(Sync::PushResult::kUnknownPad, sync.push(B, 600, "x"));
}

TEST_F(TwoPads, ARemovedPadStillFinishesThePictureBeingReleased) {
  // B's picture at 1000 has begun to go out when B is removed at the picture's end: its
  // last slice still goes out, before anything newer; B's later pictures go with the pad.
  push(A, 1000, "A1000 filler");
  push(B, 1000, "B1000 slice 1");
  EXPECT_EQ((Labels{"B1000 slice 1", "A1000 filler"}), release(sync));
  push(B, 1000, "B1000 slice 2");
  push(B, 2000, "B2000");
  push(A, 2000, "A2000");
  sync.removePad(B);
  EXPECT_EQ((Labels{"B1000 slice 2"}), release(sync));
  EXPECT_EQ((Labels{"A2000"}), release(sync));
  EXPECT_EQ(Labels{}, release(sync));
}

TEST_F(TwoPads, EndOfStreamNeedsEveryPad) {
  EXPECT_FALSE(sync.allEos());
  EXPECT_TRUE(sync.setEos(A));
  EXPECT_FALSE(sync.setEos(A));  // already marked
  EXPECT_FALSE(sync.allEos());
  EXPECT_TRUE(sync.setEos(B));
  EXPECT_TRUE(sync.allEos());
  sync.resetPad(A);
  EXPECT_FALSE(sync.allEos());
}

TEST_F(TwoPads, DrainingAtTheEndTakesEverythingOldestFirst) {
  // B lost its packet of 1000 and A its packet of 3000: no picture after 1000 is complete.
  push(A, 1000, "A1000");
  push(A, 2000, "A2000");
  push(B, 2000, "B2000");
  push(B, 3000, "B3000");
  push(A, 4000, "A4000");
  EXPECT_EQ((Labels{"A1000", "B2000"}), release(sync));
  EXPECT_EQ((Labels{"A2000"}), release(sync));
  push(B, 5000, "B5000");
  EXPECT_EQ(Labels{}, release(sync));
  // The end of the stream: what is left goes out in timestamp order, pad by pad (B is newer,
  // so first) within one timestamp, and the playout point starts afresh.
  push(A, 5000, "A5000");
  EXPECT_EQ((Labels{"B3000", "A4000", "B5000", "A5000"}), sync.drain());
  EXPECT_EQ(0u, sync.queued(A) + sync.queued(B));
  EXPECT_FALSE(sync.havePlayout());
  EXPECT_EQ(Labels{}, sync.drain());
}

TEST_F(TwoPads, DrainingFinishesThePictureBeingReleasedFirst) {
  push(A, 1000, "A1000 slice 1");
  push(B, 1000, "B1000");
  EXPECT_EQ((Labels{"B1000", "A1000 slice 1"}), release(sync));
  push(B, 2000, "B2000");  // queued before the rest of 1000 arrives
  push(A, 1000, "A1000 slice 2");
  EXPECT_EQ((Labels{"A1000 slice 2", "B2000"}), sync.drain());
}

TEST(TemporalSync, FullQueueDropsItsOldestPacket) {
  Sync sync(3);
  sync.addPad(A);
  sync.addPad(B);
  for (uint32_t ts = 1; ts <= 3; ++ts) ASSERT_EQ(Sync::PushResult::kQueued, sync.push(A, ts, "A" + std::to_string(ts)));
  EXPECT_EQ(Sync::PushResult::kQueuedDroppedOldest, sync.push(A, 4, "A4"));
  EXPECT_EQ(1u, sync.counters().overflow);
  EXPECT_EQ(3u, sync.queued(A));
  ASSERT_EQ(Sync::PushResult::kQueued, sync.push(B, 4, "B4"));
  EXPECT_EQ((Labels{"A2", "A3", "B4"}), release(sync));
  EXPECT_EQ((Labels{"A4"}), release(sync));
}

TEST(TemporalSync, NoPadsReleaseNothing) {
  Sync sync(8);
  EXPECT_EQ(Labels{}, release(sync));
  EXPECT_FALSE(sync.allEos());
}
