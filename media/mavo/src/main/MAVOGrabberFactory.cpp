/*
 * Lets an application feed its own video frames into the media layer. The factory creates an
 * application grabber with a listener; when that grabber starts, the listener wraps it in a
 * capture sink and hands the sink to the observer. The client then repeats allocBuffer, fill and
 * pushCapture, and the push moves the frame out of the buffer object into the grabber. Other
 * grabber types go straight to the default factory. The observer has to be set before create,
 * because the listener receives the pointer held at that moment.
 */
#include "media/mavo/src/main/MAVOGrabberFactory.h"

#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/MAVOGrabberFactory";
// Bounds of a capture frame: sizes stay far below 32-bit overflow.
constexpr unsigned kMaxWidth = 8192;
constexpr unsigned kMaxHeight = 8192;
}  // namespace

// ---- CaptureBufferImpl ----

void* CaptureBufferImpl::getDataPtr() {
  // The pointer leads into the library buffer that this object holds until unwrap. After a
  // successful push the frame belongs to the pipeline, so an older pointer must no longer be
  // written through.
  MAVO_TRACE_NOARGS(6, nullptr);
  if (!buffer_) {
    MAVO_RETURN_TRACE(3, static_cast<const void*>(nullptr), "CaptureBuffer is empty (already pushed?)");
    return nullptr;
  }
  void* data = buffer_->get_data();
  MAVO_RETURN_TRACE(6, static_cast<const void*>(data), "data ptr");
  return data;
}

unsigned int CaptureBufferImpl::getDataSize() {
  MAVO_TRACE_NOARGS(6, nullptr);
  // Size and pointer follow the same rule: once the buffer has been unwrapped they report 0 and
  // null, with a log line at level 3.
  if (!buffer_) {
    MAVO_RETURN_TRACE(3, 0u, "CaptureBuffer is empty (already pushed?)");
    return 0;
  }
  unsigned size = buffer_->get_data_len();
  MAVO_RETURN_TRACE(6, size, "data size");
  return size;
}

RefPtr<Zel::Buffer> CaptureBufferImpl::unwrap() {
  // The reference is taken before the member is cleared, so the frame survives the handover.
  // Clearing it is what makes a second push of the same buffer detectable.
  RefPtr<Zel::Buffer> b = buffer_;
  buffer_.reset();
  return b;
}

// ---- MAVOCaptureSink ----

bool MAVOCaptureSink::setFrameRate(unsigned int numerator, unsigned int denominator, MAVOError* error) {
  MAVO_TRACE(6, error, "framerate=%u/%u", numerator, denominator);
  // Both parts are checked before either is stored, so a refused call leaves the previous rate in
  // force (30/1 at the start).
  if (numerator == 0) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER,
              "Invalid framerate fraction %d/%d - invalid numerator value", numerator, denominator);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  if (denominator == 0) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER,
              "Invalid framerate fraction %d/%d - invalid denominator value", numerator, denominator);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // The rate is read when caps are built in allocBuffer, so a change affects later buffers and not
  // those already allocated.
  frameRateNumerator_ = numerator;
  frameRateDenominator_ = denominator;
  MAVO_RETURN_TRACE(5, true, "");
  return true;
}

uint64_t MAVOCaptureSink::frameSize(unsigned width, unsigned height) {
  // Works in bits: 24 per pixel, rounded up to a multiple of 32, then divided by 8. Width 5 gives
  // 120 bits, rounded to 128, so 16 bytes a row instead of 15; width 640 needs no padding and
  // gives 1920. The cast comes first so that the multiplications run in 64 bits.
  return ((static_cast<uint64_t>(width) * 24 + 31) & ~uint64_t(31)) / 8 * height;
}

