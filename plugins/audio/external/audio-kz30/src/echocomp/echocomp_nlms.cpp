// The two-channel kernel: a normalised LMS over both loudspeaker channels (conjugated taps,
// no deferred coefficient). The system runs one channel; this path serves stereo callers.
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp_kernels.h"

namespace kz30 {

// Each band's output sums conj(A) x over the taps of both channels, so a band has one ya and one
// yf value, just as nlms_adaptStereo takes one error per band. Results land at the absolute band
// index, and entries outside s..e-1 stay as they were. The return value is the largest squared tap
// magnitude of the adaptive filters alone: a tap of 3 + 4i gives 25, an empty range 0.
float nlms_filterStereo(const echocomp_state* st, float** history, float** adapt, float** fixed, float* ya,
                        float* yf, int s, int e) {
    float peak = 0.0f;
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k];
        int len = st->filtlen[k];
        float ar = 0, ai = 0, fr = 0, fi = 0;
        for (int c = 0; c < 2; ++c) {
            const float* x = history[c] + off;
            const float* a = adapt[c] + off;
            const float* f = fixed[c] + off;
            for (int j = 0; j < len; ++j) {
                float xr = x[2 * j], xi = x[2 * j + 1];
                float tr = a[2 * j], ti = a[2 * j + 1];
                ar += tr * xr + ti * xi;
                ai += tr * xi - ti * xr;
                fr += f[2 * j] * xr + f[2 * j + 1] * xi;
                fi += f[2 * j] * xi - f[2 * j + 1] * xr;
                float p = tr * tr + ti * ti;
                peak = p > peak ? p : peak;
            }
        }
        ya[2 * k] = ar;
        ya[2 * k + 1] = ai;
        yf[2 * k] = fr;
        yf[2 * k + 1] = fi;
    }
    return peak;
}

void nlms_adaptStereo(echocomp_state* st, float** history, float** adapt, const float* ea, int s, int e) {
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k];
        int len = st->filtlen[k];
        float p[2] = {0, 0};
        for (int c = 0; c < 2; ++c) {
            const float* x = history[c] + off;
            const float* mu2 = st->mu2[c] + off;
            for (int j = 0; j < len; ++j) {
                p[c] += mu2[2 * j] * (x[2 * j] * x[2 * j] + x[2 * j + 1] * x[2 * j + 1]);
            }
        }
        // Both channels share one normaliser because they correct the same error. On the same
        // history the update moves the output by ea * P / (P + nlmsDelta), with P = p[0] + p[1]: P
        // = 3 and nlmsDelta = 1 remove three quarters of the error. With an all-zero history
        // nlmsDelta alone keeps the divisor from zero.
        float m = 1.0f / (p[0] + st->nlmsDelta + p[1]);
        // A += mu m conj(Ea) x
        float er = ea[2 * k] * m, ei = -ea[2 * k + 1] * m;
        for (int c = 0; c < 2; ++c) {
            const float* x = history[c] + off;
            const float* mu2 = st->mu2[c] + off;
            float* a = adapt[c] + off;
            for (int j = 0; j < len; ++j) {
                float xr = x[2 * j], xi = x[2 * j + 1];
                a[2 * j] += mu2[2 * j] * (er * xr - ei * xi);
                a[2 * j + 1] += mu2[2 * j] * (er * xi + ei * xr);
            }
        }
        // Keeps the error as passed in, without the factor m and the sign flip that er and ei
        // carry.
        st->lastErrRe[k] = ea[2 * k];
        st->lastErrIm[k] = ea[2 * k + 1];
    }
}

int nlms_findBest(echocomp_state* st, float** adapt, float** fixed, int g, int s, int e) {
    // Called once for the whole range, since echocomp_decide also updates the weight and levels; a
    // call per band would repeat that update.
    int code = echocomp_decide(st, g);
    for (int k = s; k < e; ++k) {
        int off = st->bandOffset[k];
        int len = st->filtlen[k];
        for (int c = 0; c < 2; ++c) {
            float* a = adapt[c] + off;
            float* f = fixed[c] + off;
            for (int j = 0; j < 2 * len; ++j) {
                // A code other than -3, 1 and -1 leaves both filters as they are.
                if (code == -3) {
                    a[j] = 0.0f;
                } else if (code == 1) {
                    f[j] = a[j];
                } else if (code == -1) {
                    a[j] = f[j];
                }
            }
        }
    }
    return code;
}

}  // namespace kz30
