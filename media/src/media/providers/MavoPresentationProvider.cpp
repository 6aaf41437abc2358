/*
 * Moves capture begin and end from the engine adapter's calling thread to the event queue. Each
 * callback takes a snapshot of the current observers, packs it with the sink into a
 * CaptureWorkItem and returns without calling an observer itself. The item's notify later makes
 * the matching observer call.
 */
#include "media/src/media/providers/MavoPresentationProvider.h"

#include "callcontrol/src/utilities/ObserverWorkItem.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;

namespace {

// A capture begin or end on its way through the event queue, to the observers of the snapshot
// taken when it was made.
class CaptureWorkItem : public ObserverWorkItem<PresentationControlObserver> {
 public:
  CaptureWorkItem(const ObserverManager<PresentationControlObserver>::Map& snapshot, bool begin,
                  std::shared_ptr<CaptureSink> sink)
      : ObserverWorkItem<PresentationControlObserver>(snapshot), begin_(begin), sink_(std::move(sink)) {}
  // Called with one observer at a time; begin_ alone decides which of the two calls it gets.
  void notify(PresentationControlObserver* observer) override {
    if (begin_)
      observer->onCaptureBegin(sink_);
    else
      observer->onCaptureEnd(sink_);
  }

 private:
  bool begin_;
  // Shared ownership keeps the sink alive while the item waits in the queue, even if the adapter
  // has released it by then.
  std::shared_ptr<CaptureSink> sink_;
};

}  // namespace

std::shared_ptr<MavoPresentationProvider> MavoPresentationProvider::create(std::shared_ptr<MavoEngine> engine,
                                                                           std::shared_ptr<EventQueue> eventQueue) {
  return std::shared_ptr<MavoPresentationProvider>(new MavoPresentationProvider(std::move(engine), std::move(eventQueue)));
}

MavoPresentationProvider::MavoPresentationProvider(std::shared_ptr<MavoEngine> engine,
                                                   std::shared_ptr<EventQueue> eventQueue)
    : m_Engine(std::move(engine)), m_EventQueue(std::move(eventQueue)) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  // The adapter is given a plain pointer to this object, so the destructor has to take it back.
  // m_Engine is held as a shared pointer, so the adapter is still there at that point.
  if (m_Engine) m_Engine->ObservedByImpl<MavoEngineObserver>::addObserver(this, "MavoEngineObserver");
}

MavoPresentationProvider::~MavoPresentationProvider() {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  if (m_Engine) m_Engine->ObservedByImpl<MavoEngineObserver>::removeObserver(this, "MavoEngineObserver");
}

void MavoPresentationProvider::addPresentationControlObserver(PresentationControlObserver* observer) {
  addObserver(observer, "PresentationControlObserver");
}

void MavoPresentationProvider::removePresentationControlObserver(PresentationControlObserver* observer) {
  removeObserver(observer, "PresentationControlObserver");
}

void MavoPresentationProvider::onCaptureBegin(std::shared_ptr<MavoEngine>, std::shared_ptr<CaptureSink> sink) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onCaptureBegin");
  if (!m_EventQueue) return;
  // The observers are fixed at this moment: one added after the enqueue does not hear this begin.
  m_EventQueue->enqueue(std::make_shared<CaptureWorkItem>(observerManager().getObservers(), true, sink));
}

void MavoPresentationProvider::onCaptureEnd(std::shared_ptr<MavoEngine>, std::shared_ptr<CaptureSink> sink) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onCaptureEnd");
  if (!m_EventQueue) return;
  // The snapshot is taken anew, so an observer added during a capture can hear its end without
  // having heard its begin.
  m_EventQueue->enqueue(std::make_shared<CaptureWorkItem>(observerManager().getObservers(), false, sink));
}

}  // namespace ecc
}  // namespace nuv
