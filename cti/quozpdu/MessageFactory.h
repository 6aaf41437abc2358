#pragma once
// Makes the message class of a PDU number, default-constructed, ready to decode into. 110 of
// the 297 PDU numbers have a class; the others are routed by their category and acted on by
// number alone.

#include <memory>
#include <vector>

#include "cti/protocolelement/Message.h"

namespace quoz {

/// The class of the PDU number, or null for a number without one.
std::unique_ptr<Message> createMessage(int pduNum);

/// The PDU numbers that have a class, ascending.
const std::vector<int>& messagePduNumbers();

}  // namespace quoz
