/*
 * Reads the processor's features with the CPUID instruction and turns them into flags. One path
 * gathers vendor text and feature words and passes them to a decoder that touches no hardware. The
 * AVX check is separate, because it also depends on the operating system, and its result is kept
 * after the first call.
 */
#include "plugins/simulcast/codec/common/com_cpuinfo.h"

#include <cpuid.h>
#include <cstring>

void vek_h264_cpuinfo_from_words(vek_h264_cpuinfo *cpuinfo, const char vendor[12],
                                 uint32_t ecx, uint32_t edx)
{
    // Other vendors' feature words are not trusted for the SSE3+ extensions.
    if (std::memcmp(vendor, "GenuineIntel", 12) != 0 &&
        std::memcmp(vendor, "AuthenticAMD", 12) != 0)
        ecx = 0;
    cpuinfo->mmx = (edx >> 23) & 1;
    cpuinfo->sse = (edx >> 25) & 1;
    cpuinfo->sse2 = (edx >> 26) & 1;
    cpuinfo->sse3 = ecx & 1;
    cpuinfo->ssse3 = (ecx >> 9) & 1;
    cpuinfo->sse41 = (ecx >> 19) & 1;
    cpuinfo->sse42 = (ecx >> 20) & 1;
}

void vek_h264_get_cpuinfo(vek_h264_cpuinfo *cpuinfo)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    char vendor[12] = {};
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        // CPUID leaf 0 spreads the vendor text over EBX, EDX and ECX, in that order.
        std::memcpy(vendor + 0, &b, 4);
        std::memcpy(vendor + 4, &d, 4);
        std::memcpy(vendor + 8, &c, 4);
    }
    unsigned ecx = 0, edx = 0;
    // a now holds the highest supported leaf. If leaf 0 failed it is still 0, and all flags end up
    // 0.
    if (a >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        ecx = c;
        edx = d;
    }
    vek_h264_cpuinfo_from_words(cpuinfo, vendor, ecx, edx);
}

static bool detect_avx()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool osxsave = (c >> 27) & 1;
    const bool avx = (c >> 28) & 1;
    // XGETBV is an invalid instruction unless OSXSAVE is set, so this return has to come first.
    if (!osxsave || !avx)
        return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // Both bits are needed: 7 & 6 gives 6 and passes, 3 & 6 gives 2 and fails.
    return (lo & 6) == 6; // XMM and YMM state enabled by the OS
}

bool vek_h264_cpu_has_avx()
{
    static const bool has = detect_avx();
    return has;
}
