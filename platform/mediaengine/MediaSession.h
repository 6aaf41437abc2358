#pragma once
// One media session of a call in the media layer: a GStreamer pipeline around rtpbin, built
// from our plug-ins where we make the part and stock elements for the codecs we do not make.
//
//   receive:  appsrc (RTP from the connection) ! veksrtpdecoder ! vekrtpfecdecoder ! rtpbin
//             ! depayloader ! decoder ! (audio) vekaudioconvert ! vekpacketloss ! volume
//             ! duplexaudiosink   |   (video) vekdec_h264b ! videoconvert ! the renderer
//   transmit: (audio) duplexaudiosrc ! volume (microphone mute) ! mavovad ! vekaudioconvert
//             ! encoder ! payloader ! rtpdtmfmux (with rtpdtmfsrc and comfort noise)
//             (video) camera or application frames ! vekenc_h264bs ! rtph264pay
//             ! rtpbin ! vekrtpfecencoder ! veksrtpencoder ! appsink (to the connection)
//   RTCP:     appsrc ! veksrtpdecoder ! rtpbin ! veksrtpencoder ! appsink, in every shape
//
// The receive key comes from the remote descriptor (the far end's key), the transmit key from
// the local one. Mix channels route received audio to process-wide mixers and mix their output
// into what is sent (MixChannels.h). With ZEL_AUDIOIO_DUMP_DIR set, an audio session writes its
// decoded received and its sent audio there as WAV files.
//
// The pipeline is rebuilt whenever its shape changes (a direction turned on or off, another
// codec, payload type, picture size or mix mask); keys, bit rate, FEC mode, VAD, DTMF, speaker
// level and the far end's address change in place. Each new send chain's packets go onto the
// call's one RTP timeline (RtpTimeline.h) on their way into rtpbin. Without a main pipeline
// (tests of the engine) the session keeps its shape as a record and builds nothing.
//
// Threading: apply/close and the controls come from the session manager's caller; recv_data
// from the connection thread; statistics and key-frame probes from GStreamer's streaming
// threads. One mutex guards the pipeline handles; calls into the program (renderer,
// conference) are made without it, receiver reports on the main loop.

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mediaengine/Conference.h"
#include "platform/mediaengine/ConnectionManager.h"
#include "platform/mediaengine/Grabber.h"
#include "platform/mediaengine/Renderer.h"
#include "platform/mediaengine/RtpTimeline.h"

namespace Zel {

class MainPipeline;
class AudioDump;

class MediaSession : public vry::ObjectBase {
 public:
  /// `timeline`: the call's RTP timeline for this stream, which outlives the session when the
  /// call makes it anew (a new one when null).
  MediaSession(int id, std::string mediaType, std::string label, RefPtr<MainPipeline> mainPipeline,
               RefPtr<ConnectionManager> connections, RefPtr<ConferenceInterfaceTodo> conference,
               RefPtr<RtpTimeline> timeline = RefPtr<RtpTimeline>());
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
  /// Voice activity detection of the sent audio (mavovad), at once.
  void set_vad(bool on);
  bool get_vad() const;
  /// The send rate the call grants this stream (bit/s): the media share and the total.
  void update_max_send_bitrate(int mediaBitrate, int totalBitrate);
  void set_speaker_level(int level);
  int get_speaker_level() const;
  /// Starts or ends an RFC 4733 telephone event (0-15 digits, 16 flash) on a sending audio
  /// session; false when this session cannot send one (no transmit or no payload type).
  bool send_dtmf(int digit, bool start);
  /// Asks the encoder for an IDR picture (transmitting video only).
  void request_key_frame();

  bool is_receiving() const;
  bool is_transmitting() const;
  /// Receive statistics from rtpbin (with the send side when sending); null when the session
  /// has no pipeline.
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
  /// SRTP and SRTCP packets that failed authentication (a wrong or missing key).
  unsigned decryption_failures();
  /// FEC packets the transmit side has added.
  unsigned fec_packets_sent();
  /// The element names of the running pipeline, in no particular order (tests, logs).
  std::vector<std::string> element_factories();
  GstElement* pipeline_for_dump();
  /// The picture size and rate an H.264 codec is sent at: its first resolution, else the
  /// largest common size its level's frame size allows.
  static void pick_video_size(RefPtr<Codec> codec, unsigned& width, unsigned& height, unsigned& fps);

 private:
  struct Shape {
    bool rx = false, tx = false;
    int rxCodec = -1, rxPt = -1, txCodec = -1, txPt = -1, dtmfPt = -1;
    int rtpConn = -1, rtcpConn = -1;
    unsigned txWidth = 0, txHeight = 0, txFps = 0;
    unsigned rxMix = 0, txMix = 0;
    bool operator==(const Shape& o) const {
      return rx == o.rx && tx == o.tx && rxCodec == o.rxCodec && rxPt == o.rxPt && txCodec == o.txCodec &&
             txPt == o.txPt && dtmfPt == o.dtmfPt && rtpConn == o.rtpConn && rtcpConn == o.rtcpConn &&
             txWidth == o.txWidth && txHeight == o.txHeight && txFps == o.txFps && rxMix == o.rxMix &&
             txMix == o.txMix;
    }
  };
  // Hands datagrams of one connection to the session; lives as long as its registration.
  class Receiver : public ConnectionManagerDataHandlerBase {
   public:
    Receiver(MediaSession* session, bool rtcp) : session_(session), rtcp_(rtcp) {}
    void recv_data(int connId, void* data, unsigned length) override;

