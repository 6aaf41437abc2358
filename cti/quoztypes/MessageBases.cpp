#include "cti/quoztypes/MessageBases.h"

std::atomic<int32_t> Request::nextSeq{0};

Request::Request() : sequenceNumber(nextSeq.fetch_add(1, std::memory_order_relaxed) + 1) {}

void Request::InitStatics() { nextSeq.store(0, std::memory_order_relaxed); }

void Request::fields(FieldVisitor& f) { f.int32(sequenceNumber); }

void DeviceRequest::fields(FieldVisitor& f) {
  Request::fields(f);
  f.handle(deviceHandle);
}

void LineRequest::fields(FieldVisitor& f) {
  Request::fields(f);
  f.handle(lineHandle);
}

void CallRequest::fields(FieldVisitor& f) {
  LineRequest::fields(f);
  f.handle(callHandle);
}

void Response::fields(FieldVisitor& f) {
  f.int32(sequenceNumber);
  f.int32(result);
}

void DeviceResponse::fields(FieldVisitor& f) {
  Response::fields(f);
  f.handle(deviceHandle);
}

void LineResponse::fields(FieldVisitor& f) {
  Response::fields(f);
  f.handle(lineHandle);
}

void Event::fields(FieldVisitor&) {}

void ProviderEvent::fields(FieldVisitor& f) { Event::fields(f); }

void DeviceEvent::fields(FieldVisitor& f) {
  Event::fields(f);
  f.handle(deviceHandle);
}

void LineEvent::fields(FieldVisitor& f) {
  Event::fields(f);
  f.handle(lineHandle);
}

void CallEvent::fields(FieldVisitor& f) {
  LineEvent::fields(f);
  f.handle(callHandle);
}
