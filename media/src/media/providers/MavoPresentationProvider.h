#pragma once
// The media provider's PresentationControl: hears from the engine adapter when the engine
// begins and ends capturing for presentation sharing and passes both on to its
// PresentationControlObservers as work items on call control's event queue, so that the
// observers are never called under the engine's lock. Without a queue nothing is delivered.
// Always owned by a shared pointer (create).

#include <memory>

#include "callcontrol/src/utilities/EventQueue.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/src/media/contract/PresentationControl.h"
#include "media/src/media/contract/PresentationControlObserver.h"
#include "media/src/media/providers/MavoEngineObserver.h"

namespace nuv {
namespace ecc {

class MavoPresentationProvider : public PresentationControl,
                                 public MavoEngineObserver,
                                 public ObservedByImpl<PresentationControlObserver>,
                                 public std::enable_shared_from_this<MavoPresentationProvider> {
 public:
  static std::shared_ptr<MavoPresentationProvider> create(std::shared_ptr<MavoEngine> engine,
                                                          std::shared_ptr<EventQueue> eventQueue);
  ~MavoPresentationProvider() override;
  MavoPresentationProvider(const MavoPresentationProvider&) = delete;
  MavoPresentationProvider& operator=(const MavoPresentationProvider&) = delete;

  void addPresentationControlObserver(PresentationControlObserver* observer) override;
  void removePresentationControlObserver(PresentationControlObserver* observer) override;
  void onCaptureBegin(std::shared_ptr<MavoEngine> engine, std::shared_ptr<CaptureSink> sink) override;
  void onCaptureEnd(std::shared_ptr<MavoEngine> engine, std::shared_ptr<CaptureSink> sink) override;

 private:
  MavoPresentationProvider(std::shared_ptr<MavoEngine> engine, std::shared_ptr<EventQueue> eventQueue);

  std::shared_ptr<MavoEngine> m_Engine;
  std::shared_ptr<EventQueue> m_EventQueue;
};

}  // namespace ecc
}  // namespace nuv
