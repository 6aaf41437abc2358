// vekstunkeepalive: periodic STUN keep-alive on the pipeline clock.
//
// Message: 00 11 (Binding Indication) | 00 00 (length) | 21 12 A4 42 (magic cookie) |
//          12 bytes transaction ID, all zero.
#include "plugins/rtp/src/rtp/vekstunkeepalive.h"

GST_DEBUG_CATEGORY_STATIC(vek_stun_keep_alive_debug);
#define GST_CAT_DEFAULT vek_stun_keep_alive_debug

static const guint8 fixed_keep_alive_message[20] = {0x00, 0x11, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42};

struct _VekSTUNKeepAlive {
  GstPushSrc parent;
  guint64 counter;  // object lock guards counter, clock, clock_id, next_time
  GstClock* clock;
  GstClockID clock_id;
  GstClockTime next_time;
  GstBuffer* message;
};

G_DEFINE_TYPE(VekSTUNKeepAlive, vek_stun_keep_alive, GST_TYPE_PUSH_SRC)

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static gboolean vek_stun_keep_alive_start(GstBaseSrc* src) {
  VekSTUNKeepAlive* self = VEK_STUN_KEEP_ALIVE(src);
  GST_OBJECT_LOCK(self);
  self->clock = nullptr;  // GStreamer 1.x hands out the clock only in PLAYING: taken in create
  self->clock_id = nullptr;
  self->counter = 0;
  GST_OBJECT_UNLOCK(self);
  return TRUE;
}

static gboolean vek_stun_keep_alive_stop(GstBaseSrc* src) {
  VekSTUNKeepAlive* self = VEK_STUN_KEEP_ALIVE(src);
  GST_OBJECT_LOCK(self);
  if (self->clock) gst_object_unref(self->clock);
  self->clock = nullptr;
  GST_OBJECT_UNLOCK(self);
  return TRUE;
}

static gboolean vek_stun_keep_alive_unlock(GstBaseSrc* src) {
  VekSTUNKeepAlive* self = VEK_STUN_KEEP_ALIVE(src);
  GST_OBJECT_LOCK(self);
  if (self->clock_id) gst_clock_id_unschedule(self->clock_id);
  GST_OBJECT_UNLOCK(self);
  return TRUE;
}

static GstFlowReturn vek_stun_keep_alive_create(GstPushSrc* src, GstBuffer** out) {
  VekSTUNKeepAlive* self = VEK_STUN_KEEP_ALIVE(src);
  GST_OBJECT_LOCK(self);
  if (!self->clock) {
    self->clock = GST_ELEMENT_CLOCK(self) ? GST_CLOCK(gst_object_ref(GST_ELEMENT_CLOCK(self))) : nullptr;
    if (!self->clock) {
      GST_OBJECT_UNLOCK(self);
      GST_ELEMENT_ERROR(self, CORE, CLOCK, ("no clock to schedule keep-alives on"), (NULL));
      return GST_FLOW_ERROR;
    }
    self->next_time = gst_clock_get_time(self->clock);
  }
  GstClockID id = gst_clock_new_single_shot_id(self->clock, self->next_time);
  self->clock_id = id;
  GST_DEBUG_OBJECT(self, "About to wait on clock %p for time %" GST_TIME_FORMAT ", current-time %" GST_TIME_FORMAT "\n",
                   self->clock, GST_TIME_ARGS(self->next_time), GST_TIME_ARGS(gst_clock_get_time(self->clock)));
  GST_OBJECT_UNLOCK(self);
  GstClockReturn waited = gst_clock_id_wait(id, nullptr);
  GstFlowReturn ret = GST_FLOW_EOS;
  GstClockTime base = gst_element_get_base_time(GST_ELEMENT(self));  // takes the object lock itself
  GST_OBJECT_LOCK(self);
  if (waited != GST_CLOCK_UNSCHEDULED) {
    GstBuffer* b = gst_buffer_copy(self->message);
    GST_BUFFER_OFFSET(b) = self->counter;
    self->counter++;
    GST_BUFFER_OFFSET_END(b) = self->counter;
    GST_BUFFER_PTS(b) = self->next_time >= base ? self->next_time - base : 0;
    GST_BUFFER_DURATION(b) = STUN_KEEP_ALIVE_INTERVAL;
    *out = b;
    ret = GST_FLOW_OK;
  }
  gst_clock_id_unref(id);
  self->clock_id = nullptr;
  self->next_time += STUN_KEEP_ALIVE_INTERVAL;
  GST_OBJECT_UNLOCK(self);
  return ret;
}

static void vek_stun_keep_alive_dispose(GObject* object) {
  VekSTUNKeepAlive* self = VEK_STUN_KEEP_ALIVE(object);
  if (self->message) {
    GST_DEBUG_OBJECT(self, "Unreferencing preprepared stun keep alive message");
    gst_buffer_unref(self->message);
    self->message = nullptr;
  }
  G_OBJECT_CLASS(vek_stun_keep_alive_parent_class)->dispose(object);
}

static void vek_stun_keep_alive_class_init(VekSTUNKeepAliveClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  G_OBJECT_CLASS(klass)->dispose = vek_stun_keep_alive_dispose;
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "STUN Keep Alive Packet Injector", "Codec/Source/Network",
                                        "Periodically pushes STUN keep alive packets downstream", "Morlund Telecom");
  GST_BASE_SRC_CLASS(klass)->start = vek_stun_keep_alive_start;
  GST_BASE_SRC_CLASS(klass)->stop = vek_stun_keep_alive_stop;
  GST_BASE_SRC_CLASS(klass)->unlock = vek_stun_keep_alive_unlock;
  GST_PUSH_SRC_CLASS(klass)->create = vek_stun_keep_alive_create;
  GST_DEBUG_CATEGORY_INIT(vek_stun_keep_alive_debug, "vekstunkeepalive", 0, "Morlund GStreamer STUN Keep Alive");
}

static void vek_stun_keep_alive_init(VekSTUNKeepAlive* self) {
  GST_DEBUG_OBJECT(self, "Preparing stun keep alive message");
  self->message = gst_buffer_new_memdup(fixed_keep_alive_message, sizeof fixed_keep_alive_message);
  // Live, so that create runs only in PLAYING, when the pipeline clock exists.
  gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

gboolean vek_stun_keep_alive_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekstunkeepalive", GST_RANK_NONE, VEK_TYPE_STUN_KEEP_ALIVE);
}
