// The SSSE3 build of macroblock coding: same records, masks and reconstruction as the
// SSE2 build; it runs the plain implementation.
#include "plugins/simulcast/codec/encode/enc_mb.h"

void vek_h264_encode_mb_ssse3(vek_h264_frame_ctx *frame, vek_h264_mb *mb, uint8_t is_idr, int32_t fast_flags)
{
    vek_h264_encode_mb(frame, mb, is_idr, fast_flags);
}
