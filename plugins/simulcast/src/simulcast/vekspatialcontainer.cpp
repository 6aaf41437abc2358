// VekSpatialContainer: funnel and decoder of one resolution inside the simulcast decoder bin.
#include "plugins/simulcast/src/simulcast/vekspatialcontainer.h"

#include <gst/pbutils/missing-plugins.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

GST_DEBUG_CATEGORY_EXTERN(vek_h264_simulcast_dec_bin_debug);
#define GST_CAT_DEFAULT vek_h264_simulcast_dec_bin_debug

struct _VekSpatialContainer {
  GObject parent;
  GstBin* bin;             // not referenced: the container lives inside it
  GstElement* selector;    // the bin's input-selector, not referenced
  GstPad* selectorPad;     // referenced
  gchar* funnelName;
  GstElement* funnel;      // owned by the bin
  std::mutex lock;         // guards sinkPads
  std::vector<GstPad*> sinkPads;  // handed-out funnel pads, one reference each
  gchar* decoderName;
  GstElement* decoder;     // owned by the bin
  gulong stateHandler;
  gboolean active;
};

G_DEFINE_TYPE(VekSpatialContainer, vek_spatial_container, G_TYPE_OBJECT)

enum { PROP_0, PROP_FUNNEL_NAME, PROP_DECODER_NAME, PROP_NAME, PROP_ACTIVE, PROP_WIDTH, PROP_HEIGHT };
enum { SIGNAL_DECODER_STATE_CHANGE, SIGNAL_COUNT };
static guint signals[SIGNAL_COUNT];

VekSpatialContainer* vek_spatial_container_new(const gchar* funnel_name, const gchar* decoder_name) {
  g_return_val_if_fail(funnel_name != nullptr, nullptr);
  g_return_val_if_fail(decoder_name != nullptr, nullptr);
  return VEK_SPATIAL_CONTAINER(
      g_object_new(VEK_TYPE_SPATIAL_CONTAINER, "funnel-name", funnel_name, "decoder-name", decoder_name, nullptr));
}

static void on_error_state_changed(GstElement*, gboolean state, gpointer user_data) {
  g_signal_emit(user_data, signals[SIGNAL_DECODER_STATE_CHANGE], 0, state);
}

// Creates one element by factory; on a missing factory the bin's bus learns which.
static GstElement* make_element(GstBin* bin, const gchar* factory, guint spatial_id) {
  gchar* name = g_strdup_printf("%s_%u", factory, spatial_id);
  GstElement* element = gst_element_factory_make(factory, name);
  g_free(name);
  if (!element) {
    gst_element_post_message(GST_ELEMENT(bin), gst_missing_element_message_new(GST_ELEMENT(bin), factory));
    GST_ELEMENT_WARNING(bin, CORE, MISSING_PLUGIN, ("Missing element '%s': the stream is not decoded", factory),
                        ("no factory of that name is registered"));
  }
  return element;
}

gboolean vek_spatial_container_setup_elements(VekSpatialContainer* self, guint spatial_id, GstBin* bin,
                                              GstElement* selector) {
  g_return_val_if_fail(VEK_IS_SPATIAL_CONTAINER(self), FALSE);
  g_return_val_if_fail(bin != nullptr, FALSE);
  g_return_val_if_fail(selector != nullptr, FALSE);
  g_return_val_if_fail(self->bin == nullptr, FALSE);
  GstElement* decoder = make_element(bin, self->decoderName, spatial_id);
  GstElement* funnel = make_element(bin, self->funnelName, spatial_id);
  if (!decoder || !funnel) {
    if (decoder) gst_object_unref(gst_object_ref_sink(decoder));
    if (funnel) gst_object_unref(gst_object_ref_sink(funnel));
    return FALSE;
  }
  gst_bin_add_many(bin, funnel, decoder, nullptr);
  GstPad* selectorPad = gst_element_request_pad_simple(selector, "sink_%u");
  GstPad* decoderSrc = gst_element_get_static_pad(decoder, "src");
  const gboolean linked = gst_element_link_pads(funnel, "src", decoder, "sink") && selectorPad && decoderSrc &&
                          GST_PAD_LINK_SUCCESSFUL(gst_pad_link(decoderSrc, selectorPad));
  if (decoderSrc) gst_object_unref(decoderSrc);
  if (!linked) {
    // Fresh elements of known factories always link; one that does not is reported, not
    // left half-built in the bin.
    GST_ELEMENT_ERROR(bin, CORE, PAD, (nullptr),
                      ("could not link %s to %s and the input selector", GST_ELEMENT_NAME(funnel),
                       GST_ELEMENT_NAME(decoder)));
    if (selectorPad) {
      gst_element_release_request_pad(selector, selectorPad);
      gst_object_unref(selectorPad);
    }
    gst_bin_remove_many(bin, funnel, decoder, nullptr);
    return FALSE;
  }
  self->bin = bin;
  self->selector = selector;
  self->selectorPad = selectorPad;
  self->funnel = funnel;
  self->decoder = decoder;
  if (g_signal_lookup("error-state-changed", G_OBJECT_TYPE(decoder)))
    self->stateHandler = g_signal_connect(decoder, "error-state-changed", G_CALLBACK(on_error_state_changed), self);
  gst_element_sync_state_with_parent(decoder);
  gst_element_sync_state_with_parent(funnel);
  return TRUE;
}

