/*
 * Keeps one process-wide factory pointer behind a mutex: install() replaces it and installed()
 * returns a shared copy, so a factory already handed out stays alive while its caller holds it,
 * even after another is installed.
 */
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"

#include <mutex>

namespace nuv {
namespace ecc {

namespace {

// Function-local statics are built on first use, so install() also works from another file's
// static initialiser.
std::mutex& factoryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<CallControlServiceFactory>& installedFactory() {
  static std::shared_ptr<CallControlServiceFactory> factory;
  return factory;
}

}  // namespace

void CallControlServiceFactory::install(std::shared_ptr<CallControlServiceFactory> factory) {
  std::lock_guard<std::mutex> lock(factoryMutex());
  installedFactory() = std::move(factory);
}

std::shared_ptr<CallControlServiceFactory> CallControlServiceFactory::installed() {
  std::lock_guard<std::mutex> lock(factoryMutex());
  return installedFactory();
}

}  // namespace ecc
}  // namespace nuv
