#pragma once
// What the two halves of remote call control share: the pending request record and its list.

#include <cstdint>

#include "sipstack/common/zpr_timer.h"
#include "sipstack/src-common/ccxml.h"

struct rcc_data_rec_t {
  uint16_t line = 0;
  uint16_t call_id = 0;
  uint32_t sub_id = 0;
  uint8_t norefersub = 0;
  struct {
    int32_t kind = 0;
    uint16_t line = 0;
    uint16_t call_id = 0;
    uint32_t sub_id = 0;
  } timer_data;
  int32_t state_index = 0;  // position in the kind's row of expected states
  int32_t last_state = -1;
  zprTimer_t state_timer = nullptr;
  rcc_request_rec_t request{};
  rcc_data_rec_t* next = nullptr;  // the consultation leg of a transfer or conference setup
  char* passthrough = nullptr;     // the data of a datapassthroughreq (stack allocator)
  uint32_t passthrough_length = 0;
  int32_t rcc_id = 0;
};

/// A new record with the next rcc id, not yet in the pending list.
rcc_data_rec_t* rcc_new_record();
/// Appends a record to the pending list.
void rcc_add_pending(rcc_data_rec_t* record);
