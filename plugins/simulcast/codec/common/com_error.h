// Error codes of the codec library and its one reporting path.
#pragma once

#include <cstdint>

enum vek_h264_error_code : int32_t {
    VEK_H264_NO_ERROR = 0,
    VEK_H264_INVALID_ARGUMENT = 1,       // odd size at creation; unequal input scales
    VEK_H264_ALLOCATION_ERROR = 2,       // a buffer of the instance could not be allocated
    VEK_H264_UNEXPECTED_EOS = 3,         // not raised by the encoder
    VEK_H264_INVALID_ZERO_BIT = 4,       // not raised by the encoder
    VEK_H264_INVALID_SPS_REFERENCED = 5, // not raised by the encoder
    VEK_H264_INVALID_PPS_REFERENCED = 6, // not raised by the encoder
    VEK_H264_INVALID_REFERENCE_FRAME = 7,// not raised by the encoder
    VEK_H264_INVALID_QP = 8,             // not raised by the encoder
    VEK_H264_INVALID_MBTYPE = 9,         // not raised by the encoder
    VEK_H264_INVALID_CBP = 10,           // not raised by the encoder
    VEK_H264_INVALID_INTRA_MODE = 11,    // not raised by the encoder
    VEK_H264_GAP_IN_FRAME_NUM_NOT_ALLOWED = 12, // not raised by the encoder
    VEK_H264_DPB_INVALID_RPLR = 13,      // not raised by the encoder
    VEK_H264_DPB_INVALID_MMCO = 14,      // unknown marking operation
    VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM = 15,       // command names a missing short-term picture
    VEK_H264_DPB_INVALID_LONG_TERM_FRAME_INDEX = 16,   // command names a missing long-term picture
    VEK_H264_DPB_INTERNAL_ERROR = 17,    // no free slot for the next picture
    VEK_H264_UNSUPPORTED_RESOLUTION = 18,// size above the limits
    VEK_H264_UNSUPPORTED_NALU_TYPE = 19, // not raised by the encoder
    VEK_H264_UNSUPPORTED_SEI_TYPE = 20,  // not raised by the encoder
    VEK_H264_UNKNOWN_SEI_UUID = 21,      // not raised by the encoder
};

// severity: 0 notice (work goes on), 1 error of the request or stream state,
// 2 resource failure. message is the code's name, e.g. "VEK_H264_ALLOCATION_ERROR".
typedef void (*vek_h264_error_callback)(void *user_data, int32_t severity, const char *file, int32_t line,
                                        const char *message);

struct vek_h264_error_handler {
    uint8_t error_seen;  // set by any report of non-zero severity; stays set
    vek_h264_error_callback callback;
    void *user_data;
};

// Name of an error code ("VEK_H264_..."), or "VEK_H264_UNKNOWN" outside the table.
const char *vek_h264_error_name(int32_t code);

// The one reporting path: marks the handler and calls its callback when present.
void vek_h264_error_(vek_h264_error_handler *handler, const char *file, int32_t line, int32_t code,
                     int32_t severity);
