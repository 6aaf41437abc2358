/*
 * Finds how many 10 ms blocks the echo in the microphone lags the loudspeaker and swaps the
 * current loudspeaker spectrum for an older one to match. Each block is stored in a ring,
 * correlated with the microphone at 50 lags, and the strongest lag must pass a shape test and a
 * repeat test before it changes the shift. The write index and the correlation index each advance
 * once per block and must stay in step, so storing comes before correlating and reading back comes
 * last.
 */
#include "plugins/audio/external/audio-kz30/src/delayest/delayEstimation.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {

namespace {

constexpr int kFirstBin = 5;
// The two weights add up to 1, so a steady input settles at its own value; the memory is about 1 /
// 0.0039 = 256 blocks, or 2.6 s.
constexpr float kSmooth = 0.9961f;
constexpr float kNew = 0.0039f;
constexpr float kPowerThreshold = 3.8147e-6f;

// The % operator keeps the sign of a negative index, so -3 gives -3 and then 47.
int wrap(int index) {
    int r = index % kDelayLine;
    return r < 0 ? r + kDelayLine : r;
}

}  // namespace

DelayEstimation* delayEstimation_create() {
    auto* de = static_cast<DelayEstimation*>(plainCalloc(sizeof(DelayEstimation)));
    if (de == nullptr) {
        printErr("delayEstimation_create: Could not allocate delayEstimation struct\n");
    }
    return de;
}

void delayEstimation_destroy(DelayEstimation* de) { plainFree(de); }

// Clears the whole state, including debug level and engine delay, so the setters have to be called
// after this.
void delayEstimation_init(DelayEstimation* de) {
    std::memset(de, 0, sizeof *de);
    de->centre = 5;
    de->confirmations = 2;
    de->delayingOn = 1;
}

void delayEstimation_measurePower(DelayEstimation* de, const float* ls) {
    float p = 0.0f;
    // Sums bins 5 to 44, a wider band than the 20 bins that are correlated.
    for (int b = 5; b <= 44; ++b) {
        p += ls[2 * b] * ls[2 * b] + ls[2 * b + 1] * ls[2 * b + 1];
    }
    de->lsPower = kSmooth * de->lsPower + kNew * p;
}

void delayEstimation_addDataToLsLine(DelayEstimation* de, const float* ls) {
    std::memcpy(de->line[de->lineIndex], ls, sizeof de->line[0]);
    de->lineIndex = (de->lineIndex + 1) % kDelayLine;
}

void delayEstimation_crossCorrelate(DelayEstimation* de, const float* mic) {
    for (int j = 0; j < kDelayLine; ++j) {
        // Before the increment below, corrIndex is the slot just written, so j = 0 pairs the
        // microphone with the newest spectrum and j = 49 with the oldest.
        const float* p = de->line[wrap(de->corrIndex - j)];
        float* r = de->cross[j];
        for (int i = 0; i < kDelayBins; ++i) {
            int b = kFirstBin + i;
            float xr = mic[2 * b], xi = mic[2 * b + 1];
            float pr = p[2 * b], pi = p[2 * b + 1];
            // Microphone times the conjugate of the loudspeaker: a steady echo keeps its phase and
            // adds up over blocks, while unrelated sound averages out.
            r[2 * i] = kSmooth * r[2 * i] + kNew * (xr * pr + xi * pi);
            r[2 * i + 1] = kSmooth * r[2 * i + 1] + kNew * (xi * pr - xr * pi);
        }
    }
    de->corrIndex = (de->corrIndex + 1) % kDelayLine;
}

int delayEstimation_findMaxSum(DelayEstimation* de, float* maxSum) {
    int peak = 0;
    for (int j = 0; j < kDelayLine; ++j) {
        float s = 0.0f;
        for (int i = 0; i < 2 * kDelayBins; ++i) {
            s += std::fabs(de->cross[j][i]);
        }
        de->sums[j] = s;
        // The strict comparison gives a tie to the shorter delay, and all-zero sums give peak 0.
        if (s > de->sums[peak]) {
            peak = j;
        }
    }
    *maxSum = de->sums[peak];
    return peak;
}

bool delayEstimation_evaluateMaxCrossCorrelation(const DelayEstimation* de, int peak, float maxSum) {
    // The negated test also rejects a power that is not a number. Peak 0 is refused because a
    // delay of 0 means that none was found.
    if (!(de->lsPower > kPowerThreshold) || peak == 0) {
        return false;
    }
    const float half = 0.5f * maxSum;
    // Below the peak: delays above half the peak must form one run down from the peak,
    // falling, and stay under three quarters of it.
    int expected = peak - 1;
    // With a peak of 10 at delay 7, sums of 7 at 6 and 6 at 5 pass; 8 at 6 fails (over 7.5), and
    // so does 6 at 3 after 4 at 4, as the run was broken.
    for (int j = peak - 1; j >= 0; --j) {
        if (de->sums[j] > half) {
            if (j != expected || de->sums[j] > de->sums[j + 1] || de->sums[j] > 0.75f * maxSum) {
                return false;
            }
            expected = j - 1;
        }
    }
    // Above the peak the run must also be unbroken and not rise, but it has no three-quarter
    // limit, so a slowly fading tail is accepted.
    expected = peak + 1;
    for (int j = peak + 1; j < kDelayLine; ++j) {
        if (de->sums[j] > half) {
            if (j != expected || de->sums[j] > de->sums[j - 1]) {
                return false;
            }
            expected = j + 1;
        }
    }
    return true;
}

