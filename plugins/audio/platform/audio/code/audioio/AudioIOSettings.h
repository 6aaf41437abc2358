// The record that the duplex controller and the audio engine exchange by value every cycle.
#pragma once

#include <cstdint>

struct AudioIO_Settings {
  float speaker_gain;              // carried and logged, not applied
  float mic_gain;                  // carried and logged, not applied
  float speaker_delay;             // ms, the engine's smoothed playout delay
  float mic_delay;                 // ms, the engine's smoothed capture delay
  int32_t use_aec;
  int32_t use_agc;
  int32_t use_acc;                 // clock-drift compensation
  int32_t use_noisered;            // carried and logged, not acted on
  int32_t input_device_initialized;   // reported by the engine after each cycle
  int32_t output_device_initialized;
  int32_t use_test_device;
  char input_device[256];
  char output_device[256];
  int64_t aio_init;                // ns, the five step timings of the last cycle
  int64_t aio_capture;
  int64_t aio_process;
  int64_t aio_playout;
  int64_t aio_cleanup;
};
