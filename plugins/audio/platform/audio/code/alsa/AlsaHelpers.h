// One direction of an ALSA sound device: opens a PCM by name (names come from ALSA's device
// hints; an empty or unknown name opens "default"), exchanges 32-bit float mono samples in
// periods of 144 frames, and runs one I/O thread that touches only the direction's ring
// buffer. Capture runs at 48 kHz when the device offers it, else at the device's nearest
// rate; playout is fed at 48 kHz (the "plug" layer of "default" converts).
//
// The I/O thread waits on the PCM at most 100 ms at a time, so Stop returns within that (and
// never later than 1 s). Errors are logged through the audio log with snd_strerror.
//
// Threading: the engine thread calls everything but the I/O thread's loop; "Manual" helpers
// run no thread and move one period per RunPeriod call (tests drive unpaced PCMs that way).
#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/AudioRingbuffer.h"
#include "plugins/audio/platform/audio/code/audioio/DeviceInterface.h"

enum AlsaHelpersType { ALSA_CAPTURE = 0, ALSA_PLAYOUT = 1 };

class AlsaHelpers {
 public:
  static constexpr int kPeriodFrames = 144;
  static constexpr const char* kDefaultName = "default";

  AlsaHelpers(AlsaHelpersType type, AudioRingbuffer* ringbuffer);
  ~AlsaHelpers();
  AlsaHelpers(const AlsaHelpers&) = delete;
  AlsaHelpers& operator=(const AlsaHelpers&) = delete;

  // Device names of this direction from ALSA's hints, "default" first, each once.
  bool ListDevices(DeviceListCallback cb, void* user);
  // The name Open uses for `name`: itself when ALSA lists it, else "default".
  std::string ResolveName(const char* name);
  bool Open(const char* name);
  void Start(bool manual = false);
  void Stop();
  void Close();
  int GetSamplerate() const { return mRate; }
  bool IsOpen() const { return mPcm != nullptr; }
  const std::string& OpenedName() const { return mName; }
  // Moves one period between the PCM and the ring buffer; false on an error ALSA could not
  // recover from.
  bool RunPeriod();
  bool GetDeviceVolume(float* volume);
  bool SetDeviceVolume(float volume);
  static const char* TypeName(AlsaHelpersType type) { return type == ALSA_CAPTURE ? "ALSA_CAPTURE" : "ALSA_PLAYOUT"; }

 private:
  void IoThread();
  std::string MixerCard() const;

  AlsaHelpersType mType;
  AudioRingbuffer* mRing;
  snd_pcm_t* mPcm = nullptr;
  std::string mName;
  int mRate = 0;
  std::vector<float> mPeriod;
  std::atomic<bool> mRunning{false};
  std::thread mThread;
};
