// The vekh264decoder plug-in: the platform's H.264 decoder under the factory name
// "vekdec_h264b" that the simulcast decoder bin creates.
#define PACKAGE "gst-plugins-vek"
#include <gst/gst.h>

#include "plugins/simulcast/src/h264decoder/vekdech264b.h"

static gboolean plugin_init_vekh264decoder(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekdec_h264b", GST_RANK_NONE, VEK_TYPE_DEC_H264B);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, vekh264decoder, "H.264 decoder for the simulcast elements",
                  plugin_init_vekh264decoder, "1.0", "LGPL", "Sprocall", "Sprocall")
