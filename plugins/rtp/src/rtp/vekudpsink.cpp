// vekudpsink: the sending end of every pipeline, bridged to the engine's sockets.
#include "plugins/rtp/src/rtp/vekudpsink.h"

GST_DEBUG_CATEGORY_STATIC(vek_udp_sink_debug);
#define GST_CAT_DEFAULT vek_udp_sink_debug

struct _VekUdpSink {
  GstBaseSink parent;
  guint socket_id;
};

G_DEFINE_TYPE(VekUdpSink, vek_udp_sink, GST_TYPE_BASE_SINK)

enum { PROP_0, PROP_SOCKET_ID };
enum { SIGNAL_SEND_BUFFER, LAST_SIGNAL };
static guint vek_udp_sink_signals[LAST_SIGNAL];

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static GstFlowReturn vek_udp_sink_render(GstBaseSink* sink, GstBuffer* buffer) {
  VekUdpSink* self = VEK_UDP_SINK(sink);
  g_signal_emit(self, vek_udp_sink_signals[SIGNAL_SEND_BUFFER], 0, self->socket_id, buffer);
  return GST_FLOW_OK;
}

static void vek_udp_sink_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekUdpSink* self = VEK_UDP_SINK(object);
  if (id == PROP_SOCKET_ID)
    self->socket_id = g_value_get_uint(value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_udp_sink_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekUdpSink* self = VEK_UDP_SINK(object);
  if (id == PROP_SOCKET_ID)
    g_value_set_uint(value, self->socket_id);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_udp_sink_class_init(VekUdpSinkClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_udp_sink_set_property;
  gobject_class->get_property = vek_udp_sink_get_property;
  g_object_class_install_property(
      gobject_class, PROP_SOCKET_ID,
      g_param_spec_uint("socket-id", "socket id used in send-buffer signal", "socket id used in send-buffer signal", 0,
                        G_MAXUINT, 0, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  vek_udp_sink_signals[SIGNAL_SEND_BUFFER] =
      g_signal_new("send-buffer", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_VOID__UINT_POINTER, G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_POINTER);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "UDP sink", "Codec/Source/Network",
                                        "Redirect packets to VEK network stack.", "Morlund Telecom");
  GST_BASE_SINK_CLASS(klass)->render = vek_udp_sink_render;
  GST_DEBUG_CATEGORY_INIT(vek_udp_sink_debug, "vekudpsink", 0, "Morlund GStreamer UDP sink");
}

static void vek_udp_sink_init(VekUdpSink* self) { self->socket_id = 0; }

gboolean vek_udp_sink_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekudpsink", GST_RANK_NONE, VEK_TYPE_UDP_SINK);
}
