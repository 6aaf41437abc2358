#include "sipstack/gsm/call_dialog.h"

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_sip_services.h"

void call_dialog_ids(uint16_t call_id, sip_dialog_ids_t* ids, const char* fname) {
  if (sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_gsm_id(call_id)) {
    copy_dialog_data(ids, ccb);
    return;
  }
  const char* call_id_text = nullptr;
  const char* local_tag = nullptr;
  const char* remote_tag = nullptr;
  if (sip_dm_get_remote_dialog(call_id, &call_id_text, &local_tag, &remote_tag)) {
    sstrncpy(ids->callid, call_id_text, sizeof(ids->callid));
    sstrncpy(ids->localtag, local_tag, sizeof(ids->localtag));
    sstrncpy(ids->remotetag, remote_tag, sizeof(ids->remotetag));
    return;
  }
  err_msg("SIP : %s : Unable to get src shrcb or ccb\n", fname);
}
