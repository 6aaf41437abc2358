#pragma once
// Delivery to a snapshot of registered observers (private to this folder): each observer still
// registered when its turn comes is called under its validity record's read lock, so that a
// removal either waits for the call or prevents it.

#include "callcontrol/src/utilities/ObserverManager.h"

namespace nuv {
namespace ecc {

template <class T, class Call>
void deliverToObservers(ObserverManager<T>& registry, Call call) {
  for (auto& entry : registry.getObservers()) {
    const auto& details = entry.second.details;
    if (!details) continue;
    details->lock.readLock();
    if (details->observer != nullptr) call(details->observer);
    details->lock.readUnlock();
  }
}

}  // namespace ecc
}  // namespace nuv
