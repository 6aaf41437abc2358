#pragma once
// Codec descriptions of the media layer: one RTP payload format with its payload type, clock
// rate, bit rate and, for H.264, its negotiated video parameters (RFC 6184 limits and the
// picture sizes the far end accepts).
//
// Threading: plain values; the owner serialises changes.

#include <string>
#include <vector>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

enum CodecId {
  CODEC_ID_H264 = 0,
  CODEC_ID_G7221 = 5,
  CODEC_ID_PCMA = 6,
  CODEC_ID_TELEPHONE_EVENT = 9,  // RFC 4733 telephone events
  CODEC_ID_PCMU = 7,
  CODEC_ID_G729A = 11,
  CODEC_ID_G722 = 12,
};

/// One picture size the far end accepts.
class FormatSpec {
 public:
  FormatSpec(unsigned width, unsigned height, unsigned fpsNum, unsigned fpsDen, std::string name)
      : width(width), height(height), fpsNum(fpsNum), fpsDen(fpsDen), name(std::move(name)) {}
  unsigned width, height, fpsNum, fpsDen;
  std::string name;
};
using FormatSpecList = std::vector<FormatSpec>;

class VideoParams : public vry::ObjectBase {
 public:
  virtual RefPtr<VideoParams> copy() const = 0;
};

/// H.264 limits. Rates: max_br in 1000 bit/s, max_mbps macroblocks/s, max_fs macroblocks.
class H264VideoParams : public VideoParams {
 public:
  RefPtr<VideoParams> copy() const override { return RefPtr<VideoParams>(new H264VideoParams(*this)); }
  H264VideoParams() = default;
  H264VideoParams(const H264VideoParams& o)
      : VideoParams(), level(o.level), max_br(o.max_br), max_fs(o.max_fs), max_mbps(o.max_mbps),
        max_smbps(o.max_smbps), packetization_mode(o.packetization_mode),
        max_rcmd_nalu_size(o.max_rcmd_nalu_size), constrained(o.constrained),
        redundant_pic_cap(o.redundant_pic_cap), sprop_in_band(o.sprop_in_band),
        format_specs(o.format_specs) {}

  /// Fills max-fs, max-mbps and max-br that are still 0 from the level's row of H.264 Table A-1.
  void supply_missing_params_from_level();

  int level = 0;
  unsigned max_br = 0;
  unsigned max_fs = 0;
  unsigned max_mbps = 0;
  unsigned max_smbps = 0;  // the rate property written next to max-mbps
  unsigned packetization_mode = 0;
  unsigned max_rcmd_nalu_size = 0;
  // Three boolean options the engine switches off.
  bool constrained = true;
  bool redundant_pic_cap = true;
  bool sprop_in_band = true;
  FormatSpecList format_specs;
};

class Codec : public vry::ObjectBase {
 public:
  Codec(CodecId id, int payloadType, int clockRate, int bitrate)
      : id_(id), payloadType_(payloadType), clockRate_(clockRate), bitrate_(bitrate) {}

  /// A new, independent codec with the same settings.
  RefPtr<Codec> copy() const;

  CodecId get_codec_id() const { return id_; }
  bool matching_id(CodecId id) const { return id_ == id; }
  int get_payload_type() const { return payloadType_; }
  void set_payload_type(int pt) { payloadType_ = pt; }
  int get_clock_rate() const { return clockRate_; }
  int get_bitrate() const { return bitrate_; }  // bit/s
  void set_bitrate(int bps) { bitrate_ = bps; }
  RefPtr<VideoParams> get_video_params() const { return videoParams_; }
  void set_video_params(RefPtr<VideoParams> params) { videoParams_ = params; }
  std::string get_encoding_name() const;

 private:
  CodecId id_;
  int payloadType_;
  int clockRate_;
  int bitrate_;
  RefPtr<VideoParams> videoParams_;
};

}  // namespace Zel
