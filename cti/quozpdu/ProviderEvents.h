#pragma once
// Provider events (category 12), server to client: how the log-in ended, which devices
// registered or unregistered, which devices and lines belong to the user, and when a
// device's configuration changed. Fixed sizes in words:
//
//   PDU  class                                          <0xA0000 0xA0000  >=0xE0000
//    15  DeviceRegisteredEvent                              13      19       20
//   115  ProviderUserChangedEvent                            7       7        8
//   126  ProviderOpenCompletedEvent                         12      12       18
//   129  DeviceUnregisteredEvent                             9       9       10
//   279  ProviderDeviceLineInfoEvent                        26      26       26
//   280  ProviderDeviceRegisteredWithLineInfoEvent          22      22       22
//   284  ProviderGetAllDevicesAndLinesCompletedEvent         0       0        0
//   287  ProviderGetSingleDeviceAndLinesCompletedEvent       0       0        0
//   294  ProviderDeviceConfigurationChangedEvent_V2          5       5        5
//
// Default constructors build the empty form that decoding fills.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quoztypes/DeviceLineRecords.h"
#include "cti/quoztypes/MessageBases.h"

/// PDU 126: the outcome of the provider log-in.
class ProviderOpenCompletedEvent : public ProviderEvent {
 public:
  ProviderOpenCompletedEvent();
  ProviderOpenCompletedEvent(int32_t result, int32_t opaqueInt1, std::string opaqueText1,
                             int32_t clientHeartbeatInterval, int32_t serverHeartbeatInterval,
                             std::string reasonText, bool opaqueFlag1, int32_t opaqueInt2,
                             int32_t opaqueInt3, bool opaqueFlag2,
                             std::vector<int16_t> opaqueUnicode1, int32_t opaqueInt4,
                             int32_t opaqueInt5);
  void fields(FieldVisitor& f) override;

  int32_t result = 0;  // 0 when the log-in succeeded, else the failure code
  int32_t opaqueInt1 = 0;
  std::string opaqueText1;
  int32_t clientHeartbeatInterval = 0;  // seconds
  int32_t serverHeartbeatInterval = 0;  // seconds
  std::string reasonText;               // logged with a failure code
  bool opaqueFlag1 = false;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  bool opaqueFlag2 = false;
  std::vector<int16_t> opaqueUnicode1;  // from 0xE0000
  int32_t opaqueInt4 = 0;               // from 0xE0000
  int32_t opaqueInt5 = 0;               // from 0xE0000
};

/// PDU 115: a change concerning the user, naming a device.
class ProviderUserChangedEvent : public ProviderEvent {
 public:
  ProviderUserChangedEvent();
  ProviderUserChangedEvent(int32_t changeKind, const DeviceInfo& deviceInfo,
                           const ProviderCapabilitiesInfo& capabilities, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  int32_t changeKind = 0;  // 2 takes the device out of service
  DeviceInfo deviceInfo;
  ProviderCapabilitiesInfo capabilities;
  int32_t opaqueInt1 = 0;  // from 0xE0000
};

/// PDU 15: a device registered with the call-control server.
class DeviceRegisteredEvent : public ProviderEvent {
 public:
  DeviceRegisteredEvent();
  DeviceRegisteredEvent(const DeviceInfo& deviceInfo, bool opaqueFlag1,
                        std::vector<int16_t> opaqueUnicode1, bool opaqueFlag2, int32_t opaqueInt1,
                        int32_t opaqueInt2, int32_t opaqueInt3, int32_t controlState,
                        int32_t opaqueInt4, std::vector<uint8_t> opaqueBytes1, int32_t opaqueInt5,
                        int32_t opaqueInt6, int32_t opaqueInt7, int32_t opaqueInt8);
  void fields(FieldVisitor& f) override;

