#pragma once
// Renderers of the media layer: what a pipeline's decoded media flows into. The layer asks the
// program's renderer factory for one per media session (RendererInfo); an application renderer
// receives each decoded video frame through process_buffer, on a GStreamer streaming thread;
// the default factory's renderers play audio on the chosen output device.
//
// Threading: factories are called from the threads that build pipelines; process_buffer on
// streaming threads.

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/mediaengine/Buffer.h"
#include "platform/mediaengine/Devices.h"

namespace Zel {

class CapsWrapper : public vry::ObjectBase {
 public:
  static RefPtr<CapsWrapper> from_string(const std::string& text);
  explicit CapsWrapper(GstCaps* caps);  // takes ownership
  ~CapsWrapper() override;
  std::string to_string() const;
  GstCaps* get() const { return caps_; }

 private:
  GstCaps* caps_;
};

class RendererInfo : public vry::ObjectBase {
 public:
  RendererInfo(std::string mediaType, std::string label, int sessionId)
      : mediaType_(std::move(mediaType)), label_(std::move(label)), sessionId_(sessionId) {}
  const std::string& get_media_type() const { return mediaType_; }
  const std::string& get_label() const { return label_; }
  int get_session_id() const { return sessionId_; }
  bool is_media_type(const std::string& type) const { return mediaType_ == type; }

 private:
  std::string mediaType_, label_;
  int sessionId_;
};

class Renderer : public virtual vry::ObjectBase {
 public:
  /// A new sink element for the pipeline (floating reference).
  virtual GstElement* make_element() = 0;
  /// Speaker level 0..100 for audio renderers.
  virtual void set_volume(int) {}
};

/// A renderer whose frames the program receives. The caps property is what the frames must be.
class AppRenderer : public Renderer {
 public:
  AppRenderer();
  ~AppRenderer() override;
  void set_caps(RefPtr<CapsWrapper> caps);
  RefPtr<CapsWrapper> get_caps() const;
  /// One decoded frame. Returns what the program says (not examined by the layer).
  virtual int process_buffer(RefPtr<Buffer> frame) = 0;
  GstElement* make_element() override;

 private:
  mutable std::mutex mutex_;
  RefPtr<CapsWrapper> caps_;
};

class AppRendererBase : public AppRenderer {};

class RendererFactory : public virtual vry::ObjectBase {
 public:
  virtual RefPtr<Renderer> create(RefPtr<RendererInfo> info) = 0;
  virtual RefPtr<MediaDeviceList> list_audio_devices() = 0;
  virtual void set_audio_device(const std::string& name) = 0;
  virtual std::string get_audio_device() = 0;
  virtual void set_converse_audio(const std::string& name) = 0;
  virtual std::string get_converse_audio() = 0;
};

class RendererFactoryBase : public RendererFactory {};

/// The layer's own renderers: audio on the selected output device (the test speakers when real
/// devices are switched off or none is present), video into a discarding sink.
class DefaultRendererFactory : public RendererFactoryBase {
 public:
  RefPtr<Renderer> create(RefPtr<RendererInfo> info) override;
  RefPtr<MediaDeviceList> list_audio_devices() override;
  void set_audio_device(const std::string& name) override;
  std::string get_audio_device() override;
  void set_converse_audio(const std::string& name) override;
  std::string get_converse_audio() override;

  void set_use_devices(bool on) { useDevices_ = on; }
  bool get_use_devices() const { return useDevices_; }
  /// The output device in use: the selection, or empty for the system default.
  std::string get_default_audio_device() const;

 private:
  std::atomic<bool> useDevices_{true};
  mutable std::mutex mutex_;
  std::string converse_;
};

}  // namespace Zel
