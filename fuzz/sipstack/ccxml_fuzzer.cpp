// Feeds arbitrary bodies to the event-body decoder, every kind of it, and encodes whatever
// decodes. The first byte picks the event package (its low nibble, so that unknown packages
// come too) and the request flag (bit 4); the rest is the body. A decoded request is also
// written by each of the four request writers, so that they see the reader's text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/ccxml.h"

namespace {

void encode_and_free(const sip_event_body_rec_t* record) {
  if (char* text = xmlEncodeEventData(record)) zpr_free(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every log line is formatted, as with debugging switched on.
  SipDebugMessage = 1;
  SipDebugTask = 1;
  g_DEFDebug = 1;
  g_rccDebug = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] & 0x0F;
  const uint8_t is_request = (data[0] >> 4) & 1;
  // The message layer hands over a terminated body.
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  sip_event_body_rec_t* record = nullptr;
  if (xmlDecodeEventData(kind, body.c_str(), static_cast<int>(body.size()), &record, is_request) != 0) return 0;

  encode_and_free(record);
  if (record->type == EVT_BODY_REMOTECC_REQUEST) {
    rcc_request_rec_t& request = record->u.rcc_request;
    const int32_t decoded_type = request.rcc_request_type;
    for (int32_t type : {int32_t{RCC_DATA_PASSTHROUGH_REQ}, int32_t{RCC_LINEKEY_EVENT_MSG},
                         int32_t{RCC_SOFTKEY_EVENT_MSG_SENT}, int32_t{RCC_OPTIONS_IND}}) {
      request.rcc_request_type = type;
      request.call_id = 1;
      encode_and_free(record);
    }
    request.rcc_request_type = decoded_type;
    // The receiver of a data pass-through request keeps its feature data.
    char* feature = request.datapassthroughreq.featuredata;
    if (feature && feature != strlib_empty()) ccFreeXML(feature);
  }
  free_event_data(record);
  return 0;
}
