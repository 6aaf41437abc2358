// The engine against real tools and libraries: x264's level table, libswscale's colour
// conversion, lscpu and nproc, ss, and a receiver that reads the TOS byte (IP_RECVTOS).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <sstream>

extern "C" {
#include <libswscale/swscale.h>
#include <x264.h>
}

#include "media/mavo/src/main/Codec.h"
#include "media/mavo/src/main/ConnectionImpl.h"
#include "media/mavo/src/main/CpuBenchmark.h"
#include "media/mavo/src/main/MAVORenderer.h"
#include "media/mavo/tests/LoopbackFixture.h"
#include "platform/mediaengine/Logger.h"
#include "platform/testsupport/PeerProcess.h"

using namespace NUV::media::rtp;

namespace {

// Compares frame size in macroblocks, macroblocks per second and bitrate, row by row, with the
// table exported by x264. The row count is asserted first, so a row lost from our table cannot go
// unnoticed.
TEST(H264LevelsPeer, TwelveRowsEqualX264Levels) {
  size_t count = 0;
  const H264LevelRow* rows = h264LevelTable(&count);
  ASSERT_EQ(12u, count);
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].name);
    const x264_level_t* found = nullptr;
    // x264 ends its table with an entry whose level_idc is 0. It lists level 1b as 9, which is
    // passed over here, so a row of ours numbered 9 would find no partner and stop at the
    // assertion below.
    for (const x264_level_t* l = x264_levels; l->level_idc; ++l)
      if (l->level_idc == rows[i].level && !(l->level_idc == 9)) {
        found = l;
        break;
      }
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(static_cast<unsigned>(found->frame_size), rows[i].maxFs);
    EXPECT_EQ(static_cast<unsigned>(found->mbps), rows[i].maxMbps);
    EXPECT_EQ(static_cast<unsigned>(found->bitrate), rows[i].maxBr);
  }
}

// Copies the frame during the callback, so the test can read it after the renderer has returned
// without relying on the renderer's memory. Each call replaces the previous frame.
struct KeepSink : RenderSink {
  void render(MediaFormat*, const void* data, unsigned size) override {
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  }
  std::vector<uint8_t> bytes;
};

// A real frame from videotestsrc, as GStreamer lays it out.
RefPtr<Zel::Buffer> testFrame(int width, int height) {
  // GStreamer starts as the engine starts it: gst_init, then our log function for the default.
  Zel::Logger::on_gst_initialized();
  // One buffer is enough, and the caps ask for I420 directly, so the planes arrive with
  // GStreamer's own offsets and strides.
  std::string description = "videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,format=I420,width=" +
                            std::to_string(width) + ",height=" + std::to_string(height) + " ! appsink name=out";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // Blocks until a frame or the end of the stream. It gives null if no frame came; the function
  // then returns an empty frame, which the caller asserts on.
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
  RefPtr<Zel::Buffer> frame;
  if (sample) {
    // The sample only lends its buffer and caps, so the wrapper is built before the sample is
    // released.
    frame = RefPtr<Zel::Buffer>(new Zel::Buffer(gst_sample_get_buffer(sample), gst_sample_get_caps(sample), false));
    gst_sample_unref(sample);
  }
  // GStreamer wants an element in the NULL state before its last reference goes. The sink needs
  // its own unref because gst_bin_get_by_name() returned a reference.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return frame;
}

