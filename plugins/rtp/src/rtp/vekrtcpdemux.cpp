// vekrtcpdemux: routes RTCP feedback to per-SSRC pads.
//
// Each RTCP packet: |V=2|P| count |  PT  |  length (32-bit words - 1) | SSRC | ...
// SR/RR: sender SSRC at +4. PSFB (206): sender SSRC at +4, media SSRC at +8.
// APP (204): its SSRC at +4.
#include "plugins/rtp/src/rtp/vekrtcpdemux.h"

#include <gst/rtp/gstrtcpbuffer.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Splits each incoming RTCP buffer into at most one output per pad. The chain function walks the
// packets under the lock and appends them to the record for "src" or to records for requested
// pads, which open on first use. After unlocking it trims and validates each record and pushes
// "src" first. The request and release functions maintain the SSRC table that the chain function
// routes by, so they share its lock. While that table is empty, valid buffers pass through whole.
GST_DEBUG_CATEGORY_STATIC(vek_rtcp_demux_debug);
#define GST_CAT_DEFAULT vek_rtcp_demux_debug

struct _VekRtcpDemux {
  GstElement parent;
  GstPad* sinkpad;
  GstPad* srcpad;
  GHashTable* pads;  // SSRC -> requested pad (no reference of its own)
  GMutex lock;       // guards pads
};

G_DEFINE_TYPE(VekRtcpDemux, vek_rtcp_demux, GST_TYPE_ELEMENT)

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtcp"));
static GstStaticPadTemplate src_request_template =
    GST_STATIC_PAD_TEMPLATE("src_%u", GST_PAD_SRC, GST_PAD_REQUEST, GST_STATIC_CAPS("application/x-rtcp"));
static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtcp"));

namespace {

// One output buffer under construction. The mapping is open exactly while buffer is set; offset is
// both the next write position and the final length. The record for "src" leaves pad null, the
// others hold a reference on theirs.
struct RtcpData {
  GstBuffer* buffer = nullptr;
  GstMapInfo map{};
  guint32 offset = 0;
  GstPad* pad = nullptr;
};

// RTCP fields are in network byte order: bytes 00 00 30 39 give 12345.
guint32 get32(const guint8* p) { return (guint32(p[0]) << 24) | (guint32(p[1]) << 16) | (guint32(p[2]) << 8) | p[3]; }

// Takes over the input's timestamps, flags and metas but none of its bytes. size is an upper bound
// that close_record trims; new memory is not cleared by the allocation, hence the memset.
void open_record(RtcpData* r, GstBuffer* input, gsize size) {
  r->buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
  gst_buffer_copy_into(r->buffer, input, GST_BUFFER_COPY_METADATA, 0, -1);
  gst_buffer_map(r->buffer, &r->map, GST_MAP_WRITE);
  memset(r->map.data, 0, size);
  r->offset = 0;
}

// A packet that does not fit is left out whole, so a record never ends in a partial packet. The
// sizes chosen in the chain function leave enough room: each input packet enters a record at most
// once, and 8 extra bytes cover the empty RR.
void append(RtcpData* r, const guint8* packet, gsize bytes) {
  if (r->offset + bytes > r->map.size) return;
  memcpy(r->map.data + r->offset, packet, bytes);
  r->offset += guint32(bytes);
}

// Ends the record's buffer after its last packet; null when nothing valid is in it.
GstBuffer* close_record(VekRtcpDemux* self, RtcpData* r) {
  gst_buffer_unmap(r->buffer, &r->map);
  GstBuffer* b = r->buffer;
  r->buffer = nullptr;
  // Happens for "src" when every packet was redirected: a lone PLI for a requested pad leaves
  // nothing to push there.
  if (r->offset == 0) {
    gst_buffer_unref(b);
    return nullptr;
  }
  gst_buffer_set_size(b, r->offset);
  if (!gst_rtcp_buffer_validate_reduced(b)) {
    GST_WARNING_OBJECT(self, "dropping invalid RTCP output");
    gst_buffer_unref(b);
    return nullptr;
  }
  return b;
}

}  // namespace

