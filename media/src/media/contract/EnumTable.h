#pragma once
// Name lookup shared by the media enumeration sources (private to this folder). The media
// enumerations are sparse, so their names are kept as value/name pairs.

#include <cstddef>

namespace nuv {
namespace ecc {

struct ValueName {
  int value;
  const char* name;
};

/// The name paired with value, or null when the table has none.
template <std::size_t N>
const char* valueName(const ValueName (&table)[N], int value) {
  for (const ValueName& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return nullptr;
}

}  // namespace ecc
}  // namespace nuv
