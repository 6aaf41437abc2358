#pragma once
// The codec implementations over the media layer's codecs.
//
// Threading: creators may run on several threads at once (the shared endpoint is created once,
// the instance count is atomic); a codec object is read-only after creation.

#include <atomic>

#include "media/mavo/src/main/Codec.h"
#include "platform/mediaengine/MediaEndpoint.h"

namespace NUV {
namespace media {
namespace rtp {

class CodecImpl : public virtual Codec {
 public:
  CodecImpl(CodecType type, RefPtr<Zel::Codec> impl);
  ~CodecImpl() override;

  std::string getName() override;
  CodecType getType() override { return type_; }
  int getPayloadType() override;
  int getClockRate() override;

  int getMinRequiredSendBitrate() const { return minRequiredSendBitrate_; }
  void setMinRequiredSendBitrate(int bps) { minRequiredSendBitrate_ = bps; }
  RefPtr<Zel::Codec> getImpl() const { return impl_; }

  /// A library codec of its own for a kind (copied from the shared endpoint's default media),
  /// or null with `error` set.
  static RefPtr<Zel::Codec> createImpl(CodecType type, int payloadType, MAVOError* error);
  /// The shared endpoint (created by the first createImpl).
  static RefPtr<Zel::MediaEndpoint> sharedEndpoint();

  static std::atomic<int> numInstances;

 private:
  int minRequiredSendBitrate_ = 0;
  CodecType type_;
  RefPtr<Zel::Codec> impl_;
};

class PCMACodecImpl : public PCMACodec, public CodecImpl {
 public:
  explicit PCMACodecImpl(RefPtr<Zel::Codec> impl) : CodecImpl(CODEC_TYPE_PCMA, impl) {}
  static SharedPtr<PCMACodecImpl> create(int payloadType, MAVOError* error);
};
class PCMUCodecImpl : public PCMUCodec, public CodecImpl {
 public:
  explicit PCMUCodecImpl(RefPtr<Zel::Codec> impl) : CodecImpl(CODEC_TYPE_PCMU, impl) {}
  static SharedPtr<PCMUCodecImpl> create(int payloadType, MAVOError* error);
};
class G722CodecImpl : public G722Codec, public CodecImpl {
 public:
  explicit G722CodecImpl(RefPtr<Zel::Codec> impl) : CodecImpl(CODEC_TYPE_G722, impl) {}
  static SharedPtr<G722CodecImpl> create(int payloadType, MAVOError* error);
};
class G7221CodecImpl : public G7221Codec, public CodecImpl {
 public:
  G7221CodecImpl(G7221Bitrate bitrate, RefPtr<Zel::Codec> impl)
      : CodecImpl(bitrate == G7221_BITRATE_32K ? CODEC_TYPE_G7221_32K : CODEC_TYPE_G7221_24K, impl) {}
  static SharedPtr<G7221CodecImpl> create(G7221Bitrate bitrate, int payloadType, MAVOError* error);
};
class G729ACodecImpl : public G729ACodec, public CodecImpl {
 public:
  explicit G729ACodecImpl(RefPtr<Zel::Codec> impl) : CodecImpl(CODEC_TYPE_G729A, impl) {}
  static SharedPtr<G729ACodecImpl> create(int payloadType, MAVOError* error);
};

class H264AVCCodecImpl : public H264AVCCodec, public CodecImpl {
 public:
  explicit H264AVCCodecImpl(RefPtr<Zel::Codec> impl) : CodecImpl(CODEC_TYPE_H264, impl) {}
  H264Level getMaxLevel() override;
  unsigned getMaxBr() override;
  unsigned getMaxFs() override;
  unsigned getMaxMbps() override;
  unsigned getPacketizationMode() override;
  unsigned getMaxRcmdNaluSize() override;
  static SharedPtr<H264AVCCodecImpl> create(int payloadType, H264Level maxLevel, unsigned maxFs, unsigned maxBr,
                                            unsigned maxMbps, unsigned packetizationMode, unsigned maxRcmdNaluSize,
                                            const std::vector<VideoResolution>* resolutions, MAVOError* error);
};

/// The limits check of an H.264 creation (exposed for tests).
bool checkLevelParams(H264Level maxLevel, unsigned maxFs, unsigned maxBr, unsigned maxMbps,
                      unsigned packetizationMode, MAVOError* error);

}  // namespace rtp
}  // namespace media
}  // namespace NUV