GstPad* vek_spatial_container_request_sink_pad(VekSpatialContainer* self) {
  g_return_val_if_fail(VEK_IS_SPATIAL_CONTAINER(self), nullptr);
  if (!self->funnel) return nullptr;
  GstPad* pad = gst_element_request_pad_simple(self->funnel, "sink%d");
  if (!pad) return nullptr;
  std::lock_guard<std::mutex> lock(self->lock);
  self->sinkPads.push_back(GST_PAD(gst_object_ref(pad)));
  return pad;
}

void vek_spatial_container_release_sink_pad(VekSpatialContainer* self, GstPad* pad) {
  g_return_if_fail(VEK_IS_SPATIAL_CONTAINER(self));
  {
    std::lock_guard<std::mutex> lock(self->lock);
    auto it = std::find(self->sinkPads.begin(), self->sinkPads.end(), pad);
    if (it == self->sinkPads.end()) return;
    self->sinkPads.erase(it);
  }
  if (self->funnel) gst_element_release_request_pad(self->funnel, pad);
  gst_object_unref(pad);
}

guint vek_spatial_container_get_sink_pad_count(VekSpatialContainer* self) {
  g_return_val_if_fail(VEK_IS_SPATIAL_CONTAINER(self), 0);
  std::lock_guard<std::mutex> lock(self->lock);
  return guint(self->sinkPads.size());
}

gboolean vek_spatial_container_activate(VekSpatialContainer* self) {
  g_return_val_if_fail(VEK_IS_SPATIAL_CONTAINER(self), FALSE);
  GST_DEBUG("Activate spatial container (%p).", static_cast<void*>(self));
  if (self->selector && self->selectorPad) g_object_set(self->selector, "active-pad", self->selectorPad, nullptr);
  if (!self->active) {
    self->active = TRUE;
    g_object_notify(G_OBJECT(self), "active");
  }
  return TRUE;
}

void vek_spatial_container_deactivate(VekSpatialContainer* self) {
  g_return_if_fail(VEK_IS_SPATIAL_CONTAINER(self));
  if (!self->active) return;
  GST_DEBUG("Deactivate spatial container (%p).", static_cast<void*>(self));
  self->active = FALSE;
  g_object_notify(G_OBJECT(self), "active");
}

