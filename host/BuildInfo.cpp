/*
 * Returns three build-time texts, each taken from a macro the build may define; the #ifndef
 * fallbacks let the code compile when it does not.
 */
#include "host/BuildInfo.h"

#ifndef SPROCALL_PRODUCT_VERSION
#define SPROCALL_PRODUCT_VERSION "0.0.0.0"
#endif
#ifndef SPROCALL_BUILD_REVISION
#define SPROCALL_BUILD_REVISION "0"
#endif
#ifndef SPROCALL_SYSTEM_RELEASE
#define SPROCALL_SYSTEM_RELEASE "Sprocall"
#endif

namespace rivez {

std::string BuildInfo::productVersion() { return SPROCALL_PRODUCT_VERSION; }
std::string BuildInfo::buildRevision() { return SPROCALL_BUILD_REVISION; }
std::string BuildInfo::systemRelease() { return SPROCALL_SYSTEM_RELEASE; }

}  // namespace rivez
