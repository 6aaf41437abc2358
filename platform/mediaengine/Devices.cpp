#include "platform/mediaengine/Devices.h"

#include <algorithm>
#include <atomic>

namespace Zel {
namespace {

const char* className(DeviceClass cls) {
  switch (cls) {
    case DeviceClass::AudioSource: return "Audio/Source";
    case DeviceClass::AudioSink: return "Audio/Sink";
    case DeviceClass::VideoSource: return "Video/Source";
  }
  return "";
}

std::mutex gTestMutex;
std::string gMicFile;
bool gEchoCancellation = true;
bool gGainControl = true;
std::string gCameraCaps = "video/x-raw,width=640,height=480,framerate=30/1";

// A duplex element of vekaudio: on the software test device, or on the named sound device.
GstElement* duplexElement(DeviceClass cls, bool testDevice, const std::string& deviceName) {
  GstElement* e = gst_element_factory_make(cls == DeviceClass::AudioSource ? "duplexaudiosrc" : "duplexaudiosink", nullptr);
  if (!e) return nullptr;
  std::string name = deviceName;
  if (testDevice && cls == DeviceClass::AudioSource) name = TestDevices::microphoneFile();
  g_object_set(e, "use-test-device", testDevice ? TRUE : FALSE, "device-name", name.c_str(), nullptr);
  if (cls == DeviceClass::AudioSource)
    g_object_set(e, "enable-aec", TestDevices::echoCancellation() ? TRUE : FALSE, "enable-agc",
                 TestDevices::gainControl() ? TRUE : FALSE, nullptr);
  // The test device runs on the pipeline clock itself: it has no drift to compensate.
  if (cls == DeviceClass::AudioSource && testDevice) g_object_set(e, "enable-acc", FALSE, nullptr);
  return e;
}

// ---- GObject boilerplate of the test devices and their provider ----

struct SprocallTestDevice {
  GstDevice parent;
  DeviceClass cls;
};
struct SprocallTestDeviceClass {
  GstDeviceClass parent_class;
};
G_DEFINE_TYPE(SprocallTestDevice, sprocall_test_device, GST_TYPE_DEVICE)

GstElement* testDeviceCreateElement(GstDevice* device, const gchar* name) {
  auto* self = reinterpret_cast<SprocallTestDevice*>(device);
  GstElement* e = devices::create_test_element(self->cls);
  if (e && name) gst_object_set_name(GST_OBJECT(e), name);
  return e;
}

void sprocall_test_device_class_init(SprocallTestDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = testDeviceCreateElement;
}
void sprocall_test_device_init(SprocallTestDevice*) {}

GstDevice* newTestDevice(DeviceClass cls, const char* displayName, const char* caps) {
  GstCaps* c = gst_caps_from_string(caps);
  auto* d = static_cast<SprocallTestDevice*>(g_object_new(sprocall_test_device_get_type(),
                                                          "display-name", displayName, "caps", c,
                                                          "device-class", className(cls), nullptr));
  gst_caps_unref(c);
  d->cls = cls;
  return GST_DEVICE(d);
}

struct SprocallTestDeviceProvider {
  GstDeviceProvider parent;
};
struct SprocallTestDeviceProviderClass {
  GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(SprocallTestDeviceProvider, sprocall_test_device_provider, GST_TYPE_DEVICE_PROVIDER)

GList* testProviderProbe(GstDeviceProvider*) {
  GList* list = nullptr;
  list = g_list_append(list, gst_object_ref_sink(newTestDevice(DeviceClass::AudioSource,
                                                               "Test microphone", "audio/x-raw")));
  list = g_list_append(list, gst_object_ref_sink(newTestDevice(DeviceClass::AudioSink,
                                                               "Test speakers", "audio/x-raw")));
  list = g_list_append(list, gst_object_ref_sink(newTestDevice(DeviceClass::VideoSource,
                                                               "Test camera", "video/x-raw")));
  return list;
}

void sprocall_test_device_provider_class_init(SprocallTestDeviceProviderClass* klass) {
  GST_DEVICE_PROVIDER_CLASS(klass)->probe = testProviderProbe;
  gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass),
                                                "Sprocall test devices", "Source/Sink/Audio/Video",
                                                "Devices for machines without sound or video cards",
                                                "Sprocall");
}
void sprocall_test_device_provider_init(SprocallTestDeviceProvider*) {}

std::once_flag gRegisterOnce;

std::string deviceName(GstDevice* d) {
  gchar* n = gst_device_get_display_name(d);
  std::string s = n ? n : "";
  g_free(n);
  return s;
}

// Every call looks its devices up (each grabber and loudspeaker it opens), and a probe of a
// provider that cannot reach its sound server (pulseaudio's, with no server running) leaves the
// whole client context it made behind: about 100 KiB a call. So the device providers are
// started once, at the first lookup, and kept started for the process; a lookup reads the
// lists they keep, which probes nothing. A provider that watches its devices (vekaudio's sound
// cards through udev, pulseaudio's server) keeps its list current, so the next lookup sees a
// device that came or went; one that can only be probed was probed when it started, and its
// list stays as it was then.
//
// The providers are read directly, not through a GstDeviceMonitor of our own: each provider is
// one object for the process, and it reports to one monitor only (the one that took it last,
// and none once that monitor goes), so a second monitor would leave the device manager's deaf.
// As a monitor does, a lookup uses the providers of a rank above none that list microphones,
// loudspeakers or cameras, higher ranks first, less those another of them hides.
class DeviceWatch {
 public:
  static DeviceWatch& the() {
    static DeviceWatch* watch = new DeviceWatch;  // never destroyed: lookups may come at exit
    return *watch;
  }

