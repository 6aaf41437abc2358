// Audio level meter: per block the mean power, a background-noise amplitude tracked slowly
// upwards and faster downwards, and the power above twice the noise power on a logarithmic
// 0-99 scale; optionally smoothed or replaced by a constant. One thread at a time.
#pragma once

struct noiseEstimator {
  float estimate;
  int count;
  float ceiling;
  float floor;
};

struct hexumAudioLevel {
  int enabled;
  unsigned length;
  noiseEstimator noise;
  float normaliser;
  float average_power;
  int level;
  int previous_level;
  float attack;
  float release;
  float smoothed;
  unsigned char constant_flag;
  int constant_level;
  char text[400];
};

hexumAudioLevel* hexumAudioLevel_create();
void hexumAudioLevel_destroy(hexumAudioLevel* state);
void hexumAudioLevel_init(hexumAudioLevel* state, unsigned length);
void hexumAudioLevel_enable(hexumAudioLevel* state);
void hexumAudioLevel_disable(hexumAudioLevel* state);
int hexumAudioLevel_isEnabled(const hexumAudioLevel* state);
// Processes `count` samples as one block (the mean is taken over the samples given).
void hexumAudioLevel_process(hexumAudioLevel* state, const float* samples, unsigned count);
int hexumAudioLevel_getVadValue(const hexumAudioLevel* state);
int hexumAudioLevel_getSmoothedVadValue(hexumAudioLevel* state);
void hexumAudioLevel_enableConstantVad(hexumAudioLevel* state, int level);
void hexumAudioLevel_disableConstantVad(hexumAudioLevel* state);
int hexumAudioLevel_sendComputedVad(const hexumAudioLevel* state);
int hexumAudioLevel_getConstantVadValue(const hexumAudioLevel* state);
float hexumAudioLevel_getNoiseEstimate(const hexumAudioLevel* state);
float hexumAudioLevel_getAveragePower(const hexumAudioLevel* state);
void hexumAudioLevel_setVadValue(hexumAudioLevel* state, int level);
void hexumAudioLevel_setPreviousVadValue(hexumAudioLevel* state, int level);
float hexumAudioLevel_computeAveragePower(const float* samples, unsigned count);
// Steps of processing for a given power: updates the noise estimate and returns the level.
int hexumAudioLevel_computeVadValue(hexumAudioLevel* state, float power);
int hexumAudioLevel_getAverageVadValue(const hexumAudioLevel* state);
void noiseEstimator_init(noiseEstimator* est);
void noiseEstimator_process(noiseEstimator* est, float amplitude);
// power / normaliser mapped onto 0..99.
int vadMappingFunction(float power, float normaliser);
