/*
 * Supplies the non-template helpers that the observer lists use to name an observer type and to
 * warn about null observers.
 */
#include "callcontrol/src/utilities/ObservedByImpl.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace observedby_detail {

std::string typeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
  // The demangled buffer comes from malloc and must be freed after the copy into name; freeing
  // null does nothing.
  std::free(demangled);
  return name;
}

void logNull(const char* action, const char* name) {
  NUVLog(NUVLogger_getLogger("nuv.ecc"), NUVLogLevel_Warning, "src/utilities/ObservedByImpl",
         __LINE__, action,
         std::string(action) + " of NULL " + (name ? name : "") + " observer");
}

}  // namespace observedby_detail
}  // namespace ecc
}  // namespace nuv
