#include "cti/quozpdu/ProviderRequests.h"

#include <utility>

#include "cti/phonelog/ConvertUTF.h"

namespace {

// UTF-8 to UTF-16 into at most `capacity` units; stops where the text stops being UTF-8 or
// the room runs out, and keeps what it converted.
std::vector<int16_t> utf16Units(const std::string& utf8, size_t capacity) {
  std::vector<UTF16> units(capacity);
  const auto* source = reinterpret_cast<const UTF8*>(utf8.data());
  UTF16* target = units.data();
  ConvertUTF8toUTF16(&source, source + utf8.size(), &target, units.data() + units.size(),
                     lenientConversion);
  std::vector<int16_t> out;
  for (const UTF16* u = units.data(); u < target && *u != 0; ++u)
    out.push_back(static_cast<int16_t>(*u));
  return out;
}

}  // namespace

std::vector<int16_t> quoz::toUtf16WithTerminator(const std::string& utf8) {
  // Never more UTF-16 units than UTF-8 bytes.
  std::vector<int16_t> units = utf16Units(utf8, utf8.size());
  units.push_back(0);
  return units;
}

// ---- PDU 3 PROVIDER_OPEN_REQUEST -------------------------------------------------------------

ProviderOpenRequest::ProviderOpenRequest() { pduNum = quoz::PROVIDER_OPEN_REQUEST; }

ProviderOpenRequest::ProviderOpenRequest(
    std::string applicationName, std::string applicationVersion, std::vector<int16_t> userName,
    std::vector<uint8_t> encryptedPassword, const ProviderEventFilter& eventFilter,
    std::string opaqueText1, int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3,
    std::string opaqueText2, int32_t opaqueInt4, bool opaqueFlag1, std::string kerberosToken,
    int32_t kerberosLogin, bool opaqueFlag2)
    : applicationName(std::move(applicationName)),
      applicationVersion(std::move(applicationVersion)),
      userName(std::move(userName)),
      encryptedPassword(std::move(encryptedPassword)),
      eventFilter(eventFilter),
      opaqueText1(std::move(opaqueText1)),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueText2(std::move(opaqueText2)),
      opaqueInt4(opaqueInt4),
      opaqueFlag1(opaqueFlag1),
      kerberosToken(std::move(kerberosToken)),
      kerberosLogin(kerberosLogin),
      opaqueFlag2(opaqueFlag2) {
  pduNum = quoz::PROVIDER_OPEN_REQUEST;
}

void ProviderOpenRequest::fields(FieldVisitor& f) {
  Request::fields(f);            // 0
  f.string(applicationName);     // 1-2
  f.string(applicationVersion);  // 3-4
  f.seq16(userName);             // 5-8
  f.bytes(encryptedPassword);    // 9-10
  f.record(eventFilter);         // 11-13
  f.string(opaqueText1);         // 14-15
  f.int32(opaqueInt1);           // 16
  f.int32(opaqueInt2);           // 17
  f.int32(opaqueInt3);           // 18
  f.string(opaqueText2);         // 19-20
  f.int32(opaqueInt4);           // 21
  f.flag(opaqueFlag1);           // 22
  f.from(0xC0000);
  f.string(kerberosToken);  // 23-24
  f.int32(kerberosLogin);   // 25
  f.from(0xE0000);
  f.flag(opaqueFlag2);  // 26
}

std::vector<int16_t> ProviderOpenRequest::userNameUnits(const std::string& utf8) {
  std::vector<int16_t> units = utf16Units(utf8, kMaxUserNameUnits);
  units.push_back(0);
  return units;
}

// ---- PDU 9, 11, 127, 282: requests without fields of their own -----------------------------

ProviderCloseRequest::ProviderCloseRequest() { pduNum = quoz::PROVIDER_CLOSE_REQUEST; }
void ProviderCloseRequest::fields(FieldVisitor& f) { Request::fields(f); }

ProviderAllocateGlobalCallHandleRequest::ProviderAllocateGlobalCallHandleRequest() {
  pduNum = quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_REQUEST;
}
void ProviderAllocateGlobalCallHandleRequest::fields(FieldVisitor& f) { Request::fields(f); }

