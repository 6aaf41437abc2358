#pragma once
// What the dial plan, KPML and remote call control tests put around the modules: the
// configuration block, the call-control mode and the debug console, recorded for the test.

#include <memory>
#include <string>

#include "sipstack/src-common/tests/fakes/config_block.h"

namespace dptest {

struct Neighbours {
  int cc_mode = 0;  // CC_MODE_BRIXA
  std::string console;
  std::unique_ptr<ConfigBlock> config;
};

Neighbours& neighbours();
/// Fresh neighbours and a fresh configuration block.
void reset_neighbours();
void set_config_int(int id, int value);
void set_kpml(int value);

}  // namespace dptest
