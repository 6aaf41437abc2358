// vekenc_h264bs: one raw input, one H.264 encoder per request source pad.
#include "plugins/simulcast/src/simulcast/gstvekh264encbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugins/simulcast/src/simulcast/vekh264encbsprivate.h"
#include "plugins/simulcast/src/simulcast/vekh264encpad.h"

GST_DEBUG_CATEGORY(vek_h264encbs_debug);
#define GST_CAT_DEFAULT vek_h264encbs_debug

enum { PROP_0, PROP_FRAMERATE, PROP_TOTAL_BITRATE, PROP_MAX_BYTES_PER_PACKET };
enum { SIGNAL_ON_CAPS_CHANGING, SIGNAL_COUNT };
static guint signals[SIGNAL_COUNT];

// The ranges do not say that the width has to be a multiple of 16; sink_setcaps enforces that when
// the caps arrive.
static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw,format = (string) I420,width = (int) [ 16, MAX ],height = (int) [ 16, MAX ],"
                    "framerate = (fraction) [ 0, MAX ]"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src_%d", GST_PAD_SRC, GST_PAD_REQUEST,
    GST_STATIC_CAPS("video/x-h264,width = (int) [ 16, MAX ],height = (int) [ 16, MAX ],"
                    "framerate = (fraction) [ 0, MAX ],stream-format = (string) byte-stream,"
                    "alignment = (string) nal"));

// Declared ahead because the type definition below names it, while its body needs the child
// functions further down.
static void child_proxy_init(gpointer g_iface, gpointer);

G_DEFINE_TYPE_WITH_CODE(VekH264EncBS, vek_h264encbs, GST_TYPE_ELEMENT,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_CHILD_PROXY, child_proxy_init))

// ---- shared with the pads ----

VekEncInputFormat vek_h264encbs_input_format(VekH264EncBS* bin) {
  // All five values are copied under one lock, so a pad never sees the width of one format
  // together with the frame rate of another.
  std::lock_guard<std::mutex> lock(bin->stateLock);
  const VekEncBinState& s = bin->state;
  return VekEncInputFormat{s.width, s.height, s.fpsN, s.fpsD, s.framerate.rounded()};
}

// Takes over the caller's reference to the event, as gst_pad_push_event does, whether or not
// upstream handles it.
gboolean vek_h264encbs_push_upstream(VekH264EncBS* bin, GstEvent* event) {
  return gst_pad_push_event(bin->sinkpad, event);
}

// Returns a new event that the caller owns. The stream id is made from the upstream id and the
// pad's name, which keeps the pads' ids distinct, while the shared group id tells downstream that
// the streams belong together. The lock is taken only after the id has been created, so no pad
// call runs under it.
GstEvent* vek_h264encbs_new_stream_start(VekH264EncBS* bin, GstPad* pad) {
  gchar* id = gst_pad_create_stream_id(pad, GST_ELEMENT(bin), GST_PAD_NAME(pad));
  GstEvent* event = gst_event_new_stream_start(id);
  g_free(id);
  std::lock_guard<std::mutex> lock(bin->stateLock);
  if (bin->state.haveGroupId) gst_event_set_group_id(event, bin->state.groupId);
  return event;
}

// The event belongs to the caller. Until upstream has sent a segment, a default TIME segment
// stands in, so a pad has something valid to send before its first data. The upstream sequence
// number is carried over so that downstream can relate the segment to the seek it came from.
GstEvent* vek_h264encbs_new_segment(VekH264EncBS* bin) {
  std::lock_guard<std::mutex> lock(bin->stateLock);
  if (bin->state.haveSegment) {
    GstEvent* event = gst_event_new_segment(&bin->state.segment);
    if (bin->state.segmentSeqnum) gst_event_set_seqnum(event, bin->state.segmentSeqnum);
    return event;
  }
  GstSegment segment;
  gst_segment_init(&segment, GST_FORMAT_TIME);
  return gst_event_new_segment(&segment);
}

// ---- pads ----

// References to the current source pads, so that the picture loop runs without the lock.
static std::vector<GstPad*> snapshot_pads(VekH264EncBS* self) {
  // The references are taken while the lock is held: without them release_pad on another thread
  // could drop the last one while the caller still uses the pad. Each snapshot has to be given
  // back through unref_all.
  std::lock_guard<std::mutex> lock(self->padsLock);
  std::vector<GstPad*> pads = self->srcpads;
  for (GstPad* p : pads) gst_object_ref(p);
  return pads;
}

