// Debug statistics that the loudspeaker side prints at debug level 12. The running values
// belong to the instance that prints them.
#pragma once

namespace kz30 {

struct Debug12Accumulator {
    float maximum;
    int count;
};

// Keeps the running maximum of |sample| over the 480 samples; every 20th call prints it
// divided by `gain` (by 1 when gain <= 1e-7) and itself, then starts again.
void ec_debug12print(Debug12Accumulator* acc, const float* block, float gain);

}  // namespace kz30
