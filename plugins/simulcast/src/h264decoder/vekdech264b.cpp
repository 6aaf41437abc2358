// vekdec_h264b: h264parse and avdec_h264 behind the decoder element interface the
// simulcast decoder bin expects.
#include "plugins/simulcast/src/h264decoder/vekdech264b.h"

#include <gst/pbutils/missing-plugins.h>

#include <atomic>
#include <initializer_list>
#include <new>

GST_DEBUG_CATEGORY_STATIC(vek_dec_h264b_debug);
#define GST_CAT_DEFAULT vek_dec_h264b_debug

struct _VekDecH264B {
  GstBin parent;
  GstElement* parser;   // owned by the bin, null when its factory is missing
  GstElement* decoder;  // likewise
  const char* missing;  // factory that could not be made, or null
  std::atomic<bool> errorState;
  std::atomic<bool> decodeErrorPending;  // the decoder just failed a unit: its flow error is absorbed
};

G_DEFINE_TYPE(VekDecH264B, vek_dec_h264b, GST_TYPE_BIN)

enum { PROP_0, PROP_WIDTH, PROP_HEIGHT };
enum { SIGNAL_ERROR_STATE_CHANGED, SIGNAL_COUNT };
static guint signals[SIGNAL_COUNT];

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-h264"));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw,format = (string) I420"));

static void set_error_state(VekDecH264B* self, bool state) {
  if (self->errorState.exchange(state) != state) {
    GST_DEBUG_OBJECT(self, "error state %s", state ? "set" : "cleared");
    g_signal_emit(self, signals[SIGNAL_ERROR_STATE_CHANGED], 0, gboolean(state));
  }
}

static GstPadProbeReturn picture_probe(GstPad*, GstPadProbeInfo* info, gpointer user_data) {
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  set_error_state(VEK_DEC_H264B(user_data), GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_CORRUPTED));
  return GST_PAD_PROBE_OK;
}

// A unit the decoder cannot decode is a warning for the call, not the end of its video: the
// decoder's error becomes a warning of this element, the flow error it returns is absorbed
// by the sink pad, and the next decodable picture carries on.
static void handle_message(GstBin* bin, GstMessage* message) {
  VekDecH264B* self = VEK_DEC_H264B(bin);
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_WARNING || type == GST_MESSAGE_ERROR) set_error_state(self, true);
  if (type == GST_MESSAGE_ERROR && GST_MESSAGE_SRC(message) == GST_OBJECT(self->decoder)) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    if (error->domain == GST_STREAM_ERROR) {
      GST_WARNING_OBJECT(self, "decoding failed: %s", error->message);
      self->decodeErrorPending.store(true);
      GstMessage* warning = gst_message_new_warning(GST_OBJECT(self), error, debug);
      gst_message_unref(message);
      message = warning;
    }
    g_error_free(error);
    g_free(debug);
  }
  GST_BIN_CLASS(vek_dec_h264b_parent_class)->handle_message(bin, message);
}

static GstFlowReturn absorb_decode_error(VekDecH264B* self, GstFlowReturn ret) {
  if (self->decodeErrorPending.exchange(false) && ret == GST_FLOW_ERROR) return GST_FLOW_OK;
  return ret;
}

static GstFlowReturn sink_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  return absorb_decode_error(VEK_DEC_H264B(parent), gst_proxy_pad_chain_default(pad, parent, buffer));
}

static GstFlowReturn sink_chain_list(GstPad* pad, GstObject* parent, GstBufferList* list) {
  return absorb_decode_error(VEK_DEC_H264B(parent), gst_proxy_pad_chain_list_default(pad, parent, list));
}

