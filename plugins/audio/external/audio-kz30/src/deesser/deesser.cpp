/*
 * Lowers strong high-frequency peaks in a spectrum of interleaved real and imaginary parts.
 * deesser_process first spreads the bin powers over 48 bands, then derives a sharpness from them,
 * and only above a threshold scales down the bins around the strongest band. The band intensities
 * are passed between these steps through a per-thread array, so the steps must run in this order
 * on one thread. The parameters, in contrast, are one set for the whole process.
 */
#include "plugins/audio/external/audio-kz30/src/deesser/deesser.h"

#include <cmath>

#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

// Upper band edges in Hz, in rising order; each band starts where the one before ends. kAlpha and
// kGain are indexed in step with this table.
const int criticalBandBoundries[kCriticalBands] = {
    50,   100,  150,  200,  250,  300,  350,  400,  450,  510,  570,  630,
    700,  770,  840,  920,  1000, 1080, 1170, 1270, 1370, 1480, 1600, 1720,
    1850, 2000, 2150, 2320, 2500, 2700, 2900, 3150, 3400, 3700, 4000, 4400,
    4800, 5300, 5800, 6400, 7000, 7700, 8500, 9500, 10500, 12000, 13500, 15500};

namespace {

const float kAlpha[kCriticalBands] = {
    0.0128f,  0.015f,   0.0176f,   0.0207f,   0.0245f,   0.0291f,   0.0347f,  0.0416f,
    0.0501f,  0.0607f,  0.0739f,   0.0904f,   0.1111f,   0.1374f,   0.1707f,  0.2132f,
    0.2675f,  0.3373f,  0.4271f,   0.5428f,   0.692f,    0.884f,    1.1303f,  1.4442f,
    1.8399f,  2.3307f,  2.9252f,   3.6203f,   4.3914f,   5.1785f,   5.8735f,  6.3161f,
    6.3147f,  5.7101f,  4.4797f,   2.8317f,   1.1745f,   -0.113f,   -0.9668f, -1.6657f,
    -2.5853f, -4.08f,   -6.6584f,  -11.3317f, -20.3345f, -39.0856f, -82.3873f, -197.7311f};

const float kGain[kCriticalBands] = {
    1.0893f,  1.1865f,  1.2924f,  1.4078f,  1.5334f,  1.6703f,  1.8194f,  1.9818f,
    2.1587f,  2.3514f,  2.5613f,  2.7899f,  3.0389f,  3.3102f,  3.6056f,  3.9275f,
    4.2781f,  4.6599f,  5.0759f,  5.529f,   6.0225f,  6.5601f,  7.1456f,  7.7835f,
    8.4782f,  9.235f,   10.0593f, 10.9572f, 11.9353f, 13.0007f, 14.1611f, 15.4252f,
    16.802f,  18.3018f, 19.9355f, 21.7149f, 23.6532f, 25.7646f, 28.0643f, 30.5694f,
    33.2981f, 36.2703f, 39.5079f, 43.0344f, 46.8757f, 51.0599f, 55.6176f, 60.5821f};

DeEsser g_deEsser = {0.3f, 1.05f, 0.35f, 12, 0, 0, 0};

// Per thread, so that two engines on two threads never share a block's intensities.
thread_local float t_intensity[kCriticalBands];

constexpr float kBinWidth = 62.5f;

}  // namespace

DeEsser* deesser_getDeEsser() { return &g_deEsser; }

const float* deesser_criticalBandIntensity() { return t_intensity; }

void deesser_calcCriticalBandIntensities(const float* spectrum) {
    for (float& v : t_intensity) {
        v = 0.0f;
    }
    int band = 0;
    // The lower edge of bin 1; bin 0 is left out.
    float bandLow = 31.25f;
    for (int b = 1; b < 384 && band < kCriticalBands; ++b) {
        float lo = (b - 0.5f) * kBinWidth;
        float hi = lo + kBinWidth;
        float power = spectrum[2 * b] * spectrum[2 * b] + spectrum[2 * b + 1] * spectrum[2 * b + 1];
        // Share the bin's power among the bands it overlaps, in proportion to the overlap.
        while (band < kCriticalBands) {
            float bandHigh = static_cast<float>(criticalBandBoundries[band]);
            // Bin 1 spans 31.25 to 93.75 Hz, so the band ending at 50 Hz gets 30 percent of its
            // power and the next one 70 percent.
            float from = lo > bandLow ? lo : bandLow;
            float to = hi < bandHigh ? hi : bandHigh;
            if (to > from) {
                t_intensity[band] += power * (to - from) / kBinWidth;
            }
            // Move on only when the band ends inside this bin; otherwise the next bin goes on
            // filling the same band.
            if (bandHigh <= hi) {
                bandLow = bandHigh;
                ++band;
            } else {
                break;
            }
        }
    }
}

