// The call's RTP timeline across send chains: packets placed with the times given, no clock.
#include "platform/mediaengine/RtpTimeline.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Zel {
namespace {

constexpr uint64_t kPacketNs = 20000000;  // 20 ms of speech
constexpr int64_t kSecondUs = 1000000;

// A chain's packets at its own timestamps 0, 160, ... sent 20 ms apart from `fromUs`; the
// timestamps placed on the call's timeline.
std::vector<uint32_t> sendSpeech(RtpTimeline& timeline, uint32_t chainStart, int packets, int64_t fromUs) {
  std::vector<uint32_t> placed;
  for (int i = 0; i < packets; ++i)
    placed.push_back(timeline.place(chainStart + 160u * i, kPacketNs, fromUs + 20000 * i));
  return placed;
}

TEST(RtpTimeline, TheCallsFirstPacketGoesToTheStartAndTheChainsStepsFollow) {
  RtpTimeline timeline(1000);
  timeline.begin_chain(8000);
  EXPECT_EQ(sendSpeech(timeline, 777, 3, 0), (std::vector<uint32_t>{1000, 1160, 1320}));
}

TEST(RtpTimeline, ANewChainGoesOnFromTheLastPacketsEndByTheTimeSince) {
  struct Case {
    const char* name;
    int64_t heldUs;
    uint32_t chainStart;  // where the new chain's own timestamps begin
  } const cases[] = {
      {"a hold of 4 s, the new chain from 0", 4 * kSecondUs, 0},
      {"a rebuild at once", 0, 0},
      {"a new chain stamping from far ahead", 1500000, 0xfffff000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RtpTimeline timeline(50000);
    timeline.begin_chain(8000);
    sendSpeech(timeline, 0, 100, 0);  // 2 s of speech: the last packet ends at 66000, sent at 1.98 s
    const int64_t lastSentUs = 99 * 20000;
    timeline.begin_chain(8000);
    const std::vector<uint32_t> after = sendSpeech(timeline, c.chainStart, 2, lastSentUs + c.heldUs);
    const uint32_t lastEnd = 50000 + 99 * 160 + 160;
    EXPECT_EQ(after[0], lastEnd + static_cast<uint32_t>(c.heldUs * 8000 / kSecondUs));
    EXPECT_EQ(after[1], after[0] + 160);
  }
}

TEST(RtpTimeline, TheTimeSinceCountsAtTheNewChainsClockRate) {
  RtpTimeline timeline(0);
  timeline.begin_chain(8000);
  timeline.place(0, kPacketNs, 0);  // ends at 160
  timeline.begin_chain(16000);
  EXPECT_EQ(timeline.place(5, 0, kSecondUs / 2), 160u + 8000u);
  EXPECT_EQ(timeline.place(5 + 320, 0, kSecondUs / 2 + 20000), 160u + 8000u + 320u);
}

TEST(RtpTimeline, RepeatedTimestampsOfAnEventLeaveTheEndWhereItIs) {
  // A telephone event's updates repeat its timestamp for as long as it lasts: the timeline
  // stands where the event began (plus its packet) from when it began.
  RtpTimeline timeline(0);
  timeline.begin_chain(8000);
  timeline.place(0, kPacketNs, 0);
  timeline.place(200, 50000000, 20000);  // event, 50 ms packets: ends at 600
  for (int i = 1; i < 6; ++i) timeline.place(200, 50000000, 20000 + 50000 * i);
  timeline.begin_chain(8000);
  EXPECT_EQ(timeline.place(0, kPacketNs, 20000 + kSecondUs), 600u + 8000u);
}

TEST(RtpTimeline, TimestampsWrapAt32BitsAndStillRunOn) {
  RtpTimeline timeline(0xffffff00u);
  timeline.begin_chain(8000);
  const std::vector<uint32_t> before = sendSpeech(timeline, 0, 2, 0);
  EXPECT_EQ(before[1], 0xffffffa0u);
  timeline.begin_chain(8000);
  const uint32_t first = timeline.place(0, kPacketNs, 20000 + kSecondUs);
  EXPECT_EQ(first, 0x40u + 8000u);
  EXPECT_GT(static_cast<int32_t>(first - before[1]), 0);
}

TEST(RtpTimeline, AChainThatSentNothingLeavesTheTimelineAsItWas) {
  RtpTimeline fresh(1234);
  fresh.begin_chain(8000);
  fresh.begin_chain(8000);  // built and torn down before its first packet
  EXPECT_EQ(fresh.place(99, kPacketNs, 0), 1234u);

  RtpTimeline used(0);
  used.begin_chain(8000);
  used.place(0, kPacketNs, 0);
  used.begin_chain(8000);
  used.begin_chain(8000);
  EXPECT_EQ(used.place(0, kPacketNs, kSecondUs), 160u + 8000u);
}

TEST(RtpTimeline, PacketsFromSeveralThreadsOfOneChainShareOneShift) {
  // Speech, events and comfort noise meet in one muxer, each from its own thread: whichever
  // packet comes first fixes the chain's place, and the others keep their distance to it.
  RtpTimeline timeline(0);
  timeline.begin_chain(8000);
  timeline.place(0, kPacketNs, 0);
  timeline.begin_chain(8000);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (uint32_t i = 0; i < 1000; ++i) {
        const uint32_t own = 100000 + t * 7 + i * 160;
        seen[t].push_back({own, timeline.place(own, 0, kSecondUs)});
      }
    });
  for (std::thread& t : threads) t.join();
  const uint32_t shift = seen[0][0].second - seen[0][0].first;
  for (const auto& thread : seen)
    for (const auto& p : thread) ASSERT_EQ(p.second - p.first, shift);
}

}  // namespace
}  // namespace Zel
