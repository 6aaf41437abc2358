/*
 * Three positions chase each other round one ring: shell_input writes a block, shell_process
 * scales an older block by a gain ramp, and shell_output adds a still older one to the caller's
 * buffer. Each moves 480 samples per call, so the calls must stay in step, one of each per block.
 * Process has to run before output, because the block being read overlaps the one being scaled by
 * 192 samples. The gain follows microphone, noise and loudspeaker levels through a smoothed state
 * that rises and falls at different speeds.
 */
#include "plugins/audio/external/audio-kz30/src/shell/shell.h"

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"
#include "plugins/audio/external/audio-kz30/src/lsprocess/lsprocess.h"
#include "plugins/audio/external/audio-kz30/src/noisered/noisereduction.h"

namespace kz30 {

namespace {
constexpr int kBlockLen = 480;
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

Shell* shell_create() {
    auto* sh = static_cast<Shell*>(plainCalloc(sizeof(Shell)));
    if (sh == nullptr) {
        printErr("shell_create: Could not allocate pShell\n");
    }
    return sh;
}

void shell_destroy(Shell* sh) { plainFree(sh); }

// Wipes the ring and the tunings, so setters must be called afterwards. Starting the ramp at 768
// and the output at 480 means a sample is scaled 768 samples after it was written and read after
// 1056 (1536 - 480).
void shell_init(Shell* sh, int lsChannels) {
    std::memset(sh, 0, sizeof *sh);
    sh->writeIndex = 0;
    sh->outIndex = 480;
    sh->rampIndex = 768;
    sh->shellOn = lsChannels < 2 ? 1 : 0;
    sh->lslevAdjust = 3.0f;
    sh->noisegnAdjust = 1.6f;
    sh->nlpgAdjust = 1.0f;
    sh->varIncSpeed = 0.2f;
    sh->varDecSpeed = 0.8f;
}

void shell_input(Shell* sh, const float* mic) {
    // A block may cross the end of the ring: at writeIndex 1440, 96 samples go to the end and 384
    // to the start.
    int first = kShellRing - sh->writeIndex < kBlockLen ? kShellRing - sh->writeIndex : kBlockLen;
    std::memcpy(sh->ring + sh->writeIndex, mic, sizeof(float) * first);
    std::memcpy(sh->ring, mic + first, sizeof(float) * (kBlockLen - first));
    sh->writeIndex = (sh->writeIndex + kBlockLen) % kShellRing;
}

void shell_output(Shell* sh, float* out) {
    for (int j = 0; j < kBlockLen; ++j) {
        // Adds to what the buffer already holds, so the caller must fill it first.
        out[j] += sh->ring[(sh->outIndex + j) % kShellRing];
    }
    sh->outIndex = (sh->outIndex + kBlockLen) % kShellRing;
}

float shell_process(Shell* sh, const Noired* nr, const Ls* ls) {
    float c = nr->nlpFullGain;
    float aMic = 0.0f, aNoise = 0.0f, aFast = 0.0f;
    for (int i = 4; i < 116; ++i) {
        aMic += nr->micLevel[i];
        aNoise += nr->noiseLevel[i];
        aFast += nr->noiseInputLevel[i];
    }
    float m = 0.0f;
    // Only two channels have a smoothing row. The louder one counts, and with no channels m stays
    // 0.
    for (int ch = 0; ch < ls->channels && ch < 2; ++ch) {
        const float* spectrum = ls->analysis[ch]->fftout;
        float* s = sh->lsSmoothed[ch];
        float sum = 0.0f;
        for (int k = 0; k < kShellBins; ++k) {
            int b = k + 4;
            // For a steady input this settles at half of |re| + |im|, since 0.0625 / (1 - 0.875) =
            // 0.5.
            s[k] = 0.875f * s[k] + 0.0625f * (std::fabs(spectrum[2 * b]) + std::fabs(spectrum[2 * b + 1]));
            sum += s[k];
        }
        m = sum > m ? sum : m;
    }
    float cp = c * sh->nlpgAdjust;
    cp = cp < 1.0f ? cp : 1.0f;
    // With the default adjustment of 1.6, noise at 0.3 of the microphone level gives 1 and noise
    // at 0.8 gives 0. The tiny constant avoids dividing by zero in silence.
    float u = clamp01((1.0f - 1.25f * aNoise / (aMic + 1e-35f)) * sh->noisegnAdjust);
    // With the default 3.0 this reaches 0 once the loudspeaker sum is a third of aFast; at a tenth
    // it is 0.77.
    float v = clamp01(1.1f * (1.0f - sh->lslevAdjust * m / (aFast + 1e-35f)));
    float w = cp * u * v;
    w = w > 0.0f ? w : 0.0f;
    float a = w >= sh->state ? sh->varIncSpeed : sh->varDecSpeed;
    // With the default speeds and w = 1 the state climbs from 0 to 0.165 and then 0.31; with w = 0
    // it drops from 1 to 0.165 in one block. There is no lower limit, so it goes below 0 while w
    // stays at 0 and needs extra blocks to open again.
    float next = 1.1f * ((1.0f - a) * sh->state + a * w - 0.05f);
    sh->state = next < 1.33f ? next : 1.33f;
    // Switching the shell off forces the gain to 0 while the state keeps tracking.
    float d = sh->shellOn ? clamp01(sh->state) : 0.0f;
    sh->gain = d;

    float e = sh->prevGain;
    // The factor is about 1/480. The ramp starts at the old gain and stops one step short of the
    // new one, where the next block begins, so there is no jump.
    float f = (d - e) * 0.0020833332f;
    for (int j = 0; j < kBlockLen; ++j) {
        sh->ring[(sh->rampIndex + j) % kShellRing] *= e + static_cast<float>(j) * f;
    }
    sh->rampIndex = (sh->rampIndex + kBlockLen) % kShellRing;
    sh->prevGain = d;

    if (sh->debug == 67) {
        float values[10] = {aMic, aNoise, m, aFast, cp, v, u, w, sh->state, d};
        for (int i = 0; i < 10; ++i) {
            sh->debugSums.v[i] += values[i];
        }
        // Prints the means of 20 blocks (0.05 is 1/20), with v ahead of u, then starts new sums.
        if (++sh->debugSums.count == 20) {
            const float* x = sh->debugSums.v;
            printOut("  %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e, %8.2e\n", x[0] * 0.05f,
                     x[1] * 0.05f, x[2] * 0.05f, x[3] * 0.05f, x[4] * 0.05f, x[5] * 0.05f, x[6] * 0.05f,
                     x[7] * 0.05f, x[8] * 0.05f, x[9] * 0.05f);
            sh->debugSums = ShellDebugSums{};
        }
    }
    return d;
}

void shell_setShellOn(Shell* sh, unsigned on) {
    // Only the low byte counts, so 256 switches the shell off.
    sh->shellOn = static_cast<uint8_t>(on & 0xFF);
    printOut("shell is set %s\n\n", onOff(sh->shellOn));
}
void shell_setlslevAdjust(Shell* sh, float v) {
    sh->lslevAdjust = v;
    printOut("pShell->lslevAdjust is set to %4.2f \n", v);
}
void shell_setnoisegnAdjust(Shell* sh, float v) {
    sh->noisegnAdjust = v;
    printOut("pShell->noisegnAdjust is set to %4.2f \n", v);
}
void shell_setnlpgAdjust(Shell* sh, float v) {
    sh->nlpgAdjust = v;
    printOut("pShell->nlpgAdjust is set to %4.2f \n", v);
}
void shell_setvarIncSpeed(Shell* sh, float v) {
    sh->varIncSpeed = v;
    printOut("pShell->varIncSpeed is set to %4.2f \n", v);
}
void shell_setvarDecSpeed(Shell* sh, float v) {
    sh->varDecSpeed = v;
    printOut("pShell->varDecSpeed is set to %4.2f \n", v);
}
void shell_setDebug(Shell* sh, int level) {
    sh->debug = level;
    printOut("pShell->debug is set to %d \n", level);
}

void shell_status(const Shell* sh) {
    printOut("\rStatus: shell");
    printOut("\r\n   shellOn           - %s", onOff(sh->shellOn));
    printOut("\r\n   lslevAdjust       - %4.2f", sh->lslevAdjust);
    printOut("\r\n   noisegnAdjust     - %4.2f", sh->noisegnAdjust);
    printOut("\r\n   nlpgAdjust        - %4.2f", sh->nlpgAdjust);
    printOut("\r\n   varIncSpeed       - %4.2f", sh->varIncSpeed);
    printOut("\r\n   varDecSpeed       - %4.2f", sh->varDecSpeed);
    printOut("\r\n   debug             - %d", sh->debug);
    printOut("\r\n");
}

}  // namespace kz30
