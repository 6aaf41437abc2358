/*
 * Maps call-control modes by their integer value; the filter accepts -1 to 1, exactly the values
 * that have a name, so 2 gives "" and false.
 */
#include "host/CallControlModeNames.h"

namespace rivez {

std::string ECC_CallControlModeEnum_toString(nuv::ecc::CallControlModeEnum::CallControlMode mode) {
  switch (static_cast<int>(mode)) {
    case 0: return "SoftPhone";
    case 1: return "DeskPhone";
    case -1: return "NoMode";
    default: return "";
  }
}

bool ECC_CallControlModeEnum_filter(nuv::ecc::CallControlModeEnum::CallControlMode mode) {
  const int value = static_cast<int>(mode);
  return value >= -1 && value <= 1;
}

}  // namespace rivez
