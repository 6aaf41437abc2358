// vek_h264temporalfunnel: temporal-layer RTP streams to one H.264 byte-stream.
#include "plugins/simulcast/src/simulcast/vekh264temporalfunnel.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"
#include "plugins/simulcast/src/simulcast/temporalsync.h"

// Merges RTP packets from several request sink pads into one stream of H.264 NAL units. sink_chain
// checks a buffer, queues it in the synchroniser under its RTP timestamp and wakes the source
// pad's task; funnel_loop takes out the packets that are ready, depayloads them and pushes the
// units with the lock released. `flow` ties both sides together: with any value but GST_FLOW_OK
// the sink pads refuse buffers and the task pauses. Stream-start, caps and segment are kept as
// owed flags and sent by the task ahead of the data. FLUSH_STOP or activating the source pad
// starts the task again.
GST_DEBUG_CATEGORY_STATIC(vek_h264_temporal_funnel_debug);
#define GST_CAT_DEFAULT vek_h264_temporal_funnel_debug

namespace {

// Packets wait this many per pad at most: about five seconds of a layer at 2 Mbit/s.
constexpr size_t kMaxQueuedPerPad = 1024;

// A queued RTP packet: one buffer reference, dropped with the entry.
class BufferRef {
 public:
  // Takes over the caller's reference without adding one.
  explicit BufferRef(GstBuffer* b = nullptr) : b_(b) {}
  BufferRef(BufferRef&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  BufferRef& operator=(BufferRef&& o) noexcept {
    // Swapping hands the old buffer to the source object, whose destructor releases it, so no
    // reference is lost and self-assignment does no harm.
    std::swap(b_, o.b_);
    return *this;
  }
  BufferRef(const BufferRef&) = delete;
  BufferRef& operator=(const BufferRef&) = delete;
  ~BufferRef() {
    if (b_) gst_buffer_unref(b_);
  }
  GstBuffer* get() const { return b_; }

 private:
  GstBuffer* b_;
};

using Sync = vek_simulcast::TemporalSync<BufferRef>;

// Packets dropped before they reach the synchroniser; what depayloading drops, the
// depayloader counts.
struct DropCounters {
  guint64 notRtp = 0;  // not a valid RTP packet
};

}  // namespace

// GObject allocates this struct as zeroed bytes and runs no C++ constructors, so each C++ member
// needs a placement new in init and, unless its destructor is trivial, an explicit destructor call
// in finalize.
struct _VekH264TemporalFunnel {
  GstElement parent;
  GstPad* srcpad;

  // Not recursive: it must be released before any call that can come back into the element, such
  // as pushing downstream, posting messages or deactivating a pad.
  std::mutex lock;  // guards everything below
  std::condition_variable cond;
  bool wake;        // there may be work for the task; cleared when the task looks
  Sync sync;
  std::vector<GstPad*> sinkpads;  // newest first, one reference each
  guint nextPadIndex;
  bool needCaps;
  // GST_FLOW_OK while running, otherwise the reason for stopping, which sink_chain returns
  // upstream as it is.
  GstFlowReturn flow;
  bool streamStarted;  // the source pad's stream-start went out
  bool needSegment;
  GstSegment segment;  // the latest TIME segment from upstream
  DropCounters drops;
  // A flag instead of a direct reset, because the flush runs on another thread while the task may
  // be using the depayloader outside the lock.
  bool resetDepayloader;  // open fragmented units belong to a stream that was flushed
  // Used by the source task alone (and by whoever stops it), without the lock.
  vek_simulcast::RtpNalDepayloader depayloader;
};

G_DEFINE_TYPE(VekH264TemporalFunnel, vek_h264_temporal_funnel, GST_TYPE_ELEMENT)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink%d", GST_PAD_SINK, GST_PAD_REQUEST,
    GST_STATIC_CAPS("application/x-rtp, media = (string) \"video\", payload = (int) [ 96, 127 ], "
                    "clock-rate = (int) 90000, encoding-name = (string) \"H264\""));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-h264,stream-format = (string) byte-stream,alignment = (string) nal"));

