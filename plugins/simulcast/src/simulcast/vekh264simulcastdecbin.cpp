// vekdec_h264simulcastbin: streams grouped by resolution, merged, decoded, one shown.
#include "plugins/simulcast/src/simulcast/vekh264simulcastdecbin.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "plugins/simulcast/src/simulcast/vektemporalcontainer.h"

// Requested sink pads each get a temporal container and group ids each get a spatial container,
// held in two maps guarded by one recursive lock. A new pad or a "set-sink-pad-group" call ends in
// link_to_group, which finds or creates the group's spatial container and attaches the stream to
// it. Spatial containers are set up with a shared input-selector, whose output is ghosted as the
// bin's "src". What has to be announced is collected in PendingSignals under the lock and emitted
// after its release. request_resolution changes the active container, and release_pad takes a
// group out of the map when its last stream leaves.
GST_DEBUG_CATEGORY(vek_h264_simulcast_dec_bin_debug);
#define GST_CAT_DEFAULT vek_h264_simulcast_dec_bin_debug

namespace {

constexpr const char* kFunnelFactory = "vek_h264temporalfunnel";
constexpr const char* kDecoderFactory = "vekdec_h264b";

// Lives in the instance's private memory, which GObject hands out as zeroed bytes: init runs the
// constructor in place and finalize runs the destructor, so the maps and the lock are usable only
// between the two.
struct Private {
  // Recursive: adding elements to the bin under it runs the application's element-added
  // callbacks, which may come back into the bin.
  std::recursive_mutex lock;
  // Filled by set_sink_pad_group, also for sink ids that have no pad yet, so a group can be
  // recorded before its stream is requested.
  std::map<guint, guint> sinkPadMap;                       // sink id -> group
  gboolean useSinkPadMap = FALSE;
  // Owned by the bin it was added to, not by this pointer; dispose clears it before removing the
  // element.
  GstElement* selector = nullptr;
  std::map<guint, VekSpatialContainer*> spatial;           // one reference each
  // Because no reference is held, this must be cleared before the entry in `spatial` gives up its
  // reference, as release_pad and dispose do.
  VekSpatialContainer* active = nullptr;                   // one of `spatial`, not referenced
  std::map<guint, VekTemporalContainer*> temporal;         // one reference each
};

// Signals to emit once the lock is released, in the order they were decided.
struct PendingSignals {
  // The two halves are independent: joining an existing group sets only `linked`, while creating a
  // group whose link then fails sets only `added`.
  gboolean added = FALSE;
  guint addedId = 0;
  VekSpatialContainer* addedContainer = nullptr;  // referenced
  gboolean linked = FALSE;
  guint linkSink = 0, linkSpatial = 0;
  VekSpatialContainer* linkContainer = nullptr;   // referenced
};

}  // namespace

using VekH264SimulcastDecBinPrivate = Private;
G_DEFINE_TYPE_WITH_PRIVATE(VekH264SimulcastDecBin, vek_h264_simulcast_dec_bin, GST_TYPE_BIN)

enum { PROP_0, PROP_USE_SINK_PAD_MAP };
enum {
  SIGNAL_REQUEST_DECODER,
  SIGNAL_SET_SINK_PAD_GROUP,
  SIGNAL_SPATIAL_ADDED,
  SIGNAL_TEMPORAL_TO_SPATIAL_LINK,
  SIGNAL_SPATIAL_REMOVED,
  SIGNAL_SPATIAL_STATE_CHANGED,
  SIGNAL_COUNT
};
// Indexed by the enum above and filled in class_init.
static guint signals[SIGNAL_COUNT];

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink_%d", GST_PAD_SINK, GST_PAD_REQUEST,
    GST_STATIC_CAPS("application/x-rtp, media = (string) \"video\", payload = (int) [ 96, 127 ], "
                    "clock-rate = (int) 90000, encoding-name = (string) \"H264\""));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw,format = (string) I420,width = (int) [ 16, MAX ],height = (int) [ 16, MAX ],"
                    "framerate = (fraction) [ 0, MAX ]"));

