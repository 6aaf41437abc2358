// The shell: keeps the (high-passed) microphone signal in a ring and returns part of it,
// scaled by a gain D, to the output, while the same share is taken out of the processed
// spectrum. A sample written by shell_input reaches the output 1056 samples (22 ms) later,
// the delay of the default filter bank.
#pragma once

#include <cstdint>

namespace kz30 {

struct Noired;
struct Ls;

constexpr int kShellRing = 1536;
constexpr int kShellBins = 112;  // loudspeaker bins 4..115

struct ShellDebugSums {
    float v[10];
    int count;
};

struct Shell {
    float ring[kShellRing];
    float gain;
    float prevGain;
    float state;
    int writeIndex;
    int outIndex;
    int rampIndex;
    uint8_t shellOn;
    float lslevAdjust;
    float noisegnAdjust;
    float nlpgAdjust;
    float varIncSpeed;
    float varDecSpeed;
    float lsSmoothed[2][kShellBins];
    int debug;
    ShellDebugSums debugSums;
};

Shell* shell_create();
void shell_destroy(Shell* sh);
void shell_init(Shell* sh, int lsChannels);
void shell_input(Shell* sh, const float* micBlock);
float shell_process(Shell* sh, const Noired* nr, const Ls* ls);
void shell_output(Shell* sh, float* outBlock);
inline Shell* shell_load(Shell* sh) { return sh; }
inline void shell_flush(Shell*) {}
void shell_setShellOn(Shell* sh, unsigned on);
void shell_setlslevAdjust(Shell* sh, float v);
void shell_setnoisegnAdjust(Shell* sh, float v);
void shell_setnlpgAdjust(Shell* sh, float v);
void shell_setvarIncSpeed(Shell* sh, float v);
void shell_setvarDecSpeed(Shell* sh, float v);
void shell_setDebug(Shell* sh, int level);
void shell_status(const Shell* sh);

}  // namespace kz30
