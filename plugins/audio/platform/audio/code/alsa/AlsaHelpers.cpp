/*
 * Moves audio between one ALSA PCM and a ring buffer, one period at a time, and reads or sets the
 * capture level through the ALSA mixer. Open resolves the name, negotiates the format and
 * publishes the handle; Start then prepares the PCM and, unless manual, launches the thread that
 * loops over RunPeriod. In capture, samples go from the PCM through mPeriod into the ring; in
 * playout they go the other way. Stop joins the thread before touching the PCM, and Close builds
 * on Stop, so Open, Start and the destructor can all begin from a known idle state.
 */
#include "plugins/audio/platform/audio/code/alsa/AlsaHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

namespace {

constexpr int kWaitMs = 100;

void logError(const char* context, int err) {
  AUDIO_LOG(AUDIO_LOG_PLATFORM, "%s: error = %s", context, snd_strerror(err));
}

// Every PCM name ALSA hints at for the direction, in hint order, each once.
std::vector<std::string> hintedNames(AlsaHelpersType type) {
  // An entry without an IOID serves both directions, so it passes the filter for capture and
  // playout alike. The set drops repeated names while the vector keeps ALSA's order. Each hint
  // string is allocated by ALSA and freed here, and the list itself needs its own release call.
  std::vector<std::string> names;
  void** hints = nullptr;
  const int err = snd_device_name_hint(-1, "pcm", &hints);
  if (err < 0) {
    logError("AlsaHelpers::ListDevices(); snd_device_name_hint()", err);
    return names;
  }
  std::set<std::string> seen;
  const char* wanted = type == ALSA_CAPTURE ? "Input" : "Output";
  for (void** h = hints; *h; ++h) {
    char* name = snd_device_name_get_hint(*h, "NAME");
    char* ioid = snd_device_name_get_hint(*h, "IOID");
    if (name && (!ioid || std::strcmp(ioid, wanted) == 0) && seen.insert(name).second) names.emplace_back(name);
    free(name);
    free(ioid);
  }
  snd_device_name_free_hint(hints);
  return names;
}

// ALSA's own diagnostics go to the audio log, never to the process's standard streams.
void alsaErrorHandler(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  // The level is tested before formatting, so a quiet log costs no work for each ALSA message.
  // Text longer than the 1024-byte buffer is cut off by vsnprintf.
  if (GetLogLevel() < AUDIO_LOG_PLATFORM) return;
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  printf_log_helper(AUDIO_LOG_PLATFORM, "ALSA %s:%d (%s): %s%s%s", file, line, function, text, err ? ": " : "",
                    err ? snd_strerror(err) : "");
}

}  // namespace

AlsaHelpers::AlsaHelpers(AlsaHelpersType type, AudioRingbuffer* ringbuffer) : mType(type), mRing(ringbuffer) {
  // The handler is global to the process, so a static initializer installs it once, when the first
  // helper is constructed, and later helpers skip it.
  static const bool installed = (snd_lib_error_set_handler(alsaErrorHandler), true);
  (void)installed;
}

AlsaHelpers::~AlsaHelpers() { Close(); }

bool AlsaHelpers::ListDevices(DeviceListCallback cb, void* user) {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "AlsaHelpers::ListDevices(): mHelperType = %s", TypeName(mType));
  if (!cb) return false;
  // The default entry is reported without asking ALSA, so a caller gets at least this one name
  // even when the hint query fails.
  cb(kDefaultName, true, user);
  for (const std::string& name : hintedNames(mType))
    if (name != kDefaultName) cb(name.c_str(), false, user);
  return true;
}

std::string AlsaHelpers::ResolveName(const char* name) {
  // Only names ALSA itself lists are opened: a PCM name can carry inline configuration, so
  // text from outside never reaches snd_pcm_open unchecked.
  if (!name || !*name) return kDefaultName;
  // The match is exact and the list is queried afresh on each call, so a device that has
  // disappeared since it was listed falls back to the default.
  for (const std::string& known : hintedNames(mType))
    if (known == name) return known;
  return kDefaultName;
}

