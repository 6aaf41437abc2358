// Which input position each output sample of a block takes, from the measured sample period.
// Keeps the timing continuous across blocks and ramps a new period linearly over a block.
#pragma once

struct TimeVectorData {
  double fraction;  // in [-0.5, 0.5)
  int index;        // input sample relative to the block start; may be -1 or just past it
};

constexpr int kMaxTimeVector = 30720;

class TimeEstimation {
 public:
  void Configure(int sampleRate, int blockMs);
  bool IsConfigured() const { return mConfigured; }
  // Forward (playout): inSamples nominal inputs give outSamples device samples.
  // False (counts 0, nothing carried on) when the block would exceed the time vector.
  bool CalculateTimevector(double period, double offset, TimeVectorData (&v)[kMaxTimeVector], int& inSamples,
                           int& outSamples);
  // Reverse (capture): inSamples nominal outputs need outSamples device samples.
  bool CalculateReverseTimevector(double period, double offset, TimeVectorData (&v)[kMaxTimeVector], int& inSamples,
                                  int& outSamples);

 private:
  int mSampleRate = 0;
  double mBlockSeconds = 0;
  double mSamplesPerBlock = 0;
  double mPosition = 0;
  double mResidual = 0;
  double mLastPeriod = 0;
  double mLastOffset = 0;
  bool mFirst = true;
  bool mConfigured = false;
};
