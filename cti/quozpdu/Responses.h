#pragma once
// Responses (categories 5, 6, 7), server to client: every request is answered by the PDU one
// higher, or by FAILURE_RESPONSE; each begins with the request's sequenceNumber and a result
// word (0 success). Classes based on LineResponse are category 6, on DeviceResponse 5, all
// others 7. Fixed sizes in words:
//
//   PDU  class                                     words
//     0  FailureResponse                             4
//     4  ProviderOpenResponse                       12
//    12  ProviderAllocateGlobalCallHandleResponse    4
//    14  ProviderGetDeviceInfoResponse               3
//    17  DeviceOpenResponse                          7
//    19  DeviceRegisterDeviceResponse                7 (the layout of 17)
//    25  DeviceGetLineInfoResponse                   3
//    38  LineOpenResponse                            5
//    44  LineCallInitiateResponse                    6
//    46  LineGetInfoResponse                        32
//    73  CallGetInfoResponse                        77
//    95  GetDeviceInfoFetchResponse                  7; 11 from 0xE0000
//    99  GetLineInfoFetchResponse                    7
//   128  ProviderGetCapabilitiesResponse             5
//   135  DeviceDataPassThroughResponse               6
//   142  CallParkResponse                            6
//   232  LineCallStartMonitoringResponse             6 (the layout of 44)
//   and 23 responses without fields of their own: 2 words on Response, 4 on DeviceResponse
//   and LineResponse.
//
// Default constructors give the empty form that decoding fills.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quozpdu/PartyBlock.h"
#include "cti/quoztypes/DeviceLineRecords.h"
#include "cti/quoztypes/MessageBases.h"
#include "cti/quoztypes/PartyRecords.h"

/// PDU 0: the server refused the request with this sequence number.
class FailureResponse : public Response {
 public:
  FailureResponse();
  explicit FailureResponse(std::string description);
  void fields(FieldVisitor& f) override;

  std::string description;  // the server's text for the failure
};

/// PDU 4: of this response only the header's protocol version is used, the server's.
class ProviderOpenResponse : public Response {
 public:
  ProviderOpenResponse();
  ProviderOpenResponse(std::string opaqueText1, int32_t opaqueInt1, int32_t opaqueInt2,
                       int32_t opaqueInt3, std::string opaqueText2, std::string opaqueText3,
                       int32_t opaqueInt4);
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  std::string opaqueText2;
  std::string opaqueText3;
  int32_t opaqueInt4 = 0;
};

/// PDU 12.
class ProviderAllocateGlobalCallHandleResponse : public Response {
 public:
  ProviderAllocateGlobalCallHandleResponse();
  explicit ProviderAllocateGlobalCallHandleResponse(const GlobalCallHandle& globalCallHandle);
  void fields(FieldVisitor& f) override;

  GlobalCallHandle globalCallHandle;
};

/// PDU 14.
class ProviderGetDeviceInfoResponse : public Response {
 public:
  ProviderGetDeviceInfoResponse();
  explicit ProviderGetDeviceInfoResponse(int32_t deviceInfoQueryHandle);
  void fields(FieldVisitor& f) override;

  int32_t deviceInfoQueryHandle = 0;
};

/// PDU 17: gives the device its handle.
class DeviceOpenResponse : public DeviceResponse {
 public:
  DeviceOpenResponse();
  DeviceOpenResponse(const DeviceHandle& handle, const DeviceInfo& deviceInfo);
  void fields(FieldVisitor& f) override;

  DeviceInfo deviceInfo;  // nested: read in its own 0x80000 layout
};

/// PDU 19: the layout of DEVICE_OPEN_RESPONSE; the receiver may decode it as one.
class DeviceRegisterDeviceResponse : public DeviceResponse {
 public:
  DeviceRegisterDeviceResponse();
  DeviceRegisterDeviceResponse(const DeviceHandle& handle, const DeviceInfo& deviceInfo);
  void fields(FieldVisitor& f) override;

  DeviceInfo deviceInfo;
};

