// duplexaudiosrc: captures 48 kHz mono float audio through the shared audio engine (echo
// cancelled and gain controlled). A thin audio base source whose ring buffer the duplex
// controller fills every 10 ms; its buffers carry the running time at which their cycle was
// due.
#pragma once

#include <gst/audio/audio.h>

#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

G_BEGIN_DECLS

#define GST_TYPE_DUPLEX_AUDIO_SRC (gst_duplex_audio_src_get_type())
G_DECLARE_FINAL_TYPE(GstDuplexAudioSrc, gst_duplex_audio_src, GST, DUPLEX_AUDIO_SRC, GstAudioBaseSrc)

struct _GstDuplexAudioSrc {
  GstAudioBaseSrc parent;
  GstDuplexAudioCtrl* ctrl;
  // Properties, guarded by the object lock.
  gchar* device_name;
  gchar* converse_device_name;
  gfloat mic_gain;
  gfloat mic_delay;
  gboolean use_aec, use_agc, use_acc;
  gboolean use_test_device;
  // Timestamp offset of the capture: running time of ring-buffer sample 0.
  gint64 ts_offset;
  gboolean ts_offset_valid;
};

void gst_duplex_audio_src_set_ts_offset(GstDuplexAudioSrc* src, gint64 offset);

G_END_DECLS
