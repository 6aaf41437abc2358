#include "plugins/audio/src/audio/duplexaudio/duplexaudiodeviceprovider.h"

#include <initializer_list>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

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

struct _DuplexAudioDeviceProvider {
  GstDeviceProvider parent;
};

G_DEFINE_TYPE(DuplexAudioDeviceProvider, duplex_audio_device_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* duplex_audio_device_provider_probe(GstDeviceProvider*) {
  GList* devices = nullptr;
  for (gboolean capture : {gboolean(TRUE), gboolean(FALSE)}) {
    GList* names = capture ? gst_duplex_audio_ctrl_list_input_devices(nullptr)
                           : gst_duplex_audio_ctrl_list_output_devices(nullptr);
    gboolean first = TRUE;
    for (GList* l = names; l; l = l->next) {
      devices = g_list_append(devices, duplex_audio_device_new(static_cast<gchar*>(l->data), capture, first));
      first = FALSE;
    }
    g_list_free_full(names, g_free);
  }
  return devices;
}

static void duplex_audio_device_provider_class_init(DuplexAudioDeviceProviderClass* klass) {
  GstDeviceProviderClass* dp = GST_DEVICE_PROVIDER_CLASS(klass);
  dp->probe = duplex_audio_device_provider_probe;
  gst_device_provider_class_set_static_metadata(dp, "Duplex Audio Device Provider", "Source/Sink/Audio",
                                                "Lists the sound devices of the duplex audio elements",
                                                "Sprocall audio team");
}

static void duplex_audio_device_provider_init(DuplexAudioDeviceProvider*) {}
