#pragma once
// The render adapter: MAVORendererFactory hands the media layer the program's renderer of a
// session (registered by session id; -1 is the local preview), MAVORenderer passes each decoded
// I420 frame to the client's RenderSink unchanged or converted to packed RGB/BGR (rows
// bottom-up), and RenderBuffer carries a frame the client may keep.
//
// Threading: process_buffer runs on a GStreamer streaming thread; setAppSink on API threads.
// The sink's render runs under the renderer's lock, so when setAppSink returns no render on the
// previous sink is running and none will start; a sink must not call setAppSink from render.

#include <map>

#include "media/mavo/src/main/MediaTypes.h"
#include "media/mavo/src/main/Mutex.h"
#include "media/mavo/src/main/SharedPtr.h"
#include "platform/mediaengine/Renderer.h"

namespace NUV {
namespace media {
namespace rtp {

class RenderBuffer : public RefCounted {
 public:
  ~RenderBuffer() override = default;
  virtual const void* getDataPtr() = 0;
  virtual unsigned int getDataSize() = 0;
  /// Frees the frame memory early.
  virtual void release() = 0;
};

class RenderSink {
 public:
  /// One frame as raw bytes, valid only during the call.
  virtual void render(MediaFormat* format, const void* data, unsigned int size) {}
  /// One frame as a buffer the receiver may keep.
  virtual void render(MediaFormat* format, SharedPtr<RenderBuffer> buffer) {}
};

class RenderBufferImpl : public RenderBuffer {
 public:
  /// Takes ownership of `data` (allocated with allocateImage).
  RenderBufferImpl(unsigned char* data, unsigned int size);
  explicit RenderBufferImpl(RefPtr<Zel::Buffer> frame);
  ~RenderBufferImpl() override { release(); }
  const void* getDataPtr() override;
  unsigned int getDataSize() override;
  void release() override;

  static unsigned char* allocateImage(size_t bytes);
  static void freeImage(unsigned char* data);

 private:
  bool wrapsFrame_;
  unsigned char* data_ = nullptr;
  unsigned int size_ = 0;
  RefPtr<Zel::Buffer> frame_;
};

class MAVORenderer : public Zel::AppRendererBase {
 public:
  MAVORenderer();
  ~MAVORenderer() override;
  void setAppSink(RenderSink* sink, MediaFormat* format, bool useRenderBuffer);
  MediaFormat* getFormat() { return &format_; }
  /// Clears the first-frame flag, so the next frame is logged at info level again.
  void renderingPaused();
  /// 1: dropped (no sink) or handed over unconverted; 0: converted.
  int process_buffer(RefPtr<Zel::Buffer> frame) override;
  /// Frames dropped because they were short or memory could not be had.
  unsigned droppedFrames() const { return dropped_; }

 private:
  RenderSink* sink_ = nullptr;
  MediaFormat format_;
  Mutex mutex_;
  bool firstFrameSeen_ = false;
  bool useRenderBuffer_ = false;
  unsigned char* rgbFrame_ = nullptr;
  unsigned rgbStride_ = 0;
  uint64_t rgbPixels_ = 0;
  unsigned dropped_ = 0;
};

class MAVORendererFactory : public Zel::RendererFactoryBase {
 public:
  MAVORendererFactory();
  ~MAVORendererFactory() override;
  void registerRenderer(int sessionId, RefPtr<MAVORenderer> renderer);
  void unregisterRenderer(int sessionId);
  RefPtr<Zel::Renderer> create(RefPtr<Zel::RendererInfo> info) override;
  RefPtr<Zel::MediaDeviceList> list_audio_devices() override;
  void set_audio_device(const std::string& name) override;
  std::string get_audio_device() override;
  void set_converse_audio(const std::string& name) override;
  std::string get_converse_audio() override;
  void setUseDevices(bool useDevices);
  bool getUseDevices();
  std::string get_default_audio_device();
  RefPtr<MAVORenderer> registered(int sessionId);

 private:
  Mutex mutex_;
  std::map<int, RefPtr<MAVORenderer>> renderers_;
  RefPtr<Zel::DefaultRendererFactory> defaultFactory_;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
