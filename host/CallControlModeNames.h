#pragma once
// The names pages see for the call-control modes, and which modes are reported to them.

#include <string>

#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"

namespace rivez {

/// "SoftPhone", "DeskPhone", "NoMode"; "" for any other value.
std::string ECC_CallControlModeEnum_toString(nuv::ecc::CallControlModeEnum::CallControlMode mode);
/// True for the three modes pages know (no mode, softphone, desk phone).
bool ECC_CallControlModeEnum_filter(nuv::ecc::CallControlModeEnum::CallControlMode mode);

}  // namespace rivez
