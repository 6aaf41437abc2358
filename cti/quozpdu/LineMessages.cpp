#include "cti/quozpdu/LineMessages.h"

#include <utility>

// ---- PDU 41 LINE_CLOSE_REQUEST, 45 LINE_GET_INFO_REQUEST -------------------------------------

LineCloseRequest::LineCloseRequest() { pduNum = quoz::LINE_CLOSE_REQUEST; }
LineCloseRequest::LineCloseRequest(const LineHandle& handle) : LineRequest(handle) {
  pduNum = quoz::LINE_CLOSE_REQUEST;
}
void LineCloseRequest::fields(FieldVisitor& f) { LineRequest::fields(f); }

LineGetInfoRequest::LineGetInfoRequest() { pduNum = quoz::LINE_GET_INFO_REQUEST; }
LineGetInfoRequest::LineGetInfoRequest(const LineHandle& handle) : LineRequest(handle) {
  pduNum = quoz::LINE_GET_INFO_REQUEST;
}
void LineGetInfoRequest::fields(FieldVisitor& f) { LineRequest::fields(f); }

// ---- PDU 43 LINE_CALL_INITIATE_REQUEST -------------------------------------------------------

LineCallInitiateRequest::LineCallInitiateRequest() { pduNum = quoz::LINE_CALL_INITIATE_REQUEST; }
LineCallInitiateRequest::LineCallInitiateRequest(const LineHandle& handle,
                                                 const GlobalCallHandle& globalCallHandle,
                                                 std::string lineDN, std::string destinationAddress,
                                                 std::vector<uint8_t> opaqueBytes1,
                                                 std::string opaqueText1, int32_t opaqueInt1,
                                                 int32_t opaqueInt2)
    : LineRequest(handle),
      globalCallHandle(globalCallHandle),
      lineDN(std::move(lineDN)),
      destinationAddress(std::move(destinationAddress)),
      opaqueBytes1(std::move(opaqueBytes1)),
      opaqueText1(std::move(opaqueText1)),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2) {
  pduNum = quoz::LINE_CALL_INITIATE_REQUEST;
}
void LineCallInitiateRequest::fields(FieldVisitor& f) {
  LineRequest::fields(f);        // 0-2
  f.handle(globalCallHandle);    // 3-4
  f.string(lineDN);              // 5-6
  f.string(destinationAddress);  // 7-8
  f.bytes(opaqueBytes1);         // 9-10
  f.string(opaqueText1);         // 11-12
  f.int32(opaqueInt1);           // 13
  f.from(0x90000);
  f.int32(opaqueInt2);  // 14
}

// ---- PDU 113 LINE_OUT_OF_SERVICE_EVENT -------------------------------------------------------

LineOutOfServiceEvent::LineOutOfServiceEvent() { pduNum = quoz::LINE_OUT_OF_SERVICE_EVENT; }
LineOutOfServiceEvent::LineOutOfServiceEvent(const LineHandle& handle, int32_t opaqueInt1)
    : LineEvent(handle), opaqueInt1(opaqueInt1) {
  pduNum = quoz::LINE_OUT_OF_SERVICE_EVENT;
}
void LineOutOfServiceEvent::fields(FieldVisitor& f) {
  LineEvent::fields(f);  // 0-1
  f.int32(opaqueInt1);   // 2
}

// ---- PDU 121 LINE_SET_FORWARD_REQUEST, 123 LINE_FORWARD_EVENT -------------------------------

LineSetForwardRequest::LineSetForwardRequest() { pduNum = quoz::LINE_SET_FORWARD_REQUEST; }
LineSetForwardRequest::LineSetForwardRequest(const LineHandle& handle,
                                             std::vector<ForwardInfo> forwardInfo)
    : LineRequest(handle), forwardInfo(std::move(forwardInfo)) {
  pduNum = quoz::LINE_SET_FORWARD_REQUEST;
}
void LineSetForwardRequest::fields(FieldVisitor& f) {
  LineRequest::fields(f);  // 0-2
  f.records(forwardInfo);  // 3-6
}

LineForwardEvent::LineForwardEvent() { pduNum = quoz::LINE_FORWARD_EVENT; }
LineForwardEvent::LineForwardEvent(const LineHandle& handle, std::vector<ForwardInfo> forwardInfo)
    : LineEvent(handle), forwardInfo(std::move(forwardInfo)) {
  pduNum = quoz::LINE_FORWARD_EVENT;
}
void LineForwardEvent::fields(FieldVisitor& f) {
  LineEvent::fields(f);    // 0-1
  f.records(forwardInfo);  // 2-5
}

// ---- PDU 231 LINE_CALL_START_MONITORING_REQUEST ----------------------------------------------

LineCallStartMonitoringRequest::LineCallStartMonitoringRequest() {
  pduNum = quoz::LINE_CALL_START_MONITORING_REQUEST;
}
LineCallStartMonitoringRequest::LineCallStartMonitoringRequest(
    const LineHandle& handle, const GlobalCallHandle& globalCallHandle, std::string lineDN,
    std::string destinationNo, std::string deviceName, int32_t callId, int32_t opaqueInt1,
    int32_t opaqueInt2)
    : LineRequest(handle),
      globalCallHandle(globalCallHandle),
      lineDN(std::move(lineDN)),
      destinationNo(std::move(destinationNo)),
      deviceName(std::move(deviceName)),
      callId(callId),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2) {
  pduNum = quoz::LINE_CALL_START_MONITORING_REQUEST;
}
void LineCallStartMonitoringRequest::fields(FieldVisitor& f) {
  LineRequest::fields(f);      // 0-2
  f.handle(globalCallHandle);  // 3-4
  f.string(lineDN);            // 5-6
  f.string(destinationNo);     // 7-8
  f.string(deviceName);        // 9-10
  f.int32(callId);             // 11
  f.int32(opaqueInt1);         // 12
  f.int32(opaqueInt2);         // 13
}