static Private* priv_of(VekH264SimulcastDecBin* self) {
  return static_cast<Private*>(vek_h264_simulcast_dec_bin_get_instance_private(self));
}

template <typename Map>
static guint smallest_free_id(const Map& map) {
  // Counting starts at 1, so id 0 is used only when a caller names it. With ids 1, 2 and 4 taken
  // the result is 3: gaps are filled before the range grows.
  guint id = 1;
  while (map.count(id)) ++id;
  return id;
}

static gint find_spatial_id_by_container(Private* p, VekSpatialContainer* container) {
  // The map is keyed by id, so the reverse lookup is a linear search. It returns -1 for a
  // container that is not in the table, for instance one already erased by release_pad.
  for (const auto& e : p->spatial)
    if (e.second == container) return gint(e.first);
  return -1;
}

static void emit_pending(VekH264SimulcastDecBin* self, PendingSignals& s) {
  // Must run without the bin's lock, since handlers are application code. "Added" goes out before
  // "linked", so a listener knows the container before it hears of a stream joining it.
  if (s.added) g_signal_emit(self, signals[SIGNAL_SPATIAL_ADDED], 0, s.addedId, s.addedContainer);
  if (s.linked)
    g_signal_emit(self, signals[SIGNAL_TEMPORAL_TO_SPATIAL_LINK], 0, s.linkSink, s.linkSpatial, s.linkContainer);
  // The references taken under the lock kept the containers alive during the handlers, even if
  // another thread removed them meanwhile. g_clear_object accepts the null pointers of signals
  // that were not recorded.
  g_clear_object(&s.addedContainer);
  g_clear_object(&s.linkContainer);
}

// Lock held.
static void activate_container(Private* p, VekSpatialContainer* container) {
  g_return_if_fail(container != nullptr);
  if (p->active == container) return;
  // The new container is activated before the old one is deactivated, so the switch never passes
  // through a moment with no active container. Asking for the container that is already active
  // returned above and has no effect.
  vek_spatial_container_activate(container);
  if (p->active) vek_spatial_container_deactivate(p->active);
  p->active = container;
}

static void decoder_state_changed(VekSpatialContainer* container, gboolean state, gpointer user_data) {
  auto* self = VEK_H264_SIMULCAST_DEC_BIN(user_data);
  Private* p = priv_of(self);
  gint id;
  {
    // The lock covers only the table lookup. The signal is emitted after the scope closes, so a
    // handler on the decoder's thread does not hold up the other users of the bin.
    std::lock_guard<std::recursive_mutex> lock(p->lock);
    id = find_spatial_id_by_container(p, container);
  }
  g_signal_emit(self, signals[SIGNAL_SPATIAL_STATE_CHANGED], 0, guint(id), container, state);
}

// The spatial container of `id`, created when there is none (lock held). Null when it
// could not be set up: the streams meant for it then stay in their fakesinks.
static VekSpatialContainer* get_or_create_spatial(VekH264SimulcastDecBin* self, guint id, gboolean* created) {
  Private* p = priv_of(self);
  *created = FALSE;
  auto it = p->spatial.find(id);
  if (it != p->spatial.end()) return it->second;
  // This starts with one reference, which moves into the table on success and is dropped here on
  // failure.
  VekSpatialContainer* container = vek_spatial_container_new(kFunnelFactory, kDecoderFactory);
  // Connected before the setup, so state changes during the setup already reach the bin. The
  // handler gets a bare `self`, which is why each path that drops a container first disconnects by
  // that pointer.
  g_signal_connect(container, "on-decoder-state-change", G_CALLBACK(decoder_state_changed), self);
  if (!vek_spatial_container_setup_elements(container, id, GST_BIN(self), p->selector)) {
    GST_WARNING_OBJECT(self, "No decoder for spatial id %u: its streams stay unlinked", id);
    g_signal_handlers_disconnect_by_data(container, self);
    g_object_unref(container);
    return nullptr;
  }
  // The container enters the table only after its setup succeeded, so an entry found by a later
  // lookup is one whose setup worked.
  p->spatial[id] = container;
  *created = TRUE;
  // The first container is shown without a request from the application. The same happens for the
  // next one created after release_pad has cleared `active`.
  if (!p->active) activate_container(p, container);
  return container;
}

