#pragma once
// Do-not-disturb and the dial plan as the line manager's tests set and watch them: the
// do-not-disturb state and option the ringer decisions read, the dialled digits and KPML
// subscription the display reads, and the called numbers, off-hook and on-hook the line manager
// hands the dial plan.

#include <cstdint>
#include <string>
#include <vector>

namespace gsmtest {

struct DndDialPlanFake {
  int dnd_state = 0;
  int dnd_option = 0;
  int digit_code_mode = 0;
  std::string dialed_digits;    // dp_get_gdialed_digits
  bool kpml_subscribed = false;  // kpml_is_subscribed, any call
  std::vector<std::string> called_numbers;  // dp_int_update
  std::vector<uint32_t> called_kinds;       // and the dialled type of each
  int offhooks = 0;
  int onhooks = 0;
};

DndDialPlanFake& apps();
void reset_apps();

}  // namespace gsmtest
