// Our elements beside stock ones in gst-launch-1.0 pipelines, as a user first tries them: a
// stock encoder's large pictures through the funnel, a whole stream through the funnel and the
// decoder bin to its end, and a picture size the encoder cannot take.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testsupport/GstLaunch.h"
#include "platform/testsupport/PeerProcess.h"

namespace {

using peers::gstLaunch;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SimulcastPipelines : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = peers::gstLaunchMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  peers::TempDir dir;
};

}  // namespace

TEST_F(SimulcastPipelines, LargePicturesOfAStockEncoderCrossTheFunnelIntact) {
  // x264's 720p pictures are far above the payloader's 1400-byte MTU, so they travel as FU-A
  // fragments; through the funnel they must decode exactly as the encoder's own stream does.
  const std::string reference = dir.path() + "/reference.yuv", merged = dir.path() + "/funnel.yuv";
  const peers::GstLaunchResult r = gstLaunch(
      "videotestsrc num-buffers=30 pattern=ball ! video/x-raw,format=I420,width=1280,height=720,framerate=30/1 "
      "! x264enc tune=zerolatency speed-preset=ultrafast ! tee name=t "
      "t. ! queue ! h264parse ! avdec_h264 ! filesink location=" + reference + " "
      "t. ! queue ! rtph264pay ! vek_h264temporalfunnel ! vekdec_h264b ! filesink location=" + merged);
  ASSERT_EQ(0, r.status) << r.output;
  const std::string want = readFile(reference), got = readFile(merged);
  EXPECT_EQ(size_t(30) * 1280 * 720 * 3 / 2, want.size());
  EXPECT_EQ(want.size(), got.size()) << "pictures lost";
  EXPECT_TRUE(want == got) << "pictures differ from the encoder's own decode";
}

TEST_F(SimulcastPipelines, EveryPictureOfAStreamGoesThroughAndTheStreamEnds) {
  const char* source =
      "videotestsrc num-buffers=30 ! video/x-raw,format=I420,width=320,height=240,framerate=30/1 "
      "! vekenc_h264bs name=e e.src_0 ! video/x-h264,width=320,height=240 ! rtph264pay ";
  const struct {
    const char* name;
    const char* receiver;
  } cases[] = {
      {"funnel", "! vek_h264temporalfunnel ! vekdec_h264b"},
      {"decoder-bin", "! vekdec_h264simulcastbin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.path() + "/" + c.name + ".yuv";
    const peers::GstLaunchResult r = gstLaunch(std::string(source) + c.receiver + " ! filesink location=" + out);
    EXPECT_EQ(0, r.status) << "no end of stream (124: stopped by the time limit)\n" << r.output;
    EXPECT_EQ(size_t(30) * 320 * 240 * 3 / 2, readFile(out).size()) << "pictures lost";
  }
}

TEST_F(SimulcastPipelines, AWidthThatIsNotAMultipleOf16IsNamedInTheError) {
  // A 1366x768 screen, shared as it is.
  const peers::GstLaunchResult r = gstLaunch(
      "videotestsrc num-buffers=1 ! video/x-raw,format=I420,width=1366,height=768,framerate=30/1 "
      "! vekenc_h264bs name=enc enc.src_0 ! fakesink");
  EXPECT_NE(0, r.status);
  EXPECT_NE(std::string::npos,
            r.output.find("ERROR: from element /GstPipeline:pipeline0/VekH264EncBS:enc: The encoder needs a picture "
                          "width that is a multiple of 16, and 1366 is not: scale or crop the picture to a width of "
                          "1360 or 1376"))
      << r.output;
}
