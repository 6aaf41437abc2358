/*
 * Builds the sink elements in which decoded media ends: an appsink handing frames to the program,
 * an audio output, or a sink that discards everything. The factory picks between the last two by
 * media type, and a pipeline then calls make_element on the renderer. For an application renderer,
 * each decoded sample runs from the appsink through onFrame to process_buffer.
 */
#include "platform/mediaengine/Renderer.h"

#include <gst/app/gstappsink.h>

namespace Zel {

// Text that cannot be parsed gives a null handle. Otherwise the wrapper takes over the only
// reference to the new caps.
RefPtr<CapsWrapper> CapsWrapper::from_string(const std::string& text) {
  GstCaps* caps = gst_caps_from_string(text.c_str());
  return caps ? RefPtr<CapsWrapper>(new CapsWrapper(caps)) : RefPtr<CapsWrapper>();
}
CapsWrapper::CapsWrapper(GstCaps* caps) : caps_(caps) {}
CapsWrapper::~CapsWrapper() {
  if (caps_) gst_caps_unref(caps_);
}
std::string CapsWrapper::to_string() const {
  gchar* s = gst_caps_to_string(caps_);
  std::string text = s ? s : "";
  g_free(s);
  return text;
}

AppRenderer::AppRenderer() = default;
AppRenderer::~AppRenderer() = default;

void AppRenderer::set_caps(RefPtr<CapsWrapper> caps) {
  std::lock_guard<std::mutex> lock(mutex_);
  caps_ = caps;
}
RefPtr<CapsWrapper> AppRenderer::get_caps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return caps_;
}

namespace {
// Owned by the appsink, this handle keeps the renderer alive for as long as the sink can still
// call onFrame.
struct SinkContext {
  RefPtr<AppRenderer> renderer;
};

GstFlowReturn onFrame(GstAppSink* sink, gpointer data) {
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // A null sample means the sink has reached end of stream or is stopped, so upstream is told to
  // send no more.
  if (!sample) return GST_FLOW_EOS;
  auto* ctx = static_cast<SinkContext*>(data);
  RefPtr<Buffer> frame(new Buffer(gst_sample_get_buffer(sample), gst_sample_get_caps(sample), false));
  ctx->renderer->process_buffer(frame);
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}
}  // namespace

GstElement* AppRenderer::make_element() {
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  RefPtr<CapsWrapper> caps = get_caps();
  // Both branches yield a reference of our own, so the single unref below is right for either. The
  // caps are read once here; a later set_caps affects only elements made afterwards.
  GstCaps* c = caps ? gst_caps_ref(caps->get()) : gst_caps_from_string("video/x-raw,format=I420");
  // The queue holds at most two samples and drops the oldest when full, so it does not block the
  // decoder.
  g_object_set(sink, "caps", c, "sync", FALSE, "async", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
  gst_caps_unref(c);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = onFrame;
  auto* ctx = new SinkContext{RefPtr<AppRenderer>(this)};
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, ctx,
                             [](gpointer d) { delete static_cast<SinkContext*>(d); });
  return sink;
}

namespace {
class DeviceAudioRenderer : public Renderer {
 public:
  DeviceAudioRenderer(std::string device, bool useDevices) : device_(std::move(device)), useDevices_(useDevices) {}
  GstElement* make_element() override {
    GstElement* e = useDevices_ ? devices::create_element(DeviceClass::AudioSink, device_) : nullptr;
    // Covers both cases: real devices switched off, and a device element that could not be
    // created.
    if (!e) e = devices::create_test_element(DeviceClass::AudioSink);
    return e;
  }

 private:
  std::string device_;
  bool useDevices_;
};

class DiscardingRenderer : public Renderer {
 public:
  GstElement* make_element() override {
    GstElement* e = gst_element_factory_make("fakesink", nullptr);
    g_object_set(e, "sync", FALSE, "async", FALSE, nullptr);
    return e;
  }
};
}  // namespace

RefPtr<Renderer> DefaultRendererFactory::create(RefPtr<RendererInfo> info) {
  // A null info falls through to the discarding renderer. The device name is read now, so choosing
  // another device later does not change renderers that already exist.
  if (info && info->is_media_type("audio"))
    return RefPtr<Renderer>(new DeviceAudioRenderer(get_audio_device(), useDevices_));
  return RefPtr<Renderer>(new DiscardingRenderer());
}

RefPtr<MediaDeviceList> DefaultRendererFactory::list_audio_devices() {
  RefPtr<MediaDeviceList> list(new MediaDeviceList());
  for (auto& n : devices::list(DeviceClass::AudioSink)) list->append(RefPtr<MediaDevice>(new MediaDevice(n)));
  return list;
}

void DefaultRendererFactory::set_audio_device(const std::string& name) {
  // The choice is kept in the shared DeviceSelection and not in this factory, so other factory
  // instances see it too.
  DeviceSelection::the().set(DeviceClass::AudioSink, name);
}
std::string DefaultRendererFactory::get_audio_device() {
  return DeviceSelection::the().get(DeviceClass::AudioSink);
}
// The name is only stored and handed back; create does not consult it.
void DefaultRendererFactory::set_converse_audio(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  converse_ = name;
}
std::string DefaultRendererFactory::get_converse_audio() {
  std::lock_guard<std::mutex> lock(mutex_);
  return converse_;
}
std::string DefaultRendererFactory::get_default_audio_device() const {
  return DeviceSelection::the().get(DeviceClass::AudioSink);
}

}  // namespace Zel
