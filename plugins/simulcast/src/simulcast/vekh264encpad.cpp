// VekH264EncPad: negotiation, encoder life cycle and NAL output of one simulcast stream.
#include "plugins/simulcast/src/simulcast/vekh264encpad.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "plugins/simulcast/codec/encode/vekh264enc.h"
#include "plugins/simulcast/src/simulcast/encodersize.h"
#include "plugins/simulcast/src/simulcast/vekh264encbsprivate.h"

#define GST_CAT_DEFAULT vek_h264encbs_debug

// One output stream of the bin. The bin hands each picture to vek_h264enc_pad_process, which
// settles caps, creates the encoder when the caps change, and runs it; the encoder then calls
// nal_cb, which pushes the units downstream before the call returns. Settings and key-unit
// requests may arrive from other threads, so they go through the lock or the atomic. The other
// fields have no guard of their own and rely on the streaming thread being their only user.
struct _VekH264EncPad {
  // Must stay the first member: GObject casts between the instance and its parent type by address.
  GstPad parent;

  std::mutex settingsLock;  // guards the two records between property writes and pictures
  // Read only when an encoder is created, so a change here waits for the next src_setcaps that
  // gets that far.
  vek_h264_enc_create_params createParams;
  // Copied for every picture, so a change here takes effect at the next one, with no new encoder.
  vek_h264_enc_exec_params execParams;
  // Set by a downstream request or by the creation of an encoder, and cleared by the picture that
  // takes it. Several requests before one picture merge into a single intra request.
  std::atomic<int> forceKeyUnit;

  // Streaming thread only (and dispose).
  vek_h264_enc_handle* handle;
  gboolean streamStarted;  // stream-start pushed
  gboolean needSegment;    // the next data must be preceded by the current segment
  gboolean warnedNoEncoder;  // the missing encoder was reported since the last success
};

G_DEFINE_TYPE(VekH264EncPad, vek_h264enc_pad, GST_TYPE_PAD)

enum {
  // GObject reserves property id 0, so the real ids start at 1.
  PROP_0,
  PROP_MAX_MBPS,
  PROP_MAX_STATIC_MBPS,
  PROP_LEVEL,
  PROP_INTRA_PERIOD,
  PROP_GOP_SIZE,
  PROP_TEMPORAL_LEVELS,
  PROP_ACTIVE_TEMPORAL_LEVELS,
  PROP_BITRATE,
  PROP_MAX_REF_FRAMES,
  PROP_QP,
  PROP_MIN_QP,
  PROP_MAX_QP,
};

// Borrows the parent pointer without taking a reference. The result is null while the pad is
// outside a bin of this type, so callers have to test it.
static VekH264EncBS* parent_bin(VekH264EncPad* pad) {
  GstObject* parent = GST_OBJECT_PARENT(pad);
  return parent && VEK_IS_H264ENCBS(parent) ? VEK_H264ENCBS(parent) : nullptr;
}

// Clearing the handle makes a repeated call harmless, which dispose needs because GObject may run
// it more than once. It also lets vek_h264enc_pad_process see that there is no encoder.
void vek_h264enc_pad_free_encoder(VekH264EncPad* pad) {
  if (pad->handle) {
    vek_h264_enc_destroy(pad->handle);
    pad->handle = nullptr;
  }
}

// ---- encoder callbacks (inside vek_h264_enc_execute, streaming thread) ----

