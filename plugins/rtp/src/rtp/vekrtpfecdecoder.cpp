// vekrtpfecdecoder: repairs an incoming RTP stream from its RFC 5109 FEC packets.
#define GLIB_DISABLE_DEPRECATION_WARNINGS  // "stats" is a GValueArray by interface
#include "plugins/rtp/src/rtp/vekrtpfecdecoder.h"

#include "plugins/rtp/functional/protocols/rtp_fec/fecLossStatistics.h"
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>

// Passes RTP through and hands the packets of enabled streams to an RFC 5109 decoder. Writing
// "fec-states" creates a record per media SSRC and starts or stops its decoder; the chain function
// finds the record for a packet and lets the decoder work on the buffer in place. Depending on the
// result it drops the packet, forwards it, or forwards a rebuilt one in its place, whose number it
// notes to catch a late original. Streams without a running decoder pass untouched. The lock is
// needed because properties may be used from threads other than the streaming one.
GST_DEBUG_CATEGORY_STATIC(vek_rtp_fec_decoder_debug);
#define GST_CAT_DEFAULT vek_rtp_fec_decoder_debug

namespace {

// Sequence numbers of recently recovered packets, so that their late originals are dropped.
struct RRW {
  // Next slot to write; once all 8 are used, this is the oldest entry, which gets overwritten.
  guint index;
  struct {
    guint16 seq;
    // How many more RRW_check calls compare this entry. 0 marks a free slot, so an all-zero window
    // is empty and does not match sequence number 0.
    guint life;
  } entries[8];
};

void RRW_reset(RRW* w) { memset(w, 0, sizeof *w); }

void RRW_add(RRW* w, guint16 seq) {
  w->entries[w->index] = {seq, 16};
  w->index = (w->index + 1) % 8;
}

// Returns FALSE when seq was recovered recently. There is no early exit because each call has to
// age all live entries: one added with life 16 is compared in the next 16 calls and skipped from
// the 17th on. Only packets that the decoder neither consumed nor replaced get here, so FEC
// packets do not age the window.
gboolean RRW_check(RRW* w, guint16 seq) {
  gboolean fresh = TRUE;
  for (auto& e : w->entries) {
    if (!e.life) continue;
    if (e.seq == seq) fresh = FALSE;
    e.life--;
  }
  return fresh;
}

// Allocated with g_new0 and freed with g_free, so members must be plain data that needs no
// constructor or destructor. burst exists only from decoder start to stop. corrupt, once set,
// stays set for the life of the record, even across a stop and restart.
struct SsrcRecord {
  fecDecoderState state;
  mediaBurstLossDetection* burst;
  RRW recent;
  gboolean corrupt;
};

// Value destructor of fec_states. The burst struct itself came from g_new0, so it needs a g_free
// after its own destroy call.
void free_record(gpointer data) {
  auto* r = static_cast<SsrcRecord*>(data);
  stopFecDecoder(&r->state);
  if (r->burst) {
    mediaBurstLossDetection_destroy(r->burst);
    g_free(r->burst);
  }
  g_free(r);
}

}  // namespace

struct _VekRtpFecDecoder {
  GstElement parent;
  GstPad* sinkpad;
  GstPad* srcpad;
  GMutex lock;  // guards the table and all records
  // Payload type by which FEC packets are recognised; a decoder gets its own copy when it starts.
  guint payload_number;
  gboolean dry_run;
  GHashTable* fec_states;  // media SSRC -> SsrcRecord*
};

G_DEFINE_TYPE(VekRtpFecDecoder, vek_rtp_fec_decoder, GST_TYPE_ELEMENT)

