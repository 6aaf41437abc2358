#pragma once
// Name lookup shared by the enumeration sources (private to this folder).

#include <cstddef>
#include <set>
#include <string>

namespace nuv {
namespace ecc {

/// names[value - first], or null for a value outside the table.
template <std::size_t N>
const char* enumName(const char* const (&names)[N], int first, int value) {
  if (value < first || static_cast<long>(value) - first >= static_cast<long>(N)) return nullptr;
  return names[value - first];
}

/// The names of a set's members in ascending order joined with separator; members outside the
/// table are left out.
template <std::size_t N, typename Enum>
std::string joinEnumNames(const char* const (&names)[N], int first, const std::set<Enum>& values,
                          const char* separator) {
  std::string joined;
  bool any = false;
  for (Enum value : values) {
    const char* name = enumName(names, first, static_cast<int>(value));
    if (name == nullptr) continue;
    if (any) joined += separator;
    joined += name;
    any = true;
  }
  return joined;
}

}  // namespace ecc
}  // namespace nuv
