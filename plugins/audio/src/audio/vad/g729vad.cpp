/*
 * Classifies 10 ms frames of 8 kHz speech as voice or noise by comparing four features with a
 * running model of the background. Each call filters the frame into a 240-sample history, derives
 * the LP filter and line spectral frequencies, and measures energy, low-band energy, spectral
 * distance and zero crossings. The first 32 frames seed the model; after that makeDecision gives a
 * raw verdict, which is smoothed using earlier verdicts. The model is then updated for the next
 * frame. All state lives in G729Vad, so each stream needs its own, fed in order.
 */
#include "plugins/audio/src/audio/vad/g729vad.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kM = 10;        // LP order
constexpr int kNp = 12;       // autocorrelation order of the detector
constexpr int kFrame = 80;
constexpr int kWindow = 240;
constexpr int kInitFrames = 32;
constexpr int kInitCount = 20;
constexpr float kNoiseEnergyFloor = 21.0f;  // dB: below this a frame is never speech
constexpr float kSdThreshold = 0.002532959f;
constexpr int kGrid = 50;

// Autocorrelation of the low-band filter's impulse response: the low-band energy is a
// weighted sum of the frame's autocorrelation.
constexpr double kLowBand[kNp + 1] = {0.24017939691329,  0.21398822343783,  0.14767692339633,  0.07018811903116,
                                      0.00980856433051,  -0.02015934721195, -0.02388269958005, -0.01480076155002,
                                      -0.00503292155509, 0.00012141366508,  0.00119354245231,  0.00065908718613,
                                      0.00015015782285};

// The decision's boundaries in the space of energy, low-band energy, spectral distortion and
// zero-crossing differences to the background noise.
constexpr float kA[14] = {0.00175f, -0.004545455f, -25.0f, 20.0f, 0.0f, 8800.0f, 0.0f,
                          25.0f,    -29.09091f,    0.0f,   14000.0f, 0.928571f, -1.5f, 0.714285f};
// kA holds slopes and kB offsets, paired by index with the tests in makeDecision. Slopes 4, 6 and
// 9 are zero because those tests compare with a constant.
constexpr float kB[14] = {0.00085f, 0.001159091f, -5.0f, -6.0f, -4.7f, -12.2f, 0.0009f,
                          -7.0f,    -4.8182f,     -5.3f, -15.5f, 1.14285f, -9.0f, -2.1428571f};

enum { NOISE = 0, VOICE = 1 };

// The window rises over 200 samples and falls over the last 40, so its peak lies inside the newest
// frame and no look-ahead is needed. The lag factors widen spectral peaks slightly, which helps
// keep the recursion stable. The grid runs from 1 down to -1, so roots come out in order of rising
// frequency.
struct Tables {
  float window[kWindow];
  float lag[kNp + 1];
  double grid[kGrid + 1];
  Tables() {
    for (int n = 0; n < 200; ++n) window[n] = float(0.54 - 0.46 * std::cos(2 * M_PI * n / 399.0));
    for (int n = 200; n < kWindow; ++n) window[n] = float(std::cos(2 * M_PI * (n - 200) / 159.0));
    lag[0] = 1.0001f;  // white-noise correction
    for (int k = 1; k <= kNp; ++k) {
      const double f = 2 * M_PI * 60.0 * k / 8000.0;
      lag[k] = float(std::exp(-0.5 * f * f));
    }
    for (int j = 0; j <= kGrid; ++j) grid[j] = std::cos(M_PI * j / kGrid);
  }
};
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

