// The call-control mode, asked from many threads. In a file of its own so that a program
// that answers it itself (a test of the layers above) links without the manager.

#include "sipstack/sipstack/ccsip_reg_mgr.h"

int sip_regmgr_get_cc_mode() {
  const sip_server_rec_t* active = BRIXA_Active_Standby_Table.active;
  if (sip_transport_mode() != CC_CONFIG_BRIXA || !active || active == &BRIXA_Dummy_Entry) return 2;
  return active->server_index == BOCQ_BRIXA ? 1 : 0;
}