static uint8_t nal_cb(const uint8_t* nal, int32_t nal_size, const uint8_t*, int32_t, int32_t, int32_t, int32_t last,
                      void* user_data) {
  auto* pad = static_cast<VekH264EncPad*>(user_data);
  VekH264EncBS* bin = parent_bin(pad);
  if (!bin || nal_size <= 0) return 0;
  if (bin->lastFlow != GST_FLOW_OK) return 0;  // an earlier unit of this picture failed
  // The byte after a four-byte start code is the NAL header: the low five bits are the unit type
  // and the two bits above the reference priority. For 0x65 that gives type 5 and priority 3. A
  // unit of four bytes or fewer is logged as 0; the value serves only the log.
  const int header = nal_size > 4 ? nal[4] : 0;
  GST_DEBUG_OBJECT(pad, "Push NAL unit at pad %s:%s (size %zu, type %d, pri %d)", GST_DEBUG_PAD_NAME(pad),
                   size_t(nal_size), header & 31, (header >> 5) & 3);
  // Copied, because the encoder writes its next unit over the same memory while downstream may
  // still hold this one.
  GstBuffer* out = gst_buffer_new_memdup(nal, gsize(nal_size));
  if (bin->currentBuffer)
    gst_buffer_copy_into(out, bin->currentBuffer, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS),
                         0, -1);
  // Only the first unit pushed for a picture carries its discontinuity and gap marks.
  if (bin->pushedThisPicture) gst_buffer_unset_flags(out, GstBufferFlags(GST_BUFFER_FLAG_DISCONT | GST_BUFFER_FLAG_GAP));
  // The marker is set on the last unit of the picture and cleared on the others, since the flags
  // copied from the input buffer may already contain it.
  if (last)
    gst_buffer_set_flags(out, GST_BUFFER_FLAG_MARKER);
  else
    gst_buffer_unset_flags(out, GST_BUFFER_FLAG_MARKER);
  // The push takes over the buffer, so nothing is released here even on failure. The result is
  // kept in the bin, where it stops later units of this picture and decides what
  // vek_h264enc_pad_process returns.
  bin->lastFlow = gst_pad_push(GST_PAD(pad), out);
  if (bin->lastFlow == GST_FLOW_OK)
    bin->pushedThisPicture = TRUE;
  else
    GST_WARNING_OBJECT(pad, "gst_pad_push returned %s. padname = %s", gst_flow_get_name(bin->lastFlow),
                       GST_PAD_NAME(pad));
  return 0;  // consumed: the encoder reuses its output buffer from the start
}

static void report_error_cb(void* user_data, int32_t severity, const char* file, int32_t line, const char* message) {
  auto* pad = static_cast<VekH264EncPad*>(user_data);
  VekH264EncBS* bin = parent_bin(pad);
  if (!bin) return;
  // Severity 2 is treated as fatal: it posts an element error on the bus and sets lastFlow, so the
  // picture fails even if the encoder's own status reports success. Other severities are only
  // logged.
  if (severity == 2) {
    GST_ERROR_OBJECT(pad, "Encoder core reported: %s", message);
    GST_ELEMENT_ERROR(bin, STREAM, ENCODE, (nullptr), ("%s (%s:%d)", message, file, line));
    bin->lastFlow = GST_FLOW_ERROR;
  } else {
    GST_INFO_OBJECT(pad, "Encoder core reported: %s", message);
  }
}

// ---- negotiation ----

// The template caps with the width and height ranges capped at the input size.
static GstCaps* src_caps(VekH264EncPad* pad, GstCaps* filter) {
  GstCaps* caps = gst_pad_get_pad_template_caps(GST_PAD(pad));
  VekH264EncBS* bin = parent_bin(pad);
  if (bin) {
    const VekEncInputFormat in = vek_h264encbs_input_format(bin);
    if (in.width || in.height) {
      // Template caps are shared, so they must be made writable before their ranges are narrowed.
      caps = gst_caps_make_writable(caps);
      for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        GstStructure* s = gst_caps_get_structure(caps, i);
        const struct {
          const char* field;
          int limit;
        } limits[] = {{"width", in.width}, {"height", in.height}};
        for (const auto& l : limits) {
          const GValue* v = gst_structure_get_value(s, l.field);
          // A limit of 0 means that dimension of the input is not known yet, and its range stays
          // as it is. Fields that are not ranges are left alone too.
          if (v && GST_VALUE_HOLDS_INT_RANGE(v) && l.limit > 0) {
            // Both bounds are read before the field is set, because setting it replaces the value
            // v points to.
            const int lo = gst_value_get_int_range_min(v);
            const int hi = gst_value_get_int_range_max(v);
            const int top = hi < l.limit ? hi : l.limit;
            // An integer range needs a minimum below its maximum, so a range that has shrunk to
            // one value is written as a plain integer. With an input width of 1280, a range of 16
            // to 4096 becomes 16 to 1280; with an input width of 16 it becomes the integer 16.
            if (lo < top)
              gst_structure_set(s, l.field, GST_TYPE_INT_RANGE, lo, top, nullptr);
            else
              gst_structure_set(s, l.field, G_TYPE_INT, top, nullptr);
          }
        }
      }
    }
  }
  if (filter) {
    // The filter comes first so that its order of preference survives. It stays the caller's,
    // while the unfiltered caps are released here.
    GstCaps* limited = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(caps);
    caps = limited;
  }
  return caps;
}

