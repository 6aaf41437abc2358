// H.264 Baseline encoder: the public interface the simulcast encoder pads use.
//
// One instance per encoded size. Create it from a creation record, hand it one I420
// picture per vek_h264_enc_execute call, destroy it. Every NAL unit (Annex B, start
// code included) comes back through the NAL callback before execute returns; errors
// come through the error callback. An instance must be used by one thread at a time;
// instances share nothing.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_error.h"

struct vek_h264_enc_context;

// Called once per NAL unit, synchronously. Return 0 when the bytes are consumed (the
// next NAL unit is written at the start of output_buffer again); non-zero keeps them
// (the next one is appended and the packet budget shrinks by nal_size).
typedef uint8_t (*vek_h264_nal_callback)(const uint8_t *nal, int32_t nal_size, const uint8_t *buffer,
                                         int32_t buffer_size, int32_t long_term_index, int32_t frame_num,
                                         int32_t last, void *user_data);

struct vek_h264_enc_handle {
    vek_h264_enc_context *context;
    void *user_data;
    vek_h264_error_callback error_callback;
    vek_h264_nal_callback nal_callback;
};

struct vek_h264_enc_create_params {
    int32_t width;            // even, <= 4096
    int32_t height;           // even, <= 4096, width*height <= 9437184
    uint16_t sar_width;       // VUI written only when both SAR values are non-zero
    uint16_t sar_height;
    int32_t max_ref_frames;   // 1..16
    int32_t temporal_levels;  // 1..8 (0 counts as 1, above 8 as 8)
    int32_t level;            // level_idc * 10 ... as written in the SPS (40 = level 4.0)
    void *user_data;
    vek_h264_error_callback error_callback;
    vek_h264_nal_callback nal_callback;
};

// Receiver feedback for reference control.
struct vek_h264_flux_feedback {
    uint8_t super_p;
    uint8_t decide_refframes;
    uint8_t repeat_marking;
    const int32_t *lt_status;  // [16]: 1 acknowledged, -1 lost, 0 unknown
    const uint8_t *sei_data;   // user-data SEI payload sent first, or NULL
    int32_t sei_length;
};

struct vek_h264_enc_exec_params {
    const uint8_t *input;       // contiguous I420, pitch input_width (chroma input_width/2)
    int32_t input_width;        // 0: encoded width
    int32_t input_height;       // 0: encoded height
    uint8_t intra_request;      // non-zero: code an IDR picture
    int32_t intra_period;       // <= 0: no periodic IDR
    int32_t fast_flags;         // bit 0: Intra4x4 limited to vertical, horizontal, DC
    int32_t min_qp;
    int32_t max_qp;
    int32_t max_qp_intra;       // 52: same as max_qp
    int32_t qp;                 // fixed QP 0..51; 52 = rate control on
    uint8_t allow_skip;         // rate control may drop pictures after an overshoot
    int32_t bitrate;            // kbit/s, low 16 bits
    int32_t framerate;          // pictures per second, low 8 bits
    uint32_t max_mbps;          // 0 or ~0: no cap
    uint32_t max_static_mbps;   // 0 or ~0: no cap
    int32_t gop_size;           // distance between temporal level 0 pictures
    int32_t active_temporal_levels;  // levels >= this are not coded; negative: all
    int32_t max_bytes_per_packet;
    uint8_t *output_buffer;     // >= max_bytes_per_packet + 384 and every header NAL
    const vek_h264_flux_feedback *feedback;
};

// Library defaults a caller offers for its own settings.
constexpr int32_t DEFAULT_INTRA_PERIOD = 0;
constexpr int32_t DEFAULT_GOP_SIZE = 1;
constexpr int32_t DEFAULT_TEMPORAL_LEVELS = 1;
constexpr int32_t DEFAULT_ACTIVE_TEMPORAL_LEVELS = -1;
constexpr int32_t DEFAULT_MAX_REF_FRAMES = 0;
constexpr int32_t DEFAULT_QP = 52;
constexpr int32_t DEFAULT_MIN_QP = 23;
constexpr int32_t DEFAULT_MAX_QP = 43;
constexpr int32_t DEFAULT_BITRATE = 768;
constexpr int32_t DEFAULT_MAX_MBPS = -1;
constexpr int32_t DEFAULT_MAX_STATIC_MBPS = -1;
constexpr int32_t DEFAULT_LEVEL = 40;

// Results of vek_h264_enc_execute (bit 0 set means success).
constexpr int32_t VEK_H264_FRAME_REFUSED = 0;
constexpr int32_t VEK_H264_FRAME_CODED = 1;
constexpr int32_t VEK_H264_FRAME_DROPPED = 3;

void vek_h264_enc_default_create_params(vek_h264_enc_create_params *params);
void vek_h264_enc_default_exec_params(vek_h264_enc_exec_params *params);

// NULL on failure (the error callback has been told why, except when the handle or
// context itself could not be allocated).
vek_h264_enc_handle *vek_h264_enc_create(const vek_h264_enc_create_params *params);

// 1 coded, 3 dropped, 0 refused.
int32_t vek_h264_enc_execute(vek_h264_enc_handle *handle, const vek_h264_enc_exec_params *params);

void vek_h264_enc_destroy(vek_h264_enc_handle *handle);