static void unref_all(std::vector<GstPad*>& pads) {
  for (GstPad* p : pads) gst_object_unref(p);
  pads.clear();
}

// Works in three steps: settle the index under padsLock, build and add the pad without the lock,
// then list it under the lock again. The lock is not held throughout because adding a pad emits
// signals, whose handlers may call back into functions that take the same non-recursive mutex.
static GstPad* request_new_pad(GstElement* element, GstPadTemplate* templ, const gchar* name, const GstCaps*) {
  g_return_val_if_fail(templ != nullptr, nullptr);
  g_return_val_if_fail(VEK_IS_H264ENCBS(element), nullptr);
  VekH264EncBS* self = VEK_H264ENCBS(element);
  GST_DEBUG_OBJECT(self, "Trying to request pad with name %s", name ? name : "(null)");
  if (GST_PAD_TEMPLATE_DIRECTION(templ) != GST_PAD_SRC) {
    GST_WARNING_OBJECT(self, "Requested pad is not a src pad");
    return nullptr;
  }
  if (templ != gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(element), "src_%d")) {
    GST_WARNING_OBJECT(self, "This is not our template");
    return nullptr;
  }
  int index = 0;
  {
    std::lock_guard<std::mutex> lock(self->padsLock);
    if (name) {
      char rest = 0;
      // The extra %c catches trailing characters: "src_3" converts one item and passes, "src_3x"
      // converts two and "src_" none, so both are refused. "src_-1" does parse, which is why the
      // sign is tested as well.
      if (std::sscanf(name, "src_%d%c", &index, &rest) != 1 || index < 0) {
        GST_WARNING_OBJECT(self, "Pad name %s is not src_ followed by a number", name);
        return nullptr;
      }
      for (GstPad* p : self->srcpads)
        if (!std::strcmp(GST_PAD_NAME(p), name)) {
          GST_WARNING_OBJECT(self, "Pad %s already exists", name);
          return nullptr;
        }
      // Keeps automatic numbers clear of requested ones: after a request for src_5 the counter
      // stands at 6, and the next unnamed request gets src_6. Numbers of released pads are not
      // handed out again by the counter.
      if (self->nextPadIndex <= index) self->nextPadIndex = index + 1;
    } else {
      index = self->nextPadIndex++;
    }
  }
  gchar* padName = g_strdup_printf("src_%d", index);
  GstPad* pad = GST_PAD(g_object_new(VEK_TYPE_H264ENC_PAD, "name", padName, "direction", GST_PAD_SRC, "template",
                                     templ, nullptr));
  g_free(padName);
  GST_INFO_OBJECT(self, "Created pad with name %s", GST_PAD_NAME(pad));
  // Activated before it is added, because the element may already be running and a pad added then
  // is expected to be active.
  gst_pad_set_active(pad, TRUE);
  if (!gst_element_add_pad(element, pad)) {
    // Another thread took the name between the check and here.
    GST_WARNING_OBJECT(self, "Pad %s already exists", GST_PAD_NAME(pad));
    gst_object_unref(pad);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(self->padsLock);
    // The list holds a reference of its own beside the element's. Only from here on does the pad
    // appear in snapshots, so a picture already in progress does not reach it.
    self->srcpads.push_back(GST_PAD(gst_object_ref(pad)));
  }
  // Emitted after padsLock is released: a handler that asks for the children would otherwise block
  // on it.
  gst_child_proxy_child_added(GST_CHILD_PROXY(element), G_OBJECT(pad), GST_OBJECT_NAME(pad));
  return pad;
}

