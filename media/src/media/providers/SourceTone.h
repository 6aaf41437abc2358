#pragma once
// The PCM source of a tone playout: a call-progress tone or a DTMF digit's tone pair from
// ToneGenerator, read by the PCM player on its own thread at the output's tone volume.

#include <atomic>

#include "media/src/media/tones/ToneGenerator.h"
#include "platform/qdm/Source.h"

namespace nuv {
namespace qdm {

class SourceTone : public Source {
 public:
  SourceTone(ecc::ToneType::Tone tone, int volume) : volume_(volume) { generator_.TGNSetupTone(tone); }
  SourceTone(ecc::DTMF::Digit digit, int volume) : volume_(volume) { generator_.TGNSetupTone(digit); }
  int read(void* buffer, int bytes) override { return generator_.Read(buffer, bytes, volume_.load()); }
  void SetVolume(int volume) { volume_ = volume; }

 private:
  ecc::ToneGenerator generator_;  // the player's thread only
  std::atomic<int> volume_;
};

}  // namespace qdm
}  // namespace nuv