static void funnel_loop(gpointer data);

static gboolean start_task(VekH264TemporalFunnel* self) {
  GST_DEBUG_OBJECT(self, "Start srcpad task");
  return gst_pad_start_task(self->srcpad, funnel_loop, self, nullptr);
}

static void notify(VekH264TemporalFunnel* self) {
  // The flag makes the wake-up stick: a notification sent while the task is busy pushing would
  // otherwise be lost, because nobody is waiting on the condition then.
  self->wake = true;
  self->cond.notify_one();
}

// Flush procedure (lock held): the task stops at its next look, queued packets go.
static void flush_locked(VekH264TemporalFunnel* self) {
  // Changing `flow` before the wake-up is what makes the task leave its wait and pause, and it
  // turns new buffers away from this moment on.
  self->flow = GST_FLOW_FLUSHING;
  self->sync.flush();
  self->resetDepayloader = true;
  GST_DEBUG_OBJECT(self, "Flush start");
  notify(self);
}

// ---- sink pads ----

static GstFlowReturn sink_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(parent);
  std::unique_lock<std::mutex> lock(self->lock);
  // The chain function owns the buffer, so each early return has to release it, here and below.
  if (self->flow != GST_FLOW_OK) {
    const GstFlowReturn flow = self->flow;
    lock.unlock();
    gst_buffer_unref(buffer);
    return flow;
  }
  // A pad is known to the synchroniser only between the end of request_new_pad and release_pad; a
  // buffer outside that span ends here.
  if (!self->sync.hasPad(pad)) {
    lock.unlock();
    GST_WARNING_OBJECT(pad, "Pad not linked");
    gst_buffer_unref(buffer);
    return GST_FLOW_NOT_LINKED;
  }
  if (self->sync.eos(pad)) {
    lock.unlock();
    GST_DEBUG_OBJECT(pad, "Refuse buffer due to EOS event");
    gst_buffer_unref(buffer);
    return GST_FLOW_EOS;
  }
  // One valid timestamp, PTS or DTS, is enough. The lock is released first because posting the
  // error can run application handlers on this thread.
  if (!GST_BUFFER_PTS_IS_VALID(buffer) && !GST_BUFFER_DTS_IS_VALID(buffer)) {
    lock.unlock();
    GST_ELEMENT_ERROR(self, STREAM, FAILED, ("This element need valid timestamped buffers"),
                      ("Invalid timestamp on buffer"));
    gst_buffer_unref(buffer);
    return GST_FLOW_ERROR;
  }
  vek_simulcast::RtpPacketInfo rtp;
  if (!vek_simulcast::readRtpPacket(buffer, &rtp)) {
    // Counted under the lock; the copy `n` lets the warning be written after its release.
    const guint64 n = ++self->drops.notRtp;
    lock.unlock();
    GST_WARNING_OBJECT(pad, "Dropping a buffer that is not an RTP packet (%" G_GUINT64_FORMAT " so far)", n);
    gst_buffer_unref(buffer);
    // A bad packet is dropped but reported as OK, since an error here would stop the whole
    // upstream stream for one packet.
    return GST_FLOW_OK;
  }
  // Copied before the push because the warning for a late packet is written after the lock is
  // released.
  const uint32_t playout = self->sync.playout();
  const void* id = buffer;  // for the log only: a refused packet is gone with the push
  // The reference moves into the temporary, so from here on `buffer` must not be touched or
  // released, whatever the result.
  switch (self->sync.push(pad, rtp.timestamp, BufferRef(buffer))) {
    case Sync::PushResult::kLate:
      lock.unlock();
      GST_ELEMENT_WARNING(self, STREAM, MUX, ("buffer too late"),
                          ("Buffer %p with ts: %u was too late due to latest playout ts: %u", id, rtp.timestamp,
                           playout));
      // Lateness is no failure of the stream, so upstream may carry on with the next packet.
      return GST_FLOW_OK;
    case Sync::PushResult::kUnknownPad:
      return GST_FLOW_NOT_LINKED;
    case Sync::PushResult::kQueuedDroppedOldest:
      // The new packet was queued at the cost of the oldest one, so the case goes on to wake the
      // task like a normal push.
      GST_WARNING_OBJECT(pad, "Queue full: dropped its oldest packet (%" G_GUINT64_FORMAT " so far)",
                         self->sync.counters().overflow);
      break;
    case Sync::PushResult::kQueued:
      break;
  }
  GST_LOG_OBJECT(pad, "buffer %u %s:%s, %s", rtp.timestamp, GST_DEBUG_PAD_NAME(pad), rtp.marker ? "mark" : "");
  notify(self);
  return GST_FLOW_OK;
}

