#include "cti/quozpdu/CallRequests.h"

#include <cstring>
#include <utility>

// ---- PDU 50 CALL_ACCEPT_REQUEST, 52 CALL_ANSWER_REQUEST --------------------------------------

CallAcceptRequest::CallAcceptRequest() { pduNum = quoz::CALL_ACCEPT_REQUEST; }
CallAcceptRequest::CallAcceptRequest(const LineHandle& line, const CallHandle& call,
                                     std::string opaqueText1, int32_t opaqueInt1)
    : CallRequest(line, call), opaqueText1(std::move(opaqueText1)), opaqueInt1(opaqueInt1) {
  pduNum = quoz::CALL_ACCEPT_REQUEST;
}
void CallAcceptRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);  // 0-4
  f.string(opaqueText1);   // 5-6
  f.int32(opaqueInt1);     // 7
}

CallAnswerRequest::CallAnswerRequest() { pduNum = quoz::CALL_ANSWER_REQUEST; }
CallAnswerRequest::CallAnswerRequest(const LineHandle& line, const CallHandle& call,
                                     std::string opaqueText1, int32_t opaqueInt1)
    : CallRequest(line, call), opaqueText1(std::move(opaqueText1)), opaqueInt1(opaqueInt1) {
  pduNum = quoz::CALL_ANSWER_REQUEST;
}
void CallAnswerRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);  // 0-4
  f.string(opaqueText1);   // 5-6
  f.int32(opaqueInt1);     // 7
}

// ---- PDU 54 CALL_BLIND_CONFERENCE_REQUEST ----------------------------------------------------

CallBlindConferenceRequest::CallBlindConferenceRequest() {
  pduNum = quoz::CALL_BLIND_CONFERENCE_REQUEST;
}
CallBlindConferenceRequest::CallBlindConferenceRequest(
    const LineHandle& line, const CallHandle& call, const GlobalCallHandle& globalCallHandle,
    std::string lineDN, std::string destinationAddress, std::vector<uint8_t> opaqueBytes1)
    : CallRequest(line, call),
      globalCallHandle(globalCallHandle),
      lineDN(std::move(lineDN)),
      destinationAddress(std::move(destinationAddress)),
      opaqueBytes1(std::move(opaqueBytes1)) {
  pduNum = quoz::CALL_BLIND_CONFERENCE_REQUEST;
}
void CallBlindConferenceRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);        // 0-4
  f.handle(globalCallHandle);    // 5-6
  f.string(lineDN);              // 7-8
  f.string(destinationAddress);  // 9-10
  f.bytes(opaqueBytes1);         // 11-12
}

// ---- PDU 64 CALL_DIAL_REQUEST ----------------------------------------------------------------

CallDialRequest::CallDialRequest() { pduNum = quoz::CALL_DIAL_REQUEST; }
CallDialRequest::CallDialRequest(const LineHandle& line, const CallHandle& call, std::string digits)
    : CallRequest(line, call), digits(std::move(digits)) {
  pduNum = quoz::CALL_DIAL_REQUEST;
}
void CallDialRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);  // 0-4
  f.string(digits);        // 5-6
}

std::string CallDialRequest::dialableDigits(const std::string& text) {
  std::string digits;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+') digits += c;
  return digits;
}

// ---- PDU 66, 72, 74, 78: requests without fields of their own -------------------------------

CallDisconnectRequest::CallDisconnectRequest() { pduNum = quoz::CALL_DISCONNECT_REQUEST; }
CallDisconnectRequest::CallDisconnectRequest(const LineHandle& line, const CallHandle& call)
    : CallRequest(line, call) {
  pduNum = quoz::CALL_DISCONNECT_REQUEST;
}
void CallDisconnectRequest::fields(FieldVisitor& f) { CallRequest::fields(f); }

CallGetInfoRequest::CallGetInfoRequest() { pduNum = quoz::CALL_GET_INFO_REQUEST; }
CallGetInfoRequest::CallGetInfoRequest(const LineHandle& line, const CallHandle& call)
    : CallRequest(line, call) {
  pduNum = quoz::CALL_GET_INFO_REQUEST;
}
void CallGetInfoRequest::fields(FieldVisitor& f) { CallRequest::fields(f); }

CallHoldRequest::CallHoldRequest() { pduNum = quoz::CALL_HOLD_REQUEST; }
CallHoldRequest::CallHoldRequest(const LineHandle& line, const CallHandle& call)
    : CallRequest(line, call) {
  pduNum = quoz::CALL_HOLD_REQUEST;
}
void CallHoldRequest::fields(FieldVisitor& f) { CallRequest::fields(f); }

CallRetrieveRequest::CallRetrieveRequest() { pduNum = quoz::CALL_RETRIEVE_REQUEST; }
CallRetrieveRequest::CallRetrieveRequest(const LineHandle& line, const CallHandle& call)
    : CallRequest(line, call) {
  pduNum = quoz::CALL_RETRIEVE_REQUEST;
}
void CallRetrieveRequest::fields(FieldVisitor& f) { CallRequest::fields(f); }

// ---- PDU 68 CALL_PLAY_DTMF_REQUEST -----------------------------------------------------------

