#pragma once
// The device vocabulary of the protocol: three enumerations with their printable names. No
// message field is declared with them. toString gives the empty text, and toInt 0, for any
// value not listed; the enumerations have a fixed underlying type, so any int may be passed.

#include <string>

namespace DeviceControlFlagBitMaskEnum {
enum DeviceControlFlagBitMask : int {
  InControlList = 1,
  AppAcquired = 2,
  UserLoggedIn = 4,
  ControlledProfileActive = 8,
};
int toInt(DeviceControlFlagBitMask value);
std::string toString(DeviceControlFlagBitMask value);
}  // namespace DeviceControlFlagBitMaskEnum

namespace DeviceRegistrationStatusEnum {
enum DeviceRegistrationStatus : int {
  Unknown = 0,
  Registered = 1,
  UnRegistered = 2,
};
int toInt(DeviceRegistrationStatus value);
std::string toString(DeviceRegistrationStatus value);
}  // namespace DeviceRegistrationStatusEnum

namespace DeviceLineInfoContentBitMapEnum {
enum DeviceLineInfoContentBitMap : int {
  None = 0,
  DeviceInfoStatic = 1,
  DeviceInfoDynamic = 2,
  DeviceRegistrationInfo = 4,
  LineInfo = 8,
};
int toInt(DeviceLineInfoContentBitMap value);
std::string toString(DeviceLineInfoContentBitMap value);
}  // namespace DeviceLineInfoContentBitMapEnum
