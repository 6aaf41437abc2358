#pragma once
// Value implementation of MediaParameters. Defaults: payload type 0, no codec, DSCP value 0,
// marking enabled.

#include "media/src/media/contract/MediaParameters.h"

namespace nuv {
namespace ecc {

class MediaParametersImpl : public virtual MediaParameters {
 public:
  MediaParametersImpl() = default;
  MediaParametersImpl(uint32_t payloadType, MediaCodec::MediaCodecType codecType, uint16_t dscpTos,
                      bool dscpEnabled)
      : payloadType_(payloadType),
        codecType_(codecType),
        dscpTos_(dscpTos),
        dscpEnabled_(dscpEnabled) {}

  uint32_t getPayloadType() const override { return payloadType_; }
  MediaCodec::MediaCodecType getCodecType() const override { return codecType_; }
  uint16_t getDscpTos() const override { return dscpTos_; }
  bool getDscpEnabled() const override { return dscpEnabled_; }

  void setPayloadType(uint32_t payloadType) { payloadType_ = payloadType; }
  void setCodecType(MediaCodec::MediaCodecType codecType) { codecType_ = codecType; }
  void setDscpTos(uint16_t dscpTos) { dscpTos_ = dscpTos; }
  void setDscpEnabled(bool dscpEnabled) { dscpEnabled_ = dscpEnabled; }

 private:
  uint32_t payloadType_ = 0;
  MediaCodec::MediaCodecType codecType_ = static_cast<MediaCodec::MediaCodecType>(0);
  uint16_t dscpTos_ = 0;
  bool dscpEnabled_ = true;
};

}  // namespace ecc
}  // namespace nuv
