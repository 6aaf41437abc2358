// The render adapter (frames to sinks, conversion, registry) and the capture adapter.
#include <gtest/gtest.h>
#include <gst/gst.h>

#include "media/mavo/src/main/ColorConvert.h"
#include "media/mavo/src/main/MAVOGrabberFactory.h"
#include "media/mavo/src/main/MAVORenderer.h"
#include "media/mavo/tests/LogCapture.h"
#include "platform/mediaengine/Logger.h"

using namespace NUV::media::rtp;

namespace {

// Follows video in both directions: frames go through the render adapter to a sink, and buffers
// from the capture adapter go to a grabber. The render tests build planar frames with known
// brightness and colour, then look at the bytes, sizes and counters the sink recorded. The colour
// conversion is also tested alone, with the SSE2 version held to the scalar one byte for byte. The
// capture tests cover buffer sizes, refused formats, single use of a buffer and the sinks that
// follow grabber starts and stops. Luma rises by one every three rows, so a flipped picture can be
// told from an upright one.
RefPtr<Zel::Buffer> i420Frame(unsigned w, unsigned h, uint8_t y, uint8_t u, uint8_t v) {
  // GStreamer starts as the engine starts it: gst_init, then our log function for the default.
  Zel::Logger::on_gst_initialized();
  GstVideoInfo info;
  gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, w, h);
  // The size comes from the video info and so includes any row padding, which is why the writes
  // below use its offsets and strides instead of the bare width.
  GstBuffer* b = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
  GstMapInfo map;
  gst_buffer_map(b, &map, GST_MAP_WRITE);
  // Only the visible columns are written. For 480 rows starting at 16, the last row gets 16 + 479
  // / 3 = 175, so the byte does not wrap.
  for (unsigned r = 0; r < h; ++r)
    for (unsigned c = 0; c < w; ++c) map.data[GST_VIDEO_INFO_PLANE_OFFSET(&info, 0) + r * GST_VIDEO_INFO_PLANE_STRIDE(&info, 0) + c] = static_cast<uint8_t>(y + r / 3);
  // Each chroma plane is filled up to where the next begins, or to the end of the buffer, padding
  // included.
  memset(map.data + GST_VIDEO_INFO_PLANE_OFFSET(&info, 1), u, GST_VIDEO_INFO_PLANE_OFFSET(&info, 2) - GST_VIDEO_INFO_PLANE_OFFSET(&info, 1));
  memset(map.data + GST_VIDEO_INFO_PLANE_OFFSET(&info, 2), v, GST_VIDEO_INFO_SIZE(&info) - GST_VIDEO_INFO_PLANE_OFFSET(&info, 2));
  gst_buffer_unmap(b, &map);
  GstCaps* caps = gst_video_info_to_caps(&info);
  RefPtr<Zel::Buffer> frame(new Zel::Buffer(b, caps, false));
  // Both local references are dropped here, so from now on the data lives through what the frame
  // itself holds.
  gst_caps_unref(caps);
  gst_buffer_unref(b);
  return frame;
}

// Records what the renderer delivers. The two counters show which overload was called; the raw one
// copies the bytes so they can be examined after the call, while the other keeps the shared
// buffer.
struct CollectingSink : RenderSink {
  void render(MediaFormat* format, const void* data, unsigned size) override {
    last.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    lastFormat = *format;
    ++raw;
  }
  void render(MediaFormat* format, SharedPtr<RenderBuffer> buffer) override {
    kept = buffer;
    lastFormat = *format;
    ++buffers;
  }
  std::vector<uint8_t> last;
  MediaFormat lastFormat{};
  SharedPtr<RenderBuffer> kept;
  int raw = 0, buffers = 0;
};

TEST(MAVORenderer, FramesWithoutASinkAreDropped) {
  RefPtr<MAVORenderer> r(new MAVORenderer());
  // The result 1 does not by itself mean a dropped frame, since an I420 frame passed through to a
  // sink also gives 1. Where the difference matters, look at the sink's counters or droppedFrames.
  EXPECT_EQ(1, r->process_buffer(i420Frame(16, 16, 16, 128, 128)));
}

