#include "callcontrol/src/callcontrol/CC_TOVAKService.h"

#include <atomic>

namespace nuv {
namespace ecc {

namespace {

// Set by the host on its thread, read by the stack's platform layer on the stack's threads.
std::atomic<int> processModel{DeviceTypeEnum::eNUV};

}  // namespace

void CC_TOVAKService::setModel(DeviceTypeEnum::DeviceType type) { processModel.store(type); }

DeviceTypeEnum::DeviceType CC_TOVAKService::getModel() {
  return static_cast<DeviceTypeEnum::DeviceType>(processModel.load());
}

}  // namespace ecc
}  // namespace nuv
