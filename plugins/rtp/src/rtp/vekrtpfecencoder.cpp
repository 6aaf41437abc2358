// vekrtpfecencoder: RFC 5109 FEC packets injected into the outgoing RTP stream.
#include "plugins/rtp/src/rtp/vekrtpfecencoder.h"

#include "plugins/rtp/functional/protocols/rtp_fec/fecEncoderState.h"
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>

// Passes RTP packets through and builds parity for them on the side, one open group at a time. The
// chain function decides under the lock whether a packet joins the group, add_to_group folds it
// into the running buffer, and finish_group turns that buffer into a packet ready to send. Pushing
// happens after the lock is released: the media packet first, then at most two finished FEC
// packets. Downstream events set the frame type that steers protection. Enabling the element, or a
// new media SSRC, restarts the group state through start_encoding.
GST_DEBUG_CATEGORY_STATIC(vek_rtp_fec_encoder_debug);
#define GST_CAT_DEFAULT vek_rtp_fec_encoder_debug

// Largest protected length: 30 header bytes + 1698 fill the FEC buffer.
static constexpr guint kFecBufferSize = 1728;
static constexpr guint kMaxProtectedLength = 1698;

// FRAME_NONE is -1, so the zero-filled instance would start as FRAME_I; init therefore sets the
// field explicitly. Only FRAME_SUPER_P and FRAME_DISCARDABLE change what the chain function does.
enum FrameType { FRAME_NONE = -1, FRAME_I, FRAME_P, FRAME_LONG_TERM, FRAME_SUPER_P, FRAME_DISCARDABLE };

struct _VekRtpFecEncoder {
  GstElement parent;
  GstPad* sinkpad;
  GstPad* srcpad;
  GMutex lock;  // guards everything below against the streaming thread and property calls
  gboolean fec_enabled;
  fecEncoderState fec_state;
  // Owned here while a group is open; finish_group hands the reference over and clears the
  // pointer.
  GstBuffer* running_fec_buffer;
  // Read only by start_encoding, so a new value waits for the next enable or SSRC change.
  guint max_interval;
  // Copied into fec_state only when "enabled" is set to TRUE, so set it before that.
  guint payload_number;
  gboolean use_frame_type;
  guint fec_sent;
  gint frame_type;
  gboolean unique_fec_ssrc;
};

G_DEFINE_TYPE(VekRtpFecEncoder, vek_rtp_fec_encoder, GST_TYPE_ELEMENT)

enum { PROP_0, PROP_ENABLED, PROP_MAX_INTERVAL, PROP_PAYLOAD_NUMBER, PROP_STATS, PROP_USE_FRAME_TYPE, PROP_UNIQUE_FEC_SSRC };

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static void drop_running_buffer(VekRtpFecEncoder* self) {
  if (self->running_fec_buffer) gst_buffer_unref(self->running_fec_buffer);
  self->running_fec_buffer = nullptr;
}

// Discards an unfinished group without sending it. The running buffer has to go together with the
// group state, because add_to_group allocates a new buffer only when groupCount is 0.
static void start_encoding(VekRtpFecEncoder* self) {
  self->fec_sent = 0;
  fecEncState_startFecEncoding(&self->fec_state, guint16(self->max_interval), self->unique_fec_ssrc);
  // Assigned after the start call so that this random value is the one createFEC receives; each
  // restart draws a new one.
  if (self->unique_fec_ssrc) self->fec_state.fecSsrc = g_random_int();
  drop_running_buffer(self);
}

// With use_frame_type off every packet qualifies. With it on, packets seen before any frame-type
// event still qualify, as FRAME_NONE is not FRAME_DISCARDABLE.
static gboolean should_packet_be_protected(VekRtpFecEncoder* self) {
  return !self->use_frame_type || self->frame_type != FRAME_DISCARDABLE;
}

// Closes the open group: the running buffer becomes a finished FEC packet.
static GstBuffer* finish_group(VekRtpFecEncoder* self) {
  fecEncoderState& st = self->fec_state;
  GstBuffer* fec = self->running_fec_buffer;
  self->running_fec_buffer = nullptr;
  // Trims the 1728-byte allocation to the headers plus the longest protected length: with a
  // longest length of 1000 the packet becomes 1026 bytes, or 1030 with its own SSRC. This must run
  // before maxPayloadLength is cleared below.
  gst_buffer_set_size(fec, st.maxPayloadLength + (st.uniqueSsrc ? 30 : 26));
  self->fec_sent++;
  // createFEC received the current number when the group was opened, so advancing it here gives
  // the next group a fresh one.
  st.fecSequenceNumber++;
  st.flushPending = FALSE;
  st.groupCount = 0;
  st.maxPayloadLength = 0;
  return fec;
}

