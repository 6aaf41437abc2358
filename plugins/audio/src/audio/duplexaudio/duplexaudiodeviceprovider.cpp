#include "plugins/audio/src/audio/duplexaudio/duplexaudiodeviceprovider.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"
#include "plugins/audio/src/audio/duplexaudio/duplexaudiodevicewatch.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

GST_DEBUG_CATEGORY_STATIC(duplex_audio_device_provider_debug);
#define GST_CAT_DEFAULT duplex_audio_device_provider_debug

struct _DuplexAudioDevice {
  GstDevice parent;
  gchar* name;
  gboolean capture;
};

G_DEFINE_TYPE(DuplexAudioDevice, duplex_audio_device, GST_TYPE_DEVICE)

static GstElement* duplex_audio_device_create_element(GstDevice* device, const gchar* name) {
  DuplexAudioDevice* self = DUPLEX_AUDIO_DEVICE(device);
  GstElement* element = gst_element_factory_make(self->capture ? "duplexaudiosrc" : "duplexaudiosink", name);
  if (element) g_object_set(element, "device-name", self->name, nullptr);
  return element;
}

static void duplex_audio_device_finalize(GObject* object) {
  g_free(DUPLEX_AUDIO_DEVICE(object)->name);
  G_OBJECT_CLASS(duplex_audio_device_parent_class)->finalize(object);
}

static void duplex_audio_device_class_init(DuplexAudioDeviceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = duplex_audio_device_finalize;
  GST_DEVICE_CLASS(klass)->create_element = duplex_audio_device_create_element;
}

static void duplex_audio_device_init(DuplexAudioDevice*) {}

static GstDevice* duplex_audio_device_new(const gchar* name, gboolean capture, gboolean is_default) {
  GstCaps* caps = gst_caps_from_string(VEK_AUDIO_F32_CAPS);
  GstStructure* props = gst_structure_new("duplexaudio-proplist", "is-default", G_TYPE_BOOLEAN, is_default, nullptr);
  auto* device = static_cast<DuplexAudioDevice*>(g_object_new(DUPLEX_TYPE_AUDIO_DEVICE, "display-name", name,
                                                              "device-class", capture ? "Audio/Source" : "Audio/Sink",
                                                              "caps", caps, "properties", props, nullptr));
  device->name = g_strdup(name);
  device->capture = capture;
  gst_caps_unref(caps);
  gst_structure_free(props);
  return GST_DEVICE(device);
}

namespace {

// What the engine lists: every PCM of both directions, the default first in each.
struct Pcm {
  std::string name;
  gboolean capture;
  gboolean is_default;
  bool operator==(const Pcm& o) const { return name == o.name && capture == o.capture && is_default == o.is_default; }
};

// ALSA names the PCMs of a sound card after it ("hw:CARD=...,DEV=0", "front:CARD=..."). A
// listing with none of them has no card behind it, only the null PCM and a "default" that does
// not open: it lists nothing, so that a machine without a card keeps the test device.
std::vector<Pcm> listPcms() {
  std::vector<Pcm> pcms;
  bool card = false;
  for (gboolean capture : {gboolean(TRUE), gboolean(FALSE)}) {
    GList* names = capture ? gst_duplex_audio_ctrl_list_input_devices(nullptr)
                           : gst_duplex_audio_ctrl_list_output_devices(nullptr);
    gboolean first = TRUE;
    for (GList* l = names; l; l = l->next) {
      const char* name = static_cast<const char*>(l->data);
      card |= std::strstr(name, "CARD=") != nullptr;
      pcms.push_back({name, capture, first});
      first = FALSE;
    }
    g_list_free_full(names, g_free);
  }
  if (!card) pcms.clear();
  return pcms;
}

// Kernel devices whose coming and going changes what ALSA lists: the PCM nodes and the cards
// themselves (a card's "change" tells that it is ready). Control, timer, MIDI and sequencer
// nodes do not.
bool changesPcms(const char* name) {
  return std::strncmp(name, "pcmC", 4) == 0 || std::strncmp(name, "card", 4) == 0;
}

// Started: the devices posted, each with the engine's entry it stands for, and the watch.
struct ProviderState {
  std::mutex lock;
  bool started = false;
  std::vector<std::pair<Pcm, GstDevice*>> posted;  // listing order; references of our own
  std::unique_ptr<DuplexAudioDeviceWatch> watch;
};

}  // namespace

struct _DuplexAudioDeviceProvider {
  GstDeviceProvider parent;
  ProviderState* state;
};

