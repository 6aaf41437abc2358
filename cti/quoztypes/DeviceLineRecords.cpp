#include "cti/quoztypes/DeviceLineRecords.h"

#include <utility>

// ---- DeviceInfo ------------------------------------------------------------------------------

DeviceInfo::DeviceInfo(std::string deviceName, int32_t modelNumber, bool opaqueFlag1,
                       int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3, bool opaqueFlag2,
                       std::string opaqueText1, std::string opaqueText2, int32_t opaqueInt4,
                       int32_t opaqueInt5, bool opaqueFlag3, int32_t opaqueInt6, int32_t opaqueInt7,
                       bool opaqueFlag4)
    : deviceName(std::move(deviceName)),
      modelNumber(modelNumber),
      opaqueFlag1(opaqueFlag1),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueFlag2(opaqueFlag2),
      opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueInt4(opaqueInt4),
      opaqueInt5(opaqueInt5),
      opaqueFlag3(opaqueFlag3),
      opaqueInt6(opaqueInt6),
      opaqueInt7(opaqueInt7),
      opaqueFlag4(opaqueFlag4) {}

void DeviceInfo::fields(FieldVisitor& f) {
  f.string(deviceName);
  f.int32(modelNumber);
  f.flag(opaqueFlag1);
  f.int32(opaqueInt1);
  f.int32(opaqueInt2);
  f.int32(opaqueInt3);
  f.flag(opaqueFlag2);
  f.string(opaqueText1);
  f.string(opaqueText2);
  f.from(0x90000);
  f.int32(opaqueInt4);
  f.int32(opaqueInt5);
  f.flag(opaqueFlag3);
  f.from(0xA0000);
  f.int32(opaqueInt6);
  f.int32(opaqueInt7);
  f.from(0xE0000);
  f.flag(opaqueFlag4);
}

// ---- DeviceInfoStatic ------------------------------------------------------------------------

DeviceInfoStatic::DeviceInfoStatic(int32_t modelNumber, std::string opaqueText1, int32_t opaqueInt1,
                                   int32_t opaqueInt2, int32_t opaqueInt3, bool opaqueFlag1)
    : modelNumber(modelNumber),
      opaqueText1(std::move(opaqueText1)),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueFlag1(opaqueFlag1) {}

void DeviceInfoStatic::fields(FieldVisitor& f) {
  f.int32(modelNumber);
  f.string(opaqueText1);
  f.int32(opaqueInt1);
  f.int32(opaqueInt2);
  f.int32(opaqueInt3);
  f.flag(opaqueFlag1);
}

// ---- DeviceInfoDynamic -----------------------------------------------------------------------

DeviceInfoDynamic::DeviceInfoDynamic(int32_t opaqueInt1, std::string opaqueText1,
                                     int32_t opaqueInt2, int32_t opaqueInt3, bool opaqueFlag1,
                                     bool opaqueFlag2, int32_t opaqueInt4, bool opaqueFlag3)
    : opaqueInt1(opaqueInt1),
      opaqueText1(std::move(opaqueText1)),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueFlag1(opaqueFlag1),
      opaqueFlag2(opaqueFlag2),
      opaqueInt4(opaqueInt4),
      opaqueFlag3(opaqueFlag3) {}

void DeviceInfoDynamic::fields(FieldVisitor& f) {
  f.int32(opaqueInt1);
  f.string(opaqueText1);
  f.int32(opaqueInt2);
  f.int32(opaqueInt3);
  f.flag(opaqueFlag1);
  f.flag(opaqueFlag2);
  f.int32(opaqueInt4);
  f.flag(opaqueFlag3);
}

// ---- DeviceRegistrationInfo ------------------------------------------------------------------

DeviceRegistrationInfo::DeviceRegistrationInfo(int32_t opaqueInt1, int32_t opaqueInt2,
                                               int32_t opaqueInt3,
                                               std::vector<uint8_t> opaqueBytes1,
                                               std::vector<int16_t> opaqueUnicode1,
                                               int32_t opaqueInt4, int32_t opaqueInt5,
                                               int32_t opaqueInt6, int32_t opaqueInt7)
    : opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueBytes1(std::move(opaqueBytes1)),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      opaqueInt4(opaqueInt4),
      opaqueInt5(opaqueInt5),
      opaqueInt6(opaqueInt6),
      opaqueInt7(opaqueInt7) {}

void DeviceRegistrationInfo::fields(FieldVisitor& f) {
  f.int32(opaqueInt1);
  f.int32(opaqueInt2);
  f.int32(opaqueInt3);
  f.bytes(opaqueBytes1);
  f.seq16(opaqueUnicode1);
  f.int32(opaqueInt4);
  f.int32(opaqueInt5);
  f.int32(opaqueInt6);
  f.int32(opaqueInt7);
}

// ---- DeviceSecurityInfo ----------------------------------------------------------------------

DeviceSecurityInfo::DeviceSecurityInfo(const CallHandle& callHandle, int32_t opaqueInt1)
    : callHandle(callHandle), opaqueInt1(opaqueInt1) {}

void DeviceSecurityInfo::fields(FieldVisitor& f) {
  f.handle(callHandle);
  f.int32(opaqueInt1);
}

// ---- RemoteDestinationInfo -------------------------------------------------------------------

RemoteDestinationInfo::RemoteDestinationInfo(std::vector<int16_t> unicodeName,
                                             std::string destinationNumber, bool active)
    : unicodeName(std::move(unicodeName)),
      destinationNumber(std::move(destinationNumber)),
      active(active) {}

void RemoteDestinationInfo::fields(FieldVisitor& f) {
  f.seq16(unicodeName);
  f.string(destinationNumber);
  f.flag(active);
}

// ---- DeviceConfigChangeV2 --------------------------------------------------------------------

