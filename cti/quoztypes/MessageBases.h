#pragma once
// The bases of every Quoz message class. Each puts the same leading words into the fixed
// part of its messages; a class's field list starts with its base's:
//
//   Request         sequenceNumber                                     1 word
//   DeviceRequest   sequenceNumber, deviceHandle                       3
//   LineRequest     sequenceNumber, lineHandle                         3
//   CallRequest     sequenceNumber, lineHandle, callHandle             5
//   Response        sequenceNumber, result                             2
//   DeviceResponse  sequenceNumber, result, deviceHandle               4
//   LineResponse    sequenceNumber, result, lineHandle                 4
//   Event, ProviderEvent  -                                            0
//   DeviceEvent     deviceHandle                                       2
//   LineEvent       lineHandle                                         2
//   CallEvent       lineHandle, callHandle                             4
//
// A response carries the number of the request it answers as its first word; device, line
// and call events carry their handle in words 0-1, which is what the routing peeks read.
// Message is a virtual base, so a message object holds one Message part whatever its bases.

#include <atomic>
#include <cstdint>

#include "cti/protocolelement/CQUOZHandle.h"
#include "cti/protocolelement/Message.h"

class Request : public virtual Message {
 public:
  /// Takes the next number of the process-wide counter as sequenceNumber. The provider model
  /// replaces it with its own running number when it sends the request.
  Request();
  void fields(FieldVisitor& f) override;

  /// Resets the counter: the next request constructed is number 1.
  static void InitStatics();
  /// The number of the last request constructed. Atomic: requests are built on several
  /// threads.
  static std::atomic<int32_t> nextSeq;

  int32_t sequenceNumber = 0;
};

class DeviceRequest : public Request {
 public:
  DeviceRequest() = default;
  explicit DeviceRequest(const DeviceHandle& handle) : deviceHandle(handle) {}
  void fields(FieldVisitor& f) override;

  DeviceHandle deviceHandle;
};

class LineRequest : public Request {
 public:
  LineRequest() = default;
  explicit LineRequest(const LineHandle& handle) : lineHandle(handle) {}
  void fields(FieldVisitor& f) override;

  LineHandle lineHandle;
};

class CallRequest : public LineRequest {
 public:
  CallRequest() = default;
  CallRequest(const LineHandle& line, const CallHandle& call)
      : LineRequest(line), callHandle(call) {}
  void fields(FieldVisitor& f) override;

  CallHandle callHandle;
};

class Response : public virtual Message {
 public:
  Response() = default;
  Response(int32_t sequenceNumber, int32_t result)
      : sequenceNumber(sequenceNumber), result(result) {}
  void fields(FieldVisitor& f) override;

  int32_t sequenceNumber = 0;  // of the request answered
  int32_t result = 0;          // 0 success, else the server's error code
};

class DeviceResponse : public Response {
 public:
  DeviceResponse() = default;
  explicit DeviceResponse(const DeviceHandle& handle) : deviceHandle(handle) {}
  void fields(FieldVisitor& f) override;

  DeviceHandle deviceHandle;
};

class LineResponse : public Response {
 public:
  LineResponse() = default;
  explicit LineResponse(const LineHandle& handle) : lineHandle(handle) {}
  void fields(FieldVisitor& f) override;

  LineHandle lineHandle;
};

class Event : public virtual Message {
 public:
  void fields(FieldVisitor& f) override;
};

class ProviderEvent : public Event {
 public:
  void fields(FieldVisitor& f) override;
};

class DeviceEvent : public Event {
 public:
  DeviceEvent() = default;
  explicit DeviceEvent(const DeviceHandle& handle) : deviceHandle(handle) {}
  void fields(FieldVisitor& f) override;

  DeviceHandle deviceHandle;
};

class LineEvent : public Event {
 public:
  LineEvent() = default;
  explicit LineEvent(const LineHandle& handle) : lineHandle(handle) {}
  void fields(FieldVisitor& f) override;

  LineHandle lineHandle;
};

class CallEvent : public LineEvent {
 public:
  CallEvent() = default;
  CallEvent(const LineHandle& line, const CallHandle& call) : LineEvent(line), callHandle(call) {}
  void fields(FieldVisitor& f) override;

  CallHandle callHandle;
};
