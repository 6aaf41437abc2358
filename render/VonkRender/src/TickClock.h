#pragma once
// The window's millisecond ticks: CLOCK_MONOTONIC in milliseconds, wrapping at 32 bits, so tick
// differences are unsigned 32-bit subtractions. Tests replace the source.

#include <cstdint>
#include <functional>

uint32_t GetTickCount();

/// Replaces the tick source; an empty function restores the monotonic clock. Not thread-safe
/// against concurrent GetTickCount: set it before the threads that read ticks start.
void SetTickSourceForTesting(std::function<uint32_t()> source);
