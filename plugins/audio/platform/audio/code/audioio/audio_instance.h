// The audio engine's flat interface for the duplex controller. Every function returns 1/0 or
// nothing and never throws. `instance` is the handle audio_instance_create returns.
#pragma once

#include <gst/gst.h>

#include "plugins/audio/platform/audio/code/audioio/AudioIOSettings.h"

typedef void (*audio_device_callback)(const char* name, int is_default, void* user_data);
typedef struct audio_instance_cell* audio_instance;

audio_instance audio_instance_create(GstClock* clock, int block_ms, int use_test_device);
void audio_instance_destroy(audio_instance instance);
// Opens the devices the settings name; writes back into `settings` whether each is open.
int audio_instance_init_io(audio_instance instance, AudioIO_Settings* settings);
void audio_instance_deinit_io(audio_instance instance);
// `in`: (header_rows + n) rows of `channels` floats; `out`: n samples. Writes back into
// `settings` the measured delays, the step timings and whether each device is open.
void audio_instance_process(audio_instance instance, float* in, float* out, int n, int channels, int header_rows,
                            AudioIO_Settings* settings);
void audio_instance_get_default_settings(AudioIO_Settings* settings);
void audio_instance_enumurate_input_devices(audio_device_callback callback, void* user_data);
void audio_instance_enumurate_output_devices(audio_device_callback callback, void* user_data);
