// veksrtpencoder: RTP to SRTP and RTCP to SRTCP.
#include "plugins/rtp/src/rtp/veksrtpencoder.h"

#include "plugins/rtp/src/rtp/veksrtpcommon.h"

#include <cstring>

// Protects outgoing RTP or RTCP one buffer at a time: the sink pad's chain function has `protect`
// build a new buffer, releases the input and pushes the result. With crypto off, or for RTCP in
// compatibility mode, the input passes unchanged. Session and params are shared with settings
// writes and state changes under the element's lock, while the missing-keys report and the push
// happen after it is released. A packet that cannot be protected is not sent, and the chain
// returns GST_FLOW_ERROR.
GST_DEBUG_CATEGORY_STATIC(vek_srtp_encoder_debug);
#define GST_CAT_DEFAULT vek_srtp_encoder_debug

// Zero-filled by GObject, so flags and refusedSettings start at FALSE and null. `parent` must stay
// the first member for the GObject casts.
struct _VekSRTPEncoder {
  GstElement parent;
  GstPad* srcpad;
  GstPad* sinkpad;
  GMutex lock;  // guards session and params
  // 0 protects buffers as RTP, 1 as RTCP; with another value an enabled element drops them.
  guint packetType;
  guint ssrc;
  SRTPSession session;
  SRTPParams params;
  gboolean cryptoEnabled;
  gboolean noKeysReported;  // the missing keys of this enabling have been reported
  gchar* refusedSettings;   // why the settings last written were refused; null once applied
  // TRUE sends RTCP unprotected even while crypto is enabled; RTP is not affected.
  gboolean vekCompatibleUnencryptedSrtcp;
};

G_DEFINE_TYPE(VekSRTPEncoder, vek_srtp_encoder, GST_TYPE_ELEMENT)

enum {
  PROP_0,
  PROP_CRYPTO_SETTINGS,
  PROP_PACKET_TYPE,
  PROP_SSRC,
  PROP_CRYPTO_ENABLED,
  PROP_CRYPTO_METHOD,
  PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP,
};

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

// Receives the session code's messages, with the element as `data`; level 1 and above become
// warnings.
static void vek_srtp_encoder_print(void* data, int level, const char* text) {
  if (level >= 1)
    GST_WARNING_OBJECT(data, "%s", text);
  else
    GST_INFO_OBJECT(data, "%s", text);
}

// Protects one packet into a new buffer; null on any failure.
static GstBuffer* protect(VekSRTPEncoder* self, GstBuffer* input, gboolean rtcp) {
  // `input` stays the caller's on every path, so the chain releases it whether or not a buffer
  // comes back.
  GstMapInfo in;
  if (!gst_buffer_map(input, &in, GST_MAP_READ)) return nullptr;
  GstBuffer* out = nullptr;
  // The SSRC must lie inside the packet: it ends at byte 8 in RTCP and at byte 12 in the fixed RTP
  // header. Anything shorter yields null.
  if (in.size >= (rtcp ? 8u : 12u)) {
    // RTP carries the SSRC in big-endian order, so bytes 8 to 11 of 12 34 56 78 (hex) give
    // 0x12345678.
    guint32 ssrc = rtcp ? vek_srtp_rtcp_buffer_get_first_ssrc(in.data)
                        : (guint32(in.data[8]) << 24) | (guint32(in.data[9]) << 16) | (guint32(in.data[10]) << 8) |
                              in.data[11];
    // One look-up per packet: every step below runs on the SSRC's context.
    SRTPContext* ctx = SRTPSession_getCtxFromSession(&self->session, ssrc);
    // 0 stands for no context as well as for a size that could not be found; both leave `out`
    // null.
    guint32 required = ctx ? SRTP_requiredSize(ctx, in.data, guint32(in.size)) : 0;
    if (required) {
      out = gst_buffer_new_allocate(nullptr, required, nullptr);
      // Copies only flags and timestamps; the payload is copied separately because the new memory
      // is sized for the protected packet.
      gst_buffer_copy_into(out, input, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0, -1);
      GstMapInfo o;
      gst_buffer_map(out, &o, GST_MAP_WRITE);
      // Newly allocated memory has no defined content, so this gives the bytes beyond the RTCP
      // input a known value before the steps below extend the packet.
      if (rtcp) memset(o.data, 0, required);
      // Needs `required` to be at least in.size. From here on the packet is worked on in place in
      // the output.
      memcpy(o.data, in.data, in.size);
      // The sequence step comes first, and the size it returns is what encryption and tag work on;
      // 0 skips both and drops the packet.
      guint32 size = SRTP_updateSeqnoSend(ctx, o.data, guint32(in.size), o.data, required);
      if (size && !rtcp) {
        // Encryption and tag in one pass; the separate steps below say which one failed.
        guint32 protectedSize = SRTP_encryptAndAddAuth(ctx, o.data, size, required);
        // Both causes return 0, so rekeyNeeded decides which message is logged.
        if (!protectedSize) GST_ERROR_OBJECT(self, ctx->rekeyNeeded ? "Encryption failed" : "Adding auth failed");
        size = protectedSize;
      } else if (size) {
        // Encryption precedes the tag, because SRTCP authenticates the encrypted packet.
        size = SRTP_encryptBuffer(ctx, o.data, size, o.data, size);
        if (!size) GST_ERROR_OBJECT(self, "Encryption failed");
        if (size) {
          size = SRTP_addAuth(ctx, o.data, size, required);
          if (!size) GST_ERROR_OBJECT(self, "Adding auth failed");
        }
      }
      gst_buffer_unmap(out, &o);
      if (size) {
        // `required` is the room allocated; the size actually produced may be smaller.
        gst_buffer_set_size(out, size);
      } else {
        gst_buffer_unref(out);
        out = nullptr;
      }
    }
  }
  gst_buffer_unmap(input, &in);
  return out;
}

