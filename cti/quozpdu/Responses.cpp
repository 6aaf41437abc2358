#include "cti/quozpdu/Responses.h"

#include <utility>

// ---- PDU 0 FAILURE_RESPONSE ------------------------------------------------------------------

FailureResponse::FailureResponse() { pduNum = quoz::FAILURE_RESPONSE; }
FailureResponse::FailureResponse(std::string description) : description(std::move(description)) {
  pduNum = quoz::FAILURE_RESPONSE;
}
void FailureResponse::fields(FieldVisitor& f) {
  Response::fields(f);    // 0-1
  f.string(description);  // 2-3
}

// ---- PDU 4 PROVIDER_OPEN_RESPONSE ------------------------------------------------------------

ProviderOpenResponse::ProviderOpenResponse() { pduNum = quoz::PROVIDER_OPEN_RESPONSE; }
ProviderOpenResponse::ProviderOpenResponse(std::string opaqueText1, int32_t opaqueInt1,
                                           int32_t opaqueInt2, int32_t opaqueInt3,
                                           std::string opaqueText2, std::string opaqueText3,
                                           int32_t opaqueInt4)
    : opaqueText1(std::move(opaqueText1)),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueText2(std::move(opaqueText2)),
      opaqueText3(std::move(opaqueText3)),
      opaqueInt4(opaqueInt4) {
  pduNum = quoz::PROVIDER_OPEN_RESPONSE;
}
void ProviderOpenResponse::fields(FieldVisitor& f) {
  Response::fields(f);    // 0-1
  f.string(opaqueText1);  // 2-3
  f.int32(opaqueInt1);    // 4
  f.int32(opaqueInt2);    // 5
  f.int32(opaqueInt3);    // 6
  f.string(opaqueText2);  // 7-8
  f.string(opaqueText3);  // 9-10
  f.int32(opaqueInt4);    // 11
}

// ---- PDU 12 PROVIDER_ALLOCATE_GLOBALCALLHANDLE_RESPONSE --------------------------------------

ProviderAllocateGlobalCallHandleResponse::ProviderAllocateGlobalCallHandleResponse() {
  pduNum = quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_RESPONSE;
}
ProviderAllocateGlobalCallHandleResponse::ProviderAllocateGlobalCallHandleResponse(
    const GlobalCallHandle& globalCallHandle)
    : globalCallHandle(globalCallHandle) {
  pduNum = quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_RESPONSE;
}
void ProviderAllocateGlobalCallHandleResponse::fields(FieldVisitor& f) {
  Response::fields(f);         // 0-1
  f.handle(globalCallHandle);  // 2-3
}

// ---- PDU 14 PROVIDER_GET_DEVICE_INFO_RESPONSE ------------------------------------------------

ProviderGetDeviceInfoResponse::ProviderGetDeviceInfoResponse() {
  pduNum = quoz::PROVIDER_GET_DEVICE_INFO_RESPONSE;
}
ProviderGetDeviceInfoResponse::ProviderGetDeviceInfoResponse(int32_t deviceInfoQueryHandle)
    : deviceInfoQueryHandle(deviceInfoQueryHandle) {
  pduNum = quoz::PROVIDER_GET_DEVICE_INFO_RESPONSE;
}
void ProviderGetDeviceInfoResponse::fields(FieldVisitor& f) {
  Response::fields(f);             // 0-1
  f.int32(deviceInfoQueryHandle);  // 2
}

// ---- PDU 17 DEVICE_OPEN_RESPONSE, 19 DEVICE_REGISTER_DEVICE_RESPONSE ------------------------

DeviceOpenResponse::DeviceOpenResponse() { pduNum = quoz::DEVICE_OPEN_RESPONSE; }
DeviceOpenResponse::DeviceOpenResponse(const DeviceHandle& handle, const DeviceInfo& deviceInfo)
    : DeviceResponse(handle), deviceInfo(deviceInfo) {
  pduNum = quoz::DEVICE_OPEN_RESPONSE;
}
void DeviceOpenResponse::fields(FieldVisitor& f) {
  DeviceResponse::fields(f);  // 0-3
  f.record(deviceInfo);       // 4-6
}

