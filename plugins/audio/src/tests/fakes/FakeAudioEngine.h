// A scriptable stand-in for the audio engine behind the duplex controller: records every call
// and answers each cycle with a constant capture and chosen delays.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

namespace fakeengine {

struct Cycle {
  int channels = 0;
  int rows = 0;
  std::vector<float> in;  // (rows + 480) x channels
  AudioIO_Settings settings{};
};

struct State {
  std::mutex lock;
  int creates = 0;
  int destroys = 0;
  int last_use_test_device = -1;
  std::vector<Cycle> cycles;
  float capture_value = 0.5f;
  float speaker_delay = 20.0f;
  float mic_delay = 20.0f;
  bool input_open = true;   // reported after every cycle, as the engine reports its devices
  bool output_open = true;
  bool fail_init = false;   // init_io fails: the worker never gets ready
  // What the engine lists, in order: name and whether it is the default.
  using Listing = std::vector<std::pair<std::string, bool>>;
  Listing inputs = kNoCard;
  Listing outputs = kNoCard;
  int listings = 0;         // enumerations of either direction

  static inline const Listing kNoCard = {{"fake_device_1", false}, {"fake_default", true}, {"fake_device_2", false}};
};

State& state();
// Installs the fake (and clears its records); call before the first element exists.
void install();
int processCount();
// What the engine lists from now on.
void setDevices(State::Listing inputs, State::Listing outputs);
int listings();
Cycle lastCycle();

}  // namespace fakeengine
