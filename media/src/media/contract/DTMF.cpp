/*
 * Turns a DTMF digit into its log name by searching value and name pairs, so a digit's number need
 * not match its row's position.
 */
#include "media/src/media/contract/DTMF.h"

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {DTMF::DTMF_0, "DTMF_0"},
    {DTMF::DTMF_1, "DTMF_1"},
    {DTMF::DTMF_2, "DTMF_2"},
    {DTMF::DTMF_3, "DTMF_3"},
    {DTMF::DTMF_4, "DTMF_4"},
    {DTMF::DTMF_5, "DTMF_5"},
    {DTMF::DTMF_6, "DTMF_6"},
    {DTMF::DTMF_7, "DTMF_7"},
    {DTMF::DTMF_8, "DTMF_8"},
    {DTMF::DTMF_9, "DTMF_9"},
    {DTMF::DTMF_STAR, "DTMF_STAR"},
    {DTMF::DTMF_POUND, "DTMF_POUND"},
    {DTMF::DTMF_A, "DTMF_A"},
    {DTMF::DTMF_B, "DTMF_B"},
    {DTMF::DTMF_C, "DTMF_C"},
    {DTMF::DTMF_D, "DTMF_D"},
    {DTMF::DTMF_FLASH, "DTMF_FLASH"},
};

}  // namespace

// A missed lookup yields null, which has to be replaced before the return, since building a
// std::string from a null pointer is undefined.
std::string DTMF::toString(Digit value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "";
}

}  // namespace ecc
}  // namespace nuv
