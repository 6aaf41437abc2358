/*
 * Measures how a channel's recent audio repeats, then extends it by repetition. pitch_predict
 * finds a coarse lag on an 8 kHz copy and refines it at the stream rate, or fits a short predictor
 * when the signal is noise-like, and leaves the results in the context. predict takes its period
 * as an argument but reads noiseLike, predCoef, resEnergy and noiseMix from the context when
 * shaping, so the analysis must have run for that channel first. The acf scratch is reused between
 * steps, which fixes their order.
 */
#include "plugins/packetloss/concealer/packetloss_pitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/packetloss/concealer/mathfun_ti.h"
#include "plugins/packetloss/concealer/packetloss_measures.h"
#include "plugins/packetloss/concealer/packetloss_private.h"

namespace {

constexpr int kCoarseStart = 20;      // shortest lag at 8 kHz, 2.5 ms
constexpr int kNoiseSearchStart = 60;  // period of noise-like signal searched from 7.5 ms
constexpr float kLevelFloor = 0.0001f;
constexpr float kLevelJump = 5.0f;
constexpr float kGuard = 0.0001f;      // e + 0.0001 e: the reflection divisor
constexpr double kSeamFactor = 0.2;

// The coefficients belong to the error filter x[i] + a[0] x[i-1] + ..., hence the minus signs.
// With r = 1, 0.5, 0.25 and order 2, a[0] is -0.5 and e is 0.75; then acc is 0.25 - 0.25 = 0, so
// a[1] is 0 and e stays 0.75.
float durbin(const packetloss_state* ctx, const float* r, int order, float* a) {
  if (order < 1 || order > 5) {
    packetloss_print(ctx, "calcdurbin: order %d out of range\n", order);
    return 0.0f;
  }
  if (r[0] == 0.0f) {
    std::fill(a, a + order, 0.0f);
    return 0.0f;
  }
  float e = (r[0] * r[0] - r[1] * r[1]) / r[0];
  a[0] = -r[1] / r[0];
  for (int i = 1; i < order; ++i) {
    float acc = r[i + 1];
    for (int j = 0; j < i; ++j) acc += r[i - j] * a[j];
    const float k = float(-double(acc) / double(e + kGuard * e));
    if (std::fabs(k) >= 1.0f) {
      packetloss_print(ctx, "Packetloss calcdurbin unstable, clearing filter \n");
      std::fill(a + i, a + order, 0.0f);
      return e;
    }
    // The update reads a[] from both ends at once, so it needs the values from before this step.
    // Four are enough, as i is at most 4.
    float old[4];
    std::copy(a, a + i, old);
    for (int j = 0; j < i; ++j) a[j] = old[j] + k * old[i - 1 - j];
    a[i] = k;
    e = e * (1.0f - k * k);
  }
  return e;
}

// h[start .. start + n) of the channel's ring read as one sequence, oldest slot first.
void ringCopy(const packetloss_state* ctx, int ch, int start, int n, float* dst) {
  const int frame = 10 * ctx->fsKHz;
  while (n > 0) {
    // historyIdx is the oldest slot. At 16 kHz a slot holds 160 samples, so start 300 with n = 40
    // takes 20 samples from the second-oldest slot at offset 140 and 20 from the newest.
    const int slot = (ctx->historyIdx[ch] + start / frame) % 3;
    const int offset = start % frame;
    const int take = std::min(n, frame - offset);
    std::memcpy(dst, ctx->history[ch][slot] + offset, sizeof(float) * size_t(take));
    dst += take;
    start += take;
    n -= take;
  }
}

void lowPass(float* out, int n) {
  // y_i = 0.0107 x_i + 0.0102 x_{i-1} + 0.0107 x_{i-2} + 1.7667 y_{i-1} - 0.8002 y_{i-2},
  // written five samples early; the state starts on out[4] and out[3].
  float x1 = out[4], x2 = out[3], y1 = out[4], y2 = out[3];
  for (int i = 5; i < n; ++i) {
    const float x = out[i];
    const float y = 0.0107f * x + 0.0102f * x1 + 0.0107f * x2 + 1.7667f * y1 - 0.8002f * y2;
    // Writing five behind the read position keeps unread input intact. The last five samples of
    // out are left as they were, and the caller ensures n > 5.
    out[i - 5] = y;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
  }
}

int roundDown4(int v) { return v & ~3; }
int roundUp4(int v) { return (v + 3) & ~3; }

}  // namespace

