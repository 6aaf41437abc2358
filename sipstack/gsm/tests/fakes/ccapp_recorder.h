#pragma once
// Records what the call machines post to the application task (session and feature updates)
// instead of queueing it; the texts the records own are released once recorded.

#include <cstdint>
#include <string>
#include <vector>

namespace gsmtest {

struct UiPost {
  int command = 0;
  uint32_t event_id = 0;  // session event or feature id
  uint16_t line = 0;
  uint16_t call_id = 0;
  int32_t value = 0;      // CALL_STATE: the state; CALL_ATTR: the attribute; other events: their value
  std::string text;       // CALL_STATUS, CALL_PARKED, DEVICE_NOTIFICATION
};

std::vector<UiPost>& ui_posts();
/// True when a session update with this event (and, given, this value) was posted for the call.
bool ui_saw(uint16_t call_id, uint32_t event_id, int32_t value = -1);

}  // namespace gsmtest
