/*
 * Turns blocks of float samples into a 0-99 level that stands out from the background noise.
 * Processing takes the block's mean power, feeds its square root to the noise tracker, subtracts
 * twice the noise power and maps the rest to the scale. The last two levels are kept so that the
 * getters can average or smooth them. A state must be initialised and then enabled before it
 * measures anything.
 */
#include "plugins/audio/src/audio/hexumAudioLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

// Only zeroes the fields, or returns null when memory is short. Init must follow, because the
// level calculation divides by normaliser.
hexumAudioLevel* hexumAudioLevel_create() { return new (std::nothrow) hexumAudioLevel(); }
void hexumAudioLevel_destroy(hexumAudioLevel* state) { delete state; }

void noiseEstimator_init(noiseEstimator* est) {
  // 100, 2,000 and 63 units of 16-bit scale.
  est->estimate = 0.003052f;
  // Starting at -1 delays the first upward step to the eleventh louder block; later steps need
  // ten.
  est->count = -1;
  est->ceiling = 0.06104f;
  est->floor = 0.001923f;
}

void hexumAudioLevel_init(hexumAudioLevel* s, unsigned length) {
  s->enabled = 0;
  s->length = length;
  noiseEstimator_init(&s->noise);
  s->normaliser = 5.821e-06f;
  s->average_power = 0;
  s->level = s->previous_level = 0;
  s->attack = 0.2f;
  s->release = 0.025f;
  s->smoothed = 0;
  s->constant_flag = 0;
  s->constant_level = 0;
  s->text[0] = 0;
}

void hexumAudioLevel_enable(hexumAudioLevel* s) { s->enabled = 1; }
void hexumAudioLevel_disable(hexumAudioLevel* s) { s->enabled = 0; }
int hexumAudioLevel_isEnabled(const hexumAudioLevel* s) { return s->enabled; }

float hexumAudioLevel_computeAveragePower(const float* samples, unsigned count) {
  if (count == 0) return 0;
  float sum = 0;
  for (unsigned i = 0; i < count; ++i) sum += samples[i] * samples[i];
  return sum / float(count);
}

// Falls by 1/32 of the gap per block but rises only on every tenth louder block, by 6.25% plus a
// small offset, so speech barely lifts the estimate. Quieter blocks do not reset the count.
void noiseEstimator_process(noiseEstimator* est, float a) {
  float n = est->estimate;
  if (n < a) {
    if (est->count + 1 < 10) {
      ++est->count;
    } else {
      est->count = 0;
      n = 1.0625f * n + 7.63e-06f;
    }
  } else if (n > a) {
    n = n + (a - n) * 0.03125f;
  }
  est->estimate = n > est->ceiling ? est->ceiling : std::max(est->floor, n);
}

// Steep below a ratio of 100, flat above it, and the two pieces meet at 90: ratio 10 gives 45,
// 1000 gives 95. Negative power, from a block below the noise, gives 0.
int vadMappingFunction(float power, float normaliser) {
  const double g = double(power) / double(normaliser);
  if (g < 1) return 0;
  if (g < 100) return int(45.0 * std::log10(g) + 0.5);
  if (g < 10000) return int(4.5 * std::log10(0.01 * g) + 90.5);
  return 99;
}

// The noise is updated first, so the block is judged against an estimate that already includes it.
// On a fresh state, power 0.01 less 2 * 0.003052 squared is about 1715 times the normaliser, which
// maps to 96.
int hexumAudioLevel_computeVadValue(hexumAudioLevel* s, float power) {
  const float a = std::max(s->noise.floor, std::sqrt(power));
  noiseEstimator_process(&s->noise, a);
  const float n = s->noise.estimate;
  return vadMappingFunction(power - 2 * n * n, s->normaliser);
}

void hexumAudioLevel_process(hexumAudioLevel* s, const float* samples, unsigned count) {
  // The noise estimate and the smoothed value survive being disabled, so measuring resumes from
  // them.
  if (!s->enabled) {
    s->average_power = 0;
    s->level = s->previous_level = 0;
    return;
  }
  s->previous_level = s->level;
  const float p = hexumAudioLevel_computeAveragePower(samples, count);
  s->average_power = p;
  s->level = hexumAudioLevel_computeVadValue(s, p);
}

int hexumAudioLevel_getVadValue(const hexumAudioLevel* s) { return s->level; }

// Each call advances the filter, so call it once per block. From 0, levels 0 then 80 average to 40
// and give 8; another 80 gives 22.
int hexumAudioLevel_getSmoothedVadValue(hexumAudioLevel* s) {
  const int m = int((s->level + s->previous_level) * 0.5 + 0.5);
  const float c = float(m) > s->smoothed ? s->attack : s->release;
  s->smoothed = float(m) * c + (1 - c) * s->smoothed;
  return int(s->smoothed + 0.5f);
}

// Processing ignores the constant; callers choose between the two values with sendComputedVad.
void hexumAudioLevel_enableConstantVad(hexumAudioLevel* s, int level) {
  s->constant_flag = 1;
  s->constant_level = level;
}
void hexumAudioLevel_disableConstantVad(hexumAudioLevel* s) {
  s->constant_flag = 0;
  s->constant_level = 0;
}
int hexumAudioLevel_sendComputedVad(const hexumAudioLevel* s) { return s->constant_flag ? 0 : 1; }
int hexumAudioLevel_getConstantVadValue(const hexumAudioLevel* s) { return s->constant_level; }
float hexumAudioLevel_getNoiseEstimate(const hexumAudioLevel* s) { return s->noise.estimate; }
float hexumAudioLevel_getAveragePower(const hexumAudioLevel* s) { return s->average_power; }
void hexumAudioLevel_setVadValue(hexumAudioLevel* s, int level) { s->level = level; }
void hexumAudioLevel_setPreviousVadValue(hexumAudioLevel* s, int level) { s->previous_level = level; }
int hexumAudioLevel_getAverageVadValue(const hexumAudioLevel* s) { return int((s->level + s->previous_level) * 0.5 + 0.5); }
