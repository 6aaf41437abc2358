/*
 * Receives decoded frames and copies them into the pictures held by the video stack, and converts
 * pixels for display. Each of the two sinks first calls connected() to get strong references to
 * its stack and status source, notes the arrival on the stack, and then hands the frame to
 * baseRender(). That method checks the size, writes the picture under the stack's lock and marks
 * the sink dirty. Attach() must come before frames are of use, and after Detach() a new frame is
 * logged and ignored. The gamma map is one table shared by all sinks and must be filled by
 * MakeGammaMap() before a conversion uses it.
 */
#include "render/VonkRender/src/MyRenderSink.h"

#include <algorithm>
#include <cstring>

#include "render/VonkRender/src/AutoLog.h"
#include "render/VonkRender/src/TickClock.h"
#include "render/VonkRender/src/VideoStack.h"

namespace {
unsigned char gammaMap[256];
constexpr unsigned kMaxRgb32Source = 1920u * 1080u * 4u;
}  // namespace

unsigned GrayScaleBGR(unsigned char* dst, const unsigned char* src, unsigned length) {
  // Bytes beyond the last whole pixel are left alone: a length of 8 converts 2 pixels and ignores
  // 2 bytes.
  const unsigned pixels = length / 3;
  for (unsigned i = 0; i < pixels; ++i) {
    const unsigned char* s = src + 3 * i;
    float y = s[0] * 0.114f + s[1] * 0.587f;
    y = y + s[2] * 0.299f;
    // The cast drops the fraction: blue 100, green 150, red 200 gives 159.25, stored as 159. All
    // three source bytes have been read by now, which is what lets dst and src be the same block.
    const unsigned char grey = static_cast<unsigned char>(static_cast<int>(y));
    unsigned char* d = dst + 3 * i;
    d[0] = d[1] = d[2] = grey;
  }
  return pixels;
}

CMyRenderSink::CMyRenderSink() { VONK_TRACE("CMyRenderSink::CMyRenderSink() called.\n"); }
CMyRenderSink::~CMyRenderSink() { VONK_TRACE("CMyRenderSink::~CMyRenderSink() called.\n"); }

void CMyRenderSink::render(std::shared_ptr<nuv::ecc::VideoFormat>, const void*, unsigned) {}

void CMyRenderSink::Attach(std::weak_ptr<CVideoStack> stack,
                           std::shared_ptr<IMediaStatusSource> status) {
  // Stored atomically because connected() loads this pointer without attachMutex_, possibly on
  // another thread.
  std::atomic_store(&status_, std::move(status));
  std::lock_guard<std::mutex> lock(attachMutex_);
  stack_ = std::move(stack);
}

void CMyRenderSink::Detach() {
  // A render already past connected() keeps its own references and finishes with them; later ones
  // are refused.
  std::atomic_store(&status_, std::shared_ptr<IMediaStatusSource>());
  std::lock_guard<std::mutex> lock(attachMutex_);
  stack_.reset();
}

void CMyRenderSink::SetDirty(bool dirty) { dirty_ = dirty; }
bool CMyRenderSink::IsDirty() const { return dirty_; }

bool CMyRenderSink::connected(std::shared_ptr<CVideoStack>& stack,
                              std::shared_ptr<IMediaStatusSource>& status, const char* text) {
  {
    std::lock_guard<std::mutex> lock(attachMutex_);
    // The strong reference keeps the stack, and so its pictures, alive until the calling render
    // returns.
    stack = stack_.lock();
  }
  status = std::atomic_load(&status_);
  if (stack && status) return true;
  VONK_TRACE("%s", text);
  return false;
}

bool CMyRenderSink::baseRender(const std::shared_ptr<CVideoStack>& stack,
                               const std::shared_ptr<nuv::ecc::VideoFormat>& format,
                               const void* data, unsigned length, tagBITMAPINFOHEADER* picture,
                               bool /*flip*/, bool grey, unsigned char /*gamma*/) {
  // Null data is accepted with length 0; such a frame updates the header and the dirty flag but
  // copies no pixels.
  if (!format || !picture || (data == nullptr && length != 0)) return false;
  const int width = format->getWidth();
  const int height = format->getHeight();
  // The far end chooses the frame size: nothing may be written past the picture's block.
  if (width < 0 || height < 0 || width > CVideoStack::kMaxWidth ||
      height > CVideoStack::kMaxHeight || length > CVideoStack::kMaxPixelBytes) {
    const unsigned long dropped = stack->CountOversizeFrame();
    VONK_TRACE("dropping a frame of %dx%d, %u bytes: larger than the picture (%lu dropped)", width,
               height, length, dropped);
    return false;
  }
  // The header and the pixels change under one hold of the lock, so another holder finds both from
  // the same frame.
  CMyLockGuard lock(*stack);
  if (width != picture->biWidth || height != picture->biHeight) {
    picture->biWidth = width;
    picture->biHeight = height;
    picture->biSizeImage = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) *
                           (picture->biBitCount / 8);
  }
  // The pixels follow the header directly in the same block, as makePicture() laid it out.
  auto* pixels = reinterpret_cast<unsigned char*>(picture + 1);
  if (grey)
    GrayScaleBGR(pixels, static_cast<const unsigned char*>(data), length);
  else if (length != 0)
    std::memcpy(pixels, data, length);
  // Replaces the size worked out from the dimensions with the bytes received. For an unpadded
  // 640x480 frame at 24 bits both are 921600.
  picture->biSizeImage = length;
  dirty_ = true;
  return true;
}

