// Simulcast end to end on 127.0.0.1 against real peers: our encoder bin sends three sizes,
// two of them split into temporal layers with one RTP stream per layer; GStreamer's stock
// RTP depayloader and libav decoder receive one size, our decoder bin the others. Every
// picture received must equal, byte for byte, FFmpeg's decode of the byte stream that the
// sending pad produced (teed to a file), and every file must pass FFmpeg's strictest checks.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "plugins/simulcast/src/simulcast/h264nal.h"
#include "plugins/simulcast/tests/simulcast_harness.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;
// An upper bound against hangs only; generous, as a sanitizer build runs the encoder many
// times slower than real time.
constexpr auto kPatience = std::chrono::seconds(120);

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> i420;  // contiguous planes
};

// Pictures an appsink receives, copied out as contiguous I420.
class Collector {
 public:
  void attach(GstElement* appsink) {
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = onSample;
    callbacks.eos = onEos;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, this, nullptr);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m_);
    return pictures_.size();
  }
  bool waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, kPatience, [&] { return pictures_.size() >= n || eos_; }) && pictures_.size() >= n;
  }
  bool waitEos() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, kPatience, [&] { return eos_; });
  }
  std::vector<Picture> pictures() {
    std::lock_guard<std::mutex> lock(m_);
    return pictures_;
  }

 private:
  static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
    auto* self = static_cast<Collector*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    GstVideoInfo info;
    Picture p;
    if (sample && gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
      GstVideoFrame frame;
      if (gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        p.width = GST_VIDEO_FRAME_WIDTH(&frame);
        p.height = GST_VIDEO_FRAME_HEIGHT(&frame);
        for (int plane = 0; plane < 3; ++plane) {
          const auto* d = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
          const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
          const int w = GST_VIDEO_FRAME_COMP_WIDTH(&frame, plane), h = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane);
          for (int y = 0; y < h; ++y) p.i420.insert(p.i420.end(), d + y * stride, d + y * stride + w);
        }
        gst_video_frame_unmap(&frame);
      }
    }
    if (sample) gst_sample_unref(sample);
    std::lock_guard<std::mutex> lock(self->m_);
    self->pictures_.push_back(std::move(p));
    self->cv_.notify_all();
    return GST_FLOW_OK;
  }
  static void onEos(GstAppSink*, gpointer data) {
    auto* self = static_cast<Collector*>(data);
    std::lock_guard<std::mutex> lock(self->m_);
    self->eos_ = true;
    self->cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Picture> pictures_;
  bool eos_ = false;
};

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    simtest::initOnce();
    ffmpeg_ = peers::findProgram("ffmpeg");
    ffprobe_ = peers::findProgram("ffprobe");
    if (ffmpeg_.empty() || ffprobe_.empty()) GTEST_SKIP() << "FFmpeg is not installed";
    for (const char* f : {"rtph264pay", "rtph264depay", "avdec_h264", "udpsrc", "udpsink", "videotestsrc", "appsink"}) {
      GstElementFactory* factory = gst_element_factory_find(f);
      if (!factory) GTEST_SKIP() << "GStreamer element " << f << " is not installed";
      gst_object_unref(factory);
    }
  }
  void TearDown() override {
    for (GstElement* p : pipelines_) {
      gst_element_set_state(p, GST_STATE_NULL);
      gst_object_unref(p);
    }
  }

  std::string file(const std::string& name) const { return dir_.path() + "/" + name; }

  // A collector that outlives the pipelines: TearDown stops them before the fixture's members
  // go, also after a failed check has left a test with its pipelines still running.
  Collector& newCollector() { return collectors_.emplace_back(); }

  GstElement* launch(const std::string& description) {
    GError* error = nullptr;
    GstElement* p = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(nullptr, error) << (error ? error->message : "") << "\n" << description;
    if (error) g_error_free(error);
    if (p) pipelines_.push_back(p);
    return p;
  }

  static GstElement* child(GstElement* pipeline, const char* name) {
    GstElement* e = gst_bin_get_by_name(GST_BIN(pipeline), name);
    if (e) gst_object_unref(e);  // the pipeline keeps it alive
    return e;
  }

  // The branch of one encoder pad: size caps, a copy of the stream into a file, then RTP,
  // one stream per temporal layer when `layers` > 1.
  std::string branch(int pad, int w, int h, int layers, const std::vector<unsigned short>& ports) {
    const std::string p = std::to_string(pad);
    std::string d = "e.src_" + p + " ! video/x-h264,width=" + std::to_string(w) + ",height=" + std::to_string(h) +
                    " ! queue ! tee name=t" + p + " t" + p + ". ! queue ! filesink location=" +
                    file("src" + p + ".h264") + " t" + p + ". ! queue ";
    auto rtpOut = [](unsigned short port) {
      return " ! rtph264pay aggregate-mode=none timestamp-offset=0 ! udpsink host=127.0.0.1 port=" +
             std::to_string(port) + " ";
    };
    if (layers == 1) return d + rtpOut(ports[0]);
    d += "! vek_h264temporalsplitter name=s" + p + " ";
    for (int l = 0; l < layers; ++l) d += "s" + p + ".src_" + std::to_string(l) + " ! queue " + rtpOut(ports[size_t(l)]);
    return d;
  }

  // FFmpeg's decode of a byte stream as I420 pictures of w x h.
  Frames decode(const std::string& path, int w, int h) {
    const std::string out = path + ".yuv";
    std::string output, errors;
    EXPECT_EQ(0, peers::runTool({ffmpeg_, "-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                 out},
                                "", output, &errors))
        << errors;
    const std::vector<uint8_t> raw = readFile(out);
    const size_t size = size_t(w) * h * 3 / 2;
    Frames frames;
    for (size_t at = 0; at + size <= raw.size(); at += size) frames.emplace_back(raw.begin() + at, raw.begin() + at + size);
    return frames;
  }

  // Every received picture of size w x h, matched in order against `reference`; returns
  // the matched indices (failing the test for a picture that matches nothing after the
  // previous match).
  static std::vector<size_t> match(const std::vector<Picture>& received, int w, int h, const Frames& reference) {
    std::vector<size_t> indices;
    size_t next = 0;
    for (const Picture& p : received) {
      if (p.width != w || p.height != h) continue;
      size_t i = next;
      while (i < reference.size() && reference[i] != p.i420) ++i;
      if (i == reference.size()) {
        size_t earlier = 0;
        while (earlier < next && reference[earlier] != p.i420) ++earlier;
        ADD_FAILURE() << w << "x" << h << " picture " << indices.size() << " equals no decoded picture after "
                      << next << (earlier < next ? " (it repeats picture " + std::to_string(earlier) + ")"
                                                 : " (it equals none at all)");
      }
      if (i == reference.size()) break;
      indices.push_back(i);
      next = i + 1;
    }
    return indices;
  }

  void expectNoErrors(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    while (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
      GError* e = nullptr;
      gst_message_parse_error(m, &e, nullptr);
      ADD_FAILURE() << GST_OBJECT_NAME(GST_MESSAGE_SRC(m)) << ": " << e->message;
      g_error_free(e);
      gst_message_unref(m);
    }
    gst_object_unref(bus);
  }

  // Counts the packets every udpsrc of the pipelines delivers.
  void countPackets(GstElement* pipeline) {
    GstIterator* it = gst_bin_iterate_sources(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
      GstElement* e = GST_ELEMENT(g_value_get_object(&item));
      GstPad* src = gst_element_get_static_pad(e, "src");
      gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, [](GstPad*, GstPadProbeInfo*, gpointer d) {
        ++*static_cast<std::atomic<long>*>(d);
        return GST_PAD_PROBE_OK;
      }, &packets_, nullptr);
      gst_object_unref(src);
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
  }

  // Ends the receivers' streams once the network has delivered everything: end of stream
  // from a source overtakes the datagrams still waiting in its socket.
  void endReceiversWhenQuiet(const std::vector<GstElement*>& receivers) {
    long seen = -1;
    for (int rounds = 0; rounds < 100 && seen != packets_.load(); ++rounds) {
      seen = packets_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (GstElement* r : receivers) gst_element_send_event(r, gst_event_new_eos());
  }

  bool waitEos(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* m = gst_bus_timed_pop_filtered(bus, GstClockTime(kPatience.count()) * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool eos = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m && !eos) {
      GError* e = nullptr;
      gst_message_parse_error(m, &e, nullptr);
      ADD_FAILURE() << GST_OBJECT_NAME(GST_MESSAGE_SRC(m)) << ": " << e->message;
      g_error_free(e);
    }
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    return eos;
  }

  using Containers = std::vector<std::pair<guint, GObject*>>;
  static void onAdded(GstElement*, guint id, GObject* container, gpointer data) {
    static_cast<Containers*>(data)->push_back({id, container});
  }

  // The simulcast decoder bin with its streams: sink ids 1.. in order, each in the group
  // given, fed from the ports, output into an appsink; `containers` learns the groups'
  // spatial containers.
  GstElement* decoderBin(GstElement** bin, const std::vector<std::pair<unsigned short, guint>>& streams,
                         Collector& collector, Containers* containers = nullptr) {
    GstElement* pipeline = launch("vekdec_h264simulcastbin name=d use-sink-pad-map=true ! appsink name=out sync=false");
    *bin = child(pipeline, "d");
    if (containers) g_signal_connect(*bin, "on-spatial-decoder-added", G_CALLBACK(onAdded), containers);
    for (size_t i = 0; i < streams.size(); ++i) g_signal_emit_by_name(*bin, "set-sink-pad-group", guint(i + 1), streams[i].second);
    for (size_t i = 0; i < streams.size(); ++i) {
      GstElement* src = gst_element_factory_make("udpsrc", nullptr);
      GstCaps* caps = gst_caps_from_string(simtest::rtpCaps());
      // Bound exclusively: another program on the same port would take packets away.
      g_object_set(src, "port", gint(streams[i].first), "caps", caps, "buffer-size", 4 << 20, "reuse", FALSE, nullptr);
      gst_caps_unref(caps);
      gst_bin_add(GST_BIN(pipeline), src);
      const std::string sink = "sink_" + std::to_string(i + 1);
      EXPECT_TRUE(gst_element_link_pads(src, "src", *bin, sink.c_str())) << sink;
    }
    collector.attach(child(pipeline, "out"));
    return pipeline;
  }

  std::string ffmpeg_, ffprobe_;
  std::atomic<long> packets_{0};
  peers::TempDir dir_;
  std::vector<GstElement*> pipelines_;
  std::list<Collector> collectors_;
};

// A live 1280x720 source. Fifteen pictures a second leave the receiver, which decodes two
// sizes in real time, room on a busy machine.
std::string source(int pictures) {
  return "videotestsrc num-buffers=" + std::to_string(pictures) +
         " is-live=true pattern=smpte horizontal-speed=4 ! video/x-raw,format=I420,width=1280,height=720,"
         "framerate=15/1 ! vekenc_h264bs name=e src_0::temporal-levels=3 src_0::gop-size=4 src_0::bitrate=1500 "
         "src_1::bitrate=600 src_2::temporal-levels=3 src_2::gop-size=4 src_2::bitrate=200 ";
}

}  // namespace