   private:
    MediaSession* session_;
    bool rtcp_;
  };
  struct FrameCounter {
    std::atomic<unsigned> frames{0};
    gint64 windowStart = 0;
    unsigned windowFrames = 0;
    float rate = 0;
  };
  struct RateWindow {
    gint64 at = 0;
    uint64_t octets = 0;
    int64_t expected = 0;
    int64_t lost = 0;
  };

  Shape shapeOf(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote, RefPtr<Codec>& rxCodec,
                RefPtr<Codec>& txCodec) const;
  bool build(const Shape& shape, RefPtr<Codec> rxCodec, RefPtr<Codec> txCodec);
  bool buildTransmit(GstElement* pipeline, GstElement* rtpbin, const Shape& shape, RefPtr<Codec> txCodec,
                     GstElement*& rtpIn);
  bool buildAudioTransmit(GstElement* pipeline, const Shape& shape, RefPtr<Codec> txCodec, GstElement* src,
                          GstElement*& last);
  bool buildVideoTransmit(GstElement* pipeline, const Shape& shape, RefPtr<Codec> txCodec, GstElement* src,
                          GstElement*& last);
  void teardown();
  void applyInPlace(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote);
  void applyKeys(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote);
  void applyFec();
  void onRtpSinkSample(GstElement* sink, int connId, bool rtp);
  /// Puts the packets leaving `last` (a new send chain's last element, stamping at `clockRate`)
  /// on the call's timeline.
  void stampOnTimeline(GstElement* last, int clockRate);
  void onPadAdded(GstPad* pad);
  void onReceivingRtcp(GstBuffer* buffer);
  void onComfortNoise(GstBuffer* description);
  bool sendFlash(bool start);
  void pushFlashPacket(bool end);
  void onNewReceiveSsrc(guint32 ssrc);
  /// Counts the packets into and out of an SRTP decoder.
  void countThrough(GstElement* decrypt);
  float rateOf(FrameCounter& c);
  GstElement* internalSession();
  GstElement* element(GstElement* const& field);
  void fillSendStats(RefPtr<AccumulatedSendStats> stats, GstElement* session);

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
  GstElement* encoder_ = nullptr;      // the video encoder's output pad's element
  GstPad* encoderPad_ = nullptr;       // vekenc_h264bs's request pad (video)
  GstElement* micVolume_ = nullptr;
  GstElement* speakerVolume_ = nullptr;
  GstElement* vadElement_ = nullptr;
  GstElement* dtmfSrc_ = nullptr;
  GstElement* cnSrc_ = nullptr;
  GstElement* flashSrc_ = nullptr;     // hook flash: rtpdtmfsrc stops at event 15
  GstElement* rtpEncrypt_ = nullptr;
  GstElement* rtcpEncrypt_ = nullptr;
  GstElement* rtpDecrypt_ = nullptr;
  GstElement* rtcpDecrypt_ = nullptr;
  GstElement* fecEncoder_ = nullptr;
  GstElement* fecDecoder_ = nullptr;
  RefPtr<Grabber> grabber_;
  RefPtr<Renderer> renderer_;
  RefPtr<Codec> rxCodecInUse_;
  RefPtr<CryptoParam> txKey_, rxKey_;  // what the SRTP elements hold now
  std::vector<guint32> rxSsrcs_;       // SSRCs the FEC decoder knows
  std::vector<std::pair<GstElement*, unsigned>> listeners_;  // mix inputs of the pipeline in building
  RefPtr<AudioDump> receivedDump_, sentDump_;
  int speakerLevel_ = 45;
  int sendBitrate_ = 0;
  int fecInterval_ = 0;  // 0: FEC off
  std::atomic<unsigned long> srtpIn_{0}, srtpOut_{0};  // packets into and out of the SRTP decoders
  const RefPtr<RtpTimeline> timeline_;
  std::atomic<bool> vad_{false};
  std::atomic<unsigned> keyFramesSent_{0};  // IDR pictures the encoder produced
  std::atomic<bool> inIdr_{false};
  std::atomic<unsigned> farEndKeyRequests_{0};
  std::atomic<unsigned long> droppedNotReceiving_{0};
  std::atomic<uint32_t> senderSsrc_{0};
  std::atomic<uint32_t> firstSentSeq_{0};
  std::atomic<bool> sentAny_{false};
  std::atomic<unsigned> fecPacketsReceived_{0};
  FrameCounter rxFrames_, txFrames_;
  RateWindow rxWindow_;
  RefPtr<AccumulatedSendStats> lastReport_;  // the far end's latest report block about us
  // A flash being sent: its RTP timestamp (the chain's own, as every element's) and start, and
  // the timer that repeats its packets.
  struct Flash {
    bool active = false;
    bool first = false;
    uint32_t timestamp = 0;
    gint64 startUs = 0;
    int clockRate = 8000;
    int payloadType = 101;
    GSource* timer = nullptr;
  } flash_;
  unsigned rxWidth_ = 0, rxHeight_ = 0, txWidth_ = 0, txHeight_ = 0;
};

}  // namespace Zel