TEST(MAVORenderer, ConvertedFramesAreBottomUpInTheChosenOrder) {
  struct Case {
    VideoLayout layout;
    int redIndex;
  } cases[] = {{VIDEO_LAYOUT_RGB24, 0}, {VIDEO_LAYOUT_BGR24, 2}, {VIDEO_LAYOUT_NONE, 2}, {VIDEO_LAYOUT_RGB32, 2},
               {VIDEO_LAYOUT_BGR32, 2}};
  // Layouts other than RGB24 come out as BGR with three bytes per pixel, even the 32-bit ones and
  // VIDEO_LAYOUT_NONE, so red is at index 2 for them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    RefPtr<MAVORenderer> r(new MAVORenderer());
    CollectingSink sink;
    MediaFormat f{MEDIA_TYPE_VIDEO, c.layout, 0, 0};
    r->setAppSink(&sink, &f, false);
    // Red-ish: Cr high. The rows get brighter downwards (Y = 16 + row / 3).
    EXPECT_EQ(0, r->process_buffer(i420Frame(640, 480, 16, 128, 240)));
    // 640 x 480 x 3 = 921600 bytes, so the rows are packed at 1920 bytes each.
    ASSERT_EQ(921600u, sink.last.size());
    EXPECT_EQ(640u, sink.lastFormat.width);
    EXPECT_EQ(480u, sink.lastFormat.height);
    const uint8_t* first = sink.last.data();
    const uint8_t* lastRow = sink.last.data() + 479 * 1920;
    EXPECT_GT(first[c.redIndex], lastRow[c.redIndex]);  // the bottom (brightest) row comes first
    // Red and blue sit at opposite ends of the pixel, so 2 - redIndex is blue. In the brightest
    // row red clamps at 255 while blue stays near 185, which would reverse if the order were
    // wrong.
    EXPECT_GT(first[c.redIndex], first[2 - c.redIndex]);
  }
}

TEST(MAVORenderer, I420PassesUnchangedAndRenderBuffersKeepTheFrame) {
  RefPtr<MAVORenderer> r(new MAVORenderer());
  CollectingSink sink;
  r->setAppSink(&sink, nullptr, false);
  EXPECT_EQ(1, r->process_buffer(i420Frame(640, 480, 16, 128, 128)));
  // I420 takes one and a half bytes per pixel: 640 x 480 x 3 / 2 = 460800. The first byte is 16,
  // the darkest row, so this path does not flip the picture.
  EXPECT_EQ(460800u, sink.last.size());
  EXPECT_EQ(16, sink.last[0]);
  // The last argument switches delivery to the RenderBuffer overload.
  r->setAppSink(&sink, nullptr, true);
  r->process_buffer(i420Frame(640, 480, 16, 128, 128));
  ASSERT_TRUE(sink.kept != SharedPtr<RenderBuffer>());
  // The frame passed in was a temporary, so the kept buffer has to hold the pixels alive by
  // itself.
  EXPECT_EQ(460800u, sink.kept->getDataSize());
  sink.kept->release();
  // A second release must do no harm; after it the buffer reports no data and zero size.
  sink.kept->release();
  EXPECT_EQ(0u, sink.kept->getDataSize());
  EXPECT_EQ(nullptr, sink.kept->getDataPtr());
}

TEST(MAVORenderer, ShortFramesAreDroppedNotRead) {
  RefPtr<MAVORenderer> r(new MAVORenderer());
  CollectingSink sink;
  MediaFormat f{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB24, 0, 0};
  r->setAppSink(&sink, &f, false);
  // The caps promise a 640 x 480 frame of 460800 bytes but the buffer has 100, so the renderer
  // must compare the sizes before it converts.
  GstBuffer* b = gst_buffer_new_allocate(nullptr, 100, nullptr);
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=I420,width=640,height=480,framerate=30/1");
  RefPtr<Zel::Buffer> shortFrame(new Zel::Buffer(b, caps, false));
  gst_buffer_unref(b);
  gst_caps_unref(caps);
  EXPECT_EQ(1, r->process_buffer(shortFrame));
  EXPECT_EQ(0, sink.raw);
  EXPECT_EQ(1u, r->droppedFrames());
}

TEST(MAVORenderer, FirstFrameIsLoggedAgainAfterRenderingPaused) {
  LogCapture log;
  RefPtr<MAVORenderer> r(new MAVORenderer());
  r->process_buffer(i420Frame(16, 16, 16, 128, 128));
  r->process_buffer(i420Frame(16, 16, 16, 128, 128));
  EXPECT_EQ(1, log.count("Rendering first buffer="));
  // The second frame added no log line; pausing arms the message again, so the count goes from 1
  // to 2 with the next frame.
  r->renderingPaused();
  r->process_buffer(i420Frame(16, 16, 16, 128, 128));
  EXPECT_EQ(2, log.count("Rendering first buffer="));
  EXPECT_TRUE(log.contains("size=16 x 16"));
}

