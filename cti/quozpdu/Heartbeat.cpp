#include "cti/quozpdu/Heartbeat.h"

Heartbeat::Heartbeat() { pduNum = quoz::HEARTBEAT; }

void Heartbeat::fields(FieldVisitor&) {}
