/*
 * Converts mono float audio in 10 ms frames by chaining at most two stages, each run by a module
 * from the external rate conversion library. Configure picks the stages and the rate between them,
 * initialises their modules and records the frame lengths only when all of that succeeded. Process
 * then pushes every frame through the first stage and, if there is a second, through an
 * intermediate buffer into it. The modules keep signal history between calls, so blocks must
 * arrive in order. Until Configure succeeds, and after a refusal, Process only copies and the size
 * queries return their argument.
 */
#include "plugins/audio/platform/audio/code/kz30rateconverter/Kz30RateConverter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/interpolator.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/resampler.h"

namespace {

// Each is a multiple of 100, so a 10 ms frame is a whole number of samples: 441 at 44100, 80 at
// 8000.
constexpr int kLegalRates[] = {192000, 96000, 88200, 48000, 44100, 32000, 24000, 16000, 8000};

// Among the legal rates this holds for 44100 and 88200 only; those need the 44.1 <-> 48 kHz
// resampler to reach 48000.
bool isFamily44(int rate) { return rate % 11025 == 0; }

}  // namespace

// Owns the modules through raw pointers, but has no destructor of its own: Kz30RateConverter
// releases them through DestroyConversionModules. The frame lengths are samples per 10 ms and
// count only while mConfigured is set.
struct Kz30RateConverter::Data {
  interpolator_state* mInterpolator = nullptr;
  decimator_state* mDecimator = nullptr;
  resampler_state* mResampler48to44 = nullptr;
  resampler_state* mResampler44to48 = nullptr;
  bool mConfigured = false;
  int16_t mChannels = 1;
  int mInFrame = 0;
  int mMidFrame = 0;
  int mOutFrame = 0;
  int mRateIn = 0;
  int mRateOut = 0;
  int mMidRate = 0;
  RateConverterType mStage1 = RATECONV_STAGE_NONE;
  RateConverterType mStage2 = RATECONV_STAGE_NONE;
  std::vector<float> mMid;  // the intermediate signal of two-stage conversions
};

// Working in tenths lets the 3/2 ratio be an integer: 48000 against 32000 gives 15, mode 1.
int GetStartMode(int tenTimesRatio) {
  switch (tenTimesRatio) {
    case 15: return 1;
    case 20: return 2;
    case 30: return 3;
    case 40: return 4;
    case 60: return 5;
    default: return -1;
  }
}

// The result can be dropped here: Configure looks for missing modules and creates them again.
Kz30RateConverter::Kz30RateConverter() : pData(new Data) { CreateConversionModules(); }

Kz30RateConverter::~Kz30RateConverter() { DestroyConversionModules(); }

// Also resets rates, frames and stages, so a failure leaves the converter unconfigured. Existing
// modules must be destroyed first, since the pointers are overwritten.
bool Kz30RateConverter::CreateConversionModules() {
  pData->mInterpolator = interpolator_create();
  pData->mDecimator = decimator_create();
  pData->mResampler48to44 = resampler_create(1, 48000, 44100);
  pData->mResampler44to48 = resampler_create(1, 44100, 48000);
  pData->mChannels = 1;
  pData->mInFrame = pData->mMidFrame = pData->mOutFrame = 0;
  pData->mRateIn = pData->mRateOut = pData->mMidRate = 0;
  pData->mConfigured = false;
  pData->mStage1 = pData->mStage2 = RATECONV_STAGE_NONE;
  return pData->mInterpolator && pData->mDecimator && pData->mResampler48to44 && pData->mResampler44to48;
}

void Kz30RateConverter::DestroyConversionModules() {
  interpolator_destroy(pData->mInterpolator);
  decimator_destroy(pData->mDecimator);
  resampler_destroy(pData->mResampler48to44);
  resampler_destroy(pData->mResampler44to48);
  pData->mInterpolator = nullptr;
  pData->mDecimator = nullptr;
  pData->mResampler48to44 = pData->mResampler44to48 = nullptr;
}

bool Kz30RateConverter::CheckRate(int rate) {
  return std::find(std::begin(kLegalRates), std::end(kLegalRates), rate) != std::end(kLegalRates);
}

