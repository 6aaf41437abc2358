// Lists the audio engine's capture and playout devices (the default first) as GStreamer
// devices whose elements are duplexaudiosrc / duplexaudiosink with the device's name; nothing on
// a machine without a sound card. Started (by a GstDeviceMonitor), it watches the kernel's sound
// devices (DuplexAudioDeviceWatch) and, when a sound card or PCM comes or goes, lists again and
// posts the devices removed and added, on the watch's thread. Ranked secondary, so monitors use
// it (they skip providers of rank none) and list a sound server's devices before it.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS
#define DUPLEX_TYPE_AUDIO_DEVICE_PROVIDER (duplex_audio_device_provider_get_type())
G_DECLARE_FINAL_TYPE(DuplexAudioDeviceProvider, duplex_audio_device_provider, DUPLEX, AUDIO_DEVICE_PROVIDER,
                     GstDeviceProvider)
#define DUPLEX_TYPE_AUDIO_DEVICE (duplex_audio_device_get_type())
G_DECLARE_FINAL_TYPE(DuplexAudioDevice, duplex_audio_device, DUPLEX, AUDIO_DEVICE, GstDevice)
G_END_DECLS
