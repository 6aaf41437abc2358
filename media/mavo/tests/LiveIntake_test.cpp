// Datagrams into a session's live sources: none before the source plays, running times after.
#include <gtest/gtest.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <string>

#include "platform/mediaengine/LiveIntake.h"
#include "platform/mediaengine/Logger.h"

namespace {

// A live appsrc feeding an appsink, driven by hand. sync=false lets the sink hand over buffers
// without waiting for their time.
class LiveIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    Zel::Logger::on_gst_initialized();
    GError* error = nullptr;
    pipeline_ = gst_parse_launch(
        "appsrc name=src is-live=true format=time do-timestamp=true ! appsink name=sink sync=false", &error);
    ASSERT_NE(pipeline_, nullptr) << (error ? error->message : "");
    src_ = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no pipeline to
    // release.
    if (!pipeline_) return;
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(sink_);
    gst_object_unref(src_);
    gst_object_unref(pipeline_);
  }
  // The number of buffers waiting in the source, which shows whether a refused datagram was really
  // left out.
  guint64 queued() {
    guint64 buffers = 0;
    g_object_get(src_, "current-level-buffers", &buffers, nullptr);
    return buffers;
  }

  GstElement* pipeline_ = nullptr;
  GstElement* src_ = nullptr;
  GstElement* sink_ = nullptr;
};

TEST_F(LiveIntake, ADatagramDuringThePipelinesStartIsDroppedAndOneAfterItRunsOnRunningTime) {
  // The length is given because the data contains zero bytes, at which a plain C string would end.
  const std::string datagram("\x80\x00\x00\x01rtp", 7);
  // Half-way through a start: the source has the clock but not yet its base time, the moment
  // in which a push is stamped with the clock's absolute time.
  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
  GstClock* clock = gst_system_clock_obtain();
  gst_element_set_clock(src_, clock);
  EXPECT_FALSE(Zel::push_arrived(src_, datagram.data(), static_cast<unsigned>(datagram.size())));
  EXPECT_EQ(queued(), 0u);

  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  // State changes may finish later on another thread, so the test waits until the source itself is
  // playing.
  ASSERT_EQ(gst_element_get_state(src_, nullptr, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
  EXPECT_TRUE(Zel::push_arrived(src_, datagram.data(), static_cast<unsigned>(datagram.size())));
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 5 * GST_SECOND);
  ASSERT_NE(sample, nullptr);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  // Running time starts near zero when the pipeline plays, while the clock's absolute time is
  // normally far beyond a minute.
  EXPECT_LT(GST_BUFFER_PTS(buffer), 60 * GST_SECOND) << "stamped with the clock's absolute time";
  GstMapInfo map;
  ASSERT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data), map.size), datagram);
  gst_buffer_unmap(buffer, &map);
  gst_sample_unref(sample);
  // gst_system_clock_obtain() returned a reference that belongs to the test.
  gst_object_unref(clock);
}

}  // namespace
