#include "callcontrol/src/callcontrol/enums/FileRetrievalFailureCodeType.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = FileRetrievalFailureCodeType::eNoError;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eNoError",
    "eUnknownFailure",
    "eCouldNotResolveHost",
    "eFileNotFound",
    "eRequiresUserAuthentication",
    "eServerError",
    "eStorageError",
    "eTimedOut",
    "eNoHttpHelperConfigured",
    "eNoCertificateVerifierConfigured",
    "eCancelled",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == FileRetrievalFailureCodeType::eCancelled - kFirst + 1,
              "one name per value");

}  // namespace

std::string FileRetrievalFailureCodeType::toString(FileRetrievalFailureCode value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
