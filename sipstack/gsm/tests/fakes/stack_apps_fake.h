#pragma once
// Recording stand-ins for the dial plan, KPML, remote call control and Do Not Disturb, the
// host calls the call machines make (wireless, headset, server protocol version) and the
// registration manager's call-control mode: each records its calls and answers what the test
// sets.

#include <cstdint>
#include <string>
#include <vector>

namespace gsmtest {

struct StackAppsFake {
  // What the test sets.
  int dnd_state = 0;
  int dnd_option = 0;
  int plar_line = 0;      // the line that is a private-line automatic-ringdown line, 0 none
  bool wlan_active = false;
  int headset_status = 1;
  int sis_major = 0;
  int cc_mode = 2;        // call-control mode as the registration manager gives it (2: none active)

  // What the machines did.
  std::vector<uint16_t> abbrdial_calls;
  std::vector<std::string> kpml_dialstrings;
  std::vector<uint32_t> ood_features;  // remote call control features that belong to no call
};

StackAppsFake& apps();
void reset_stack_apps();

}  // namespace gsmtest