// Width and height nearest the input, frame rate nearest the input's.
static GstCaps* fixate(VekH264EncPad* pad, GstCaps* caps) {
  // Takes ownership of the caps passed in and returns a reference that the caller must release.
  // The caps must not be empty, because structure 0 is used below.
  caps = gst_caps_make_writable(caps);
  caps = gst_caps_truncate(caps);
  VekH264EncBS* bin = parent_bin(pad);
  if (bin) {
    const VekEncInputFormat in = vek_h264encbs_input_format(bin);
    GstStructure* s = gst_caps_get_structure(caps, 0);
    gst_structure_fixate_field_nearest_int(s, "width", in.width);
    gst_structure_fixate_field_nearest_int(s, "height", in.height);
    // The denominator starts at -1, so until a frame rate is known this field is left to the
    // general fixation at the end.
    if (in.fpsD > 0) gst_structure_fixate_field_nearest_fraction(s, "framerate", in.fpsN, in.fpsD);
  }
  return gst_caps_fixate(caps);
}

// Checks fixed caps and, when they are accepted, creates the encoder for them.
static gboolean src_setcaps(VekH264EncPad* pad, GstCaps* caps) {
  g_return_val_if_fail(caps != nullptr, FALSE);
  g_return_val_if_fail(gst_caps_is_fixed(caps), FALSE);
  // Returns before the old encoder is freed leave it running with its old caps; a failure after
  // that leaves the pad with none. The caller pushes the caps event only on TRUE, so downstream
  // never hears of caps that were turned down here.
  VekH264EncBS* bin = parent_bin(pad);
  if (!bin) return FALSE;
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  int outW = 0, outH = 0;
  if (!gst_structure_has_name(s, "video/x-h264") || !gst_structure_get_int(s, "width", &outW) ||
      !gst_structure_get_int(s, "height", &outH))
    return FALSE;
  const VekEncInputFormat in = vek_h264encbs_input_format(bin);
  switch (vek_simulcast::checkOutputSize(in.width, in.height, outW, outH)) {
    case vek_simulcast::SizeVerdict::kOk: break;
    case vek_simulcast::SizeVerdict::kOdd:
      GST_WARNING_OBJECT(pad, "Only even width and height is supported, %dx%d not valid.", outW, outH);
      return FALSE;
    case vek_simulcast::SizeVerdict::kUpscaling:
      GST_WARNING_OBJECT(pad, "Upscaling is not supported (%dx%d -> %dx%d)", in.width, in.height, outW, outH);
      return FALSE;
    case vek_simulcast::SizeVerdict::kAspectRatio:
      GST_WARNING_OBJECT(pad, "Resolution has different aspect ratio (%dx%d -> %dx%d)", in.width, in.height, outW,
                         outH);
      return FALSE;
    case vek_simulcast::SizeVerdict::kInputTooWide:
    case vek_simulcast::SizeVerdict::kNoInput:
      return FALSE;
  }

  vek_h264_enc_create_params create;
  {
    // The lock covers only the update and the copy, so creating the encoder does not hold up
    // property access. The guess is written to the shared record: with 3 temporal levels and 0
    // reference frames it stores 3, which the property then reads back and which stays 3 if the
    // levels change later.
    std::lock_guard<std::mutex> lock(pad->settingsLock);
    pad->createParams.width = outW;
    pad->createParams.height = outH;
    // The callbacks get a plain pointer without a reference. The pad therefore has to outlive its
    // encoder, which it does by destroying the handle in dispose.
    pad->createParams.user_data = pad;
    pad->createParams.error_callback = report_error_cb;
    pad->createParams.nal_callback = nal_cb;
    // "Guess" means one reference per temporal level; the guess is kept from now on.
    if (pad->createParams.max_ref_frames == 0) pad->createParams.max_ref_frames = pad->createParams.temporal_levels;
    create = pad->createParams;
  }
  GST_INFO_OBJECT(pad, "Create encoder for pad %s:%s, resolution %dx%d", GST_DEBUG_PAD_NAME(pad), outW, outH);
  GST_DEBUG_OBJECT(pad, "Encoder parameters: width %d, height %d, ref frames %d, temporal levels %d", create.width,
                   create.height, create.max_ref_frames, create.temporal_levels);
  vek_h264enc_pad_free_encoder(pad);
  // A new encoder has no earlier pictures to refer to, so its first picture is requested as intra.
  pad->forceKeyUnit.store(1);
  pad->handle = vek_h264_enc_create(&create);
  if (!pad->handle) {
    GST_ERROR_OBJECT(pad, "Unable to allocate core encoder for pad %s:%s", GST_DEBUG_PAD_NAME(pad));
    return FALSE;
  }
  return TRUE;
}

