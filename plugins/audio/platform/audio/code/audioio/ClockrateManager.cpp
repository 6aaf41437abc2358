/*
 * Fits a line through pairs of sample position and clock time and smooths its slope into a sample
 * period. Points and fitted coefficients sit in two fixed arrays whose counts keep rising, so the
 * count modulo the size picks the next slot. AddMeasurement stores points and periodically pushes
 * a fit; CalculateRateCoeffs averages the fits into mPeriod, which later measurements are judged
 * against. Configure must come before both. The static helpers take no lock themselves.
 */
#include "plugins/audio/platform/audio/code/audioio/ClockrateManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

ClockrateManager::ClockrateManager() = default;

void ClockrateManager::Configure(double rate) {
  std::lock_guard<std::mutex> guard(mLock);
  mRate = rate;
  ResetMeasurementData(mMeasurements);
  ResetCoeffData(mCoeffs);
  mPeriod = 1.0 / rate;
  mOffset = 0;
  // Seeds the average with the nominal period, so the result is nominal until the first fit and,
  // after one ordinary fit, the mean of the two.
  AddCoeffData(mCoeffs, mPeriod, 0);
  mConfigured = true;
}

void ClockrateManager::AddMeasurementData(MeasurementData& data, int samples, uint64_t time) {
  const int i = data.count % MeasurementData::kSize;
  data.samples[i] = samples;
  data.times[i] = time;
  ++data.count;
}

void ClockrateManager::ResetMeasurementData(MeasurementData& data) { data.count = 0; }

void ClockrateManager::AddCoeffData(CoeffData& data, double period, double offset) {
  const int i = data.count % CoeffData::kSize;
  data.periods[i] = period;
  data.offsets[i] = offset;
  ++data.count;
}

void ClockrateManager::ResetCoeffData(CoeffData& data) { data.count = 0; }

int ClockrateManager::GetLastSample(const MeasurementData& data) {
  return data.samples[(data.count - 1) % MeasurementData::kSize];
}
uint64_t ClockrateManager::GetLastTime(const MeasurementData& data) {
  return data.times[(data.count - 1) % MeasurementData::kSize];
}
// Once the array has wrapped, the oldest point is in the slot due to be overwritten next: with 130
// points counted, slots 0 and 1 hold new data and slot 2 is the oldest.
static int oldestIndex(const MeasurementData& data) {
  return data.count <= MeasurementData::kSize ? 0 : data.count % MeasurementData::kSize;
}
int ClockrateManager::GetOldestSample(const MeasurementData& data) { return data.samples[oldestIndex(data)]; }
uint64_t ClockrateManager::GetOldestTime(const MeasurementData& data) { return data.times[oldestIndex(data)]; }

bool ClockrateManager::LMS(const MeasurementData& data, double& period, double& offset) {
  const int n = std::min(data.count, MeasurementData::kSize);
  if (n <= 0) return false;
  const int ref = oldestIndex(data);
  const int32_t sr = data.samples[ref];
  const double tr = double(data.times[ref]);
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    const double x = double(int32_t(data.samples[i] - sr));
    const double y = (double(data.times[i]) - tr) / 1e9;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // The slope is covariance over variance. Points (0, 0 s) and (480, 0.01 s) give v = 57600 and a
  // covariance of 1.2, so the period is 1/48000 s. The offset is the line's time in seconds at the
  // oldest point.
  const double mx = sx / n, my = sy / n;
  const double v = sxx / n - mx * mx;
  // Positions that do not move give no line; the caller keeps its last estimate.
  if (int64_t(v) == 0) return false;
  period = (sxy / n - mx * my) / v;
  offset = my - mx * period;
  return true;
}

double ClockrateManager::GetAvrgDist(const MeasurementData& data, double period, double offset) {
  const int n = std::min(data.count, MeasurementData::kSize);
  if (n <= 0) return 0;
  const int ref = oldestIndex(data);
  const int32_t sr = data.samples[ref];
  const double tr = double(data.times[ref]);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double x = double(int32_t(data.samples[i] - sr));
    const double y = (double(data.times[i]) - tr) / 1e9;
    sum += std::fabs(y - offset - x * period);
  }
  return sum / n * 1e9 / 1e6;
}

void ClockrateManager::GetAvrgCoeffs(const CoeffData& data, double& period, double& offset) {
  const int m = std::min(data.count, CoeffData::kSize);
  double p = 0, o = 0;
  for (int i = 0; i < m; ++i) {
    p += data.periods[i];
    o += data.offsets[i];
  }
  if (m > 0) {
    period = p / m;
    offset = o / m;
  }
}

void ClockrateManager::AddMeasurement(int samples, uint64_t time_ns) {
  std::lock_guard<std::mutex> guard(mLock);
  assert(mConfigured);
  if (!mConfigured) return;
  if (mMeasurements.count > 0) {
    const int32_t s0 = GetLastSample(mMeasurements);
    const uint64_t t0 = GetLastTime(mMeasurements);
    const double expected = 1e9 * mPeriod * double(int32_t(samples - s0));
    const double step = double(time_ns) - double(t0);
    // At 48 kHz a step of 480 samples expects 10 ms, so 8 to 12 ms passes. A position that goes
    // backwards makes the limit negative and always resets. The coefficients survive a reset.
    if (std::fabs(step - expected) > 0.2 * expected) ResetMeasurementData(mMeasurements);
  }
  AddMeasurementData(mMeasurements, samples, time_ns);
  if (mMeasurements.count < 25 || mMeasurements.count % 25 != 0) return;
  double d = 0, e = 0;
  if (!LMS(mMeasurements, d, e) || !(d > 0)) return;
  const double r = GetAvrgDist(mMeasurements, d, e);
  if (r < 0.001) {
    mPeriod = d;
    mOffset = e;
    // A near-perfect fit fills every slot, so older estimates no longer weigh on the average.
    for (int i = 0; i < CoeffData::kSize; ++i) AddCoeffData(mCoeffs, d, e);
  }
  // One estimate moves the rate by at most 1 Hz from the last averaged one.
  const double rate = 1.0 / mPeriod;
  double fitted = 1.0 / d;
  // With the averaged rate at 48000, a fit of 48005 is stored as 48001.
  if (std::fabs(rate - fitted) > 1.0) fitted = rate > fitted ? rate - 1.0 : rate + 1.0;
  AddCoeffData(mCoeffs, 1.0 / fitted, e);
}

bool ClockrateManager::CalculateRateCoeffs(double* period, double* offset) {
  double p, o;
  {
    std::lock_guard<std::mutex> guard(mLock);
    assert(mConfigured);
    if (!mConfigured || mMeasurements.count == 0) return false;
    // Overwrites mPeriod, so asking for the coefficients also moves the reference for the step
    // check and the 1 Hz limit in AddMeasurement.
    GetAvrgCoeffs(mCoeffs, mPeriod, mOffset);
    p = mPeriod;
    o = mOffset;
  }
  if (period) *period = p;
  if (offset) *offset = o;
  AUDIO_LOG(AUDIO_LOG_DUMP, "ClockrateManager::CalculateRateCoeffs: estimated rate = %lf", 1.0 / p);
  return true;
}
