/*
 * Maps device type numbers to the shared device selection, runs the local camera preview as a
 * small pipeline of its own, and holds references to pipelines that others register so that they
 * can be dumped. mutex_ guards the preview, the list and the closed flag. Registered pipelines are
 * just referenced here; starting and stopping them is left to their owners. The slow work of
 * stopping the preview and writing dumps is done with the mutex released.
 */
#include "platform/mediaengine/MainPipeline.h"

#include <cstdio>

#include "platform/mediaengine/Logger.h"

namespace Zel {

RefPtr<MediaDeviceList> GrabberLinker::list_media_devices(int type) {
  RefPtr<MediaDeviceList> list(new MediaDeviceList());
  DeviceClass cls = type == 1 ? DeviceClass::AudioSource : DeviceClass::VideoSource;
  // The class chosen above is provisional: a type other than 1 or 2 also maps to VideoSource
  // there, and this test turns it into an empty list.
  if (type != 1 && type != 2) return list;
  for (auto& n : devices::list(cls)) list->append(RefPtr<MediaDevice>(new MediaDevice(n)));
  return list;
}

void GrabberLinker::set_default_media_device(int type, const std::string& name) {
  if (type == 1) DeviceSelection::the().set(DeviceClass::AudioSource, name);
  if (type == 2) DeviceSelection::the().set(DeviceClass::VideoSource, name);
}

std::string GrabberLinker::get_current_media_device(int type) {
  if (type == 1) return DeviceSelection::the().get(DeviceClass::AudioSource);
  if (type == 2) return DeviceSelection::the().get(DeviceClass::VideoSource);
  return "";
}

void GrabberLinker::set_mute_state(bool muted) { DeviceSelection::the().set_mic_muted(muted); }
bool GrabberLinker::get_mute_state() { return DeviceSelection::the().mic_muted(); }

RefPtr<CapsWrapper> GrabberLinker::get_camera_caps() {
  std::string camera = DeviceSelection::the().get(DeviceClass::VideoSource);
  // With no camera selected, or the test camera, the answer is the configured caps and no device
  // element is made.
  if (camera.empty() || camera == "Test camera") return CapsWrapper::from_string(TestDevices::cameraCaps());
  GstElement* e = devices::create_element(DeviceClass::VideoSource, camera);
  if (!e) return RefPtr<CapsWrapper>();
  // A new element has a floating reference. Sinking it makes this function the owner, so the unref
  // below frees the element.
  gst_object_ref_sink(e);
  RefPtr<CapsWrapper> caps;
  if (GstPad* pad = gst_element_get_static_pad(e, "src")) {
    caps = RefPtr<CapsWrapper>(new CapsWrapper(gst_pad_query_caps(pad, nullptr)));
    gst_object_unref(pad);
  }
  gst_object_unref(e);
  return caps;
}

MainPipeline::MainPipeline(RefPtr<GrabberMessage> grabberMessage, RefPtr<RendererFactory> rendererFactory,
                           RefPtr<GrabberFactory> grabberFactory, RefPtr<MainContextWrapper> mainContext,
                           RefPtr<DispatcherForMainContext> dispatcher)
    : grabberMessage_(grabberMessage), rendererFactory_(rendererFactory), grabberFactory_(grabberFactory),
      mainContext_(mainContext), dispatcher_(dispatcher), linker_(new GrabberLinker()) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  // Must follow gst_init, since registering with GStreamer needs it initialised.
  devices::register_test_provider();
}

MainPipeline::~MainPipeline() { close(); }

void MainPipeline::prepare_for_conferences(const std::string&, const std::string&) {}

bool MainPipeline::start_self_view() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A running preview counts as success and is not started twice; after close() the result is
  // false.
  if (closed_ || preview_) return !closed_;
  RefPtr<Grabber> grabber = grabberFactory_ ? grabberFactory_->create(GRABBER_TYPE_VIDEO) : RefPtr<Grabber>();
  RefPtr<Renderer> renderer =
      rendererFactory_ ? rendererFactory_->create(RefPtr<RendererInfo>(new RendererInfo("video", "preview", -1)))
                       : RefPtr<Renderer>();
  if (!grabber || !renderer) {
    // The message object is called with mutex_ held, here and below, so its handler must not call
    // back into this pipeline's locking methods on the same thread.
    if (grabberMessage_) grabberMessage_->grabber_not_found(GRABBER_TYPE_VIDEO);
    return false;
  }
  GstElement* pipeline = gst_pipeline_new("preview");
  GstElement* src = grabber->make_element();
  GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
  // The filter holds the source to the configured test camera caps whichever grabber was created,
  // so a source that cannot deliver them makes the start fail. The videoconvert behind it adapts
  // the pixel format to what the renderer accepts.
  GstCaps* c = gst_caps_from_string(TestDevices::cameraCaps().c_str());
  g_object_set(caps, "caps", c, nullptr);
  gst_caps_unref(c);
  GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
  GstElement* sink = renderer->make_element();
  // The bin takes over the floating references, so from here on releasing the pipeline releases
  // the elements too.
  gst_bin_add_many(GST_BIN(pipeline), src, caps, convert, sink, nullptr);
  // Only an immediate failure is caught. A state change that goes on asynchronously counts as
  // started.
  if (!gst_element_link_many(src, caps, convert, sink, nullptr) ||
      gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // GStreamer requires an element to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (grabberMessage_) grabberMessage_->grabber_busy(GRABBER_TYPE_VIDEO);
    return false;
  }
  preview_ = pipeline;
  previewRenderer_ = renderer;
  if (grabberMessage_) grabberMessage_->grabber_play(GRABBER_TYPE_VIDEO);
  return true;
}