// The old_ fields hold the last usable analysis, for frames where the recursion or the root search
// fails. The mean_ fields are the background model, and the markers and counters drive the
// smoothing.
struct G729Vad {
  // Pre-processing filter state.
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float speech[kWindow] = {};
  float old_a[kM + 1] = {1};
  float old_rc[2] = {};
  double old_lsp[kM] = {};
  int frame_count = 0;
  int prev_marker = VOICE, pprev_marker = VOICE;
  float prev_energy = 0;
  // Background-noise characteristics.
  float mean_e = 0, mean_se = 0, mean_sle = 0, mean_szc = 0;
  float mean_lsf[kM] = {};
  int less_count = 0, count_update = 0, count_sil = 0, count_ext = 0;
  int flag = 1;
  float min_buffer[16];
  float min = FLT_MAX, prev_min = FLT_MAX, next_min = FLT_MAX;
};

namespace {

// Levinson-Durbin: a[0..10] and reflection coefficients; false when unstable.
bool levinson(const double* r, float* a, float* rc) {
  double aa[kM + 1] = {1.0}, tmp[kM + 1];
  double err = r[0];
  for (int i = 1; i <= kM; ++i) {
    double acc = r[i];
    for (int j = 1; j < i; ++j) acc += aa[j] * r[i - j];
    if (err <= 0) return false;
    const double k = -acc / err;
    if (std::fabs(k) >= 1.0) return false;
    rc[i - 1] = float(k);
    // The update reads coefficients from both ends, so it needs a copy of the previous order's
    // values.
    std::memcpy(tmp, aa, sizeof aa);
    for (int j = 1; j < i; ++j) aa[j] = tmp[j] + k * tmp[i - j];
    aa[i] = k;
    err *= (1 - k * k);
  }
  for (int i = 0; i <= kM; ++i) a[i] = float(aa[i]);
  return true;
}

double chebyshev(double x, const double* f) {
  // T5(x) + f1 T4(x) + ... + f4 T1(x) + f5 / 2 by Clenshaw recurrence, x = cos(w).
  double b2 = 1.0, b1 = 2 * x + f[1], b0 = 0;
  for (int i = 2; i < 5; ++i) {
    b0 = 2 * x * b1 - b2 + f[i];
    b2 = b1;
    b1 = b0;
  }
  return x * b1 - b2 + 0.5 * f[5];
}

// Line spectral pairs (cosine domain) of the LP filter; false when fewer than ten were found.
bool lpcToLsp(const float* a, double* lsp) {
  double f1[6], f2[6];
  f1[0] = f2[0] = 1.0;
  for (int i = 0; i < 5; ++i) {
    // Forms the sum and difference polynomials with their fixed roots at -1 and 1 divided out,
    // leaving five roots each.
    f1[i + 1] = a[i + 1] + a[kM - i] - f1[i];
    f2[i + 1] = a[i + 1] - a[kM - i] + f2[i];
  }
  const double* grid = tables().grid;
  int found = 0, j = 0;
  const double* coef = f1;
  double xlow = grid[0], ylow = chebyshev(xlow, coef);
  while (found < kM && j < kGrid) {
    double xhigh = xlow, yhigh = ylow;
    xlow = grid[++j];
    ylow = chebyshev(xlow, coef);
    if (ylow * yhigh > 0) continue;
    // Four halvings, then linear interpolation between the bracketing points.
    for (int b = 0; b < 4; ++b) {
      const double xmid = 0.5 * (xlow + xhigh), ymid = chebyshev(xmid, coef);
      if (ylow * ymid <= 0) {
        yhigh = ymid, xhigh = xmid;
      } else {
        ylow = ymid, xlow = xmid;
      }
    }
    const double x = yhigh == ylow ? xlow : xlow - ylow * (xhigh - xlow) / (yhigh - ylow);
    lsp[found++] = x;
    // Roots of the two polynomials alternate along the axis, so each hit switches to the other
    // one. The search resumes at the root itself, since the next may lie in the same grid
    // interval.
    coef = coef == f1 ? f2 : f1;
    xlow = x;
    ylow = chebyshev(xlow, coef);
  }
  return found == kM;
}

// The differences are background minus frame, so a louder frame gives negative values: dSE below
// -4.7 means more than 4.7 dB above the noise. One passing test is enough for VOICE; NOISE
// requires all fourteen to fail.
int makeDecision(float dSLE, float dSE, float SD, float dSZC) {
  if (SD > kA[0] * dSZC + kB[0]) return VOICE;
  if (SD > kA[1] * dSZC + kB[1]) return VOICE;
  if (dSE < kA[2] * dSZC + kB[2]) return VOICE;
  if (dSE < kA[3] * dSZC + kB[3]) return VOICE;
  if (dSE < kB[4]) return VOICE;
  if (dSE < kA[5] * SD + kB[5]) return VOICE;
  if (SD > kB[6]) return VOICE;
  if (dSLE < kA[7] * dSZC + kB[7]) return VOICE;
  if (dSLE < kA[8] * dSZC + kB[8]) return VOICE;
  if (dSLE < kB[9]) return VOICE;
  if (dSLE < kA[10] * SD + kB[10]) return VOICE;
  if (dSLE > kA[11] * dSE + kB[11]) return VOICE;
  if (dSLE < kA[12] * dSE + kB[12]) return VOICE;
  if (dSLE < kA[13] * dSE + kB[13]) return VOICE;
  return NOISE;
}

void updateMinimum(G729Vad* v, float energy) {
  // The lowest frame energy of the last 128 frames, from 16 minima of 8 frames each.
  v->next_min = std::min(v->next_min, energy);
  if (v->frame_count % 8 == 0) {
    std::memmove(v->min_buffer, v->min_buffer + 1, sizeof(float) * 15);
    v->min_buffer[15] = v->next_min;
    v->next_min = FLT_MAX;
    v->prev_min = *std::min_element(v->min_buffer, v->min_buffer + 16);
  }
  // Including the unfinished block lets a new low take effect at once.
  v->min = std::min(v->prev_min, v->next_min);
}

}  // namespace