/// PDU 25: category 7, it carries no device handle.
class DeviceGetLineInfoResponse : public Response {
 public:
  DeviceGetLineInfoResponse();
  explicit DeviceGetLineInfoResponse(int32_t lineInfoQueryHandle);
  void fields(FieldVisitor& f) override;

  int32_t lineInfoQueryHandle = 0;
};

/// PDU 38: gives the line its handle.
class LineOpenResponse : public LineResponse {
 public:
  LineOpenResponse();
  LineOpenResponse(const LineHandle& handle, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
};

/// PDU 44: gives the placed call its handle.
class LineCallInitiateResponse : public LineResponse {
 public:
  LineCallInitiateResponse();
  LineCallInitiateResponse(const LineHandle& handle, const CallHandle& callHandle);
  void fields(FieldVisitor& f) override;

  CallHandle callHandle;
};

/// PDU 232: the layout of LINE_CALL_INITIATE_RESPONSE.
class LineCallStartMonitoringResponse : public LineResponse {
 public:
  LineCallStartMonitoringResponse();
  LineCallStartMonitoringResponse(const LineHandle& handle, const CallHandle& callHandle);
  void fields(FieldVisitor& f) override;

  CallHandle callHandle;
};

/// PDU 46: the line's calls, capabilities and forwarding.
class LineGetInfoResponse : public LineResponse {
 public:
  LineGetInfoResponse();
  LineGetInfoResponse(const LineHandle& handle, std::string opaqueText1, std::string lineName,
                      int32_t activeCalls, int32_t opaqueInt1, int32_t heldCalls,
                      int32_t opaqueInt2, int32_t opaqueInt3, int32_t opaqueInt4,
                      std::vector<CallHandle> calls, bool opaqueFlag1, bool opaqueFlag2,
                      bool opaqueFlag3, bool opaqueFlag4, bool opaqueFlag5, bool opaqueFlag6,
                      bool canForward, int32_t opaqueInt5, std::vector<ForwardInfo> forwardInfo,
                      std::string opaqueText2);
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  std::string lineName;
  int32_t activeCalls = 0;
  int32_t opaqueInt1 = 0;
  int32_t heldCalls = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  int32_t opaqueInt4 = 0;
  std::vector<CallHandle> calls;  // the calls present on the line
  bool opaqueFlag1 = false;       // opaqueFlag1-5: kept in the line's capability record
  bool opaqueFlag2 = false;
  bool opaqueFlag3 = false;
  bool opaqueFlag4 = false;
  bool opaqueFlag5 = false;
  bool opaqueFlag6 = false;
  bool canForward = false;
  int32_t opaqueInt5 = 0;
  std::vector<ForwardInfo> forwardInfo;  // the line's current forwarding
  std::string opaqueText2;
};

/// PDU 73: the call's parties. Built by the default constructor and member assignment.
class CallGetInfoResponse : public Response, public PartyBlock {
 public:
  CallGetInfoResponse();
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  std::string opaqueText2;
  std::string opaqueText3;
  std::string opaqueText4;
  std::string opaqueText5;
  std::string callingPartyName;  // 8-bit
  std::string opaqueText6;
  std::string calledPartyName;  // 8-bit
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  std::vector<uint8_t> opaqueBytes1;
  std::string opaqueText7;
  std::string opaqueText8;
  bool opaqueFlag1 = false;
  bool opaqueFlag2 = false;
  // words 29-64: the party block (PartyBlock)
  PartyDNInfo partyDn1;
  PartyDNInfo partyDn2;
  PartyDNInfo partyDn3;
  PartyDNInfo partyDn4;
};

/// PDU 95: the next batch of the user's devices.
class GetDeviceInfoFetchResponse : public Response {
 public:
  GetDeviceInfoFetchResponse();
  GetDeviceInfoFetchResponse(std::vector<DeviceInfo> devices, bool moreDevices,
                             std::vector<int32_t> opaqueIntList1);
  void fields(FieldVisitor& f) override;

  std::vector<DeviceInfo> devices;
  bool moreDevices = false;             // true: fetch again with the same query handle
  std::vector<int32_t> opaqueIntList1;  // from 0xE0000
};

/// PDU 99: the next batch of the device's lines.
class GetLineInfoFetchResponse : public Response {
 public:
  GetLineInfoFetchResponse();
  GetLineInfoFetchResponse(std::vector<LineInfo> lines, bool moreLines);
  void fields(FieldVisitor& f) override;

