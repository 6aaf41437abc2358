/*
 * Matches a rounded picture size to a size class and cuts the border off a padded picture view.
 */
#include "plugins/simulcast/codec/common/com_framebuf.h"

vek_h264_resolution_class vek_h264_resolution_class_of(int32_t width16, int32_t height16)
{
    static const struct {
        int32_t w, h;
        vek_h264_resolution_class cls;
    } classes[] = {
        {128, 96, VEK_H264_RES_128x96},     {176, 144, VEK_H264_RES_QCIF},
        {352, 240, VEK_H264_RES_SIF},       {352, 288, VEK_H264_RES_CIF},
        {512, 288, VEK_H264_RES_512x288},   {576, 448, VEK_H264_RES_576x448},
        {640, 480, VEK_H264_RES_VGA},       {704, 480, VEK_H264_RES_704x480},
        {768, 448, VEK_H264_RES_768x448},   {704, 576, VEK_H264_RES_4CIF},
        {1024, 576, VEK_H264_RES_1024x576}, {1024, 768, VEK_H264_RES_XGA},
        {1280, 720, VEK_H264_RES_720P},     {1920, 1088, VEK_H264_RES_1080P},
    };
    // Only exact pairs match: 1920x1080 must arrive as 1920x1088, or the result is
    // VEK_H264_RES_OTHER.
    for (const auto &c : classes)
        if (c.w == width16 && c.h == height16)
            return c.cls;
    return VEK_H264_RES_OTHER;
}

void vek_h264_unpad_framebuf(vek_h264_framebuf *fb)
{
    // At a pitch of 240, y moves 32 * 240 + 32 = 7712 bytes. A second call on the same view would
    // cut into the picture.
    fb->y += 32 * fb->luma_pitch + 32;
    fb->u += 16 * fb->chroma_pitch + 16;
    fb->v += 16 * fb->chroma_pitch + 16;
    fb->luma_width -= 64;
    fb->luma_height -= 64;
    fb->chroma_width -= 32;
    fb->chroma_height -= 32;
}
