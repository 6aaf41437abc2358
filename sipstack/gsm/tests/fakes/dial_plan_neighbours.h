#pragma once
// What the dial plan, KPML and remote call control tests put around the modules: the
// configuration block, the call-control mode, the debug console, and (through the linker's
// --wrap, see tests/CMakeLists.txt) the line manager's call states and actions, the user
// interface notices, line registration and the call records, recorded for the test.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sipstack/src-common/tests/fakes/config_block.h"

struct fsmdef_dcb_rec_t;

namespace dptest {

struct Neighbours {
  int cc_mode = 0;  // CC_MODE_BRIXA
  std::string console;
  std::unique_ptr<ConfigBlock> config;
  std::map<uint16_t, int> lsm_states;   // call id -> line-manager state; absent: no call
  std::set<int> registered_lines = {1};
  std::vector<std::string> ui;          // "tone 1/3 stop", "bksp 1/3 1", "redial 1", ...
  fsmdef_dcb_rec_t* dcb = nullptr;      // the call record every lookup finds, or none
  bool call_ok = true;                  // what the call machines answer "may this run on the call?"
  bool speaker = true;                  // speaker or headset available
};

Neighbours& neighbours();
/// Fresh neighbours and a fresh configuration block.
void reset_neighbours();
void set_config_int(int id, int value);
void set_kpml(int value);
/// The user-interface notices since the last call.
std::vector<std::string> take_ui();

}  // namespace dptest
