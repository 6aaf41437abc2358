// Estimates a sound device's true sample period against the pipeline clock.
//
// The device side of a ring buffer reports after every transfer how many samples have passed
// and at which clock time (ns). Every 25th measurement a least-squares line over the last 128
// points gives a period; the last 10 periods are averaged for the drift resampler. A point
// more than 20 % off the expected step discards the stored points, so a reset ring buffer or
// a stalled device cannot bend the fit.
//
// Threading: the device thread adds measurements, the engine thread asks for coefficients;
// one internal lock, always taken after the ring buffer's data lock.
#pragma once

#include <cstdint>
#include <mutex>

struct MeasurementData {
  static constexpr int kSize = 128;
  uint64_t times[kSize];
  int32_t samples[kSize];
  int32_t count;
};

struct CoeffData {
  static constexpr int kSize = 10;
  double periods[kSize];
  double offsets[kSize];
  int32_t count;
};

class ClockrateManager {
 public:
  ClockrateManager();

  // Stores the nominal rate and starts over from it.
  void Configure(double rate);
  void AddMeasurement(int samples, uint64_t time_ns);
  // The averaged period (s per device sample) and offset; false while nothing is measured.
  bool CalculateRateCoeffs(double* period, double* offset);
  bool IsConfigured() const { return mConfigured; }

  static void AddMeasurementData(MeasurementData& data, int samples, uint64_t time);
  static void ResetMeasurementData(MeasurementData& data);
  static void AddCoeffData(CoeffData& data, double period, double offset);
  static void ResetCoeffData(CoeffData& data);
  static int GetLastSample(const MeasurementData& data);
  static uint64_t GetLastTime(const MeasurementData& data);
  static int GetOldestSample(const MeasurementData& data);
  static uint64_t GetOldestTime(const MeasurementData& data);
  // Least-squares line through the stored points; false when their positions do not vary.
  static bool LMS(const MeasurementData& data, double& period, double& offset);
  // Mean absolute residual against the line, in ms.
  static double GetAvrgDist(const MeasurementData& data, double period, double offset);
  static void GetAvrgCoeffs(const CoeffData& data, double& period, double& offset);

 private:
  bool mConfigured = false;
  double mRate = 0;
  MeasurementData mMeasurements{};
  CoeffData mCoeffs{};
  double mPeriod = 0;
  double mOffset = 0;
  std::mutex mLock;
};
