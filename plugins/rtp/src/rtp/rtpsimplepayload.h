#pragma once
// What the AAC-LD and H.224 payloaders and depayloaders share: one input buffer is one RTP
// packet, payload carried unchanged, no framing looked at. The elements differ only in their
// caps, details and payload options, which each sets itself.
#include <gst/rtp/gstrtpbasedepayload.h>
#include <gst/rtp/gstrtpbasepayload.h>

/// Output caps from the payloader's options, no extra fields; always accepts.
gboolean rtp_simple_pay_set_caps(GstRTPBasePayload* payload, GstCaps* caps);
/// One RTP packet (12-byte header, marker set) holding a copy of the buffer, with its
/// timestamps and duration; consumes the buffer and returns the push's result.
GstFlowReturn rtp_simple_pay_handle_buffer(GstRTPBasePayload* payload, GstBuffer* buffer);
/// Takes "clock-rate" from the caps when present (else keeps the previous one) and sets the
/// source pad's template caps.
gboolean rtp_simple_depay_set_caps(GstRTPBaseDepayload* depayload, GstCaps* caps);
/// The packet's payload as a sub-buffer (no copy); null for an empty payload.
GstBuffer* rtp_simple_depay_process(GstRTPBaseDepayload* depayload, GstRTPBuffer* rtp);
