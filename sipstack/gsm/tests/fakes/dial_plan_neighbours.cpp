// The recording neighbours of the dial plan tests (see dial_plan_neighbours.h).

#include "sipstack/gsm/tests/fakes/dial_plan_neighbours.h"

#include <cstdarg>
#include <cstdio>

#include "sipstack/src-common/config_ids.h"

namespace dptest {
namespace {
Neighbours state;
}  // namespace

Neighbours& neighbours() { return state; }

void reset_neighbours() {
  state.config.reset();
  state = Neighbours();
  state.config = std::make_unique<ConfigBlock>();
}

void set_config_int(int id, int value) { config_set_value(prot_cfg_block, id, &value, sizeof(value)); }
void set_kpml(int value) { set_config_int(CFGID_kpml, value); }

}  // namespace dptest

int sip_regmgr_get_cc_mode() { return dptest::neighbours().cc_mode; }

int debugif_printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  dptest::neighbours().console += buffer;
  return 1;
}
