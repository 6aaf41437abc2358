// The veksimulcast plug-in: registers its four element factories in a fixed order and
// stops at the first that fails.
#define PACKAGE "gst-plugins-vek"
#include <gst/gst.h>

#include "plugins/simulcast/src/simulcast/gstvekh264encbs.h"
#include "plugins/simulcast/src/simulcast/vekh264simulcastdecbin.h"
#include "plugins/simulcast/src/simulcast/vekh264temporalfunnel.h"
#include "plugins/simulcast/src/simulcast/vekh264temporalsplitter.h"

static gboolean plugin_init_veksimulcast(GstPlugin* plugin) {
  const struct {
    const char* name;
    GType (*type)();
  } factories[] = {
      {"vekenc_h264bs", vek_h264encbs_get_type},
      {"vekdec_h264simulcastbin", vek_h264_simulcast_dec_bin_get_type},
      {"vek_h264temporalsplitter", vek_h264_temporal_splitter_get_type},
      {"vek_h264temporalfunnel", vek_h264_temporal_funnel_get_type},
  };
  for (const auto& f : factories)
    if (!gst_element_register(plugin, f.name, GST_RANK_NONE, f.type())) return FALSE;
  return TRUE;
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, veksimulcast, "\"MORLUND Simulcast elements\"",
                  plugin_init_veksimulcast, "1.0", "Proprietary", "MORLUND GStreamer Plugins", "MORLUND Telecom")
