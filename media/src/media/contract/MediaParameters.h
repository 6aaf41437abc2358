#pragma once
// What every stream start needs: RTP payload type, codec and DSCP marking. A virtual base of
// AudioParameters and H264VideoParameters, so a record that is both has one set of these.

#include <cstdint>

#include "media/src/media/contract/MediaCodec.h"

namespace nuv {
namespace ecc {

class MediaParameters {
 public:
  virtual ~MediaParameters() {}
  virtual uint32_t getPayloadType() const = 0;
  virtual MediaCodec::MediaCodecType getCodecType() const = 0;
  virtual uint16_t getDscpTos() const = 0;
  virtual bool getDscpEnabled() const = 0;
};

}  // namespace ecc
}  // namespace nuv
