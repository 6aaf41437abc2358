#pragma once
// What the security library's fuzz targets share: log lines built at trace level but written
// nowhere (the log folder, and the default folder the logger falls back to, point into /proc),
// and the library's locks and tables made once.

#include <cstdlib>

#include "platform/logging/NUVLog.h"
#include "security/sec_trust_install.h"

inline void startSecurityLibraryForFuzzing() {
  setenv("SPROCALL_LOG_DIR", "/proc/sprocall-fuzz-no-log", 1);
  setenv("XDG_STATE_HOME", "/proc/sprocall-fuzz-no-log", 1);
  nuvlog::setDefaultLevel(NUVLogLevel_Trace);
  initMasterTrustTable();
}