std::string MAVOCaptureSink::capsFor(unsigned layout, unsigned width, unsigned height) const {
  // Any layout other than RGB24 is written as BGR, so the caller must have ruled out the rest, as
  // allocBuffer does. At the default rate a 640x480 RGB frame reads "video/x-raw, format =
  // (string) RGB, framerate = (fraction) 30/1, width = (int) 640, height = (int) 480".
  return ScopedLog::formatString("video/x-raw, format = (string) %s, framerate = (fraction) %u/%u, width = (int) %u, "
                                 "height = (int) %u",
                                 layout == VIDEO_LAYOUT_RGB24 ? "RGB" : "BGR", frameRateNumerator_,
                                 frameRateDenominator_, width, height);
}

SharedPtr<CaptureBuffer> MAVOCaptureSink::allocBuffer(MediaFormat* format, MAVOError* error) {
  // The trace runs before the null check, so its arguments guard against a null format themselves.
  MAVO_TRACE(6, error, "layout=%u width=%u height=%u", format ? static_cast<unsigned>(format->layout) : 0,
             format ? format->width : 0, format ? format->height : 0);
  if (!format) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "format is NULL");
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<CaptureBuffer>();
  }
  if (format->mediaType != MEDIA_TYPE_VIDEO) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "unsupported media type %u",
              static_cast<unsigned>(format->mediaType));
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<CaptureBuffer>();
  }
  // The upper bounds also protect the narrowing of the frame size below: 8192x8192 is 24576 x 8192
  // = 201326592 bytes, which fits 32 bits.
  if (format->width == 0 || format->height == 0 || format->width > kMaxWidth || format->height > kMaxHeight) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Invalid format dimensions width=%u height=%u",
              format->width, format->height);
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<CaptureBuffer>();
  }
  // Only these two layouts match the 24 bits per pixel that frameSize assumes and the names
  // capsFor can write.
  if (format->layout != VIDEO_LAYOUT_RGB24 && format->layout != VIDEO_LAYOUT_BGR24) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "unsupported video layout %u",
              static_cast<unsigned>(format->layout));
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<CaptureBuffer>();
  }
  unsigned size = static_cast<unsigned>(frameSize(format->width, format->height));
  RefPtr<Zel::Buffer> lib = grabber_->alloc_buffer(size, capsFor(format->layout, format->width, format->height));
  if (!lib) {
    MAVO_FAIL(error, MAVO_NO_MEMORY, MAVO_DETAIL_PARAMETER, "Unable to allocate %u bytes", size);
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<CaptureBuffer>();
  }
  // The wrapper holds the library buffer until it is pushed; if it is never pushed, its reference
  // goes when the wrapper is destroyed.
  CaptureBufferImpl* buffer = new CaptureBufferImpl(lib);
  MAVO_RETURN_TRACE(6, static_cast<const void*>(buffer), "capture buffer");
  return SharedPtr<CaptureBuffer>(buffer);
}

bool MAVOCaptureSink::pushCapture(SharedPtr<CaptureBuffer> buffer, MAVOError* error) {
  MAVO_TRACE(6, error, "buffer=%p", static_cast<void*>(buffer.operator->()));
  if (buffer == SharedPtr<CaptureBuffer>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "CaptureBuffer is NULL");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // Only buffers of our own allocBuffer carry a library frame; others are refused, not cast.
  SharedPtr<CaptureBufferImpl> impl = SharedPtr<CaptureBufferImpl>::cast_dynamic(buffer);
  // A foreign buffer and one already pushed both end up null here and so share the error below.
  // Unwrapping happens before the push, so the client's remaining handle no longer reaches the
  // frame.
  RefPtr<Zel::Buffer> lib = impl == SharedPtr<CaptureBufferImpl>() ? RefPtr<Zel::Buffer>() : impl->unwrap();
  if (!lib) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "CaptureBuffer is empty (already pushed?)");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  grabber_->push_buffer(lib);
  MAVO_RETURN_TRACE(6, true, ScopedLog::formatString("Pushed buffer=%p", static_cast<void*>(buffer.operator->())));
  return true;
}

// ---- MAVOAppGrabberListener ----