static void release_pad(GstElement* element, GstPad* pad) {
  VekH264EncBS* self = VEK_H264ENCBS(element);
  GST_DEBUG_OBJECT(self, "Trying to release pad %s:%s", GST_DEBUG_PAD_NAME(pad));
  bool found = false;
  {
    // Taken off the list first, so that no new snapshot contains the pad. A picture loop that is
    // already running may still hold it through its own reference.
    std::lock_guard<std::mutex> lock(self->padsLock);
    for (auto it = self->srcpads.begin(); it != self->srcpads.end(); ++it)
      if (*it == pad) {
        self->srcpads.erase(it);
        found = true;
        break;
      }
  }
  // A pad that is not listed, for instance one released a second time, stops here, which keeps the
  // list's reference from being dropped twice.
  if (!found) {
    GST_WARNING_OBJECT(self, "Unknow pad %s:%s", GST_DEBUG_PAD_NAME(pad));
    return;
  }
  gst_child_proxy_child_removed(GST_CHILD_PROXY(element), G_OBJECT(pad), GST_OBJECT_NAME(pad));
  GST_INFO_OBJECT(self, "Released pad %s:%s", GST_DEBUG_PAD_NAME(pad));
  gst_pad_set_active(pad, FALSE);
  gst_element_remove_pad(element, pad);
  gst_object_unref(pad);  // the list's reference
}

// ---- sink pad ----

static gboolean sink_setcaps(VekH264EncBS* self, GstCaps* caps) {
  // Every refusal returns before the stored format is touched, so refused caps leave the previous
  // format in force.
  g_return_val_if_fail(caps != nullptr, FALSE);
  g_return_val_if_fail(gst_caps_is_fixed(caps), FALSE);
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  int width = 0, height = 0, fpsN = 0, fpsD = 0;
  if (!gst_structure_has_name(s, "video/x-raw") || g_strcmp0(gst_structure_get_string(s, "format"), "I420") ||
      !gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height) ||
      !gst_structure_get_fraction(s, "framerate", &fpsN, &fpsD))
    return FALSE;
  if (width % 16) {
    // Said on the bus, not only as a refused caps event: upstream would report nothing but a
    // bare "not-negotiated", which does not tell the user what to change. The refused sticky
    // event is offered again with every later event: one message per width.
    GST_WARNING_OBJECT(self, "Input width %d is not modulo 16", width);
    // Already reported for this width: refuse again, but without another bus message.
    if (width == self->refusedWidth) return FALSE;
    self->refusedWidth = width;
    // The two suggestions are the neighbouring multiples of 16: for 1000 the message offers 1000 /
    // 16 * 16 = 992 and (62 + 1) * 16 = 1008.
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                      ("The encoder needs a picture width that is a multiple of 16, and %d is not: scale or crop "
                       "the picture to a width of %d or %d",
                       width, width / 16 * 16, (width / 16 + 1) * 16),
                      ("Input width %d is not modulo 16", width));
    return FALSE;
  }
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, caps)) return FALSE;
  {
    std::lock_guard<std::mutex> lock(self->stateLock);
    self->state.width = width;
    self->state.height = height;
    self->state.fpsN = fpsN;
    self->state.fpsD = fpsD;
    // 30000/1001 starts the estimate at about 29.97. A nominal rate of 0 or -1 is replaced by the
    // first rate measured, since any positive rate lies above 1.1 times either. The previous
    // timestamp survives the reset, so the first picture of the new format is measured against the
    // last one of the old.
    self->state.framerate.reset(fpsD ? float(fpsN) / float(fpsD) : -1.0f);
  }
  // Kept outside stateLock because only the sink pad's streaming thread uses these fields: caps
  // events and buffers are serialised on that pad.
  self->info = info;
  self->haveInfo = TRUE;
  self->refusedWidth = 0;
  self->input.reset();
  // By now the new format is stored and the lock is free, so a handler can read "framerate", whose
  // getter takes stateLock.
  g_signal_emit(self, signals[SIGNAL_ON_CAPS_CHANGING], 0, caps);
  return TRUE;
}