TEST(RenderConversionPeer, MatchesLibswscaleWithinTwoWithTheRowFlip) {
  // 1366 is the awkward width: it is not a multiple of 4, so GStreamer pads the rows, with a luma
  // stride of 1368 and 684 bytes for the 683 chroma samples. Code that took the width for the
  // stride would pass the other sizes and fail here.
  const int sizes[][2] = {{640, 480}, {1366, 768}, {176, 144}};
  for (auto& size : sizes)
    for (VideoLayout layout : {VIDEO_LAYOUT_RGB24, VIDEO_LAYOUT_BGR24}) {
      int w = size[0], h = size[1];
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (layout == VIDEO_LAYOUT_RGB24 ? " RGB" : " BGR"));
      RefPtr<Zel::Buffer> frame = testFrame(w, h);
      ASSERT_TRUE(frame);
      RefPtr<MAVORenderer> renderer(new MAVORenderer());
      KeepSink sink;
      MediaFormat format{MEDIA_TYPE_VIDEO, layout, 0, 0};
      renderer->setAppSink(&sink, &format, false);
      ASSERT_EQ(0, renderer->process_buffer(frame));
      // The output is packed without row padding: a row of 1366 pixels takes exactly 4098 bytes,
      // though that is no multiple of 4. The check also guards the pointer arithmetic of the
      // comparison below.
      ASSERT_EQ(static_cast<size_t>(w) * h * 3, sink.bytes.size());

      // libswscale's accurate path (exact BT.601 arithmetic, nearest chroma with SWS_POINT) is the
      // reference; its fast table path is itself up to 3 away from the formula.
      SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h,
                                       layout == VIDEO_LAYOUT_RGB24 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_BGR24,
                                       SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
      ASSERT_NE(nullptr, sws);
      std::vector<uint8_t> reference(static_cast<size_t>(w) * h * 3);
      const uint8_t* src[3];
      int srcStride[3];
      // Offsets and strides come from the frame itself, so both converters read the same samples
      // whatever the padding.
      for (int p = 0; p < 3; ++p) {
        src[p] = frame->get_data() + frame->plane_offset(p);
        srcStride[p] = frame->plane_stride(p);
      }
      uint8_t* dst[1] = {reference.data()};
      int dstStride[1] = {w * 3};
      sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
      sws_freeContext(sws);
      // Largest difference of a single colour byte over the whole picture. Up to 2 is accepted as
      // rounding; a swapped channel or an unflipped picture would go far beyond it on colour bars.
      int worst = 0;
      for (int row = 0; row < h; ++row) {
        const uint8_t* ours = sink.bytes.data() + static_cast<size_t>(h - 1 - row) * w * 3;  // bottom-up
        const uint8_t* theirs = reference.data() + static_cast<size_t>(row) * w * 3;
        for (int i = 0; i < w * 3; ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
      }
      EXPECT_LE(worst, 2);
    }
}

TEST(CpuCountsPeer, MatchLscpuAndNproc) {
  std::string lscpu = peers::findProgram("lscpu"), nproc = peers::findProgram("nproc");
  if (lscpu.empty() || nproc.empty()) GTEST_SKIP() << "lscpu or nproc is not installed";
  std::string out;
  ASSERT_EQ(0, peers::runTool({lscpu, "-p=CPU,CORE,SOCKET"}, "", out));
  // Keyed by socket and core, so the hardware threads of one core fall together: the lines "0,0,0"
  // and "4,0,0" count as two CPUs but one core.
  std::set<std::pair<std::string, std::string>> cores;
  int cpus = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // lscpu -p starts with explanatory lines marked by '#'.
    if (line.empty() || line[0] == '#') continue;
    ++cpus;
    std::string cpu, core, socket;
    std::istringstream fields(line);
    std::getline(fields, cpu, ',');
    std::getline(fields, core, ',');
    std::getline(fields, socket, ',');
    cores.insert({socket, core});
  }
  int physical = 0, logical = 0;
  get_cpuinfo(&physical, &logical);
  EXPECT_EQ(cpus, logical);
  EXPECT_EQ(static_cast<int>(cores.size()), physical);
  std::string all;
  ASSERT_EQ(0, peers::runTool({nproc, "--all"}, "", all));
  // nproc --all counts installed processors, including any that are offline, so it may be larger
  // than the number in use but not smaller.
  EXPECT_GE(std::stoi(all), logical);
}

