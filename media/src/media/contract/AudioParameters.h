#pragma once
// Parameters of an audio stream start, beyond the common ones.

#include <cstdint>

#include "media/src/media/contract/AudioPayloadType.h"
#include "media/src/media/contract/MediaParameters.h"
#include "media/src/media/contract/MixMode.h"
#include "media/src/media/contract/MixingPartyType.h"

namespace nuv {
namespace ecc {

class AudioParameters : public virtual MediaParameters {
 public:
  /// Packetisation period in ms.
  virtual uint32_t getPackPeriod() const = 0;
  virtual AudioPayloadType::PayloadType getAudioPayloadType() const = 0;
  /// RTP payload type of telephone events.
  virtual uint32_t getRfc2833PayloadType() const = 0;
  virtual bool getVad() const = 0;
  virtual MixMode::Mode getMixMode() const = 0;
  virtual MixingPartyType::Type getMixingPartyType() const = 0;
  /// The stream that carries the mix; -1 for none.
  virtual int getPrimaryStreamId() const = 0;
};

}  // namespace ecc
}  // namespace nuv
