// veksrtpdecoder: SRTP to RTP and SRTCP to RTCP, with failure and replay reports.
#include "plugins/rtp/src/rtp/veksrtpdecoder.h"

#include "plugins/rtp/src/rtp/veksrtpcommon.h"

#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>

// Turns SRTP into RTP, or SRTCP into RTCP, one buffer at a time in the sink pad's chain function.
// Under the element's lock the chain picks pass-through, keep-alive drop, or the RTP or RTCP
// receive path; both paths authenticate first, then share the replay check, sequence step and
// decryption in unprotect_authenticated. Session, params and failure counters are shared with
// property and state-change code, which may run on other threads. The compatibility signal and the
// downstream push wait until the lock is released.
GST_DEBUG_CATEGORY_STATIC(vek_srtp_decoder_debug);
#define GST_CAT_DEFAULT vek_srtp_decoder_debug

// GObject zero-fills the instance, so counters, flags and refusedSettings start at 0, FALSE and
// null without code in init. `parent` must stay the first member, since GObject casts between
// element and base by address.
struct _VekSRTPDecoder {
  GstElement parent;
  GstPad* srcpad;
  GstPad* sinkpad;
  GMutex lock;  // guards session, params and the per-packet state below
  // Failures since the last good packet or reset; once the threshold report is out, good packets
  // no longer clear it.
  guint authFailures;
  guint authFailureThreshold;
  // Latch that keeps further failures from reporting again; the reset signal clears it.
  gboolean authFailureReported;
  // 0 selects receive_rtp, 1 receive_rtcp.
  guint packetType;
  guint ssrc;
  SRTPSession session;
  SRTPParams params;
  gboolean cryptoEnabled;
  gboolean noKeysReported;  // the missing keys of this enabling have been reported
  gchar* refusedSettings;   // why the settings last written were refused; null once applied
  gboolean vekCompatibleUnencryptedSrtcp;
  // Set when plain RTCP is forwarded in compatibility mode, cleared when an authenticated SRTCP
  // packet ends that mode.
  gboolean compatSrtcpDetected;
  // Set by receive_rtcp under the lock and taken by the chain, which emits the signal after
  // unlocking.
  gboolean compatSignalPending;
};

// Also defines vek_srtp_decoder_parent_class, through which state change, dispose and finalize
// chain up.
G_DEFINE_TYPE(VekSRTPDecoder, vek_srtp_decoder, GST_TYPE_ELEMENT)

enum {
  // GObject reserves property id 0, so real ids start at 1.
  PROP_0,
  PROP_CRYPTO_SETTINGS,
  PROP_AUTH_FAILURES,
  PROP_AUTH_FAILURE_THRESHOLD,
  PROP_PACKET_TYPE,
  PROP_SSRC,
  PROP_CRYPTO_ENABLED,
  PROP_CRYPTO_METHOD,
  PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP,
};

enum { SIGNAL_RESET_AUTH_FAILURES, SIGNAL_SET_CRYPTO_ENABLED, SIGNAL_COMPAT_DETECTED, LAST_SIGNAL };
static guint vek_srtp_decoder_signals[LAST_SIGNAL];

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

// Handed to the session code by vek_srtp_apply_settings with the element as `data`, so the element
// must outlive the session's use of it.
static void vek_srtp_decoder_print(void* data, int level, const char* text) {
  VekSRTPDecoder* self = VEK_SRTP_DECODER(data);
  if (self->compatSrtcpDetected) return;  // plain RTCP in compatibility mode fails by design
  if (level >= 1)
    GST_WARNING_OBJECT(self, "%s", text);
  else
    GST_INFO_OBJECT(self, "%s", text);
}

// Posts the threshold report. Called with the lock held.
static void report_failures(VekSRTPDecoder* self) {
  // The element message carries the count for the application, while the error message reaches
  // ordinary bus error handling. Posting takes ownership of the message, and the message of the
  // structure, so nothing is freed here.
  GstStructure* s = gst_structure_new("consecutive-authentication-failure", "failed-packets", G_TYPE_UINT,
                                      self->authFailures, NULL);
  gst_element_post_message(GST_ELEMENT(self), gst_message_new_element(GST_OBJECT(self), s));
  GST_ELEMENT_ERROR(self, STREAM, DECRYPT_NOKEY, ("SRTP consecutive authentication failure"), (NULL));
  self->authFailureReported = TRUE;
}

