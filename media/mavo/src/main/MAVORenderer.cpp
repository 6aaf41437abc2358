/*
 * Delivers decoded video frames to a client sink and decides which renderer the media layer gets
 * for a stream. create looks up the session's renderer in a map filled by registerRenderer, so
 * registration has to come before the layer's request; what it cannot match goes to the library's
 * default factory. Frames then enter process_buffer, which passes I420 on as it is or converts it
 * into an aligned 24-bit image. That image is either reused from frame to frame or handed over
 * inside a RenderBufferImpl, which frees it.
 */
#include "media/mavo/src/main/MAVORenderer.h"

#include <cstdlib>
#include <new>

#include "media/mavo/src/main/ColorConvert.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

const char* kFile = "mavo/src/main/MAVORenderer";
// Largest picture side the converter accepts; sizes are computed in 64 bits anyway.
constexpr unsigned kMaxSide = 16384;

const char* formatText(const MediaFormat* format) {
  if (!format) return "<default>";
  return format->mediaType == MEDIA_TYPE_VIDEO ? "Video" : format->mediaType == MEDIA_TYPE_AUDIO ? "Audio" : "<unknown>";
}

}  // namespace

// ---- RenderBufferImpl ----

unsigned char* RenderBufferImpl::allocateImage(size_t bytes) {
  void* p = nullptr;
  // An empty image still asks for 1 byte, so a null result always means that the allocation
  // failed. Memory from posix_memalign is returned with plain free, as freeImage does.
  if (posix_memalign(&p, 64, bytes ? bytes : 1) != 0) return nullptr;
  return static_cast<unsigned char*>(p);
}
void RenderBufferImpl::freeImage(unsigned char* data) { free(data); }

RenderBufferImpl::RenderBufferImpl(unsigned char* data, unsigned int size)
    : wrapsFrame_(false), data_(data), size_(size) {}
// Keeps a reference to the frame instead of copying its bytes. wrapsFrame_ stays true after
// release, so the getters then answer null and 0.
RenderBufferImpl::RenderBufferImpl(RefPtr<Zel::Buffer> frame) : wrapsFrame_(true), frame_(frame) {}

const void* RenderBufferImpl::getDataPtr() {
  if (wrapsFrame_) return frame_ ? frame_->get_data() : nullptr;
  return data_;
}

unsigned int RenderBufferImpl::getDataSize() {
  if (wrapsFrame_) return frame_ ? frame_->get_data_len() : 0;
  return size_;
}

// A second call, such as the destructor's after an early release, finds both members empty and
// does nothing.
void RenderBufferImpl::release() {
  frame_.reset();
  if (data_) {
    freeImage(data_);
    data_ = nullptr;
    size_ = 0;
  }
}

// ---- MAVORenderer ----

MAVORenderer::MAVORenderer() : format_{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_I420, 0, 0} {}

MAVORenderer::~MAVORenderer() { RenderBufferImpl::freeImage(rgbFrame_); }

void MAVORenderer::setAppSink(RenderSink* sink, MediaFormat* format, bool useRenderBuffer) {
  MAVO_TRACE(4, nullptr, "sink=%p, format type=%s, useRenderBuffer=%d", static_cast<void*>(sink), formatText(format),
             useRenderBuffer);
  ScopedLock lock(mutex_);
  useRenderBuffer_ = useRenderBuffer;
  sink_ = sink;
  // A null format keeps the one set before, which starts as I420 video.
  if (format) format_ = *format;
}

void MAVORenderer::renderingPaused() {
  ScopedLock lock(mutex_);
  firstFrameSeen_ = false;
}