bool packetloss_decimator_process(decimator_state* dec, const float* in, float* out) {
  switch (dec->mode) {
    case 0: return false;
    case 1: decimator_filt3_2(in, out, dec->frame_length); return true;
    case 2: decimator_filt2(in, out, dec->frame_length); return true;
    case 3: decimator_filt3(in, out, dec->frame_length); return true;
    case 4: decimator_filt4(in, out, dec->frame_length); return true;
    case 5: decimator_filt6(in, out, dec->frame_length); return true;
    default:
      packetloss_print(nullptr, "packetloss_decimator_process unknown decim factor %d\n", dec->mode);
      return false;
  }
}

float calcdurbin(const float* r, int order, float* a) { return durbin(nullptr, r, order, a); }

void pitch_predict(packetloss_state* ctx, const float* x, float* acf, int pos, int fsKHz, int ch) {
  const int F = fsKHz;
  const float* s = x + pos;
  const int N = 232 - 8 * ctx->delayMS;
  float decimated[240];
  const float* y = x;
  if (F != 8) {
    if (!packetloss_decimator_process(ctx->decimator[ch], x, decimated)) {
      ctx->transient[ch] = 1;  // no pitch can be searched: conceal this run with silence
      return;
    }
    y = decimated;
  }
  calcAutocorr(y, 0, N, 0, N, acf);
  const int t8 = findPitchPeriod(acf, kCoarseStart, N);

  float last = calcAbsSum(s + 20 * F, 10 * F);
  float mid = calcAbsSum(s + 10 * F, 10 * F);
  // With the floors, two silent halves give a ratio of 1, while sound after a silent middle 10 ms
  // easily passes kLevelJump and marks a transient.
  if (double(last) < double(kLevelFloor)) last = kLevelFloor;
  if (double(mid) < double(kLevelFloor)) mid = kLevelFloor;
  const float ratio = last / mid;

  // Must run while acf still holds the 8 kHz autocorrelation; both branches below overwrite parts
  // of it.
  noiseDetect(ctx, s, acf, kCoarseStart, N, F, last, ch);
  const int t = transientTest(ctx, s, F);
  if (ratio > kLevelJump) {
    ctx->transient[ch] = 1;
    return;
  }
  ctx->transient[ch] = uint8_t(t);
  ctx->levelRatio[ch] = std::min(1.0f, ratio);

  if (ctx->noiseLike[ch]) {
    // Read the lag before calcAutocorr reuses acf. It counts 8 kHz samples, so lag 80 becomes 480
    // at 48 kHz.
    const int lag = findpeakIdx(acf, kNoiseSearchStart, N);
    ctx->pitchLag[ch] = F * lag / 8;
    ctx->fadeLenMS = 5;
    calcAutocorr(s + 20 * F, 0, 10 * F, 0, 4, acf);
    const float energy = durbin(ctx, acf, 2, ctx->predCoef[ch]);
    // Energy per sample, so that lpc_filter can take its root as an amplitude.
    ctx->resEnergy[ch] = energy / float(10 * F);
    return;
  }
  // Refine around the coarse lag at the stream rate, over about two periods of the newest
  // audio (at most 20 ms).
  const int lo = roundDown4(std::max((t8 - 2) * F / 8 - 1, 1000 * F / 400));
  // At 16 kHz with t8 = 80, lo is 155 rounded down to 152 and hi is 165 rounded up to 168; w would
  // be 336 but is capped at 320.
  const int hi = roundUp4(std::min((t8 + 2) * F / 8 + 1, 20 * F));
  const int w = roundDown4(std::min((t8 + 4) * F / 4, 20 * F));
  const float* z = s + 30 * F - w;
  if (lo < hi) calcAutocorr(z, 0, w, lo, hi, acf + lo);
  // Storing at acf + lo makes the index equal the lag. A coarse lag well beyond 20 ms leaves lo
  // above hi, and findmax then returns lo unsearched: at 16 kHz, t8 = 191 gives lo 376 and hi 320.
  ctx->pitchLag[ch] = findmax(acf, lo, hi);
}

