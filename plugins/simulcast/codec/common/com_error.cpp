/*
 * Maps error codes to printable names and passes reports on to the handler its caller supplies.
 * The report looks up the name itself, so callbacks get a static string that they must not free.
 */
#include "plugins/simulcast/codec/common/com_error.h"

const char *vek_h264_error_name(int32_t code)
{
    static const char *const names[] = {
        "VEK_H264_NO_ERROR",
        "VEK_H264_INVALID_ARGUMENT",
        "VEK_H264_ALLOCATION_ERROR",
        "VEK_H264_UNEXPECTED_EOS",
        "VEK_H264_INVALID_ZERO_BIT",
        "VEK_H264_INVALID_SPS_REFERENCED",
        "VEK_H264_INVALID_PPS_REFERENCED",
        "VEK_H264_INVALID_REFERENCE_FRAME",
        "VEK_H264_INVALID_QP",
        "VEK_H264_INVALID_MBTYPE",
        "VEK_H264_INVALID_CBP",
        "VEK_H264_INVALID_INTRA_MODE",
        "VEK_H264_GAP_IN_FRAME_NUM_NOT_ALLOWED",
        "VEK_H264_DPB_INVALID_RPLR",
        "VEK_H264_DPB_INVALID_MMCO",
        "VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM",
        "VEK_H264_DPB_INVALID_LONG_TERM_FRAME_INDEX",
        "VEK_H264_DPB_INTERNAL_ERROR",
        "VEK_H264_UNSUPPORTED_RESOLUTION",
        "VEK_H264_UNSUPPORTED_NALU_TYPE",
        "VEK_H264_UNSUPPORTED_SEI_TYPE",
        "VEK_H264_UNKNOWN_SEI_UUID",
    };
    // The code is the index into the table, so the names must keep the order of the enum; this
    // check catches a missing name, not two swapped ones.
    static_assert(sizeof(names) / sizeof(names[0]) == 22, "22 error codes");
    if (code < 0 || code >= 22)
        return "VEK_H264_UNKNOWN";
    return names[code];
}

void vek_h264_error_(vek_h264_error_handler *handler, const char *file, int32_t line, int32_t code,
                     int32_t severity)
{
    if (!handler)
        return;
    // A notice with severity 0 reaches the callback but leaves error_seen alone.
    if (severity != 0)
        handler->error_seen = 1;
    if (handler->callback)
        handler->callback(handler->user_data, severity, file, line, vek_h264_error_name(code));
}
