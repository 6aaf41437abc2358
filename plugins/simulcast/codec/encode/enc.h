// Encoder context and the per-picture coding loop.
//
// One context per encoder instance, owning every buffer it uses (allocated at
// creation, freed at destruction). vek_h264_process_frame decides the picture as a
// whole (drop, IDR or P, temporal level, reference); vek_h264_process_frame2 emits
// its NAL units: SEI, parameter sets, slices cut to the packet budget, then deblocks
// the reconstruction and updates the decoded picture buffer.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_cpuinfo.h"
#include "plugins/simulcast/codec/common/com_dpb.h"
#include "plugins/simulcast/codec/common/com_error.h"
#include "plugins/simulcast/codec/common/com_framebuf.h"
#include "plugins/simulcast/codec/common/com_mbinfo.h"
#include "plugins/simulcast/codec/encode/enc_control.h"
#include "plugins/simulcast/codec/encode/enc_headers.h"
#include "plugins/simulcast/codec/encode/enc_load_mb.h"
#include "plugins/simulcast/codec/encode/enc_mb.h"
#include "plugins/simulcast/codec/encode/enc_motionsearch.h"
#include "plugins/simulcast/codec/encode/enc_resizer.h"
#include "plugins/simulcast/codec/encode/enc_writebits.h"
#include "plugins/simulcast/codec/encode/vekh264enc.h"

// Bytes the output buffer must hold beyond max_bytes_per_packet: one uncompressed
// macroblock. Slices are sized so that no NAL unit needs more.
constexpr int32_t VEK_H264_OUTPUT_SLACK = 384;

struct vek_h264_edge_params;

struct vek_h264_frame_ctx {
    int32_t width16;
    int32_t height16;
    int32_t frame_num;
    vek_h264_meinfo *meinfo;
    vek_h264_framebuf *ref_picture;
    vek_h264_framebuf *ref_list[16];
    uint8_t search_ref_id;
    uint8_t temporal_level;
    uint8_t mark_long_term;
    uint8_t long_term_index;
    vek_h264_ref_meta *cur_meta;
    vek_h264_ref_meta *lt_table[16];
    vek_h264_rplr rplr[2];
    vek_h264_framebuf cur_picture;
    int32_t i4x4_cost_error;
    uint8_t *nz_luma;
    uint8_t *nz_chroma;
    uint8_t *intra_modes;
    int32_t *mb_types;
    vek_h264_mv *mvs;
    vek_h264_mv *mvs_prev;
    vek_h264_mbinfo *mbinfo;
    vek_h264_edge_params *edge_params; // the deblocking filter's per-picture records
    vek_h264_resolution_class resolution_class;
};

struct vek_h264_enc_context {
    int32_t width;
    int32_t height;
    int32_t fast_flags;
    vek_h264_seq_params seq;
    uint8_t last_qp;
    int32_t packet_budget;
    vek_h264_dpb dpb;
    vek_h264_ref_meta metas[VEK_H264_DPB_SLOTS];
    vek_h264_frame_ctx frame;
    vek_h264_control *control;
    vek_h264_bitwriter *writer;
    vek_h264_resizer *resizer;
    vek_h264_cpuinfo cpuinfo;
    vek_h264_error_handler error_handler;
    void *user_data;
    vek_h264_error_callback error_callback;
    vek_h264_nal_callback nal_callback;
    // Beyond the listed state: scratch of input scaling and the working record.
    vek_h264_load_scratch *load_scratch;
    vek_h264_mb *mb;
    int32_t temporal_levels;
    uint8_t has_picture;  // a picture has been coded since creation
};

bool vek_h264_enc_init(vek_h264_enc_context *ctx, int32_t width, int32_t height, uint16_t sar_width,
                       uint16_t sar_height, int32_t max_ref_frames, int32_t temporal_levels, int32_t level);
void vek_h264_enc_free(vek_h264_enc_context *ctx);

int32_t vek_h264_process_frame(vek_h264_enc_context *ctx, const uint8_t *input, int32_t input_width,
                               int32_t input_height, int32_t intra_period, int32_t gop_size, uint8_t intra_request,
                               int32_t min_qp, int32_t max_qp, int32_t max_qp_intra, int32_t qp, int32_t bitrate,
                               int32_t framerate, uint32_t max_mbps, uint32_t max_static_mbps, uint8_t allow_skip,
                               int32_t active_temporal_levels, const vek_h264_flux_feedback *feedback,
                               int32_t max_bytes_per_packet, int32_t fast_flags, uint8_t *output_buffer);

int32_t vek_h264_process_frame2(vek_h264_enc_context *ctx, const uint8_t *input, int32_t input_width,
                                int32_t input_height, uint8_t is_idr, const vek_h264_flux_feedback *feedback,
                                int32_t max_bytes_per_packet, uint32_t *skipped_count);

// Test hooks: the last reconstructed picture (visible area), and the switch that makes
// slices carry disable_deblocking_filter_idc 1 (only for builds without the filter).
bool vek_h264_enc_last_reconstruction(const vek_h264_enc_handle *handle, vek_h264_framebuf *out);
vek_h264_enc_context *vek_h264_enc_context_of(vek_h264_enc_handle *handle);
