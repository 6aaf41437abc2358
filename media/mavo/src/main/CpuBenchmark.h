#pragma once
// The CPU score benchmark: repeats the H.264 luma half-sample interpolation (ITU-T H.264
// 8.4.2.2.1) of one 1920x1088 picture for a given processor time, scales the repetitions by
// the core count (physical cores plus half of each further logical one, at most 4, to the power
// 0.8) and divides by the time taken. The work runs as 16-byte SSE2 operations; a scalar
// reference computes the same bytes.
//
// Core counts: logical from sysconf(_SC_NPROCESSORS_ONLN), physical from the distinct
// (package, core) pairs of /sys/devices/system/cpu/cpu*/topology.

#include <cstdint>

namespace NUV {
namespace media {
namespace rtp {

/// Runs the benchmark for `seconds` of process time; 0 or less: no repetition, score 0.
int benchmark_cpu(float seconds);
void benchmark_set_verbose(int verbose);
/// 0 below 70, 1 from 70 to 129, 2 from 130.
int interpret_cpu_score(int score);
void get_cpuinfo(int* physical, int* logical);
/// The core factor and its 0.8 power, as the score uses them.
float core_score(int physical, int logical);
float cpu_multiplier(float cores);

/// Plane geometry of the benchmark: 1984 bytes per row, 1152 rows, picture at (32, 32).
constexpr int kPlaneStride = 1984;
constexpr int kPlaneRows = 1152;
constexpr long kPlaneBytes = static_cast<long>(kPlaneStride) * kPlaneRows;

typedef void (*InterpolationFn)(int height, int width, const uint8_t* src, uint8_t* h, uint8_t* v, uint8_t* c);
/// The interpolation of one picture, SSE2 and scalar (planes of kPlaneBytes, 16-byte aligned).
void interpolation_sse2(int height, int width, const uint8_t* src, uint8_t* h, uint8_t* v, uint8_t* c);
void interpolation_scalar(int height, int width, const uint8_t* src, uint8_t* h, uint8_t* v, uint8_t* c);

}  // namespace rtp
}  // namespace media
}  // namespace NUV
