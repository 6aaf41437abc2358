#include "cti/quozpdu/DeviceMessages.h"

#include <utility>

// ---- PDU 22 DEVICE_CLOSE_REQUEST -------------------------------------------------------------

DeviceCloseRequest::DeviceCloseRequest() { pduNum = quoz::DEVICE_CLOSE_REQUEST; }
DeviceCloseRequest::DeviceCloseRequest(const DeviceHandle& handle) : DeviceRequest(handle) {
  pduNum = quoz::DEVICE_CLOSE_REQUEST;
}
void DeviceCloseRequest::fields(FieldVisitor& f) { DeviceRequest::fields(f); }

// ---- PDU 134 DEVICE_DATA_PASS_THROUGH_REQUEST ------------------------------------------------

DeviceDataPassThroughRequest::DeviceDataPassThroughRequest() {
  pduNum = quoz::DEVICE_DATA_PASS_THROUGH_REQUEST;
}
DeviceDataPassThroughRequest::DeviceDataPassThroughRequest(const DeviceHandle& handle,
                                                           std::vector<uint8_t> data,
                                                           int32_t value1)
    : DeviceRequest(handle), data(std::move(data)), value1(value1) {
  pduNum = quoz::DEVICE_DATA_PASS_THROUGH_REQUEST;
}
void DeviceDataPassThroughRequest::fields(FieldVisitor& f) {
  DeviceRequest::fields(f);  // 0-2
  f.bytes(data);             // 3-4
  f.int32(value1);           // 5
}

// ---- PDU 242 DEVICE_DND_SET_REQUEST ----------------------------------------------------------

DeviceDNDSetRequest::DeviceDNDSetRequest() { pduNum = quoz::DEVICE_DND_SET_REQUEST; }
DeviceDNDSetRequest::DeviceDNDSetRequest(const DeviceHandle& handle, bool dndOn)
    : DeviceRequest(handle), dndOn(dndOn) {
  pduNum = quoz::DEVICE_DND_SET_REQUEST;
}
void DeviceDNDSetRequest::fields(FieldVisitor& f) {
  DeviceRequest::fields(f);  // 0-2
  f.flag(dndOn);             // 3
}

// ---- PDU 30 DEVICE_CLOSED_EVENT --------------------------------------------------------------

DeviceClosedEvent::DeviceClosedEvent() { pduNum = quoz::DEVICE_CLOSED_EVENT; }
DeviceClosedEvent::DeviceClosedEvent(const DeviceHandle& handle, int32_t value1)
    : DeviceEvent(handle), value1(value1) {
  pduNum = quoz::DEVICE_CLOSED_EVENT;
}
void DeviceClosedEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.int32(value1);         // 2
}

// ---- PDU 31 DEVICE_MODE_CHANGED_EVENT --------------------------------------------------------

DeviceModeChangedEvent::DeviceModeChangedEvent() { pduNum = quoz::DEVICE_MODE_CHANGED_EVENT; }
DeviceModeChangedEvent::DeviceModeChangedEvent(const DeviceHandle& handle, int32_t mode)
    : DeviceEvent(handle), mode(mode) {
  pduNum = quoz::DEVICE_MODE_CHANGED_EVENT;
}
void DeviceModeChangedEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.int32(mode);           // 2
}

// ---- PDU 32 DEVICE_DISPLAY_CHANGED_EVENT -----------------------------------------------------

DisplayChangedEvent::DisplayChangedEvent() { pduNum = quoz::DEVICE_DISPLAY_CHANGED_EVENT; }
DisplayChangedEvent::DisplayChangedEvent(const DeviceHandle& handle, std::string display,
                                         std::vector<int16_t> unicodeDisplay)
    : DeviceEvent(handle), display(std::move(display)), unicodeDisplay(std::move(unicodeDisplay)) {
  pduNum = quoz::DEVICE_DISPLAY_CHANGED_EVENT;
}
void DisplayChangedEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);   // 0-1
  f.string(display);        // 2-3
  f.seq16(unicodeDisplay);  // 4-7
}

// ---- PDU 35 DEVICE_LAMP_MODE_CHANGED_EVENT ---------------------------------------------------

LampModeChangedEvent::LampModeChangedEvent() { pduNum = quoz::DEVICE_LAMP_MODE_CHANGED_EVENT; }
LampModeChangedEvent::LampModeChangedEvent(const DeviceHandle& handle, int32_t lamp,
                                           int32_t instance, int32_t mode)
    : DeviceEvent(handle), lamp(lamp), instance(instance), mode(mode) {
  pduNum = quoz::DEVICE_LAMP_MODE_CHANGED_EVENT;
}
void LampModeChangedEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.int32(lamp);           // 2
  f.int32(instance);       // 3
  f.int32(mode);           // 4
}

// ---- PDU 36 DEVICE_RING_MODE_CHANGED_EVENT ---------------------------------------------------

RingModeChangedEvent::RingModeChangedEvent() { pduNum = quoz::DEVICE_RING_MODE_CHANGED_EVENT; }
RingModeChangedEvent::RingModeChangedEvent(const DeviceHandle& handle, int32_t ringMode)
    : DeviceEvent(handle), ringMode(ringMode) {
  pduNum = quoz::DEVICE_RING_MODE_CHANGED_EVENT;
}
void RingModeChangedEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.int32(ringMode);       // 2
}

// ---- PDU 112 DEVICE_IN_SERVICE_EVENT ---------------------------------------------------------

DeviceInServiceEvent::DeviceInServiceEvent() { pduNum = quoz::DEVICE_IN_SERVICE_EVENT; }
DeviceInServiceEvent::DeviceInServiceEvent(int32_t value1, int32_t value2, std::string text1,
                                           bool flag1, int32_t value3)
    : value1(value1), value2(value2), text1(std::move(text1)), flag1(flag1), value3(value3) {
  pduNum = quoz::DEVICE_IN_SERVICE_EVENT;
}
void DeviceInServiceEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.int32(value1);         // 2
  f.int32(value2);         // 3
  f.string(text1);         // 4-5
  f.flag(flag1);           // 6
  f.int32(value3);         // 7
}

// ---- PDU 136 DEVICE_DATA_PASS_THROUGH_EVENT --------------------------------------------------

DeviceDataPassThroughEvent::DeviceDataPassThroughEvent() {
  pduNum = quoz::DEVICE_DATA_PASS_THROUGH_EVENT;
}
DeviceDataPassThroughEvent::DeviceDataPassThroughEvent(const DeviceHandle& handle,
                                                       std::vector<uint8_t> data, int32_t value1)
    : DeviceEvent(handle), data(std::move(data)), value1(value1) {
  pduNum = quoz::DEVICE_DATA_PASS_THROUGH_EVENT;
}
void DeviceDataPassThroughEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.bytes(data);           // 2-3
  f.int32(value1);         // 4
}

// ---- PDU 244 DEVICE_DND_STATUS_CHANGED_EVENT -------------------------------------------------

DeviceDNDStatusChangedEvent::DeviceDNDStatusChangedEvent() {
  pduNum = quoz::DEVICE_DND_STATUS_CHANGED_EVENT;
}
DeviceDNDStatusChangedEvent::DeviceDNDStatusChangedEvent(const DeviceHandle& handle, bool dndOn)
    : DeviceEvent(handle), dndOn(dndOn) {
  pduNum = quoz::DEVICE_DND_STATUS_CHANGED_EVENT;
}
void DeviceDNDStatusChangedEvent::fields(FieldVisitor& f) {
  DeviceEvent::fields(f);  // 0-1
  f.flag(dndOn);           // 2
}
