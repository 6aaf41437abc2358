// Release of decoded event bodies.

#include "sipstack/sipstack/ccsip_subs_event.h"

#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/ccxml.h"

void free_event_data(sip_event_body_rec_t* list) {
  while (list) {
    sip_event_body_rec_t* next = list->next;
    switch (list->type) {
      case EVT_BODY_REMOTECC_CM_RAW:
      case EVT_BODY_ALARM_RAW:
        zpr_free(list->u.raw.data);
        break;
      case EVT_BODY_REMOTECC_REQUEST:
        // The feature data of a data pass-through request stays with its receiver.
        while (sll_lite_node_t* node = sll_lite_unlink_head(&list->u.rcc_request.bulkupdate_list)) zpr_free(node);
        break;
      default:
        break;
    }
    ccFreeXML(list);
    list = next;
  }
}
