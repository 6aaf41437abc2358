/*
 * Gives the duplex controller a table of engine functions that work on one shared State instead of
 * hardware. Tests script that state and read back counts and recorded cycles, while the
 * controller's threads call the table, so the functions here that touch the state take its lock.
 * That mutex is not recursive: code holding it must not call another function here that locks.
 */
#include "plugins/audio/src/tests/fakes/FakeAudioEngine.h"

#include <algorithm>
#include <cstring>

namespace fakeengine {

namespace {

struct Instance {
  int dummy;
};

audio_instance create(GstClock*, int, int use_test_device) {
  std::lock_guard<std::mutex> guard(state().lock);
  ++state().creates;
  state().last_use_test_device = use_test_device;
  return reinterpret_cast<audio_instance>(new Instance{0});
}

void destroy(audio_instance instance) {
  std::lock_guard<std::mutex> guard(state().lock);
  ++state().destroys;
  delete reinterpret_cast<Instance*>(instance);
}

int initIo(audio_instance, AudioIO_Settings* settings) {
  std::lock_guard<std::mutex> guard(state().lock);
  settings->input_device_initialized = state().input_open ? 1 : 0;
  settings->output_device_initialized = state().output_open ? 1 : 0;
  return state().fail_init ? 0 : 1;
}
void deinitIo(audio_instance) {}

// The input block is position rows followed by n sample rows, interleaved by channel: 2 channels,
// 3 rows and n = 480 make (480 + 3) * 2 = 966 floats. The output is n samples of one channel,
// whatever the input has.
void process(audio_instance, float* in, float* out, int n, int channels, int rows, AudioIO_Settings* settings) {
  std::lock_guard<std::mutex> guard(state().lock);
  Cycle c;
  c.channels = channels;
  c.rows = rows;
  c.in.assign(in, in + size_t(n + rows) * size_t(channels));
  // Copied before the delays and device flags are written below, so the record keeps what the
  // caller passed in.
  c.settings = *settings;
  state().cycles.push_back(std::move(c));
  std::fill(out, out + n, state().capture_value);
  settings->speaker_delay = state().speaker_delay;
  settings->mic_delay = state().mic_delay;
  settings->input_device_initialized = state().input_open ? 1 : 0;
  settings->output_device_initialized = state().output_open ? 1 : 0;
}

void defaults(AudioIO_Settings* s) {
  std::memset(s, 0, sizeof *s);
  s->speaker_gain = s->mic_gain = 1.0f;
  s->speaker_delay = s->mic_delay = 20.0f;
  s->use_aec = s->use_agc = s->use_acc = s->use_noisered = 1;
}

// Copies the chosen list under the lock and calls back after releasing it, so a callback may
// itself use functions that lock the state.
void enumerate(State::Listing State::*which, audio_device_callback cb, void* user) {
  State::Listing listing;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    ++state().listings;
    listing = state().*which;
  }
  for (const auto& device : listing) cb(device.first.c_str(), device.second ? 1 : 0, user);
}
void enumerateInputs(audio_device_callback cb, void* user) { enumerate(&State::inputs, cb, user); }
void enumerateOutputs(audio_device_callback cb, void* user) { enumerate(&State::outputs, cb, user); }

// Filled by position, so the order must match the struct's members.
const GstDuplexAudioEngine kFake = {create,  destroy,  initIo,          deinitIo,
                                    process, defaults, enumerateInputs, enumerateOutputs};

}  // namespace

State& state() {
  static State s;
  return s;
}

void install() {
  {
    std::lock_guard<std::mutex> guard(state().lock);
    state().creates = state().destroys = 0;
    state().cycles.clear();
    state().speaker_delay = state().mic_delay = 20.0f;
    state().input_open = state().output_open = true;
    state().fail_init = false;
    state().inputs = state().outputs = State::kNoCard;
    state().listings = 0;
  }
  gst_duplex_audio_ctrl_set_engine(&kFake);
}

int processCount() {
  std::lock_guard<std::mutex> guard(state().lock);
  return int(state().cycles.size());
}

void setDevices(State::Listing inputs, State::Listing outputs) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().inputs = std::move(inputs);
  state().outputs = std::move(outputs);
}

int listings() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().listings;
}

Cycle lastCycle() {
  std::lock_guard<std::mutex> guard(state().lock);
  // Returned by value, since a later cycle may reallocate the vector; before the first cycle the
  // result has 0 channels and no samples.
  return state().cycles.empty() ? Cycle() : state().cycles.back();
}

}  // namespace fakeengine
