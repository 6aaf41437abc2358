#pragma once
// Device requests (category 1, client to server) and device events (category 9, server to
// client). Requests start with sequenceNumber and the device's handle (3 words); events with
// the device's handle (2 words), by which the receiver routes them. No field depends on the
// protocol version. Fixed sizes in words:
//
//   PDU  class                           words
//    22  DeviceCloseRequest                3
//   134  DeviceDataPassThroughRequest      6
//   242  DeviceDNDSetRequest               4
//    30  DeviceClosedEvent                 3
//    31  DeviceModeChangedEvent            3
//    32  DisplayChangedEvent               8
//    35  LampModeChangedEvent              5
//    36  RingModeChangedEvent              3
//   112  DeviceInServiceEvent              8
//   136  DeviceDataPassThroughEvent        5
//   244  DeviceDNDStatusChangedEvent       3
//
// Default constructors give the empty form that decoding fills.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/quoztypes/MessageBases.h"

/// PDU 22.
class DeviceCloseRequest : public DeviceRequest {
 public:
  DeviceCloseRequest();
  explicit DeviceCloseRequest(const DeviceHandle& handle);
  void fields(FieldVisitor& f) override;
};

/// PDU 134: data handed to the phone (the text of a Yoxa request, without a NUL).
class DeviceDataPassThroughRequest : public DeviceRequest {
 public:
  DeviceDataPassThroughRequest();
  DeviceDataPassThroughRequest(const DeviceHandle& handle, std::vector<uint8_t> data,
                               int32_t value1);
  void fields(FieldVisitor& f) override;

  std::vector<uint8_t> data;
  int32_t value1 = 0;
};

/// PDU 242: switch the phone's do-not-disturb.
class DeviceDNDSetRequest : public DeviceRequest {
 public:
  DeviceDNDSetRequest();
  DeviceDNDSetRequest(const DeviceHandle& handle, bool dndOn);
  void fields(FieldVisitor& f) override;

  bool dndOn = false;
};

/// PDU 30.
class DeviceClosedEvent : public DeviceEvent {
 public:
  DeviceClosedEvent();
  DeviceClosedEvent(const DeviceHandle& handle, int32_t value1);
  void fields(FieldVisitor& f) override;

  int32_t value1 = 0;
};

/// PDU 31.
class DeviceModeChangedEvent : public DeviceEvent {
 public:
  DeviceModeChangedEvent();
  DeviceModeChangedEvent(const DeviceHandle& handle, int32_t mode);
  void fields(FieldVisitor& f) override;

  int32_t mode = 0;
};

/// PDU 32.
class DisplayChangedEvent : public DeviceEvent {
 public:
  DisplayChangedEvent();
  DisplayChangedEvent(const DeviceHandle& handle, std::string display,
                      std::vector<int16_t> unicodeDisplay);
  void fields(FieldVisitor& f) override;

  std::string display;
  std::vector<int16_t> unicodeDisplay;  // UTF-16 code units
};

/// PDU 35.
class LampModeChangedEvent : public DeviceEvent {
 public:
  LampModeChangedEvent();
  LampModeChangedEvent(const DeviceHandle& handle, int32_t lamp, int32_t instance, int32_t mode);
  void fields(FieldVisitor& f) override;

  int32_t lamp = 0;
  int32_t instance = 0;
  int32_t mode = 0;
};

/// PDU 36.
class RingModeChangedEvent : public DeviceEvent {
 public:
  RingModeChangedEvent();
  RingModeChangedEvent(const DeviceHandle& handle, int32_t ringMode);
  void fields(FieldVisitor& f) override;

  int32_t ringMode = 0;  // 1 "OFF", 2 "INSIDE RING", 3 "OUTSIDE RING", 4 "FEATURE RING"
};

/// PDU 112: the constructor leaves the handle zero; a decoded event has the wire's.
class DeviceInServiceEvent : public DeviceEvent {
 public:
  DeviceInServiceEvent();
  DeviceInServiceEvent(int32_t value1, int32_t value2, std::string text1, bool flag1,
                       int32_t value3);
  void fields(FieldVisitor& f) override;

  int32_t value1 = 0;
  int32_t value2 = 0;
  std::string text1;
  bool flag1 = false;
  int32_t value3 = 0;
};

/// PDU 136: data from the phone (the text of a Yoxa event).
class DeviceDataPassThroughEvent : public DeviceEvent {
 public:
  DeviceDataPassThroughEvent();
  DeviceDataPassThroughEvent(const DeviceHandle& handle, std::vector<uint8_t> data, int32_t value1);
  void fields(FieldVisitor& f) override;

  std::vector<uint8_t> data;
  int32_t value1 = 0;
};

/// PDU 244.
class DeviceDNDStatusChangedEvent : public DeviceEvent {
 public:
  DeviceDNDStatusChangedEvent();
  DeviceDNDStatusChangedEvent(const DeviceHandle& handle, bool dndOn);
  void fields(FieldVisitor& f) override;

  bool dndOn = false;
};
