/*
 * Turns a provider state number into its enumerator's name for text output, with one fallback
 * string for numbers the switch does not list.
 */
#include "deskphonewrapper/DeskPhoneStates.h"

namespace nuv {
namespace ecc {

const char* ProviderStateEnum::toString(int state) {
  switch (state) {
    case Ready: return "Ready";
    case Registering: return "Registering";
    case AwaitingIpAddress: return "AwaitingIpAddress";
    case Idle: return "Idle";
    case RecoveryPending: return "RecoveryPending";
    case Connected: return "Connected";
    default: return "<unknown>";
  }
}

}  // namespace ecc
}  // namespace nuv