static gboolean sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(parent);
  GST_DEBUG_OBJECT(pad, "received %s", GST_EVENT_TYPE_NAME(event));
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_START: {
      {
        std::lock_guard<std::mutex> lock(self->lock);
        // A flush on one pad empties the queues of all pads and stops the common output. The event
        // is forwarded after the lock is gone, since a push downstream must not hold it.
        flush_locked(self);
      }
      return gst_pad_push_event(self->srcpad, event);
    }
    case GST_EVENT_FLUSH_STOP: {
      {
        std::lock_guard<std::mutex> lock(self->lock);
        // Only the pad that got the event is reset, while `flow` opens again for the whole
        // element.
        self->sync.resetPad(pad);
        self->needCaps = true;
        self->needSegment = true;  // downstream drops its segment with the flush
        self->flow = GST_FLOW_OK;
      }
      // Sent before the task restarts, so downstream has left its flushing state when the first
      // new unit arrives.
      gst_pad_push_event(self->srcpad, event);
      return start_task(self);
    }
    case GST_EVENT_EOS: {
      std::lock_guard<std::mutex> lock(self->lock);
      const gboolean ok = self->flow == GST_FLOW_OK;
      if (!ok) {
        GST_DEBUG_OBJECT(self, "dropping EOS on pad %s, reason %s", GST_PAD_NAME(pad), gst_flow_get_name(self->flow));
      } else if (self->sync.setEos(pad)) {
        GST_DEBUG_OBJECT(self, "EOS received on pad %s", GST_PAD_NAME(pad));
        notify(self);
      } else {
        GST_DEBUG_OBJECT(self, "EOS received on pad %s, (already received)", GST_PAD_NAME(pad));
      }
      // EOS is never forwarded from here, as the other pads may still deliver. With two pads, the
      // first EOS only marks its pad; after the second, the task drains the queues and sends a
      // single EOS.
      gst_event_unref(event);  // the task sends EOS once every pad has had it
      return ok;
    }
    case GST_EVENT_SEGMENT: {
      const GstSegment* segment = nullptr;
      gst_event_parse_segment(event, &segment);
      // Only TIME segments are accepted; another format makes the handler return FALSE and leaves
      // the stored segment unchanged.
      gboolean ok = segment->format == GST_FORMAT_TIME;
      if (ok) {
        GST_DEBUG_OBJECT(self, "newsegment: rate %g, arate %g, start %" GST_TIME_FORMAT ", stop %" GST_TIME_FORMAT
                               ", time %" GST_TIME_FORMAT,
                         segment->rate, segment->applied_rate, GST_TIME_ARGS(segment->start),
                         GST_TIME_ARGS(segment->stop), GST_TIME_ARGS(segment->time));
        std::lock_guard<std::mutex> lock(self->lock);
        // Upstream pads tend to bring the same segment each. Comparing first means three pads with
        // equal segments cause one segment event downstream rather than three.
        if (!gst_segment_is_equal(segment, &self->segment)) {
          gst_segment_copy_into(segment, &self->segment);
          self->needSegment = true;
        }
      } else {
        GST_DEBUG_OBJECT(self, "received non TIME newsegment");
      }
      // `segment` points into the event, so the event may go only after the copy.
      gst_event_unref(event);
      return ok;
    }
    case GST_EVENT_CAPS:
    case GST_EVENT_STREAM_START:
      // The source pad describes its own stream (H.264 byte-stream, own stream id).
      gst_event_unref(event);
      return TRUE;
    default:
      // Sticky events other than those handled above are dropped with TRUE, so upstream does not
      // see a failure; non-sticky ones pass straight through.
      if (GST_EVENT_IS_STICKY(event)) {
        gst_event_unref(event);  // would overtake the source pad's stream start
        return TRUE;
      }
      return gst_pad_push_event(self->srcpad, event);
  }
}