// Called with the lock held. With a threshold of 3, the first two failures only count, the third
// reports 3 failed packets and sets the latch, and a fourth raises the count to 4 in silence.
static void count_failure(VekSRTPDecoder* self) {
  self->authFailures++;
  if (self->authFailures >= self->authFailureThreshold && !self->authFailureReported) report_failures(self);
}

// A good packet ends the run only while nothing has been reported: 2 failures, a good packet and 1
// failure leave a count of 1. After a report the count is kept for the application until it emits
// the reset signal.
static void reset_failures_after_good_packet(VekSRTPDecoder* self) {
  if (!self->authFailureReported) self->authFailures = 0;
}

// Posts once for each rejected packet; there is no threshold or latch here.
static void vek_srtp_decoder_signal_replay_detection(VekSRTPDecoder* self) {
  gst_element_post_message(GST_ELEMENT(self),
                           gst_message_new_element(GST_OBJECT(self), gst_structure_new_empty("replay_detection")));
}

// Matches a bare STUN header: 20 bytes, the first of them zero. RTP and RTCP of version 2 have a
// first byte of 0x80 to 0xBF, so they cannot match.
static gboolean vek_srtp_is_stunkeepalive(GstBuffer* buffer) {
  if (gst_buffer_get_size(buffer) != 20) return FALSE;
  // Starts non-zero so that a failed extract does not pass for a keep-alive.
  guint8 first = 0xFF;
  gst_buffer_extract(buffer, 0, &first, 1);
  return first == 0;
}

// Replay check, sequence step and decryption of an authenticated packet, in place, on the
// context that authenticated it. Returns the packet's size without MKI, index word and tag;
// 0 when it is dropped.
static guint32 unprotect_authenticated(VekSRTPDecoder* self, SRTPContext* ctx, guint32 ssrc, guint8* data,
                                       guint32 size, gboolean rtcp, guint16 seq) {
  // Must come before the sequence step, so that a replayed packet is dropped without
  // SRTP_updateSeqnoReceive running for it.
  if (!SRTP_checkReplay(ctx, data, size)) {
    if (rtcp)
      GST_WARNING_OBJECT(self, "SRTCP replay detected, ssrc: %x", ssrc);
    else
      GST_WARNING_OBJECT(self, "SRTP replay detected, ssrc: %x, seq: %d", ssrc, seq);
    vek_srtp_decoder_signal_replay_detection(self);
    return 0;
  }
  int encrypted = 0;
  size = SRTP_updateSeqnoReceive(ctx, data, size, &encrypted);
  // When `encrypted` is 0 the payload is already plain, and the size from the sequence step is
  // returned as it is.
  if (size && encrypted) size = SRTP_decryptBuffer(ctx, data, size);
  if (!size) GST_WARNING_OBJECT(self, "%s decryption failed", rtcp ? "SRTCP" : "SRTP");
  return size;
}

// The unmapped buffer cut to `size`, or released and null when `size` is 0.
static GstBuffer* sized_or_dropped(VekSRTPDecoder* self, GstBuffer* buffer, guint32 size) {
  if (!size) {
    gst_buffer_unref(buffer);
    return nullptr;
  }
  gst_buffer_set_size(buffer, size);
  GST_DEBUG_OBJECT(self, "buffer decrypted");
  return buffer;
}