// GStreamer requires stream-start before caps and segment, so this runs ahead of both. A flush
// drops the segment but keeps stream-start, which is why a flush does not clear this flag.
static void ensure_stream_start(VekH264EncPad* pad, VekH264EncBS* bin) {
  if (pad->streamStarted) return;
  gst_pad_push_event(GST_PAD(pad), vek_h264encbs_new_stream_start(bin, GST_PAD(pad)));
  pad->streamStarted = TRUE;
}

// Pushes whatever segment the bin holds at this moment, so several segments arriving between two
// pictures lead to one push of the latest.
static void ensure_segment(VekH264EncPad* pad, VekH264EncBS* bin) {
  if (!pad->needSegment) return;
  gst_pad_push_event(GST_PAD(pad), vek_h264encbs_new_segment(bin));
  pad->needSegment = FALSE;
}

// Brings the pad's caps in line with what downstream accepts. Runs before every picture but
// queries only when the pad has no caps yet or downstream asked for reconfiguration; a
// refused size is asked for again at the next picture.
static void renegotiate(VekH264EncPad* pad, VekH264EncBS* bin) {
  GstPad* p = GST_PAD(pad);
  // This check also clears the pad's reconfigure flag, so it is called once and the answer kept.
  const gboolean reconfigure = gst_pad_check_reconfigure(p);
  GstCaps* current = gst_pad_get_current_caps(p);
  if (current && !reconfigure) {
    gst_caps_unref(current);
    return;
  }
  GstCaps* ours = src_caps(pad, nullptr);
  GstCaps* allowed = gst_pad_peer_query_caps(p, ours);
  gst_caps_unref(ours);
  GST_DEBUG_OBJECT(pad, "Allowed caps %" GST_PTR_FORMAT, allowed);
  // An empty answer changes nothing: a pad that has caps keeps them and its encoder, and a pad
  // without caps queries again at the next picture.
  if (allowed && !gst_caps_is_empty(allowed)) {
    GstCaps* fixed = fixate(pad, allowed);
    // fixate has taken this reference, so it must not be released again below.
    allowed = nullptr;
    GST_DEBUG_OBJECT(pad, "Fixed caps %" GST_PTR_FORMAT, fixed);
    // Equal caps keep the running encoder. Recreating it would lose its reference pictures and
    // force an intra picture for nothing.
    if (!current || !gst_caps_is_equal(current, fixed)) {
      if (src_setcaps(pad, fixed)) {
        // The order is encoder, stream-start, caps: downstream learns of the caps only once an
        // encoder for them exists.
        ensure_stream_start(pad, bin);
        gst_pad_push_event(p, gst_event_new_caps(fixed));
      } else {
        // The flag was cleared by the check above. Without setting it again, a pad that still has
        // its old caps would return early at the next picture and not retry.
        gst_pad_mark_reconfigure(p);
      }
    }
    gst_caps_unref(fixed);
  }
  if (allowed) gst_caps_unref(allowed);
  if (current) gst_caps_unref(current);
}