G729Vad* MavoIPPVAD_G729FP_Init() {
  auto* v = new (std::nothrow) G729Vad();
  if (!v) return nullptr;
  // Unfilled slots must never win the minimum.
  for (float& m : v->min_buffer) m = FLT_MAX;
  // Evenly spaced pairs stand in if the root search fails on the very first frame.
  for (int i = 0; i < kM; ++i) v->old_lsp[i] = std::cos(M_PI * (i + 1) / (kM + 1));
  return v;
}

void MavoIPPVAD_G729FP_Cleanup(G729Vad* v) { delete v; }

float g729vad_mean_energy(const G729Vad* v) { return v ? v->mean_se : 0.0f; }

int MavoIPPVAD_G729FP(int mode, G729Vad* v, const int16_t* frame, uint8_t* description, int* type) {
  // Rejected before any state changes, so a failed call does not disturb the stream. The
  // description pointer may be null.
  if (!v || !frame || !type || mode != 0) return -1;
  const Tables& t = tables();
  // Pre-processing: 140 Hz high-pass with the input halved.
  std::memmove(v->speech, v->speech + kFrame, sizeof(float) * (kWindow - kFrame));
  float* in = v->speech + kWindow - kFrame;
  for (int i = 0; i < kFrame; ++i) {
    const float x0 = float(frame[i]);
    const float y0 = 0.46363718f * x0 - 0.92724705f * v->x1 + 0.46363718f * v->x2 + 1.9059465f * v->y1 - 0.9114024f * v->y2;
    v->x2 = v->x1, v->x1 = x0, v->y2 = v->y1, v->y1 = y0;
    in[i] = y0;
  }
  // Wrapping to 256 keeps the count beyond the 32 and 128 frame limits, so the start-up phase is
  // not repeated.
  if (++v->frame_count == 32767) v->frame_count = 256;

  float w[kWindow];
  for (int n = 0; n < kWindow; ++n) w[n] = v->speech[n] * t.window[n];
  double r[kNp + 1];
  for (int k = 0; k <= kNp; ++k) {
    double s = 0;
    for (int n = k; n < kWindow; ++n) s += double(w[n]) * w[n - k];
    r[k] = s;
  }
  // Digital silence would otherwise lead to a logarithm of zero; with this floor it reads as about
  // -23.8 dB.
  if (r[0] < 1.0) r[0] = 1.0;
  // Taken before the lag factors, so the white-noise correction does not enter the frame energy.
  const double energyRaw = r[0];
  for (int k = 0; k <= kNp; ++k) r[k] *= t.lag[k];

  float a[kM + 1], rc[kM] = {};
  if (!levinson(r, a, rc)) {
    std::memcpy(a, v->old_a, sizeof a);
    rc[0] = v->old_rc[0];
    rc[1] = v->old_rc[1];
  } else {
    std::memcpy(v->old_a, a, sizeof a);
    v->old_rc[0] = rc[0];
    v->old_rc[1] = rc[1];
  }
  double lsp[kM];
  if (!lpcToLsp(a, lsp)) std::memcpy(lsp, v->old_lsp, sizeof lsp);
  std::memcpy(v->old_lsp, lsp, sizeof lsp);
  float lsf[kM];
  for (int i = 0; i < kM; ++i) lsf[i] = float(std::acos(std::clamp(lsp[i], -1.0, 1.0)) / (2 * M_PI));

  // Features.
  const float energy = float(10.0 * std::log10(energyRaw / kWindow));
  double low = r[0] * kLowBand[0];
  // Autocorrelation is symmetric, so each lag above zero counts twice. Some weights are negative,
  // hence the lower limit before the logarithm.
  for (int i = 1; i <= kNp; ++i) low += 2.0 * r[i] * kLowBand[i];
  const float energyLow = float(10.0 * std::log10(std::max(low, 1e-10) / kWindow));
  float sd = 0;
  for (int i = 0; i < kM; ++i) sd += (lsf[i] - v->mean_lsf[i]) * (lsf[i] - v->mean_lsf[i]);
  int crossings = 0;
  // The first comparison reaches back to the last sample of the previous frame. Eight crossings
  // give 0.1.
  for (int i = kWindow - kFrame; i < kWindow; ++i) crossings += (v->speech[i] >= 0) != (v->speech[i - 1] >= 0);
  const float zc = float(crossings) / kFrame;
  updateMinimum(v, energy);

  int marker = VOICE;
  const int fc = v->frame_count;
  if (fc <= kInitFrames) {
    if (energy < kNoiseEnergyFloor) {
      ++v->less_count;
      marker = NOISE;
    } else {
      // Only frames at or above the energy floor are averaged. If frames 1 to 4 were quiet, frame
      // 5 has n = 1 and sets the means outright.
      const float n = float(fc - v->less_count);
      v->mean_e = (v->mean_e * (n - 1) + energy) / n;
      v->mean_szc = (v->mean_szc * (n - 1) + zc) / n;
      for (int i = 0; i < kM; ++i) v->mean_lsf[i] = (v->mean_lsf[i] * (n - 1) + lsf[i]) / n;
    }
  }
  if (fc >= kInitFrames) {
    // Frame 32 runs both phases, so its own values are in the average first. The noise is assumed
    // to lie below that average: a mean of 50 dB seeds 40 and 38.
    if (fc == kInitFrames) {
      v->mean_se = v->mean_e - 10.0f;
      v->mean_sle = v->mean_e - 12.0f;
    }
    const float dSE = v->mean_se - energy;
    const float dSLE = v->mean_sle - energyLow;
    const float dSZC = v->mean_szc - zc;
    marker = energy < kNoiseEnergyFloor ? NOISE : makeDecision(dSLE, dSE, sd, dSZC);

    bool vflag = false;
    // Holds VOICE for a frame that follows speech and is still over 2 dB above the noise. vflag
    // protects this from the low-energy override further down.
    if (v->prev_marker == VOICE && marker == NOISE && energy > v->mean_se + 2.0f && energy > kNoiseEnergyFloor) {
      marker = VOICE;
      vflag = true;
    }
    // Extends speech after two voiced frames while the energy stays within 3 dB. The fifth
    // extension clears flag, which denies the next frame one and then re-arms.
    if (v->flag == 1) {
      if (v->pprev_marker == VOICE && v->prev_marker == VOICE && marker == NOISE &&
          std::fabs(v->prev_energy - energy) <= 3.0f) {
        ++v->count_ext;
        marker = VOICE;
        vflag = true;
        if (v->count_ext > 4) {
          v->count_ext = 0;
          v->flag = 0;
        }
      }
    } else {
      v->flag = 1;
    }
    if (marker == NOISE) ++v->count_sil;
    // After more than ten noise frames, a VOICE verdict without a rise over 3 dB is taken back
    // once. This must precede the reset below, which would erase the count.
    if (marker == VOICE && v->count_sil > 10 && energy - v->prev_energy <= 3.0f) {
      marker = NOISE;
      v->count_sil = 0;
    }
    if (marker == VOICE) v->count_sil = 0;
    if (energy < v->mean_se + 3.0f && fc > 128 && !vflag && rc[1] < 0.6f) marker = NOISE;

    // Learning depends on the features, not on the marker, so a frame marked VOICE can still
    // update the background.
    if (energy < v->mean_se + 3.0f && rc[1] < 0.75f && sd < kSdThreshold) {
      ++v->count_update;
      float coef, coefZc, coefSd;
      // Adaptation starts fast and slows as updates accumulate. With mean_se 40 and energy 42, an
      // early update gives 40.5, a late one 40.01.
      if (v->count_update < kInitCount) {
        coef = 0.75f, coefZc = 0.8f, coefSd = 0.6f;
      } else if (v->count_update < kInitCount + 10) {
        coef = 0.95f, coefZc = 0.92f, coefSd = 0.65f;
      } else if (v->count_update < kInitCount + 20) {
        coef = 0.97f, coefZc = 0.94f, coefSd = 0.70f;
      } else if (v->count_update < kInitCount + 30) {
        coef = 0.99f, coefZc = 0.96f, coefSd = 0.75f;
      } else if (v->count_update < kInitCount + 40) {
        coef = 0.995f, coefZc = 0.99f, coefSd = 0.75f;
      } else {
        coef = 0.995f, coefZc = 0.998f, coefSd = 0.75f;
      }
      v->mean_se = coef * v->mean_se + (1 - coef) * energy;
      v->mean_sle = coef * v->mean_sle + (1 - coef) * energyLow;
      v->mean_szc = coefZc * v->mean_szc + (1 - coefZc) * zc;
      for (int i = 0; i < kM; ++i) v->mean_lsf[i] = coefSd * v->mean_lsf[i] + (1 - coefSd) * lsf[i];
    }
    // Recovers when the model has drifted under the recent minimum or over 10 dB above it. It
    // waits until all 16 minima are filled, and resetting the count brings back fast adaptation.
    if (fc > 128 && ((v->mean_se < v->min && sd < kSdThreshold) || v->mean_se > v->min + 10.0f)) {
      v->mean_se = v->min;
      v->count_update = 0;
    }
  }
  v->prev_energy = energy;
  // Must come before prev_marker is overwritten, or both would hold the current verdict.
  v->pprev_marker = v->prev_marker;
  v->prev_marker = marker;

  *type = marker == VOICE ? 0 : 1;
  // Writes 11 bytes for noise frames and leaves the buffer alone for voice. The first is the
  // background level, not this frame's: 40 dB gives 80 - 40 = 40. The others centre the reflection
  // coefficients on 127, so 0.5 becomes 63 + 127 = 190.
  if (marker == NOISE && description) {
    description[0] = uint8_t(int(80 - int(v->mean_se + 0.5f)) & 0xff);
    for (int i = 0; i < kM; ++i) description[i + 1] = uint8_t((int(rc[i] * 32768.0f / 258.0f) + 127) & 0xff);
  }
  return 0;
}