static gint output_dimension(VekDecH264B* self, const char* field) {
  gint value = 0;
  GstPad* src = self->decoder ? gst_element_get_static_pad(self->decoder, "src") : nullptr;
  GstCaps* caps = src ? gst_pad_get_current_caps(src) : nullptr;
  if (caps) gst_structure_get_int(gst_caps_get_structure(caps, 0), field, &value);
  if (caps) gst_caps_unref(caps);
  if (src) gst_object_unref(src);
  return value;
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekDecH264B* self = VEK_DEC_H264B(object);
  switch (id) {
    case PROP_WIDTH: g_value_set_int(value, output_dimension(self, "width")); break;
    case PROP_HEIGHT: g_value_set_int(value, output_dimension(self, "height")); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static GstStateChangeReturn change_state(GstElement* element, GstStateChange transition) {
  VekDecH264B* self = VEK_DEC_H264B(element);
  if (transition == GST_STATE_CHANGE_NULL_TO_READY && self->missing) {
    gst_element_post_message(element, gst_missing_element_message_new(element, self->missing));
    GST_ELEMENT_ERROR(self, CORE, MISSING_PLUGIN, ("Missing element '%s': H.264 cannot be decoded", self->missing),
                      ("install the GStreamer plug-in that provides it"));
    return GST_STATE_CHANGE_FAILURE;
  }
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) self->errorState.store(false);
  return GST_ELEMENT_CLASS(vek_dec_h264b_parent_class)->change_state(element, transition);
}

static void vek_dec_h264b_finalize(GObject* object) {
  VEK_DEC_H264B(object)->errorState.~atomic();
  VEK_DEC_H264B(object)->decodeErrorPending.~atomic();
  G_OBJECT_CLASS(vek_dec_h264b_parent_class)->finalize(object);
}

static void vek_dec_h264b_class_init(VekDecH264BClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstBinClass* bin_class = GST_BIN_CLASS(klass);
  gobject_class->get_property = get_property;
  gobject_class->finalize = vek_dec_h264b_finalize;
  g_object_class_install_property(gobject_class, PROP_WIDTH,
      g_param_spec_int("width", "Width", "Width of the decoded pictures, 0 before the first", 0, G_MAXINT, 0,
                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_HEIGHT,
      g_param_spec_int("height", "Height", "Height of the decoded pictures, 0 before the first", 0, G_MAXINT, 0,
                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  signals[SIGNAL_ERROR_STATE_CHANGED] =
      g_signal_new("error-state-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "H.264 decoder", "Codec/Decoder/Video",
                                        "Decodes H.264 to I420 with the platform's H.264 parser and decoder",
                                        "Sprocall developers");
  element_class->change_state = change_state;
  bin_class->handle_message = handle_message;
  GST_DEBUG_CATEGORY_INIT(vek_dec_h264b_debug, "vekdec_h264b", 0, "H.264 decoder stand-in");
}

static void vek_dec_h264b_init(VekDecH264B* self) {
  new (&self->errorState) std::atomic<bool>(false);
  new (&self->decodeErrorPending) std::atomic<bool>(false);
  self->missing = nullptr;
  self->parser = gst_element_factory_make("h264parse", "parse");
  self->decoder = gst_element_factory_make("avdec_h264", "decoder");
  GstElement* element = GST_ELEMENT(self);
  GstElementClass* klass = GST_ELEMENT_GET_CLASS(self);
  GstPad* sink = nullptr;
  GstPad* src = nullptr;
  if (self->parser && self->decoder) {
    // Every decoding error is reported (and absorbed above) instead of counted in silence.
    // Two frame threads: the libav element of GStreamer 1.22 decodes the frame_num gaps that
    // dropped temporal layers leave only on its frame-threaded path (one picture of delay).
    g_object_set(self->decoder, "max-errors", 0, "max-threads", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(self->decoder), "thread-type", "frame");
    gst_bin_add_many(GST_BIN(self), self->parser, self->decoder, nullptr);
    if (gst_element_link(self->parser, self->decoder)) {
      GstPad* parserSink = gst_element_get_static_pad(self->parser, "sink");
      GstPad* decoderSrc = gst_element_get_static_pad(self->decoder, "src");
      sink = gst_ghost_pad_new_from_template("sink", parserSink, gst_element_class_get_pad_template(klass, "sink"));
      src = gst_ghost_pad_new_from_template("src", decoderSrc, gst_element_class_get_pad_template(klass, "src"));
      gst_pad_set_chain_function(sink, sink_chain);
      gst_pad_set_chain_list_function(sink, sink_chain_list);
      gst_pad_add_probe(decoderSrc, GST_PAD_PROBE_TYPE_BUFFER, picture_probe, self, nullptr);
      gst_object_unref(parserSink);
      gst_object_unref(decoderSrc);
    } else {
      self->missing = "avdec_h264";  // a decoder that does not take parsed H.264 is no use
    }
  } else {
    self->missing = self->parser ? "avdec_h264" : "h264parse";
    for (GstElement** e : {&self->parser, &self->decoder})
      if (*e) {
        gst_object_unref(gst_object_ref_sink(*e));
        *e = nullptr;
      }
  }
  // Without its parts the element still has its pads, so that it can be linked and then
  // fail at its first state change with a message that says what is missing.
  if (!sink) sink = gst_ghost_pad_new_no_target_from_template("sink", gst_element_class_get_pad_template(klass, "sink"));
  if (!src) src = gst_ghost_pad_new_no_target_from_template("src", gst_element_class_get_pad_template(klass, "src"));
  gst_element_add_pad(element, sink);
  gst_element_add_pad(element, src);
}
