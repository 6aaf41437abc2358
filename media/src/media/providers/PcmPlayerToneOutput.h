#pragma once
// Plays one tone at a time on the tone device through the device manager's PCM player: a
// call-progress tone or a dialled digit's feedback, at a volume of 0 to 100. A device change
// moves a tone that is playing (or one the player ended because its device went away) to the
// new device, from where it was.

#include <atomic>
#include <memory>
#include <string>

#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/ToneType.h"
#include "media/src/media/providers/PcmPlayerOutput.h"

namespace nuv {
namespace ecc {

class PcmPlayerToneOutput : public PcmPlayerOutput {
 public:
  /// The flag has no effect.
  PcmPlayerToneOutput(bool flag, const std::string& device, std::shared_ptr<nuv::qdm::PcmPlayer> player);
  ~PcmPlayerToneOutput() override;

  /// 0, or 5 without player or when the player opens no session. NO_TONE only stops.
  int StartTone(ToneType::Tone tone);
  int StartTone(DTMF::Digit digit);
  /// Always 0.
  int StopTone();
  /// 0, or 5 (nothing changed) outside 0 to 100.
  int SetToneVolume(int volume);
  int GetToneVolume() const { return volume_; }
  /// False only when playout had to be re-opened and could not be.
  bool SetToneDevice(const std::string& device);

 private:
  int start(std::unique_ptr<nuv::qdm::Source> source);

  std::atomic<int> volume_{100};
};

}  // namespace ecc
}  // namespace nuv
