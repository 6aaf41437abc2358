// What the registration tests put in place of the stack application: the provider events the
// registration manager posts are recorded for the tests to read; the real dispatch runs, so
// nothing is recorded in place of it.

#include <cstring>
#include <vector>

#include "sipstack/testsupport/sip_reg_fixture.h"

namespace sipfake {
void clear() {}
}  // namespace sipfake

namespace siptest {

std::vector<AppEvent>& app_events() {
  static std::vector<AppEvent> events;
  return events;
}
size_t app_count(unsigned command) {
  size_t n = 0;
  for (auto& e : app_events()) n += e.command == command;
  return n;
}

}  // namespace siptest

// The application task's queue: provider events are recorded; feature updates are refused so
// that their senders release what they allocated.
int ccappTaskPostMsg(unsigned int command, const void* record, size_t length, int) {
  if (command == CCAPP_FAILOVER_IND || command == CCAPP_FALLBACK_IND || command == CCAPP_REG_ALL_FAIL) {
    ccapp_provider_event_t event = {};
    if (record && length >= sizeof(event)) memcpy(&event, record, sizeof(event));
    siptest::app_events().push_back({command, event.value});
    return 0;
  }
  return 1;
}