ProviderGetCapabilitiesRequest::ProviderGetCapabilitiesRequest() {
  pduNum = quoz::PROVIDER_GET_CAPABILITIES_INFO_REQUEST;
}
void ProviderGetCapabilitiesRequest::fields(FieldVisitor& f) { Request::fields(f); }

ProviderGetAllDevicesAndLinesRequest::ProviderGetAllDevicesAndLinesRequest() {
  pduNum = quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_REQUEST;
}
void ProviderGetAllDevicesAndLinesRequest::fields(FieldVisitor& f) { Request::fields(f); }

// ---- PDU 13 PROVIDER_GET_DEVICE_INFO_REQUEST -------------------------------------------------

ProviderGetDeviceInfoRequest::ProviderGetDeviceInfoRequest() {
  pduNum = quoz::PROVIDER_GET_DEVICE_INFO_REQUEST;
}
ProviderGetDeviceInfoRequest::ProviderGetDeviceInfoRequest(int32_t opaqueInt1)
    : opaqueInt1(opaqueInt1) {
  pduNum = quoz::PROVIDER_GET_DEVICE_INFO_REQUEST;
}
void ProviderGetDeviceInfoRequest::fields(FieldVisitor& f) {
  Request::fields(f);   // 0
  f.int32(opaqueInt1);  // 1
}

// ---- PDU 16 DEVICE_OPEN_REQUEST --------------------------------------------------------------

DeviceOpenRequest::DeviceOpenRequest() { pduNum = quoz::DEVICE_OPEN_REQUEST; }
DeviceOpenRequest::DeviceOpenRequest(std::string deviceName, const DeviceEventFilter& eventFilter,
                                     int32_t opaqueInt1)
    : deviceName(std::move(deviceName)), eventFilter(eventFilter), opaqueInt1(opaqueInt1) {
  pduNum = quoz::DEVICE_OPEN_REQUEST;
}
void DeviceOpenRequest::fields(FieldVisitor& f) {
  Request::fields(f);     // 0
  f.string(deviceName);   // 1-2
  f.record(eventFilter);  // 3-5
  f.int32(opaqueInt1);    // 6
}

// ---- PDU 18 DEVICE_REGISTER_DEVICE_REQUEST ---------------------------------------------------

DeviceRegisterDeviceRequest::DeviceRegisterDeviceRequest() {
  pduNum = quoz::DEVICE_REGISTER_DEVICE_REQUEST;
}
DeviceRegisterDeviceRequest::DeviceRegisterDeviceRequest(
    std::string deviceName, int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3,
    std::vector<MediaCapability> mediaCapabilities, const DeviceEventFilter& eventFilter,
    int32_t opaqueInt4, int32_t opaqueInt5, std::vector<int32_t> opaqueIntList1,
    const RTPDestinationV6& rtpDestination, int32_t opaqueInt6)
    : deviceName(std::move(deviceName)),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      mediaCapabilities(std::move(mediaCapabilities)),
      eventFilter(eventFilter),
      opaqueInt4(opaqueInt4),
      opaqueInt5(opaqueInt5),
      opaqueIntList1(std::move(opaqueIntList1)),
      rtpDestination(rtpDestination),
      opaqueInt6(opaqueInt6) {
  pduNum = quoz::DEVICE_REGISTER_DEVICE_REQUEST;
}
void DeviceRegisterDeviceRequest::fields(FieldVisitor& f) {
  Request::fields(f);            // 0
  f.string(deviceName);          // 1-2
  f.int32(opaqueInt1);           // 3
  f.int32(opaqueInt2);           // 4
  f.int32(opaqueInt3);           // 5
  f.records(mediaCapabilities);  // 6-9
  f.record(eventFilter);         // 10-12
  f.int32(opaqueInt4);           // 13
  f.int32(opaqueInt5);           // 14
  f.seq32(opaqueIntList1);       // 15-18
  f.record(rtpDestination);      // 19-21
  f.int32(opaqueInt6);           // 22
}

