#pragma once
// An audio-control event on its way through call control's event queue: the observers of the
// snapshot taken when it was made, told when the queue runs it (skipping those removed since).
// It holds the audio control weakly: the provider holds the queue, and an item left in the queue
// at the end would otherwise keep both alive for good. An event whose control has gone by the
// time the queue runs it reaches nobody.

#include <memory>

#include "callcontrol/src/utilities/ObserverWorkItem.h"
#include "media/src/media/contract/AudioControlObserver.h"

namespace nuv {
namespace ecc {

class AudioControlEventWorkItem : public ObserverWorkItem<AudioControlObserver> {
 public:
  AudioControlEventWorkItem(const ObserverManager<AudioControlObserver>::Map& snapshot,
                            AudioControlEvent::EventType type, std::shared_ptr<AudioControl> control)
      : ObserverWorkItem<AudioControlObserver>(snapshot), type_(type), control_(control) {}
  void run() override {
    held_ = control_.lock();
    if (held_) ObserverWorkItem<AudioControlObserver>::run();
    held_.reset();
  }
  void notify(AudioControlObserver* observer) override { observer->onAudioControlEvent(type_, held_); }

 private:
  AudioControlEvent::EventType type_;
  std::weak_ptr<AudioControl> control_;
  std::shared_ptr<AudioControl> held_;  // while the item runs
};

}  // namespace ecc
}  // namespace nuv
