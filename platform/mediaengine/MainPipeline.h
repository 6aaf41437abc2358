#pragma once
// The media layer's process-wide pipeline owner: holds the program's renderer and grabber
// factories for every call, runs the local preview (self view: camera into the renderer of
// session -1, label "preview"), lists and selects devices (GrabberLinker), keeps the list of
// live call pipelines for dumps, and loads extra plug-ins.
//
// Threading: every operation may be called from any thread.

#include <gst/gst.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/mediaengine/Grabber.h"
#include "platform/mediaengine/MainLoop.h"
#include "platform/mediaengine/Renderer.h"

namespace Zel {

class GrabberLinker : public vry::ObjectBase {
 public:
  /// type 1: microphones, 2: cameras.
  RefPtr<MediaDeviceList> list_media_devices(int type);
  void set_default_media_device(int type, const std::string& name);
  std::string get_current_media_device(int type);
  void set_mute_state(bool muted);
  bool get_mute_state();
  /// The caps the camera in use offers (the test camera's caps when it is the one in use).
  RefPtr<CapsWrapper> get_camera_caps();
};

class MainPipeline : public vry::ObjectBase {
 public:
  MainPipeline(RefPtr<GrabberMessage> grabberMessage, RefPtr<RendererFactory> rendererFactory,
               RefPtr<GrabberFactory> grabberFactory, RefPtr<MainContextWrapper> mainContext,
               RefPtr<DispatcherForMainContext> dispatcher);
  ~MainPipeline() override;

  void prepare_for_conferences(const std::string& first, const std::string& second);
  bool start_self_view();
  bool stop_self_view();
  RefPtr<GrabberLinker> get_grabber_linker() { return linker_; }
  /// Writes the graph of the preview and of every live call pipeline as Graphviz text. A name
  /// with a folder in it is a file path (one file, graphs concatenated); a plain name goes
  /// through GST_DEBUG_BIN_TO_DOT_FILE into $GST_DEBUG_DUMP_DOT_DIR, one file per pipeline.
  void dump_pipeline_to_file(const std::string& name);
  bool load_test_plugin(const std::string& path);
  void close();

  RefPtr<RendererFactory> renderer_factory() const { return rendererFactory_; }
  RefPtr<GrabberFactory> grabber_factory() const { return grabberFactory_; }
  RefPtr<GrabberMessage> grabber_message() const { return grabberMessage_; }
  RefPtr<MainContextWrapper> main_context() const { return mainContext_; }

  /// Call pipelines register themselves for dumps.
  void register_pipeline(GstElement* pipeline);
  void unregister_pipeline(GstElement* pipeline);

 private:
  RefPtr<GrabberMessage> grabberMessage_;
  RefPtr<RendererFactory> rendererFactory_;
  RefPtr<GrabberFactory> grabberFactory_;
  RefPtr<MainContextWrapper> mainContext_;
  RefPtr<DispatcherForMainContext> dispatcher_;
  RefPtr<GrabberLinker> linker_;
  std::mutex mutex_;
  GstElement* preview_ = nullptr;
  RefPtr<Renderer> previewRenderer_;
  std::vector<GstElement*> pipelines_;
  bool closed_ = false;
};

}  // namespace Zel
