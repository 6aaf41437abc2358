#pragma once
// Value implementation of AudioParameters. Defaults: pack period 0, telephone events on payload
// type 101, no VAD, audio payload RFC2833, no mixing, no primary stream (-1).

#include "media/src/media/contract/AudioParameters.h"
#include "media/src/media/contract/MediaParametersImpl.h"

namespace nuv {
namespace ecc {

class AudioParametersImpl : public MediaParametersImpl, public AudioParameters {
 public:
  AudioParametersImpl() = default;
  /// Mix mode, mixing parties and primary stream keep their defaults.
  AudioParametersImpl(uint32_t payloadType, MediaCodec::MediaCodecType codecType, uint16_t dscpTos,
                      bool dscpEnabled, AudioPayloadType::PayloadType audioPayloadType,
                      uint32_t packPeriod, uint32_t rfc2833PayloadType, bool vad)
      : MediaParametersImpl(payloadType, codecType, dscpTos, dscpEnabled),
        packPeriod_(packPeriod),
        rfc2833PayloadType_(rfc2833PayloadType),
        vad_(vad),
        audioPayloadType_(audioPayloadType) {}

  uint32_t getPackPeriod() const override { return packPeriod_; }
  AudioPayloadType::PayloadType getAudioPayloadType() const override { return audioPayloadType_; }
  uint32_t getRfc2833PayloadType() const override { return rfc2833PayloadType_; }
  bool getVad() const override { return vad_; }
  MixMode::Mode getMixMode() const override { return mixMode_; }
  MixingPartyType::Type getMixingPartyType() const override { return mixingPartyType_; }
  int getPrimaryStreamId() const override { return primaryStreamId_; }

  void setPackPeriod(uint32_t packPeriod) { packPeriod_ = packPeriod; }
  void setAudioPayloadType(AudioPayloadType::PayloadType type) { audioPayloadType_ = type; }
  void setRfc2833PayloadType(uint32_t payloadType) { rfc2833PayloadType_ = payloadType; }
  void setVad(bool vad) { vad_ = vad; }
  void setMixMode(MixMode::Mode mode) { mixMode_ = mode; }
  void setMixingPartyType(MixingPartyType::Type type) { mixingPartyType_ = type; }
  void setPrimaryStreamId(int streamId) { primaryStreamId_ = streamId; }

 private:
  uint32_t packPeriod_ = 0;
  uint32_t rfc2833PayloadType_ = 101;
  bool vad_ = false;
  AudioPayloadType::PayloadType audioPayloadType_ = AudioPayloadType::RFC2833;
  MixMode::Mode mixMode_ = MixMode::NO_MIX;
  MixingPartyType::Type mixingPartyType_ = MixingPartyType::PARTY_NONE;
  int primaryStreamId_ = -1;
};

}  // namespace ecc
}  // namespace nuv
