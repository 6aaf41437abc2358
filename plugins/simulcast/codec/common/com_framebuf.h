// A view of one padded YUV 4:2:0 picture, and the size classes the deblocking
// filter has fixed-size kernels for.
//
// As the decoded picture buffer lays pictures out, every plane carries a border of
// 32 luma / 16 chroma samples on each side, refilled from the edge samples after each
// picture; motion search and compensation read into it without bounds checks.
// Planes of one picture are contiguous: u = y + lumaW*lumaH, v = u + lumaW*lumaH/4.
#pragma once

#include <cstdint>

struct vek_h264_framebuf {
    uint8_t *y;
    uint8_t *u;
    uint8_t *v;
    int32_t luma_height;
    int32_t luma_width;
    int32_t luma_pitch;
    int32_t chroma_height;
    int32_t chroma_width;
    int32_t chroma_pitch;
};

// Size class of a picture, from its size rounded up to 16 (there is no class 11).
enum vek_h264_resolution_class : int32_t {
    VEK_H264_RES_128x96 = 1,
    VEK_H264_RES_QCIF = 2,      // 176x144
    VEK_H264_RES_SIF = 3,       // 352x240
    VEK_H264_RES_CIF = 4,       // 352x288
    VEK_H264_RES_512x288 = 5,
    VEK_H264_RES_576x448 = 6,
    VEK_H264_RES_VGA = 7,       // 640x480
    VEK_H264_RES_704x480 = 8,
    VEK_H264_RES_768x448 = 9,
    VEK_H264_RES_4CIF = 10,     // 704x576
    VEK_H264_RES_1024x576 = 12,
    VEK_H264_RES_XGA = 13,      // 1024x768
    VEK_H264_RES_720P = 14,     // 1280x720
    VEK_H264_RES_1080P = 15,    // 1920x1088
    VEK_H264_RES_OTHER = 16,
};

// Class of a picture whose size rounded up to 16 is width16 x height16.
vek_h264_resolution_class vek_h264_resolution_class_of(int32_t width16, int32_t height16);

// Turns a padded view into a view of its visible area, in place: y moves 32 rows and
// 32 samples in, u and v 16 and 16; sizes shrink by the borders, pitches stay.
void vek_h264_unpad_framebuf(vek_h264_framebuf *framebuf);
