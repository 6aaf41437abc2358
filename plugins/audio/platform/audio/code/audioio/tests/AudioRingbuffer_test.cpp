#include "plugins/audio/platform/audio/code/audioio/AudioRingbuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AudioRingbuffer, ConfigureAllocatesTwoSecondsAndPlacesTheHeadroom) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 10, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_WAIT));
  EXPECT_EQ(rb.BufferSize(), 384000u);
  EXPECT_EQ(rb.GetAvailableData(), 1920);
  EXPECT_FLOAT_EQ(rb.GetHeadroom(), 10.0f);
  ASSERT_TRUE(rb.Configure(48000, 2000, 10, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_WAIT));
  EXPECT_EQ(rb.GetAvailableData(), 1920);
}

TEST(AudioRingbuffer, HeadroomUsesWholeSamplesPerMillisecond) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(44100, 2000, 150, 4, RINGBUFFER_PLAYOUT, RINGBUFFER_PRIORITY_NONE));
  EXPECT_EQ(rb.GetHeadroomBytes(), 26460);
  EXPECT_NEAR(rb.GetHeadroom(), 150.34f, 0.01f);
}

TEST(AudioRingbuffer, UnderrunReadsZerosAndCountsLostSamples) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 0, 4, RINGBUFFER_PLAYOUT, RINGBUFFER_PRIORITY_NONE));
  rb.StartRead();
  std::vector<float> out(480, 5.0f);
  ASSERT_TRUE(rb.Read(reinterpret_cast<unsigned char*>(out.data()), 1920));
  for (float v : out) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(rb.GetTotalSamplesLost(), 480);
  EXPECT_FLOAT_EQ(rb.GetHeadroom(), 0.0f);
}

TEST(AudioRingbuffer, WrittenSamplesComeBackInOrderAcrossTheWrap) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(8000, 100, 0, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_NONE));  // 800 samples
  rb.StartRead();
  rb.StartWrite();
  float next = 0, expect = 0;
  for (int round = 0; round < 20; ++round) {
    std::vector<float> in(300);
    for (float& v : in) v = next++;
    ASSERT_TRUE(rb.Write(reinterpret_cast<unsigned char*>(in.data()), 1200));
    std::vector<float> out(300);
    ASSERT_TRUE(rb.Read(reinterpret_cast<unsigned char*>(out.data()), 1200));
    for (float v : out) ASSERT_EQ(v, expect++);
  }
  EXPECT_EQ(rb.GetTotalSamplesLost(), 0);
}

TEST(AudioRingbuffer, NotStartedOrUnconfiguredRefuses) {
  AudioRingbuffer unconfigured(nullptr, nullptr);
  unconfigured.StartRead();
  unconfigured.StartWrite();
  std::vector<float> b(480);
  auto* p = reinterpret_cast<unsigned char*>(b.data());
  EXPECT_FALSE(unconfigured.Write(p, 1920));
  EXPECT_FALSE(unconfigured.Read(p, 1920));
  EXPECT_FALSE(unconfigured.Reset());
  unconfigured.SetHeadroom(10);  // no storage: nothing happens
  EXPECT_EQ(unconfigured.GetHeadroomBytes(), 0);

  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 0, 4, RINGBUFFER_PLAYOUT, RINGBUFFER_PRIORITY_NONE));
  EXPECT_FALSE(rb.Write(p, 1920));
  EXPECT_FALSE(rb.Read(p, 1920));
}

TEST(AudioRingbuffer, BlocksLargerThanTheRingAreRefused) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(8000, 10, 0, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_NONE));  // 80 samples
  rb.StartRead();
  rb.StartWrite();
  std::vector<float> b(100);
  EXPECT_FALSE(rb.Write(reinterpret_cast<unsigned char*>(b.data()), 400));
  EXPECT_FALSE(rb.Read(reinterpret_cast<unsigned char*>(b.data()), 400));
}

TEST(AudioRingbuffer, CaptureHeadroomMovesTheReaderBehindTheWriter) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 0, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_NONE));
  rb.StartWrite();
  std::vector<unsigned char> data(5000, 1);
  ASSERT_TRUE(rb.Write(data.data(), 5000));
  rb.SetHeadroom(10.0f);
  EXPECT_EQ(rb.GetAvailableData(), 1920);  // read position 3,080
  AudioRingbuffer fresh(nullptr, nullptr);
  ASSERT_TRUE(fresh.Configure(48000, 2000, 0, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_NONE));
  fresh.StartWrite();
  ASSERT_TRUE(fresh.Write(data.data(), 1000));
  fresh.SetHeadroom(10.0f);  // less than hb written: the writer moves instead
  EXPECT_EQ(fresh.GetAvailableData(), 1920);
}

TEST(AudioRingbuffer, SetChannelsEmptiesAndDoublesTheHeadroomBytes) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 10, 4, RINGBUFFER_PLAYOUT, RINGBUFFER_PRIORITY_NONE));
  rb.SetChannels(2);
  EXPECT_EQ(rb.GetChannels(), 2u);
  EXPECT_EQ(rb.GetHeadroomBytes(), 3840);
  EXPECT_EQ(rb.BufferSize(), 384000u);
}

TEST(AudioRingbuffer, WaitingReadTimesOutAfterOneSecondWithoutWriter) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 0, 4, RINGBUFFER_CAPTURE, RINGBUFFER_PRIORITY_WAIT));
  rb.StartRead();
  std::vector<float> out(480, 5.0f);
  EXPECT_TRUE(rb.Read(reinterpret_cast<unsigned char*>(out.data()), 1920));  // writing not started: no wait
  rb.StartWrite();
  out.assign(480, 5.0f);
  EXPECT_FALSE(rb.Read(reinterpret_cast<unsigned char*>(out.data()), 1920));
  EXPECT_EQ(out[0], 5.0f);  // untouched
}

TEST(AudioRingbuffer, PositionTagsAreSplitOutOfTheSamples) {
  AudioRingbuffer rb(nullptr, nullptr);
  ASSERT_TRUE(rb.Configure(48000, 2000, 0, 4, RINGBUFFER_PLAYOUT, RINGBUFFER_PRIORITY_NONE));
  rb.EnableMetaTag(3, 4);
  rb.StartRead();
  rb.StartWrite();
  const float block[7] = {1.5f, 2.5f, 3.5f, 10, 11, 12, 13};
  ASSERT_TRUE(rb.Write(reinterpret_cast<const unsigned char*>(block), sizeof block));
  float out[4] = {};
  ASSERT_TRUE(rb.Read(reinterpret_cast<unsigned char*>(out), sizeof out));
  EXPECT_EQ(out[0], 10.0f);
  EXPECT_EQ(out[3], 13.0f);
  unsigned char* tag = nullptr;
  int bytes = 0;
  ASSERT_TRUE(rb.GetLastTag(&tag, &bytes));
  ASSERT_EQ(bytes, 12);
  EXPECT_EQ(reinterpret_cast<float*>(tag)[1], 2.5f);
  g_free(tag);
}

}  // namespace