// ---- source task ----

// True when the pad takes part in synchronisation (lock held).
static bool pad_active(const void* pad) { return GST_PAD_IS_ACTIVE(static_cast<GstPad*>(const_cast<void*>(pad))); }

// Stream-start, caps and segment the source pad still owes downstream (lock held).
static std::vector<GstEvent*> pending_sticky(VekH264TemporalFunnel* self) {
  // The order is the one GStreamer demands on a pad: stream-start, then caps, then segment. The
  // caller pushes the events after releasing the lock, so the flags are cleared when the events
  // are built, not when they are sent.
  std::vector<GstEvent*> events;
  if (!self->streamStarted) {
    // A stream of its own made of several upstream ones: GStreamer derives ids only for
    // elements with one sink pad.
    gchar* id = g_strdup_printf("vek-h264-funnel-%08x%08x", g_random_int(), g_random_int());
    events.push_back(gst_event_new_stream_start(id));
    g_free(id);
    self->streamStarted = true;
  }
  if (self->needCaps) {
    self->needCaps = false;
    // Caps still on the pad are not sent again. The template's caps are fixed, so they can serve
    // as the stream's caps directly.
    if (!gst_pad_has_current_caps(self->srcpad)) {
      GstCaps* caps = gst_static_pad_template_get_caps(&src_template);
      events.push_back(gst_event_new_caps(caps));
      gst_caps_unref(caps);
    }
  }
  if (self->needSegment) {
    // The event gets its own copy, so a later segment from upstream cannot change it.
    events.push_back(gst_event_new_segment(&self->segment));
    self->needSegment = false;
  }
  return events;
}

static void push_all(GstPad* pad, std::vector<GstEvent*>& events) {
  // Each push gives the event's reference away, and the clear leaves no stale pointers behind.
  for (GstEvent* e : events) gst_pad_push_event(pad, e);
  events.clear();
}

// Logs a packet that produced no unit, with the count of its reason so far.
static void log_drop(VekH264TemporalFunnel* self, vek_simulcast::NalVerdict verdict) {
  using vek_simulcast::NalVerdict;
  // The counters belong to the depayloader, which only the task uses while it runs, so they are
  // read here without the lock.
  const vek_simulcast::NalAssembler::Counters& c = self->depayloader.counters();
  const char* reason = nullptr;
  guint64 count = 0;
  switch (verdict) {
    case NalVerdict::kEmpty: reason = "an empty payload", count = c.empty; break;
    case NalVerdict::kForbiddenBit: reason = "a corrupt NAL header", count = c.forbidden; break;
    case NalVerdict::kUnsupported:
      reason = "an interleaved-mode payload (STAP-B, MTAP or FU-B)", count = c.unsupported;
      break;
    case NalVerdict::kMalformedAggregation:
      reason = "a STAP-A whose sizes do not add up", count = c.malformedAggregations;
      break;
    case NalVerdict::kBrokenFragment:
      reason = "a NAL unit whose fragments did not all arrive", count = c.brokenFragments;
      break;
    case NalVerdict::kOversize: reason = "a fragmented NAL unit above 4 MiB", count = c.oversize; break;
    // Not losses: either units came out, or the packet carried nothing that needs passing on.
    case NalVerdict::kUnits:
    case NalVerdict::kFiller: return;
  }
  GST_WARNING_OBJECT(self, "Dropping %s (%" G_GUINT64_FORMAT " so far)", reason, count);
}

