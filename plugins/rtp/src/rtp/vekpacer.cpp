// vekpacer: paces buffers at a target bitrate on its own source-pad task.
#include "plugins/rtp/src/rtp/vekpacer.h"

#include <gst/rtp/gstrtpbuffer.h>

GST_DEBUG_CATEGORY_STATIC(vek_pacer_debug);
#define GST_CAT_DEFAULT vek_pacer_debug

typedef gboolean (*VekPacerWaitFunc)(struct _VekPacer* self, GstClockTime now, GstClockTime delay);

// The properties, as the task uses them for one buffer.
struct VekPacerSettings {
  guint bitrate;  // kbit/s, 0 = pacing off
  gfloat strictness;
  gboolean use_rtp_payload;
  VekPacerWaitFunc wait_func;
};

struct _VekPacer {
  GstElement parent;
  GstPad* srcpad;
  GstPad* sinkpad;
  VekPacerSettings settings;  // set from any thread (the bitrate changes while playing)
  guint queue_limit;
  GQueue queue;
  guint unique_timestamps;
  GstClockTime last_time;  // task only
  guint last_bits;         // task only
  GstFlowReturn srcresult;
  gboolean eos;
  GMutex lock;  // guards settings, queue_limit, queue, unique_timestamps, srcresult, eos
  GCond cond;
  GstPoll* poll;
  GstClockID clock_id;  // clock wait in progress, unscheduled by a flush (under lock)
};

G_DEFINE_TYPE(VekPacer, vek_pacer, GST_TYPE_ELEMENT)

enum { PROP_0, PROP_BITRATE, PROP_STRICTNESS, PROP_QUEUE_LIMIT, PROP_USE_RTP_PAYLOAD, PROP_USE_CLOCK_ID };

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static gboolean vek_pacer_wait_poll(VekPacer* self, GstClockTime, GstClockTime delay) {
  return gst_poll_wait(self->poll, delay) == 0;
}

static gboolean vek_pacer_wait_clock(VekPacer* self, GstClockTime now, GstClockTime delay) {
  GstClock* clock = gst_element_get_clock(GST_ELEMENT(self));
  if (!clock) return TRUE;
  GstClockID id = gst_clock_new_single_shot_id(clock, now + delay);
  g_mutex_lock(&self->lock);
  gboolean flushing = self->srcresult != GST_FLOW_OK;
  if (!flushing) self->clock_id = id;
  g_mutex_unlock(&self->lock);
  if (!flushing) gst_clock_id_wait(id, nullptr);
  g_mutex_lock(&self->lock);
  self->clock_id = nullptr;
  g_mutex_unlock(&self->lock);
  gst_clock_id_unref(id);
  gst_object_unref(clock);
  return TRUE;
}

static guint bits_in_buffer(const VekPacerSettings& settings, GstBuffer* buffer) {
  if (settings.use_rtp_payload) {
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
      guint bits = gst_rtp_buffer_get_payload_len(&rtp) * 8;
      gst_rtp_buffer_unmap(&rtp);
      return bits;
    }
  }
  return guint(gst_buffer_get_size(buffer) * 8);
}

