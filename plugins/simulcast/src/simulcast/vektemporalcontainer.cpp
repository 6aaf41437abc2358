// VekTemporalContainer: routing of one received stream to a funnel or a fakesink.
#include "plugins/simulcast/src/simulcast/vektemporalcontainer.h"

#include <gst/pbutils/missing-plugins.h>

#include <mutex>

#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"
#include <new>

GST_DEBUG_CATEGORY_EXTERN(vek_h264_simulcast_dec_bin_debug);
#define GST_CAT_DEFAULT vek_h264_simulcast_dec_bin_debug

struct _VekTemporalContainer {
  GObject parent;
  GstBin* bin;                 // not referenced; null until set up
  GstElement* outputSelector;  // owned by the bin
  GstElement* fakesink;        // owned by the bin
  std::mutex lock;             // guards the fields below
  GstPad* fakeReqPad;          // selector pad into the fakesink, only while unlinked
  GstPad* otherReqPad;         // selector pad into a funnel, only while linked
  GstPad* sinkGhostPad;
  gulong probeId;      // the stop event's probe on otherReqPad
  gulong dataProbeId;  // picture boundaries on otherReqPad
  bool midPicture;     // the last packet towards the funnel did not end its picture
  bool stopPending;    // stopped in-band: unlink at the next picture boundary
  VekSpatialContainer* spatial;  // referenced, or null
  gint* linkChanges;  // shared with the sink ghost pad, which can outlive the container
};

G_DEFINE_TYPE(VekTemporalContainer, vek_temporal_container, G_TYPE_OBJECT)

// Link changes of the stream, counted twice each (odd while one is under way). The output
// selector picks its pad before pushing, so a packet can still be on its way to a pad that a
// change is taking away and come back not-linked or flushing. That packet belongs to the stream
// being moved and is dropped like the stream's next ones there; passed back, it would make a
// network source end its stream with an error.
namespace {

class LinkChange {
 public:
  explicit LinkChange(VekTemporalContainer* self) : count_(self->linkChanges) { g_atomic_int_inc(count_); }
  ~LinkChange() { g_atomic_int_inc(count_); }
  LinkChange(const LinkChange&) = delete;
  LinkChange& operator=(const LinkChange&) = delete;

 private:
  gint* count_;
};

GQuark link_changes_quark() {
  static const GQuark quark = g_quark_from_static_string("vek-temporal-link-changes");
  return quark;
}

gint link_changes(GstPad* ghost) {
  return g_atomic_int_get(static_cast<gint*>(g_object_get_qdata(G_OBJECT(ghost), link_changes_quark())));
}

GstFlowReturn after_link_changes(GstPad* ghost, gint before, GstFlowReturn ret) {
  if (ret != GST_FLOW_NOT_LINKED && ret != GST_FLOW_FLUSHING) return ret;
  const gint after = link_changes(ghost);
  return after != before || after % 2 ? GST_FLOW_OK : ret;
}

GstFlowReturn ghost_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  const gint before = link_changes(pad);
  return after_link_changes(pad, before, gst_proxy_pad_chain_default(pad, parent, buffer));
}

GstFlowReturn ghost_chain_list(GstPad* pad, GstObject* parent, GstBufferList* list) {
  const gint before = link_changes(pad);
  return after_link_changes(pad, before, gst_proxy_pad_chain_list_default(pad, parent, list));
}

}  // namespace

VekTemporalContainer* vek_temporal_container_new(void) {
  return VEK_TEMPORAL_CONTAINER(g_object_new(VEK_TYPE_TEMPORAL_CONTAINER, nullptr));
}

// Reports a link between the container's own fresh pads that did not come about.
static gboolean check_linked(VekTemporalContainer* self, GstPad* a, GstPad* b) {
  if (a && b && gst_pad_is_linked(a) && gst_pad_is_linked(b)) return TRUE;
  if (self->bin)
    GST_ELEMENT_ERROR(self->bin, CORE, PAD, (nullptr),
                      ("could not link %s:%s to %s:%s", GST_DEBUG_PAD_NAME(a), GST_DEBUG_PAD_NAME(b)));
  return FALSE;
}

// Sends the stream into the fakesink and hands its funnel pad back (lock held).
static void unlink_unlocked(VekTemporalContainer* self) {
  GstPad* old = self->otherReqPad;
  self->otherReqPad = nullptr;
  if (!self->fakeReqPad && self->outputSelector) {
    GstPad* pad = gst_element_request_pad_simple(self->outputSelector, "src_%u");
    GstPad* sink = gst_element_get_static_pad(self->fakesink, "sink");
    if (pad && sink) gst_pad_link_full(pad, sink, GST_PAD_LINK_CHECK_NOTHING);
    if (check_linked(self, pad, sink)) {
      self->fakeReqPad = pad;
      g_object_set(self->outputSelector, "active-pad", pad, nullptr);
    } else if (pad) {
      gst_element_release_request_pad(self->outputSelector, pad);
      gst_object_unref(pad);
    }
    if (sink) gst_object_unref(sink);
  }
  if (self->spatial) {
    if (old) {
      GstPad* peer = gst_pad_get_peer(old);
      if (peer) {
        gst_pad_unlink(old, peer);
        vek_spatial_container_release_sink_pad(self->spatial, peer);
        gst_object_unref(peer);
      }
      if (self->probeId) gst_pad_remove_probe(old, self->probeId);
      if (self->dataProbeId) gst_pad_remove_probe(old, self->dataProbeId);
      self->probeId = self->dataProbeId = 0;
    } else {
      g_critical("old_pad");
    }
    g_clear_object(&self->spatial);
  }
  if (old) {
    gst_element_release_request_pad(self->outputSelector, old);
    gst_object_unref(old);
  }
  self->midPicture = false;
  self->stopPending = false;
}