// ---- PDU 24 DEVICE_GET_LINE_INFO_REQUEST -----------------------------------------------------

DeviceGetLineInfoRequest::DeviceGetLineInfoRequest() {
  pduNum = quoz::DEVICE_GET_LINE_INFO_REQUEST;
}
DeviceGetLineInfoRequest::DeviceGetLineInfoRequest(std::string deviceName)
    : deviceName(std::move(deviceName)) {
  pduNum = quoz::DEVICE_GET_LINE_INFO_REQUEST;
}
void DeviceGetLineInfoRequest::fields(FieldVisitor& f) {
  Request::fields(f);    // 0
  f.string(deviceName);  // 1-2
}

// ---- PDU 37 LINE_OPEN_REQUEST ----------------------------------------------------------------

LineOpenRequest::LineOpenRequest() { pduNum = quoz::LINE_OPEN_REQUEST; }
LineOpenRequest::LineOpenRequest(std::string deviceName, std::string lineDN,
                                 const LineEventFilter& eventFilter, int32_t opaqueInt1,
                                 std::string lineOpenText)
    : deviceName(std::move(deviceName)),
      lineDN(std::move(lineDN)),
      eventFilter(eventFilter),
      opaqueInt1(opaqueInt1),
      lineOpenText(std::move(lineOpenText)) {
  pduNum = quoz::LINE_OPEN_REQUEST;
}
void LineOpenRequest::fields(FieldVisitor& f) {
  Request::fields(f);      // 0
  f.string(deviceName);    // 1-2
  f.string(lineDN);        // 3-4
  f.record(eventFilter);   // 5-7
  f.int32(opaqueInt1);     // 8
  f.string(lineOpenText);  // 9-10
}

// ---- PDU 94, 96, 98, 100: the device and line list queries ----------------------------------

GetDeviceInfoFetchRequest::GetDeviceInfoFetchRequest() {
  pduNum = quoz::GET_DEVICE_INFO_FETCH_REQUEST;
}
GetDeviceInfoFetchRequest::GetDeviceInfoFetchRequest(int32_t deviceInfoQueryHandle,
                                                     int32_t batchSize)
    : deviceInfoQueryHandle(deviceInfoQueryHandle), batchSize(batchSize) {
  pduNum = quoz::GET_DEVICE_INFO_FETCH_REQUEST;
}
void GetDeviceInfoFetchRequest::fields(FieldVisitor& f) {
  Request::fields(f);              // 0
  f.int32(deviceInfoQueryHandle);  // 1
  f.int32(batchSize);              // 2
}

GetDeviceInfoCloseRequest::GetDeviceInfoCloseRequest() {
  pduNum = quoz::GET_DEVICE_INFO_CLOSE_REQUEST;
}
GetDeviceInfoCloseRequest::GetDeviceInfoCloseRequest(int32_t deviceInfoQueryHandle)
    : deviceInfoQueryHandle(deviceInfoQueryHandle) {
  pduNum = quoz::GET_DEVICE_INFO_CLOSE_REQUEST;
}
void GetDeviceInfoCloseRequest::fields(FieldVisitor& f) {
  Request::fields(f);              // 0
  f.int32(deviceInfoQueryHandle);  // 1
}

GetLineInfoFetchRequest::GetLineInfoFetchRequest() { pduNum = quoz::GET_LINE_INFO_FETCH_REQUEST; }
GetLineInfoFetchRequest::GetLineInfoFetchRequest(int32_t lineInfoQueryHandle, int32_t batchSize)
    : lineInfoQueryHandle(lineInfoQueryHandle), batchSize(batchSize) {
  pduNum = quoz::GET_LINE_INFO_FETCH_REQUEST;
}
void GetLineInfoFetchRequest::fields(FieldVisitor& f) {
  Request::fields(f);            // 0
  f.int32(lineInfoQueryHandle);  // 1
  f.int32(batchSize);            // 2
}