  /// The present devices of `cls` (references the caller owns), in provider rank order.
  GList* devices(DeviceClass cls) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!chosen_) start();
    GList* list = nullptr;
    for (GstDeviceProvider* provider : providers_) {
      dropReports(provider);
      GList* devices = gst_device_provider_get_devices(provider);
      for (GList* l = devices; l; l = l->next)
        if (gst_device_has_classes(GST_DEVICE(l->data), className(cls)))
          list = g_list_prepend(list, gst_object_ref(l->data));
      g_list_free_full(devices, gst_object_unref);
    }
    return g_list_reverse(list);
  }

 private:
  void start() {
    chosen_ = true;
    std::vector<GstDeviceProvider*> candidates;
    GList* factories = gst_device_provider_factory_list_get_device_providers(static_cast<GstRank>(GST_RANK_NONE + 1));
    for (GList* f = factories; f; f = f->next) {
      auto* factory = GST_DEVICE_PROVIDER_FACTORY(f->data);
      bool wanted = false;
      for (DeviceClass cls : {DeviceClass::AudioSource, DeviceClass::AudioSink, DeviceClass::VideoSource})
        wanted |= gst_device_provider_factory_has_classes(factory, className(cls)) != FALSE;
      if (!wanted) continue;
      if (GstDeviceProvider* provider = gst_device_provider_factory_get(factory)) candidates.push_back(provider);
    }
    gst_plugin_feature_list_free(factories);
    std::vector<std::string> hidden;
    for (GstDeviceProvider* provider : candidates) {
      gchar** names = gst_device_provider_get_hidden_providers(provider);
      for (gchar** n = names; n && *n; ++n) hidden.push_back(*n);
      g_strfreev(names);
    }
    for (GstDeviceProvider* provider : candidates) {
      GstDeviceProviderFactory* factory = gst_device_provider_get_factory(provider);
      const std::string name = factory ? GST_OBJECT_NAME(factory) : "";
      // A provider that does not start is left out: probing it at every lookup is the leak.
      if (std::find(hidden.begin(), hidden.end(), name) != hidden.end() || !gst_device_provider_start(provider)) {
        gst_object_unref(provider);
        continue;
      }
      providers_.push_back(provider);
    }
  }

  // A provider posts its reports on its bus, where only a monitor reads them; with none to read
  // them (no device manager in the process) they would pile up.
  static void dropReports(GstDeviceProvider* provider) {
    GstBus* bus = gst_device_provider_get_bus(provider);
    while (GstMessage* message = gst_bus_pop(bus)) gst_message_unref(message);
    gst_object_unref(bus);
  }

  std::mutex mutex_;
  bool chosen_ = false;
  std::vector<GstDeviceProvider*> providers_;  // started, kept for the process
};

GList* monitorDevices(DeviceClass cls) {
  devices::register_test_provider();
  // The monitor lists higher-ranked providers first; ours is marginal, so real devices lead.
  return DeviceWatch::the().devices(cls);
}

}  // namespace