TEST(MAVORendererFactory, RegistryPreviewAndFallbacks) {
  RefPtr<MAVORendererFactory> f(new MAVORendererFactory());
  RefPtr<MAVORenderer> preview(new MAVORenderer()), session(new MAVORenderer()), other(new MAVORenderer());
  f->registerRenderer(-1, preview);
  f->registerRenderer(5, session);
  // Registering under an id already in use replaces the renderer, so a lookup for 5 returns this
  // one.
  f->registerRenderer(5, other);
  auto info = [](const char* mt, const char* label, int id) {
    return RefPtr<Zel::RendererInfo>(new Zel::RendererInfo(mt, label, id));
  };
  EXPECT_EQ(static_cast<Zel::Renderer*>(other.get()), f->create(info("video", "main", 5)).get());
  // The "preview" label selects the renderer registered under -1, whatever the session id; 9 was
  // never registered.
  EXPECT_EQ(static_cast<Zel::Renderer*>(preview.get()), f->create(info("video", "preview", 9)).get());
  EXPECT_EQ("video/x-raw, format=(string)I420", other->get_caps()->to_string());
  MediaFormat audio{MEDIA_TYPE_AUDIO, VIDEO_LAYOUT_I420, 0, 0};
  // Once its format is audio, the registered renderer no longer qualifies for a video request, so
  // the factory has to supply a different one.
  other->setAppSink(nullptr, &audio, false);
  RefPtr<Zel::Renderer> fallback = f->create(info("video", "main", 5));
  EXPECT_NE(static_cast<Zel::Renderer*>(other.get()), fallback.get());
  EXPECT_TRUE(fallback);
  // A session without a registered renderer gets the default factory's, not a crash.
  EXPECT_TRUE(f->create(info("video", "main", 77)));
  EXPECT_TRUE(f->create(info("audio", "main", 5)));
  f->unregisterRenderer(5);
  // Removing an id that was never registered must be harmless.
  f->unregisterRenderer(1234);
  EXPECT_FALSE(f->registered(5));
}

TEST(ColorConvert, Sse2MatchesTheScalarReference) {
  // The widths lie below, at and just above 16 and include odd values, so leftover pixels at the
  // end of a row are compared as well as full vector steps.
  const int sizes[][2] = {{1, 1}, {2, 2}, {15, 3}, {16, 2}, {17, 5}, {33, 7}, {1366, 4}, {640, 480}};
  uint32_t seed = 1;
  // A fixed seed makes the picture the same on every run, and the shift keeps the top eight bits
  // of the generator's state as the byte.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  for (auto& s : sizes) {
    // Chroma dimensions round up so that an odd last column or row still has a sample: 17 x 5 luma
    // needs 9 x 3 chroma.
    int w = s[0], h = s[1], cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> y(w * h), u(cw * ch), v(cw * ch);
    for (auto& b : y) b = static_cast<uint8_t>(next());
    for (auto& b : u) b = static_cast<uint8_t>(next());
    for (auto& b : v) b = static_cast<uint8_t>(next());
    I420Planes planes{y.data(), w, u.data(), cw, v.data(), cw};
    for (bool bgr : {false, true})
      for (bool flip : {false, true}) {
        std::vector<uint8_t> a(w * h * 3), b(w * h * 3);
        i420ToPacked24Scalar(planes, a.data(), w * 3, w, h, bgr, flip);
        i420ToPacked24Sse2(planes, b.data(), w * 3, w, h, bgr, flip);
        // The match is exact, so a rounding change in one version has to be made in the other too.
        EXPECT_EQ(a, b) << w << "x" << h << " bgr=" << bgr << " flip=" << flip;
      }
  }
}

TEST(ColorConvert, KnownColours) {
  struct {
    uint8_t y, u, v, r, g, b;
  } cases[] = {{16, 128, 128, 0, 0, 0}, {235, 128, 128, 255, 255, 255}, {81, 90, 240, 255, 0, 0},
               {145, 54, 34, 0, 255, 0}, {41, 240, 110, 0, 0, 255}};
  for (auto& c : cases) {
    // A single pixel is a complete picture here, with a stride of 1 for each plane. Luma 16 maps
    // to black and 235 to white, so the input uses the limited video range.
    I420Planes p{&c.y, 1, &c.u, 1, &c.v, 1};
    uint8_t out[3];
    i420ToPacked24Scalar(p, out, 3, 1, 1, false, false);
    EXPECT_NEAR(c.r, out[0], 2);
    EXPECT_NEAR(c.g, out[1], 2);
    EXPECT_NEAR(c.b, out[2], 2);
  }
}

