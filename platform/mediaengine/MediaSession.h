#pragma once
// One media session of a call in the media layer: a GStreamer pipeline around rtpbin that
// receives RTP and RTCP from the session's two connections (through the connection manager's
// data handlers into appsrc elements) and sends what rtpbin produces back through the
// connection manager (appsink -> ConnectionManager::send_data). Elements come from the codec
// element table; raw media comes from a grabber and goes to a renderer, both from the
// program's factories.
//
// The pipeline is rebuilt whenever its shape changes (a direction turned on or off, another
// codec or payload type); the bit rate, the far end's address and the transmit valve change
// in place.
//
// Threading: apply/close come from the session manager's caller; recv_data from the connection
// thread; statistics and key-frame probes from GStreamer's streaming threads. One mutex guards
// the pipeline handles; calls into the program (renderer, conference) are made without it.

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/mediaengine/Conference.h"
#include "platform/mediaengine/ConnectionManager.h"
#include "platform/mediaengine/Grabber.h"
#include "platform/mediaengine/Renderer.h"

namespace Zel {

class MainPipeline;

class MediaSession : public vry::ObjectBase {
 public:
  MediaSession(int id, std::string mediaType, std::string label, RefPtr<MainPipeline> mainPipeline,
               RefPtr<ConnectionManager> connections, RefPtr<ConferenceInterfaceTodo> conference);
  ~MediaSession() override;

  int get_id() const { return id_; }
  const std::string& get_media_type() const { return mediaType_; }
  const std::string& get_label() const { return label_; }
  bool match_media_type(const std::string& mediaType, const std::string& label) const {
    return mediaType_ == mediaType && label_ == label;
  }

  /// Brings the session in line with its descriptors (either may be null: that side is off).
  void apply(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote);
  /// Stops media for good.
  void close();
  void set_vad(bool on) { vad_ = on; }
  bool get_vad() const { return vad_; }
  void set_speaker_level(int level);
  /// Asks the encoder for an IDR picture (transmitting video only).
  void request_key_frame();

  bool is_receiving() const;
  bool is_transmitting() const;
  /// Receive statistics from rtpbin; null when nothing is received.
  RefPtr<AccumulatedStats> receive_stats();
  /// What rtpbin counts for our own sender.
  bool send_counts(uint64_t& packets, uint64_t& octets);
  unsigned key_frames_sent() const { return keyFramesSent_; }
  unsigned key_frame_requests_received() const { return farEndKeyRequests_; }
  int receiving_payload_type() const;
  bool transmitting_video_format(unsigned& width, unsigned& height) const;
  bool receiving_video_format(unsigned& width, unsigned& height) const;
  float receiving_frame_rate();
  float transmitting_frame_rate();
  /// RTP packets that arrived while the session was not receiving.
  unsigned long dropped_not_receiving() const { return droppedNotReceiving_; }
  GstElement* pipeline_for_dump();

 private:
  struct Shape {
    bool rx = false, tx = false;
    int rxCodec = -1, rxPt = -1, txCodec = -1, txPt = -1;
    int rtpConn = -1, rtcpConn = -1;
    unsigned txWidth = 0, txHeight = 0;
    bool operator==(const Shape& o) const {
      return rx == o.rx && tx == o.tx && rxCodec == o.rxCodec && rxPt == o.rxPt && txCodec == o.txCodec &&
             txPt == o.txPt && rtpConn == o.rtpConn && rtcpConn == o.rtcpConn && txWidth == o.txWidth &&
             txHeight == o.txHeight;
    }
  };
  class Receiver;
  struct FrameCounter {
    std::atomic<unsigned> frames{0};
    gint64 windowStart = 0;
    unsigned windowFrames = 0;
    float rate = 0;
  };

  bool build(const Shape& shape, RefPtr<Codec> rxCodec, RefPtr<Codec> txCodec);
  void teardown();
  void onRtpSinkSample(GstElement* sink, int connId, bool rtp);
  void onPadAdded(GstPad* pad);
  void onReceivingRtcp(GstBuffer* buffer);
  float rateOf(FrameCounter& c);
  GstElement* internalSession();

  static GstFlowReturn rtpSinkSample(GstElement* sink, gpointer self);
  static GstFlowReturn rtcpSinkSample(GstElement* sink, gpointer self);

  const int id_;
  const std::string mediaType_, label_;
  RefPtr<MainPipeline> mainPipeline_;
  RefPtr<ConnectionManager> connections_;
  RefPtr<ConferenceInterfaceTodo> conference_;
  RefPtr<Receiver> rtpReceiver_, rtcpReceiver_;

  mutable std::mutex mutex_;
  Shape shape_;
  bool closed_ = false;
  GstElement* pipeline_ = nullptr;
  GstElement* rtpbin_ = nullptr;
  GstElement* rtpSrc_ = nullptr;
  GstElement* rtcpSrc_ = nullptr;
  GstElement* encoder_ = nullptr;
  GstElement* valve_ = nullptr;
  GstElement* speakerVolume_ = nullptr;
  GstElement* micVolume_ = nullptr;
  RefPtr<Grabber> grabber_;
  RefPtr<Renderer> renderer_;
  RefPtr<Codec> rxCodecInUse_;
  int speakerLevel_ = 45;
  std::atomic<bool> vad_{false};
  std::atomic<unsigned> keyFramesSent_{0};
  std::atomic<unsigned> farEndKeyRequests_{0};
  std::atomic<unsigned long> droppedNotReceiving_{0};
  std::atomic<uint32_t> senderSsrc_{0};
  FrameCounter rxFrames_, txFrames_;
  unsigned rxWidth_ = 0, rxHeight_ = 0, txWidth_ = 0, txHeight_ = 0;
};

}  // namespace Zel
