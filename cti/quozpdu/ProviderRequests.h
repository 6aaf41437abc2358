#pragma once
// Provider requests (category 4), client to server: log in and out, learn the user's devices
// and their lines, open and register them, ask for global call handles, manage remote
// destinations. All derive from Request and name a device or line by its name, since the
// handle only comes with the answer. Each is answered by the PDU one higher, or by
// FAILURE_RESPONSE. Fixed sizes in words:
//
//   PDU  class                                           words
//     3  ProviderOpenRequest                             23; 26 from 0xC0000; 27 from 0xE0000
//     9  ProviderCloseRequest                             1
//    11  ProviderAllocateGlobalCallHandleRequest          1
//    13  ProviderGetDeviceInfoRequest                     2
//    16  DeviceOpenRequest                                7
//    18  DeviceRegisterDeviceRequest                     23
//    24  DeviceGetLineInfoRequest                         3
//    37  LineOpenRequest                                 11
//    94  GetDeviceInfoFetchRequest                        3
//    96  GetDeviceInfoCloseRequest                        2
//    98  GetLineInfoFetchRequest                          3
//   100  GetLineInfoCloseRequest                          2
//   127  ProviderGetCapabilitiesRequest                   1
//   282  ProviderGetAllDevicesAndLinesRequest             1
//   285  ProviderGetSingleDeviceAndLinesRequest           3
//   288  ProviderDeviceUpdateRemoteDestinationRequest    12
//   290  ProviderDeviceAddRemoteDestinationRequest       10
//   292  ProviderDeviceRemoveRemoteDestinationRequest     5
//
// Nested filters and records keep their own 0x80000 layout whatever the request's version.
// Default constructors give the empty form that decoding fills.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quoztypes/DeviceLineRecords.h"
#include "cti/quoztypes/EventFilters.h"
#include "cti/quoztypes/MessageBases.h"

namespace quoz {

/// UTF-8 text as the UTF-16 code units of a request, followed by one 0 unit. Conversion
/// stops at the first sequence that is not UTF-8; what was converted before it is kept.
std::vector<int16_t> toUtf16WithTerminator(const std::string& utf8);

}  // namespace quoz

/// PDU 3: the log-in, the first request of a connection.
class ProviderOpenRequest : public Request {
 public:
  /// Most UTF-16 units of the user name before its closing 0 unit.
  static constexpr size_t kMaxUserNameUnits = 128;

  ProviderOpenRequest();
  ProviderOpenRequest(std::string applicationName, std::string applicationVersion,
                      std::vector<int16_t> userName, std::vector<uint8_t> encryptedPassword,
                      const ProviderEventFilter& eventFilter, std::string opaqueText1,
                      int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3,
                      std::string opaqueText2, int32_t opaqueInt4, bool opaqueFlag1,
                      std::string kerberosToken, int32_t kerberosLogin, bool opaqueFlag2);
  void fields(FieldVisitor& f) override;

  /// The user name field for a UTF-8 log-in name: at most 128 UTF-16 units (conversion stops
  /// when they are used up, or at the first 0 unit), then one 0 unit.
  static std::vector<int16_t> userNameUnits(const std::string& utf8);

  std::string applicationName;
  std::string applicationVersion;
  std::vector<int16_t> userName;           // UTF-16, ending in a 0 unit
  std::vector<uint8_t> encryptedPassword;  // IV and AES-128-CBC ciphertext; empty for Kerberos
  ProviderEventFilter eventFilter;
  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  std::string opaqueText2;
  int32_t opaqueInt4 = 0;
  bool opaqueFlag1 = false;
  std::string kerberosToken;  // from 0xC0000; empty for a password log-in
  int32_t kerberosLogin = 0;  // from 0xC0000; 1 when the log-in goes by kerberosToken
  bool opaqueFlag2 = false;   // from 0xE0000
};

/// PDU 9.
class ProviderCloseRequest : public Request {
 public:
  ProviderCloseRequest();
  void fields(FieldVisitor& f) override;
};

/// PDU 11.
class ProviderAllocateGlobalCallHandleRequest : public Request {
 public:
  ProviderAllocateGlobalCallHandleRequest();
  void fields(FieldVisitor& f) override;
};