bool MainPipeline::stop_self_view() {
  GstElement* pipeline;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the pointer out under the lock means that of two callers at once just one stops and
    // releases the pipeline.
    pipeline = preview_;
    preview_ = nullptr;
    previewRenderer_.reset();
  }
  if (pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
  return true;
}

void MainPipeline::register_pipeline(GstElement* pipeline) {
  std::lock_guard<std::mutex> lock(mutex_);
  pipelines_.push_back(GST_ELEMENT(gst_object_ref(pipeline)));
}

void MainPipeline::unregister_pipeline(GstElement* pipeline) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removes one entry per call, so a pipeline registered twice must be unregistered twice. An
  // unknown pipeline is ignored.
  for (auto it = pipelines_.begin(); it != pipelines_.end(); ++it)
    if (*it == pipeline) {
      gst_object_unref(*it);
      pipelines_.erase(it);
      return;
    }
}

namespace {

// The graph of a pipeline as Graphviz text: elements, pads, caps and states, without element
// parameters. The SRTP elements' keys must never leave the process (not even as their
// placeholder text), and reading every parameter would call getters that hand out new objects
// nobody frees (vekrtpfecdecoder's "fec-states").
std::string dotOf(GstElement* pipeline) {
  const GstDebugGraphDetails details = static_cast<GstDebugGraphDetails>(
      GST_DEBUG_GRAPH_SHOW_MEDIA_TYPE | GST_DEBUG_GRAPH_SHOW_CAPS_DETAILS | GST_DEBUG_GRAPH_SHOW_STATES);
  gchar* raw = gst_debug_bin_to_dot_data(GST_BIN(pipeline), details);
  std::string dot = raw ? raw : "";
  g_free(raw);
  return dot;
}

}  // namespace

void MainPipeline::dump_pipeline_to_file(const std::string& name) {
  std::vector<GstElement*> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The extra references keep the pipelines alive while they are dumped without the mutex, even
    // if they are unregistered meanwhile.
    if (preview_) all.push_back(GST_ELEMENT(gst_object_ref(preview_)));
    for (GstElement* p : pipelines_) all.push_back(GST_ELEMENT(gst_object_ref(p)));
  }
  // A name with a folder in it is one file; a plain name goes into GST_DEBUG_DUMP_DOT_DIR, one
  // file per pipeline, as GStreamer names its own dumps.
  std::vector<std::pair<std::string, std::string>> files;
  if (name.find('/') != std::string::npos) {
    // With no pipeline the file still gets a valid, empty graph. With several, their graphs follow
    // one another in the same file.
    std::string text = all.empty() ? "digraph pipeline {\n}\n" : "";
    for (GstElement* p : all) text += dotOf(p);
    files.emplace_back(name, text);
  } else if (const char* dir = g_getenv("GST_DEBUG_DUMP_DOT_DIR")) {
    int i = 0;
    for (GstElement* p : all) {
      // The counter is raised before the suffix is built: for the name "call" the files are
      // call.dot, call-2.dot and call-3.dot. A running preview comes first and takes the plain
      // name.
      std::string file = std::string(dir) + "/" + name + (i++ ? "-" + std::to_string(i) : std::string()) + ".dot";
      files.emplace_back(file, dotOf(p));
    }
  }
  // The list is empty, and nothing is written, when the name has no slash and the folder variable
  // is unset.
  for (auto& f : files) {
    if (FILE* out = fopen(f.first.c_str(), "w")) {
      fputs(f.second.c_str(), out);
      fclose(out);
    } else {
      log(LOG_LEVEL_WARNING, "MainPipeline", "cannot write pipeline dump %s", f.first.c_str());
    }
  }
  for (GstElement* p : all) gst_object_unref(p);
}

bool MainPipeline::load_test_plugin(const std::string& path) {
  GError* error = nullptr;
  GstPlugin* plugin = gst_plugin_load_file(path.c_str(), &error);
  if (!plugin) {
    log(LOG_LEVEL_ERROR, "MainPipeline", "cannot load plug-in %s: %s", path.c_str(),
        error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return false;
  }
  // Drops just the caller's reference; GStreamer keeps the plug-in loaded.
  gst_object_unref(plugin);
  return true;
}

void MainPipeline::close() {
  // Comes before the lock because stop_self_view() takes mutex_ itself. A second close(), such as
  // the destructor's, finds no preview and an empty list.
  stop_self_view();
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (GstElement* p : pipelines_) gst_object_unref(p);
  pipelines_.clear();
}

}  // namespace Zel
