/*
 * Feeds the headroom adjuster constant fill levels and checks on which call its target moves, how
 * far it moves, and where the significance thresholds lie. In these tests a true result from
 * InstantHeadroom marks the call after which DeviceHeadroom reports a new target.
 */
#include "plugins/audio/platform/audio/code/audioio/HeadroomAdjuster.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadroomAdjuster, SteadyHighFillDecreasesAfterTenSeconds) {
  HeadroomAdjuster a;
  a.Init(10, 20.0f, 10.0f);
  // At 10 ms per call, 1000 calls make up the ten seconds, so the drop to the minimum is due on
  // call 1001.
  for (int i = 1; i <= 1000; ++i) ASSERT_FALSE(a.InstantHeadroom(25.0f)) << i;
  EXPECT_TRUE(a.InstantHeadroom(25.0f));
  EXPECT_FLOAT_EQ(a.DeviceHeadroom(), 10.0f);
}

TEST(HeadroomAdjuster, EmptyFillRaisesTenMillisecondsPerWindow) {
  HeadroomAdjuster a;
  a.Init(10, 20.0f, 10.0f);
  EXPECT_TRUE(a.InstantHeadroom(0.0f));
  EXPECT_FLOAT_EQ(a.DeviceHeadroom(), 30.0f);
  // Counts the false results; the fifteenth call returns true and ends the loop uncounted.
  int calls = 0;
  while (!a.InstantHeadroom(0.0f)) ++calls;
  EXPECT_EQ(calls, 14);  // the 150 ms windows run from internal time 0
  EXPECT_FLOAT_EQ(a.DeviceHeadroom(), 40.0f);
}

TEST(HeadroomAdjuster, CaptureTargetRisesToMinimumAtOnce) {
  HeadroomAdjuster a;
  a.Init(10, 10.0f, 20.0f);
  EXPECT_TRUE(a.InstantHeadroom(0.0f));
  EXPECT_FLOAT_EQ(a.DeviceHeadroom(), 20.0f);
}

TEST(HeadroomAdjuster, PredicatesFollowTheirThresholds) {
  HeadroomAdjuster a;
  a.Init(10, 20.0f, 10.0f);
  EXPECT_TRUE(a.SignificantIncrease(29.0f));
  EXPECT_FALSE(a.SignificantIncrease(28.9f));
  EXPECT_TRUE(a.SignificantDecrease(19.5f));  // within 10 ms of the minimum
  EXPECT_TRUE(a.ImmediateReactionOnExtremities(85.0f, 15.0f));
  EXPECT_FALSE(a.ImmediateReactionOnExtremities(50.0f, 15.0f));
}

}  // namespace