enum { PROP_0, PROP_FEC_STATES, PROP_PAYLOAD_NUMBER, PROP_STATS, PROP_DRY_RUN, PROP_CORRUPT_FEC_DETECTED };

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static GstFlowReturn vek_rtp_fec_decoder_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekRtpFecDecoder* self = VEK_RTP_FEC_DECODER(parent);
  g_mutex_lock(&self->lock);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  // A buffer that does not map as RTP skips all of this and is pushed unchanged.
  if (gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
    guint8 pt = gst_rtp_buffer_get_payload_type(&rtp);
    guint16 seq = gst_rtp_buffer_get_seq(&rtp);
    // A FEC packet may have an SSRC of its own and name the stream it protects as its single CSRC.
    // With SSRC 500 and CSRC 100 it goes to the record of 100; other packets go to the record of
    // their own SSRC.
    guint32 key = (pt == self->payload_number && gst_rtp_buffer_get_csrc_count(&rtp) == 1)
                      ? gst_rtp_buffer_get_csrc(&rtp, 0)
                      : gst_rtp_buffer_get_ssrc(&rtp);
    gst_rtp_buffer_unmap(&rtp);
    auto* rec = static_cast<SsrcRecord*>(g_hash_table_lookup(self->fec_states, GUINT_TO_POINTER(key)));
    // No RTP packet on a UDP path exceeds 64 KiB; a larger buffer passes untouched.
    if (rec && rec->state.decoderOn && gst_buffer_get_size(buffer) <= 12 + 65535) {
      // Runs before the decoder, which may rewrite the buffer; pt and seq describe the packet as
      // it arrived.
      if (rec->burst) mediaBurstLossDetection_process(rec->burst, pt, seq, guint16(self->payload_number));
      // The decoder writes into the data. A shared buffer is exchanged for a copy here, so only
      // the returned pointer may be used from now on.
      buffer = gst_buffer_make_writable(buffer);
      GstMapInfo map;
      gst_buffer_map(buffer, &map, GST_MAP_READWRITE);
      // The RTP mapping succeeded, so at least 12 bytes exist, and the size limit above caps the
      // rest: map.size - 12 lies in 0..65535 and the cast below loses nothing.
      rxFecResult result;
      // The protected length is everything after the 12-byte fixed header (RFC 5109).
      fecReceiveRtp(&rec->state, map.data, guint16(map.size - 12), &result);
      gst_buffer_unmap(buffer, &map);
      // Tested first, so a FEC or rejected packet does not go downstream whatever else the result
      // says.
      if (result.isFec || result.rejected) {
        gst_buffer_unref(buffer);
        buffer = nullptr;
      } else if (result.recovered) {
        // recoveredLength leaves out the fixed header: 160 makes a 172-byte packet. The size has
        // to be set before the buffer is mapped as RTP again, because that check looks at the
        // whole buffer.
        gst_buffer_set_size(buffer, 12 + rec->state.recoveredLength);
        if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
          GST_DEBUG_OBJECT(self, "recovered packet is not valid RTP, dropped");
          gst_buffer_unref(buffer);
          buffer = nullptr;
        } else {
          // seq still holds the number of the packet that arrived, so the rebuilt one's number is
          // read from its own header.
          guint16 recoveredSeq = gst_rtp_buffer_get_seq(&rtp);
          gst_rtp_buffer_unmap(&rtp);
          GST_BUFFER_FLAG_SET(buffer, VEK_BUFFER_FLAG_FEC_RECOVERED);
          RRW_add(&rec->recent, recoveredSeq);
        }
      } else if (!RRW_check(&rec->recent, seq)) {
        GST_DEBUG_OBJECT(self, "packet %u arrived after its recovery, dropped", seq);
        gst_buffer_unref(buffer);
        buffer = nullptr;
      }
      // One rejection is enough to make this stream's decoder state ignore FEC;
      // "corrupt-fec-detected" then reports the SSRC.
      if (result.rejected) {
        rec->state.ignoreFec = TRUE;
        rec->corrupt = TRUE;
      }
    }
  }
  g_mutex_unlock(&self->lock);
  // Pushed after the unlock, so downstream code can use this element's properties without a
  // deadlock. A dropped packet counts as OK.
  return buffer ? gst_pad_push(self->srcpad, buffer) : GST_FLOW_OK;
}

// The caller holds the lock. The table maps an SSRC to zero (off) or non-zero (on), is only read,
// and stays the caller's. SSRCs missing from it keep their state.
static void set_fec_states(VekRtpFecDecoder* self, GHashTable* table) {
  if (!table) return;
  GHashTableIter it;
  gpointer k, v;
  g_hash_table_iter_init(&it, table);
  while (g_hash_table_iter_next(&it, &k, &v)) {
    auto* rec = static_cast<SsrcRecord*>(g_hash_table_lookup(self->fec_states, k));
    // An SSRC gets a record even if it is listed as off, and then shows up in the tables built by
    // flag_table.
    if (!rec) {
      rec = g_new0(SsrcRecord, 1);
      RRW_reset(&rec->recent);
      rxFecInitDecoder(&rec->state, guint16(self->payload_number));
      g_hash_table_insert(self->fec_states, k, rec);
    }
    gboolean on = GPOINTER_TO_INT(v) != 0;
    // Only a change of state acts, so writing the same table twice neither restarts a running
    // decoder nor clears its window.
    if (!rec->state.decoderOn && on) {
      // Taken over only at the start, so set "payload-number" before enabling a stream.
      rec->state.fecPayloadType = guint16(self->payload_number);
      startFecDecoder(&rec->state, FALSE);
      rec->burst = g_new0(mediaBurstLossDetection, 1);
      // The size 2 must match "burst-loss-vector-size" in get_stats, which reports 2^2 = 4
      // counters.
      mediaBurstLossDetection_create(rec->burst, 2);
      // Entries do not age while the decoder is off; without this reset, numbers from before the
      // pause could cause new packets to be dropped.
      RRW_reset(&rec->recent);
    } else if (rec->state.decoderOn && !on) {
      stopFecDecoder(&rec->state);
      if (rec->burst) {
        mediaBurstLossDetection_destroy(rec->burst);
        g_free(rec->burst);
        rec->burst = nullptr;
      }
    }
  }
}

