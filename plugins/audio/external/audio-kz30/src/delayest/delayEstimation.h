// Echo-path delay estimation in whole 10 ms blocks.
//
// Cross-correlates the microphone spectrum with the last 50 loudspeaker spectra in 312.5 Hz
// to 1.5 kHz, accepts a delay seen as a clean peak in two successive valid blocks, and keeps
// the loudspeaker reference delayed so that the echo sits 3 to 8 blocks into the echo
// compensator's window (re-centred at 5 when it drifts out). Until it finds a delay of its own
// it uses the engine's measured delay. Single-threaded per state; no allocation per block.
#pragma once

namespace kz30 {

constexpr int kDelayLine = 50;
constexpr int kDelayBins = 20;  // bins 5..24

struct DelayEstimation {
    float line[kDelayLine][768];                 // ring of loudspeaker spectra
    float cross[kDelayLine][2 * kDelayBins];     // smoothed cross-spectra per delay
    float sums[kDelayLine];                      // correlation strength per delay
    float lsPower;
    int delay;           // accepted delay in blocks (0: none yet)
    int candidate;
    int candidateCount;
    int lineIndex;       // next line entry to write
    int corrIndex;       // entry that delay 0 refers to in the next block
    int debug;
    float windowsDelay;  // the engine's delay in blocks
    int centre;          // 5
    int confirmations;   // 2
    int delayingOn;      // 1
    int shift;           // blocks by which the reference is delayed
    // Debug statistics of this instance (debug level 70).
    float debugDelaySum;
    float debugCandidateSum;
    int debugCount;
};

DelayEstimation* delayEstimation_create();
void delayEstimation_destroy(DelayEstimation* de);
void delayEstimation_init(DelayEstimation* de);
// One block; may overwrite `lsSpectrum` with an older spectrum. Returns the change to apply
// to the echo compensator's filters in blocks (positive: the delay became shorter).
int delayEstimation_estimateDelay(DelayEstimation* de, const float* micSpectrum, float* lsSpectrum);
void delayEstimation_setWindowsDelay(DelayEstimation* de, float ms);
void delayEstimation_setDelayingOn(DelayEstimation* de, int on);
void delayEstimation_setDebug(DelayEstimation* de, int level);
void delayEstimation_printStatus(const DelayEstimation* de);
// Copies line entry (corrIndex - shift - back - 1 + forward) mod 50 into dst (768 floats).
void delayEstimation_returnIntermediateLsBuf(const DelayEstimation* de, float* dst, int back, int forward);
// Copies bin `bin` of line entry (corrIndex - shift - a - b - c - 2) mod 50 into out[0..1].
void delayEstimation_returnHistoryLsSample(const DelayEstimation* de, float* out, int a, int b, int bin, int c);

// The steps of estimateDelay, with the same arithmetic.
void delayEstimation_measurePower(DelayEstimation* de, const float* ls);
void delayEstimation_addDataToLsLine(DelayEstimation* de, const float* ls);
void delayEstimation_crossCorrelate(DelayEstimation* de, const float* mic);
int delayEstimation_findMaxSum(DelayEstimation* de, float* maxSum);
bool delayEstimation_evaluateMaxCrossCorrelation(const DelayEstimation* de, int peak, float maxSum);
int delayEstimation_decideUponDelayEstimate(DelayEstimation* de, int peak);
void delayEstimation_delayLsBuf(const DelayEstimation* de, float* ls);

}  // namespace kz30