// Links the stream of `sinkId` to the group's container, creating it when needed, and
// records what to signal (lock held).
static void link_to_group(VekH264SimulcastDecBin* self, guint sinkId, guint group, VekTemporalContainer* temporal,
                          PendingSignals& s) {
  gboolean created = FALSE;
  VekSpatialContainer* spatial = get_or_create_spatial(self, group, &created);
  // Nothing was recorded in `s` yet, so a failed setup emits no signal and the pad itself stays
  // valid.
  if (!spatial) return;
  if (created) {
    s.added = TRUE;
    s.addedId = group;
    // An extra reference for the signal, separate from the table's; emit_pending drops it.
    s.addedContainer = VEK_SPATIAL_CONTAINER(g_object_ref(spatial));
  }
  if (vek_temporal_container_link_spatial_container(temporal, spatial)) {
    // The getter returns a new reference. The container is read back after linking, and the link
    // is announced only if the stream really sits in the requested group.
    VekSpatialContainer* now = vek_temporal_container_get_spatial_container(temporal);
    if (now == spatial) {
      s.linked = TRUE;
      s.linkSink = sinkId;
      s.linkSpatial = group;
      // The reference from the getter passes to the pending signal, so this branch does not
      // release it; the other branch has to.
      s.linkContainer = now;
    } else if (now) {
      g_object_unref(now);
    }
  }
}

static GstPad* request_new_pad(GstElement* element, GstPadTemplate* templ, const gchar* name, const GstCaps*) {
  g_return_val_if_fail(templ != nullptr, nullptr);
  g_return_val_if_fail(VEK_IS_H264_SIMULCAST_DEC_BIN(element), nullptr);
  VekH264SimulcastDecBin* self = VEK_H264_SIMULCAST_DEC_BIN(element);
  Private* p = priv_of(self);
  PendingSignals s;
  GstPad* ghost = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(p->lock);
    // The lock is recursive because the setup below adds elements to the bin, and that may call
    // back into it on this thread.
    if (templ != gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(element), "sink_%d")) {
      g_warning("vekdec_h264simulcastdecbin: this is not our template");
      return nullptr;
    }
    int parsed = -1;
    char rest = 0;
    // The trailing %c detects leftover characters: "sink_7" converts one item and gives id 7,
    // while "sink_7a" converts two and is not accepted as a name. Such names, "sink_-1" and a null
    // name get the smallest free id instead.
    const gboolean named = name && std::sscanf(name, "sink_%d%c", &parsed, &rest) == 1 && parsed >= 0;
    const guint sinkId = named ? guint(parsed) : smallest_free_id(p->temporal);
    GST_DEBUG_OBJECT(self, "Trying to request a sink pad with id %u", sinkId);
    // Only an explicitly named id can collide, since smallest_free_id returns one that is not in
    // the map.
    if (p->temporal.count(sinkId)) {
      g_critical("vekdec_h264simulcastdecbin: sink id %u is taken (ret == NULL)", sinkId);
      return nullptr;
    }
    VekTemporalContainer* temporal = vek_temporal_container_new();
    gchar* ghostName = g_strdup_printf("sink_%u", sinkId);
    // The ghost pad is named after the resolved id, so a name that was not accepted above does not
    // reappear on the pad. A null result means the setup failed, and the container is dropped
    // before it enters the map.
    ghost = vek_temporal_container_setup_elements(temporal, GST_BIN(self), ghostName);
    g_free(ghostName);
    if (!ghost) {
      g_object_unref(temporal);
      return nullptr;
    }
    p->temporal[sinkId] = temporal;
    // -1 means "no group": the pad is still returned, but its stream is linked only once
    // set_sink_pad_group names a group for it.
    gint spatialId = -1;
    if (p->useSinkPadMap) {
      auto it = p->sinkPadMap.find(sinkId);
      if (it != p->sinkPadMap.end()) spatialId = gint(it->second);
    } else {
      // Without the map a new pad opens a group of its own. With groups 1 and 2 present it gets 3,
      // so streams share a group only through set_sink_pad_group.
      spatialId = gint(smallest_free_id(p->spatial));
    }
    if (spatialId >= 0) link_to_group(self, sinkId, guint(spatialId), temporal, s);
  }
  // The lock's scope has ended here, so handlers may call the bin's action signals, and the
  // containers they receive are still referenced.
  emit_pending(self, s);
  return ghost;
}

