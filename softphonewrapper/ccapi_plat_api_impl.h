#pragma once
// State of the softphone service's platform layer that the SIP stack's plat functions share:
// the host's load helper and the layer's logger. (The secure-socket functions are in
// ccapi_plat_secure.h.)

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace idm {
class CapiLoadHelper;
}  // namespace idm
}  // namespace nuv

/// Records the host's load helper (not owned; none by default). The service sets it; the
/// secure connection set-up enters it around its work with the security library.
void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper);
/// The recorded load helper, or null.
nuv::idm::CapiLoadHelper* getCapiLoadHelper();

/// "nuv.ecc.tovak": the logger of the platform layer.
NUVLoggerHandle tovakPlatLog();

#define TOVAK_LOG(level, ...) NUV_LOGF(tovakPlatLog(), (level), __VA_ARGS__)