bool Kz30RateConverter::Configure(int rateIn, int rateOut) {
  Data& d = *pData;
  if (!CheckRate(rateIn) || !CheckRate(rateOut)) {
    rateconv_print(RATECONV_ERR, "Kz30RateConverter: %d Hz -> %d Hz refused: unsupported rate\n", rateIn, rateOut);
    d.mConfigured = false;
    d.mStage1 = d.mStage2 = RATECONV_STAGE_NONE;
    return false;
  }
  // Fresh modules are made for a change of rates or after an earlier creation failed. With the
  // same rates the modules stay, and their init calls below clear the history.
  const bool modulesMissing = !d.mInterpolator || !d.mDecimator || !d.mResampler48to44 || !d.mResampler44to48;
  if ((d.mConfigured && (rateIn != d.mRateIn || rateOut != d.mRateOut)) || modulesMissing) {
    DestroyConversionModules();
    if (!CreateConversionModules()) {
      rateconv_print(RATECONV_ERR, "Kz30RateConverter: could not create the conversion modules\n");
      return false;
    }
  }
  // Cleared before anything can fail, so that each false return below leaves Process copying
  // instead of running half-prepared stages.
  d.mConfigured = false;
  d.mStage1 = d.mStage2 = RATECONV_STAGE_NONE;
  RateConverterType stage1 = RATECONV_STAGE_NONE, stage2 = RATECONV_STAGE_NONE;
  // With one stage the intermediate rate is the output rate; Process relies on this when that
  // stage writes straight to the output.
  int mid = rateOut;
  if (rateIn == 48000 && rateOut == 48000) {
    // nothing to do
  } else if (rateIn == 48000) {
    if (isFamily44(rateOut)) {
      stage1 = RATECONV_RESAMPLER_48000_TO_44100;
      mid = 44100;
      // 48000 -> 44100 by the resampler, then 44100 -> 88200 by doubling.
      if (rateOut != 44100) stage2 = RATECONV_INTERPOLATOR;  // 88200
    } else {
      stage1 = rateOut > 48000 ? RATECONV_INTERPOLATOR : RATECONV_DECIMATOR;
    }
  } else if (rateOut == 48000) {
    mid = 48000;
    if (isFamily44(rateIn)) {
      if (rateIn == 44100) {
        stage1 = RATECONV_RESAMPLER_44100_TO_48000;
      } else {  // 88200
        // The reverse order of 48000 -> 88200: halve to 44100 first, as the resampler takes 44100
        // only.
        stage1 = RATECONV_DECIMATOR;
        stage2 = RATECONV_RESAMPLER_44100_TO_48000;
        mid = 44100;
      }
    } else {
      stage1 = rateIn > 48000 ? RATECONV_DECIMATOR : RATECONV_INTERPOLATOR;
    }
  } else {
    // Neither side is 48 kHz: the engine never forms such a pair, and copying would not fit
    // the output that GetInSamples sizes.
    rateconv_print(RATECONV_ERR, "Kz30RateConverter: %d Hz -> %d Hz refused: neither side is 48000 Hz\n", rateIn,
                   rateOut);
    return false;
  }
  // The second stage starts from the rate the first one ends at, and is not set up if the first
  // failed.
  if ((stage1 != RATECONV_STAGE_NONE && !SetupRateconverters(stage1, rateIn, mid)) ||
      (stage2 != RATECONV_STAGE_NONE && !SetupRateconverters(stage2, mid, rateOut)))
    return false;
  d.mStage1 = stage1;
  d.mStage2 = stage2;
  d.mInFrame = rateIn / 100;
  d.mMidFrame = mid / 100;
  d.mOutFrame = rateOut / 100;
  d.mRateIn = rateIn;
  d.mRateOut = rateOut;
  d.mMidRate = mid;
  d.mConfigured = true;
  return true;
}

