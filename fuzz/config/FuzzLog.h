#pragma once
// Every log line of the configuration layer is built at trace level, as in a debugging
// session, but written nowhere: the log folder points into /proc, where it cannot be made. The
// default folder the logger falls back to (under XDG_STATE_HOME) points there as well, so the
// log is off instead of growing in the user's state folder.

#include <cstdlib>

#include "platform/logging/NUVLog.h"

inline void buildLogLinesWithoutWritingThem() {
  setenv("SPROCALL_LOG_DIR", "/proc/sprocall-fuzz-no-log", 1);
  setenv("XDG_STATE_HOME", "/proc/sprocall-fuzz-no-log", 1);
  nuvlog::setDefaultLevel(NUVLogLevel_Trace);
}
