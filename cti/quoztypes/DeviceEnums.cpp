#include "cti/quoztypes/DeviceEnums.h"

namespace {

struct Entry {
  int value;
  const char* name;
};

template <size_t N>
const char* find(const Entry (&table)[N], int value) {
  for (const Entry& e : table)
    if (e.value == value) return e.name;
  return nullptr;
}

const Entry kControlFlags[] = {
    {1, "InControlList"}, {2, "AppAcquired"}, {4, "UserLoggedIn"}, {8, "ControlledProfileActive"}};
const Entry kRegistrationStatus[] = {{0, "Unknown"}, {1, "Registered"}, {2, "UnRegistered"}};
const Entry kContentBits[] = {{0, "None"},
                              {1, "DeviceInfoStatic"},
                              {2, "DeviceInfoDynamic"},
                              {4, "DeviceRegistrationInfo"},
                              {8, "LineInfo"}};

template <size_t N>
int toIntIn(const Entry (&table)[N], int value) {
  return find(table, value) ? value : 0;
}

template <size_t N>
std::string toStringIn(const Entry (&table)[N], int value) {
  const char* name = find(table, value);
  return name ? name : "";
}

}  // namespace

namespace DeviceControlFlagBitMaskEnum {
int toInt(DeviceControlFlagBitMask value) { return toIntIn(kControlFlags, value); }
std::string toString(DeviceControlFlagBitMask value) { return toStringIn(kControlFlags, value); }
}  // namespace DeviceControlFlagBitMaskEnum

namespace DeviceRegistrationStatusEnum {
int toInt(DeviceRegistrationStatus value) { return toIntIn(kRegistrationStatus, value); }
std::string toString(DeviceRegistrationStatus value) {
  return toStringIn(kRegistrationStatus, value);
}
}  // namespace DeviceRegistrationStatusEnum

namespace DeviceLineInfoContentBitMapEnum {
int toInt(DeviceLineInfoContentBitMap value) { return toIntIn(kContentBits, value); }
std::string toString(DeviceLineInfoContentBitMap value) { return toStringIn(kContentBits, value); }
}  // namespace DeviceLineInfoContentBitMapEnum
