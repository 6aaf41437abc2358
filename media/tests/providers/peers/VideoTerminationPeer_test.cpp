// The video termination over the real engine against stock GStreamer far ends: H.264 at level
// 3.1 that avdec_h264 decodes, received video in a window of the host's render-sink factory as
// BGR of the picture's size, and a presentation frame pushed into the capture sink going out.
#include <atomic>
#include <filesystem>
#include <mutex>

#include "media/src/media/contract/CaptureSink.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/contract/PresentationControl.h"
#include "media/src/media/contract/PresentationControlObserver.h"
#include "media/src/media/contract/VideoControl.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/tests/providers/peers/ProviderPeerFixture.h"
#include "render/BufferRenderSinkFactory.h"
#include "render/FrameListener.h"
#include "render/RenderBuffer.h"
#include "render/RenderBufferFactory.h"

namespace {

using namespace nuv::ecc;
using namespace peertest;

// Adds what the tests below share: a far end that decodes the provider's H.264 into files, and
// readers that judge progress from those files alone, since the far end is a separate process.
class VideoTerminationPeer : public ProviderPeerFixture {
 public:
  VideoTermination* video() { return provider->getVideoTermination(); }
  // Gives the local port picked between 28000 and 28999. A failed allocation is recorded by
  // EXPECT_TRUE but does not stop the test.
  int alloc(int groupId, int streamId, VideoStreamTypeEnum::VideoStreamType type = VideoStreamTypeEnum::Video) {
    int port = 0;
    EXPECT_TRUE(video()->alloc(groupId, streamId, 28000, 28999, "127.0.0.1", 0, port, type));
    return port;
  }
  // Payload type 96 has to agree with `payload=96` in startDecoder and `pt=96` in the sending
  // pipeline. `level` is ten times the level's number, so 31 is level 3.1. Packetization mode 1
  // allows a NAL unit to be split over several packets.
  static std::shared_ptr<H264VideoParametersImpl> h264(int level) {
    auto p = std::make_shared<H264VideoParametersImpl>();
    p->setPayloadType(96);
    p->setLevel(static_cast<H264::LevelType>(level));
    p->setPacketizationMode(1);
    return p;
  }
  /// A far end that decodes H.264 from `port` with avdec_h264 into numbered I420 pictures, and
  /// keeps the byte stream.
  bool startDecoder(int n, unsigned short port, const std::string& name) {
    // The tee feeds two branches, each behind its own queue so that neither blocks the other. The
    // byte stream is written unbuffered because the test reads it while the pipeline still runs.
    // startFar splits the text at blanks, so no element's setting, paths included, may contain
    // one.
    return startFar(n, "udpsrc port=" + std::to_string(port) +
                           " caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96"
                           " ! rtph264depay ! h264parse config-interval=0 ! video/x-h264,stream-format=byte-stream,alignment=au"
                           " ! tee name=t ! queue ! filesink buffer-mode=unbuffered location=" + path(name + ".h264") +
                           " t. ! queue ! avdec_h264 ! videoconvert ! video/x-raw,format=I420"
                           " ! multifilesink sync=false max-files=3 location=" + path(name + "-%05d.yuv"));
  }
  /// Pictures the far end decoded so far (numbered files, of which it keeps the last three).
  long decoded(const std::string& name) {
    // Older pictures are deleted, so the count comes from the highest number and not from how many
    // files exist: main-00005 to main-00007 give 7 + 1 = 8. Without a picture it stays 0.
    long count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ec)) {
      const std::string file = entry.path().filename().string();
      // The dash keeps main.h264 out, and the size check passes over a picture file that was
      // created but has no data yet.
      if (file.compare(0, name.size() + 1, name + "-") == 0 && entry.file_size(ec) > 0)
        count = std::max(count, std::strtol(file.c_str() + name.size() + 1, nullptr, 10) + 1);
    }
    return count;
  }
  /// level_idc of the first sequence parameter set in an Annex B byte stream; -1 without one.
  static int firstSpsLevel(const std::vector<char>& stream) {
    // Looking for the three-byte start code also finds the four-byte form, whose last three bytes
    // are the same. The low five bits of the next byte are the NAL type, 7 for a sequence
    // parameter set; profile and constraint bytes follow, then the level at i + 6. The cast keeps
    // a byte above 127 from turning into a negative level.
    for (size_t i = 0; i + 7 < stream.size(); ++i)
      if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && (stream[i + 3] & 0x1F) == 7)
        return static_cast<unsigned char>(stream[i + 6]);
    return -1;
  }
};