// ---- per picture ----

gboolean vek_h264enc_pad_process(VekH264EncPad* pad, const guint8* picture) {
  GstPad* p = GST_PAD(pad);
  VekH264EncBS* bin = parent_bin(pad);
  if (!bin) return FALSE;
  // An unlinked pad counts as success, so one unused stream does not fail the picture for the
  // others.
  if (!gst_pad_is_linked(p)) {
    GST_DEBUG_OBJECT(pad, "Pad %s:%s is not linked, skip encoding", GST_DEBUG_PAD_NAME(pad));
    return TRUE;
  }
  renegotiate(pad, bin);
  if (!pad->handle) {
    // Downstream refused every size so far: said once, not at every picture.
    if (!pad->warnedNoEncoder) g_critical("%s:%s: encpad->handle", GST_DEBUG_PAD_NAME(pad));
    pad->warnedNoEncoder = TRUE;
    return FALSE;
  }
  // Cleared once an encoder exists, so that losing it later is reported again.
  pad->warnedNoEncoder = FALSE;
  ensure_segment(pad, bin);

  GST_DEBUG_OBJECT(pad, "Process data for pad %s:%s", GST_DEBUG_PAD_NAME(pad));
  const VekEncInputFormat in = vek_h264encbs_input_format(bin);
  vek_h264_enc_exec_params exec;
  {
    std::lock_guard<std::mutex> lock(pad->settingsLock);
    // The picture works on this copy. A property write during encoding waits for the next picture,
    // and the per-picture fields below do not reach the stored settings.
    exec = pad->execParams;
  }
  exec.framerate = int32_t(in.framerate);
  exec.input = picture;
  exec.input_width = in.width;
  exec.input_height = in.height;
  // Exchanged, so that a request arriving while this picture is prepared is never lost.
  exec.intra_request = pad->forceKeyUnit.exchange(0) != 0;
  exec.max_bytes_per_packet = int32_t(bin->maxBytesPerPacket.load());
  // One buffer can serve all pads because they encode in turn and nal_cb copies each unit out
  // before returning.
  exec.output_buffer = bin->nalBuffer;
  GST_DEBUG_OBJECT(pad,
                   "Execute encode frame with parameters: intra %d, bitrate %u, framerate %u, max_mbps %u, "
                   "max_static_mbps %u, active levels %d",
                   exec.intra_request, guint(exec.bitrate), guint(exec.framerate), exec.max_mbps,
                   exec.max_static_mbps, exec.active_temporal_levels);
  // Must be reset before execution: nal_cb drops units while lastFlow is not OK, so a failure left
  // by another pad or an earlier picture would silence this one.
  bin->lastFlow = GST_FLOW_OK;
  const int32_t status = vek_h264_enc_execute(pad->handle, &exec);
  GST_DEBUG_OBJECT(pad, "Execute returned %d", status);
  // Bit 0 of the status means success, so 1 and 3 pass while 0 and 2 fail. A more specific result
  // already set by a push, such as flushing, is kept instead of being replaced by a general error.
  if (!(status & 1)) {
    if (bin->lastFlow == GST_FLOW_OK) bin->lastFlow = GST_FLOW_ERROR;
    return FALSE;
  }
  // The encoder can succeed while downstream refused a unit, so the push result has the final
  // word.
  return bin->lastFlow == GST_FLOW_OK;
}

