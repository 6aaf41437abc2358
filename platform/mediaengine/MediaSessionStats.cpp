// A media session's statistics: what rtpbin counts for the stream received and sent, and the
// far end's receiver reports about what this side sends.
#include <gst/rtp/gstrtcpbuffer.h>

#include "platform/mediaengine/Logger.h"
#include "platform/mediaengine/MainPipeline.h"
#include "platform/mediaengine/MediaSession.h"

namespace Zel {
namespace {

// Turns rtpbin's counters and the far end's RTCP reports into the statistics objects a media
// session hands out. The outgoing side is matched by senderSsrc_, while the incoming side is the
// first remote source that has delivered packets. Reports arrive through onReceivingRtcp, which
// stores the newest one in lastReport_ under mutex_ and passes it to the conference. A later
// receive_stats copies that stored report and combines it with counters read at the moment of the
// call.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
template <class Fn>
int forEachSource(GstElement* session, Fn fn) {
  // g_object_get returns a structure that belongs to this function and is freed before it returns.
  // The callback gets pointers into it, so it must copy values out and never keep the
  // GstStructure.
  GstStructure* stats = nullptr;
  g_object_get(session, "stats", &stats, nullptr);
  if (!stats) return 0;
  int count = 0;
  const GValue* v = gst_structure_get_value(stats, "source-stats");
  // rtpsession still hands out a GValueArray; its type macro is a deprecated preprocessor
  // symbol, which the deprecation guard above does not silence.
  if (v && G_VALUE_HOLDS(v, g_value_array_get_type())) {
    GValueArray* array = static_cast<GValueArray*>(g_value_get_boxed(v));
    for (guint i = 0; array && i < array->n_values; ++i) {
      const GstStructure* s = gst_value_get_structure(g_value_array_get_nth(array, i));
      // Entries that hold no structure are skipped and not counted, so the result equals the
      // number of times fn ran.
      if (s) {
        fn(s);
        ++count;
      }
    }
  }
  gst_structure_free(stats);
  return count;
}

// FEC losses the decoder saw (media packets lost and not recovered) and recovered, over all
// senders.
void fecTotals(GstElement* decoder, int& lost, int& recovered) {
  // Both results are cleared first, so a session without a FEC decoder reads as zero losses and
  // zero recoveries.
  lost = recovered = 0;
  if (!decoder) return;
  GValueArray* array = nullptr;
  g_object_get(decoder, "stats", &array, nullptr);
  for (guint i = 0; array && i < array->n_values; ++i) {
    const GstStructure* s = gst_value_get_structure(g_value_array_get_nth(array, i));
    guint l = 0, r = 0;
    // A sender adds to the totals only when both fields are present, which keeps the two sums over
    // the same set of senders.
    if (s && gst_structure_get_uint(s, "packets-lost", &l) && gst_structure_get_uint(s, "packets-recovered", &r)) {
      lost += static_cast<int>(l);
      recovered += static_cast<int>(r);
    }
  }
  if (array) g_value_array_free(array);
}
G_GNUC_END_IGNORE_DEPRECATIONS

// The middle 32 bits of the NTP time now (RFC 3550 section 6.4.1: units of 1/65536 s).
uint32_t ntpMiddleNow() {
  gint64 us = g_get_real_time();
  // Moves the Unix epoch of 1970 to the NTP epoch of 1900. For us = 1500000 the seconds become
  // 0x83AA7E81, the fraction 0x80000000, and the result 0x7E818000: the low 16 bits of the seconds
  // above the high 16 bits of the fraction. The value wraps every 65536 seconds, so it is fit only
  // for differences.
  uint64_t seconds = static_cast<uint64_t>(us / 1000000) + 2208988800ull;
  uint64_t fraction = (static_cast<uint64_t>(us % 1000000) << 32) / 1000000;
  return static_cast<uint32_t>(((seconds & 0xffff) << 16) | (fraction >> 16));
}

}  // namespace

// Returns a new reference that the caller must drop with g_object_unref, or null when there is no
// rtpbin or it has no session 0. The rtpbin reference taken here is released before returning.
GstElement* MediaSession::internalSession() {
  GstElement* rtpbin = element(rtpbin_);
  if (!rtpbin) return nullptr;
  GstElement* session = nullptr;
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
  gst_object_unref(rtpbin);
  return session;
}

// Overwrites the source counts, and the sent counters when our own source is found, leaving the
// report fields of stats alone. The session must not be null.
void MediaSession::fillSendStats(RefPtr<AccumulatedSendStats> stats, GstElement* session) {
  uint32_t ours = senderSsrc_;
  stats->activeSources = stats->totalSources = 0;
  int total = forEachSource(session, [&](const GstStructure* s) {
    gboolean sender = FALSE;
    guint ssrc = 0;
    gst_structure_get_boolean(s, "is-sender", &sender);
    gst_structure_get_uint(s, "ssrc", &ssrc);
    // Counted before the SSRC filter, so activeSources covers every sending source in the session
    // and not just ours.
    if (sender) stats->activeSources++;
    if (ssrc != ours) return;
    // Starting at zero means a field absent from the structure is reported as 0.
    guint64 packets = 0, octets = 0, bitrate = 0;
    gst_structure_get_uint64(s, "packets-sent", &packets);
    gst_structure_get_uint64(s, "octets-sent", &octets);
    gst_structure_get_uint64(s, "bitrate", &bitrate);
    stats->packetsSent = packets;
    stats->octetsSent = octets;
    stats->bitrate = static_cast<int>(bitrate);
  });
  stats->totalSources = total;
}

// Each call closes one loss interval and opens the next through rxWindow_, so currentLossTenths
// covers the time since the last call by anyone. Returns a null handle when there is no RTP
// session.
RefPtr<AccumulatedStats> MediaSession::receive_stats() {
  GstElement* session = internalSession();
  if (!session) return RefPtr<AccumulatedStats>();
  RefPtr<AccumulatedStats> out(new AccumulatedStats());
  bool found = false;
  forEachSource(session, [&](const GstStructure* s) {
    gboolean internal = FALSE;
    guint64 packets = 0;
    gst_structure_get_boolean(s, "internal", &internal);
    gst_structure_get_uint64(s, "packets-received", &packets);
    // The iteration cannot be stopped early, so the found flag makes later sources no-ops. Local
    // sources and those that have delivered nothing are passed over.
    if (internal || packets == 0 || found) return;
    found = true;
    out->receivedPackets = static_cast<int>(packets);
    // The getters leave their target untouched when the field is missing, so such members keep the
    // value the constructor gave them.
    gst_structure_get_uint64(s, "octets-received", &out->receivedOctets);
    gst_structure_get_int(s, "packets-lost", &out->packetsLost);
    gst_structure_get_uint(s, "jitter", &out->jitter);
    gst_structure_get_uint(s, "ssrc", &out->remoteSsrc);
    guint64 bitrate = 0;
    gst_structure_get_uint64(s, "bitrate", &bitrate);
    out->bitrate = static_cast<int>(bitrate);
    gboolean haveSr = FALSE;
    gst_structure_get_boolean(s, "have-sr", &haveSr);
    out->haveSenderReport = haveSr;
    gst_structure_get_uint(s, "sr-packet-count", &out->senderPacketCount);
    gst_structure_get_uint(s, "sr-octet-count", &out->senderOctetCount);
  });
  // The loss of the interval since the previous pass, in tenths of a percent.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t expected = static_cast<int64_t>(out->receivedPackets) + out->packetsLost;
    int64_t dExpected = expected - rxWindow_.expected, dLost = out->packetsLost - rxWindow_.lost;
    // With 1000 expected and 10 lost at the previous pass, 1940 received and 60 lost now make 2000
    // expected: 50 lost of 1000 gives 50 tenths, or 5%. An interval in which nothing new was
    // expected gives 0 and avoids the division.
    out->currentLossTenths = dExpected > 0 ? static_cast<float>(dLost) * 1000.0f / static_cast<float>(dExpected) : 0.0f;
    rxWindow_.expected = expected;
    rxWindow_.lost = out->packetsLost;
    if (rxCodecInUse_) out->codecName = rxCodecInUse_->get_encoding_name();
  }
  GstElement* decoder = element(fecDecoder_);
  int fecLost = 0, fecRecovered = 0;
  fecTotals(decoder, fecLost, fecRecovered);
  if (decoder) gst_object_unref(decoder);
  out->fecPacketsReceived = static_cast<int>(fecPacketsReceived_.load());
  out->fecPacketsLost = fecLost;
  if (is_transmitting()) {
    // What we counted now, with what the far end last reported about it.
    RefPtr<AccumulatedSendStats> send(new AccumulatedSendStats());
    {
      // onReceivingRtcp may replace lastReport_ meanwhile. Its fields are copied into a separate
      // object, so the fresh counters filled in below never alter the stored report.
      std::lock_guard<std::mutex> lock(mutex_);
      if (lastReport_) {
        send->fractionLost = lastReport_->fractionLost;
        send->cumulativeLost = lastReport_->cumulativeLost;
        send->extHighestSeq = lastReport_->extHighestSeq;
        send->jitter = lastReport_->jitter;
        send->roundTripMs = lastReport_->roundTripMs;
        send->packetsReceivedByFarEnd = lastReport_->packetsReceivedByFarEnd;
        send->currentLossTenths = lastReport_->currentLossTenths;
        send->receivedReportBlock = true;
      }
    }
    send->ssrc = senderSsrc_;
    fillSendStats(send, session);
    out->set_send_stats(send);
  }
  g_object_unref(session);
  out->set_media_session_type(RefPtr<MediaSessionType>(new MediaSessionType(mediaType_, label_)));
  return out;
}