static void release_pad(GstElement* element, GstPad* pad) {
  g_return_if_fail(GST_IS_GHOST_PAD(pad));
  VekH264SimulcastDecBin* self = VEK_H264_SIMULCAST_DEC_BIN(element);
  Private* p = priv_of(self);
  std::unique_lock<std::recursive_mutex> lock(p->lock);
  GST_DEBUG_OBJECT(self, "Trying to release pad %s:%s", GST_DEBUG_PAD_NAME(pad));
  VekTemporalContainer* temporal = nullptr;
  // The pad is matched by asking the containers rather than by parsing its name.
  for (const auto& e : p->temporal)
    if (vek_temporal_container_is_sink_pad(e.second, pad)) temporal = e.second;
  if (!temporal) {
    lock.unlock();
    g_warning("vekdec_h264simulcastdecbin: %s:%s is not one of our request pads", GST_DEBUG_PAD_NAME(pad));
    return;
  }
  // Returns a reference of its own, dropped at the end; it keeps the container valid through the
  // unlink and the signal.
  VekSpatialContainer* spatial = vek_temporal_container_get_spatial_container(temporal);
  if (!spatial) return;
  vek_temporal_container_unlink_spatial_container(temporal);
  // Counted after the unlink, so zero means the released stream was the last one of its group.
  if (vek_spatial_container_get_sink_pad_count(spatial) == 0) {
    const gint id = find_spatial_id_by_container(p, spatial);
    if (id >= 0) {
      if (p->active == spatial) p->active = nullptr;
      // Erasing the map entry does not touch the reference count, so the table's reference is
      // carried over by hand and dropped after the teardown.
      VekSpatialContainer* held = p->spatial[guint(id)];  // the table's reference, now ours
      p->spatial.erase(guint(id));
      // The entry is already gone from the table, so other threads cannot find the container while
      // the lock is open. The signal comes before the teardown, so handlers still see the
      // container with its elements in place.
      lock.unlock();
      g_signal_emit(self, signals[SIGNAL_SPATIAL_REMOVED], 0, spatial);
      lock.lock();
      g_signal_handlers_disconnect_by_data(held, self);
      vek_spatial_container_teardown(held);
      g_object_unref(held);
    }
  }
  g_object_unref(spatial);
}

static void set_sink_pad_group(VekH264SimulcastDecBin* self, guint sinkId, guint group) {
  g_return_if_fail(VEK_IS_H264_SIMULCAST_DEC_BIN(self));
  Private* p = priv_of(self);
  PendingSignals s;
  {
    std::lock_guard<std::recursive_mutex> lock(p->lock);
    // Recorded even when no such pad exists. With "use-sink-pad-map" set, request_new_pad looks
    // the group up when the pad arrives; setting a group again replaces the old one.
    p->sinkPadMap[sinkId] = group;
    auto it = p->temporal.find(sinkId);
    // A pad that already exists moves at once, whatever the value of "use-sink-pad-map".
    if (it != p->temporal.end()) link_to_group(self, sinkId, group, it->second, s);
  }
  emit_pending(self, s);
}