// Takes ownership of the event: each path either pushes it or releases it.
void vek_h264enc_pad_forward_event(VekH264EncPad* pad, GstEvent* event) {
  VekH264EncBS* bin = parent_bin(pad);
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEGMENT:
      // Sent before the pad's next data, after its stream-start and caps.
      pad->needSegment = TRUE;
      // Upstream's own event is not passed on; ensure_segment builds a new one from the bin's
      // segment when it is needed.
      gst_event_unref(event);
      return;
    case GST_EVENT_FLUSH_STOP:
      pad->needSegment = TRUE;  // flushing drops the pad's sticky segment
      break;
    case GST_EVENT_EOS:
      if (bin) {
        // A stream may end before its first picture. EOS still has to follow a stream-start and a
        // segment, so any that are outstanding go out now.
        ensure_stream_start(pad, bin);
        ensure_segment(pad, bin);
      }
      break;
    default:
      // Sticky events must not come before stream-start, so they are dropped until it has been
      // sent. Events that are not sticky, such as flush-start, still pass.
      if (!pad->streamStarted && GST_EVENT_IS_STICKY(event)) {
        gst_event_unref(event);  // nothing downstream to describe yet
        return;
      }
      break;
  }
  gst_pad_push_event(GST_PAD(pad), event);
}

// ---- pad functions ----

static gboolean src_query(GstPad* pad, GstObject* parent, GstQuery* query) {
  if (GST_QUERY_TYPE(query) == GST_QUERY_CAPS) {
    GstCaps* filter = nullptr;
    gst_query_parse_caps(query, &filter);
    GstCaps* caps = src_caps(VEK_H264ENC_PAD(pad), filter);
    gst_query_set_caps_result(query, caps);
    // The query holds its own reference to the result, so ours is released.
    gst_caps_unref(caps);
    return TRUE;
  }
  return gst_pad_query_default(pad, parent, query);
}

static gboolean src_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  VekH264EncPad* self = VEK_H264ENC_PAD(pad);
  if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_UPSTREAM &&
      gst_structure_has_name(gst_event_get_structure(event), "GstForceKeyUnit")) {
    // Handled here and not sent upstream, so only this pad's encoder makes an intra picture and
    // the other streams carry on undisturbed.
    self->forceKeyUnit.store(1);
    gst_event_unref(event);
    return TRUE;
  }
  if (GST_EVENT_TYPE(event) == GST_EVENT_RECONFIGURE) {
    // GStreamer has already marked the pad for reconfiguration when this event arrives, and
    // renegotiate picks up that mark. Upstream need not change, because only this output does.
    gst_event_unref(event);  // the pad renegotiates its own output before the next picture
    return TRUE;
  }
  VekH264EncBS* bin = parent && VEK_IS_H264ENCBS(parent) ? VEK_H264ENCBS(parent) : nullptr;
  if (!bin) {
    // An event function owns its event, so it must be released even when there is nowhere to send
    // it.
    gst_event_unref(event);
    return FALSE;
  }
  return vek_h264encbs_push_upstream(bin, event);
}

