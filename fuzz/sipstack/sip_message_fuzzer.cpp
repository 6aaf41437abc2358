// The SIP message reader on arbitrary bytes, as a datagram and as a stream cut into
// messages, then every parser over what was read. Seeds: sipstack/sipstack/tests/corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/tests/sip_parser_sweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;
  // The reader's caller always ends the received bytes with a NUL.
  std::string bytes(reinterpret_cast<const char*>(data), size);

  sip_message_rec_t* datagram = httpish_msg_create();
  uint32_t length = static_cast<uint32_t>(bytes.size());
  httpish_msg_process_network_msg(datagram, bytes.c_str(), &length);
  if (length > bytes.size()) __builtin_trap();
  sweep_message(datagram);
  httpish_msg_free(datagram);

  const char* cursor = bytes.c_str();
  uint32_t remaining = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 32 && remaining > 0; ++i) {
    sip_message_rec_t* message = nullptr;
    char* display = nullptr;
    uint32_t before = remaining;
    int result = ccsip_process_network_message(&message, &cursor, &remaining, &display, TRUE);
    if (result != SIP_PROCESS_MSG_OK) {
      if (message || display || remaining != before) __builtin_trap();
      break;
    }
    if (remaining > before || cursor > bytes.c_str() + bytes.size()) __builtin_trap();
    sweep_message(message);
    zpr_free(display);
    httpish_msg_free(message);
  }
  return 0;
}
