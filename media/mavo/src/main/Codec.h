#pragma once
// Codec objects: one RTP payload format a session may send or receive. Made by the static
// creators, without an engine; each wraps a codec of the media layer of its own.

#include <string>
#include <vector>

#include "media/mavo/src/main/MAVOError.h"
#include "media/mavo/src/main/MediaTypes.h"
#include "media/mavo/src/main/SharedPtr.h"

namespace NUV {
namespace media {
namespace rtp {

class Codec : public RefCounted {
 public:
  ~Codec() override = default;
  virtual std::string getName() = 0;
  virtual CodecType getType() = 0;
  virtual int getPayloadType() = 0;
  virtual int getClockRate() = 0;

  /// payloadType 4294967295 (-1): the codec's default.
  static SharedPtr<Codec> create(CodecType type, unsigned int payloadType, MAVOError* error);
  static SharedPtr<Codec> create(CodecType type, MAVOError* error);
};

class PCMACodec : public virtual Codec {
 public:
  ~PCMACodec() override = default;
  static SharedPtr<PCMACodec> create(unsigned int payloadType, MAVOError* error);
  static SharedPtr<PCMACodec> create(MAVOError* error);
};

class PCMUCodec : public virtual Codec {
 public:
  ~PCMUCodec() override = default;
  static SharedPtr<PCMUCodec> create(unsigned int payloadType, MAVOError* error);
  static SharedPtr<PCMUCodec> create(MAVOError* error);
};

class G722Codec : public virtual Codec {
 public:
  ~G722Codec() override = default;
  static SharedPtr<G722Codec> create(unsigned int payloadType, MAVOError* error);
  static SharedPtr<G722Codec> create(MAVOError* error);
};

class G7221Codec : public virtual Codec {
 public:
  ~G7221Codec() override = default;
  static SharedPtr<G7221Codec> create(G7221Bitrate bitrate, unsigned int payloadType, MAVOError* error);
  static SharedPtr<G7221Codec> create(G7221Bitrate bitrate, MAVOError* error);
};

class G729ACodec : public virtual Codec {
 public:
  ~G729ACodec() override = default;
  static SharedPtr<G729ACodec> create(unsigned int payloadType, MAVOError* error);
  static SharedPtr<G729ACodec> create(MAVOError* error);
};

class H264AVCCodec : public virtual Codec {
 public:
  virtual H264Level getMaxLevel() = 0;
  virtual unsigned getMaxBr() = 0;
  virtual unsigned getMaxFs() = 0;
  virtual unsigned getMaxMbps() = 0;
  virtual unsigned getPacketizationMode() = 0;
  virtual unsigned getMaxRcmdNaluSize() = 0;
  ~H264AVCCodec() override = default;

  static SharedPtr<H264AVCCodec> create(unsigned payloadType, H264Level maxLevel, unsigned maxFs, unsigned maxBr,
                                        unsigned maxMbps, unsigned packetizationMode, unsigned maxRcmdNaluSize,
                                        const std::vector<VideoResolution>* resolutions, MAVOError* error);
  static SharedPtr<H264AVCCodec> create(unsigned payloadType, H264Level maxLevel, MAVOError* error);
  static SharedPtr<H264AVCCodec> create(unsigned payloadType, MAVOError* error);
  static SharedPtr<H264AVCCodec> create(MAVOError* error);
};

/// One row of the program's H.264 level table (H.264 Table A-1; MaxBR of the Baseline, Main and
/// Extended profiles).
struct H264LevelRow {
  const char* name;
  H264Level level;
  unsigned maxFs;    // macroblocks
  unsigned maxBr;    // 1000 bit/s
  unsigned maxMbps;  // macroblocks per second
};
/// The twelve rows, "Level 1.0" to "Level 4.1" without 1b.
const H264LevelRow* h264LevelTable(size_t* count);

}  // namespace rtp
}  // namespace media
}  // namespace NUV
