#pragma once
// Embedded records of devices, lines, registrations, remote destinations, media and the
// provider's capabilities. Each is a value: default-constructed empty at version 0x80000,
// copied whole (version included), and written with the fields of its own version. Held
// singly (nested) a record travels at its own version; as an element of a record sequence it
// takes the version of the element that holds the sequence.
//
// Fields named opaque* are carried unread; fixed sizes in words by version:
//
//   record                    <0x90000 0x90000 0xA0000 0xA0002 0xB0000 >=0xE0000
//   DeviceInfo                   12      15      17      17      17      18
//   LineInfo                     15      21      21      29      33      33
//   ProviderCapabilitiesInfo      4       6       8       8       8       9
//   DeviceInfoStatic 7, DeviceInfoDynamic 9, DeviceRegistrationInfo 13, DeviceSecurityInfo 3,
//   RemoteDestinationInfo 7, DeviceConfigChangeV2 6, LineIntercomSpeedDialInfo 8,
//   MediaCapability 3, RTPDestinationV6 3 at every version.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/protocolelement/CQUOZHandle.h"
#include "cti/protocolelement/ProtocolElement.h"

/// A device of the CTI server (not the device-configuration record of the same name).
class DeviceInfo : public ProtocolElement {
 public:
  DeviceInfo() = default;
  DeviceInfo(std::string deviceName, int32_t modelNumber, bool opaqueFlag1, int32_t opaqueInt1,
             int32_t opaqueInt2, int32_t opaqueInt3, bool opaqueFlag2, std::string opaqueText1,
             std::string opaqueText2, int32_t opaqueInt4, int32_t opaqueInt5, bool opaqueFlag3,
             int32_t opaqueInt6, int32_t opaqueInt7, bool opaqueFlag4);
  void fields(FieldVisitor& f) override;

  std::string deviceName;  // key of the provider model's device table
  int32_t modelNumber = 0;
  bool opaqueFlag1 = false;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  bool opaqueFlag2 = false;
  std::string opaqueText1;
  std::string opaqueText2;
  int32_t opaqueInt4 = 0;    // from 0x90000
  int32_t opaqueInt5 = 0;    // from 0x90000
  bool opaqueFlag3 = false;  // from 0x90000
  int32_t opaqueInt6 = 0;    // from 0xA0000
  int32_t opaqueInt7 = 0;    // from 0xA0000
  bool opaqueFlag4 = false;  // from 0xE0000
};

class DeviceInfoStatic : public ProtocolElement {
 public:
  DeviceInfoStatic() = default;
  DeviceInfoStatic(int32_t modelNumber, std::string opaqueText1, int32_t opaqueInt1,
                   int32_t opaqueInt2, int32_t opaqueInt3, bool opaqueFlag1);
  void fields(FieldVisitor& f) override;

  int32_t modelNumber = 0;
  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  bool opaqueFlag1 = false;
};

class DeviceInfoDynamic : public ProtocolElement {
 public:
  DeviceInfoDynamic() = default;
  DeviceInfoDynamic(int32_t opaqueInt1, std::string opaqueText1, int32_t opaqueInt2,
                    int32_t opaqueInt3, bool opaqueFlag1, bool opaqueFlag2, int32_t opaqueInt4,
                    bool opaqueFlag3);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  std::string opaqueText1;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  bool opaqueFlag1 = false;
  bool opaqueFlag2 = false;
  int32_t opaqueInt4 = 0;
  bool opaqueFlag3 = false;
};

class DeviceRegistrationInfo : public ProtocolElement {
 public:
  DeviceRegistrationInfo() = default;
  DeviceRegistrationInfo(int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3,
                         std::vector<uint8_t> opaqueBytes1, std::vector<int16_t> opaqueUnicode1,
                         int32_t opaqueInt4, int32_t opaqueInt5, int32_t opaqueInt6,
                         int32_t opaqueInt7);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  std::vector<uint8_t> opaqueBytes1;
  std::vector<int16_t> opaqueUnicode1;
  int32_t opaqueInt4 = 0;
  int32_t opaqueInt5 = 0;
  int32_t opaqueInt6 = 0;
  int32_t opaqueInt7 = 0;
};