int MAVORenderer::process_buffer(RefPtr<Zel::Buffer> frame) {
  unsigned width = frame ? frame->get_width() : 0, height = frame ? frame->get_height() : 0;
  {
    // This lock ends with the block: mutex_ is not recursive, so it must be free before it is
    // taken again below for the delivery.
    ScopedLock lock(mutex_);
    bool first = !firstFrameSeen_;
    firstFrameSeen_ = true;
    if (first)
      MAVO_INFO("Rendering first buffer=%p, MAVORenderer=%p, size=%u x %u", static_cast<void*>(frame.get()),
                static_cast<void*>(this), width, height);
  }
  // MAVO_LOG formats its text before mavoLog sees the level, so this check spares that work on
  // each frame while trace is off.
  if (gMAVOLogger && NUVLog_isEnabled(gMAVOLogger, 6))
    MAVO_LOG(kFile, __func__, 6, "buffer=%p, MAVORenderer=%p", static_cast<void*>(frame.get()), static_cast<void*>(this));
  ScopedLock lock(mutex_);
  // A frame that finds no sink is not added to dropped_, which counts frames that fail the checks
  // or the allocation below.
  if (!sink_ || !frame) return 1;
  // The sink gets a pointer to format_, so the size given to setAppSink is replaced by that of the
  // actual frame.
  format_.width = width;
  format_.height = height;
  if (format_.layout == VIDEO_LAYOUT_I420) {
    if (useRenderBuffer_)
      sink_->render(&format_, SharedPtr<RenderBuffer>(new RenderBufferImpl(frame)));
    else
      sink_->render(&format_, frame->get_data(), frame->get_data_len());
    return 1;
  }
  // Planes and strides from the buffer (GstVideoInfo / video meta), never assumed packed; a
  // frame shorter than its planes or of an absurd size is dropped.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      frame->get_video_format() != GST_VIDEO_FORMAT_I420) {
    ++dropped_;
    return 1;
  }
  I420Planes planes;
  const uint8_t* base = frame->get_data();
  uint64_t need = 0;
  const uint8_t** ptrs[3] = {&planes.y, &planes.u, &planes.v};
  int* strides[3] = {&planes.yStride, &planes.uStride, &planes.vStride};
  for (int p = 0; p < 3; ++p) {
    // Chroma planes have half the rows and columns, rounded up: a 5 x 3 picture has 3 x 2 chroma
    // samples.
    uint64_t rows = p == 0 ? height : (height + 1) / 2;
    uint64_t cols = p == 0 ? width : (width + 1) / 2;
    int stride = frame->plane_stride(p);
    // Offset just past the plane's last sample; the last row counts only its visible columns,
    // since its padding may be absent. Packed 640 x 480 gives 307200, 384000 and 460800 for the
    // three planes, and the largest becomes need.
    uint64_t end = frame->plane_offset(p) + (rows - 1) * static_cast<uint64_t>(stride) + cols;
    // A stride shorter than a row, a negative one included, pushes need beyond the buffer length,
    // so the frame is dropped below.
    if (stride < static_cast<int>(cols)) end = UINT64_MAX;
    need = end > need ? end : need;
    *ptrs[p] = base + frame->plane_offset(p);
    *strides[p] = stride;
  }
  if (!base || need > frame->get_data_len()) {
    ++dropped_;
    return 1;
  }
  uint64_t pixels = static_cast<uint64_t>(width) * height;
  // kMaxSide bounds this: 16384 x 16384 x 3 is 805306368 bytes, which still fits the unsigned size
  // passed to the sink.
  uint64_t bytes = pixels * 3;
  // The image is kept while the pixel count stays the same, since only the byte total matters: 640
  // x 480 and 480 x 640 both need 921600 bytes. With render buffers a new image is allocated for
  // each frame, as the last one was given away.
  if (rgbPixels_ != pixels || useRenderBuffer_ || !rgbFrame_) {
    RenderBufferImpl::freeImage(rgbFrame_);
    rgbFrame_ = RenderBufferImpl::allocateImage(bytes);
    rgbPixels_ = rgbFrame_ ? pixels : 0;
  }
  if (!rgbFrame_) {
    ++dropped_;
    return 1;
  }
  // Rows are written without padding, so 641 pixels take 1923 bytes.
  rgbStride_ = width * 3;
  i420ToPacked24()(planes, rgbFrame_, static_cast<int>(rgbStride_), static_cast<int>(width), static_cast<int>(height),
                   format_.layout != VIDEO_LAYOUT_RGB24, true);
  if (useRenderBuffer_) {
    SharedPtr<RenderBuffer> buffer(new RenderBufferImpl(rgbFrame_, static_cast<unsigned>(bytes)));
    // The buffer owns the image now. Without clearing the member, the next frame or the destructor
    // would free memory the sink may still hold.
    rgbFrame_ = nullptr;
    rgbPixels_ = 0;
    sink_->render(&format_, buffer);
  } else {
    // The image stays with the renderer and the next frame may overwrite it, so the sink has to
    // copy what it wants to keep.
    sink_->render(&format_, rgbFrame_, static_cast<unsigned>(bytes));
  }
  return 0;
}

// ---- MAVORendererFactory ----

MAVORendererFactory::MAVORendererFactory() : defaultFactory_(new Zel::DefaultRendererFactory()) {
  defaultFactory_->set_use_devices(true);
}
MAVORendererFactory::~MAVORendererFactory() = default;

void MAVORendererFactory::registerRenderer(int sessionId, RefPtr<MAVORenderer> renderer) {
  MAVO_TRACE(4, nullptr, "session_id=%d, renderer=%p", sessionId, static_cast<void*>(renderer.get()));
  ScopedLock lock(mutex_);
  // Inserting a map entry can throw when memory runs out; that is logged and the session stays
  // without a renderer. An id already present gets the new renderer in place of the old.
  try {
    renderers_[sessionId] = renderer;
  } catch (const std::exception&) {
    MAVO_ERROR("Exception while trying to register renderer");
  }
}

