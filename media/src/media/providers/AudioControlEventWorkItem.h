#pragma once
// An audio-control event on its way through call control's event queue: the observers of the
// snapshot taken when it was made, told when the queue runs it (skipping those removed since).

#include <memory>

#include "callcontrol/src/utilities/ObserverWorkItem.h"
#include "media/src/media/contract/AudioControlObserver.h"

namespace nuv {
namespace ecc {

class AudioControlEventWorkItem : public ObserverWorkItem<AudioControlObserver> {
 public:
  AudioControlEventWorkItem(const ObserverManager<AudioControlObserver>::Map& snapshot,
                            AudioControlEvent::EventType type, std::shared_ptr<AudioControl> control)
      : ObserverWorkItem<AudioControlObserver>(snapshot), type_(type), control_(std::move(control)) {}
  void notify(AudioControlObserver* observer) override { observer->onAudioControlEvent(type_, control_); }

 private:
  AudioControlEvent::EventType type_;
  std::shared_ptr<AudioControl> control_;
};

}  // namespace ecc
}  // namespace nuv
