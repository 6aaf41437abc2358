// Feeds arbitrary bodies to the conference roster decoder, as the application task receives
// them from SIP INFO, then does what the task and the API do with a roster: copy it into the
// call log, look every participant up by id, and free both.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sipstack/ccapp/conf_roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The message layer hands over a terminated body with its length.
  const std::string body(reinterpret_cast<const char*>(data), size);
  ccapp_conf_roster_t roster;
  conf_roster_init_call_conference(&roster);
  if (decodeInfoXML(body.c_str(), static_cast<int>(body.size()), &roster)) {
    ccapp_conf_roster_t copy;
    conf_roster_copy_call_conference(&copy, &roster);
    for (sll_lite_node_t* node = roster.participants.head_p; node; node = node->next_p) {
      auto* participant = reinterpret_cast<ccapp_conf_participant_t*>(node);
      if (conf_roster_find(&copy, participant->participantId) == nullptr) __builtin_trap();
    }
    conf_roster_find(&copy, roster.selfParticipantId);
    conf_roster_find(&copy, roster.hostParticipantId);
    conf_roster_free_call_conference(&copy);
  }
  conf_roster_free_call_conference(&roster);
  return 0;
}
