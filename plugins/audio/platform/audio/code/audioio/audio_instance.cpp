/*
 * Wraps the audioio engine in a C-style interface around an opaque handle. Create allocates and
 * opens the engine, init_io and deinit_io open and close its devices, process passes blocks
 * through, and destroy closes and frees everything. Calls that take a handle accept null: they log
 * it and return without touching an engine. Device listing and default settings need no instance.
 */
#include "plugins/audio/platform/audio/code/audioio/audio_instance.h"

#include <new>

#include "plugins/audio/platform/audio/code/audioio/audioio.h"
#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

// The handle's target; it owns the engine, and create never returns a cell without one.
struct audio_instance_cell {
  audioio* engine;
};

namespace {
struct DeviceCallbackRecord {
  audio_device_callback callback;
  void* user_data;
};
// Adapts the engine's callback to the public one: the record travels as the user pointer, and the
// bool becomes 0 or 1.
void audioio_dev_enumurate(const char* name, bool is_default, void* user) {
  auto* record = static_cast<DeviceCallbackRecord*>(user);
  if (record->callback) record->callback(name, is_default ? 1 : 0, record->user_data);
}
}  // namespace

audio_instance audio_instance_create(GstClock* clock, int block_ms, int use_test_device) {
  // The non-throwing form makes a failed allocation of either object come back to the caller as
  // null, with nothing left allocated.
  auto* cell = new (std::nothrow) audio_instance_cell{nullptr};
  if (!cell) return nullptr;
  cell->engine = new (std::nothrow) audioio();
  if (!cell->engine) {
    delete cell;
    return nullptr;
  }
  cell->engine->Open(clock, block_ms, use_test_device);
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "audioio instance created.");
  return cell;
}

void audio_instance_destroy(audio_instance instance) {
  if (!instance) {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "audio_instance_destroy:: instance = NULL");
    return;
  }
  // The engine is closed before it is deleted, and the cell goes last because it holds the only
  // pointer used here.
  instance->engine->Close();
  delete instance->engine;
  delete instance;
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "audioio instance destroyed.");
}

int audio_instance_init_io(audio_instance instance, AudioIO_Settings* settings) {
  if (!instance) {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "audio_instance_init_io:: instance = NULL");
    return 0;
  }
  instance->engine->InitDevices(settings);
  return 1;
}

void audio_instance_deinit_io(audio_instance instance) {
  if (!instance) {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "audio_instance_deinit_io:: instance = NULL");
    return;
  }
  instance->engine->CloseOutputDevice();
  instance->engine->CloseInputDevice();
}

void audio_instance_process(audio_instance instance, float* in, float* out, int n, int channels, int header_rows,
                            AudioIO_Settings* settings) {
  if (!instance) {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "audio_instance_process_float:: instance = NULL");
    // Even without an instance the caller gets default settings back; the output buffer is not
    // written.
    audioio::InitDefaultSettings(settings);
    return;
  }
  instance->engine->Process(in, out, n, channels, header_rows, settings);
}

void audio_instance_get_default_settings(AudioIO_Settings* settings) { audioio::InitDefaultSettings(settings); }

void audio_instance_enumurate_input_devices(audio_device_callback callback, void* user_data) {
  // The record lives on this stack frame, so the pointer to it is valid only until this function
  // returns.
  DeviceCallbackRecord record{callback, user_data};
  audioio::EnumurateInputdevice(audioio_dev_enumurate, &record);
}

void audio_instance_enumurate_output_devices(audio_device_callback callback, void* user_data) {
  DeviceCallbackRecord record{callback, user_data};
  audioio::EnumurateOutputdevice(audioio_dev_enumurate, &record);
}