// Depayloads the packets in order and pushes their units; stops at the first failed push,
// dropping the rest. Called without the lock.
static GstFlowReturn push_packets(VekH264TemporalFunnel* self, std::vector<BufferRef>& packets) {
  std::vector<GstBuffer*> units;
  GstFlowReturn ret = GST_FLOW_OK;
  for (BufferRef& packet : packets) {
    // One packet can yield no unit, one, or several when it is an aggregation, so the list is
    // emptied and refilled for each packet.
    units.clear();
    log_drop(self, self->depayloader.depayload(packet.get(), units));
    for (GstBuffer* nal : units) {
      // After a failed push the remaining units of the same packet still hold references and are
      // released one by one. If the second of three units fails, the third is freed here and the
      // later packets go with the clear below.
      if (ret != GST_FLOW_OK) {
        gst_buffer_unref(nal);
        continue;
      }
      GST_LOG_OBJECT(self, "Pushing buffer (%p)", static_cast<void*>(nal));
      ret = gst_pad_push(self->srcpad, nal);
    }
    if (ret != GST_FLOW_OK) break;
  }
  packets.clear();
  return ret;
}

static void funnel_loop(gpointer data) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(data);
  std::unique_lock<std::mutex> lock(self->lock);
  GST_LOG_OBJECT(self, "waiting for buffer");
  // A wake-up given while the previous pass was pushing is still pending here.
  self->cond.wait(lock, [self] { return self->wake || self->flow != GST_FLOW_OK; });
  // Cleared before the queues are examined, so a packet arriving during this pass sets it again
  // and brings another pass.
  self->wake = false;
  GST_LOG_OBJECT(self, "waiting done");
  if (self->resetDepayloader) {
    // Done here because this thread is the one using the depayloader; fragments collected before a
    // flush must not be joined with those that come after it.
    self->depayloader.reset();
    self->resetDepayloader = false;
  }
  for (;;) {
    if (self->flow != GST_FLOW_OK) {
      GST_DEBUG_OBJECT(self, "we are flushing");
      // Pausing from within the task only prevents the next call of this function; the current
      // call still has to return.
      gst_pad_pause_task(self->srcpad);
      return;
    }
    if (self->sync.allEos()) {
      // No packet can come any more to complete a picture: what is queued goes out as it
      // is, then the end of the stream.
      GST_DEBUG_OBJECT(self, "We are EOS, draining and pushing EOS downstream");
      // Set before the lock is released, so buffers arriving during the drain are refused with EOS
      // instead of being queued where nobody would fetch them.
      self->flow = GST_FLOW_EOS;
      std::vector<BufferRef> rest = self->sync.drain();
      // Needed even if nothing is queued: an EOS must not be the first event on the pad, so the
      // owed stream-start goes ahead of it.
      std::vector<GstEvent*> sticky = pending_sticky(self);
      lock.unlock();
      gst_pad_pause_task(self->srcpad);
      push_all(self->srcpad, sticky);
      const GstFlowReturn ret = push_packets(self, rest);
      // After a flush, an EOS would wrongly end the stream that is about to restart. Other
      // failures still lead to the EOS.
      if (ret == GST_FLOW_FLUSHING) {
        GST_DEBUG_OBJECT(self, "flushed while draining: no EOS");
        return;
      }
      gst_pad_push_event(self->srcpad, gst_event_new_eos());
      return;
    }
    std::vector<BufferRef> packets = self->sync.release(pad_active);
    // No packets are ready yet. The task framework calls this function again, and that call waits
    // for the next wake-up.
    if (packets.empty()) return;
    if (self->sync.havePlayout()) GST_LOG_OBJECT(self, "Found sync timestamp %u", self->sync.playout());
    std::vector<GstEvent*> sticky = pending_sticky(self);
    // Downstream can block for long in a push, and the sink pads must be able to queue meanwhile.
    lock.unlock();
    push_all(self->srcpad, sticky);
    const GstFlowReturn ret = push_packets(self, packets);
    if (ret != GST_FLOW_OK) {
      GST_DEBUG_OBJECT(self, "pausing task, reason %s", gst_flow_get_name(ret));
      lock.lock();
      // A flush may have set its own value while the lock was open, and that value must not be
      // replaced by the result of the push.
      if (self->flow == GST_FLOW_OK) self->flow = ret;
      lock.unlock();
      gst_pad_pause_task(self->srcpad);
      return;  // the remaining packets were dropped
    }
    // The loop looks again at once, because more packets may have become ready during the push.
    lock.lock();
  }
}

