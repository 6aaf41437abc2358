// vek_h264temporalsplitter: one H.264 stream to one pad per temporal layer.
#include "plugins/simulcast/src/simulcast/vekh264temporalsplitter.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "plugins/simulcast/src/simulcast/h264nal.h"

GST_DEBUG_CATEGORY_STATIC(vek_h264_temporal_splitter_debug);
#define GST_CAT_DEFAULT vek_h264_temporal_splitter_debug

namespace {

// A source pad with its temporal id and what it has sent of the sticky stream state.
struct OutPad {
  GstPad* pad;        // one reference
  int temporalId;
  bool started;       // its own stream-start went out
  guint capsSent;     // generation of the caps last sent
  guint segmentSent;  // generation of the segment last sent
};

}  // namespace

struct _VekH264TemporalSplitter {
  GstElement parent;
  GstPad* sinkpad;

  std::mutex lock;              // guards srcpads, nextTemporalId and the sticky state below
  std::vector<OutPad> srcpads;  // highest temporal id first
  int nextTemporalId;
  GstCaps* caps;                // the sink's current caps
  guint capsGeneration;
  GstSegment segment;
  guint segmentGeneration;
  guint groupId;
  gboolean haveGroupId;

  std::atomic<guint64> droppedInvalid;  // units refused for a missing or corrupt header
};

G_DEFINE_TYPE(VekH264TemporalSplitter, vek_h264_temporal_splitter, GST_TYPE_ELEMENT)

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-h264"));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src_%d", GST_PAD_SRC, GST_PAD_REQUEST, GST_STATIC_CAPS("video/x-h264"));

// A pad as the streaming thread sees it, with the sticky events it still has to send.
struct PadWork {
  GstPad* pad;  // one reference
  int temporalId;
  GstEvent* pending[3];  // stream-start, caps, segment (null when sent already)
};

// Takes a consistent copy of the pad list and, when `sticky` is set, for each pad the
// sticky events it lacks (marking them sent), so that the chain pushes without the lock.
static std::vector<PadWork> take_pads(VekH264TemporalSplitter* self, bool sticky = true) {
  std::lock_guard<std::mutex> lock(self->lock);
  std::vector<PadWork> out;
  for (OutPad& p : self->srcpads) {
    PadWork w{GST_PAD(gst_object_ref(p.pad)), p.temporalId, {nullptr, nullptr, nullptr}};
    if (!sticky) {
      out.push_back(w);
      continue;
    }
    if (!p.started) {
      gchar* id = gst_pad_create_stream_id(p.pad, GST_ELEMENT(self), GST_PAD_NAME(p.pad));
      w.pending[0] = gst_event_new_stream_start(id);
      if (self->haveGroupId) gst_event_set_group_id(w.pending[0], self->groupId);
      g_free(id);
      p.started = true;
    }
    if (self->caps && p.capsSent != self->capsGeneration) {
      w.pending[1] = gst_event_new_caps(self->caps);
      p.capsSent = self->capsGeneration;
    }
    if (p.segmentSent != self->segmentGeneration) {
      w.pending[2] = gst_event_new_segment(&self->segment);
      p.segmentSent = self->segmentGeneration;
    }
    out.push_back(w);
  }
  return out;
}

static void send_pending(PadWork& w) {
  for (GstEvent*& e : w.pending)
    if (e) {
      gst_pad_push_event(w.pad, e);
      e = nullptr;
    }
}

static void release_work(std::vector<PadWork>& pads) {
  for (PadWork& w : pads) {
    for (GstEvent* e : w.pending)
      if (e) gst_event_unref(e);
    gst_object_unref(w.pad);
  }
  pads.clear();
}

static GstFlowReturn sink_chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(parent);
  GstMapInfo map;
  vek_simulcast::NalHeader nal;
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    nal = vek_simulcast::readNalHeader(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
  }
  if (nal.result != vek_simulcast::NalHeaderResult::kOk) {
    const guint64 n = ++self->droppedInvalid;
    GST_WARNING_OBJECT(self, "Dropping a unit %s (%" G_GUINT64_FORMAT " so far)",
                       nal.result == vek_simulcast::NalHeaderResult::kForbiddenBit ? "with the forbidden bit set"
                                                                                    : "without a NAL header",
                       n);
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  }
  const int tid = nal.temporalId();
  GST_DEBUG_OBJECT(self, "Received buffer with temporal id %d, size %d", tid, int(gst_buffer_get_size(buffer)));

  std::vector<PadWork> pads = take_pads(self);
  for (PadWork& w : pads) send_pending(w);  // every layer's stream starts with the first unit
  PadWork* target = nullptr;
  for (PadWork& w : pads)
    if (w.temporalId <= tid) {
      target = &w;
      break;
    }
  if (!target) {
    GST_ELEMENT_ERROR(self, STREAM, DEMUX, (nullptr), ("There was no pad for temporal id %d", tid));
    release_work(pads);
    gst_buffer_unref(buffer);
    return GST_FLOW_ERROR;
  }
  if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_MARKER)) {
    for (PadWork& w : pads) {
      if (&w == target) continue;
      GstBuffer* filler = gst_buffer_new_memdup(vek_simulcast::kFillerUnit, sizeof vek_simulcast::kFillerUnit);
      gst_buffer_copy_into(filler, buffer, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS |
                                                              GST_BUFFER_COPY_META),
                           0, -1);
      GST_DEBUG_OBJECT(self, "Pushing empty buffer on pad %s:%s", GST_DEBUG_PAD_NAME(w.pad));
      if (gst_pad_push(w.pad, filler) != GST_FLOW_OK) break;  // a filler failure does not fail the unit
    }
  }
  GST_DEBUG_OBJECT(self, "Pushing on pad %s:%s", GST_DEBUG_PAD_NAME(target->pad));
  const GstFlowReturn ret = gst_pad_push(target->pad, buffer);
  release_work(pads);
  return ret;
}

