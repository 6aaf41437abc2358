#include "cti/quozpdu/ProviderEvents.h"

#include <utility>

// ---- PDU 126 PROVIDER_OPEN_COMPLETED_EVENT ---------------------------------------------------

ProviderOpenCompletedEvent::ProviderOpenCompletedEvent() {
  pduNum = quoz::PROVIDER_OPEN_COMPLETED_EVENT;
}

ProviderOpenCompletedEvent::ProviderOpenCompletedEvent(
    int32_t result, int32_t opaqueInt1, std::string opaqueText1, int32_t clientHeartbeatInterval,
    int32_t serverHeartbeatInterval, std::string reasonText, bool opaqueFlag1, int32_t opaqueInt2,
    int32_t opaqueInt3, bool opaqueFlag2, std::vector<int16_t> opaqueUnicode1, int32_t opaqueInt4,
    int32_t opaqueInt5)
    : result(result),
      opaqueInt1(opaqueInt1),
      opaqueText1(std::move(opaqueText1)),
      clientHeartbeatInterval(clientHeartbeatInterval),
      serverHeartbeatInterval(serverHeartbeatInterval),
      reasonText(std::move(reasonText)),
      opaqueFlag1(opaqueFlag1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueFlag2(opaqueFlag2),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      opaqueInt4(opaqueInt4),
      opaqueInt5(opaqueInt5) {
  pduNum = quoz::PROVIDER_OPEN_COMPLETED_EVENT;
}

void ProviderOpenCompletedEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.int32(result);                   // 0
  f.int32(opaqueInt1);               // 1
  f.string(opaqueText1);             // 2-3
  f.int32(clientHeartbeatInterval);  // 4
  f.int32(serverHeartbeatInterval);  // 5
  f.string(reasonText);              // 6-7
  f.flag(opaqueFlag1);               // 8
  f.int32(opaqueInt2);               // 9
  f.int32(opaqueInt3);               // 10
  f.flag(opaqueFlag2);               // 11
  f.from(0xE0000);
  f.seq16(opaqueUnicode1);  // 12-15
  f.int32(opaqueInt4);      // 16
  f.int32(opaqueInt5);      // 17
}

// ---- PDU 115 PROVIDER_USER_CHANGED_EVENT -----------------------------------------------------

ProviderUserChangedEvent::ProviderUserChangedEvent() { pduNum = quoz::PROVIDER_USER_CHANGED_EVENT; }

ProviderUserChangedEvent::ProviderUserChangedEvent(int32_t changeKind, const DeviceInfo& deviceInfo,
                                                   const ProviderCapabilitiesInfo& capabilities,
                                                   int32_t opaqueInt1)
    : changeKind(changeKind),
      deviceInfo(deviceInfo),
      capabilities(capabilities),
      opaqueInt1(opaqueInt1) {
  pduNum = quoz::PROVIDER_USER_CHANGED_EVENT;
}

void ProviderUserChangedEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.int32(changeKind);     // 0
  f.record(deviceInfo);    // 1-3
  f.record(capabilities);  // 4-6
  f.from(0xE0000);
  f.int32(opaqueInt1);  // 7
}

// ---- PDU 15 DEVICE_REGISTERED_EVENT ----------------------------------------------------------

DeviceRegisteredEvent::DeviceRegisteredEvent() { pduNum = quoz::DEVICE_REGISTERED_EVENT; }

DeviceRegisteredEvent::DeviceRegisteredEvent(const DeviceInfo& deviceInfo, bool opaqueFlag1,
                                             std::vector<int16_t> opaqueUnicode1, bool opaqueFlag2,
                                             int32_t opaqueInt1, int32_t opaqueInt2,
                                             int32_t opaqueInt3, int32_t controlState,
                                             int32_t opaqueInt4, std::vector<uint8_t> opaqueBytes1,
                                             int32_t opaqueInt5, int32_t opaqueInt6,
                                             int32_t opaqueInt7, int32_t opaqueInt8)
    : deviceInfo(deviceInfo),
      opaqueFlag1(opaqueFlag1),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      opaqueFlag2(opaqueFlag2),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      controlState(controlState),
      opaqueInt4(opaqueInt4),
      opaqueBytes1(std::move(opaqueBytes1)),
      opaqueInt5(opaqueInt5),
      opaqueInt6(opaqueInt6),
      opaqueInt7(opaqueInt7),
      opaqueInt8(opaqueInt8) {
  pduNum = quoz::DEVICE_REGISTERED_EVENT;
}

void DeviceRegisteredEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.record(deviceInfo);     // 0-2
  f.flag(opaqueFlag1);      // 3
  f.seq16(opaqueUnicode1);  // 4-7
  f.flag(opaqueFlag2);      // 8
  f.int32(opaqueInt1);      // 9
  f.int32(opaqueInt2);      // 10
  f.int32(opaqueInt3);      // 11
  f.int32(controlState);    // 12
  f.from(0xA0000);
  f.int32(opaqueInt4);    // 13
  f.bytes(opaqueBytes1);  // 14-15
  f.int32(opaqueInt5);    // 16
  f.int32(opaqueInt6);    // 17
  f.int32(opaqueInt7);    // 18
  f.from(0xE0000);
  f.int32(opaqueInt8);  // 19
}

// ---- PDU 129 DEVICE_UNREGISTERED_EVENT -------------------------------------------------------

DeviceUnregisteredEvent::DeviceUnregisteredEvent() { pduNum = quoz::DEVICE_UNREGISTERED_EVENT; }

DeviceUnregisteredEvent::DeviceUnregisteredEvent(const DeviceInfo& deviceInfo,
                                                 std::vector<int16_t> opaqueUnicode1,
                                                 bool opaqueFlag1, int32_t opaqueInt1,
                                                 int32_t opaqueInt2)
    : deviceInfo(deviceInfo),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      opaqueFlag1(opaqueFlag1),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2) {
  pduNum = quoz::DEVICE_UNREGISTERED_EVENT;
}

void DeviceUnregisteredEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.record(deviceInfo);     // 0-2
  f.seq16(opaqueUnicode1);  // 3-6
  f.flag(opaqueFlag1);      // 7
  f.int32(opaqueInt1);      // 8
  f.from(0xE0000);
  f.int32(opaqueInt2);  // 9
}

// ---- PDU 279 PROVIDER_DEVICE_LINE_INFO_EVENT -------------------------------------------------

ProviderDeviceLineInfoEvent::ProviderDeviceLineInfoEvent() {
  pduNum = quoz::PROVIDER_DEVICE_LINE_INFO_EVENT;
}

ProviderDeviceLineInfoEvent::ProviderDeviceLineInfoEvent(
    int32_t opaqueInt1, const std::string& deviceName, int32_t serviceState, int32_t controlState,
    int32_t opaqueInt2, int32_t opaqueInt3, const DeviceInfoStatic& deviceStatic,
    const DeviceInfoDynamic& deviceDynamic, const DeviceRegistrationInfo& deviceRegistration,
    const std::vector<LineInfo>& lines, int32_t opaqueInt4, bool opaqueFlag1,
    const std::vector<RemoteDestinationInfo>& remoteDestinations)
    : opaqueInt1(opaqueInt1),
      deviceName(deviceName),
      serviceState(serviceState),
      controlState(controlState),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      deviceStatic(deviceStatic),
      deviceDynamic(deviceDynamic),
      deviceRegistration(deviceRegistration),
      lines(lines),
      opaqueInt4(opaqueInt4),
      opaqueFlag1(opaqueFlag1),
      remoteDestinations(remoteDestinations) {
  pduNum = quoz::PROVIDER_DEVICE_LINE_INFO_EVENT;
}

void ProviderDeviceLineInfoEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.int32(opaqueInt1);            // 0
  f.string(deviceName);           // 1-2
  f.int32(serviceState);          // 3
  f.int32(controlState);          // 4
  f.int32(opaqueInt2);            // 5
  f.int32(opaqueInt3);            // 6
  f.record(deviceStatic);         // 7-9
  f.record(deviceDynamic);        // 10-12
  f.record(deviceRegistration);   // 13-15
  f.records(lines);               // 16-19
  f.int32(opaqueInt4);            // 20
  f.flag(opaqueFlag1);            // 21
  f.records(remoteDestinations);  // 22-25
}

// ---- PDU 280 PROVIDER_DEVICE_REGISTER_WITH_LINE_INFO_EVENT -----------------------------------

ProviderDeviceRegisteredWithLineInfoEvent::ProviderDeviceRegisteredWithLineInfoEvent() {
  pduNum = quoz::PROVIDER_DEVICE_REGISTER_WITH_LINE_INFO_EVENT;
}

ProviderDeviceRegisteredWithLineInfoEvent::ProviderDeviceRegisteredWithLineInfoEvent(
    std::string deviceName, int32_t controlState, int32_t opaqueInt1, int32_t opaqueInt2,
    const DeviceInfoDynamic& deviceDynamic, const DeviceRegistrationInfo& deviceRegistration,
    const std::vector<LineInfo>& lines, int32_t opaqueInt3, bool opaqueFlag1,
    const std::vector<RemoteDestinationInfo>& remoteDestinations, int32_t opaqueInt4)
    : deviceName(std::move(deviceName)),
      controlState(controlState),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      deviceDynamic(deviceDynamic),
      deviceRegistration(deviceRegistration),
      lines(lines),
      opaqueInt3(opaqueInt3),
      opaqueFlag1(opaqueFlag1),
      remoteDestinations(remoteDestinations),
      opaqueInt4(opaqueInt4) {
  pduNum = quoz::PROVIDER_DEVICE_REGISTER_WITH_LINE_INFO_EVENT;
}

void ProviderDeviceRegisteredWithLineInfoEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.string(deviceName);           // 0-1
  f.int32(controlState);          // 2
  f.int32(opaqueInt1);            // 3
  f.int32(opaqueInt2);            // 4
  f.record(deviceDynamic);        // 5-7
  f.record(deviceRegistration);   // 8-10
  f.records(lines);               // 11-14
  f.int32(opaqueInt3);            // 15
  f.flag(opaqueFlag1);            // 16
  f.records(remoteDestinations);  // 17-20
  f.int32(opaqueInt4);            // 21
}

// ---- PDU 294 PROVIDER_DEVICE_CONFIGURATION_CHANGED_EVENT_V2 ----------------------------------

ProviderDeviceConfigurationChangedEvent_V2::ProviderDeviceConfigurationChangedEvent_V2() {
  pduNum = quoz::PROVIDER_DEVICE_CONFIGURATION_CHANGED_EVENT_V2;
}

ProviderDeviceConfigurationChangedEvent_V2::ProviderDeviceConfigurationChangedEvent_V2(
    const std::string& deviceName, const DeviceConfigChangeV2& configChange)
    : deviceName(deviceName), configChange(configChange) {
  pduNum = quoz::PROVIDER_DEVICE_CONFIGURATION_CHANGED_EVENT_V2;
}

void ProviderDeviceConfigurationChangedEvent_V2::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
  f.string(deviceName);    // 0-1
  f.record(configChange);  // 2-4
}

// ---- PDU 284 and 287: the completion markers -------------------------------------------------

ProviderGetAllDevicesAndLinesCompletedEvent::ProviderGetAllDevicesAndLinesCompletedEvent() {
  pduNum = quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_COMPLETED_EVENT;
}

void ProviderGetAllDevicesAndLinesCompletedEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
}

ProviderGetSingleDeviceAndLinesCompletedEvent::ProviderGetSingleDeviceAndLinesCompletedEvent() {
  pduNum = quoz::PROVIDER_GET_SINGLE_DEVICE_AND_LINES_COMPLETED_EVENT;
}

void ProviderGetSingleDeviceAndLinesCompletedEvent::fields(FieldVisitor& f) {
  ProviderEvent::fields(f);
}