static GstFlowReturn vek_rtcp_demux_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekRtcpDemux* self = VEK_RTCP_DEMUX(parent);
  // Invalid input is dropped but reported as OK, since an error return would stop the upstream
  // streaming task.
  if (!gst_rtcp_buffer_validate_reduced(buffer)) {
    GST_DEBUG_OBJECT(self, "invalid RTCP packet received");
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  }
  g_mutex_lock(&self->lock);
  if (g_hash_table_size(self->pads) == 0) {
    // The lock is released before any push, here and at the end, because downstream code may
    // request or release a pad from this same thread and a GMutex is not recursive.
    g_mutex_unlock(&self->lock);
    return gst_pad_push(self->srcpad, buffer);
  }
  GstMapInfo in;
  gst_buffer_map(buffer, &in, GST_MAP_READ);
  RtcpData forwarded;
  open_record(&forwarded, buffer, in.size);
  // Holds at most one record per SSRC. Pointers returned by find and make are good only until the
  // next make, since the vector may move its elements when it grows.
  std::vector<std::pair<guint32, RtcpData>> redirects;
  auto find = [&](guint32 ssrc) -> RtcpData* {
    for (auto& r : redirects)
      if (r.first == ssrc) return &r.second;
    return nullptr;
  };
  auto make = [&](guint32 ssrc, GstPad* target) -> RtcpData* {
    redirects.emplace_back(ssrc, RtcpData());
    RtcpData* r = &redirects.back().second;
    // The table owns no reference, so this one keeps the pad alive if it is released between the
    // unlock and the push.
    r->pad = GST_PAD(gst_object_ref(target));
    return r;
  };
  // Last sender SSRC seen in an SR, RR or PSFB; it fills the empty RR that may head a redirected
  // output.
  guint32 ssrc = 0;
  for (gsize off = 0; off + 4 <= in.size;) {
    const guint8* p = in.data + off;
    // A length field of 2, as in a PLI, gives (2 + 1) * 4 = 12 bytes. The loop condition ensures
    // that the 4 header bytes can be read, the next test that the whole packet is there.
    gsize bytes = (gsize((p[2] << 8) | p[3]) + 1) * 4;
    if (off + bytes > in.size) break;
    guint8 type = p[1];
    // The SSRC fields routed on must lie inside the packet; a packet cut short before them
    // stays on "src" as it is.
    gsize needed = type == GST_RTCP_TYPE_PSFB ? 12 : (type == GST_RTCP_TYPE_SR || type == GST_RTCP_TYPE_RR ||
                                                      type == GST_RTCP_TYPE_APP) ? 8 : 4;
    if (bytes < needed) {
      GST_DEBUG_OBJECT(self, "RTCP packet of type %u too short for its SSRC fields, forwarded", type);
      append(&forwarded, p, bytes);
      off += bytes;
      continue;
    }
    switch (type) {
      case GST_RTCP_TYPE_SR:
      case GST_RTCP_TYPE_RR: {
        ssrc = get32(p + 4);
        append(&forwarded, p, bytes);
        // Makes a record for each requested pad that has none yet, then appends the RR to all of
        // them. A record already opened by an earlier PSFB or APP gets the RR after what it holds.
        if (type == GST_RTCP_TYPE_RR) {
          GHashTableIter it;
          gpointer k, v;
          g_hash_table_iter_init(&it, self->pads);
          while (g_hash_table_iter_next(&it, &k, &v))
            if (!find(GPOINTER_TO_UINT(k))) make(GPOINTER_TO_UINT(k), GST_PAD(v));
          for (auto& r : redirects) {
            if (!r.second.buffer) open_record(&r.second, buffer, in.size + 8);
            append(&r.second, p, bytes);
          }
        }
        break;
      }
      case GST_RTCP_TYPE_SDES:
      case GST_RTCP_TYPE_BYE:
      case GST_RTCP_TYPE_RTPFB: append(&forwarded, p, bytes); break;
      case GST_RTCP_TYPE_APP:
      case GST_RTCP_TYPE_PSFB: {
        if (type == GST_RTCP_TYPE_PSFB) ssrc = get32(p + 4);
        guint32 target = get32(p + (type == GST_RTCP_TYPE_PSFB ? 8 : 4));
        GstPad* tpad = GST_PAD(g_hash_table_lookup(self->pads, GUINT_TO_POINTER(target)));
        if (!tpad) {
          append(&forwarded, p, bytes);
          break;
        }
        RtcpData* r = find(target);
        if (!r) r = make(target, tpad);
        // A record opened by an RR already starts with a report and needs no extra one. Otherwise
        // a lone 12-byte PLI grows to 8 + 12 = 20 bytes, which is exactly in.size + 8.
        if (!r->buffer) {
          open_record(r, buffer, in.size + 8);  // reduced-size input may need the room
          // An empty RR keeps the redirected output a valid compound packet.
          guint8 rr[8] = {0x80, GST_RTCP_TYPE_RR, 0, 1};
          // Big-endian, as get32 reads it. The length field of 1 set above stands for (1 + 1) * 4
          // = 8 bytes, a report without blocks.
          rr[4] = guint8(ssrc >> 24); rr[5] = guint8(ssrc >> 16); rr[6] = guint8(ssrc >> 8); rr[7] = guint8(ssrc);
          append(r, rr, 8);
        }
        append(r, p, bytes);
        break;
      }
      // Other packet types reach no output once a pad has been requested.
      default: GST_WARNING_OBJECT(self, "got unknown RTCP packet"); break;
    }
    off += bytes;
  }
  g_mutex_unlock(&self->lock);
  gst_buffer_unmap(buffer, &in);
  gst_buffer_unref(buffer);

  // The first push that does not return OK decides the result. Later records are still closed and
  // their buffers freed, but not sent, and every pad reference taken in make is dropped.
  GstFlowReturn flow = GST_FLOW_OK;
  if (GstBuffer* out = close_record(self, &forwarded)) flow = gst_pad_push(self->srcpad, out);
  for (auto& r : redirects) {
    if (r.second.buffer) {
      GstBuffer* out = close_record(self, &r.second);
      if (out && flow == GST_FLOW_OK)
        flow = gst_pad_push(r.second.pad, out);
      else if (out)
        gst_buffer_unref(out);
    }
    gst_object_unref(r.second.pad);
  }
  return flow;
}

