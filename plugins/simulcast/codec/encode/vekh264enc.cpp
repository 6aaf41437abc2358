#include "plugins/simulcast/codec/encode/vekh264enc.h"

void vek_h264_enc_default_create_params(vek_h264_enc_create_params *p)
{
    p->width = 352;
    p->height = 288;
    p->sar_width = 0;
    p->sar_height = 0;
    p->max_ref_frames = 1;
    p->temporal_levels = 1;
    p->level = 40;
    p->user_data = nullptr;
    p->error_callback = nullptr;
    p->nal_callback = nullptr;
}

void vek_h264_enc_default_exec_params(vek_h264_enc_exec_params *p)
{
    p->input = nullptr;
    p->input_width = 0;
    p->input_height = 0;
    p->intra_request = 0;
    p->intra_period = 0;
    p->fast_flags = 0;
    p->min_qp = 23;
    p->max_qp = 43;
    p->max_qp_intra = 52;
    p->qp = 52;
    p->allow_skip = 0;
    p->bitrate = 768;
    p->framerate = 30;
    p->max_mbps = 0;
    p->max_static_mbps = 0;
    p->gop_size = 1;
    p->active_temporal_levels = -1;
    p->max_bytes_per_packet = 1344;
    p->output_buffer = nullptr;
    p->feedback = nullptr;
}
