#pragma once
// Line requests (category 3, client to server) and line events (category 11, server to
// client). Requests start with sequenceNumber and the line's handle (3 words); events with the
// line's handle (2 words), by which the receiver routes them. Fixed sizes in words:
//
//   PDU  class                              words
//    41  LineCloseRequest                     3
//    43  LineCallInitiateRequest             14; 15 from 0x90000
//    45  LineGetInfoRequest                   3
//   113  LineOutOfServiceEvent                3
//   121  LineSetForwardRequest                7
//   123  LineForwardEvent                     6
//   231  LineCallStartMonitoringRequest      14
//
// Default constructors give the empty form that decoding fills.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quoztypes/MessageBases.h"
#include "cti/quoztypes/PartyRecords.h"

/// PDU 41.
class LineCloseRequest : public LineRequest {
 public:
  LineCloseRequest();
  explicit LineCloseRequest(const LineHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 43: place a call under the global call handle the server allocated for it.
class LineCallInitiateRequest : public LineRequest {
 public:
  LineCallInitiateRequest();
  LineCallInitiateRequest(const LineHandle& handle, const GlobalCallHandle& globalCallHandle,
                          std::string lineDN, std::string destinationAddress,
                          std::vector<uint8_t> opaqueBytes1, std::string opaqueText1,
                          int32_t opaqueInt1, int32_t opaqueInt2);
  void fields(FieldVisitor& f) override;

  GlobalCallHandle globalCallHandle;
  std::string lineDN;              // the line's own directory number
  std::string destinationAddress;  // the number to call
  std::vector<uint8_t> opaqueBytes1;
  std::string opaqueText1;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;  // from 0x90000
};

/// PDU 45.
class LineGetInfoRequest : public LineRequest {
 public:
  LineGetInfoRequest();
  explicit LineGetInfoRequest(const LineHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 113: the line went out of service.
class LineOutOfServiceEvent : public LineEvent {
 public:
  LineOutOfServiceEvent();
  LineOutOfServiceEvent(const LineHandle& handle, int32_t opaqueInt1);
  void fields(FieldVisitor& f) override;

  int32_t opaqueInt1 = 0;
};

/// PDU 121: set the line's forwarding.
class LineSetForwardRequest : public LineRequest {
 public:
  LineSetForwardRequest();
  LineSetForwardRequest(const LineHandle& handle, std::vector<ForwardInfo> forwardInfo);
  void fields(FieldVisitor& f) override;

  std::vector<ForwardInfo> forwardInfo;
};

/// PDU 123: the line's forwarding as now set.
class LineForwardEvent : public LineEvent {
 public:
  LineForwardEvent();
  LineForwardEvent(const LineHandle& handle, std::vector<ForwardInfo> forwardInfo);
  void fields(FieldVisitor& f) override;

  std::vector<ForwardInfo> forwardInfo;  // the first element is the line's forwarding
};

/// PDU 231: start monitoring a call.
class LineCallStartMonitoringRequest : public LineRequest {
 public:
  LineCallStartMonitoringRequest();
  LineCallStartMonitoringRequest(const LineHandle& handle, const GlobalCallHandle& globalCallHandle,
                                 std::string lineDN, std::string destinationNo,
                                 std::string deviceName, int32_t callId, int32_t opaqueInt1,
                                 int32_t opaqueInt2);
  void fields(FieldVisitor& f) override;

  GlobalCallHandle globalCallHandle;
  std::string lineDN;
  std::string destinationNo;
  std::string deviceName;
  int32_t callId = 0;
  int32_t opaqueInt1 = 0;
  int32_t opaqueInt2 = 0;
};