// Owns `buffer`: it becomes `out` itself or is released once `protect` has made its copy. Unlike
// the decoder's chain, this one answers a dropped packet with an error, which normally stops the
// upstream source.
static GstFlowReturn vek_srtp_encoder_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekSRTPEncoder* self = VEK_SRTP_ENCODER(parent);
  GstBuffer* out = nullptr;
  gboolean reportNoKeys = FALSE;
  g_mutex_lock(&self->lock);
  if (!self->cryptoEnabled) {
    out = buffer;
  } else if (!self->session.ctxList) {
    // Enabled by hand before any settings: say so once, rather than a bare flow error.
    reportNoKeys = !self->noKeysReported;
    self->noKeysReported = TRUE;
    gst_buffer_unref(buffer);
  } else if (self->packetType == 0) {
    out = protect(self, buffer, FALSE);
    gst_buffer_unref(buffer);
  } else if (self->packetType == 1) {
    // Tested after the ctxList check, so even unprotected RTCP is dropped while crypto is enabled
    // without keys.
    if (self->vekCompatibleUnencryptedSrtcp) {
      out = buffer;
    } else {
      out = protect(self, buffer, TRUE);
      gst_buffer_unref(buffer);
    }
  } else {
    gst_buffer_unref(buffer);
  }
  g_mutex_unlock(&self->lock);
  // Posted without the lock, since a bus sync handler may call back into the element.
  if (reportNoKeys) vek_srtp_report_no_keys(GST_ELEMENT(self), vek_srtp_encoder_debug);
  if (!out) {
    GST_WARNING_OBJECT(self, "SRTP dropping packet");
    return GST_FLOW_ERROR;
  }
  return gst_pad_push(self->srcpad, out);
}

// Serves queries sent to the element itself; those arriving at the pads go to the default pad
// handlers. The overhead is the authentication length of the current params.
static gboolean vek_srtp_encoder_query(GstElement* element, GstQuery* query) {
  VekSRTPEncoder* self = VEK_SRTP_ENCODER(element);
  return vek_srtp_answer_overhead_query(query, self->params.iAuthLen);
}

static GstStateChangeReturn vek_srtp_encoder_change_state(GstElement* element, GstStateChange transition) {
  VekSRTPEncoder* self = VEK_SRTP_ENCODER(element);
  // Chaining up first means the refusal is repeated only after a successful start. The pads were
  // already deactivated on reaching READY, so no packet is in `protect` during the reset below.
  GstStateChangeReturn ret = GST_ELEMENT_CLASS(vek_srtp_encoder_parent_class)->change_state(element, transition);
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && ret != GST_STATE_CHANGE_FAILURE)
    vek_srtp_repeat_refusal(element, vek_srtp_encoder_debug, &self->lock, &self->cryptoEnabled,
                            &self->refusedSettings);
  // cryptoEnabled is not touched, so a restart without new settings still counts as enabled.
  if (transition == GST_STATE_CHANGE_READY_TO_NULL) {
    g_mutex_lock(&self->lock);
    vek_srtp_crypt_params_init(&self->params);
    SRTPSession_resetSession(&self->session);
    g_mutex_unlock(&self->lock);
  }
  return ret;
}