// ---- properties ----

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekH264EncPad* self = VEK_H264ENC_PAD(object);
  std::lock_guard<std::mutex> lock(self->settingsLock);
  vek_h264_enc_create_params& c = self->createParams;
  vek_h264_enc_exec_params& e = self->execParams;
  switch (id) {
    case PROP_MAX_MBPS: e.max_mbps = g_value_get_uint(value); break;
    case PROP_MAX_STATIC_MBPS: e.max_static_mbps = g_value_get_uint(value); break;
    case PROP_LEVEL: c.level = int32_t(g_value_get_uint(value)); break;
    case PROP_INTRA_PERIOD: e.intra_period = int32_t(g_value_get_uint(value)); break;
    case PROP_GOP_SIZE: e.gop_size = int32_t(g_value_get_uint(value)); break;
    case PROP_TEMPORAL_LEVELS: c.temporal_levels = int32_t(g_value_get_uint(value)); break;
    case PROP_ACTIVE_TEMPORAL_LEVELS: e.active_temporal_levels = g_value_get_int(value); break;
    case PROP_BITRATE: e.bitrate = int32_t(g_value_get_uint(value)); break;
    case PROP_MAX_REF_FRAMES: c.max_ref_frames = int32_t(g_value_get_uint(value)); break;
    case PROP_QP: e.qp = int32_t(g_value_get_uint(value)); break;
    case PROP_MIN_QP: e.min_qp = int32_t(g_value_get_uint(value)); break;
    case PROP_MAX_QP: e.max_qp = int32_t(g_value_get_uint(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Reads the stored records, not the running encoder, so a create setting may read back a value the
// encoder does not use yet.
static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekH264EncPad* self = VEK_H264ENC_PAD(object);
  std::lock_guard<std::mutex> lock(self->settingsLock);
  const vek_h264_enc_create_params& c = self->createParams;
  const vek_h264_enc_exec_params& e = self->execParams;
  switch (id) {
    case PROP_MAX_MBPS: g_value_set_uint(value, e.max_mbps); break;
    case PROP_MAX_STATIC_MBPS: g_value_set_uint(value, e.max_static_mbps); break;
    case PROP_LEVEL: g_value_set_uint(value, guint(c.level)); break;
    case PROP_INTRA_PERIOD: g_value_set_uint(value, guint(e.intra_period)); break;
    case PROP_GOP_SIZE: g_value_set_uint(value, guint(e.gop_size)); break;
    case PROP_TEMPORAL_LEVELS: g_value_set_uint(value, guint(c.temporal_levels)); break;
    case PROP_ACTIVE_TEMPORAL_LEVELS: g_value_set_int(value, e.active_temporal_levels); break;
    case PROP_BITRATE: g_value_set_uint(value, guint(e.bitrate)); break;
    case PROP_MAX_REF_FRAMES: g_value_set_uint(value, guint(c.max_ref_frames)); break;
    case PROP_QP: g_value_set_uint(value, guint(e.qp)); break;
    case PROP_MIN_QP: g_value_set_uint(value, guint(e.min_qp)); break;
    case PROP_MAX_QP: g_value_set_uint(value, guint(e.max_qp)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void vek_h264enc_pad_dispose(GObject* object) {
  // Done in dispose, while the pad is still a valid object for the encoder's callback pointer.
  vek_h264enc_pad_free_encoder(VEK_H264ENC_PAD(object));
  G_OBJECT_CLASS(vek_h264enc_pad_parent_class)->dispose(object);
}

static void vek_h264enc_pad_finalize(GObject* object) {
  VekH264EncPad* self = VEK_H264ENC_PAD(object);
  // GObject frees the instance without running C++ destructors, so the members built by placement
  // new in init are destroyed by hand.
  self->settingsLock.~mutex();
  self->forceKeyUnit.~atomic();
  G_OBJECT_CLASS(vek_h264enc_pad_parent_class)->finalize(object);
}

static void vek_h264enc_pad_class_init(VekH264EncPadClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->set_property = set_property;
  gobject_class->get_property = get_property;
  gobject_class->dispose = vek_h264enc_pad_dispose;
  gobject_class->finalize = vek_h264enc_pad_finalize;
  // None of these properties is set at construction, so the defaults declared below are only
  // descriptive; vek_h264enc_pad_init has to store the same values. GObject refuses values outside
  // the declared ranges with a warning before set_property is reached.
  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_MAX_MBPS,
      g_param_spec_uint("max-mbps", "Max Mbps", "Maximum allowed dynamic macroblocks per second", 1, G_MAXUINT,
                        G_MAXUINT, rw));
  g_object_class_install_property(gobject_class, PROP_MAX_STATIC_MBPS,
      g_param_spec_uint("max-static-mbps", "Max static Mbps", "Maximum allowed static macroblocks per second", 1,
                        G_MAXUINT, G_MAXUINT, rw));
  g_object_class_install_property(gobject_class, PROP_LEVEL,
      g_param_spec_uint("level", "Level", "Level indicator as defined by H.264. 13 = Level 1.3", 10, 51, 40, rw));
  g_object_class_install_property(gobject_class, PROP_INTRA_PERIOD,
      g_param_spec_uint("intra-period", "Intra period", "Number of frames between every intra frame. 0 = disable", 0,
                        G_MAXUINT, 0, rw));
  g_object_class_install_property(gobject_class, PROP_GOP_SIZE,
      g_param_spec_uint("gop-size", "GOP size", "Distance between two frames of lowest temporal level", 1, 255, 1,
                        rw));
  g_object_class_install_property(gobject_class, PROP_TEMPORAL_LEVELS,
      g_param_spec_uint("temporal-levels", "Temporal levels", "Number of temporal levels", 1, 8, 1, rw));
  g_object_class_install_property(gobject_class, PROP_ACTIVE_TEMPORAL_LEVELS,
      g_param_spec_int("active-temporal-levels", "Active temporal level",
                       "Number of active temporal levels (rest is skipped). -1 = all", -1, 8, -1, rw));
  g_object_class_install_property(gobject_class, PROP_BITRATE,
      g_param_spec_uint("bitrate", "Bitrate", "Target video bitrate (in kbps)", 1, G_MAXUINT, 768, rw));
  g_object_class_install_property(gobject_class, PROP_MAX_REF_FRAMES,
      g_param_spec_uint("max-ref-frames", "Max reference frames", "Maximum number of reference frames. 0 = guess.", 0,
                        16, 0, rw));
  // H.264 quantizers for 8-bit video end at 51, which leaves 52 free to mean that no value is
  // forced.
  g_object_class_install_property(gobject_class, PROP_QP,
      g_param_spec_uint("qp", "QP", "Forced quantization parameter for all frames. 52 = disable", 0, 52, 52, rw));
  g_object_class_install_property(gobject_class, PROP_MIN_QP,
      g_param_spec_uint("min-qp", "Min QP", "Minimum quantization parameter", 12, 51, 23, rw));
  g_object_class_install_property(gobject_class, PROP_MAX_QP,
      g_param_spec_uint("max-qp", "Max QP", "Maximum quantization parameter", 12, 51, 43, rw));
}

static void vek_h264enc_pad_init(VekH264EncPad* self) {
  // GObject allocates raw zeroed memory and runs no C++ constructors, so these two members must be
  // constructed before anything uses them.
  new (&self->settingsLock) std::mutex();
  new (&self->forceKeyUnit) std::atomic<int>(0);
  // The library's defaults come first so that every field has a value; the assignments below then
  // override those that are exposed as properties.
  vek_h264_enc_default_create_params(&self->createParams);
  vek_h264_enc_default_exec_params(&self->execParams);
  self->createParams.level = 40;
  // 0 stands for the guess, which src_setcaps resolves when it first creates an encoder.
  self->createParams.max_ref_frames = 0;
  self->createParams.temporal_levels = 1;
  self->execParams.active_temporal_levels = -1;
  self->execParams.bitrate = 768;
  self->execParams.max_mbps = G_MAXUINT;
  self->execParams.max_static_mbps = G_MAXUINT;
  self->execParams.qp = 52;
  self->execParams.max_qp = 43;
  self->execParams.min_qp = 23;
  self->execParams.gop_size = 1;
  self->execParams.intra_period = 0;
  self->handle = nullptr;
  self->streamStarted = FALSE;
  // Starts as TRUE so that even the first data, or an EOS without any, is preceded by a segment.
  self->needSegment = TRUE;
  self->warnedNoEncoder = FALSE;
  GstPad* pad = GST_PAD(self);
  gst_pad_set_query_function(pad, src_query);
  gst_pad_set_event_function(pad, src_event);
}