TEST_F(Loopback, EveryReceivedPictureEqualsFfmpegsDecodeOfItsPadsStream) {
  const int kPictures = 120;
  std::vector<unsigned short> p0, p1, p2;
  for (int i = 0; i < 3; ++i) p0.push_back(peers::freeUdpPort());
  p1.push_back(peers::freeUdpPort());
  for (int i = 0; i < 3; ++i) p2.push_back(peers::freeUdpPort());

  // Stock receiver of the 640x360 stream.
  Collector& plain = newCollector();
  GstElement* stock = launch("udpsrc port=" + std::to_string(p1[0]) + " reuse=false buffer-size=4194304 caps=\"" +
                             simtest::rtpCaps() + "\" ! rtph264depay ! avdec_h264 ! appsink name=out sync=false");
  plain.attach(child(stock, "out"));
  // Our decoder bin with the layers of 1280x720 (group 1) and 320x180 (group 2).
  Collector& shown = newCollector();
  GstElement* bin = nullptr;
  Containers containers;
  GstElement* receiver =
      decoderBin(&bin, {{p0[0], 1}, {p0[1], 1}, {p0[2], 1}, {p2[0], 2}, {p2[1], 2}, {p2[2], 2}}, shown, &containers);
  countPackets(stock);
  countPackets(receiver);
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(stock, GST_STATE_PLAYING));
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(receiver, GST_STATE_PLAYING));

  GstElement* sender = launch(source(kPictures) + branch(0, 1280, 720, 3, p0) + branch(1, 640, 360, 1, p1) +
                              branch(2, 320, 180, 3, p2));
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(sender, GST_STATE_PLAYING));

  // 1280x720 is shown first; its top layer is stopped in-band, then 320x180 is requested.
  ASSERT_TRUE(shown.waitFor(20));
  GstPad* topLayer = gst_element_get_static_pad(bin, "sink_3");
  ASSERT_TRUE(gst_pad_send_event(
      topLayer, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, gst_structure_new_empty("stop-simulcast-stream"))));
  gst_object_unref(topLayer);
  const size_t atStop = shown.count();
  ASSERT_TRUE(shown.waitFor(atStop + 20)) << "the stream stalled after a layer was stopped";
  GObject* small = nullptr;
  for (const auto& c : containers)
    if (c.first == 2) small = c.second;
  ASSERT_NE(nullptr, small);
  g_signal_emit_by_name(bin, "request-decoder", small);
  const size_t atSwitch = shown.count();

  ASSERT_TRUE(waitEos(sender));
  endReceiversWhenQuiet({stock, receiver});
  EXPECT_TRUE(plain.waitEos());
  EXPECT_TRUE(shown.waitEos());
  expectNoErrors(stock);
  expectNoErrors(receiver);

  // The stock receiver got every 640x360 picture.
  const Frames mid = decode(file("src1.h264"), 640, 360);
  ASSERT_EQ(size_t(kPictures), mid.size());
  const std::vector<size_t> midIndices = match(plain.pictures(), 640, 360, mid);
  ASSERT_EQ(mid.size(), midIndices.size());
  for (size_t i = 0; i < midIndices.size(); ++i) EXPECT_EQ(i, midIndices[i]);

  // The decoder bin: 1280x720 pictures, the top layer's (odd pictures) absent once the stop
  // had taken effect; then 320x180 pictures without a gap.
  const std::vector<Picture> got = shown.pictures();
  const std::vector<size_t> big = match(got, 1280, 720, decode(file("src0.h264"), 1280, 720));
  const std::vector<size_t> little = match(got, 320, 180, decode(file("src2.h264"), 320, 180));
  ASSERT_GE(big.size(), atStop + 10);
  EXPECT_EQ(0u, big.front());
  const size_t settled = atStop + 8;  // pictures already past the stopped stream's selector
  for (size_t i = settled; i < big.size(); ++i) EXPECT_EQ(0u, big[i] % 2) << "a top-layer picture after the stop";
  ASSERT_GE(little.size(), 10u);
  for (size_t i = 1; i < little.size(); ++i) EXPECT_EQ(little[i - 1] + 1, little[i]);
  EXPECT_LE(big.size(), atSwitch + 8);
  EXPECT_EQ(got.size(), big.size() + little.size());
  // Each resolution's container reports its decoder's picture size.
  for (const auto& c : containers) {
    gint width = 0, height = 0;
    g_object_get(c.second, "width", &width, "height", &height, nullptr);
    EXPECT_EQ(c.first == 1 ? 1280 : 320, width) << "group " << c.first;
    EXPECT_EQ(c.first == 1 ? 720 : 180, height) << "group " << c.first;
  }
}

