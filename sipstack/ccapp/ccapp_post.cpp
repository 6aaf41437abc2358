// Posting to the application task: the record is copied into a new message of "CCAPPQ"
// (callable from any thread).

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/src-common/ccinit.h"

int ccappTaskPostMsg(unsigned int command, const void* record, size_t length, int application_id) {
  static const char fname[] = "ccappTaskPostMsg";
  // The system header carries the length in 16 bits: a longer record would be cut.
  if (length > 0xFFFF) {
    err_msg("TOVAK-%s: %s: refusing a %zu-byte record for command %u\n", "CCAPP", fname, length, command);
    return 1;
  }
  // After the task has ended its queue is gone: nothing may be sent there.
  if (!ccapp_queue_open.load()) return 1;
  void* buffer = zprGetBuffer(static_cast<uint32_t>(length ? length : 1));
  if (!buffer) {
    err_msg("TOVAK-%s: %s: failed to allocate message.\n", "CCAPP", fname);
    return 1;
  }
  if (record && length) memcpy(buffer, record, length);
  zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
  if (!header) {
    zprReleaseBuffer(buffer);
    return 1;
  }
  fillInSysHeader(header, command, static_cast<int32_t>(length),
                  reinterpret_cast<void*>(static_cast<intptr_t>(application_id)));
  if (zprSendMessage(ccapp_msgq, buffer, &header) != 0) {
    zprReleaseSysHeader(header);
    zprReleaseBuffer(buffer);
    return 1;
  }
  return 0;
}