// Takes ownership of `buffer` and returns it decrypted, or null after releasing it. Only failed
// authentication counts towards the threshold; a replayed packet did authenticate, so it ends the
// run of failures although it is dropped.
static GstBuffer* receive_rtp(VekSRTPDecoder* self, GstBuffer* buffer) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  // The padding count of an SRTP packet is encrypted and followed by the tag: only the
  // header can be checked before decryption.
  if (!gst_rtp_buffer_map(buffer, GstMapFlags(GST_MAP_READ | GST_RTP_BUFFER_MAP_FLAG_SKIP_PADDING), &rtp)) {
    GST_WARNING_OBJECT(self, "RTP validate failed");
    gst_buffer_unref(buffer);
    return nullptr;
  }
  // Read while the header is mapped: the SSRC selects the context, the sequence number serves only
  // the log lines.
  guint32 ssrc = gst_rtp_buffer_get_ssrc(&rtp);
  guint16 seq = gst_rtp_buffer_get_seq(&rtp);
  gst_rtp_buffer_unmap(&rtp);
  // This may return a copy and release the original, so the RTP mapping has to be gone by now and
  // the old pointer must not be used again.
  buffer = gst_buffer_make_writable(buffer);
  GstMapInfo map;
  gst_buffer_map(buffer, &map, GST_MAP_READWRITE);
  SRTPContext* ctx = nullptr;
  guint32 size = SRTPSession_authenticateCtx(&self->session, ssrc, map.data, guint32(map.size), &ctx);
  if (!size) {
    GST_WARNING_OBJECT(self, "SRTP authenticate failed, ssrc: %x, seq: %d", ssrc, seq);
    count_failure(self);
  } else {
    reset_failures_after_good_packet(self);
    size = unprotect_authenticated(self, ctx, ssrc, map.data, size, FALSE, seq);
  }
  gst_buffer_unmap(buffer, &map);
  return sized_or_dropped(self, buffer, size);
}

// Takes ownership of `buffer` like receive_rtp. Authentication is tried first even in
// compatibility mode, so only a packet that fails it is considered as plain RTCP.
static GstBuffer* receive_rtcp(VekSRTPDecoder* self, GstBuffer* buffer) {
  guint8 head[8];
  // Only the first 8 bytes are checked, as the rest may be encrypted. A start of 0x81 0xC8 0x00
  // 0x06 passes: 0x81 >> 6 is version 2, and the length is 6 words after the first. A length of 0
  // would leave no room for the sender SSRC.
  if (gst_buffer_extract(buffer, 0, head, 8) != 8 || (head[0] >> 6) != 2 || ((head[2] << 8) | head[3]) == 0) {
    GST_WARNING_OBJECT(self, "RTCP validate failed");
    gst_buffer_unref(buffer);
    return nullptr;
  }
  guint32 ssrc = vek_srtp_rtcp_buffer_get_first_ssrc(head);
  buffer = gst_buffer_make_writable(buffer);
  GstMapInfo map;
  gst_buffer_map(buffer, &map, GST_MAP_READWRITE);
  SRTPContext* ctx = nullptr;
  guint32 size = SRTPSession_authenticateCtx(&self->session, ssrc, map.data, guint32(map.size), &ctx);
  if (size) {
    reset_failures_after_good_packet(self);
    if (self->vekCompatibleUnencryptedSrtcp) {
      GST_WARNING_OBJECT(self, "turning off vek_compatable_UNENCRYPTED_SRTCP");
      // The peer has shown that it sends SRTCP, so plain RTCP is refused from here on unless the
      // property is written again. Clearing the detected flag in the same step makes the pending
      // signal report FALSE.
      self->vekCompatibleUnencryptedSrtcp = FALSE;
      self->compatSrtcpDetected = FALSE;
      self->compatSignalPending = TRUE;
    }
    size = unprotect_authenticated(self, ctx, ssrc, map.data, size, TRUE, 0);
    gst_buffer_unmap(buffer, &map);
    return sized_or_dropped(self, buffer, size);
  }
  gst_buffer_unmap(buffer, &map);
  // The validation maps the buffer itself, so the mapping above ends first. It also accepts
  // reduced-size RTCP, which need not begin with a sender or receiver report.
  if (self->vekCompatibleUnencryptedSrtcp && gst_rtcp_buffer_validate_reduced(buffer)) {
    // Only the first plain packet raises the signal. Forwarded plain packets neither add to the
    // failure count nor clear it.
    if (!self->compatSrtcpDetected) {
      self->compatSignalPending = TRUE;
      GST_INFO_OBJECT(self, "vek_compatable_UNENCRYPTED_SRTCP detected");
    }
    self->compatSrtcpDetected = TRUE;
    GST_DEBUG_OBJECT(self, "forwarding vek_compatable_UNENCRYPTED_SRTCP RTCP buffer");
    return buffer;
  }
  GST_WARNING_OBJECT(self, "SRTCP authenticate failed, ssrc: %x", ssrc);
  count_failure(self);
  gst_buffer_unref(buffer);
  return nullptr;
}

