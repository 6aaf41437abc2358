#pragma once
// KPML (RFC 4730): the server subscribes to the keys pressed in a call and receives each
// matching key in a NOTIFY. The configuration key "kpml" says what it may see: 0 nothing,
// 1 signalling (the keys of a call being dialled), 2 DTMF (keys in a call), 3 both.
//
// Threading: GSM task; the configuration getters on any thread.

#include <cstdint>

typedef enum {
  CC_KPML_NONE = 0,
  CC_KPML_SIGNAL_ONLY = 1,
  CC_KPML_DTMF_ONLY = 2,
  CC_KPML_BOTH = 3,
} cc_kpml_config_t;

/// 1 when KPML dialling is on (signalling or both).
int kpml_get_state();
/// The configured "kpml" value (cc_kpml_config_t).
int kpml_get_config_value();
