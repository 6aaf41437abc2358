/*
 * Forwards each observer registration through a copied shared pointer, so mutex_ covers only the
 * copy and the forwarded call runs unlocked. Once destroy() has emptied control_, the copy is null
 * and the call ends in a warning.
 */
#include "media/src/media/model/PresentationControlWrapper.h"

#include "media/src/media/model/ModelLog.h"

namespace nuv {
namespace ecc {

using modellog::api;
using modellog::Hex;

PresentationControlWrapper::PresentationControlWrapper(
    std::shared_ptr<PresentationControl> control)
    : control_(std::move(control)) {}

PresentationControlWrapper::~PresentationControlWrapper() {}

std::shared_ptr<PresentationControl> PresentationControlWrapper::control() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return control_;
}

void PresentationControlWrapper::destroy() {
  // Must stay declared before the lock: locals are destroyed in reverse order, so the mutex is
  // released first and the control's reference afterwards. The other way round, a last reference
  // would run the control's destructor under mutex_.
  std::shared_ptr<PresentationControl> dropped;
  std::lock_guard<std::mutex> hold(mutex_);
  dropped.swap(control_);
}

void PresentationControlWrapper::addPresentationControlObserver(
    PresentationControlObserver* observer) {
  MODEL_LOG(api(), NUVLogLevel_Info, "addPresentationControlObserver(0x" << Hex(observer) << ")");
  if (auto held = control()) return held->addPresentationControlObserver(observer);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to addPresentationControlObserver for expired presentation control");
}

void PresentationControlWrapper::removePresentationControlObserver(
    PresentationControlObserver* observer) {
  MODEL_LOG(api(), NUVLogLevel_Info,
            "removePresentationControlObserver(0x" << Hex(observer) << ")");
  if (auto held = control()) return held->removePresentationControlObserver(observer);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to removePresentationControlObserver for expired presentation control");
}

}  // namespace ecc
}  // namespace nuv
