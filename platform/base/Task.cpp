/*
 * Derives a task's default name from its run-time type, falling back to the mangled form.
 */
#include "platform/base/Task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace nuv {

std::string Task::name() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler allocates with malloc, hence std::free as deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace nuv
