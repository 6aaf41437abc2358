// KPML: what the configuration allows (see kpmlmap.h). Kept apart from the KPML records so
// that the dial plan can ask it without them.

#include "sipstack/gsm/kpmlmap.h"

#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"

int kpml_get_config_value() {
  int value = CC_KPML_NONE;
  config_get_value(CFGID_kpml, &value, sizeof(value));
  return value;
}

int kpml_get_state() {
  int value = kpml_get_config_value();
  return value == CC_KPML_SIGNAL_ONLY || value == CC_KPML_BOTH ? 1 : 0;
}
