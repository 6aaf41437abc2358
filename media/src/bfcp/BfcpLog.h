#pragma once
// Logging of the BFCP client (private to this folder): every line goes to "nuv.ecc.bfcp", and
// a message is built from stream insertions only when the logger records its level.

#include <sstream>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace bfcplog {

inline NUVLoggerHandle logger() {
  static NUVLoggerHandle handle = NUVLogger_getLogger("nuv.ecc.bfcp");
  return handle;
}

}  // namespace bfcplog
}  // namespace ecc
}  // namespace nuv

// BFCP_LOG(level, "text " << value << ...): one line on "nuv.ecc.bfcp" with the caller's location.
#define BFCP_LOG(level, insertions)                                                      \
  do {                                                                                   \
    NUVLoggerHandle bfcpLogHandle_ = ::nuv::ecc::bfcplog::logger();                      \
    if (NUVLog_isEnabled(bfcpLogHandle_, (level))) {                                     \
      std::ostringstream bfcpLogText_;                                                   \
      bfcpLogText_ << insertions;                                                        \
      NUVLog(bfcpLogHandle_, (level), __FILE__, __LINE__, __func__, bfcpLogText_.str()); \
    }                                                                                    \
  } while (0)
