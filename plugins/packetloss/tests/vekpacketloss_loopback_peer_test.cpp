// A tone over RTP on 127.0.0.1 with every tenth packet dropped: GStreamer's jitter buffer
// (do-lost=true) and L16 depayloader announce each loss as a GST_EVENT_GAP, and vekpacketloss
// fills it. Every gap after a buffer yields one concealment buffer stamped where the stream
// left off, and no 10 ms of the output tone is silent.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace {

constexpr GstClockTime kFrameNs = 10 * GST_MSECOND;

// What passed the element, in stream order (everything runs on one streaming thread).
struct Record {
  std::mutex lock;
  int sent = 0, dropped = 0;
  bool sawBuffer = false;
  bool inGap = false;            // the element is handling a GAP
  int gapsAfterBuffer = 0;
  int concealed = 0;
  int misplaced = 0;             // concealment buffers not stamped where the stream left off
  GstClockTime leftOff = GST_CLOCK_TIME_NONE;
  std::vector<float> output;
  int outputBuffers = 0;
};

GstPadProbeReturn dropEveryTenth(GstPad*, GstPadProbeInfo*, gpointer user) {
  auto* r = static_cast<Record*>(user);
  std::lock_guard<std::mutex> guard(r->lock);
  if (++r->sent % 10 == 0) {
    ++r->dropped;
    return GST_PAD_PROBE_DROP;
  }
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn intoElement(GstPad*, GstPadProbeInfo* info, gpointer user) {
  auto* r = static_cast<Record*>(user);
  std::lock_guard<std::mutex> guard(r->lock);
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    r->sawBuffer = true;
    r->inGap = false;
  } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_GAP) {
    r->inGap = true;
    if (r->sawBuffer) ++r->gapsAfterBuffer;
  } else {
    r->inGap = false;
  }
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn outOfElement(GstPad*, GstPadProbeInfo* info, gpointer user) {
  auto* r = static_cast<Record*>(user);
  GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
  std::lock_guard<std::mutex> guard(r->lock);
  if (r->inGap) {
    ++r->concealed;
    if (GST_BUFFER_PTS(b) != r->leftOff) ++r->misplaced;
  }
  const size_t n = gst_buffer_get_size(b) / sizeof(float);
  const size_t at = r->output.size();
  r->output.resize(at + n);
  gst_buffer_extract(b, 0, &r->output[at], n * sizeof(float));
  r->leftOff = GST_BUFFER_PTS(b) + (gst_buffer_get_size(b) / 1920) * kFrameNs;
  ++r->outputBuffers;
  return GST_PAD_PROBE_OK;
}

GstElement* launch(const std::string& description) {
  GError* error = nullptr;
  GstElement* p = gst_parse_launch(description.c_str(), &error);
  EXPECT_EQ(nullptr, error) << (error ? error->message : "") << "\n" << description;
  if (error) g_error_free(error);
  return p;
}

GstPad* pad(GstElement* pipeline, const char* element, const char* name) {
  GstElement* e = gst_bin_get_by_name(GST_BIN(pipeline), element);
  GstPad* p = gst_element_get_static_pad(e, name);
  gst_object_unref(e);
  return p;
}

}  // namespace

TEST(PacketLossLoopback, EveryGapAfterABufferIsFilledAndTheToneNeverFallsSilent) {
  setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
  gst_init(nullptr, nullptr);
  for (const char* f : {"audiotestsrc", "rtpL16pay", "rtpL16depay", "rtpjitterbuffer", "udpsrc", "udpsink",
                        "audioconvert", "vekpacketloss"}) {
    GstElementFactory* factory = gst_element_factory_find(f);
    if (!factory) GTEST_SKIP() << "GStreamer element " << f << " is not installed (scripts/install-deps)";
    gst_object_unref(factory);
  }
  const std::string port = std::to_string(peers::freeUdpPort());
  GstElement* receiver = launch(
      "udpsrc address=127.0.0.1 port=" + port +
      " caps=\"application/x-rtp,media=audio,clock-rate=48000,encoding-name=L16,channels=1,payload=96\""
      " ! rtpjitterbuffer do-lost=true latency=60 ! rtpL16depay ! audioconvert"
      " ! audio/x-raw,format=F32LE,rate=48000,channels=1 ! vekpacketloss name=plc ! fakesink sync=false");
  GstElement* sender = launch(
      "audiotestsrc is-live=true wave=sine freq=440 volume=0.5 samplesperbuffer=480"
      " ! audio/x-raw,format=S16BE,rate=48000,channels=1"
      " ! rtpL16pay name=pay pt=96 min-ptime=10000000 max-ptime=10000000 ! udpsink host=127.0.0.1 port=" + port);
  ASSERT_TRUE(receiver && sender);

  Record record;
  GstPad* payOut = pad(sender, "pay", "src");
  gst_pad_add_probe(payOut, GST_PAD_PROBE_TYPE_BUFFER, dropEveryTenth, &record, nullptr);
  GstPad* plcIn = pad(receiver, "plc", "sink");
  gst_pad_add_probe(plcIn, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    intoElement, &record, nullptr);
  GstPad* plcOut = pad(receiver, "plc", "src");
  gst_pad_add_probe(plcOut, GST_PAD_PROBE_TYPE_BUFFER, outOfElement, &record, nullptr);

  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(receiver, GST_STATE_PLAYING));
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(sender, GST_STATE_PLAYING));
  // Two seconds of audio and more (bounded: a busy machine may run slowly).
  for (int i = 0; i < 300; ++i) {
    {
      std::lock_guard<std::mutex> guard(record.lock);
      if (record.outputBuffers >= 200 && record.gapsAfterBuffer >= 15) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  gst_element_set_state(sender, GST_STATE_NULL);
  gst_element_set_state(receiver, GST_STATE_NULL);

  std::lock_guard<std::mutex> guard(record.lock);
  std::printf("sent %d, dropped %d, gaps after a buffer %d, concealment buffers %d, output buffers %d\n", record.sent,
              record.dropped, record.gapsAfterBuffer, record.concealed, record.outputBuffers);
  EXPECT_GE(record.dropped, 15);
  EXPECT_GE(record.gapsAfterBuffer, 15) << "the jitter buffer announces each lost packet";
  EXPECT_EQ(record.gapsAfterBuffer, record.concealed) << "one concealment buffer per gap";
  EXPECT_EQ(0, record.misplaced);
  // After the first two frames (the look-ahead starts from silence), every 10 ms of the
  // output carries the tone: its RMS stays near 0.5 / sqrt 2.
  int silent = 0;
  for (size_t at = 960; at + 480 <= record.output.size(); at += 480) {
    double power = 0.0;
    for (size_t i = at; i < at + 480; ++i) power += double(record.output[i]) * record.output[i];
    if (std::sqrt(power / 480) < 0.1) ++silent;
  }
  EXPECT_EQ(0, silent) << "of " << record.output.size() / 480 << " frames";

  gst_object_unref(payOut);
  gst_object_unref(plcIn);
  gst_object_unref(plcOut);
  gst_object_unref(sender);
  gst_object_unref(receiver);
}