static void vek_srtp_encoder_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekSRTPEncoder* self = VEK_SRTP_ENCODER(object);
  switch (id) {
    case PROP_CRYPTO_SETTINGS: {
      const gchar* settings = g_value_get_string(value);
      std::string why;
      g_mutex_lock(&self->lock);
      // Uses the packet type known at this moment, so "packet-type" has to be written before
      // "crypto-settings".
      gboolean applied = vek_srtp_apply_settings(&self->session, &self->params, &self->cryptoEnabled, settings,
                                                 self->packetType, vek_srtp_encoder_print, self, &why);
      self->noKeysReported = FALSE;
      vek_srtp_note_refusal(&self->refusedSettings, applied, why);
      g_mutex_unlock(&self->lock);
      GST_DEBUG_OBJECT(self, "setting crypto key to %s", vek_srtp_masked_settings(settings).c_str());
      // Runs after the unlock, as the report function requires.
      if (!applied) vek_srtp_report_bad_settings(GST_ELEMENT(self), vek_srtp_encoder_debug, why);
      break;
    }
    case PROP_PACKET_TYPE: self->packetType = g_value_get_uint(value); break;
    case PROP_SSRC: self->ssrc = g_value_get_uint(value); break;
    case PROP_CRYPTO_ENABLED:
      self->cryptoEnabled = g_value_get_boolean(value);
      // Each write of the switch allows one more report of missing keys.
      self->noKeysReported = FALSE;
      break;
    case PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP: self->vekCompatibleUnencryptedSrtcp = g_value_get_boolean(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void vek_srtp_encoder_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekSRTPEncoder* self = VEK_SRTP_ENCODER(object);
  switch (id) {
    case PROP_CRYPTO_SETTINGS:
      GST_DEBUG_OBJECT(self, "getting crypto key");
      // Keeps the key from being read back through the property.
      g_value_set_string(value, "crypto key");
      break;
    case PROP_PACKET_TYPE: g_value_set_uint(value, self->packetType); break;
    case PROP_SSRC: g_value_set_uint(value, self->ssrc); break;
    case PROP_CRYPTO_ENABLED: g_value_set_boolean(value, self->cryptoEnabled); break;
    case PROP_CRYPTO_METHOD: g_value_set_string(value, vek_srtp_crypto_method_string(&self->params)); break;
    case PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP: g_value_set_boolean(value, self->vekCompatibleUnencryptedSrtcp); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// May run more than once, so it leaves the lock and refusedSettings to finalize.
static void vek_srtp_encoder_dispose(GObject* object) {
  VekSRTPEncoder* self = VEK_SRTP_ENCODER(object);
  g_mutex_lock(&self->lock);
  SRTPSession_resetSession(&self->session);
  g_mutex_unlock(&self->lock);
  G_OBJECT_CLASS(vek_srtp_encoder_parent_class)->dispose(object);
}

static void vek_srtp_encoder_finalize(GObject* object) {
  g_free(VEK_SRTP_ENCODER(object)->refusedSettings);
  g_mutex_clear(&VEK_SRTP_ENCODER(object)->lock);
  G_OBJECT_CLASS(vek_srtp_encoder_parent_class)->finalize(object);
}

static void vek_srtp_encoder_class_init(VekSRTPEncoderClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_srtp_encoder_set_property;
  gobject_class->get_property = vek_srtp_encoder_get_property;
  gobject_class->dispose = vek_srtp_encoder_dispose;
  gobject_class->finalize = vek_srtp_encoder_finalize;
  // Matched by position to VekSrtpPropertyIds, so the order here matters and the compiler would
  // not notice a swap.
  vek_srtp_install_common_properties(gobject_class, {PROP_CRYPTO_SETTINGS, PROP_PACKET_TYPE, PROP_SSRC,
                                                     PROP_CRYPTO_ENABLED, PROP_CRYPTO_METHOD,
                                                     PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP});
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "SRTP Packet Encoder", "Codec/Payloader/Network",
                                        "Encodes RTP packets into SRTP for transmission", "Morlund Telecom");
  element_class->change_state = vek_srtp_encoder_change_state;
  element_class->query = vek_srtp_encoder_query;
  // Has to precede the first instance, whose init logs to this category.
  GST_DEBUG_CATEGORY_INIT(vek_srtp_encoder_debug, "veksrtpenc", 0, "Morlund GStreamer SRTP Encoder");
}

static void vek_srtp_encoder_init(VekSRTPEncoder* self) {
  g_mutex_init(&self->lock);
  // Leaves ctxList null, which the chain reads as having no keys.
  memset(&self->session, 0, sizeof self->session);
  vek_srtp_crypt_params_init(&self->params);
  GST_DEBUG_OBJECT(self, "creating SRTP src pad");
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  GST_DEBUG_OBJECT(self, "creating SRTP sink pad");
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, vek_srtp_encoder_chain);
  // Lets the peer beyond the other pad answer caps queries, as the element sets no caps of its
  // own.
  GST_PAD_SET_PROXY_CAPS(self->sinkpad);
  GST_PAD_SET_PROXY_CAPS(self->srcpad);
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
}

// With GST_RANK_NONE the element is never plugged automatically and must be created by name.
gboolean vek_srtp_encoder_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "veksrtpencoder", GST_RANK_NONE, VEK_TYPE_SRTP_ENCODER);
}