// Caps and stream-start end here, because each source pad announces its own. Other events,
// segments included, go to every pad in the snapshot, and the result is TRUE whatever the pads do
// with them.
static gboolean sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  VekH264EncBS* self = VEK_H264ENCBS(parent);
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
      GstCaps* caps = nullptr;
      gst_event_parse_caps(event, &caps);
      const gboolean ok = sink_setcaps(self, caps);
      gst_event_unref(event);
      return ok;
    }
    case GST_EVENT_STREAM_START: {
      // Each source pad starts a stream of its own, derived from this one.
      const gchar* id = nullptr;
      // The id still belongs to the event, so it is duplicated below before the event is released.
      gst_event_parse_stream_start(event, &id);
      guint group = 0;
      const gboolean haveGroup = gst_event_parse_group_id(event, &group);
      {
        std::lock_guard<std::mutex> lock(self->stateLock);
        g_free(self->state.upstreamStreamId);
        self->state.upstreamStreamId = g_strdup(id);
        self->state.groupId = group;
        self->state.haveGroupId = haveGroup;
      }
      self->refusedWidth = 0;  // a new stream hears about its own refused size
      gst_event_unref(event);
      return TRUE;
    }
    case GST_EVENT_SEGMENT: {
      const GstSegment* segment = nullptr;
      gst_event_parse_segment(event, &segment);
      // The guard lives until the break leaves this block. The pads are called only after that,
      // and they can take stateLock themselves through vek_h264encbs_new_segment.
      std::lock_guard<std::mutex> lock(self->stateLock);
      gst_segment_copy_into(segment, &self->state.segment);
      self->state.segmentSeqnum = gst_event_get_seqnum(event);
      self->state.haveSegment = TRUE;
      break;  // handed to the pads, which send it before their next data
    }
    default:
      break;
  }
  std::vector<GstPad*> pads = snapshot_pads(self);
  // Each pad is handed a reference of its own; the one this function received is dropped after the
  // loop.
  for (GstPad* p : pads) vek_h264enc_pad_forward_event(VEK_H264ENC_PAD(p), gst_event_ref(event));
  unref_all(pads);
  gst_event_unref(event);
  return TRUE;
}

static GstFlowReturn sink_chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
  VekH264EncBS* self = VEK_H264ENCBS(parent);
  const gsize size = gst_buffer_get_size(buffer);
  // An empty buffer holds no picture. It is skipped with an OK result, so the stream goes on.
  if (size == 0) {
    GST_WARNING_OBJECT(self, "GST_BUFFER_SIZE(buf) = %u", guint(size));
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  }
  if (!self->haveInfo) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (nullptr), ("picture before caps"));
    gst_buffer_unref(buffer);
    return GST_FLOW_NOT_NEGOTIATED;
  }
  GstVideoFrame frame;
  // Maps by the negotiated format, so the plane layout comes from the caps event and not from the
  // buffer's size alone.
  if (!gst_video_frame_map(&frame, &self->info, buffer, GST_MAP_READ)) {
    // Shorter than the caps' picture: reading it whole would run past its end.
    GST_ELEMENT_WARNING(self, STREAM, FORMAT, ("Dropped a picture buffer smaller than its format"),
                        ("%" G_GSIZE_FORMAT " bytes, %" G_GSIZE_FORMAT " needed", size, GST_VIDEO_INFO_SIZE(&self->info)));
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  }
  {
    // Updated before the pads run, so that they encode this picture with the current rate. With an
    // estimate of 30 the band is 21 to 33: a 40 ms interval (25) changes nothing, a 50 ms one (20)
    // replaces the estimate. A picture without a timestamp is not measured, and neither is the one
    // after it.
    std::lock_guard<std::mutex> lock(self->stateLock);
    float instantaneous = 0.0f;
    const float before = self->state.framerate.estimate();
    if (self->state.framerate.update(GST_BUFFER_PTS(buffer), &instantaneous))
      GST_DEBUG_OBJECT(self, "updating encoder with re-estimate framerate: %f (was: %lf)",
                       double(self->state.framerate.estimate()), double(before));
    else if (GST_BUFFER_PTS_IS_VALID(buffer))
      GST_LOG_OBJECT(self, "current instantaneous framerate into encoder: %f", double(instantaneous));
  }
  const guint8* picture = self->input.prepare(frame);
  gboolean ok = picture != nullptr;
  if (!picture) {
    GST_ELEMENT_ERROR(self, RESOURCE, NO_SPACE_LEFT, (nullptr), ("no memory for an aligned picture copy"));
    // No pad runs on this path, so the result returned at the end has to be set here.
    self->lastFlow = GST_FLOW_ERROR;
  } else {
    // Borrowed, without a reference of its own: it is valid only during the pad loop and is
    // cleared before the buffer is released. Both fields have to be set before the first pad is
    // processed.
    self->currentBuffer = buffer;
    self->pushedThisPicture = FALSE;
    // The pad set is fixed for the whole picture; a pad requested meanwhile starts with the next
    // one.
    std::vector<GstPad*> pads = snapshot_pads(self);
    for (GstPad* p : pads)
      if (!vek_h264enc_pad_process(VEK_H264ENC_PAD(p), picture)) {
        ok = FALSE;
        break;  // the remaining pads do not see this picture
      }
    unref_all(pads);
    self->currentBuffer = nullptr;
  }
  // Kept mapped until the last pad has finished with the picture.
  gst_video_frame_unmap(&frame);
  GST_DEBUG_OBJECT(self, "Processing frame %s", ok ? "succeeded" : "failed");
  gst_buffer_unref(buffer);
  return ok ? GST_FLOW_OK : self->lastFlow;
}

