// De-esser: attenuates a band of sibilant energy in the microphone spectrum when the
// spectrum's sharpness is high and its strongest critical band lies at 2.3 kHz or above.
//
// Off unless a caller switches it on through deesser_getDeEsser()->on. Its sharpness uses
// fourth roots of alpha * intensity, and alpha is negative from 4.8 kHz up: any energy there
// makes the sharpness not a number, the threshold test fails and the spectrum is left as it
// was, so the stage never writes a non-finite value.
#pragma once

namespace kz30 {

struct DeEsser {
    float bandwidthThreshold;  // 0.3
    float sharpnessThreshold;  // 1.05
    float sibilantGain;        // 0.35
    int fadeSteps;             // 12
    int logging;               // 0
    int on;                    // 0
    int sharpnessLogging;      // 0
};

constexpr int kCriticalBands = 48;

// The process-wide configuration record (any holder of the address may change it).
DeEsser* deesser_getDeEsser();
// In place on a full spectrum (384 bins, bin 0 first).
void deesser_process(float* spectrum);
// The three steps of deesser_process; the intensities are kept per thread.
void deesser_calcCriticalBandIntensities(const float* spectrum);
float deesser_calcSharpness();
void deesser_reduceSibilants(float* spectrum);
// Intensities of the last calcCriticalBandIntensities on this thread (48 values).
const float* deesser_criticalBandIntensity();
void deesser_status();

extern const int criticalBandBoundries[kCriticalBands];

}  // namespace kz30
