// The vekaudio plug-in: duplex audio through the audio engine, format conversion, a probe,
// DTMF insertion, voice level and voice-activity detection.
#define PACKAGE "gst-plugins-vek"
#include "plugins/audio/src/audio/vekaudioplugin.h"

static gboolean vekaudio_plugin_init(GstPlugin* plugin) { return vekaudio_register_elements(plugin); }

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, vekaudio, "\"Morlund Audio Elements\"", vekaudio_plugin_init,
                  "1.0", "Proprietary", "Morlund GStreamer Plugins", "Morlund Telecom")