  DeviceInfo deviceInfo;
  bool opaqueFlag1 = false;
  std::vector<int16_t> opaqueUnicode1;
  bool opaqueFlag2 = false;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  int32_t controlState = 0;           // non-zero: the provider model takes the device up
  int32_t opaqueInt4 = 0;             // from 0xA0000
  std::vector<uint8_t> opaqueBytes1;  // from 0xA0000
  int32_t opaqueInt5 = 0;             // from 0xA0000
  int32_t opaqueInt6 = 0;             // from 0xA0000
  int32_t opaqueInt7 = 0;             // from 0xA0000
  int32_t opaqueInt8 = 0;             // from 0xE0000
};

/// PDU 129: a device unregistered.
class DeviceUnregisteredEvent : public ProviderEvent {
 public:
  DeviceUnregisteredEvent();
  DeviceUnregisteredEvent(const DeviceInfo& deviceInfo, std::vector<int16_t> opaqueUnicode1,
                          bool opaqueFlag1, int32_t opaqueInt1, int32_t opaqueInt2);
  void fields(FieldVisitor& f) override;

  DeviceInfo deviceInfo;
  std::vector<int16_t> opaqueUnicode1;
  bool opaqueFlag1 = false;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;  // from 0xE0000
};

/// PDU 279: one device of the user with its records, lines and remote destinations.
class ProviderDeviceLineInfoEvent : public ProviderEvent {
 public:
  ProviderDeviceLineInfoEvent();
  ProviderDeviceLineInfoEvent(int32_t opaqueInt1, const std::string& deviceName,
                              int32_t serviceState, int32_t controlState, int32_t opaqueInt2,
                              int32_t opaqueInt3, const DeviceInfoStatic& deviceStatic,
                              const DeviceInfoDynamic& deviceDynamic,
                              const DeviceRegistrationInfo& deviceRegistration,
                              const std::vector<LineInfo>& lines, int32_t opaqueInt4,
                              bool opaqueFlag1,
                              const std::vector<RemoteDestinationInfo>& remoteDestinations);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  std::string deviceName;
  int32_t serviceState = 0;  // bit 0: in service
  int32_t controlState = 0;  // non-zero: the provider model takes the device up
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  DeviceInfoStatic deviceStatic;
  DeviceInfoDynamic deviceDynamic;
  DeviceRegistrationInfo deviceRegistration;
  std::vector<LineInfo> lines;
  int32_t opaqueInt4 = 0;
  bool opaqueFlag1 = false;
  std::vector<RemoteDestinationInfo> remoteDestinations;
};

/// PDU 280: a device registered, with its dynamic, registration, line and remote-destination
/// information.
class ProviderDeviceRegisteredWithLineInfoEvent : public ProviderEvent {
 public:
  ProviderDeviceRegisteredWithLineInfoEvent();
  ProviderDeviceRegisteredWithLineInfoEvent(
      std::string deviceName, int32_t controlState, int32_t opaqueInt1, int32_t opaqueInt2,
      const DeviceInfoDynamic& deviceDynamic, const DeviceRegistrationInfo& deviceRegistration,
      const std::vector<LineInfo>& lines, int32_t opaqueInt3, bool opaqueFlag1,
      const std::vector<RemoteDestinationInfo>& remoteDestinations, int32_t opaqueInt4);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  int32_t controlState = 0;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  DeviceInfoDynamic deviceDynamic;
  DeviceRegistrationInfo deviceRegistration;
  std::vector<LineInfo> lines;
  int32_t opaqueInt3 = 0;
  bool opaqueFlag1 = false;
  std::vector<RemoteDestinationInfo> remoteDestinations;
  int32_t opaqueInt4 = 0;
};

/// PDU 294: a device's configuration changed.
class ProviderDeviceConfigurationChangedEvent_V2 : public ProviderEvent {
 public:
  ProviderDeviceConfigurationChangedEvent_V2();
  ProviderDeviceConfigurationChangedEvent_V2(const std::string& deviceName,
                                             const DeviceConfigChangeV2& configChange);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  DeviceConfigChangeV2 configChange;  // its remoteDestinations replace the device's
};

/// PDU 284: the end of the answer to PROVIDER_GET_ALL_DEVICES_AND_LINES_REQUEST.
class ProviderGetAllDevicesAndLinesCompletedEvent : public ProviderEvent {
 public:
  ProviderGetAllDevicesAndLinesCompletedEvent();
  void fields(FieldVisitor& f) override;
};

/// PDU 287: the end of the answer to PROVIDER_GET_SINGLE_DEVICE_AND_LINES_REQUEST.
class ProviderGetSingleDeviceAndLinesCompletedEvent : public ProviderEvent {
 public:
  ProviderGetSingleDeviceAndLinesCompletedEvent();
  void fields(FieldVisitor& f) override;
};