// Owns `buffer`, which is forwarded, decrypted into `out` or released. A dropped packet returns
// GST_FLOW_OK so that it does not stop the stream; an unknown packet type is an error.
static GstFlowReturn vek_srtp_decoder_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekSRTPDecoder* self = VEK_SRTP_DECODER(parent);
  GstBuffer* out = nullptr;
  GstFlowReturn result = GST_FLOW_OK;
  gboolean keepAlive = FALSE;
  g_mutex_lock(&self->lock);
  if (!self->cryptoEnabled) {
    out = buffer;
  } else if (vek_srtp_is_stunkeepalive(buffer)) {
    // With crypto off a keep-alive is forwarded like any other buffer. The flag spares it the drop
    // log line below.
    keepAlive = TRUE;
    gst_buffer_unref(buffer);
  } else {
    if (!self->session.ctxList && !self->noKeysReported) {
      // Every packet will fail authentication and count towards the threshold report.
      GST_WARNING_OBJECT(self, "SRTP decryption is enabled but no SRTP keys are set");
      self->noKeysReported = TRUE;
    }
    if (self->packetType == 0) {
      out = receive_rtp(self, buffer);
    } else if (self->packetType == 1) {
      out = receive_rtcp(self, buffer);
    } else {
      gst_buffer_unref(buffer);
      result = GST_FLOW_ERROR;
    }
  }
  // Copied and cleared under the lock, as other threads may change the flags afterwards. The
  // signal goes out unlocked because GMutex is not recursive: a handler that resets the failure
  // counter or writes "crypto-settings" takes the lock again.
  gboolean signal = self->compatSignalPending;
  gboolean detected = self->compatSrtcpDetected;
  self->compatSignalPending = FALSE;
  g_mutex_unlock(&self->lock);
  if (signal) g_signal_emit(self, vek_srtp_decoder_signals[SIGNAL_COMPAT_DETECTED], 0, detected);
  if (out) return gst_pad_push(self->srcpad, out);
  if (!keepAlive) GST_INFO_OBJECT(self, "SRTP dropping packet");
  return result;
}

// Class handler of the reset signal. Clearing the latch along with the count lets the threshold
// report a second time.
static void reset_authentication_failures(VekSRTPDecoder* self) {
  g_mutex_lock(&self->lock);
  self->authFailures = 0;
  self->authFailureReported = FALSE;
  g_mutex_unlock(&self->lock);
}

// Moves only the switch and leaves keys and session as they are. Clearing noKeysReported re-arms
// the chain's warning about missing keys.
static void set_crypto_enabled(VekSRTPDecoder* self, gboolean enabled) {
  self->cryptoEnabled = enabled;
  self->noKeysReported = FALSE;
}

static GstStateChangeReturn vek_srtp_decoder_change_state(GstElement* element, GstStateChange transition) {
  VekSRTPDecoder* self = VEK_SRTP_DECODER(element);
  // The base class goes first. It deactivated the pads on the way from PAUSED to READY, so no
  // chain call is running when the session is reset below.
  GstStateChangeReturn ret = GST_ELEMENT_CLASS(vek_srtp_decoder_parent_class)->change_state(element, transition);
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && ret != GST_STATE_CHANGE_FAILURE)
    vek_srtp_repeat_refusal(element, vek_srtp_decoder_debug, &self->lock, &self->cryptoEnabled,
                            &self->refusedSettings);
  // cryptoEnabled keeps its value while params and session are reset, so settings must be written
  // again before the next run that decrypts.
  if (transition == GST_STATE_CHANGE_READY_TO_NULL) {
    g_mutex_lock(&self->lock);
    vek_srtp_crypt_params_init(&self->params);
    SRTPSession_resetSession(&self->session);
    g_mutex_unlock(&self->lock);
  }
  return ret;
}