int delayEstimation_decideUponDelayEstimate(DelayEstimation* de, int peak) {
    if (peak == de->delay) {
        return 0;
    }
    if (peak == de->candidate) {
        int next = de->candidateCount + 1;
        // The count stops at confirmations - 1, here 1: the first sighting sets 0 and the next one
        // reaches 1 and is accepted.
        de->candidateCount = next < de->confirmations - 1 ? next : de->confirmations - 1;
    } else {
        de->candidate = peak;
        de->candidateCount = 0;
    }
    if (de->candidateCount < de->confirmations - 1) {
        return 0;
    }
    de->delay = de->candidate;
    // Centring a delay below 5 would need a negative shift, that is, a spectrum not yet played.
    if (de->delay < de->centre) {
        de->shift = 0;
        return 0;
    }
    // Position of the echo in the compensator's window. Delay 12 with shift 0 gives 12, so the
    // shift becomes 7 and -7 is returned; a later delay of 14 gives 7 and nothing moves.
    int r = de->delay - de->shift;
    if (r < 3 || r > 8) {
        int result = de->shift - (de->delay - de->centre);
        de->shift = de->delay - de->centre;
        return result;
    }
    return 0;
}

void delayEstimation_delayLsBuf(const DelayEstimation* de, float* ls) {
    // corrIndex has already moved past the newest entry, hence the extra -1.
    std::memcpy(ls, de->line[wrap(de->corrIndex - de->shift - 1)], sizeof de->line[0]);
}

int delayEstimation_estimateDelay(DelayEstimation* de, const float* mic, float* ls) {
    delayEstimation_measurePower(de, ls);
    delayEstimation_addDataToLsLine(de, ls);
    delayEstimation_crossCorrelate(de, mic);
    float maxSum = 0.0f;
    int peak = delayEstimation_findMaxSum(de, &maxSum);
    int result = 0;
    if (delayEstimation_evaluateMaxCrossCorrelation(de, peak, maxSum)) {
        result = delayEstimation_decideUponDelayEstimate(de, peak);
    }
    // The engine's delay is truncated to whole blocks, so 37 ms gives a shift of 3. It is applied
    // anew each block until a delay is accepted.
    if (de->delay == 0) {
        de->shift = static_cast<int>(de->windowsDelay);
    }
    if (de->delayingOn) {
        delayEstimation_delayLsBuf(de, ls);
    }
    if (de->debug == 70) {
        de->debugDelaySum += static_cast<float>(de->delay);
        de->debugCandidateSum += static_cast<float>(de->candidate);
        if (++de->debugCount == 20) {
            printOut("  %8.2e, %8.2e\n", de->debugDelaySum / 20.0f, de->debugCandidateSum / 20.0f);
            de->debugDelaySum = de->debugCandidateSum = 0.0f;
            de->debugCount = 0;
        }
    }
    return result;
}

void delayEstimation_setWindowsDelay(DelayEstimation* de, float ms) {
    // The engine's figure is outside input: keep the reference within the line.
    float blocks = ms * 0.1f;
    // Written as a negation so that a value that is not a number also becomes 0.
    if (!(blocks >= 0.0f)) {
        blocks = 0.0f;
    }
    if (blocks > kDelayLine - 1) {
        blocks = kDelayLine - 1;
    }
    de->windowsDelay = blocks;
}

void delayEstimation_setDelayingOn(DelayEstimation* de, int on) { de->delayingOn = on; }

void delayEstimation_setDebug(DelayEstimation* de, int level) { de->debug = level; }

void delayEstimation_printStatus(const DelayEstimation* de) {
    printOut("\rStatus: DelayEstimation");
    printOut("\r\n   delay            - %d", de->delay);
    printOut("\r\n   channels         - %d", de->candidate);
    printOut("\r\n   debug            - %d", de->candidateCount);
    printOut("\r\n");
}

void delayEstimation_returnIntermediateLsBuf(const DelayEstimation* de, float* dst, int back, int forward) {
    // With back and forward both 0 this is the entry that delayEstimation_delayLsBuf picks; back
    // goes to older blocks, forward to newer ones.
    std::memcpy(dst, de->line[wrap(de->corrIndex - de->shift - back - 1 + forward)], sizeof de->line[0]);
}

void delayEstimation_returnHistoryLsSample(const DelayEstimation* de, float* out, int a, int b, int bin, int c) {
    const float* entry = de->line[wrap(de->corrIndex - de->shift - a - b - c - 2)];
    out[0] = entry[2 * bin];
    out[1] = entry[2 * bin + 1];
}

}  // namespace kz30