void MAVOAppGrabberListener::on_grabber_start(RefPtr<Zel::AppVideoGrabber> grabber) {
  // A restart of the same grabber keeps the current sink and does not notify the observer again,
  // so the client can go on using the sink it has. A different grabber gets a new sink, with the
  // frame rate back at its default.
  if (currentSink_ == SharedPtr<MAVOCaptureSink>() || !currentSink_->hasSameGrabber(grabber)) {
    currentSink_ = SharedPtr<MAVOCaptureSink>(new MAVOCaptureSink(grabber));
    if (observer_) observer_->onCaptureSinkCreate(SharedPtr<CaptureSink>(currentSink_));
  }
}

void MAVOAppGrabberListener::on_grabber_stop(RefPtr<Zel::AppVideoGrabber>) {
  if (!observer_) {
    currentSink_ = SharedPtr<MAVOCaptureSink>();
    return;
  }
  // While a presentation session transmits, the sink is kept and the observer hears nothing; a
  // later start of the same grabber then finds it again.
  if (observer_->isPresentationSessionOn()) return;
  // The observer is told while currentSink_ still refers to the sink, so it can match it with the
  // one it received; the listener's own reference is dropped afterwards.
  observer_->onCaptureSinkDestroy(SharedPtr<CaptureSink>(currentSink_));
  currentSink_ = SharedPtr<MAVOCaptureSink>();
}

// ---- MAVOGrabberMessage ----

void MAVOGrabberMessage::grabber_not_found(Zel::GrabberFactoryType type) { MAVO_DEBUG("grabberType:%d", type); }
void MAVOGrabberMessage::grabber_play(Zel::GrabberFactoryType type) { MAVO_DEBUG("grabberType:%d", type); }
void MAVOGrabberMessage::grabber_busy(Zel::GrabberFactoryType type) { MAVO_DEBUG("grabberType:%d", type); }
void MAVOGrabberMessage::grabber_lost(Zel::GrabberFactoryType type) { MAVO_DEBUG("grabberType:%d", type); }

// ---- MAVOGrabberFactory ----

MAVOGrabberFactory::MAVOGrabberFactory() : defaultFactory_(new Zel::DefaultGrabberFactory()) {
  // Device use is on from construction until setUseDevices says otherwise.
  defaultFactory_->set_use_devices(true);
}

RefPtr<Zel::Grabber> MAVOGrabberFactory::create(Zel::GrabberFactoryType type) {
  MAVO_TRACE(5, nullptr, "grabber_type:%d", type);
  RefPtr<Zel::Grabber> result;
  if (type == Zel::GRABBER_TYPE_APP_VIDEO) {
    // Each application grabber gets its own listener and therefore its own current sink. The
    // listener keeps a plain observer pointer, so the observer must outlive it, and a later
    // setObserver does not reach it.
    RefPtr<Zel::AppGrabberListener> listener(new MAVOAppGrabberListener(observer_));
    result = RefPtr<Zel::Grabber>(new Zel::AppVideoGrabber(type, "appvideo", listener));
  } else {
    result = defaultFactory_->create(type);
  }
  MAVO_RETURN_TRACE(5, static_cast<const void*>(result.get()), "grabber");
  return result;
}

void MAVOGrabberFactory::setUseDevices(bool useDevices) {
  MAVO_TRACE(5, nullptr, "use_devices=%s", useDevices ? "true" : "false");
  defaultFactory_->set_use_devices(useDevices);
}

bool MAVOGrabberFactory::getUseDevices() {
  MAVO_TRACE_NOARGS(5, nullptr);
  bool on = defaultFactory_->get_use_devices();
  MAVO_RETURN_TRACE(5, on, ScopedLog::formatString("use_devices=%s", on ? "true" : "false"));
  return on;
}

void MAVOGrabberFactory::setTestCameraCaps(const std::string& caps) {
  MAVO_TRACE(5, nullptr, "test_camera_caps=%s", caps.c_str());
  // The text is handed on unparsed; nothing is checked here.
  defaultFactory_->set_test_camera_caps(caps);
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