bool AlsaHelpers::Open(const char* requested) {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "AlsaHelpers::Open(): mHelperType = %s", TypeName(mType));
  // Closing first ends a running thread and releases the old PCM, so a failed open leaves the
  // helper closed rather than on the previous device.
  Close();
  const std::string name = ResolveName(requested);
  snd_pcm_t* pcm = nullptr;
  // Non-blocking mode makes reads and writes return -EAGAIN instead of sleeping in ALSA, which
  // lets RunPeriod bound its waits and notice a stop.
  int err = snd_pcm_open(&pcm, name.c_str(), mType == ALSA_CAPTURE ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                         SND_PCM_NONBLOCK);
  if (err < 0) {
    logError("AlsaHelpers::Open(); snd_pcm_open()", err);
    return false;
  }
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  // These are requests that the "near" calls overwrite with what the device grants. The buffer
  // asks for eight periods: 144 * 8 = 1152 frames, which is 24 ms at 48 kHz.
  unsigned rate = 48000;
  snd_pcm_uframes_t period = kPeriodFrames;
  snd_pcm_uframes_t buffer = kPeriodFrames * 8;
  // Each configuration call runs only if the one before succeeded, and step holds the name of the
  // latest one tried. One error branch below can therefore log the exact call that failed and
  // close the PCM once.
  const char* step = "snd_pcm_hw_params_any()";
  if ((err = snd_pcm_hw_params_any(pcm, hw)) >= 0) {
    step = "snd_pcm_hw_params_set_access()";
    err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  }
  if (err >= 0) {
    step = "snd_pcm_hw_params_set_format()";
    err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT);
  }
  if (err >= 0) {
    step = "snd_pcm_hw_params_set_channels()";
    err = snd_pcm_hw_params_set_channels(pcm, hw, 1);
  }
  if (err >= 0) {
    step = "snd_pcm_hw_params_set_rate_near()";
    err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr);
  }
  if (err >= 0) {
    step = "snd_pcm_hw_params_set_period_size_near()";
    err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
  }
  if (err >= 0) {
    step = "snd_pcm_hw_params_set_buffer_size_near()";
    err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
  }
  if (err >= 0) {
    step = "snd_pcm_hw_params()";
    err = snd_pcm_hw_params(pcm, hw);
  }
  if (err < 0) {
    const std::string context = std::string("AlsaHelpers::Open(); ") + step;
    logError(context.c_str(), err);
    snd_pcm_close(pcm);
    return false;
  }
  // The members are set only after the whole negotiation has succeeded, so a non-null mPcm implies
  // a configured device. mPeriod takes the granted period length, which may differ from
  // kPeriodFrames, and RunPeriod derives its transfer size from it.
  mPcm = pcm;
  mName = name;
  mRate = int(rate);
  mPeriod.assign(size_t(period), 0.0f);
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "AlsaHelpers::Open(): %s opened %s at %d Hz, period %lu frames", TypeName(mType),
            name.c_str(), mRate, (unsigned long)period);
  return true;
}

bool AlsaHelpers::RunPeriod() {
  if (!mPcm) return false;
  const snd_pcm_uframes_t frames = mPeriod.size();
  // Playout fetches the whole period from the ring before the first write, because the loop below
  // may need several partial writes to hand it over. A frame is one 4-byte float, so 144 frames
  // are 576 bytes.
  if (mType == ALSA_PLAYOUT) mRing->Read(reinterpret_cast<unsigned char*>(mPeriod.data()), int(frames * 4));
  snd_pcm_uframes_t done = 0;
  int attempts = 0;
  while (done < frames) {
    snd_pcm_sframes_t n = mType == ALSA_CAPTURE ? snd_pcm_readi(mPcm, mPeriod.data() + done, frames - done)
                                                : snd_pcm_writei(mPcm, mPeriod.data() + done, frames - done);
    if (n == -EAGAIN) {
      // Stop clears mRunning before it joins, so a thread waiting on an idle device leaves here
      // instead of using up its remaining attempts. A manual helper has no joinable thread and
      // does not take this exit.
      if (!mRunning && mThread.joinable()) return true;
      snd_pcm_wait(mPcm, kWaitMs);
      if (++attempts > 10) return true;  // stalled device: try again next round
      continue;
    }
    if (n < 0) {
      // snd_pcm_recover handles interruptions, overruns, underruns and suspends; the 1 keeps it
      // from printing messages. A negative result means the stream could not be restored, which
      // ends IoThread.
      const int err = snd_pcm_recover(mPcm, int(n), 1);
      if (err < 0) {
        logError(mType == ALSA_CAPTURE ? "AlsaHelpers::RunPeriod(); ALSA_CAPTURE; snd_pcm_readi()"
                                       : "AlsaHelpers::RunPeriod(); ALSA_PLAYOUT; snd_pcm_writei()",
                 err);
        return false;
      }
      // Recovery from an overrun leaves the PCM prepared but not running. Capture is started
      // explicitly, while playback starts by itself once enough frames have been written.
      if (mType == ALSA_CAPTURE) snd_pcm_start(mPcm);
      continue;
    }
    // ALSA may move fewer frames than asked, so done keeps the offset at which the next call
    // continues.
    done += snd_pcm_uframes_t(n);
  }
  if (mType == ALSA_CAPTURE) mRing->Write(reinterpret_cast<const unsigned char*>(mPeriod.data()), int(frames * 4));
  return true;
}

void AlsaHelpers::IoThread() {
  while (mRunning) {
    if (!RunPeriod()) break;
  }
}

void AlsaHelpers::Start(bool manual) {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "AlsaHelpers::Start(): mHelperType = %s", TypeName(mType));
  if (!mPcm) return;
  Stop();
  // Stop drops the stream, and a dropped PCM must be prepared before it can run again. A failure
  // here is logged and the start still goes ahead.
  int err = snd_pcm_prepare(mPcm);
  if (err < 0) logError("AlsaHelpers::Start(); snd_pcm_prepare()", err);
  if (mType == ALSA_CAPTURE && (err = snd_pcm_start(mPcm)) < 0) logError("AlsaHelpers::Start(); snd_pcm_start()", err);
  // The flag has to be set before the thread exists, since IoThread tests it first and would
  // otherwise return at once.
  mRunning = true;
  if (!manual) mThread = std::thread(&AlsaHelpers::IoThread, this);
}

