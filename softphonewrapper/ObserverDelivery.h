#pragma once
// Delivery to one of the service's observer registries: a snapshot of the registrations, each
// observer called under its registration's read lock (an observer being removed waits for a
// delivery in progress and is never called after its removal has returned). Synchronous, on
// the caller's thread.

#include "callcontrol/src/utilities/ObservedByImpl.h"

namespace nuv {
namespace ecc {
namespace softphone {

template <class T, class Deliver>
void deliverToObservers(ObservedByImpl<T>& registry, Deliver deliver) {
  auto registrations = registry.observerManager().getObservers();
  for (auto& entry : registrations) {
    auto& details = entry.second.details;
    if (!details) continue;
    details->lock.readLock();
    if (details->observer) deliver(details->observer);
    details->lock.readUnlock();
  }
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