void MAVORendererFactory::unregisterRenderer(int sessionId) {
  MAVO_TRACE(4, nullptr, "session_id=%d", sessionId);
  ScopedLock lock(mutex_);
  renderers_.erase(sessionId);
}

RefPtr<MAVORenderer> MAVORendererFactory::registered(int sessionId) {
  ScopedLock lock(mutex_);
  // find, unlike operator[], adds no entry for an unknown id; the caller gets an empty pointer.
  auto it = renderers_.find(sessionId);
  return it == renderers_.end() ? RefPtr<MAVORenderer>() : it->second;
}

// Chooses by media type, then by session. Audio, a video session without an entry and an entry
// whose format is not video all end at the default factory, while a null info is answered with an
// empty pointer.
RefPtr<Zel::Renderer> MAVORendererFactory::create(RefPtr<Zel::RendererInfo> info) {
  MAVO_TRACE(4, nullptr, "renderer_info=%p", static_cast<void*>(info.get()));
  ScopedLock lock(mutex_);
  if (!info) {
    MAVO_LOG(kFile, __func__, 1, "!renderer_info.is_null()");
    return RefPtr<Zel::Renderer>();
  }
  MAVO_DEBUG("media_type=%s", info->get_media_type().c_str());
  if (info->is_media_type("video")) {
    int sessionId = info->get_session_id();
    MAVO_INFO("session_id=%d, label=%s", sessionId, info->get_label().c_str());
    // The preview is looked up under -1 whatever session id the info carries.
    if (info->get_label() == "preview") sessionId = -1;
    auto it = renderers_.find(sessionId);
    if (it == renderers_.end()) {
      // A broken invariant: every session registers its renderer before the layer asks. The
      // library's own renderer keeps the call alive instead of ending the process.
      MAVO_LOG(kFile, __func__, 1,
               "session_id=%d.  Unexpected state.  The session should always have a renderer registered.  Aborting.",
               sessionId);
    } else {
      RefPtr<MAVORenderer> renderer = it->second;
      if (renderer->getFormat()->mediaType == MEDIA_TYPE_VIDEO) {
        // process_buffer converts only I420 and drops other formats when it has to convert, so the
        // caps ask for exactly that.
        renderer->set_caps(Zel::CapsWrapper::from_string("video/x-raw, format = (string) I420"));
        MAVO_RETURN_TRACE(4, static_cast<const void*>(renderer.get()), "myAppRenderer");
        return RefPtr<Zel::Renderer>(renderer.get());
      }
      MAVO_WARN("session_id=%d, mediaType=%d.", sessionId, renderer->getFormat()->mediaType);
    }
  }
  RefPtr<Zel::Renderer> r = defaultFactory_->create(info);
  MAVO_RETURN_TRACE(4, static_cast<const void*>(r.get()), "defaultFactory renderer");
  return r;
}

// The device calls go straight to the default factory without mutex_, which guards the renderer
// map.
RefPtr<Zel::MediaDeviceList> MAVORendererFactory::list_audio_devices() { return defaultFactory_->list_audio_devices(); }
void MAVORendererFactory::set_audio_device(const std::string& name) {
  MAVO_TRACE(4, nullptr, "device=%s", name.c_str());
  defaultFactory_->set_audio_device(name);
}
std::string MAVORendererFactory::get_audio_device() { return defaultFactory_->get_audio_device(); }
void MAVORendererFactory::set_converse_audio(const std::string& name) {
  MAVO_TRACE(4, nullptr, "device=%s", name.c_str());
  defaultFactory_->set_converse_audio(name);
}
std::string MAVORendererFactory::get_converse_audio() { return defaultFactory_->get_converse_audio(); }
void MAVORendererFactory::setUseDevices(bool useDevices) {
  MAVO_TRACE(5, nullptr, "use_devices=%s", useDevices ? "true" : "false");
  defaultFactory_->set_use_devices(useDevices);
}
bool MAVORendererFactory::getUseDevices() {
  MAVO_TRACE_NOARGS(5, nullptr);
  bool on = defaultFactory_->get_use_devices();
  MAVO_RETURN_TRACE(5, on, ScopedLog::formatString("use_devices=%s", on ? "true" : "false"));
  return on;
}
std::string MAVORendererFactory::get_default_audio_device() { return defaultFactory_->get_default_audio_device(); }

}  // namespace rtp
}  // namespace media
}  // namespace NUV
