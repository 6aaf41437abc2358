#pragma once
// The external window's own render sinks and its pixel utilities. The self-view sink and the
// remote sink copy each frame (grey while a shown call is muted, for the self view) into the
// video stack's picture for their side, under the stack's lock, and record when it came.
// Frames larger than a picture are dropped, logged and counted: the far end chooses the size.

#include <atomic>
#include <memory>
#include <mutex>

#include "media/src/media/contract/RenderSink.h"
#include "render/IMediaStatusSource.h"
#include "render/VonkRender/src/VonkRenderTypes.h"

class CVideoStack;

/// Grey of packed blue-green-red pixels: y = b*0.114 + g*0.587 + r*0.299 in single precision,
/// truncated, into all three bytes. Converts length / 3 pixels; returns that count. dst and src
/// may be the same block.
unsigned GrayScaleBGR(unsigned char* dst, const unsigned char* src, unsigned length);

class CMyRenderSink : public nuv::ecc::RenderSink {
 public:
  CMyRenderSink();
  ~CMyRenderSink() override;

  void render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
              unsigned length) override;

  /// Connects the sink to its stack and the status source it asks.
  void Attach(std::weak_ptr<CVideoStack> stack, std::shared_ptr<IMediaStatusSource> status);
  void Detach();
  void SetDirty(bool dirty);
  bool IsDirty() const;

  /// The 256-entry brightness curve shared by the component.
  static void MakeGammaMap();
  static const unsigned char* GammaMap();
  /// 24-bit blue-green-red pixels to 32-bit words red << 16 | green << 8 | blue, through the
  /// gamma map when gamma is non-zero, else grey when asked. Reads at most 1920 x 1080 x 4
  /// bytes of src; dst holds one word per source pixel. flip false turns the picture by 180
  /// degrees; flip true mirrors it top to bottom in rows of width pixels.
  static void RGB24toRGB32(void* dst, const void* src, unsigned length, int width, bool flip,
                           bool grey, unsigned char gamma);

 protected:
  /// Copies one frame into picture under the stack's lock; false when it was dropped.
  bool baseRender(const std::shared_ptr<CVideoStack>& stack,
                  const std::shared_ptr<nuv::ecc::VideoFormat>& format, const void* data,
                  unsigned length, tagBITMAPINFOHEADER* picture, bool flip, bool grey,
                  unsigned char gamma);
  /// The stack and status source, or false (logged with text) when either is gone.
  bool connected(std::shared_ptr<CVideoStack>& stack, std::shared_ptr<IMediaStatusSource>& status,
                 const char* text);

 private:

  std::mutex attachMutex_;
  std::weak_ptr<CVideoStack> stack_;
  std::shared_ptr<IMediaStatusSource> status_;
  std::atomic<bool> dirty_{false};
};

class CLocalRenderSink : public CMyRenderSink {
 public:
  CLocalRenderSink();
  ~CLocalRenderSink() override;
  void render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
              unsigned length) override;
};

class CRemoteRenderSink : public CMyRenderSink {
 public:
  CRemoteRenderSink();
  ~CRemoteRenderSink() override;
  void render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
              unsigned length) override;
};