TEST_F(Loopback, EveryPadsStreamPassesFfmpegsStrictChecks) {
  const int kPictures = 24;
  // Without network: the three pads' streams straight into files.
  GstElement* sender = launch(
      "videotestsrc num-buffers=" + std::to_string(kPictures) +
      " pattern=smpte horizontal-speed=4 ! video/x-raw,format=I420,width=1280,height=720,framerate=30/1 ! "
      "vekenc_h264bs name=e src_0::temporal-levels=3 src_0::gop-size=4 src_2::temporal-levels=2 src_2::gop-size=2 "
      "e.src_0 ! video/x-h264,width=1280,height=720 ! queue ! filesink location=" + file("src0.h264") +
      " e.src_1 ! video/x-h264,width=640,height=360 ! queue ! filesink location=" + file("src1.h264") +
      " e.src_2 ! video/x-h264,width=320,height=180 ! queue ! filesink location=" + file("src2.h264"));
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(sender, GST_STATE_PLAYING));
  ASSERT_TRUE(waitEos(sender));
  gst_element_set_state(sender, GST_STATE_NULL);

  const struct {
    const char* file;
    int width, height, layers;
  } pads[] = {{"src0.h264", 1280, 720, 3}, {"src1.h264", 640, 360, 1}, {"src2.h264", 320, 180, 2}};
  for (const auto& pad : pads) {
    SCOPED_TRACE(pad.file);
    const std::string path = file(pad.file);
    std::string out, errors;
    EXPECT_EQ(0, peers::runTool({ffmpeg_, "-v", "error", "-err_detect", "explode", "-i", path, "-f", "null", "-"}, "",
                                out, &errors))
        << errors;
    EXPECT_EQ("", errors);
    EXPECT_EQ(0, peers::runTool({ffprobe_, "-v", "error", "-count_frames", "-show_entries",
                                 "stream=profile,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1",
                                 path},
                                "", out, &errors))
        << errors;
    EXPECT_NE(std::string::npos, out.find("profile=Baseline")) << out;
    EXPECT_NE(std::string::npos, out.find("width=" + std::to_string(pad.width))) << out;
    EXPECT_NE(std::string::npos, out.find("height=" + std::to_string(pad.height))) << out;
    EXPECT_NE(std::string::npos, out.find("nb_read_frames=" + std::to_string(kPictures))) << out;

    // Dropping the upper temporal layers leaves pictures that decode exactly as they do
    // from all layers.
    const Frames all = decode(path, pad.width, pad.height);
    ASSERT_EQ(size_t(kPictures), all.size());
    const std::vector<uint8_t> stream = readFile(path);
    for (int keep = 0; keep + 1 < pad.layers; ++keep) {
      SCOPED_TRACE("layers up to " + std::to_string(keep));
      std::vector<uint8_t> sub;
      size_t at = 0;
      while (at < stream.size()) {
        size_t next = at + 4;
        while (next + 3 < stream.size() && !(stream[next] == 0 && stream[next + 1] == 0 && stream[next + 2] == 0 &&
                                             stream[next + 3] == 1))
          ++next;
        if (next + 3 >= stream.size()) next = stream.size();
        const auto h = vek_simulcast::readNalHeader(stream.data() + at, next - at);
        if (h.temporalId() <= keep) sub.insert(sub.end(), stream.begin() + long(at), stream.begin() + long(next));
        at = next;
      }
      writeFile(path + ".sub", sub);
      const Frames part = decode(path + ".sub", pad.width, pad.height);
      const size_t step = size_t(1) << (pad.layers - 1 - keep);  // every 2nd or 4th picture
      ASSERT_EQ(all.size() / step, part.size());
      for (size_t i = 0; i < part.size(); ++i) EXPECT_TRUE(part[i] == all[i * step]) << "picture " << i * step;
    }
  }
}

