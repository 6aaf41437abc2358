// Feeds arbitrary bytes to the CTI message layer as the connection's reader would: the header
// peeks, then a decode into the class of the PDU number (a number without a class picks one
// of the 110 classes from it), then a re-encode. What was decoded must encode, and the encoded
// message must decode and encode again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cti/quozpdu/MessageFactory.h"
#include "platform/logging/NUVLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines are built but written nowhere: the log folder points into /proc, where it cannot
  // be made, and so does the default folder the logger falls back to. CTI_FUZZ_TRACE=1 also builds the debug trace lines, as in a debugging session.
  setenv("SPROCALL_LOG_DIR", "/proc/sprocall-fuzz-no-log", 1);
  setenv("XDG_STATE_HOME", "/proc/sprocall-fuzz-no-log", 1);
  nuvlog::setLevel("nuv.ecc", getenv("CTI_FUZZ_TRACE") ? NUVLogLevel_Debug : NUVLogLevel_Info);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  const int pdu = Message::getPduNum(in);
  (void)Message::getPduSize(in);
  (void)Message::getSequenceNum(in);
  (void)Message::getPduType(pdu);
  LineHandle line;
  Message::getEventHandle(in, line);

  int classPdu = pdu;
  std::unique_ptr<Message> message = quoz::createMessage(classPdu);
  if (!message) {
    const std::vector<int>& numbers = quoz::messagePduNumbers();
    classPdu = numbers[static_cast<uint32_t>(pdu) % numbers.size()];
    message = quoz::createMessage(classPdu);
  }
  if (Message::decode(in, *message) != pdu) __builtin_trap();

  std::string first;
  Message::encode(*message, first);
  std::unique_ptr<Message> again = quoz::createMessage(classPdu);
  Message::decode(first, *again);
  if (again->decodeFoundFaults()) __builtin_trap();
  std::string second;
  Message::encode(*again, second);
  if (first != second) __builtin_trap();
  return 0;
}
