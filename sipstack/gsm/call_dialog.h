#pragma once
// The SIP dialog of a call, as the server's remote-call-control requests name it.

#include <cstdint>

#include "sipstack/src-common/ccxml_rcc_call_request.h"

/// Fills `ids` with the Call-ID and the local and remote tags of a call: from its SIP call record,
/// or, for a shared line another device holds, from the shared-line dialog manager. Logs under
/// `fname` and leaves `ids` as it was when neither knows the call.
void call_dialog_ids(uint16_t call_id, sip_dialog_ids_t* ids, const char* fname);
