// Processor features of the machine the encoder runs on.
//
// Read once when an encoder instance is initialised; the ssse3 flag chooses, for the
// instance's whole life, between the SSE2 and the SSSE3 builds of the heavy kernels.
// Every build gives identical output, so the choice only affects speed.
#pragma once

#include <cstdint>

struct vek_h264_cpuinfo {
    uint8_t mmx;
    uint8_t sse;
    uint8_t sse2;
    uint8_t sse3;
    uint8_t ssse3;
    uint8_t sse41;
    uint8_t sse42;
};

// Fills cpuinfo from CPUID leaves 0 and 1. On processors whose vendor text is neither
// "GenuineIntel" nor "AuthenticAMD" the ECX feature word counts as 0 (no SSE3 and up).
void vek_h264_get_cpuinfo(vek_h264_cpuinfo *cpuinfo);

// Same rule, from vendor text and the two feature words: lets tests cover vendors
// the build machine is not.
void vek_h264_cpuinfo_from_words(vek_h264_cpuinfo *cpuinfo, const char vendor[12],
                                 uint32_t ecx, uint32_t edx);

// True when AVX instructions are usable: the processor has them and the operating
// system saves the YMM state (OSXSAVE + XGETBV). Computed once, thread-safe.
bool vek_h264_cpu_has_avx();
