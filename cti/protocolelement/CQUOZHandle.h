#pragma once
// Handles by which the CTI server names a device, a line or a call: two int32, `high` then
// `ID`, written in place inside a message (2 words). A sequence of call handles is a record
// sequence of CallHandle with 8-byte elements. Handles order by `high`, then `ID`, both
// signed, so that they can key the provider model's tables.

#include <cstdint>

#include "cti/protocolelement/ProtocolElement.h"

class CQUOZHandle : public ProtocolElement {
 public:
  CQUOZHandle() = default;
  CQUOZHandle(int32_t high, int32_t ID) : high(high), ID(ID) {}

  void fields(FieldVisitor& f) override;

  int32_t high = 0;
  int32_t ID = 0;
};

bool operator<(const CQUOZHandle& a, const CQUOZHandle& b);
bool operator==(const CQUOZHandle& a, const CQUOZHandle& b);
inline bool operator!=(const CQUOZHandle& a, const CQUOZHandle& b) { return !(a == b); }

/// A desk phone as the server knows it.
class DeviceHandle : public CQUOZHandle {
 public:
  using CQUOZHandle::CQUOZHandle;
  DeviceHandle() = default;
};

/// A line of a device.
class LineHandle : public CQUOZHandle {
 public:
  using CQUOZHandle::CQUOZHandle;
  LineHandle() = default;
};

/// A call on one line.
class CallHandle : public CQUOZHandle {
 public:
  using CQUOZHandle::CQUOZHandle;
  CallHandle() = default;
};

/// A call as known across the whole call-control cluster.
class GlobalCallHandle : public CQUOZHandle {
 public:
  using CQUOZHandle::CQUOZHandle;
  GlobalCallHandle() = default;
};