  std::vector<LineInfo> lines;
  bool moreLines = false;
};

/// PDU 128.
class ProviderGetCapabilitiesResponse : public Response {
 public:
  ProviderGetCapabilitiesResponse();
  explicit ProviderGetCapabilitiesResponse(const ProviderCapabilitiesInfo& capabilities);
  void fields(FieldVisitor& f) override;

  ProviderCapabilitiesInfo capabilities;
};

/// PDU 135: the device's reply data.
class DeviceDataPassThroughResponse : public DeviceResponse {
 public:
  DeviceDataPassThroughResponse();
  DeviceDataPassThroughResponse(const DeviceHandle& handle, std::vector<uint8_t> data);
  void fields(FieldVisitor& f) override;

  std::vector<uint8_t> data;
};

/// PDU 142: where the server parked the call.
class CallParkResponse : public Response {
 public:
  CallParkResponse();
  CallParkResponse(std::string parkedAt, std::string parkedAtPartition);
  void fields(FieldVisitor& f) override;

  std::string parkedAt;
  std::string parkedAtPartition;
};

// ---- Responses without fields of their own ---------------------------------------------------

/// PDU 10.
class ProviderCloseResponse : public Response {
 public:
  ProviderCloseResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 23.
class DeviceCloseResponse : public DeviceResponse {
 public:
  DeviceCloseResponse();
  explicit DeviceCloseResponse(const DeviceHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 42.
class LineCloseResponse : public LineResponse {
 public:
  LineCloseResponse();
  explicit LineCloseResponse(const LineHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 51.
class CallAcceptResponse : public Response {
 public:
  CallAcceptResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 53.
class CallAnswerResponse : public Response {
 public:
  CallAnswerResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 55.
class CallBlindConferenceResponse : public Response {
 public:
  CallBlindConferenceResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 65.
class CallDialResponse : public Response {
 public:
  CallDialResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 67.
class CallDisconnectResponse : public Response {
 public:
  CallDisconnectResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 69.
class CallPlayDtmfResponse : public Response {
 public:
  CallPlayDtmfResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 75.
class CallHoldResponse : public Response {
 public:
  CallHoldResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 77.
class CallRedirectResponse : public Response {
 public:
  CallRedirectResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 79.
class CallRetrieveResponse : public Response {
 public:
  CallRetrieveResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 97.
class GetDeviceInfoCloseResponse : public Response {
 public:
  GetDeviceInfoCloseResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 101.
class GetLineInfoCloseResponse : public Response {
 public:
  GetLineInfoCloseResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 122.
class LineSetForwardResponse : public LineResponse {
 public:
  LineSetForwardResponse();
  explicit LineSetForwardResponse(const LineHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 173.
class CallDirectTransferResponse : public Response {
 public:
  CallDirectTransferResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 175.
class CallJoinResponse : public Response {
 public:
  CallJoinResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 243.
class DeviceDNDSetResponse : public DeviceResponse {
 public:
  DeviceDNDSetResponse();
  explicit DeviceDNDSetResponse(const DeviceHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 283.
class ProviderGetAllDevicesAndLinesResponse : public Response {
 public:
  ProviderGetAllDevicesAndLinesResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 286.
class ProviderGetSingleDeviceAndLinesResponse : public Response {
 public:
  ProviderGetSingleDeviceAndLinesResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 289.
class ProviderDeviceUpdateRemoteDestinationResponse : public Response {
 public:
  ProviderDeviceUpdateRemoteDestinationResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 291.
class ProviderDeviceAddRemoteDestinationResponse : public Response {
 public:
  ProviderDeviceAddRemoteDestinationResponse();
  void fields(FieldVisitor& f) override;
};

/// PDU 293.
class ProviderDeviceRemoveRemoteDestinationResponse : public Response {
 public:
  ProviderDeviceRemoveRemoteDestinationResponse();
  void fields(FieldVisitor& f) override;
};