static void vek_srtp_decoder_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekSRTPDecoder* self = VEK_SRTP_DECODER(object);
  switch (id) {
    case PROP_CRYPTO_SETTINGS: {
      const gchar* settings = g_value_get_string(value);
      std::string why;
      g_mutex_lock(&self->lock);
      // packetType goes in as it stands now, so "packet-type" has to be written before
      // "crypto-settings".
      gboolean applied = vek_srtp_apply_settings(&self->session, &self->params, &self->cryptoEnabled, settings,
                                                 self->packetType, vek_srtp_decoder_print, self, &why);
      self->noKeysReported = FALSE;
      vek_srtp_note_refusal(&self->refusedSettings, applied, why);
      g_mutex_unlock(&self->lock);
      GST_DEBUG_OBJECT(self, "setting crypto key to %s", vek_srtp_masked_settings(settings).c_str());
      // Posted after the unlock, because a bus sync handler can run application code that comes
      // back to this element.
      if (!applied) vek_srtp_report_bad_settings(GST_ELEMENT(self), vek_srtp_decoder_debug, why);
      break;
    }
    case PROP_AUTH_FAILURE_THRESHOLD:
      GST_DEBUG_OBJECT(self, "setting the authentication threshold to %d failed keys", g_value_get_uint(value));
      g_mutex_lock(&self->lock);
      self->authFailureThreshold = g_value_get_uint(value);
      // A lowered threshold takes effect at once: with 60 failures counted, writing 50 reports now
      // rather than on the next failure.
      if (self->authFailures >= self->authFailureThreshold) report_failures(self);
      g_mutex_unlock(&self->lock);
      break;
    case PROP_PACKET_TYPE: self->packetType = g_value_get_uint(value); break;
    case PROP_SSRC: self->ssrc = g_value_get_uint(value); break;
    case PROP_CRYPTO_ENABLED:
      self->cryptoEnabled = g_value_get_boolean(value);
      self->noKeysReported = FALSE;
      break;
    case PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP: self->vekCompatibleUnencryptedSrtcp = g_value_get_boolean(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void vek_srtp_decoder_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekSRTPDecoder* self = VEK_SRTP_DECODER(object);
  switch (id) {
    case PROP_CRYPTO_SETTINGS:
      GST_DEBUG_OBJECT(self, "getting crypto key");
      // A fixed text, so the key cannot be read back through the property.
      g_value_set_string(value, "crypto key");
      break;
    case PROP_AUTH_FAILURES: g_value_set_uint(value, self->authFailures); break;
    case PROP_AUTH_FAILURE_THRESHOLD: g_value_set_uint(value, self->authFailureThreshold); break;
    case PROP_PACKET_TYPE: g_value_set_uint(value, self->packetType); break;
    case PROP_SSRC: g_value_set_uint(value, self->ssrc); break;
    case PROP_CRYPTO_ENABLED: g_value_set_boolean(value, self->cryptoEnabled); break;
    case PROP_CRYPTO_METHOD: g_value_set_string(value, vek_srtp_crypto_method_string(&self->params)); break;
    case PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP: g_value_set_boolean(value, self->vekCompatibleUnencryptedSrtcp); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// Dispose can run more than once and needs the lock, so the lock and refusedSettings go in
// finalize, which runs once.
static void vek_srtp_decoder_dispose(GObject* object) {
  VekSRTPDecoder* self = VEK_SRTP_DECODER(object);
  g_mutex_lock(&self->lock);
  SRTPSession_resetSession(&self->session);
  g_mutex_unlock(&self->lock);
  G_OBJECT_CLASS(vek_srtp_decoder_parent_class)->dispose(object);
}

static void vek_srtp_decoder_finalize(GObject* object) {
  g_free(VEK_SRTP_DECODER(object)->refusedSettings);
  g_mutex_clear(&VEK_SRTP_DECODER(object)->lock);
  G_OBJECT_CLASS(vek_srtp_decoder_parent_class)->finalize(object);
}

static void vek_srtp_decoder_class_init(VekSRTPDecoderClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_srtp_decoder_set_property;
  gobject_class->get_property = vek_srtp_decoder_get_property;
  gobject_class->dispose = vek_srtp_decoder_dispose;
  gobject_class->finalize = vek_srtp_decoder_finalize;
  const GParamFlags rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  const GParamFlags ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
  // The ids are matched by position and are all guint, so the order must follow
  // VekSrtpPropertyIds; a swapped pair would still compile.
  vek_srtp_install_common_properties(gobject_class, {PROP_CRYPTO_SETTINGS, PROP_PACKET_TYPE, PROP_SSRC,
                                                     PROP_CRYPTO_ENABLED, PROP_CRYPTO_METHOD,
                                                     PROP_VEK_COMPATIBLE_UNENCRYPTED_SRTCP});
  g_object_class_install_property(gobject_class, PROP_AUTH_FAILURES,
      g_param_spec_uint("authentication-failures", "Authentication Failures",
                        "The number of consecutive authentication failuresthat have been logged at present", 0, 1000, 0,
                        ro));
  g_object_class_install_property(gobject_class, PROP_AUTH_FAILURE_THRESHOLD,
      g_param_spec_uint("authentication-failure-threshold", "Authentication Failure Threshold",
                        "The number of consecutive authentication failuresbefore authentication_failed message is "
                        "passed tothe host application",
                        1, 1000, 50, rw));
  // Action signals let the application call in by emitting them by name, which runs the class
  // handler given here.
  vek_srtp_decoder_signals[SIGNAL_RESET_AUTH_FAILURES] = g_signal_new_class_handler(
      "reset-authentication-failure-counter", G_TYPE_FROM_CLASS(klass),
      GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION), G_CALLBACK(reset_authentication_failures), nullptr, nullptr,
      g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  vek_srtp_decoder_signals[SIGNAL_SET_CRYPTO_ENABLED] = g_signal_new_class_handler(
      "set-crypto-enabled", G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
      G_CALLBACK(set_crypto_enabled), nullptr, nullptr, g_cclosure_marshal_VOID__BOOLEAN, G_TYPE_NONE, 1,
      G_TYPE_BOOLEAN);
  vek_srtp_decoder_signals[SIGNAL_COMPAT_DETECTED] =
      g_signal_new("vek-compatible-unencrypted-srtcp-detected", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                   nullptr, nullptr, g_cclosure_marshal_VOID__BOOLEAN, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "SRTP Packet Decoder", "Codec/Payloader/Network",
                                        "Decodes SRTP packets into RTP for transmission", "Morlund Telecom");
  element_class->change_state = vek_srtp_decoder_change_state;
  // Class init runs before the first instance is set up, and instance init already logs to this
  // category.
  GST_DEBUG_CATEGORY_INIT(vek_srtp_decoder_debug, "veksrtpdec", 0, "Morlund GStreamer SRTP Decoder");
}

static void vek_srtp_decoder_init(VekSRTPDecoder* self) {
  g_mutex_init(&self->lock);
  // The chain takes a null ctxList to mean that there are no keys.
  memset(&self->session, 0, sizeof self->session);
  self->authFailureThreshold = 100;
  vek_srtp_crypt_params_init(&self->params);
  GST_DEBUG_OBJECT(self, "creating SRTP src pad");
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  GST_DEBUG_OBJECT(self, "creating SRTP sink pad");
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, vek_srtp_decoder_chain);
  // Caps queries on one pad are answered by the peer beyond the other, so the ANY templates do not
  // hide what the neighbours accept.
  GST_PAD_SET_PROXY_CAPS(self->sinkpad);
  GST_PAD_SET_PROXY_CAPS(self->srcpad);
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
}

// GST_RANK_NONE keeps the element out of automatic plugging; pipelines create it by name.
gboolean vek_srtp_decoder_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "veksrtpdecoder", GST_RANK_NONE, VEK_TYPE_SRTP_DECODER);
}