DeviceRegisterDeviceResponse::DeviceRegisterDeviceResponse() {
  pduNum = quoz::DEVICE_REGISTER_DEVICE_RESPONSE;
}
DeviceRegisterDeviceResponse::DeviceRegisterDeviceResponse(const DeviceHandle& handle,
                                                           const DeviceInfo& deviceInfo)
    : DeviceResponse(handle), deviceInfo(deviceInfo) {
  pduNum = quoz::DEVICE_REGISTER_DEVICE_RESPONSE;
}
void DeviceRegisterDeviceResponse::fields(FieldVisitor& f) {
  DeviceResponse::fields(f);  // 0-3
  f.record(deviceInfo);       // 4-6
}

// ---- PDU 25 DEVICE_GET_LINE_INFO_RESPONSE ----------------------------------------------------

DeviceGetLineInfoResponse::DeviceGetLineInfoResponse() {
  pduNum = quoz::DEVICE_GET_LINE_INFO_RESPONSE;
}
DeviceGetLineInfoResponse::DeviceGetLineInfoResponse(int32_t lineInfoQueryHandle)
    : lineInfoQueryHandle(lineInfoQueryHandle) {
  pduNum = quoz::DEVICE_GET_LINE_INFO_RESPONSE;
}
void DeviceGetLineInfoResponse::fields(FieldVisitor& f) {
  Response::fields(f);           // 0-1
  f.int32(lineInfoQueryHandle);  // 2
}

// ---- PDU 38 LINE_OPEN_RESPONSE ---------------------------------------------------------------

LineOpenResponse::LineOpenResponse() { pduNum = quoz::LINE_OPEN_RESPONSE; }
LineOpenResponse::LineOpenResponse(const LineHandle& handle, int32_t opaqueInt1)
    : LineResponse(handle), opaqueInt1(opaqueInt1) {
  pduNum = quoz::LINE_OPEN_RESPONSE;
}
void LineOpenResponse::fields(FieldVisitor& f) {
  LineResponse::fields(f);  // 0-3
  f.int32(opaqueInt1);      // 4
}

// ---- PDU 44 LINE_CALL_INITIATE_RESPONSE, 232 LINE_CALL_START_MONITORING_RESPONSE -------------

LineCallInitiateResponse::LineCallInitiateResponse() { pduNum = quoz::LINE_CALL_INITIATE_RESPONSE; }
LineCallInitiateResponse::LineCallInitiateResponse(const LineHandle& handle,
                                                   const CallHandle& callHandle)
    : LineResponse(handle), callHandle(callHandle) {
  pduNum = quoz::LINE_CALL_INITIATE_RESPONSE;
}
void LineCallInitiateResponse::fields(FieldVisitor& f) {
  LineResponse::fields(f);  // 0-3
  f.handle(callHandle);     // 4-5
}

LineCallStartMonitoringResponse::LineCallStartMonitoringResponse() {
  pduNum = quoz::LINE_CALL_START_MONITORING_RESPONSE;
}
LineCallStartMonitoringResponse::LineCallStartMonitoringResponse(const LineHandle& handle,
                                                                 const CallHandle& callHandle)
    : LineResponse(handle), callHandle(callHandle) {
  pduNum = quoz::LINE_CALL_START_MONITORING_RESPONSE;
}
void LineCallStartMonitoringResponse::fields(FieldVisitor& f) {
  LineResponse::fields(f);  // 0-3
  f.handle(callHandle);     // 4-5
}

// ---- PDU 46 LINE_GET_INFO_RESPONSE -----------------------------------------------------------

