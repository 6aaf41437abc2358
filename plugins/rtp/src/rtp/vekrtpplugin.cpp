// The vekrtp plug-in: registers its fifteen element factories in a fixed order.
// (vekstunkeepalive is built in but deliberately not registered.)
#define PACKAGE "gst-plugins-vek"
#include <gst/gst.h>

#include "plugins/rtp/src/rtp/gstrtpaaclddepay.h"
#include "plugins/rtp/src/rtp/gstrtpaacldpay.h"
#include "plugins/rtp/src/rtp/gstrtpg7221depay.h"
#include "plugins/rtp/src/rtp/gstrtpg7221pay.h"
#include "plugins/rtp/src/rtp/vekpacer.h"
#include "plugins/rtp/src/rtp/vekpayloaderbin.h"
#include "plugins/rtp/src/rtp/vekrtcpdemux.h"
#include "plugins/rtp/src/rtp/vekrtpfecdecoder.h"
#include "plugins/rtp/src/rtp/vekrtpfecencoder.h"
#include "plugins/rtp/src/rtp/vekrtph224depay.h"
#include "plugins/rtp/src/rtp/vekrtph224pay.h"
#include "plugins/rtp/src/rtp/veksrtpdecoder.h"
#include "plugins/rtp/src/rtp/veksrtpencoder.h"
#include "plugins/rtp/src/rtp/vekudpsink.h"
#include "plugins/rtp/src/rtp/vekudpsrc.h"

// Runs when GStreamer loads the plug-in and walks a table of registration functions, passing the
// plug-in handle to each. The first one that fails ends the walk, and the FALSE returned makes
// GStreamer treat the whole plug-in as failed to initialise. A new element needs its header
// included above and its function added to the table.
static gboolean plugin_init_vekrtp(GstPlugin* plugin) {
  static gboolean (*const registrations[])(GstPlugin*) = {
      gst_rtp_g7221_pay_plugin_init,  gst_rtp_g7221_depay_plugin_init, gst_rtp_aacld_pay_plugin_init,
      gst_rtp_aacld_depay_plugin_init, vek_srtp_encoder_plugin_init,    vek_srtp_decoder_plugin_init,
      vek_rtp_fec_encoder_plugin_init, vek_rtp_fec_decoder_plugin_init, vek_rtp_h224_pay_plugin_init,
      vek_rtp_h224_depay_plugin_init,  vek_udp_src_plugin_init,         vek_udp_sink_plugin_init,
      vek_rtcp_demux_plugin_init,      vek_pacer_plugin_init,           vek_payloader_bin_plugin_init,
  };
  for (auto reg : registrations)
    if (!reg(plugin)) return FALSE;
  return TRUE;
}

// The macro emits the descriptor GStreamer looks up when loading the library and ties it to the
// init function above. It expands PACKAGE, which therefore has to be defined before this point.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, vekrtp, "\"MORLUND RTP protocol elements\"", plugin_init_vekrtp,
                  "1.0", "Proprietary", "MORLUND GStreamer Plugins", "MORLUND Telecom")
