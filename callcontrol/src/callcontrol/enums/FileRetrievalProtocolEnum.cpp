#include "callcontrol/src/callcontrol/enums/FileRetrievalProtocolEnum.h"

#include "callcontrol/src/callcontrol/enums/EnumName.h"

namespace nuv {
namespace ecc {

namespace {

constexpr int kFirst = FileRetrievalProtocolEnum::eHttpThenTftp;

// Indexed by value - kFirst.
constexpr const char* kNames[] = {
    "eHttpThenTftp",
    "eHttpOnly",
    "eTftpOnly",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == FileRetrievalProtocolEnum::eTftpOnly - kFirst + 1,
              "one name per value");

}  // namespace

std::string FileRetrievalProtocolEnum::toString(FileRetrievalProtocol value) {
  const char* name = enumName(kNames, kFirst, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
