// The vekpacketloss plug-in: one element, packet-loss concealment of received call audio.
#define PACKAGE "gst-plugins-vek"
#include <gst/gst.h>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/packetloss/src/packetloss/vekpacketloss.h"

// The decimator's messages (refused frame lengths) join GStreamer's log unless the process
// already routes them elsewhere.
static void vek_packetloss_rateconv_print(rateconv_stream, const char* text, void*) { GST_WARNING("%s", text); }

static gboolean vek_packetloss_plugin_load(GstPlugin* plugin) {
  if (!rateconv_get_print_hook()) rateconv_set_print_hook(vek_packetloss_rateconv_print, nullptr);
  return plugin_init_vekpacketloss(plugin);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, vekpacketloss, "\"MORLUND Packetloss concealment\"",
                  vek_packetloss_plugin_load, "1.0", "Proprietary", "MORLUND GStreamer Plugins", "MORLUND Telecom")
