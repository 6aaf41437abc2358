/*
 * Turns a return code into its name by using the code as an index into a table, so the table's
 * order must follow the enum's numbering.
 */
#include "host/ApiReturnCodeEnum.h"

namespace rivez {

namespace {
constexpr const char* kNames[] = {
    "eNoError",          "eInvalidCallId",       "eCallNotFound",      "eCreateCallFailed",
    "eNoActiveDevice",   "eTftpNotConfigured",   "eCallOperationFailed", "eLoggedInLock",
    "eLogoutFailed",     "ePlorixNotConfigured", "eWindowAlreadyExists", "eInvalidState",
    "eCtiNotConfigured", "eNoPhoneMode",         "eNoWindowExists",    "eInvalidArgument",
    "eOperationNotSupported", "eCapabilityMissing", "eNotUserAuthorized", "eSyntaxError",
};
// Compares counts only: two swapped names would still compile and be reported for each other's
// codes.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == ApiReturnCodeEnum::eCount,
              "one name per return code");
}  // namespace

std::string ApiReturnCodeEnum::toString(int code) {
  if (code < 0 || code >= eCount) return std::string();
  return kNames[code];
}

}  // namespace rivez