/// PDU 13; the provider model never sends it.
class ProviderGetDeviceInfoRequest : public Request {
 public:
  ProviderGetDeviceInfoRequest();
  explicit ProviderGetDeviceInfoRequest(int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
};

/// PDU 16.
class DeviceOpenRequest : public Request {
 public:
  DeviceOpenRequest();
  DeviceOpenRequest(std::string deviceName, const DeviceEventFilter& eventFilter,
                    int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  DeviceEventFilter eventFilter;
  int32_t opaqueInt1 = 0;
};

/// PDU 18.
class DeviceRegisterDeviceRequest : public Request {
 public:
  DeviceRegisterDeviceRequest();
  DeviceRegisterDeviceRequest(std::string deviceName, int32_t opaqueInt1, int32_t opaqueInt2,
                              int32_t opaqueInt3, std::vector<MediaCapability> mediaCapabilities,
                              const DeviceEventFilter& eventFilter, int32_t opaqueInt4,
                              int32_t opaqueInt5, std::vector<int32_t> opaqueIntList1,
                              const RTPDestinationV6& rtpDestination, int32_t opaqueInt6);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  std::vector<MediaCapability> mediaCapabilities;
  DeviceEventFilter eventFilter;
  int32_t opaqueInt4 = 0;
  int32_t opaqueInt5 = 0;
  std::vector<int32_t> opaqueIntList1;
  RTPDestinationV6 rtpDestination;
  int32_t opaqueInt6 = 0;
};

/// PDU 24.
class DeviceGetLineInfoRequest : public Request {
 public:
  DeviceGetLineInfoRequest();
  explicit DeviceGetLineInfoRequest(std::string deviceName);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
};

/// PDU 37.
class LineOpenRequest : public Request {
 public:
  LineOpenRequest();
  LineOpenRequest(std::string deviceName, std::string lineDN, const LineEventFilter& eventFilter,
                  int32_t opaqueInt1, std::string lineOpenText);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  std::string lineDN;  // the line's directory number
  LineEventFilter eventFilter;
  int32_t opaqueInt1 = 0;
  std::string lineOpenText;  // the line record's lineOpenText, sent back unchanged
};

/// PDU 94.
class GetDeviceInfoFetchRequest : public Request {
 public:
  GetDeviceInfoFetchRequest();
  GetDeviceInfoFetchRequest(int32_t deviceInfoQueryHandle, int32_t batchSize);
  void fields(FieldVisitor& f) override;

  int32_t deviceInfoQueryHandle = 0;
  int32_t batchSize = 0;
};

/// PDU 96.
class GetDeviceInfoCloseRequest : public Request {
 public:
  GetDeviceInfoCloseRequest();
  explicit GetDeviceInfoCloseRequest(int32_t deviceInfoQueryHandle);
  void fields(FieldVisitor& f) override;

  int32_t deviceInfoQueryHandle = 0;
};

/// PDU 98.
class GetLineInfoFetchRequest : public Request {
 public:
  GetLineInfoFetchRequest();
  GetLineInfoFetchRequest(int32_t lineInfoQueryHandle, int32_t batchSize);
  void fields(FieldVisitor& f) override;

  int32_t lineInfoQueryHandle = 0;
  int32_t batchSize = 0;
};

/// PDU 100.
class GetLineInfoCloseRequest : public Request {
 public:
  GetLineInfoCloseRequest();
  explicit GetLineInfoCloseRequest(int32_t lineInfoQueryHandle);
  void fields(FieldVisitor& f) override;

  int32_t lineInfoQueryHandle = 0;
};

/// PDU 127; the provider model never sends it.
class ProviderGetCapabilitiesRequest : public Request {
 public:
  ProviderGetCapabilitiesRequest();
  void fields(FieldVisitor& f) override;
};

/// PDU 282.
class ProviderGetAllDevicesAndLinesRequest : public Request {
 public:
  ProviderGetAllDevicesAndLinesRequest();
  void fields(FieldVisitor& f) override;
};

/// PDU 285; the provider model never sends it.
class ProviderGetSingleDeviceAndLinesRequest : public Request {
 public:
  ProviderGetSingleDeviceAndLinesRequest();
  explicit ProviderGetSingleDeviceAndLinesRequest(std::string deviceName);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
};

/// PDU 288.
class ProviderDeviceUpdateRemoteDestinationRequest : public Request {
 public:
  ProviderDeviceUpdateRemoteDestinationRequest();
  ProviderDeviceUpdateRemoteDestinationRequest(std::string deviceName,
                                               std::string destinationNumber,
                                               std::vector<int16_t> unicodeName,
                                               std::string newDestinationNumber, bool active);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  std::string destinationNumber;
  std::vector<int16_t> unicodeName;  // UTF-16, ending in a 0 unit
  std::string newDestinationNumber;
  bool active = false;
};

/// PDU 290.
class ProviderDeviceAddRemoteDestinationRequest : public Request {
 public:
  ProviderDeviceAddRemoteDestinationRequest();
  ProviderDeviceAddRemoteDestinationRequest(std::string deviceName, std::string destinationNumber,
                                            std::vector<int16_t> unicodeName, bool active);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  std::string destinationNumber;
  std::vector<int16_t> unicodeName;  // UTF-16, ending in a 0 unit
  bool active = false;
};

/// PDU 292.
class ProviderDeviceRemoveRemoteDestinationRequest : public Request {
 public:
  ProviderDeviceRemoveRemoteDestinationRequest();
  ProviderDeviceRemoveRemoteDestinationRequest(std::string deviceName,
                                               std::string destinationNumber);
  void fields(FieldVisitor& f) override;

  std::string deviceName;
  std::string destinationNumber;
};