TEST_F(VideoTerminationPeer, H264AtLevel31DecodesWithAvdecH264) {
  alloc(1, 2);
  const unsigned short farPort = peers::freeUdpPort();
  ASSERT_TRUE(startDecoder(0, farPort, "main"));
  // The far end must hold its port before sending starts, or the opening packets, with the
  // parameter sets and first key picture, would be lost.
  ASSERT_TRUE(peers::waitForUdpPort(farPort, kFlowMs));
  video()->setTxMaxBandwidth(1, 4000);
  ASSERT_TRUE(video()->txStart(1, 2, "127.0.0.1", farPort, h264(31), nullptr));
  ASSERT_TRUE(sawEvent("tx 1/2 MediaState::STARTED MediaError::NONE"));
  // The far end cannot ask for a picture (a plain udpsrc): ask for one every few seconds, in case
  // the first went by before it read.
  bool ok = false;
  // Waits of 4 s within 30 s allow about eight rounds, each failed one followed by a request for a
  // key picture.
  for (auto end = Clock::now() + std::chrono::seconds(30); !ok && Clock::now() < end;) {
    ok = waitFor([&] { return decoded("main") >= 2; }, 4000);
    if (!ok) video()->sendIFrame(1, 2);
  }
  ASSERT_TRUE(ok) << farLog(0);
  EXPECT_EQ(31, firstSpsLevel(readFile(path("main.h264"))));
  video()->txStop(1, 2);
  video()->release(1, 2);
}

// Keeps the latest frame's format and a count. The fields are written together under the mutex, so
// a reader that holds it sees values of one and the same frame.
class FrameSizes : public FrameListener {
 public:
  void onFrameReady(RenderBuffer*, std::shared_ptr<ZrlBuffer>& frame) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++frames;
    width = frame->getWidth();
    height = frame->getHeight();
    layout = frame->getLayout();
    bytes = frame->getDataLen();
  }
  std::mutex mutex;
  int frames = 0;
  uint32_t width = 0, height = 0, bytes = 0;
  int layout = 0;
};

TEST_F(VideoTerminationPeer, ReceivedVideoReachesAWindowOfTheHostsFactoryAsBgr) {
  BufferRenderSinkFactory factory;
  // `factory`, `sizes` and `capture`-like observers live on the test's stack, so what is
  // registered here is taken back at the end, before they go out of scope.
  ASSERT_TRUE(provider->getVideoControl()->setRenderSinkFactory(&factory));
  fakes::RecordingProviderObserver sizes;
  provider->addMediaProviderObserver(&sizes);
  RenderBuffer* window = RenderBufferFactory::get()->getBufferForCall(4711, false);
  auto frames = std::make_shared<FrameSizes>();
  window->addFrameListener(frames);
  const int port = alloc(1, 2);
  ASSERT_TRUE(video()->addRemoteWindow(1, 2, window, nullptr));
  ASSERT_TRUE(video()->rxStart(1, 2, h264(31), nullptr));
  // A group of 15 pictures at 15 per second gives a key picture each second, and
  // config-interval=-1 sends the parameter sets with every one, so a receiver that missed the
  // start can still begin to decode.
  ASSERT_TRUE(startFar(0, "videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=15/1"
                          " ! openh264enc gop-size=15 ! rtph264pay pt=96 config-interval=-1 ! udpsink host=127.0.0.1 port=" +
                              std::to_string(port)));
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard<std::mutex> lock(frames->mutex);
    return frames->frames >= 3;
  }, kFlowMs)) << farLog(0);
  {
    std::lock_guard<std::mutex> lock(frames->mutex);
    EXPECT_EQ(320u, frames->width);
    EXPECT_EQ(240u, frames->height);
    EXPECT_EQ(VideoLayoutEnum::eBGR24, frames->layout);
    // Three bytes a pixel and no padding between rows: 230400 bytes.
    EXPECT_EQ(320u * 240 * 3, frames->bytes);
  }
  std::vector<std::string> seen = sizes.events();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "remote 1/2 320x240"), seen.end());
  far[0].stop();
  EXPECT_TRUE(video()->removeRemoteWindow(1, 2, window));
  video()->release(1, 2);
  provider->removeMediaProviderObserver(&sizes);
  provider->getVideoControl()->setRenderSinkFactory(nullptr);
  window->removeFrameListener(frames);
  RenderBufferFactory::get()->removeCallId(4711);
}

