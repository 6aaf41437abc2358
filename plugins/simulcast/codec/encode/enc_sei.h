// SEI messages: user data unregistered (payload type 5) with the encoder's UUID, and
// decoded reference picture marking repetition (payload type 7).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_dpb.h"
#include "plugins/simulcast/codec/encode/enc_writebits.h"

extern const uint8_t vek_h264_sei_uuid[16];

int32_t vek_h264_write_user_data_sei(vek_h264_bitwriter *w, const uint8_t *payload, int32_t length);
int32_t vek_h264_write_ref_pic_marking_sei(vek_h264_bitwriter *w, vek_h264_ref_meta *const *metas, int32_t count,
                                           int32_t temporal_level);
