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
unsigned hexumAudioLevel_getBufferLength(const hexumAudioLevel* state);
int hexumAudioLevel_getNoiseCount(const hexumAudioLevel* state);
// The power unit of the level scale.
float hexumAudioLevel_getThreshold(const hexumAudioLevel* state);
int hexumAudioLevel_getPreviousVadValue(const hexumAudioLevel* state);
// Writes a one-line summary of the state into the state's text area and returns its address;
// the text is always terminated within hexumAudioLevel_sizeOfPrintBuffer() characters.
const char* hexumAudioLevel_print(hexumAudioLevel* state);
unsigned hexumAudioLevel_sizeOfPrintBuffer();

noiseEstimator* noiseEstimator_create();
void noiseEstimator_destroy(noiseEstimator* est);
void noiseEstimator_init(noiseEstimator* est);
void noiseEstimator_process(noiseEstimator* est, float amplitude);
float noiseEstimator_getEstimate(const noiseEstimator* est);
int noiseEstimator_getCount(const noiseEstimator* est);
// power / normaliser mapped onto 0..99.
int vadMappingFunction(float power, float normaliser);

// The same meter for samples in 16-bit scale (+-32768), kept to check the float meter against:
// the noise estimate moves in steps of a quarter sample unit and the mapping truncates.
void reference_hexumAudioLevel_init(hexumAudioLevel* state, unsigned length);
int reference_hexumAudioLevel_computeVadValue(hexumAudioLevel* state, float power);
void reference_noiseEstimator_init(noiseEstimator* est);
void reference_noiseEstimator_process(noiseEstimator* est, float amplitude);
int reference_vadMappingFunction(float power, float normaliser);