static gboolean src_activate_mode(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(parent);
  if (mode != GST_PAD_MODE_PUSH) return FALSE;
  if (active) {
    {
      std::lock_guard<std::mutex> lock(self->lock);
      // `flow` must be OK before the task starts, or its first pass would pause it again.
      self->flow = GST_FLOW_OK;
    }
    return start_task(self);
  }
  {
    std::lock_guard<std::mutex> lock(self->lock);
    // The task may be asleep on the condition, and gst_pad_stop_task waits for it to finish, so it
    // has to be woken first. The lock is released before that wait because the task needs it to
    // get out.
    flush_locked(self);
  }
  GST_DEBUG_OBJECT(self, "Stop srcpad task");
  return gst_pad_stop_task(pad);
}

// ---- request pads ----

static GstPad* request_new_pad(GstElement* element, GstPadTemplate* templ, const gchar* name, const GstCaps*) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(element);
  GST_DEBUG_OBJECT(self, "requesting sink pad");
  gchar* padName = nullptr;
  if (!name) {
    std::lock_guard<std::mutex> lock(self->lock);
    // Numbers are handed out in rising order and not reused after a release. Only unnamed requests
    // consume one.
    padName = g_strdup_printf("sink%u", self->nextPadIndex++);
  }
  GstPad* pad = gst_pad_new_from_template(templ, name ? name : padName);
  g_free(padName);
  gst_pad_set_chain_function(pad, sink_chain);
  gst_pad_set_event_function(pad, sink_event);
  // Caps are checked against the pad template alone, without asking downstream, whose H.264 caps
  // would not match RTP caps.
  GST_PAD_SET_ACCEPT_TEMPLATE(pad);
  // Activated before it is added, as GStreamer expects for pads added to a running element.
  if (!gst_pad_set_active(pad, TRUE)) {
    GST_DEBUG_OBJECT(self, "unable to activate request sink pad");
    gst_object_unref(pad);
    return nullptr;
  }
  if (!gst_element_add_pad(element, pad)) {
    GST_DEBUG_OBJECT(self, "unable to add request sink pad");
    gst_pad_set_active(pad, FALSE);
    gst_object_unref(pad);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(self->lock);
  // The list's own reference; the element holds the one it took in gst_element_add_pad, and the
  // returned pointer carries none.
  self->sinkpads.insert(self->sinkpads.begin(), GST_PAD(gst_object_ref(pad)));
  self->sync.addPad(pad);
  notify(self);
  return pad;
}

static void release_pad(GstElement* element, GstPad* pad) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(element);
  GST_DEBUG_OBJECT(self, "releasing pad");
  {
    std::lock_guard<std::mutex> lock(self->lock);
    auto it = std::find(self->sinkpads.begin(), self->sinkpads.end(), pad);
    // A pad that is not in the list was released before or never belonged here, so nothing is
    // touched.
    if (it == self->sinkpads.end()) return;
    self->sinkpads.erase(it);
    self->sync.removePad(pad);  // its queued packets go with it
    // One pad fewer can change the picture for the rest, for example when all the others have
    // already had EOS, so the task has to look again.
    notify(self);
  }
  // Outside the lock: deactivation waits for a chain call in progress, and that call may itself be
  // waiting for the lock.
  gst_pad_set_active(pad, FALSE);
  gst_element_remove_pad(element, pad);
  gst_object_unref(pad);  // the list's reference
}

