#pragma once
// Session descriptions of the media layer. A MediaEndpoint holds one MediaSessionDescriptor per
// (media type, label): the local endpoint describes what this side receives (and carries the
// connection data of its ports), the remote endpoint what it sends to the far end.
//
// Hold mode (direction): 0 no media, 1 send only, 2 receive only, 3 send and receive.
// Threading: plain values; the session group serialises changes and hands copies to the
// session manager (copy()).

#include <string>
#include <vector>

#include "platform/mediaengine/Codec.h"
#include "platform/mediaengine/CryptoParams.h"

namespace Zel {

typedef int HoldTodoMode;

class MediaSessionType : public vry::ObjectBase {
 public:
  MediaSessionType(std::string mediaType, std::string label)
      : mediaType_(std::move(mediaType)), label_(std::move(label)) {}
  static RefPtr<MediaSessionType> video() { return RefPtr<MediaSessionType>(new MediaSessionType("video", "main")); }
  const std::string& get_media_type() const { return mediaType_; }
  const std::string& get_label() const { return label_; }

 private:
  std::string mediaType_;
  std::string label_;
};

/// Where one of a session's ports lives: the RTP entry first, then the RTCP entry.
struct ConnData {
  int port = 0;
  int connId = -1;
  std::string relay;
  std::string reflexive;
  bool iceOnly = false;
};

class MediaSessionDescriptor : public vry::ObjectBase {
 public:
  MediaSessionDescriptor(std::string mediaType, std::string label)
      : mediaType_(std::move(mediaType)), label_(std::move(label)) {}
  RefPtr<MediaSessionDescriptor> copy() const;

  const std::string& get_media_type() const { return mediaType_; }
  const std::string& get_label() const { return label_; }
  bool matches(const std::string& mediaType, const std::string& label) const {
    return mediaType_ == mediaType && label_ == label;
  }

  HoldTodoMode get_hold_mode() const { return holdMode_; }
  void set_hold_mode(HoldTodoMode mode) { holdMode_ = mode; }
  bool get_rtcp_mux() const { return rtcpMux_; }
  void set_rtcp_mux(bool on) { rtcpMux_ = on; }

  /// The codec list, first entry preferred.
  std::vector<RefPtr<Codec>>& codecs() { return codecs_; }
  const std::vector<RefPtr<Codec>>& codecs() const { return codecs_; }
  RefPtr<Codec> get_codec_by_id(CodecId id) const;
  RefPtr<Codec> get_codec_by_payload_number(int payloadType) const;
  void add_codec(RefPtr<Codec> codec) { codecs_.push_back(codec); }
  void add_codec_front(RefPtr<Codec> codec) { codecs_.insert(codecs_.begin(), codec); }
  bool remove_codec(RefPtr<Codec> codec);
  /// The first codec that carries media (not telephone events), or null.
  RefPtr<Codec> first_media_codec() const;
  /// Largest nominal bit rate (bit/s) among the codecs, 0 when there is none.
  int get_max_codec_rate() const;

  const std::string& get_rtp_address() const { return rtpAddress_; }
  int get_rtp_port() const { return rtpPort_; }
  void set_rtp(const std::string& address, int port) { rtpAddress_ = address; rtpPort_ = port; }
  const std::string& get_rtcp_address() const { return rtcpAddress_; }
  int get_rtcp_port() const { return rtcpPort_; }
  void set_rtcp(const std::string& address, int port) { rtcpAddress_ = address; rtcpPort_ = port; }

  /// Media bit rate (bit/s) the session may send; 0 = not limited.
  int get_media_bitrate() const { return mediaBitrate_; }
  void set_media_bitrate(int bps) { mediaBitrate_ = bps; }
  int get_overhead_bitrate() const { return overheadBitrate_; }
  void set_overhead_bitrate(int bps) { overheadBitrate_ = bps; }
  /// The SRTP key of the direction: a local descriptor carries the key this side sends with, a
  /// remote one the far end's key, which this side receives with.
  RefPtr<CryptoParams> get_crypto_params() const { return crypto_; }
  /// Mix-channel mask: bit 0 the local device (microphone or loudspeaker), bit n (1..31) the
  /// process-wide mix channel n. A local descriptor's mask names where received audio goes, a
  /// remote one's what is sent; 0 means the local device alone.
  unsigned get_mix_channels() const { return mixChannels_; }
  void set_mix_channels(unsigned mask) { mixChannels_ = mask; }

  std::vector<ConnData>& conn_data() { return connData_; }
  const std::vector<ConnData>& conn_data() const { return connData_; }

 private:
  std::string mediaType_;
  std::string label_;
  HoldTodoMode holdMode_ = 0;
  bool rtcpMux_ = false;
  std::vector<RefPtr<Codec>> codecs_;
  std::string rtpAddress_, rtcpAddress_;
  int rtpPort_ = 0, rtcpPort_ = 0;
  int mediaBitrate_ = 0;
  int overheadBitrate_ = 0;
  RefPtr<CryptoParams> crypto_{new CryptoParams()};
  unsigned mixChannels_ = 0;
  std::vector<ConnData> connData_;
};

class MediaEndpoint : public vry::ObjectBase {
 public:
  /// Adds the default descriptions: "audio"/"main" with every audio codec of the element table
  /// and "video"/"main" with H.264.
  void default_media();
  RefPtr<MediaSessionDescriptor> get_session_descriptor_for_media_type(const std::string& mediaType,
                                                                       const std::string& label) const;
  void add_session_descriptor(RefPtr<MediaSessionDescriptor> descriptor);
  bool remove_session_descriptor(RefPtr<MediaSessionDescriptor> descriptor);
  bool remove_session_descriptor(const std::string& mediaType, const std::string& label);
  /// Adds a codec of `id` with `payloadType` to the descriptor of (media type, label), when there
  /// is one.
  void add_codec(const std::string& mediaType, const std::string& label, CodecId id, int payloadType);
  /// The endpoint's own connection address (used when a descriptor names none).
  const std::string& get_connection_address() const { return connectionAddress_; }
  void set_connection_address(const std::string& address) { connectionAddress_ = address; }
  void clear_session_descriptors() { descriptors_.clear(); }
  const std::vector<RefPtr<MediaSessionDescriptor>>& descriptors() const { return descriptors_; }
  /// Records connection data for the descriptor added last.
  void set_conn_data(int port, int connId, const std::string& relay, const std::string& reflexive,
                     bool iceOnly);
  bool get_ice_enabled() const { return iceEnabled_; }
  void set_ice_enabled(bool on) { iceEnabled_ = on; }
  /// A deep copy: descriptors and codecs are new objects.
  RefPtr<MediaEndpoint> copy() const;

 private:
  std::vector<RefPtr<MediaSessionDescriptor>> descriptors_;
  bool iceEnabled_ = false;
  std::string connectionAddress_;
};

}  // namespace Zel
