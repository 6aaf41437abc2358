#pragma once
// Call requests (category 2), client to server: act on one call of the desk phone. All
// derive from CallRequest: sequenceNumber, the line's handle and the call's handle (words
// 0-4). Fixed sizes in words:
//
//   PDU  class                          words
//    50  CallAcceptRequest                8
//    52  CallAnswerRequest                8
//    54  CallBlindConferenceRequest      13
//    64  CallDialRequest                  7
//    66  CallDisconnectRequest            5
//    68  CallPlayDtmfRequest             10
//    72  CallGetInfoRequest               5
//    74  CallHoldRequest                  5
//    76  CallRedirectRequest             20; 21 from 0x90000; 23 from 0xE0000
//    78  CallRetrieveRequest              5
//   141  CallParkRequest                  8
//   172  CallDirectTransferRequest        7
//   174  CallJoinRequest                  9
//
// Default constructors give the empty form that decoding fills.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quoztypes/MessageBases.h"

/// PDU 50.
class CallAcceptRequest : public CallRequest {
 public:
  CallAcceptRequest();
  CallAcceptRequest(const LineHandle& line, const CallHandle& call, std::string opaqueText1,
                    int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
};

/// PDU 52: the accept layout; answering with video asked sends the same request.
class CallAnswerRequest : public CallRequest {
 public:
  CallAnswerRequest();
  CallAnswerRequest(const LineHandle& line, const CallHandle& call, std::string opaqueText1,
                    int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
};

/// PDU 54: conference a number into the call under a newly allocated global call handle.
class CallBlindConferenceRequest : public CallRequest {
 public:
  CallBlindConferenceRequest();
  CallBlindConferenceRequest(const LineHandle& line, const CallHandle& call,
                             const GlobalCallHandle& globalCallHandle, std::string lineDN,
                             std::string destinationAddress, std::vector<uint8_t> opaqueBytes1);
  void fields(FieldVisitor& f) override;

  GlobalCallHandle globalCallHandle;  // in place, not a nested record
  std::string lineDN;
  std::string destinationAddress;
  std::vector<uint8_t> opaqueBytes1;
};

/// PDU 64: further digits on a call that is not yet connected.
class CallDialRequest : public CallRequest {
 public:
  CallDialRequest();
  CallDialRequest(const LineHandle& line, const CallHandle& call, std::string digits);
  void fields(FieldVisitor& f) override;

  /// The digits of a dial text: 0-9, '*', '#' and '+' in their order, all else dropped.
  static std::string dialableDigits(const std::string& text);

  std::string digits;
};

/// PDU 66.
class CallDisconnectRequest : public CallRequest {
 public:
  CallDisconnectRequest();
  CallDisconnectRequest(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;
};

/// PDU 68: DTMF digits on a connected call.
class CallPlayDtmfRequest : public CallRequest {
 public:
  CallPlayDtmfRequest();
  CallPlayDtmfRequest(const LineHandle& line, const CallHandle& call,
                      std::vector<int32_t> dtmfDigits, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  /// One code per DTMF character in the order typed: '0'-'9' 0-9, 'A'-'D' 10-13, '*' 14,
  /// '#' 15; every other character (lower-case a-d included) is dropped.
  static std::vector<int32_t> dtmfCodes(const std::string& text);

  std::vector<int32_t> dtmfDigits;
  int32_t opaqueInt1 = 0;
};

/// PDU 72; the provider model never sends it.
class CallGetInfoRequest : public CallRequest {
 public:
  CallGetInfoRequest();
  CallGetInfoRequest(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;
};

/// PDU 74.
class CallHoldRequest : public CallRequest {
 public:
  CallHoldRequest();
  CallHoldRequest(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;
};

/// PDU 76: blind transfer (opaqueInt2, opaqueInt3 = 1, 1) or divert (0, 0).
class CallRedirectRequest : public CallRequest {
 public:
  CallRedirectRequest();
  CallRedirectRequest(const LineHandle& line, const CallHandle& call,
                      std::string destinationAddress, bool opaqueFlag1, int32_t opaqueInt1,
                      int32_t opaqueInt2, int32_t opaqueInt3, std::string opaqueText1,
                      std::string opaqueText2, int32_t opaqueInt4, std::string opaqueText3,
                      std::string opaqueText4, int32_t opaqueInt5,
                      std::vector<uint8_t> opaqueBytes1);
  void fields(FieldVisitor& f) override;

  std::string destinationAddress;
  bool opaqueFlag1 = false;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
  int32_t opaqueInt3 = 0;
  std::string opaqueText1;
  std::string opaqueText2;
  int32_t opaqueInt4 = 0;
  std::string opaqueText3;
  std::string opaqueText4;
  int32_t opaqueInt5 = 0;             // from 0x90000
  std::vector<uint8_t> opaqueBytes1;  // from 0xE0000
};

/// PDU 78.
class CallRetrieveRequest : public CallRequest {
 public:
  CallRetrieveRequest();
  CallRetrieveRequest(const LineHandle& line, const CallHandle& call);
  void fields(FieldVisitor& f) override;
};

/// PDU 141.
class CallParkRequest : public CallRequest {
 public:
  CallParkRequest();
  CallParkRequest(const LineHandle& line, const CallHandle& call, int32_t parkType,
                  std::string parkDN);
  void fields(FieldVisitor& f) override;

  int32_t parkType = 0;
  std::string parkDN;
};

/// PDU 172: transfer the call to the party of a consultation call.
class CallDirectTransferRequest : public CallRequest {
 public:
  CallDirectTransferRequest();
  CallDirectTransferRequest(const LineHandle& line, const CallHandle& call,
                            const CallHandle& consultCallHandle);
  void fields(FieldVisitor& f) override;

  CallHandle consultCallHandle;  // in place
};

/// PDU 174: join other calls to this one.
class CallJoinRequest : public CallRequest {
 public:
  CallJoinRequest();
  CallJoinRequest(const LineHandle& line, const CallHandle& call,
                  std::vector<CallHandle> otherCalls);
  void fields(FieldVisitor& f) override;

  std::vector<CallHandle> otherCalls;  // a record sequence of 8-byte elements
};
