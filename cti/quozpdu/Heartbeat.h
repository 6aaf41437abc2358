#pragma once
// HEARTBEAT (PDU 120): no fields, the 32-byte header alone. The provider model answers every
// heartbeat of the server, while the provider is open, with one of its own; that one goes out
// at the element's default version 0x80000, not through the path that stamps the version in
// use.

#include "cti/protocolelement/Message.h"

class Heartbeat : public virtual Message {
 public:
  Heartbeat();
  void fields(FieldVisitor& f) override;
};
