// Decay estimation: one step per frame. Measures the fixed filters' tap energies band by
// band (8 bands per block), turns the energy ratio of taps 12..19 to taps 4..11 into a per-tap
// decay for the block, and once per cycle learns a new attack profile from the average shape
// of the fixed filters. A full cycle is 172 frames (1.72 s).
#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp_kernels.h"

namespace kz30 {

namespace {

const float kAttackTapsInit[kAttackTaps] = {0.2f, 0.5f, 3.0f, 3.0f, 3.0f, 2.8125f, 2.6367f, 2.4719f, 2.3174f, 2.1725f};
constexpr float kTiny = 1e-35f;
constexpr float kRatioLow = 0.0100225955f;   // 0.75^16
constexpr float kRatioHigh = 0.777265191f;   // (63/64)^16

}  // namespace

// Needs st->filtlen to be set. New and old profiles start out equal, so echocomp_stepSizes finds
// matching gains whichever of them it picks.
void echocomp_decayInit(echocomp_state* st) {
    DecayAttack* da = st->decay_attack;
    for (int c = 0; c < 2; ++c) {
        std::memcpy(da->attackTaps[c], kAttackTapsInit, sizeof kAttackTapsInit);
        std::memcpy(da->attackTapsOld[c], kAttackTapsInit, sizeof kAttackTapsInit);
        da->attackLen[c] = da->attackLenOld[c] = 7;
        float sum = 0.0f;
        for (int j = 0; j < 7; ++j) {
            sum += kAttackTapsInit[j];
        }
        da->attackSum[c] = da->attackSumOld[c] = sum;
        std::memset(da->filter_power[c], 0, sizeof(float) * kFilterPowerTaps);
    }
    std::memcpy(da->decay, decay_default, sizeof da->decay);
    std::memcpy(da->decayDefault, decay_default, sizeof da->decayDefault);
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < kEcBands; ++k) {
            da->decay_attack_gain[c][k] = echocomp_profileGain(st->filtlen[k], kAttackTapsInit, 7, decay_default[k]);
        }
    }
    da->decayS1 = da->decayS2 = 0.0f;
    da->decayBand = 0;
    da->decayPhase = 0;
    da->decayBands = 159;
}