// ---- element ----

static GstStateChangeReturn change_state(GstElement* element, GstStateChange transition) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(element);
  // Done before the parent's handler, which activates the pads during this transition and so
  // starts the task; the task must find the state already reset.
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
    std::lock_guard<std::mutex> lock(self->lock);
    self->needCaps = true;
    self->needSegment = true;
    self->flow = GST_FLOW_OK;
    self->sync.resetAll();
    self->resetDepayloader = true;
  }
  return GST_ELEMENT_CLASS(vek_h264_temporal_funnel_parent_class)->change_state(element, transition);
}

static void vek_h264_temporal_funnel_dispose(GObject* object) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(object);
  // The pads are taken one at a time because release_pad takes the lock itself and shortens the
  // list. The extra reference keeps the pad valid until release_pad returns, and the `break`
  // leaves the outer loop once the list is empty.
  for (;;) {
    GstPad* pad = nullptr;
    {
      std::lock_guard<std::mutex> lock(self->lock);
      if (self->sinkpads.empty()) break;
      pad = GST_PAD(gst_object_ref(self->sinkpads.front()));
    }
    release_pad(GST_ELEMENT(self), pad);
    gst_object_unref(pad);
  }
  G_OBJECT_CLASS(vek_h264_temporal_funnel_parent_class)->dispose(object);
}

static void vek_h264_temporal_funnel_finalize(GObject* object) {
  VekH264TemporalFunnel* self = VEK_H264_TEMPORAL_FUNNEL(object);
  g_warn_if_fail(self->sinkpads.empty());
  self->lock.~mutex();
  self->cond.~condition_variable();
  // Also releases packets that are still queued, through BufferRef's destructor.
  self->sync.~Sync();
  self->sinkpads.~vector();
  self->depayloader.~RtpNalDepayloader();
  G_OBJECT_CLASS(vek_h264_temporal_funnel_parent_class)->finalize(object);
}

static void set_property(GObject* object, guint id, const GValue*, GParamSpec* pspec) {
  // The element has no properties, so any id that gets here is invalid.
  G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void get_property(GObject* object, guint id, GValue*, GParamSpec* pspec) {
  G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void vek_h264_temporal_funnel_class_init(VekH264TemporalFunnelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = set_property;
  gobject_class->get_property = get_property;
  gobject_class->dispose = vek_h264_temporal_funnel_dispose;
  gobject_class->finalize = vek_h264_temporal_funnel_finalize;
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM Timestamp Multiplexer", "Mux/Video",
                                        "Multiplex substreams to a single stream based on H.264 pre parsing",
                                        "Morlund Telecom");
  element_class->request_new_pad = request_new_pad;
  element_class->release_pad = release_pad;
  element_class->change_state = change_state;
  GST_DEBUG_CATEGORY_INIT(vek_h264_temporal_funnel_debug, "vek_h264temporalfunnel", 0,
                          "MORLUND TELECOM Timestamp Multiplexer");
}

static void vek_h264_temporal_funnel_init(VekH264TemporalFunnel* self) {
  // In-place construction has to precede any use of these members, including the pad added at the
  // end.
  new (&self->lock) std::mutex();
  new (&self->cond) std::condition_variable();
  new (&self->sync) Sync(kMaxQueuedPerPad);
  new (&self->sinkpads) std::vector<GstPad*>();
  new (&self->drops) DropCounters();
  new (&self->depayloader) vek_simulcast::RtpNalDepayloader();
  self->resetDepayloader = false;
  self->wake = false;
  self->nextPadIndex = 0;
  self->needCaps = false;
  self->flow = GST_FLOW_OK;
  self->streamStarted = false;
  self->needSegment = true;
  gst_segment_init(&self->segment, GST_FORMAT_TIME);
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  gst_pad_set_activatemode_function(self->srcpad, src_activate_mode);
  // The source pad answers caps queries with what it has set, and does not pass on the RTP caps of
  // the sink side.
  gst_pad_use_fixed_caps(self->srcpad);
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}