// Expects media to point at the start of the RTP packet while length leaves out the 12-byte fixed
// header. The caller must already have checked that the length fits and that the open group can
// cover this packet.
static void add_to_group(VekRtpFecEncoder* self, const guint8* media, guint16 length) {
  fecEncoderState& st = self->fec_state;
  GstMapInfo map;
  if (st.groupCount == 0) {
    self->running_fec_buffer = gst_buffer_new_allocate(nullptr, kFecBufferSize, nullptr);
    gst_buffer_map(self->running_fec_buffer, &map, GST_MAP_WRITE);
    // A fresh allocation has undefined contents, while RFC 5109 parity treats shorter packets as
    // padded with zeros up to the longest one.
    memset(map.data, 0, kFecBufferSize);
    createFEC(map.data, media, length, guint8(st.payloadType), st.fecSequenceNumber, st.uniqueSsrc, st.fecSsrc);
  } else {
    gst_buffer_map(self->running_fec_buffer, &map, GST_MAP_WRITE);
    updateFEC(map.data, media, length, st.uniqueSsrc);
  }
  gst_buffer_unmap(self->running_fec_buffer, &map);
  st.groupCount++;
  // Packets in a group may differ in length; the longest decides the size of the finished packet.
  // Lengths 200, 900 and 500 give 900.
  if (length > st.maxPayloadLength) st.maxPayloadLength = length;
  st.encoderStats.aggregateMediaPayload += length;
  if (st.groupCount >= st.groupSize) {
    // Only raises the flag; the chain function sees it and calls finish_group, which lowers it
    // again.
    st.flushPending = TRUE;
    st.encoderStats.aggregateFecPayload += st.maxPayloadLength;
    // Slots 0 to 7 count groups of 1 to 8 packets and slot 8 collects all larger ones: a group of
    // 4 goes to slot 3, groups of 9 and 16 both to slot 8.
    st.encoderStats.fecCovering[st.groupCount > 8 ? 8 : st.groupCount - 1]++;
  }
}

static GstFlowReturn vek_rtp_fec_encoder_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekRtpFecEncoder* self = VEK_RTP_FEC_ENCODER(parent);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  // A buffer that does not parse as RTP is forwarded untouched and never reaches the encoder.
  if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return gst_pad_push(self->srcpad, buffer);
  gboolean marker = gst_rtp_buffer_get_marker(&rtp);
  guint32 ssrc = gst_rtp_buffer_get_ssrc(&rtp);
  gst_rtp_buffer_unmap(&rtp);

  // Two slots suffice: one packet can close the old group because it does not fit the mask, then
  // close the new group it has just opened, for example as the marked end of a super-P frame.
  GstBuffer* pending[2] = {nullptr, nullptr};
  int pendingCount = 0;
  g_mutex_lock(&self->lock);
  fecEncoderState& st = self->fec_state;
  if (self->fec_enabled) {
    if (!st.encoderOn || !should_packet_be_protected(self)) {
      st.encoderStats.mediaNotCovered++;
    } else {
      GstMapInfo map;
      gst_buffer_map(buffer, &map, GST_MAP_READ);
      // RFC 5109 protects everything after the fixed header: CSRCs, extension, padding too.
      guint length = guint(map.size) - 12;
      if (length > kMaxProtectedLength) {
        st.encoderStats.tooLongPayload++;
      } else {
        if (st.groupCount != 0) {
          GstMapInfo fmap;
          gst_buffer_map(self->running_fec_buffer, &fmap, GST_MAP_READ);
          // The protected SSRC is read back from the running FEC packet, so no separate field has
          // to be kept in step with it. It is compared before coverability is acted on, because
          // sequence numbers of different SSRCs are unrelated.
          guint32 protectedSsrc = fecMediaSsrc(fmap.data, st.uniqueSsrc);
          gboolean coverable = fecCanCover(fmap.data, map.data, st.uniqueSsrc);
          gst_buffer_unmap(self->running_fec_buffer, &fmap);
          if (protectedSsrc != ssrc) {
            GST_DEBUG_OBJECT(self, "SSRC changed. Resetting FEC encoder. old ssrc:%8X, new ssrc:%8X", protectedSsrc,
                             ssrc);
            // The half-built group of the old SSRC is dropped, and the current packet then opens a
            // new group.
            start_encoding(self);
          } else if (!coverable) {
            // Every packet folded in must be marked in the 16-bit mask: close the group first.
            pending[pendingCount++] = finish_group(self);
          }
        }
        add_to_group(self, map.data, guint16(length));
        // The marker bit ends a frame, so a super-P frame gets its FEC at once instead of waiting
        // for the group to fill. This test does not depend on use_frame_type.
        if (st.flushPending || (self->frame_type == FRAME_SUPER_P && marker)) pending[pendingCount++] = finish_group(self);
      }
      gst_buffer_unmap(buffer, &map);
    }
  }
  // Released before any push, so a slow or re-entrant downstream element does not block property
  // calls.
  g_mutex_unlock(&self->lock);

  // The push below gives away the caller's reference; this extra one keeps the timestamps readable
  // for the FEC packets.
  GstBuffer* media = gst_buffer_ref(buffer);
  GST_DEBUG_OBJECT(self, "Forwarding RTP buffer");
  GstFlowReturn ret = gst_pad_push(self->srcpad, buffer);
  for (int i = 0; i < pendingCount; ++i) {
    // After a failed push the remaining FEC packets still belong to this function and must be
    // freed; the first failure is what upstream gets back.
    if (ret != GST_FLOW_OK) {
      gst_buffer_unref(pending[i]);
      continue;
    }
    GST_DEBUG_OBJECT(self, "Forwarding RTP FEC buffer");
    gst_buffer_copy_into(pending[i], media, GST_BUFFER_COPY_TIMESTAMPS, 0, -1);
    ret = gst_pad_push(self->srcpad, pending[i]);
  }
  gst_buffer_unref(media);
  return ret;
}