static gboolean sink_event(GstPad*, GstObject* parent, GstEvent* event) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(parent);
  GST_INFO_OBJECT(self, "Sink received event %s", GST_EVENT_TYPE_NAME(event));
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START: {
      // Every layer is a stream of its own; only the group is shared.
      std::lock_guard<std::mutex> lock(self->lock);
      self->haveGroupId = gst_event_parse_group_id(event, &self->groupId);
      gst_event_unref(event);
      return TRUE;
    }
    case GST_EVENT_CAPS: {
      GstCaps* caps = nullptr;
      gst_event_parse_caps(event, &caps);
      std::lock_guard<std::mutex> lock(self->lock);
      gst_caps_replace(&self->caps, caps);
      ++self->capsGeneration;
      gst_event_unref(event);
      return TRUE;  // the pads send it before their next data
    }
    case GST_EVENT_SEGMENT: {
      const GstSegment* segment = nullptr;
      gst_event_parse_segment(event, &segment);
      std::lock_guard<std::mutex> lock(self->lock);
      gst_segment_copy_into(segment, &self->segment);
      ++self->segmentGeneration;
      gst_event_unref(event);
      return TRUE;
    }
    default:
      break;
  }
  // Serialized events follow the pad's own stream start, caps and segment; flushes do not
  // wait for them.
  const GstEventType type = GST_EVENT_TYPE(event);
  const bool flush = type == GST_EVENT_FLUSH_START || type == GST_EVENT_FLUSH_STOP;
  gboolean result = TRUE;
  std::vector<PadWork> pads = take_pads(self, !flush && GST_EVENT_IS_SERIALIZED(event));
  for (PadWork& w : pads) {
    send_pending(w);
    result &= gst_pad_push_event(w.pad, gst_event_ref(event));
  }
  release_work(pads);
  gst_event_unref(event);
  if (type == GST_EVENT_FLUSH_STOP) {
    // A flush drops the pads' segments: they send the current one again with their next data.
    std::lock_guard<std::mutex> lock(self->lock);
    for (OutPad& p : self->srcpads) p.segmentSent = self->segmentGeneration - 1;
  }
  return result;
}

static gboolean src_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(parent);
  GST_DEBUG_OBJECT(self, "Src %s:%s received event %s", GST_DEBUG_PAD_NAME(pad), GST_EVENT_TYPE_NAME(event));
  if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_UPSTREAM &&
      gst_structure_has_name(gst_event_get_structure(event), "GstForceKeyUnit")) {
    int tid = -1;
    {
      std::lock_guard<std::mutex> lock(self->lock);
      for (const OutPad& p : self->srcpads)
        if (p.pad == pad) tid = p.temporalId;
    }
    if (tid != 0) {
      GST_WARNING_OBJECT(self, "Supress PLI for temporal id: %d", tid);
      gst_event_unref(event);
      return TRUE;
    }
    GST_WARNING_OBJECT(self, "Forward PLI for temporal id: %d", tid);
  }
  return gst_pad_push_event(self->sinkpad, event);
}

static GstPad* request_new_pad(GstElement* element, GstPadTemplate* templ, const gchar* name, const GstCaps*) {
  g_return_val_if_fail(templ != nullptr, nullptr);
  g_return_val_if_fail(VEK_IS_H264_TEMPORAL_SPLITTER(element), nullptr);
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(element);
  if (GST_PAD_TEMPLATE_DIRECTION(templ) != GST_PAD_SRC) {
    GST_WARNING_OBJECT(self, "Requested pad is not a src pad");
    return nullptr;
  }
  GstPadTemplate* ours = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(element), "src_%d");
  if (!ours) {
    GST_WARNING_OBJECT(self, "This is not our template");
    return nullptr;
  }
  GstPad* pad = nullptr;
  {
    std::lock_guard<std::mutex> lock(self->lock);
    int id = -1;
    char rest = 0;
    if (name && std::sscanf(name, "src_%d%c", &id, &rest) == 1 && id >= 0) {
      for (const OutPad& p : self->srcpads)
        if (p.temporalId == id) {
          GST_WARNING_OBJECT(self, "Pad %s already exists", name);
          return nullptr;
        }
      if (self->nextTemporalId <= id) self->nextTemporalId = id + 1;
    } else {
      id = self->nextTemporalId++;
    }
    GST_INFO_OBJECT(self, "Creating pad for temporal id %d", id);
    gchar* padName = g_strdup_printf("src_%d", id);
    pad = gst_pad_new_from_template(ours, padName);
    g_free(padName);
    if (!pad) {
      GST_WARNING_OBJECT(self, "Failed creating new pad for %s", name ? name : "(null)");
      return nullptr;
    }
    gst_pad_use_fixed_caps(pad);
    gst_pad_set_event_function(pad, src_event);
    // Fresh pads have sent nothing: the generations before the current ones.
    OutPad entry{GST_PAD(gst_object_ref(pad)), id, false, self->capsGeneration - 1, self->segmentGeneration - 1};
    auto it = self->srcpads.begin();
    while (it != self->srcpads.end() && it->temporalId > id) ++it;
    self->srcpads.insert(it, entry);
  }
  gst_pad_set_active(pad, TRUE);
  gst_element_add_pad(element, pad);
  GST_INFO_OBJECT(self, "Returning new request pad (%p) with name %s", static_cast<void*>(pad), GST_PAD_NAME(pad));
  return pad;
}

