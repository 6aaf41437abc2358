/*
 * Names an SRTP algorithm for logs through a linear table search, replacing a missed lookup's null
 * before a std::string is built.
 */
#include "media/src/media/contract/Encryption.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {Encryption::NONE, "NONE"},
    {Encryption::AES_128_COUNTER, "AES_128_COUNTER"},
};

}  // namespace

std::string Encryption::toString(Algorithm value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown";
}

}  // namespace ecc
}  // namespace nuv
