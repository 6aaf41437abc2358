/*
 * Builds the service's stores and snapshot factories around one helper and empties the three
 * stores in a fixed order on destruction.
 */
#include "softphonewrapper/CC_TOVAKServiceWrappers.h"

namespace nuv {
namespace ecc {
namespace softphone {

// Each cast selects which of the helper's three WrapperStoreObserver bases receives that store's
// notices.
CC_TOVAKServiceWrappers::CC_TOVAKServiceWrappers(TOVAKServiceHelper* helper)
    : devices(helper, static_cast<WrapperStoreObserver<std::shared_ptr<CC_TOVAKDevice>>*>(helper)),
      deviceInfos(helper),
      featureInfos(helper),
      callServerInfos(helper),
      lines(helper, static_cast<WrapperStoreObserver<std::shared_ptr<CC_TOVAKLine>>*>(helper)),
      lineInfos(helper),
      calls(helper, static_cast<WrapperStoreObserver<std::shared_ptr<CC_TOVAKCall>>*>(helper)),
      callInfos(helper) {}

CC_TOVAKServiceWrappers::~CC_TOVAKServiceWrappers() {
  calls.reset();
  lines.reset();
  devices.reset();
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
