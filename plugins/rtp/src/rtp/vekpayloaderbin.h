#pragma once
// vekpayloderbin: a plain bin grouping payloaders; it only records a payload type ("pt")
// for whoever reads it back.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_PAYLOADER_BIN (vek_payloader_bin_get_type())
G_DECLARE_FINAL_TYPE(VekPayloaderBin, vek_payloader_bin, VEK, PAYLOADER_BIN, GstBin)

gboolean vek_payloader_bin_plugin_init(GstPlugin* plugin);

G_END_DECLS