// Returns an open UDP socket bound to the port on all IPv4 addresses, or -1 if the port cannot be
// had. The caller closes it.
int boundUdp(unsigned short port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The random source is a plain function, so the start it should return travels through this
// global, which must be set before the first group is created.
unsigned gStart = 0;
unsigned pickStart(unsigned, unsigned) { return gStart; }

TEST(PortAllocationPeer, SsShowsEvenOddPairsInsideTheRangeAndSkipsBoundPorts) {
  std::string ss = peers::findProgram("ss");
  if (ss.empty()) GTEST_SKIP() << "ss is not installed";
  // A range of our own, with its first port taken by someone else.
  unsigned base = 0;
  int blocker = -1;
  // Steps through even ports 200 apart until one can be bound; base then names the port held by
  // the blocker. The range used later is base to base + 99, so a step never overlaps the one
  // before.
  for (unsigned candidate = 43000; candidate < 60000 && blocker < 0; candidate += 200) {
    blocker = boundUdp(static_cast<unsigned short>(candidate));
    base = candidate;
  }
  ASSERT_GE(blocker, 0);
  gStart = base;
  // Makes the search begin exactly at the blocked port, so skipping it is exercised on every run
  // and not by chance. The normal source is restored as soon as the groups exist.
  PortRange::setRandomSourceForTests(pickStart);
  SharedPtr<ConnectionFactory> factory = ConnectionFactory::create();
  factory->configure("0.0.0.0", "", "", "", false);
  std::vector<SharedPtr<ConnectionGroup>> groups;
  for (int i = 0; i < 3; ++i) groups.push_back(factory->createConnectionGroup(2, base, base + 99));
  PortRange::setRandomSourceForTests(nullptr);
  std::string out;
  // Must run while the groups are alive, since ss lists only sockets that are open.
  ASSERT_EQ(0, peers::runTool({ss, "-uan"}, "", out));
  std::set<int> listed;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string state, recvq, sendq, local;
    f >> state >> recvq >> sendq >> local;
    // The port follows the last colon, which also holds for IPv6 addresses with colons of their
    // own. In the heading line the fourth word is "Local", without a colon, so it drops out.
    size_t colon = local.rfind(':');
    if (colon != std::string::npos) listed.insert(atoi(local.c_str() + colon + 1));
  }
  std::set<int> ours;
  for (auto& g : groups) {
    ASSERT_TRUE(g != SharedPtr<ConnectionGroup>());
    int rtp = g->getConnection(0)->getLocalPort(), rtcp = g->getConnection(1)->getLocalPort();
    EXPECT_EQ(0, rtp % 2);
    EXPECT_EQ(rtp + 1, rtcp);
    EXPECT_GE(rtp, static_cast<int>(base));
    EXPECT_LE(rtcp, static_cast<int>(base + 99));
    EXPECT_NE(static_cast<int>(base), rtp);  // the bound port was skipped
    EXPECT_TRUE(listed.count(rtp)) << rtp;
    EXPECT_TRUE(listed.count(rtcp)) << rtcp;
    ours.insert(rtp);
  }
  EXPECT_EQ(3u, ours.size());
  EXPECT_TRUE(listed.count(static_cast<int>(base)));
  // The groups go before the factory that made them, and the blocker last, after the listing has
  // shown its port as well.
  groups.clear();
  factory = SharedPtr<ConnectionFactory>();
  close(blocker);
}

// DSCP fills the upper six bits of the TOS byte, so 46 shifted left by two is 184.
TEST(DscpPeer, Dscp46ArrivesAsTos184) {
  int receiver = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a));
  socklen_t len = sizeof a;
  // The address was bound with port 0, so the kernel chose a port; it is read back here for
  // bindRemote() to aim at.
  getsockname(receiver, reinterpret_cast<sockaddr*>(&a), &len);
  int on = 1;
  // Asks the kernel to deliver the TOS byte along with each datagram; it has to be on before the
  // datagram arrives.
  ASSERT_EQ(0, setsockopt(receiver, IPPROTO_IP, IP_RECVTOS, &on, sizeof on));
  // Five seconds at most, so a datagram that never comes fails the test rather than hanging it.
  timeval tv{5, 0};
  setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  SharedPtr<ConnectionFactory> factory = ConnectionFactory::create();
  factory->configure("127.0.0.1", "", "", "", false);
  SharedPtr<ConnectionGroup> group = factory->createConnectionGroup(2, 44000, 44999);
  ASSERT_TRUE(group != SharedPtr<ConnectionGroup>());
  SharedPtr<Connection> c = group->getConnection(0);
  ASSERT_TRUE(c->bindRemote("127.0.0.1", ntohs(a.sin_port)));
  ASSERT_TRUE(c->setDSCPMarking(46));
  ASSERT_TRUE(c->sendData("tos", 3));

  EXPECT_EQ(184, loopback::receiveTos(receiver));
  close(receiver);
  factory->configure("", "", "", "", false);
}

}  // namespace
