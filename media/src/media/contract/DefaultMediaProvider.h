#pragma once
// The process's media provider: the terminations and ringer of MediaProvider plus the
// host-facing controls and the BFCP manager. Made once by the call-control manager, over the
// manager's event queue, into which it posts audio-control and presentation events.

#include <memory>
#include <string>

#include "media/src/media/contract/MediaProvider.h"
#include "platform/qdm/PcmPlayer.h"

class EventQueue;

namespace nuv {
namespace ecc {

class AudioControlWrap;
class BfcpManager;
class PresentationControl;
class VideoControl;

class DefaultMediaProvider : public MediaProvider {
 public:
  /// Empty when the provider could not be built completely. Defined by the media providers.
  static std::shared_ptr<DefaultMediaProvider> create(std::shared_ptr<EventQueue> eventQueue);

  /// The media engine's version text.
  virtual std::string getVersionString() = 0;
  /// A new wrapper over the audio provider on every call; the holder detaches it with destroy().
  virtual std::shared_ptr<AudioControlWrap> getAudioControl() = 0;
  virtual std::shared_ptr<VideoControl> getVideoControl() = 0;
  virtual std::shared_ptr<PresentationControl> getPresentationControl() = 0;
  virtual std::shared_ptr<BfcpManager> getBfcpManager() = 0;
  virtual std::shared_ptr<Ringer> getRingerPtr() = 0;
  /// Ringer and tones play through this player; nothing happens without an audio provider.
  virtual void setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) = 0;
};

}  // namespace ecc
}  // namespace nuv
