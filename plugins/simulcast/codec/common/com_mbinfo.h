// Per-block motion and per-macroblock records shared by the encoder's macroblock
// pipeline and the in-loop deblocking filter.
#pragma once

#include <cstdint>

// Motion of one 4x4 luma block. The vertical component comes first everywhere.
struct vek_h264_mv {
    int16_t mvy;    // quarter luma samples, down positive
    int16_t mvx;    // quarter luma samples, right positive
    int32_t ref_id; // index into reference list 0; -1 = no motion (intra / unavailable)
};

// No motion: intra blocks and neighbours that are not available.
constexpr vek_h264_mv mv_null = {0, 0, -1};

// What the deblocking filter needs of one coded macroblock (raster order, one per MB).
struct vek_h264_mbinfo {
    // 0 coded macroblock; 1 P_Skip; 3 P_Skip between available skipped left/top
    // neighbours with near-equal motion: none of its edges needs filtering.
    uint8_t deblock_type;
    // bit 0 left MB exists in the picture, bit 1 top MB exists, bit 8 intra.
    uint32_t flags;
    uint16_t coded_blocks;   // bit k: luma 4x4 block k (raster) has coefficients
    uint8_t qp;              // QPY as the bitstream gives it to this macroblock
    int8_t filter_offset_a;  // FilterOffsetA, always 0
    int8_t filter_offset_b;  // FilterOffsetB, always 0
    int32_t mode;            // mb_type: -1 P_Skip, 0..2 inter, 5 Intra4x4, 6 Intra16x16
};

constexpr uint32_t VEK_H264_MBINFO_LEFT = 1u << 0;
constexpr uint32_t VEK_H264_MBINFO_TOP = 1u << 1;
constexpr uint32_t VEK_H264_MBINFO_INTRA = 1u << 8;