TEST_F(Loopback, TemporalLayersCanBeDroppedAtTheReceiverAndAtTheSender) {
  const int kPictures = 150;
  std::vector<unsigned short> ports;
  for (int i = 0; i < 3; ++i) ports.push_back(peers::freeUdpPort());
  Collector& shown = newCollector();
  GstElement* bin = nullptr;
  GstElement* receiver = decoderBin(&bin, {{ports[0], 1}, {ports[1], 1}, {ports[2], 1}}, shown);
  countPackets(receiver);
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(receiver, GST_STATE_PLAYING));
  GstElement* sender = launch(
      "videotestsrc num-buffers=" + std::to_string(kPictures) +
      " is-live=true pattern=smpte horizontal-speed=4 ! video/x-raw,format=I420,width=320,height=180,framerate=30/1 "
      "! vekenc_h264bs name=e src_0::temporal-levels=3 src_0::gop-size=4 src_0::bitrate=120 " +
      branch(0, 320, 180, 3, ports));
  ASSERT_NE(GST_STATE_CHANGE_FAILURE, gst_element_set_state(sender, GST_STATE_PLAYING));

  // Receiver side: the funnel loses its top layer, then the middle one. (At this bit rate a
  // predicted picture is one packet, so releasing a pad cannot cut one short.)
  ASSERT_TRUE(shown.waitFor(15));
  GstPad* top = gst_element_get_static_pad(bin, "sink_3");
  gst_element_release_request_pad(bin, top);
  gst_object_unref(top);
  const size_t withoutTop = shown.count();
  ASSERT_TRUE(shown.waitFor(withoutTop + 12));
  GstPad* middle = gst_element_get_static_pad(bin, "sink_2");
  gst_element_release_request_pad(bin, middle);
  gst_object_unref(middle);
  const size_t baseOnly = shown.count();
  ASSERT_TRUE(shown.waitFor(baseOnly + 6));
  // Sender side: the pad stops coding the upper layers altogether.
  GstElement* encoder = child(sender, "e");
  GstPad* pad = gst_element_get_static_pad(encoder, "src_0");
  g_object_set(pad, "active-temporal-levels", 1, nullptr);
  gst_object_unref(pad);
  const size_t senderSide = shown.count();

  ASSERT_TRUE(waitEos(sender));
  endReceiversWhenQuiet({receiver});
  EXPECT_TRUE(shown.waitEos());
  expectNoErrors(receiver);

  // The pad's own stream: every picture until the change, then the base layer's only.
  const Frames sent = decode(file("src0.h264"), 320, 180);
  EXPECT_LT(sent.size(), size_t(kPictures) - 60);
  const std::vector<size_t> got = match(shown.pictures(), 320, 180, sent);
  const size_t slack = 8;  // pictures already on their way when a change was made
  ASSERT_GT(got.size(), senderSide + slack + 5);
  auto steps = [&](size_t from, size_t to, size_t step, const char* what) {
    for (size_t i = from + 1; i < to; ++i) EXPECT_EQ(got[i - 1] + step, got[i]) << what << " at " << i;
  };
  steps(0, withoutTop, 1, "all layers");
  steps(withoutTop + slack, baseOnly, 2, "layers 0 and 1");
  steps(baseOnly + slack, senderSide, 4, "layer 0 from all three");
  steps(senderSide + slack, got.size(), 1, "layer 0 alone in the stream");
}