void vek_temporal_container_unlink_spatial_container(VekTemporalContainer* self) {
  g_return_if_fail(VEK_IS_TEMPORAL_CONTAINER(self));
  std::lock_guard<std::mutex> lock(self->lock);
  LinkChange change(self);
  unlink_unlocked(self);
}

// "stop-simulcast-stream" unlinks the stream in-band. Between pictures it takes effect at
// once; in the middle of one it waits for the picture's last packet, so that the funnel never
// passes on a picture cut short.
static GstPadProbeReturn event_probe(GstPad*, GstPadProbeInfo* info, gpointer user_data) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_DOWNSTREAM ||
      !gst_structure_has_name(gst_event_get_structure(event), "stop-simulcast-stream"))
    return GST_PAD_PROBE_OK;
  auto* self = VEK_TEMPORAL_CONTAINER(user_data);
  std::lock_guard<std::mutex> lock(self->lock);
  if (self->midPicture) {
    GST_DEBUG("stop-simulcast-stream: the stream of %p stops after its current picture", static_cast<void*>(self));
    self->stopPending = true;
  } else {
    GST_DEBUG("stop-simulcast-stream: unlinking the stream of %p", static_cast<void*>(self));
    LinkChange change(self);
    unlink_unlocked(self);  // also removes the probes
  }
  return GST_PAD_PROBE_DROP;
}

static GstPadProbeReturn data_probe(GstPad*, GstPadProbeInfo* info, gpointer user_data) {
  auto* self = VEK_TEMPORAL_CONTAINER(user_data);
  vek_simulcast::RtpPacketInfo rtp;
  const bool marker = vek_simulcast::readRtpPacket(GST_PAD_PROBE_INFO_BUFFER(info), &rtp) && rtp.marker;
  std::lock_guard<std::mutex> lock(self->lock);
  if (self->stopPending && !self->midPicture) {
    GST_DEBUG("stop-simulcast-stream: unlinking the stream of %p at a picture boundary", static_cast<void*>(self));
    LinkChange change(self);
    unlink_unlocked(self);
    return GST_PAD_PROBE_DROP;  // the first packet of the next picture, which the funnel no longer takes
  }
  self->midPicture = !marker;
  return GST_PAD_PROBE_OK;
}

GstPad* vek_temporal_container_setup_elements(VekTemporalContainer* self, GstBin* bin, const gchar* ghost_name) {
  g_return_val_if_fail(VEK_IS_TEMPORAL_CONTAINER(self), nullptr);
  g_return_val_if_fail(bin != nullptr, nullptr);
  g_return_val_if_fail(self->bin == nullptr, nullptr);
  g_return_val_if_fail(self->sinkGhostPad == nullptr, nullptr);
  GstPad* ghost = nullptr;
  {
    std::lock_guard<std::mutex> lock(self->lock);
    GstElement* selector = gst_element_factory_make("output-selector", nullptr);
    GstElement* fakesink = gst_element_factory_make("fakesink", nullptr);
    if (!selector || !fakesink) {
      for (GstElement* e : {selector, fakesink})
        if (e) gst_object_unref(gst_object_ref_sink(e));
      gst_element_post_message(GST_ELEMENT(bin), gst_missing_element_message_new(
                                                     GST_ELEMENT(bin), selector ? "fakesink" : "output-selector"));
      return nullptr;
    }
    g_object_set(fakesink, "sync", FALSE, "async", FALSE, nullptr);
    // Not a sink of the bin: the stream it swallows while unlinked is not the bin's output,
    // and once the stream goes to a funnel it never sees EOS, which would keep the bin (and
    // the pipeline) from ever posting EOS.
    GST_OBJECT_FLAG_UNSET(fakesink, GST_ELEMENT_FLAG_SINK);
    self->bin = bin;
    self->outputSelector = selector;
    self->fakesink = fakesink;
    gst_bin_add_many(bin, selector, fakesink, nullptr);
    unlink_unlocked(self);
    gst_element_sync_state_with_parent(selector);
    gst_element_sync_state_with_parent(fakesink);
    GstPad* target = gst_element_get_static_pad(selector, "sink");
    ghost = gst_ghost_pad_new(ghost_name, target);
    gst_object_unref(target);
    g_object_set_qdata_full(G_OBJECT(ghost), link_changes_quark(), g_atomic_rc_box_acquire(self->linkChanges),
                            g_atomic_rc_box_release);
    gst_pad_set_chain_function(ghost, ghost_chain);
    gst_pad_set_chain_list_function(ghost, ghost_chain_list);
    self->sinkGhostPad = ghost;
  }
  gst_pad_set_active(ghost, TRUE);
  gst_element_add_pad(GST_ELEMENT(bin), ghost);
  return ghost;
}

