#pragma once
// What the softphone's platform layer for the SIP stack shares between its plat functions
// (ccapi_plat_api_impl.h) and its secure signalling connections (ccapi_plat_secure.h): the
// host's load helper and the layer's logger. Tests of the stack that bring their own answers
// to the plat questions link only this and the secure connections.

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