LineGetInfoResponse::LineGetInfoResponse() { pduNum = quoz::LINE_GET_INFO_RESPONSE; }
LineGetInfoResponse::LineGetInfoResponse(
    const LineHandle& handle, std::string opaqueText1, std::string lineName, int32_t activeCalls,
    int32_t opaqueInt1, int32_t heldCalls, int32_t opaqueInt2, int32_t opaqueInt3,
    int32_t opaqueInt4, std::vector<CallHandle> calls, bool opaqueFlag1, bool opaqueFlag2,
    bool opaqueFlag3, bool opaqueFlag4, bool opaqueFlag5, bool opaqueFlag6, bool canForward,
    int32_t opaqueInt5, std::vector<ForwardInfo> forwardInfo, std::string opaqueText2)
    : LineResponse(handle),
      opaqueText1(std::move(opaqueText1)),
      lineName(std::move(lineName)),
      activeCalls(activeCalls),
      opaqueInt1(opaqueInt1),
      heldCalls(heldCalls),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueInt4(opaqueInt4),
      calls(std::move(calls)),
      opaqueFlag1(opaqueFlag1),
      opaqueFlag2(opaqueFlag2),
      opaqueFlag3(opaqueFlag3),
      opaqueFlag4(opaqueFlag4),
      opaqueFlag5(opaqueFlag5),
      opaqueFlag6(opaqueFlag6),
      canForward(canForward),
      opaqueInt5(opaqueInt5),
      forwardInfo(std::move(forwardInfo)),
      opaqueText2(std::move(opaqueText2)) {
  pduNum = quoz::LINE_GET_INFO_RESPONSE;
}
void LineGetInfoResponse::fields(FieldVisitor& f) {
  LineResponse::fields(f);  // 0-3
  f.string(opaqueText1);    // 4-5
  f.string(lineName);       // 6-7
  f.int32(activeCalls);     // 8
  f.int32(opaqueInt1);      // 9
  f.int32(heldCalls);       // 10
  f.int32(opaqueInt2);      // 11
  f.int32(opaqueInt3);      // 12
  f.int32(opaqueInt4);      // 13
  f.records(calls);         // 14-17
  f.flag(opaqueFlag1);      // 18
  f.flag(opaqueFlag2);      // 19
  f.flag(opaqueFlag3);      // 20
  f.flag(opaqueFlag4);      // 21
  f.flag(opaqueFlag5);      // 22
  f.flag(opaqueFlag6);      // 23
  f.flag(canForward);       // 24
  f.int32(opaqueInt5);      // 25
  f.records(forwardInfo);   // 26-29
  f.string(opaqueText2);    // 30-31
}

// ---- PDU 73 CALL_GET_INFO_RESPONSE -----------------------------------------------------------

CallGetInfoResponse::CallGetInfoResponse() { pduNum = quoz::CALL_GET_INFO_RESPONSE; }
void CallGetInfoResponse::fields(FieldVisitor& f) {
  Response::fields(f);         // 0-1
  f.string(opaqueText1);       // 2-3
  f.string(opaqueText2);       // 4-5
  f.string(opaqueText3);       // 6-7
  f.string(opaqueText4);       // 8-9
  f.string(opaqueText5);       // 10-11
  f.string(callingPartyName);  // 12-13
  f.string(opaqueText6);       // 14-15
  f.string(calledPartyName);   // 16-17
  f.int32(opaqueInt1);         // 18
  f.int32(opaqueInt2);         // 19
  f.int32(opaqueInt3);         // 20
  f.bytes(opaqueBytes1);       // 21-22
  f.string(opaqueText7);       // 23-24
  f.string(opaqueText8);       // 25-26
  f.flag(opaqueFlag1);         // 27
  f.flag(opaqueFlag2);         // 28
  partyBlockFields(f);         // 29-64
  f.record(partyDn1);          // 65-67
  f.record(partyDn2);          // 68-70
  f.record(partyDn3);          // 71-73
  f.record(partyDn4);          // 74-76
}

// ---- PDU 95 GET_DEVICE_INFO_FETCH_RESPONSE ---------------------------------------------------

GetDeviceInfoFetchResponse::GetDeviceInfoFetchResponse() {
  pduNum = quoz::GET_DEVICE_INFO_FETCH_RESPONSE;
}
GetDeviceInfoFetchResponse::GetDeviceInfoFetchResponse(std::vector<DeviceInfo> devices,
                                                       bool moreDevices,
                                                       std::vector<int32_t> opaqueIntList1)
    : devices(std::move(devices)),
      moreDevices(moreDevices),
      opaqueIntList1(std::move(opaqueIntList1)) {
  pduNum = quoz::GET_DEVICE_INFO_FETCH_RESPONSE;
}
void GetDeviceInfoFetchResponse::fields(FieldVisitor& f) {
  Response::fields(f);  // 0-1
  f.records(devices);   // 2-5
  f.flag(moreDevices);  // 6
  f.from(0xE0000);
  f.seq32(opaqueIntList1);  // 7-10
}

// ---- PDU 99 GET_LINE_INFO_FETCH_RESPONSE -----------------------------------------------------

