// vekudpsrc: a live push source fed by the engine's "receive-buffer" emissions.
#include "plugins/rtp/src/rtp/vekudpsrc.h"

GST_DEBUG_CATEGORY_STATIC(vek_udp_src_debug);
#define GST_CAT_DEFAULT vek_udp_src_debug

struct _VekUdpSrc {
  GstPushSrc parent;
  guint socket_id;
  GMutex lock;  // guards flushing, queue, dropped
  gboolean flushing;
  GCond cond;
  GQueue queue;
  guint64 dropped;
};

G_DEFINE_TYPE(VekUdpSrc, vek_udp_src, GST_TYPE_PUSH_SRC)

enum { PROP_0, PROP_SOCKET_ID };
enum { SIGNAL_RECEIVE_BUFFER, LAST_SIGNAL };
static guint vek_udp_src_signals[LAST_SIGNAL];

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static void vek_udp_src_receive_buffer(VekUdpSrc* self, GstBuffer* buffer) {
  // The signal carries a bare pointer: anything but a buffer would reach the streaming thread.
  g_return_if_fail(GST_IS_BUFFER(buffer));
  g_mutex_lock(&self->lock);
  if (self->flushing) {
    g_mutex_unlock(&self->lock);
    gst_buffer_unref(buffer);
    return;
  }
  if (self->queue.length >= VEK_UDP_SRC_MAX_QUEUED) {
    // Fresh media matters more than old: drop from the head.
    gst_buffer_unref(GST_BUFFER(g_queue_pop_head(&self->queue)));
    self->dropped++;
    GST_WARNING_OBJECT(self, "queue full (%u buffers), dropped oldest buffer (%" G_GUINT64_FORMAT " dropped)",
                       VEK_UDP_SRC_MAX_QUEUED, self->dropped);
  }
  g_queue_push_tail(&self->queue, buffer);
  g_cond_signal(&self->cond);
  g_mutex_unlock(&self->lock);
}

static void clear_queue(VekUdpSrc* self) {
  while (GstBuffer* b = GST_BUFFER(g_queue_pop_head(&self->queue))) gst_buffer_unref(b);
}

static gboolean vek_udp_src_start(GstBaseSrc* src) {
  VekUdpSrc* self = VEK_UDP_SRC(src);
  g_mutex_lock(&self->lock);
  self->flushing = FALSE;
  g_cond_signal(&self->cond);
  g_mutex_unlock(&self->lock);
  return TRUE;
}

static gboolean vek_udp_src_unlock(GstBaseSrc* src) {
  VekUdpSrc* self = VEK_UDP_SRC(src);
  g_mutex_lock(&self->lock);
  self->flushing = TRUE;
  g_cond_signal(&self->cond);
  g_mutex_unlock(&self->lock);
  return TRUE;
}

static gboolean vek_udp_src_stop(GstBaseSrc* src) {
  VekUdpSrc* self = VEK_UDP_SRC(src);
  g_mutex_lock(&self->lock);
  self->flushing = TRUE;
  clear_queue(self);
  g_mutex_unlock(&self->lock);
  return TRUE;
}

static GstFlowReturn vek_udp_src_create(GstPushSrc* src, GstBuffer** buffer) {
  VekUdpSrc* self = VEK_UDP_SRC(src);
  g_mutex_lock(&self->lock);
  while (!self->flushing && g_queue_is_empty(&self->queue)) g_cond_wait(&self->cond, &self->lock);
  if (self->flushing) {
    g_mutex_unlock(&self->lock);
    return GST_FLOW_EOS;
  }
  *buffer = GST_BUFFER(g_queue_pop_head(&self->queue));
  g_mutex_unlock(&self->lock);
  return GST_FLOW_OK;
}

guint64 vek_udp_src_get_dropped(VekUdpSrc* self) {
  g_mutex_lock(&self->lock);
  guint64 n = self->dropped;
  g_mutex_unlock(&self->lock);
  return n;
}

static void vek_udp_src_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekUdpSrc* self = VEK_UDP_SRC(object);
  if (id == PROP_SOCKET_ID)
    self->socket_id = g_value_get_uint(value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_udp_src_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekUdpSrc* self = VEK_UDP_SRC(object);
  if (id == PROP_SOCKET_ID)
    g_value_set_uint(value, self->socket_id);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_udp_src_finalize(GObject* object) {
  VekUdpSrc* self = VEK_UDP_SRC(object);
  clear_queue(self);
  g_cond_clear(&self->cond);
  g_mutex_clear(&self->lock);
  G_OBJECT_CLASS(vek_udp_src_parent_class)->finalize(object);
}

static void vek_udp_src_class_init(VekUdpSrcClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstBaseSrcClass* base_class = GST_BASE_SRC_CLASS(klass);
  gobject_class->set_property = vek_udp_src_set_property;
  gobject_class->get_property = vek_udp_src_get_property;
  gobject_class->finalize = vek_udp_src_finalize;
  g_object_class_install_property(gobject_class, PROP_SOCKET_ID,
                                  g_param_spec_uint("socket-id", "socket id", "socket id", 0, G_MAXUINT, 0,
                                                    GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  vek_udp_src_signals[SIGNAL_RECEIVE_BUFFER] = g_signal_new_class_handler(
      "receive-buffer", G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
      G_CALLBACK(vek_udp_src_receive_buffer), nullptr, nullptr, g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1,
      G_TYPE_POINTER);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "UDP src", "Codec/Source/Network",
                                        "Inject packets from VEK network stack", "Morlund Telecom");
  base_class->start = vek_udp_src_start;
  base_class->stop = vek_udp_src_stop;
  base_class->unlock = vek_udp_src_unlock;
  GST_PUSH_SRC_CLASS(klass)->create = vek_udp_src_create;
  GST_DEBUG_CATEGORY_INIT(vek_udp_src_debug, "vekudpsrc", 0, "Morlund GStreamer UDP src");
}

static void vek_udp_src_init(VekUdpSrc* self) {
  g_mutex_init(&self->lock);
  g_cond_init(&self->cond);
  g_queue_init(&self->queue);
  self->flushing = FALSE;
  gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
  gst_base_src_set_do_timestamp(GST_BASE_SRC(self), TRUE);
}

gboolean vek_udp_src_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekudpsrc", GST_RANK_NONE, VEK_TYPE_UDP_SRC);
}