// The caller holds the lock and owns the returned array. It has one structure per running decoder,
// so it is empty when none runs.
static GValueArray* get_stats(VekRtpFecDecoder* self) {
  GValueArray* array = g_value_array_new(0);
  GHashTableIter it;
  gpointer k, v;
  g_hash_table_iter_init(&it, self->fec_states);
  while (g_hash_table_iter_next(&it, &k, &v)) {
    auto* rec = static_cast<SsrcRecord*>(v);
    if (!rec->state.decoderOn) continue;
    GstStructure* s = gst_structure_new(
        "application/x-rtp-fec-stats", "ssrc", G_TYPE_UINT, GPOINTER_TO_UINT(k), "ext-highest-fec-seq", G_TYPE_UINT,
        fecDecoderState_getFECextendedMaxSequenceNumber(&rec->state), "packets-recovered", G_TYPE_UINT,
        fecDecoderState_getNumMediaRecovered(&rec->state), "packets-lost", G_TYPE_UINT,
        fecDecoderState_getNumMediaLost(&rec->state), "ext-highest-media-seq", G_TYPE_UINT,
        fecDecoderState_getMediaExtendedMaxSequenceNumber(&rec->state), NULL);
    if (rec->burst) {
      guint c11 = mediaBurstLossDetection_getIntervalBurstLossCounter11(rec->burst);
      guint c10 = mediaBurstLossDetection_getIntervalBurstLossCounter10(rec->burst);
      guint c01 = mediaBurstLossDetection_getIntervalBurstLossCounter01(rec->burst);
      guint c00 = mediaBurstLossDetection_getIntervalBurstLossCounter00(rec->burst);
      // The counter index is the two-digit pattern read as binary: 01 is 1, 10 is 2, 11 is 3.
      gst_structure_set(s, "burst-loss-vector-size", G_TYPE_UINT, 2u, "burst-loss-counter-0", G_TYPE_UINT, c00,
                        "burst-loss-counter-1", G_TYPE_UINT, c01, "burst-loss-counter-2", G_TYPE_UINT, c10,
                        "burst-loss-counter-3", G_TYPE_UINT, c11, NULL);
    }
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GST_TYPE_STRUCTURE);
    g_value_take_boxed(&value, s);
    // Append stores a copy. The unset then frees s, which the value took over above.
    g_value_array_append(array, &value);
    g_value_unset(&value);
  }
  return array;
}

// Builds a new SSRC table with a flag for each record, running or not. It is a snapshot: later
// changes do not show in it. A pointer property frees nothing, so whoever reads it has to destroy
// the table. The "fec-states" form can be written back as it is.
static GHashTable* flag_table(VekRtpFecDecoder* self, bool corrupt) {
  GHashTable* out = g_hash_table_new(g_direct_hash, g_direct_equal);
  GHashTableIter it;
  gpointer k, v;
  g_hash_table_iter_init(&it, self->fec_states);
  while (g_hash_table_iter_next(&it, &k, &v)) {
    auto* rec = static_cast<SsrcRecord*>(v);
    g_hash_table_insert(out, k, GINT_TO_POINTER(corrupt ? rec->corrupt : rec->state.decoderOn));
  }
  return out;
}

