// The two NOTIFY bodies: service control and the message summary (as a message's body).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_pmh.h"

// Runs the same bytes through both parsers: directly as text for service control, then attached to
// a new message for the summary.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  std::string body(reinterpret_cast<const char*>(data), size);
  sippmh_free_service_control_info(sippmh_parse_service_control_body(body.c_str(), static_cast<int>(body.size())));

  sip_message_rec_t* message = httpish_msg_create();
  char* copy = static_cast<char*>(zpr_malloc(body.size() + 1));
  memcpy(copy, body.c_str(), body.size() + 1);
  // Once added, the copy belongs to the message and goes with httpish_msg_free; on failure it is
  // still owned here, and the summary parser gets a message without it.
  if (httpish_msg_add_body(message, copy, static_cast<int32_t>(body.size()),
                           "application/simple-message-summary", 2, 1, nullptr) != HSTATUS_SUCCESS) {
    zpr_free(copy);
  }
  sip_message_summary_body_rec_t summary{};
  sippmh_parse_message_summary(message, &summary);
  httpish_msg_free(message);
  return 0;
}