CallPlayDtmfRequest::CallPlayDtmfRequest() { pduNum = quoz::CALL_PLAY_DTMF_REQUEST; }
CallPlayDtmfRequest::CallPlayDtmfRequest(const LineHandle& line, const CallHandle& call,
                                         std::vector<int32_t> dtmfDigits, int32_t opaqueInt1)
    : CallRequest(line, call), dtmfDigits(std::move(dtmfDigits)), opaqueInt1(opaqueInt1) {
  pduNum = quoz::CALL_PLAY_DTMF_REQUEST;
}
void CallPlayDtmfRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);  // 0-4
  f.seq32(dtmfDigits);     // 5-8
  f.int32(opaqueInt1);     // 9
}

std::vector<int32_t> CallPlayDtmfRequest::dtmfCodes(const std::string& text) {
  static const char kKeys[] = "0123456789ABCD*#";  // the code is the index
  std::vector<int32_t> codes;
  for (char c : text) {
    if (c == '\0') continue;
    if (const char* at = std::strchr(kKeys, c)) codes.push_back(static_cast<int32_t>(at - kKeys));
  }
  return codes;
}

// ---- PDU 76 CALL_REDIRECT_REQUEST ------------------------------------------------------------

CallRedirectRequest::CallRedirectRequest() { pduNum = quoz::CALL_REDIRECT_REQUEST; }
CallRedirectRequest::CallRedirectRequest(const LineHandle& line, const CallHandle& call,
                                         std::string destinationAddress, bool opaqueFlag1,
                                         int32_t opaqueInt1, int32_t opaqueInt2, int32_t opaqueInt3,
                                         std::string opaqueText1, std::string opaqueText2,
                                         int32_t opaqueInt4, std::string opaqueText3,
                                         std::string opaqueText4, int32_t opaqueInt5,
                                         std::vector<uint8_t> opaqueBytes1)
    : CallRequest(line, call),
      destinationAddress(std::move(destinationAddress)),
      opaqueFlag1(opaqueFlag1),
      opaqueInt1(opaqueInt1),
      opaqueInt2(opaqueInt2),
      opaqueInt3(opaqueInt3),
      opaqueText1(std::move(opaqueText1)),
      opaqueText2(std::move(opaqueText2)),
      opaqueInt4(opaqueInt4),
      opaqueText3(std::move(opaqueText3)),
      opaqueText4(std::move(opaqueText4)),
      opaqueInt5(opaqueInt5),
      opaqueBytes1(std::move(opaqueBytes1)) {
  pduNum = quoz::CALL_REDIRECT_REQUEST;
}
void CallRedirectRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);        // 0-4
  f.string(destinationAddress);  // 5-6
  f.flag(opaqueFlag1);           // 7
  f.int32(opaqueInt1);           // 8
  f.int32(opaqueInt2);           // 9
  f.int32(opaqueInt3);           // 10
  f.string(opaqueText1);         // 11-12
  f.string(opaqueText2);         // 13-14
  f.int32(opaqueInt4);           // 15
  f.string(opaqueText3);         // 16-17
  f.string(opaqueText4);         // 18-19
  f.from(0x90000);
  f.int32(opaqueInt5);  // 20
  f.from(0xE0000);
  f.bytes(opaqueBytes1);  // 21-22
}

// ---- PDU 141 CALL_PARK_REQUEST ---------------------------------------------------------------

CallParkRequest::CallParkRequest() { pduNum = quoz::CALL_PARK_REQUEST; }
CallParkRequest::CallParkRequest(const LineHandle& line, const CallHandle& call, int32_t parkType,
                                 std::string parkDN)
    : CallRequest(line, call), parkType(parkType), parkDN(std::move(parkDN)) {
  pduNum = quoz::CALL_PARK_REQUEST;
}
void CallParkRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);  // 0-4
  f.int32(parkType);       // 5
  f.string(parkDN);        // 6-7
}

// ---- PDU 172 CALL_DIRECT_TRANSFER_REQUEST ----------------------------------------------------

CallDirectTransferRequest::CallDirectTransferRequest() {
  pduNum = quoz::CALL_DIRECT_TRANSFER_REQUEST;
}
CallDirectTransferRequest::CallDirectTransferRequest(const LineHandle& line, const CallHandle& call,
                                                     const CallHandle& consultCallHandle)
    : CallRequest(line, call), consultCallHandle(consultCallHandle) {
  pduNum = quoz::CALL_DIRECT_TRANSFER_REQUEST;
}
void CallDirectTransferRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);       // 0-4
  f.handle(consultCallHandle);  // 5-6
}

// ---- PDU 174 CALL_JOIN_REQUEST ---------------------------------------------------------------

CallJoinRequest::CallJoinRequest() { pduNum = quoz::CALL_JOIN_REQUEST; }
CallJoinRequest::CallJoinRequest(const LineHandle& line, const CallHandle& call,
                                 std::vector<CallHandle> otherCalls)
    : CallRequest(line, call), otherCalls(std::move(otherCalls)) {
  pduNum = quoz::CALL_JOIN_REQUEST;
}
void CallJoinRequest::fields(FieldVisitor& f) {
  CallRequest::fields(f);  // 0-4
  f.records(otherCalls);   // 5-8
}
