/*
 * Gathers a peak over 20 blocks and prints it with and without the gain.
 */
#include "plugins/audio/external/audio-kz30/src/common/kz30_debug.h"

#include <cmath>

#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

void ec_debug12print(Debug12Accumulator* acc, const float* block, float gain) {
    for (int i = 0; i < 480; ++i) {
        float v = std::fabs(block[i]);
        // A NaN sample fails the comparison and so leaves the maximum unchanged.
        acc->maximum = v > acc->maximum ? v : acc->maximum;
    }
    if (++acc->count == 20) {
        float divisor = gain <= 1e-7f ? 1.0f : gain;
        printOut("%11.5e, %11.5e \n", acc->maximum / divisor, acc->maximum);
        acc->maximum = 0.0f;
        acc->count = 0;
    }
}

}  // namespace kz30