static GstClockTime wait_until_playout(VekPacer* self, const VekPacerSettings& settings, gboolean fast_forward) {
  GstClock* clock = gst_element_get_clock(GST_ELEMENT(self));
  if (!clock) return GST_CLOCK_TIME_NONE;
  GstClockTime result;
  if (!fast_forward && settings.bitrate != 0 && self->last_bits != 0 && GST_CLOCK_TIME_IS_VALID(self->last_time)) {
    guint bps = settings.bitrate * 1000u;
    gfloat gap = settings.strictness * (gfloat(self->last_bits) / gfloat(bps));
    gint64 gap_ns = gint64(gap * 1000000000.0f);
    GstClockTime playout = self->last_time + GstClockTime(gap_ns);
    GstClockTime now = gst_clock_get_time(clock);
    GST_LOG_OBJECT(self, "minimum gap %" GST_TIME_FORMAT ", last %" GST_TIME_FORMAT ", now %" GST_TIME_FORMAT
                   ", playout %" GST_TIME_FORMAT, GST_TIME_ARGS(gap_ns), GST_TIME_ARGS(self->last_time),
                   GST_TIME_ARGS(now), GST_TIME_ARGS(playout));
    if (playout > now) {
      GstClockTime delay = playout - now;
      if (delay < 1000000) {
        GST_DEBUG_OBJECT(self, "skip wait playout, delay was too small %" GST_TIME_FORMAT, GST_TIME_ARGS(delay));
        result = playout;
      } else {
        GST_DEBUG_OBJECT(self, "wait playout, delay is %" GST_TIME_FORMAT, GST_TIME_ARGS(delay));
        if (!settings.wait_func(self, now, delay)) GST_WARNING_OBJECT(self, "Error while waiting, abandoning wait.");
        GstClockTime after = gst_clock_get_time(clock);
        result = after < playout ? playout : after;
      }
    } else {
      result = now;
    }
  } else {
    result = gst_clock_get_time(clock);
  }
  gst_object_unref(clock);
  return result;
}

static void vek_pacer_loop(gpointer data) {
  VekPacer* self = VEK_PACER(data);
  gboolean fast_forward = FALSE;
  g_mutex_lock(&self->lock);
  while (g_queue_is_empty(&self->queue) && !self->eos && self->srcresult == GST_FLOW_OK) {
    GST_DEBUG_OBJECT(self, "Buffer queue is empty, wait for buffer or EOS or flushing");
    g_cond_wait(&self->cond, &self->lock);
    GST_DEBUG_OBJECT(self, "Done wait for buffer or EOS or flushing");
  }
  if (self->srcresult != GST_FLOW_OK) {
    GST_DEBUG_OBJECT(self, "we are flushing");
    gst_pad_pause_task(self->srcpad);
    g_mutex_unlock(&self->lock);
    return;
  }
  if (self->eos) {
    GST_DEBUG_OBJECT(self, "We are EOS, pushing EOS downstream");
    self->srcresult = GST_FLOW_EOS;
    gst_pad_pause_task(self->srcpad);
    g_mutex_unlock(&self->lock);
    gst_pad_push_event(self->srcpad, gst_event_new_eos());
    return;
  }
  GstBuffer* buffer = GST_BUFFER(g_queue_pop_head(&self->queue));
  if (self->unique_timestamps > self->queue_limit) {
    if (self->unique_timestamps > 3 * self->queue_limit)
      GST_WARNING_OBJECT(self, "Queue has way too much latency (unique timestamps in queue = %u)",
                         self->unique_timestamps);
    GST_INFO_OBJECT(self, "Queue has too much latency, fast forward playout (unique timestamps in queue = %u)",
                    self->unique_timestamps);
    fast_forward = TRUE;
  }
  GstBuffer* head = GST_BUFFER(g_queue_peek_head(&self->queue));
  if (!head || GST_BUFFER_PTS(head) != GST_BUFFER_PTS(buffer)) self->unique_timestamps--;
  const VekPacerSettings settings = self->settings;
  g_mutex_unlock(&self->lock);

  self->last_time = wait_until_playout(self, settings, fast_forward);
  self->last_bits = bits_in_buffer(settings, buffer);
  GST_DEBUG_OBJECT(self, "Pushing buffer %p, registering time %" GST_TIME_FORMAT, buffer,
                   GST_TIME_ARGS(self->last_time));
  GstFlowReturn ret = gst_pad_push(self->srcpad, buffer);
  if (ret != GST_FLOW_OK) {
    GST_DEBUG_OBJECT(self, "pausing task, reason %s", gst_flow_get_name(ret));
    g_mutex_lock(&self->lock);
    self->srcresult = ret;
    gst_pad_pause_task(self->srcpad);
    g_mutex_unlock(&self->lock);
  }
}

