#include "media/src/media/contract/AudioPayloadType.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {AudioPayloadType::G711ALAW64K, "G711ALAW64K"},
    {AudioPayloadType::G711ALAW56K, "G711ALAW56K"},
    {AudioPayloadType::G711ULAW64K, "G711ULAW64K"},
    {AudioPayloadType::G711ULAW56K, "G711ULAW56K"},
    {AudioPayloadType::G722_64K, "G722_64K"},
    {AudioPayloadType::G722_56K, "G722_56K"},
    {AudioPayloadType::G722_48K, "G722_48K"},
    {AudioPayloadType::G729, "G729"},
    {AudioPayloadType::G729ANNEXA, "G729ANNEXA"},
    {AudioPayloadType::G729ANNEXB, "G729ANNEXB"},
    {AudioPayloadType::G729ANNEXAWANNEXB, "G729ANNEXAWANNEXB"},
    {AudioPayloadType::RFC2833, "RFC2833"},
    {AudioPayloadType::ILBC20, "ILBC20"},
    {AudioPayloadType::ILBC30, "ILBC30"},
    {AudioPayloadType::ISAC, "ISAC"},
    {AudioPayloadType::G7221_32K, "G7221_32K"},
    {AudioPayloadType::G7221_24K, "G7221_24K"},
};

}  // namespace

std::string AudioPayloadType::toString(PayloadType value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown";
}

}  // namespace ecc
}  // namespace nuv