static GstPad* vek_rtcp_demux_request_new_pad(GstElement* element, GstPadTemplate* templ, const gchar* name,
                                              const GstCaps* caps) {
  VekRtcpDemux* self = VEK_RTCP_DEMUX(element);
  g_return_val_if_fail(templ != NULL, NULL);
  if (GST_PAD_TEMPLATE_DIRECTION(templ) != GST_PAD_SRC) {
    GST_WARNING_OBJECT(self, "Requested pad is not a src pad");
    return nullptr;
  }
  if (!name) {
    GST_WARNING_OBJECT(self, "Default requested pads not supported");
    return nullptr;
  }
  if (templ != gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(element), "src_%u")) {
    GST_WARNING_OBJECT(self, "Not our template");
    return nullptr;
  }
  guint ssrc = 0;
  char tail = 0;
  // The extra %c catches trailing text: "src_12" converts one item and passes, "src_12x" converts
  // two and is refused.
  if (sscanf(name, "src_%u%c", &ssrc, &tail) != 1) {
    GST_WARNING_OBJECT(self, "Failed to get ssrc from requested pad");
    return nullptr;
  }
  g_mutex_lock(&self->lock);
  // A second pad for the same SSRC would replace the first in the table and cut it off from its
  // packets.
  if (g_hash_table_lookup(self->pads, GUINT_TO_POINTER(ssrc))) {
    g_mutex_unlock(&self->lock);
    GST_WARNING_OBJECT(self, "Pad for ssrc %u already exists", ssrc);
    return nullptr;
  }
  GstPad* pad = gst_pad_new_from_template(templ, name);
  // The table keeps a bare pointer; gst_element_add_pad below takes ownership. The entry must
  // therefore go before the pad leaves the element.
  g_hash_table_insert(self->pads, GUINT_TO_POINTER(ssrc), pad);
  g_mutex_unlock(&self->lock);
  // Activation comes before the copy below because an inactive pad refuses sticky events.
  gst_pad_set_active(pad, TRUE);
  // A pad requested mid-stream starts with the stream's sticky events (stream-start, caps,
  // segment), which GStreamer 1.x requires before data.
  gst_pad_sticky_events_foreach(
      self->sinkpad,
      [](GstPad*, GstEvent** event, gpointer target) -> gboolean {
        gst_pad_store_sticky_event(GST_PAD(target), *event);
        return TRUE;
      },
      pad);
  gst_element_add_pad(element, pad);
  return pad;
}