// Only initialises the module; recording the stage is left to Configure. As it can be called
// directly, the divisor is checked before the ratio is formed.
bool Kz30RateConverter::SetupRateconverters(RateConverterType type, int rateFrom, int rateTo) {
  Data& d = *pData;
  switch (type) {
    case RATECONV_DECIMATOR: {
      // 48000 -> 32000 gives 480000 / 32000 = 15, mode 1, with input frames of 480 samples.
      const int mode = rateTo > 0 ? GetStartMode(10 * rateFrom / rateTo) : -1;
      if (mode < 0 || !decimator_init(d.mDecimator, mode, rateFrom / 100)) {
        rateconv_print(RATECONV_ERR, "Kz30RateConverter: no decimator for %d Hz -> %d Hz\n", rateFrom, rateTo);
        return false;
      }
      return true;
    }
    case RATECONV_INTERPOLATOR: {
      // The ratio is turned over to stay above one: 16000 -> 48000 gives 30, mode 3, with input
      // frames of 160.
      const int mode = rateFrom > 0 ? GetStartMode(10 * rateTo / rateFrom) : -1;
      if (mode < 0 || !interpolator_init(d.mInterpolator, mode, rateFrom / 100)) {
        rateconv_print(RATECONV_ERR, "Kz30RateConverter: no interpolator for %d Hz -> %d Hz\n", rateFrom, rateTo);
        return false;
      }
      return true;
    }
    case RATECONV_RESAMPLER_44100_TO_48000:
      resampler_init(d.mResampler44to48);
      return true;
    case RATECONV_RESAMPLER_48000_TO_44100:
      resampler_init(d.mResampler48to44);
      return true;
    case RATECONV_STAGE_NONE:
      return true;
  }
  return false;
}

// Runs one 10 ms frame; the lengths are implied by the setup, so both buffers must hold a full
// frame at the stage's rates.
bool Kz30RateConverter::RunStage(RateConverterType type, const float* in, float* out) {
  Data& d = *pData;
  switch (type) {
    case RATECONV_DECIMATOR: return decimator_process(d.mDecimator, in, out) == 1;
    case RATECONV_INTERPOLATOR: return interpolator_process(d.mInterpolator, in, out) == 1;
    case RATECONV_RESAMPLER_44100_TO_48000: resampler_mono_44100_to_48000(d.mResampler44to48, in, out); return true;
    case RATECONV_RESAMPLER_48000_TO_44100: resampler_mono_48000_to_44100(d.mResampler48to44, in, out); return true;
    case RATECONV_STAGE_NONE: return false;
  }
  return false;
}

bool Kz30RateConverter::Process(const float* in, float* out, int count) {
  Data& d = *pData;
  if (!d.mConfigured || (d.mStage1 == RATECONV_STAGE_NONE && d.mStage2 == RATECONV_STAGE_NONE)) {
    // memmove, because the caller's buffers may overlap.
    if (count > 0 && in != out) std::memmove(out, in, sizeof(float) * size_t(count));
    return false;
  }
  // mInFrame cannot be zero here, as a configured converter has at least 80. A count of 500 at
  // 48000 Hz gives one frame and ignores 20 samples.
  const int frames = count / d.mInFrame;
  float* mid = out;
  if (d.mStage2 != RATECONV_STAGE_NONE) {
    // Grows only, so smaller blocks afterwards neither shrink nor refill the buffer.
    d.mMid.resize(std::max(d.mMid.size(), size_t(frames) * size_t(d.mMidFrame)));
    mid = d.mMid.data();
  }
  // A single upsampling stage needs separate buffers for several frames: at 16000 -> 48000 the
  // first 480 outputs would cover input frames 1 and 2.
  for (int f = 0; f < frames; ++f) RunStage(d.mStage1, in + f * d.mInFrame, mid + f * d.mMidFrame);
  if (d.mStage2 != RATECONV_STAGE_NONE)
    for (int f = 0; f < frames; ++f) RunStage(d.mStage2, mid + f * d.mMidFrame, out + f * d.mOutFrame);
  return true;
}

// Maps an input count to an output count: 480 at 48000 -> 44100 gives 480 * 441 / 480 = 441. The
// 64-bit product keeps large counts from overflowing before the division. Part frames round down.
int Kz30RateConverter::GetInSamples(int n) const {
  return pData->mConfigured ? int(int64_t(n) * pData->mOutFrame / pData->mInFrame) : n;
}

int Kz30RateConverter::GetOutSamples(int n) const {
  return pData->mConfigured ? int(int64_t(n) * pData->mInFrame / pData->mOutFrame) : n;
}

RateConverterType Kz30RateConverter::Stage1() const { return pData->mStage1; }
RateConverterType Kz30RateConverter::Stage2() const { return pData->mStage2; }
// After a successful Configure this equals the output rate unless two stages run.
int Kz30RateConverter::MidRate() const { return pData->mMidRate; }
bool Kz30RateConverter::Configured() const { return pData->mConfigured; }