DeviceConfigChangeV2::DeviceConfigChangeV2(int32_t opaqueInt1,
                                           std::vector<RemoteDestinationInfo> remoteDestinations,
                                           bool opaqueFlag1)
    : opaqueInt1(opaqueInt1),
      remoteDestinations(std::move(remoteDestinations)),
      opaqueFlag1(opaqueFlag1) {}

void DeviceConfigChangeV2::fields(FieldVisitor& f) {
  f.int32(opaqueInt1);
  f.records(remoteDestinations);
  f.flag(opaqueFlag1);
}

// ---- LineIntercomSpeedDialInfo ---------------------------------------------------------------

LineIntercomSpeedDialInfo::LineIntercomSpeedDialInfo(std::string opaqueText1,
                                                     std::string opaqueText2,
                                                     std::vector<int16_t> opaqueUnicode1)
    : opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueUnicode1(std::move(opaqueUnicode1)) {}

void LineIntercomSpeedDialInfo::fields(FieldVisitor& f) {
  f.string(opaqueText1);
  f.string(opaqueText2);
  f.seq16(opaqueUnicode1);
}

// ---- LineInfo --------------------------------------------------------------------------------

LineInfo::LineInfo(std::string lineName, std::string opaqueText1, int32_t opaqueInt1,
                   int32_t maxNumberOfCalls, int32_t lineInstance, int32_t opaqueInt2,
                   std::vector<int16_t> opaqueUnicode1, std::string lineOpenText, bool opaqueFlag1,
                   int32_t opaqueInt3, int32_t opaqueInt4,
                   const LineIntercomSpeedDialInfo& intercomSpeedDial, int32_t opaqueInt5,
                   std::string opaqueText2, std::vector<int16_t> opaqueUnicode2,
                   std::string vmPilotDN, std::string opaqueText3, std::string opaqueText4)
    : lineName(std::move(lineName)),
      opaqueText1(std::move(opaqueText1)),
      opaqueInt1(opaqueInt1),
      maxNumberOfCalls(maxNumberOfCalls),
      lineInstance(lineInstance),
      opaqueInt2(opaqueInt2),
      opaqueUnicode1(std::move(opaqueUnicode1)),
      lineOpenText(std::move(lineOpenText)),
      opaqueFlag1(opaqueFlag1),
      opaqueInt3(opaqueInt3),
      opaqueInt4(opaqueInt4),
      intercomSpeedDial(intercomSpeedDial),
      opaqueInt5(opaqueInt5),
      opaqueText2(std::move(opaqueText2)),
      opaqueUnicode2(std::move(opaqueUnicode2)),
      vmPilotDN(std::move(vmPilotDN)),
      opaqueText3(std::move(opaqueText3)),
      opaqueText4(std::move(opaqueText4)) {}

void LineInfo::fields(FieldVisitor& f) {
  f.string(lineName);
  f.string(opaqueText1);
  f.int32(opaqueInt1);
  f.int32(maxNumberOfCalls);
  f.int32(lineInstance);
  f.int32(opaqueInt2);
  f.seq16(opaqueUnicode1);
  f.string(lineOpenText);
  f.flag(opaqueFlag1);
  f.from(0x90000);
  f.int32(opaqueInt3);
  f.int32(opaqueInt4);
  f.record(intercomSpeedDial);
  f.int32(opaqueInt5);
  f.from(0xA0002);  // not 0xA0000
  f.string(opaqueText2);
  f.seq16(opaqueUnicode2);
  f.string(vmPilotDN);
  f.from(0xB0000);
  f.string(opaqueText3);
  f.string(opaqueText4);
}

// ---- MediaCapability -------------------------------------------------------------------------

MediaCapability::MediaCapability(int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3)
    : opaqueInt1(opaqueInt1), opaqueInt2(opaqueInt2), opaqueInt3(opaqueInt3) {}

void MediaCapability::fields(FieldVisitor& f) {
  f.int32(opaqueInt1);
  f.int32(opaqueInt2);
  f.int32(opaqueInt3);
}

// ---- RTPDestinationV6 ------------------------------------------------------------------------

RTPDestinationV6::RTPDestinationV6(std::vector<uint8_t> address, int32_t port)
    : address(std::move(address)), port(port) {}

void RTPDestinationV6::fields(FieldVisitor& f) {
  f.bytes(address);
  f.int32(port);
}

// ---- ProviderCapabilitiesInfo ----------------------------------------------------------------

ProviderCapabilitiesInfo::ProviderCapabilitiesInfo(bool opaqueFlag1, int32_t opaqueInt1,
                                                   bool opaqueFlag2, bool opaqueFlag3,
                                                   bool opaqueFlag4, bool opaqueFlag5,
                                                   bool opaqueFlag6, int32_t opaqueInt2,
                                                   bool opaqueFlag7)
    : opaqueFlag1(opaqueFlag1),
      opaqueInt1(opaqueInt1),
      opaqueFlag2(opaqueFlag2),
      opaqueFlag3(opaqueFlag3),
      opaqueFlag4(opaqueFlag4),
      opaqueFlag5(opaqueFlag5),
      opaqueFlag6(opaqueFlag6),
      opaqueInt2(opaqueInt2),
      opaqueFlag7(opaqueFlag7) {}

void ProviderCapabilitiesInfo::fields(FieldVisitor& f) {
  f.flag(opaqueFlag1);
  f.int32(opaqueInt1);
  f.flag(opaqueFlag2);
  f.flag(opaqueFlag3);
  f.from(0x90000);
  f.flag(opaqueFlag4);
  f.flag(opaqueFlag5);
  f.from(0xA0000);
  f.flag(opaqueFlag6);
  f.int32(opaqueInt2);
  f.from(0xE0000);
  f.flag(opaqueFlag7);
}
