/*
 * Logs at error level what an observer callback threw; ObserverWorkItem's run() calls it from its
 * catch handlers and then continues.
 */
#include "callcontrol/src/utilities/ObserverWorkItem.h"

#include <string>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace observerworkitem_detail {

void logException(const char* what) {
  NUV_LOG(NUVLogger_getLogger("nuv.ecc"), NUVLogLevel_Error,
          std::string("observer callback threw: ") + what);
}

}  // namespace observerworkitem_detail
}  // namespace ecc
}  // namespace nuv
