// State of the platform layer shared by its plat functions and its secure connections.

#include "softphonewrapper/ccapi_plat_shared.h"

#include <atomic>

namespace {
// Set on the service's thread, read on the SIP thread: a single pointer, kept atomic.
std::atomic<nuv::idm::CapiLoadHelper*> loadHelper{nullptr};
}  // namespace

void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) { loadHelper.store(helper); }

nuv::idm::CapiLoadHelper* getCapiLoadHelper() { return loadHelper.load(); }

NUVLoggerHandle tovakPlatLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.tovak");
  return logger;
}