// ---- child proxy ----

static GObject* child_by_index(GstChildProxy* proxy, guint index) {
  VekH264EncBS* self = VEK_H264ENCBS(proxy);
  std::lock_guard<std::mutex> lock(self->padsLock);
  // The caller gets a new reference, taken under the lock so that the pad cannot vanish in
  // between. An index past the end gives null. Indices follow the order of the list and move down
  // when an earlier pad is released, so they do not match the numbers in the pad names.
  return index < self->srcpads.size() ? G_OBJECT(gst_object_ref(self->srcpads[index])) : nullptr;
}

static guint children_count(GstChildProxy* proxy) {
  VekH264EncBS* self = VEK_H264ENCBS(proxy);
  std::lock_guard<std::mutex> lock(self->padsLock);
  GST_DEBUG_OBJECT(self, "children count: %d", int(self->srcpads.size()));
  return guint(self->srcpads.size());
}

static void child_proxy_init(gpointer g_iface, gpointer) {
  auto* iface = static_cast<GstChildProxyInterface*>(g_iface);
  // Lookup by name is left to the interface's default, which walks the children through these two
  // functions and compares names.
  iface->get_child_by_index = child_by_index;
  iface->get_children_count = children_count;
}

// ---- properties ----

static guint total_configured_bitrate(VekH264EncBS* self) {
  // Runs on a snapshot because g_object_get enters the pad's own code, which should not happen
  // under padsLock. Pads configured for 500 and 1500 give 2000.
  std::vector<GstPad*> pads = snapshot_pads(self);
  guint sum = 0;
  for (GstPad* p : pads) {
    guint bitrate = 0;
    g_object_get(p, "bitrate", &bitrate, nullptr);
    sum += bitrate;
  }
  unref_all(pads);
  return sum;
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekH264EncBS* self = VEK_H264ENCBS(object);
  switch (id) {
    // Atomic, so the application may change it while the streaming thread is encoding.
    case PROP_MAX_BYTES_PER_PACKET: self->maxBytesPerPacket.store(g_value_get_uint(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekH264EncBS* self = VEK_H264ENCBS(object);
  switch (id) {
    case PROP_FRAMERATE: {
      // The braces of this case limit the lock to the read.
      std::lock_guard<std::mutex> lock(self->stateLock);
      g_value_set_uint(value, self->state.framerate.rounded());
      break;
    }
    case PROP_TOTAL_BITRATE: g_value_set_uint(value, total_configured_bitrate(self)); break;
    case PROP_MAX_BYTES_PER_PACKET: g_value_set_uint(value, self->maxBytesPerPacket.load()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// ---- life cycle ----

static void vek_h264encbs_dispose(GObject* object) {
  // GObject may run dispose more than once. A second run finds no pads and a null buffer pointer,
  // and does nothing harmful.
  VekH264EncBS* self = VEK_H264ENCBS(object);
  // Released here rather than by the parent's dispose, encoders first.
  std::vector<GstPad*> pads = snapshot_pads(self);
  for (GstPad* p : pads) {
    // The encoder goes while the pad is still listed and parented. The snapshot's reference keeps
    // the pad itself alive through release_pad until unref_all.
    vek_h264enc_pad_free_encoder(VEK_H264ENC_PAD(p));
    release_pad(GST_ELEMENT(self), p);
  }
  unref_all(pads);
  // Freed only after every listed pad has given up its encoder.
  std::free(self->nalBuffer);
  self->nalBuffer = nullptr;
  self->input.reset();
  G_OBJECT_CLASS(vek_h264encbs_parent_class)->dispose(object);
}

static void vek_h264encbs_finalize(GObject* object) {
  VekH264EncBS* self = VEK_H264ENCBS(object);
  // A plain C string that the state's destructor does not know to free, so it has to go before the
  // state is destroyed.
  g_free(self->state.upstreamStreamId);
  // GObject releases the instance memory without running C++ destructors, so each member built
  // with placement new in vek_h264encbs_init is destroyed by hand. A new C++ member needs a line
  // in both places.
  self->padsLock.~mutex();
  self->srcpads.~vector();
  self->stateLock.~mutex();
  self->state.~VekEncBinState();
  self->maxBytesPerPacket.~atomic();
  self->input.~PictureInput();
  G_OBJECT_CLASS(vek_h264encbs_parent_class)->finalize(object);
}

static void vek_h264encbs_class_init(VekH264EncBSClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = set_property;
  gobject_class->get_property = get_property;
  gobject_class->dispose = vek_h264encbs_dispose;
  gobject_class->finalize = vek_h264encbs_finalize;

  g_object_class_install_property(gobject_class, PROP_FRAMERATE,
      g_param_spec_uint("framerate", "Framerate", "Current video framerate", 0, G_MAXUINT, 0,
                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_TOTAL_BITRATE,
      g_param_spec_uint("total-bitrate", "Total bitrate", "Total configured bitrate on streams (in kbps)", 0,
                        G_MAXUINT, 0, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  // The upper limit is also the default, so the property can only lower the packet size. GObject
  // clamps values outside the range before set_property sees them.
  g_object_class_install_property(gobject_class, PROP_MAX_BYTES_PER_PACKET,
      g_param_spec_uint("max-bytes-per-packet", "MaxBytesPerPacket", "Max number of bytes per packet generated", 1,
                        kVekEncMaxBytesPerPacket, kVekEncMaxBytesPerPacket,
                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  signals[SIGNAL_ON_CAPS_CHANGING] = g_signal_new("on-caps-changing", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                                  nullptr, nullptr, g_cclosure_marshal_generic, G_TYPE_NONE, 1,
                                                  GST_TYPE_CAPS);

  // Registered with the pad's own type, so that introspection of the element shows the pad class
  // and its properties.
  gst_element_class_add_static_pad_template_with_gtype(element_class, &src_template, VEK_TYPE_H264ENC_PAD);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM H.264 Encoder, Baseline Simulcast",
                                        "Encoder/Video",
                                        "H.264 Encoder Baseline Simulcast, optimized for x86 architectures",
                                        "Morlund Telecom");
  element_class->request_new_pad = request_new_pad;
  element_class->release_pad = release_pad;
  GST_DEBUG_CATEGORY_INIT(vek_h264encbs_debug, "vekenc_h264bs", 0, "MORLUND TELECOM H.264 Encoder, Baseline Simulcast");
  g_type_ensure(VEK_TYPE_H264ENC_PAD);
}

static void vek_h264encbs_init(VekH264EncBS* self) {
  // GObject supplies zeroed memory and runs no constructors. These members have to be constructed
  // before anything else touches them, including the segment initialisation below, which writes
  // into the state.
  new (&self->padsLock) std::mutex();
  new (&self->srcpads) std::vector<GstPad*>();
  new (&self->stateLock) std::mutex();
  new (&self->state) VekEncBinState();
  new (&self->maxBytesPerPacket) std::atomic<guint>(kVekEncMaxBytesPerPacket);
  new (&self->input) vek_simulcast::PictureInput();
  gst_segment_init(&self->state.segment, GST_FORMAT_TIME);
  self->nextPadIndex = 0;
  self->haveInfo = FALSE;
  self->refusedWidth = 0;
  self->nalBuffer = static_cast<guint8*>(std::malloc(kVekEncNalBufferSize));
  self->currentBuffer = nullptr;
  self->pushedThisPicture = FALSE;
  self->lastFlow = GST_FLOW_OK;
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  // Both handlers are installed before the pad is added, so no data or event can meet the default
  // ones. Source pads are not created here; they come only through request_new_pad.
  gst_pad_set_chain_function(self->sinkpad, sink_chain);
  gst_pad_set_event_function(self->sinkpad, sink_event);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
}