G_DEFINE_TYPE(DuplexAudioDeviceProvider, duplex_audio_device_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* duplex_audio_device_provider_probe(GstDeviceProvider*) {
  GList* devices = nullptr;
  for (const Pcm& pcm : listPcms())
    devices = g_list_append(devices, duplex_audio_device_new(pcm.name.c_str(), pcm.capture, pcm.is_default));
  return devices;
}

// Lists again and posts what went (removed) and what came (added) since the last listing.
static void duplex_audio_device_provider_update(DuplexAudioDeviceProvider* self) {
  ProviderState* state = self->state;
  std::lock_guard<std::mutex> guard(state->lock);
  if (!state->started) return;  // a report that raced the stop
  const std::vector<Pcm> now = listPcms();
  GstDeviceProvider* provider = GST_DEVICE_PROVIDER(self);
  auto& posted = state->posted;
  for (auto it = posted.begin(); it != posted.end();) {
    if (std::find(now.begin(), now.end(), it->first) != now.end()) {
      ++it;
      continue;
    }
    GST_INFO_OBJECT(self, "sound device \"%s\" went", it->first.name.c_str());
    gst_device_provider_device_remove(provider, it->second);
    gst_object_unref(it->second);
    it = posted.erase(it);
  }
  for (const Pcm& pcm : now) {
    auto same = [&](const std::pair<Pcm, GstDevice*>& p) { return p.first == pcm; };
    if (std::find_if(posted.begin(), posted.end(), same) != posted.end()) continue;
    GST_INFO_OBJECT(self, "sound device \"%s\" came", pcm.name.c_str());
    GstDevice* device =
        GST_DEVICE(gst_object_ref_sink(duplex_audio_device_new(pcm.name.c_str(), pcm.capture, pcm.is_default)));
    posted.emplace_back(pcm, device);
    gst_device_provider_device_add(provider, device);
  }
}

static gboolean duplex_audio_device_provider_start(GstDeviceProvider* provider) {
  DuplexAudioDeviceProvider* self = DUPLEX_AUDIO_DEVICE_PROVIDER(provider);
  {
    std::lock_guard<std::mutex> guard(self->state->lock);
    self->state->started = true;
  }
  // Watching before the first listing: a device that comes while it runs is listed again.
  auto watch = DuplexAudioDeviceWatch::create([self](const char* action, const char* name) {
    GST_DEBUG_OBJECT(self, "uevent %s %s", action, name);
    if (changesPcms(name)) duplex_audio_device_provider_update(self);
  });
  {
    std::lock_guard<std::mutex> guard(self->state->lock);
    self->state->watch = std::move(watch);
  }
  duplex_audio_device_provider_update(self);
  return TRUE;
}

static void duplex_audio_device_provider_stop(GstDeviceProvider* provider) {
  ProviderState* state = DUPLEX_AUDIO_DEVICE_PROVIDER(provider)->state;
  std::unique_ptr<DuplexAudioDeviceWatch> watch;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->started = false;
    watch = std::move(state->watch);
  }
  watch.reset();  // waits for a report in progress, which takes the lock: not held here
  // The base class drops the devices it was given; ours go with them.
  std::lock_guard<std::mutex> guard(state->lock);
  for (auto& p : state->posted) gst_object_unref(p.second);
  state->posted.clear();
}

static void duplex_audio_device_provider_finalize(GObject* object) {
  ProviderState* state = DUPLEX_AUDIO_DEVICE_PROVIDER(object)->state;
  state->watch.reset();
  for (auto& p : state->posted) gst_object_unref(p.second);
  delete state;
  G_OBJECT_CLASS(duplex_audio_device_provider_parent_class)->finalize(object);
}

static void duplex_audio_device_provider_class_init(DuplexAudioDeviceProviderClass* klass) {
  GST_DEBUG_CATEGORY_INIT(duplex_audio_device_provider_debug, "duplexaudiodeviceprovider", 0,
                          "Duplex audio device provider");
  G_OBJECT_CLASS(klass)->finalize = duplex_audio_device_provider_finalize;
  GstDeviceProviderClass* dp = GST_DEVICE_PROVIDER_CLASS(klass);
  dp->probe = duplex_audio_device_provider_probe;
  dp->start = duplex_audio_device_provider_start;
  dp->stop = duplex_audio_device_provider_stop;
  gst_device_provider_class_set_static_metadata(dp, "Duplex Audio Device Provider", "Source/Sink/Audio",
                                                "Lists the sound devices of the duplex audio elements",
                                                "Sprocall audio team");
}

static void duplex_audio_device_provider_init(DuplexAudioDeviceProvider* self) { self->state = new ProviderState; }