// Takes the pad out of the list; false when it is not one of ours.
static bool forget_pad(VekH264TemporalSplitter* self, GstPad* pad) {
  std::lock_guard<std::mutex> lock(self->lock);
  for (auto it = self->srcpads.begin(); it != self->srcpads.end(); ++it)
    if (it->pad == pad) {
      self->srcpads.erase(it);
      return true;
    }
  return false;
}

static void release_pad(GstElement* element, GstPad* pad) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(element);
  if (!forget_pad(self, pad)) {
    GST_WARNING_OBJECT(self, "Trying to release unknown pad %s:%s", GST_DEBUG_PAD_NAME(pad));
    return;
  }
  gst_pad_set_active(pad, FALSE);
  gst_element_remove_pad(element, pad);
  GST_INFO_OBJECT(self, "Released pad %s:%s", GST_DEBUG_PAD_NAME(pad));
  gst_object_unref(pad);
}

static void remove_all_pads(VekH264TemporalSplitter* self) {
  std::vector<OutPad> pads;
  {
    std::lock_guard<std::mutex> lock(self->lock);
    pads.swap(self->srcpads);
  }
  for (OutPad& p : pads) {
    gst_pad_set_active(p.pad, FALSE);
    gst_element_remove_pad(GST_ELEMENT(self), p.pad);
    gst_object_unref(p.pad);
  }
}

static GstStateChangeReturn change_state(GstElement* element, GstStateChange transition) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(element);
  const GstStateChangeReturn ret =
      GST_ELEMENT_CLASS(vek_h264_temporal_splitter_parent_class)->change_state(element, transition);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) remove_all_pads(self);
  return ret;
}

static void vek_h264_temporal_splitter_dispose(GObject* object) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(object);
  remove_all_pads(self);
  {
    std::lock_guard<std::mutex> lock(self->lock);
    gst_caps_replace(&self->caps, nullptr);
  }
  G_OBJECT_CLASS(vek_h264_temporal_splitter_parent_class)->dispose(object);
}

static void vek_h264_temporal_splitter_finalize(GObject* object) {
  VekH264TemporalSplitter* self = VEK_H264_TEMPORAL_SPLITTER(object);
  self->lock.~mutex();
  self->srcpads.~vector();
  self->droppedInvalid.~atomic();
  G_OBJECT_CLASS(vek_h264_temporal_splitter_parent_class)->finalize(object);
}

static void set_property(GObject* object, guint id, const GValue*, GParamSpec* pspec) {
  G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void get_property(GObject* object, guint id, GValue*, GParamSpec* pspec) {
  G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_h264_temporal_splitter_class_init(VekH264TemporalSplitterClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = set_property;
  gobject_class->get_property = get_property;
  gobject_class->dispose = vek_h264_temporal_splitter_dispose;
  gobject_class->finalize = vek_h264_temporal_splitter_finalize;
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM Temporal Demux", "Demux/Video",
                                        "Splits video stream based on the temporal id", "Morlund Telecom");
  element_class->request_new_pad = request_new_pad;
  element_class->release_pad = release_pad;
  element_class->change_state = change_state;
  GST_DEBUG_CATEGORY_INIT(vek_h264_temporal_splitter_debug, "vektemporaldemux", 0, "MORLUND TELECOM Temporal Demux");
}

static void vek_h264_temporal_splitter_init(VekH264TemporalSplitter* self) {
  new (&self->lock) std::mutex();
  new (&self->srcpads) std::vector<OutPad>();
  new (&self->droppedInvalid) std::atomic<guint64>(0);
  self->nextTemporalId = 0;
  self->caps = nullptr;
  self->capsGeneration = 1;
  gst_segment_init(&self->segment, GST_FORMAT_TIME);
  self->segmentGeneration = 1;
  self->groupId = 0;
  self->haveGroupId = FALSE;
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, sink_chain);
  gst_pad_set_event_function(self->sinkpad, sink_event);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
}