static gboolean vek_rtp_fec_encoder_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  VekRtpFecEncoder* self = VEK_RTP_FEC_ENCODER(parent);
  // Custom downstream events are serialized with the buffers, so a frame type applies to exactly
  // the packets that follow it, until the next such event.
  if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_DOWNSTREAM) {
    static const struct {
      const char* name;
      gint type;
    } kFrameTypes[] = {{"frame-type-i", FRAME_I}, {"frame-type-p", FRAME_P}, {"frame-type-long-term", FRAME_LONG_TERM},
                       {"frame-type-super-p", FRAME_SUPER_P}, {"frame-type-discardable", FRAME_DISCARDABLE}};
    const GstStructure* s = gst_event_get_structure(event);
    for (const auto& f : kFrameTypes) {
      if (s && gst_structure_has_name(s, f.name)) {
        self->frame_type = f.type;
        gst_event_unref(event);
        return TRUE;
      }
    }
  }
  // Other events, including custom ones with an unknown name or no structure, travel on; the push
  // takes over the reference.
  return gst_pad_push_event(self->srcpad, event);
}

static void vek_rtp_fec_encoder_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekRtpFecEncoder* self = VEK_RTP_FEC_ENCODER(object);
  g_mutex_lock(&self->lock);
  switch (id) {
    case PROP_ENABLED:
      self->fec_enabled = g_value_get_boolean(value);
      // Setting TRUE again while already enabled also restarts: the open group is lost and the
      // "stats" count returns to 0.
      if (self->fec_enabled) {
        self->fec_state.payloadType = guint16(self->payload_number);
        start_encoding(self);
      } else {
        fecEncState_stopFecEncoding(&self->fec_state);
        drop_running_buffer(self);
      }
      break;
    case PROP_MAX_INTERVAL: self->max_interval = g_value_get_uint(value); break;
    case PROP_PAYLOAD_NUMBER: self->payload_number = g_value_get_uint(value); break;
    case PROP_USE_FRAME_TYPE:
      self->use_frame_type = g_value_get_boolean(value);
      // Forgets the type announced earlier, so it cannot affect packets until a new event arrives.
      self->frame_type = FRAME_NONE;
      break;
    case PROP_UNIQUE_FEC_SSRC: self->unique_fec_ssrc = g_value_get_boolean(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
  g_mutex_unlock(&self->lock);
}

static void vek_rtp_fec_encoder_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekRtpFecEncoder* self = VEK_RTP_FEC_ENCODER(object);
  switch (id) {
    case PROP_ENABLED: g_value_set_boolean(value, self->fec_enabled); break;
    case PROP_MAX_INTERVAL: g_value_set_uint(value, self->max_interval); break;
    case PROP_PAYLOAD_NUMBER: g_value_set_uint(value, self->payload_number); break;
    case PROP_STATS: g_value_set_uint(value, self->fec_sent); break;
    case PROP_USE_FRAME_TYPE: g_value_set_boolean(value, self->use_frame_type); break;
    case PROP_UNIQUE_FEC_SSRC: g_value_set_boolean(value, self->unique_fec_ssrc); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void vek_rtp_fec_encoder_dispose(GObject* object) {
  VekRtpFecEncoder* self = VEK_RTP_FEC_ENCODER(object);
  g_mutex_lock(&self->lock);
  if (self->fec_enabled) fecEncState_stopFecEncoding(&self->fec_state);
  fecEncoderState_reset(&self->fec_state);
  drop_running_buffer(self);
  g_mutex_unlock(&self->lock);
  G_OBJECT_CLASS(vek_rtp_fec_encoder_parent_class)->dispose(object);
}

static void vek_rtp_fec_encoder_finalize(GObject* object) {
  // The mutex is cleared here and not in dispose, because dispose itself locks it and GObject may
  // run dispose more than once.
  g_mutex_clear(&VEK_RTP_FEC_ENCODER(object)->lock);
  G_OBJECT_CLASS(vek_rtp_fec_encoder_parent_class)->finalize(object);
}

static void vek_rtp_fec_encoder_class_init(VekRtpFecEncoderClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_rtp_fec_encoder_set_property;
  gobject_class->get_property = vek_rtp_fec_encoder_get_property;
  gobject_class->dispose = vek_rtp_fec_encoder_dispose;
  gobject_class->finalize = vek_rtp_fec_encoder_finalize;
  const GParamFlags rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_ENABLED,
      g_param_spec_boolean("enabled", "Enables or disable FEC", "Enables (TRUE) or Disables (FALSE) the use of FEC",
                           FALSE, rw));
  // The upper bound of 16 matches the 16-bit mask that marks the packets of a group.
  g_object_class_install_property(gobject_class, PROP_MAX_INTERVAL,
      g_param_spec_uint("max-interval", "Maxiumn interval", "Max number of packets between each FEC packet", 1, 16, 4, rw));
  g_object_class_install_property(gobject_class, PROP_PAYLOAD_NUMBER,
      g_param_spec_uint("payload-number", "Payoad number", "Payload number used for FEC packets", 0, 127, 22, rw));
  g_object_class_install_property(gobject_class, PROP_STATS,
      g_param_spec_uint("stats", "Statistics", "Only total fec sent at the momenet", 0, G_MAXUINT, 0,
                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_USE_FRAME_TYPE,
      g_param_spec_boolean("use-frame-type", "Use Frame Type", "Protect only certian frames", FALSE, rw));
  g_object_class_install_property(gobject_class, PROP_UNIQUE_FEC_SSRC,
      g_param_spec_boolean("unique-fec-ssrc", "Unique FEC SSRC", "SSRC of FEC packet will not be media SSRC", FALSE, rw));
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "RTP FEC Packet Encoder", "Codec/Payloader/Network",
                                        "Encodes RTP FEC packets and injects them in the RTP stream", "Morlund Telecom");
  GST_DEBUG_CATEGORY_INIT(vek_rtp_fec_encoder_debug, "vekrtpfecenc", 0, "Morlund GStreamer RTP FEC Encoder");
}

static void vek_rtp_fec_encoder_init(VekRtpFecEncoder* self) {
  g_mutex_init(&self->lock);
  // These repeat the defaults declared in class_init: GObject does not apply them by itself to
  // properties that are not construct properties.
  self->max_interval = 4;
  self->payload_number = 22;
  self->frame_type = FRAME_NONE;
  fecEncoderState_init(&self->fec_state, 0);
  GST_DEBUG_OBJECT(self, "creating src pad");
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  GST_DEBUG_OBJECT(self, "creating sink pad");
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, vek_rtp_fec_encoder_chain);
  gst_pad_set_event_function(self->sinkpad, vek_rtp_fec_encoder_sink_event);
  // Caps queries on the sink pad are answered by the peer of the source pad, so both sides
  // negotiate as if this element were absent.
  GST_PAD_SET_PROXY_CAPS(self->sinkpad);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}

gboolean vek_rtp_fec_encoder_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekrtpfecencoder", GST_RANK_NONE, VEK_TYPE_RTP_FEC_ENCODER);
}