// Holds on to the sink handed over at the begin, so the test can push frames into it later, and
// counts the ends.
class CaptureSinks : public PresentationControlObserver {
 public:
  void onCaptureBegin(std::shared_ptr<CaptureSink> sink) override {
    std::lock_guard<std::mutex> lock(mutex);
    begun = sink;
  }
  void onCaptureEnd(std::shared_ptr<CaptureSink>) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++ends;
  }
  std::mutex mutex;
  std::shared_ptr<CaptureSink> begun;
  int ends = 0;
};

TEST_F(VideoTerminationPeer, APresentationFramePushedIntoTheCaptureSinkGoesOut) {
  CaptureSinks capture;
  provider->getPresentationControl()->addPresentationControlObserver(&capture);
  alloc(1, 3, VideoStreamTypeEnum::Presentation);
  const unsigned short farPort = peers::freeUdpPort();
  ASSERT_TRUE(startDecoder(0, farPort, "presentation"));
  ASSERT_TRUE(peers::waitForUdpPort(farPort, kFlowMs));
  video()->setTxMaxBandwidth(1, 4000);
  ASSERT_TRUE(video()->txStart(1, 3, "127.0.0.1", farPort, h264(31), nullptr));
  ASSERT_TRUE(sawEvent("tx 1/3 MediaState::STARTED MediaError::NONE"));
  // The engine's begin arrives as a work item on call control's queue.
  std::shared_ptr<CaptureSink> sink;
  // Nothing else in the test runs the queue, so each try pumps it. The pump comes before the lock
  // because onCaptureBegin runs inside it and takes the same mutex; locking first would deadlock.
  ASSERT_TRUE(waitFor([&] {
    pump();
    std::lock_guard<std::mutex> lock(capture.mutex);
    sink = capture.begun;
    return sink != nullptr;
  }, kFlowMs));
  bool out = false;
  // Up to 100 frames with a wait of at most 300 ms after each: about 30 s in all.
  for (int frame = 0; frame < 100 && !out; ++frame) {
    std::shared_ptr<CaptureBuffer> buffer = sink->allocBuffer(VideoLayoutEnum::eBGR24, 320, 240);
    ASSERT_TRUE(buffer);
    auto* bytes = static_cast<unsigned char*>(buffer->getData());
    // The pattern moves by 7 with each frame, so successive pictures differ.
    for (unsigned i = 0; i < buffer->getDataSize(); ++i) bytes[i] = static_cast<unsigned char>((i + frame * 7) & 0xFF);
    sink->pushCapture(buffer);
    out = waitFor([&] { return decoded("presentation") >= 1; }, 300);
    // Asks for a key picture after frames 9, 19 and so on, in case the far end missed the earlier
    // one.
    if (!out && frame % 10 == 9) video()->sendIFrame(1, 3);
  }
  EXPECT_TRUE(out) << farLog(0);
  video()->txStop(1, 3);
  video()->release(1, 3);
  // The end is delivered through the queue too, so the pump has to go on after the release, with
  // the observer still registered.
  EXPECT_TRUE(waitFor([&] {
    pump();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return capture.ends == 1;
  }, kFlowMs));
  provider->getPresentationControl()->removePresentationControlObserver(&capture);
}

}  // namespace