static GstFlowReturn vek_pacer_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekPacer* self = VEK_PACER(parent);
  GST_LOG_OBJECT(self, "Received buffer %p of size %" G_GSIZE_FORMAT ", time %" GST_TIME_FORMAT, buffer,
                 gst_buffer_get_size(buffer), GST_TIME_ARGS(GST_BUFFER_PTS(buffer)));
  g_mutex_lock(&self->lock);
  if (self->srcresult != GST_FLOW_OK) {
    GstFlowReturn ret = self->srcresult;
    g_mutex_unlock(&self->lock);
    gst_buffer_unref(buffer);
    return ret;
  }
  if (self->eos) {
    GST_DEBUG_OBJECT(self, "Refuse buffer due to EOS");
    g_mutex_unlock(&self->lock);
    gst_buffer_unref(buffer);
    return GST_FLOW_EOS;
  }
  GstBuffer* tail = GST_BUFFER(g_queue_peek_tail(&self->queue));
  if (!tail || GST_BUFFER_PTS(tail) != GST_BUFFER_PTS(buffer)) self->unique_timestamps++;
  g_queue_push_tail(&self->queue, buffer);
  g_cond_signal(&self->cond);
  g_mutex_unlock(&self->lock);
  return GST_FLOW_OK;
}

static void vek_pacer_flush_start(VekPacer* self) {
  g_mutex_lock(&self->lock);
  GST_DEBUG_OBJECT(self, "Flush start");
  self->unique_timestamps = 0;
  while (GstBuffer* b = GST_BUFFER(g_queue_pop_head(&self->queue))) gst_buffer_unref(b);
  self->srcresult = GST_FLOW_FLUSHING;
  if (self->clock_id) gst_clock_id_unschedule(self->clock_id);  // deactivation need not wait it out
  g_cond_signal(&self->cond);
  g_mutex_unlock(&self->lock);
}

static gboolean vek_pacer_src_activate_push(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active) {
  VekPacer* self = VEK_PACER(parent);
  if (mode != GST_PAD_MODE_PUSH) return FALSE;
  if (active) {
    g_mutex_lock(&self->lock);
    self->srcresult = GST_FLOW_OK;
    self->eos = FALSE;
    g_mutex_unlock(&self->lock);
    GST_DEBUG_OBJECT(self, "Start srcpad task");
    return gst_pad_start_task(pad, vek_pacer_loop, self, nullptr);
  }
  vek_pacer_flush_start(self);
  GST_DEBUG_OBJECT(self, "Stop srcpad task");
  return gst_pad_stop_task(pad);
}

static gboolean vek_pacer_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  VekPacer* self = VEK_PACER(parent);
  GST_INFO_OBJECT(self, "received %s", GST_EVENT_TYPE_NAME(event));
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_EOS: {
      g_mutex_lock(&self->lock);
      gboolean ok = self->srcresult == GST_FLOW_OK;
      if (ok && !self->eos) {
        GST_DEBUG_OBJECT(self, "EOS received on pad %s", GST_PAD_NAME(pad));
        self->eos = TRUE;
        g_cond_signal(&self->cond);
      } else if (self->eos) {
        GST_DEBUG_OBJECT(self, "EOS received on pad %s, (already received)", GST_PAD_NAME(pad));
      } else {
        GST_DEBUG_OBJECT(self, "dropping EOS on pad %s, reason %s", GST_PAD_NAME(pad),
                         gst_flow_get_name(self->srcresult));
      }
      g_mutex_unlock(&self->lock);
      gst_event_unref(event);
      return ok;
    }
    case GST_EVENT_FLUSH_START:
      vek_pacer_flush_start(self);
      return gst_pad_push_event(self->srcpad, event);
    case GST_EVENT_FLUSH_STOP:
      gst_pad_push_event(self->srcpad, event);
      vek_pacer_src_activate_push(self->srcpad, parent, GST_PAD_MODE_PUSH, TRUE);
      return TRUE;
    default: return gst_pad_push_event(self->srcpad, event);
  }
}