namespace devices {

void register_test_provider() {
  std::call_once(gRegisterOnce, [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    gst_device_provider_register(nullptr, "sprocalltestdevices", GST_RANK_MARGINAL,
                                 sprocall_test_device_provider_get_type());
  });
}

std::vector<std::string> list(DeviceClass cls) {
  std::vector<std::string> names;
  GList* devs = monitorDevices(cls);
  for (GList* l = devs; l; l = l->next) names.push_back(deviceName(GST_DEVICE(l->data)));
  g_list_free_full(devs, gst_object_unref);
  return names;
}

GstElement* create_element(DeviceClass cls, const std::string& name) {
  if (cls == DeviceClass::VideoSource) {
    GList* devs = monitorDevices(cls);
    GstElement* e = nullptr;
    for (GList* l = devs; l && !e; l = l->next) {
      GstDevice* d = GST_DEVICE(l->data);
      if (name.empty() || deviceName(d) == name) e = gst_device_create_element(d, nullptr);
    }
    g_list_free_full(devs, gst_object_unref);
    return e;
  }
  // Sound goes through the duplex elements whatever provider listed the device: the echo
  // canceller needs the microphone and the loudspeaker in one engine. Our test device, or no
  // sound device at all, means the duplex test device.
  bool present = false, test = false;
  GList* devs = monitorDevices(cls);
  for (GList* l = devs; l; l = l->next) {
    GstDevice* d = GST_DEVICE(l->data);
    bool ours = G_TYPE_CHECK_INSTANCE_TYPE(d, sprocall_test_device_get_type());
    if (!name.empty() && deviceName(d) == name) test = ours;
    if (!ours) present = true;
  }
  g_list_free_full(devs, gst_object_unref);
  if (test || !present) return duplexElement(cls, true, "");
  return duplexElement(cls, false, name);
}

GstElement* create_test_element(DeviceClass cls) {
  switch (cls) {
    case DeviceClass::AudioSource:
    case DeviceClass::AudioSink: return duplexElement(cls, true, "");
    case DeviceClass::VideoSource: {
      GstElement* e = gst_element_factory_make("videotestsrc", nullptr);
      g_object_set(e, "is-live", TRUE, nullptr);
      gst_util_set_object_arg(G_OBJECT(e), "pattern", "ball");
      return e;
    }
  }
  return nullptr;
}

}  // namespace devices

namespace TestDevices {
void setMicrophoneFile(const std::string& name) {
  std::lock_guard<std::mutex> lock(gTestMutex);
  gMicFile = name;
}
std::string microphoneFile() {
  std::lock_guard<std::mutex> lock(gTestMutex);
  return gMicFile;
}
void setEchoCancellation(bool on) {
  std::lock_guard<std::mutex> lock(gTestMutex);
  gEchoCancellation = on;
}
bool echoCancellation() {
  std::lock_guard<std::mutex> lock(gTestMutex);
  return gEchoCancellation;
}
void setGainControl(bool on) {
  std::lock_guard<std::mutex> lock(gTestMutex);
  gGainControl = on;
}
bool gainControl() {
  std::lock_guard<std::mutex> lock(gTestMutex);
  return gGainControl;
}
void setCameraCaps(const std::string& caps) {
  std::lock_guard<std::mutex> lock(gTestMutex);
  gCameraCaps = caps;
}
std::string cameraCaps() {
  std::lock_guard<std::mutex> lock(gTestMutex);
  return gCameraCaps;
}
}  // namespace TestDevices

DeviceSelection& DeviceSelection::the() {
  static DeviceSelection* selection = new DeviceSelection();
  return *selection;
}

void DeviceSelection::set(DeviceClass cls, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  names_[static_cast<int>(cls)] = name;
}

std::string DeviceSelection::get(DeviceClass cls) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return names_[static_cast<int>(cls)];
}

void DeviceSelection::set_mic_muted(bool muted) {
  std::vector<std::function<void(bool)>> listeners;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    micMuted_ = muted;
    for (auto& l : muteListeners_) listeners.push_back(l.second);
  }
  for (auto& fn : listeners) fn(muted);
}

bool DeviceSelection::mic_muted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return micMuted_;
}

void DeviceSelection::add_mute_listener(void* key, std::function<void(bool)> fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  muteListeners_.emplace_back(key, std::move(fn));
}

void DeviceSelection::remove_mute_listener(void* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = muteListeners_.begin(); it != muteListeners_.end();)
    it = it->first == key ? muteListeners_.erase(it) : it + 1;
}

}  // namespace Zel
