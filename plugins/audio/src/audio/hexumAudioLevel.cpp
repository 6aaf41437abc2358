#include "plugins/audio/src/audio/hexumAudioLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

hexumAudioLevel* hexumAudioLevel_create() { return new (std::nothrow) hexumAudioLevel(); }
void hexumAudioLevel_destroy(hexumAudioLevel* state) { delete state; }

void noiseEstimator_init(noiseEstimator* est) {
  // 100, 2,000 and 63 units of 16-bit scale.
  est->estimate = 0.003052f;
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

int vadMappingFunction(float power, float normaliser) {
  const double g = double(power) / double(normaliser);
  if (g < 1) return 0;
  if (g < 100) return int(45.0 * std::log10(g) + 0.5);
  if (g < 10000) return int(4.5 * std::log10(0.01 * g) + 90.5);
  return 99;
}

int hexumAudioLevel_computeVadValue(hexumAudioLevel* s, float power) {
  const float a = std::max(s->noise.floor, std::sqrt(power));
  noiseEstimator_process(&s->noise, a);
  const float n = s->noise.estimate;
  return vadMappingFunction(power - 2 * n * n, s->normaliser);
}

void hexumAudioLevel_process(hexumAudioLevel* s, const float* samples, unsigned count) {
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

int hexumAudioLevel_getSmoothedVadValue(hexumAudioLevel* s) {
  const int m = int((s->level + s->previous_level) * 0.5 + 0.5);
  const float c = float(m) > s->smoothed ? s->attack : s->release;
  s->smoothed = float(m) * c + (1 - c) * s->smoothed;
  return int(s->smoothed + 0.5f);
}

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
unsigned hexumAudioLevel_getBufferLength(const hexumAudioLevel* s) { return s->length; }
int hexumAudioLevel_getNoiseCount(const hexumAudioLevel* s) { return s->noise.count; }
float hexumAudioLevel_getThreshold(const hexumAudioLevel* s) { return s->normaliser; }
int hexumAudioLevel_getPreviousVadValue(const hexumAudioLevel* s) { return s->previous_level; }

unsigned hexumAudioLevel_sizeOfPrintBuffer() { return sizeof(hexumAudioLevel::text); }

const char* hexumAudioLevel_print(hexumAudioLevel* s) {
  std::snprintf(s->text, sizeof s->text,
                "enabled %d, length %u, noise %.6g (count %d, %.6g..%.6g), power %.6g, level %d, previous %d, "
                "smoothed %.3f, constant %s %d",
                s->enabled, s->length, double(s->noise.estimate), s->noise.count, double(s->noise.floor),
                double(s->noise.ceiling), double(s->average_power), s->level, s->previous_level,
                double(s->smoothed), s->constant_flag ? "on" : "off", s->constant_level);
  return s->text;
}

noiseEstimator* noiseEstimator_create() {
  noiseEstimator* est = new (std::nothrow) noiseEstimator();
  if (est) noiseEstimator_init(est);
  return est;
}
void noiseEstimator_destroy(noiseEstimator* est) { delete est; }
float noiseEstimator_getEstimate(const noiseEstimator* est) { return est->estimate; }
int noiseEstimator_getCount(const noiseEstimator* est) { return est->count; }

void reference_noiseEstimator_init(noiseEstimator* est) {
  est->estimate = 100.0f;
  est->count = -1;
  est->ceiling = 2000.0f;
  est->floor = 63.0f;
}

void reference_noiseEstimator_process(noiseEstimator* est, float a) {
  float n = est->estimate;
  if (n < a) {
    if (est->count + 1 < 10) {
      ++est->count;
    } else {
      est->count = 0;
      n = 1.0625f * n + 0.25f;
    }
  } else if (n > a) {
    n = n + (a - n) * 0.03125f;
  }
  // Whole quarters of a sample unit, as a fixed-point meter keeps it.
  n = std::floor(n * 4.0f) * 0.25f;
  est->estimate = n > est->ceiling ? est->ceiling : std::max(est->floor, n);
}

int reference_vadMappingFunction(float power, float normaliser) {
  const double g = double(power) / double(normaliser);
  if (g < 1) return 0;
  if (g < 100) return int(45.0 * std::log10(g) - 0.00001);
  if (g < 10000) return int(4.5 * std::log10(0.01 * g) + 90.0 - 0.00001);
  return 99;
}

void reference_hexumAudioLevel_init(hexumAudioLevel* s, unsigned length) {
  hexumAudioLevel_init(s, length);
  reference_noiseEstimator_init(&s->noise);
  s->normaliser = 6250.0f;
}

int reference_hexumAudioLevel_computeVadValue(hexumAudioLevel* s, float power) {
  const float a = std::max(s->noise.floor, std::sqrt(power));
  reference_noiseEstimator_process(&s->noise, a);
  const float n = s->noise.estimate;
  return reference_vadMappingFunction(power - 2 * n * n, s->normaliser);
}
