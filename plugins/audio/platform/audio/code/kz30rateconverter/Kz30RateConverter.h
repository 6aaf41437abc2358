// Kz30RateConverter: converts 10 ms blocks of mono float audio between one device rate and
// 48 kHz, in at most two stages picked from the decimator, the interpolator and the
// 44.1 <-> 48 kHz resampler (plugins/audio/external/audio-kz30/src/rateconv).
//
// Rates: 192000, 96000, 88200, 48000, 44100, 32000, 24000, 16000, 8000. 22050 and 11025 Hz
// are refused: their 10 ms frames are not whole numbers of samples, and the 44.1 kHz stage
// would read a sample the stage before it never wrote. Only pairs with 48000 Hz on one side
// are converted; every refusal is a false result with a line through the rate converter's
// print hook (rateconv_print.h), never the end of the process.
//
// Threading: one thread at a time (the device interface's caller or an element's streaming
// thread). Process allocates only when a two-stage conversion meets a larger block than
// before.
#pragma once

#include <cstdint>
#include <memory>

// What one stage does.
enum RateConverterType {
  RATECONV_DECIMATOR = 0,
  RATECONV_INTERPOLATOR = 1,
  RATECONV_RESAMPLER_44100_TO_48000 = 2,
  RATECONV_RESAMPLER_48000_TO_44100 = 3,
  RATECONV_STAGE_NONE = 4,
};

class Kz30RateConverter {
 public:
  // Creates the four modules, unconfigured (both stages none).
  Kz30RateConverter();
  ~Kz30RateConverter();
  Kz30RateConverter(const Kz30RateConverter&) = delete;
  Kz30RateConverter& operator=(const Kz30RateConverter&) = delete;

  // Picks and initialises the stages for rateIn -> rateOut. A change of rates re-creates the
  // modules; the same rates again only clear their history. False, leaving the converter
  // unconfigured, for a rate CheckRate refuses, a pair without 48000 Hz, or a module that
  // cannot be had.
  bool Configure(int rateIn, int rateOut);
  // Converts `count` input samples (whole 10 ms frames; a remainder is ignored) into `out`,
  // which must hold GetInSamples(count) samples. True when it converted; false when it only
  // copied `count` samples (48000 -> 48000, or not configured).
  bool Process(const float* in, float* out, int count);
  // Output samples for n input samples once configured, else n.
  int GetInSamples(int n) const;
  // Input samples for n output samples once configured, else n.
  int GetOutSamples(int n) const;
  // The rate is one this converter accepts.
  static bool CheckRate(int rate);
  // Initialises one stage running from rateFrom to rateTo. False when its modes or frame
  // lengths are refused.
  bool SetupRateconverters(RateConverterType type, int rateFrom, int rateTo);

  // What Configure picked.
  RateConverterType Stage1() const;
  RateConverterType Stage2() const;
  int MidRate() const;
  bool Configured() const;

 private:
  struct Data;
  std::unique_ptr<Data> pData;
  bool CreateConversionModules();
  void DestroyConversionModules();
  bool RunStage(RateConverterType type, const float* in, float* out);
};

// The mode of an integer or 3/2 ratio: ten times the higher rate over the lower one (integer
// division) 15 -> 1, 20 -> 2, 30 -> 3, 40 -> 4, 60 -> 5; -1 for anything else.
int GetStartMode(int tenTimesRatio);
