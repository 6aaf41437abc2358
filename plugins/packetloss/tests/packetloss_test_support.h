// Helpers of the concealer tests: contexts, tones, frames and captured messages.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/packetloss/concealer/packetloss.h"

namespace pltest {

constexpr double kPi = 3.14159265358979323846;

// A context released with packetloss_destroy and free().
struct Context {
  packetloss_state* st;
  explicit Context(int codeStd = 3, int fsKHz = 48, int channels = 2);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  packetloss_state* operator->() const { return st; }
  // Processes one mono frame in place.
  void frame(std::vector<float>& samples, bool lost, int ms = 10);
  // The three history slots of a channel, oldest first.
  std::vector<float> history(int channel = 0) const;
  const float* newest(int channel = 0) const;
};

// n samples of a sine at hz for a rate of fsKHz kHz, starting at sample `start`.
std::vector<float> tone(double hz, double amplitude, int fsKHz, long start, int n);

// Collects everything the concealer prints (through the process-wide hook) while it lives.
struct PrintCapture {
  PrintCapture();
  ~PrintCapture();
  std::string text;
};

}  // namespace pltest