// The counts may be used only when this returns true: packets can already be written when octets
// turns out to be missing. Both stay untouched if our source is not in the list.
bool MediaSession::send_counts(uint64_t& packets, uint64_t& octets) {
  GstElement* session = internalSession();
  if (!session) return false;
  bool found = false;
  uint32_t ours = senderSsrc_;
  forEachSource(session, [&](const GstStructure* s) {
    guint ssrc = 0;
    gst_structure_get_uint(s, "ssrc", &ssrc);
    if (ssrc != ours || found) return;
    found = gst_structure_get_uint64(s, "packets-sent", &packets) && gst_structure_get_uint64(s, "octets-sent", &octets);
  });
  g_object_unref(session);
  return found;
}

void MediaSession::onReceivingRtcp(GstBuffer* buffer) {
  uint32_t ours = senderSsrc_;
  // Without a sending SSRC no report block can be about this session.
  if (ours == 0) return;
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  if (!gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp)) return;
  RefPtr<AccumulatedSendStats> stats;
  uint32_t lsr = 0, dlsr = 0;
  GstRTCPPacket packet;
  for (gboolean more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
       more = gst_rtcp_packet_move_to_next(&packet)) {
    GstRTCPType type = gst_rtcp_packet_get_type(&packet);
    if (type != GST_RTCP_TYPE_SR && type != GST_RTCP_TYPE_RR) continue;
    for (guint i = 0; i < gst_rtcp_packet_get_rb_count(&packet); ++i) {
      guint32 ssrc, exthighestseq, jitter;
      guint8 fraction;
      gint32 lost;
      gst_rtcp_packet_get_rb(&packet, i, &ssrc, &fraction, &lost, &exthighestseq, &jitter, &lsr, &dlsr);
      if (ssrc != ours) continue;
      stats = RefPtr<AccumulatedSendStats>(new AccumulatedSendStats());
      stats->ssrc = ssrc;
      stats->fractionLost = fraction;
      stats->cumulativeLost = lost;
      stats->extHighestSeq = exthighestseq;
      stats->jitter = jitter;
    }
  }
  gst_rtcp_buffer_unmap(&rtcp);
  // RTCP without a block about our stream leaves the previous lastReport_ in place.
  if (!stats) return;
  stats->receivedReportBlock = true;
  // RTCP gives the fraction in 256ths: 64 becomes 250 tenths of a percent, which is 25%.
  stats->currentLossTenths = stats->fractionLost * 1000 / 256;
  if (sentAny_) {
    // Packets the far end expected: from our first sequence number to its highest one.
    int64_t expected = static_cast<int64_t>(stats->extHighestSeq) - firstSentSeq_ + 1;
    // The extended number carries the wrap count in its upper 16 bits. If we began at 65530 and
    // the far end reports 65541, it expected 12 packets, and with 2 lost it received 10.
    stats->packetsReceivedByFarEnd = expected > 0 ? static_cast<int>(expected - stats->cumulativeLost) : 0;
  }
  if (lsr != 0) {
    // Rounded up: a round trip under a millisecond (a LAN, loopback) still reads as measured,
    // never as the 0 of "no report echoed our sender report yet".
    uint32_t rtt = ntpMiddleNow() - lsr - dlsr;  // 1/65536 s
    // The unsigned subtraction survives the wrap of the 16-bit seconds. A result in the upper half
    // of the range is really a negative difference, as after a clock step, and is reported as 0.
    // For scale, 32768 units give 500 ms.
    stats->roundTripMs =
        rtt < 0x80000000u ? static_cast<uint32_t>((static_cast<uint64_t>(rtt) * 1000 + 0xffff) >> 16) : 0;
  }
  if (GstElement* session = internalSession()) {
    // Done before the object is published below, so whoever reads lastReport_ sees a completely
    // filled report.
    fillSendStats(stats, session);
    g_object_unref(session);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastReport_ = stats;
  }
  // The call hears receiver reports on the main loop, never on a streaming thread that the
  // pipeline's teardown waits for.
  struct Report {
    // The handles keep the conference and the report alive until the main loop gets to them, so
    // the callback does not need the MediaSession to exist any more.
    RefPtr<ConferenceInterfaceTodo> conference;
    RefPtr<AccumulatedSendStats> stats;
    RefPtr<MediaSessionType> type;
  };
  auto* report = new Report{conference_, stats, RefPtr<MediaSessionType>(new MediaSessionType(mediaType_, label_))};
  RefPtr<MainContextWrapper> context = mainPipeline_ ? mainPipeline_->main_context() : RefPtr<MainContextWrapper>();
  if (!context) {
    // With no main context to hand over to, the report is delivered directly on the calling
    // thread.
    if (conference_) conference_->dispatch_rr(report->stats, report->type);
    delete report;
    return;
  }
  g_main_context_invoke_full(
      context->get(), G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* r = static_cast<Report*>(data);
        if (r->conference) r->conference->dispatch_rr(r->stats, r->type);
        return G_SOURCE_REMOVE;
      },
      report, [](gpointer data) { delete static_cast<Report*>(data); });
}

}  // namespace Zel