void predict(packetloss_state* ctx, const float* history, float* out, int fsKHz, int period, int count,
             uint8_t fromRing, uint8_t shape, int ch) {
  const int F = fsKHz, T = period, n = count;
  const int e = 30 * F - ctx->delayMS * F;  // the anchor: D ms before the end of the history
  const int L = std::min(int(kSeamFactor * T), F);
  // The earliest sample read is h[e - L - T], so T + L may not exceed e.
  if (T < 1 || T + L > e || (!fromRing && !history)) {
    packetloss_print(ctx, "predict: period %d does not fit the history\n", T);
    std::fill(out, out + std::max(n, 0), 0.0f);
    return;
  }
  // The template: h[e - T .. e - L), then the seam that blends the period before it into the
  // last L samples, so that the repeated template continues without a step.
  float seamOld[PACKETLOSS_MAX_FS_KHZ], seamNew[PACKETLOSS_MAX_FS_KHZ];
  if (fromRing) {
    ringCopy(ctx, ch, e - T, T - L, out);
    ringCopy(ctx, ch, e - L - T, L, seamOld);
    ringCopy(ctx, ch, e - L, L, seamNew);
  } else {
    std::memcpy(out, history + e - T, sizeof(float) * size_t(T - L));
    std::memcpy(seamOld, history + e - L - T, sizeof(float) * size_t(L));
    std::memcpy(seamNew, history + e - L, sizeof(float) * size_t(L));
  }
  if (L > 0) {
    const float step = 1.0f / float(L);
    float w = 0.0f;
    for (int i = 0; i < L; ++i) {
      w += step;
      // The weight reaches 1 on the last sample, which becomes h[e - T - 1]. That sample directly
      // precedes h[e - T], the first of the template, so each repeat joins as the history itself
      // did.
      out[T - L + i] = w * seamOld[i] + (1.0f - w) * seamNew[i];
    }
  }
  // With T = 200 and n = 480, reps is 2: one full copy at 200, then 80 samples at 400. When n < T
  // nothing is copied, but the T template samples are already in out, which must have room for
  // them.
  const int reps = int(float(n) / float(T));
  for (int k = 1; k < reps; ++k) std::memcpy(out + k * T, out, sizeof(float) * size_t(T));
  if (reps >= 1 && n - reps * T > 0) std::memcpy(out + reps * T, out, sizeof(float) * size_t(n - reps * T));

  if (!shape) return;
  if (ctx->noiseLike[ch]) {
    // Samples beyond the length of the noise table keep the plain repetition.
    lpc_filter(ctx->predCoef[ch], out, whitenoise, ctx->resEnergy[ch], ctx->noiseMix[ch],
               std::min(n, PACKETLOSS_WHITENOISE_LEN), F);
  } else if (F > 8 && n > 5) {
    lowPass(out, n);
  }
}

void lpc_filter(const float* coef, float* y, const float* noise, float resEnergy, float mix, int n, int fsKHz) {
  const float g = 0.5f * std::sqrt(resEnergy);
  const float m = std::min(mix, fsKHz > 8 ? 0.6f : 1.0f);
  const float a1 = coef[0], a2 = coef[1];
  // The filter memory starts from zero at each call and is not kept in the context.
  float e1 = 0.0f, e2 = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float v = y[i];
    const float e = g * (noise[i] + v) - a1 * e1 - a2 * e2;
    y[i] = m * e + (1.0f - m) * v;
    e2 = e1;
    e1 = e;
  }
}
