// Session-management requests made on the caller's thread (the phrase text, the unregistration
// reason, the services-interface version and a line's message waiting are answered at once).

#include <mutex>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/plat_api.h"

int ccappSyncSessionMgmt(session_mgmt_t* request) {
  if (!request) return 1;
  switch (request->func_id) {
    case SESSION_MGMT_GET_PHRASE_TEXT:
      request->data.phrase.result =
          platGetPhraseText(request->data.phrase.index, request->data.phrase.buffer, request->data.phrase.size);
      return request->data.phrase.result;
    case SESSION_MGMT_GET_UNREG_REASON: request->data.get_unreg_reason.result = platGetUnregReason(); return 0;
    case SESSION_MGMT_GET_YOXA_VERSION:
      platGetYOXAVersion(request->data.version.buffer, request->data.version.size);
      return 0;
    case SESSION_MGMT_LINE_HAS_MWI_ACTIVE: {
      std::lock_guard<std::mutex> guard(ccapp_tables_lock());
      ccapi_line_snapshot_t* line = ccsnap_getLineInfoFromBtn(request->data.mwi.line);
      if (line) request->data.mwi.flag = static_cast<uint8_t>(line->mwi_status);
      return 0;
    }
    default: ccapp_handle_session_mgmt(request); return 0;
  }
}