GetLineInfoCloseRequest::GetLineInfoCloseRequest() { pduNum = quoz::GET_LINE_INFO_CLOSE_REQUEST; }
GetLineInfoCloseRequest::GetLineInfoCloseRequest(int32_t lineInfoQueryHandle)
    : lineInfoQueryHandle(lineInfoQueryHandle) {
  pduNum = quoz::GET_LINE_INFO_CLOSE_REQUEST;
}
void GetLineInfoCloseRequest::fields(FieldVisitor& f) {
  Request::fields(f);            // 0
  f.int32(lineInfoQueryHandle);  // 1
}

// ---- PDU 285 PROVIDER_GET_SINGLE_DEVICE_AND_LINES_REQUEST ------------------------------------

ProviderGetSingleDeviceAndLinesRequest::ProviderGetSingleDeviceAndLinesRequest() {
  pduNum = quoz::PROVIDER_GET_SINGLE_DEVICE_AND_LINES_REQUEST;
}
ProviderGetSingleDeviceAndLinesRequest::ProviderGetSingleDeviceAndLinesRequest(
    std::string deviceName)
    : deviceName(std::move(deviceName)) {
  pduNum = quoz::PROVIDER_GET_SINGLE_DEVICE_AND_LINES_REQUEST;
}
void ProviderGetSingleDeviceAndLinesRequest::fields(FieldVisitor& f) {
  Request::fields(f);    // 0
  f.string(deviceName);  // 1-2
}

// ---- PDU 288, 290, 292: remote destinations --------------------------------------------------

ProviderDeviceUpdateRemoteDestinationRequest::ProviderDeviceUpdateRemoteDestinationRequest() {
  pduNum = quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_REQUEST;
}
ProviderDeviceUpdateRemoteDestinationRequest::ProviderDeviceUpdateRemoteDestinationRequest(
    std::string deviceName, std::string destinationNumber, std::vector<int16_t> unicodeName,
    std::string newDestinationNumber, bool active)
    : deviceName(std::move(deviceName)),
      destinationNumber(std::move(destinationNumber)),
      unicodeName(std::move(unicodeName)),
      newDestinationNumber(std::move(newDestinationNumber)),
      active(active) {
  pduNum = quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_REQUEST;
}
void ProviderDeviceUpdateRemoteDestinationRequest::fields(FieldVisitor& f) {
  Request::fields(f);              // 0
  f.string(deviceName);            // 1-2
  f.string(destinationNumber);     // 3-4
  f.seq16(unicodeName);            // 5-8
  f.string(newDestinationNumber);  // 9-10
  f.flag(active);                  // 11
}

ProviderDeviceAddRemoteDestinationRequest::ProviderDeviceAddRemoteDestinationRequest() {
  pduNum = quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_REQUEST;
}
ProviderDeviceAddRemoteDestinationRequest::ProviderDeviceAddRemoteDestinationRequest(
    std::string deviceName, std::string destinationNumber, std::vector<int16_t> unicodeName,
    bool active)
    : deviceName(std::move(deviceName)),
      destinationNumber(std::move(destinationNumber)),
      unicodeName(std::move(unicodeName)),
      active(active) {
  pduNum = quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_REQUEST;
}
void ProviderDeviceAddRemoteDestinationRequest::fields(FieldVisitor& f) {
  Request::fields(f);           // 0
  f.string(deviceName);         // 1-2
  f.string(destinationNumber);  // 3-4
  f.seq16(unicodeName);         // 5-8
  f.flag(active);               // 9
}

ProviderDeviceRemoveRemoteDestinationRequest::ProviderDeviceRemoveRemoteDestinationRequest() {
  pduNum = quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST;
}
ProviderDeviceRemoveRemoteDestinationRequest::ProviderDeviceRemoveRemoteDestinationRequest(
    std::string deviceName, std::string destinationNumber)
    : deviceName(std::move(deviceName)), destinationNumber(std::move(destinationNumber)) {
  pduNum = quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST;
}
void ProviderDeviceRemoveRemoteDestinationRequest::fields(FieldVisitor& f) {
  Request::fields(f);           // 0
  f.string(deviceName);         // 1-2
  f.string(destinationNumber);  // 3-4
}