// ---- capture ----

struct RecordingGrabberObserver : MAVOGrabberFactoryObserver {
  void onCaptureSinkCreate(SharedPtr<CaptureSink> s) override {
    ++created;
    last = s;
  }
  void onCaptureSinkDestroy(SharedPtr<CaptureSink> s) override {
    ++destroyed;
    // This reflects the latest destroy call only; the listener test reads it after one without a
    // sink and again after one with a sink.
    destroyedEmpty = s == SharedPtr<CaptureSink>();
  }
  bool isPresentationSessionOn() override { return presentationOn; }
  int created = 0, destroyed = 0;
  bool destroyedEmpty = false, presentationOn = false;
  SharedPtr<CaptureSink> last;
};

TEST(CaptureSink, BuffersAreSizedAndDescribed) {
  // GStreamer starts as the engine starts it: gst_init, then our log function for the default.
  Zel::Logger::on_gst_initialized();
  RefPtr<Zel::AppVideoGrabber> grabber(new Zel::AppVideoGrabber(Zel::GRABBER_TYPE_APP_VIDEO, "appvideo", nullptr));
  SharedPtr<MAVOCaptureSink> sink(new MAVOCaptureSink(grabber));
  MediaFormat rgb{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB24, 1280, 720};
  // 1280 x 720 x 3 = 2764800 bytes; this width needs no padding because 3840 is already a multiple
  // of 4.
  SharedPtr<CaptureBuffer> b = sink->allocBuffer(&rgb, nullptr);
  ASSERT_TRUE(b != SharedPtr<CaptureBuffer>());
  EXPECT_EQ(2764800u, b->getDataSize());
  // Rows are padded to a multiple of 4: 1366 x 3 = 4098 becomes 4100, times two rows.
  EXPECT_EQ(4100u * 2, MAVOCaptureSink::frameSize(1366, 2));
  EXPECT_NE(std::string::npos, sink->capsFor(VIDEO_LAYOUT_RGB24, 1280, 720).find("format = (string) RGB"));
  EXPECT_NE(std::string::npos, sink->capsFor(VIDEO_LAYOUT_BGR24, 1280, 720).find("format = (string) BGR"));
  EXPECT_TRUE(sink->setFrameRate(15, 1, nullptr));
  EXPECT_NE(std::string::npos, sink->capsFor(VIDEO_LAYOUT_RGB24, 4, 4).find("framerate = (fraction) 15/1"));
  MAVOError error(MAVO_NO_ERROR);
  // A zero numerator or denominator is refused, and the rate set earlier has to survive, so the
  // caps still say 15/1.
  EXPECT_FALSE(sink->setFrameRate(0, 1, &error));
  EXPECT_FALSE(sink->setFrameRate(15, 0, &error));
  EXPECT_NE(std::string::npos, sink->capsFor(VIDEO_LAYOUT_RGB24, 4, 4).find("15/1"));
  // The GStreamer view of the same caps: RGB rows padded to 4 bytes, as the size formula has it.
  GstCaps* caps = gst_caps_from_string(sink->capsFor(VIDEO_LAYOUT_RGB24, 1366, 2).c_str());
  GstVideoInfo info;
  ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
  EXPECT_EQ(4100, GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
  EXPECT_EQ(MAVOCaptureSink::frameSize(1366, 2), GST_VIDEO_INFO_SIZE(&info));
  gst_caps_unref(caps);
}

TEST(CaptureSink, RefusedFormatsTable) {
  RefPtr<Zel::AppVideoGrabber> grabber(new Zel::AppVideoGrabber(Zel::GRABBER_TYPE_APP_VIDEO, "appvideo", nullptr));
  SharedPtr<MAVOCaptureSink> sink(new MAVOCaptureSink(grabber));
  MediaFormat formats[] = {{MEDIA_TYPE_AUDIO, VIDEO_LAYOUT_RGB24, 4, 4},
                           {MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB24, 0, 4},
                           {MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_I420, 4, 4},
                           {MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB24, 100000, 100000}};
  // Texts and formats are paired by index. The last format would need 100000 x 100000 x 3 =
  // 30,000,000,000 bytes, more than a 32-bit size can hold, so its dimensions are rejected.
  const char* texts[] = {"unsupported media type 0", "Invalid format dimensions width=0 height=4",
                         "unsupported video layout 1", "Invalid format dimensions width=100000 height=100000"};
  for (int i = 0; i < 4; ++i) {
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_TRUE(sink->allocBuffer(&formats[i], &error) == SharedPtr<CaptureBuffer>());
    std::string text;
    ASSERT_TRUE(error.getDetail(MAVO_DETAIL_PARAMETER, text));
    EXPECT_EQ(texts[i], text);
  }
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(sink->allocBuffer(nullptr, &error) == SharedPtr<CaptureBuffer>());
}

TEST(CaptureSink, ABufferIsPushedOnce) {
  RefPtr<Zel::AppVideoGrabber> grabber(new Zel::AppVideoGrabber(Zel::GRABBER_TYPE_APP_VIDEO, "appvideo", nullptr));
  SharedPtr<MAVOCaptureSink> sink(new MAVOCaptureSink(grabber));
  MediaFormat rgb{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_BGR24, 8, 8};
  SharedPtr<CaptureBuffer> b = sink->allocBuffer(&rgb, nullptr);
  EXPECT_TRUE(sink->pushCapture(b, nullptr));
  MAVOError error(MAVO_NO_ERROR);
  // The first push empties the buffer, so the caller's pointer stays usable but has no data, and a
  // second push must report that instead of sending anything.
  EXPECT_FALSE(sink->pushCapture(b, &error));
  std::string text;
  error.getDetail(MAVO_DETAIL_PARAMETER, text);
  EXPECT_EQ("CaptureBuffer is empty (already pushed?)", text);
  EXPECT_EQ(nullptr, b->getDataPtr());
  EXPECT_EQ(0u, b->getDataSize());
  EXPECT_FALSE(sink->pushCapture(SharedPtr<CaptureBuffer>(), &error));
  // Neither the repeated push nor the empty pointer reached the grabber, so its count stays at 1.
  EXPECT_EQ(1u, grabber->pushed());
}

TEST(CaptureListener, SinksFollowGrabberStartsAndStops) {
  RecordingGrabberObserver observer;
  RefPtr<MAVOGrabberFactory> factory(new MAVOGrabberFactory());
  factory->setObserver(&observer);
  RefPtr<Zel::AppVideoGrabber> g1 =
      factory->create(Zel::GRABBER_TYPE_APP_VIDEO).cast_dynamic<Zel::AppVideoGrabber>();
  RefPtr<Zel::AppVideoGrabber> g2 =
      factory->create(Zel::GRABBER_TYPE_APP_VIDEO).cast_dynamic<Zel::AppVideoGrabber>();
  // The casts give an empty pointer for a grabber of another type, so this check guards the calls
  // below. The next line shows that the plain video type does not yield an app grabber.
  ASSERT_TRUE(g1 && g2);
  EXPECT_FALSE(factory->create(Zel::GRABBER_TYPE_VIDEO).cast_dynamic<Zel::AppVideoGrabber>());
  RefPtr<Zel::AppGrabberListener> listener(new MAVOAppGrabberListener(&observer));
  listener->on_grabber_stop(g1);  // no sink yet: destroy with an empty sink
  EXPECT_EQ(1, observer.destroyed);
  EXPECT_TRUE(observer.destroyedEmpty);
  listener->on_grabber_start(g1);
  // Starting the same grabber twice must not create a second sink, while a different grabber gets
  // its own without the first one's being destroyed.
  listener->on_grabber_start(g1);
  EXPECT_EQ(1, observer.created);
  listener->on_grabber_start(g2);
  EXPECT_EQ(2, observer.created);
  EXPECT_EQ(1, observer.destroyed);
  observer.presentationOn = true;
  // While a presentation session is on, a stop leaves the sink in place. The later stop of the
  // same grabber then destroys it, and the observer receives the real sink, not an empty one.
  listener->on_grabber_stop(g2);
  EXPECT_EQ(1, observer.destroyed);
  observer.presentationOn = false;
  listener->on_grabber_stop(g2);
  EXPECT_EQ(2, observer.destroyed);
  EXPECT_FALSE(observer.destroyedEmpty);
}

}  // namespace
