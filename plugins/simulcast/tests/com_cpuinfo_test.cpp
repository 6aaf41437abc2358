/*
 * Feeds made-up CPUID words to the feature decoder, then queries the real host.
 */
#include "plugins/simulcast/codec/common/com_cpuinfo.h"

#include <gtest/gtest.h>

TEST(ComCpuinfo, IntelFeatureBitsAreRead)
{
    vek_h264_cpuinfo ci{};
    // The words are CPUID leaf 1, ECX before EDX: ECX bit 9 is SSSE3, for instance, and EDX bit 26
    // is SSE2.
    vek_h264_cpuinfo_from_words(&ci, "GenuineIntel", (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20),
                                (1u << 23) | (1u << 25) | (1u << 26));
    EXPECT_EQ(1, ci.mmx);
    EXPECT_EQ(1, ci.sse);
    EXPECT_EQ(1, ci.sse2);
    EXPECT_EQ(1, ci.sse3);
    EXPECT_EQ(1, ci.ssse3);
    EXPECT_EQ(1, ci.sse41);
    EXPECT_EQ(1, ci.sse42);
}

TEST(ComCpuinfo, OtherVendorNeverGetsSsse3)
{
    vek_h264_cpuinfo ci{};
    // With every ECX bit set, the zeros below can come only from the vendor string.
    vek_h264_cpuinfo_from_words(&ci, "HygonGenuine", 0xFFFFFFFFu, 1u << 26);
    EXPECT_EQ(0, ci.ssse3);
    EXPECT_EQ(0, ci.sse3);
    EXPECT_EQ(1, ci.sse2);
}

TEST(ComCpuinfo, HostReportsSse2)
{
    vek_h264_cpuinfo ci{};
    vek_h264_get_cpuinfo(&ci);
    EXPECT_EQ(1, ci.sse2);
}
