#pragma once
// Small services of the SIP layer: MLPP switches and the Resource-Priority value, line
// lookups by request URI, the mapping of call-control causes to SIP status codes, and the
// printable names of the call machine's states and events. The precedence table is shared
// with the call-control task and locked.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/httpish.h"

typedef struct {
  char network_domain[32];
  char precedence_domain[8];
  char rph_value[2];
} sip_mlpp_rec_t;

boolean ccsip_preemption_enabled();
boolean ccsip_eo_preemption_enabled();
void ccsip_util_get_mlpp_value(int precedence, sip_mlpp_rec_t* record);
int ccsip_util_get_line_id(const sip_message_rec_t* message);
int ccsip_util_get_line_id_by_name(const sip_message_rec_t* message);
void ccsip_util_extract_user(const char* url, char* out);
int ccsip_cc_to_sip_cause(int cause, const char** reason);
const char* sip_util_state2string(int state);
const char* sip_util_event2string(int event);
int sip_util_ccevent2tovakevent(int cc_message_id);