GetLineInfoFetchResponse::GetLineInfoFetchResponse() {
  pduNum = quoz::GET_LINE_INFO_FETCH_RESPONSE;
}
GetLineInfoFetchResponse::GetLineInfoFetchResponse(std::vector<LineInfo> lines, bool moreLines)
    : lines(std::move(lines)), moreLines(moreLines) {
  pduNum = quoz::GET_LINE_INFO_FETCH_RESPONSE;
}
void GetLineInfoFetchResponse::fields(FieldVisitor& f) {
  Response::fields(f);  // 0-1
  f.records(lines);     // 2-5
  f.flag(moreLines);    // 6
}

// ---- PDU 128 PROVIDER_GET_CAPABILITIES_INFO_RESPONSE -----------------------------------------

ProviderGetCapabilitiesResponse::ProviderGetCapabilitiesResponse() {
  pduNum = quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE;
}
ProviderGetCapabilitiesResponse::ProviderGetCapabilitiesResponse(
    const ProviderCapabilitiesInfo& capabilities)
    : capabilities(capabilities) {
  pduNum = quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE;
}
void ProviderGetCapabilitiesResponse::fields(FieldVisitor& f) {
  Response::fields(f);     // 0-1
  f.record(capabilities);  // 2-4
}

// ---- PDU 135 DEVICE_DATA_PASS_THROUGH_RESPONSE -----------------------------------------------

DeviceDataPassThroughResponse::DeviceDataPassThroughResponse() {
  pduNum = quoz::DEVICE_DATA_PASS_THROUGH_RESPONSE;
}
DeviceDataPassThroughResponse::DeviceDataPassThroughResponse(const DeviceHandle& handle,
                                                             std::vector<uint8_t> data)
    : DeviceResponse(handle), data(std::move(data)) {
  pduNum = quoz::DEVICE_DATA_PASS_THROUGH_RESPONSE;
}
void DeviceDataPassThroughResponse::fields(FieldVisitor& f) {
  DeviceResponse::fields(f);  // 0-3
  f.bytes(data);              // 4-5
}

// ---- PDU 142 CALL_PARK_RESPONSE --------------------------------------------------------------

CallParkResponse::CallParkResponse() { pduNum = quoz::CALL_PARK_RESPONSE; }
CallParkResponse::CallParkResponse(std::string parkedAt, std::string parkedAtPartition)
    : parkedAt(std::move(parkedAt)), parkedAtPartition(std::move(parkedAtPartition)) {
  pduNum = quoz::CALL_PARK_RESPONSE;
}
void CallParkResponse::fields(FieldVisitor& f) {
  Response::fields(f);          // 0-1
  f.string(parkedAt);           // 2-3
  f.string(parkedAtPartition);  // 4-5
}

// ---- Responses without fields of their own ---------------------------------------------------

ProviderCloseResponse::ProviderCloseResponse() { pduNum = quoz::PROVIDER_CLOSE_RESPONSE; }
void ProviderCloseResponse::fields(FieldVisitor& f) { Response::fields(f); }

DeviceCloseResponse::DeviceCloseResponse() { pduNum = quoz::DEVICE_CLOSE_RESPONSE; }
DeviceCloseResponse::DeviceCloseResponse(const DeviceHandle& handle) : DeviceResponse(handle) {
  pduNum = quoz::DEVICE_CLOSE_RESPONSE;
}
void DeviceCloseResponse::fields(FieldVisitor& f) { DeviceResponse::fields(f); }

LineCloseResponse::LineCloseResponse() { pduNum = quoz::LINE_CLOSE_RESPONSE; }
LineCloseResponse::LineCloseResponse(const LineHandle& handle) : LineResponse(handle) {
  pduNum = quoz::LINE_CLOSE_RESPONSE;
}
void LineCloseResponse::fields(FieldVisitor& f) { LineResponse::fields(f); }

