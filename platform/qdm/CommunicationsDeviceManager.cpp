/*
 * Keeps one process-wide maker behind a mutex and builds device managers with it.
 */
#include "platform/qdm/CommunicationsDeviceManager.h"

#include <mutex>

namespace nuv {
namespace qdm {

namespace {
std::mutex makerMutex;
CommunicationsDeviceManager::Maker& maker() {
  static CommunicationsDeviceManager::Maker m;
  return m;
}
}  // namespace

std::shared_ptr<CommunicationsDeviceManager> CommunicationsDeviceManager::create() {
  Maker make;
  {
    std::lock_guard<std::mutex> lock(makerMutex);
    make = maker();
  }
  // Runs the copy after the lock is released, so a slow maker holds up nobody and may itself call
  // setMaker().
  return make ? make() : nullptr;
}

void CommunicationsDeviceManager::setMaker(Maker m) {
  std::lock_guard<std::mutex> lock(makerMutex);
  maker() = std::move(m);
}

}  // namespace qdm
}  // namespace nuv