float deesser_calcSharpness() {
    float weighted = 0.0f, total = 0.0f;
    for (int k = 0; k < kCriticalBands; ++k) {
        // Fourth root: not a number for a negative product, by design (see the header).
        float n = std::sqrt(std::sqrt(kAlpha[k] * t_intensity[k]));
        weighted += n * kGain[k];
        total += n;
    }
    float sharpness = 0.08f * weighted / total;
    if (g_deEsser.sharpnessLogging) {
        printOut("\nSharpness = %f\n", sharpness);
    }
    return sharpness;
}

void deesser_reduceSibilants(float* spectrum) {
    int k = 0;
    float top = t_intensity[0];
    for (int i = 1; i < kCriticalBands; ++i) {
        if (t_intensity[i] > top) {
            top = t_intensity[i];
            k = i;
        }
    }
    // Only a peak in band 28 or higher, above 2320 Hz, is treated. This also keeps the search
    // below, which starts at k - 1, inside the array.
    if (std::isnan(top) || k < 28) {
        return;
    }
    float thr = top * g_deEsser.bandwidthThreshold;
    int j = k - 1;
    // Walk down, and below up, from the peak until a band falls to the threshold or the search
    // limit is reached; these two bands bound the range to be lowered.
    while (t_intensity[j] > thr && j > 1) {
        --j;
    }
    int i = k + 1 < kCriticalBands ? k + 1 : kCriticalBands - 1;
    while (t_intensity[i] > thr && i < kCriticalBands - 1) {
        ++i;
    }
    // Gives the last bin whose upper edge is not above the boundary: 2500 Hz gives 39, which ends
    // at 2468.75 Hz.
    int x = static_cast<int>(std::floor((criticalBandBoundries[j] - 31.25f) / kBinWidth));
    int w = static_cast<int>(std::floor((criticalBandBoundries[i] - 31.25f) / kBinWidth));
    if (g_deEsser.logging) {
        printOut("Max freq: %d\n", criticalBandBoundries[k]);
        printOut("Filter bank cutoff freqs: %f, %f\n", x * kBinWidth + 31.25f, w * kBinWidth + 31.25f);
    }
    const float g = g_deEsser.sibilantGain;
    const int f = g_deEsser.fadeSteps;
    auto scale = [spectrum](int bin, float factor) {
        // Long fades can step past either end of the spectrum; such bins are skipped.
        if (bin >= 0 && bin < 384) {
            spectrum[2 * bin] *= factor;
            spectrum[2 * bin + 1] *= factor;
        }
    };
    // Ramps inwards from both ends so that the gain has no hard edge. With g = 0.4 and f = 4 the
    // factors are 0.85, 0.7 and 0.55, and the bins between the ramps get 0.4.
    for (int l = 1; l < f; ++l) {
        float factor = 1.0f - (1.0f - g) * static_cast<float>(l) / static_cast<float>(f);
        scale(x + l - 1, factor);
        scale(w - l + 1, factor);
    }
    for (int bin = x + f - 1; bin <= w - f + 1; ++bin) {
        scale(bin, g);
    }
}

void deesser_process(float* spectrum) {
    deesser_calcCriticalBandIntensities(spectrum);
    float sharpness = deesser_calcSharpness();
    // Written as a negation so that a NaN sharpness also leaves the spectrum alone, as with a
    // silent block, where the division is 0 by 0.
    if (!(sharpness > g_deEsser.sharpnessThreshold)) {
        return;
    }
    deesser_reduceSibilants(spectrum);
}

void deesser_status() {
    printOut("\n");
    printOut("DeEssing is turned %s\n", onOff(g_deEsser.on));
    printOut("DeEsser parameters:\n");
    printOut("Bandwidth threshold  = %f\n", g_deEsser.bandwidthThreshold);
    printOut("Sharpness threshold  = %f\n", g_deEsser.sharpnessThreshold);
    printOut("Gain                 = %f\n", g_deEsser.sibilantGain);
    printOut("Number of fade steps = %d\n", g_deEsser.fadeSteps);
    printOut("Logging is turned %s\n", onOff(g_deEsser.logging));
}

}  // namespace kz30