static void request_resolution(VekH264SimulcastDecBin* self, VekSpatialContainer* container) {
  g_return_if_fail(VEK_IS_H264_SIMULCAST_DEC_BIN(self));
  g_return_if_fail(VEK_IS_SPATIAL_CONTAINER(container));
  Private* p = priv_of(self);
  std::unique_lock<std::recursive_mutex> lock(p->lock);
  activate_container(p, container);
  const gint sid = find_spatial_id_by_container(p, container);
  if (sid < 0) {
    lock.unlock();
    g_warn_if_fail(sid >= 0);
    return;
  }
  // Streams of the group that were stopped in-band, or moved elsewhere, come back.
  for (const auto& m : p->sinkPadMap) {
    // With the recorded groups 1→1, 2→1 and 3→2, asking for group 1 relinks sinks 1 and 2 and
    // leaves 3 alone. Ids recorded without a pad are skipped by the lookup below.
    if (m.second != guint(sid)) continue;
    auto it = p->temporal.find(m.first);
    if (it != p->temporal.end()) vek_temporal_container_link_spatial_container(it->second, container);
  }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  Private* p = priv_of(VEK_H264_SIMULCAST_DEC_BIN(object));
  switch (id) {
    case PROP_USE_SINK_PAD_MAP: {
      std::lock_guard<std::recursive_mutex> lock(p->lock);
      // Affects only pads requested afterwards; existing links stay as they are.
      p->useSinkPadMap = g_value_get_boolean(value);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  Private* p = priv_of(VEK_H264_SIMULCAST_DEC_BIN(object));
  switch (id) {
    case PROP_USE_SINK_PAD_MAP: {
      std::lock_guard<std::recursive_mutex> lock(p->lock);
      g_value_set_boolean(value, p->useSinkPadMap);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void vek_h264_simulcast_dec_bin_dispose(GObject* object) {
  VekH264SimulcastDecBin* self = VEK_H264_SIMULCAST_DEC_BIN(object);
  Private* p = priv_of(self);
  std::map<guint, VekTemporalContainer*> temporal;
  std::map<guint, VekSpatialContainer*> spatial;
  GstElement* selector = nullptr;
  {
    // GObject may run dispose more than once. Swapping the maps out and clearing the pointers
    // leaves nothing for a second run, and the teardown below works on local copies without
    // holding the lock.
    std::lock_guard<std::recursive_mutex> lock(p->lock);
    temporal.swap(p->temporal);
    spatial.swap(p->spatial);
    p->active = nullptr;
    selector = p->selector;
    p->selector = nullptr;
  }
  for (auto& e : temporal) g_object_unref(e.second);
  for (auto& e : spatial) {
    // Disconnected first, so state changes caused by the teardown no longer call into a bin that
    // is going away.
    g_signal_handlers_disconnect_by_data(e.second, self);
    vek_spatial_container_teardown(e.second);
    g_object_unref(e.second);
  }
  if (selector) {
    // Locking the state keeps a state change of the bin from raising the selector again between
    // its move to NULL and its removal. An element has to be in NULL before its last reference
    // goes.
    gst_element_set_locked_state(selector, TRUE);
    gst_element_set_state(selector, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(self), selector);
  }
  G_OBJECT_CLASS(vek_h264_simulcast_dec_bin_parent_class)->dispose(object);
}

static void vek_h264_simulcast_dec_bin_finalize(GObject* object) {
  // Only the destructor is called, since GObject frees the memory itself. It must precede the
  // parent's finalize, after which the instance may no longer be touched.
  priv_of(VEK_H264_SIMULCAST_DEC_BIN(object))->~Private();
  G_OBJECT_CLASS(vek_h264_simulcast_dec_bin_parent_class)->finalize(object);
}

static void vek_h264_simulcast_dec_bin_class_init(VekH264SimulcastDecBinClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = set_property;
  gobject_class->get_property = get_property;
  gobject_class->dispose = vek_h264_simulcast_dec_bin_dispose;
  gobject_class->finalize = vek_h264_simulcast_dec_bin_finalize;
  // These slots are the default handlers of the two action signals, which find them through
  // G_STRUCT_OFFSET, so a subclass can replace them.
  klass->request_resolution = request_resolution;
  klass->set_sink_pad_group = set_sink_pad_group;

  g_object_class_install_property(gobject_class, PROP_USE_SINK_PAD_MAP,
      g_param_spec_boolean("use-sink-pad-map", "Use sink pad map",
                           "Whether to use the sink pad map when creating spatial decoders", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

  const GType type = G_TYPE_FROM_CLASS(klass);
  const GType container = VEK_TYPE_SPATIAL_CONTAINER;
  // G_SIGNAL_ACTION lets the application emit the signal as a call: emitting it runs the class
  // handler.
  signals[SIGNAL_REQUEST_DECODER] =
      g_signal_new("request-decoder", type, GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                   G_STRUCT_OFFSET(VekH264SimulcastDecBinClass, request_resolution), nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 1, container);
  signals[SIGNAL_SET_SINK_PAD_GROUP] =
      g_signal_new("set-sink-pad-group", type, GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                   G_STRUCT_OFFSET(VekH264SimulcastDecBinClass, set_sink_pad_group), nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_UINT);
  // The zero class offset means there is no default handler, so this signal and the ones after it
  // are pure notifications.
  signals[SIGNAL_SPATIAL_ADDED] = g_signal_new("on-spatial-decoder-added", type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                               nullptr, g_cclosure_marshal_generic, G_TYPE_NONE, 2, G_TYPE_UINT,
                                               container);
  signals[SIGNAL_TEMPORAL_TO_SPATIAL_LINK] =
      g_signal_new("on-temporal-to-spatial-link", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 3, G_TYPE_UINT, G_TYPE_UINT, container);
  signals[SIGNAL_SPATIAL_REMOVED] = g_signal_new("on-spatial-decoder-removed", type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                                 nullptr, g_cclosure_marshal_generic, G_TYPE_NONE, 1, container);
  signals[SIGNAL_SPATIAL_STATE_CHANGED] =
      g_signal_new("on-spatial-decoder-state-changed", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 3, G_TYPE_UINT, container, G_TYPE_BOOLEAN);

  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM H.264 simulcast decoder bin",
                                        "Decoder/Video", "Simulcast decoder bin using H.264 decoder",
                                        "Morlund Telecom");
  element_class->request_new_pad = request_new_pad;
  element_class->release_pad = release_pad;
  GST_DEBUG_CATEGORY_INIT(vek_h264_simulcast_dec_bin_debug, "vekdec_h264simulcastbin", 0,
                          "MORLUND TELECOM H.264 simulcast decoder bin");
}

static void vek_h264_simulcast_dec_bin_init(VekH264SimulcastDecBin* self) {
  // Has to come first: the maps and the lock do not exist until the constructor has run in the
  // private memory.
  Private* p = new (priv_of(self)) Private();
  p->selector = gst_element_factory_make("input-selector", nullptr);
  if (!p->selector) return;  // core element: present in every GStreamer installation
  // Inactive resolutions are dropped at once instead of waiting for the shown one's clock.
  g_object_set(p->selector, "sync-streams", FALSE, nullptr);
  // The bin takes over the new element's floating reference.
  gst_bin_add(GST_BIN(self), p->selector);
  GstPad* target = gst_element_get_static_pad(p->selector, "src");
  GstPad* ghost = gst_ghost_pad_new_from_template(
      "src", target, gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(self), "src"));
  // The ghost pad keeps its own hold on the target, so the reference from the getter can go.
  gst_object_unref(target);
  gst_pad_set_active(ghost, TRUE);
  gst_element_add_pad(GST_ELEMENT(self), ghost);
}
