#pragma once
// Statistics snapshots of a media session: what getMediaStatistics hands out. Each snapshot is
// made for one request and is independent of the session afterwards; it keeps a reference to
// its two codecs.
//
// Units: packets; loss in percent (0-100); bit rates and jitter as the media layer reports them
// (bit/s, RTP clock units); round trip in milliseconds.

#include "media/mavo/src/main/Codec.h"

namespace NUV {
namespace media {
namespace rtp {

class MediaStatistics : public RefCounted {
 public:
  MediaStatistics() = default;
  ~MediaStatistics() override = default;

  MediaType media_type = MEDIA_TYPE_AUDIO;
  SharedPtr<Codec> rx_codec;  // the receive codec in use, or empty
  SharedPtr<Codec> tx_codec;  // the session's newest transmit codec, or empty
  int rx_pkts_recv = 0;
  int rx_pkts_lost = 0;
  float rx_curr_loss = 0;
  float rx_cum_loss = 0;
  int rx_bitrate = 0;
  int rx_jitter = 0;
  int tx_pkts_sent = 0;
  int tx_pkts_recv = 0;
  int tx_pkts_lost = 0;
  float tx_curr_loss = 0;
  float tx_cum_loss = 0;
  int tx_bitrate = 0;
  int tx_jitter = 0;
  int tx_round_trip = 0;
};

class AudioStatistics : public virtual MediaStatistics {
 public:
  AudioStatistics() = default;
  ~AudioStatistics() override = default;
};

class VideoStatistics : public virtual MediaStatistics {
 public:
  VideoStatistics() = default;
  ~VideoStatistics() override = default;

  int tx_frame_width = 0;   // 0 while not transmitting
  int tx_frame_height = 0;
  int rx_frame_width = 0;   // 0 when no receive format is known
  int rx_frame_height = 0;
  float tx_frame_rate = 0;  // 0 while not transmitting
  float rx_frame_rate = 0;
};

/// The latest RTP receive and send counters of one session, overwritten report by report.
/// Bit rates and jitter hold -1 until the first report.
struct RtpStats {
  unsigned long long rx_bytes_recv = 0;
  int rx_pkts_recv = 0;
  int rx_pkts_lost = 0;
  float rx_curr_loss = 0;
  float rx_cum_loss = 0;
  int rx_bitrate = -1;
  int rx_jitter = -1;
  int rx_fec_pkts_recv = 0;
  int rx_fec_pkts_lost = 0;
  float rx_fec_curr_loss = 0;
  float rx_fec_cum_loss = 0;
  unsigned long long tx_bytes_sent = 0;
  int tx_pkts_sent = 0;
  int tx_pkts_recv = 0;
  int tx_pkts_lost = 0;
  float tx_curr_loss = 0;
  float tx_cum_loss = 0;
  int tx_bitrate = -1;
  int tx_jitter = -1;
  int tx_round_trip = 0;
  int tx_last_ssrc = 0;
  int tx_last_ext_high_seq = 0;
  int tx_received_rb = 0;
  int tx_active_sources = 0;
  int tx_total_sources = 0;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