/// Part of the record vocabulary; no message of the catalogue carries it.
class DeviceSecurityInfo : public ProtocolElement {
 public:
  DeviceSecurityInfo() = default;
  DeviceSecurityInfo(const CallHandle& callHandle, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  CallHandle callHandle;
  int32_t opaqueInt1 = 0;
};

class RemoteDestinationInfo : public ProtocolElement {
 public:
  RemoteDestinationInfo() = default;
  RemoteDestinationInfo(std::vector<int16_t> unicodeName, std::string destinationNumber,
                        bool active);
  void fields(FieldVisitor& f) override;

  std::vector<int16_t> unicodeName;  // UTF-16 code units
  std::string destinationNumber;
  bool active = false;
};

class DeviceConfigChangeV2 : public ProtocolElement {
 public:
  DeviceConfigChangeV2() = default;
  DeviceConfigChangeV2(int32_t opaqueInt1, std::vector<RemoteDestinationInfo> remoteDestinations,
                       bool opaqueFlag1);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  std::vector<RemoteDestinationInfo> remoteDestinations;
  bool opaqueFlag1 = false;
};

class LineIntercomSpeedDialInfo : public ProtocolElement {
 public:
  LineIntercomSpeedDialInfo() = default;
  LineIntercomSpeedDialInfo(std::string opaqueText1, std::string opaqueText2,
                            std::vector<int16_t> opaqueUnicode1);
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  std::string opaqueText2;
  std::vector<int16_t> opaqueUnicode1;
};

class LineInfo : public ProtocolElement {
 public:
  LineInfo() = default;
  LineInfo(std::string lineName, std::string opaqueText1, int32_t opaqueInt1,
           int32_t maxNumberOfCalls, int32_t lineInstance, int32_t opaqueInt2,
           std::vector<int16_t> opaqueUnicode1, std::string lineOpenText, bool opaqueFlag1,
           int32_t opaqueInt3, int32_t opaqueInt4,
           const LineIntercomSpeedDialInfo& intercomSpeedDial, int32_t opaqueInt5,
           std::string opaqueText2, std::vector<int16_t> opaqueUnicode2, std::string vmPilotDN,
           std::string opaqueText3, std::string opaqueText4);
  void fields(FieldVisitor& f) override;

  std::string lineName;  // the directory number; key of the device's line table
  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
  int32_t maxNumberOfCalls = 0;
  int32_t lineInstance = 0;
  int32_t opaqueInt2 = 0;
  std::vector<int16_t> opaqueUnicode1;
  std::string lineOpenText;  // sent back unchanged in the line-open request
  bool opaqueFlag1 = false;
  int32_t opaqueInt3 = 0;                       // from 0x90000
  int32_t opaqueInt4 = 0;                       // from 0x90000
  LineIntercomSpeedDialInfo intercomSpeedDial;  // from 0x90000
  int32_t opaqueInt5 = 0;                       // from 0x90000
  std::string opaqueText2;                      // from 0xA0002
  std::vector<int16_t> opaqueUnicode2;          // from 0xA0002
  std::string vmPilotDN;                        // from 0xA0002: the voicemail pilot number
  std::string opaqueText3;                      // from 0xB0000
  std::string opaqueText4;                      // from 0xB0000
};

/// The system sends it only inside an empty record sequence.
class MediaCapability : public ProtocolElement {
 public:
  MediaCapability() = default;
  MediaCapability(int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
};

/// The system sends it with an empty address and port 0.
class RTPDestinationV6 : public ProtocolElement {
 public:
  RTPDestinationV6() = default;
  RTPDestinationV6(std::vector<uint8_t> address, int32_t port);
  void fields(FieldVisitor& f) override;

  std::vector<uint8_t> address;
  int32_t port = 0;
};

class ProviderCapabilitiesInfo : public ProtocolElement {
 public:
  ProviderCapabilitiesInfo() = default;
  ProviderCapabilitiesInfo(bool opaqueFlag1, int32_t opaqueInt1, bool opaqueFlag2, bool opaqueFlag3,
                           bool opaqueFlag4, bool opaqueFlag5, bool opaqueFlag6, int32_t opaqueInt2,
                           bool opaqueFlag7);
  void fields(FieldVisitor& f) override;

  bool opaqueFlag1 = false;
  int32_t opaqueInt1 = 0;
  bool opaqueFlag2 = false;
  bool opaqueFlag3 = false;
  bool opaqueFlag4 = false;  // from 0x90000
  bool opaqueFlag5 = false;  // from 0x90000
  bool opaqueFlag6 = false;  // from 0xA0000
  int32_t opaqueInt2 = 0;    // from 0xA0000
  bool opaqueFlag7 = false;  // from 0xE0000
};