static gint decoder_int(VekSpatialContainer* self, const char* name) {
  if (!self->decoder || !g_object_class_find_property(G_OBJECT_GET_CLASS(self->decoder), name)) return 16;
  gint value = 16;
  g_object_get(self->decoder, name, &value, nullptr);
  return value;
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekSpatialContainer* self = VEK_SPATIAL_CONTAINER(object);
  switch (id) {
    case PROP_FUNNEL_NAME:
      g_free(self->funnelName);
      self->funnelName = g_value_dup_string(value);
      break;
    case PROP_DECODER_NAME:
      g_free(self->decoderName);
      self->decoderName = g_value_dup_string(value);
      break;
    case PROP_ACTIVE: self->active = g_value_get_boolean(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekSpatialContainer* self = VEK_SPATIAL_CONTAINER(object);
  switch (id) {
    case PROP_FUNNEL_NAME: g_value_set_string(value, self->funnelName); break;
    case PROP_DECODER_NAME: g_value_set_string(value, self->decoderName); break;
    case PROP_NAME: g_value_set_string(value, nullptr); break;
    case PROP_ACTIVE: g_value_set_boolean(value, self->active); break;
    case PROP_WIDTH: g_value_set_int(value, decoder_int(self, "width")); break;
    case PROP_HEIGHT: g_value_set_int(value, decoder_int(self, "height")); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

void vek_spatial_container_teardown(VekSpatialContainer* self) {
  g_return_if_fail(VEK_IS_SPATIAL_CONTAINER(self));
  if (self->decoder) gst_element_set_locked_state(self->decoder, TRUE);
  if (self->funnel) gst_element_set_locked_state(self->funnel, TRUE);
  if (self->selectorPad) {
    gst_element_release_request_pad(self->selector, self->selectorPad);
    gst_object_unref(self->selectorPad);
    self->selectorPad = nullptr;
  }
  std::vector<GstPad*> pads;
  {
    std::lock_guard<std::mutex> lock(self->lock);
    pads.swap(self->sinkPads);
  }
  for (GstPad* p : pads) {
    if (self->funnel) gst_element_release_request_pad(self->funnel, p);
    gst_object_unref(p);
  }
  if (self->decoder) {
    gst_element_set_state(self->decoder, GST_STATE_NULL);
    if (self->stateHandler) g_signal_handler_disconnect(self->decoder, self->stateHandler);
    self->stateHandler = 0;
    if (self->bin) gst_bin_remove(self->bin, self->decoder);
    self->decoder = nullptr;
  }
  if (self->funnel) {
    gst_element_set_state(self->funnel, GST_STATE_NULL);
    if (self->bin) gst_bin_remove(self->bin, self->funnel);
    self->funnel = nullptr;
  }
  self->selector = nullptr;
  self->bin = nullptr;
}

static void vek_spatial_container_dispose(GObject* object) {
  vek_spatial_container_teardown(VEK_SPATIAL_CONTAINER(object));
  G_OBJECT_CLASS(vek_spatial_container_parent_class)->dispose(object);
}

static void vek_spatial_container_finalize(GObject* object) {
  VekSpatialContainer* self = VEK_SPATIAL_CONTAINER(object);
  g_free(self->funnelName);
  g_free(self->decoderName);
  self->lock.~mutex();
  self->sinkPads.~vector();
  G_OBJECT_CLASS(vek_spatial_container_parent_class)->finalize(object);
}

static void vek_spatial_container_class_init(VekSpatialContainerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->set_property = set_property;
  gobject_class->get_property = get_property;
  gobject_class->dispose = vek_spatial_container_dispose;
  gobject_class->finalize = vek_spatial_container_finalize;
  const auto construct = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_FUNNEL_NAME,
      g_param_spec_string("funnel-name", "Funnel name", "Name of the funnel/muxer element.", nullptr, construct));
  g_object_class_install_property(gobject_class, PROP_DECODER_NAME,
      g_param_spec_string("decoder-name", "Decoder name", "Name of the decoder element.", nullptr, construct));
  g_object_class_install_property(gobject_class, PROP_NAME,
      g_param_spec_string("name", "Name", "Name of the container.", nullptr,
                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_ACTIVE,
      g_param_spec_boolean("active", "Active", "Whether the decoder is active or not.", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_WIDTH,
      g_param_spec_int("width", "Width", "Video output width", 16, G_MAXINT, G_MAXINT,
                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_HEIGHT,
      g_param_spec_int("height", "Height", "Video output height", 16, G_MAXINT, G_MAXINT,
                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  signals[SIGNAL_DECODER_STATE_CHANGE] =
      g_signal_new("on-decoder-state-change", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
}

static void vek_spatial_container_init(VekSpatialContainer* self) {
  new (&self->lock) std::mutex();
  new (&self->sinkPads) std::vector<GstPad*>();
  self->bin = nullptr;
  self->selector = nullptr;
  self->selectorPad = nullptr;
  self->funnelName = nullptr;
  self->funnel = nullptr;
  self->decoderName = nullptr;
  self->decoder = nullptr;
  self->stateHandler = 0;
  self->active = FALSE;
}
