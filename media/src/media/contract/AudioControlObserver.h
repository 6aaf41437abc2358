#pragma once
// Audio-control events, delivered as work items on the call-control event queue (directly
// when there is none), so they run where the host drains that queue.

#include <memory>

namespace nuv {
namespace ecc {

class AudioControl;

struct AudioControlEvent {
  enum EventType {
    RINGER_VOLUME_CHANGED = 0,   // the ringer volume was set to a new value
    DEFAULT_VOLUME_CHANGED = 1,  // the default volume was set to a new value
    // The same values under the names call control's media model uses.
    RingerVolumeChanged = RINGER_VOLUME_CHANGED,
    DefaultVolumeChanged = DEFAULT_VOLUME_CHANGED,
  };
};

class AudioControlObserver {
 public:
  virtual ~AudioControlObserver() {}
  virtual void onAudioControlEvent(AudioControlEvent::EventType event,
                                   std::shared_ptr<AudioControl> control) = 0;
};

}  // namespace ecc
}  // namespace nuv
