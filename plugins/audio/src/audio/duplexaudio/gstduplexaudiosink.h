// duplexaudiosink: plays 48 kHz mono float audio through the shared audio engine. A thin
// audio base sink whose ring buffer the duplex controller empties every 10 ms.
#pragma once

#include <gst/audio/audio.h>

#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

G_BEGIN_DECLS

#define GST_TYPE_DUPLEX_AUDIO_SINK (gst_duplex_audio_sink_get_type())
G_DECLARE_FINAL_TYPE(GstDuplexAudioSink, gst_duplex_audio_sink, GST, DUPLEX_AUDIO_SINK, GstAudioBaseSink)

struct _GstDuplexAudioSink {
  GstAudioBaseSink parent;
  GstDuplexAudioCtrl* ctrl;
  // Properties, guarded by the object lock.
  gchar* device_name;
  gchar* converse_device_name;
  gfloat speaker_gain;
  gfloat speaker_delay;
  gfloat applied_render_delay;
  gboolean use_test_device;
  gfloat x, y, z;
};

// Stores a measured or requested speaker delay and applies the render-delay rule (changes
// of more than 10 ms only).
void gst_duplex_audio_sink_set_speaker_delay(GstDuplexAudioSink* sink, gfloat delay_ms);

G_END_DECLS
