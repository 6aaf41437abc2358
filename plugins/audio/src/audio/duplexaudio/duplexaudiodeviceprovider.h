// Lists the audio engine's capture and playout devices (the default first) as GStreamer
// devices whose elements are duplexaudiosrc / duplexaudiosink with the device's name.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS
#define DUPLEX_TYPE_AUDIO_DEVICE_PROVIDER (duplex_audio_device_provider_get_type())
G_DECLARE_FINAL_TYPE(DuplexAudioDeviceProvider, duplex_audio_device_provider, DUPLEX, AUDIO_DEVICE_PROVIDER,
                     GstDeviceProvider)
#define DUPLEX_TYPE_AUDIO_DEVICE (duplex_audio_device_get_type())
G_DECLARE_FINAL_TYPE(DuplexAudioDevice, duplex_audio_device, DUPLEX, AUDIO_DEVICE, GstDevice)
G_END_DECLS