// Evaluates a fourth-degree polynomial for each level, drops the fraction and clamps the result to
// 0..255. Level 100 gives about 153.2, so its entry is 153; level 0 comes out a hair below zero
// and is stored as 0.
void CMyRenderSink::MakeGammaMap() {
  for (int level = 0; level < 256; ++level) {
    const double x = level;
    double y = -7.252864975271223e-12 + 0.3137200532396094 * x;
    y = y + 0.02867623357085917 * x * x;
    y = y - 0.00020552654655604406 * x * x * x;
    y = y + 4.0617894576295454e-07 * x * x * x * x;
    long t = static_cast<long>(y);
    t = std::min(t, 255L);
    gammaMap[level] = static_cast<unsigned char>(t < 0 ? 0 : t);
  }
}

const unsigned char* CMyRenderSink::GammaMap() { return gammaMap; }

void CMyRenderSink::RGB24toRGB32(void* dst, const void* src, unsigned length, int width,
                                 bool flip, bool grey, unsigned char gamma) {
  const unsigned n = std::min(length, kMaxRgb32Source) / 3;
  auto* out = static_cast<uint32_t*>(dst);
  const auto* in = static_cast<const unsigned char*>(src);
  auto word = [&](const unsigned char* s) -> uint32_t {
    // A non-zero gamma takes precedence over grey, and its size does not matter: every non-zero
    // value uses the same table.
    if (gamma != 0)
      return uint32_t(gammaMap[s[2]]) << 16 | uint32_t(gammaMap[s[1]]) << 8 | gammaMap[s[0]];
    if (grey) {
      float y = s[2] * 0.299f + s[1] * 0.587f;
      y = y + s[0] * 0.114f;
      const uint32_t g = static_cast<unsigned char>(static_cast<int>(y));
      return g << 16 | g << 8 | g;
    }
    return uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
  };
  if (!flip) {
    // The first source pixel goes to the last word, which reverses both rows and columns; width is
    // not needed for this.
    for (unsigned i = 0; i < n; ++i) out[n - 1 - i] = word(in + 3 * i);
    return;
  }
  // A width of 0 would make count 0 below, and the loop would never end.
  if (width <= 0) return;
  unsigned remaining = n;  // destination words still free, counted from the start
  const unsigned char* row = in;
  // Source rows are read forwards and placed from the end of dst backwards. With 10 pixels and
  // width 4, the first row fills words 6 to 9, the second 2 to 5, and the short last row of 2
  // pixels words 0 and 1.
  while (remaining > 1) {
    const unsigned count = std::min(static_cast<unsigned>(width), remaining);
    uint32_t* target = out + (remaining - count);
    for (unsigned i = 0; i < count; ++i) target[i] = word(row + 3 * i);
    row += 3 * static_cast<size_t>(count);
    remaining -= count;
  }
}

CLocalRenderSink::CLocalRenderSink() {
  VONK_TRACE("CLocalRenderSink::CLocalRenderSink() called.\n");
}
CLocalRenderSink::~CLocalRenderSink() {
  VONK_TRACE("CLocalRenderSink::~CLocalRenderSink() called.\n");
}

void CLocalRenderSink::render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                              unsigned length) {
  std::shared_ptr<CVideoStack> stack;
  std::shared_ptr<IMediaStatusSource> status;
  if (!connected(stack, status,
                 "CLocalRenderSink - in render - commonMediaCachedProps or video stack has "
                 "already been released.\n"))
    return;
  // First, so the stall detector sees the camera alive even when the frame is not drawn.
  stack->SetLastSelfViewRenderTick(GetTickCount());
  // With picture-in-picture off, frames are skipped only when the self view is the one on top; a
  // self view that fills the window is still copied.
  if (!status->IsSelfViewPipEnabled() && status->IsSelfViewOnTop()) return;
  // Muting either audio or video greys the self view, but only while a call is selected.
  const bool grey = status->IsCallSelected() && (status->IsAudioMuted() || status->IsVideoMuted());
  baseRender(stack, format, data, length, stack->LocalPicture(), !stack->IsSelfViewMirrored(),
             grey, 0);
}

CRemoteRenderSink::CRemoteRenderSink() {
  VONK_TRACE("CRemoteRenderSink::CRemoteRenderSink() called.\n");
}
CRemoteRenderSink::~CRemoteRenderSink() {
  VONK_TRACE("CRemoteRenderSink::~CRemoteRenderSink() called.\n");
}

void CRemoteRenderSink::render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                               unsigned length) {
  std::shared_ptr<CVideoStack> stack;
  std::shared_ptr<IMediaStatusSource> status;
  if (!connected(stack, status,
                 "CRemoteRenderSink - in render - commonMediaCachedProps or video stack has "
                 "already been released.\n"))
    return;
  if (!status->IsCallSelected()) {
    VONK_TRACE("CRemoteRenderSink - in render - not connected.\n");
    return;
  }
  // Noted before the copy, so a frame that baseRender() drops as oversize still counts as having
  // arrived.
  stack->SetLastRemoteFrameTick(GetTickCount());
  stack->OnRemoteFrameRcv();
  baseRender(stack, format, data, length, stack->RemotePicture(), true, false,
             static_cast<unsigned char>(stack->GetVideoBrightness()));
}