// Each call does one step and leaves its place in decayBand and decayPhase. A block takes eight
// measuring calls and one computing call, so the 19 blocks up to band 151 take 171 calls, and the
// closing step makes 172.
void echocomp_find_decay(echocomp_state* st, float** fixed) {
    DecayAttack* da = st->decay_attack;
    const int channels = st->channels;
    const int last = (da->decayBands / 8) * 8;  // 152
    int d = da->decayBand;

    if (d >= 0 && da->decayPhase == 0) {
        int len = st->filtlen[d];
        for (int c = 0; c < channels; ++c) {
            const float* f = fixed[c] + st->bandOffset[d];
            for (int j = 0; j < len; ++j) {
                float p = f[2 * j] * f[2 * j] + f[2 * j + 1] * f[2 * j + 1];
                if (p > kTiny && j < kFilterPowerTaps) {
                    da->filter_power[c][j] += std::sqrt(p);
                }
                if (j >= 4 && j <= 11) {
                    da->decayS1 += p;
                } else if (j >= 12 && j <= 19) {
                    da->decayS2 += p;
                }
            }
        }
        // At the end of a block decayBand stays on its last band, for example 7, so that the next
        // call computes bands 0 to 7 from it.
        if ((d + 1) % 8 != 0) {
            da->decayBand = static_cast<int16_t>(d + 1);
        } else {
            da->decayPhase = 1;
        }
        return;
    }

    if (d >= 0) {
        float r;
        if (da->decayS1 <= kTiny) {
            r = da->decayDefault[d];
        } else {
            float ratio = da->decayS2 / da->decayS1;
            ratio = ratio < kRatioLow ? kRatioLow : (ratio > kRatioHigh ? kRatioHigh : ratio);
            // The two windows lie 8 taps apart and hold energies, so an amplitude falling by r per
            // tap gives a ratio of r^16. The clamp keeps a measured r between 0.75 and 63/64, so
            // the division by r - 1 below stays defined.
            r = std::pow(ratio, 1.0f / 16.0f);
        }
        int len = st->filtlen[d];
        for (int c = 0; c < channels; ++c) {
            int n = da->attackLen[c];
            // Closed form of the tail sum that echocomp_profileGain adds up in a loop. With len =
            // 10 and n = 7 the fraction is (r^4 - r) / (r - 1) = r + r^2 + r^3.
            float sum = da->attackSum[c] + da->attackTaps[c][n - 1] * (powf_to_n(r, len - n + 1) - r) / (r - 1.0f);
            float g = static_cast<float>(len) / sum;
            for (int k = d - 7; k <= d; ++k) {
                da->decay_attack_gain[c][k] = g;
            }
        }
        for (int k = d - 7; k <= d; ++k) {
            da->decay[k] = r;
        }
        da->decayS1 = da->decayS2 = 0.0f;
        if (d + 1 == last) {
            da->decayBand = -1;
        } else {
            da->decayPhase = 0;
            da->decayBand = static_cast<int16_t>(d + 1);
        }
        return;
    }

    // Closing step of the cycle.
    for (int k = last; k < kEcBands; ++k) {
        // Bands from 152 up are not measured and follow band 151.
        da->decay[k] = da->decay[last - 1];
        for (int c = 0; c < channels; ++c) {
            da->decay_attack_gain[c][k] = da->decay_attack_gain[c][last - 1];
        }
    }
    for (int c = 0; c < channels; ++c) {
        // The gains now in use were made for the current profile, so it has to be kept as the old
        // one until each block gets new gains in the next cycle.
        da->attackLenOld[c] = da->attackLen[c];
        da->attackSumOld[c] = da->attackSum[c];
        std::memcpy(da->attackTapsOld[c], da->attackTaps[c], sizeof da->attackTaps[c]);

        float* taps = da->attackTaps[c];
        float* power = da->filter_power[c];
        for (int j = 0; j < kAttackTaps; ++j) {
            taps[j] = power[j] > kTiny ? power[j] : kTiny;
        }
        int q = 0;
        float pk = power[0] > kTiny ? power[0] : kTiny;
        for (int j = 1; j < kFilterPowerTaps; ++j) {
            float v = power[j] > kTiny ? power[j] : kTiny;
            if (v > pk) {
                pk = v;
                q = j;
            }
        }
        std::memset(power, 0, sizeof(float) * kFilterPowerTaps);
        // The search covers all 35 taps, but only a peak at 2 to 7 is accepted, which keeps q + 2
        // within the ten profile taps. Otherwise the initial profile returns, whose first 3.0 is
        // at tap 2.
        if (q < 2 || q > 7) {
            std::memcpy(taps, kAttackTapsInit, sizeof kAttackTapsInit);
            q = 2;
            pk = 3.0f;
        }
        da->attackLen[c] = q + 3;
        // Going back from the peak, each tap is held between a tenth of its right neighbour and
        // that neighbour, so the profile never falls before the peak. Next to a peak of 3, a tap
        // of 0.1 becomes 0.3.
        for (int j = q - 1; j >= 0; --j) {
            float lo = 0.001f * pk;
            float rel = 0.1f * taps[j + 1];
            lo = lo > rel ? lo : rel;
            if (taps[j] < lo) {
                taps[j] = lo;
            } else if (taps[j] > taps[j + 1]) {
                taps[j] = taps[j + 1];
            }
        }
        // The two taps after the peak get a lower limit only; the geometric tail then continues
        // from the second one.
        for (int j = q + 1; j <= q + 2; ++j) {
            float v = taps[j];
            float a = 0.001f * pk, b = 0.1f * taps[j - 1];
            v = v > a ? v : a;
            taps[j] = v > b ? v : b;
        }
        float sum = 0.0f;
        for (int j = 0; j <= q + 2; ++j) {
            sum += taps[j];
        }
        da->attackSum[c] = sum;
    }
    da->decayPhase = 0;
    da->decayBand = 0;
}

}  // namespace kz30