gboolean vek_temporal_container_link_spatial_container(VekTemporalContainer* self, VekSpatialContainer* spatial) {
  g_return_val_if_fail(VEK_IS_TEMPORAL_CONTAINER(self), FALSE);
  std::lock_guard<std::mutex> lock(self->lock);
  if (self->spatial == spatial) return FALSE;
  LinkChange change(self);
  unlink_unlocked(self);
  if (!spatial || !self->outputSelector) return TRUE;
  GstPad* funnelPad = vek_spatial_container_request_sink_pad(spatial);
  GstPad* pad = gst_element_request_pad_simple(self->outputSelector, "src_%u");
  if (funnelPad && pad) gst_pad_link_full(pad, funnelPad, GST_PAD_LINK_CHECK_NOTHING);
  if (!check_linked(self, pad, funnelPad)) {
    if (pad) {
      gst_element_release_request_pad(self->outputSelector, pad);
      gst_object_unref(pad);
    }
    if (funnelPad) {
      vek_spatial_container_release_sink_pad(spatial, funnelPad);
      gst_object_unref(funnelPad);
    }
    return TRUE;
  }
  self->spatial = VEK_SPATIAL_CONTAINER(g_object_ref(spatial));
  gst_object_unref(funnelPad);
  self->otherReqPad = pad;
  g_object_set(self->outputSelector, "active-pad", pad, nullptr);
  if (self->fakeReqPad) {
    gst_element_release_request_pad(self->outputSelector, self->fakeReqPad);
    gst_object_unref(self->fakeReqPad);
    self->fakeReqPad = nullptr;
  }
  self->midPicture = false;
  self->stopPending = false;
  self->probeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, event_probe, self, nullptr);
  self->dataProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, data_probe, self, nullptr);
  return TRUE;
}

VekSpatialContainer* vek_temporal_container_get_spatial_container(VekTemporalContainer* self) {
  g_return_val_if_fail(VEK_IS_TEMPORAL_CONTAINER(self), nullptr);
  std::lock_guard<std::mutex> lock(self->lock);
  return self->spatial ? VEK_SPATIAL_CONTAINER(g_object_ref(self->spatial)) : nullptr;
}

gboolean vek_temporal_container_is_sink_pad(VekTemporalContainer* self, GstPad* pad) {
  g_return_val_if_fail(VEK_IS_TEMPORAL_CONTAINER(self), FALSE);
  g_return_val_if_fail(pad != nullptr, FALSE);
  std::lock_guard<std::mutex> lock(self->lock);
  return self->sinkGhostPad == pad;
}

static void vek_temporal_container_dispose(GObject* object) {
  VekTemporalContainer* self = VEK_TEMPORAL_CONTAINER(object);
  if (self->bin) {
    std::lock_guard<std::mutex> lock(self->lock);
    LinkChange change(self);
    if (self->spatial) unlink_unlocked(self);
    gst_element_set_locked_state(self->outputSelector, TRUE);
    gst_element_set_locked_state(self->fakesink, TRUE);
    gst_element_set_state(self->outputSelector, GST_STATE_NULL);
    if (self->fakeReqPad) {
      gst_element_release_request_pad(self->outputSelector, self->fakeReqPad);
      gst_object_unref(self->fakeReqPad);
      self->fakeReqPad = nullptr;
    }
    gst_bin_remove(self->bin, self->outputSelector);
    gst_element_set_state(self->fakesink, GST_STATE_NULL);
    gst_bin_remove(self->bin, self->fakesink);
    self->outputSelector = nullptr;
    self->fakesink = nullptr;
    self->sinkGhostPad = nullptr;  // stays on the bin
    self->bin = nullptr;
  }
  G_OBJECT_CLASS(vek_temporal_container_parent_class)->dispose(object);
}

static void vek_temporal_container_finalize(GObject* object) {
  VekTemporalContainer* self = VEK_TEMPORAL_CONTAINER(object);
  g_atomic_rc_box_release(self->linkChanges);
  self->lock.~mutex();
  G_OBJECT_CLASS(vek_temporal_container_parent_class)->finalize(object);
}

static void vek_temporal_container_class_init(VekTemporalContainerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = vek_temporal_container_dispose;
  gobject_class->finalize = vek_temporal_container_finalize;
}

static void vek_temporal_container_init(VekTemporalContainer* self) {
  new (&self->lock) std::mutex();
  self->bin = nullptr;
  self->outputSelector = nullptr;
  self->fakesink = nullptr;
  self->fakeReqPad = nullptr;
  self->otherReqPad = nullptr;
  self->sinkGhostPad = nullptr;
  self->probeId = 0;
  self->dataProbeId = 0;
  self->midPicture = false;
  self->stopPending = false;
  self->spatial = nullptr;
  self->linkChanges = g_atomic_rc_box_new0(gint);
}