CallAcceptResponse::CallAcceptResponse() { pduNum = quoz::CALL_ACCEPT_RESPONSE; }
void CallAcceptResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallAnswerResponse::CallAnswerResponse() { pduNum = quoz::CALL_ANSWER_RESPONSE; }
void CallAnswerResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallBlindConferenceResponse::CallBlindConferenceResponse() {
  pduNum = quoz::CALL_BLIND_CONFERENCE_RESPONSE;
}
void CallBlindConferenceResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallDialResponse::CallDialResponse() { pduNum = quoz::CALL_DIAL_RESPONSE; }
void CallDialResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallDisconnectResponse::CallDisconnectResponse() { pduNum = quoz::CALL_DISCONNECT_RESPONSE; }
void CallDisconnectResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallPlayDtmfResponse::CallPlayDtmfResponse() { pduNum = quoz::CALL_PLAY_DTMF_RESPONSE; }
void CallPlayDtmfResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallHoldResponse::CallHoldResponse() { pduNum = quoz::CALL_HOLD_RESPONSE; }
void CallHoldResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallRedirectResponse::CallRedirectResponse() { pduNum = quoz::CALL_REDIRECT_RESPONSE; }
void CallRedirectResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallRetrieveResponse::CallRetrieveResponse() { pduNum = quoz::CALL_RETRIEVE_RESPONSE; }
void CallRetrieveResponse::fields(FieldVisitor& f) { Response::fields(f); }

GetDeviceInfoCloseResponse::GetDeviceInfoCloseResponse() {
  pduNum = quoz::GET_DEVICE_INFO_CLOSE_RESPONSE;
}
void GetDeviceInfoCloseResponse::fields(FieldVisitor& f) { Response::fields(f); }

GetLineInfoCloseResponse::GetLineInfoCloseResponse() {
  pduNum = quoz::GET_LINE_INFO_CLOSE_RESPONSE;
}
void GetLineInfoCloseResponse::fields(FieldVisitor& f) { Response::fields(f); }

LineSetForwardResponse::LineSetForwardResponse() { pduNum = quoz::LINE_SET_FORWARD_RESPONSE; }
LineSetForwardResponse::LineSetForwardResponse(const LineHandle& handle) : LineResponse(handle) {
  pduNum = quoz::LINE_SET_FORWARD_RESPONSE;
}
void LineSetForwardResponse::fields(FieldVisitor& f) { LineResponse::fields(f); }

CallDirectTransferResponse::CallDirectTransferResponse() {
  pduNum = quoz::CALL_DIRECT_TRANSFER_RESPONSE;
}
void CallDirectTransferResponse::fields(FieldVisitor& f) { Response::fields(f); }

CallJoinResponse::CallJoinResponse() { pduNum = quoz::CALL_JOIN_RESPONSE; }
void CallJoinResponse::fields(FieldVisitor& f) { Response::fields(f); }

DeviceDNDSetResponse::DeviceDNDSetResponse() { pduNum = quoz::DEVICE_DND_SET_RESPONSE; }
DeviceDNDSetResponse::DeviceDNDSetResponse(const DeviceHandle& handle) : DeviceResponse(handle) {
  pduNum = quoz::DEVICE_DND_SET_RESPONSE;
}
void DeviceDNDSetResponse::fields(FieldVisitor& f) { DeviceResponse::fields(f); }

ProviderGetAllDevicesAndLinesResponse::ProviderGetAllDevicesAndLinesResponse() {
  pduNum = quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_RESPONSE;
}
void ProviderGetAllDevicesAndLinesResponse::fields(FieldVisitor& f) { Response::fields(f); }

ProviderGetSingleDeviceAndLinesResponse::ProviderGetSingleDeviceAndLinesResponse() {
  pduNum = quoz::PROVIDER_GET_SINGLE_DEVICE_AND_LINES_RESPONSE;
}
void ProviderGetSingleDeviceAndLinesResponse::fields(FieldVisitor& f) { Response::fields(f); }

ProviderDeviceUpdateRemoteDestinationResponse::ProviderDeviceUpdateRemoteDestinationResponse() {
  pduNum = quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_RESPONSE;
}
void ProviderDeviceUpdateRemoteDestinationResponse::fields(FieldVisitor& f) { Response::fields(f); }

ProviderDeviceAddRemoteDestinationResponse::ProviderDeviceAddRemoteDestinationResponse() {
  pduNum = quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_RESPONSE;
}
void ProviderDeviceAddRemoteDestinationResponse::fields(FieldVisitor& f) { Response::fields(f); }

ProviderDeviceRemoveRemoteDestinationResponse::ProviderDeviceRemoveRemoteDestinationResponse() {
  pduNum = quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_RESPONSE;
}
void ProviderDeviceRemoveRemoteDestinationResponse::fields(FieldVisitor& f) { Response::fields(f); }