static void vek_rtcp_demux_release_pad(GstElement* element, GstPad* pad) {
  VekRtcpDemux* self = VEK_RTCP_DEMUX(element);
  guint ssrc = 0;
  gchar* padName = gst_pad_get_name(pad);
  gboolean parsed = padName && sscanf(padName, "src_%u", &ssrc) == 1;
  g_free(padName);
  if (!parsed) {
    GST_WARNING_OBJECT(self, "Failed to get ssrc from pad %s:%s", GST_DEBUG_PAD_NAME(pad));
    return;
  }
  g_mutex_lock(&self->lock);
  // Comparing the pointer, not just the number, keeps a foreign pad of the same name from removing
  // an entry. The entry goes before the pad is shut down, so the chain function cannot pick it up
  // again.
  gboolean known = g_hash_table_lookup(self->pads, GUINT_TO_POINTER(ssrc)) == pad;
  if (known) g_hash_table_remove(self->pads, GUINT_TO_POINTER(ssrc));
  g_mutex_unlock(&self->lock);
  if (!known) {
    GST_WARNING_OBJECT(self, "Unknow pad %s:%s", GST_DEBUG_PAD_NAME(pad));
    return;
  }
  gst_pad_set_active(pad, FALSE);
  gst_element_remove_pad(element, pad);
}

static void vek_rtcp_demux_dispose(GObject* object) {
  VekRtcpDemux* self = VEK_RTCP_DEMUX(object);
  g_mutex_lock(&self->lock);
  // Dispose can run more than once, so the table is emptied and not destroyed: a second run finds
  // no pads. The list is a separate copy of the values and outlives the remove_all.
  GList* pads = g_hash_table_get_values(self->pads);
  g_hash_table_remove_all(self->pads);
  g_mutex_unlock(&self->lock);
  for (GList* l = pads; l; l = l->next) {
    gst_pad_set_active(GST_PAD(l->data), FALSE);
    gst_element_remove_pad(GST_ELEMENT(self), GST_PAD(l->data));
  }
  g_list_free(pads);
  G_OBJECT_CLASS(vek_rtcp_demux_parent_class)->dispose(object);
}

static void vek_rtcp_demux_finalize(GObject* object) {
  VekRtcpDemux* self = VEK_RTCP_DEMUX(object);
  // Table and mutex have to last until here, since each run of dispose uses both.
  g_hash_table_destroy(self->pads);
  g_mutex_clear(&self->lock);
  G_OBJECT_CLASS(vek_rtcp_demux_parent_class)->finalize(object);
}

static void vek_rtcp_demux_class_init(VekRtcpDemuxClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->dispose = vek_rtcp_demux_dispose;
  gobject_class->finalize = vek_rtcp_demux_finalize;
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_add_static_pad_template(element_class, &src_request_template);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "Demux rtcp packets based on ssrc", "Filter/Network/RTP",
                                        "A elemnt that routes rtcp to different src pads based on ssrc",
                                        "Morlund Telecom");
  element_class->request_new_pad = vek_rtcp_demux_request_new_pad;
  element_class->release_pad = vek_rtcp_demux_release_pad;
  GST_DEBUG_CATEGORY_INIT(vek_rtcp_demux_debug, "vekrtcpdemux", 0, "VEK RTCP DEMUX");
}

static void vek_rtcp_demux_init(VekRtcpDemux* self) {
  g_mutex_init(&self->lock);
  // The SSRC itself is stored in the key pointer, hence direct hashing. There are no destroy
  // functions because the table owns nothing.
  self->pads = g_hash_table_new(g_direct_hash, g_direct_equal);
  self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
  self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sinkpad, vek_rtcp_demux_chain);
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
}

gboolean vek_rtcp_demux_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekrtcpdemux", GST_RANK_NONE, VEK_TYPE_RTCP_DEMUX);
}