static void vek_pacer_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekPacer* self = VEK_PACER(object);
  g_mutex_lock(&self->lock);
  switch (id) {
    case PROP_BITRATE:
      self->settings.bitrate = g_value_get_uint(value);
      GST_DEBUG_OBJECT(self, "setting bitrate %u", self->settings.bitrate);
      break;
    case PROP_STRICTNESS: self->settings.strictness = g_value_get_float(value); break;
    case PROP_QUEUE_LIMIT: self->queue_limit = g_value_get_uint(value); break;
    case PROP_USE_RTP_PAYLOAD: self->settings.use_rtp_payload = g_value_get_boolean(value); break;
    case PROP_USE_CLOCK_ID:
      self->settings.wait_func = g_value_get_boolean(value) ? vek_pacer_wait_clock : vek_pacer_wait_poll;
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
  g_mutex_unlock(&self->lock);
}

static void vek_pacer_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekPacer* self = VEK_PACER(object);
  g_mutex_lock(&self->lock);
  switch (id) {
    case PROP_BITRATE: g_value_set_uint(value, self->settings.bitrate); break;
    case PROP_STRICTNESS: g_value_set_float(value, self->settings.strictness); break;
    case PROP_QUEUE_LIMIT: g_value_set_uint(value, self->queue_limit); break;
    case PROP_USE_RTP_PAYLOAD: g_value_set_boolean(value, self->settings.use_rtp_payload); break;
    case PROP_USE_CLOCK_ID: g_value_set_boolean(value, self->settings.wait_func == vek_pacer_wait_clock); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
  g_mutex_unlock(&self->lock);
}

static void vek_pacer_finalize(GObject* object) {
  VekPacer* self = VEK_PACER(object);
  while (GstBuffer* b = GST_BUFFER(g_queue_pop_head(&self->queue))) gst_buffer_unref(b);
  gst_poll_free(self->poll);
  g_mutex_clear(&self->lock);
  g_cond_clear(&self->cond);
  G_OBJECT_CLASS(vek_pacer_parent_class)->finalize(object);
}

static void vek_pacer_class_init(VekPacerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_pacer_set_property;
  gobject_class->get_property = vek_pacer_get_property;
  gobject_class->finalize = vek_pacer_finalize;
  const GParamFlags rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_BITRATE,
      g_param_spec_uint("bitrate", "Bitrate", "Target bitrate (in kbps)", 0, G_MAXUINT, 0, rw));
  g_object_class_install_property(gobject_class, PROP_STRICTNESS,
      g_param_spec_float("strictness", "Strictness", "A modifier on the strictness of pacing.", 0.01f, 1.0f, 1.0f, rw));
  g_object_class_install_property(gobject_class, PROP_QUEUE_LIMIT,
      g_param_spec_uint("queue-limit", "Queue limit",
                        "Max limit of unique timestamps in queue before it's considered too much", 0, G_MAXUINT, 2, rw));
  g_object_class_install_property(gobject_class, PROP_USE_RTP_PAYLOAD,
      g_param_spec_boolean("use-rtp-payload", "Use Rtp Payload",
                           "If TRUE then buffers are tread as RTP and only payload is used in calculation.", FALSE, rw));
  g_object_class_install_property(gobject_class, PROP_USE_CLOCK_ID,
      g_param_spec_boolean("use-clock-id", "Use ClockID",
                           "If TRUE then clock_id_wait is used to schedule playout of buffers", FALSE, rw));
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "Buffer Pacer", "Network", "Paces buffers at a given bitrate",
                                        "Morlund Telecom");
  GST_DEBUG_CATEGORY_INIT(vek_pacer_debug, "vekpacer", 0, "Morlund GStreamer Packet Pacer");
}

static void vek_pacer_init(VekPacer* self) {
  self->settings.strictness = 1.0f;
  self->settings.wait_func = vek_pacer_wait_poll;
  self->queue_limit = 2;
  self->last_time = GST_CLOCK_TIME_NONE;
  self->srcresult = GST_FLOW_OK;
  g_queue_init(&self->queue);
  g_mutex_init(&self->lock);
  g_cond_init(&self->cond);
  self->poll = gst_poll_new(FALSE);
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  gst_pad_set_activatemode_function(self->srcpad, vek_pacer_src_activate_push);
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, vek_pacer_chain);
  gst_pad_set_event_function(self->sinkpad, vek_pacer_sink_event);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
}

gboolean vek_pacer_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekpacer", GST_RANK_NONE, VEK_TYPE_PACER);
}