static void vek_rtp_fec_decoder_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekRtpFecDecoder* self = VEK_RTP_FEC_DECODER(object);
  // Held for the whole write, so the chain function sees a new "fec-states" table applied
  // completely or not at all.
  g_mutex_lock(&self->lock);
  switch (id) {
    case PROP_FEC_STATES: set_fec_states(self, static_cast<GHashTable*>(g_value_get_pointer(value))); break;
    case PROP_PAYLOAD_NUMBER: self->payload_number = g_value_get_uint(value); break;
    case PROP_DRY_RUN: {
      self->dry_run = g_value_get_boolean(value);
      GHashTableIter it;
      gpointer k, v;
      g_hash_table_iter_init(&it, self->fec_states);
      while (g_hash_table_iter_next(&it, &k, &v))
        toggleDryRunDecoding(&static_cast<SsrcRecord*>(v)->state, self->dry_run);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
  g_mutex_unlock(&self->lock);
}

static void vek_rtp_fec_decoder_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekRtpFecDecoder* self = VEK_RTP_FEC_DECODER(object);
  switch (id) {
    case PROP_FEC_STATES:
      g_mutex_lock(&self->lock);
      g_value_set_pointer(value, flag_table(self, false));
      g_mutex_unlock(&self->lock);
      break;
    case PROP_PAYLOAD_NUMBER: g_value_set_uint(value, self->payload_number); break;
    case PROP_STATS:
      g_mutex_lock(&self->lock);
      g_value_take_boxed(value, get_stats(self));
      g_mutex_unlock(&self->lock);
      break;
    case PROP_DRY_RUN: g_value_set_boolean(value, self->dry_run); break;
    case PROP_CORRUPT_FEC_DETECTED:
      g_mutex_lock(&self->lock);
      g_value_set_pointer(value, flag_table(self, true));
      g_mutex_unlock(&self->lock);
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void vek_rtp_fec_decoder_dispose(GObject* object) {
  VekRtpFecDecoder* self = VEK_RTP_FEC_DECODER(object);
  g_mutex_lock(&self->lock);
  // Destroying the table runs free_record on each record. Dispose can run again, hence the test
  // and the null.
  if (self->fec_states) g_hash_table_destroy(self->fec_states);
  self->fec_states = nullptr;
  g_mutex_unlock(&self->lock);
  G_OBJECT_CLASS(vek_rtp_fec_decoder_parent_class)->dispose(object);
}

static void vek_rtp_fec_decoder_finalize(GObject* object) {
  // Cleared only here, because a repeated dispose still locks it.
  g_mutex_clear(&VEK_RTP_FEC_DECODER(object)->lock);
  G_OBJECT_CLASS(vek_rtp_fec_decoder_parent_class)->finalize(object);
}

static void vek_rtp_fec_decoder_class_init(VekRtpFecDecoderClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_rtp_fec_decoder_set_property;
  gobject_class->get_property = vek_rtp_fec_decoder_get_property;
  gobject_class->dispose = vek_rtp_fec_decoder_dispose;
  gobject_class->finalize = vek_rtp_fec_decoder_finalize;
  // Neither set has the construct flag, so the defaults below are not applied by GObject; init has
  // to set the same values.
  const GParamFlags rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  const GParamFlags ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_FEC_STATES,
      g_param_spec_pointer("fec-states", "Enables or disable FEC", "Enables (TRUE) or Disables (FALSE) the use of FEC", rw));
  g_object_class_install_property(gobject_class, PROP_PAYLOAD_NUMBER,
      g_param_spec_uint("payload-number", "Payoad number", "Payload number us of packets recovered by FEC", 0, 127, 22, rw));
  g_object_class_install_property(gobject_class, PROP_STATS,
      g_param_spec_boxed("stats", "Statistics", "Current FEC statistics for each SSRC", G_TYPE_VALUE_ARRAY, ro));
  g_object_class_install_property(gobject_class, PROP_DRY_RUN,
      g_param_spec_boolean("toggle-dry-run-decoding", "Enable or disable dry run decoding",
                           "Enables (TRUE) or Disables (FALSE) the use of dry-run-decoding (to detect corrupt FEC)", TRUE,
                           rw));
  g_object_class_install_property(gobject_class, PROP_CORRUPT_FEC_DETECTED,
      g_param_spec_pointer("corrupt-fec-detected", "Corrupt FEC detected", "Corrupt FEC has been detected, ignoring FEC", ro));
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "RTP FEC Packet Decoder", "Codec/Payloader/Network",
                                        "Decodes RTP FEC packets and injects missing packets in the RTP stream",
                                        "Morlund Telecom");
  GST_DEBUG_CATEGORY_INIT(vek_rtp_fec_decoder_debug, "vekrtpfecdec", 0, "Morlund GStreamer RTP FEC Decoder");
}

static void vek_rtp_fec_decoder_init(VekRtpFecDecoder* self) {
  g_mutex_init(&self->lock);
  self->payload_number = 22;
  self->dry_run = TRUE;
  // Keys are SSRCs stored in the pointer and need no destructor; values are owned by the table.
  self->fec_states = g_hash_table_new_full(g_direct_hash, g_direct_equal, nullptr, free_record);
  GST_DEBUG_OBJECT(self, "creating src pad");
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  GST_DEBUG_OBJECT(self, "creating sink pad");
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, vek_rtp_fec_decoder_chain);
  // Caps queries on the sink are answered from what lies downstream, since the ANY templates say
  // nothing about the stream.
  GST_PAD_SET_PROXY_CAPS(self->sinkpad);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}

gboolean vek_rtp_fec_decoder_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekrtpfecdecoder", GST_RANK_NONE, VEK_TYPE_RTP_FEC_DECODER);
}
