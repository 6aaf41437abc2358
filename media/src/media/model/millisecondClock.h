#pragma once
// A millisecond counter for timing intervals (the media providers and the CTI model use it):
// CLOCK_MONOTONIC milliseconds as an unsigned 32-bit number that wraps about every 49.7 days.
// Only differences between two readings mean anything; unsigned subtraction across a wrap
// still gives the right interval. A monotonic clock, so that a change of the wall clock does
// not stretch or cut an interval.

#include <cstdint>

namespace nuv {
namespace ecc {

uint32_t millisecondClock();

}  // namespace ecc
}  // namespace nuv
