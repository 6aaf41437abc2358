// vekpayloderbin: container for payloaders that carries their payload type.
#include "plugins/rtp/src/rtp/vekpayloaderbin.h"

// Registers a GstBin subclass whose one addition is a stored number behind the "pt" property. Init
// gives it a start value and the two property functions write and read it; nothing here hands it
// to child elements or compares it with their caps.
GST_DEBUG_CATEGORY_STATIC(vek_payloader_bin_debug);

struct _VekPayloaderBin {
  GstBin parent;
  guint pt;
};

G_DEFINE_TYPE(VekPayloaderBin, vek_payloader_bin, GST_TYPE_BIN)

enum { PROP_0, PROP_PT };

static void vek_payloader_bin_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  if (id == PROP_PT)
    VEK_PAYLOADER_BIN(object)->pt = g_value_get_uint(value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_payloader_bin_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (id == PROP_PT)
    g_value_set_uint(value, VEK_PAYLOADER_BIN(object)->pt);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_payloader_bin_class_init(VekPayloaderBinClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->set_property = vek_payloader_bin_set_property;
  gobject_class->get_property = vek_payloader_bin_get_property;
  // GObject checks a written value against this range before the setter runs, so the setter stores
  // it without a test.
  g_object_class_install_property(gobject_class, PROP_PT,
                                  g_param_spec_uint("pt", "payload type", "The payload number of the packets", 0, 128,
                                                    110, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "MORLUND TELECOM payloader bin", "Encode/Video",
                                        "Grouping payloaders together to treat them as one.", "Morlund Telecom");
  GST_DEBUG_CATEGORY_INIT(vek_payloader_bin_debug, "vekpayloaderbin", 0, "MORLUND TELECOM payloader bin");
}

// The property has no construct flag, so GObject does not apply the default declared above; keep
// the two values equal.
static void vek_payloader_bin_init(VekPayloaderBin* self) { self->pt = 110; }

gboolean vek_payloader_bin_plugin_init(GstPlugin* plugin) {
  // Pipelines need this exact factory name; debug filters use the category name, which is spelled
  // differently.
  return gst_element_register(plugin, "vekpayloderbin", GST_RANK_NONE, VEK_TYPE_PAYLOADER_BIN);
}