void AlsaHelpers::Stop() {
  AUDIO_LOG(AUDIO_LOG_PROGRESS, "AlsaHelpers::Stop(): mHelperType = %s", TypeName(mType));
  // The order matters: clear the flag, join the thread, then drop the PCM, so that the drop does
  // not run alongside a read or write. Calling this on a closed or idle helper does no harm, which
  // Close and Start rely on.
  mRunning = false;
  if (mThread.joinable()) mThread.join();
  if (mPcm) snd_pcm_drop(mPcm);
}

void AlsaHelpers::Close() {
  Stop();
  if (mPcm) {
    AUDIO_LOG(AUDIO_LOG_PROGRESS, "AlsaHelpers::Close(): mHelperType = %s", TypeName(mType));
    snd_pcm_close(mPcm);
    mPcm = nullptr;
  }
  // A zero rate marks the helper as closed for the sample-rate queries. mName is kept, so
  // MixerCard still refers to the last opened device.
  mRate = 0;
}

std::string AlsaHelpers::MixerCard() const {
  // "hw:1,0", "plughw:CARD=x,DEV=0" -> the card's control device; anything else: "default".
  const std::string& n = mName;
  // Position 0 is required for a match, so "plughw:" is not mistaken for "hw:". For
  // "plughw:CARD=x,DEV=0" the prefix goes, then "CARD=", then everything from the comma, leaving
  // "x" and the result "hw:x".
  for (const char* prefix : {"hw:", "plughw:", "sysdefault:", "front:", "dsnoop:"}) {
    if (n.rfind(prefix, 0) == 0) {
      std::string card = n.substr(std::strlen(prefix));
      if (card.rfind("CARD=", 0) == 0) card = card.substr(5);
      card = card.substr(0, card.find_first_of(",:"));
      return "hw:" + card;
    }
  }
  return "default";
}

namespace {
// The simple mixer element "Capture" of a card, or null; the mixer is closed by the caller.
snd_mixer_elem_t* captureElement(const std::string& card, snd_mixer_t** mixer) {
  *mixer = nullptr;
  // A null result does not mean that nothing was opened: attaching, loading or the element search
  // can fail with the mixer already open. Callers therefore test the mixer separately from the
  // element when closing.
  if (snd_mixer_open(mixer, 0) < 0) return nullptr;
  if (snd_mixer_attach(*mixer, card.c_str()) < 0 || snd_mixer_selem_register(*mixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(*mixer) < 0)
    return nullptr;
  snd_mixer_selem_id_t* id;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_name(id, "Capture");
  snd_mixer_elem_t* elem = snd_mixer_find_selem(*mixer, id);
  if (elem && !snd_mixer_selem_has_capture_volume(elem)) elem = nullptr;
  return elem;
}
}  // namespace

bool AlsaHelpers::GetDeviceVolume(float* volume) {
  if (!volume) return false;
  *volume = 0.0f;
  snd_mixer_t* mixer = nullptr;
  snd_mixer_elem_t* elem = captureElement(MixerCard(), &mixer);
  if (elem) {
    // The raw level is scaled to 0..1 over the control's range: with a range of 0 to 64, a level
    // of 16 gives 0.25. The hi > lo test avoids dividing by zero, and a capture switch that is off
    // reports 0 whatever the level. Without a capture control the call still returns true, with
    // volume 0.
    long lo = 0, hi = 0, v = 0;
    int on = 1;
    snd_mixer_selem_get_capture_volume_range(elem, &lo, &hi);
    if (snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &v) >= 0 && hi > lo)
      *volume = float(v - lo) / float(hi - lo);
    if (snd_mixer_selem_has_capture_switch(elem) &&
        snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on) >= 0 && !on)
      *volume = 0.0f;
  }
  if (mixer) snd_mixer_close(mixer);
  return true;
}

bool AlsaHelpers::SetDeviceVolume(float volume) {
  snd_mixer_t* mixer = nullptr;
  snd_mixer_elem_t* elem = captureElement(MixerCard(), &mixer);
  bool ok = false;
  if (elem) {
    long lo = 0, hi = 0;
    snd_mixer_selem_get_capture_volume_range(elem, &lo, &hi);
    // Input outside 0..1 is clamped before scaling, and the result is rounded to the nearest step:
    // 0.5 on a range of 0 to 63 gives 31.5, stored as 32. The capture switch is left alone, so a
    // muted control still reads back as 0.
    const float v = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    const int err = snd_mixer_selem_set_capture_volume_all(elem, lo + long(std::lround(v * float(hi - lo))));
    if (err < 0) logError("AlsaHelpers::SetDeviceVolume(); snd_mixer_selem_set_capture_volume_all()", err);
    ok = err >= 0;
  }
  if (mixer) snd_mixer_close(mixer);
  return ok;
}
