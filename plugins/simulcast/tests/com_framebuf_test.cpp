/*
 * Checks the size classes and the step from a padded frame to its visible part.
 */
#include "plugins/simulcast/codec/common/com_framebuf.h"

#include <gtest/gtest.h>

TEST(ComFramebuf, ResolutionClassesFollowPaddedSize)
{
    // Sizes are already rounded up to multiples of 16, so 1080 lines appear as 1088; a size
    // without a class of its own gives OTHER.
    const struct {
        int w, h;
        vek_h264_resolution_class cls;
    } cases[] = {
        {128, 96, VEK_H264_RES_128x96}, {176, 144, VEK_H264_RES_QCIF}, {352, 288, VEK_H264_RES_CIF},
        {640, 480, VEK_H264_RES_VGA},   {704, 576, VEK_H264_RES_4CIF}, {1280, 720, VEK_H264_RES_720P},
        {1920, 1088, VEK_H264_RES_1080P}, {800, 608, VEK_H264_RES_OTHER}, {16, 16, VEK_H264_RES_OTHER},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(c.cls, vek_h264_resolution_class_of(c.w, c.h));
    }
}

TEST(ComFramebuf, UnpadMovesToVisibleArea)
{
    static uint8_t mem[416 * 352 * 3 / 2];
    // Height comes before width here: 416x352 less a 32-sample border on each side leaves 352x288,
    // and the chroma border is half as wide.
    vek_h264_framebuf fb{mem, mem + 416 * 352, mem + 416 * 352 * 5 / 4, 352, 416, 416, 176, 208, 208};
    vek_h264_unpad_framebuf(&fb);
    EXPECT_EQ(mem + 32 * 416 + 32, fb.y);
    EXPECT_EQ(352, fb.luma_width);
    EXPECT_EQ(288, fb.luma_height);
    EXPECT_EQ(416, fb.luma_pitch);
    EXPECT_EQ(176, fb.chroma_width);
    EXPECT_EQ(144, fb.chroma_height);
    EXPECT_EQ(208, fb.chroma_pitch);
    EXPECT_EQ(mem + 416 * 352 + 16 * 208 + 16, fb.u);
}
